#include "TextIconButton.h"

#include "ExtrWidgetFactory.h"

#include <QFontMetrics>
#include <QGraphicsSceneResizeEvent>
#include <QStringList>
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
    _fullText = text;
    fitText();
    update();
}

// The buttons have fixed sizes and one text per language: a text too wide
// for its button is shortened with "…" rather than cut at both edges, and
// the tooltip carries it whole.
void TextIconButton::fitText()
{
    _toolButton->setText(_fullText);
    _toolButton->setToolTip(QString());
    const int width = _toolButton->width();
    if (_fullText.isEmpty() || width <= 0 || _toolButton->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    _toolButton->ensurePolished();
    const QFontMetrics metrics(_toolButton->font());
    const QStringList lines = _fullText.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // What the style adds around the text: the size hint less the text and
    // the two blanks a tool button allows itself.
    const int frame = _toolButton->sizeHint().width() - widest - 2 * metrics.horizontalAdvance(QLatin1Char(' '));
    const int room = width - qMax(0, frame);
    if (widest <= room)
        return;
    QStringList shortened;
    for (const QString& line : lines)
        shortened.append(metrics.elidedText(line, Qt::ElideRight, qMax(0, room)));
    _toolButton->setText(shortened.join(QLatin1Char('\n')));
    _toolButton->setToolTip(_fullText);
}

void TextIconButton::setFont(QFont const& font)
{
    _toolButton->setFont(font);
    fitText();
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
    fitText();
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
    fitText();
    update();
    ButtonBase::resizeEvent(event);
}

void TextIconButton::slot_clicked(bool checked)
{
    emit clicked(checked);
}
