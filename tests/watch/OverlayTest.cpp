// The overlays over the picture, each drawn from the default theme into an
// image kept under the build's test output: number entry, information
// dialog, volume bar, channel and clip bar and player control bar.
#include "UiTestSupport.h"

#include "CardModel.h"

#include "Action.h"
#include "ButtonBase.h"
#include "DelayedInputHandler.h"
#include "FFListWidget.h"
#include "InformationDialogView.h"
#include "MediaObjectBar.h"
#include "MediaObjectBarDelegate.h"
#include "PlayerControlBar.h"
#include "ProgressBarLogic.h"
#include "ScreenGeometryUtils.h"
#include "TextArea.h"
#include "VolumeBarView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionViewItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Fires a timer as its expiry would.
void fire(QTimer* timer)
{
    // A failed ASSERT leaves just this helper, not the calling test, so a null timer is reported
    // here and the caller then runs on.
    ASSERT_NE(timer, nullptr);
    // Emitting the signal by name leaves the timer itself as it was: a running timer still reports
    // isActive() afterwards. Tests that need the state after a real single expiry therefore call
    // stop() themselves.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// Delivers queued slot calls and posted events, which the tests need wherever a result is not
// produced inside the call itself.
void settle()
{
    // One pass may post further events, for example a queued slot that schedules a repaint, so a
    // few passes are made instead of one.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The widget in the proxy of the item tree whose widget has this name.
template <typename T>
T* embedded(QGraphicsItem* root, const QString& name)
{
    // The search goes depth first through the child items; root itself is not examined.
    for (QGraphicsItem* item : root->childItems()) {
        // A proxy is matched by the widget it embeds directly. Widgets nested inside that widget
        // are not looked at, so the name has to belong to the embedded one. If the name fits but
        // the type does not, the cast yields null and the search ends there.
        if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item)) {
            if (proxy->widget() && proxy->widget()->objectName() == name)
                return qobject_cast<T*>(proxy->widget());
        }
        if (T* found = embedded<T>(item, name))
            return found;
    }
    return nullptr;
}

// Null for a null widget and also for a widget that merely sits inside an embedded one, as Qt ties
// the proxy to the embedded top widget.
QGraphicsProxyWidget* proxyOf(QWidget* widget)
{
    return widget ? widget->graphicsProxyWidget() : nullptr;
}

// Colours count as alike when their red, green and blue differences add up to less than 40, which
// tolerates antialiasing and slight gradients. Differences of 10, 10 and 15 make 35 and pass; 40
// in a single channel does not. Alpha is ignored.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

// The most pixels of the accent blue that one row of the area holds; the
// picture starts at the scene point origin.
int widestBlueRow(const QImage& picture, QPointF origin, const QRectF& area)
{
    // Moves the area from scene to picture coordinates, rounds it outwards to whole pixels and
    // clips it to the picture. Without an overlap the rectangle is empty, the loops do not run and
    // the result is 0.
    const QRect rows = area.translated(-origin).toAlignedRect().intersected(picture.rect());
    int widest = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops.
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        int count = 0;
        for (int x = rows.left(); x <= rows.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Greys, black and white have equal red and blue and give 0 here, so they do not
            // count. The matching pixels of a row are added up even when gaps lie between them,
            // which lets a second blue area show up as a larger count.
            if (c.blue() - c.red() > 60)
                ++count;
        }
        widest = std::max(widest, count);
    }
    return widest;
}

// The pixels of a line of the picture that have the colour of its first
// point, from there on in steps of one pixel; the picture starts at the
// scene point origin.
int runOf(const QImage& picture, QPointF origin, QPointF from, QPointF step, int steps)
{
    // The starting point sets the reference colour and has to lie inside the picture; later points
    // outside it are skipped.
    const QPointF start = from - origin;
    const QColor colour = picture.pixelColor(start.toPoint());
    int count = 0;
    for (int i = 0; i < steps; ++i) {
        // A differing pixel does not end the count, so a small mark across the line costs its own
        // pixels and not the rest of the run.
        const QPoint at = (start + step * i).toPoint();
        if (picture.rect().contains(at) && near(picture.pixelColor(at), colour))
            ++count;
    }
    return count;
}

// Actions a view would receive, owned here.
struct ActionLog {
    // Takes over the action: its values are copied out first, then it is deleted, so a slot that
    // hands an action in here must not use it afterwards.
    void take(Action* action)
    {
        actions.push_back(action->getAction());
        params.push_back(action->getParam());
        senders.push_back(action->getSender());
        delete action;
    }
    std::vector<int> actions;
    QVariantList params;
    QList<QObject*> senders;
};

// --- Number entry -------------------------------------------------------

struct EntryLog {
    // The lambdas write into this object through its address, so a log must stay where it was
    // built and the handler must not emit once the log is gone. The tests declare the handler
    // first and emit while both exist.
    explicit EntryLog(DelayedInputHandler& handler)
    {
        QObject::connect(&handler, &DelayedInputHandler::signal_inputtedText, &handler,
                         [this](QString text) { texts << text; });
        QObject::connect(&handler, &DelayedInputHandler::signal_inputEnded_Number, &handler,
                         [this](uint n) { numbers << n; });
        QObject::connect(&handler, &DelayedInputHandler::signal_inputEnded_Index, &handler,
                         [this](uint i) { indexes << i; });
    }
    QStringList texts;
    QList<uint> numbers;
    QList<uint> indexes;
};

// Runs each case through typing, expiry and delivery, and checks that texts come out with every
// digit while the number and index come once, at the end.
TEST(NumberEntry, DigitsBecomeANumberAfterTheTimeOutOrTheMaximumCount)
{
    // The intervals are what the timer holds after each digit: 200 while more may follow, 0 once
    // the third character fills the maximum. The index is the number less one, so 123 gives 122,
    // except that 0 stays 0 and does not wrap below zero.
    const struct {
        const char* name;
        std::vector<unsigned int> digits;
        QStringList texts;
        std::vector<int> intervals;
        uint number;
        uint index;
    } cases[] = {
        {"three digits end at once", {1, 2, 3}, {"1", "12", "123"}, {200, 200, 0}, 123, 122},
        {"one digit waits", {7}, {"7"}, {200}, 7, 6},
        {"leading zeros stay in the text", {0, 0, 7}, {"0", "00", "007"}, {200, 200, 0}, 7, 6},
        {"zero is index zero", {0}, {"0"}, {200}, 0, 0},
        {"a value of many digits", {42}, {"42"}, {200}, 42, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the waiting time in milliseconds and the greatest number of
        // characters.
        DelayedInputHandler handler(200, 3);
        EntryLog log(handler);
        // The timer is reached as a child object of the handler, so the test can expire it without
        // waiting.
        auto* timer = handler.findChild<QTimer*>();
        for (size_t i = 0; i < c.digits.size(); ++i) {
            handler.numberInput(c.digits[i]);
            EXPECT_TRUE(timer->isActive());
            EXPECT_EQ(timer->interval(), c.intervals[i]);
        }
        EXPECT_EQ(log.texts, c.texts);
        EXPECT_TRUE(log.numbers.isEmpty()) << "nothing before the expiry";
        fire(timer);
        // fire() does not stop the timer, and the queued delivery drops a number whose timer is
        // running. Without this stop the number would not be reported.
        timer->stop();
        EXPECT_TRUE(log.numbers.isEmpty()) << "the expiry is delivered queued";
        // The queued expiry runs here and emits both the number and the index.
        settle();
        EXPECT_EQ(log.numbers, QList<uint>{c.number});
        EXPECT_EQ(log.indexes, QList<uint>{c.index});

        // The next number starts from an empty text.
        handler.numberInput(5);
        EXPECT_EQ(log.texts.last(), QStringLiteral("5"));
    }
}

// The expiry reaches the handler through the event queue, which leaves a gap in which another
// digit may arrive; that digit must extend the number and not start a new one.
TEST(NumberEntry, ADigitBetweenTheExpiryAndItsDeliveryWins)
{
    DelayedInputHandler handler(200, 3);
    EntryLog log(handler);
    auto* timer = handler.findChild<QTimer*>();
    handler.numberInput(4);
    fire(timer);
    // This digit comes after the timeout signal but before its queued delivery, so the text is now
    // "42" and the pending expiry must report nothing.
    handler.numberInput(2);
    settle();
    EXPECT_TRUE(log.numbers.isEmpty()) << "the queued expiry finds the timer running again";
    // The new waiting time does not apply to the next digit, as the third character sets the
    // interval to 0 whatever the timeout is. It first shows on the following number, checked at
    // the end.
    handler.setInputTimeout(900);
    handler.numberInput(1);
    EXPECT_EQ(timer->interval(), 0) << "the third character ends the number";
    fire(timer);
    timer->stop();
    settle();
    // The digits 4, 2 and 1 were collected into one number in spite of the expiry fired after the
    // first.
    EXPECT_EQ(log.numbers, QList<uint>{421});
    handler.numberInput(1);
    EXPECT_EQ(timer->interval(), 900);
}

// Pausing while a number is half typed drops it: no channel change follows,
// also not from an expiry already on its way.
TEST(NumberEntry, ACancelDropsTheDigitsAndAnExpiryOnItsWay)
{
    DelayedInputHandler handler(200, 3);
    EntryLog log(handler);
    auto* timer = handler.findChild<QTimer*>();
    handler.numberInput(3);
    EXPECT_TRUE(handler.isCollecting());
    // Puts the expiry into the event queue, so that cancel() has to defeat a delivery that is
    // already pending and not merely stop the timer.
    fire(timer);
    handler.cancel();
    EXPECT_FALSE(handler.isCollecting());
    EXPECT_FALSE(timer->isActive());
    settle();
    EXPECT_TRUE(log.numbers.isEmpty());
    handler.numberInput(2);
    // A cleared text gives "3" and then "2"; had the cancelled digit survived, the second entry
    // would read "32".
    EXPECT_EQ(log.texts, (QStringList{"3", "2"}));
}

// --- Information dialog -------------------------------------------------

TEST(InformationDialog, ShowsFitsAndHidesAfterItsTime)
{
    // Covers the dialog without animations, where showing and hiding act on the item's visibility
    // at once.
    QGraphicsScene scene(0, 0, 1280, 720);
    auto* dialog = new InformationDialogView(nullptr);
    // The scene owns the dialog from here on, so the test does not delete it.
    scene.addItem(dialog);
    QSignalSpy visibility(dialog, &InformationDialogView::signal_visibilityChanged);
    auto* timer = dialog->findChild<QTimer*>();
    EXPECT_FALSE(dialog->isVisible());

    dialog->show(QStringLiteral("TV"), 30000);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_EQ(visibility.count(), 1);
    // A second show() on a visible dialog replaces the text and restarts the display time; 0
    // stands for the default of 5000 ms and not for an endless display.
    dialog->show(QStringLiteral("Video"), 0);
    EXPECT_EQ(timer->interval(), 5000) << "no time means five seconds";
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(dialog->getText(), QStringLiteral("Video"));
    const QFont font = ScreenGeometryUtils::getFont(QStringLiteral("Arial, 30, 1, 0;"), true);
    // The width follows the text: the expected value is rebuilt from the advance of the same
    // string in the same font, and both sides are cut to whole pixels so that fractions do not
    // matter.
    EXPECT_EQ(int(dialog->size().width()), int(4 + QFontMetricsF(font).horizontalAdvance(QStringLiteral("Video")) + 30 + 30));
    EXPECT_EQ(dialog->pos(), QPointF(11, 11));
    uitest::keepImage(uitest::renderScene(scene, QRectF(0, 0, 320, 120)), QStringLiteral("watch_information_dialog"));

    // Clearing the spy drops what the show() calls emitted, so the next count covers the hide
    // alone.
    visibility.clear();
    dialog->hide();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(visibility.count(), 0) << "a hide by the owner is not announced";
    dialog->show(QStringLiteral("123"), 200);
    visibility.clear();
    // The expiry of the display time hides the dialog by itself, and this way the signal is
    // emitted, unlike the direct hide() above.
    fire(timer);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(visibility.count(), 1) << "the end of the display time is";
}

// With animations on, the opacity carries the state: the item stays visible to the scene after
// hide(), so isVisible() cannot tell whether the dialog is being shown.
TEST(InformationDialog, AnimatedItFadesAndStaysInTheScene)
{
    QGraphicsScene scene(0, 0, 1280, 720);
    auto* dialog = new InformationDialogView(nullptr);
    scene.addItem(dialog);
    dialog->enableAnimations(true);
    EXPECT_EQ(dialog->opacity(), 0.0);
    dialog->show(QStringLiteral("TV"), 1000);
    settle();
    EXPECT_TRUE(dialog->isVisible());
    // The spy is attached after show() has settled, so the single signal counted belongs to
    // hide(). With animations the owner's hide is announced, in contrast to the dialog without
    // them.
    QSignalSpy visibility(dialog, &InformationDialogView::signal_visibilityChanged);
    dialog->hide();
    EXPECT_EQ(visibility.count(), 1);
    EXPECT_TRUE(dialog->isVisible()) << "faded out, not removed";
}

// --- Volume bar ---------------------------------------------------------

struct VolumeStage {
    // A volume bar in a 1280 by 720 scene, with its tick timer and slider looked up once the
    // layout is initialised, and its volume and mute signals recorded in order of emission.
    VolumeStage() : bar(new VolumeBarView(nullptr))
    {
        scene.setSceneRect(0, 0, 1280, 720);
        // The scene takes ownership of the bar and deletes it with itself.
        scene.addItem(bar);
        bar->initLayout();
        tick = bar->findChild<QTimer*>();
        slider = embedded<QSlider>(bar, QStringLiteral("VolumeBarView-VolumeSlider"));
        QObject::connect(bar, &VolumeBarView::signal_volumeChanged, bar, [this](int v) { announced << v; });
        QObject::connect(bar, &VolumeBarView::signal_mute, bar, [this](bool m) { mutes << m; });
    }
    QGraphicsScene scene;
    VolumeBarView* bar;
    QTimer* tick = nullptr;
    QSlider* slider = nullptr;
    QList<int> announced;
    QList<bool> mutes;
};

// The bar separates moving the slider from announcing a volume: changes gather until the tick,
// which sends the current value if it differs from the last one known.
TEST(VolumeBar, SliderStepsAndAnnouncementsAtTheTicks)
{
    VolumeStage stage;
    ASSERT_NE(stage.slider, nullptr);
    EXPECT_FALSE(stage.tick->isActive()) << "an idle bar does not tick";
    EXPECT_EQ(stage.tick->interval(), 500);
    // initVolume sets the state from outside and so leaves nothing to announce, which is why the
    // timer stays idle.
    stage.bar->initVolume(90);
    EXPECT_FALSE(stage.tick->isActive());
    // Three steps up from 90 would pass the upper end; the slider stops at 100. The step down from
    // 3 below stops at 0 in the same way.
    for (int i = 0; i < 3; ++i)
        stage.bar->volumeUp();
    EXPECT_TRUE(stage.tick->isActive()) << "a change waits for the tick";
    EXPECT_EQ(stage.slider->value(), 100);
    stage.bar->initVolume(3);
    stage.bar->volumeDown();
    EXPECT_EQ(stage.slider->value(), 0);
    EXPECT_TRUE(stage.announced.isEmpty()) << "nothing before a tick";

    // The earlier rise to 100 was overtaken before a tick came, so 0 is the sole value sent.
    fire(stage.tick);
    EXPECT_EQ(stage.announced, QList<int>{0});
    fire(stage.tick);
    EXPECT_EQ(stage.announced, QList<int>{0}) << "an unchanged value is not announced again";
    // Two changes between ticks collapse into one announcement: 35 is skipped and 45 is sent.
    stage.slider->setValue(35);
    stage.slider->setValue(45);
    fire(stage.tick);
    EXPECT_EQ(stage.announced, (QList<int>{0, 45})) << "the value current at the tick, once";

    stage.bar->initVolume(50);
    fire(stage.tick);
    EXPECT_EQ(stage.announced, (QList<int>{0, 45})) << "initVolume announces nothing";
    // With true as second argument the slider moves and the value is announced at the next tick,
    // but the percentage text keeps showing 50%. The call with false further down brings the text
    // to 30%.
    stage.bar->setVolume(30, true);
    EXPECT_EQ(stage.slider->value(), 30);
    fire(stage.tick);
    EXPECT_EQ(stage.announced.last(), 30);
    EXPECT_EQ(stage.bar->getPercentageText(), QStringLiteral("50%")) << "the text waits for the owner";
    stage.bar->setVolume(30, false);
    EXPECT_EQ(stage.bar->getPercentageText(), QStringLiteral("30%"));
}

// Separates the mute state set by the player, which is not sent back, from a mute asked for by the
// user, which is.
TEST(VolumeBar, MuteButtonAndMuteState)
{
    VolumeStage stage;
    stage.bar->initVolume(60);
    stage.bar->setMuteVolume(true);
    EXPECT_TRUE(stage.mutes.isEmpty()) << "the player's state is not sent back";
    // A tick with an unchanged volume must not be taken for a user's change, since that would lift
    // the mute.
    fire(stage.tick);
    EXPECT_TRUE(stage.announced.isEmpty());
    EXPECT_TRUE(stage.bar->isMuted()) << "the same value keeps the mute";
    // Moving the slider while muted is a wish to hear something, so the tick sends the new volume
    // and an unmute together.
    stage.slider->setValue(65);
    fire(stage.tick);
    EXPECT_EQ(stage.announced, QList<int>{65});
    EXPECT_EQ(stage.mutes, QList<bool>{false}) << "a change while muted also unmutes";

    // The slot is called by name with the same argument twice, yet the results are true and then
    // false: the bar toggles its own mute state and does not follow the argument.
    QMetaObject::invokeMethod(stage.bar, "muteVolumeButtonClicked", Qt::DirectConnection, Q_ARG(bool, false));
    QMetaObject::invokeMethod(stage.bar, "muteVolumeButtonClicked", Qt::DirectConnection, Q_ARG(bool, false));
    EXPECT_EQ(stage.mutes, (QList<bool>{false, true, false}));

    // The icon changes just above 25, 50 and 75, so 25 gives icon 1 and 26 gives icon 2. A volume
    // of -1 is treated like the lowest range, and a muted bar gets icon 0 whatever the volume is.
    const struct {
        int applied;
        bool muted;
        int icon;
    } icons[] = {{-1, false, 1}, {0, false, 1}, {25, false, 1}, {26, false, 2}, {50, false, 2},
                 {51, false, 3}, {75, false, 3}, {76, false, 4}, {100, false, 4}, {40, true, 0}};
    for (const auto& c : icons)
        EXPECT_EQ(VolumeBarView::iconIndexFor(c.applied, c.muted), c.icon) << c.applied << " " << c.muted;
}

// Checks where the bar lands for a touched point, how the wheel turns into actions, and that the
// drawn slider fill follows the volume.
TEST(VolumeBar, PlacementWheelAndPicture)
{
    VolumeStage stage;
    const int w = int(stage.bar->size().width());
    const int h = int(stage.bar->size().height());
    EXPECT_EQ(w, 64);
    // The bar is centred on the point and then kept inside the scene. With a width of 64, x = 5
    // would give 5 - 32 = -27 and becomes 0, while x = 1275 would give 1243 and becomes 1280 - 64
    // = 1216. The point (0, 0) means the middle of the scene: 640 - 32 = 608.
    const struct {
        QPoint point;
        QPointF position;
    } cases[] = {
        {QPoint(5, 5), QPointF(0, 0)},
        {QPoint(1275, 715), QPointF(1280 - w, 720 - h)},
        {QPoint(0, 0), QPointF(int(640 - w / 2.0), int(360 - h / 2.0))},
        {QPoint(300, 400), QPointF(int(300 - w / 2.0), int(400 - h / 2.0))},
    };
    for (const auto& c : cases) {
        stage.bar->setTapAndHoldPos(c.point);
        EXPECT_EQ(stage.bar->pos(), c.position) << c.point.x() << "," << c.point.y();
    }

    ActionLog actions;
    QObject::connect(stage.bar, &VolumeBarView::signal_handleAction, stage.bar,
                     [&actions](Action* action) { actions.take(action); });
    // One wheel notch up and one down. The event goes straight to the bar, so no mouse position or
    // scene delivery is involved, and the bar asks for a volume step by an action instead of
    // changing its slider.
    for (int delta : {120, -120}) {
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setDelta(delta);
        wheel.setOrientation(Qt::Vertical);
        EXPECT_TRUE(stage.bar->event(&wheel));
    }
    EXPECT_EQ(actions.actions, (std::vector<int>{Action::VOLUME_UP, Action::VOLUME_DOWN}));

    // The slider's fill rises from the bottom of its groove to the volume:
    // from 30 to 70 by about four tenths of the slider's height.
    stage.bar->show();
    EXPECT_TRUE(stage.bar->isVisible());
    // The bar does not move between the two pictures, so one rectangle serves both.
    const QRectF groove = proxyOf(stage.slider)->sceneBoundingRect();
    auto fill = [&](int volume) {
        stage.bar->initVolume(volume);
        // The slider repaints its cached picture as the event loop turns.
        QCoreApplication::processEvents();
        const QImage picture = uitest::renderScene(stage.scene, stage.bar->geometry());
        // Starts 3 pixels above the slider's lower edge, inside the filled part, and counts
        // upwards the pixels that share that colour.
        const QPointF bottom(groove.center().x(), groove.bottom() - 3);
        return std::make_pair(picture, runOf(picture, stage.bar->geometry().topLeft(), bottom, QPointF(0, -1),
                                             int(groove.height()) - 3));
    };
    const auto [low, lowFill] = fill(30);
    const auto [picture, highFill] = fill(70);
    // Comparing two volumes cancels whatever the slider's ends add to both counts: (70 - 30) / 100
    // = 0.4 of the height, with 0.08 left for the drawing.
    EXPECT_NEAR(double(highFill - lowFill) / groove.height(), 0.4, 0.08) << highFill << " " << lowFill;
    uitest::keepImage(low, QStringLiteral("watch_volume_bar_30"));
    uitest::keepImage(picture, QStringLiteral("watch_volume_bar"));
    stage.bar->hide();
    EXPECT_FALSE(stage.bar->isVisible());

    // Animated, a hide before the first show changes nothing.
    VolumeStage animated;
    // A second stage is used so that the bar has had no show() before its hide().
    animated.bar->enableAnimations(true);
    animated.bar->setVisible(true);
    // The item was made visible by setVisible, not by show(), so the animated hide() finds nothing
    // to fade and leaves it visible.
    animated.bar->hide();
    EXPECT_TRUE(animated.bar->isVisible());
}

// --- Channel and clip bar -----------------------------------------------

// A clip playlist that counts its page requests.
class CountingPlaylist : public PlaylistObject {
public:
    // Counts the request and loads nothing, so the list grows only when the test inserts a clip
    // itself.
    void fetchClips() override { ++fetches; }
    int fetches = 0;
};

struct ClipBarStage {
    // Builds a playlist with the given number of clips and a bar that is laid out, started and
    // visible but has no list yet. Each test adds the list itself, after setting its options.
    explicit ClipBarStage(int clips)
    {
        playlistContent = std::make_unique<cardtest::PlaylistContent>(&plugin, "Receitas", 1);
        list.role = PlaylistObject::ROLE_DEFAULT;
        list.init(playlistContent.get(), 0);
        for (int i = 0; i < clips; ++i) {
            items.push_back(std::make_unique<cardtest::ClipContent>(&plugin, "Receita " + std::to_string(i + 1),
                                                                   "", "Cozinha", 10, 60 * (i + 1)));
            // The clip object refers to a content that the items vector owns. The vector may
            // reallocate as it grows, but the contents stay at their addresses because it holds
            // pointers to them.
            auto* object = new ClipObject();
            object->init(items.back().get(), 0);
            list.insertObject(object);
        }
        scene.setSceneRect(0, 0, 1280, 720);
        bar = new MediaObjectBar(nullptr);
        scene.addItem(bar);
        bar->updatePosition(QSize(1280, 720));
        bar->initializeLayout();
        bar->start();
        bar->setVisible(true);
        QObject::connect(bar, &MediaObjectBar::signal_itemSelected, bar,
                         [this](MediaList*, MediaObject* object) { selected << object; });
        QObject::connect(bar, &MediaObjectBar::signal_selectedItemClicked, bar,
                         [this](MediaList*, MediaObject* object) { clicked << object; });
    }
    ~ClipBarStage()
    {
        // The bar goes first, while the list and objects it refers to still exist; deleting an
        // item also takes it out of the scene, so the scene does not delete it again. Then the
        // list is emptied, before the contents behind its objects are destroyed.
        delete bar;
        list.clearList();
    }
    int index(MediaObject* object) { return list.indexOf(object); }

    // The order of these members matters: destruction runs from the last to the first, so the list
    // is gone before the contents, and the contents before the plugin they were created with.
    cardtest::ContentPlugin plugin;
    std::unique_ptr<cardtest::PlaylistContent> playlistContent;
    std::vector<std::unique_ptr<AvContent>> items;
    CountingPlaylist list;
    QGraphicsScene scene;
    MediaObjectBar* bar = nullptr;
    QList<MediaObject*> selected;
    QList<MediaObject*> clicked;
};

// Selection moves by a number of tiles, is held within the row and is announced by
// signal_itemSelected even when it cannot move.
TEST(ChannelAndClipBar, SelectionMovesAndStopsAtTheEnds)
{
    ClipBarStage stage(20);
    stage.list.moreContentEnabled = false;
    stage.bar->addMediaList(&stage.list);
    QListWidget* tiles = stage.bar->getListWidget();
    ASSERT_EQ(tiles->count(), 20);
    EXPECT_EQ(tiles->item(0)->type(), int(MediaObjectBar::TILE_TYPE));
    // The position shown on a tile counts from 1, so the tile at row 3 carries 4.
    EXPECT_EQ(tiles->item(3)->data(PositionRole).toInt(), 4);
    EXPECT_TRUE(tiles->item(3)->data(ClipRole).toBool());

    stage.bar->focusForward(5);
    EXPECT_EQ(stage.index(stage.selected.last()), 5);
    stage.bar->focusForward(100);
    EXPECT_EQ(stage.index(stage.selected.last()), 19) << "no wrap past the last tile";
    stage.bar->focusForward(5);
    EXPECT_EQ(stage.selected.size(), 3) << "still announced on the last tile";
    EXPECT_EQ(stage.index(stage.selected.last()), 19);
    // From 19 back by 17 is tile 2; the next 5 back would give -3 and stop at 0.
    stage.bar->focusBackward(17);
    stage.bar->focusBackward(5);
    EXPECT_EQ(stage.index(stage.selected.last()), 0) << "from tile 2 back to the first";
    EXPECT_EQ(stage.bar->getSelectedObject(), stage.selected.last());

    // A page is the screen width in tiles: 1280 / 110 = 11.
    const struct {
        // PREV_CHANNEL goes a page towards the end and NEXT_CHANNEL a page towards the start: 0 +
        // 11 = 11 and 15 - 11 = 4. LEFT on the first tile stays there and does not wrap.
        Action::Actions action;
        int from;
        int to;
    } keys[] = {{Action::PREV_CHANNEL, 0, 11}, {Action::NEXT_CHANNEL, 15, 4}, {Action::RIGHT, 4, 5},
                {Action::LEFT, 5, 4},           {Action::LEFT, 0, 0}};
    for (const auto& k : keys) {
        // Sets the starting tile anew, so that no row depends on where the one before it ended.
        stage.bar->selectObject(&stage.list, stage.list.getObjectAt(k.from));
        // The action lives on the stack and the bar does not take it over. The bar marks a key it
        // has used by turning the action into NO_ACTION, which is how the caller learns that it
        // was consumed.
        Action action(nullptr, k.action);
        stage.bar->handleAction(&action);
        EXPECT_EQ(action.getAction(), Action::NO_ACTION);
        EXPECT_EQ(stage.index(stage.selected.last()), k.to) << k.action << " from " << k.from;
    }

    // ENTER plays the selected tile only while the row has the focus.
    uitest::activateScene(stage.scene);
    stage.bar->setFocus(Qt::OtherFocusReason);
    QSignalSpy entered(stage.bar, &MediaObjectBar::signal_selectedItemEnterAction);
    Action enter(nullptr, Action::ENTER);
    stage.bar->handleAction(&enter);
    // Whether the focus is granted depends on the window system the test runs under, so these
    // checks apply only if it was.
    if (stage.bar->hasFocus()) {
        EXPECT_EQ(enter.getAction(), Action::NO_ACTION);
        EXPECT_EQ(entered.count(), 1);
        // Tile 0 is selected because the last key above was LEFT on the first tile.
        EXPECT_EQ(stage.clicked.last(), stage.list.getObjectAt(0));
    }
    tiles->clearFocus();
    Action unfocused(nullptr, Action::ENTER);
    stage.bar->handleAction(&unfocused);
    EXPECT_EQ(unfocused.getAction(), Action::ENTER) << "not consumed without the focus";

    stage.bar->hide();
    // Sets the item's visibility directly, so the bar is invisible whatever hide() alone leaves
    // behind.
    stage.bar->setVisible(false);
    Action hidden(nullptr, Action::RIGHT);
    stage.bar->handleAction(&hidden);
    EXPECT_EQ(hidden.getAction(), Action::RIGHT) << "a hidden bar takes no keys";
}

// One highlight in the bar: the selected tile's. Once the selection moves
// on, the playing tile keeps only a mark along its foot.
TEST(ChannelAndClipBar, TheHighlightFollowsTheSelection)
{
    ClipBarStage stage(8);
    stage.list.moreContentEnabled = false;
    // Set before the list is added, so the row is built with tile 1 as the playing one.
    stage.list.setCurrentObject(stage.list.getObjectAt(1));
    stage.bar->addMediaList(&stage.list);
    QListWidget* tiles = stage.bar->getListWidget();
    MediaObjectBarDelegate* delegate = qobject_cast<MediaObjectBarDelegate*>(tiles->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // How blue a tile's top left corner is, the tile painted alone on black:
    // neither logo nor title reaches there.
    auto highlighted = [&](int row) {
        // The tile is painted by the delegate outside the view, so the size and state the view
        // would pass are put together by hand.
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), tiles->item(row)->data(Qt::SizeHintRole).toSize());
        option.state = QStyle::State_Enabled;
        // Without this flag the delegate would not learn of the selection, as it comes to it
        // through the option.
        if (tiles->item(row)->isSelected())
            option.state |= QStyle::State_Selected;
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        delegate->paint(&painter, option, tiles->model()->index(row, 0));
        // The painter has to finish with the image before its pixels are read.
        painter.end();
        // On the black ground a corner left unpainted gives 0, so a high value shows that the
        // highlight fills the tile.
        return qBlue(image.pixel(3, 3));
    };
    stage.bar->selectObject(&stage.list, stage.list.getObjectAt(1));
    ASSERT_TRUE(tiles->item(1)->isSelected());
    EXPECT_GT(highlighted(1), 100) << "the playing tile, selected";
    // Moves from tile 1 to tile 3. Tile 2 is neither playing nor selected and serves as the plain
    // tile to compare with.
    stage.bar->focusForward(2);
    ASSERT_TRUE(tiles->item(3)->isSelected());
    EXPECT_GT(highlighted(3), 100) << "the selected tile";
    EXPECT_LT(highlighted(1), 20) << "the playing tile, no longer selected";
    EXPECT_LT(highlighted(2), 20);
}

// Follows the playing mark from one tile to another, then checks wrong calls, the wheel, clicks
// and finally the drawn row.
TEST(ChannelAndClipBar, PlayingTileWheelClicksAndPicture)
{
    ClipBarStage stage(8);
    stage.list.moreContentEnabled = false;
    stage.list.setCurrentObject(stage.list.getObjectAt(2));
    stage.bar->addMediaList(&stage.list);
    QListWidget* tiles = stage.bar->getListWidget();
    EXPECT_TRUE(tiles->item(2)->data(PlayingRole).toBool());
    // The playing tile is wider than the others, so a change of the playing clip also changes the
    // row's layout.
    EXPECT_EQ(tiles->item(2)->data(Qt::SizeHintRole).toSize(), QSize(150, 80));
    EXPECT_EQ(tiles->item(3)->data(Qt::SizeHintRole).toSize(), QSize(110, 80));

    stage.list.setCurrentObject(stage.list.getObjectAt(5));
    // Lets queued updates of the bar arrive before the tiles are read. The selection moves along
    // with the playing clip to tile 5.
    settle();
    EXPECT_FALSE(tiles->item(2)->data(PlayingRole).toBool());
    EXPECT_TRUE(tiles->item(5)->data(PlayingRole).toBool());
    EXPECT_EQ(stage.bar->getSelectedObject(), stage.list.getObjectAt(5));

    // Captures the log so that the two rejected calls can be recognised by their messages: the
    // first names no list, the second no object.
    QtLogCapture errors;
    stage.bar->setPlayingObject(nullptr, stage.list.getObjectAt(1));
    stage.bar->setPlayingObject(&stage.list, nullptr);
    EXPECT_TRUE(errors.contains(QStringLiteral("setPlayingObject called with wrong list")));
    EXPECT_TRUE(errors.contains(QStringLiteral("setPlayingObject called without object")));

    // A turn must be larger than 100 in size to move the selection: from tile 5, 100 does nothing,
    // 120 goes to 6, -101 goes back to 5 and -100 does nothing. The event counts as handled in all
    // four cases.
    const struct {
        int delta;
        int to;
    } wheels[] = {{100, 5}, {120, 6}, {-101, 5}, {-100, 5}};
    for (const auto& w : wheels) {
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setDelta(w.delta);
        wheel.setOrientation(Qt::Vertical);
        EXPECT_TRUE(stage.bar->event(&wheel));
        EXPECT_EQ(stage.index(stage.bar->getSelectedObject()), w.to) << w.delta;
    }

    // The first left click selects a tile, a second one plays it.
    stage.clicked.clear();
    // Taken after the wheel steps, since a moved selection can scroll the row and shift the tile
    // within the viewport.
    const QPoint centre = tiles->visualItemRect(tiles->item(1)).center();
    for (int i = 0; i < 2; ++i) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(centre), QPointF(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // The release is handed to the slot directly. With tile 5 selected, the first pass selects
        // tile 1 and clicks nothing; the second finds it selected and reports one click, so the
        // count equals i.
        stage.bar->slot_mouseReleased(&release);
        EXPECT_EQ(stage.index(stage.selected.last()), 1);
        EXPECT_EQ(stage.clicked.size(), i);
    }

    // On screen the selected tile is the one filled with the accent blue;
    // the playing tile keeps only a mark along its foot.
    const QImage picture = uitest::renderScene(stage.scene, stage.bar->geometry());
    uitest::keepImage(picture, QStringLiteral("watch_clip_bar"));
    // The list sits inside a larger embedded widget, so the proxy is taken from its window; the
    // list itself would have none.
    QGraphicsProxyWidget* proxy = tiles->window()->graphicsProxyWidget();
    ASSERT_NE(proxy, nullptr);
    // A tile's place goes through three systems: from the viewport to the embedded window, and
    // from there through the proxy to the scene.
    auto sceneRectOf = [&](int tile) {
        const QRect inViewport = tiles->visualItemRect(tiles->item(tile));
        const QPoint topLeft = tiles->viewport()->mapTo(tiles->window(), inViewport.topLeft());
        return proxy->mapRectToScene(QRectF(topLeft, inViewport.size()));
    };
    const QRectF selected = sceneRectOf(1);
    // A strip one pixel high across the whole bar, 6 below the tile's top. A second blue tile
    // would add its width to the count, so a result near one tile's width proves that there is a
    // single highlight.
    const QRectF blueRow(stage.bar->geometry().left(), selected.top() + 6, stage.bar->geometry().width(), 1);
    EXPECT_NEAR(widestBlueRow(picture, stage.bar->geometry().topLeft(), blueRow), selected.width(), 4)
        << "one tile";
    // Tile 1 is selected, 5 is playing and 6 is neither; only the first may be blue near its
    // corner.
    for (int tile : {1, 5, 6}) {
        const QPointF corner = sceneRectOf(tile).topLeft() + QPointF(6, 6) - stage.bar->geometry().topLeft();
        const QColor seen = picture.pixelColor(corner.toPoint());
        EXPECT_EQ(seen.blue() - seen.red() > 60, tile == 1) << tile;
    }
}

// Follows the page requests of a row that is too short: one is made when the list is added, and no
// further one until the row has been rebuilt. Here 10 x 110 = 1100 lies below 1.5 x 1280 = 1920.
TEST(ChannelAndClipBar, AShortClipRowAsksForOnePageAtATime)
{
    ClipBarStage stage(10);
    EXPECT_NE(stage.list.getType() & int(MediaObject::OBJECT_TYPE_CLIP_BIT), 0);
    stage.bar->addMediaList(&stage.list);
    EXPECT_EQ(stage.list.fetches, 1) << "10 x 110 is below 1.5 screens";
    stage.bar->addMediaList(&stage.list);
    // Scrolling to the end would be a reason to ask for more, but the first request has not
    // brought a change of the list yet.
    stage.bar->slot_sliderMoved(stage.bar->getListWidget()->horizontalScrollBar()->maximum());
    EXPECT_EQ(stage.list.fetches, 1) << "the request is outstanding until a rebuild";

    // A list that grew rebuilds the row and may ask again.
    stage.items.push_back(std::make_unique<cardtest::ClipContent>(&stage.plugin, "Receita 11", "", "", 1, 60));
    auto* object = new ClipObject();
    object->init(stage.items.back().get(), 0);
    stage.list.insertObject(object);
    // The update is passed to the slot directly. The bar rebuilds its row from the grown list, and
    // that ends the wait for the earlier request.
    stage.bar->slot_listUpdated(&stage.list);
    EXPECT_EQ(stage.bar->getListWidget()->count(), 11);
    stage.bar->slot_sliderMoved(stage.bar->getListWidget()->horizontalScrollBar()->maximum());
    EXPECT_EQ(stage.list.fetches, 2);

    // Stopping lets go of the list, the tiles and the selection together, so the bar keeps no
    // pointer to an object of the list.
    stage.bar->stop();
    EXPECT_EQ(stage.bar->getCurrentList(), nullptr);
    EXPECT_EQ(stage.bar->getListWidget()->count(), 0);
    EXPECT_EQ(stage.bar->getSelectedObject(), nullptr);
}

// --- Player control bar -------------------------------------------------

struct ControlBarStage {
    // A control bar with its default buttons in a 1280 by 720 scene. Its bars and slider are
    // looked up by name after the buttons are set, and the actions it sends are collected.
    ControlBarStage() : bar(new PlayerControlBar(nullptr))
    {
        scene.setSceneRect(0, 0, 1280, 720);
        scene.addItem(bar);
        bar->updatePosition(QSize(1280, 720));
        bar->createAndSetDefaultButtons();
        bar->setVisible(true);
        progress = embedded<ProgressBarLogic>(bar, QStringLiteral("PlayerControlBar-ProgressBar"));
        buffer = embedded<ProgressBarLogic>(bar, QStringLiteral("PlayerControlBar-BufferBar"));
        slider = embedded<QSlider>(bar, QStringLiteral("PlayerControlBar-PlayerSliderWidget"));
        QObject::connect(bar, &PlayerControlBar::signal_handleAction, bar, [this](Action* a) { actions.take(a); });
    }
    QString text(const char* name)
    {
        // The texts lie two levels below the bar, inside container items, so the search covers
        // exactly that level. An unknown name gives a null string, which fails a comparison with a
        // time text.
        for (QGraphicsItem* item : bar->childItems()) {
            for (QGraphicsItem* child : item->childItems()) {
                auto* area = dynamic_cast<TextArea*>(child);
                if (area && area->objectName() == QLatin1String(name))
                    return area->getText();
            }
        }
        return QString();
    }
    QList<ButtonBase*> buttons()
    {
        // Collects the buttons that are direct children of the bar, in the order childItems()
        // returns them. The tests use these positions as indexes, with the pause button at 0.
        QList<ButtonBase*> found;
        for (QGraphicsItem* item : bar->childItems()) {
            if (auto* button = dynamic_cast<ButtonBase*>(item))
                found << button;
        }
        return found;
    }
    QGraphicsScene scene;
    PlayerControlBar* bar;
    ProgressBarLogic* progress = nullptr;
    ProgressBarLogic* buffer = nullptr;
    QSlider* slider = nullptr;
    ActionLog actions;
};

// Hours appear from 3600 seconds on, and whole days drop out: 86400 gives 0:00, and 90061 is 86400
// + 3661 and gives 1:01:01.
TEST(PlayerControlBar, TimeTexts)
{
    const struct {
        unsigned int seconds;
        const char* text;
    } cases[] = {{0, "0:00"}, {59, "0:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {86400, "0:00"}, {90061, "1:01:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(PlayerControlBar::secondsToTimeString(c.seconds), QLatin1String(c.text)) << c.seconds;
}

// The arguments of a status report are the position, the length and the start and end of the
// buffer, in seconds; slider and bars work on a scale of 0 to 100000.
TEST(PlayerControlBar, StatusReportsMoveTheSliderBarsAndTexts)
{
    ControlBarStage stage;
    ASSERT_NE(stage.progress, nullptr);
    ASSERT_NE(stage.slider, nullptr);
    const int track = stage.bar->getTrackWidth();
    ASSERT_GT(track, 100);

    // A length of 0 must neither divide nor let the position through: 30 is cut to 0 and the
    // slider stays at the start.
    stage.bar->slot_updatePlayerControl(30, 0, 0, 0);
    EXPECT_EQ(stage.text("PlayerControlBar-PositionText"), QStringLiteral("0:00")) << "the position is limited to the length";
    EXPECT_EQ(stage.text("PlayerControlBar-DurationText"), QStringLiteral("0:00"));
    EXPECT_EQ(stage.slider->value(), 0);

    // The slider stands at 60 / 120 = 50000. The progress bar is full in itself and shows the
    // position by its width, half the track. The buffer bar's 50000 matches the share of the time
    // after the position: (90 - 60) / (120 - 60).
    stage.bar->slot_updatePlayerControl(60, 120, 0, 90);
    EXPECT_EQ(stage.slider->value(), 50000);
    EXPECT_EQ(stage.progress->value(), 100000);
    EXPECT_EQ(stage.buffer->value(), 50000);
    EXPECT_EQ(int(stage.progress->graphicsProxyWidget()->size().width()), track / 2);
    EXPECT_EQ(stage.text("PlayerControlBar-PositionText"), QStringLiteral("1:00"));
    EXPECT_EQ(stage.text("PlayerControlBar-DurationText"), QStringLiteral("2:00"));

    // The buffer now starts at 60 of 120, so the start bar covers the first half of the track
    // while the slider stands at 90 / 120 = 75000.
    stage.bar->slot_updatePlayerControl(90, 120, 60, 120);
    EXPECT_EQ(stage.slider->value(), 75000);
    QGraphicsProxyWidget* startBar =
        proxyOf(embedded<ProgressBarLogic>(stage.bar, QStringLiteral("PlayerControlBar-StartBar")));
    ASSERT_NE(startBar, nullptr);
    EXPECT_TRUE(startBar->isVisible());
    EXPECT_EQ(int(startBar->size().width()), track / 2) << "the part before the buffer";

    // On screen the blue progress runs along the slider's track up to the
    // handle: from a quarter to three quarters it grows by half the track.
    const QRectF slider = proxyOf(stage.slider)->sceneBoundingRect();
    // The buffer stays the same for both pictures, so a difference in blue comes from the position
    // alone.
    auto blueAt = [&](unsigned position) {
        stage.bar->slot_updatePlayerControl(position, 120, 0, 120);
        QCoreApplication::processEvents();
        const QImage picture = uitest::renderScene(stage.scene, stage.bar->geometry());
        return std::make_pair(picture, widestBlueRow(picture, stage.bar->geometry().topLeft(), slider));
    };
    const auto [quarter, quarterBlue] = blueAt(30);
    const auto [picture, threeQuartersBlue] = blueAt(90);
    uitest::keepImage(quarter, QStringLiteral("watch_player_control_bar_quarter"));
    uitest::keepImage(picture, QStringLiteral("watch_player_control_bar"));
    // The difference removes what both pictures share, such as the part hidden by the handle: (90
    // - 30) / 120 = 0.5 of the track.
    EXPECT_NEAR(double(threeQuartersBlue - quarterBlue) / track, 0.5, 0.05)
        << quarterBlue << " and " << threeQuartersBlue << " of " << track;
}

TEST(PlayerControlBar, PauseButtonFollowsTheStateAndTheBuffer)
{
    ControlBarStage stage;
    ButtonBase* pause = stage.buttons().value(0);
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->buttonType, ButtonBase::ButtonPlayerPause);
    stage.bar->setPauseDisableDuration(3);
    stage.bar->slot_pauseStateChanged(true);
    // While paused, the button stays off until the buffer has grown past the set duration: ends of
    // 2 and 3 seconds disable it, 4 enables it.
    for (unsigned int end : {2u, 3u, 4u}) {
        stage.bar->slot_updatePlayerControl(1, 120, 0, end);
        EXPECT_EQ(pause->isEnabled(), end > 3) << end;
    }
    stage.bar->slot_playbackStarted(true);
    EXPECT_FALSE(stage.bar->isPaused());
    // The bar switches its own state at the click and does not wait for a report from the player,
    // so the second click already asks to resume.
    QMetaObject::invokeMethod(stage.bar, "slot_pauseButtonClicked", Qt::DirectConnection);
    QMetaObject::invokeMethod(stage.bar, "slot_pauseButtonClicked", Qt::DirectConnection);
    EXPECT_EQ(stage.actions.actions, (std::vector<int>{Action::PAUSE, Action::RESUME}));
    // The bar names itself as the sender, and that lets handleAction() recognise and pass over its
    // own actions when they come back.
    EXPECT_EQ(stage.actions.senders.value(0), stage.bar);
}

TEST(PlayerControlBar, SliderClicksAndDragsSeek)
{
    ControlBarStage stage;
    stage.bar->slot_updatePlayerControl(60, 120, 0, 120);
    // The slider's scale begins and ends 30 pixels inside the widget. A press at x = 30 gives 0,
    // one at width - 30 gives 100000, and one further out is held at the end.
    const int margin = 30;
    const int width = stage.slider->width();
    const struct {
        int x;
        int value;
    } presses[] = {{margin, 0}, {width - margin, 100000}, {width - 1, 100000}};
    for (const auto& p : presses) {
        // Puts the slider back to the middle, so that every press starts from 50000 and changes
        // the value.
        stage.bar->slot_updatePlayerControl(60, 120, 0, 120);
        // Replaces the contents in place; the connected lambda still writes into the same member.
        stage.actions = ActionLog();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p.x, stage.slider->height() / 2.0), QPointF(),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(stage.slider, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p.x, stage.slider->height() / 2.0), QPointF(),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(stage.slider, &release);
        // A plain click asks for one seek on release and sends no drag action.
        ASSERT_EQ(stage.actions.actions, std::vector<int>{Action::SEEK_TO}) << p.x;
        EXPECT_EQ(stage.actions.params.value(0).toInt(), p.value) << p.x;
    }

    stage.actions = ActionLog();
    // Holding the slider down makes the next two positions count as a drag, each of them sent as
    // SEEK_DRAG.
    stage.slider->setSliderDown(true);
    stage.slider->setSliderPosition(20000);
    stage.slider->setSliderPosition(30000);
    // This report would put the slider at 100 / 120, about 83333, and tear it away from the user's
    // hand.
    stage.bar->slot_updatePlayerControl(100, 120, 0, 120);
    EXPECT_EQ(stage.slider->value(), 30000) << "reports leave a held slider alone";
    // Letting go sends the final SEEK_TO with the last dragged position, 30000.
    stage.slider->setSliderDown(false);
    EXPECT_EQ(stage.actions.actions, (std::vector<int>{Action::SEEK_DRAG, Action::SEEK_DRAG, Action::SEEK_TO}));
    EXPECT_EQ(stage.actions.params.value(1).toInt(), 30000);
    EXPECT_EQ(stage.actions.params.value(2).toInt(), 30000);
}

TEST(PlayerControlBar, FocusMovesRoundTheButtonsAndTheWheelSteps)
{
    ControlBarStage stage;
    uitest::activateScene(stage.scene);
    QList<ButtonBase*> buttons = stage.buttons();
    ASSERT_EQ(buttons.size(), 4);
    // Gives the index of the focused button, or -1 if none has the focus.
    const auto focused = [&buttons]() {
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->hasButtonFocus())
                return i;
        }
        return -1;
    };
    Action left(nullptr, Action::LEFT);
    stage.bar->handleAction(&left);
    EXPECT_EQ(left.getAction(), Action::NO_ACTION);
    EXPECT_EQ(focused(), 3) << "LEFT with no focus goes to the last button";
    Action right(nullptr, Action::RIGHT);
    stage.bar->handleAction(&right);
    EXPECT_EQ(focused(), 0) << "RIGHT on the last wraps to the first";
    // The action carries the bar as its sender. Acting on it would move the focus to button 1.
    Action own(stage.bar, Action::RIGHT);
    stage.bar->handleAction(&own);
    EXPECT_EQ(focused(), 0) << "the bar's own actions are not acted on twice";

    // The focus is on button 0, the pause button, so ENTER has the effect of a click on it.
    Action enter(nullptr, Action::ENTER);
    stage.bar->handleAction(&enter);
    EXPECT_EQ(stage.actions.actions, std::vector<int>{Action::PAUSE}) << "ENTER clicks the focused button";

    // Turning up asks for fast forward and turning down for rewind, independent of the button that
    // has the focus.
    for (int delta : {120, -120}) {
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setDelta(delta);
        EXPECT_TRUE(stage.bar->event(&wheel));
    }
    EXPECT_EQ(stage.actions.actions, (std::vector<int>{Action::PAUSE, Action::FAST_FORWARD, Action::REWIND}));

    stage.bar->show();
    EXPECT_EQ(focused(), -1) << "showing drops the focus";

    // The play button waits for the time shift's buffer: the keys pass it
    // over to the buttons beside it, both ways.
    stage.bar->setPauseDisableDuration(3);
    stage.bar->slot_pauseStateChanged(true);
    // The buffer reaches just 1 second, below the 3 required, which disables the button at index
    // 0.
    stage.bar->slot_updatePlayerControl(0, 120, 0, 1);
    ASSERT_FALSE(buttons[0]->isEnabled());
    // The walk starts without a focus. RIGHT goes to 1 instead of the disabled 0, then to 2 and 3,
    // and wraps to 1 again; LEFT from 1 passes over 0 in the same way and lands on 3.
    const struct {
        Action::Actions key;
        int focused;
    } walk[] = {{Action::RIGHT, 1}, {Action::RIGHT, 2}, {Action::RIGHT, 3}, {Action::RIGHT, 1},
                {Action::LEFT, 3}, {Action::LEFT, 2}, {Action::LEFT, 1}, {Action::LEFT, 3}};
    for (const auto& step : walk) {
        Action key(nullptr, step.key);
        stage.bar->handleAction(&key);
        EXPECT_EQ(focused(), step.focused) << int(step.key);
    }
    // Forgets the actions of the earlier steps, so the comparison at the end covers the last ENTER
    // alone.
    stage.actions.actions.clear();
    // The walk ended on button 3, so one LEFT puts the focus on button 2.
    Action back(nullptr, Action::LEFT);
    stage.bar->handleAction(&back);
    Action press(nullptr, Action::ENTER);
    stage.bar->handleAction(&press);
    EXPECT_EQ(stage.actions.actions, std::vector<int>{Action::FAST_FORWARD}) << "ENTER on the forward button";
}

TEST(PlayerControlBar, TwoButtonsLeaveTheLastSeparatorsOut)
{
    ControlBarStage stage;
    QList<ButtonBase*> buttons = stage.buttons();
    // Replaces the four default buttons by the first two. The layout then holds five entries, with
    // the buttons at 0 and 2 and the item that carries the progress bar at 4.
    stage.bar->setButtons({buttons[0], buttons[1]});
    // layout() returns the base class, which has no insertion order of its own to rely on; the
    // test takes the bar's layout to be a linear one.
    auto* layout = static_cast<QGraphicsLinearLayout*>(stage.bar->layout());
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0), buttons[0]);
    EXPECT_EQ(layout->itemAt(2), buttons[1]);
    // A layout entry and a graphics item are separate base classes of a widget, so the
    // dynamic_cast crosses from one to the other before the pointers are compared.
    EXPECT_EQ(dynamic_cast<QGraphicsItem*>(layout->itemAt(4)), stage.progress->graphicsProxyWidget()->parentItem());
}

} // namespace
