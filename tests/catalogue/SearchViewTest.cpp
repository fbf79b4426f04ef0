// The search screen and its control over the streaming handler of the fake
// streaming plug-in, which the engine loads from its library directory: a
// search fills a result list, keys move between the text and the results,
// play and back become actions, and no list outlives its playlist.
#include "CatalogueTestSupport.h"

#include "Action.h"
#include "ButtonBase.h"
#include "ClipItemRoles.h"
#include "ClipObject.h"
#include "FFListWidget.h"
#include "GraphicsWidgetBar.h"
#include "PlaylistGroupCollection.h"
#include "PlaylistWidget.h"
#include "Provider.h"
#include "ScrollAreaWidget.h"
#include "SearchView.h"
#include "SearchViewControl.h"
#include "TextInputWidget.h"
#include "TitleWidget.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::Requests;
using cataloguetest::StreamingHost;

class SearchViewTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        host = std::make_unique<StreamingHost>(QStringLiteral("search"));
        control = std::make_unique<SearchViewControl>();
        requests = std::make_unique<Requests>(control.get());
        control->initView();
        control->initContent(host->handler->getContent());
        control->configurationUpdated(host->handler->getPluginConfigurations());
        uitest::activateScene(*control->getScene());
        control->start(&graphicsView, false);
        view = control->getView();
    }
    void TearDown() override
    {
        control->clearContent();
        requests.reset();
        control.reset();
        host.reset();
        CatalogueTest::TearDown();
    }
    // Returns whether the action was consumed.
    bool send(Action::Actions code, QVariant param = QVariant())
    {
        Action action(nullptr, code, param);
        control->handleAction(&action);
        return action.getAction() == Action::NO_ACTION;
    }
    void search(const QString& text)
    {
        view->setInitialFocus();
        view->getTextInput()->getLineEdit()->setText(text);
        send(Action::ENTER);
    }
    PlaylistWidget* result() const
    {
        return view->getPlaylistWidgets().isEmpty() ? nullptr : view->getPlaylistWidgets().first();
    }
    bool inputFocused() const { return view->getTextInput()->getLineEdit()->hasFocus(); }

    std::unique_ptr<StreamingHost> host;
    std::unique_ptr<SearchViewControl> control;
    std::unique_ptr<Requests> requests;
    QGraphicsView graphicsView;
    SearchView* view = nullptr;
};

// ENTER in the text starts a search at the plug-in; its clips arrive later
// and fill the one result list, drawn in preview mode.
TEST_F(SearchViewTest, SearchFillsTheResultList)
{
    EXPECT_EQ(control->objectName(), QStringLiteral("orvik-search-view-control"));
    EXPECT_EQ(graphicsView.scene(), control->getScene());
    host->plugin.clipsPerSearch = 3;

    search(QStringLiteral("novela"));
    ASSERT_FALSE(host->plugin.searches.empty());
    EXPECT_EQ(host->plugin.searches.back(), "novela");
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(view->getPlaylistWidgets().size(), 1);
    EXPECT_EQ(result()->getPlaylist()->role, PlaylistObject::ROLE_LAST_SEARCH);
    EXPECT_EQ(int(result()->getViewMode()), ClipViewMode::VIEW_MODE_PREVIEW);
    ASSERT_TRUE(bridgetest::waitFor([&] { return result()->getList()->count() == 4; }));
    EXPECT_EQ(result()->getList()->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("novela 0"));

    const QImage image = uitest::renderScene(*control->getScene(), QRectF(0, 0, 1280, 720));
    uitest::keepImage(image, QStringLiteral("catalogue_search_results"));
    // The title and the query in the top bar; below it the result's column,
    // three clips' titles one above the other.
    const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    EXPECT_GT(uitest::inkOf(image, white, QRect(0, 0, 400, 50)).width(), 120) << "the title and the query";
    const QRect titles = uitest::inkOf(image, white, QRect(0, 90, 400, 400));
    EXPECT_GT(titles.height(), 150) << "three titles";
    EXPECT_LT(titles.width(), 300) << "in one column";

    // A new search replaces the list.
    QPointer<PlaylistObject> first = result()->getPlaylist();
    search(QStringLiteral("futebol"));
    EXPECT_EQ(view->getPlaylistWidgets().size(), 1);
    EXPECT_NE(result()->getPlaylist(), first.data());
    bridgetest::processEvents();
    EXPECT_TRUE(first.isNull());
}

// The bridge deletes the last result as soon as a search reaches it, even
// when it then finds no playlist: the view must not keep a list over it.
TEST_F(SearchViewTest, NoListOutlivesItsPlaylist)
{
    search(QStringLiteral("novela"));
    ASSERT_TRUE(bridgetest::waitFor([&] { return result() && result()->getList()->count() == 3; }));
    QPointer<PlaylistObject> shown = result()->getPlaylist();

    std::unique_ptr<Provider> provider(host->plugin.providers.front());
    host->plugin.providers.clear();
    search(QStringLiteral("jornal"));
    EXPECT_TRUE(view->getPlaylistWidgets().isEmpty());
    bridgetest::processEvents();
    EXPECT_TRUE(shown.isNull());
    // Keys and refreshes find nothing to touch.
    send(Action::DOWN);
    send(Action::ENTER);
    view->updatePlaylistWidgets();
    host->plugin.providers.push_back(provider.release());

    // An empty text searches nothing.
    const size_t searches = host->plugin.searches.size();
    search(QString());
    EXPECT_EQ(host->plugin.searches.size(), searches);
}

TEST_F(SearchViewTest, PlayAndBackBecomeActions)
{
    search(QStringLiteral("novela"));
    ASSERT_TRUE(bridgetest::waitFor([&] { return result() && result()->getList()->count() == 3; }));
    PlaylistObject* playlist = result()->getPlaylist();

    // ENTER on a selected row plays its clip.
    result()->getList()->setCurrentRow(1);
    EXPECT_TRUE(send(Action::ENTER));
    ASSERT_EQ(requests->codes, QList<int>{Action::PLAY});
    EXPECT_EQ(requests->objects.last(), playlist->getObjectAt(1));

    // A tap on the list's title plays the first clip, not the playlist.
    QTest::mouseClick(result()->getTitleBar(), Qt::LeftButton);
    ASSERT_EQ(requests->codes.size(), 2);
    EXPECT_EQ(requests->codes.last(), int(Action::PLAY));
    EXPECT_EQ(requests->objects.last(), playlist->getObjectAt(0));

    // A held Backspace in an empty text does nothing; a single one goes back.
    view->setInitialFocus();
    view->getTextInput()->getLineEdit()->clear();
    EXPECT_TRUE(send(Action::BACK, true));
    EXPECT_EQ(requests->codes.size(), 2);
    EXPECT_TRUE(send(Action::BACK, false));
    EXPECT_EQ(requests->codes.last(), int(Action::SHOW_PREVIOUS_VIEW));

    // Every other key is the view's; closing the program is not.
    EXPECT_TRUE(send(Action::VOLUME_UP));
    EXPECT_TRUE(send(Action::NEXT_CHANNEL));
    EXPECT_FALSE(send(Action::CLOSE_ORVIK));
    EXPECT_EQ(requests->codes.size(), 3);

    CriticalLog log;
    view->addPlaylist(nullptr);
    emit view->signal_play(static_cast<ClipObject*>(nullptr));
    emit view->signal_play(static_cast<PlaylistObject*>(nullptr));
    EXPECT_TRUE(log.contains("addPlaylist() - invalid playlist"));
    EXPECT_TRUE(log.contains("slot_play() - null clip"));
    EXPECT_TRUE(log.contains("slot_play() - null playlist"));
    EXPECT_EQ(view->getPlaylistWidgets().size(), 1);
    EXPECT_EQ(requests->codes.size(), 3);
}

// DOWN leaves the text for the results, UP on the first row comes back.
TEST_F(SearchViewTest, KeysMoveBetweenTextAndResults)
{
    // Without results DOWN stays in the text, consumed all the same.
    view->setInitialFocus();
    EXPECT_TRUE(send(Action::DOWN));
    EXPECT_EQ(view->getScrollArea()->getFocusWidget(), nullptr);

    search(QStringLiteral("novela"));
    ASSERT_TRUE(bridgetest::waitFor([&] { return result() && result()->getList()->count() == 3; }));
    view->setInitialFocus();
    send(Action::DOWN);
    EXPECT_EQ(view->getScrollArea()->getFocusWidget(), result());
    EXPECT_FALSE(inputFocused());

    result()->getList()->setCurrentRow(1);
    send(Action::UP);
    EXPECT_EQ(result()->getCurrentRow(), 0);
    EXPECT_FALSE(inputFocused());
    send(Action::UP);
    EXPECT_TRUE(inputFocused());
}

} // namespace
