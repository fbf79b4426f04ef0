// The start screen: its receiver search, the plug-in's states, the scan's
// progress page and result, the Wi-Fi receivers an announcer reports, and
// a first start of the running program over the real broadcast plug-in and
// the virtual stick, from the terms to the first channel.
#include "StartScreenTestSupport.h"

#include "Action.h"
#include "ScreenGeometryUtils.h"
#include "BackGroundGraphicsWidget.h"
#include "BasePluginCfgObject.h"
#include "BusyWheel.h"
#include "ButtonBase.h"
#include "CeClock.h"
#include "CeHandler.h"
#include "CtxWifiReceiverCard.h"
#include "CtxWifiReceiverCardCtrl.h"
#include "FFServices.h"
#include "IntroFrame.h"
#include "LocationNames.h"
#include "LocationView.h"
#include "LogoLookup.h"
#include "NtfBroadcastStatistics.h"
#include "NtfWifiReceiverImpl.h"
#include "ProgressWheel.h"
#include "SwipeGesture.h"
#include "UIControl.h"
#include "ViewBarView.h"
#include "WifiReceiverControl.h"
#include "WifiReceiverHandler.h"
#include "mdns_fake_announcer.h"
#include "sms_virtual_stick.h"

#include <QGraphicsSceneMouseEvent>
#include <QListWidget>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QSettings>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

using bridgetest::waitFor;
using startscreentest::cardHtml;
using startscreentest::cardTexts;
using startscreentest::keepScreen;

class LocationsNotifier : public NtfScan {
public:
    QMap<QString, QString> getCountriesAndFlags() override { return {{"Full Scan", "fullscan.png"}}; }
    void setSelectedCountry(std::string country) override { selected.push_back(country); }
    std::vector<std::string> selected;
};

class Logos : public LogoLookup {
public:
    std::string getFilename(std::string name) override { return name == "Globo" ? "/logos/globo.png" : ""; }
};

// A start screen of its own, with the notifiers of a broadcast plug-in.
class StartScreen : public startscreentest::StartScreenTest {
protected:
    void SetUp() override
    {
        StartScreenTest::SetUp();
        configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
        configuration.addNotifier(&scan);
        configuration.addNotifier(&statistics);
        QObject::connect(screen.get(), &AbstractViewControl::signal_handleAction, screen.get(), [this](Action* action) {
            requests.append(action->getAction());
            delete action;
        });
    }
    void configure()
    {
        QList<AbstractPluginCfgObject*> configurations{&configuration};
        screen->configurationUpdated(&configurations);
    }

    BasePluginCfgObject configuration;
    LocationsNotifier scan;
    NtfBroadcastStatistics statistics;
    QList<int> requests;
};

// The page is made of fixed pieces; the channel names come from the
// broadcast and are shown as text.
TEST_F(StartScreen, ProgressPageEscapesTheChannelNames)
{
    Logos logos;
    EXPECT_EQ(MaintenanceViewControl::progressPage(40, 2, {"Globo", "<b>Band & Co</b>"}, &logos),
              QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>"
                             "</head><body style=\"color:white\"> Searching for channels: 40%<br/><br/>"
                             "2 channels found<table cellspacing=\"3\" cellpadding=\"0\">"
                             "<tr><td><img src=\"/logos/globo.png\" alt=\"/logos/globo.png\" height=\"20\"/></td>"
                             "<td valign=\"middle\"> Globo</td>"
                             "<tr><td>&nbsp;</td><td valign=\"middle\"> &lt;b&gt;Band &amp; Co&lt;/b&gt;</td>"
                             "</tr></table></body></html>"));
    // At 0 % the page only says that the search begins.
    const QString start = MaintenanceViewControl::progressPage(0, 1, {"Globo"}, &logos);
    EXPECT_TRUE(start.contains(QStringLiteral("Tuning to the first frequencies...")));
    EXPECT_FALSE(start.contains(QStringLiteral("<table")));
    EXPECT_FALSE(MaintenanceViewControl::progressPage(30, 0, {}, nullptr).contains(QStringLiteral("<table")));
}

TEST_F(StartScreen, ScanProgressListsTheLastFiveChannelsThenTheResult)
{
    configure();
    scan.outputScanningStarted();
    EXPECT_TRUE(screen->isScanning());
    EXPECT_TRUE(cardTexts(screen.get()).contains(QStringLiteral("The channel search is starting.")));

    ProgressWheel* wheel = screen->getBackdrop()->getProgressWheel();
    for (int report = 1; report <= 8; ++report)
        scan.outputScanStatus(false, true, quint32(report * 10), quint32(report), 0,
                              {QStringLiteral("Channel %1").arg(report)});
    EXPECT_TRUE(wheel->isVisible());
    const QString page = cardHtml(screen.get());
    for (int report = 1; report <= 8; ++report)
        EXPECT_EQ(page.contains(QStringLiteral("Channel %1<").arg(report)), report > 3) << report;
    EXPECT_TRUE(cardTexts(screen.get()).contains(QStringLiteral("Searching")));
    keepScreen(screen.get(), QStringLiteral("start-screen-scan-progress"));

    // The last report: the count found, the wheel gone.
    scan.outputScanStatus(true, true, 100, 3, 0, {});
    EXPECT_FALSE(screen->isScanning());
    EXPECT_FALSE(wheel->isVisible());
    QStringList texts = cardTexts(screen.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Search complete")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3 channels found.")));
    keepScreen(screen.get(), QStringLiteral("start-screen-scan-complete"));

    // Nothing found is no success to report.
    scan.outputScanStatus(true, true, 100, 0, 0, {});
    EXPECT_TRUE(cardTexts(screen.get()).contains(QStringLiteral("Search complete")));
    EXPECT_TRUE(cardTexts(screen.get()).contains(
        QStringLiteral("No channels were found. Check the antenna and the location, then search again from the "
                       "settings.")));
    // A failed report ends the display whatever it says of its end.
    scan.outputScanStatus(false, true, 10, 0, 0, {});
    scan.outputScanStatus(false, false, 20, 0, 0, {});
    EXPECT_FALSE(screen->isScanning());
    EXPECT_FALSE(wheel->isVisible());
    EXPECT_TRUE(cardTexts(screen.get()).contains(QStringLiteral("Search failed")));
}

// A search that finds nothing leaves its notice up and the way on in sight:
// the settings (location, "Find channels") focused in the view bar, which
// Return opens. The notice used to fade after 5 s onto a bare logo screen.
TEST_F(StartScreen, ASearchThatFindsNothingLeavesTheWayOnInSight)
{
    configure();
    scan.outputScanStatus(false, true, 50, 0, 0, {});
    scan.outputScanStatus(true, true, 100, 0, 0, {});
    EXPECT_TRUE(cardTexts(screen.get()).contains(
        QStringLiteral("No channels were found. Check the antenna and the location, then search again from the "
                       "settings.")));
    EXPECT_FALSE(screen->getNotificationCard()->getAutoHideTimer()->isActive()) << "the notice stays";
    ViewBarView* bar = screen->getViewBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GE(bar->getFocusedButton(), 0);
    EXPECT_EQ(bar->getButtons().at(bar->getFocusedButton())->buttonType, ButtonBase::ButtonSettings);
    keepScreen(screen.get(), QStringLiteral("start-screen-search-found-nothing"));
    Action enter(nullptr, Action::ENTER);
    screen->handleAction(&enter);
    EXPECT_EQ(requests, (QList<int>{Action::SHOW_SETTINGS}));

    // A search that finds channels leaves the bar as it was.
    bar->hide();
    scan.outputScanStatus(true, true, 100, 4, 0, {});
    EXPECT_FALSE(bar->isVisible());
}

// Stop on the progress card cancels the scan; the plug-in's stop report and
// the canceled card follow.
TEST_F(StartScreen, StopCancelsTheScan)
{
    configure();
    // The fixture's receiver has taken the action; the plug-in answers within the call.
    QObject::connect(screen.get(), &AbstractViewControl::signal_handleAction, &scan, [this](Action*) {
        if (!requests.isEmpty() && requests.last() == Action::CANCEL_SCAN)
            scan.outputScanningStopped();
    });
    scan.outputScanStatus(false, true, 30, 1, 0, {QStringLiteral("Globo")});
    screen->getNotificationCard()->slot_notificationResponse(false);
    EXPECT_EQ(requests, (QList<int>{Action::CANCEL_SCAN}));
    EXPECT_FALSE(screen->isScanning());
    EXPECT_FALSE(screen->getBackdrop()->getProgressWheel()->isVisible());
    EXPECT_TRUE(cardTexts(screen.get()).contains(QStringLiteral("The channel search was canceled.")));
}

TEST_F(StartScreen, ReceiverSearchAndThePluginsStates)
{
    configure();
    BackGroundGraphicsWidget* backdrop = screen->getBackdrop();
    const QString defaultImage = backdrop->getCurrentImagePath();
    screen->slot_receiverWait();
    EXPECT_TRUE(screen->isWaitingForReceiver());
    EXPECT_TRUE(backdrop->getBusyWheel()->isVisible());
    EXPECT_NE(backdrop->getCurrentImagePath(), defaultImage);
    EXPECT_TRUE(screen->getReceiverWaitTimer().isActive());
    EXPECT_EQ(screen->getReceiverWaitTimer().interval(), 1000);
    EXPECT_TRUE(cardTexts(screen.get()).contains(QStringLiteral("Looking for the TV receiver. Make sure that it is plugged in.")));
    keepScreen(screen.get(), QStringLiteral("start-screen-receiver-search"));

    QMetaObject::invokeMethod(const_cast<QTimer*>(&screen->getReceiverWaitTimer()), "timeout", Qt::DirectConnection);
    EXPECT_TRUE(cardTexts(screen.get()).contains(
        QStringLiteral("No TV receiver was found. Plug in the receiver stick and wait a moment.")));
    EXPECT_TRUE(backdrop->getBusyWheel()->isVisible());

    const struct {
        int state;
        const char* text;
    } reports[] = {
        {2, "The TV receiver was unplugged. Plug it in again to go on watching."},
        {1, "The TV receiver stopped working. Plug it in again or restart the program."},
    };
    for (const auto& report : reports) {
        statistics.outputPluginStatusChange(report.state);
        EXPECT_TRUE(cardTexts(screen.get()).contains(QString::fromLatin1(report.text))) << report.state;
        EXPECT_TRUE(cardTexts(screen.get()).contains(QStringLiteral("Receiver unplugged")));
    }
    statistics.outputPluginStatusChange(5);
    EXPECT_FALSE(screen->isWaitingForReceiver());
    EXPECT_FALSE(screen->getReceiverWaitTimer().isActive());
    EXPECT_FALSE(backdrop->getBusyWheel()->isVisible());
    EXPECT_EQ(backdrop->getCurrentImagePath(), defaultImage);

    // During a scan the wait changes nothing.
    scan.outputScanningStarted();
    screen->slot_receiverWait();
    EXPECT_FALSE(screen->getReceiverWaitTimer().isActive());
    EXPECT_FALSE(backdrop->getBusyWheel()->isVisible());
}

// The bar holds the guide, settings and exit without a streaming plug-in or
// recorder; DOWN from elsewhere toggles it, from the screen itself not.
TEST_F(StartScreen, ViewBarButtonsAndKeys)
{
    configure();
    QList<int> types;
    for (ButtonBase* button : screen->getViewBar()->getButtons())
        types.append(button->buttonType);
    EXPECT_EQ(types, (QList<int>{ButtonBase::ButtonProgramGuide, ButtonBase::ButtonSettings, ButtonBase::ButtonExit}));
    screen->getViewBar()->getButtons().last()->click();
    EXPECT_EQ(requests, (QList<int>{Action::CLOSE_ORVIK}));

    Action own(screen.get(), Action::DOWN);
    screen->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::NO_ACTION);
    EXPECT_FALSE(screen->getViewBar()->isVisible());
    Action down(nullptr, Action::DOWN);
    screen->handleAction(&down);
    EXPECT_EQ(down.getAction(), Action::NO_ACTION);
    EXPECT_TRUE(screen->getViewBar()->isVisible());
    keepScreen(screen.get(), QStringLiteral("start-screen-view-bar"));
}

// The wheel turned towards the user shows or hides the view bar, once a
// second at most, however fast it turns; turned away it does nothing. A
// drag on the backdrop is a swipe: down toggles the bar, up asks for the
// channel bar unless a scan runs; unfinished swipes and other targets are
// ignored.
TEST_F(StartScreen, TheWheelAndSwipesOnTheBackdrop)
{
    configure();
    qint64 now = 5000;
    MaintenanceViewControl::setWheelClock([&] { return now; });
    BackGroundGraphicsWidget* backdrop = screen->getBackdrop();
    ViewBarView* bar = screen->getViewBar();
    const struct {
        qint64 at;
        int delta;
        bool shown;
    } turns[] = {
        {5000, -120, true},   // the first turn counts
        {5500, -120, true},   // too soon
        {5999, -120, true},
        {6000, -120, false},  // a second on
        {7500, 120, false},   // away from the user
        {9000, 120, false},
        {9100, -120, true},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(std::to_string(turn.at) + " ms, " + std::to_string(turn.delta));
        now = turn.at;
        QWheelEvent wheel(QPointF(640, 360), QPointF(640, 360), QPoint(), QPoint(0, turn.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(backdrop, &wheel);
        EXPECT_EQ(bar->isVisible(), turn.shown);
    }
    // Another start screen shares the throttle.
    {
        MaintenanceViewControl other;
        other.initView();
        now = 9500;
        QWheelEvent wheel(QPointF(640, 360), QPointF(640, 360), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(other.getBackdrop(), &wheel);
        EXPECT_FALSE(other.getViewBar()->isVisible());
    }
    MaintenanceViewControl::setWheelClock(nullptr);

    // Drags on the backdrop, as the mouse makes them.
    auto drag = [&](QPointF from, QPointF to) {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setPos(from);
        press.setScenePos(from);
        screen->getScene()->sendEvent(backdrop, &press);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        release.setPos(to);
        release.setScenePos(to);
        screen->getScene()->sendEvent(backdrop, &release);
    };
    bar->hide();
    requests.clear();
    drag(QPointF(640, 100), QPointF(640, 400));
    EXPECT_TRUE(bar->isVisible()) << "down";
    drag(QPointF(640, 100), QPointF(640, 400));
    EXPECT_FALSE(bar->isVisible()) << "down again";
    drag(QPointF(640, 400), QPointF(640, 100));
    EXPECT_EQ(requests, QList<int>{Action::SHOW_CHANNELBAR}) << "up";
    drag(QPointF(200, 300), QPointF(900, 300));
    drag(QPointF(900, 300), QPointF(200, 300));
    EXPECT_EQ(requests, QList<int>{Action::SHOW_CHANNELBAR}) << "sideways: nothing";
    EXPECT_FALSE(bar->isVisible());
    // A short drag is a click: it hides the bar.
    bar->show();
    drag(QPointF(640, 300), QPointF(645, 305));
    EXPECT_FALSE(bar->isVisible());

    SwipeGesture gesture;
    gesture.setSwipeDirection(SwipeGesture::SWIPE_DOWN);
    gesture.setState(Qt::GestureUpdated);
    screen->slot_swipeEvent(&gesture, backdrop);
    EXPECT_FALSE(bar->isVisible()) << "unfinished";
    gesture.setState(Qt::GestureFinished);
    QObject elsewhere;
    screen->slot_swipeEvent(&gesture, &elsewhere);
    EXPECT_FALSE(bar->isVisible()) << "another target";
    screen->slot_swipeEvent(&gesture, screen.get());
    EXPECT_TRUE(bar->isVisible()) << "the screen itself";

    requests.clear();
    scan.outputScanningStarted();
    drag(QPointF(640, 400), QPointF(640, 100));
    EXPECT_TRUE(requests.isEmpty()) << "no channel bar during a scan";
    keepScreen(screen.get(), QStringLiteral("start-screen-swiped"));
}

// Receivers an mDNS announcer reports are offered on the card; the one
// chosen becomes the receiver and, with no channels yet, a scan is asked for.
// While the first-run pages show, the card waits for their end.
TEST_F(StartScreen, WifiReceiversFromTheAnnouncer)
{
    const char* const serviceType = "_velkwifi._tcp";
    const unsigned char kitchen[4] = {10, 0, 0, 5};
    const unsigned char lounge[4] = {192, 168, 1, 20};
    mdns_fake_announcer_clear();
    mdns_fake_announcer_use(1);
    bridgetest::clearReceiverSettings();
    {
        WifiReceiverControl control{nullptr};
        WifiReceiverHandler handler;
        handler.setWifiReceiverControl(&control);
        configuration.addNotifier(handler.getNotifier());
        statistics.outputPluginStatusChange(5);
        screen->startIntroView(true);
        configure();
        bridgetest::onEngineThread([&] { handler.notifyServiceDiscoveryInfo(0, serviceType); });
        mdns_fake_announce(serviceType, "Kitchen", kitchen, 8080);
        mdns_fake_announce(serviceType, "Lounge", lounge, 9000);
        mdns_fake_announcer_flush();
        CtxWifiReceiverCard* face = screen->getReceiverCard()->getFace();
        ASSERT_TRUE(waitFor([&] { return face->getList()->count() == 2; }));
        EXPECT_FALSE(screen->getReceiverCard()->getVisibilityState());

        screen->finishIntro();
        EXPECT_TRUE(screen->getReceiverCard()->getVisibilityState());
        EXPECT_EQ(face->getTitle()->getText(), QStringLiteral("Receivers found"));
        bridgetest::processEvents();
        keepScreen(screen.get(), QStringLiteral("start-screen-wifi-receivers"));

        const QList<QListWidgetItem*> rows = face->getList()->findItems(QStringLiteral("Lounge"), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        emit face->getList()->itemClicked(rows.first());
        face->getSelectButton()->click();
        EXPECT_FALSE(screen->getReceiverCard()->getVisibilityState());
        QSettings settings;
        EXPECT_EQ(settings.value("receiver/address").toString(), QStringLiteral("192.168.1.20"));
        EXPECT_EQ(settings.value("receiver/port").toInt(), 9000);
        EXPECT_EQ(requests, (QList<int>{Action::START_SCAN}));
        configuration.removeNotifier(handler.getNotifier());
        screen.reset();
    }
    mdns_fake_announcer_clear();
    mdns_fake_announcer_use(0);
    bridgetest::clearReceiverSettings();
}

// The running program on an empty data directory: the terms, the pages, the
// location from the plug-in's files, the scan over the virtual stick with
// its progress, and the first channel on the live view.
using FirstStartOverTheStick = settingstest::OverTheStickTest;

TEST_F(FirstStartOverTheStick, TermsLocationAndScanLeadToTheFirstChannel)
{
    MaintenanceViewControl* start = control()->getMaintenanceViewControl();
    ASSERT_TRUE(start->_introRunning);
    uitest::activateScene(*start->getScene());
    IntroFrame* frame = start->getIntroFrame();
    for (int page = 0; page < 7; ++page)
        frame->getRightButton()->click();
    EXPECT_TRUE(QSettings().value(IntroFrame::REGISTRY_ID_EULA).toBool());
    LocationView* location = start->getLocationView();
    ASSERT_NE(location, nullptr);
    ASSERT_EQ(frame->getCurrentPage(), location);

    // The receiver answers: the plug-in's locations, with their flags.
    ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_ACTIVE_NO_DB; }, 20000));
    ASSERT_TRUE(waitFor([&] { return location->isReceiverReady(); }));
    QTableWidget* table = location->getTable();
    QTableWidgetItem* sample = nullptr;
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            const QString name = item ? item->data(LocationView::ROLE_NAME).toString() : QString();
            if (name.isEmpty())
                continue;
            names.append(name);
            EXPECT_FALSE(item->data(LocationView::ROLE_FLAG).value<QPixmap>().isNull()) << name.toStdString();
            if (name == QStringLiteral("Sample multiplexes"))
                sample = item;
        }
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Full Scan")));
    ASSERT_NE(sample, nullptr);
    // Typed, as the overlay hands the keys to the scene whatever holds the
    // focus there (the Continue button): the letters find the location, a
    // space presses no button.
    // The start of the name as shown in the interface language.
    const QString typed = LocationNames::displayName(QStringLiteral("Sample multiplexes")).left(8).toLower();
    for (const QChar letter : typed) {
        const int code = letter == QLatin1Char(' ') ? int(Qt::Key_Space) : int(letter.toUpper().unicode());
        QKeyEvent key(QEvent::KeyPress, code, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(start->getScene(), &key);
    }
    EXPECT_EQ(frame->getCurrentPage(), location);
    EXPECT_EQ(table->currentItem(), sample);
    keepScreen(start, QStringLiteral("first-start-location"));

    // Continue: the choice goes into the option, the scan starts, the intro ends.
    // The two sample multiplexes scan fast: the wheel is caught as it shows,
    // not polled, since a busy event loop may show and hide it in one pass.
    ProgressWheel* wheel = start->getBackdrop()->getProgressWheel();
    bool wheelShown = false;
    QObject::connect(wheel, &QGraphicsObject::visibleChanged, wheel, [&] {
        if (!wheelShown && wheel->isVisible()) {
            wheelShown = true;
            keepScreen(start, QStringLiteral("first-start-scan-progress"));
        }
    });
    // Return continues, as the Continue button does.
    host->send(Action::ENTER);
    EXPECT_FALSE(start->_introRunning);
    ASSERT_TRUE(waitFor([&] { return wheelShown; }, 20000));
    ASSERT_TRUE(waitFor([&] { return pluginState() == Plugin::PLUGIN_ACTIVE; }, 50000));
    ASSERT_TRUE(waitFor([&] { return control()->getServices() && control()->getServices()->getSize() == 6; }, 20000));
    // The count is the plug-in's, of every service the scan found.
    const QStringList result = cardTexts(start);
    // In the interface language, which follows the machine's.
    const QString complete = QCoreApplication::translate("MaintenanceViewControl", "channelsearch.complete");
    EXPECT_TRUE(result.contains(complete)) << result.join(QStringLiteral(" | ")).toStdString();
    QStringList counts;
    for (int n = 1; n <= 6; ++n)
        counts << QCoreApplication::translate("MaintenanceViewControl", "channelsearch.foundchannels%n", "", n);
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [&](const QString& c) { return result.contains(c); }))
        << result.join(QStringLiteral(" | ")).toStdString();
    keepScreen(start, QStringLiteral("first-start-scan-complete"));
    ASSERT_TRUE(waitFor([&] { return control()->getCurrentViewControl() == control()->getTvViewControl(); }, 20000));
    EXPECT_NE(control()->getPlayingObject(), nullptr);
}

} // namespace
