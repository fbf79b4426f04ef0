// The query side of the engine: services, playlists, tags, favourite
// programmes and stored reminders.
#include <algorithm>
#include <cstdlib>

#include "BroadcastPlugin.h"
#include "CeClock.h"
#include "CeDb.h"
#include "CeMutex.h"
#include "Clip.h"
#include "ContentEngine.h"
#include "Playlist.h"
#include "Program.h"
#include "Provider.h"
#include "Service.h"
#include "StoredReminder.h"
#include "StreamingPlugin.h"
#include "ruda_db.h"
#include "ruda_debug.h"

namespace {

// Content with any other stream type is left out of the service and playlist queries.
bool isVideoOrAudio(AvContent* content)
{
    AvContent::StreamType type = content->getStreamType();
    return type == AvContent::STREAM_TYPE_VIDEO || type == AvContent::STREAM_TYPE_AUDIO;
}

// Accepts null. The type test also backs the callers' static_cast to BroadcastPlugin or
// StreamingPlugin, so it must stay ahead of those casts.
bool isActive(Plugin* plugin, Plugin::PluginType type)
{
    return plugin && plugin->getType() == type && plugin->getState() == Plugin::PLUGIN_ACTIVE;
}

// Content without a plug-in yields an empty id instead of a null dereference; dbInsertReminder
// uses the result both to look up and to write a row.
std::string pluginIdOf(AvContent* content)
{
    Plugin* plugin = content->getPlugin();
    return plugin ? plugin->getId() : std::string();
}

}

// The tag argument has no influence on the result. Null services are skipped here because the sort
// dereferences each entry.
std::vector<Service*> ContentEngine::getServices(std::vector<Plugin*> plugins, std::vector<std::string>)
{
    std::vector<Service*> services;
    for (Plugin* plugin : plugins) {
        if (!isActive(plugin, Plugin::BROADCAST_PLUGIN))
            continue;
        for (Service* service : static_cast<BroadcastPlugin*>(plugin)->getServices()) {
            if (service && isVideoOrAudio(service))
                services.push_back(service);
        }
    }
    return sortServices(services, true, true);
}

// Works on its own copy and returns it, so the caller's vector keeps its order. The sort is
// stable: services with equal channel numbers stay in the order the plug-ins gave them.
std::vector<Service*> ContentEngine::sortServices(std::vector<Service*> services, bool, bool audioLast)
{
    std::stable_sort(services.begin(), services.end(), [audioLast](Service* a, Service* b) {
        bool aLate = audioLast && a->getStreamType() == AvContent::STREAM_TYPE_AUDIO;
        bool bLate = audioLast && b->getStreamType() == AvContent::STREAM_TYPE_AUDIO;
        // When exactly one of the two is an audio service, the other one goes first, whatever the
        // numbers. Video 5, audio 2 and video 3 become 3, 5, 2 with audioLast, and 2, 3, 5 without
        // it.
        if (aLate != bLate)
            return bLate;
        return a->getChannelNumber() < b->getChannelNumber();
    });
    return services;
}

// The lowest video channel, since getServices puts audio last; an audio service comes back only
// when there is no video service. Null when no active broadcast plug-in offers either.
Service* ContentEngine::getFirstService()
{
    std::vector<Service*> services = getServices(getPlugins(), {});
    return services.empty() ? nullptr : services.front();
}

// The name is stored rather than the pointer, so getLastShownService can find the service again
// among whatever objects the plug-ins hold by then.
void ContentEngine::setLastShownService(Service* service)
{
    if (service)
        setSystemProperty("system.last_shown_service", service->getName());
}

Service* ContentEngine::getLastShownService()
{
    std::string name = getSystemProperty("system.last_shown_service");
    if (name.empty())
        return nullptr;
    // If several services share the name, the first in channel order wins. A service whose plug-in
    // is no longer active is not found, and the result is null.
    for (Service* service : getServices(getPlugins(), {})) {
        if (service->getName() == name)
            return service;
    }
    return nullptr;
}

// Protected playlists are left out here, which also hides them from the tag, provider and
// last-shown lookups, as those go through streamingPlaylists.
std::vector<Playlist*> ContentEngine::getPlaylists(std::vector<Plugin*> plugins, std::vector<std::string>)
{
    std::vector<Playlist*> playlists;
    for (Plugin* plugin : plugins) {
        if (!isActive(plugin, Plugin::STREAMING_PLUGIN))
            continue;
        for (Playlist* playlist : static_cast<StreamingPlugin*>(plugin)->getPlaylists()) {
            if (playlist && !playlist->isProtected() && isVideoOrAudio(playlist))
                playlists.push_back(playlist);
        }
    }
    return playlists;
}

std::vector<Playlist*> ContentEngine::streamingPlaylists()
{
    return getPlaylists(getPlugins(), {});
}

// Sets the mark again on a playlist that already reports itself as favourite; one that does not is
// left alone. Does nothing once _favoriteRestoreDone is set.
void ContentEngine::restoreFavorite(Playlist* playlist)
{
    if (!_favoriteRestoreDone && playlist && playlist->isFavorite())
        playlist->setFavorite(true, 0);
}

// Plug-in playlists are searched first, so one of them with a built-in's name hides that built-in.
// The built-in names are compared only afterwards, and some of those branches do extra work before
// returning.
Playlist* ContentEngine::getPlaylist(std::string name)
{
    for (Playlist* playlist : streamingPlaylists()) {
        if (playlist->getName() == name)
            return playlist;
    }
    if (name == "ce_playlist_favorite") {
        if (_favoritePlaylist) {
            // The mutex is held while the broadcast plug-ins refresh the shared playlist, so two
            // callers cannot fill it at once. It is released before the favourite mark is
            // restored.
            CeMutexLocker lock(_favoriteMutex);
            for (Plugin* plugin : getPluginsOfType(Plugin::BROADCAST_PLUGIN))
                static_cast<BroadcastPlugin*>(plugin)->updateFavoritePlaylist(_favoritePlaylist);
        }
        restoreFavorite(_favoritePlaylist);
        return _favoritePlaylist;
    }
    if (name == "ce_playlist_recommended") {
        // The recommended list exists for callers only while there is a social media plug-in;
        // otherwise the name yields null, and builtInPlaylistsForTags skips it.
        if (getPluginsOfType(Plugin::SOCIAL_MEDIA_PLUGIN).empty())
            return nullptr;
        restoreFavorite(_recommendedPlaylist);
        return _recommendedPlaylist;
    }
    if (name == "ce_playlist_downloads") {
        restoreFavorite(_downloadsPlaylist);
        return _downloadsPlaylist;
    }
    if (name == "ce_playlist_preview")
        return _previewPlaylist;
    // Reached only by a name that matches neither a plug-in playlist nor a built-in. From then on
    // restoreFavorite does nothing for this engine.
    _favoriteRestoreDone = true;
    return nullptr;
}

// Despite the name, the streaming playlists come first and the built-ins follow. The preview
// playlist is not included. Asking for the favourites also refreshes them through getPlaylist.
std::vector<Playlist*> ContentEngine::builtInPlaylistsForTags()
{
    std::vector<Playlist*> playlists = streamingPlaylists();
    for (const char* name : {"ce_playlist_favorite", "ce_playlist_recommended", "ce_playlist_downloads"}) {
        if (Playlist* builtIn = getPlaylist(name))
            playlists.push_back(builtIn);
    }
    return playlists;
}

std::vector<Playlist*> ContentEngine::getPlaylists(std::vector<Tag*> tags)
{
    std::vector<Playlist*> result;
    for (Playlist* playlist : builtInPlaylistsForTags()) {
        // One matching tag is enough for a playlist to qualify; it need not carry them all. With
        // an empty tag list nothing qualifies.
        for (Tag* tag : tags) {
            if (tag && playlist->hasTag(Tag(tag->getId(), tag->getName(), tag->getLogoUri())))
                result.push_back(playlist);
        }
    }
    return Playlist::sortPlaylists(result);
}

// Null keeps the previous choice. The pointer answers later calls directly, while the stored title
// serves an engine that has no pointer yet.
void ContentEngine::setLastShownPlaylist(Playlist* playlist)
{
    if (!playlist)
        return;
    setSystemProperty("system.last_shown_playlist", playlist->getTitle());
    _lastShownPlaylist = playlist;
}

Playlist* ContentEngine::getLastShownPlaylist()
{
    if (_lastShownPlaylist)
        return _lastShownPlaylist;
    std::string title = getSystemProperty("system.last_shown_playlist");
    for (Playlist* playlist : streamingPlaylists()) {
        if (playlist->getTitle() == title)
            return playlist;
    }
    // The title matched no streaming playlist, so it is tried as a name, which also covers the
    // built-ins.
    return getPlaylist(title);
}

void ContentEngine::setLastShownClip(Clip* clip)
{
    if (clip)
        setSystemProperty("system.last_shown_clip", clip->getStringId());
}

Clip* ContentEngine::getLastShownClip()
{
    Playlist* playlist = getLastShownPlaylist();
    if (!playlist)
        return nullptr;
    std::string id = getSystemProperty("system.last_shown_clip");
    // Only the last shown playlist is searched. A clip that has left it gives null, even if
    // another playlist holds it.
    for (Clip* clip : playlist->getClips2(0, playlist->getSize())) {
        if (clip->getStringId() == id)
            return clip;
    }
    return nullptr;
}

// The plug-ins are asked in turn and the first non-empty answer wins. Only the type is tested
// here, not the active state. After close the engine answers with an empty text without touching
// the plug-ins.
std::string ContentEngine::createFriendlyUri(std::string uri)
{
    if (_closed)
        return std::string();
    for (Plugin* plugin : getPlugins()) {
        if (plugin->getType() != Plugin::STREAMING_PLUGIN)
            continue;
        std::string friendly = static_cast<StreamingPlugin*>(plugin)->createFriendlyUri(uri);
        if (!friendly.empty())
            return friendly;
    }
    return std::string();
}

// The text may stand anywhere in the tag id, not just at its start. The result holds one tag per
// id: if two playlists carry the same id, the tag of the earlier playlist is returned, with
// streaming playlists ahead of the built-ins.
std::vector<Tag*> ContentEngine::getTags(std::string text)
{
    std::vector<Tag*> result;
    for (Playlist* playlist : builtInPlaylistsForTags()) {
        for (Tag* tag : playlist->getTags()) {
            std::string id = tag->getId();
            if (id.find(text) == std::string::npos)
                continue;
            bool known = std::any_of(result.begin(), result.end(), [&id](Tag* t) { return t->getId() == id; });
            if (!known)
                result.push_back(tag);
        }
    }
    return result;
}

std::vector<Tag*> ContentEngine::getCatalogs()
{
    return getTags("catalog.");
}

std::vector<Tag*> ContentEngine::getProviders()
{
    std::vector<Tag*> sorted = Tag::sortTags(getTags("provider."));
    std::vector<Tag*> result;
    // These two ids are moved to the front in this order, if present; erasing them from the sorted
    // list keeps them from appearing twice. Sorted a, break, youtube becomes break, youtube, a.
    for (const char* first : {"provider.break", "provider.youtube"}) {
        auto found = std::find_if(sorted.begin(), sorted.end(), [first](Tag* t) { return t->getId() == first; });
        if (found != sorted.end()) {
            result.push_back(*found);
            sorted.erase(found);
        }
    }
    result.insert(result.end(), sorted.begin(), sorted.end());
    return result;
}

// Providers are told apart by name, not by pointer: two playlists with separate provider objects
// of one name add only the first. The built-in playlists are not consulted.
std::vector<Provider*> ContentEngine::getProviderObjects()
{
    std::vector<Provider*> providers;
    for (Playlist* playlist : streamingPlaylists()) {
        Provider* provider = playlist->getProvider();
        if (!provider)
            continue;
        std::string name = provider->getName();
        bool known =
            std::any_of(providers.begin(), providers.end(), [&name](Provider* p) { return p->getName() == name; });
        if (!known)
            providers.push_back(provider);
    }
    return providers;
}

// Refills the title cache; isFavoriteProgram calls it with _favoriteMutex held. The flag is set
// before the query, so a missing database or a failed query leaves an empty cache that counts as
// loaded and is not read again until the flag is cleared.
void ContentEngine::loadFavoriteTitles()
{
    _favoriteTitles.clear();
    _favoriteTitlesLoaded = true;
    if (!_db)
        return;
    CeDbResult rows;
    if (ruda_db_execute(_db, "SELECT title FROM favorite_program;", rows.out()) != RUDA_OK)
        return;
    while (rows.next())
        _favoriteTitles.push_back(rows.text("title"));
}

// The title alone decides, so each showing of a favourite title counts as favourite.
bool ContentEngine::isFavoriteProgram(Program* program)
{
    if (!program)
        return false;
    CeMutexLocker lock(_favoriteMutex);
    if (!_favoriteTitlesLoaded)
        loadFavoriteTitles();
    return std::find(_favoriteTitles.begin(), _favoriteTitles.end(), program->getTitle()) != _favoriteTitles.end();
}

void ContentEngine::setFavoriteProgram(Program* program, bool on)
{
    if (!program || !_db)
        return;
    // Taken before the lookup, so that the check for a stored row and the insert or delete that
    // follows are one step for other callers of this mutex.
    CeMutexLocker lock(_favoriteMutex);
    std::string title = program->getTitle();
    CeDbResult rows;
    if (ceDbExecute(_db, "SELECT title FROM favorite_program WHERE title = ?;", {title}, rows.out()) != RUDA_OK)
        return;
    bool stored = rows.rowCount() > 0;
    if (!stored && on) {
        // The title joins the cache only if the row was written. This holds even while the cache
        // is not loaded, because loadFavoriteTitles clears it first and so cannot double the
        // title.
        if (ceDbExecute(_db, "INSERT INTO favorite_program (title, favorited_time) VALUES (?, ?);",
                        {title, static_cast<long long>(CeClock::now())}) == RUDA_OK)
            _favoriteTitles.push_back(title);
        ruda_db_save(_db);
    } else if (!stored && !on) {
        // The database has no such row but the cache still lists the title. Dropping the cache
        // makes the next isFavoriteProgram read the table again.
        if (std::find(_favoriteTitles.begin(), _favoriteTitles.end(), title) != _favoriteTitles.end()) {
            _favoriteTitles.clear();
            _favoriteTitlesLoaded = false;
        }
    } else if (stored && !on) {
        ceDbExecute(_db, "DELETE FROM favorite_program WHERE title = ?;", {title});
        _favoriteTitles.clear();
        _favoriteTitlesLoaded = false;
        ruda_db_save(_db);
    }
}

// Reads the table rather than the title cache, and puts the question to the first broadcast
// plug-in only. The inner block releases the mutex before that plug-in is called.
std::vector<Program*> ContentEngine::getFavoritePrograms()
{
    std::vector<Plugin*> broadcast = getPluginsOfType(Plugin::BROADCAST_PLUGIN);
    if (broadcast.empty() || !_db)
        return {};
    std::vector<std::string> titles;
    {
        CeMutexLocker lock(_favoriteMutex);
        CeDbResult rows;
        if (ruda_db_execute(_db, "SELECT title FROM favorite_program;", rows.out()) == RUDA_OK) {
            while (rows.next())
                titles.push_back(rows.text("title"));
        }
    }
    return static_cast<BroadcastPlugin*>(broadcast.front())->getProgramsWithTitles(titles);
}

// Stores the reminder flag in the database only; the reminded list in memory is filled by
// updateReminders. Switching a reminder off keeps the row and clears its flag.
void ContentEngine::dbInsertReminder(AvContent* content, bool on)
{
    if (!content || !_db)
        return;
    std::string contentId = std::to_string(content->getId());
    std::string pluginId = pluginIdOf(content);
    Program* program = content->getAvType() == AvContent::AV_TYPE_PROGRAM ? static_cast<Program*>(content) : nullptr;
    CeDbResult rows;
    if (ceDbExecute(_db,
                    "SELECT entry_id, title, start_time, service FROM avcontent WHERE content_id = ? AND plugin_id = ? "
                    "ORDER BY entry_id;",
                    {contentId, pluginId}, rows.out()) != RUDA_OK)
        return;
    // The row of this programme: a row of its number that names another
    // programme (of a guide before a channel search) stays that one's.
    int entry = -1;
    // The last match wins: if rows 3 and 7 both fit, entry ends as 7. Content that is not a
    // programme has no details to compare, so its number and plug-in id suffice. Without a match
    // entry stays -1, which leads to an insert below.
    while (rows.next()) {
        StoredReminder row;
        row.contentId = contentId;
        row.title = rows.text("title");
        row.start = static_cast<std::time_t>(std::strtoll(rows.text("start_time").c_str(), nullptr, 10));
        row.service = rows.text("service");
        if (!program || row.matches(program))
            entry = rows.integer("entry_id");
    }
    if (on && program) {
        // What names the programme once the guide is rebuilt.
        StoredReminder stored = StoredReminder::of(program);
        std::string start = std::to_string(static_cast<long long>(stored.start));
        if (entry < 0)
            ceDbExecute(_db,
                        "INSERT INTO avcontent (reminder, content_id, plugin_id, title, start_time, service) "
                        "VALUES (1, ?, ?, ?, ?, ?);",
                        {contentId, pluginId, stored.title, start, stored.service});
        else
            ceDbExecute(_db, "UPDATE avcontent SET reminder = 1, title = ?, start_time = ?, service = ? WHERE entry_id = ?;",
                        {stored.title, start, stored.service, entry});
    } else if (entry < 0) {
        // Content that is not a programme, or a programme being switched off without a row. No
        // title, time or service is written.
        ceDbExecute(_db, "INSERT INTO avcontent (reminder, content_id, plugin_id) VALUES (?, ?, ?);",
                    {on ? 1 : 0, contentId, pluginId});
    } else {
        ceDbExecute(_db, "UPDATE avcontent SET reminder = ? WHERE entry_id = ?;", {on ? 1 : 0, entry});
    }
    ruda_db_save(_db);
}

// Clears the flags in the table but neither deletes rows nor touches the reminded list;
// forgetReminders is the counterpart that changes only the list.
void ContentEngine::removeReminders(Plugin* plugin)
{
    if (!plugin || !_db)
        return;
    ceDbExecute(_db, "UPDATE avcontent SET reminder = 0 WHERE reminder = 1 AND plugin_id = ?;", {plugin->getId()});
    ruda_db_save(_db);
}

// Runs in two passes: the flagged rows are read first, then each is matched with a programme the
// plug-in holds now, and is updated, dropped or left waiting. Each exit returns the engine's own
// list, not a copy, and never null.
std::vector<AvContent*>* ContentEngine::updateReminders(Plugin* plugin)
{
    if (!plugin || plugin->getType() != Plugin::BROADCAST_PLUGIN || !_db)
        return &_reminders;
    BroadcastPlugin* broadcast = static_cast<BroadcastPlugin*>(plugin);
    std::vector<Program*> programs = broadcast->getPrograms();
    // With no programmes loaded, no row is judged, so an empty guide cannot cause reminders to be
    // dropped as gone.
    if (programs.empty())
        return &_reminders;
    struct Row {
        int entry;
        StoredReminder stored;
    };
    // The rows are copied out and the query result is released at the end of the block, before the
    // loop below writes to the same table.
    std::vector<Row> stored;
    {
        CeDbResult rows;
        if (ceDbExecute(_db,
                        "SELECT entry_id, content_id, title, start_time, service FROM avcontent WHERE reminder = 1 "
                        "AND plugin_id = ? ORDER BY entry_id;",
                        {plugin->getId()}, rows.out()) != RUDA_OK)
            return &_reminders;
        while (rows.next()) {
            Row row{rows.integer("entry_id"), {}};
            row.stored.contentId = rows.text("content_id");
            row.stored.title = rows.text("title");
            row.stored.start = static_cast<std::time_t>(std::strtoll(rows.text("start_time").c_str(), nullptr, 10));
            row.stored.service = rows.text("service");
            stored.push_back(row);
        }
    }
    std::vector<Service*> services = broadcast->getServices();
    bool changed = false;
    for (const Row& row : stored) {
        const StoredReminder& reminder = row.stored;
        // The programme that has the stored number now is passed as a candidate along with the
        // full list, since after a rebuilt guide that number may belong to another programme or to
        // none.
        Program* program = reminder.find(
            broadcast->getProgram(static_cast<int>(std::strtol(reminder.contentId.c_str(), nullptr, 10))), programs);
        if (!program) {
            // A null reason means the programme may still turn up: the row keeps its flag and is
            // tried again on the next call. Only a given reason clears it.
            if (const char* why = reminder.gone(programs, services, getTimeI(false))) {
                ruda_debug_log("engine: the reminder of \"%s\" on %s at %lld is dropped: %s", reminder.title.c_str(),
                               reminder.service.c_str(), static_cast<long long>(reminder.start), why);
                ceDbExecute(_db, "UPDATE avcontent SET reminder = 0 WHERE entry_id = ?;", {row.entry});
                changed = true;
            }
            continue;
        }
        std::string id = std::to_string(program->getId());
        // If the row says 42 and the programme is now 57, the row is rewritten to 57.
        // dbInsertReminder looks rows up by this number, so a stale one would make it miss the row
        // and insert a second.
        if (id != reminder.contentId || reminder.knowsOnlyTheId()) {
            // The programme's number in this guide, and its details for an old row.
            StoredReminder now = StoredReminder::of(program);
            ceDbExecute(_db, "UPDATE avcontent SET content_id = ?, title = ?, start_time = ?, service = ? WHERE entry_id = ?;",
                        {id, now.title, std::to_string(static_cast<long long>(now.start)), now.service, row.entry});
            changed = true;
        }
        {
            // Held just for the list, not for the database work. The search keeps repeated calls
            // from listing a programme twice.
            CeMutexLocker lock(_reminderMutex);
            if (std::find(_reminders.begin(), _reminders.end(), program) == _reminders.end())
                _reminders.push_back(program);
        }
        // Runs after the lock is released, so threads asking isReminder do not wait for it.
        program->rearmReminder();
    }
    // One save covers all rows changed in this pass.
    if (changed)
        ruda_db_save(_db);
    return &_reminders;
}

// Must run while the plug-in's programmes still exist, because each listed entry is asked for its
// plug-in.
void ContentEngine::forgetReminders(Plugin* plugin)
{
    CeMutexLocker lock(_reminderMutex);
    _reminders.erase(std::remove_if(_reminders.begin(), _reminders.end(),
                                    [plugin](AvContent* content) { return content->getPlugin() == plugin; }),
                     _reminders.end());
}

// Compares pointers, not numbers or titles. A programme object created anew for the same broadcast
// is therefore not a reminder until updateReminders has listed it.
bool ContentEngine::isReminder(AvContent* content)
{
    CeMutexLocker lock(_reminderMutex);
    return std::find(_reminders.begin(), _reminders.end(), content) != _reminders.end();
}

// Deletes the rows themselves, flagged or not, unlike removeReminders. The number alone selects
// them, and the reminded list in memory is not changed.
void ContentEngine::dbDeleteAvcontent(unsigned int contentId)
{
    if (!_db)
        return;
    ceDbExecute(_db, "DELETE FROM avcontent WHERE content_id = ?;", {std::to_string(contentId)});
    ruda_db_save(_db);
}
