// The broadcast recorder over the recording engine: a programme recorded from
// its scheduling to its file, time-shift, refusals and conflicts, and what a
// failing recording tells the listeners.
#include <fstream>

#include "RecorderHarness.h"

namespace {

std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty vector, which the size check in the caller then
    // catches.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BroadcastRecorderTest, ARecordedProgrammeGoesFromSchedulingToFile)
{
    startBroadcastRecorder();
    ServiceImpl* cinco = service(kCinco);
    Program* film = programNamed(cinco, "Filme");
    ASSERT_NE(film, nullptr);

    Scheduling* scheduling = m_recorder->record(film);
    ASSERT_NE(scheduling, nullptr) << m_recorder->getLastError();
    unsigned id = scheduling->getContentId();
    EXPECT_EQ(scheduling->getName(), "Filme");
    EXPECT_EQ(scheduling->getStartTimeT(), film->getStartTimeT());
    EXPECT_EQ(scheduling->getTargetService(), cinco);
    // The targets come as a pointer to a vector of AvContent, so the list is dereferenced to
    // compare its contents and not its address.
    EXPECT_EQ(*scheduling->getTargetPrograms(), std::vector<AvContent*>{film});
    EXPECT_TRUE(film->isScheduledForRecording());
    EXPECT_TRUE(film->hasTag("Recorded"));
    EXPECT_EQ(m_recorder->getSchedulingForProgram(film), scheduling);
    EXPECT_EQ(m_recorder->getScheduled(), std::vector<Scheduling*>{scheduling});
    // The all-playlist and the day of its start.
    std::vector<std::string> lists = holding(m_recorder->getSchedulings(), scheduling);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], "schedulings.playlist.all");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // the rest of the name depends on the day.
    EXPECT_EQ(lists[1].rfind("schedulings.playlist.", 0), 0u);

    // "Filme" starts 120 seconds after the set-up, so 90 seconds on there are 30 left, the lead
    // the "activating" note must carry.
    advance(120 - 30);
    // Notes arrive on their own time after the clock moves, hence the wait; it must be an ASSERT
    // because the next line takes the first element.
    ASSERT_TRUE(m_listener.waitFor("activating", id));
    EXPECT_EQ(m_listener.notes("activating")[0].seconds, 30u);
    advance(30);
    ASSERT_TRUE(m_listener.waitFor("active", id));
    ASSERT_EQ(m_recorder->getRecorded().size(), 1u);
    Recording* recording = m_recorder->getRecorded()[0];
    EXPECT_EQ(scheduling->getTargetRecording(), recording);
    EXPECT_TRUE(recording->isActive());
    EXPECT_TRUE(film->hasTag("IsActiveRecording"));
    EXPECT_FALSE(m_recorder->deleteRecording(recording)) << "a running capture stays";
    std::vector<std::string> recordingLists = holding(m_recorder->getRecordings(), recording);
    ASSERT_EQ(recordingLists.size(), 1u);
    EXPECT_EQ(recordingLists[0], "recordings.playlist.weeks.this");

    // The service's packets, and another service's that must stay out.
    for (uint32_t n = 0; n < 50; ++n) {
        // Fifty packets of picture and fifty of sound belong to the service; the fifty with PID
        // 0x111 belong to another. The file must therefore hold 100 packets.
        m_source->push(kCincoVideo, fake::packet(0x511, n).data());
        m_source->push(kCincoAudio, fake::packet(0x512, n).data());
        m_source->push(kVideo, fake::packet(0x111, n).data());
    }
    // The programme runs from 120 to 720 seconds, so 600 more from its start reach its end. From
    // here on the scheduling may be deleted: only its id is used, while the recording stays valid
    // until it is deleted below.
    advance(600);
    ASSERT_TRUE(m_listener.waitFor("deactive", id));
    EXPECT_EQ(m_listener.kindsFor(id), (std::vector<std::string>{"activating", "active", "deactive"}));
    EXPECT_TRUE(m_recorder->getScheduled().empty());
    EXPECT_FALSE(recording->isActive());
    EXPECT_FALSE(film->isScheduledForRecording());
    for (Playlist* playlist : m_recorder->getSchedulings())
        EXPECT_TRUE(playlist->getClips().empty()) << playlist->getName();

    std::vector<std::filesystem::path> files = streamFiles();
    ASSERT_EQ(files.size(), 1u);
    std::vector<uint8_t> bytes = fileBytes(files[0]);
    ASSERT_EQ(bytes.size(), 100u * 188);
    for (size_t at = 0; at < bytes.size(); at += 188) {
        // The PID is 13 bits: the low five of the second byte, then the whole third byte. For
        // 0x511 these are 0x05 and 0x11, and 0x05 << 8 | 0x11 gives 0x511; the mask drops the
        // three flag bits above.
        int pid = (bytes[at + 1] & 0x1F) << 8 | bytes[at + 2];
        EXPECT_TRUE(pid == 0x511 || pid == 0x512) << pid;
    }
    EXPECT_EQ(recording->getName(), "Filme");
    EXPECT_EQ(recording->getUri(Clip::URI_TYPE_DEFAULT),
              "::bcastrecording::Filme::" + std::to_string(recording->getStartTimeT()) + "::" +
                  std::to_string(recording->getEndTimeT()));

    // The same call was refused while the capture ran; once it has ended, it takes the recording
    // out of the lists and its stream off the disk.
    EXPECT_TRUE(m_recorder->deleteRecording(recording));
    EXPECT_TRUE(m_recorder->getRecorded().empty());
    for (Playlist* playlist : m_recorder->getRecordings())
        EXPECT_TRUE(playlist->getClips().empty()) << playlist->getName();
    EXPECT_TRUE(streamFiles().empty());
}

TEST_F(BroadcastRecorderTest, CancellingASchedulingTellsTheListenersAndFreesTheProgramme)
{
    startBroadcastRecorder();
    ServiceImpl* cinco = service(kCinco);
    Program* later = programNamed(cinco, "Depois");
    Scheduling* scheduling = m_recorder->record(later);
    ASSERT_NE(scheduling, nullptr);
    // The id is taken before the cancel, since the scheduling must not be touched afterwards.
    unsigned id = scheduling->getContentId();
    EXPECT_TRUE(m_recorder->cancelScheduling(scheduling));
    // There is no wait here: the note must already be there when cancelScheduling returns. A
    // scheduling cancelled before its lead time gives "deactive" alone, with no "activating" or
    // "active" before it.
    EXPECT_EQ(m_listener.kindsFor(id), std::vector<std::string>{"deactive"});
    EXPECT_TRUE(m_recorder->getScheduled().empty());
    EXPECT_FALSE(later->isScheduledForRecording());
    EXPECT_FALSE(later->hasTag("Recorded"));
    EXPECT_EQ(m_recorder->getSchedulingForProgram(later), nullptr);
    EXPECT_FALSE(m_recorder->cancelScheduling(nullptr));
}

// The GUI may still hold a scheduling that the recorder's thread ended and
// deleted: cancelling it answers false and touches nothing (the sanitizer
// sees any use of the freed object).
TEST_F(BroadcastRecorderTest, CancellingASchedulingThatEndedMeanwhileTouchesNothing)
{
    startBroadcastRecorder();
    RecordedMinute ended = recordAMinute(service(kCinco));
    ASSERT_NE(ended.scheduling, nullptr);
    // The pointer is stale and serves only as an address to look up; nothing may be read through
    // it.
    EXPECT_FALSE(m_recorder->cancelScheduling(ended.scheduling));
    // Still a single "deactive", the one from the normal end: the refused cancel must not notify
    // again.
    EXPECT_EQ(m_listener.kindsFor(ended.id), (std::vector<std::string>{"activating", "active", "deactive"}));
    EXPECT_EQ(m_recorder->getRecorded().size(), 1u);
}

TEST_F(BroadcastRecorderTest, AServiceIntervalMarksTheProgrammesItCovers)
{
    startBroadcastRecorder();
    ServiceImpl* cinco = service(kCinco);
    int now = currentTime();
    // From the middle of "Filme" to before the end of "Depois".
    Scheduling* scheduling = m_recorder->record(cinco, now + 300, now + 900);
    ASSERT_NE(scheduling, nullptr) << m_recorder->getLastError();
    EXPECT_EQ(scheduling->getName(), "Canal Cinco");
    EXPECT_TRUE(scheduling->getTargetPrograms()->empty());
    EXPECT_TRUE(programNamed(cinco, "Filme")->isScheduledForRecording());
    EXPECT_TRUE(programNamed(cinco, "Depois")->isScheduledForRecording());
    EXPECT_FALSE(programNamed(cinco, "Antes")->isScheduledForRecording());
    EXPECT_TRUE(cinco->hasTag("Recorded"));
    EXPECT_EQ(m_recorder->getScheduled().size(), 1u);

    // A wider interval holds "Filme" whole: the next programme update makes it a target.
    Scheduling* wide = m_recorder->record(cinco, now + 100, now + 800);
    ASSERT_NE(wide, nullptr);
    std::vector<Program*> programs = cinco->getPrograms(false);
    m_recorder->notifyProgramUpdate(m_plugin, cinco, &programs);
    ASSERT_TRUE(m_listener.waitFor("updated", wide->getContentId()));
    EXPECT_EQ(*wide->getTargetPrograms(), std::vector<AvContent*>{programNamed(cinco, "Filme")});
    // One note for two schedulings: the first interval holds no programme whole, so the update
    // changes nothing in it and tells nothing.
    EXPECT_EQ(m_listener.notes("updated").size(), 1u);
}

TEST_F(BroadcastRecorderTest, RefusalsLeaveTheirKeyOnce)
{
    ServiceImpl* cinco = service(kCinco);
    // Not active yet (no receiver, no provider).
    m_recorder = new BroadcastRecorder(m_plugin);
    m_recorder->init();
    EXPECT_EQ(m_recorder->record(programNamed(cinco, "Filme")), nullptr);
    EXPECT_EQ(m_recorder->getLastError(), "recorder.error.init");
    // Reading the error clears it, so the second read is empty. Later checks rely on this to see
    // only the key of their own call.
    EXPECT_EQ(m_recorder->getLastError(), "");
    // This recorder was never activated and has no listener, so it is deleted directly. It has to
    // go before startBroadcastRecorder, which overwrites the pointer.
    delete m_recorder;
    m_recorder = nullptr;

    startBroadcastRecorder();
    EXPECT_EQ(m_recorder->record(programNamed(cinco, "Antes")), nullptr);
    EXPECT_EQ(m_recorder->getLastError(), "recorder.error.invalidtime");
    // A null programme is refused without a key, unlike the null recording below, which leaves
    // "recorder.error.internal".
    EXPECT_EQ(m_recorder->record(static_cast<Program*>(nullptr)), nullptr);
    EXPECT_EQ(m_recorder->getLastError(), "");
    EXPECT_FALSE(m_recorder->deleteRecording(nullptr));
    EXPECT_EQ(m_recorder->getLastError(), "recorder.error.internal");
}

// The recording engine decides: one receiver holds one multiplex at a time.
TEST_F(BroadcastRecorderTest, SchedulingsConflictAsTheEngineSays)
{
    startBroadcastRecorder(1);
    int now = currentTime();
    ServiceImpl* um = service(kCanalUm);
    ServiceImpl* dois = service(kCanalDois);
    ServiceImpl* sul = service(kTvSul);
    ASSERT_NE(m_recorder->record(um, now + 600, now + 1200), nullptr);
    struct Case {
        const char* what;
        ServiceImpl* service;
        int start, end;
        bool accepted;
    };
    // The cases build on each other and on the first scheduling, 600 to 1200 on the first service,
    // so their order matters. The second is refused because 900 to 1200 would need two multiplexes
    // at once; the third starts exactly at 1200, and intervals that only touch do not conflict.
    const Case cases[] = {
        {"same multiplex, same time", dois, 600, 1200, true},
        {"other multiplex, overlapping", sul, 900, 1500, false},
        {"other multiplex, afterwards", sul, 1200, 1800, true},
    };
    for (const Case& c : cases) {
        Scheduling* scheduling = m_recorder->record(c.service, now + c.start, now + c.end);
        EXPECT_EQ(scheduling != nullptr, c.accepted) << c.what;
        EXPECT_EQ(m_recorder->getLastError(), c.accepted ? "" : "recorder.error.conflictingtimer") << c.what;
    }
    // The first scheduling and the two accepted cases; the refused one leaves nothing behind.
    EXPECT_EQ(m_recorder->getScheduled().size(), 3u);
    // Latest first.
    std::vector<Scheduling*> all = m_recorder->getScheduled();
    // Not a strict comparison, because two of the schedulings start at the same time, 600 seconds
    // from now.
    EXPECT_GE(all[0]->getStartTimeT(), all[1]->getStartTimeT());
    EXPECT_GE(all[1]->getStartTimeT(), all[2]->getStartTimeT());
}

TEST_F(BroadcastRecorderTest, TimeshiftStartsAndEnds)
{
    startBroadcastRecorder();
    ServiceImpl* cinco = service(kCinco);
    Recording* first = m_recorder->timeshift(cinco, 600);
    ASSERT_NE(first, nullptr) << m_recorder->getLastError();
    EXPECT_EQ(first->getTargetService(), cinco);
    EXPECT_FALSE(first->isScheduled());
    EXPECT_TRUE(m_recorder->getRecorded().empty()) << "a time-shift is no recording of the lists";
    for (uint32_t n = 0; n < 10; ++n)
        m_source->push(kCincoVideo, fake::packet(0x511, n).data());
    // The start is awaited on the engine's events, not on the listener's notes.
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, first->getContentId()));

    // A second one ends the first; ending the second leaves no file of either.
    unsigned firstId = first->getContentId();
    Recording* second = m_recorder->timeshift(cinco, 600);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->getContentId(), firstId);
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, second->getContentId()));
    EXPECT_TRUE(m_recorder->endTimeshift(second));
    // Checked without a wait, so the files of both must be gone by the time endTimeshift returns.
    EXPECT_TRUE(streamFiles().empty());
    EXPECT_FALSE(m_recorder->endTimeshift(nullptr));
    EXPECT_EQ(m_recorder->getLastError(), "recorder.error.internal");
}

TEST_F(BroadcastRecorderTest, ARecordingFileDeletedBehindTheRecorderIsRemovedQuietly)
{
    startBroadcastRecorder();
    unsigned id = recordAMinute(service(kCinco)).id;
    ASSERT_EQ(streamFiles().size(), 1u);
    // The whole folder of the recording goes, with whatever lies beside the stream, so only the
    // recorder's own stored data still knows of it.
    std::filesystem::remove_all(streamFiles()[0].parent_path());

    // Reloaded by a new recorder, as after a restart, then deleted.
    m_recorder->deactivate();
    delete m_recorder;
    m_recorder = new BroadcastRecorder(m_plugin);
    // init alone loads the stored recordings; activation is not needed to list or delete them. The
    // entry appears although its file is gone, and deleting it must still succeed.
    m_recorder->init();
    ASSERT_EQ(m_recorder->getRecorded().size(), 1u);
    Recording* recording = m_recorder->getRecorded()[0];
    EXPECT_EQ(recording->getContentId(), id);
    EXPECT_TRUE(m_recorder->deleteRecording(recording));
    EXPECT_TRUE(m_recorder->getRecorded().empty());
}

// A sidecar nested 40,000 deep in the recordings folder crashed every start;
// now it is kept aside and the recordings are listed, rebuilt from the
// others' sidecars.
TEST_F(BroadcastRecorderTest, ADeeplyNestedSidecarLeavesTheOtherRecordingsListed)
{
    startBroadcastRecorder();
    // The name is copied out as a string because the recorder and its objects are deleted before
    // it is compared.
    const std::string name = recordAMinute(service(kCinco)).name;
    m_recorder->removeRecorderListener(&m_listener);
    m_recorder->deactivate();
    delete m_recorder;
    m_recorder = nullptr;

    // With the database and its two companion files gone, the next init has only the sidecars to
    // rebuild the list from. Removing a file that does not exist is no error, so it does not
    // matter which of them are present.
    for (const char* file : {"recorder.dat", "recorder.dat-wal", "recorder.dat-shm"})
        std::filesystem::remove(m_data.file(file));
    // Each opened element is closed again, so the document is well formed and its depth is the
    // only thing unusual about it.
    std::string deep = "<?xml version=\"1.0\"?>\n<recording>";
    for (int i = 0; i < 40000; ++i)
        deep += "<n>";
    for (int i = 0; i < 40000; ++i)
        deep += "</n>";
    deep += "</recording>\n";
    // Where the recorder keeps a recording's sidecar, beside its stream.
    const std::string own = "2027-01-01T10_00_00_Cinco_Fundo";
    std::filesystem::create_directories(m_recordings + "/" + own);
    // Both streams are temporaries, closed at the end of their statement, so the files are
    // complete before the recorder starts. 188 bytes are the length of one packet, and 'G' is
    // 0x47, the sync byte a packet begins with.
    std::ofstream(m_recordings + "/" + own + "/" + own + ".ts") << std::string(188, 'G');
    std::ofstream(m_recordings + "/" + own + "/" + own + ".xml") << deep;

    m_recorder = new BroadcastRecorder(m_plugin);
    m_recorder->init();
    // Only the real recording counts: the one with the deep sidecar is not listed, although its
    // stream is there.
    ASSERT_EQ(m_recorder->getRecorded().size(), 1u);
    EXPECT_EQ(m_recorder->getRecorded()[0]->getName(), name);
    EXPECT_TRUE(std::filesystem::exists(m_recordings + "/" + own + "/" + own + ".xml.damaged"));
}

TEST_F(BroadcastRecorderTest, AFullDiskReachesTheListenersWithTheScheduling)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    startBroadcastRecorder();
    ServiceImpl* cinco = service(kCinco);
    int now = currentTime();
    Scheduling* scheduling = m_recorder->record(cinco, now + 60, now + 600);
    ASSERT_NE(scheduling, nullptr);
    unsigned id = scheduling->getContentId();
    // The file is a device that answers every write with "no space left".
    std::filesystem::path stream = text(*static_cast<BroadcastScheduling*>(scheduling)->getHandle(), VELK_ATTRIBUTE_URI);
    // The folder must exist, or creating the link throws. Both have to be done before the clock
    // reaches the start, when the capture opens the file.
    std::filesystem::create_directories(stream.parent_path());
    std::filesystem::create_symlink("/dev/full", stream);
    advance(61);
    ASSERT_TRUE(m_listener.waitFor("active", id));
    for (uint32_t n = 0; n < 200; ++n)
        m_source->push(kCincoVideo, fake::packet(0x511, n).data());
    ASSERT_TRUE(m_listener.waitFor("devicefull", id));
    // The listener gets no "deactive" in this case, so the end is awaited on the engine's event.
    // Client events are then waited for before the notes are compared, so that a late one would
    // show.
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_DEACTIVE, id));
    ruda_manager_wait_client_events(2000);
    EXPECT_EQ(m_listener.kindsFor(id), (std::vector<std::string>{"activating", "active", "devicefull"}));
    EXPECT_TRUE(m_recorder->getScheduled().empty());
    // What was begun before the disk filled stays listed as a recording, no longer active.
    ASSERT_EQ(m_recorder->getRecorded().size(), 1u);
    EXPECT_FALSE(m_recorder->getRecorded()[0]->isActive());
}

TEST_F(BroadcastRecorderTest, ACaptureThatCannotStartIsReportedAsAnError)
{
    startBroadcastRecorder();
    ServiceImpl* cinco = service(kCinco);
    int now = currentTime();
    Scheduling* scheduling = m_recorder->record(cinco, now + 60, now + 600);
    ASSERT_NE(scheduling, nullptr);
    unsigned id = scheduling->getContentId();
    // Set after the scheduling was accepted and before its start, so the failure strikes when the
    // capture opens its source and not when record is called.
    m_provider.failOpen(true);
    advance(61);
    // The note carries the id of the recording, or 0 if there was none to pass, and either is
    // accepted. The second wait begins only after the first has run out its five seconds.
    ASSERT_TRUE(m_listener.waitFor("error", id) || m_listener.waitFor("error", 0));
    std::vector<NoteListener::Note> errors = m_listener.notes("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error, "recorder.error.recording");
    // Unlike a full disk, a failed start does end with "deactive" for the scheduling, besides its
    // one error note.
    EXPECT_TRUE(m_listener.waitFor("deactive", id));
    EXPECT_TRUE(m_recorder->getScheduled().empty());
}

}
