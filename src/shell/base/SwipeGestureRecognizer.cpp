/*
 * Follows the left button from press to release and judges the distance travelled. One gesture
 * object, shared by the watched objects, carries the start position, the direction and the state:
 * startSwipe marks it started, judgeSwipe finished or cancelled. Only a started gesture is judged,
 * and eventFilter emits the signal once a direction is found.
 */
#include "SwipeGestureRecognizer.h"

#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGesture.h"
#include "ThemeHandler.h"

#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>

#include <cmath>
#include <cstdlib>

namespace {

const char* const kSource = "src/shell/base/SwipeGestureRecognizer";
const int kDefaultThreshold = 50;

} // namespace

SwipeGestureRecognizer::SwipeGestureRecognizer(QObject* parent)
    : QObject(parent)
    , _gesture(new SwipeGesture())
{
    const int percent =
        ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"))->getInt("swipe_threshold_percent", 3);
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    const qint64 squared = qint64(screen.width()) * screen.width() + qint64(screen.height()) * screen.height();
    // The threshold is a percentage of the screen diagonal. At 1920 x 1080 and 3 percent the
    // diagonal is about 2202.9 pixels, which gives 66. The squares are summed as qint64, so large
    // sizes cannot overflow an int.
    _threshold = int(percent / 100.0 * std::sqrt(double(squared)));
    if (_threshold <= 0) {
        warnPrintfStyle(msSinceStart(), kSource, __LINE__,
                        "WARNING: SwipeGestureRecognizer _thresholdWidth is zero or less, defaulting to 50");
        _threshold = kDefaultThreshold;
    }
    // A release without a preceding press does nothing.
    _gesture->setState(Qt::GestureUpdated);
}

SwipeGestureRecognizer::~SwipeGestureRecognizer()
{
    // The gesture has no parent, so the current one is deleted here; those replaced earlier went
    // through deleteLater.
    delete _gesture;
}

bool SwipeGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            startSwipe(mouse->position());
        // Not consumed, so the watched object still receives the press.
        return false;
    }
    case QEvent::GraphicsSceneMousePress: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            startSwipe(mouse->pos());
        return false;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::GraphicsSceneMouseRelease: {
        if (_gesture->state() != Qt::GestureStarted)
            return false;
        const QPointF end = event->type() == QEvent::MouseButtonRelease
            ? static_cast<QMouseEvent*>(event)->position()
            : static_cast<QGraphicsSceneMouseEvent*>(event)->pos();
        if (!judgeSwipe(end))
            return false;
        emit signal_swipeTriggered(_gesture, watched);
        return true;
    }
    default:
        return false;
    }
}

void SwipeGestureRecognizer::startSwipe(const QPointF& position)
{
    // A finished gesture was handed out with the last swipe; its receivers
    // may still hold it until the event loop comes round.
    if (_gesture->state() == Qt::GestureFinished) {
        // Deleted later rather than at once, because a queued signal may still carry the pointer;
        // the new object keeps the next swipe from overwriting it.
        _gesture->deleteLater();
        _gesture = new SwipeGesture();
    }
    _gesture->setStartPos(position);
    _gesture->setState(Qt::GestureStarted);
}

bool SwipeGestureRecognizer::judgeSwipe(const QPointF& end)
{
    const QPointF start = _gesture->getStartPos();
    const int dx = int(end.x() - start.x());
    const int dy = int(end.y() - start.y());
    SwipeGesture::direction direction = SwipeGesture::SWIPE_NONE;
    // The longer axis decides. Equal distances, such as 80 right and 80 down, match neither branch
    // and give no swipe.
    if (std::abs(dx) > std::abs(dy)) {
        // The distance must exceed the threshold: with 66, a dx of 66 is no swipe and 67 is one to
        // the right.
        if (dx > _threshold)
            direction = SwipeGesture::SWIPE_RIGHT;
        else if (dx < -_threshold)
            direction = SwipeGesture::SWIPE_LEFT;
    } else if (std::abs(dy) > std::abs(dx)) {
        if (dy > _threshold)
            direction = SwipeGesture::SWIPE_DOWN;
        else if (dy < -_threshold)
            direction = SwipeGesture::SWIPE_UP;
    }
    if (direction == SwipeGesture::SWIPE_NONE) {
        // A cancelled gesture was never handed out, so startSwipe reuses the same object.
        _gesture->setState(Qt::GestureCanceled);
        return false;
    }
    _gesture->setSwipeDirection(direction);
    _gesture->setState(Qt::GestureFinished);
    return true;
}
