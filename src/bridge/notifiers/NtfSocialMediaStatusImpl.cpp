/*
 * Passes the GUI's requests on to the social-media handler and raises the signals that answer
 * them. Requests about a programme first go through contentOf(), which turns the service and
 * programme into the content the handler works with. Without a handler a request ends silently,
 * with no signal. The output operations hold no state and may be called independently of the
 * requests.
 */
#include "NtfSocialMediaStatusImpl.h"

#include "MediaList.h"
#include "SocialMediaPlugin.h"
#include "SocialMediaPluginHandler.h"

namespace {

// The length is passed explicitly, so a text with a zero byte inside is not cut there.
QString utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

} // namespace

NtfSocialMediaStatusImpl::NtfSocialMediaStatusImpl(SocialMediaPluginHandler* handler) : _handler(handler) {}

AvContent* NtfSocialMediaStatusImpl::contentOf(MediaList* service, MediaObject* program)
{
    // The current object stands in only for a null programme. If a programme is given but has no
    // content, the list's current object is not tried and the service's own content is used.
    MediaObject* object = program ? program : (service ? service->getCurrentObject() : nullptr);
    if (object && object->getAvContent())
        return object->getAvContent();
    // Null when there is no service either, so callers must expect a null result.
    return service ? service->getAvContent() : nullptr;
}

void NtfSocialMediaStatusImpl::slot_recommendSocialMedia(void* ptr, MediaList* service, MediaObject* program)
{
    // The content may be null here and is passed on as it is; the recommendations request below
    // stops in that case instead.
    if (_handler)
        _handler->sendRecommendation(ptr, contentOf(service, program));
}

void NtfSocialMediaStatusImpl::slot_startSocialMediaLogin(void* ptr, QString username)
{
    if (_handler)
        _handler->startLogin(ptr, username.toUtf8().toStdString());
}

void NtfSocialMediaStatusImpl::slot_finalizeSocialMediaLogin(void* ptr, QString verifier)
{
    if (_handler)
        _handler->finalizeLogin(ptr, verifier.toUtf8().toStdString());
}

void NtfSocialMediaStatusImpl::slot_getLoadedSocialMediaPlugins()
{
    if (!_handler)
        return;
    // One signal for each plug-in, logged in or not; with no plug-ins there is no signal at all.
    for (SocialMediaPlugin* plugin : _handler->getPlugins()) {
        if (!plugin)
            continue;
        // The plug-in's name is ASCII; the user's texts are UTF-8 like every engine text.
        emit signal_socialMediaPluginLoaded(plugin, QString::fromLatin1(plugin->getName().c_str()),
                                            plugin->isLoggedIn(), utf8(plugin->getUserName()),
                                            utf8(plugin->getUserImage()));
    }
}

void NtfSocialMediaStatusImpl::slot_getSocialMediaRecommendationsForProgram(MediaList* service, MediaObject* program)
{
    if (!_handler)
        return;
    AvContent* content = contentOf(service, program);
    if (!content)
        return;
    const QList<SocialMediaRecommendation> recommendations = _handler->getRecommendationsForProgram(content);
    // An empty result raises no signal, so a view cannot wait for an answer. The signal carries
    // the caller's own arguments, so program may be null even though the current object was
    // searched.
    if (!recommendations.isEmpty())
        emit signal_notifySocialMediaRecommendations(service, program, recommendations);
}

void NtfSocialMediaStatusImpl::output_loginFirstStepCompleted(void* ptr, QString pluginName,
                                                              QString authorizationUri, bool manualVerifierEntry)
{
    emit signal_loginFirstStepCompleted(ptr, pluginName, authorizationUri, manualVerifierEntry);
}

void NtfSocialMediaStatusImpl::output_userLoggedIn(void* ptr, QString pluginName, QString userName,
                                                   QString userImage)
{
    emit signal_userLoggedIn(ptr, pluginName, userName, userImage);
}

void NtfSocialMediaStatusImpl::output_userLoggedOut(void* ptr, QString pluginName, QString userName)
{
    emit signal_userLoggedOut(ptr, pluginName, userName);
}

void NtfSocialMediaStatusImpl::output_notifySocialMediaRecommendations(
    void* ptr, QList<SocialMediaRecommendation> recommendations)
{
    // Two arguments select the overload that names the plug-in.
    emit signal_notifySocialMediaRecommendations(ptr, recommendations);
}

void NtfSocialMediaStatusImpl::output_recommendationMessageReceived(QString headline, QString subheadline,
                                                                    QString message)
{
    emit signal_recommendationMessageReceived(headline, subheadline, message);
}
