// The player library over the middleware's player back-end. The context it
// hands to the back-end belongs to the player; the back-end's status events
// carry the player handle stored in it.
#include "velk_player.h"

#include <atomic>
#include <vector>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "velk_esg.h"
#include "velk_event.h"
#include "velk_player_interface.h"

// One playback. The back-end receives the address of the context with nearly every call, so
// settings are written there first and the matching back-end function is called afterwards.
struct velk_player {
    velk_player_context context;
    velk_player_interface* backend;
    // The back-end's own object, filled in by its create function and passed back with each later
    // call.
    void* instance;
    // True only between a complete start and the next stop.
    bool started;
    // The live feeds opened with the provider by the running playback.
    std::vector<velk_esg_object> opened;
};

namespace {

const int kFullVolume = 255;
const int kClientVolumeMax = 100;

// Source of the event words; the first player created gets 1.
std::atomic<int32_t> g_serial{0};

// Feeds that the provider delivers live, as against recorded ones.
bool isLive(const velk_esg_object& feed)
{
    const auto* owner = static_cast<const velk_object_owner*>(feed.owner);
    return feed.type == VELK_OBJECT_FEED && owner && owner->kind == VELK_OWNER_PROVIDER;
}

// Copies the live feeds out of the linked list, because the provider request takes a plain array.
std::vector<velk_esg_object> liveFeeds(const velk_player* player)
{
    std::vector<velk_esg_object> feeds;
    for (const velk_player_feed_node* node = player->context.feeds; node; node = node->next) {
        if (isLive(node->feed))
            feeds.push_back(node->feed);
    }
    return feeds;
}

// The event carries both the player handle and its event word, so a receiver can tell which player
// it concerns.
void sendEvent(velk_player* player, int id)
{
    velk_event_data event{};
    event.id = id;
    event.u.player.event_word = player->context.event_word;
    velk_event_player_set(&event, player);
    ruda_manager_dispatch_client_event(&event, sizeof event);
}

// Closes all feeds of the playback in one request. The list is emptied even when the provider does
// not answer, so the next start begins without leftovers.
void closeFeeds(velk_player* player)
{
    if (!player->opened.empty() &&
        velk_feeds_close(player->opened.data(), static_cast<int>(player->opened.size()), 0) != VELK_OK)
        ruda_debug_log("velk_player: the provider did not close the feeds of a player");
    player->opened.clear();
}

// The owner is compared too, since two providers may use the same feed id.
bool sameFeed(const velk_esg_object& a, const velk_esg_object& b)
{
    return a.type == b.type && a.id == b.id && a.owner == b.owner;
}

}

extern "C" {

int velk_player_init(void)
{
    return VELK_OK;
}

int velk_player_deinit(void)
{
    return VELK_OK;
}

int velk_player_create(velk_player** out, const velk_player_params* params, void*)
{
    if (!out)
        return VELK_ERROR_INVALID_ARGUMENT;
    *out = nullptr;
    void** records = nullptr;
    int count = 0;
    if (ruda_manager_get_interfaces(VELK_INTERFACE_PLAYER, &records, &count) != RUDA_OK || count == 0) {
        ruda_mem_free(records);
        ruda_debug_log("velk_player: no player back-end is registered");
        return VELK_ERROR_NOT_FOUND;
    }
    // Only the array is freed; the record it pointed to is kept for the life of the player.
    auto* backend = static_cast<velk_player_interface*>(records[0]);
    ruda_mem_free(records);
    auto* player = new velk_player{};
    player->backend = backend;
    player->context.display_target = params ? reinterpret_cast<uintptr_t>(params->window) : 0;
    // A new player starts at full volume on the decoder's scale, not on the client's 0 to 100.
    player->context.volume = kFullVolume;
    player->context.event_word = ++g_serial;
    player->context.client_player = player;
    // The context must be filled in before this call, which already receives it. On failure the
    // player is deleted and the caller's pointer stays null.
    if (!backend->create || backend->create(&player->instance, &player->context) != 0) {
        ruda_debug_log("velk_player: the back-end %s made no player", backend->name ? backend->name : "(unnamed)");
        delete player;
        return VELK_ERROR;
    }
    *out = player;
    return VELK_OK;
}

int velk_player_destroy(velk_player* player)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    // A running playback is stopped first, which also closes its live feeds and sends the stop
    // event while the handle is still valid.
    if (player->started)
        velk_player_stop(player);
    player->backend->destroy(player->instance);
    // The back-end was given pointers to the feeds in these nodes, so they are freed only after
    // its instance is destroyed.
    for (velk_player_feed_node* node = player->context.feeds; node;) {
        velk_player_feed_node* next = node->next;
        delete node;
        node = next;
    }
    delete player;
    return VELK_OK;
}

// Adds a copy of the feed to the end of the list. While the player runs, a live feed is also
// opened with the provider at once; otherwise that waits for the start.
int velk_player_feed_add(velk_player* player, const velk_esg_object* feed)
{
    if (!player || !feed)
        return VELK_ERROR_INVALID_ARGUMENT;
    auto* node = new velk_player_feed_node{nullptr, *feed};
    velk_player_feed_node** tail = &player->context.feeds;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
    // The node is linked before the call, so the back-end finds it in the context, and it gets the
    // list's copy instead of the caller's object. If it refuses, the node is taken off the end
    // again.
    if (player->backend->feed_add(player->instance, &player->context, &node->feed) != 0) {
        *tail = nullptr;
        delete node;
        return VELK_ERROR;
    }
    if (player->started && isLive(*feed)) {
        // A failure here is only logged: the feed stays in the list and the call still answers
        // VELK_OK. As it is not noted as opened, it will not be closed later either.
        if (velk_feeds_open(feed, 1, 0) != VELK_OK)
            ruda_debug_log("velk_player: the provider did not open an added feed");
        else
            player->opened.push_back(*feed);
    }
    return VELK_OK;
}

int velk_player_feed_remove(velk_player* player, const velk_esg_object* feed)
{
    if (!player || !feed)
        return VELK_ERROR_INVALID_ARGUMENT;
    velk_player_feed_node** link = &player->context.feeds;
    while (*link && !sameFeed((*link)->feed, *feed))
        link = &(*link)->next;
    if (!*link)
        return VELK_ERROR_NOT_FOUND;
    // The feed is still linked during this call. If the back-end refuses, the list and the opened
    // feeds stay unchanged.
    if (player->backend->feed_remove(player->instance, &player->context, &(*link)->feed) != 0)
        return VELK_ERROR;
    // Removes one match only, as the list does, so a feed added twice stays open once.
    for (auto open = player->opened.begin(); open != player->opened.end(); ++open) {
        if (sameFeed(*open, *feed)) {
            velk_feeds_close(&*open, 1, 0);
            player->opened.erase(open);
            break;
        }
    }
    // Working through the link pointer makes removing the first node no different from removing a
    // later one.
    velk_player_feed_node* node = *link;
    *link = node->next;
    delete node;
    return VELK_OK;
}

int velk_player_start(velk_player* player, int time_shift)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Starting a running player changes nothing, not even its time-shift mode.
    if (player->started)
        return VELK_OK;
    player->context.time_shift = time_shift ? 1 : 0;
    // A time shift starts where the user paused live television: paused.
    player->context.pause = time_shift ? 1 : 0;
    int result = player->backend->start(player->instance, &player->context);
    if (result == 0) {
        player->context.state = VELK_PLAYER_STATE_RUNNING;
        std::vector<velk_esg_object> live = liveFeeds(player);
        // Needed only for live feeds; a playback of recorded ones never asks the provider. When
        // opening fails, the back-end already runs and has to be stopped again.
        if (!live.empty() && velk_feeds_open(live.data(), static_cast<int>(live.size()), 0) != VELK_OK) {
            ruda_debug_log("velk_player: the provider could not deliver the feeds (no signal?)");
            player->backend->stop(player->instance, &player->context);
            player->context.state = VELK_PLAYER_STATE_IDLE;
            result = VELK_ERROR;
        } else {
            // Remembers what was really opened, so that closing does not depend on later changes
            // to the feed list.
            player->opened = live;
        }
    } else {
        // The back-end may have made a decoder before it failed.
        player->backend->stop(player->instance, &player->context);
    }
    // A back-end failure passes its own code on to the caller, while failed feeds give VELK_ERROR.
    // Started stays false, so a later stop sends no stop event.
    if (result != 0) {
        sendEvent(player, VELK_EVENT_PLAYER_ERROR);
        return result;
    }
    player->started = true;
    return VELK_OK;
}

int velk_player_stop(velk_player* player)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Called even when the player is not started. The feeds are closed and the state reset
    // whatever it answers; its result only decides the return value.
    int result = player->backend->stop(player->instance, &player->context);
    closeFeeds(player);
    player->context.state = VELK_PLAYER_STATE_IDLE;
    // Remembered before the flag is cleared, so that the event is sent once per completed start
    // and only after the player counts as stopped.
    bool wasStarted = player->started;
    player->started = false;
    if (wasStarted)
        sendEvent(player, VELK_EVENT_PLAYER_STOPPED);
    return result == 0 ? VELK_OK : VELK_ERROR;
}

int velk_player_pause(velk_player* player, int pause)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Only the value 1 pauses; any other value, such as 2 or -1, resumes.
    player->context.pause = pause == 1 ? 1 : 0;
    return player->backend->pause(player->instance, &player->context) == 0 ? VELK_OK : VELK_ERROR;
}

int velk_player_seek(velk_player* player, int position)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    // Negative positions become 0. There is no upper limit here, so the back-end receives
    // positions beyond the end as they are.
    player->context.position = position < 0 ? 0 : position;
    return player->backend->seek(player->instance, &player->context) == 0 ? VELK_OK : VELK_ERROR;
}

int velk_player_size_set(velk_player* player, unsigned width, unsigned height)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    player->context.width = static_cast<int32_t>(width);
    player->context.height = static_cast<int32_t>(height);
    return player->backend->size_set(player->instance, &player->context) == 0 ? VELK_OK : VELK_ERROR;
}

int velk_player_volume_set(velk_player* player, int volume)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    int clamped = volume < 0 ? 0 : volume > kClientVolumeMax ? kClientVolumeMax : volume;
    // Half the divisor is added to round to the nearest step. For 50 this gives (12750 + 50) / 100
    // = 128, where plain division would give 127; 0 stays 0 and 100 gives 255.
    player->context.volume = static_cast<uint8_t>((clamped * kFullVolume + kClientVolumeMax / 2) / kClientVolumeMax);
    return player->backend->volume_set(player->instance, &player->context) == 0 ? VELK_OK : VELK_ERROR;
}

// The flag goes straight to the back-end and is not kept in the context.
int velk_player_fullscreen_set(velk_player* player, int fullscreen)
{
    if (!player)
        return VELK_ERROR_INVALID_ARGUMENT;
    return player->backend->fullscreen_set(player->instance, &player->context, fullscreen) == 0 ? VELK_OK
                                                                                              : VELK_ERROR;
}

// The back-end writes straight into the caller's variable.
int velk_player_get_duration(velk_player* player, int* duration)
{
    if (!player || !duration)
        return VELK_ERROR_INVALID_ARGUMENT;
    return player->backend->get_duration(player->instance, &player->context, duration) == 0 ? VELK_OK : VELK_ERROR;
}

int velk_player_get_position(velk_player* player, int* position)
{
    if (!player || !position)
        return VELK_ERROR_INVALID_ARGUMENT;
    return player->backend->get_position(player->instance, &player->context, position) == 0 ? VELK_OK : VELK_ERROR;
}

}
