#include "BusyWheel.h"

#include "BusyWheelLogic.h"

#include <QGraphicsObject>

BusyWheel::BusyWheel(QString elementBase, int frameCount, QString svgFile, QSize frameSize, QGraphicsObject* parent)
    : QGraphicsProxyWidget(parent)
    , _logic(new BusyWheelLogic(elementBase, frameCount, svgFile, frameSize, nullptr))
{
    setWidget(_logic);
}

// A wheel paused while off screen still counts as running: it goes on when shown.
bool BusyWheel::isRunning() const
{
    return _logic->state() != QAbstractAnimation::Stopped;
}

void BusyWheel::start()
{
    if (_logic->state() == QAbstractAnimation::Stopped) {
        _logic->start();
        if (!_logic->isVisible())
            _logic->pause();
    }
}

void BusyWheel::stop()
{
    if (_logic->state() != QAbstractAnimation::Stopped)
        _logic->stop();
}
