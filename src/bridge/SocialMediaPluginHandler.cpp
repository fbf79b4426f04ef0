/*
 * Passes calls from the interface to social network plug-ins and turns the plug-ins' callbacks
 * into notifier signals with Qt strings. A plug-in is first added with init, whose returned index
 * is then given to start; until a start succeeds, and again after quit, callbacks are dropped.
 * Message and recommendation objects handed over by a plug-in are copied into values and deleted
 * here. A sign-in code is asked for in the GUI thread while the plug-in's thread sleeps on a
 * shared request, which quit can answer early so that no thread stays blocked.
 */
#include "SocialMediaPluginHandler.h"

#include "AvContent.h"
#include "BridgeMetaTypes.h"
#include "Message.h"
#include "MessagePostStatus.h"
#include "NtfSocialMediaStatusImpl.h"
#include "Recommender.h"
#include "SocialMediaPlugin.h"
#include "Logging.h"
#include "VariableHandler.h"
#include "WebAccess.h"

#include <QInputDialog>
#include <QMetaObject>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

const char* const kSource = "src/bridge/SocialMediaPluginHandler";

QString utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// One question for a verification code that a plug-in thread waits on.
struct SocialMediaPluginHandler::AuthorizationRequest {
    // Guards done and answer, which the asking thread and the answering thread share.
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::string answer;

    // The first answer wins. If quit has already finished the request with an empty text, a code
    // typed later into a dialog that was still open is ignored.
    void finish(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (done)
            return;
        answer = text;
        done = true;
        condition.notify_all();
    }
    bool isDone()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
    std::string wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before sleeping, so an answer given before the wait began is not
        // missed, and a spurious wake-up goes back to sleep.
        condition.wait(lock, [this] { return done; });
        return answer;
    }
};

SocialMediaPluginHandler::SocialMediaPluginHandler(QByteArray dataDir, QByteArray libDir)
    : SocialMediaPluginListener(AvContent::AV_TYPE_NONE)
    , _dataDir(dataDir)
    , _libDir(libDir)
    , _notifier(new NtfSocialMediaStatusImpl(this))
{
    registerBridgeMetaTypes();
    _notifiers.append(_notifier);
}

SocialMediaPluginHandler::~SocialMediaPluginHandler()
{
    // Waiting plug-in threads are released first, since they sleep inside a call on this object.
    quit();
    for (SocialMediaPlugin* plugin : _plugins) {
        if (plugin)
            plugin->removeSocialMediaPluginListener(this);
    }
    delete _notifier;
}

// Returns the position in the plug-in list, which start expects, or -1 for a plug-in of another
// kind, which is neither stored nor listened to.
int SocialMediaPluginHandler::init(Plugin* plugin)
{
    QString theme =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
    // A trailing slash is cut so that the joined path has no double one: "/a/theme/" and
    // "/a/theme" both give "/a/theme/images/icons/".
    if (theme.endsWith(QLatin1Char('/')))
        theme.chop(1);
    _iconDirectory = theme + QStringLiteral("/images/icons/");
    auto* social = dynamic_cast<SocialMediaPlugin*>(plugin);
    if (!social)
        return -1;
    _plugins.push_back(social);
    social->addSocialMediaPluginListener(this);
    return int(_plugins.size()) - 1;
}

bool SocialMediaPluginHandler::start(unsigned index)
{
    // A -1 from init becomes the largest unsigned value here, so it is refused as well.
    if (index >= _plugins.size())
        return false;
    {
        std::lock_guard<QMutex> lock(_requestsMutex);
        // Cleared before the plug-in's own init runs, so that a sign-in question raised during it
        // is asked and not answered with an empty text at once.
        _closing = false;
    }
    _active = _plugins[index]->init(_dataDir.constData(), _libDir.constData());
    return _active;
}

void SocialMediaPluginHandler::quit()
{
    _active = false;
    std::vector<std::weak_ptr<AuthorizationRequest>> waiting;
    {
        std::lock_guard<QMutex> lock(_requestsMutex);
        _closing = true;
        // The list is emptied under the lock, but the requests are answered after it is released,
        // so the two kinds of lock are never held together.
        waiting.swap(_requests);
    }
    for (const auto& weak : waiting) {
        // A request whose thread has already returned may be gone; the weak pointer then yields
        // nothing and is skipped.
        if (auto request = weak.lock())
            request->finish(std::string());
    }
}

QList<AbstractNotifier*>* SocialMediaPluginHandler::getNotifiers()
{
    return &_notifiers;
}

std::vector<SocialMediaPlugin*> SocialMediaPluginHandler::getPlugins()
{
    return _plugins;
}

SocialMediaPlugin* SocialMediaPluginHandler::find(void* plugin)
{
    for (SocialMediaPlugin* known : _plugins) {
        // The address is compared as a Plugin pointer, because a cast to another base class can
        // shift it. The given pointer is never dereferenced, so an unknown one just finds nothing.
        if (known && static_cast<void*>(static_cast<Plugin*>(known)) == plugin)
            return known;
    }
    return nullptr;
}

QString SocialMediaPluginHandler::networkName(Plugin* plugin)
{
    return plugin ? QString::fromLatin1(plugin->getName().c_str()) : QString();
}

QString SocialMediaPluginHandler::networkIcon(Plugin* plugin)
{
    return _iconDirectory + networkName(plugin) + _iconSuffix;
}

bool SocialMediaPluginHandler::startLogin(void* plugin, std::string username)
{
    SocialMediaPlugin* found = find(plugin);
    return found && found->startLogin(std::move(username));
}

bool SocialMediaPluginHandler::finalizeLogin(void* plugin, std::string verifier)
{
    SocialMediaPlugin* found = find(plugin);
    return found && found->finalizeLogin(std::move(verifier));
}

// Sends a local failure down the same path as a plug-in's status. "Error" is not "Success", so the
// response ends up as the message text under the failure headline.
void SocialMediaPluginHandler::reportStatus(Plugin* plugin, const QString& response)
{
    MessagePostStatus status("Error");
    status.setResponse(toUtf8(response));
    notifyStatusUpdated(plugin, &status);
}

bool SocialMediaPluginHandler::sendRecommendation(void* plugin, AvContent* content)
{
    if (!plugin) {
        reportStatus(nullptr, tr("recommend.pluginnotinitialized"));
        return false;
    }
    // An unknown plug-in gives null here. With no content that is still reported, under an empty
    // network name; with content the call returns false without a report.
    SocialMediaPlugin* found = find(plugin);
    if (!content) {
        reportStatus(found, tr("recommend.contentempty"));
        return false;
    }
    if (!found)
        return false;
    if (found->sendRecommendation(content, "Check this out:"))
        return true;
    reportStatus(found, utf8(content->getName()));
    return false;
}

QList<SocialMediaRecommendation> SocialMediaPluginHandler::getRecommendationsForProgram(AvContent* content)
{
    QList<SocialMediaRecommendation> result;
    for (SocialMediaPlugin* plugin : _plugins) {
        if (!plugin || !plugin->isLoggedIn())
            continue;
        // The list holds pointers that this method must delete; each is copied into a value first,
        // so the result stays valid afterwards.
        const std::vector<Recommender*> recommenders = plugin->getRecommendations(content, 0, "");
        for (Recommender* recommender : recommenders) {
            if (!recommender)
                continue;
            result.append(
                SocialMediaRecommendation::fromRecommender(*recommender, networkName(plugin), networkIcon(plugin)));
            delete recommender;
        }
    }
    return result;
}

void SocialMediaPluginHandler::notifyMessagesReceived(Plugin* plugin, std::vector<Message*> messages)
{
    if (!_active) {
        // The messages are ours also when nobody shows them.
        for (Message* message : messages)
            delete message;
        return;
    }
    for (Message* message : messages) {
        if (!message)
            continue;
        _notifier->output_recommendationMessageReceived(networkName(plugin), utf8(message->getMessage()),
                                                        utf8(message->getResponse()));
        delete message;
    }
}

void SocialMediaPluginHandler::notifyStatusUpdated(Plugin* plugin, MessagePostStatus* status)
{
    if (!_active || !status)
        return;
    QString subheadline;
    QString message;
    // The two texts swap roles: on success the plug-in's response is the subheadline above a fixed
    // message, otherwise a fixed subheadline stands above the response.
    if (status->getMessage() == "Success") {
        subheadline = utf8(status->getResponse());
        message = tr("recommend.hasbeenrecommended");
    } else {
        subheadline = tr("recommend.failed");
        message = utf8(status->getResponse());
    }
    _notifier->output_recommendationMessageReceived(networkName(plugin), subheadline, message);
}

void SocialMediaPluginHandler::notifyRecommendationsFetched(Plugin* plugin, std::vector<Recommender*> recommenders)
{
    if (!_active || !plugin) {
        for (Recommender* recommender : recommenders)
            delete recommender;
        return;
    }
    auto* social = dynamic_cast<SocialMediaPlugin*>(plugin);
    // Without a user name to compare, the text is empty and only entries that also have an empty
    // user name are dropped.
    const std::string user = social ? social->getUserName() : std::string();
    QList<SocialMediaRecommendation> list;
    for (Recommender* recommender : recommenders) {
        if (!recommender)
            continue;
        // The user's own recommendations are left out.
        if (recommender->userName != user)
            list.append(SocialMediaRecommendation::fromRecommender(*recommender, networkName(plugin),
                                                                   networkIcon(plugin)));
        delete recommender;
    }
    _notifier->output_notifySocialMediaRecommendations(plugin, list);
}

void SocialMediaPluginHandler::notifyLoginFirstStepCompleted(Plugin* plugin, std::string authorizationUri,
                                                             bool manualVerifierEntry)
{
    if (!_active)
        return;
    _notifier->output_loginFirstStepCompleted(plugin, networkName(plugin), utf8(authorizationUri),
                                              manualVerifierEntry);
}

void SocialMediaPluginHandler::notifyUserLoggedIn(Plugin* plugin, std::string userName, std::string userImage)
{
    if (!_active)
        return;
    _notifier->output_userLoggedIn(plugin, networkName(plugin), utf8(userName), utf8(userImage));
}

void SocialMediaPluginHandler::notifyUserLoggedOut(Plugin* plugin, std::string userName)
{
    if (!_active)
        return;
    _notifier->output_userLoggedOut(plugin, networkName(plugin), utf8(userName));
}

// Must run in the GUI thread, as it opens a dialog. A refused address, a cancelled dialog and an
// empty code all give an empty text, so the caller cannot tell them apart.
std::string SocialMediaPluginHandler::askForVerifier(const std::string& uri)
{
    // The address comes from a plug-in: only a web page goes to the desktop
    // (a "file:" or other address could start a program or open a file).
    const QUrl address(utf8(uri), QUrl::StrictMode);
    if (!WebAccess::isWebAddress(address)) {
        // The address may carry a request token: only its scheme is logged.
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Sign-in address refused: not a web address (scheme \"%s\")",
                       qPrintable(address.scheme().toLower()));
        return std::string();
    }
    WebAccess::openUrl(address);
    bool confirmed = false;
    // The dialog runs its own event loop, so other queued work, including quit, can run before it
    // returns.
    const QString code = QInputDialog::getText(nullptr, tr("recommend.info.needsaccess%1").arg(QString()),
                                               tr("recommend.info.pinentry"), QLineEdit::Normal, QString(),
                                               &confirmed);
    if (!confirmed || code.isEmpty())
        return std::string();
    return toUtf8(code);
}

// Blocks a plug-in thread until the code is entered or quit is called. In the GUI thread it asks
// directly, since waiting there would stop the event loop that has to show the dialog.
std::string SocialMediaPluginHandler::obtainUserAuthorization(std::string uri)
{
    // Widgets live on the GUI thread only: a plug-in thread asks there and waits.
    if (QThread::currentThread() == thread())
        return askForVerifier(uri);
    // Shared by this thread and the queued call, so it outlives whichever ends first; the list
    // keeps only a weak pointer.
    auto request = std::make_shared<AuthorizationRequest>();
    {
        // The check and the insertion share one lock with quit: a request is either in the list
        // when quit empties it, or sees the closing flag and returns. None can slip between and
        // wait forever.
        std::lock_guard<QMutex> lock(_requestsMutex);
        if (_closing)
            return std::string();
        _requests.erase(std::remove_if(_requests.begin(), _requests.end(),
                                       [](const std::weak_ptr<AuthorizationRequest>& weak) { return weak.expired(); }),
                        _requests.end());
        _requests.push_back(request);
    }
    QMetaObject::invokeMethod(
        this,
        [this, request, uri]() {
            // If quit answered while this call was still queued, no dialog is shown.
            if (!request->isDone())
                request->finish(askForVerifier(uri));
        },
        Qt::QueuedConnection);
    return request->wait();
}
