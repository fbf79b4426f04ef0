#pragma once

#include "ButtonBase.h"

class QToolButton;

// A tool button with an SVG icon above its text, made and styled by the
// extras widget factory.
class TextIconButton : public ButtonBase {
    Q_OBJECT

public:
    // The factory's default sizes: icon 32 x 32, button at least 110 x 58.
    TextIconButton(QString const& iconId, QString const& svgFile, QGraphicsObject* parent);
    TextIconButton(QString const& iconId, QString const& svgFile, QSize iconSize, QSize buttonSize,
                   QGraphicsObject* parent);
    ~TextIconButton() override;

    void setText(QString const& text) override;
    void setFont(QFont const& font) override;
    void setIcon(QIcon const& icon) override;
    // Text-only also takes the factory's text-only look.
    void setButtonStyle(Qt::ToolButtonStyle style) override;
    // Renders the icon again at the new size and restores the icon look.
    void setIconSize(QSize const& size) override;
    void setFocus(Qt::FocusReason reason) override;
    void setStyleSheet(QString styleSheet) override;
    void click() override;

    QToolButton* getToolButton() const { return _toolButton; }
    // The text as given; the button shows it shortened with "…" (and whole
    // in its tooltip) when it does not fit the button's width.
    QString getText() const { return _fullText; }
    QString getIconId() const { return _iconId; }
    QString getSvgFile() const { return _svgFile; }

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private slots:
    void slot_clicked(bool checked);

private:
    void embed();
    void fitText();

    QToolButton* _toolButton;
    QString _iconId;
    QString _svgFile;
    QString _fullText;
};
