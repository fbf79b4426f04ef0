/*
 * Runs the recommendation card by swapping two faces on it, one for recommending and one for
 * listing recommenders, and by relaying between them and the social-media notifier. initialize()
 * must come first, since the show methods return without faces, and setNotifier() has to connect
 * the notifier before requests can reach it. The show methods send a request whose answers come
 * back through the slots below and fill the faces. The list and object from setContent() go out
 * with the requests that concern a programme.
 */
#include "CtxRecommendationCardCtrl.h"

#include "CtxInvisibleCard.h"
#include "CtxRecommendationCard.h"
#include "Logging.h"
#include "MediaList.h"
#include "NtfSocialMediaStatus.h"
#include "WebAccess.h"

#include <QInputDialog>
#include <QMutexLocker>
#include <QTimer>

namespace {

const char* const kSource = "src/cards/CtxRecommendationCardCtrl";

} // namespace

CtxRecommendationCardCtrl::CtxRecommendationCardCtrl() = default;

// The timer is stopped before the faces go, so it cannot fire while they are being deleted.
// Without initialize() the face pointers are null, which delete accepts.
CtxRecommendationCardCtrl::~CtxRecommendationCardCtrl()
{
    getAutoHideTimer()->stop();
    delete _recommendViaFace;
    delete _recommendersFace;
    delete _emptyFace;
}

// The first face doubles as the mark that setup is done: a second call would otherwise make new
// faces and lose the pointers to the old ones.
void CtxRecommendationCardCtrl::initialize()
{
    if (_recommendViaFace)
        return;
    _recommendViaFace = new CtxRecommendationCard(getCard(), CtxRecommendationCard::MODE_RECOMMEND_VIA);
    // Both recommendation faces start hidden because handleAction() decides by visibility which of
    // them gets the keys.
    _recommendViaFace->hide();
    _recommendViaFace->View::setBackgroundColor(getBackgroundColor());
    _emptyFace = new CtxInvisibleCard(getCard());
    _emptyFace->initializeLayout();
    setAnimation(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
    connect(_recommendViaFace, &CtxRecommendationCard::signal_cancelButtonClicked, this,
            &CtxRecommendationCardCtrl::slot_closeRecommendationCard);
    connect(_recommendViaFace, &CtxRecommendationCard::signal_recommendViaButtonPressed, this,
            &CtxRecommendationCardCtrl::slot_recommendViaButtonPressed);
    connect(_recommendViaFace, &CtxRecommendationCard::signal_socialMediaLoginUser, this,
            &CtxRecommendationCardCtrl::slot_socialMediaLoginUser);
    _recommendersFace = new CtxRecommendationCard(getCard(), CtxRecommendationCard::MODE_RECOMMENDERS);
    _recommendersFace->hide();
    // Only the closing signal is needed from this face: in its mode a click on a row opens the web
    // page inside the face and emits nothing.
    connect(_recommendersFace, &CtxRecommendationCard::signal_cancelButtonClicked, this,
            &CtxRecommendationCardCtrl::slot_closeRecommendationCard);
    setCards(_recommendViaFace, _emptyFace);
    if (getCard())
        getCard()->hide();
}

// The recommenders face is asked first, so the show methods hide the other face before they swap.
// With neither visible the action is dropped.
void CtxRecommendationCardCtrl::handleAction(Action* action)
{
    if (_recommendersFace && _recommendersFace->isVisible())
        _recommendersFace->handleAction(action);
    else if (_recommendViaFace && _recommendViaFace->isVisible())
        _recommendViaFace->handleAction(action);
}

void CtxRecommendationCardCtrl::setBackgroundColor(QColor colour)
{
    CtxBaseCardControl::setBackgroundColor(colour);
    if (_recommendViaFace)
        _recommendViaFace->View::setBackgroundColor(colour);
}

void CtxRecommendationCardCtrl::setNotifier(NtfSocialMediaStatus* notifier)
{
    if (!notifier) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Trying to add NULL socialMediaNotifier!");
        return;
    }
    using Self = CtxRecommendationCardCtrl;
    using Ntf = NtfSocialMediaStatus;
    // The signal is overloaded, so its plain address would be ambiguous; qOverload picks the
    // version by its argument types.
    const auto recommendations =
        qOverload<MediaList*, MediaObject*, QList<SocialMediaRecommendation>>(&Ntf::signal_notifySocialMediaRecommendations);
    // Made again from scratch, so that the same notifier given twice is heard once.
    disconnect(this, nullptr, notifier, nullptr);
    // Both directions have to be cut, as the notifier is the receiver of the first five
    // connections below and the sender of the other six.
    disconnect(notifier, nullptr, this, nullptr);
    connect(this, &Self::signal_recommendSocialMedia, notifier, &Ntf::slot_recommendSocialMedia);
    connect(this, &Self::signal_startSocialMediaLogin, notifier, &Ntf::slot_startSocialMediaLogin);
    connect(this, &Self::signal_finalizeSocialMediaLogin, notifier, &Ntf::slot_finalizeSocialMediaLogin);
    connect(this, &Self::signal_getLoadedSocialMediaPlugins, notifier, &Ntf::slot_getLoadedSocialMediaPlugins);
    connect(this, &Self::signal_getSocialMediaRecommendationsForProgram, notifier,
            &Ntf::slot_getSocialMediaRecommendationsForProgram);
    connect(notifier, &Ntf::signal_loginFirstStepCompleted, this, &Self::slot_loginFirstStepCompleted);
    connect(notifier, recommendations, this, &Self::slot_notifySocialMediaRecommendations);
    connect(notifier, &Ntf::signal_recommendationMessageReceived, this, &Self::slot_recommendationMessageReceived);
    connect(notifier, &Ntf::signal_socialMediaPluginLoaded, this, &Self::slot_socialMediaPluginLoaded);
    connect(notifier, &Ntf::signal_userLoggedIn, this, &Self::slot_userLoggedIn);
    connect(notifier, &Ntf::signal_userLoggedOut, this, &Self::slot_userLoggedOut);
}

// Only stores the pair, so it has to be called before showRecommendersCard(), which sends it with
// its request.
void CtxRecommendationCardCtrl::setContent(MediaList* list, MediaObject* object)
{
    _list = list;
    _object = object;
}

void CtxRecommendationCardCtrl::showRecommendersCard()
{
    QMutexLocker lock(&_mutex);
    if (!_recommendersFace)
        return;
    if (_recommendViaFace)
        _recommendViaFace->hide();
    setCards(_recommendersFace, _emptyFace);
    // The rows must go before the request below: its answer is appended during the emit, so
    // clearing later would wipe the new rows, and not clearing would mix them with the previous
    // programme's. Without an answer the card opens with an empty list.
    _recommendersFace->reset();
    _recommendersFace->updateContents();
    // The notifier answers at once, into slot_notifySocialMediaRecommendations;
    // without recommendations it does not answer.
    emit signal_getSocialMediaRecommendationsForProgram(_list, _object);
    showCard(-1);
}

void CtxRecommendationCardCtrl::showRecommendCard()
{
    QMutexLocker lock(&_mutex);
    if (!_recommendViaFace)
        return;
    if (_recommendersFace)
        _recommendersFace->hide();
    // Unlike the recommenders, this face is not reset: its fixed rows are added only once and
    // would not come back. Repeated answers from the plug-ins update their rows in place.
    setCards(_recommendViaFace, _emptyFace);
    // Each plug-in answers at once, into slot_socialMediaPluginLoaded.
    emit signal_getLoadedSocialMediaPlugins();
    showCard(-1);
}

void CtxRecommendationCardCtrl::slot_closeRecommendationCard()
{
    hideCard();
}

// The card is hidden first, so it is already on its way out when the notifier starts to recommend.
void CtxRecommendationCardCtrl::slot_recommendViaButtonPressed(void* ptr)
{
    hideCard();
    emit signal_recommendSocialMedia(ptr, _list, _object);
}

// The card stays open here, because slot_loginFirstStepCompleted() goes on only while it is
// visible.
void CtxRecommendationCardCtrl::slot_socialMediaLoginUser(void* ptr, QString username)
{
    emit signal_startSocialMediaLogin(ptr, username);
}

void CtxRecommendationCardCtrl::slot_recommendationMessageReceived(QString headline, QString subheadline,
                                                                    QString message)
{
    emit signal_recommendationMessageReceived(headline, subheadline, message);
}

void CtxRecommendationCardCtrl::slot_loginFirstStepCompleted(void* ptr, QString plugin_name,
                                                              QString authorization_uri, bool manualVerifierEntry)
{
    // A login the user left by closing the card opens nothing.
    if (!getCard() || !getCard()->isVisible())
        return;
    // The address comes from the plug-in's service: only a web page is opened,
    // and without one there is no code to ask for.
    if (!WebAccess::openUrl(QUrl(authorization_uri)))
        return;
    // Without manual entry this slot's part ends with the opened page, and no finalize signal is
    // sent from here.
    if (!manualVerifierEntry)
        return;
    bool confirmed = false;
    // getText() blocks in an event loop of its own, so other slots of this object can run before
    // the code is entered.
    const QString verifier =
        QInputDialog::getText(nullptr, tr("recommend.info.needsaccess%1").arg(plugin_name),
                              tr("recommend.info.pinentry"), QLineEdit::Normal, QString(), &confirmed);
    // Cancelling and confirming an empty field are treated alike: the login is not finalized.
    if (!confirmed || verifier.isEmpty())
        return;
    emit signal_finalizeSocialMediaLogin(ptr, verifier);
}

void CtxRecommendationCardCtrl::slot_userLoggedIn(void* ptr, QString plugin_name, QString user_name,
                                                  QString user_img_url)
{
    if (_recommendViaFace)
        _recommendViaFace->userLoggedIn(ptr, plugin_name, user_name, user_img_url);
}

void CtxRecommendationCardCtrl::slot_userLoggedOut(void* ptr, QString plugin_name, QString user_name)
{
    if (_recommendViaFace)
        _recommendViaFace->userLoggedOut(ptr, plugin_name, user_name);
}

// A report that comes before initialize() is dropped, but showRecommendCard() asks for the loaded
// plug-ins again each time.
void CtxRecommendationCardCtrl::slot_socialMediaPluginLoaded(void* ptr, QString plugin_name, bool loggedIn,
                                                             QString username, QString user_img_url)
{
    if (_recommendViaFace)
        _recommendViaFace->addPlugin(ptr, plugin_name, loggedIn, username, user_img_url);
}

// Reached from within showRecommendersCard() while that holds _mutex, so this slot must not lock
// it itself.
void CtxRecommendationCardCtrl::slot_notifySocialMediaRecommendations(MediaList*, MediaObject*,
                                                                      QList<SocialMediaRecommendation> recommendations)
{
    if (_recommendersFace)
        _recommendersFace->addRecommenders(recommendations);
}
