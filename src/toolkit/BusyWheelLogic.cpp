/*
 * Runs the wheel as an endless animation whose integer value is the frame to show. Qt reports each
 * value to updateCurrentValue, which passes new frames to setProgress; stopping goes through
 * updateState, which puts frame 0 back. Show and hide events only switch between running and
 * paused, so a stopped wheel stays stopped.
 */
#include "BusyWheelLogic.h"

BusyWheelLogic::BusyWheelLogic(QString elementBase, int frameCount, QString svgFile, QSize frameSize,
                               QWidget* parent)
    : ProgressWheelLogic(elementBase, frameCount, svgFile, frameSize, parent)
    , QVariantAnimation(parent)
{
    setRange(0, frameCount - 1);
    setStartValue(1);
    setEndValue(frameCount);
    setLoopCount(-1);
    // With 9 frames the value runs from 1 towards 9 in 800 ms, 100 ms a frame; the loop wraps
    // before 9 is shown, so 8 is the last.
    setDuration(qMax(0, (frameCount - 1) * 100));
}

BusyWheelLogic::~BusyWheelLogic()
{
    // Set before stop(), whose updateState call would otherwise still draw frame 0.
    _destroying = true;
    if (QVariantAnimation::state() != QAbstractAnimation::Stopped)
        QVariantAnimation::stop();
}

void BusyWheelLogic::showEvent(QShowEvent* event)
{
    ProgressWheelLogic::showEvent(event);
    if (QVariantAnimation::state() == QAbstractAnimation::Paused)
        QVariantAnimation::resume();
}

void BusyWheelLogic::hideEvent(QHideEvent* event)
{
    ProgressWheelLogic::hideEvent(event);
    if (QVariantAnimation::state() == QAbstractAnimation::Running)
        QVariantAnimation::pause();
}

void BusyWheelLogic::updateCurrentValue(const QVariant& value)
{
    bool ok = false;
    const int frame = value.toInt(&ok);
    // Setting the start value already reports it; a stopped wheel stays on frame 0.
    if (!ok || frame == _lastFrame || _destroying || QVariantAnimation::state() != QAbstractAnimation::Running)
        return;
    _lastFrame = frame;
    setProgress(frame);
}

void BusyWheelLogic::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    QVariantAnimation::updateState(newState, oldState);
    if (newState == QAbstractAnimation::Stopped && !_destroying) {
        // The next start shows frame 1 again even though the value is unchanged.
        _lastFrame = 0;
        setProgress(0);
    }
}
