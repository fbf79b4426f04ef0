#pragma once

#include "CtxAbstractCardAnimation.h"

#include <QMutex>
#include <QPointer>
#include <QRectF>

class QGraphicsRotation;

// Turns the card over around its vertical axis: the outgoing (back) face
// turns away while the incoming (front) face turns in from behind, and the
// two change places in the stacking order half-way. Both faces carry a
// rotation of this widget while a pair is set; the end of a flip, a new pair
// and the flip's destruction take the rotations off again.
class CtxFlipWidget : public CtxAbstractCardAnimation {
    Q_OBJECT

public:
    // Kept and handed back; no step depends on it.
    enum ANIMATIONS : int {
        FLIP_ROTATE = 0,
        FLIP_CARD = 1
    };
    // Horizontal turns both faces; vertical keeps the outgoing face flat.
    enum FLIP_HV_DIRECTION : int {
        FLIP_HORIZONTAL = 0,
        FLIP_VERTICAL = 1
    };
    // Forward turns through positive angles, backward through negative ones.
    enum FLIP_DIRECTION : int {
        FLIP_FORWARD = 0,
        FLIP_BACKWARD = 1
    };

    explicit CtxFlipWidget(QGraphicsWidget* parent);
    // The rectangle plays no part: the container sizes the flip.
    CtxFlipWidget(QRectF rect, QGraphicsWidget* parent);
    ~CtxFlipWidget() override;

    void setWidgets(QGraphicsWidget* front, QGraphicsWidget* back) override;
    void animate(ANIMATION_DIRECTION direction) override;
    bool isRunning() override;

    void setFlipHVDirection(FLIP_HV_DIRECTION mode) { _turnMode = mode; }
    FLIP_HV_DIRECTION getFlipHVDirection() const { return _turnMode; }
    void setFlipDirection(FLIP_DIRECTION direction) { _flipDirection = direction; }
    FLIP_DIRECTION getFlipDirection() const { return _flipDirection; }
    void SetFlipAnimation(ANIMATIONS kind) { _kind = kind; }
    ANIMATIONS GetFlipAnimation() const { return _kind; }
    void SetFlipDuration(int durationMs) { _duration = durationMs; }
    int GetFlipDuration() const { return _duration; }
    void SetFlyAwayDistance(int distance) { _flyAwayDistance = distance; }
    int GetFlyAwayDistance() const { return _flyAwayDistance; }
    bool isFlipped() const { return _flipped; }
    bool isFlippingIn() const { return _flippingIn; }
    QGraphicsWidget* getFrontWidget() const { return _frontWidget; }
    QGraphicsWidget* getBackWidget() const { return _backWidget; }

public slots:
    void flip(CtxFlipWidget::FLIP_DIRECTION direction, bool flippingIn);
    void flip(CtxFlipWidget::FLIP_DIRECTION direction);

signals:
    // The end of a flip that turned out.
    void flipped();

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private slots:
    void updateFlipStep(qreal value);
    void timeTimeFinished();

private:
    // A face that is deleted takes its attached rotation with it (Qt deletes
    // an item's transformations): a lost rotation is made again.
    QGraphicsRotation* frontRotation();
    QGraphicsRotation* backRotation();
    void attachRotation(QGraphicsWidget* widget, QGraphicsRotation* rotation, qreal zValue);
    // Qt leaves a transformation taken off an item pointing at that item,
    // which may be deleted later, and deleting one that an item still lists
    // crashes: the widget drops its transformations first, then every
    // rotation of ours it lost, other than 'keep', is deleted (and made
    // again on use). Each rotation is thus listed by its item or gone.
    void replaceRotations(QGraphicsWidget* widget, QGraphicsRotation* keep);

    QPointer<QGraphicsRotation> _frontRotation;
    QPointer<QGraphicsRotation> _backRotation;
    QPointer<QGraphicsWidget> _frontWidget;
    QPointer<QGraphicsWidget> _backWidget;
    QTimeLine* _timeLine;
    ANIMATIONS _kind = FLIP_ROTATE;
    FLIP_HV_DIRECTION _turnMode = FLIP_HORIZONTAL;
    FLIP_DIRECTION _flipDirection = FLIP_FORWARD;
    int _flyAwayDistance = 10;
    int _duration = 750;
    bool _flipped = false;
    bool _flippingIn = true;
    QMutex _mutex;
};
