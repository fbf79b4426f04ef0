#include "CtxCrossFadeCard.h"

#include "CardTheme.h"

#include <QTimeLine>

#include <algorithm>

CtxCrossFadeCard::CtxCrossFadeCard(QGraphicsWidget* parent)
    : CtxAbstractCardAnimation(parent)
    // A time line cannot be shorter than 1 ms: 0 in the theme means no fade.
    , _duration(std::max(1, cardTheme(CTX_BASE_CARD_PROPERTIES)->getInt("SD_fade_duration", 400)))
{
    _timeLine = makeTimeLine(_duration, 80, this);
    connect(_timeLine, &QTimeLine::valueChanged, this, &CtxCrossFadeCard::slot_updateFadeStep);
    connect(_timeLine, &QTimeLine::finished, this, &CtxCrossFadeCard::slot_fadeTimeLineFinished);
}

void CtxCrossFadeCard::setWidgets(QGraphicsWidget* incoming, QGraphicsWidget* outgoing)
{
    _incoming = incoming;
    _outgoing = outgoing;
    stopIfRunning(_timeLine);
}

void CtxCrossFadeCard::animate(ANIMATION_DIRECTION direction)
{
    if (_timeLine->state() == QTimeLine::Running)
        return;
    _direction = direction;
    // The faces are set up before the time line starts: a restarted time
    // line reports its first value at once.
    raiseOutgoing(_incoming, _outgoing);
    if (_incoming) {
        _incoming->setOpacity(0);
        _incoming->setVisible(true);
    }
    _timeLine->setStartFrame(0);
    _timeLine->start();
}

bool CtxCrossFadeCard::isRunning()
{
    return _timeLine->state() == QTimeLine::Running;
}

void CtxCrossFadeCard::slot_updateFadeStep(qreal value)
{
    if (_outgoing)
        _outgoing->setOpacity(1.0 - value);
    if (_incoming)
        _incoming->setOpacity(value);
}

void CtxCrossFadeCard::slot_fadeTimeLineFinished()
{
    if (_incoming)
        _incoming->setOpacity(1.0);
    if (_outgoing) {
        _outgoing->setOpacity(1.0);
        _outgoing->setVisible(false);
    }
    emit signal_animationFinished();
}
