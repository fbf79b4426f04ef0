/*
 * Declares the two directions of traffic between the GUI and the social networks. The slots are
 * requests and return nothing, so an answer comes back as a signal. In the implementation the list
 * of plug-ins arrives as one signal for each plug-in, and recommendations for a programme arrive
 * with the service and programme that were asked about.
 */
#pragma once

#include <QList>
#include <QString>

#include "AbstractNotifier.h"
#include "SocialMediaRecommendation.h"

class MediaList;
class MediaObject;

// The social-media notifier: log-in steps, recommending, and the
// recommendations and messages of the networks. A plug-in is named towards
// the GUI by its pointer, passed as void*.
class NtfSocialMediaStatus : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override { return QStringLiteral("NtfSocialMediaStatus"); }
    NotifierType getType() override { return NOTIFIER_SOCIAL_MEDIA_STATUS; }

public slots:
    virtual void slot_recommendSocialMedia(void* ptr, MediaList* service, MediaObject* program) = 0;
    virtual void slot_startSocialMediaLogin(void* ptr, QString username) = 0;
    virtual void slot_finalizeSocialMediaLogin(void* ptr, QString verifier) = 0;
    virtual void slot_getLoadedSocialMediaPlugins() = 0;
    virtual void slot_getSocialMediaRecommendationsForProgram(MediaList* service, MediaObject* program) = 0;

signals:
    void signal_loginFirstStepCompleted(void* ptr, QString plugin_name, QString authorization_uri,
                                        bool manualVerifierEntry);
    void signal_userLoggedIn(void* ptr, QString plugin_name, QString user_name, QString user_img_url);
    void signal_userLoggedOut(void* ptr, QString plugin_name, QString user_name);
    void signal_socialMediaPluginLoaded(void* ptr, QString plugin_name, bool loggedIn, QString username,
                                        QString user_img_url);
    // Two overloads share this name, so a connect() by member pointer must pick one, for instance
    // with qOverload. This one names the plug-in, the other the service and programme.
    void signal_notifySocialMediaRecommendations(void* ptr, QList<SocialMediaRecommendation> recommendations);
    void signal_notifySocialMediaRecommendations(MediaList* service, MediaObject* program,
                                                 QList<SocialMediaRecommendation> recommendations);
    void signal_recommendationMessageReceived(QString headline, QString subheadline, QString message);
};
