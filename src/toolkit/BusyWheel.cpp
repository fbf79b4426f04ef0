#include "BusyWheel.h"

#include "BusyWheelLogic.h"

#include <QGraphicsObject>

BusyWheel::BusyWheel(QString elementBase, int frameCount, QString svgFile, QSize frameSize, QGraphicsObject* parent)
    : QGraphicsProxyWidget(parent)
    , _logic(new BusyWheelLogic(elementBase, frameCount, svgFile, frameSize, nullptr))
{
    setWidget(_logic);
}

bool BusyWheel::isRunning() const
{
    return _logic->state() == QAbstractAnimation::Running;
}

void BusyWheel::start()
{
    if (_logic->state() == QAbstractAnimation::Stopped)
        _logic->start();
}

void BusyWheel::stop()
{
    if (_logic->state() == QAbstractAnimation::Running)
        _logic->stop();
}
