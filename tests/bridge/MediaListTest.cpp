/*
 * Exercises MediaList and MediaListGroup through minimal subclasses over fake engine items. The
 * list tests cover membership, neighbours, marks, the current object and logo scaling, mostly by
 * counting signals. The group tests follow the content-updated mark: a pass calls updateList on a
 * marked list it can lock, clears the mark and emits signal_containedListUpdated. Tests that fill
 * a list or group empty it at the end, because the fake engine items are declared later and would
 * otherwise be destroyed while objects over them are still listed.
 */
#include "BridgeTestSupport.h"

#include "MediaListGroup.h"

#include <QImage>
#include <QTest>
#include <QPainter>

#include <memory>

namespace {

// Shared by the fake items of this file, so it has to outlive them all.
FakeBroadcastPlugin plugin;

class TestList : public MediaList {
public:
    bool init(AvContent* content, int pluginId) override { return MediaObject::init(content, pluginId); }
    int getOrderNumber() const override { return 0; }
    int getType() const override { return OBJECT_TYPE_PLAYLIST; }
    bool updateList() override
    {
        // Counts calls whatever the result, so a test can tell whether a pass reached this list.
        ++refreshes;
        return refreshResult;
    }
    int refreshes = 0;
    bool refreshResult = true;
};

class TestGroup : public MediaListGroup {
public:
    int getType() const override { return OBJECT_TYPE_PLAYLIST_GROUP; }
    bool updateList() override { return false; }
};

// Objects over clips of their own, owned by the test.
struct Items {
    // Each clip has its own allocation, so the pointer given to init stays valid when the vector
    // grows.
    explicit Items(int count)
    {
        for (int i = 0; i < count; ++i) {
            clips.push_back(std::make_unique<FakeClip>(&plugin));
            auto* object = new MediaObject;
            object->init(clips.back().get(), 0);
            objects.push_back(object);
        }
    }
    std::vector<std::unique_ptr<FakeClip>> clips;
    std::vector<MediaObject*> objects;
};

TEST(MediaList, InsertRemoveNeighboursAndIndex)
{
    TestList list;
    Items items(3);
    QSignalSpy inserted(&list, &MediaList::signal_objectInserted);
    QSignalSpy toRemove(&list, &MediaList::signal_objectIsToRemoved);
    QSignalSpy updated(&list, &MediaList::signal_listUpdated);
    for (MediaObject* object : items.objects)
        list.insertObject(object);
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(items.objects[0]->getParent(), &list);
    EXPECT_TRUE(list.isContentUpdated());

    // Neighbours without wrap-around.
    MediaObject* first = list.getObjectAt(0);
    MediaObject* middle = list.getObjectAt(1);
    MediaObject* last = list.getObjectAt(2);
    EXPECT_EQ(list.getPreviousObject(first), nullptr);
    EXPECT_EQ(list.getNextObject(last), nullptr);
    EXPECT_EQ(list.getNextObject(first), middle);
    EXPECT_EQ(list.getPreviousObject(last), middle);
    EXPECT_EQ(list.getObjectAt(-1), nullptr);
    EXPECT_EQ(list.getObjectAt(3), nullptr);

    // The same object twice: listed twice, indexed once; one removal takes
    // out one occurrence and the index entry.
    list.insertObject(middle);
    EXPECT_EQ(list.getSize(), 4);
    EXPECT_TRUE(list.removeObject(middle));
    EXPECT_EQ(list.getSize(), 3);
    // One occurrence of the object is still listed, but contains looks at the index, which has
    // lost the id.
    EXPECT_FALSE(list.contains(middle->getId()));
    EXPECT_EQ(toRemove.count(), 1);
    EXPECT_EQ(updated.count(), 1);

    // Not indexed: the "to be removed" signal went out, then the error.
    CriticalLog log;
    toRemove.clear();
    EXPECT_FALSE(list.removeObject(middle));
    EXPECT_EQ(toRemove.count(), 1);
    EXPECT_TRUE(log.contains(" didn't exist in this list!"));
    EXPECT_FALSE(list.removeObject(nullptr));
    EXPECT_TRUE(log.contains("removeObject trying to remove NULL object"));
    // The clips in items are destroyed before the list, so it is emptied while they still exist.
    list.clearList();
}

TEST(MediaList, MarksCurrentObjectAndClearing)
{
    TestList list;
    Items items(3);
    for (MediaObject* object : items.objects)
        list.insertObject(object);
    QSignalSpy objectUpdated(&list, &MediaList::signal_objectUpdated);
    QSignalSpy stateChanged(&list, &MediaList::signal_objectStateChanged);
    QSignalSpy current(&list, &MediaList::signal_currentObjectChanged);

    // A list can be passed to its own mark setters. It accepts the selected mark for itself but
    // ignores the often-watched one.
    list.setSelected(&list, true);
    EXPECT_TRUE(list.isSelected());
    list.setOftenWatched(&list, true);
    EXPECT_FALSE(list.isOftenWatched());
    list.setOftenWatched(items.objects[0], true);
    list.setOftenWatched(items.objects[0], true);
    // Totals over the four calls above: three objectUpdated and two stateChanged signals, so not
    // every mark call emits both.
    EXPECT_EQ(objectUpdated.count(), 3);
    EXPECT_EQ(stateChanged.count(), 2);

    MediaObject stranger;
    FakeClip strangerClip(&plugin);
    stranger.init(&strangerClip, 0);
    // An object that is not in the list is ignored: no signal goes out and the current object
    // stays as it was.
    list.setCurrentObject(&stranger);
    EXPECT_EQ(current.count(), 0);
    list.setCurrentObject(items.objects[2]);
    list.setCurrentObject(items.objects[2]);
    // Setting the same object again is not filtered out; two calls give two signals.
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(list.getCurrentObject(), items.objects[2]);

    QSignalSpy toRemove(&list, &MediaList::signal_objectIsToRemoved);
    QSignalSpy updated(&list, &MediaList::signal_listUpdated);
    // Each of the three objects is announced on its own, but the list reports its update once. The
    // current object is reset too, so it cannot point at a removed one.
    list.clearList();
    EXPECT_EQ(toRemove.count(), 3);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(list.getCurrentObject(), nullptr);
    EXPECT_EQ(list.getSize(), 0);
}

TEST(MediaList, LogoScaling)
{
    TestList list;
    // Without a logo the result is a null pixmap, whatever size is asked for.
    EXPECT_TRUE(list.getLogo(&list, 40, 0).isNull());
    QImage image(80, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QSignalSpy logo(&list, &MediaList::signal_logoUpdated);
    list.setLogo(&list, QPixmap::fromImage(image));
    EXPECT_EQ(logo.count(), 1);
    // The aspect ratio of the 80x40 source is kept. A zero side is free: width 40 halves the image
    // to 40x20, height 10 quarters it to 20x10. With both sides given the image fits inside the
    // box, so 20x20 yields 20x10. Without a positive side the original size comes back.
    struct Case {
        int width, height;
        QSize expected;
    } cases[] = {
        {40, 0, QSize(40, 20)}, {0, 10, QSize(20, 10)}, {0, 0, QSize(80, 40)}, {20, 20, QSize(20, 10)},
        {-1, 0, QSize(80, 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.getLogo(&list, c.width, c.height).size(), c.expected) << c.width << "x" << c.height;
}

// A reader on another thread holding the list sees no change under its feet,
// and the update pass leaves a locked list for a later pass.
TEST(MediaListGroup, PassSkipsALockedListAndRefreshesItLater)
{
    TestGroup group;
    FakePlaylist engineList(&plugin);
    auto* list = new TestList;
    list->init(&engineList, 0);
    group.insertObject(list);
    EXPECT_TRUE(list->isContentUpdated());
    QSignalSpy contained(&group, &MediaListGroup::signal_containedListUpdated);

    // Handshake with the reader: holding is set only after the lock is taken, so the pass below is
    // certain to meet a locked list. The reader keeps the lock until release is set.
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread reader([&] {
        list->lock();
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        list->unlock();
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The pass runs inside this call and must not wait for the lock: release is set only
    // afterwards, on this same thread, so waiting would hang the test.
    group.startListUpdates();
    EXPECT_EQ(list->refreshes, 0);
    // The mark survives a skipped list; it is what makes a later pass pick the list up.
    EXPECT_TRUE(list->isContentUpdated());
    release = true;
    reader.join();

    // Stopping and starting again runs a pass at once.
    group.waitForUpdaterStop();
    EXPECT_FALSE(group.isUpdateTaskRunning());
    group.startListUpdates();
    EXPECT_TRUE(group.isUpdateTaskRunning());
    EXPECT_EQ(list->refreshes, 1);
    EXPECT_FALSE(list->isContentUpdated());
    // Only the pass that refreshed the list reported it; the skipped one emitted nothing.
    EXPECT_EQ(contained.count(), 1);
    group.waitForUpdaterStop();
    group.clearList();
}

// A list marked while the task runs (new programmes of a service) reaches the
// views after a short pass, not at the next 100 s tick; requests made while
// one is pending share it, and a stopped task runs none.
TEST(MediaListGroup, MarkedListsAreRefreshedSoonOnRequest)
{
    TestGroup group;
    FakePlaylist engineList(&plugin);
    auto* list = new TestList;
    list->init(&engineList, 0);
    group.insertObject(list);
    group.startListUpdates();
    // Starting runs the first pass, which also clears the mark left from insertion. The next
    // refresh therefore needs a new mark.
    ASSERT_EQ(list->refreshes, 1);

    QSignalSpy contained(&group, &MediaListGroup::signal_containedListUpdated);
    // The list is found by its engine item, not by the MediaList pointer.
    group.setContentUpdated(&engineList);
    group.requestUpdatePass();
    group.requestUpdatePass();
    EXPECT_EQ(list->refreshes, 1); // not inside the request
    // The limit of 5 s is far below the 100 s tick, so a signal within it must come from the
    // requested pass.
    ASSERT_TRUE(contained.wait(5000));
    EXPECT_EQ(list->refreshes, 2);
    EXPECT_FALSE(list->isContentUpdated());
    // Leaves time for a second pass to show up, had the two requests not been merged.
    QTest::qWait(700);
    EXPECT_EQ(contained.count(), 1);

    group.setContentUpdated(&engineList);
    group.requestUpdatePass();
    // Stops the task while the requested pass is still pending. The list is not refreshed, but its
    // mark stays set for the next start.
    group.waitForUpdaterStop();
    QTest::qWait(700);
    EXPECT_EQ(list->refreshes, 2);
    EXPECT_TRUE(list->isContentUpdated());
    group.clearList();
}

TEST(MediaListGroup, FindsOwnersAcrossListsAndSelection)
{
    TestGroup group;
    FakePlaylist firstEngine(&plugin);
    FakePlaylist secondEngine(&plugin);
    auto* first = new TestList;
    auto* second = new TestList;
    first->init(&firstEngine, 0);
    second->init(&secondEngine, 0);
    group.insertObject(first);
    group.insertObject(second);
    FakeClip clip(&plugin);
    auto* inFirst = new MediaObject;
    auto* inSecond = new MediaObject;
    inFirst->init(&clip, 0);
    inSecond->init(&clip, 0);
    first->insertObject(inFirst);
    second->insertObject(inSecond);

    // Two objects in different lists wrap the same clip, and both are returned. For the engine
    // item of a list the result is the list itself.
    QList<MediaObject*> owners = group.findOwningMediaObject(&clip);
    EXPECT_EQ(owners.size(), 2);
    EXPECT_EQ(group.findOwningMediaObject(&firstEngine), QList<MediaObject*>{first});

    first->setSelected(first, true);
    second->setSelected(second, true);
    EXPECT_EQ(group.getSelectedCount(), 2);
    // Clears the selection of both contained lists with one call on the group.
    group.clearSelected();
    EXPECT_EQ(group.getSelectedCount(), 0);

    // Cleared first, so that a set mark afterwards can only come from the call on the group.
    first->setContentUpdated(false);
    group.setContentUpdated(&firstEngine);
    EXPECT_TRUE(first->isContentUpdated());
    second->setContentUpdated(false);
    // A clip is not the engine item of a list, so marking it does not mark the list that contains
    // it.
    group.setContentUpdated(&clip);
    EXPECT_FALSE(second->isContentUpdated());
    group.clearList();
}

} // namespace
