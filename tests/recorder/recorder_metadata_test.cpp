// Attributes of timers, recordings and recorded feeds read through the
// middleware (velk_attribute_get_*), and the listings behind the interface.
#include "RecorderFixture.h"

#include "recorder_db.h"
#include "recorder_metadata.h"

namespace {

// Plants rows straight into the recorder's database and checks what the middleware gives back for
// them, so no capture has to run to get a finished recording. The handle returned by plant() is
// turned into a timer object or a recording object, and the two read different rows: the timer
// sees the schedule, the recording sees its event and extra info. The last test instead adds
// timers through the interface, because it needs a running capture. The recorder has to be started
// before anything is planted or read.
class RecorderMetadata : public RecorderTest {
protected:
    // A finished recording with its rows, as a capture leaves it.
    uint32_t plant(const std::vector<recorder_db::EventRow>& events, bool withFeeds, const std::string& name = "Filme",
                   unsigned isTimer = 0, unsigned isRecording = 1)
    {
        // The handle is drawn first because the extra info, event and feed rows are all stored
        // under it. EXPECT is used throughout since ASSERT cannot return from a function with a
        // result, so a failed insert is reported but the remaining ones still run.
        recorder_db::RecordingRow row;
        EXPECT_EQ(recorder_db::newHandle(database(), &row.handle), RUDA_OK);
        row.protocol = 7;
        row.charEncoding = "ISO 8859-15";
        row.serviceName = "Canal Um";
        row.alarm = 45;
        row.start = 1767268800;
        row.end = 1767272400;
        row.name = name;
        row.filename = "f/f.ts";
        row.isTimer = isTimer;
        row.isRecording = isRecording;
        EXPECT_EQ(recorder_db::insertRecording(database(), row), RUDA_OK);
        recorder_db::ExtraInfoRow extra;
        // Ten seconds inside the scheduled span at both ends (1767268800 + 10, 1767272400 - 10),
        // so a test can tell from the value which row a time was read from.
        extra.start = 1767268810;
        extra.end = 1767272390;
        extra.isFree = 0;
        extra.isProtected = 1;
        extra.parentalRating = "16";
        extra.channelNumber = 7;
        EXPECT_EQ(recorder_db::insertExtraInfo(database(), row.handle, extra), RUDA_OK);
        for (const recorder_db::EventRow& event : events)
            EXPECT_EQ(recorder_db::insertEvent(database(), row.handle, event), RUDA_OK);
        // Without this step the recording has no feed rows at all, the case where the feed list
        // has to come from the recording itself.
        if (withFeeds) {
            EXPECT_EQ(recorder_db::addFeeds(database(), row.handle,
                                            {{0, 1, 0x111, "eng"}, {0, 2, 0x112, "por"}, {0, 3, 0x114, "spa"}}),
                      RUDA_OK);
        }
        return row.handle;
    }

    // Gives an empty vector when the call fails, so callers assert the size before they index the
    // result.
    std::vector<velk_esg_object> feedsOf(uint32_t handle)
    {
        velk_esg_object recording = recordingObject(handle);
        velk_esg_object* feeds = nullptr;
        int count = 0;
        std::vector<velk_esg_object> out;
        if (velk_esg_object_feeds_get(&recording, &feeds, &count) == VELK_OK)
            out.assign(feeds, feeds + count);
        // The array belongs to the caller and is released only after its objects were copied out.
        ruda_mem_free(feeds);
        return out;
    }
};

TEST_F(RecorderMetadata, AttributesOfAFinishedRecording)
{
    startRecorder(false);
    // The literal is split after \xAD because a hex escape takes in every hex digit that follows,
    // and the "c" of "cias" is one. The bytes C3 AD are one UTF-8 letter.
    uint32_t handle = plant({{"por", "Jornal", "Not\xC3\xAD" "cias do dia"}}, true);
    velk_esg_object timer = timerObject(handle);
    velk_esg_object recording = recordingObject(handle);
    struct Text {
        velk_esg_object object;
        int attribute;
        std::string value;
    };
    // The same handle gives two names: "Filme" from the recording row for the timer, "Jornal" from
    // the event for the recording. The timer's description also comes from the event, as plant()
    // puts none in the recording row. The URI is the stored relative file name joined to the
    // recordings path.
    const Text texts[] = {
        {timer, VELK_ATTRIBUTE_START_TIME_STRING, "2026-01-01T12:00:00"},
        {timer, VELK_ATTRIBUTE_END_TIME_STRING, "2026-01-01T13:00:00"},
        {timer, VELK_ATTRIBUTE_NAME, "Filme"},
        {timer, VELK_ATTRIBUTE_SERVICE_NAME, "Canal Um"},
        {timer, VELK_ATTRIBUTE_DESCRIPTION, "Not\xC3\xAD" "cias do dia"},
        {timer, VELK_ATTRIBUTE_URI, m_recordings + "/f/f.ts"},
        {timer, VELK_ATTRIBUTE_CHAR_ENCODING, "ISO 8859-15"},
        {recording, VELK_ATTRIBUTE_START_TIME_STRING, "2026-01-01T12:00:10"},
        {recording, VELK_ATTRIBUTE_END_TIME_STRING, "2026-01-01T12:59:50"},
        {recording, VELK_ATTRIBUTE_NAME, "Jornal"},
        {recording, 28, "Not\xC3\xAD" "cias do dia"},
        {recording, VELK_ATTRIBUTE_SERVICE_NAME, "Canal Um"},
        {recording, VELK_ATTRIBUTE_PARENTAL_RATING, "16"},
        {recording, VELK_ATTRIBUTE_URI, m_recordings + "/f/f.ts"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(text(t.object, t.attribute), t.value) << "type " << t.object.type << " attribute " << t.attribute;
    struct Number {
        velk_esg_object object;
        int attribute;
        int value;
    };
    const Number numbers[] = {
        {timer, VELK_ATTRIBUTE_START_TIME, 1767268800},
        {timer, VELK_ATTRIBUTE_END_TIME, 1767272400},
        {timer, VELK_ATTRIBUTE_PROTOCOL, 7},
        {timer, VELK_ATTRIBUTE_ALARM_TIME, 45},
        {timer, VELK_ATTRIBUTE_IS_ACTIVE, 0},
        {recording, VELK_ATTRIBUTE_START_TIME, 1767268810},
        {recording, VELK_ATTRIBUTE_END_TIME, 1767272390},
        {recording, VELK_ATTRIBUTE_IS_FREE, 0},
        {recording, VELK_ATTRIBUTE_IS_PROTECTED, 1},
        {recording, VELK_ATTRIBUTE_CHANNEL_NUMBER, 7},
    };
    for (const Number& n : numbers)
        EXPECT_EQ(number(n.object, n.attribute), n.value) << "type " << n.object.type << " attribute " << n.attribute;

    // What is not stored or not served is no value.
    int value = 0;
    // No rows were planted under this handle.
    velk_esg_object unknown = recordingObject(handle + 100);
    EXPECT_NE(velk_attribute_get_int(&unknown, VELK_ATTRIBUTE_START_TIME, &value), VELK_OK);
    EXPECT_EQ(velk_attribute_get_int(&recording, VELK_ATTRIBUTE_LOGO, &value), VELK_ERROR_NOT_FOUND);

    std::vector<velk_esg_object> feeds = feedsOf(handle);
    // Stops the test here on a wrong count, as the loop indexes two arrays of three and feeds[1]
    // is read after it.
    ASSERT_EQ(feeds.size(), 3u);
    // In the order planted: the second field of the rows, 1, 2 and 3, comes back as video, audio
    // and subtitle.
    const int types[] = {VELK_FEED_RECORDED_VIDEO, VELK_FEED_RECORDED_AUDIO, VELK_FEED_RECORDED_SUBTITLE};
    const int pids[] = {0x111, 0x112, 0x114};
    for (size_t i = 0; i < feeds.size(); ++i) {
        EXPECT_EQ(number(feeds[i], VELK_ATTRIBUTE_FEED_TYPE), types[i]);
        EXPECT_EQ(number(feeds[i], VELK_ATTRIBUTE_STREAM_ID), pids[i]);
        // Feeds start with the actual recording (12:00:10), not with the schedule (12:00:00).
        EXPECT_EQ(number(feeds[i], VELK_ATTRIBUTE_START_TIME), 1767268810);
        EXPECT_EQ(text(feeds[i], VELK_ATTRIBUTE_URI), m_recordings + "/f/f.ts");
    }
    EXPECT_EQ(text(feeds[1], VELK_ATTRIBUTE_LANGUAGE), "por");
}

TEST_F(RecorderMetadata, RecordingWithoutFeedRowsPlaysFromItsFile)
{
    startRecorder(false);
    uint32_t handle = plant({{"por", "Jornal", "x"}}, false);
    std::vector<velk_esg_object> feeds = feedsOf(handle);
    ASSERT_EQ(feeds.size(), 1u);
    // The single feed made up for the missing rows carries the recording's own handle as its id
    // and counts as video.
    EXPECT_EQ(feeds[0].id, handle);
    EXPECT_EQ(number(feeds[0], VELK_ATTRIBUTE_FEED_TYPE), VELK_FEED_RECORDED_VIDEO);
    EXPECT_EQ(text(feeds[0], VELK_ATTRIBUTE_URI), m_recordings + "/f/f.ts");
}

TEST_F(RecorderMetadata, NameAndDescriptionFollowTheGuideLanguage)
{
    startRecorder(false);
    // The English event is planted first, and it is the one expected whenever the guide language
    // matches neither row.
    uint32_t handle = plant({{"eng", "News", "Today"}, {"por", "Jornal", "Hoje"}}, false);
    velk_esg_object recording = recordingObject(handle);
    struct Case {
        const char* language; // null: unset
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {"por", "Jornal", "Hoje"},
        {"portuguese", "Jornal", "Hoje"}, // three characters decide
        {"deu", "News", "Today"},
        {"", "News", "Today"},
        {nullptr, "News", "Today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(unset)");
        // Set while the recorder runs and read through the same object, so the language must be
        // looked up at each read rather than kept from the start.
        ruda_manager_set_property(VELK_PROPERTY_ESG_LANGUAGE, c.language);
        EXPECT_EQ(text(recording, VELK_ATTRIBUTE_NAME), c.name);
        EXPECT_EQ(text(recording, VELK_ATTRIBUTE_DESCRIPTION), c.description);
    }
    // The recording row still holds the name "Filme", but a recording object does not fall back to
    // it: without an event there is no name, and the output pointer stays null.
    uint32_t eventless = plant({}, false);
    char* value = nullptr;
    velk_esg_object without = recordingObject(eventless);
    EXPECT_NE(velk_attribute_get_str(&without, VELK_ATTRIBUTE_NAME, &value), VELK_OK);
    EXPECT_EQ(value, nullptr);
}

TEST_F(RecorderMetadata, ActiveTimersAndTheGrowingTimeshift)
{
    startRecorder();
    uint32_t waiting = 0;
    // Starts in an hour, so it is stored but not yet active.
    ASSERT_EQ(addTimer(kCanalUm, currentTime() + 3600, currentTime() + 7200, "Depois", &waiting), VELK_OK);
    EXPECT_EQ(number(timerObject(waiting), VELK_ATTRIBUTE_IS_ACTIVE), 0);

    velk_esg_object service = m_provider.service(kCanalUm);
    velk_esg_object* object = nullptr;
    ASSERT_EQ(velk_recorder_add_timer(m_handle, 7, &service, VELK_TIMER_TIMESHIFT, 0, 0, 0, "", &object), VELK_OK);
    // Copied before the release, since the checks below go on using the object.
    velk_esg_object timeshift = *object;
    ruda_mem_free(object);
    EXPECT_EQ(number(timerObject(timeshift.id), VELK_ATTRIBUTE_IS_ACTIVE), 1);
    // The clock is real and may tick between reads: bracket the value.
    auto expectEndsNow = [&](const char* why) {
        // With 1000 read before and 1001 after, an end of 1000 or 1001 passes, so a tick between
        // the reads cannot fail the test.
        const int before = currentTime();
        const int end = number(timeshift, VELK_ATTRIBUTE_END_TIME);
        const int after = currentTime();
        EXPECT_GE(end, before) << why;
        EXPECT_LE(end, after) << why;
    };
    expectEndsNow("it ends now");
    // The second check shows that the end is worked out at each read, not fixed when the capture
    // began.
    advance(100);
    expectEndsNow("it grows until removed");

    // Running captures are recordings; once no finished recording is left,
    // the list falls back to ended timers (the ended time-shift recording).
    velk_esg_object* list = nullptr;
    int count = 0;
    // One timer is waiting and one is running here, and neither counts as a recording.
    EXPECT_EQ(velk_recorder_list_recordings(m_handle, &list, &count), VELK_ERROR_NO_ITEMS);
    EXPECT_EQ(velk_recorder_remove_timer(m_handle, &timeshift), VELK_OK);
    ASSERT_EQ(velk_recorder_list_recordings(m_handle, &list, &count), VELK_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].id, timeshift.id);
    ruda_mem_free(list);
    // A finished recording takes the ended time-shift's place in the list: the count stays 1, but
    // the id changes.
    uint32_t finished = plant({}, false);
    ASSERT_EQ(velk_recorder_list_recordings(m_handle, &list, &count), VELK_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].id, finished);
    ruda_mem_free(list);
    // Planted without events, yet the call succeeds; only the handle that has no recording is
    // refused.
    EXPECT_EQ(ruda_recorder_recording_program_event_id_get(database(), finished), RUDA_OK);
    EXPECT_NE(ruda_recorder_recording_program_event_id_get(database(), 9999), RUDA_OK);
}

}
