#pragma once

#include "CtxAbstractCardAnimation.h"

#include <QPointer>

// Fades the outgoing face out and the incoming face in; the direction is kept
// but plays no part. Its length is "SD_fade_duration" of
// "ctxbasecard.properties".
class CtxCrossFadeCard : public CtxAbstractCardAnimation {
    Q_OBJECT

public:
    explicit CtxCrossFadeCard(QGraphicsWidget* parent);

    void setWidgets(QGraphicsWidget* incoming, QGraphicsWidget* outgoing) override;
    void animate(ANIMATION_DIRECTION direction) override;
    bool isRunning() override;

private slots:
    void slot_updateFadeStep(qreal value);
    void slot_fadeTimeLineFinished();

private:
    // Faces belong to their controller and may go at any time.
    QPointer<QGraphicsWidget> _incoming;
    QPointer<QGraphicsWidget> _outgoing;
    QTimeLine* _timeLine;
    int _duration;
    ANIMATION_DIRECTION _direction = DIRECTION_LEFT;
};
