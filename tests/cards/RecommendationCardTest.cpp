/*
 * Drives the recommendation card's faces and their controller inside a graphics scene: clicks, key
 * actions and notifier signals go in, and row texts, icons, emitted signals, opened addresses and
 * log messages are checked. FaceStage holds a single face for tests of its list, while
 * ControlStage joins the controller to two notifiers so that requests and answers run the whole
 * way round. OpenedUrls catches addresses meant for the desktop and DialogAnswer replies to a
 * modal dialog; both have to exist before the step that triggers them. Picture downloads finish in
 * the event loop, so those tests poll while processing events before they check a result.
 */
#include "CardModel.h"
#include "CardNotifiers.h"
#include "CardTestSupport.h"

#include "Action.h"
#include "CtxCrossFadeCard.h"
#include "CtxRecommendationCard.h"
#include "CtxRecommendationCardCtrl.h"
#include "Eventually.h"
#include "HttpTestServer.h"
#include "ScmPluginListWidgetItem.h"
#include "ScmRecommenderListWidgetItem.h"
#include "WebAccess.h"

#include <QBuffer>
#include <QGraphicsProxyWidget>
#include <QInputDialog>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cardtest::findItem;
using cardtest::findItems;
using cardtest::recommendation;
using cardtest::rowTexts;
using Face = CtxRecommendationCard;

// A click on a row as the user makes it.
void clickRow(QListWidget* list, int row)
{
    // visualItemRect is in viewport coordinates, so a row scrolled out of view would have its
    // centre outside the viewport and the click would miss it.
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// What the desktop would have opened, while it exists.
struct OpenedUrls {
    // Installing an opener hands back the one it replaces, which the destructor puts back, so one
    // test's catcher does not leak into the next. The lambda holds this object's address, so the
    // object must stay where it was built for as long as it is installed.
    OpenedUrls()
    {
        previous = WebAccess::setUrlOpener([this](const QUrl& url) {
            urls.append(url);
            // True reports the address as opened, so the caller sees a desktop that accepted it.
            return true;
        });
    }
    ~OpenedUrls() { WebAccess::setUrlOpener(previous); }
    QList<QUrl> urls;
    WebAccess::UrlOpener previous;
};

// A face of one mode in a card-sized holder of a scene, shown.
struct FaceStage {
    // The face is built as a child of the holder, and list points at the widget embedded in it.
    // Deleting the holder therefore takes the face along and leaves both pointers dangling. The
    // destructor body runs before the members are destroyed, so the holder leaves the scene while
    // the scene still exists.
    explicit FaceStage(Face::CardMode mode)
    {
        scene.setSceneRect(0, 0, 1280, 720);
        holder = new QGraphicsWidget();
        holder->resize(460, 380);
        scene.addItem(holder);
        face = new Face(holder, mode);
        list = cardtest::embeddedWidget<QListWidget>(face);
    }
    ~FaceStage() { delete holder; }
    QGraphicsScene scene;
    QGraphicsWidget* holder;
    Face* face;
    QListWidget* list;
};

// Encodes a single-colour image in memory, so that a picture's size and colour after download and
// scaling can be predicted.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Five rows cover the ways a picture can turn out: one arrives, one is a 404, one is no image, one
// has no address and one has an address that is refused.
TEST(RecommendationCard, RecommendersShowTheirPicturesWhenTheyCome)
{
    const QByteArray picture = png(QSize(64, 48), Qt::red);
    HttpTestServer server([&](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        if (request.target == "/ana.png") {
            response.headers = {"Content-Type: image/png"};
            response.body = picture.toStdString();
        } else if (request.target == "/broken.png") {
            response.headers = {"Content-Type: image/png"};
            response.body = "no picture here";
        } else {
            response.status = 404;
        }
        return response;
    });
    // A port of 0 would mean the server is not listening, and the waits below would then run out
    // without telling why.
    ASSERT_GT(server.port(), 0);
    auto at = [&](const char* path) { return QString::fromStdString(server.url(path)); };

    FaceStage stage(Face::MODE_RECOMMENDERS);
    // The capture has to exist before the rows are added, since adding them starts the downloads
    // and the refusal is looked for in this log.
    QtLogCapture log;
    stage.face->addRecommenders({
        recommendation(QStringLiteral("Ana"), at("/ana.png"), QString(), QStringLiteral("twitter")),
        recommendation(QStringLiteral("Bia"), at("/missing.png"), QString(), QStringLiteral("twitter")),
        recommendation(QStringLiteral("Caio"), at("/broken.png"), QString(), QStringLiteral("facebook")),
        recommendation(QStringLiteral("Dora"), QString(), QString(), QStringLiteral("linkedin")),
        recommendation(QStringLiteral("Eva"), QStringLiteral("file:///etc/passwd"), QString(), QStringLiteral("twitter")),
    });
    ASSERT_EQ(stage.list->count(), 5);
    EXPECT_EQ(rowTexts(stage.list).first(), QStringLiteral("twitter\nAna"));
    EXPECT_EQ(stage.list->item(0)->type(), ScmRecommenderListWidgetItem::ItemType);
    // The first row is current, so that keys have a place to start from, yet it is not selected.
    EXPECT_EQ(stage.list->currentRow(), 0);
    EXPECT_TRUE(stage.list->selectedItems().isEmpty());
    auto decoration = [&](int row) { return stage.list->item(row)->data(Qt::DecorationRole).value<QPixmap>(); };
    // The network's icon until the picture comes.
    EXPECT_EQ(decoration(0).size(), QSize(32, 32));

    // Waits for all three downloads to end: the 404 logs a network error, the broken body an
    // invalid image, and the good picture changes its row. Checking sooner would let the icon
    // checks on rows 1 and 2 pass merely because their downloads were still running. The 64x48
    // picture is fitted into 32x32 with its proportions kept, which gives 32x24.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return log.contains(QStringLiteral("network error")) && log.contains(QStringLiteral("invalid image"))
            && decoration(0).size() == QSize(32, 24);
    }, 10000));
    // (16, 12) is the middle of the 32x24 picture, away from edges that scaling might blend.
    EXPECT_EQ(decoration(0).toImage().pixelColor(16, 12), QColor(Qt::red));
    // Failed downloads keep the network's icon.
    EXPECT_EQ(decoration(1).size(), QSize(32, 32));
    EXPECT_EQ(decoration(2).size(), QSize(32, 32));
    // No address, no download; an address that is not a web address is refused.
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_TRUE(log.contains(QStringLiteral("refused to fetch \"file:///etc/passwd\"")));

    // Rows added later come after the others; reset empties the list, and a
    // download still running goes with its row.
    stage.face->addRecommenders({recommendation(QStringLiteral("Fabi"), at("/ana.png"), QString(),
                                                QStringLiteral("twitter"))});
    EXPECT_EQ(stage.list->count(), 6);
    // No events have been processed since the sixth row was added, so its picture cannot have been
    // delivered yet and the reset meets a pending download.
    stage.face->reset();
    EXPECT_EQ(stage.list->count(), 0);
    stage.face->addRecommenders({});
    EXPECT_EQ(stage.list->count(), 0);
}

// A picture server that sends without end, or never answers, is not waited
// for: what announces or brings more than a picture may have is aborted, and
// so is what does not come in time (its timer is stepped here).
TEST(RecommendationCard, RecommenderPicturesAreBoundedInSizeAndTime)
{
    // One byte over the limit is the smallest body that has to be refused, so this also pins down
    // where the limit lies.
    const std::string tooLarge(WebAccess::kPictureBytes + 1, 'x');
    HttpTestServer server([&](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        response.headers = {"Content-Type: image/png"};
        response.body = tooLarge;
        if (request.target == "/endless.png") {
            // No length: only the bytes tell, and more keep coming.
            response.contentLength = -2;
            // Four times the limit, sent in 256 KiB pieces with pauses, leaves much still to come
            // when the count passes the limit. The download must then be cut off in mid-transfer
            // instead of being judged at its end.
            response.body = std::string(4 * tooLarge.size(), 'x');
            response.chunkSize = 256 * 1024;
            response.chunkDelayMs = 5;
        }
        return response;
    });
    HttpTestServer silent([](const HttpTestServer::Request&) {
        HttpTestServer::Response response;
        // Longer than the two waits below together (20 s and 10 s), so this answer cannot arrive
        // by itself and end the download before the timer does.
        response.delayMs = 45000;
        return response;
    });
    ASSERT_GT(server.port(), 0);
    ASSERT_GT(silent.port(), 0);

    FaceStage stage(Face::MODE_RECOMMENDERS);
    QtLogCapture log;
    stage.face->addRecommenders({
        recommendation(QStringLiteral("Ana"), QString::fromStdString(server.url("/huge.png")), QString(),
                       QStringLiteral("twitter")),
        recommendation(QStringLiteral("Bia"), QString::fromStdString(server.url("/endless.png")), QString(),
                       QStringLiteral("twitter")),
        recommendation(QStringLiteral("Caio"), QString::fromStdString(silent.url("/silent.png")), QString(),
                       QStringLiteral("twitter")),
    });
    ASSERT_EQ(stage.list->count(), 3);
    // The silent server must have received its request before the timer is stepped, so that what
    // times out is a download truly waiting for its answer.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return log.contains(QStringLiteral("announces more than a picture may have")) &&
               log.contains(QStringLiteral("brings more than a picture may have")) && silent.requestCount() == 1;
    }, 20000));
    // The download's timer is a child of the row and is found by its object name. Renaming it or
    // giving it another parent breaks the lookup below.
    auto* silentRow = dynamic_cast<ScmRecommenderListWidgetItem*>(stage.list->item(2));
    ASSERT_NE(silentRow, nullptr);
    QList<QTimer*> timers = silentRow->findChildren<QTimer*>(QStringLiteral("WebAccess-timeout"));
    ASSERT_EQ(timers.size(), 1);
    // Restarting with an interval of 0 makes the timer fire on the next pass of the event loop, so
    // the timeout path runs without waiting out the real limit.
    timers.front()->start(0);
    // Three downloads must end, each as a network error or as an invalid image, so the two counts
    // are added. Two network errors and one invalid image make 3, as do three network errors.
    // Which of them an oversized picture gives depends on how much had arrived when it was
    // aborted.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        // A refused picture that had come whole is dropped unread: an invalid image.
        return log.contains(QStringLiteral("did not come in time")) &&
               log.count(QStringLiteral("network error")) + log.count(QStringLiteral("invalid image")) >= 3;
    }, 10000));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(stage.list->item(row)->data(Qt::DecorationRole).value<QPixmap>().size(), QSize(32, 32)) << row;
    silent.stop();
}

TEST(RecommendationCard, ALinkOpensOnlyWhenItIsAWebAddress)
{
    const struct {
        const char* link;
        bool opens;
    } rows[] = {
        {"https://friends.example/ana", true},  {"http://friends.example/bia", true},
        {"HTTPS://FRIENDS.EXAMPLE/caio", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},          {"ftp://friends.example/dora", false},
        {"/friends/eva", false},                 {"", false},
        {"https:///no-host", false},             {"smb://server/share", false},
    };
    FaceStage stage(Face::MODE_RECOMMENDERS);
    QList<SocialMediaRecommendation> recommendations;
    for (const auto& row : rows)
        recommendations.append(recommendation(QStringLiteral("Ana"), QString(), QString::fromLatin1(row.link),
                                              QStringLiteral("twitter")));
    stage.face->addRecommenders(recommendations);
    stage.face->show();
    // Installed before the first click, so that the accepted links end up in the list and not in a
    // browser.
    OpenedUrls opened;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].link);
        // A new capture for each row keeps one row's refusal from being counted for the next. For
        // the same reason the caught addresses are cleared before the click.
        QtLogCapture log;
        opened.urls.clear();
        clickRow(stage.list, i);
        // Each click must have exactly one of two results, an opened address or a logged refusal;
        // a link dropped silently fails the second check.
        EXPECT_EQ(opened.urls.size(), rows[i].opens ? 1 : 0);
        EXPECT_EQ(log.contains(QStringLiteral("refused to open")), !rows[i].opens);
    }
}

TEST(RecommendationCard, PluginRowsFollowTheLoginState)
{
    FaceStage via(Face::MODE_RECOMMEND_VIA);
    FaceStage recommenders(Face::MODE_RECOMMENDERS);
    // A plug-in is known to the face by its address alone, so plain integers can serve as plug-ins
    // and their values do not matter.
    int friends = 0;
    int twitter = 0;
    // Each mode ignores the other's rows.
    via.face->addRecommenders({recommendation(QStringLiteral("Ana"), QString(), QString(), QStringLiteral("twitter"))});
    recommenders.face->addPlugin(&friends, QStringLiteral("Friends"), true, QStringLiteral("ana"), QString());
    recommenders.face->userLoggedIn(&friends, QStringLiteral("Friends"), QStringLiteral("ana"), QString());
    EXPECT_EQ(via.list->count(), 0);
    EXPECT_EQ(recommenders.list->count(), 0);
    // A null plug-in or an empty name is turned away before anything is added, so not even the
    // fixed networks appear.
    via.face->addPlugin(nullptr, QStringLiteral("Friends"), true, QString(), QString());
    via.face->addPlugin(&friends, QString(), true, QString(), QString());
    EXPECT_EQ(via.list->count(), 0);

    // The fixed networks come first, once.
    via.face->addPlugin(&friends, QStringLiteral("Friends"), false, QString(), QString());
    // The first accepted plug-in brings in the three fixed rows ahead of its own, which makes
    // four. A fixed row's text is the error key with the network's name joined on, as in
    // "recommendation.info.error" plus "twitter".
    EXPECT_EQ(rowTexts(via.list),
              QStringList({"recommendation.info.errortwitter", "recommendation.info.errorfacebook",
                           "recommendation.info.errorlinkedin", "Friends\nrecommendation.info.clicktologin"}));
    // A plug-in that serves a fixed network takes its row.
    via.face->addPlugin(&twitter, QStringLiteral("Twitter"), true, QStringLiteral("bia"), QString());
    // The count stays at four because "Twitter" matches the fixed "twitter" row and takes over row
    // 0. Appending it would have given five.
    ASSERT_EQ(via.list->count(), 4);
    EXPECT_EQ(via.list->item(0)->text(), QStringLiteral("Twitter\n bia"));
    // Its icon is the theme's for the network, whatever the case of its name.
    EXPECT_EQ(via.list->item(0)->data(Qt::DecorationRole).value<QPixmap>().size(), QSize(32, 32));
    auto* row = dynamic_cast<ScmPluginListWidgetItem*>(via.list->item(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->plugin, &twitter);
    // Once taken over, the row belongs to the plug-in, and a click on it is handled by login state
    // like that of other plug-in rows.
    EXPECT_FALSE(row->fixedRow);

    // A click recommends through a logged-in plug-in and logs in to another;
    // a fixed network without a plug-in does nothing.
    QSignalSpy recommend(via.face, &Face::signal_recommendViaButtonPressed);
    QSignalSpy login(via.face, &Face::signal_socialMediaLoginUser);
    via.face->show();
    clickRow(via.list, 0);
    clickRow(via.list, 3);
    clickRow(via.list, 1);
    ASSERT_EQ(recommend.count(), 1);
    EXPECT_EQ(recommend.at(0).at(0).value<void*>(), &twitter);
    ASSERT_EQ(login.count(), 1);
    EXPECT_EQ(login.at(0).at(0).value<void*>(), &friends);
    // The row was added without a user name, so the login is requested with an empty one.
    EXPECT_EQ(login.at(0).at(1).toString(), QString());

    via.face->userLoggedIn(&friends, QStringLiteral("Friends"), QStringLiteral("caio"), QString());
    EXPECT_EQ(via.list->item(3)->text(), QStringLiteral("Friends\n caio"));
    via.face->userLoggedOut(&twitter, QStringLiteral("Twitter"), QStringLiteral("bia"));
    EXPECT_EQ(via.list->item(0)->text(), QStringLiteral("Twitter\nrecommendation.info.clicktologin"));
    // The same row that recommended before now asks for a login, so the recommendation count stays
    // at 1 while the logins go from 1 to 2.
    clickRow(via.list, 0);
    EXPECT_EQ(recommend.count(), 1);
    EXPECT_EQ(login.count(), 2);

    // Emptied, the list does not bring the fixed networks back.
    via.face->reset();
    via.face->addPlugin(&friends, QStringLiteral("Friends"), true, QStringLiteral("caio"), QString());
    EXPECT_EQ(rowTexts(via.list), QStringList({"Friends\n caio"}));
}

TEST(RecommendationCard, KeysMoveThroughTheRowsAndGoBack)
{
    FaceStage stage(Face::MODE_RECOMMENDERS);
    stage.face->addRecommenders({recommendation("Ana", "", "", "twitter"), recommendation("Bia", "", "", "twitter"),
                                 recommendation("Caio", "", "", "twitter")});
    stage.face->show();
    QSignalSpy back(stage.face, &Face::signal_cancelButtonClicked);
    // The steps build on each other, each starting from the row the one before left. UP at row 0
    // and DOWN at row 2 stay put but are still consumed, so the keys do not wrap round or pass on
    // to another handler. PLAY and CLOSE_ORVIK are left for others, and BACK also returns the
    // current row to 0.
    const struct {
        Action::Actions action;
        int row; // afterwards
        bool consumed;
    } rows[] = {
        {Action::UP, 0, true},     {Action::DOWN, 1, true},        {Action::DOWN, 2, true},
        {Action::DOWN, 2, true},   {Action::UP, 1, true},          {Action::ENTER, 1, true},
        {Action::PLAY, 1, false},  {Action::CLOSE_ORVIK, 1, false}, {Action::BACK, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        Action action(nullptr, row.action);
        stage.face->handleAction(&action);
        EXPECT_EQ(stage.list->currentRow(), row.row);
        // Consuming an action turns it into NO_ACTION; one the face does not handle keeps its
        // value for the next handler.
        EXPECT_EQ(action.getAction(), row.consumed ? Action::NO_ACTION : row.action);
    }
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(stage.list->selectedItems().isEmpty());
    // An action that carries the face itself as its first argument is left untouched, whereas the
    // same BACK with a null one was consumed above.
    Action own(stage.face, Action::BACK);
    stage.face->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::BACK);
}

// The controller in a scene, with two networks' notifiers.
struct ControlStage {
    // Members are destroyed in reverse order of declaration, so the controller, declared last,
    // goes before the scene and the notifiers it is connected to. Moving it up among the members
    // would change that.
    ControlStage()
        : control(std::make_unique<CtxRecommendationCardCtrl>())
    {
        scene.setSceneRect(0, 0, 1280, 720);
        scene.addItem(control->getCard());
        control->initialize();
        // One network is logged in and the other is not, so a click on each row can be told apart
        // by its effect. The plug-ins are again identified by address.
        first.plugins = {{&friendsPlugin, QStringLiteral("Friends"), true, QStringLiteral("ana")}};
        second.plugins = {{&circlePlugin, QStringLiteral("Circle"), false, QString()}};
        for (cardtest::SocialNotifier* notifier : {&first, &second})
            control->setNotifier(notifier);
    }
    // Finds the first face on show, or returns null if there is none. A child of a hidden graphics
    // item counts as hidden too, so a hidden card also gives null.
    Face* visibleFace()
    {
        for (Face* face : findItems<Face>(control->getCard())) {
            if (face->isVisible())
                return face;
        }
        return nullptr;
    }

    int friendsPlugin = 0;
    int circlePlugin = 0;
    cardtest::SocialNotifier first;
    cardtest::SocialNotifier second;
    QGraphicsScene scene;
    std::unique_ptr<CtxRecommendationCardCtrl> control;
};

TEST(RecommendationCardCtrl, RecommendsThroughALoggedInNetworkAndLogsInToTheOthers)
{
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel(&plugin, "Globo", 5);
    FFProgram* news = channel.addProgram(&plugin, "Jornal Nacional", "", 20);
    ControlStage stage;
    {
        // The block ends the capture early, so it covers the null notifier alone. That call is
        // logged and leaves the existing notifiers connected, as the request counts below show.
        QtLogCapture log;
        stage.control->setNotifier(nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("Trying to add NULL socialMediaNotifier!")));
    }
    // The same notifier again is heard once.
    stage.control->setNotifier(&stage.first);
    // The content has to be set before the click on a logged-in row, since the list and object
    // passed to the notifier come from here.
    stage.control->setContent(&channel.list, news);
    stage.control->showRecommendCard();
    // The first notifier was set twice but is asked once, so setting it again replaced its
    // connection and did not add a second.
    EXPECT_EQ(stage.first.pluginRequests, 1);
    EXPECT_EQ(stage.second.pluginRequests, 1);
    ASSERT_TRUE(stage.control->getCard()->isVisible());
    Face* face = stage.visibleFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getMode(), Face::MODE_RECOMMEND_VIA);
    QListWidget* list = cardtest::embeddedWidget<QListWidget>(face);
    // Each notifier answers in the order it was connected: the one given
    // again last.
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Circle\nrecommendation.info.clicktologin"));
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("Friends\n ana"));

    // A network not logged in starts its login.
    clickRow(list, 3);
    ASSERT_EQ(stage.second.loginsStarted.size(), 1u);
    EXPECT_EQ(stage.second.loginsStarted[0], &stage.circlePlugin);
    EXPECT_EQ(stage.second.loginNames, QStringList({QString()}));
    // The card stays up while a login is under way, which matters because a login step that
    // completes after the card has closed is ignored.
    EXPECT_TRUE(stage.control->getCard()->isVisible());

    // A logged-in one recommends the content and the card goes.
    clickRow(list, 4);
    ASSERT_EQ(stage.first.recommended.size(), 1u);
    EXPECT_EQ(stage.first.recommended[0].plugin, &stage.friendsPlugin);
    EXPECT_EQ(stage.first.recommended[0].list, &channel.list);
    EXPECT_EQ(stage.first.recommended[0].object, news);
    // The controller's own state is checked, not the item's visibility, because the card fades out
    // and can still be visible while its animation runs.
    EXPECT_FALSE(stage.control->getVisibilityState());

    // Its outcome is passed on for the hub to show.
    QSignalSpy message(stage.control.get(), &CtxRecommendationCardCtrl::signal_recommendationMessageReceived);
    emit stage.first.signal_recommendationMessageReceived(QStringLiteral("Friends"), QStringLiteral("ok"),
                                                          QStringLiteral("done"));
    ASSERT_EQ(message.count(), 1);
    EXPECT_EQ(message.at(0).at(1).toString(), QStringLiteral("ok"));

    // Login state changes reach the rows; the list is updated, not rebuilt.
    emit stage.second.signal_userLoggedIn(&stage.circlePlugin, QStringLiteral("Circle"), QStringLiteral("bia"),
                                          QString());
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Circle\n bia"));
    stage.control->showRecommendCard();
    // The networks are matched to the rows they already have, so showing the card again leaves
    // five rows and not seven.
    EXPECT_EQ(list->count(), 5);

    // The recommend-via face takes the background colour, the other keeps its own.
    stage.control->setBackgroundColor(QColor(0x40, 0x10, 0x10));
    // Compares two truth values, so a single check covers both faces: the colour must be there on
    // the recommend-via face and must be absent on the other.
    for (Face* each : findItems<Face>(stage.control->getCard()))
        EXPECT_EQ(each->getBackgroundColor() == QColor(0x40, 0x10, 0x10), each->getMode() == Face::MODE_RECOMMEND_VIA);
}

TEST(RecommendationCardCtrl, TheRecommendersCardListsWhoRecommended)
{
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel(&plugin, "Globo", 5);
    FFProgram* news = channel.addProgram(&plugin, "Jornal Nacional", "", 20);
    ControlStage stage;
    // Just the first notifier has answers; the second is asked as well but contributes no rows.
    stage.first.recommendations = {recommendation("Ana", "", "https://friends.example/ana", "twitter"),
                                   recommendation("Bia", "", "https://friends.example/bia", "twitter")};
    stage.control->setContent(&channel.list, news);
    // Shown twice to prove that the list is filled afresh each time: two rows remain where adding
    // to the old ones would give four. Each showing also asks the notifiers again, hence the two
    // requests counted below.
    for (int pass = 0; pass < 2; ++pass)
        stage.control->showRecommendersCard();
    Face* face = stage.visibleFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getMode(), Face::MODE_RECOMMENDERS);
    EXPECT_EQ(cardtest::embeddedWidget<QListWidget>(face)->count(), 2);
    EXPECT_EQ(stage.second.recommendationRequests, 2);

    // Recommendations for other content while it is shown are added.
    emit stage.second.signal_notifySocialMediaRecommendations(
        nullptr, nullptr, {recommendation("Caio", "", "", "facebook")});
    EXPECT_EQ(cardtest::embeddedWidget<QListWidget>(face)->count(), 3);

    // Without content nobody answers and the list stays empty.
    stage.control->setContent(nullptr, nullptr);
    stage.control->showRecommendersCard();
    // The three rows from before are gone as well, so the list is emptied on showing and not
    // merely when new answers arrive.
    EXPECT_EQ(cardtest::embeddedWidget<QListWidget>(face)->count(), 0);

    Action back(nullptr, Action::BACK);
    stage.control->handleAction(&back);
    EXPECT_EQ(back.getAction(), Action::NO_ACTION);
    EXPECT_FALSE(stage.control->getVisibilityState());
}

// Answers the next modal dialog (a PIN entry) with a text, or cancels it.
struct DialogAnswer {
    // A modal dialog blocks its caller in an event loop of its own, so the answer must be queued
    // before the signal that opens the dialog. The zero timer then fires inside that loop, finds
    // the dialog and closes it. The lambda uses this object, so the object has to live until the
    // timer has fired, even when no dialog appears.
    explicit DialogAnswer(QString answer, bool accept = true)
    {
        QTimer::singleShot(0, [this, answer, accept] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Counted after the check for a dialog, so 0 means the timer fired without finding
            // one, or has not fired yet.
            ++seen;
            title = dialog->windowTitle();
            label = dialog->labelText();
            dialog->setTextValue(answer);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
    }
    int seen = 0;
    QString title;
    QString label;
};

TEST(RecommendationCardCtrl, ALoginOpensOnlyAWebAuthorisationPage)
{
    ControlStage stage;
    OpenedUrls opened;
    // The card has to be open first, because a login step that arrives while it is closed is
    // ignored.
    stage.control->showRecommendCard();
    const QString page = QStringLiteral("https://circle.example/authorize?token=abc");

    // Without a code to type the page is all.
    emit stage.second.signal_loginFirstStepCompleted(&stage.circlePlugin, QStringLiteral("Circle"), page, false);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl(page));

    {
        // The signal's last argument says whether a code is needed. Here it is true, so the emit
        // returns only after the dialog has been answered.
        DialogAnswer answer(QStringLiteral("123456"));
        emit stage.second.signal_loginFirstStepCompleted(&stage.circlePlugin, QStringLiteral("Circle"), page, true);
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(answer.title, QStringLiteral("recommend.info.needsaccessCircle"));
        EXPECT_EQ(answer.label, QStringLiteral("recommend.info.pinentry"));
    }
    // The typed code goes back to the notifier that reported the first step, together with the
    // same plug-in.
    EXPECT_EQ(stage.second.verifiers, QStringList({"123456"}));
    EXPECT_EQ(stage.second.loginsFinished, std::vector<void*>({&stage.circlePlugin}));
    // Two ways of giving no code: cancelling with text already entered, and accepting an empty
    // field. Neither may reach the notifier, so the verifier count checked after the loop is still
    // 1.
    for (bool accept : {false, true}) {
        DialogAnswer answer(accept ? QString() : QStringLiteral("654321"), accept);
        emit stage.second.signal_loginFirstStepCompleted(&stage.circlePlugin, QStringLiteral("Circle"), page, true);
        EXPECT_EQ(answer.seen, 1);
    }
    EXPECT_EQ(stage.second.verifiers.size(), 1);

    // An address that is no web page is not opened, and no code is asked for.
    opened.urls.clear();
    for (const char* address : {"file:///home/user/.config?token=abc", "javascript:alert(1)", "custom-handler:login"}) {
        SCOPED_TRACE(address);
        QtLogCapture log;
        DialogAnswer answer(QStringLiteral("123"));
        emit stage.second.signal_loginFirstStepCompleted(&stage.circlePlugin, QStringLiteral("Circle"),
                                                         QString::fromLatin1(address), true);
        // With no dialog there is no nested loop to run the queued answer, so it is run here. This
        // makes the count of 0 meaningful, and it lets the timer fire while the answer object it
        // points to still exists.
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.seen, 0);
        EXPECT_TRUE(log.contains(QStringLiteral("refused to open")));
        // Tokens in an address are not written to the log.
        EXPECT_FALSE(log.contains(QStringLiteral("token=abc")));
    }
    EXPECT_TRUE(opened.urls.isEmpty());

    // A login the user left by closing the card opens nothing.
    stage.control->hideCard();
    // Hiding starts a fade, so its time line is run to the end to have the card really invisible
    // before the late login step arrives.
    cardtest::finish(cardtest::timeLineOf(findItem<CtxCrossFadeCard>(stage.control->getCard())));
    ASSERT_FALSE(stage.control->getCard()->isVisible());
    emit stage.second.signal_loginFirstStepCompleted(&stage.circlePlugin, QStringLiteral("Circle"), page, true);
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(stage.second.verifiers.size(), 1);
}

} // namespace
