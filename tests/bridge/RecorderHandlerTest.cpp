/*
 * Drives a RecorderHandler with a fake recorder and a small channel model of one service and its
 * programmes. Requests go from the GUI thread through the handler and can be read back from the
 * fake, for example in its cancelled and deleted lists. Reports come the other way on another
 * thread, and the marks on the media objects follow only when processEvents() runs. Timers and
 * recordings are bare engine objects, so their ownership matters: a cancelled timer is not deleted
 * by the tests, while the other timers are. After detach() the handler must have let go of
 * everything the recorder frees.
 */
#include "BridgeTestSupport.h"

#include "CeClock.h"
#include "ClipObject.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "NtfRecorder.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "RecorderHandler.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;

// One error notice as it arrived; a part may be empty, a name or a message key.
struct ErrorReport {
    QString heading, subheading, text;
};

class RecorderHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::time_t now = bridgetest::localTime(20, 0);
        service = std::make_unique<FakeService>(&plugin, 5, AvContent::STREAM_TYPE_VIDEO, "Canal Cinco");
        // Three half-hour programmes back to back from 20:00: 20:00 to 20:30, 20:30 to 21:00 and
        // 21:00 to 21:30. The end of one is exactly the start of the next.
        for (int i = 0; i < 3; ++i) {
            programs.push_back(std::make_unique<FakeProgram>(&plugin, service.get(), now + i * 1800,
                                                             now + (i + 1) * 1800, "Programa " + std::to_string(i)));
            service->programs.push_back(programs.back().get());
        }
        services.updateContent({service.get()}, nullptr, 0);
        // The model has to be filled before the handler gets it and before the tests ask it for
        // the service.
        services.waitForUpdaterStop();
        handler = std::make_unique<RecorderHandler>();
        handler->init(&recorder, 0);
        handler->setFFServicesGroup(&services);
        // The static_cast checks nothing, so this relies on the NtfRecorder being the first
        // notifier in the handler's list.
        notifier = static_cast<NtfRecorder*>(handler->getNotifiers()->at(0));
        QObject::connect(notifier, &NtfRecorder::signal_error, &receiver,
                         [this](QString heading, QString subheading, QString text) {
                             errors.push_back({heading, subheading, text});
                         });
    }
    void TearDown() override
    {
        // The handler goes first, while the recorder and the channel model still exist. Events
        // left in the queue are run next, before the model's objects are cleared away.
        handler.reset();
        processEvents();
        services.clearList();
        // NightlyRefresh installs a test clock, which must not stay in force for the tests after
        // it.
        CeClock::useSystemClock();
    }

    FFService* serviceObject() { return services.getService(0); }
    FFProgram* programObject(int i) { return serviceObject()->getProgram(i); }

    // A running recording of programme i, as the recorder reports it.
    // Announced: the recorder first reports the timer's programmes, as it
    // does when a timer is placed.
    FakeScheduling* startRecording(int i, FakeRecording** recordingOut, bool announced = false)
    {
        // The caller gets both objects, the timer as the result and the recording through
        // recordingOut, and has to free them. A timer that gets cancelled is the exception and is
        // left alone.
        auto* timer = new FakeScheduling(&plugin, service.get(), programs[i]->getStartTimeT());
        timer->addTargetProgram(programs[i].get());
        auto* recording = new FakeRecording(&plugin, service.get(), programs[i]->getStartTimeT(),
                                            programs[i]->getTitle());
        recording->setActive(true);
        recording->addTag(Tag("IsActiveRecording", ""));
        timer->setTargetRecording(recording);
        timer->setActive(true);
        // Timer and recording are complete before any notice goes out, because the callback runs
        // at once on the other thread and reads them there.
        onEngineThread([&] {
            if (announced)
                recorder.sendNotifyScheduledRecordingUpdated(timer);
            recorder.sendNotifyRecordingActive(timer);
        });
        // The model follows in the GUI thread.
        processEvents();
        *recordingOut = recording;
        return timer;
    }

    // Declared ahead of the recorder, the service and the programmes that were given its address,
    // so it is destroyed after them.
    FakeBroadcastPlugin plugin;
    FakeRecorder recorder{&plugin};
    std::unique_ptr<FakeService> service;
    std::vector<std::unique_ptr<FakeProgram>> programs;
    FFServices services;
    std::unique_ptr<RecorderHandler> handler;
    NtfRecorder* notifier = nullptr;
    QObject receiver;
    std::vector<ErrorReport> errors;
};

TEST_F(RecorderHandlerTest, RecordErrorReports)
{
    FakeClip clip(&plugin, "clip");
    ClipObject clipObject;
    clipObject.init(&clip, 0);

    // Four refused requests give only three reports, so a false result does not by itself mean
    // that an error was raised.
    EXPECT_FALSE(handler->record(nullptr, programObject(0)));
    EXPECT_FALSE(handler->record(&services, serviceObject()));
    EXPECT_FALSE(handler->record(serviceObject(), &clipObject));
    // From here on the request gets as far as the recorder, which turns it down; its lastError
    // becomes the text of the report.
    recorder.refuseRecord = true;
    recorder.lastError = "recorder.error.conflictingtimer";
    EXPECT_FALSE(handler->record(serviceObject(), programObject(1)));
    processEvents();

    ASSERT_EQ(errors.size(), 3u);
    const QString heading = QStringLiteral("recording.timer.setting.failed.heading");
    // Where a name is known it is the subheading and the reason is the text. Without a name the
    // reason moves up to the subheading and the text stays empty.
    EXPECT_EQ(errors[0].heading, heading);
    EXPECT_EQ(errors[0].subheading, QStringLiteral("recording.timer.setting.failed.no.program"));
    EXPECT_TRUE(errors[0].text.isEmpty());
    EXPECT_EQ(errors[1].subheading, QStringLiteral("Canal Cinco"));
    EXPECT_EQ(errors[1].text, QStringLiteral("recording.timer.setting.failed.no.program"));
    EXPECT_EQ(errors[2].subheading, QStringLiteral("Programa 1"));
    EXPECT_EQ(errors[2].text, QStringLiteral("recorder.error.conflictingtimer"));
}

TEST_F(RecorderHandlerTest, RecordThenStopCancelsTheTimer)
{
    QSignalSpy changed(serviceObject(), &MediaList::signal_objectStateChanged);
    ASSERT_TRUE(handler->record(serviceObject(), programObject(1)));
    // The mark is there as soon as record() returns, without any event processing, and the
    // service's list reports one state change for it.
    EXPECT_TRUE(programObject(1)->isRecorded());
    EXPECT_EQ(changed.count(), 1);

    ASSERT_TRUE(handler->stopRecording(serviceObject(), programObject(1)));
    // Stopping reaches the recorder as a single cancelled timer and raises no error.
    ASSERT_EQ(recorder.cancelled.size(), 1u);
    EXPECT_TRUE(errors.empty());

    // Nothing left to stop.
    EXPECT_FALSE(handler->stopRecording(serviceObject(), programObject(1)));
    processEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, QStringLiteral("recording.timer.remove.failed.recording.not.found"));
}

// The recorder's callbacks come from its own thread; the marks follow and the
// notices reach the GUI thread queued.
TEST_F(RecorderHandlerTest, RecordingCallbacksFromTheRecorderThread)
{
    QList<MediaObject*> active;
    QList<MediaObject*> ended;
    QObject::connect(notifier, &NtfRecorder::signal_recordingActive, &receiver,
                     [&](MediaObject* object) { active.append(object); });
    QObject::connect(notifier, &NtfRecorder::signal_recordingDeactivating, &receiver,
                     [&](MediaObject* object) { ended.append(object); });

    FakeRecording* recording = nullptr;
    FakeScheduling* timer = startRecording(0, &recording);
    EXPECT_TRUE(handler->isRecording());
    // The qualified name calls the MediaObject version of isRecorded() directly, whatever
    // FFService has under the same name.
    EXPECT_TRUE(serviceObject()->MediaObject::isRecorded());
    const std::vector<QString> names = handler->getActiveRecordingsNamesWithServiceNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], QStringLiteral("Canal Cinco: Programa 0"));
    processEvents();
    // The notice carries the service's object, not that of the programme or the recording.
    EXPECT_EQ(active, QList<MediaObject*>{serviceObject()});

    recording->setActive(false);
    onEngineThread([&] { recorder.sendNotifyRecordingDeactive(timer); });
    // The timer goes before the queued part of the end notice is handled, so that part has to work
    // without it.
    delete timer;
    // The handler's own record is updated during the callback and already says no here. The mark
    // on the service is taken off only by the processEvents() below.
    EXPECT_FALSE(handler->isRecording());
    processEvents();
    EXPECT_FALSE(serviceObject()->MediaObject::isRecorded());
    EXPECT_EQ(ended.size(), 1);
    delete recording;
}

// The recorder's start and end notices of a short recording both wait for
// the GUI thread: the channel keeps no recording mark after them.
TEST_F(RecorderHandlerTest, ARecordingThatEndsBeforeItsStartIsHandledLeavesNoMark)
{
    // Built by hand, since startRecording() processes the events itself and would handle the start
    // before the end is raised.
    auto* timer = new FakeScheduling(&plugin, service.get(), programs[0]->getStartTimeT());
    timer->addTargetProgram(programs[0].get());
    auto* recording = new FakeRecording(&plugin, service.get(), programs[0]->getStartTimeT(), "Programa 0");
    recording->setActive(true);
    timer->setTargetRecording(recording);
    timer->setActive(true);
    onEngineThread([&] { recorder.sendNotifyScheduledRecordingUpdated(timer); });
    processEvents();

    // Both notices go out in one call, with the recording already inactive at the second. The GUI
    // thread handles them only after the timer has been freed.
    onEngineThread([&] {
        recorder.sendNotifyRecordingActive(timer);
        recording->setActive(false);
        recorder.sendNotifyRecordingDeactive(timer);
    });
    delete timer;
    processEvents();
    EXPECT_FALSE(handler->isRecording());
    EXPECT_FALSE(serviceObject()->MediaObject::isRecorded());
    EXPECT_FALSE(programObject(0)->isRecorded());
    delete recording;
}

TEST_F(RecorderHandlerTest, StopAndDeleteRules)
{
    FakePlaylist engineList(&plugin, 1, "recordings.playlist.today");
    recorder.recordingPlaylists = {&engineList};
    PlaylistObject playlist;
    playlist.init(&engineList, 0);
    // It is never set active, so it counts as finished and the stop below turns into a deletion.
    auto* finished = new FakeRecording(&plugin, service.get(), 1000, "finished");
    engineList.addClip(finished);
    processEvents();
    ASSERT_EQ(playlist.getSize(), 1);

    // A finished recording is deleted.
    EXPECT_TRUE(handler->stopRecording(&playlist, playlist.getObjectAt(0)));
    // The object leaves the list before stopRecording() returns, with no need for processEvents().
    EXPECT_EQ(playlist.getSize(), 0);
    ASSERT_EQ(recorder.deleted.size(), 1u);
    processEvents();

    // The running one: its timer is cancelled and the recording stays.
    FakeRecording* running = nullptr;
    FakeScheduling* timer = startRecording(1, &running, true);
    engineList.addClip(running);
    processEvents();
    ASSERT_EQ(playlist.getSize(), 1);
    MediaObject* runningObject = playlist.getObjectAt(0);
    // A running recording is not deleted and the list stays as it was. Only stopRecording() ends
    // it, by cancelling the timer behind it.
    EXPECT_FALSE(handler->deleteRecording(&playlist, runningObject));
    EXPECT_EQ(playlist.getSize(), 1);
    EXPECT_TRUE(handler->stopRecording(&playlist, runningObject));
    ASSERT_EQ(recorder.cancelled.size(), 1u);
    EXPECT_EQ(recorder.cancelled[0], timer);
    // Still the 1 from the finished recording above: stopping the running one deleted nothing.
    EXPECT_EQ(recorder.deleted.size(), 1u);
    processEvents();
    playlist.clearList();
    // Freed after clearList(), when the playlist no longer has an object for it.
    delete running;
}

TEST_F(RecorderHandlerTest, TimeShiftUsesTheProgrammesService)
{
    // A programme is accepted in place of a service, and the time shift is then started on the
    // service it belongs to.
    ClipObject* first = handler->timeshift(programObject(2));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isTimeShift());
    EXPECT_EQ(recorder.timeshiftService, service.get());
    // The length in seconds when no property sets one. The second handler below gets 600 from its
    // property instead.
    EXPECT_EQ(recorder.timeshiftSeconds, 7203);
    // Starting another time shift first ends the running one, which accounts for one end call
    // before any stop was asked for.
    ClipObject* second = handler->timeshift(serviceObject());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(recorder.endTimeshiftCalls, 1);
    handler->stopTimeShifting();
    EXPECT_EQ(recorder.endTimeshiftCalls, 2);
    // A scan's reset ends a running time shift before the recorder drops
    // its buffer, and once only.
    ASSERT_NE(handler->timeshift(serviceObject()), nullptr);
    handler->reset();
    EXPECT_EQ(recorder.endTimeshiftCalls, 3);
    // The time shift is already over, so neither this reset nor the stop after it calls the
    // recorder, and the count stays at 3.
    handler->reset();
    handler->stopTimeShifting();
    EXPECT_EQ(recorder.endTimeshiftCalls, 3);

    // In place before the new handler is made and initialised, so the test does not depend on a
    // later change being noticed.
    bridgetest::useGeneralProperties("int:timeshift_duration:600\n");
    RecorderHandler shorter;
    shorter.init(&recorder, 0);
    shorter.timeshift(serviceObject());
    EXPECT_EQ(recorder.timeshiftSeconds, 600);
    shorter.stopTimeShifting();
    bridgetest::restoreTheme();
}

TEST_F(RecorderHandlerTest, NewPlaylistJoinsTheGroupOfItsTag)
{
    FakePlaylist recorded(&plugin, 1, "recordings.playlist.all");
    // Only this playlist carries the tag. It ends up among the recordings, and the untagged one
    // among the schedulings.
    recorded.addTag(Tag("Recorded", ""));
    FakePlaylist timers(&plugin, 2, "schedulings.playlist.all");
    onEngineThread([&] {
        recorder.sendNotifyPlaylistUpdated(&recorded, {});
        recorder.sendNotifyPlaylistUpdated(&timers, {});
    });
    processEvents();
    ASSERT_EQ(handler->getRecordingsPtr()->getSize(), 1);
    ASSERT_EQ(handler->getSchedulingsPtr()->getSize(), 1);
    EXPECT_EQ(handler->getRecordingsPtr()->getPlaylistAt(0)->getAvContent(), &recorded);
    // The handler sets the sorting role along with the group, so new lists are in order without
    // help from the caller.
    EXPECT_EQ(handler->getRecordingsPtr()->getPlaylistAt(0)->role, PlaylistObject::ROLE_SORTED_DESCENDING);
    EXPECT_EQ(handler->getSchedulingsPtr()->getPlaylistAt(0)->role, PlaylistObject::ROLE_SORTED_ASCENDING);
    processEvents();
    // The handler outlives the two local playlists, so its groups are emptied before those go out
    // of scope.
    handler->getRecordingsPtr()->clearList();
    handler->getSchedulingsPtr()->clearList();
}

// Detached before its plug-in closes, the handler empties its groups while
// the recorder's playlists still exist: no list object outlives them (the
// groups free no list at their end) or listens to a freed playlist.
TEST_F(RecorderHandlerTest, DetachedItEmptiesItsGroups)
{
    // On the heap, so that the test can free the playlists after detach() but before the handler
    // itself ends.
    auto recorded = std::make_unique<FakePlaylist>(&plugin, 1, "recordings.playlist.all");
    recorded->addTag(Tag("Recorded", ""));
    auto timers = std::make_unique<FakePlaylist>(&plugin, 2, "schedulings.playlist.all");
    onEngineThread([&] {
        recorder.sendNotifyPlaylistUpdated(recorded.get(), {});
        recorder.sendNotifyPlaylistUpdated(timers.get(), {});
    });
    processEvents();
    ASSERT_EQ(handler->getRecordingsPtr()->getSize(), 1);
    ASSERT_EQ(handler->getSchedulingsPtr()->getSize(), 1);

    handler->detach();
    // Checked before any event runs: the groups must be empty when detach() returns, because the
    // playlists are freed right after it.
    EXPECT_EQ(handler->getRecordingsPtr()->getSize(), 0);
    EXPECT_EQ(handler->getSchedulingsPtr()->getSize(), 0);
    recorded.reset();
    timers.reset();
    processEvents();
}

// At most one refresh a night, on the first tick in hour 0 after a tick
// outside it.
TEST_F(RecorderHandlerTest, NightlyRefresh)
{
    struct Tick {
        int hour, minute, dayOffset;
        // The running total after this tick, not the number of refreshes it causes.
        int refreshesAfter;
    } ticks[] = {{23, 50, 0, 0}, {0, 5, 1, 1}, {0, 20, 1, 1}, {1, 0, 1, 1}, {0, 3, 2, 2}};
    // 23:50 lies outside hour 0 and arms the refresh, and 0:05 performs it, which makes 1. 0:20 is
    // still in the same hour 0, so nothing happens. 1:00 arms it again, and 0:03 of the next night
    // makes 2.
    for (const Tick& tick : ticks) {
        CeClock::setTestClock(bridgetest::localTime(tick.hour, tick.minute, tick.dayOffset), 1000000);
        handler->slot_refreshTimeout();
        EXPECT_EQ(recorder.refreshCalls, tick.refreshesAfter) << tick.hour << ":" << tick.minute;
    }

    // This handler starts within hour 0 and has seen no tick outside it, so neither 0:10 nor 0:40
    // brings a refresh.
    FakeRecorder other(&plugin);
    RecorderHandler lateStart;
    lateStart.init(&other, 0);
    CeClock::setTestClock(bridgetest::localTime(0, 10, 1), 1000000);
    lateStart.slot_refreshTimeout();
    CeClock::setTestClock(bridgetest::localTime(0, 40, 1), 1000000);
    lateStart.slot_refreshTimeout();
    EXPECT_EQ(other.refreshCalls, 0);
}

// A timer whose programmes are not in the channel model yet waits, and joins
// the map when a programme refresh brings them.
TEST_F(RecorderHandlerTest, PendingTimerJoinsWhenItsProgrammesArrive)
{
    // The late programme begins where the last one ends, at 21:30. It is not in the service's list
    // until further down, so the channel model has no object for it when the timer is loaded.
    const std::time_t start = programs.back()->getEndTimeT();
    auto timer = std::make_unique<FakeScheduling>(&plugin, service.get(), start);
    programs.push_back(std::make_unique<FakeProgram>(&plugin, service.get(), start, start + 1800, "Tarde"));
    FakeProgram* late = programs.back().get();
    timer->addTargetProgram(late);
    recorder.scheduled = {timer.get()};
    handler->loadScheduled();

    service->programs.push_back(late);
    services.setContentUpdated(service.get());
    services.startListUpdates();
    // The refresh has to finish, and its signals have to be delivered, before the handler can
    // match the waiting timer with the new programme object.
    services.waitForUpdaterStop();
    processEvents();
    // Index 3 comes right after the three programmes made in SetUp().
    FFProgram* lateObject = serviceObject()->getProgram(3);
    ASSERT_NE(lateObject, nullptr);
    EXPECT_EQ(lateObject->getAvContent(), late);

    // Found through the map, the timer is cancelled.
    recorder.scheduled.clear();
    // Given up before the stop, as the cancelled timer is no longer the test's to free. The bare
    // pointer serves only for the comparison below.
    Scheduling* pending = timer.release();
    EXPECT_TRUE(handler->stopRecording(serviceObject(), lateObject));
    ASSERT_EQ(recorder.cancelled.size(), 1u);
    EXPECT_EQ(recorder.cancelled[0], pending);
}

TEST_F(RecorderHandlerTest, StopActiveRecordingsCancelsEachTimerOnce)
{
    FakeRecording* first = nullptr;
    FakeScheduling* firstTimer = startRecording(0, &first);
    // The first timer now covers programmes 0 and 1 and can be found under either. It must still
    // be cancelled only once, so the two timers give 2 cancels, not 3.
    firstTimer->addTargetProgram(programs[1].get());
    FakeRecording* second = nullptr;
    FakeScheduling* secondTimer = startRecording(2, &second);
    onEngineThread([&] {
        // Reported again after the change, so that the handler learns of the added programme.
        recorder.sendNotifyScheduledRecordingUpdated(firstTimer);
        recorder.sendNotifyScheduledRecordingUpdated(secondTimer);
    });
    processEvents();
    EXPECT_EQ(handler->getActiveRecordingsNamesWithServiceNames().size(), 2u);

    EXPECT_TRUE(handler->stopActiveRecordings());
    ASSERT_EQ(recorder.cancelled.size(), 2u);
    // A count of 2 alone would also fit one timer cancelled twice.
    EXPECT_NE(recorder.cancelled[0], recorder.cancelled[1]);
    processEvents();
    // Only the recordings are left for the test to free; the cancelled timers are not touched
    // again.
    delete first;
    delete second;
}

// Detached before its plug-in closes, the handler forgets the running
// recordings, which the recorder then frees: also one whose start notice is
// still queued. Nothing reads them or calls the recorder afterwards.
TEST_F(RecorderHandlerTest, DetachedItForgetsTheRecordingsTheRecorderFrees)
{
    FakeRecording* running = nullptr;
    FakeScheduling* runningTimer = startRecording(0, &running, true);
    auto* late = new FakeRecording(&plugin, service.get(), programs[1]->getStartTimeT(), "late");
    late->setActive(true);
    auto* lateTimer = new FakeScheduling(&plugin, service.get(), programs[1]->getStartTimeT());
    lateTimer->addTargetProgram(programs[1].get());
    lateTimer->setTargetRecording(late);
    lateTimer->setActive(true);
    // No processEvents() follows, so this start is still queued when detach() is called, whereas
    // the first recording has been handled completely.
    onEngineThread([&] { recorder.sendNotifyRecordingActive(lateTimer); });
    ASSERT_TRUE(handler->isRecording());

    handler->detach();
    // All four objects go while the late notice is still in the queue. The processEvents() below
    // then shows that handling it reads none of them.
    delete runningTimer;
    delete running;
    delete lateTimer;
    delete late;
    processEvents();
    EXPECT_FALSE(handler->isRecording());
    EXPECT_TRUE(handler->getActiveRecordingsNamesWithServiceNames().empty());
    // With nothing remembered, the call must not reach the recorder: the cancelled list stays
    // empty.
    handler->stopActiveRecordings();
    EXPECT_TRUE(recorder.cancelled.empty());
}

// The plug-in frees its playlists when it closes, after the detach: an
// update of a list still queued then, and the lists' own end, touch none of
// them (AddressSanitizer watches).
TEST_F(RecorderHandlerTest, DetachedItLetsGoOfThePlaylistsTheRecorderFrees)
{
    // Bare pointers, because these objects are freed between detach() and the end of the handler,
    // as the plug-in would do.
    auto* recorded = new FakePlaylist(&plugin, 1, "recordings.playlist.weeks.this");
    recorded->addTag(Tag("Recorded", ""));
    auto* timers = new FakePlaylist(&plugin, 2, "schedulings.playlist.all");
    auto* recording = new FakeRecording(&plugin, service.get(), programs[0]->getStartTimeT(), "Programa 0");
    auto* timer = new FakeScheduling(&plugin, service.get(), programs[1]->getStartTimeT());
    onEngineThread([&] {
        recorder.sendNotifyPlaylistUpdated(recorded, {});
        recorder.sendNotifyPlaylistUpdated(timers, {});
    });
    processEvents();
    ASSERT_EQ(handler->getRecordingsPtr()->getSize(), 1);
    ASSERT_EQ(handler->getSchedulingsPtr()->getSize(), 1);
    // The recording stops at the quit: the lists' updates are queued when
    // the plug-in closes.
    onEngineThread([&] {
        // The clip goes in before the notice, so each list has an update waiting that has
        // something new to fetch from a playlist that is freed below.
        recorded->addClip(recording);
        recorded->notifyPlaylistUpdated();
        timers->addClip(timer);
        timers->notifyPlaylistUpdated();
    });

    handler->detach();
    EXPECT_EQ(handler->getRecordingsPtr()->getSize(), 0);
    EXPECT_EQ(handler->getSchedulingsPtr()->getSize(), 0);
    // The playlists go before the recording and the timer they contain, and all four before the
    // queued updates get their turn.
    delete recorded;
    delete timers;
    delete recording;
    delete timer;
    processEvents();
    // Ended here rather than in TearDown(), so that the end of the groups, too, is run with the
    // playlists already freed. TearDown() then resets an empty pointer, which does nothing.
    handler.reset();
    processEvents();
}

// The recorder reports from its own thread while the GUI thread rescans the
// channel model, and again while it quits, deleting the model. The callbacks
// touch no media object, so nothing reads a deleted one (AddressSanitizer
// watches), and a timer that ended before its notices were handled leaves no
// mark behind.
TEST_F(RecorderHandlerTest, RecorderEventsDuringARescanAndAQuit)
{
    // Both are shared between two threads, hence atomic. stop ends the reporting loop, and rounds
    // counts complete passes over the three programmes, so the test can wait for real progress
    // instead of a length of time.
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    // Runs on a thread of its own alongside the test, unlike the onEngineThread() calls, which are
    // over before the next step. It uses engine objects only, as the GUI thread is deleting those
    // of the channel model meanwhile.
    auto reportTimers = [&] {
        while (!stop) {
            for (int i = 0; i < 3; ++i) {
                auto* timer = new FakeScheduling(&plugin, service.get(), programs[i]->getStartTimeT());
                timer->addTargetProgram(programs[i].get());
                auto* recording = new FakeRecording(&plugin, service.get(), programs[i]->getStartTimeT(), "rec");
                recording->setActive(true);
                timer->setTargetRecording(recording);
                timer->setActive(true);
                recorder.sendNotifyScheduledRecordingUpdated(timer);
                recorder.sendNotifyRecordingActivating(timer, 30, {});
                recorder.sendNotifyRecordingActive(timer);
                recording->setActive(false);
                // The third timer ends with a full device in place of the usual end notice, so
                // that way of ending has to leave no mark either.
                if (i == 2)
                    recorder.sendNotifyDeviceFull(timer);
                else
                    recorder.sendNotifyRecordingDeactive(timer);
                // As the recorder does: the timer goes right after its end notice.
                delete timer;
                delete recording;
            }
            ++rounds;
        }
    };
    auto rebuildModel = [&] {
        // The updater is stopped before the list is cleared. The queue is run once with the model
        // empty and once after it is filled again, so waiting notices meet both states.
        services.waitForUpdaterStop();
        services.clearList();
        processEvents();
        services.updateContent({service.get()}, nullptr, 0);
        services.waitForUpdaterStop();
        processEvents();
    };

    std::thread rescanning(reportTimers);
    // At least 30 rescans. More follow only while the reporting thread has completed fewer than 3
    // passes, and the bound of 3000 keeps the loop from running without end if that thread makes
    // no progress.
    for (int rescan = 0; rescan < 30 || (rounds < 3 && rescan < 3000); ++rescan) {
        // The handler is reset before the media objects it may have marked are deleted by the
        // rebuild.
        handler->reset();
        rebuildModel();
    }
    stop = true;
    // Joined before the last processEvents(), so that no new notice can arrive between emptying
    // the queue and checking the marks.
    rescanning.join();
    EXPECT_GT(rounds.load(), 0);
    processEvents();
    EXPECT_FALSE(handler->isRecording());
    EXPECT_FALSE(serviceObject()->MediaObject::isRecorded());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(programObject(i)->isRecorded()) << i;

    // The quit: the channel model goes while the recorder still reports.
    stop = false;
    // Back to zero before the second thread starts, as the waits below count its passes alone.
    rounds = 0;
    std::thread quitting(reportTimers);
    // More than 2 passes show that the thread is at work before the model goes. The later wait for
    // more than 5 gives it time to go on reporting with the model empty.
    ASSERT_TRUE(bridgetest::waitFor([&] { return rounds > 2; }));
    services.waitForUpdaterStop();
    services.clearList();
    ASSERT_TRUE(bridgetest::waitFor([&] { return rounds > 5; }));
    stop = true;
    quitting.join();
    // Only after the reporting thread has been joined, because its notices call into the handler.
    // The events still queued are run last, with both the handler and the model's objects gone.
    handler.reset();
    processEvents();
}

} // namespace
