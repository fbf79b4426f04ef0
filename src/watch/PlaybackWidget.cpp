/*
 * Turns the input that reaches the video surface into signals and paints the surface black.
 * event() emits presses, releases, wheel and touch itself and returns true, while moves and double
 * clicks go through QWidget::event() to the handlers below, which emit them. eventFilter() feeds
 * the events of a watched object into the same paths. While _eventsEnabled is false the input
 * signals stay silent, and once _closing is set both entry points decline at once.
 */
#include "PlaybackWidget.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTouchEvent>
#include <QWheelEvent>

PlaybackWidget::PlaybackWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_MouseTracking);
}

PlaybackWidget::~PlaybackWidget()
{
    disconnect(this, nullptr, nullptr, nullptr);
    setAttribute(Qt::WA_MouseTracking, false);
    _closing = true;
    _eventsEnabled = false;
}

void PlaybackWidget::enableEvents(bool enabled)
{
    _eventsEnabled = enabled;
}

bool PlaybackWidget::event(QEvent* e)
{
    if (_closing)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (!_eventsEnabled)
            return false;
        emit signal_mousePressEvent(static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::MouseButtonRelease:
        if (!_eventsEnabled)
            return false;
        emit signal_mouseReleaseEvent(static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::Resize:
        emit signal_resizeEvent(static_cast<QResizeEvent*>(e));
        QWidget::event(e);
        return false;
    case QEvent::Wheel:
        if (!_eventsEnabled)
            return false;
        emit signal_wheelEvent(static_cast<QWheelEvent*>(e), this);
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        if (!_eventsEnabled)
            return false;
        emit signal_touchEvent(static_cast<QTouchEvent*>(e), this);
        return true;
    default:
        // Painting, moves, double clicks and the rest reach the handlers.
        QWidget::event(e);
        return false;
    }
}

bool PlaybackWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (_closing)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent(static_cast<QMouseEvent*>(e));
        return false;
    case QEvent::MouseMove:
        // event() has no case for moves, so its default branch runs mouseMoveEvent(), which emits.
        // The result is dropped so that the watched object gets the move as well.
        QCoreApplication::sendEvent(this, e);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const bool taken = QCoreApplication::sendEvent(this, e);
        // The left button is passed on to the watched object even when this widget has emitted it.
        // Another button is held back if event() took it, which it does while _eventsEnabled is
        // true.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            return false;
        return taken;
    }
    default:
        Q_UNUSED(watched);
        return QCoreApplication::sendEvent(this, e);
    }
}

void PlaybackWidget::mousePressEvent(QMouseEvent* e)
{
    if (_eventsEnabled)
        emit signal_mousePressEvent(e);
    QWidget::mousePressEvent(e);
}

void PlaybackWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (_eventsEnabled)
        emit signal_mouseReleaseEvent(e);
    QWidget::mouseReleaseEvent(e);
}

void PlaybackWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (_eventsEnabled)
        emit signal_mouseDoubleClickEvent(e);
    // QWidget's default for a double click calls mousePressEvent(), so the override above runs too
    // and signal_mousePressEvent follows signal_mouseDoubleClickEvent.
    QWidget::mouseDoubleClickEvent(e);
}

void PlaybackWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (_eventsEnabled)
        emit signal_mouseMoveEvent(e);
    QWidget::mouseMoveEvent(e);
}

void PlaybackWidget::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.end();
    QWidget::paintEvent(e);
}
