/*
 * Walks a graphics scene, gathers the text it shows and measures that text against the space its
 * layout gave it. readScreen filters the items and passes text items to readTextItem and embedded
 * widget trees to readWidgets, which picks a reader by widget class. The readers append to one
 * ScreenTexts: trimmed lines through keepLines, and a problem where a text does not fit. Sizes are
 * read as they stand, so the scene must be laid out before the call. Separately, Translations
 * compares two translation files to tell which lines are ids or untranslated English.
 */
#include "TextCheck.h"

#include <QAbstractButton>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsTextItem>
#include <QGraphicsWidget>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace looktest {

namespace {

// Anti-aliasing and rounding of fractional layouts.
const qreal kSlack = 1.5;

QString describe(const QObject* object)
{
    QString where = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        where += QLatin1Char('#') + object->objectName();
    return where;
}

// Trims the lines and drops blank ones, so "Back\n\n Next " adds "Back" and "Next". Repeated texts
// are added again.
void keepLines(const QString& text, QStringList* texts)
{
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            texts->append(trimmed);
    }
}

// Gives null for a null item and for one that is no widget, so callers can pass parentItem()
// unchecked.
QGraphicsWidget* widgetOf(QGraphicsItem* item)
{
    return qobject_cast<QGraphicsWidget*>(item && item->toGraphicsObject() ? item->toGraphicsObject() : nullptr);
}

// Lines as laid out, and the lines the text itself breaks (paragraphs and
// line breaks).
int laidOutLines(const QTextDocument* document)
{
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 0;
    return lines;
}

// A line break inside a paragraph is stored as a line separator: two paragraphs, one of them with
// a single break, count 3. If laidOutLines gives more, the layout has wrapped.
int ownLines(const QTextDocument* document)
{
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += 1 + int(block.text().count(QChar::LineSeparator));
    return lines;
}

// A text that wraps where its layout left room for its own lines: its box
// was fitted to it (a label sized to its text), or the widget that holds
// the box has the width for its longest line.
QString needlessWrap(QGraphicsTextItem* item, QGraphicsWidget* box)
{
    const QTextDocument* document = item->document();
    const int lines = laidOutLines(document);
    const int own = ownLines(document);
    if (lines <= own)
        return QString();
    // Measured on a clone, since setTextWidth on the item's own document would lay out the shown
    // text anew. A width of -1 turns wrapping off, so idealWidth is then that of the longest own
    // line.
    std::unique_ptr<QTextDocument> unwrapped(document->clone());
    unwrapped->setTextWidth(-1);
    const qreal oneLine = unwrapped->idealWidth();
    QGraphicsWidget* holder = widgetOf(box->parentItem());
    // Fitted means within 1 px of the wrapped text's width rounded up: 120.3 gives 121, so boxes
    // of 120 to 122 px pass.
    const bool fitted = qAbs(box->size().width() - std::ceil(document->idealWidth())) <= 1;
    const qreal room = holder ? holder->size().width() : box->size().width();
    // A longest line of 300 px in a 200 px holder has to wrap, which is no problem unless the box
    // is fitted. At 190 px the wrap is reported.
    if (!fitted && oneLine > room + kSlack)
        return QString();
    return QStringLiteral("takes %1 lines where its own are %2 (%3 px on one line, room %4 px%5)")
        .arg(lines)
        .arg(own)
        .arg(oneLine)
        .arg(room)
        .arg(fitted ? QStringLiteral(", box fitted to the text") : QString());
}

// A text item must lie within the widget that holds it: the space its
// document uses, from where the item stands, in no more lines than the
// layout gave it.
void readTextItem(QGraphicsTextItem* item, ScreenTexts* screen)
{
    const QString text = item->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    // Kept before the parent is looked at, so a text outside a widget still counts as shown,
    // though it is not measured.
    keepLines(text, &screen->texts);
    QGraphicsWidget* box = widgetOf(item->parentItem());
    if (!box)
        return;
    const QTextDocument* document = item->document();
    // The item's position is in its parent's coordinates, as box->rect() is, so the two rectangles
    // compare without mapping.
    const QRectF used(item->pos(), QSizeF(document->idealWidth(), document->size().height()));
    const QRectF room = box->rect();
    // An item gets one reason at most: width first, then height, then the wrap check if both fit.
    QString why;
    if (used.right() > room.right() + kSlack || used.left() < room.left() - kSlack)
        why = QStringLiteral("%1 px wide in a box of %2 px").arg(used.width()).arg(room.width());
    else if (used.bottom() > room.bottom() + kSlack)
        why = QStringLiteral("%1 px high in a box of %2 px").arg(used.height()).arg(room.height());
    else
        why = needlessWrap(item, box);
    if (!why.isEmpty()) {
        // The inner box of a text area says little: name its holder too.
        QGraphicsObject* holder = box->parentItem() ? box->parentItem()->toGraphicsObject() : nullptr;
        screen->problems.append(
            {holder ? describe(holder) + QLatin1Char('/') + describe(box) : describe(box), text, why});
    }
}

void readLabel(QLabel* label, ScreenTexts* screen)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    // Rich text is turned into plain text first, or its tags would end up among the kept lines.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    keepLines(rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text, &screen->texts);
    // A wrapping label grows in height, so it is measured at its present width: 45 px needed in 40
    // px is a problem (45 > 41.5), 41 px is not.
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + kSlack)
            screen->problems.append({describe(label), text,
                                     QStringLiteral("%1 px high in a box of %2 px").arg(needed).arg(label->height())});
        return;
    }
    const QSize needed = label->sizeHint();
    if (needed.width() > label->width() + kSlack)
        screen->problems.append({describe(label), text,
                                 QStringLiteral("%1 px wide in a box of %2 px").arg(needed.width()).arg(label->width())});
}

void readButton(QAbstractButton* button, ScreenTexts* screen)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    keepLines(text, &screen->texts);
    // The style's own measure: text, icon, indicator, padding and frame.
    const QSize needed = button->sizeHint();
    // With the slack, a hint of 101 px passes in a 100 px button and 102 px does not.
    if (needed.width() > button->width() + kSlack)
        screen->problems.append({describe(button), text,
                                 QStringLiteral("%1 px wide in a box of %2 px").arg(needed.width()).arg(button->width())});
}

void readList(QListWidget* list, ScreenTexts* screen)
{
    // Rows scrolled out of the viewport are skipped; a row partly in view is read and measured
    // whole.
    const QRect shown = list->viewport()->rect();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->isHidden() || item->text().isEmpty())
            continue;
        const QRect rect = list->visualItemRect(item);
        if (!rect.intersects(shown))
            continue;
        keepLines(item->text(), &screen->texts);
        const QVariant font = item->data(Qt::FontRole);
        // A row's own font replaces the list's, as the width depends on the font it is drawn with.
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : list->font());
        int needed = 0;
        for (const QString& line : item->text().split(QLatin1Char('\n')))
            needed = qMax(needed, metrics.horizontalAdvance(line));
        if (needed > rect.width())
            screen->problems.append({describe(list), item->text(),
                                     QStringLiteral("%1 px wide in a row of %2 px").arg(needed).arg(rect.width())});
    }
}

void readWidgets(QWidget* root, ScreenTexts* screen)
{
    // Covers a proxy that holds no widget.
    if (!root || root->isHidden())
        return;
    // findChildren returns descendants at any depth but not the root itself.
    QList<QWidget*> widgets{root};
    widgets.append(root->findChildren<QWidget*>());
    for (QWidget* widget : std::as_const(widgets)) {
        // isVisibleTo also looks at the parents in between, so a child of a hidden panel is
        // skipped.
        if (widget != root && !widget->isVisibleTo(root))
            continue;
        // Text edits, QTextBrowser among them, have their text kept but not measured.
        if (auto* label = qobject_cast<QLabel*>(widget))
            readLabel(label, screen);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            readButton(button, screen);
        else if (auto* list = qobject_cast<QListWidget*>(widget))
            readList(list, screen);
        else if (auto* browser = qobject_cast<QTextEdit*>(widget))
            keepLines(browser->toPlainText(), &screen->texts);
    }
}

} // namespace

ScreenTexts readScreen(QGraphicsScene& scene, const QRectF& area)
{
    ScreenTexts screen;
    const QList<QGraphicsItem*> items = scene.items();
    for (QGraphicsItem* item : items) {
        // Opacity multiplies down the parents: 0.2 within 0.2 is 0.04, so the item is skipped.
        // Overlapping the area in part is enough.
        if (!item->isVisible() || item->effectiveOpacity() < 0.05 || !area.intersects(item->sceneBoundingRect()))
            continue;
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            readTextItem(text, &screen);
        else if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
            readWidgets(proxy->widget(), &screen);
    }
    return screen;
}

bool looksLikeId(const QString& text)
{
    // Needs a lower-case letter first and at least one dot: "button.back" matches; "Button.back",
    // "back" and "3.5" do not.
    static const QRegularExpression id(QStringLiteral("^[a-z][a-z0-9_]*(\\.[a-z0-9_%]+)+$"));
    return id.match(text.trimmed()).hasMatch();
}

namespace {

// (context, source) -> the plain translation; numerus forms are left out.
QHash<QString, QString> readTranslations(const QString& path)
{
    QHash<QString, QString> messages;
    QFile file(path);
    // An unreadable file gives an empty map, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        // False also comes at an end tag, so the loop goes on. Elements are thus met in document
        // order, and the last context and source read belong to the translation that follows.
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // Plural forms are child elements; skipping them leaves blank text, which is dropped
            // below.
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            // The separator keeps apart pairs that would otherwise join to one key, such as "ab" +
            // "c" and "a" + "bc".
            if (!text.isEmpty())
                messages.insert(context + QLatin1Char('\x1f') + source, text);
        }
    }
    return messages;
}

} // namespace

Translations::Translations()
{
    const QHash<QString, QString> english =
        readTranslations(QStringLiteral(ORVIK_SOURCE_DIR "/translations/orvik_en.ts"));
    const QHash<QString, QString> portuguese =
        readTranslations(QStringLiteral(ORVIK_SOURCE_DIR "/translations/orvik_pt_br.ts"));
    QSet<QString> portugueseTexts;
    for (const QString& text : portuguese)
        portugueseTexts.insert(text);
    // "Back" against "Voltar" is kept, unless another Portuguese message reads "Back". A key that
    // Portuguese lacks gives an empty value, so its English text is kept too.
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // Short words ("OK", "TV") are alike in both.
        if (it.value().size() >= 4 && portuguese.value(it.key()) != it.value() && !portugueseTexts.contains(it.value()))
            _englishOnly.insert(it.value());
    }
}

// The trimmed text must equal an entry as a whole, case included: an entry "Back" does not match
// "Go Back".
bool Translations::isEnglishLeftOver(const QString& text) const
{
    return looksLikeId(text) || _englishOnly.contains(text.trimmed());
}

} // namespace looktest
