/*
 * Plays a scroll between two faces on a time line. The owner calls setWidgets() and then
 * animate(); each step moves and fades the outgoing face, and the end hides it, puts it back and
 * lines the incoming face up with the stored start position. The faces are held weakly, so one
 * deleted on the way is skipped.
 */
#include "CtxScrollingCard.h"

#include "CardTheme.h"

#include <QTimeLine>

#include <algorithm>

// A duration below 1 is raised to 1, since QTimeLine does not accept zero or negative ones.
CtxScrollingCard::CtxScrollingCard(QGraphicsWidget* parent)
    : CtxAbstractCardAnimation(parent)
    , _duration(std::max(1, cardTheme(CTX_MENU_VIEW_PROPERTIES)->getInt("SD_SCROLL_duration", 400)))
{
    _timeLine = makeTimeLine(_duration, 50, this);
    connect(_timeLine, &QTimeLine::valueChanged, this, &CtxScrollingCard::slot_updateScrollStep);
    connect(_timeLine, &QTimeLine::finished, this, &CtxScrollingCard::slot_scrollTimeLineFinished);
}

CtxScrollingCard::~CtxScrollingCard()
{
    delete _incomingPlaceholder;
    delete _outgoingPlaceholder;
}

void CtxScrollingCard::setWidgets(QGraphicsWidget* incoming, QGraphicsWidget* outgoing)
{
    if (!incoming) {
        if (!_incomingPlaceholder)
            _incomingPlaceholder = new QGraphicsWidget();
        incoming = _incomingPlaceholder;
    }
    if (!outgoing) {
        if (!_outgoingPlaceholder)
            _outgoingPlaceholder = new QGraphicsWidget();
        outgoing = _outgoingPlaceholder;
    }
    _incoming = incoming;
    _outgoing = outgoing;
    // animate() does nothing while the time line runs, so an earlier scroll is stopped for the new
    // pair.
    stopIfRunning(_timeLine);
}

void CtxScrollingCard::animate(ANIMATION_DIRECTION direction)
{
    if (_timeLine->state() == QTimeLine::Running)
        return;
    _direction = direction;
    // The start is taken before the time line starts: a restarted time line
    // reports its first value at once, which places the face from it.
    if (_outgoing)
        _startPosition = _outgoing->pos();
    raiseOutgoing(_incoming, _outgoing);
    if (_incoming)
        _incoming->setVisible(true);
    _timeLine->setStartFrame(0);
    _timeLine->start();
}

bool CtxScrollingCard::isRunning()
{
    return _timeLine->state() == QTimeLine::Running;
}

void CtxScrollingCard::slot_updateScrollStep(qreal value)
{
    if (!_outgoing)
        return;
    // Positions are worked out from the start, not from the last step. For a face 400 wide
    // starting at x 20, DIRECTION_LEFT at value 0.25 gives 20 - 400 * 0.25 = -80, with opacity
    // 0.75.
    const QRectF g = _outgoing->geometry();
    switch (_direction) {
    case DIRECTION_RIGHT:
        _outgoing->setPos(_startPosition.x() + g.width() * value, _startPosition.y());
        break;
    case DIRECTION_LEFT:
        _outgoing->setPos(_startPosition.x() - g.width() * value, _startPosition.y());
        break;
    case DIRECTION_UP:
        _outgoing->setPos(_startPosition.x(), _startPosition.y() - g.height() * value);
        break;
    case DIRECTION_DOWN:
        _outgoing->setPos(_startPosition.x(), _startPosition.y() + g.height() * value);
        break;
    default:
        break;
    }
    _outgoing->setOpacity(1.0 - value);
}

void CtxScrollingCard::slot_scrollTimeLineFinished()
{
    if (_outgoing) {
        // Position and opacity are restored so that the hidden face can be shown again later.
        _outgoing->setPos(_startPosition);
        _outgoing->setVisible(false);
        _outgoing->setOpacity(1.0);
    }
    if (_incoming)
        _incoming->setPos(_startPosition);
    emit signal_animationFinished();
}
