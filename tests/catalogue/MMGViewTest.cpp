// The video catalogue and its control over the streaming handler of the
// fake streaming plug-in that the engine loads: one list per playlist of the
// collection, the shared view mode and its setting, the clip card beside its
// list, and the actions the control sends.
#include "CatalogueTestSupport.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "ClipItemRoles.h"
#include "ClipObject.h"
#include "CtxMainCardControl.h"
#include "FFListWidget.h"
#include "GraphicsWidgetBar.h"
#include "MMGView.h"
#include "MMGViewControl.h"
#include "NtfPlayerStatus.h"
#include "PlaylistGroup.h"
#include "PlaylistWidget.h"
#include "ScrollAreaWidget.h"
#include "StreamingPluginHandler.h"
#include "TextIconButton.h"
#include "ThemeConf.h"

#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QListWidget>
#include <QGraphicsView>
#include <QSettings>
#include <QSignalSpy>

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::Requests;
using cataloguetest::StreamingHost;


class MMGViewTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        host = std::make_unique<StreamingHost>(QStringLiteral("catalogue"));
        host->plugin.clipsPerSearch = 4;
        control = std::make_unique<MMGViewControl>();
        requests = std::make_unique<Requests>(control.get());
        control->initView();
        control->setThemeConf(&configuration);
        QSettings settings;
        settings.remove(MMGView::REGISTRY_ID_VIEW_MODE);
        control->restoreSettings(&settings);
        control->initContent(host->handler->getContent());
        control->configurationUpdated(host->handler->getPluginConfigurations());
        view = control->getView();
        for (MediaListGroup* group : *host->handler->getContent()) {
            if (group->getType() == MediaObject::OBJECT_TYPE_PLAYLIST_GROUP)
                collection = qobject_cast<PlaylistGroup*>(group);
        }
        ASSERT_NE(collection, nullptr);
        // A search gives the last-search playlist its clips.
        host->handler->getStreamingHandler();
        uitest::activateScene(*control->getScene());
        control->start(&graphicsView, false);
        collection->emitupdatedSignal();
        bridgetest::processEvents();
    }
    void TearDown() override
    {
        control->stop();
        control->clearContent();
        requests.reset();
        control.reset();
        host.reset();
        CatalogueTest::TearDown();
    }
    // The catalogue's playlists start empty: a search gives one four clips,
    // and the catalogue shows it as a list of its own.
    PlaylistWidget* searchResultList()
    {
        PlaylistObject* found =
            host->handler->getStreamingHandler()->searchClips({"novela"}, PlaylistObject::ROLE_LAST_SEARCH);
        if (!found || !bridgetest::waitFor([&] { return found->count() == 4; }))
            return nullptr;
        collection->emitupdatedSignal();
        bridgetest::processEvents();
        for (PlaylistWidget* widget : view->getPlaylistWidgets()) {
            if (widget->getPlaylist() == found)
                return widget;
        }
        return nullptr;
    }
    bool send(Action::Actions code)
    {
        Action action(nullptr, code);
        control->handleAction(&action);
        return action.getAction() == Action::NO_ACTION;
    }

    ThemeConf configuration{QStringLiteral("orvik-video-catalog-view-control")};
    std::unique_ptr<StreamingHost> host;
    std::unique_ptr<MMGViewControl> control;
    std::unique_ptr<Requests> requests;
    QGraphicsView graphicsView;
    MMGView* view = nullptr;
    PlaylistGroup* collection = nullptr;
};

// One list per playlist of the collection, except related videos and
// recordings; a saved mode is read back, preview by default.
TEST_F(MMGViewTest, OneListPerCataloguePlaylist)
{
    EXPECT_EQ(control->objectName(), QStringLiteral("orvik-video-catalog-view-control"));
    int expected = 0;
    for (int i = 0; i < collection->getSize(); ++i) {
        PlaylistObject* playlist = collection->getPlaylistAt(i);
        if (playlist && playlist->role != PlaylistObject::ROLE_RELATED_VIDEOS &&
            playlist->role != PlaylistObject::ROLE_SORTED_ASCENDING &&
            playlist->role != PlaylistObject::ROLE_SORTED_DESCENDING)
            ++expected;
    }
    ASSERT_GT(expected, 0);
    ASSERT_EQ(view->getPlaylistWidgets().size(), expected);
    for (PlaylistWidget* widget : view->getPlaylistWidgets()) {
        EXPECT_NE(widget->getPlaylist()->role, PlaylistObject::ROLE_RELATED_VIDEOS);
        EXPECT_EQ(int(widget->getViewMode()), ClipViewMode::VIEW_MODE_PREVIEW);
        EXPECT_GE(widget->getList()->count(), 1);
    }
    EXPECT_EQ(view->getCellHeight(), 158);
    const QImage image = uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720));
    EXPECT_FALSE(uitest::isBlank(image));
    uitest::keepImage(image, QStringLiteral("catalogue_video_catalogue"));
}

// The toggle steps every list to the next mode and names the one after; the
// mode is saved when the catalogue stops. A stored mode out of range is kept
// but changes neither height nor button.
TEST_F(MMGViewTest, ViewModeStepsAndIsSaved)
{
    ASSERT_FALSE(view->getPlaylistWidgets().isEmpty());
    EXPECT_EQ(view->getToggleButton()->getText(), QStringLiteral("List"));
    EXPECT_TRUE(send(Action::ACTION_1));
    EXPECT_EQ(int(view->getViewMode()), ClipViewMode::VIEW_MODE_LIST);
    EXPECT_EQ(view->getCellHeight(), 64);
    EXPECT_EQ(view->getToggleButton()->getText(), QStringLiteral("Description"));
    for (PlaylistWidget* widget : view->getPlaylistWidgets())
        EXPECT_EQ(int(widget->getViewMode()), ClipViewMode::VIEW_MODE_LIST);
    uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                      QStringLiteral("catalogue_video_catalogue_list"));

    QSignalSpy saved(control.get(), &AbstractViewControl::signal_saveSettings);
    control->stop();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), QStringLiteral("video-catalog/view-mode"));
    EXPECT_EQ(saved.at(0).at(1).toInt(), 0);
    // Stopped, the control leaves every action alone.
    EXPECT_FALSE(send(Action::ACTION_1));

    QSettings settings;
    settings.setValue(MMGView::REGISTRY_ID_VIEW_MODE, 7);
    control->restoreSettings(&settings);
    settings.remove(MMGView::REGISTRY_ID_VIEW_MODE);
    EXPECT_EQ(int(view->getViewMode()), 7);
    EXPECT_EQ(view->getCellHeight(), 64);
    EXPECT_EQ(view->getToggleButton()->getText(), QStringLiteral("Description"));

    CriticalLog log;
    view->restoreSettings(nullptr);
    EXPECT_TRUE(log.contains("invalid settings"));
}

// ENTER on a clip opens its card beside the list; with the card up, BACK
// only hides it, ACTION_4 is left for the controller and a tap hides the
// card instead of playing.
TEST_F(MMGViewTest, ClipCardAndPlay)
{
    PlaylistWidget* list = searchResultList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->getList()->count(), 2);
    PlaylistObject* playlist = list->getPlaylist();
    CtxMainCardControl* cards = control->getCardControl();

    list->getList()->setCurrentRow(1);
    view->getScrollArea()->setFocusToWidget(list, false);
    EXPECT_TRUE(send(Action::ENTER));
    ASSERT_TRUE(cards->isAnyCardVisible());
    uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                      QStringLiteral("catalogue_video_catalogue_card"));

    EXPECT_FALSE(send(Action::ACTION_4));
    emit view->signal_play(static_cast<ClipObject*>(playlist->getObjectAt(0)));
    EXPECT_TRUE(requests->codes.isEmpty());
    // The card fades out.
    EXPECT_TRUE(bridgetest::waitFor([&] { return !cards->isAnyCardVisible(); }));

    emit view->signal_showCard(playlist, playlist->getObjectAt(0), QRectF(0, 60, 240, 600));
    ASSERT_TRUE(cards->isAnyCardVisible());
    EXPECT_TRUE(send(Action::BACK));
    EXPECT_TRUE(bridgetest::waitFor([&] { return !cards->isAnyCardVisible(); }));
    EXPECT_TRUE(requests->codes.isEmpty());
    EXPECT_TRUE(send(Action::BACK));
    EXPECT_EQ(requests->codes, QList<int>{Action::SHOW_PREVIOUS_VIEW});

    EXPECT_TRUE(send(Action::ACTION_4));
    ASSERT_EQ(requests->codes.size(), 2);
    EXPECT_EQ(requests->codes.last(), int(Action::PLAY));
    EXPECT_EQ(requests->objects.last(), playlist->getObjectAt(1));

    // The search button's request arrives after the click has returned.
    EXPECT_TRUE(send(Action::ACTION_2));
    EXPECT_NE(requests->codes.last(), int(Action::SHOW_SEARCH));
    bridgetest::processEvents();
    EXPECT_EQ(requests->codes.last(), int(Action::SHOW_SEARCH));

    EXPECT_TRUE(send(Action::SHOW_ESG));
    EXPECT_FALSE(send(Action::VOLUME_UP));
}

// The card opens right of its list, or one list width to the left of it
// when it would not fit before the right margin.
TEST_F(MMGViewTest, CardBesideItsList)
{
    PlaylistObject* playlist = collection->getPlaylistAt(0);
    ASSERT_NE(playlist, nullptr);
    QGraphicsWidget* card = control->getCardControl()->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    ASSERT_NE(card, nullptr);
    const int gap = view->getMarginWidth() + 3;

    emit view->signal_showCard(playlist, nullptr, QRectF(0, 60, 240, 600));
    EXPECT_EQ(int(card->pos().x()), 240 + gap);
    emit view->signal_showCard(playlist, nullptr, QRectF(960, 60, 240, 600));
    EXPECT_EQ(int(card->pos().x()), 960 + gap - 240);
    EXPECT_EQ(int(card->pos().y()), int((view->size().height() - card->size().height()) * 0.5));
}

// The clip that starts playing is marked in its list until playback stops.
TEST_F(MMGViewTest, PlayingClipIsMarked)
{
    PlaylistWidget* list = searchResultList();
    ASSERT_NE(list, nullptr);
    PlaylistObject* playlist = list->getPlaylist();
    NtfPlayerStatus* status = nullptr;
    for (AbstractPluginCfgObject* configuration : *host->handler->getPluginConfigurations()) {
        if (configuration->getPluginType() == AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING)
            status = qobject_cast<NtfPlayerStatus*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_PLAYER_STATUS));
    }
    ASSERT_NE(status, nullptr);

    collection->setCurrentObject(playlist);
    playlist->setCurrentObject(playlist->getObjectAt(2));
    emit status->signal_playbackStarted(true);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(list->getList()->item(row)->data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool(), row == 2) << row;
    control->handlePlaybackStop();
    EXPECT_FALSE(list->getList()->item(2)->data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool());

    control->clearContent();
    CriticalLog log;
    emit status->signal_playbackStarted(true);
    EXPECT_TRUE(log.contains("slot_playbackStarted() - no content"));
}

// UP on the first row of a list takes the focus to the view-mode button,
// DOWN from there back to the list. The wheel over a list moves in it, over
// the margin it is taken and does nothing. A related-videos playlist is
// never marked as playing. Without a list the mode button does nothing.
TEST_F(MMGViewTest, KeysWheelAndTheBarAtTheEdges)
{
    PlaylistWidget* list = searchResultList();
    ASSERT_NE(list, nullptr);
    QListWidget* rows = list->getList();
    rows->setCurrentRow(1);
    view->getScrollArea()->setFocusToWidget(list, true);
    EXPECT_TRUE(send(Action::UP));
    EXPECT_EQ(rows->currentRow(), 0);
    EXPECT_EQ(view->getBar()->getFocusedWidget(), nullptr);
    EXPECT_TRUE(send(Action::UP));
    EXPECT_EQ(view->getBar()->getFocusedWidget(), view->getToggleButton()) << "from the first row into the bar";
    EXPECT_EQ(rows->currentRow(), 0);
    uitest::keepImage(uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720)),
                      QStringLiteral("catalogue_video_catalogue_bar_focus"));
    EXPECT_TRUE(send(Action::DOWN));
    EXPECT_EQ(view->getBar()->getFocusedWidget(), nullptr);
    EXPECT_EQ(view->getScrollArea()->getFocusWidget(), list);
    EXPECT_TRUE(send(Action::DOWN));
    EXPECT_EQ(rows->currentRow(), 1) << "back in the list";

    // The wheel, where the pointer is.
    auto turn = [&](QPointF at, int delta) {
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setPos(at);
        wheel.setScenePos(at);
        wheel.setDelta(delta);
        wheel.setOrientation(Qt::Vertical);
        wheel.setAccepted(false);
        return QCoreApplication::sendEvent(view, &wheel);
    };
    const QPointF overList = view->mapFromItem(view->getScrollArea(), QPointF(list->geometry().center()));
    EXPECT_TRUE(turn(overList, -120));
    EXPECT_EQ(rows->currentRow(), 2);
    EXPECT_TRUE(turn(overList, 120));
    EXPECT_EQ(rows->currentRow(), 1);
    const QPointF margin(view->getMarginWidth() / 2.0, overList.y());
    EXPECT_TRUE(turn(margin, -120)) << "taken";
    EXPECT_EQ(rows->currentRow(), 1);
    EXPECT_EQ(view->getScrollArea()->getFocusWidget(), list);

    // The playing mark stays with its list when a related clip is reported.
    PlaylistObject* playlist = list->getPlaylist();
    view->setPlayingObject(playlist, static_cast<ClipObject*>(playlist->getObjectAt(2)));
    PlaylistObject related;
    related.role = PlaylistObject::ROLE_RELATED_VIDEOS;
    view->setPlayingObject(&related, static_cast<ClipObject*>(playlist->getObjectAt(0)));
    EXPECT_TRUE(rows->item(2)->data(ClipItemRole::ITEM_ROLE_PLAYING_NOW).toBool());

    // No list: the mode button changes nothing.
    const int mode = int(view->getViewMode());
    const QString text = view->getToggleButton()->getText();
    view->reset();
    ASSERT_TRUE(view->getPlaylistWidgets().isEmpty());
    view->getToggleButton()->click();
    EXPECT_EQ(int(view->getViewMode()), mode);
    EXPECT_EQ(view->getToggleButton()->getText(), text);
}

} // namespace
