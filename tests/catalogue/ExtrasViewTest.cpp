// The extras window and its control over the GUI model and notifiers that
// answer as the bridge's do: which window and page an object opens, the
// related clips and their bar, recommenders, keys, play and close. Each
// window is drawn to an image.
#include "../cards/CardModel.h"
#include "../cards/CardNotifiers.h"
#include "CatalogueTestSupport.h"

#include "Action.h"
#include "BasePluginCfgObject.h"
#include "ExtrClipInfoWidget.h"
#include "ExtrMediaInfoPage.h"
#include "ExtrMediaInfoWidget.h"
#include "ExtrRelatedVideosPage.h"
#include "ExtrasView.h"
#include "ExtrasViewControl.h"
#include "MediaObjectBar.h"
#include "PreviewImageWidget.h"
#include "ScmRecommenderListWidget.h"
#include "SwipeGesture.h"
#include "TabGraphicsWidget.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

using cardtest::recommendation;
using cataloguetest::CatalogueTest;
using cataloguetest::Requests;

// The streaming notifier: a related search answers with the playlist the
// test set, as the bridge returns its search playlist.
class RelatedNotifier : public cardtest::StreamingNotifier {
public:
    PlaylistObject* searchClips(MediaList*, MediaObject* object, PlaylistObject::PlaylistRole role) override
    {
        searchedFor.append(object);
        return role == PlaylistObject::ROLE_RELATED_VIDEOS && !related.isEmpty() ? related.first() : nullptr;
    }
    QList<MediaObject*> searchedFor;
};

class SwipeTo : public SwipeGesture {
public:
    explicit SwipeTo(direction to) { setSwipeDirection(to); }
};

class ExtrasViewTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        program = channel.addProgram(&plugin, "Jornal da Cultura", "As notícias do dia.\nCom entrevistas.", 20);
        for (const char* title : {"Entrevista", "Bastidores", "Reportagem"})
            related.add<cardtest::ClipContent>(&plugin, title, "Um vídeo relacionado ao programa.", "canal", 12, 125);
        clip = clips.add<cardtest::ClipContent>(&plugin, "Abertura da novela", "A abertura.\nCom a música tema.",
                                                "emissora", 1500, 95);
        streaming.related.append(&related.list);
        social.recommendations = {
            recommendation(QStringLiteral("Ana"), QString(), QStringLiteral("https://friends.example/ana"),
                           QStringLiteral("twitter")),
            recommendation(QStringLiteral("Bia"), QString(), QStringLiteral("https://friends.example/bia"),
                           QStringLiteral("facebook"))};
        control = std::make_unique<ExtrasViewControl>();
        requests = std::make_unique<Requests>(control.get());
        control->initView();
        control->resize(QSize(1280, 720));
    }
    void TearDown() override
    {
        requests.reset();
        control.reset();
        CatalogueTest::TearDown();
    }
    // The configurations as the controller hands them: broadcast, and the
    // streaming and social-media plug-ins when asked for.
    void configure(bool withStreaming, bool withSocial)
    {
        configurations.clear();
        owned.clear();
        auto add = [&](AbstractPluginCfgObject::PluginType type, AbstractNotifier* notifier) {
            auto made = std::make_unique<BasePluginCfgObject>();
            made->setPluginType(type);
            if (notifier)
                made->addNotifier(notifier);
            configurations.append(made.get());
            owned.push_back(std::move(made));
        };
        add(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, nullptr);
        if (withStreaming)
            add(AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING, &streaming);
        if (withSocial)
            add(AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA, &social);
        control->configurationUpdated(&configurations);
    }
    void open(MediaObject* object)
    {
        control->setMediaObject(object);
        uitest::activateScene(*control->getScene());
        control->start(&view, false);
        bridgetest::processEvents();
    }
    bool send(Action::Actions code)
    {
        Action action(nullptr, code, QVariant());
        control->handleAction(&action);
        return action.getAction() == Action::NO_ACTION;
    }
    bool barGone() const { return !control->getBar()->isVisible() || control->getBar()->y() >= 720; }
    QImage keep(const QString& name)
    {
        bridgetest::processEvents();
        const QImage image = uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720));
        uitest::keepImage(image, name);
        return image;
    }

    cardtest::ContentPlugin plugin;
    cardtest::Channel channel{&plugin, "TV Cultura", 2};
    cardtest::ClipList related{&plugin, "Vídeos relacionados", 0, PlaylistObject::ROLE_RELATED_VIDEOS};
    cardtest::ClipList clips{&plugin, "Novelas", 1, PlaylistObject::ROLE_DEFAULT};
    FFProgram* program = nullptr;
    ClipObject* clip = nullptr;
    RelatedNotifier streaming;
    cardtest::SocialNotifier social;
    QList<AbstractPluginCfgObject*> configurations;
    std::vector<std::unique_ptr<BasePluginCfgObject>> owned;
    std::unique_ptr<ExtrasViewControl> control;
    std::unique_ptr<Requests> requests;
    QGraphicsView view;
};

TEST_F(ExtrasViewTest, AProgrammeOpensItsInformationRecommendersAndRelatedClips)
{
    configure(true, true);
    open(program);
    ASSERT_TRUE(control->isStarted());
    EXPECT_EQ(control->getCurrentWindow(), control->getProgramWindow());
    EXPECT_EQ(control->getProgramWindow()->getCurrentPage(), control->getProgramPage());
    EXPECT_EQ(control->getProgramPage()->getMediaObject(), program);
    ExtrMediaInfoWidget* info = control->getProgramPage()->getInfoWidget();
    EXPECT_EQ(info->getDescriptionArea()->document()->toPlainText(),
              QStringLiteral("As notícias do dia.\nCom entrevistas."));
    // The recommenders of the programme, answered before the request returned.
    EXPECT_EQ(social.recommendationRequests, 1);
    EXPECT_EQ(control->getProgramPage()->getRecommenders()->getList()->count(), 2);
    // The related search for the programme fills the related page at once.
    ASSERT_EQ(streaming.searchedFor.size(), 1);
    EXPECT_EQ(streaming.searchedFor.first(), program);
    EXPECT_EQ(control->getRelatedPage()->getMediaObject(), related.list.getObjectAt(0));
    EXPECT_FALSE(control->getBar()->isVisible());
    keep(QStringLiteral("catalogue_extras_programme_window"));

    // Right shows the related tab with the bar above the window; left hides it.
    emit streaming.signal_relatedContentUpdated();
    bridgetest::processEvents();
    EXPECT_TRUE(send(Action::RIGHT));
    EXPECT_EQ(control->getProgramWindow()->getCurrentPage(), control->getRelatedPage());
    EXPECT_TRUE(bridgetest::waitFor([&] { return control->getBar()->isVisible(); }));
    EXPECT_GT(control->getBar()->zValue(), control->getProgramWindow()->zValue());
    keep(QStringLiteral("catalogue_extras_related_tab"));
    // The bar takes the focus when it shows; the focus key gives it back to
    // the tabs, and left then shows the information tab and hides the bar.
    EXPECT_TRUE(send(Action::FOCUS_NEXT));
    EXPECT_TRUE(send(Action::LEFT));
    EXPECT_TRUE(bridgetest::waitFor([&] { return barGone(); }));

    // Back closes through the close button; CLOSE_ORVIK always passes.
    EXPECT_FALSE(send(Action::CLOSE_ORVIK));
    EXPECT_TRUE(send(Action::UP));
    EXPECT_TRUE(send(Action::BACK));
    EXPECT_EQ(requests->codes, QList<int>{Action::SHOW_PREVIOUS_VIEW});
}

TEST_F(ExtrasViewTest, SchedulingsOpenTheProgrammeWindowAndClipsTheClipWindow)
{
    configure(true, false);
    cardtest::ClipList schedulings(&plugin, "Agendadas", 2, PlaylistObject::ROLE_SORTED_ASCENDING);
    ClipObject* scheduling = schedulings.add<cardtest::SchedulingContent>(&plugin, "Futebol");
    ASSERT_EQ(scheduling->getType(), MediaObject::OBJECT_TYPE_SCHEDULING);
    control->setMediaObject(scheduling);
    EXPECT_EQ(control->getCurrentWindow(), control->getProgramWindow());
    EXPECT_EQ(control->getProgramPage()->getMediaObject(), scheduling);

    open(clip);
    EXPECT_EQ(control->getCurrentWindow(), control->getClipWindow());
    EXPECT_EQ(control->getClipWindow()->getCurrentPage(), control->getClipPage());
    EXPECT_EQ(control->getProgramPage()->getMediaObject(), nullptr); // reset
    EXPECT_EQ(control->getClipPage()->getMediaObject(), clip);
    EXPECT_EQ(social.recommendationRequests, 0); // no social media configured
    // No picture yet: the empty outline, then the picture when it arrives.
    PreviewImageWidget* preview = control->getClipPage()->getPreviewImage();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->hasPicture());
    QPixmap picture(480, 360);
    picture.fill(QColor(0x2E, 0xA6, 0xD6));
    clip->setLogo(picture);
    emit clips.list.signal_logoUpdated(&clips.list, clip);
    EXPECT_TRUE(preview->hasPicture());
    keep(QStringLiteral("catalogue_extras_clip_window"));

    // A playlist opens the clip window without an error, a service with one.
    {
        CriticalLog log;
        control->setMediaObject(&clips.list);
        EXPECT_EQ(control->getCurrentWindow(), control->getClipWindow());
        EXPECT_FALSE(log.contains(QStringLiteral("got unknown object")));
        control->setMediaObject(&channel.list);
        EXPECT_TRUE(log.contains(QStringLiteral("setMediaObject() - got unknown object: 275")));
        control->setMediaObject(nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("setMediaObject() - invalid media object")));
    }
}

TEST_F(ExtrasViewTest, RelatedClipsAreChosenFromTheBarByKeysSwipesAndPlayed)
{
    configure(true, true);
    open(clip);
    emit streaming.signal_relatedContentUpdated();
    bridgetest::processEvents();
    ExtrRelatedVideosPage* page = control->getRelatedPage();
    EXPECT_EQ(page->getMediaObject(), related.list.getObjectAt(0));

    EXPECT_TRUE(send(Action::RIGHT));
    ASSERT_EQ(control->getClipWindow()->getCurrentPage(), page);
    ASSERT_TRUE(bridgetest::waitFor([&] { return control->getBar()->isVisible(); }));
    const int requestsBefore = social.recommendationRequests;
    // A swipe to the left asks for the next clip; the bar selects it and the
    // page shows it with its recommenders.
    SwipeTo left(SwipeGesture::SWIPE_LEFT);
    page->swipeTriggered(&left);
    bridgetest::processEvents();
    EXPECT_EQ(page->getMediaObject(), related.list.getObjectAt(1));
    EXPECT_EQ(social.recommendationRequests, requestsBefore + 1);
    EXPECT_EQ(page->getRecommenders()->getList()->count(), 2);
    SwipeTo up(SwipeGesture::SWIPE_UP);
    page->swipeTriggered(&up);
    EXPECT_EQ(page->getMediaObject(), related.list.getObjectAt(1));
    SwipeTo right(SwipeGesture::SWIPE_RIGHT);
    page->swipeTriggered(&right);
    EXPECT_EQ(page->getMediaObject(), related.list.getObjectAt(0));

    // A click on the picture plays the clip shown.
    emit page->getPreviewImage()->signal_clicked();
    ASSERT_EQ(requests->codes, QList<int>{Action::PLAY});
    EXPECT_EQ(requests->objects.first(), related.list.getObjectAt(0));

    // The focus moves to the bar and back to the tabs.
    uitest::activateScene(*control->getScene());
    EXPECT_TRUE(send(Action::FOCUS_NEXT));
    EXPECT_TRUE(bridgetest::waitFor([&] { return !control->getBar()->hasFocus(); }));
    EXPECT_TRUE(send(Action::FOCUS_PREVIOUS));
    EXPECT_TRUE(bridgetest::waitFor([&] { return control->getBar()->hasFocus(); }));

    // Recommenders for an object no page shows are dropped.
    emit social.signal_notifySocialMediaRecommendations(&related.list, related.list.getObjectAt(2),
                                                        {recommendation("Caio", "", "", "twitter")});
    EXPECT_EQ(page->getRecommenders()->getList()->count(), 2);

    // Stop empties the bar and turns both windows to their first tab; a new
    // start without an object shows the same window again.
    control->stop();
    EXPECT_FALSE(control->isStarted());
    EXPECT_TRUE(bridgetest::waitFor([&] { return barGone(); }));
    EXPECT_FALSE(send(Action::RIGHT)); // not started: passes
    control->start(&view, false);
    EXPECT_EQ(control->getCurrentWindow(), control->getClipWindow());
    EXPECT_EQ(control->getClipWindow()->getCurrentPage(), control->getClipPage());
}

TEST_F(ExtrasViewTest, WithoutStreamingOnlyTheInformationTabIsThere)
{
    configure(false, false);
    open(program);
    ExtrasView* window = control->getProgramWindow();
    EXPECT_EQ(window->getTabs()->getPages().size(), 1);
    EXPECT_EQ(control->getClipWindow()->getTabs()->getPages().size(), 1);
    EXPECT_TRUE(send(Action::RIGHT));
    EXPECT_TRUE(window->getCloseButton()->hasFocus());
    EXPECT_FALSE(control->getBar()->isVisible());
    keep(QStringLiteral("catalogue_extras_programme_window_no_streaming"));
    EXPECT_TRUE(send(Action::ENTER));
    EXPECT_EQ(requests->codes, QList<int>{Action::SHOW_PREVIOUS_VIEW});

    // The window passes its own actions and consumes every other one.
    Action own(window, Action::ENTER, QVariant());
    window->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::ENTER);
}

TEST_F(ExtrasViewTest, ARepeatedConfigurationKeepsSocialMedia)
{
    configure(true, true);
    configure(true, true);
    EXPECT_TRUE(control->isSocialMediaAvailable());
    open(program);
    // Connected once: one request, answered once.
    EXPECT_EQ(social.recommendationRequests, 1);
    EXPECT_EQ(control->getProgramPage()->getRecommenders()->getList()->count(), 2);
    EXPECT_TRUE(control->getProgramPage()->getRecommenders()->isVisibleTo(control->getProgramPage()));
    // Without the social-media plug-in the column goes.
    configure(true, false);
    EXPECT_FALSE(control->isSocialMediaAvailable());
    EXPECT_FALSE(control->getProgramPage()->getRecommenders()->isVisibleTo(control->getProgramPage()));
}

TEST_F(ExtrasViewTest, NothingToDisplayLeavesTheControlStopped)
{
    CriticalLog log;
    control->start(&view, false);
    EXPECT_TRUE(log.contains(QStringLiteral("start() - nothing to display")));
    EXPECT_FALSE(control->isStarted());
    EXPECT_FALSE(send(Action::BACK));
}

// The related-videos page by itself. A related playlist without clips yet
// leaves it empty and says so in the log; a click on the empty picture asks
// for nothing in particular; a drag to the left asks for the next clip, to
// the right for the previous one, up and down for nothing. A clip without a
// picture shows the empty frame with its play mark until the playlist
// brings the picture. Without a streaming plug-in the page says the feature
// is not there, and shows no recommenders.
TEST_F(ExtrasViewTest, TheRelatedVideosPageByItself)
{
    Properties* properties = ThemeHandler::getInstance()->getPropertiesFile(EXTRAS_VIEW_PROPERTIES_FILENAME);
    ExtrRelatedVideosPage page(properties, nullptr);
    page.streamingServicesAvailable(true);
    page.socialMediaAvailable(true);
    page.resize(1100, 600);
    page.show();
    QSignalSpy clicked(&page, &ExtrRelatedVideosPage::signal_previewImageClicked);
    QSignalSpy previous(&page, &ExtrRelatedVideosPage::signal_selectPrevious);
    QSignalSpy next(&page, &ExtrRelatedVideosPage::signal_selectNext);

    {
        CriticalLog log;
        page.setMediaContent(&related.list, nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("setMediaContent() - invalid media object")));
    }
    EXPECT_FALSE(page.hasMediaContent());
    emit page.getPreviewImage()->signal_clicked();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<MediaList*>(), &related.list) << "the list is kept";
    EXPECT_EQ(clicked.at(0).at(1).value<MediaObject*>(), nullptr);
    page.reset();
    emit page.getPreviewImage()->signal_clicked();
    EXPECT_EQ(clicked.at(1).at(0).value<MediaList*>(), nullptr);
    EXPECT_EQ(clicked.at(1).at(1).value<MediaObject*>(), nullptr);

    // Drags over the page, as the mouse makes them.
    auto drag = [&](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), page.mapToGlobal(QPointF(from)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), page.mapToGlobal(QPointF(to)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &release);
    };
    const struct {
        QPoint from, to;
        int previous, next;
    } drags[] = {
        {QPoint(800, 300), QPoint(200, 300), 0, 1},
        {QPoint(200, 300), QPoint(800, 300), 1, 1},
        {QPoint(500, 500), QPoint(500, 50), 1, 1},
        {QPoint(500, 50), QPoint(500, 500), 1, 1},
    };
    for (const auto& row : drags) {
        SCOPED_TRACE(std::to_string(row.to.x() - row.from.x()) + "," + std::to_string(row.to.y() - row.from.y()));
        drag(row.from, row.to);
        EXPECT_EQ(previous.count(), row.previous);
        EXPECT_EQ(next.count(), row.next);
    }

    ClipObject* shown = static_cast<ClipObject*>(related.list.getObjectAt(1));
    page.setMediaContent(&related.list, shown);
    EXPECT_TRUE(page.hasMediaContent());
    PreviewImageWidget* preview = page.getPreviewImage();
    EXPECT_FALSE(preview->hasPicture());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->playMarkOn);
    uitest::keepImage(page.grab().toImage(), QStringLiteral("catalogue_related_page_waiting_for_the_picture"));
    QPixmap picture(320, 180);
    picture.fill(QColor(0xC0, 0x40, 0x20));
    related.list.setLogo(related.list.getObjectAt(2), picture);
    EXPECT_FALSE(preview->hasPicture()) << "another clip's picture";
    related.list.setLogo(shown, picture);
    EXPECT_TRUE(preview->hasPicture());
    const QImage withPicture = page.grab().toImage();
    uitest::keepImage(withPicture, QStringLiteral("catalogue_related_page_picture"));
    const QPoint middle = preview->geometry().center();
    EXPECT_EQ(withPicture.pixelColor(middle.x() - preview->width() / 4, middle.y()), QColor(0xC0, 0x40, 0x20));
    emit preview->signal_clicked();
    EXPECT_EQ(clicked.last().at(1).value<MediaObject*>(), shown);

    ExtrRelatedVideosPage bare(properties, nullptr);
    bare.socialMediaAvailable(true);
    bare.streamingServicesAvailable(false);
    bare.resize(1100, 600);
    bare.show();
    ASSERT_NE(bare.getFeaturePanel(), nullptr);
    EXPECT_TRUE(bare.getFeaturePanel()->isVisible());
    EXPECT_LT(bare.getFeaturePanel()->geometry().left(), 5) << "first in the row";
    EXPECT_LT(bare.getFeaturePanel()->geometry().right(), 1100 - 100) << "empty space after it";
    EXPECT_FALSE(bare.getRecommenders()->isVisible());
    EXPECT_FALSE(bare.getPreviewImage()->isVisible());
    QStringList texts;
    for (QLabel* label : bare.getFeaturePanel()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Feature not available"))) << texts.join('|').toStdString();
    uitest::keepImage(bare.grab().toImage(), QStringLiteral("catalogue_related_page_no_streaming"));
}

} // namespace
