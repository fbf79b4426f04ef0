// The velk_recorder_* calls: arguments and states answered before any
// request, and the answers the recorder task's replies turn into.
#include "RecorderFixture.h"

#include "recorder_db.h"

namespace {

using RecorderApi = RecorderTest;

// Nearly every call runs against one handle that is created but not yet active, and the handle is
// activated only near the end of the table. The refusals therefore come from the arguments or the
// state, not from a missing recorder.
TEST_F(RecorderApi, ArgumentsAndStatesAreAnsweredBeforeAnyRequest)
{
    // False leaves the handle created without activating it, which the "while created" rows and
    // the later "activate" row depend on.
    startRecorder(false);
    velk_recorder_handle* kept = m_handle;
    EXPECT_EQ(velk_recorder_create(&m_handle), VELK_OK) << "a created handle is kept";
    EXPECT_EQ(m_handle, kept);
    EXPECT_EQ(velk_recorder_create(nullptr), VELK_ERROR_INVALID_ARGUMENT);

    velk_esg_object service = m_provider.service(kCanalUm);
    // Same type and id as the service above but a null owner, so the owner alone decides that the
    // add is refused.
    velk_esg_object orphan{VELK_OBJECT_SERVICE, kCanalUm, nullptr};
    velk_esg_object timer = timerObject(1);
    velk_esg_object* out = nullptr;
    int count = 0;
    velk_esg_interface guide{};
    // Only a non-null pointer is wanted here. It points at a service object, not a database, so a
    // call given this provider has to answer before it uses the pointer.
    ruda_db_t* database = reinterpret_cast<ruda_db_t*>(&service);
    velk_provider unmounted{7, 1, 16, 0, nullptr};
    velk_provider_data noGuide{{VELK_OWNER_PROVIDER, nullptr, database}, 1, 16};
    velk_provider_data noData{{VELK_OWNER_PROVIDER, &guide, nullptr}, 1, 16};
    velk_provider withoutGuide{7, 1, 16, 0, &noGuide};
    velk_provider withoutData{7, 1, 16, 0, &noData};
    velk_recorder_handle noRecorder{VELK_RECORDER_STATE_ACTIVE, nullptr};
    // Shares the real recorder but claims state 0. Closing it must answer VELK_OK and leave that
    // recorder alone, because the rows after it go on using m_handle.
    velk_recorder_handle none{VELK_RECORDER_STATE_NONE, m_handle->recorder};

    struct Case {
        const char* call;
        int answer;
        int expected;
    };
    // The calls run while this list is built, and a braced list is evaluated from first to last,
    // so the order of the rows is the order of the calls. Rows above "activate" see a created
    // handle, rows below it an active one; moving a row across that point changes its answer.
    // "activate again" passes the provider without a guide and still gets VELK_OK, so an active
    // handle answers before the provider is looked at.
    const Case cases[] = {
        {"close without handle", velk_recorder_close(nullptr), VELK_ERROR_INVALID_ARGUMENT},
        {"close without recorder", velk_recorder_close(&noRecorder), VELK_ERROR_INVALID_ARGUMENT},
        {"close in state 0", velk_recorder_close(&none), VELK_OK},
        {"activate without provider", velk_recorder_activate(m_handle, nullptr), VELK_ERROR_INVALID_ARGUMENT},
        {"activate unmounted", velk_recorder_activate(m_handle, &unmounted), VELK_ERROR_INVALID_ARGUMENT},
        {"activate in state 0", velk_recorder_activate(&none, m_provider.record()), VELK_ERROR},
        {"activate without guide", velk_recorder_activate(m_handle, &withoutGuide), VELK_ERROR_PROVIDER_GUIDE_MISSING},
        {"activate without data", velk_recorder_activate(m_handle, &withoutData), VELK_ERROR_PROVIDER_DATA_MISSING},
        {"deactivate while created", velk_recorder_deactivate(m_handle, m_provider.record()), VELK_ERROR},
        {"add while created", addTimer(kCanalUm, currentTime() + 60, currentTime() + 600, "x"), VELK_ERROR},
        {"modify while created", velk_recorder_modify_timer(m_handle, &timer, 1, 2, 0, "x"), VELK_ERROR},
        {"remove while created", velk_recorder_remove_timer(m_handle, &timer), VELK_ERROR},
        {"pause while created", velk_recorder_pause_timer(m_handle, &timer), VELK_ERROR},
        {"resume while created", velk_recorder_resume_timer(m_handle, &timer), VELK_ERROR},
        {"remove timer without timer", velk_recorder_remove_timer(m_handle, nullptr), VELK_ERROR_INVALID_ARGUMENT},
        {"conflicts while created",
         velk_recorder_check_conflicts(m_handle, 7, &service, 0, 10, &out, &count), VELK_ERROR},
        {"consistency while created", velk_recorder_check_recordings_consistency(m_handle), VELK_ERROR},
        {"remove a recording while created", velk_recorder_remove_recording(m_handle, &timer), VELK_OK},
        {"timers of an empty database", velk_recorder_list_timers(m_handle, &out, &count), VELK_ERROR_NO_ITEMS},
        {"recordings of an empty database", velk_recorder_list_recordings(m_handle, &out, &count), VELK_ERROR_NO_ITEMS},
        {"list in state 0", velk_recorder_list_timers(&none, &out, &count), VELK_ERROR},
        {"activate", velk_recorder_activate(m_handle, m_provider.record()), VELK_OK},
        {"activate again", velk_recorder_activate(m_handle, &withoutGuide), VELK_OK},
        {"add without service", velk_recorder_add_timer(m_handle, 7, nullptr, 0, 1, 2, 0, "x", &out),
         VELK_ERROR_INVALID_ARGUMENT},
        {"add with an ownerless service", velk_recorder_add_timer(m_handle, 7, &orphan, 0, 1, 2, 0, "x", &out),
         VELK_ERROR_INVALID_ARGUMENT},
        {"program timer", velk_recorder_add_program_timer(), VELK_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.call;
    // Both started as 0 and null and were handed to the list, conflict and add calls, so no
    // refusal or empty answer left a count or an object behind.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_handle->state, VELK_RECORDER_STATE_ACTIVE);
    EXPECT_EQ(velk_recorder_list_timers(m_handle, &out, &count), VELK_ERROR_NO_ITEMS) << "the refused add left no row";
}

TEST_F(RecorderApi, TimersAreAddedListedChangedAndRemoved)
{
    startRecorder();
    int now = currentTime();
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(addTimer(kCanalUm, now + 3600, now + 7200, "Novela", &first), VELK_OK);
    // Added second but starting earlier, 600 seconds from now against 3600. The list below still
    // has the first timer at index 0, so its order does not follow the start times.
    ASSERT_EQ(addTimer(kCanalDois, now + 600, now + 1200, "Filme", &second), VELK_OK);
    EXPECT_NE(first, second);

    velk_esg_object* timers = nullptr;
    int count = 0;
    ASSERT_EQ(velk_recorder_list_timers(m_handle, &timers, &count), VELK_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(timers[0].type, VELK_OBJECT_TIMER);
    EXPECT_EQ(timers[0].id, first);
    EXPECT_EQ(timers[1].id, second);
    EXPECT_EQ(timers[0].owner, m_handle->recorder);
    // Copied out before the array is freed. The caller owns the array and releases it with one
    // call; the copy stays usable because its owner is the recorder, not the array.
    velk_esg_object timer = timers[0];
    ruda_mem_free(timers);
    EXPECT_EQ(text(timer, VELK_ATTRIBUTE_NAME), "Novela");
    EXPECT_EQ(text(timer, VELK_ATTRIBUTE_SERVICE_NAME), "Canal Um");
    EXPECT_EQ(number(timer, VELK_ATTRIBUTE_ALARM_TIME), 30);

    // The object holds just a type, an id and an owner, so the new times and name read back
    // through the same copy must come from the recorder's stored row.
    EXPECT_EQ(velk_recorder_modify_timer(m_handle, &timer, now + 4000, now + 8000, 60, "Novela das Oito"), VELK_OK);
    EXPECT_EQ(number(timer, VELK_ATTRIBUTE_START_TIME), now + 4000);
    EXPECT_EQ(number(timer, VELK_ATTRIBUTE_END_TIME), now + 8000);
    EXPECT_EQ(number(timer, VELK_ATTRIBUTE_ALARM_TIME), 60);
    EXPECT_EQ(text(timer, VELK_ATTRIBUTE_NAME), "Novela das Oito");

    velk_esg_object* recording = nullptr;
    ASSERT_EQ(velk_recorder_get_recording(m_handle, &timer, &recording), VELK_OK);
    EXPECT_EQ(recording->type, VELK_OBJECT_RECORDING);
    // The recording carries the timer's id: one entry seen as two object types.
    EXPECT_EQ(recording->id, first);
    ruda_mem_free(recording);
    velk_esg_object unknown = timerObject(999);
    // The pointer still holds the address freed above, so the null check shows that a failed
    // lookup clears it and leaves the caller nothing to free.
    EXPECT_EQ(velk_recorder_get_recording(m_handle, &unknown, &recording), VELK_ERROR);
    EXPECT_EQ(recording, nullptr);

    EXPECT_EQ(velk_recorder_remove_timer(m_handle, &timer), VELK_OK);
    EXPECT_EQ(velk_recorder_remove_timer(m_handle, &timer), VELK_ERROR) << "no longer a timer";
    EXPECT_EQ(velk_recorder_modify_timer(m_handle, &timer, now + 1, now + 2, 0, "x"), VELK_ERROR);
    EXPECT_EQ(velk_recorder_pause_timer(m_handle, &timer), VELK_ERROR);
    ASSERT_EQ(velk_recorder_list_timers(m_handle, &timers, &count), VELK_OK);
    EXPECT_EQ(count, 1);
    ruda_mem_free(timers);
    EXPECT_EQ(velk_recorder_deactivate(m_handle, m_provider.record()), VELK_OK);
    EXPECT_EQ(m_handle->state, VELK_RECORDER_STATE_CREATED);
}

TEST_F(RecorderApi, TimeshiftStartsAtOnceUnderItsOwnName)
{
    startRecorder();
    velk_esg_object service = m_provider.service(kCanalUm);
    velk_esg_object* object = nullptr;
    int end = currentTime() + 3600;
    // The start of 1000, the alarm of 30 and the name are all overridden for a timeshift: the
    // checks below read back 0, 0 and "timeshift". The object returned is already a recording, not
    // a timer.
    ASSERT_EQ(velk_recorder_add_timer(m_handle, 7, &service, VELK_TIMER_TIMESHIFT, 1000, end, 30, "Canal Um", &object),
              VELK_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, VELK_OBJECT_RECORDING);
    velk_esg_object timer = timerObject(object->id);
    ruda_mem_free(object);
    EXPECT_EQ(text(timer, VELK_ATTRIBUTE_NAME), "timeshift");
    EXPECT_EQ(number(timer, VELK_ATTRIBUTE_START_TIME), 0);
    EXPECT_EQ(number(timer, VELK_ATTRIBUTE_ALARM_TIME), 0);
    // Read before any event is waited for, so the entry has to be active by the time the add
    // returns.
    EXPECT_EQ(number(timer, VELK_ATTRIBUTE_IS_ACTIVE), 1);
    EventLog::Entry activating;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVATING, timer.id, &activating));
    EXPECT_EQ(activating.value, 0);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer.id));
}

TEST_F(RecorderApi, ConflictChecksAnswerTheConflictsOrTheFailure)
{
    startRecorder();
    int start = currentTime() + 3600;
    uint32_t existing = 0;
    ASSERT_EQ(addTimer(kCanalUm, start, start + 3600, "Jornal", &existing), VELK_OK);
    velk_esg_object* timers = nullptr;
    // Starts at -1 so that the 0 expected below proves the call wrote it.
    int count = -1;

    // The window lies wholly inside the existing timer's, yet sharing the multiplex means no
    // conflict.
    velk_esg_object sameMultiplex = m_provider.service(kCanalDois);
    EXPECT_EQ(velk_recorder_check_conflicts(m_handle, 7, &sameMultiplex, start, start + 600, &timers, &count),
              VELK_ERROR_NO_ITEMS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(timers, nullptr);

    velk_esg_object otherMultiplex = m_provider.service(kTvSul);
    // The existing timer covers start to start + 3600 and this window start + 600 to start + 4000.
    // They overlap for 3000 seconds on different multiplexes, which gives the one conflict.
    ASSERT_EQ(velk_recorder_check_conflicts(m_handle, 7, &otherMultiplex, start + 600, start + 4000, &timers, &count),
              VELK_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(timers[0].type, VELK_OBJECT_TIMER);
    EXPECT_EQ(timers[0].id, existing);
    EXPECT_EQ(timers[0].owner, m_handle->recorder);
    ruda_mem_free(timers);

    // A service the provider does not have: the check fails, which is no
    // "no conflict".
    velk_esg_object unknown = m_provider.service(77);
    EXPECT_EQ(velk_recorder_check_conflicts(m_handle, 7, &unknown, start, start + 600, &timers, &count), VELK_ERROR);
    // The count was 1 from the check before, so a failing check resets it too.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(addTimer(77, start, start + 600, "x"), VELK_ERROR);
}

// The recorder record is gone after a close, whatever the answer, so the
// handle goes with it (leak and use-after-free checks run on every test).
TEST_F(RecorderApi, CloseThatCannotStopACaptureCleanlyStillFreesTheHandle)
{
    startRecorder();
    uint32_t timer = 0;
    // A start five seconds in the past makes the capture begin at once. The wait for ACTIVE below
    // is needed so that the close finds a running capture to stop.
    ASSERT_EQ(addTimer(kCanalUm, currentTime() - 5, currentTime() + 600, "Ao vivo", &timer), VELK_OK);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    m_provider.failClose(true);
    EXPECT_EQ(velk_recorder_close(m_handle), VELK_ERROR);
    // The close has freed the handle in spite of its error, so the old pointer must not be used or
    // closed again.
    m_handle = nullptr;
    EventLog::Entry error;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_ERROR, timer, &error));
    EXPECT_EQ(error.value, VELK_RECORDER_ERROR_FEEDS_NOT_CLOSED);
    // Even with the feeds not closed, no video callback may stay attached to the source, as it
    // would outlive the recorder.
    EXPECT_EQ(m_source->attachedCallbacks(kVideo), 0);

    // A new engine starts on the same database and finds the capture to go on.
    m_provider.failClose(false);
    // Cleared before the restart: the ACTIVE event of the first run has the same timer id and
    // would satisfy the last wait by itself.
    m_events->clear();
    startRecorder();
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
}

TEST_F(RecorderApi, DatabaseThatLacksATableGetsItAtTheStart)
{
    ruda_db_t* db = nullptr;
    ASSERT_EQ(ruda_db_open(m_data.file("recorder.dat").c_str(), &db, 1), RUDA_OK);
    // Runs just the first schema statement, so the file exists but is incomplete. It is closed
    // again before the recorder opens it.
    ASSERT_EQ(ruda_db_execute(db, recorder_schema[0], nullptr), RUDA_OK);
    ruda_db_close(db);
    startRecorder();
    uint32_t timer = 0;
    ASSERT_EQ(addTimer(kCanalUm, currentTime() - 1, currentTime() + 600, "Completo", &timer), VELK_OK);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
    // The feed rows and the extra info are read straight from the database once the capture is
    // active, which shows that the tables added at the start are really written to.
    std::vector<recorder_db::FeedRow> feeds;
    ASSERT_EQ(recorder_db::readFeeds(database(), timer, &feeds), RUDA_OK);
    EXPECT_EQ(feeds.size(), 3u);
    EXPECT_TRUE(recorder_db::hasExtraInfo(database(), timer));
}

}
