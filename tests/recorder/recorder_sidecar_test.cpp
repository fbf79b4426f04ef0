// The XML sidecars: their lines, texts that read back as written, and the
// database rebuilt from them; recording files only ever touched inside the
// recordings path.
#include "RecorderFixture.h"

#include <expat.h>

#include <filesystem>
#include <map>

#include <sys/stat.h>

#include "LogCapture.h"
#include "recorder_db.h"
#include "recorder_xml_parser.h"

namespace {

namespace fs = std::filesystem;

class RecorderSidecar : public RecorderTest {
protected:
    // A finished recording written straight into the database.
    uint32_t plantRecording(const std::string& name, const std::string& service, const std::string& filename,
                            bool withExtra, const std::vector<recorder_db::FeedRow>& feeds = {})
    {
        recorder_db::RecordingRow row;
        EXPECT_EQ(recorder_db::newHandle(database(), &row.handle), RUDA_OK);
        row.protocol = 7;
        row.charEncoding = "UTF-8";
        row.serviceName = service;
        row.alarm = 30;
        row.start = 1000;
        row.end = 2000;
        row.name = name;
        row.filename = filename;
        row.isRecording = 1;
        EXPECT_EQ(recorder_db::insertRecording(database(), row), RUDA_OK);
        EXPECT_EQ(recorder_db::insertEvent(database(), row.handle, {"por", name, "Sobre " + name}), RUDA_OK);
        if (withExtra) {
            recorder_db::ExtraInfoRow extra;
            extra.start = 1005;
            extra.end = 1990;
            extra.isFree = 0;
            extra.isProtected = 1;
            extra.parentalRating = name;
            extra.channelNumber = 7;
            EXPECT_EQ(recorder_db::insertExtraInfo(database(), row.handle, extra), RUDA_OK);
        }
        EXPECT_EQ(recorder_db::addFeeds(database(), row.handle, feeds), RUDA_OK);
        return row.handle;
    }

    std::vector<uint32_t> recordings()
    {
        velk_esg_object* objects = nullptr;
        int count = 0;
        std::vector<uint32_t> handles;
        if (velk_recorder_list_recordings(m_handle, &objects, &count) == VELK_OK) {
            for (int i = 0; i < count; ++i)
                handles.push_back(objects[i].id);
        }
        ruda_mem_free(objects);
        return handles;
    }

    void removeDatabase()
    {
        for (const char* name : {"recorder.dat", "recorder.dat-wal", "recorder.dat-shm"})
            fs::remove(m_data.file(name));
    }

    uint32_t record(uint32_t service, const char* name)
    {
        uint32_t timer = 0;
        EXPECT_EQ(addTimer(service, currentTime() - 1, currentTime() + 600, name, &timer), VELK_OK);
        EXPECT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_TIMER_ACTIVE, timer));
        std::vector<uint8_t> bytes = fake::packet(0x100, 1);
        m_source->push(service * 10 + 1, bytes.data());
        velk_esg_object object = timerObject(timer);
        EXPECT_EQ(velk_recorder_remove_timer(m_handle, &object), VELK_OK);
        return timer;
    }
};

TEST_F(RecorderSidecar, BareRecordingGivesTheseLines)
{
    startRecorder(false);
    uint32_t handle = plantRecording("A & B", "Canal <Um>", "gravacao/gravacao.ts", false);
    ASSERT_EQ(ruda_recorder_export_recording_to_xml(database(), handle), RUDA_OK);
    EXPECT_EQ(fileText(m_recordings + "/gravacao/gravacao.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<recording>\n"
              "\t<protocol>7</protocol>\n"
              "\t<service_name>Canal &lt;Um&gt;</service_name>\n"
              "\t<activation_alarm_sec>30</activation_alarm_sec>\n"
              "\t<start_time>1000</start_time>\n"
              "\t<end_time>2000</end_time>\n"
              "\t<name>A &amp; B</name>\n"
              "\t<is_timer>0</is_timer>\n"
              "\t<is_recording>1</is_recording>\n"
              "\t<extra_info/>\n"
              "\t<event>\n"
              "\t\t<language_code>por</language_code>\n"
              "\t\t<name>A &amp; B</name>\n"
              "\t\t<description>Sobre A &amp; B</description>\n"
              "\t</event>\n"
              "\t<feeds/>\n"
              "</recording>\n");
    EXPECT_FALSE(fs::exists(m_recordings + "/gravacao/gravacao.xml.tmp"));

    // Nothing is written for a recording without a file name.
    uint32_t nameless = plantRecording("Sem arquivo", "Canal Um", "", false);
    EXPECT_EQ(ruda_recorder_export_recording_to_xml(database(), nameless), RUDA_ERROR);
}

// Texts go into the sidecar escaped (they were written raw, and a name with
// "<" or "&" made a sidecar the reader rejects: the recording was lost).
TEST_F(RecorderSidecar, TextsReadBackAsWritten)
{
    startRecorder(false);
    const std::string texts[] = {
        "<&>\"'", "  dois  espa\xC3\xA7os ", "linha\nnova\tcom tab", "&#x41; &amp;", "A\xC3\xA7\xC3\xA3o", "]]>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        uint32_t handle = plantRecording(text, "Servi\xC3\xA7o " + text, "r/r.ts", true,
                                         {{0, 1, 0x111, "por"}, {0, 2, 0x112, text}});
        ASSERT_EQ(ruda_recorder_export_recording_to_xml(database(), handle), RUDA_OK);
        ASSERT_EQ(recorder_db::deleteRows(database(), handle), RUDA_OK);
        ASSERT_EQ(ruda_recorder_import_recording_from_xml(database(), (m_recordings + "/r/r.xml").c_str()), RUDA_OK);

        std::vector<uint32_t> found = recordings();
        ASSERT_EQ(found.size(), 1u);
        recorder_db::RecordingRow row;
        ASSERT_EQ(recorder_db::readRecording(database(), found[0], &row), RUDA_OK);
        EXPECT_NE(row.handle, handle) << "a new handle";
        EXPECT_EQ(row.name, text);
        EXPECT_EQ(row.serviceName, "Servi\xC3\xA7o " + text);
        EXPECT_EQ(row.alarm, 30);
        EXPECT_EQ(row.start, 1000);
        EXPECT_EQ(row.end, 2000);
        EXPECT_EQ(row.filename, "r/r.ts");
        EXPECT_EQ(row.isTimer, 0u);
        EXPECT_EQ(row.isRecording, 1u);
        EXPECT_EQ(row.charEncoding, "UTF-8");
        recorder_db::ExtraInfoRow extra;
        ASSERT_EQ(recorder_db::readExtraInfo(database(), row.handle, &extra), RUDA_OK);
        EXPECT_EQ(extra.parentalRating, text);
        EXPECT_EQ(extra.start, 1005);
        EXPECT_EQ(extra.isProtected, 1u);
        EXPECT_EQ(extra.channelNumber, 7u);
        std::vector<recorder_db::EventRow> events;
        ASSERT_EQ(recorder_db::readEvents(database(), row.handle, &events), RUDA_OK);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].description, "Sobre " + text);
        std::vector<recorder_db::FeedRow> feeds;
        ASSERT_EQ(recorder_db::readFeeds(database(), row.handle, &feeds), RUDA_OK);
        ASSERT_EQ(feeds.size(), 2u);
        EXPECT_EQ(feeds[1].streamId, 0x112u);
        EXPECT_EQ(feeds[1].language, text);

        // Imported once only.
        EXPECT_EQ(ruda_recorder_import_recording_from_xml(database(), (m_recordings + "/r/r.xml").c_str()), RUDA_OK);
        EXPECT_EQ(recordings().size(), 1u);
        recorder_db::deleteRows(database(), row.handle);
    }
}

// The text of the elements of a document that a strict XML 1.0 reader
// (expat) accepts, by element path ("recording/name"); empty when it refuses
// the document.
std::map<std::string, std::string> strictlyRead(const std::string& document, std::string* error)
{
    struct State {
        std::vector<std::string> path;
        std::map<std::string, std::string> texts;
    } state;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* user, const XML_Char* name, const XML_Char**) {
            auto* s = static_cast<State*>(user);
            s->path.push_back(s->path.empty() ? name : s->path.back() + "/" + name);
        },
        [](void* user, const XML_Char*) { static_cast<State*>(user)->path.pop_back(); });
    XML_SetCharacterDataHandler(parser, [](void* user, const XML_Char* text, int length) {
        auto* s = static_cast<State*>(user);
        s->texts[s->path.back()].append(text, static_cast<size_t>(length));
    });
    bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    if (!ok)
        *error = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return ok ? state.texts : std::map<std::string, std::string>();
}

// Broadcast texts may hold bytes XML 1.0 cannot carry, not even as
// references; the sidecar leaves them out, so a standard reader takes it.
TEST_F(RecorderSidecar, SidecarWithControlCharactersIsReadByAStandardParser)
{
    startRecorder(false);
    const std::string name = "Jogo\x01 ao\x1F vivo\x0B \xFF\xC3 \xEF\xBF\xBF\tfim";
    const std::string kept = "Jogo ao vivo  \tfim";
    uint32_t handle = plantRecording(name, "Canal\x02 Um", "c/c.ts", true, {{0, 1, 0x111, "p\x1Br"}});
    ASSERT_EQ(ruda_recorder_export_recording_to_xml(database(), handle), RUDA_OK);
    std::string error;
    std::map<std::string, std::string> texts = strictlyRead(fileText(m_recordings + "/c/c.xml"), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(texts["recording/name"], kept);
    EXPECT_EQ(texts["recording/service_name"], "Canal Um");
    EXPECT_EQ(texts["recording/event/name"], kept);
    EXPECT_EQ(texts["recording/extra_info/parental_rating"], kept);
    EXPECT_EQ(texts["recording/feeds/feed/language_code"], "pr");

    // The recorder's own import reads the same.
    ASSERT_EQ(recorder_db::deleteRows(database(), handle), RUDA_OK);
    ASSERT_EQ(ruda_recorder_import_recording_from_xml(database(), (m_recordings + "/c/c.xml").c_str()), RUDA_OK);
    std::vector<uint32_t> found = recordings();
    ASSERT_EQ(found.size(), 1u);
    recorder_db::RecordingRow row;
    ASSERT_EQ(recorder_db::readRecording(database(), found[0], &row), RUDA_OK);
    EXPECT_EQ(row.name, kept);
    EXPECT_EQ(row.serviceName, "Canal Um");
}

// Broadcast names become single path components, so no name can place a
// recording outside the recordings path; deleting "recorder.dat" loses none.
TEST_F(RecorderSidecar, DatabaseIsRebuiltFromTheSidecars)
{
    m_provider.addService({5, "/../../Fora", 100, 11, {{51, VELK_FEED_VIDEO, 0x511, ""}}, {}});
    startRecorder();
    uint32_t odd = record(kCanalUm, "<&>\"'");
    uint32_t climbing = record(5, "Escapada");
    fs::path climbingStream = text(timerObject(climbing), VELK_ATTRIBUTE_URI);
    EXPECT_EQ(fs::weakly_canonical(climbingStream).parent_path().parent_path(), fs::canonical(m_recordings));
    EXPECT_TRUE(fs::exists(climbingStream));

    closeRecorder();
    removeDatabase();
    startRecorder();
    std::vector<uint32_t> found = recordings();
    ASSERT_EQ(found.size(), 2u);
    std::vector<std::string> names;
    std::vector<std::string> services;
    for (uint32_t handle : found) {
        EXPECT_NE(handle, 0u);
        names.push_back(text(timerObject(handle), VELK_ATTRIBUTE_NAME));
        services.push_back(text(timerObject(handle), VELK_ATTRIBUTE_SERVICE_NAME));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"<&>\"'", "Escapada"}));
    EXPECT_NE(std::find(services.begin(), services.end(), "/../../Fora"), services.end());

    // A second start finds them present.
    closeRecorder();
    startRecorder();
    EXPECT_EQ(recordings().size(), 2u);

    // Removing the recording takes its files and directory, nothing else.
    std::string sentinel = m_data.file("keep.ts");
    std::ofstream(sentinel) << "kept";
    for (uint32_t handle : recordings()) {
        if (text(timerObject(handle), VELK_ATTRIBUTE_NAME) != "Escapada")
            continue;
        velk_esg_object recording = recordingObject(handle);
        EXPECT_EQ(velk_recorder_remove_recording(m_handle, &recording), VELK_OK);
    }
    EXPECT_FALSE(fs::exists(climbingStream.parent_path()));
    EXPECT_TRUE(fs::exists(sentinel));
    EXPECT_EQ(recordings().size(), 1u);
    (void)odd;
}

// Only inside the recordings path: a stored name that climbs out (an old
// database, an edited one) is refused, and its target stays.
TEST_F(RecorderSidecar, RemovalNeverLeavesTheRecordingsPath)
{
    startRecorder(false);
    fs::create_directories(m_recordings);
    fs::create_directories(m_data.file("victim"));
    std::ofstream(m_data.file("victim/victim.ts")) << "not ours";
    uint32_t handle = plantRecording("Perigo", "Canal Um", "../victim/victim.ts", false);
    velk_esg_object recording = recordingObject(handle);
    EXPECT_EQ(velk_recorder_remove_recording(m_handle, &recording), VELK_ERROR);
    EXPECT_TRUE(fs::exists(m_data.file("victim/victim.ts")));

    // Through a link that leads out of it, likewise.
    fs::create_symlink(m_data.file("victim"), m_recordings + "/link");
    handle = plantRecording("Atalho", "Canal Um", "link/victim.ts", false);
    recording = recordingObject(handle);
    EXPECT_EQ(velk_recorder_remove_recording(m_handle, &recording), VELK_ERROR);
    EXPECT_TRUE(fs::exists(m_data.file("victim/victim.ts")));
}

// A recording's own directory and the name of its files, as the recorder
// makes them.
std::string recordingName(const std::string& title)
{
    return "2027-01-01T10_00_00_Canal Um_" + title;
}

const std::string kGoodSidecar =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recording>\n\t<protocol>7</protocol>\n"
    "\t<service_name>Canal Um</service_name>\n\t<activation_alarm_sec>30</activation_alarm_sec>\n"
    "\t<start_time>1000</start_time>\n\t<end_time>2000</end_time>\n\t<name>NAME</name>\n"
    "\t<is_timer>1</is_timer>\n\t<is_recording>1</is_recording>\n\t<extra_info/>\n\t<event/>\n\t<feeds/>\n"
    "</recording>\n";

std::string namedSidecar(const std::string& name, const std::string& more = "")
{
    std::string text = kGoodSidecar;
    text.replace(text.find("NAME"), 4, name);
    text.insert(text.find("</recording>"), more);
    return text;
}

void writeFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry under the directory, links not followed: its kind and, for a
// file, its bytes; for a link, where it points.
std::map<std::string, std::string> tree(const std::string& root)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        std::string what;
        if (it->is_symlink())
            what = "link to " + fs::read_symlink(path).string();
        else if (it->is_regular_file())
            what = "file " + fileText(path.string());
        else if (it->is_directory())
            what = "directory";
        else
            what = "other";
        entries[fs::relative(path, root).string()] = what;
    }
    return entries;
}

// A sidecar of the recorder's own that cannot be read (it lies beside its
// recording's ".ts") is kept aside as "<name>.damaged" with a log line, the
// others import; one nested 40,000 deep (281 KB) crashed every start.
TEST_F(RecorderSidecar, BadSidecarsAreSetAsideAndTheRestRebuilt)
{
    auto recording = [&](const std::string& title, const std::string& text) {
        std::string path = m_recordings + "/" + recordingName(title) + "/" + recordingName(title);
        writeFile(path + ".ts", std::string(188, 'G'));
        writeFile(path + ".xml", text);
        return path + ".xml";
    };
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<n>";
        for (int i = 0; i < depth; ++i)
            text += "</n>";
        return text;
    };
    recording("Bom", namedSidecar("Bom"));
    recording("Tambem", namedSidecar("Tambem"));
    const std::vector<std::string> bad = {
        recording("Cortado", namedSidecar("Cortado").substr(0, kGoodSidecar.size() / 2)),
        recording("Lixo", "\x01\x02 not XML at all <<<"),
        recording("Sem nome", namedSidecar("")),
        recording("Fundo", namedSidecar("Fundo", nested(1000))),
        recording("Abismo", namedSidecar("Abismo", nested(40000))),
        recording("Grande", namedSidecar("Grande", "<description>" + std::string(70000, 'x') + "</description>")),
    };
    ASSERT_GT(fs::file_size(bad[4]), 280000u);

    {
        LogCapture log;
        startRecorder();
        std::vector<std::string> names;
        for (uint32_t handle : recordings()) {
            names.push_back(text(timerObject(handle), VELK_ATTRIBUTE_NAME));
            EXPECT_EQ(number(timerObject(handle), VELK_ATTRIBUTE_IS_ACTIVE), 0) << "imported as a finished recording";
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Bom", "Tambem"}));
        for (const std::string& path : bad) {
            EXPECT_TRUE(log.contains(path + " ")) << path;
            EXPECT_FALSE(fs::exists(path)) << path;
            EXPECT_TRUE(fs::exists(path + ".damaged")) << path;
            EXPECT_TRUE(fs::exists(fs::path(path).replace_extension(".ts"))) << "its recording stays";
        }
    }
    // Set aside, they are not read again.
    closeRecorder();
    LogCapture log;
    startRecorder();
    EXPECT_EQ(recordings().size(), 2u);
    EXPECT_FALSE(log.contains("sidecar"));
}

// The recordings path may be a folder full of the user's own files (the data
// directory given with -d): the search reads a sidecar only where the
// recorder writes one ("NAME/NAME.xml", NAME as it names recordings), never
// through a link, and renames nothing it did not write. Links that loop
// neither slow it down nor end it.
TEST_F(RecorderSidecar, TheSearchReadsOnlyWhereItWritesAndTouchesNothingElse)
{
    TempDir elsewhere;
    const std::string own = m_recordings + "/" + recordingName("Bom") + "/" + recordingName("Bom");
    writeFile(own + ".ts", std::string(188, 'G'));
    writeFile(own + ".xml", namedSidecar("Bom"));
    // The user's files: XML that is not a sidecar, or a sidecar that is not
    // where the recorder puts one.
    writeFile(m_recordings + "/settings.xml", "<settings><theme>dark</theme>");
    writeFile(m_recordings + "/playlist.xml", namedSidecar("Lista"));
    writeFile(m_recordings + "/project/pom.xml", "<project>\x01</project>");
    writeFile(m_recordings + "/project/project.xml", namedSidecar("Projeto"));
    writeFile(m_recordings + "/VIDEO_TS/index.xml", "not xml");
    writeFile(m_recordings + "/.cache/" + recordingName("Oculto") + "/" + recordingName("Oculto") + ".xml",
              namedSidecar("Oculto"));
    // Named like a recording but not one: its broken XML has no ".ts" beside it.
    const std::string foreign = m_recordings + "/" + recordingName("Alheio") + "/" + recordingName("Alheio");
    writeFile(foreign + ".xml", "<recording><name>Alheio");
    // Links: to a folder elsewhere (a recording there too), one named like a
    // recording, a sidecar that is a link, and loops.
    writeFile(elsewhere.file("MyDocuments/settings.xml"), "<mine/>");
    writeFile(elsewhere.file("MyDocuments/" + recordingName("Fora") + "/" + recordingName("Fora") + ".xml"),
              namedSidecar("Fora"));
    writeFile(elsewhere.file("MyDocuments/" + recordingName("Fora") + "/" + recordingName("Fora") + ".ts"), "");
    fs::create_symlink(elsewhere.file("MyDocuments"), m_recordings + "/Documents");
    fs::create_symlink(elsewhere.file("MyDocuments/" + recordingName("Fora")), m_recordings + "/" + recordingName("Fora"));
    const std::string linked = m_recordings + "/" + recordingName("Ligado") + "/" + recordingName("Ligado");
    writeFile(linked + ".ts", "");
    fs::create_symlink(elsewhere.file("MyDocuments/settings.xml"), linked + ".xml");
    for (const char* loop : {"a", "b", "c", "2027-01-01T10_00_00_loop"})
        fs::create_symlink(".", m_recordings + "/" + loop);
    // A FIFO where a sidecar belongs: nobody would ever write into it.
    const std::string fifo = m_recordings + "/" + recordingName("Fila") + "/" + recordingName("Fila");
    writeFile(fifo + ".ts", "");
    ASSERT_EQ(mkfifo((fifo + ".xml").c_str(), 0600), 0);

    const std::map<std::string, std::string> before = tree(m_recordings);
    const std::map<std::string, std::string> beforeElsewhere = tree(elsewhere.path());
    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    startRecorder();
    const auto took = std::chrono::steady_clock::now() - started;
    std::vector<std::string> names;
    for (uint32_t handle : recordings())
        names.push_back(text(timerObject(handle), VELK_ATTRIBUTE_NAME));
    EXPECT_EQ(names, std::vector<std::string>{"Bom"});
    EXPECT_LT(took, std::chrono::seconds(5));
    closeRecorder();

    EXPECT_EQ(tree(m_recordings), before) << "every file as it was, nothing renamed or added";
    EXPECT_EQ(tree(elsewhere.path()), beforeElsewhere);
    EXPECT_TRUE(log.contains(foreign + ".xml is not readable XML; skipped"));
    EXPECT_TRUE(log.contains(m_recordings + "/" + recordingName("Fora") + " is a link; not followed"));
    EXPECT_TRUE(log.contains(linked + ".xml cannot be opened (a link, not followed)"));
    EXPECT_TRUE(log.contains(fifo + ".xml is not a regular file"));
    EXPECT_FALSE(log.contains("pom.xml"));
    EXPECT_FALSE(log.contains("index.xml"));
}

// A data directory copied elsewhere (a new machine, a backup brought back)
// lists its recordings in itself and records into itself, not into the
// directory it was copied from.
TEST_F(RecorderSidecar, ACopiedDataDirectoryRecordsIntoItself)
{
    startRecorder();
    uint32_t first = record(kCanalDois, "Antes da copia");
    closeRecorder();
    ASSERT_EQ(velk_deinit(m_velk), RUDA_OK);
    m_velk = nullptr;
    TempDir moved;
    fs::copy(m_data.path(), moved.path(), fs::copy_options::recursive);
    fs::remove_all(m_recordings);

    ASSERT_EQ(velk_init(&m_velk, 0, moved.path().c_str(), m_libraries.path().c_str(), nullptr, 0, nullptr), RUDA_OK);
    m_source.reset(); // one push source at a time
    m_source = std::make_unique<fake::PushSource>();
    m_events = std::make_unique<EventLog>();
    startRecorder();
    EXPECT_EQ(text(timerObject(first), VELK_ATTRIBUTE_URI).rfind(moved.file("recordings/"), 0), 0u);
    EXPECT_TRUE(fs::exists(text(timerObject(first), VELK_ATTRIBUTE_URI)));
    uint32_t second = record(kCanalDois, "Depois da copia");
    std::string stream = text(timerObject(second), VELK_ATTRIBUTE_URI);
    EXPECT_EQ(stream.rfind(moved.file("recordings/"), 0), 0u) << stream;
    EXPECT_TRUE(fs::exists(stream));
    EXPECT_FALSE(fs::exists(m_recordings)) << "nothing written where it was copied from";
    // The copy goes with this test: the fixture ends over the first directory.
    closeRecorder();
    m_events.reset();
    m_source.reset();
    ASSERT_EQ(velk_deinit(m_velk), RUDA_OK);
    ASSERT_EQ(velk_init(&m_velk, 0, m_data.path().c_str(), m_libraries.path().c_str(), nullptr, 0, nullptr), RUDA_OK);
}

TEST_F(RecorderSidecar, DamagedDatabaseIsKeptAsideAndRebuilt)
{
    startRecorder();
    record(kCanalDois, "Guardado");
    closeRecorder();
    removeDatabase();
    std::ofstream(m_data.file("recorder.dat"), std::ios::binary) << std::string(3000, '\x5a');
    LogCapture log;
    startRecorder();
    EXPECT_EQ(recordings().size(), 1u);
    EXPECT_TRUE(fs::exists(m_data.file("recorder.dat.damaged")));
    EXPECT_TRUE(log.contains("recorder.dat"));
}

// Event 31 lists the recordings whose file is there; its arrays stay valid
// for every callback and are released afterwards.
TEST_F(RecorderSidecar, ConsistencyCheckListsTheRecordingsOnDisk)
{
    startRecorder();
    uint32_t kept = record(kCanalDois, "No disco");
    plantRecording("Sem arquivo", "Canal Um", "perdido/perdido.ts", true);
    EventLog second;
    ASSERT_EQ(velk_recorder_check_recordings_consistency(m_handle), VELK_OK);
    EventLog::Entry checked;
    ASSERT_TRUE(m_events->waitFor(VELK_EVENT_RECORDER_CONSISTENCY_CHECKED, 0, &checked));
    EXPECT_EQ(checked.value, 1);
    EXPECT_EQ(checked.handles, std::vector<uint32_t>{kept});
    EXPECT_EQ(checked.names, std::vector<std::string>{"No disco"});
    EventLog::Entry again;
    ASSERT_TRUE(second.waitFor(VELK_EVENT_RECORDER_CONSISTENCY_CHECKED, 0, &again));
    EXPECT_EQ(again.handles, checked.handles);
    EXPECT_EQ(again.names, checked.names);
}

}
