#pragma once

#include <QString>
#include <QWidget>

class Action;

// A page of the first-run intro frame: its title, the captions of the
// frame's two buttons (an empty caption hides that button) and what each
// button does before the frame moves on. Pages size their text by the two
// widths computed from the screen units.
class ContentPage : public QWidget {
    Q_OBJECT

public:
    enum ContentType {
        TYPE_DEFAULT = 0,
        TYPE_EULA = 2,
        TYPE_LOCATION = 3,
        TYPE_ABOUT = 6,
        TYPE_INSTRUCTION = 7
    };

    explicit ContentPage(QWidget* parent);

    virtual QString getTitleText() { return _titleText; }
    virtual QString getNameOfLeftButton() { return _leftButtonName; }
    virtual QString getNameOfRigthButton() { return _rightButtonName; }
    virtual void setNameOfLeftButton(QString name) { _leftButtonName = name; }
    virtual void setNameOfRigthButton(QString name) { _rightButtonName = name; }
    virtual void setTitleText(QString title) { _titleText = title; }
    virtual ContentPage::ContentType getType() { return _type; }
    virtual void setType(ContentPage::ContentType type) { _type = type; }
    virtual void leftButtonAction() {}
    virtual void rigthButtonAction() {}
    virtual void setFocus(Qt::FocusReason) {}
    virtual void handleAction(Action*) {}
    // Letters typed on the page (a key's text and its time in ms); true
    // when the page took them. Pages without type-ahead take none.
    virtual bool typeAhead(const QString&, qint64) { return false; }

    // The whole file as text; when it cannot be opened, the reason (logged).
    static QString loadHtmlFile(QString path);
    // The path of a file of the theme's "intro" folder in the interface
    // language: "intro/<language>/<file>" when the theme has it, else
    // "intro/<file>" (English).
    static QString introFilePath(const QString& themeDirectory, const QString& fileName);

    int getContentWidth() const { return _contentWidth; }
    int getContentTotalWidth() const { return _contentTotalWidth; }
    // The table rather than the frame's buttons has the user's attention.
    bool hasPageFocus() const { return _pageFocus; }

    // Width of three screen units (fewer on narrow screens) with their spacers.
    static int textWidth();

protected:
    void setPageFocus(bool focus) { _pageFocus = focus; }

private:
    QString _titleText = QStringLiteral("Not Available");
    QString _leftButtonName = QStringLiteral("Not Available");
    QString _rightButtonName = QStringLiteral("Not Available");
    ContentType _type = TYPE_DEFAULT;
    int _contentWidth = 0;
    int _contentTotalWidth = 0;
    bool _pageFocus = true;
};
