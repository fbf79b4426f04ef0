/*
 * Embeds a line edit in a graphics scene through a proxy that fills a one-cell layout. Focus given
 * to the widget goes on to the proxy. The line edit's events pass through eventFilter first, where
 * the countdown set by ignoreInput drops key presses before they can change the text. The
 * remaining methods mostly forward to the line edit.
 */
#include "TextInputWidget.h"

#include <QEvent>
#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneResizeEvent>
#include <QLineEdit>

TextInputWidget::TextInputWidget(QGraphicsWidget* parent)
    : QGraphicsWidget(parent)
    , _layout(new QGraphicsGridLayout())
    , _proxy(new QGraphicsProxyWidget())
    , _lineEdit(new QLineEdit())
{
    setObjectName(QStringLiteral("TextInputWidget"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addItem(_proxy, 0, 0, Qt::AlignVCenter);
    _lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _lineEdit->installEventFilter(this);
    _proxy->setWidget(_lineEdit);
    setLayout(_layout);
    setFocusProxy(_proxy);
    setFocusPolicy(Qt::StrongFocus);
}

void TextInputWidget::ignoreInput(int count)
{
    if (count >= 0)
        _keysToIgnore = count;
}

void TextInputWidget::forceFocus()
{
    _lineEdit->setFocus(Qt::OtherFocusReason);
}

void TextInputWidget::reset()
{
    _lineEdit->clear();
}

QString TextInputWidget::getText() const
{
    return _lineEdit->text();
}

void TextInputWidget::setFont(const QFont& font)
{
    _lineEdit->setFont(font);
}

bool TextInputWidget::isCursorAtEnd() const
{
    return _lineEdit->cursorPosition() >= _lineEdit->text().length();
}

bool TextInputWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses count: after ignoreInput(1) the first press is dropped, its release still gets
    // through and the second press types. An auto-repeated press uses up the count too.
    if (_keysToIgnore > 0 && event->type() == QEvent::KeyPress) {
        --_keysToIgnore;
        return true;
    }
    return QGraphicsWidget::eventFilter(watched, event);
}

void TextInputWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    _lineEdit->setMaximumHeight(int(event->newSize().height()));
    _lineEdit->resize(int(event->newSize().width()), int(event->newSize().height()));
    update();
}
