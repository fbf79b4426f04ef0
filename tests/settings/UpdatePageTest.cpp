// The update page: button and line per state, the request of each state,
// the download progress, and installing only through the controller, which
// runs a package only once it matched the update description.
#include "SettingsTestSupport.h"

#include "Action.h"
#include "CeHandler.h"
#include "NtfUpdateImpl.h"
#include "UIControl.h"
#include "UpdatePageWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <limits>

namespace {

using settingstest::FakeUpdateNotifier;
using settingstest::SceneHost;

// Looks the id up in the page's own translation context. Qt returns the id itself when no
// translation is loaded, so a result equal to the id means that the catalogue is missing.
QString translated(const char* id)
{
    return QCoreApplication::translate("UpdatePageWidget", id);
}

class UpdatePageTest : public settingstest::SettingsTest {};

TEST_F(UpdatePageTest, EachStateHasItsButtonLineAndRequest)
{
    // A null button or line stands for the page's fallback texts, "..." and "Unknown state...". A
    // null request means that a click must send nothing. State 12 takes all three: its button
    // stays enabled, yet the click has no effect.
    struct Case {
        int state;
        const char* button;
        const char* line;
        bool enabled;
        const char* request;
    } cases[] = {
        {0, "update.action.check", "update.info.title", true, "check"},
        {1, "update.action.check", "update.info.checking", false, nullptr},
        {2, "update.action.download", "update.info.available", true, "download"},
        {3, "update.action.check", "update.info.notavailable", true, "check"},
        {4, "update.action.check", "update.info.failure", true, "check"},
        {5, "update.action.download", "update.info.downloadcancelled", true, "download"},
        {6, "update.action.cancel", "update.info.downloading", true, "cancel"},
        {7, "update.info.cancelling", "update.info.cancelling", false, nullptr},
        {8, "update.action.check", "update.info.downloadfailure", true, "check"},
        {9, "update.action.install", "update.info.updateok", true, "install"},
        {12, nullptr, nullptr, true, nullptr},
    };
    FakeUpdateNotifier notifier;
    auto* page = new UpdatePageWidget(&notifier);
    SceneHost host(page, QSize(1000, 80));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        notifier.setState(NtfUpdate::UpdateState(c.state));
        const QString button = c.button ? translated(c.button) : QStringLiteral("...");
        const QString line = c.line ? translated(c.line) : QStringLiteral("Unknown state...");
        // Without this check a missing translation would pass unseen, since the page and the test
        // would both show the raw id.
        if (c.button) {
            EXPECT_NE(button, QLatin1String(c.button));
        }
        EXPECT_EQ(page->getUpdateButton()->text(), button);
        EXPECT_EQ(page->getInfoLabel()->text(), line);
        EXPECT_EQ(page->getUpdateButton()->isEnabled(), c.enabled);
        // Leaves only what the next click sends, so each state is compared with exactly one
        // request or none.
        notifier.requests.clear();
        // The slot is called directly because click() does nothing on a disabled button. For
        // states 1 and 7 this proves that the slot itself sends no request, not just that the
        // button blocks it.
        page->slot_updateButtonClicked(false);
        EXPECT_EQ(notifier.requests, c.request ? QStringList{QLatin1String(c.request)} : QStringList());
        // The button changes with the notifier's state only.
        EXPECT_EQ(page->getUpdateButton()->text(), button);
        if (c.state == 0 || c.state == 6 || c.state == 9)
            host.keep(QStringLiteral("settings-page-update-%1").arg(c.state));
    }
}

TEST_F(UpdatePageTest, ProgressInPercentAndMegabytes)
{
    // The tail shows the share and the total in units of 1024 * 1024 bytes. 999 of 1000 bytes is
    // 99.9%, rounded to 100%, while the total of 1000 bytes is under 0.001 of a unit and prints as
    // 0.0MB. Large totals stay in MB: 1024 units print as 1024.0MB. A total of zero or less has no
    // share, so the tail is left out.
    const double mebibyte = 1024.0 * 1024.0;
    struct Case {
        double downloaded;
        double total;
        const char* tail;
    } cases[] = {
        {5 * mebibyte, 10 * mebibyte, " (50% / 10.0MB)"},
        {0, 1024 * mebibyte, " (0% / 1024.0MB)"},
        {999, 1000, " (100% / 0.0MB)"},
        {0, 1000, " (0% / 0.0MB)"},
        {10, 0, ""},
        {10, -5, ""},
    };
    FakeUpdateNotifier notifier;
    // Set before the page exists, so the page has to take up the downloading state by itself, not
    // from a later change of state.
    notifier.state = NtfUpdate::UPDATE_DOWNLOADING;
    UpdatePageWidget page(&notifier);
    for (const Case& c : cases) {
        emit notifier.signal_downloadProgress(c.downloaded, c.total);
        EXPECT_EQ(page.getInfoLabel()->text(), translated("update.info.downloading") + QLatin1String(c.tail));
    }
    EXPECT_EQ(page.getUpdateButton()->text(), translated("update.action.cancel"));
}

// Records the files and addresses opened, instead of the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // The handler holds for the whole process and calls "open" by name, so that slot has to stay a
    // slot taking one QUrl. The destructor gives the scheme back, so that later tests are not
    // caught by it.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Install on the page of the running program: the request goes to the
// controller, which refuses a package that never matched the update
// description: it starts and opens nothing but the package's folder.
TEST_F(UpdatePageTest, InstallGoesOnlyThroughTheVerifiedPath)
{
    settingstest::ControllerHost host(QStringLiteral("settings-update"), false);
    UIControl* control = host.control();
    NtfUpdateImpl* updates = control->getCeHandler()->getUpdateNotifier();
    ASSERT_NE(updates, nullptr);
    const QString folder = updates->getPackageFolder();
    QDir().mkpath(folder);
    const QString package = folder + QStringLiteral("/orvik-update.deb");
    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content only has to differ from what the description expects. Closing the file writes it
    // out before the controller can look at it.
    file.write("not what the description names");
    file.close();
    QSettings* settings = control->getSettings();
    settings->setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, package);
    // Newer than any version the program can be.
    settings->setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION, std::numeric_limits<int>::max());
    // Both settings have to be stored before this call, which arrives at the ready state from
    // them. If either did not count, the assertion below would end the test before the click.
    updates->provideSettings(settings);
    ASSERT_EQ(updates->currentState(), NtfUpdate::UPDATE_READY);

    auto* page = new UpdatePageWidget(updates);
    SceneHost pageHost(page, QSize(1000, 80));
    EXPECT_EQ(page->getUpdateButton()->text(), translated("update.action.install"));
    OpenedUrls desktop;
    CriticalLog log;
    QSignalSpy requests(updates, &NtfUpdate::signal_handleAction);
    // The controller tells the user why in a modal card; close it once up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closer]() {
        if (QWidget* card = QApplication::activeModalWidget()) {
            closer.stop();
            card->close();
        }
    });
    closer.start(5);
    page->getUpdateButton()->click();
    // Ends the polling also when no card ever came up.
    closer.stop();

    ASSERT_EQ(requests.count(), 1);
    // The quit is requested even though the package is refused.
    EXPECT_TRUE(control->isQuitRequested());
    EXPECT_TRUE(log.contains(QStringLiteral("not used")));
    // This message would mean that a start had been tried; the refusal has to come before that.
    EXPECT_FALSE(log.contains(QStringLiteral("could not be started")));
    // The whole list is compared: one address, the folder, and not the package inside it.
    EXPECT_EQ(desktop.urls, (QList<QUrl>{QUrl::fromLocalFile(folder)}));
    // A refused package stays on disk.
    EXPECT_TRUE(QFile::exists(package));
}

} // namespace

#include "UpdatePageTest.moc"
