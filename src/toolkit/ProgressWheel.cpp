/*
 * Places the wheel widget in the scene and passes value and range on to it. Only setProgress()
 * repaints, so a new range should be set before the value.
 */
#include "ProgressWheel.h"

#include "ProgressWheelLogic.h"

#include <QGraphicsObject>

ProgressWheel::ProgressWheel(QString elementBase, int frameCount, QString svgFile, QSize frameSize,
                             QGraphicsObject* parent)
    : QGraphicsProxyWidget(parent)
    , _logic(new ProgressWheelLogic(elementBase, frameCount, svgFile, frameSize, nullptr))
{
    setFocusPolicy(Qt::NoFocus);
    setWidget(_logic);
}

void ProgressWheel::setProgress(int value)
{
    _logic->setProgress(value);
}

void ProgressWheel::setRange(int minimum, int maximum)
{
    _logic->setRange(minimum, maximum);
}
