#pragma once

#include <QGraphicsScene>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

// What a drawn screen says and whether it says it within its boxes: every
// visible label, button, list row and scene text item is measured with Qt's
// font metrics against its widget's or item's geometry, and its text kept.
// A scene text item that wraps where its layout left room for its own lines
// (its box fitted to it, or the box's holder wide enough for one line) is a
// problem too.
namespace looktest {

struct TextProblem {
    QString where;
    QString text;
    QString why;
};

struct ScreenTexts {
    QStringList texts;
    QList<TextProblem> problems;
};

// The visible texts of the scene's items within the area.
ScreenTexts readScreen(QGraphicsScene& scene, const QRectF& area);

// The translations of the two languages, read from the project's Linguist
// sources: what would show if a Portuguese screen kept an English text.
class Translations {
public:
    Translations();
    // A translation id ("button.back") or an English text that Portuguese
    // says otherwise.
    bool isEnglishLeftOver(const QString& text) const;

private:
    QSet<QString> _englishOnly;
};

// A text that has the shape of a translation id: lower-case words joined
// by dots, as "intro.title.eula" or "program.info.starts.days%n".
bool looksLikeId(const QString& text);

} // namespace looktest
