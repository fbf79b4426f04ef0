#pragma once

#include "BridgeTestSupport.h"
#include "ScreenTestSetUp.h"
#include "UiTestSupport.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "AbstractViewControl.h"
#include "CeHandler.h"
#include "DictionaryHandler.h"
#include "PlaylistObject.h"

class QWidget;

namespace cataloguetest {

// A GUI test of the clip lists and screens: the 1280 x 720 screen, the
// program's fonts, the theme's style sheet and the English texts, over the
// bridge tests' environment.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<uitest::ScreenTestSetUp> screen;
};

// A clip with the values a streaming plug-in fills in.
class TestClip : public FakeClip {
public:
    TestClip(Plugin* plugin, std::string title, double rating = 0.5, int duration = 95, std::string uploader = "canal",
             std::string description = "");
};

// An engine playlist and its media list, filled with clips the test makes.
class PlaylistFixture {
public:
    explicit PlaylistFixture(PlaylistObject::PlaylistRole role, std::string name = "Novelas");
    ~PlaylistFixture();
    PlaylistFixture(const PlaylistFixture&) = delete;
    PlaylistFixture& operator=(const PlaylistFixture&) = delete;

    // Adds clips to the engine playlist and waits for the clip objects.
    void add(const std::vector<TestClip*>& clips);
    TestClip* clip(std::string title, double rating = 0.5);

    FakeBroadcastPlugin plugin;
    FakePlaylist engine{&plugin};
    PlaylistObject playlist;
    std::vector<std::unique_ptr<TestClip>> clips;
};

// The engine with the fake streaming plug-in loaded from its library
// directory as the program loads plug-ins, and the bridge's handlers over it.
class StreamingHost {
public:
    explicit StreamingHost(const QString& name);
    ~StreamingHost();
    StreamingHost(const StreamingHost&) = delete;
    StreamingHost& operator=(const StreamingHost&) = delete;

    FakeStreamingPlugin plugin{"YouTube"};
    std::unique_ptr<CeHandler> handler;
};

// The actions a view control sends to the controller, by code and object.
class Requests : public QObject {
public:
    explicit Requests(AbstractViewControl* control);
    QList<int> codes;
    QList<MediaObject*> objects;
};

// Draws a plain widget and keeps the picture under test-output/ui/<name>.png.
QImage keepWidget(QWidget* widget, const QString& name);

} // namespace cataloguetest
