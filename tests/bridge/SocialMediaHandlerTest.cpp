/*
 * Exercises the social media handler and the notifier it hands out, with a fake plug-in standing
 * in for a real network. Requests enter through the notifier's slots or the handler's methods and
 * are checked by what the fake recorded. Reports enter through the handler's notify calls, mostly
 * on an engine thread, and are checked as notifier signals; these arrive later, so a test waits or
 * processes events before it reads a spy. The sign-in question goes the other way: it blocks the
 * asking thread until a dialog on the GUI thread is answered, which is why the tests arrange the
 * answer or keep processing events.
 */
#include "BridgeTestSupport.h"

#include "FFService.h"
#include "MessagePostStatus.h"
#include "NtfSocialMediaStatusImpl.h"
#include "SocialMediaPluginHandler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;
using bridgetest::waitFor;

// Records the addresses the handler opens instead of starting a browser or
// any other program.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Handlers in QDesktopServices belong to the whole process, one per scheme. Two living
    // catchers would therefore compete: the later one takes over the schemes, and its destructor
    // leaves none registered for the earlier.
    UrlCatcher()
    {
        // The slot is passed by name and looked up at run time, so renaming open() without
        // changing this string still compiles but records nothing.
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The registrations point at this object and have to go before it does, or a later openUrl()
    // would call into a destroyed catcher.
    ~UrlCatcher() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    // A test that uses another scheme has to add it here. QDesktopServices passes addresses
    // without a registered handler on to the desktop, which would start a real program.
    static constexpr const char* kSchemes[] = {"http", "https", "file", "ftp", "mailto", "javascript", "smb"};
};

// Answers the verification-code dialog once it shows, from the GUI thread.
void answerDialogWith(const QString& text, bool confirm)
{
    // The dialog does not exist yet when this is called, so a repeating timer looks for it. The
    // call has to come before whatever opens the dialog or processes events, because a modal
    // dialog holds up its caller until it is answered.
    auto* timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, text, confirm]() {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // Leaves the timer running, so the next tick looks again.
        if (!dialog)
            return;
        timer->stop();
        // The timer is still emitting timeout() here, so its deletion is left to the event loop.
        timer->deleteLater();
        // The text is filled in even when the dialog is about to be rejected, so a cancelled
        // question can be told apart from one that was confirmed with no text.
        dialog->setTextValue(text);
        if (confirm)
            dialog->accept();
        else
            dialog->reject();
    });
    timer->start(5);
}

// Gives each test a started handler with one registered plug-in, "Friends", logged out unless the
// test sets loggedIn.
class SocialMediaHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = std::make_unique<SocialMediaPluginHandler>("data", "lib");
        // The 0 returned for this plug-in is the number start() takes on the next line; a failure
        // is reported as -1.
        ASSERT_EQ(handler->init(&plugin), 0);
        ASSERT_TRUE(handler->start(0));
        // The cast is unchecked: the first entry of the notifier list has to be the social media
        // one. The login test compares its getType().
        notifier = static_cast<NtfSocialMediaStatusImpl*>(handler->getNotifiers()->at(0));
    }

    // Declared before the handler so that it is destroyed after it. The handler takes itself off
    // the plug-in's listeners when it is deleted and needs the plug-in alive for that.
    FakeSocialPlugin plugin;
    std::unique_ptr<SocialMediaPluginHandler> handler;
    NtfSocialMediaStatusImpl* notifier = nullptr;
};

// Follows one login from the user name to the logout. The names hold letters outside Latin-1, so a
// conversion through anything but UTF-8 on either side would change them.
TEST_F(SocialMediaHandlerTest, LoginStepsKeepTheUsersTextsWhole)
{
    EXPECT_EQ(notifier->getType(), AbstractNotifier::NOTIFIER_SOCIAL_MEDIA_STATUS);
    QSignalSpy firstStep(notifier, &NtfSocialMediaStatus::signal_loginFirstStepCompleted);
    QSignalSpy loggedIn(notifier, &NtfSocialMediaStatus::signal_userLoggedIn);
    QSignalSpy loggedOut(notifier, &NtfSocialMediaStatus::signal_userLoggedOut);

    notifier->slot_startSocialMediaLogin(&plugin, QStringLiteral("Łukasz 東京"));
    ASSERT_EQ(plugin.loginTexts.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(plugin.loginTexts[0].c_str()), QStringLiteral("Łukasz 東京"));

    onEngineThread([&] {
        handler->notifyLoginFirstStepCompleted(&plugin, "https://friends.example/authorize?token=x", true);
        handler->notifyUserLoggedIn(&plugin, "Łukasz", "https://friends.example/me.png");
        handler->notifyUserLoggedOut(&plugin, "Łukasz");
    });
    // Logout is reported last, so once it has arrived the two earlier signals are expected to be
    // there as well and can be read without waiting again.
    ASSERT_TRUE(waitFor([&] { return loggedOut.count() == 1; }));
    ASSERT_EQ(firstStep.count(), 1);
    // The signal carries the plug-in as a void pointer made from Plugin*. Converting to a base
    // class can shift an address, so the expected value takes the same route before the
    // comparison.
    EXPECT_EQ(firstStep.at(0).at(0).value<void*>(), static_cast<void*>(static_cast<Plugin*>(&plugin)));
    EXPECT_EQ(firstStep.at(0).at(1).toString(), QStringLiteral("Friends"));
    EXPECT_EQ(firstStep.at(0).at(2).toString(), QStringLiteral("https://friends.example/authorize?token=x"));
    EXPECT_TRUE(firstStep.at(0).at(3).toBool());
    EXPECT_EQ(loggedIn.at(0).at(2).toString(), QStringLiteral("Łukasz"));

    notifier->slot_finalizeSocialMediaLogin(&plugin, QStringLiteral("código-42"));
    ASSERT_EQ(plugin.verifiers.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(plugin.verifiers[0].c_str()), QStringLiteral("código-42"));
    // Unknown plug-ins are refused.
    FakeSocialPlugin stranger("Stranger");
    EXPECT_FALSE(handler->startLogin(&stranger, "x"));
    EXPECT_TRUE(stranger.loginTexts.empty());

    plugin.loggedIn = true;
    plugin.userName = "Łukasz";
    QSignalSpy loaded(notifier, &NtfSocialMediaStatus::signal_socialMediaPluginLoaded);
    // Answered within the call, so the spy is read without waiting. Arguments 2 and 3 carry the
    // login state and the user name.
    notifier->slot_getLoadedSocialMediaPlugins();
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loaded.at(0).at(2).toBool());
    EXPECT_EQ(loaded.at(0).at(3).toString(), QStringLiteral("Łukasz"));

    // After quit the plug-in's reports are dropped.
    handler->quit();
    onEngineThread([&] { handler->notifyUserLoggedIn(&plugin, "a", "b"); });
    processEvents();
    // Still the one login from before quit(). Events were processed first, so a report that had
    // been queued would have raised the count to 2.
    EXPECT_EQ(loggedIn.count(), 1);
}

// The plug-in asks from its own thread; the dialog shows on the GUI thread
// and the answer travels back in UTF-8.
TEST_F(SocialMediaHandlerTest, VerificationCodeIsAskedOnTheGuiThread)
{
    UrlCatcher browser;
    std::string answer;
    // Set after the answer is stored, so a true value means the string is complete and can be read
    // from this thread.
    std::atomic<bool> done{false};
    std::thread pluginThread([&] {
        answer = handler->obtainUserAuthorization("https://friends.example/authorize");
        done = true;
    });
    answerDialogWith(QStringLiteral("pão-123"), true);
    // Waiting here is what processes the GUI events the dialog needs. Joining straight away would
    // block both threads: the plug-in thread on the answer, this one on the plug-in thread.
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    pluginThread.join();
    EXPECT_EQ(QString::fromUtf8(answer.c_str()), QStringLiteral("pão-123"));
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0], QUrl("https://friends.example/authorize"));

    // Cancelled: an empty answer.
    done = false;
    std::thread second([&] {
        answer = handler->obtainUserAuthorization("https://friends.example/again");
        done = true;
    });
    // The dialog holds "ignored" when it is rejected, so the empty answer below shows that the
    // rejection counts and not the text.
    answerDialogWith(QStringLiteral("ignored"), false);
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    second.join();
    EXPECT_TRUE(answer.empty());

    // A question still waiting when the handler quits is answered empty.
    done = false;
    std::thread third([&] {
        answer = handler->obtainUserAuthorization("https://friends.example/late");
        done = true;
    });
    // The question is queued but not shown: nobody processes events here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Called while the third thread is blocked in its question. quit() has to release it,
    // otherwise the join below would hang.
    handler->quit();
    third.join();
    EXPECT_TRUE(answer.empty());
    // Gives the question left in the queue its chance to run; after quit() it may no longer open a
    // dialog.
    processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A plug-in's sign-in address is opened only when it is a web address; any
// other is refused without asking for a code.
TEST_F(SocialMediaHandlerTest, OnlyWebSignInAddressesAreOpened)
{
    // Covers other schemes, also in capitals, a web scheme without a host, a bare path, an empty
    // text and a host without a scheme.
    const char* const refused[] = {
        "file:///etc/passwd", "FILE:///bin/sh", "ftp://friends.example/x", "mailto:a@friends.example",
        "javascript:alert(1)", "smb://server/share", "https://", "/authorize", "", "friends.example/authorize",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        // A new catcher and log for each address, so a failure belongs to the address named in the
        // trace.
        UrlCatcher desktop;
        CriticalLog log;
        // Asked on the GUI thread: a dialog would wait here for an answer.
        EXPECT_TRUE(handler->obtainUserAuthorization(address).empty());
        EXPECT_TRUE(desktop.urls.isEmpty());
        EXPECT_TRUE(log.contains("Sign-in address refused"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    UrlCatcher desktop;
    // Has to be set up first: the next call runs the dialog on this thread and returns once it is
    // answered.
    answerDialogWith(QStringLiteral("1234"), true);
    EXPECT_EQ(handler->obtainUserAuthorization("HTTP://friends.example/authorize"), "1234");
    EXPECT_EQ(desktop.urls, (QList<QUrl>{QUrl("http://friends.example/authorize")}));
    processEvents();
}

// A recommendation can fail at once, inside the call, or be settled later by a status from the
// plug-in. Both outcomes reach the views through the same signal: network name, headline, text.
TEST_F(SocialMediaHandlerTest, RecommendingReportsItsOutcome)
{
    QSignalSpy messages(notifier, &NtfSocialMediaStatus::signal_recommendationMessageReceived);
    FakeBroadcastPlugin broadcast;
    FakeService service(&broadcast, 5, AvContent::STREAM_TYPE_VIDEO, "Canal 5");
    FakeProgram program(&broadcast, &service, 0, 100, "Novela");
    FFService list;
    list.init(&service, 0);

    // The programme, else the service's own content.
    notifier->slot_recommendSocialMedia(&plugin, &list, nullptr);
    // An accepted recommendation produces no message yet; that comes with the plug-in's status.
    ASSERT_EQ(plugin.recommended.size(), 1u);
    EXPECT_EQ(plugin.recommended[0], &service);
    EXPECT_EQ(plugin.recommendationTexts[0], "Check this out:");
    EXPECT_EQ(messages.count(), 0);

    // One failing call and the message it should cause; reported is false where the handler gives
    // up without telling the views.
    struct Case {
        const char* name;
        void* target;
        bool withContent;
        bool accept;
        bool reported;
        QString subheadline;
        QString message;
    };
    // The last row shows the fallback text: the plug-in turns down the service, so the message
    // under "recommend.failed" is the content's own title, "Canal 5".
    const Case cases[] = {
        {"no plug-in", nullptr, true, true, true, "recommend.failed", "recommend.pluginnotinitialized"},
        {"no content", &plugin, false, true, true, "recommend.failed", "recommend.contentempty"},
        {"unknown plug-in", &broadcast, true, true, false, "", ""},
        {"refused", &plugin, true, false, true, "recommend.failed", "Canal 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        plugin.acceptRecommendation = c.accept;
        EXPECT_FALSE(handler->sendRecommendation(c.target, c.withContent ? &service : nullptr));
        ASSERT_EQ(messages.count(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(messages.at(0).at(1).toString(), c.subheadline);
            EXPECT_EQ(messages.at(0).at(2).toString(), c.message);
        }
    }

    // The plug-in's later status: only the exact "Success" counts.
    messages.clear();
    // "Success" with the response "Novela" gives the headline "Novela" and a confirming text,
    // while "success" gives "recommend.failed" with the response "why" as text. Both statuses are
    // locals of this lambda, so the handler has to take what it needs before the notify call
    // returns.
    onEngineThread([&] {
        MessagePostStatus success("Success");
        success.setResponse("Novela");
        handler->notifyStatusUpdated(&plugin, &success);
        MessagePostStatus almost("success");
        almost.setResponse("why");
        handler->notifyStatusUpdated(&plugin, &almost);
    });
    ASSERT_TRUE(waitFor([&] { return messages.count() == 2; }));
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Friends"));
    EXPECT_EQ(messages.at(0).at(1).toString(), QStringLiteral("Novela"));
    EXPECT_EQ(messages.at(0).at(2).toString(), QStringLiteral("recommend.hasbeenrecommended"));
    EXPECT_EQ(messages.at(1).at(1).toString(), QStringLiteral("recommend.failed"));
    EXPECT_EQ(messages.at(1).at(2).toString(), QStringLiteral("why"));

    // Messages received are shown and deleted.
    messages.clear();
    onEngineThread([&] {
        auto* message = new Message("Olá");
        message->setResponse("de um amigo");
        handler->notifyMessagesReceived(&plugin, {message});
    });
    ASSERT_TRUE(waitFor([&] { return messages.count() == 1; }));
    EXPECT_EQ(messages.at(0).at(1).toString(), QStringLiteral("Olá"));
}

// Recommendations reach the views by two roads with different rules: as the answer to a view's
// question, or as a batch the plug-in delivers unasked.
TEST_F(SocialMediaHandlerTest, RecommendationsOfContacts)
{
    FakeBroadcastPlugin broadcast;
    FakeService service(&broadcast, 5);
    FakeProgram program(&broadcast, &service, 0, 100, "Novela");
    FFService list;
    list.init(&service, 0);
    MediaObject programObject;
    programObject.init(&program, 0);

    // Asked by the views: nothing while logged out, no signal for nothing.
    QSignalSpy answered(notifier, qOverload<MediaList*, MediaObject*, QList<SocialMediaRecommendation>>(
                                      &NtfSocialMediaStatus::signal_notifySocialMediaRecommendations));
    plugin.stored = {{"Ana", "Novela"}, {"me", "Novela"}};
    notifier->slot_getSocialMediaRecommendationsForProgram(&list, &programObject);
    EXPECT_EQ(answered.count(), 0);
    plugin.loggedIn = true;
    plugin.userName = "me";
    notifier->slot_getSocialMediaRecommendationsForProgram(&list, &programObject);
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(1).value<MediaObject*>(), &programObject);
    const auto asked = answered.at(0).at(2).value<QList<SocialMediaRecommendation>>();
    // That road has no filter for the user's own recommendations.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].recommenderName, QStringLiteral("Ana"));
    EXPECT_EQ(asked[0].recommenderImage, QStringLiteral("http://pictures/Ana"));
    EXPECT_EQ(asked[0].recommenderProfile, QStringLiteral("http://profiles/Ana"));
    EXPECT_EQ(asked[0].socialNetwork, QStringLiteral("Friends"));
    EXPECT_EQ(asked[0].channel, QStringLiteral("Canal 5"));
    EXPECT_EQ(asked[0].programme, QStringLiteral("Novela"));
    // Compares the end of the path and leaves the directory in front of it open.
    EXPECT_TRUE(asked[0].networkIcon.endsWith(QStringLiteral("/images/icons/Friends_icon_32x32.png")));

    // Delivered by the plug-in: the user's own are left out, an empty batch is still told.
    QSignalSpy delivered(notifier, qOverload<void*, QList<SocialMediaRecommendation>>(
                                       &NtfSocialMediaStatus::signal_notifySocialMediaRecommendations));
    // The first batch holds "me" and "Bia"; with "me" as the logged-in user one entry is left. The
    // second is empty from the start and still causes a signal, hence the wait for two.
    onEngineThread([&] {
        handler->notifyRecommendationsFetched(&plugin, plugin.make({{"me", "Novela"}, {"Bia", "Jornal"}}));
        handler->notifyRecommendationsFetched(&plugin, {});
    });
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 2; }));
    const auto fetched = delivered.at(0).at(1).value<QList<SocialMediaRecommendation>>();
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched[0].recommenderName, QStringLiteral("Bia"));
    EXPECT_TRUE(delivered.at(1).at(1).value<QList<SocialMediaRecommendation>>().isEmpty());
}

// Tries start() before a plug-in is registered, with a number no plug-in has, and with a plug-in
// whose own initialisation fails. The inner block deletes the handler while the plug-in lives on,
// so its listener list can be checked afterwards.
TEST(SocialMediaHandler, StartAndTeardown)
{
    FakeSocialPlugin plugin;
    plugin.initResult = false;
    {
        SocialMediaPluginHandler handler("data", "lib");
        EXPECT_EQ(handler.init(nullptr), -1);
        EXPECT_FALSE(handler.start(0));
        EXPECT_EQ(handler.init(&plugin), 0);
        EXPECT_FALSE(handler.start(1));
        EXPECT_FALSE(handler.start(0));
        EXPECT_FALSE(handler.isActive());
        // Registered by init() and kept although start() failed, so the destructor has to remove
        // it even for a handler that was not active.
        EXPECT_EQ(plugin.listeners().size(), 1u);
    }
    // No plug-in keeps a deleted handler.
    EXPECT_TRUE(plugin.listeners().empty());
}

} // namespace

#include "SocialMediaHandlerTest.moc"
