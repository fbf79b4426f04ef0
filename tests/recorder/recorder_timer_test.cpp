// Recording timers: the conflict rule against the free frontends, timeouts
// at the alarm, start and end, changes and removals, and what activation
// makes of the rows it finds.
#include "RecorderFixture.h"

#include "recorder_db.h"

namespace {

// The helpers here deal with work done on other tasks: a test changes the clock or the receivers,
// then has to wait until the manager and the recorder have caught up before it checks anything.
class RecorderTimers : public RecorderTest {
protected:
    // Brings the manager's receiver count to n, as presence reports would.
    void setReceivers(int n)
    {
        // Going up, the missing receivers are reported in one call. Going down, each is reported
        // absent on its own, and the loop waits up to a second (500 rounds of 2 ms) for the count
        // to move before the next report. From 2 to 0 that takes two messages.
        int present = 0;
        ruda_manager_get_frontend_count(&present);
        if (present < n) {
            reportReceivers(n - present);
            present = n;
        }
        for (; present > n; --present) {
            auto* report = static_cast<velk_msg_receiver_present*>(
                ruda_msg_alloc(VELK_MSG_STATISTICS_RECEIVER_PRESENT_EVENT, sizeof(velk_msg_receiver_present)));
            report->present = 0;
            ASSERT_EQ(ruda_msg_post(VELK_TASK_MANAGER, &report->header), RUDA_OK);
            int now = present;
            for (int i = 0; i < 500 && now == present; ++i) {
                ruda_time_sleep(2);
                ruda_manager_get_frontend_count(&now);
            }
        }
        // The manager's own count changes first; its clients, the recorder among them, hear of it
        // through events, so those have to be delivered too.
        ruda_manager_wait_client_events(2000);
    }

    // Waits until every message queued for the task before it was handled.
    void roundTrip()
    {
        // The call returns only after the recorder's task has answered it, and the task takes its
        // messages in order. The id is one no timer here has, so the request changes nothing and
        // its answer is ignored.
        velk_esg_object nobody = timerObject(0xFFFFFF);
        velk_recorder_pause_timer(m_handle, &nobody);
    }

    // True when no event of that id arrived for the timer in a moment.
    bool stillNo(int id, uint32_t timer)
    {
        // The three waits follow the path of an event: time for a timeout to fire, then for the
        // recorder to handle it, then for the event to reach the log. The whole log is searched,
        // so an event from before the call also gives false.
        ruda_time_sleep(300);
        roundTrip();
        ruda_manager_wait_client_events(2000);
        for (int seen : m_events->idsFor(timer)) {
            if (seen == id)
                return false;
        }
        return true;
    }
};

// Each case sets the frontend count, adds the existing timers, asks for the conflicts of a new one
// and then tries to add it. The question and the attempt must agree.
TEST_F(RecorderTimers, ConflictsDependOnTheFreeFrontendsAndTheMultiplexes)
{
    startRecorder();
    // A day ahead, so that no alarm or start falls due while the cases run.
    const int base = currentTime() + 24 * 3600; // "20:00", tomorrow
    const int minute = 60;
    struct Case {
        const char* what;
        int frontends;
        // A start of 0 means minutes 0 to 60 after base; the new timer's from and to count from
        // the same base and may be negative.
        std::vector<std::pair<uint32_t, int>> existing; // service, multiplex's first minute (all one hour)
        uint32_t service;
        int from, to; // minutes
        int answer;
        size_t conflicts;
    };
    // What counts is the number of different multiplexes in the overlap, the new one included,
    // against the frontends. Two timers on one multiplex plus a new one on another need two
    // frontends, not three. The end is exclusive: against 0 to 60, a start at 60 is free and one
    // at 59 conflicts.
    const Case cases[] = {
        {"one frontend, other multiplex, overlapping", 1, {{kCanalUm, 0}}, kTvSul, 30, 90, VELK_ERROR_CONFLICTING_TIMER, 1},
        {"one frontend, same multiplex", 1, {{kCanalUm, 0}}, kCanalDois, 30, 90, VELK_OK, 0},
        {"two frontends, other multiplex", 2, {{kCanalUm, 0}}, kTvSul, 30, 90, VELK_OK, 0},
        {"right after", 1, {{kCanalUm, 0}}, kTvSul, 60, 120, VELK_OK, 0},
        {"starts in the last minute", 1, {{kCanalUm, 0}}, kTvSul, 59, 120, VELK_ERROR_CONFLICTING_TIMER, 1},
        {"ends inside", 1, {{kCanalUm, 0}}, kTvSul, -60, 30, VELK_ERROR_CONFLICTING_TIMER, 1},
        {"ends at its start", 1, {{kCanalUm, 0}}, kTvSul, -60, 0, VELK_OK, 0},
        {"covers it", 1, {{kCanalUm, 0}}, kTvSul, -10, 70, VELK_ERROR_CONFLICTING_TIMER, 1},
        {"no frontend yet", 0, {{kCanalUm, 0}}, kTvSul, 30, 90, VELK_ERROR_CONFLICTING_TIMER, 1},
        {"two frontends, two other multiplexes", 2, {{kCanalUm, 0}, {kTvSul, 0}}, kRedeNorte, 30, 90,
         VELK_ERROR_CONFLICTING_TIMER, 2},
        {"two frontends, two timers on one other multiplex", 2, {{kCanalUm, 0}, {kCanalDois, 0}}, kTvSul, 30, 90,
         VELK_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setReceivers(c.frontends);
        std::vector<uint32_t> existing;
        for (const auto& [service, from] : c.existing) {
            uint32_t handle = 0;
            // Existing timers have to be accepted in every case, even with no frontend: a timer
            // that overlaps no other is not refused for want of one.
            ASSERT_EQ(addTimer(service, base + from * minute, base + (from + 60) * minute, "antes", &handle), VELK_OK);
            existing.push_back(handle);
        }
        velk_esg_object service = m_provider.service(c.service);
        velk_esg_object* timers = nullptr;
        int count = 0;
        int checked = velk_recorder_check_conflicts(m_handle, 7, &service, base + c.from * minute,
                                                    base + c.to * minute, &timers, &count);
        EXPECT_EQ(static_cast<size_t>(count), c.conflicts);
        // The check succeeds when it finds conflicts and answers VELK_ERROR_NO_ITEMS when there
        // are none, so VELK_OK here means the opposite of what it means from addTimer.
        EXPECT_EQ(checked, c.conflicts ? VELK_OK : VELK_ERROR_NO_ITEMS);
        // The conflicting timers are expected in the order they were added.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(timers[i].id, existing[static_cast<size_t>(i)]);
        ruda_mem_free(timers);

        uint32_t added = 0;
        EXPECT_EQ(addTimer(c.service, base + c.from * minute, base + c.to * minute, "novo", &added), c.answer);
        // An accepted timer joins the list so that it is removed below; left behind, it would
        // overlap the next case's timers, which use the same hours.
        if (c.answer == VELK_OK)
            existing.push_back(added);
        for (uint32_t handle : existing) {
            velk_esg_object timer = timerObject(handle);
            EXPECT_EQ(velk_recorder_remove_timer(m_handle, &timer), VELK_OK);
        }
    }
}

// The receiver may be reported before the recorder registers for the
// reports: the recorder asks for the count when it starts.
TEST_F(RecorderTimers, ReceiversReportedBeforeTheRecorderStartsAreCounted)
{
    // The order is the point of the test: both reports are made before startRecorder.
    reportReceivers(2);
    startRecorder();
    int base = currentTime() + 3600;
    ASSERT_EQ(addTimer(kCanalUm, base, base + 3600, "um"), VELK_OK);
    // From 600 to 3600 seconds after base all three would overlap, on three multiplexes. The
    // second fits in two frontends, the third does not.
    EXPECT_EQ(addTimer(kTvSul, base + 600, base + 4200, "dois"), VELK_OK) << "two frontends take two multiplexes";
    EXPECT_EQ(addTimer(kRedeNorte, base + 600, base + 4200, "tres"), VELK_ERROR_CONFLICTING_TIMER);
}

TEST_F(RecorderTimers, AlarmStartAndEndFollowTheClock)
{
    startRecorder();
    int now = currentTime();
    uint32_t timer = 0;
    // The alarm is 30 seconds before the start, so the timer passes three points: the alarm at now
    // + 90, the start at now + 120 and the end at now + 600. The advances add up to 95, 125 and
    // 605, each just past one of them.
    ASSERT_EQ(addTimer(kCanalUm, now + 120, now + 600, "Jornal", &timer, 30), VELK_OK);
    EXPECT_EQ(number(timerObject(timer), VELK_ATTRIBUTE_IS_ACTIVE), 0);
    EXPECT_TRUE(stillNo(VELK_EVENT_RECORDER_TIMER_ACTIVATING, timer));

    advance(95); // past the alarm, before the start
    EventLog::Entry activating;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVATING, timer, &activating));
    EXPECT_EQ(activating.value, 30);
    // No handles, because no running capture stands in the way of this timer.
    EXPECT_TRUE(activating.handles.empty());
    EXPECT_TRUE(stillNo(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));

    advance(30);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    EXPECT_EQ(number(timerObject(timer), VELK_ATTRIBUTE_IS_ACTIVE), 1);
    advance(480);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, timer));
    EXPECT_EQ(m_events->idsFor(timer), (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING,
                                                        VELK_EVENT_RECORDER_TIMER_ACTIVE,
                                                        VELK_EVENT_RECORDER_TIMER_DEACTIVE}));

    velk_esg_object* objects = nullptr;
    int count = 0;
    // The end turns the timer into a recording: the list of timers is empty, and the recording
    // keeps the timer's id.
    EXPECT_EQ(velk_recorder_list_timers(m_handle, &objects, &count), VELK_ERROR_NO_ITEMS);
    ASSERT_EQ(velk_recorder_list_recordings(m_handle, &objects, &count), VELK_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0].id, timer);
    EXPECT_EQ(objects[0].type, VELK_OBJECT_RECORDING);
    ruda_mem_free(objects);
}

TEST_F(RecorderTimers, AStartAlreadyPastCapturesAtOnce)
{
    startRecorder();
    uint32_t timer = 0;
    ASSERT_EQ(addTimer(kCanalUm, currentTime() - 10, currentTime() + 600, "Ao vivo", &timer), VELK_OK);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    // ACTIVATING still comes before ACTIVE, even though the start was ten seconds ago and there is
    // no alarm to wait for.
    EXPECT_EQ(m_events->idsFor(timer),
              (std::vector<int>{VELK_EVENT_RECORDER_TIMER_ACTIVATING, VELK_EVENT_RECORDER_TIMER_ACTIVE}));
    EXPECT_EQ(m_events->entries().front().value, 0) << "no alarm for a start at once";
}

TEST_F(RecorderTimers, ARunningCaptureOnAnotherMultiplexBlocksTheActivation)
{
    startRecorder();
    setReceivers(1);
    uint32_t running = 0;
    ASSERT_EQ(addTimer(kTvSul, currentTime() - 10, currentTime() + 3600, "Longo", &running), VELK_OK);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, running));
    // A second frontend came after the first timer was set.
    setReceivers(2);
    // With two frontends the new timer is accepted beside the running capture. Taking one away
    // afterwards leaves a conflict that only the alarm can discover.
    uint32_t next = 0;
    ASSERT_EQ(addTimer(kCanalUm, currentTime() + 120, currentTime() + 600, "Depois", &next), VELK_OK);
    setReceivers(1);
    // The alarm is at now + 90 and the start at now + 120, so 100 seconds lands between them: the
    // event must already name the capture that blocks the start.
    advance(100);
    EventLog::Entry activating;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVATING, next, &activating));
    EXPECT_EQ(activating.value, 30);
    EXPECT_EQ(activating.handles, std::vector<uint32_t>{running});
}

TEST_F(RecorderTimers, ChangedStartLeavesNoOldTimeoutBehind)
{
    startRecorder();
    int now = currentTime();
    uint32_t timer = 0;
    // The first start is at now + 60 and the changed one at now + 900. Advancing 120 passes the
    // old alarm and start, which must stay silent; 800 more makes 920, past the new start.
    ASSERT_EQ(addTimer(kCanalUm, now + 60, now + 600, "Jornal", &timer), VELK_OK);
    velk_esg_object object = timerObject(timer);
    ASSERT_EQ(velk_recorder_modify_timer(m_handle, &object, now + 900, now + 1800, 30, "Jornal"), VELK_OK);
    EXPECT_EQ(number(object, VELK_ATTRIBUTE_START_TIME), now + 900);
    advance(120);
    EXPECT_TRUE(stillNo(VELK_EVENT_RECORDER_TIMER_ACTIVATING, timer));
    EXPECT_TRUE(stillNo(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    advance(800);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));

    // A running capture changes only its end and name.
    ASSERT_EQ(velk_recorder_modify_timer(m_handle, &object, now + 5000, now + 1000, 30, "Jornal da Noite"), VELK_OK);
    EXPECT_EQ(number(object, VELK_ATTRIBUTE_START_TIME), now + 900);
    EXPECT_EQ(text(object, VELK_ATTRIBUTE_NAME), "Jornal da Noite");
    // The end was moved from now + 1800 to now + 1000. The clock goes from 920 to 1030 seconds, so
    // the event can only come from the new end.
    advance(110);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, timer));
}

TEST_F(RecorderTimers, RemovedWaitingTimerLeavesNoTimeoutAndNoRows)
{
    startRecorder();
    uint32_t timer = 0;
    ASSERT_EQ(addTimer(kCanalUm, currentTime() + 60, currentTime() + 600, "Jornal", &timer), VELK_OK);
    // A waiting timer and its recording share one id, so removing the recording has to take the
    // timer and its timeout along. The clock then passes the start at 60 seconds to show that
    // nothing is left to fire.
    velk_esg_object recording = recordingObject(timer);
    EXPECT_EQ(velk_recorder_remove_recording(m_handle, &recording), VELK_OK);
    advance(120);
    EXPECT_TRUE(stillNo(VELK_EVENT_RECORDER_TIMER_ACTIVATING, timer));
    recorder_db::RecordingRow row;
    EXPECT_EQ(recorder_db::readRecording(database(), timer, &row), RUDA_ERROR_NOT_FOUND);
}

// Activation keeps the timers still ahead, ends those whose end passed (a
// capture that ran stays a recording, a timer that never ran goes), and
// drops the time-shift recording.
TEST_F(RecorderTimers, ActivationLoadsTheTimersItsRowsDescribe)
{
    startRecorder();
    int now = currentTime();
    // One timer for each fate: later is still ahead at the second activation, captured is running
    // when the recorder is deactivated, missed never gets to its start, and timeshift is the
    // time-shift recording.
    uint32_t later = 0, captured = 0, missed = 0, timeshift = 0;
    ASSERT_EQ(addTimer(kCanalUm, now + 7200, now + 9000, "Depois", &later), VELK_OK);
    ASSERT_EQ(addTimer(kCanalUm, now - 10, now + 300, "Capturado", &captured), VELK_OK);
    // The same multiplex as the running capture, so it is accepted without a further frontend.
    ASSERT_EQ(addTimer(kCanalDois, now + 60, now + 300, "Perdido", &missed), VELK_OK);
    velk_esg_object service = m_provider.service(kCanalUm);
    velk_esg_object* object = nullptr;
    ASSERT_EQ(velk_recorder_add_timer(m_handle, 7, &service, VELK_TIMER_TIMESHIFT, 0, now + 3600, 0, "", &object),
              VELK_OK);
    timeshift = object->id;
    ruda_mem_free(object);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, captured));
    ASSERT_EQ(velk_recorder_deactivate(m_handle, m_provider.record()), VELK_OK);
    // Deactivating has to stop the running capture too: nothing may stay attached to its video.
    EXPECT_EQ(m_source->attachedCallbacks(kVideo), 0);

    advance(600); // "captured" and "missed" have ended meanwhile
    m_events->clear();
    ASSERT_EQ(velk_recorder_activate(m_handle, m_provider.record()), VELK_OK);
    // Lets the recorder finish what activation queued before the rows are read.
    roundTrip();
    recorder_db::RecordingRow row;
    ASSERT_EQ(recorder_db::readRecording(database(), later, &row), RUDA_OK);
    EXPECT_EQ(row.isTimer, 1u);
    ASSERT_EQ(recorder_db::readRecording(database(), captured, &row), RUDA_OK);
    // The capture's row stays but is no longer a timer, while the row of a timer that never ran is
    // deleted.
    EXPECT_EQ(row.isTimer, 0u);
    EXPECT_EQ(row.isRecording, 1u);
    EXPECT_EQ(recorder_db::readRecording(database(), missed, &row), RUDA_ERROR_NOT_FOUND);
    EXPECT_EQ(recorder_db::readRecording(database(), timeshift, &row), RUDA_ERROR_NOT_FOUND);
    EXPECT_TRUE(stillNo(VELK_EVENT_RECORDER_TIMER_ACTIVE, later));

    // Another provider record is refused and changes nothing.
    fake::Provider* current = fake::Provider::current();
    // A copy with the same contents at another address: the recorder has to refuse it because it
    // is not the record it was activated with.
    velk_provider other = *current->record();
    EXPECT_EQ(velk_recorder_deactivate(m_handle, &other), VELK_ERROR);
    EXPECT_EQ(m_handle->state, VELK_RECORDER_STATE_ACTIVE);
}

TEST_F(RecorderTimers, TimerOnAnotherMultiplexThatIsDueEndsBeforeANewCapture)
{
    startRecorder();
    setReceivers(2);
    int now = currentTime();
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(addTimer(kTvSul, now - 10, now + 100, "Primeiro", &first), VELK_OK);
    // It starts at the second the first one ends, and both multiplexes have a frontend, so it is
    // accepted.
    ASSERT_EQ(addTimer(kCanalUm, now + 100, now + 700, "Segundo", &second), VELK_OK);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, first));
    // Both timeouts fall due together; whichever comes first, the first
    // capture has ended when the second starts.
    advance(110);
    // Advancing 110 seconds passes the second timer's alarm and the moment at now + 100 where one
    // ends and the other starts, all in one jump. The waits search for each event by timer, so
    // they do not depend on the order in which the events arrived.
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, second));
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, first));
    EXPECT_EQ(m_source->attachedCallbacks(31), 0);
}

}
