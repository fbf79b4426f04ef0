#pragma once

#include "NtfSocialMediaStatus.h"

class AvContent;
class SocialMediaPluginHandler;

// Forwards the GUI's requests to the social-media handler; the outputs only
// emit, on the thread that calls them (the plug-in's, for the handler).
class NtfSocialMediaStatusImpl : public NtfSocialMediaStatus {
    Q_OBJECT

public:
    explicit NtfSocialMediaStatusImpl(SocialMediaPluginHandler* handler);

    void slot_recommendSocialMedia(void* ptr, MediaList* service, MediaObject* program) override;
    void slot_startSocialMediaLogin(void* ptr, QString username) override;
    void slot_finalizeSocialMediaLogin(void* ptr, QString verifier) override;
    void slot_getLoadedSocialMediaPlugins() override;
    void slot_getSocialMediaRecommendationsForProgram(MediaList* service, MediaObject* program) override;

    void output_loginFirstStepCompleted(void* ptr, QString pluginName, QString authorizationUri,
                                        bool manualVerifierEntry);
    void output_userLoggedIn(void* ptr, QString pluginName, QString userName, QString userImage);
    void output_userLoggedOut(void* ptr, QString pluginName, QString userName);
    void output_notifySocialMediaRecommendations(void* ptr, QList<SocialMediaRecommendation> recommendations);
    void output_recommendationMessageReceived(QString headline, QString subheadline, QString message);

private:
    // The programme's content, else the service list's current object's,
    // else the service's own.
    static AvContent* contentOf(MediaList* service, MediaObject* program);

    SocialMediaPluginHandler* _handler;
};
