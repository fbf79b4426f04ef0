// Pictures reach a real X11 window: an Xvfb server of the test's own, a
// plain window made here as the playback widget makes its native one, and
// a grab of that window after the session showed its pictures there.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "CaptionFixture.h"
#include "Eventually.h"
#include "PatternKind.h"
#include "TempDir.h"
#include "TestStreams.h"
#include "UmcReports.h"
#include "umc_probe.h"
#include "umc_session.h"

namespace {

// An Xvfb server of the test's own; gone with the object. Display numbers
// are tried from one the process id picks, away from the low ones other
// servers on the machine take (Xvfb's own choice races with them).
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        std::string program;
        for (const char* dir : {"/usr/bin", "/usr/local/bin"})
            if (access((std::string(dir) + "/Xvfb").c_str(), X_OK) == 0)
                program = std::string(dir) + "/Xvfb";
        if (program.empty())
            return;
        for (int attempt = 0; attempt < 8 && _name.empty(); ++attempt) {
            int number = 200 + (getpid() * 7 + attempt * 131) % 5000;
            std::string name = ":" + std::to_string(number);
            if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
                continue;
            _pid = fork();
            if (_pid == 0) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execl(program.c_str(), "Xvfb", name.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                      "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            // Up once it answers; gone when the number was taken after all.
            bool up = eventually(
                [&] {
                    if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
                        _pid = -1;
                        return true;
                    }
                    xcb_connection_t* probe = xcb_connect(name.c_str(), nullptr);
                    bool answers = xcb_connection_has_error(probe) == 0;
                    xcb_disconnect(probe);
                    return answers;
                },
                10000);
            if (up && _pid > 0)
                _name = name;
        }
    }
    ~VirtualDisplay()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& name() const { return _name; }

private:
    pid_t _pid = -1;
    std::string _name;
};

// Sets an environment variable for the test's time.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name))
            _old = old;
        _had = std::getenv(name) != nullptr;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (_had)
            setenv(_name.c_str(), _old.c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::string _old;
    bool _had = false;
};

struct Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t id = 0;
    int width = 0;
    int height = 0;

    Window(const std::string& display, int w, int h) : width(w), height(h)
    {
        connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        id = xcb_generate_id(connection);
        const uint32_t values[] = {0x00808080}; // grey until a picture comes
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, static_cast<uint16_t>(w),
                          static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection, id);
        xcb_flush(connection);
    }
    ~Window()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    // The window's pixels as 24-bit RGB.
    std::vector<uint8_t> grab()
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), ~0u),
            nullptr);
        std::vector<uint8_t> rgb;
        if (!image)
            return rgb;
        const uint8_t* bgrx = xcb_get_image_data(image);
        if (xcb_get_image_data_length(image) >= width * height * 4) {
            rgb.resize(size_t(width) * height * 3);
            for (size_t i = 0; i < size_t(width) * height; ++i) {
                rgb[3 * i] = bgrx[4 * i + 2];
                rgb[3 * i + 1] = bgrx[4 * i + 1];
                rgb[3 * i + 2] = bgrx[4 * i];
            }
        }
        std::free(image);
        return rgb;
    }
};

std::vector<int> at(const std::vector<uint8_t>& rgb, int width, int x, int y)
{
    size_t i = (size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool near(const std::vector<int>& seen, const std::vector<int>& wanted, int slack = 16)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(seen[i] - wanted[i]) > slack)
            return false;
    return true;
}

class UmcWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (_display.name().empty())
            GTEST_SKIP() << "no Xvfb";
        umc_probe_set_file_speed(0);
        umc_probe_set_audio_output("null");
        std::filesystem::create_directories(ORVIK_TEST_OUTPUT_DIR);
    }
    void TearDown() override
    {
        umc_probe_set_file_speed(-1);
        umc_probe_set_audio_output("");
        umc_probe_set_server_scaling(1);
    }
    // Plays a file into the window to its end.
    umc_probe_playback play(const std::string& path, const Window& window, int x = 0, int y = 0, int w = 0, int h = 0,
                            uint16_t subtitlePid = 0)
    {
        Reports reports;
        umc_session* session = nullptr;
        umc_session_create(&session);
        session->mode = UMC_MODE_FILE;
        session->file_path = path.c_str();
        session->subtitle_pid = subtitlePid;
        session->display_target = window.id;
        session->status_report = Reports::record;
        session->status_user = &reports;
        umc_session_resize_display(session, x, y, w, h);
        umc_session_start(session);
        EXPECT_TRUE(reports.waitForEnd(30000));
        umc_probe_playback counts{};
        umc_probe_get_playback(session, &counts);
        umc_session_delete(session);
        return counts;
    }

    VirtualDisplay _display;
    TempDir _dir;
};

// A 16:9 picture in a 4:3 window fills its width, centred between black
// bars; in a rectangle of the window it keeps to that rectangle. The same
// whether the X server scales it or the session does.
TEST_F(UmcWindow, PictureFillsTheWindowWithItsAspectKept)
{
    ScopedEnv display("DISPLAY", _display.name().c_str());
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    TestStream stream;
    stream.width = 320;
    stream.height = 180;
    stream.red = 40;
    stream.green = 160;
    stream.blue = 220;
    stream.seconds = 1;
    std::string path = _dir.file("blue.ts");
    writeFile(path, stream.make());
    for (int serverScaling : {1, 0}) {
        SCOPED_TRACE(serverScaling ? "scaled by the server" : "scaled by the session");
        umc_probe_set_server_scaling(serverScaling);
        Window window(_display.name(), 400, 300);
        ASSERT_NE(window.id, 0u);

        umc_probe_playback counts = play(path, window);
        EXPECT_EQ(counts.window, 1);
        EXPECT_EQ(counts.shared_memory, 1);
        EXPECT_EQ(counts.server_scaling, serverScaling);
        EXPECT_EQ(counts.pictures_shown, 25u);
        std::vector<uint8_t> rgb = window.grab();
        ASSERT_FALSE(rgb.empty());
        writePng(std::string(ORVIK_TEST_OUTPUT_DIR) + "/umc_window_letterbox" + (serverScaling ? "" : "_client") +
                     ".png",
                 rgb, 400, 300);
        // 400 x 225 in the middle: rows 37 to 262.
        const std::vector<int> colour{40, 160, 220};
        EXPECT_TRUE(near(at(rgb, 400, 200, 150), colour));
        EXPECT_TRUE(near(at(rgb, 400, 2, 40), colour));
        EXPECT_TRUE(near(at(rgb, 400, 397, 259), colour));
        EXPECT_TRUE(near(at(rgb, 400, 200, 10), {0, 0, 0}, 2));
        EXPECT_TRUE(near(at(rgb, 400, 200, 290), {0, 0, 0}, 2));

        // Into the top-left quarter (200 x 150): 200 x 112 from row 19.
        Window second(_display.name(), 400, 300);
        counts = play(path, second, 0, 0, 200, 150);
        rgb = second.grab();
        ASSERT_FALSE(rgb.empty());
        EXPECT_TRUE(near(at(rgb, 400, 100, 75), colour));
        EXPECT_TRUE(near(at(rgb, 400, 100, 5), {0, 0, 0}, 2));
        EXPECT_TRUE(near(at(rgb, 400, 300, 200), {128, 128, 128}, 2)) << "outside the rectangle: untouched";
    }
}

// Captions lie over the picture in the window, in their colours on their
// row, and the rest of the picture is its own: laid over by the server at
// twice the picture's size, drawn in by the session when it scales.
TEST_F(UmcWindow, CaptionsLieOverThePictureInTheWindow)
{
    using namespace captionfixture;
    ScopedEnv display("DISPLAY", _display.name().c_str());
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    std::string path = _dir.file("captioned.ts");
    writeFile(path, captionedStream(1.0, bilingualCaptions()));
    const std::vector<uint8_t> yellow{255, 255, 0}, blue{0, 0, 255};
    for (int serverScaling : {1, 0}) {
        SCOPED_TRACE(serverScaling ? "laid over by the server" : "drawn by the session");
        umc_probe_set_server_scaling(serverScaling);
        Window window(_display.name(), 2 * kWidth, 2 * kHeight);
        ASSERT_NE(window.id, 0u);
        umc_probe_playback counts = play(path, window, 0, 0, 0, 0, kCaptionPid);
        EXPECT_EQ(counts.server_scaling, serverScaling);
        Picture picture;
        picture.rgb = window.grab();
        picture.width = window.width;
        picture.height = window.height;
        ASSERT_FALSE(picture.rgb.empty());
        writePng(std::string(ORVIK_TEST_OUTPUT_DIR) + "/umc_window_captions" + (serverScaling ? "" : "_client") +
                     ".png",
                 picture.rgb, picture.width, picture.height);
        const Box row{2 * kCaptionRow.left, 2 * kCaptionRow.top, 2 * kCaptionRow.right, 2 * kCaptionRow.bottom};
        EXPECT_GT(picture.share(row, blue), 0.5) << "the row's box";
        EXPECT_GT(picture.share(row, yellow), 0.08) << "the characters";
        EXPECT_GT(picture.share({0, 0, 2 * kWidth, 480}, kPictureColour, 16), 0.99);
        EXPECT_GT(picture.share({700, row.top, 2 * kWidth, row.bottom}, kPictureColour, 16), 0.95);
    }
}

// A grab of the window shows the sample multiplex's pattern.
TEST_F(UmcWindow, SampleServiceShowsItsPatternInTheWindow)
{
    ScopedEnv display("DISPLAY", _display.name().c_str());
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    Window window(_display.name(), 480, 270);
    ASSERT_NE(window.id, 0u);
    std::string path = std::string(ORVIK_SAMPLE_MULTIPLEX_DIR) + "/473142857.ts";
    umc_probe_playback counts = play(path, window);
    EXPECT_GT(counts.pictures_shown, 200u);
    std::vector<uint8_t> rgb = window.grab();
    ASSERT_FALSE(rgb.empty());
    writePng(std::string(ORVIK_TEST_OUTPUT_DIR) + "/umc_window_sample.png", rgb, 480, 270);
    EXPECT_NE(patternKind(rgb, 480, 270), "");
}

// Where the program runs without windows (Qt's offscreen platform), the
// window id names nothing on a display: pictures go to the probe alone.
TEST_F(UmcWindow, OffscreenPlatformDrawsIntoNoWindow)
{
    ScopedEnv display("DISPLAY", _display.name().c_str());
    ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    TestStream stream;
    stream.seconds = 1;
    std::string path = _dir.file("red.ts");
    writeFile(path, stream.make());
    Window window(_display.name(), 200, 200);
    umc_probe_playback counts = play(path, window);
    EXPECT_EQ(counts.window, 0);
    EXPECT_EQ(counts.pictures_shown, 25u);
    std::vector<uint8_t> rgb = window.grab();
    ASSERT_FALSE(rgb.empty());
    EXPECT_TRUE(near(at(rgb, 200, 100, 100), {128, 128, 128}, 2));
}

}
