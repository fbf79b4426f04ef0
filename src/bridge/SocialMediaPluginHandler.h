#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "AbstractPluginHandler.h"
#include "SocialMediaPluginListener.h"
#include "SocialMediaRecommendation.h"

class AvContent;
class NtfSocialMediaStatusImpl;
class SocialMediaPlugin;

// The GUI's partner of a social-media plug-in: log-in, recommending and
// recommendations. The plug-in calls the listener part on threads of its
// own; the handler converts the arguments there and hands them to its
// notifier, whose signals reach the views queued. Texts to and from the
// plug-in are UTF-8 (its name is ASCII). GUI requests run on the GUI thread.
class SocialMediaPluginHandler : public AbstractPluginHandler, public SocialMediaPluginListener {
    Q_OBJECT

public:
    SocialMediaPluginHandler(QByteArray dataDir, QByteArray libDir);
    // Unregisters from every plug-in first, so none calls a deleted handler.
    ~SocialMediaPluginHandler() override;

    // The plug-in's index in the handler's list; -1 for null.
    int init(Plugin* plugin);
    bool start(unsigned index);
    // Also withdraws the questions for a verification code still waiting.
    void quit() override;
    QList<AbstractNotifier*>* getNotifiers() override;
    virtual std::vector<SocialMediaPlugin*> getPlugins();

    bool startLogin(void* plugin, std::string username);
    bool finalizeLogin(void* plugin, std::string verifier);
    bool sendRecommendation(void* plugin, AvContent* content);
    // Answered also while inactive.
    virtual QList<SocialMediaRecommendation> getRecommendationsForProgram(AvContent* content);
    bool isActive() const { return _active; }

    // Plug-in threads.
    void notifyMessagesReceived(Plugin* plugin, std::vector<Message*> messages) override;
    void notifyStatusUpdated(Plugin* plugin, MessagePostStatus* status) override;
    void notifyRecommendationsFetched(Plugin* plugin, std::vector<Recommender*> recommenders) override;
    void notifyLoginFirstStepCompleted(Plugin* plugin, std::string authorizationUri,
                                       bool manualVerifierEntry) override;
    void notifyUserLoggedIn(Plugin* plugin, std::string userName, std::string userImage) override;
    void notifyUserLoggedOut(Plugin* plugin, std::string userName) override;
    // Opens the address in the browser and asks the user for the code, in a
    // dialog on the GUI thread; a plug-in thread waits for the answer (or
    // until the handler quits). Answered also while inactive.
    std::string obtainUserAuthorization(std::string uri) override;

private:
    struct AuthorizationRequest;

    SocialMediaPlugin* find(void* plugin);
    QString networkName(Plugin* plugin);
    QString networkIcon(Plugin* plugin);
    void reportStatus(Plugin* plugin, const QString& response);
    // GUI thread: the browser and the dialog.
    std::string askForVerifier(const std::string& uri);

    std::atomic<bool> _active{false};
    std::vector<SocialMediaPlugin*> _plugins;
    QByteArray _dataDir;
    QByteArray _libDir;
    QString _iconDirectory;
    QString _iconSuffix = QStringLiteral("_icon_32x32.png");
    QList<AbstractNotifier*> _notifiers;
    NtfSocialMediaStatusImpl* _notifier;
    QMutex _requestsMutex;
    std::vector<std::weak_ptr<AuthorizationRequest>> _requests;
    bool _closing = false;
};
