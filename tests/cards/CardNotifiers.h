/*
 * Stands in for the recorder, streaming and social-media notifiers, so that cards can be driven
 * without an engine. A test fills the answer fields (related, plugins, recommendations) before it
 * triggers a card; the slots then append what was asked to the other fields or emit the prepared
 * answer before they return. Pointers are stored as given and never owned, so the model has to
 * live as long as a test uses them.
 */
#pragma once

#include "NtfRecorder.h"
#include "NtfSocialMediaStatus.h"
#include "NtfStreaming.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Notifiers of the engine bridge as the cards see them: requests written
// down, answers given at once on the GUI thread as the real ones do.

namespace cardtest {

class RecorderNotifier : public NtfRecorder {
    Q_OBJECT

public:
    bool isAvailable() override { return true; }
    void record(MediaList*, MediaObject*) override {}
    void timeshift(MediaObject*) override {}
    void removeRecording(MediaList*, MediaObject*) override {}
};

class StreamingNotifier : public NtfStreaming {
    Q_OBJECT

public:
    void updatePlaylists() override {}
    PlaylistObject* searchClips(QStringList const& keywords, PlaylistObject::PlaylistRole role) override
    {
        // Both lists grow by one entry per call, so searches[i] and roles[i] describe the same
        // search. The null result means that the caller gets no playlist.
        searches.append(keywords);
        roles.push_back(role);
        return nullptr;
    }
    // Leaves no trace in searches or roles: only searches by keywords are written down.
    PlaylistObject* searchClips(MediaList*, MediaObject*, PlaylistObject::PlaylistRole) override { return nullptr; }
    QList<PlaylistObject*> getPlaylistsWithRole(PlaylistObject::PlaylistRole role) const override
    {
        // A test sets related for the related-videos role; a request for another role gets an
        // empty list.
        return role == PlaylistObject::ROLE_RELATED_VIDEOS ? related : QList<PlaylistObject*>();
    }
    void updateCePlaylists() override {}

    QList<QStringList> searches;
    std::vector<int> roles;
    QList<PlaylistObject*> related;
};

// One social-media plug-in behind a notifier, named by a handle that is
// never dereferenced.
struct SocialPlugin {
    void* handle;
    QString name;
    bool loggedIn;
    QString user;
};

class SocialNotifier : public NtfSocialMediaStatus {
    Q_OBJECT

public:
    struct Recommended {
        void* plugin;
        MediaList* list;
        MediaObject* object;
    };

    void slot_recommendSocialMedia(void* ptr, MediaList* service, MediaObject* program) override
    {
        recommended.push_back({ptr, service, program});
    }
    void slot_startSocialMediaLogin(void* ptr, QString username) override
    {
        // loginsStarted[i] goes with loginNames[i], as loginsFinished[i] does with verifiers[i].
        // No signal answers a login, and the loggedIn flag in plugins stays as the test set it.
        loginsStarted.push_back(ptr);
        loginNames.append(username);
    }
    void slot_finalizeSocialMediaLogin(void* ptr, QString verifier) override
    {
        loginsFinished.push_back(ptr);
        verifiers.append(verifier);
    }
    void slot_getLoadedSocialMediaPlugins() override
    {
        ++pluginRequests;
        // One signal per plug-in, in the order of the vector. Directly connected receivers run
        // inside this loop, so they must not change plugins.
        for (const SocialPlugin& plugin : plugins)
            emit signal_socialMediaPluginLoaded(plugin.handle, plugin.name, plugin.loggedIn, plugin.user, QString());
    }
    void slot_getSocialMediaRecommendationsForProgram(MediaList* service, MediaObject* program) override
    {
        // Counted ahead of the check, so a request that gets no answer still shows up here.
        ++recommendationRequests;
        // Without content the real notifier finds nothing to ask about.
        if ((service || program) && !recommendations.isEmpty())
            emit signal_notifySocialMediaRecommendations(service, program, recommendations);
    }

    std::vector<SocialPlugin> plugins;
    // The answer to hand out, set by the test; recommended below is the opposite direction, what
    // the cards asked to have sent.
    QList<SocialMediaRecommendation> recommendations;
    std::vector<Recommended> recommended;
    std::vector<void*> loginsStarted;
    QStringList loginNames;
    std::vector<void*> loginsFinished;
    QStringList verifiers;
    int pluginRequests = 0;
    int recommendationRequests = 0;
};

inline SocialMediaRecommendation recommendation(const QString& name, const QString& picture, const QString& link,
                                                const QString& network)
{
    SocialMediaRecommendation made;
    made.recommenderName = name;
    made.recommenderImage = picture;
    made.recommenderProfile = link;
    made.socialNetwork = network;
    return made;
}

} // namespace cardtest
