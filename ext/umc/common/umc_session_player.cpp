// libumcsession: the middleware's player (interface 14) on UMC decoder
// sessions. A live playback attaches one push callback to the tuner's push
// source for its feeds and writes every packet into a decoder in
// transport-stream mode; a recording is handed to a decoder in file mode,
// which reads the file itself.
//
// Threads: the operations run on the player library's callers; the push
// callback on the tuner's data thread under its delivery lock (it only
// writes into the decoder); status reports on the decoder's threads. Each
// decoder reports with its own player, so events name the playback they
// are about.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_time.h"
#include "umc_decoder_common.h"
#include "umc_session.h"
#include "velk_event.h"
#include "velk_player_interface.h"
#include "velk_property.h"

namespace {

const char* const kPlayerName = "UMC/IPP Session player";
const int kPlayerFlags = 4;
const int kPlayerCreated = 2;
const int kMaxFeeds = 10;
const uint32_t kStatisticsIntervalMs = 5000;

// Allocated zeroed, so pid 0 and feed 0 mean an empty slot. The player owns session and filePath
// and frees both; pushSource and context are borrowed and never freed here.
struct umc_player {
    umc_session* session;
    velk_push_source_interface* pushSource;
    uint32_t audioPid;
    uint32_t videoPid;
    uint32_t subtitlePid;
    uint32_t audioFeed;
    uint32_t videoFeed;
    uint32_t subtitleFeed;
    // Tick of the last diagnostic read-out, touched only in dataPush.
    uint32_t lastStatistics;
    // Follows the most recently added feed that has a slot. It decides whether start opens a
    // recording or attaches to the push source, and whether stop and destroy have anything to
    // detach.
    int fileMode;
    char* filePath;
    // The playback this player serves, named by its status events.
    velk_player_context* context;
    uint32_t startTick;
};

enum Slot { kNoSlot, kAudio, kVideo, kSubtitle };

struct FeedKind {
    Slot slot;
    bool recorded;
};

// Splits a feed type into its slot and its origin, so live and recorded feeds share the pid and
// feed fields: VELK_FEED_RECORDED_AUDIO gives kAudio with recorded true. Unknown types give
// kNoSlot, which callers must filter out before using pidOf or feedOf.
FeedKind kindOf(int type)
{
    switch (type) {
    case VELK_FEED_AUDIO:
        return {kAudio, false};
    case VELK_FEED_VIDEO:
        return {kVideo, false};
    case VELK_FEED_SUBTITLE:
        return {kSubtitle, false};
    case VELK_FEED_RECORDED_VIDEO:
        return {kVideo, true};
    case VELK_FEED_RECORDED_AUDIO:
        return {kAudio, true};
    case VELK_FEED_RECORDED_SUBTITLE:
        return {kSubtitle, true};
    default:
        return {kNoSlot, false};
    }
}

// Anything other than kAudio or kVideo lands on the subtitle field, so kNoSlot must not be passed
// in.
uint32_t* pidOf(umc_player* player, Slot slot)
{
    return slot == kAudio ? &player->audioPid : slot == kVideo ? &player->videoPid : &player->subtitlePid;
}

uint32_t* feedOf(umc_player* player, Slot slot)
{
    return slot == kAudio ? &player->audioFeed : slot == kVideo ? &player->videoFeed : &player->subtitleFeed;
}

// The player is the user pointer given at attach, so it and its session must outlive the
// attachment. That is why detaching comes before deleting the session everywhere in this file.
void dataPush(const uint8_t* packet, int length, void* user)
{
    auto* player = static_cast<umc_player*>(user);
    if (!player || !player->session || length <= 0)
        return;
    uint32_t tick = static_cast<uint32_t>(ruda_time_get_tick());
    umc_session_push_write(player->session, packet, static_cast<size_t>(length));
    // Unsigned subtraction stays right when the 32-bit tick wraps: from 4294967000 to 5000 it
    // gives 5296, which exceeds 5000 and triggers a read-out.
    if (tick - player->lastStatistics > kStatisticsIntervalMs) {
        player->lastStatistics = tick;
        umccommon::logDiagnostics(player->session, "umc session");
    }
}

// Translates decoder states into client events. The first picture is only logged, and other states
// are dropped, so neither reaches the dispatch at the end.
void statusReport(umc_session*, int status, void* user)
{
    auto* player = static_cast<umc_player*>(user);
    int id;
    switch (status) {
    case UMC_STATUS_STARTED:
        id = VELK_EVENT_PLAYER_STARTED;
        break;
    case UMC_STATUS_ERROR:
        id = VELK_EVENT_PLAYER_ERROR;
        break;
    case UMC_STATUS_STOPPED:
        id = VELK_EVENT_PLAYER_SESSION_STOPPED;
        break;
    case UMC_STATUS_FIRST_PICTURE:
        // The zap time a user sees: from the start to the first picture.
        ruda_debug_log_category(RUDA_DEBUG_INFO, "umc session: first picture %u ms after the start",
                                static_cast<uint32_t>(ruda_time_get_tick()) - (player ? player->startTick : 0));
        return;
    default:
        return;
    }
    velk_event_data event{};
    event.id = id;
    // Without a context the event still goes out, but carries only its id and zeroed player data.
    if (player && player->context) {
        event.u.player.event_word = player->context->event_word;
        velk_event_player_set(&event, player->context->client_player);
    }
    ruda_manager_dispatch_client_event(&event, sizeof event);
}

// The captions follow the subtitle language the client set as middleware
// property 3; it is read again whenever a subtitle feed comes.
void applySubtitleLanguage(umc_session* session)
{
    char* language = nullptr;
    if (ruda_manager_get_property(VELK_PROPERTY_SUBTITLE_LANGUAGE, &language) != RUDA_OK)
        language = nullptr;
    // An unset language is passed as an empty string, never as null.
    umc_session_set_subtitle_language(session, language ? language : "");
    ruda_mem_free(language);
}

// Both attributes are required; if either is missing the result is 1 and callers leave the player
// unchanged.
int readFeed(const velk_esg_object* feed, int* type, int* pid)
{
    if (velk_attribute_get_int(feed, VELK_ATTRIBUTE_FEED_TYPE, type) != VELK_OK ||
        velk_attribute_get_int(feed, VELK_ATTRIBUTE_STREAM_ID, pid) != VELK_OK)
        return 1;
    return 0;
}

// Collects ids in list order and stops at kMaxFeeds: a list of twelve nodes yields the first ten.
// A null context yields an empty vector.
std::vector<uint32_t> feedIds(const velk_player_context* context)
{
    std::vector<uint32_t> ids;
    for (const velk_player_feed_node* node = context ? context->feeds : nullptr; node && ids.size() < kMaxFeeds;
         node = node->next)
        ids.push_back(node->feed.id);
    return ids;
}

// Registers dataPush with this player as user pointer; detach passes the same pair. Any non-zero
// result of the source, or having no source at all, becomes 1.
int attach(umc_player* player, const std::vector<uint32_t>& ids)
{
    if (!player->pushSource || !player->pushSource->attach_push_callback)
        return 1;
    return player->pushSource->attach_push_callback(ids.data(), static_cast<int>(ids.size()), dataPush, player) == 0
               ? 0
               : 1;
}

void detach(umc_player* player, const std::vector<uint32_t>& ids)
{
    if (player->pushSource && player->pushSource->detach_push_callback && !ids.empty())
        player->pushSource->detach_push_callback(ids.data(), static_cast<int>(ids.size()), dataPush, player);
}

bool running(const velk_player_context* context)
{
    return context && context->state == VELK_PLAYER_STATE_RUNNING;
}

// Makes the player and picks its push source. Having no push source is no error, since recordings
// play without one; live playback then fails later, in attach.
int create(void** out, velk_player_context* context)
{
    if (!out)
        return 1;
    auto* player = static_cast<umc_player*>(ruda_mem_calloc(sizeof(umc_player)));
    if (!player)
        return 1;
    player->context = context;
    void** records = nullptr;
    int count = 0;
    if (ruda_manager_get_interfaces(VELK_INTERFACE_PUSH_SOURCE, &records, &count) != RUDA_OK || count == 0) {
        ruda_mem_free(records);
        *out = player;
        return 0;
    }
    // Takes the first source whose flags are 0 and which can attach callbacks. Only the array is
    // freed afterwards, not the records, because the player keeps a pointer to one.
    for (int i = 0; i < count && !player->pushSource; ++i) {
        auto* source = static_cast<velk_push_source_interface*>(records[i]);
        if (source && source->flags == 0 && source->attach_push_callback)
            player->pushSource = source;
    }
    ruda_mem_free(records);
    records = nullptr;
    if (ruda_manager_get_interfaces(VELK_INTERFACE_PLAYER, &records, &count) != RUDA_OK || count == 0) {
        ruda_mem_free(records);
        ruda_mem_free(player);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        auto* record = static_cast<velk_player_interface*>(records[i]);
        // Finds the record registered by ruda_init by comparing the name's text, then adds the
        // created bit: 4 becomes 6. Repeating it for a second player changes nothing.
        if (record && record->name && std::string(record->name) == kPlayerName)
            record->flags |= kPlayerCreated;
    }
    ruda_mem_free(records);
    *out = player;
    return 0;
}

// Stops and frees a decoder left by a playback that was never stopped, so
// that its threads report to no freed player.
int destroy(void* instance)
{
    auto* player = static_cast<umc_player*>(instance);
    if (!player)
        return 0;
    if (player->session) {
        if (!player->fileMode)
            detach(player, feedIds(player->context));
        umc_session_delete(player->session);
    }
    ruda_mem_free(player->filePath);
    ruda_mem_free(player);
    return 0;
}

// Before the playback runs, this only remembers pid and feed id for start to use. On a running
// playback it also attaches the live feed and tells the decoder the new pid.
int feedAdd(void* instance, velk_player_context* context, const velk_esg_object* feed)
{
    auto* player = static_cast<umc_player*>(instance);
    if (!player)
        return 1;
    int type = 0;
    int pid = 0;
    if (readFeed(feed, &type, &pid) != 0)
        return 1;
    FeedKind kind = kindOf(type);
    if (kind.slot == kNoSlot)
        return 0;
    *pidOf(player, kind.slot) = static_cast<uint32_t>(pid);
    *feedOf(player, kind.slot) = feed->id;
    player->fileMode = kind.recorded ? 1 : 0;
    if (!running(context))
        return 0;
    // Recorded feeds skip attaching because the decoder reads the file itself. If attaching fails,
    // the decoder's ids are left as they were.
    if (!kind.recorded && attach(player, {feed->id}) != 0)
        return 1;
    if (kind.slot == kSubtitle)
        applySubtitleLanguage(player->session);
    // Only the slot of this feed gets a pid; the other two are passed as -1. A video feed with pid
    // 256 gives (256, -1, -1).
    umc_session_set_ids(player->session, kind.slot == kVideo ? pid : -1, kind.slot == kAudio ? pid : -1,
                        kind.slot == kSubtitle ? pid : -1);
    return 0;
}

int feedRemove(void* instance, velk_player_context* context, const velk_esg_object* feed)
{
    auto* player = static_cast<umc_player*>(instance);
    if (!player)
        return 1;
    int type = 0;
    int pid = 0;
    if (readFeed(feed, &type, &pid) != 0)
        return 1;
    FeedKind kind = kindOf(type);
    if (kind.slot == kNoSlot)
        return 0;
    // Must run before the slot is cleared below, since the id to detach is read from it.
    if (!kind.recorded && running(context))
        detach(player, {*feedOf(player, kind.slot)});
    *pidOf(player, kind.slot) = 0;
    *feedOf(player, kind.slot) = 0;
    // Only a removed subtitle is passed on to the decoder, as pid 0. Removing audio or video
    // clears the player's fields and leaves the decoder's ids alone.
    if (kind.slot == kSubtitle && player->session)
        umc_session_set_ids(player->session, -1, -1, 0);
    return 0;
}

// Builds a new decoder session from the pids gathered by feedAdd and the settings in the context.
// All session fields are filled before umc_session_start, and live data is attached only after it.
int start(void* instance, velk_player_context* context)
{
    auto* player = static_cast<umc_player*>(instance);
    if (!player || !context)
        return 1;
    // An empty list ends here, before any session is made. It also guarantees that context->feeds
    // is not null when the recording's path is read below.
    std::vector<uint32_t> ids = feedIds(context);
    if (ids.empty())
        return 1;
    // A session left from an earlier start is torn down first, callback before decoder, so the
    // player never holds two.
    if (player->session) {
        if (!player->fileMode)
            detach(player, ids);
        umc_session_delete(player->session);
        player->session = nullptr;
    }
    if (umc_session_create(&player->session) != 1 || !player->session) {
        player->session = nullptr;
        return 1;
    }
    umc_session* session = player->session;
    session->parameter = umccommon::sessionParameter();
    session->mode = UMC_MODE_PUSH_TS;
    if (player->fileMode) {
        // The old path can be freed here because the session that used it is already gone. The new
        // one stays allocated until the next file start or destroy, so file_path remains valid for
        // the session's whole life.
        ruda_mem_free(player->filePath);
        player->filePath = nullptr;
        if (velk_attribute_get_str(&context->feeds->feed, VELK_ATTRIBUTE_URI, &player->filePath) != VELK_OK ||
            !player->filePath || ruda_file_exists(player->filePath) != 0) {
            ruda_debug_log("umc session: the recording %s is missing", player->filePath ? player->filePath : "(none)");
            // The session made above stays in the player, not started; stop, destroy or the next
            // start deletes it.
            return VELK_ERROR_NOT_FOUND;
        }
        session->file_path = player->filePath;
        session->mode = UMC_MODE_FILE;
        // Set only when time_shift is exactly 1; any other value plays the recording as a finished
        // file.
        session->growing_file = context->time_shift == 1 ? 1 : 0;
        session->start_position = context->position;
        // The position is used up once: a later start begins at 0 unless the client sets a new
        // one.
        context->position = 0;
    }
    session->video_pid = player->videoPid;
    session->audio_pid = player->audioPid;
    session->subtitle_pid = player->subtitlePid;
    applySubtitleLanguage(session);
    session->buffer_size = UMC_DEFAULT_BUFFER_SIZE;
    session->bytestream_input = 0;
    session->status_report = statusReport;
    // Gives statusReport its player, through which it finds the context that its events name.
    session->status_user = player;
    session->x = 0;
    session->y = 0;
    session->width = context->width;
    session->height = context->height;
    session->volume = context->volume;
    session->pause = context->pause;
    // Values other than 1 are reduced to 0, and the two form words are then left untouched.
    session->display_form = context->display_form == 1 ? 1 : 0;
    if (context->display_form == 1) {
        session->display_first_word = context->display_first_word;
        session->display_second_word = context->display_second_word;
    }
    session->display_target = context->display_target;
    // Taken before the decoder starts, because the first picture's delay is measured from it on a
    // decoder thread: a start at 1200 and a picture at 1950 log 750 ms.
    player->startTick = static_cast<uint32_t>(ruda_time_get_tick());
    umc_session_start(session);
    if (player->fileMode)
        return 0;
    // Attaching last means packets reach a decoder that has already been started. A failure is
    // returned with the session still held, for stop or destroy to delete.
    return attach(player, ids);
}

// Returns 1 when there is no session, so a second stop reports failure. Pids and feed ids are
// kept, which lets a later start reuse them.
int stop(void* instance, velk_player_context* context)
{
    auto* player = static_cast<umc_player*>(instance);
    if (!player || !player->session)
        return 1;
    if (!player->fileMode)
        detach(player, feedIds(context));
    umc_session_delete(player->session);
    player->session = nullptr;
    return 0;
}

// Gives null both for a missing player and for one without a session, so the operations below need
// a single check.
umc_session* sessionOf(void* instance)
{
    auto* player = static_cast<umc_player*>(instance);
    return player ? player->session : nullptr;
}

int fullscreenSet(void* instance, velk_player_context*, int flag)
{
    umc_session* session = sessionOf(instance);
    if (!session)
        return 1;
    umc_session_set_fullscreen(session, flag);
    return 0;
}

int muteSet(void* instance, velk_player_context* context, int mute)
{
    umc_session* session = sessionOf(instance);
    if (!session || !context)
        return 1;
    // Unmuting restores the volume from the context: with 70 stored there, mute 1 sets 0 and any
    // other value sets 70 again.
    umc_session_setvolume(session, mute == 1 ? 0 : context->volume);
    return 0;
}

int volumeSet(void* instance, velk_player_context* context)
{
    umc_session* session = sessionOf(instance);
    if (!session || !context)
        return 1;
    umc_session_setvolume(session, context->volume);
    return 0;
}

int sizeSet(void* instance, velk_player_context* context)
{
    umc_session* session = sessionOf(instance);
    if (!session || !context)
        return 1;
    // The origin stays at 0,0, as in start; only width and height come from the context.
    umc_session_resize_display(session, 0, 0, context->width, context->height);
    return 0;
}

int seek(void* instance, velk_player_context* context)
{
    umc_session* session = sessionOf(instance);
    if (!session)
        return 1;
    // When the playback is not running this succeeds without touching the decoder. The position
    // stays in the context, where start picks it up for a recording.
    if (!running(context))
        return 0;
    umc_session_setposition(session, context->position);
    return 0;
}

int pause(void* instance, velk_player_context* context)
{
    umc_session* session = sessionOf(instance);
    if (!session || !context)
        return 1;
    // Only pause equal to 1 pauses; every other value resumes. The decoder reports success as 1,
    // while the player interface expects 0, hence the swap in the return below.
    int done = context->pause == 1 ? umc_session_pause(session) : umc_session_resume(session);
    return done == 1 ? 0 : 1;
}

int getDuration(void* instance, velk_player_context* context, int* out)
{
    umc_session* session = sessionOf(instance);
    // Needs both a session and a running playback; otherwise it returns 1 and out is not written.
    if (!session || !running(context))
        return 1;
    return umc_session_getduration(session, out) == 1 ? 0 : 1;
}

int getPosition(void* instance, velk_player_context* context, int* out)
{
    umc_session* session = sessionOf(instance);
    if (!session || !running(context))
        return 1;
    return umc_session_getposition(session, out) == 1 ? 0 : 1;
}

}

// Registers the player's operations with the middleware. The record must stay allocated after this
// returns, because create later finds it through the manager and changes its flags.
extern "C" int ruda_init(void)
{
    auto* record = static_cast<velk_player_interface*>(ruda_mem_calloc(sizeof(velk_player_interface)));
    if (!record)
        return 1;
    record->name = kPlayerName;
    record->flags = kPlayerFlags;
    record->create = create;
    record->destroy = destroy;
    record->feed_add = feedAdd;
    record->feed_remove = feedRemove;
    record->start = start;
    record->stop = stop;
    record->fullscreen_set = fullscreenSet;
    record->mute_set = muteSet;
    record->volume_set = volumeSet;
    record->size_set = sizeSet;
    record->seek = seek;
    record->pause = pause;
    record->get_duration = getDuration;
    record->get_position = getPosition;
    ruda_manager_register_interface(VELK_INTERFACE_PLAYER, record);
    return 0;
}
