/*
 * Plays a service, programme or recording by choosing one feed per role and handing the feeds to
 * the velk player. start() checks the parental block, picks the feeds and starts the handle;
 * stop() clears the roles again. Once the library reports a start, sendNotifyPlayer() registers
 * handleFeedsChanged(), which swaps feeds while playback goes on. The plug-in and option listeners
 * lead to the parental control methods, which keep _blocked and tell the PlayerListener. Library
 * events carry only a velk handle, so two process-wide maps lead from it to the listener and to
 * the player.
 */
#include "BroadcastPlayer.h"

#include <algorithm>
#include <cstdlib>

#include "BroadcastPluginImpl.h"
#include "ContentEngine.h"
#include "OptionGroup.h"
#include "PlayerListener.h"
#include "Program.h"
#include "ProgramImpl.h"
#include "RecordedFeeds.h"
#include "ServiceImpl.h"
#include "velk_callback.h"

namespace {

const char* const kVolumeProperty = "system.player_volume";
const char* const kMuteProperty = "system.player_mute";
const char* const kParentalControlId = "contentengine.option.parentalcontrol.id";
const unsigned char kMaxVolume = 100;

std::string property(const char* key)
{
    return ContentEngine::getInstance()->getProperty(key);
}

}

bool BroadcastPlayer::_globalMute = false;
// Holds the wanted volume also while muted, so that unmuting can restore it.
unsigned char BroadcastPlayer::_globalVolume = 0;

std::map<velk_player*, PlayerListener*>& BroadcastPlayer::mapping()
{
    // Allocated once and never deleted, so a callback that arrives during static destruction still
    // finds a valid table.
    static auto* table = new std::map<velk_player*, PlayerListener*>;
    return *table;
}

std::map<velk_player*, BroadcastPlayer*>& BroadcastPlayer::players()
{
    static auto* table = new std::map<velk_player*, BroadcastPlayer*>;
    return *table;
}

CeMutex& BroadcastPlayer::listMutex()
{
    static auto* mutex = new CeMutex;
    return *mutex;
}

BroadcastPlayer::BroadcastPlayer(BroadcastPlugin* plugin, AvContent* content, void* window, PlayerListener* listener,
                                 bool subtitles)
    : _plugin(plugin)
    , _handle(nullptr)
    , _window(window)
    , _lock(new CeMutex)
    , _audioFeed{}
    , _subtitleFeed{}
    , _videoFeed{}
    , _lastPosition(0)
    , _lastBufferEnd(0)
    , _duration(0)
    , _volume(0)
    , _bufferEndMargin(4)
    , _subtitlesEnabled(subtitles)
    , _started(false)
    , _blocked(false)
    , _parentalControl(nullptr)
    , _feedsChangedRegistered(false)
    , _pluginListener(nullptr)
    , _optionListener(nullptr)
{
    setContent(content);
    _pluginListener = new PlayerPluginListener(this);
    if (_plugin)
        _plugin->addListener(_pluginListener);
    _optionListener = new PlayerOptionListener(this);
    if (std::vector<OptionGroup*>* groups = ContentEngine::getInstance()->getOptions()) {
        for (OptionGroup* group : *groups) {
            if (Option* found = group ? group->getOption(kParentalControlId) : nullptr) {
                _parentalControl = found;
                found->addOptionListener(_optionListener);
            }
        }
    }
    velk_player_params params{0, window};
    if (velk_player_create(&_handle, &params, listener) != VELK_OK)
        _handle = nullptr;
    // A recording leaves _duration at 0, which makes getDuration() ask the player library instead.
    if (content && content->getAvType() != AvContent::AV_TYPE_RECORDING)
        _duration = content->getDuration();
    // Only a player with a listener gets an entry, so listenerOf() can return null.
    if (listener) {
        CeMutexLocker lock(&listMutex());
        mapping().insert({_handle, listener});
    }
    setMute(property(kMuteProperty) == "true");
    // Text that does not begin with a number reads as 0.
    _globalVolume = static_cast<unsigned char>(std::atoi(property(kVolumeProperty).c_str()));
    _volume = _globalVolume;
    CeMutexLocker lock(&listMutex());
    // From here on the static callbacks can find this object by its handle.
    players()[_handle] = this;
}

BroadcastPlayer::~BroadcastPlayer()
{
    // First, so that no option change reaches the player while it goes.
    if (auto* plugin = dynamic_cast<BroadcastPluginImpl*>(_plugin))
        plugin->forgetPlayer(this);
    // Must come before the deletes below: stop() takes _lock, and a running handleFeedsChanged()
    // may still hold it.
    stop();
    if (_parentalControl)
        _parentalControl->removeOptionListener(_optionListener);
    if (_plugin)
        _plugin->removeListener(_pluginListener);
    // Both listeners hold a bare pointer to this player, so they are unregistered before they are
    // deleted.
    delete _pluginListener;
    delete _optionListener;
    delete _lock;
    {
        CeMutexLocker lock(&listMutex());
        auto own = players().find(_handle);
        // stop() may have erased the entry already. Players whose handle could not be created
        // share the null key, hence the check that the entry is this one's.
        if (own != players().end() && own->second == this)
            players().erase(own);
        mapping().erase(_handle);
    }
    if (_handle)
        velk_player_destroy(_handle);
}

void BroadcastPlayer::setCanvas(Canvas* canvas)
{
    _canvas = canvas;
}

Canvas* BroadcastPlayer::getCanvas()
{
    return _canvas;
}

// The feeds come from the implementation class behind the content type. Null content, another type
// or a failed cast gives an empty list, in which findFeedType() then finds nothing.
std::vector<velk_esg_object> BroadcastPlayer::feedsOf(AvContent* content)
{
    if (!content)
        return {};
    switch (content->getAvType()) {
    case AvContent::AV_TYPE_SERVICE:
        if (auto* service = dynamic_cast<ServiceImpl*>(content))
            return service->getFeeds();
        break;
    case AvContent::AV_TYPE_PROGRAM:
        if (auto* program = dynamic_cast<ProgramImpl*>(content))
            return program->getFeeds();
        break;
    case AvContent::AV_TYPE_RECORDING:
        if (auto* recording = dynamic_cast<RecordedFeeds*>(content))
            return recording->getFeeds();
        break;
    default:
        break;
    }
    return {};
}

// A recording has no service here and gives null, as does a cast that fails.
Service* BroadcastPlayer::serviceOf(AvContent* content)
{
    if (!content)
        return nullptr;
    if (content->getAvType() == AvContent::AV_TYPE_SERVICE)
        return dynamic_cast<Service*>(content);
    if (content->getAvType() == AvContent::AV_TYPE_PROGRAM)
        if (auto* program = dynamic_cast<Program*>(content))
            return program->getService();
    return nullptr;
}

PlayerListener* BroadcastPlayer::listenerOf(velk_player* handle)
{
    // The pointer is copied out under the lock, so callers run the listener's methods with the
    // lock released.
    CeMutexLocker lock(&listMutex());
    auto found = mapping().find(handle);
    return found == mapping().end() ? nullptr : found->second;
}

// Prefers a feed of the type in the wanted language, then the first feed of that type, then a
// zeroed object, which isSet() reads as none. With audio feeds in "deu", "eng" and "fra", asking
// for "eng" gives the second and asking for "ita" gives the first.
velk_esg_object BroadcastPlayer::findFeedType(std::vector<velk_esg_object> feeds, velk_feed_type type,
                                              std::string language)
{
    velk_esg_object first{};
    bool found = false;
    for (const velk_esg_object& feed : feeds) {
        if (BroadcastPluginImpl::getIntAttribute(&feed, VELK_ATTRIBUTE_FEED_TYPE) != type)
            continue;
        if (!found) {
            first = feed;
            found = true;
        }
        if (!language.empty() && BroadcastPluginImpl::getStringAttribute(&feed, VELK_ATTRIBUTE_LANGUAGE) == language)
            return feed;
    }
    return first;
}

bool BroadcastPlayer::start(bool timeShift)
{
    // A plug-in that is not active may still play if it has a recorder.
    if (!_plugin || (_plugin->getState() != Plugin::PLUGIN_ACTIVE && !_plugin->getRecorder()))
        return false;
    if (!_content)
        return false;
    // Already playing counts as success, and the feeds are not added a second time.
    if (_content->isPlaying())
        return true;
    if (BroadcastPluginImpl* instance = BroadcastPluginImpl::getInstance()) {
        if (instance->isClosing())
            return false;
    }
    // A block is reported to the listener and counts as a successful start, though nothing plays
    // and _started is not set. Without a listener nobody could be told, so the start fails.
    if (_content->isBlockedByParentalControl()) {
        PlayerListener* listener = listenerOf(_handle);
        if (!listener)
            return false;
        listener->playerBlocked();
        _blocked = true;
        return true;
    }
    std::vector<velk_esg_object> feeds = feedsOf(_content);
    std::string audioLanguage = _plugin->getPreferredAudioLanguage();
    std::string subtitleLanguage = _plugin->getPreferredSubtitleLanguage();
    std::vector<velk_esg_object> toAdd;
    // Writes the role only when a feed was found, so a call that finds none leaves an earlier
    // choice alone. Content with only recorded audio is passed over by the VELK_FEED_AUDIO call
    // and gets its _audioFeed from the VELK_FEED_RECORDED_AUDIO call.
    auto choose = [&](velk_esg_object* role, velk_feed_type type, const std::string& language) {
        velk_esg_object feed = findFeedType(feeds, type, language);
        if (isSet(feed)) {
            *role = feed;
            toAdd.push_back(feed);
        }
    };
    choose(&_audioFeed, VELK_FEED_AUDIO, audioLanguage);
    choose(&_videoFeed, VELK_FEED_VIDEO, "");
    choose(&_audioFeed, VELK_FEED_RECORDED_AUDIO, audioLanguage);
    choose(&_videoFeed, VELK_FEED_RECORDED_VIDEO, "");
    if (_subtitlesEnabled) {
        choose(&_subtitleFeed, VELK_FEED_SUBTITLE, subtitleLanguage);
        choose(&_subtitleFeed, VELK_FEED_RECORDED_SUBTITLE, subtitleLanguage);
    }
    // A clock on a PID of its own: the decoder paces by it.
    velk_esg_object clock{};
    choose(&clock, VELK_FEED_CLOCK, "");
    // The chosen feeds go in before the start. One refusal ends the attempt before the content is
    // marked as playing.
    for (const velk_esg_object& feed : toAdd) {
        if (velk_player_feed_add(_handle, &feed) != VELK_OK)
            return false;
    }
    if (velk_player_start(_handle, timeShift ? 1 : 0) != VELK_OK)
        return false;
    // Another player may have changed the shared settings since this one was constructed, so they
    // are read again. Mute goes first, because setVolume() sends nothing to the library while
    // _globalMute is set.
    setMute(property(kMuteProperty) == "true");
    _globalVolume = static_cast<unsigned char>(std::atoi(property(kVolumeProperty).c_str()));
    setVolume(_globalVolume);
    // Marked only after the library has started. A second start() checks the content's flag,
    // stop() checks _started.
    _content->setPlaying(true);
    _started = true;
    return true;
}

bool BroadcastPlayer::stop()
{
    // A repeated call, such as the destructor's after a parental block, does nothing and succeeds.
    if (!_started)
        return true;
    bool unregister = false;
    {
        CeMutexLocker lock(&listMutex());
        // With the entry gone, a feeds-changed call that looks up the handle from now on finds no
        // player and returns.
        auto own = players().find(_handle);
        if (own != players().end() && own->second == this)
            players().erase(own);
        // Read and cleared in one locked step, so only one caller goes on to remove the callback.
        unregister = _feedsChangedRegistered;
        _feedsChangedRegistered = false;
    }
    // Outside the list lock: the removal waits for a running call, which takes it.
    if (unregister)
        velk_callback_remove(nullptr, VELK_EVENT_FEEDS_CHANGED, handleFeedsChanged, _handle);
    {
        // The audio and subtitle switches and handleFeedsChanged() work under _lock, so the roles
        // are not cleared in the middle of a swap.
        CeMutexLocker lock(_lock);
        _started = false;
        if (_content)
            _content->setPlaying(false);
        _audioFeed = _subtitleFeed = _videoFeed = velk_esg_object{};
    }
    return velk_player_stop(_handle) == VELK_OK;
}

bool BroadcastPlayer::pause(bool on)
{
    return velk_player_pause(_handle, on ? 1 : 0) == VELK_OK;
}

void BroadcastPlayer::setSize(unsigned int width, unsigned int height)
{
    // A refused size leaves the last accepted one in place.
    if (velk_player_size_set(_handle, width, height) == VELK_OK) {
        _width = width;
        _height = height;
    }
}

void BroadcastPlayer::setVolume(unsigned char volume)
{
    setVolumeValue(volume);
}

// A value above 100 is taken as 100, so the stored text always reads back
// as the volume that plays.
bool BroadcastPlayer::setVolumeValue(unsigned char volume)
{
    if (volume > kMaxVolume)
        volume = kMaxVolume;
    // Stored even if the library then refuses the volume, so the next start() tries it again.
    ContentEngine::getInstance()->setProperty(kVolumeProperty, std::to_string(volume));
    // While muted the value is only remembered, since sending it would bring the sound back. A
    // volume of 130 set now is kept as 100 and sent as 100 on unmuting.
    if (_globalMute) {
        _volume = _globalVolume = volume;
        return true;
    }
    if (velk_player_volume_set(_handle, volume) != VELK_OK)
        return false;
    _volume = _globalVolume = volume;
    return true;
}

unsigned char BroadcastPlayer::getVolume()
{
    // While muted this is still the chosen volume, not the 0 the library was given.
    return _volume;
}

void BroadcastPlayer::setMute(bool mute)
{
    setMuteValue(mute);
}

// To the library, mute is volume 0. _globalVolume is left alone, so a volume of 70 goes to 0 on
// muting and back to 70 on unmuting.
bool BroadcastPlayer::setMuteValue(bool mute)
{
    _globalMute = mute;
    ContentEngine::getInstance()->setProperty(kMuteProperty, mute ? "true" : "false");
    return velk_player_volume_set(_handle, mute ? 0 : _globalVolume) == VELK_OK;
}

bool BroadcastPlayer::isMuted()
{
    return _globalMute;
}

// Gives one entry per audio feed, in feed order, so a language carried by two feeds appears twice.
// Content other than a service gives an empty list.
std::vector<std::string> BroadcastPlayer::getAudioLanguages()
{
    std::vector<std::string> languages;
    if (!_content || _content->getAvType() != AvContent::AV_TYPE_SERVICE)
        return languages;
    for (const velk_esg_object& feed : feedsOf(_content)) {
        if (BroadcastPluginImpl::getIntAttribute(&feed, VELK_ATTRIBUTE_FEED_TYPE) == VELK_FEED_AUDIO)
            languages.push_back(BroadcastPluginImpl::getStringAttribute(&feed, VELK_ATTRIBUTE_LANGUAGE));
    }
    return languages;
}

void BroadcastPlayer::seek(unsigned int position)
{
    // The library takes a signed position: 3000000000 would turn negative in the cast, so it is
    // cut to 2147483647 first.
    velk_player_seek(_handle, static_cast<int>(std::min(position, 0x7FFFFFFFu)));
}

int BroadcastPlayer::getDuration()
{
    // Zero means that no length was known at construction, as with a recording.
    return _duration != 0 ? _duration : getBufferEnd();
}

int BroadcastPlayer::getCurrentPos()
{
    int position = 0;
    // A failed query repeats the last good position, or 0 if there has been none.
    if (velk_player_get_position(_handle, &position) == VELK_OK)
        _lastPosition = position;
    return _lastPosition;
}

int BroadcastPlayer::getBufferBegin()
{
    return 0;
}

int BroadcastPlayer::getBufferEnd()
{
    int duration = 0;
    if (velk_player_get_duration(_handle, &duration) == VELK_OK) {
        _lastBufferEnd = duration - _bufferEndMargin;
        return duration;
    }
    return _lastBufferEnd;
}

void BroadcastPlayer::handleImageReceived(FFPic* picture)
{
    for (PlayerListener* listener : _pictureListeners)
        listener->pictureReceived(picture);
}

void BroadcastPlayer::imageReceivedEvent(void* picture, void* player)
{
    // The cast cannot check the pointer, so whoever registers this callback must pass a
    // BroadcastPlayer.
    if (player)
        static_cast<BroadcastPlayer*>(player)->handleImageReceived(static_cast<FFPic*>(picture));
}

void BroadcastPlayer::changeAudioLanguage(std::string language)
{
    CeMutexLocker lock(_lock);
    if (!_content || !_started)
        return;
    velk_feed_type type =
        _content->getAvType() == AvContent::AV_TYPE_RECORDING ? VELK_FEED_RECORDED_AUDIO : VELK_FEED_AUDIO;
    velk_esg_object feed = findFeedType(feedsOf(_content), type, language);
    // findFeedType() falls back to the first feed of the type, so an unset result means there is
    // no such feed in any language. The current audio then plays on.
    if (!isSet(feed))
        return;
    // The old feed goes before the new one comes. _audioFeed follows each call that succeeds, so
    // it is unset after a removal and a failed addition.
    if (velk_player_feed_remove(_handle, &_audioFeed) == VELK_OK)
        _audioFeed = velk_esg_object{};
    if (velk_player_feed_add(_handle, &feed) == VELK_OK)
        _audioFeed = feed;
}

void BroadcastPlayer::enableSubtitles(bool on)
{
    CeMutexLocker lock(_lock);
    // Kept even when nothing plays, because start() reads it to decide whether to add a subtitle
    // feed.
    _subtitlesEnabled = on;
    if (!_content || !_started)
        return;
    if (on) {
        velk_feed_type type = _content->getAvType() == AvContent::AV_TYPE_RECORDING ? VELK_FEED_RECORDED_SUBTITLE
                                                                                    : VELK_FEED_SUBTITLE;
        velk_esg_object feed = findFeedType(feedsOf(_content), type, _plugin->getPreferredSubtitleLanguage());
        // Without a subtitle feed the switch falls back to off, so handleFeedsChanged() adds none
        // that appears later.
        if (!isSet(feed)) {
            _subtitleFeed = velk_esg_object{};
            _subtitlesEnabled = false;
            return;
        }
        if (velk_player_feed_add(_handle, &feed) == VELK_OK)
            _subtitleFeed = feed;
    } else if (isSet(_subtitleFeed)) {
        // Forgotten only once the library has let it go, so switching off again retries a failed
        // removal.
        if (velk_player_feed_remove(_handle, &_subtitleFeed) == VELK_OK)
            _subtitleFeed = velk_esg_object{};
    } else {
        _subtitleFeed = velk_esg_object{};
        _subtitlesEnabled = false;
    }
}

void BroadcastPlayer::sendNotifyPlayer(velk_player* handle, Plugin*, bool started, bool error)
{
    if (PlayerListener* listener = listenerOf(handle)) {
        // The flags are read in this order; with neither set, the player has stopped.
        if (started)
            listener->playerStarted();
        else if (error)
            listener->playerError();
        else
            listener->playerStopped();
    }
    if (!started)
        return;
    bool registerNow = false;
    {
        CeMutexLocker lock(&listMutex());
        auto found = players().find(handle);
        // Tested and set under the lock, so repeated start events register the callback once.
        if (found != players().end() && !found->second->_feedsChangedRegistered) {
            found->second->_feedsChangedRegistered = true;
            registerNow = true;
        }
    }
    // Done without listMutex, which handleFeedsChanged() takes itself. The handle is passed rather
    // than the player, so each event looks the player up afresh.
    if (registerNow)
        velk_callback_add(nullptr, VELK_EVENT_FEEDS_CHANGED, handleFeedsChanged, handle);
}

void BroadcastPlayer::handleFeedsChanged(velk_event_data* event, void* user)
{
    auto* handle = static_cast<velk_player*>(user);
    if (!handle || !event)
        return;
    BroadcastPlayer* player = nullptr;
    {
        CeMutexLocker lock(&listMutex());
        auto found = players().find(handle);
        // stop() erases the entry and clears the flag before it removes the callback; an event
        // already on its way ends here.
        if (found == players().end() || !found->second->_feedsChangedRegistered)
            return;
        player = found->second;
    }
    CeMutexLocker lock(player->_lock);
    AvContent* content = player->_content;
    // Checked under _lock, because stop() may have run since the lookup. Only live content with an
    // audio or video feed in use is changed, and only by service events.
    if (!player->_started || !content || !content->isPlaying() ||
        (!isSet(player->_audioFeed) && !isSet(player->_videoFeed)) ||
        content->getAvType() == AvContent::AV_TYPE_RECORDING || event->u.feeds_changed.one != VELK_OBJECT_SERVICE)
        return;
    // For a programme this is the service that carries it, so that service's feed changes count
    // too.
    Service* service = player->serviceOf(content);
    auto* serviceImpl = dynamic_cast<ServiceImpl*>(service);
    if (!serviceImpl || serviceImpl->getId() != static_cast<unsigned>(event->u.feeds_changed.service_id))
        return;
    std::vector<velk_esg_object> feeds = serviceImpl->getFeeds();
    // An empty list leaves the current feeds playing.
    if (feeds.empty())
        return;
    velk_esg_object video = findFeedType(feeds, VELK_FEED_VIDEO, "");
    velk_esg_object audio = findFeedType(feeds, VELK_FEED_AUDIO, player->_plugin->getPreferredAudioLanguage());
    velk_esg_object subtitle =
        findFeedType(feeds, VELK_FEED_SUBTITLE, player->_plugin->getPreferredSubtitleLanguage());
    // "current" points at the player's own member, so the two loops below update the player
    // directly.
    struct Role {
        velk_esg_object* current;
        const velk_esg_object& next;
        bool wanted;
    };
    Role roles[] = {{&player->_videoFeed, video, true},
                    {&player->_audioFeed, audio, true},
                    {&player->_subtitleFeed, subtitle, player->_subtitlesEnabled}};
    // The old feeds go before a new one is added. One without a successor stays: if the new list
    // has no audio, the current audio feed is kept.
    for (Role& role : roles) {
        if (isSet(role.next) && isSet(*role.current) && velk_player_feed_remove(handle, role.current) == VELK_OK)
            *role.current = velk_esg_object{};
    }
    for (Role& role : roles) {
        // "wanted" is tested only here, so with subtitles off an old subtitle feed can be removed
        // but no new one is added.
        if (role.wanted && isSet(role.next) && velk_player_feed_add(handle, &role.next) == VELK_OK)
            *role.current = role.next;
    }
}

void BroadcastPlayer::PlayerPluginListener::notifyProgramStarted(Plugin* plugin, Service* service, Program* program)
{
    _player->notifyProgramStarted(plugin, service, program);
}

void BroadcastPlayer::PlayerPluginListener::notifyProgramEnded(Plugin* plugin, Service* service, Program* program)
{
    _player->notifyProgramEnded(plugin, service, program);
}

void BroadcastPlayer::PlayerPluginListener::notifyCurrentProgram(Plugin* plugin, Service* service, Program* program)
{
    // A programme that is already on is treated like one that starts, so a blocked one stops
    // playback as well.
    _player->notifyProgramStarted(plugin, service, program);
}

void BroadcastPlayer::PlayerOptionListener::optionChanged(Option* option)
{
    _player->optionChanged(option);
}

void BroadcastPlayer::optionChanged(Option* option)
{
    if (option && option->getId() == kParentalControlId)
        parentalControlChanged();
}

// The switch or the age limit changed: the programme on now is blocked, or
// let through again, by the setting as it is now. The settings write the
// switch and the age one after the other, each telling its listeners.
void BroadcastPlayer::parentalControlChanged()
{
    if (!_content)
        return;
    // Other content, such as a recording, leaves both null and is not affected by the option.
    Service* service = nullptr;
    Program* program = nullptr;
    if (_content->getAvType() == AvContent::AV_TYPE_SERVICE) {
        service = dynamic_cast<Service*>(_content);
        program = service ? service->getCurrentProgram() : nullptr;
    } else if (_content->getAvType() == AvContent::AV_TYPE_PROGRAM) {
        program = dynamic_cast<Program*>(_content);
        service = program ? program->getService() : nullptr;
    }
    if (!program)
        return;
    if (program->isBlockedByParentalControl()) {
        // An existing block is not announced again, even when the switch and the age limit are
        // written in turn and this runs twice.
        if (!_blocked)
            notifyProgramStarted(_plugin, service, program);
        return;
    }
    if (!_blocked)
        return;
    // Clears the state and tells the listener, no more; playback begins again only with a new
    // start().
    _blocked = false;
    if (PlayerListener* listener = listenerOf(_handle))
        listener->playerUnblocked();
}

void BroadcastPlayer::notifyProgramStarted(Plugin*, Service* service, Program* program)
{
    // Only the service that is itself the content counts; reports about other services are
    // ignored.
    if (!service || _content != service || !program || !program->isBlockedByParentalControl())
        return;
    _blocked = true;
    // Playback is stopped before the listener hears of the block, so its reaction does not run
    // ahead of the stop.
    stop();
    if (PlayerListener* listener = listenerOf(_handle))
        listener->playerBlocked();
}

void BroadcastPlayer::notifyProgramEnded(Plugin*, Service* service, Program* program)
{
    if (!service || _content != service)
        return;
    // The programme after the one that ended: the end is told once the clock
    // has passed it, when the service's own next programme is already the one
    // after that.
    ProgramImpl* next = nullptr;
    // The cast also fails for a null programme; the service's own next one then stands in.
    if (auto* ended = dynamic_cast<ProgramImpl*>(program))
        next = ended->getNextProgram();
    else if (auto* serviceImpl = dynamic_cast<ServiceImpl*>(service))
        next = serviceImpl->getNextProgram();
    // With no next programme known, the block stays, since nothing shows that what follows may be
    // played.
    if (!next || next->isBlockedByParentalControl() || !_blocked)
        return;
    _blocked = false;
    if (PlayerListener* listener = listenerOf(_handle))
        listener->playerUnblocked();
}
