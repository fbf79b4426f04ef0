/*
 * Copies QGesture's initial state and cancels no other gestures when accepted.
 */
#include "SwipeGesture.h"

SwipeGesture::SwipeGesture()
    : QGesture(nullptr)
    , _state(QGesture::state())
{
    setGestureCancelPolicy(QGesture::CancelNone);
}
