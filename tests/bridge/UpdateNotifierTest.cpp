/*
 * Drives the update notifier and the package verifier with real files, a real settings store and a
 * real updater. The fixture builds the updater, then the notifier on top of it; a test hands the
 * notifier its settings, feeds it check and download results from an engine thread, and reads back
 * the state and the stored keys. Those results take effect only when the GUI thread runs its
 * events, so a test processes events or waits before it looks. The verifier tests call static
 * functions and need no notifier. The tests of one process share a directory and the default
 * settings store, so they clean up what they used.
 */
#include "BridgeTestSupport.h"

#include "Action.h"
#include "CeClock.h"
#include "ContentEngine.h"
#include "HttpTestServer.h"
#include "NtfUpdateImpl.h"
#include "TestSigningKey.h"
#include "Update.h"
#include "UpdatePackageVerifier.h"
#include "Updater.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUrl>

#include <memory>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;
using bridgetest::waitFor;

// The process id keeps two runs at the same time apart. Within one process the path is the same
// for each test, which is why files left by one would be seen by the next.
QString testDirectory()
{
    return QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/bridge/update-%1").arg(QCoreApplication::applicationPid());
}

// Where the engine downloads packages for the test's data directory.
QString packageFolder()
{
    // Asks the implementation for its own layout, so that files written here land where the
    // notifier and the verifier accept them.
    return NtfUpdateImpl::packageFolderOf(testDirectory());
}

// A file in the package folder, or with a path relative to the test
// directory ("../x", "other/x") elsewhere.
QString writeFile(const QString& name, const QByteArray& content)
{
    // cleanPath resolves ".." in the text, so "../victim.txt" becomes a file beside the package
    // folder. The tests compare the returned path as a string with the stored setting, so it has
    // to be in this one clean form.
    const QString path = QDir::cleanPath(packageFolder() + QLatin1Char('/') + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncation matters when a file is written twice: "changed" is shorter than "installer" and
    // must not keep its last letters. If the file can't be opened, the path is still returned. The
    // file is closed when it goes out of scope, so the content is on disk for the caller.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

// Gives 64 lower-case hex digits, the form in which the verifier reports a digest.
QString sha256(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// Builds the update description as the server would send it, unsigned. A null digest leaves the
// sha256 attribute out altogether, while an empty but non-null string would still write sha256="".
std::string description(int version, const QString& digest)
{
    std::string text = "<update><package id=\"orvik\" versionName=\"2\" versionCode=\"" + std::to_string(version) +
                       "\" link=\"http://example.org/orvik.exe\"";
    if (!digest.isNull())
        text += " sha256=\"" + digest.toStdString() + "\"";
    return text + "/></update>";
}

// The notifier over a real updater whose answers the tests give from other
// threads, as the engine's HTTP worker does; the clock is the engine's.
class UpdateNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keys left by a run that was cut short would otherwise count as a remembered package or
        // an earlier check.
        settings.clear();
        updater = std::make_unique<Updater>(testDirectory().toStdString());
        // The notifier keeps the raw pointer, so the updater has to outlive it.
        notifier = std::make_unique<NtfUpdateImpl>(updater.get());
        QDir().mkpath(packageFolder());
        // The folder has to be set before the settings are provided: provideSettings already
        // judges the stored package, and without a folder it accepts none.
        notifier->setPackageFolder(packageFolder());
        // 12:00 UTC on 2024-03-20.
        CeClock::setTestClock(1710936000, 1000);
    }
    void TearDown() override
    {
        // The notifier goes first because it points to the updater. The engine is freed before the
        // directory that holds its data is removed.
        notifier.reset();
        updater.reset();
        ContentEngine::freeInstance();
        CeClock::useSystemClock();
        settings.clear();
        QDir(testDirectory()).removeRecursively();
    }

    // The local date of the instant SetUp gives the test clock. The two numbers have to stay
    // equal, or the day counts would start from different days.
    QDate today() const { return QDateTime::fromSecsSinceEpoch(1710936000).date(); }
    // One above the program's version is the smallest that counts as newer; the program's own
    // version does not.
    int newer() const { return updater->getCurrentVersion() + 1; }

    // Declared first and so destroyed last: the notifier still reads and writes these settings
    // after provideSettings has returned.
    QSettings settings;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<NtfUpdateImpl> notifier;
};

// Shows which stored dates make a check due. The state is read straight after the call, so the
// move to UPDATE_CHECKING happens at once and does not wait for an answer.
TEST_F(UpdateNotifierTest, PeriodicCheckNeedsEightDaysSinceTheLastOne)
{
    struct Case {
        const char* name;
        // An invalid value means that the key is not stored at all.
        QVariant lastCheck;
        NtfUpdate::UpdateState expected;
    };
    // Counted from 20 March, a check on 13 March is seven days old and still holds, while one on
    // 12 March is eight days old and due again. Text that can't be read as a date counts like no
    // earlier check.
    const Case cases[] = {
        {"seven days ago", today().addDays(-7).toString(Qt::TextDate), NtfUpdate::UPDATE_IDLE},
        {"today", today().toString(Qt::TextDate), NtfUpdate::UPDATE_IDLE},
        {"eight days ago", today().addDays(-8).toString(Qt::TextDate), NtfUpdate::UPDATE_CHECKING},
        {"never", QVariant(), NtfUpdate::UPDATE_CHECKING},
        {"unreadable", QStringLiteral("next tuesday"), NtfUpdate::UPDATE_CHECKING},
    };
    // The engine gets a library and a data directory; its properties, the server address among
    // them, are kept in a database.
    QDir().mkpath(testDirectory() + "/lib");
    QDir().mkpath(testDirectory() + "/data");
    ContentEngine* engine = ContentEngine::getInstance((testDirectory() + "/lib").toUtf8().constData(),
                                                       (testDirectory() + "/data").toUtf8().constData());
    // An address must be set or no check starts. The loopback address keeps the request on this
    // machine; its result is not looked at.
    ASSERT_TRUE(engine->setSystemProperty("system.update_server", "http://127.0.0.1:1/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A check starts only from the idle state, and the row before may have left
        // UPDATE_CHECKING behind, so each row gets a new notifier.
        notifier = std::make_unique<NtfUpdateImpl>(updater.get());
        settings.clear();
        if (c.lastCheck.isValid())
            settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATELASTCHECK, c.lastCheck);
        // The notifier learns the date of the last check from these settings, so they come before
        // the periodic check.
        notifier->provideSettings(&settings);
        notifier->checkForUpdatePeriodic();
        EXPECT_EQ(notifier->currentState(), c.expected);
    }
    // Only from the idle state.
    notifier->setState(NtfUpdate::UPDATE_CHECK_FAILED);
    // With no earlier check stored, a check would be due; only the failed state can hold it back
    // here.
    settings.remove(NtfUpdateImpl::REGISTRY_ID_UPDATELASTCHECK);
    notifier->provideSettings(&settings);
    notifier->checkForUpdatePeriodic();
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_CHECK_FAILED);
    // Nothing is asked of an installation without an update server.
    ASSERT_TRUE(engine->setSystemProperty("system.update_server", ""));
    // A new notifier is idle again and the settings still hold no date, so the empty server
    // address is the one thing left that can prevent the check.
    notifier = std::make_unique<NtfUpdateImpl>(updater.get());
    notifier->provideSettings(&settings);
    EXPECT_FALSE(notifier->hasUpdateServer());
    notifier->checkForUpdatePeriodic();
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_IDLE);
}

// Follows one notifier through the engine's possible answers, first without a package on disk and
// then with one.
TEST_F(UpdateNotifierTest, StateTableOfTheEngineAnswers)
{
    // The id is stored in braces and handed out without them.
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UUID, QStringLiteral("{1234-abcd}"));
    notifier->provideSettings(&settings);
    EXPECT_EQ(notifier->getInstallationId(), QStringLiteral("1234-abcd"));
    QSignalSpy changed(notifier.get(), &NtfUpdate::signal_stateChanged);
    // The notifier is idle already, and setting the state it has must not emit the signal.
    notifier->setState(NtfUpdate::UPDATE_IDLE);
    EXPECT_EQ(changed.count(), 0);

    struct Step {
        const char* name;
        std::function<void(UpdateListener*)> answer;
        NtfUpdate::UpdateState expected;
    };
    // The order matters: each expected state differs from the one before, so the check made before
    // the events run can tell a queued answer from one already applied.
    const Step steps[] = {
        {"check failed", [](UpdateListener* l) { l->updateCheckFinished(false, false, 0); },
         NtfUpdate::UPDATE_CHECK_FAILED},
        {"newer on the server", [](UpdateListener* l) { l->updateCheckFinished(true, true, 9); },
         NtfUpdate::UPDATE_AVAILABLE},
        {"nothing newer", [](UpdateListener* l) { l->updateCheckFinished(true, false, 1); },
         NtfUpdate::UPDATE_NOT_AVAILABLE},
        {"download failed", [](UpdateListener* l) { l->downloadFinished(false, "", 0); },
         NtfUpdate::UPDATE_DOWNLOAD_FAILED},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        onEngineThread([&] { step.answer(notifier.get()); });
        // Queued to the GUI thread.
        EXPECT_NE(notifier->currentState(), step.expected);
        processEvents();
        EXPECT_EQ(notifier->currentState(), step.expected);
    }
    // The stored day is the test clock's, in the same text form that the periodic check reads
    // back.
    EXPECT_EQ(settings.value(NtfUpdateImpl::REGISTRY_ID_UPDATELASTCHECK).toString(), today().toString(Qt::TextDate));

    // A package that arrives is ready and remembered.
    const QString package = writeFile("orvik.exe", "installer");
    const int version = newer();
    onEngineThread([&] { notifier->downloadFinished(true, package.toStdString(), version); });
    processEvents();
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_READY);
    EXPECT_EQ(settings.value(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE).toString(), package);
    EXPECT_EQ(settings.value(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION).toInt(), version);
    // A newer package on disk wins over the server's "nothing newer".
    onEngineThread([&] { notifier->updateCheckFinished(true, false, 1); });
    processEvents();
    // In the table above the same answer led to UPDATE_NOT_AVAILABLE. What differs now is the
    // remembered package, newer than the program and still on disk.
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_READY);

    // Cancelling returns to idle from the ready state too, not just during a download.
    notifier->cancelDownload();
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_IDLE);
    QSignalSpy progress(notifier.get(), &NtfUpdate::signal_downloadProgress);
    onEngineThread([&] { notifier->downloadProgress(10, 100); });
    // Progress is reported from the engine thread as well, so the test waits for the signal to be
    // counted before it reads the argument.
    ASSERT_TRUE(waitFor([&] { return progress.count() == 1; }));
    EXPECT_EQ(progress.at(0).at(0).toDouble(), 10);
}

// Uses provideSettings as the program's start: each call judges the stored package anew, so one
// notifier can play several starts in a row.
TEST_F(UpdateNotifierTest, PackagesOnDiskAtStartAndAtLaunch)
{
    // A package no newer than the program is removed with its keys.
    const QString old = writeFile("old.exe", "old");
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, old);
    // Equal versions are the limit case: a package of the program's own version is already
    // installed and is removed.
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION, updater->getCurrentVersion());
    notifier->provideSettings(&settings);
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_IDLE);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE));
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION));

    // A deleted package: the keys go, the state stays idle.
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, packageFolder() + "/gone.exe");
    // The version is newer, so only the missing file can be the reason for dropping the keys.
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION, newer());
    notifier->provideSettings(&settings);
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_IDLE);
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE));

    // Without a package the launch only returns to idle.
    QSignalSpy actions(notifier.get(), &NtfUpdate::signal_handleAction);
    // The state is forced to ready although no package is stored. The launch goes by the stored
    // package and not by the state, so it emits no action.
    notifier->setState(NtfUpdate::UPDATE_READY);
    notifier->launchInstaller();
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_IDLE);
    EXPECT_EQ(actions.count(), 0);

    // A newer one is ready at start; its launch is the power-off command.
    const QString package = writeFile("new.exe", "new");
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, package);
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION, newer());
    notifier->provideSettings(&settings);
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_READY);
    notifier->launchInstaller();
    // An assertion, because the next line reads the first recorded signal and would go out of
    // range without one.
    ASSERT_EQ(actions.count(), 1);
    // The signal carries a plain pointer and only the spy listens, so the test takes ownership and
    // deletes the action.
    std::unique_ptr<Action> action(actions.at(0).at(0).value<Action*>());
    EXPECT_EQ(action->getAction(), Action::CLOSE_ORVIK);
    EXPECT_EQ(action->getParam().toUrl(), QUrl::fromLocalFile(package));
    // The launch drops the version and keeps the path. At the next start a path without a version
    // counts as not newer, and that is how the used installer gets deleted.
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION));
    EXPECT_TRUE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE));
    // The next start finds it no newer and removes it.
    NtfUpdateImpl next(updater.get());
    // The second notifier needs the folder as well; without it the package would be left on disk.
    next.setPackageFolder(packageFolder());
    next.provideSettings(&settings);
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE));
}

// The settings may name any file; only one in the package folder is ever
// removed or used. Any other is forgotten and left where it is.
TEST_F(UpdateNotifierTest, OnlyPackagesInTheUpdateFolderAreTouched)
{
    const QString victim = writeFile("../victim.txt", "keep me");
    const QString linked = packageFolder() + "/linked.exe";
    // The link itself lies in the package folder, so comparing its path is not enough: the
    // notifier has to look at where it leads.
    ASSERT_TRUE(QFile::link(victim, linked));
    QDir().mkpath(packageFolder() + "/nested");
    struct Case {
        const char* name;
        QString path;
    };
    // Each path fails in its own way. The one through ".." begins with the folder's own path, so a
    // plain comparison of beginnings would take it for a file inside; the nested folder is inside
    // but is not a file.
    const Case cases[] = {
        {"outside the folder", victim},
        {"through ..", packageFolder() + "/../victim.txt"},
        {"a link to a file outside", linked},
        {"a folder in it", packageFolder() + "/nested"},
        {"relative", QStringLiteral("victim.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each row, made before the call it listens to, so that a message from an
        // earlier row can't satisfy the check.
        CriticalLog log;
        settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, c.path);
        // No newer than the program: a package in the folder would be removed.
        settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION, updater->getCurrentVersion());
        notifier->provideSettings(&settings);
        EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_IDLE);
        EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE));
        EXPECT_TRUE(log.contains("forgotten, not removed"));
        // Whatever path was stored, the outside file, the link and the nested folder all have to
        // survive.
        EXPECT_TRUE(QFile::exists(victim));
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        EXPECT_TRUE(QFileInfo(packageFolder() + "/nested").isDir());
        // Nor is it launched when newer.
        settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, c.path);
        // With a newer version a package in the folder would become ready, so staying idle shows
        // that the path is what rules it out.
        settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION, newer());
        notifier->provideSettings(&settings);
        EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_IDLE);
    }

    // A download the engine reports from elsewhere is not taken.
    CriticalLog log;
    onEngineThread([&] { notifier->downloadFinished(true, victim.toStdString(), newer()); });
    processEvents();
    // The engine reported success, yet a path outside the folder turns it into a failed download
    // and nothing is remembered.
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_DOWNLOAD_FAILED);
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE));
    EXPECT_TRUE(log.contains("not used"));

    // Without a folder nothing is accepted.
    NtfUpdateImpl unplaced(updater.get());
    // The fixture's notifier would delete this file, as it lies in the folder and is no newer than
    // the program. The notifier without a folder leaves it alone.
    const QString package = writeFile("inside.exe", "old");
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, package);
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION, updater->getCurrentVersion());
    unplaced.provideSettings(&settings);
    EXPECT_TRUE(QFile::exists(package));
}

// Checks a package against its signed description, and then which addresses count as
// authenticated. It runs without the fixture and so removes its own files.
TEST(UpdatePackageVerifier, DescriptionTable)
{
    const QByteArray content("the installer");
    const QString package = writeFile("package.exe", content);
    struct Case {
        const char* name;
        std::string description;
        // The version the caller expects, which the description has to name as well.
        int version;
        bool verified;
        const char* reason;
        bool leaveUnsigned;
    };
    TestSigningKey key;
    // The key is set on the class and applies to the whole process, so the test replaces it again
    // before it ends.
    Update::setSigningKey(key.publicKeyHex());
    // Most rows change one thing in the row that matches, so that the reason has a single cause.
    // "Other version" keeps the right digest but names 8 where 7 is expected, and "not signed" is
    // the matching description without its signature.
    const Case cases[] = {
        {"not signed", description(7, sha256(content)), 7, false, "update.verify.notsigned", true},
        {"digest matches", description(7, sha256(content)), 7, true, "", false},
        {"digest in capitals", description(7, sha256(content).toUpper()), 7, true, "", false},
        {"no digest", description(7, QString()), 7, false, "update.verify.nodigest", false},
        {"other digest", description(7, sha256("something else")), 7, false, "update.verify.digestdiffers", false},
        {"other version", description(8, sha256(content)), 7, false, "update.verify.otherversion", false},
        {"no package", "<update/>", 7, false, "update.verify.nopackage", false},
        {"not XML", "<<<", 7, false, "update.verify.nopackage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdatePackageVerifier::Outcome outcome =
            UpdatePackageVerifier::checkDescription(c.leaveUnsigned ? c.description : key.sign(c.description), package,
                                                    c.version);
        EXPECT_EQ(outcome.verified, c.verified);
        EXPECT_EQ(outcome.reason, QString::fromLatin1(c.reason));
        // The digest is handed out only on success, and in lower case even when the description
        // wrote it in capitals.
        EXPECT_EQ(outcome.digest, c.verified ? sha256(content) : QString());
    }
    EXPECT_TRUE(UpdatePackageVerifier::isAuthenticatedAddress("HTTPS://updates.example.org/"));
    EXPECT_FALSE(UpdatePackageVerifier::isAuthenticatedAddress("http://updates.example.org/"));
    EXPECT_FALSE(UpdatePackageVerifier::isAuthenticatedAddress("https://"));
    EXPECT_FALSE(UpdatePackageVerifier::isAuthenticatedAddress(""));
    Update::setSigningKey(std::string());
    QDir(testDirectory()).removeRecursively();
}

// A launch uses only the package the check downloaded, unchanged since it
// matched the description.
TEST(UpdatePackageVerifier, LaunchTable)
{
    QSettings settings;
    settings.clear();
    // The three files have the same content and so the same digest; only their paths can make the
    // answers differ.
    const QString package = writeFile("launch.exe", "installer");
    const QString other = writeFile("other.exe", "installer");
    const QString outside = writeFile("../launch.exe", "installer");
    const QString folder = packageFolder();
    auto reasonFor = [&](QSettings* store, const QString& path, const QString& in) {
        return UpdatePackageVerifier::checkLaunch(store, path, in).reason;
    };
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, package);
    // The path is the stored one, so the check gets as far as the digest and finds none stored.
    EXPECT_EQ(reasonFor(&settings, package, folder), QStringLiteral("update.verify.notverified"));
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST, sha256("installer"));
    EXPECT_TRUE(UpdatePackageVerifier::checkLaunch(&settings, package, folder).verified);
    // The digest would match, but this is not the file the settings name.
    EXPECT_EQ(reasonFor(&settings, other, folder), QStringLiteral("update.verify.notdownloaded"));
    EXPECT_EQ(reasonFor(&settings, QString(), folder), QStringLiteral("update.verify.notdownloaded"));
    // Without a folder even the stored package with the right digest is refused.
    EXPECT_EQ(reasonFor(&settings, package, QString()), QStringLiteral("update.verify.notdownloaded"));
    // The settings name a file outside the folder whose digest matches.
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, outside);
    EXPECT_EQ(reasonFor(&settings, outside, folder), QStringLiteral("update.verify.notdownloaded"));
    settings.setValue(NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, package);
    // Path and stored digest stay the same and only the content changes, so the refusal shows that
    // the file is hashed again at launch.
    writeFile("launch.exe", "changed");
    EXPECT_EQ(reasonFor(&settings, package, folder), QStringLiteral("update.verify.changed"));
    EXPECT_EQ(reasonFor(nullptr, package, folder), QStringLiteral("update.verify.notdownloaded"));
    settings.clear();
    QDir(testDirectory()).removeRecursively();
}

// The description is fetched again only over HTTPS: a plain-HTTP update
// server is not asked, and the package is not verified.
TEST_F(UpdateNotifierTest, PackageFromAPlainServerIsNotVerified)
{
    // Counts what reaches the server. Zero at the end shows that the refusal comes before any
    // request and not from the answer.
    int requests = 0;
    HttpTestServer server([&](const HttpTestServer::Request&) {
        ++requests;
        return HttpTestServer::Response{200, {}, description(newer(), sha256("installer")), -1, 0, 0, 0};
    });
    // An engine with its property database, which keeps the server's address.
    QDir().mkpath(testDirectory() + "/lib");
    QDir().mkpath(testDirectory() + "/data");
    ContentEngine* engine = ContentEngine::getInstance((testDirectory() + "/lib").toUtf8().constData(),
                                                       (testDirectory() + "/data").toUtf8().constData());
    ASSERT_TRUE(engine->setSystemProperty("system.update_server", server.url("/")));
    notifier->provideSettings(&settings);
    const QString package = writeFile("plain.exe", "installer");
    CriticalLog log;
    const int version = newer();
    onEngineThread([&] { notifier->downloadFinished(true, package.toStdString(), version); });
    // Verification reports its result later than the download itself, so the test waits for a
    // reason to appear.
    ASSERT_TRUE(waitFor([&] { return !notifier->getVerificationFailure().isEmpty(); }));
    EXPECT_EQ(notifier->getVerificationFailure(), QStringLiteral("update.verify.noauthenticatedconnection"));
    // A failed verification does not take the ready state back. What is missing is the stored
    // digest, and without it the launch check answers "update.verify.notverified".
    EXPECT_EQ(notifier->currentState(), NtfUpdate::UPDATE_READY);
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST));
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(log.contains("not verified: update.verify.noauthenticatedconnection"));

    // An HTTPS server that cannot be reached verifies nothing either.
    ASSERT_TRUE(engine->setSystemProperty("system.update_server", "https://127.0.0.1:1/"));
    onEngineThread([&] { notifier->downloadFinished(true, package.toStdString(), version); });
    // The reason from the first download may still be there, so waiting for any text could end too
    // early; the wait is for this one. The longer limit leaves time for the connection to fail.
    ASSERT_TRUE(waitFor([&] { return notifier->getVerificationFailure() == "update.verify.fetchfailed"; }, 20000))
        << notifier->getVerificationFailure().toStdString();
    EXPECT_FALSE(settings.contains(NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST));
}

} // namespace
