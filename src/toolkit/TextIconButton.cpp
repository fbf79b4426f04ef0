#include "TextIconButton.h"

#include "ExtrWidgetFactory.h"

#include <QGraphicsSceneResizeEvent>
#include <QToolButton>

TextIconButton::TextIconButton(QString const& iconId, QString const& svgFile, QGraphicsObject* parent)
    : ButtonBase(parent)
    , _toolButton(ExtrWidgetFactory::createToolButton(iconId, svgFile, QSize(-1, -1), QSize(-1, -1)))
    , _iconId(iconId)
    , _svgFile(svgFile)
{
    // The minimum size bounds the proxy's size of 0 x 0.
    _toolButton->resize(size().toSize());
    embed();
}

TextIconButton::TextIconButton(QString const& iconId, QString const& svgFile, QSize iconSize, QSize buttonSize,
                               QGraphicsObject* parent)
    : ButtonBase(parent)
    , _toolButton(ExtrWidgetFactory::createToolButton(iconId, svgFile, iconSize, buttonSize))
    , _iconId(iconId)
    , _svgFile(svgFile)
{
    _toolButton->resize(buttonSize);
    resize(buttonSize);
    embed();
}

// A focused cached item repaints while Qt destroys it and makes a new cache
// that nothing frees: drop the cache first.
TextIconButton::~TextIconButton()
{
    setCacheMode(QGraphicsItem::NoCache);
}

void TextIconButton::embed()
{
    setWidget(_toolButton);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _toolButton->show();
    connect(_toolButton, &QToolButton::clicked, this, &TextIconButton::slot_clicked);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

void TextIconButton::setText(QString const& text)
{
    _toolButton->setText(text);
    update();
}

void TextIconButton::setFont(QFont const& font)
{
    _toolButton->setFont(font);
}

void TextIconButton::setIcon(QIcon const& icon)
{
    _toolButton->setIcon(icon);
}

void TextIconButton::setButtonStyle(Qt::ToolButtonStyle style)
{
    _toolButton->setToolButtonStyle(style);
    if (style == Qt::ToolButtonTextOnly)
        ExtrWidgetFactory::setTextOnlyLookAndFeel(_toolButton, QSize(-1, -1));
}

void TextIconButton::setIconSize(QSize const& size)
{
    ExtrWidgetFactory::setLookAndFeel(_toolButton, _iconId, _svgFile, size, QSize(-1, -1));
}

void TextIconButton::setFocus(Qt::FocusReason reason)
{
    _toolButton->setFocus(reason);
    update();
}

void TextIconButton::setStyleSheet(QString styleSheet)
{
    _toolButton->setStyleSheet(styleSheet);
}

void TextIconButton::click()
{
    _toolButton->click();
    update();
}

void TextIconButton::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    _toolButton->resize(event->newSize().toSize());
    update();
    ButtonBase::resizeEvent(event);
}

void TextIconButton::slot_clicked(bool checked)
{
    emit clicked(checked);
}
