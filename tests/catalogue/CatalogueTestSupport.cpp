/*
 * Builds what the catalogue tests stand on: the screen, engine clips mirrored in a media list, a
 * host with a streaming plug-in, and a recorder of a view control's actions. Clip objects appear
 * in the media list some time after the engine gets its clips, so adding waits for them, and the
 * teardown code processes pending events.
 */
#include "CatalogueTestSupport.h"

#include "Action.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace cataloguetest {

void CatalogueTest::SetUp()
{
    screen = std::make_unique<uitest::ScreenTestSetUp>();
}

void CatalogueTest::TearDown()
{
    bridgetest::processEvents();
    screen.reset();
}

TestClip::TestClip(Plugin* plugin, std::string title, double rating, int duration, std::string uploader,
                   std::string description)
    : FakeClip(plugin, std::move(title), std::move(uploader))
{
    _rating = rating;
    _duration = duration;
    _description = std::move(description);
}

PlaylistFixture::PlaylistFixture(PlaylistObject::PlaylistRole role, std::string name)
{
    engine.setName(name);
    playlist.init(&engine, 0);
    playlist.role = role;
}

PlaylistFixture::~PlaylistFixture()
{
    // Members are destroyed in reverse order, the clips before the playlist, so the playlist lets
    // go of its objects first.
    playlist.clearList();
    bridgetest::processEvents();
}

TestClip* PlaylistFixture::clip(std::string title, double rating)
{
    // Values follow from the index: the first clip lasts 60 and has "uploader 0", the third lasts
    // 60 + 2 * 61 = 182. The clip enters the playlist only through add().
    clips.push_back(std::make_unique<TestClip>(&plugin, std::move(title), rating, 60 + int(clips.size()) * 61,
                                               "uploader " + std::to_string(clips.size()),
                                               "A clip of the catalogue with a description long enough to wrap "
                                               "over more than one line of the row."));
    return clips.back().get();
}

void PlaylistFixture::add(const std::vector<TestClip*>& added)
{
    // Worked out before the clips go in: with two present and three added, the wait is for five.
    const int expected = playlist.getSize() + int(added.size());
    std::vector<Clip*> engineClips(added.begin(), added.end());
    engine.addClips(engineClips);
    bridgetest::waitFor([&] { return playlist.getSize() == expected; });
    // An icon for every clip, as a plug-in's picture would give one.
    QPixmap picture(32, 32);
    picture.fill(QColor(0x2E, 0xA6, 0xD6));
    for (int i = 0; i < playlist.getSize(); ++i)
        playlist.setDefaultLogo(playlist.getObjectAt(i), picture);
}

StreamingHost::StreamingHost(const QString& name)
{
    // The plug-in must be queued before loadPlugins() runs.
    bridgetest::queuePlugins({&plugin});
    bridgetest::preparePluginDirectories(name);
    handler = std::make_unique<CeHandler>();
    if (!handler->initialize({}) || !handler->loadPlugins())
        ADD_FAILURE() << "the engine did not load the streaming plug-in";
}

StreamingHost::~StreamingHost()
{
    if (handler && !handler->isClosing())
        handler->quit();
    handler.reset();
    bridgetest::processEvents();
}

Requests::Requests(AbstractViewControl* control)
{
    connect(control, &AbstractViewControl::signal_handleAction, this, [this](Action* action) {
        codes.append(action->getAction());
        objects.append(action->getMediaObject());
        // The recorder takes ownership of the action, so its code and object are copied out first.
        delete action;
    });
}

QImage keepWidget(QWidget* widget, const QString& name)
{
    bridgetest::processEvents();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x11, 0x17, 0x22));
    QPainter painter(&image);
    // DrawChildren alone leaves out the widget's own background, so the dark fill shows through.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    uitest::keepImage(image, name);
    return image;
}

} // namespace cataloguetest
