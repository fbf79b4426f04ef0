/*
 * Runs a CtxMenuInfoCardCtrl over a small group of channel lists and checks which list and object
 * its faces show after swipes, flips, hiding, replaced faces and changes in the lists. The usual
 * path is to set the group, then the current list and object, then trigger a move and read the
 * result from the faces and from the selection signal. The front and back faces are kept on the
 * same object, so a flip needs no new one. Without animations a result can be read at once; with
 * them the test first has to run the time line to its end.
 */
#include "CardFaces.h"
#include "CardModel.h"
#include "CardTestSupport.h"

#include "Action.h"
#include "CtxCrossFadeCard.h"
#include "CtxFlipWidget.h"
#include "CtxInvisibleCard.h"
#include "CtxMenuInfoCardCtrl.h"
#include "CtxScrollingCard.h"
#include "DictionaryHandler.h"
#include "SwipeGesture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cardtest::findItem;
using cardtest::findItems;
using cardtest::finish;
using cardtest::timeLineOf;
using Ctrl = CtxMenuInfoCardCtrl;

// A face that shows an object but does not say so in its type id.
class PlainServiceFace : public CtxAbstractServiceCard {
public:
    // The face takes its parent's size once, here; a null parent leaves the size as it is.
    explicit PlainServiceFace(QGraphicsWidget* parent)
        : CtxAbstractServiceCard(parent)
    {
        if (parent)
            resize(parent->size());
    }
    void createLayout() override {}
    void initializeLayout() override {}
    void updateContents() override {}
    int getCardTypeId() override { return CARD_TYPE_NOTIFICATION; }
    // Both values are kept so that a test can read back what the controller handed over.
    void setMediaObject(MediaList* list, MediaObject* object) override
    {
        _list = list;
        _object = object;
    }
    MediaList* getMediaList() override { return _list; }
    MediaObject* getMediaObject() override { return _object; }

private:
    // These pointers turn null by themselves when the list or object is deleted, so the getters
    // never return a dangling one.
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
};

// Four channels: two playable with programmes, one that cannot be played
// between them, one playable without programmes at the end.
struct Channels {
    // The channels take the plugin's address, so the plugin has to be declared before them.
    Channels()
        : first(&plugin, "Globo", 5)
        , blocked(&plugin, "Closed", 6, false)
        , third(&plugin, "Cultura", 7)
        , empty(&plugin, "Empty", 9)
    {
        // The vector's size before each insertion serves as a running number, so the programmes
        // get 0, 1 and 2.
        for (const char* title : {"Bom Dia", "Jornal Hoje", "Novela"})
            firstPrograms.push_back(first.addProgram(&plugin, title, "", int(firstPrograms.size())));
        blocked.addProgram(&plugin, "Hidden", "", 1);
        for (const char* title : {"Roda Viva", "Repórter"})
            thirdPrograms.push_back(third.addProgram(&plugin, title, "", int(thirdPrograms.size())));
        // The second programme is made current, so a move into this list should land on index 1.
        // Landing on index 0 would mean that the list's current object was ignored.
        third.list.setCurrentObject(thirdPrograms[1]);
        // The order of insertion is the order in which list moves walk the group: first, blocked,
        // third, empty.
        for (cardtest::Channel* channel : {&first, &blocked, &third, &empty})
            group.insertObject(&channel->list);
    }
    // The lists are parts of the channels, not objects of the group. This body runs before any
    // member is destroyed, so the group drops its entries while they still point to living lists.
    ~Channels() { group.forgetObjects(); }

    cardtest::ContentPlugin plugin;
    cardtest::Channel first;
    cardtest::Channel blocked;
    cardtest::Channel third;
    cardtest::Channel empty;
    std::vector<FFProgram*> firstPrograms;
    std::vector<FFProgram*> thirdPrograms;
    // Declared last and so destroyed first, while the channels are still there.
    FFServices group;
};

struct MenuStage {
    // The card joins the scene before initialize(), which creates blank faces; the two real faces
    // made afterwards take their places. Both are children of the controller's card.
    explicit MenuStage(bool animations = false)
        : control(std::make_unique<Ctrl>())
    {
        scene.setSceneRect(0, 0, 1280, 720);
        scene.addItem(control->getCard());
        control->initialize();
        control->enableAnimations(animations);
        front = cardtest::clipInfoCard(control->getCard());
        back = cardtest::programInfoCard(control->getCard());
        control->setFrontCard(front, false);
        control->setBackCard(back, true);
    }
    // Picks the animation by the widget that runs it: CtxCrossFadeCard for showing and hiding,
    // CtxScrollingCard for moves, CtxFlipWidget for turns.
    template <typename T>
    QTimeLine* timeLine()
    {
        return timeLineOf(findItem<T>(control->getCard()));
    }
    // A null time line counts as not running, so an assertion on this also guards the uses of the
    // line after it.
    bool running(QTimeLine* line) { return line && line->state() == QTimeLine::Running; }

    QGraphicsScene scene;
    // Declared after the scene, so the controller is destroyed while the scene that holds its card
    // still exists.
    std::unique_ptr<Ctrl> control;
    CtxMediaCard* front = nullptr;
    CtxMediaCard* back = nullptr;
};

TEST(MenuInfoCard, StartsHiddenWithBlankFaces)
{
    Ctrl control;
    control.initialize();
    EXPECT_FALSE(control.getCard()->isVisible());
    QList<CtxMediaCard*> faces = findItems<CtxMediaCard>(control.getCard());
    EXPECT_EQ(faces.size(), 3); // spare, front and back
    EXPECT_EQ(findItems<CtxInvisibleCard>(control.getCard()).size(), 1);
    // The question is put relative to the card, because the card itself is hidden and plain
    // isVisible() would be false for a face that is switched on.
    for (CtxMediaCard* face : faces)
        EXPECT_FALSE(face->isVisibleTo(control.getCard()));
}

TEST(MenuInfoCard, MovesFollowTheMatrix)
{
    Channels channels;
    MenuStage stage;
    stage.control->setMediaListGroup(&channels.group);
    std::vector<std::pair<MediaList*, MediaObject*>> selection;
    // The arguments are recorded along with the fact, so a row can check how often the signal came
    // and also what it announced.
    QObject::connect(stage.control.get(), &Ctrl::signal_selectionChanged,
                     [&](MediaList* list, MediaObject* object) { selection.emplace_back(list, object); });
    FFProgram* const* first = channels.firstPrograms.data();
    FFProgram* const* third = channels.thirdPrograms.data();
    MediaList* firstList = &channels.first.list;
    MediaList* thirdList = &channels.third.list;

    // A row gives the start, the trigger and the outcome. For example, a swipe left from first[1]
    // passes over the blocked list and ends on third[1], the current object of the third list.
    // With vertical scrolling the axes swap: up then changes the list and left changes the object.
    const struct {
        const char* name;
        bool vertical;
        MediaList* list;
        MediaObject* object;
        Ctrl::Triggers trigger;
        MediaList* expectedList;
        MediaObject* expectedObject;
        bool moved; // the timer starts again
        // Whether the selection signal comes, which is not the same as a move. A step back from
        // the first list shows that list again and restarts the timer, but the selection stays as
        // it was and nothing is announced.
        bool selected;
    } rows[] = {
        {"next object", false, firstList, first[0], Ctrl::TRIGGER_SWIPE_UP, firstList, first[1], true, true},
        {"previous object at the start", false, firstList, first[0], Ctrl::TRIGGER_SWIPE_DOWN, firstList, first[0],
         false, false},
        {"next object at the end", false, firstList, first[2], Ctrl::TRIGGER_SWIPE_UP, firstList, first[2], false,
         false},
        {"next list skips one that cannot play", false, firstList, first[1], Ctrl::TRIGGER_SWIPE_LEFT, thirdList,
         third[1], true, true},
        {"previous list", false, thirdList, third[0], Ctrl::TRIGGER_SWIPE_RIGHT, firstList, first[0], true, true},
        {"previous list at the start shows the list again", false, firstList, first[0], Ctrl::TRIGGER_SWIPE_RIGHT,
         firstList, first[0], true, false},
        {"next list without objects", false, thirdList, third[1], Ctrl::TRIGGER_SWIPE_LEFT, &channels.empty.list,
         nullptr, true, true},
        {"vertical: up is the next list", true, firstList, first[0], Ctrl::TRIGGER_SWIPE_UP, thirdList, third[1], true,
         true},
        {"vertical: left is the next object", true, firstList, first[0], Ctrl::TRIGGER_SWIPE_LEFT, firstList,
         first[1], true, true},
        {"vertical: right at the start", true, firstList, first[0], Ctrl::TRIGGER_SWIPE_RIGHT, firstList, first[0],
         false, false},
        {"a flip keeps the object", false, thirdList, third[0], Ctrl::TRIGGER_FLIP, thirdList, third[0], true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        stage.control->setVerticalScrollDirection(row.vertical);
        // Each row sets its own starting point, so no row depends on where the one before it
        // ended.
        stage.control->setCurrentMediaObject(row.list, row.object);
        // With the timer stopped, finding it active further down can only be the work of
        // handleMove().
        stage.control->stopTimer();
        // Whatever setting the object announced is dropped, so that only the move is counted.
        selection.clear();
        stage.control->handleMove(row.trigger);
        EXPECT_EQ(stage.front->getMediaList(), row.expectedList);
        EXPECT_EQ(stage.front->getMediaObject(), row.expectedObject);
        EXPECT_EQ(stage.back->getMediaObject(), row.expectedObject);
        EXPECT_EQ(stage.control->getAutoHideTimer()->isActive(), row.moved);
        // This has to be an assertion, because the entry at index 0 is read right after it.
        ASSERT_EQ(selection.size(), row.selected ? 1u : 0u);
        if (row.selected) {
            EXPECT_EQ(selection[0].first, row.expectedList);
            EXPECT_EQ(selection[0].second, row.expectedObject);
        }
    }
}

TEST(MenuInfoCard, MovesScrollTheWayTheFingerWentAndFlipsTurn)
{
    Channels channels;
    MenuStage stage(true);
    // The front face is set again, now with true; after the fade-in the test expects this face to
    // be the visible one.
    stage.control->setFrontCard(stage.front, true);
    stage.control->setMediaListGroup(&channels.group);
    stage.control->setCurrentMediaObject(&channels.first.list, channels.firstPrograms[0]);
    stage.control->showCard(0);
    // The fade-in is brought to its end first, so the swipe starts from a card that is fully
    // shown.
    finish(stage.timeLine<CtxCrossFadeCard>());
    EXPECT_TRUE(stage.front->isVisible());

    SwipeGesture gesture;
    // The gesture is handed over as already finished, with its direction set by hand, so no mouse
    // events are needed here.
    gesture.setState(Qt::GestureFinished);
    gesture.setSwipeDirection(SwipeGesture::SWIPE_UP);
    emit stage.front->signal_triggerSwipe(&gesture);
    // The time line is fetched after the swipe, as it is the swipe that should have started it.
    QTimeLine* scroll = stage.timeLine<CtxScrollingCard>();
    ASSERT_TRUE(stage.running(scroll));
    // The outgoing face, the spare one, leaves upwards.
    cardtest::stepTo(scroll, scroll->duration() / 2);
    QList<CtxMediaCard*> faces = findItems<CtxMediaCard>(stage.control->getCard());
    // Front and back are left out of the search, because the front face already stands for the
    // incoming object. A visible third face above the card's top edge, at a negative y, is the old
    // content on its way out.
    bool spareMovedUp = false;
    for (CtxMediaCard* face : faces)
        spareMovedUp |= face != stage.front && face != stage.back && face->isVisible() && face->pos().y() < 0;
    EXPECT_TRUE(spareMovedUp);
    finish(scroll);
    // The front face is the one that ends up visible with the new object, so the spare served only
    // for the animation.
    EXPECT_EQ(stage.front->getMediaObject(), channels.firstPrograms[1]);
    EXPECT_TRUE(stage.front->isVisible());

    // ENTER on the shown face turns the card; the back face then takes the keys.
    Action enter(nullptr, Action::ENTER);
    // The action goes in through the controller, which passes it to the shown face; the answer is
    // the flip's time line running.
    stage.control->handleAction(&enter);
    EXPECT_EQ(enter.getAction(), Action::NO_ACTION);
    QTimeLine* flip = stage.timeLine<CtxFlipWidget>();
    ASSERT_TRUE(stage.running(flip));
    finish(flip);
    EXPECT_TRUE(stage.back->isVisible());
    EXPECT_FALSE(stage.front->isVisible());
    // The swipe took place while the front face was showing, yet the back face has the new object
    // when the card turns.
    EXPECT_EQ(stage.back->getMediaObject(), channels.firstPrograms[1]);

    // Hidden on its back face, shown again on its back face.
    stage.control->hideCard();
    // hideCard() only starts the fade; the card stays visible until the time line has ended.
    finish(stage.timeLine<CtxCrossFadeCard>());
    EXPECT_FALSE(stage.control->getCard()->isVisible());
    stage.control->showCard(0);
    // A time of 0 does not mean an instant hide: the timer gets 7000 milliseconds.
    EXPECT_EQ(stage.control->getAutoHideTimer()->interval(), 7000);
    finish(stage.timeLine<CtxCrossFadeCard>());
    EXPECT_TRUE(stage.back->isVisible());
    EXPECT_FALSE(stage.front->isVisible());
}

TEST(MenuInfoCard, TheControllersOwnSwipesMoveOnlyTheBackFace)
{
    Channels channels;
    MenuStage stage;
    stage.control->setFrontCard(stage.front, true);
    stage.control->setMediaListGroup(&channels.group);
    stage.control->setCurrentMediaObject(&channels.first.list, channels.firstPrograms[0]);
    stage.control->showCard(0);
    ASSERT_TRUE(stage.front->isVisible());
    // Below the areas the drag reaches the face itself.
    const QPointF below(200, 370);
    // A drag of 200 upwards on the bare front face changes nothing.
    cardtest::dragOver(stage.scene, stage.front, below, below - QPointF(0, 200));
    EXPECT_EQ(stage.front->getMediaObject(), channels.firstPrograms[0]);
    // Over the clip data its own swipe moves the card.
    CtxClipInfoArea* clipData = findItem<CtxClipInfoArea>(stage.front);
    // 80 upwards on the clip area is enough for a swipe, and the card goes from programme 0 to
    // programme 1.
    cardtest::dragOver(stage.scene, clipData, QPointF(200, 90), QPointF(200, 10));
    EXPECT_EQ(stage.front->getMediaObject(), channels.firstPrograms[1]);

    // Animations are off in this stage, so the back face is visible as soon as the slot returns.
    stage.control->slot_requestFlip();
    ASSERT_TRUE(stage.back->isVisible());
    // The same drag as on the front face now moves on, from programme 1 to programme 2.
    cardtest::dragOver(stage.scene, stage.back, below, below - QPointF(0, 200));
    EXPECT_EQ(stage.back->getMediaObject(), channels.firstPrograms[2]);
}

TEST(MenuInfoCard, AFaceThatShowsNoObjectOnlyTurns)
{
    Channels channels;
    MenuStage stage;
    // The face is created as a child of the controller's card and so gets that card's size.
    auto* plain = new PlainServiceFace(stage.control->getCard());
    stage.control->setFrontCard(plain, false);
    stage.control->setMediaListGroup(&channels.group);
    stage.control->setCurrentMediaObject(&channels.first.list, channels.firstPrograms[0]);
    // The spy is attached after the starting object has been set, so a count of 0 speaks for the
    // moves alone.
    QSignalSpy selection(stage.control.get(), &Ctrl::signal_selectionChanged);
    for (Ctrl::Triggers trigger : {Ctrl::TRIGGER_SWIPE_UP, Ctrl::TRIGGER_SWIPE_LEFT, Ctrl::TRIGGER_SWIPE_RIGHT})
        stage.control->handleMove(trigger);
    EXPECT_EQ(selection.count(), 0);
    // The face still receives the object that was set at the start; it is only the moves that pass
    // it by.
    EXPECT_EQ(plain->getMediaObject(), channels.firstPrograms[0]);
    stage.control->showCard(0);
    // The flip does not depend on the type of the front face, so the back becomes visible.
    stage.control->handleMove(Ctrl::TRIGGER_FLIP);
    EXPECT_TRUE(stage.back->isVisible());
}

TEST(MenuInfoCard, ReplacedFacesGoAtTheNextHide)
{
    // QPointer is used for the checks because it turns null when a face is deleted, so a deleted
    // face is never touched.
    MenuStage stage;
    QPointer<CtxMediaCard> firstFront(stage.front);
    QPointer<CtxMediaCard> back(stage.back);
    // Swapping faces about retires nothing.
    stage.control->setFrontCard(stage.back, false);
    stage.control->setFrontCard(stage.front, false);
    auto* newFront = cardtest::clipInfoCard(stage.control->getCard());
    stage.control->setFrontCard(newFront, false);
    stage.control->hideCard();
    // The faces go by a deferred delete, and no event loop is running here, so the waiting
    // deletions are carried out by hand. Without this the old face would still exist at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstFront.isNull());
    EXPECT_FALSE(back.isNull());
    // A face that was retired and came back stays.
    QPointer<CtxMediaCard> comeback(newFront);
    auto* other = cardtest::clipInfoCard(stage.control->getCard());
    stage.control->setFrontCard(other, false);
    // Here newFront is retired by the line before and then used again. If it stayed marked, the
    // hide below would delete the face that is installed.
    stage.control->setFrontCard(newFront, false);
    stage.control->hideCard();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(comeback.isNull());
}

TEST(MenuInfoCard, FollowsTheModel)
{
    Channels channels;
    MenuStage stage;
    stage.control->setMediaListGroup(&channels.group);
    stage.control->setCurrentMediaObject(&channels.first.list, channels.firstPrograms[0]);

    // No object, and the list stays.
    stage.control->setCurrentMediaObject(nullptr, nullptr);
    EXPECT_EQ(stage.front->getMediaObject(), nullptr);
    // The list's current object becomes the card's while it has none.
    channels.first.list.setCurrentObject(channels.firstPrograms[2]);
    EXPECT_EQ(stage.front->getMediaObject(), channels.firstPrograms[2]);
    EXPECT_EQ(stage.front->getMediaList(), &channels.first.list);
    // Now the card has an object, and a further change of the list's current object no longer
    // moves it: it stays on programme 2.
    channels.first.list.setCurrentObject(channels.firstPrograms[1]);
    EXPECT_EQ(stage.front->getMediaObject(), channels.firstPrograms[2]);

    // An emptied list blanks the object but keeps the list.
    channels.first.list.clearList();
    // The update signal is sent by the test itself, since it is this signal that makes the
    // controller look at the list again.
    emit channels.first.list.signal_listUpdated(&channels.first.list);
    EXPECT_EQ(stage.front->getMediaObject(), nullptr);
    EXPECT_EQ(stage.back->getMediaList(), &channels.first.list);
    // An emptied group blanks both.
    channels.group.forgetObjects();
    // With no list left in the group there is none to keep, so the faces lose the list as well as
    // the object.
    emit channels.group.signal_listUpdated(&channels.group);
    EXPECT_EQ(stage.front->getMediaList(), nullptr);
    EXPECT_EQ(stage.back->getMediaList(), nullptr);
}

} // namespace
