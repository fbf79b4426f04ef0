#include "PlaybackWidget.h"

#include <QMouseEvent>
#include <QPalette>

PlaybackWidget::PlaybackWidget(QWidget* parent) : QWidget(parent)
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

void PlaybackWidget::enableEvents(bool enabled)
{
    _eventsEnabled = enabled;
}

void PlaybackWidget::mousePressEvent(QMouseEvent* event)
{
    if (_eventsEnabled)
        emit signal_mousePressEvent(event);
    QWidget::mousePressEvent(event);
}

void PlaybackWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (_eventsEnabled)
        emit signal_mouseReleaseEvent(event);
    QWidget::mouseReleaseEvent(event);
}
