#pragma once

#include "CtxBaseCardControl.h"
#include "SocialMediaRecommendation.h"

#include <QList>
#include <QMutex>
#include <QPointer>

class CtxInvisibleCard;
class CtxRecommendationCard;
class MediaList;
class MediaObject;
class NtfSocialMediaStatus;

// Runs the social-media cards of a view: the recommenders card (who
// recommended the object in focus) and the recommend card (recommend it on
// a network, logging in first when needed). It shows one face at a time and
// talks to the social-media side only through the notifiers' signals and
// slots. The plug-in handle (void*) is passed through, never dereferenced.
// GUI thread only.
class CtxRecommendationCardCtrl : public CtxBaseCardControl {
    Q_OBJECT

public:
    CtxRecommendationCardCtrl();
    ~CtxRecommendationCardCtrl() override;

    void initialize() override;
    // Goes to the visible face; the base's closing keys do not apply.
    void handleAction(Action* action) override;
    // Stored; the recommend-via face takes it, the recommenders face keeps
    // its own.
    virtual void setBackgroundColor(QColor colour);

    // Connects with one more notifier (one per social-media plug-in); the
    // same one again changes nothing. Null is logged and ignored.
    void setNotifier(NtfSocialMediaStatus* notifier);
    // The content later requests refer to; nulls when the view's content goes.
    void setContent(MediaList* list, MediaObject* object);
    void showRecommendersCard();
    void showRecommendCard();

signals:
    void signal_recommendationMessageReceived(QString headline, QString subheadline, QString message);
    void signal_recommendSocialMedia(void* ptr, MediaList* list, MediaObject* object);
    void signal_startSocialMediaLogin(void* ptr, QString username);
    void signal_finalizeSocialMediaLogin(void* ptr, QString verifier);
    void signal_getLoadedSocialMediaPlugins();
    void signal_getSocialMediaRecommendationsForProgram(MediaList* service, MediaObject* program);

public slots:
    void slot_closeRecommendationCard();
    void slot_recommendViaButtonPressed(void* ptr);
    void slot_socialMediaLoginUser(void* ptr, QString username);
    void slot_recommendationMessageReceived(QString headline, QString subheadline, QString message);
    // Opens the plug-in's authorisation page (web addresses only) while the
    // card is shown and, when the network shows a code, asks for it.
    void slot_loginFirstStepCompleted(void* ptr, QString plugin_name, QString authorization_uri,
                                      bool manualVerifierEntry);
    void slot_userLoggedIn(void* ptr, QString plugin_name, QString user_name, QString user_img_url);
    void slot_userLoggedOut(void* ptr, QString plugin_name, QString user_name);
    void slot_socialMediaPluginLoaded(void* ptr, QString plugin_name, bool loggedIn, QString username,
                                      QString user_img_url);
    void slot_notifySocialMediaRecommendations(MediaList* list, MediaObject* object,
                                               QList<SocialMediaRecommendation> recommendations);

private:
    // Children of the container, which the owner's scene may delete first.
    QPointer<CtxRecommendationCard> _recommendViaFace;
    QPointer<CtxRecommendationCard> _recommendersFace;
    QPointer<CtxInvisibleCard> _emptyFace;
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
    QMutex _mutex;
};
