#include "CardTestSupport.h"

#include "CtxContextCard.h"
#include "CtxCrossFadeCard.h"
#include "CtxFlipWidget.h"
#include "CtxInvisibleCard.h"
#include "CtxScrollingCard.h"

#include <QGraphicsSceneWheelEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTouchEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using cardtest::finish;
using cardtest::findItem;
using cardtest::PlainFace;
using cardtest::stepTo;
using cardtest::timeLineOf;

// A container of 300 x 200 in a scene with a face and the empty face.
struct CardStage {
    CardStage()
    {
        card = new CtxContextCard(nullptr);
        card->resize(300, 200);
        card->setPos(40, 30);
        scene.addItem(card);
        face = new PlainFace(card);
        face->resize(300, 200);
        empty = new CtxInvisibleCard(card);
    }
    CtxCrossFadeCard* fade() { return findItem<CtxCrossFadeCard>(card); }
    CtxScrollingCard* scroll() { return findItem<CtxScrollingCard>(card); }
    CtxFlipWidget* flip() { return findItem<CtxFlipWidget>(card); }

    QGraphicsScene scene;
    CtxContextCard* card;
    PlainFace* face;
    CtxInvisibleCard* empty;
};

TEST(CardContainer, IsMadeHiddenWithItsThreeTransitions)
{
    CardStage stage;
    EXPECT_FALSE(stage.card->isVisible());
    ASSERT_NE(stage.fade(), nullptr);
    ASSERT_NE(stage.scroll(), nullptr);
    ASSERT_NE(stage.flip(), nullptr);
    EXPECT_EQ(stage.flip()->GetFlipDuration(), 500);
    EXPECT_EQ(stage.flip()->GetFlipAnimation(), CtxFlipWidget::FLIP_CARD);
    EXPECT_FALSE(stage.card->isRunning());
    EXPECT_EQ(stage.card->focusPolicy(), Qt::NoFocus);
}

// Without transitions a face shows and the card hides at once; only the hide
// says so.
TEST(CardContainer, WithoutTransitionsChangesAtOnce)
{
    CardStage stage;
    QSignalSpy visibility(stage.card, &CtxContextCard::signal_visibilityChanged);
    QSignalSpy finished(stage.card, &CtxContextCard::signal_animationFinished);
    stage.face->setVisible(false);
    stage.card->setWidgets(stage.face, stage.empty);
    stage.card->show();
    stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    EXPECT_TRUE(stage.face->isVisible());
    EXPECT_FALSE(stage.card->isRunning());
    EXPECT_EQ(visibility.count(), 0);
    EXPECT_EQ(finished.count(), 0);

    stage.card->animatedHide(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    EXPECT_FALSE(stage.card->isVisible());
    EXPECT_EQ(visibility.count(), 1);
    EXPECT_EQ(finished.count(), 0);
}

// The end of an immediate hide is announced after the container let go of its
// lock: a receiver may show the card again at once.
TEST(CardContainer, AReceiverOfTheHideMayShowTheCardAgain)
{
    CardStage stage;
    stage.card->setWidgets(stage.face, stage.empty);
    int shows = 0;
    QObject::connect(stage.card, &CtxContextCard::signal_visibilityChanged, [&]() {
        if (shows++ == 0) {
            stage.card->show();
            stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
        }
    });
    stage.card->show();
    stage.card->animatedHide(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(stage.card->isVisible());
}

// A show fades the face in from the empty face; a hide swaps the pair, fades
// the face out and hides faces and card at its end.
TEST(CardContainer, ShowsAndHidesThroughTheCrossFade)
{
    CardStage stage;
    QSignalSpy finished(stage.card, &CtxContextCard::signal_animationFinished);
    stage.card->enableAnimations(true);
    stage.card->setWidgets(stage.face, stage.empty);
    EXPECT_EQ(stage.face->pos(), QPointF(0, 0));
    EXPECT_EQ(stage.fade()->size(), stage.card->size());
    stage.card->show();
    stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    ASSERT_TRUE(stage.card->isRunning());
    QTimeLine* timeLine = timeLineOf(stage.fade());
    stepTo(timeLine, 200);
    EXPECT_NEAR(stage.face->opacity(), 0.5, 1e-6);
    EXPECT_TRUE(stage.card->isVisible());
    const QImage midway = uitest::renderScene(stage.scene, QRectF(40, 30, 300, 200));
    uitest::keepImage(midway, QStringLiteral("card-container-crossfade-midway"));
    finish(timeLine);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(stage.face->isVisible());
    EXPECT_EQ(stage.face->opacity(), 1.0);
    EXPECT_FALSE(stage.empty->isVisible());

    stage.card->animatedHide(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    ASSERT_TRUE(stage.card->isRunning());
    stepTo(timeLine, 300);
    EXPECT_LT(stage.face->opacity(), 0.5);
    finish(timeLine);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(stage.card->isVisible());
    EXPECT_FALSE(stage.face->isVisible());
    EXPECT_FALSE(stage.empty->isVisible());

    // The pair is back in its order: the next show fades the face in again.
    stage.card->show();
    stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    stepTo(timeLine, 100);
    EXPECT_LT(stage.face->opacity(), 0.5);
    EXPECT_TRUE(stage.face->isVisible());
}

// Requests during a transition wait; only the last one is replayed, with its
// own transition.
TEST(CardContainer, ReplaysOnlyTheLastRequestOfARunningTransition)
{
    CardStage stage;
    stage.card->enableAnimations(true);
    stage.card->setWidgets(stage.face, stage.empty);
    stage.card->show();
    stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    stage.card->animate(CtxContextCard::ANIMATION_SCROLL, DIRECTION_UP);
    stage.card->animate(CtxContextCard::ANIMATION_FLIP, DIRECTION_LEFT);
    EXPECT_FALSE(stage.flip()->isRunning());
    finish(timeLineOf(stage.fade()));
    EXPECT_TRUE(stage.flip()->isRunning());
    EXPECT_FALSE(stage.scroll()->isRunning());
    finish(timeLineOf(stage.flip()));
    EXPECT_FALSE(stage.card->isRunning());
}

// A hide asked for while the card still fades in runs when the fade-in ends:
// the card fades in, then out.
TEST(CardContainer, HideDuringTheShowRunsAfterIt)
{
    CardStage stage;
    QSignalSpy visibility(stage.card, &CtxContextCard::signal_visibilityChanged);
    stage.card->enableAnimations(true);
    stage.card->setWidgets(stage.face, stage.empty);
    stage.card->show();
    stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    stage.card->animatedHide(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_RIGHT);
    QTimeLine* timeLine = timeLineOf(stage.fade());
    finish(timeLine);
    EXPECT_TRUE(stage.card->isVisible());
    ASSERT_TRUE(stage.card->isRunning());
    finish(timeLine);
    EXPECT_FALSE(stage.card->isVisible());
    EXPECT_EQ(visibility.count(), 0);

    // A show asked for during the hide keeps the card: it fades in again.
    stage.card->show();
    stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    finish(timeLine);
    stage.card->animatedHide(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    stage.card->animate(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    finish(timeLine);
    EXPECT_TRUE(stage.card->isVisible());
    ASSERT_TRUE(stage.card->isRunning());
    finish(timeLine);
    EXPECT_TRUE(stage.card->isVisible());
    EXPECT_TRUE(stage.face->isVisible());
    EXPECT_EQ(stage.face->opacity(), 1.0);
}

// Kind 0 runs nothing and shows the second slot; an unknown kind runs the
// current transition, which no unknown value changes.
TEST(CardContainer, KindNoneAndUnknownKinds)
{
    CardStage stage;
    QSignalSpy finished(stage.card, &CtxContextCard::signal_animationFinished);
    stage.card->enableAnimations(true);
    stage.card->setWidgets(stage.face, stage.empty);
    stage.empty->setVisible(false);
    stage.card->show();
    stage.card->animate(CtxContextCard::ANIMATION_NONE, DIRECTION_LEFT);
    EXPECT_FALSE(stage.card->isRunning());
    EXPECT_TRUE(stage.empty->isVisible());
    EXPECT_EQ(finished.count(), 0);

    stage.card->setCurrentAnimation(CtxContextCard::ANIMATION_SCROLL);
    stage.card->setCurrentAnimation(CtxContextCard::ANIMATION_NONE);
    stage.card->selectAnimation(CtxContextCard::Animations(7));
    stage.card->animate(CtxContextCard::Animations(7), DIRECTION_LEFT);
    EXPECT_TRUE(stage.scroll()->isRunning());
    EXPECT_FALSE(stage.fade()->isRunning());
    finish(timeLineOf(stage.scroll()));
    EXPECT_EQ(finished.count(), 1);
}

// Wheel and touch events, plain or from the scene, leave as signals and count
// as handled.
TEST(CardContainer, ReportsWheelAndTouchEvents)
{
    CardStage stage;
    stage.card->show();
    QSignalSpy wheel(stage.card, &CtxContextCard::signal_wheelEvent);
    QSignalSpy touch(stage.card, &CtxContextCard::signal_touchEvent);

    QWheelEvent plain(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_TRUE(stage.card->event(&plain));
    ASSERT_EQ(wheel.count(), 1);
    EXPECT_EQ(wheel.at(0).at(0).value<QWheelEvent*>(), &plain);
    EXPECT_EQ(wheel.at(0).at(1).value<QObject*>(), stage.card);

    // Inside the scene the wheel arrives as a scene wheel event.
    QGraphicsSceneWheelEvent sceneWheel(QEvent::GraphicsSceneWheel);
    sceneWheel.setScenePos(QPointF(60, 50));
    sceneWheel.setDelta(-120);
    sceneWheel.setOrientation(Qt::Horizontal);
    sceneWheel.setPos(QPointF(20, 20));
    EXPECT_TRUE(stage.card->event(&sceneWheel));
    ASSERT_EQ(wheel.count(), 2);
    // The signal carried a stack event; only its existence and target remain.
    EXPECT_EQ(wheel.at(1).at(1).value<QObject*>(), stage.card);

    QObject::connect(stage.card, &CtxContextCard::signal_wheelEvent, [](QWheelEvent* event, QObject*) {
        EXPECT_EQ(event->angleDelta(), QPoint(0, 120));
        EXPECT_EQ(event->position(), QPointF(10, 20));
    });
    QGraphicsSceneWheelEvent vertical(QEvent::GraphicsSceneWheel);
    vertical.setDelta(120);
    vertical.setOrientation(Qt::Vertical);
    vertical.setPos(QPointF(10, 20));
    stage.card->event(&vertical);

    QPointingDevice device(QStringLiteral("touch"), 1, QInputDevice::DeviceType::TouchScreen,
                           QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    for (QEvent::Type type : {QEvent::TouchBegin, QEvent::TouchUpdate, QEvent::TouchEnd}) {
        QTouchEvent event(type, &device);
        EXPECT_TRUE(stage.card->event(&event));
    }
    EXPECT_EQ(touch.count(), 3);
}

// Faces taken over by the container stand at its origin with full opacity.
TEST(CardContainer, PlacesItsFacesAtItsOrigin)
{
    CardStage stage;
    stage.card->enableAnimations(true);
    stage.face->setPos(15, 25);
    stage.face->setOpacity(0.3);
    stage.card->setWidgets(stage.face, nullptr);
    // One slot is still empty: nothing is prepared.
    EXPECT_EQ(stage.face->pos(), QPointF(15, 25));
    stage.card->setWidgets(nullptr, stage.empty);
    EXPECT_EQ(stage.face->pos(), QPointF(0, 0));
    EXPECT_EQ(stage.face->opacity(), 1.0);
    EXPECT_EQ(stage.flip()->getFrontWidget(), stage.face);
    EXPECT_EQ(stage.flip()->getBackWidget(), stage.empty);
}

} // namespace
