/*
 * Steps three card transitions, a cross fade, a scroll and a flip, through chosen moments of a run
 * and compares opacity, position, angle and stacking order with values worked out from the
 * ease-in-out curve. A test of a run builds a Stage, hands the faces over with setWidgets, starts
 * with animate, and then drives the transition's own time line with stepTo and finish instead of
 * waiting for it. Signal spies count the end signal. The order matters: faces go in before the
 * start, and the clean-up of visibility, opacity and rotations is read after finish.
 */
#include "CardTestSupport.h"

#include "CtxCrossFadeCard.h"
#include "CtxFlipWidget.h"
#include "CtxScrollingCard.h"

#include <QGraphicsRotation>
#include <QGraphicsScene>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using cardtest::easeInOut;
using cardtest::finish;
using cardtest::stepTo;
using cardtest::timeLineOf;

// Two faces in a scene, with the transition under test beside them.
struct Stage {
    Stage()
    {
        // The scene owns the host and the host owns both faces, so nothing here is deleted by
        // hand. Transitions declared on the stack after the Stage are destroyed before it, while
        // the host still exists.
        host = new QGraphicsWidget();
        host->resize(200, 300);
        scene.addItem(host);
        incoming = new QGraphicsWidget(host);
        outgoing = new QGraphicsWidget(host);
        incoming->resize(200, 300);
        outgoing->resize(200, 300);
    }
    QGraphicsScene scene;
    QGraphicsWidget* host;
    QGraphicsWidget* incoming;
    QGraphicsWidget* outgoing;
};

// Returns -1000 unless the face carries exactly one transformation. No test expects that angle, so
// a missing or doubled rotation fails the comparison instead of reading from an empty list. The
// cast is unchecked and relies on the one transformation being a rotation.
double angleOf(QGraphicsWidget* face)
{
    const QList<QGraphicsTransform*> transforms = face->transformations();
    if (transforms.size() != 1)
        return -1000;
    return static_cast<QGraphicsRotation*>(transforms.first())->angle();
}

// Every transition runs on Qt 4's ease-in-out curve with its own length and
// update interval; the theme gives the fade's and the scroll's lengths.
TEST(CardTransitions, TimeLinesFollowTheEaseInOutCurve)
{
    Stage stage;
    auto* fade = new CtxCrossFadeCard(stage.host);
    auto* scroll = new CtxScrollingCard(stage.host);
    auto* flip = new CtxFlipWidget(stage.host);
    const struct {
        QObject* transition;
        int duration;
        int interval;
    } rows[] = {{fade, 400, 80}, {scroll, 400, 50}, {flip, 750, 25}};
    // Integer division puts the flip's quarter point at 750 / 4 = 187 ms. The expected value is
    // worked out from the same 187, so the rounding does not matter.
    for (const auto& row : rows) {
        QTimeLine* timeLine = timeLineOf(row.transition);
        ASSERT_NE(timeLine, nullptr);
        EXPECT_EQ(timeLine->duration(), row.duration);
        EXPECT_EQ(timeLine->updateInterval(), row.interval);
        EXPECT_EQ(timeLine->loopCount(), 1);
        for (int ms : {0, row.duration / 4, row.duration / 2, row.duration})
            EXPECT_NEAR(timeLine->valueForTime(ms), easeInOut(double(ms) / row.duration), 1e-9);
    }

    // The themed lengths are checked on transitions built after the theme is set; the ones above
    // were built without it.
    cardtest::ScopedTheme theme(QStringLiteral("transition-lengths"),
                                {{"ctxbasecard.properties", "int:SD_fade_duration:250\n"},
                                 {"menuview.properties", "int:SD_SCROLL_duration:0\n"}});
    auto* themedFade = new CtxCrossFadeCard(stage.host);
    auto* themedScroll = new CtxScrollingCard(stage.host);
    EXPECT_EQ(timeLineOf(themedFade)->duration(), 250);
    // A time line cannot last 0 ms: the shortest there is.
    EXPECT_EQ(timeLineOf(themedScroll)->duration(), 1);
}

TEST(CardTransitions, CrossFadeBlendsTheFacesAndEndsOnce)
{
    Stage stage;
    CtxCrossFadeCard fade(stage.host);
    QSignalSpy finished(&fade, &CtxAbstractCardAnimation::signal_animationFinished);
    // Hidden first, so that the visibility check after the start proves the fade brings the
    // incoming face up itself.
    stage.incoming->setVisible(false);
    fade.setWidgets(stage.incoming, stage.outgoing);
    fade.animate(DIRECTION_UP);
    ASSERT_TRUE(fade.isRunning());
    EXPECT_TRUE(stage.incoming->isVisible());
    EXPECT_TRUE(stage.outgoing->isVisible());
    EXPECT_EQ(stage.outgoing->zValue(), stage.incoming->zValue() + 1);
    EXPECT_EQ(stage.incoming->opacity(), 0.0);

    QTimeLine* timeLine = timeLineOf(&fade);
    // The two opacities add up to 1 all the way: at 200 of 400 ms the curve gives 0.5 and both
    // faces stand at 0.5.
    for (int ms : {80, 160, 200, 320}) {
        stepTo(timeLine, ms);
        const double v = easeInOut(ms / 400.0);
        EXPECT_NEAR(stage.outgoing->opacity(), 1 - v, 1e-6) << ms;
        EXPECT_NEAR(stage.incoming->opacity(), v, 1e-6) << ms;
    }
    // A second start while it runs changes nothing.
    fade.animate(DIRECTION_LEFT);
    EXPECT_EQ(finished.count(), 0);
    finish(timeLine);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(fade.isRunning());
    // The outgoing face ends hidden but opaque again, so it can be shown in a later run without
    // anyone restoring its opacity.
    EXPECT_EQ(stage.incoming->opacity(), 1.0);
    EXPECT_EQ(stage.outgoing->opacity(), 1.0);
    EXPECT_FALSE(stage.outgoing->isVisible());

    // Handing over faces stops a running fade without the end signal.
    fade.animate(DIRECTION_LEFT);
    // The time line is kept between runs, so the pointer taken before the first run still drives
    // this one.
    stepTo(timeLine, 200);
    fade.setWidgets(stage.outgoing, stage.incoming);
    EXPECT_FALSE(fade.isRunning());
    EXPECT_EQ(finished.count(), 1);
}

// The outgoing face slides by its own size the way the direction says and
// fades; an unknown direction only fades it. At the end both faces stand at
// the outgoing face's start.
TEST(CardTransitions, ScrollSlidesTheOutgoingFaceAway)
{
    // The deltas follow from the 200 by 300 faces of the Stage. Scene y grows downwards, so going
    // up is -300. The value 5 takes the case of an unknown direction.
    const struct {
        int direction;
        QPointF delta; // at the end of the run
    } rows[] = {{DIRECTION_RIGHT, {200, 0}}, {DIRECTION_LEFT, {-200, 0}}, {DIRECTION_UP, {0, -300}},
                {DIRECTION_DOWN, {0, 300}},  {5, {0, 0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.direction);
        Stage stage;
        CtxScrollingCard scroll(stage.host);
        QSignalSpy finished(&scroll, &CtxAbstractCardAnimation::signal_animationFinished);
        // Away from the incoming face's (0, 0), so the end check can tell whether the incoming
        // face really moved to the outgoing face's start.
        const QPointF start(10, 20);
        stage.outgoing->setPos(start);
        stage.incoming->setPos(0, 0);
        scroll.setWidgets(stage.incoming, stage.outgoing);
        scroll.animate(ANIMATION_DIRECTION(row.direction));
        EXPECT_EQ(stage.outgoing->zValue(), stage.incoming->zValue() + 1);
        QTimeLine* timeLine = timeLineOf(&scroll);
        // To the left at 200 ms, for example, x is 10 - 200 * 0.5 = -90 and the opacity 0.5. The
        // incoming face stays at the origin during the run and takes its new place only at the
        // end.
        for (int ms : {100, 200, 350}) {
            stepTo(timeLine, ms);
            const double v = easeInOut(ms / 400.0);
            EXPECT_NEAR(stage.outgoing->pos().x(), start.x() + row.delta.x() * v, 1e-6) << ms;
            EXPECT_NEAR(stage.outgoing->pos().y(), start.y() + row.delta.y() * v, 1e-6) << ms;
            EXPECT_NEAR(stage.outgoing->opacity(), 1 - v, 1e-6) << ms;
            EXPECT_EQ(stage.incoming->pos(), QPointF(0, 0));
        }
        finish(timeLine);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(stage.outgoing->pos(), start);
        EXPECT_FALSE(stage.outgoing->isVisible());
        EXPECT_EQ(stage.outgoing->opacity(), 1.0);
        EXPECT_EQ(stage.incoming->pos(), start);

        // A second run starts from where the face stands now.
        stage.outgoing->setVisible(true);
        stage.outgoing->setPos(30, 40);
        scroll.animate(ANIMATION_DIRECTION(row.direction));
        stepTo(timeLine, 200);
        // To the right this is 30 + 200 * 0.5 = 130. A run that still used the first start would
        // stand at 110.
        EXPECT_NEAR(stage.outgoing->pos().x(), 30 + row.delta.x() * 0.5, 1e-6);
        EXPECT_NEAR(stage.outgoing->pos().y(), 40 + row.delta.y() * 0.5, 1e-6);
        finish(timeLine);
    }
}

TEST(CardTransitions, ScrollStandsInForAMissingFace)
{
    Stage stage;
    CtxScrollingCard scroll(stage.host);
    QSignalSpy finished(&scroll, &CtxAbstractCardAnimation::signal_animationFinished);
    // With no outgoing face there is nothing to slide, yet the run must still reach its end signal
    // and leave the incoming face visible where it was.
    scroll.setWidgets(stage.incoming, nullptr);
    scroll.animate(DIRECTION_LEFT);
    stepTo(timeLineOf(&scroll), 200);
    finish(timeLineOf(&scroll));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(stage.incoming->isVisible());
    EXPECT_EQ(stage.incoming->pos(), QPointF(0, 0));
}

// Direction -> (back face's angle, front face's angle) half-way; the faces
// change places in the stacking order there.
TEST(CardTransitions, FlipTurnsTheFacesAndSwapsThemHalfWay)
{
    // The back angle belongs to the outgoing face, the front angle to the incoming one. For up and
    // down the outgoing face is still at 0 half-way.
    const struct {
        int direction;
        double backMid;
        double frontMid;
    } rows[] = {{DIRECTION_LEFT, 90, 270}, {DIRECTION_RIGHT, -90, 90}, {DIRECTION_UP, 0, 270}, {DIRECTION_DOWN, 0, 90}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.direction);
        Stage stage;
        CtxFlipWidget flip(stage.host);
        flip.SetFlipDuration(500);
        QSignalSpy finished(&flip, &CtxAbstractCardAnimation::signal_animationFinished);
        QSignalSpy flipped(&flip, &CtxFlipWidget::flipped);
        flip.setWidgets(stage.incoming, stage.outgoing);
        EXPECT_EQ(stage.incoming->zValue(), 1);
        EXPECT_EQ(stage.outgoing->zValue(), 2);
        flip.animate(ANIMATION_DIRECTION(row.direction));
        QTimeLine* timeLine = timeLineOf(&flip);
        EXPECT_EQ(timeLine->duration(), 500);

        stepTo(timeLine, 100);
        // The incoming face starts at 180 and turns up to 360 or down to 0. Its half-way angle
        // tells which: 270 means a plus sign, 90 a minus sign. Here 100 of 500 ms is a fifth of
        // the run.
        const double early = 180 * easeInOut(0.2) * (row.frontMid < 180 ? -1 : 1);
        EXPECT_NEAR(angleOf(stage.incoming), 180 + early, 1e-6);
        EXPECT_EQ(stage.outgoing->zValue(), 2);
        EXPECT_EQ(stage.incoming->zValue(), 1);

        stepTo(timeLine, 250);
        EXPECT_NEAR(angleOf(stage.outgoing), row.backMid, 1e-6);
        EXPECT_NEAR(angleOf(stage.incoming), row.frontMid, 1e-6);
        // The swap is looked for 10 ms past the middle at 250 ms, so the check does not depend on
        // which side the exact middle falls.
        stepTo(timeLine, 260);
        EXPECT_EQ(stage.outgoing->zValue(), 1);
        EXPECT_EQ(stage.incoming->zValue(), 2);

        finish(timeLine);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(flipped.count(), 0);
        EXPECT_TRUE(flip.isFlipped());
        EXPECT_TRUE(stage.incoming->isVisible());
        EXPECT_FALSE(stage.outgoing->isVisible());
        // The swap gave the incoming face 2 on the way; the end puts it back to 1, the value
        // setWidgets gave it.
        EXPECT_EQ(stage.incoming->zValue(), 1);
        EXPECT_TRUE(stage.incoming->transformations().isEmpty());
        EXPECT_TRUE(stage.outgoing->transformations().isEmpty());
    }
}

TEST(CardTransitions, FlipOfALoneFaceTurnsItEdgeOnForHalfTheTime)
{
    Stage stage;
    CtxFlipWidget flip(stage.host);
    QSignalSpy finished(&flip, &CtxAbstractCardAnimation::signal_animationFinished);
    flip.setWidgets(stage.incoming, nullptr);
    flip.animate(DIRECTION_LEFT);
    QTimeLine* timeLine = timeLineOf(&flip);
    // One face needs only half of the default run: 750 / 2 = 375 ms.
    EXPECT_EQ(timeLine->duration(), 375);
    for (int ms : {50, 200, 300}) {
        stepTo(timeLine, ms);
        EXPECT_EQ(angleOf(stage.incoming), 90) << ms;
    }
    finish(timeLine);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(stage.incoming->transformations().isEmpty());
    EXPECT_TRUE(stage.incoming->isVisible());

    // Turning out of view reports itself.
    QSignalSpy flipped(&flip, &CtxFlipWidget::flipped);
    // Unlike animate, which left this signal silent in the test above, a direct flip with false
    // emits it. The spy is made after the first run and counts this turn alone.
    flip.flip(CtxFlipWidget::FLIP_FORWARD, false);
    finish(timeLine);
    EXPECT_EQ(flipped.count(), 1);
}

// Qt deletes the transformations of a deleted item: the flip makes its lost
// rotation again and turns the next pair as before.
TEST(CardTransitions, FlipOutlivesADeletedFace)
{
    Stage stage;
    CtxFlipWidget flip(stage.host);
    flip.setWidgets(stage.incoming, stage.outgoing);
    // Deleting the item also takes it out of its parent, so the host will not delete it again. The
    // pointer in the stage dangles from here on and must not be used.
    delete stage.incoming;
    EXPECT_EQ(flip.getFrontWidget(), nullptr);

    auto* replacement = new QGraphicsWidget(stage.host);
    replacement->resize(200, 300);
    flip.setWidgets(replacement, stage.outgoing);
    flip.animate(DIRECTION_LEFT);
    // With two faces the run lasts the full 750 ms, so 375 is the middle and the expected angle is
    // 180 + 180 * 0.5 = 270.
    stepTo(timeLineOf(&flip), 375);
    EXPECT_NEAR(angleOf(replacement), 180 + 180 * easeInOut(0.5), 1e-6);
    finish(timeLineOf(&flip));

    // A face deleted after a finished flip leaves nothing behind either.
    flip.setWidgets(stage.outgoing, replacement);
    delete replacement;
    // The deleted face was the outgoing one this time, so the flip starts with only the incoming
    // face left.
    flip.animate(DIRECTION_RIGHT);
    finish(timeLineOf(&flip));
    EXPECT_TRUE(stage.outgoing->transformations().isEmpty());
}

} // namespace
