#pragma once

#include <map>
#include <string>
#include <vector>

#include "CeMutex.h"
#include "OptionListener.h"
#include "Player.h"
#include "PluginListener.h"
#include "velk_attribute.h"
#include "velk_event.h"
#include "velk_player.h"

class BroadcastPlugin;
class Option;
class Program;
class Service;
struct FFPic;

// The engine's player for broadcast content: a live service, a programme of
// a service, or a recording, played through the player library. Volume and
// mute are shared by every player and kept in the engine's properties.
//
// Threads: the GUI thread drives it; sendNotifyPlayer and handleFeedsChanged
// run on the middleware's callback thread; the plug-in listener on the
// programme-notifier timer's thread. _listMutex guards the process-wide maps
// and the feeds-changed flags and is released before a player's own lock is
// taken; listeners are called with neither held.
class BroadcastPlayer : public Player {
public:
    class PlayerPluginListener : public PluginListener {
    public:
        explicit PlayerPluginListener(BroadcastPlayer* player) : _player(player) {}
        void notifyProgramStarted(Plugin* plugin, Service* service, Program* program) override;
        void notifyProgramEnded(Plugin* plugin, Service* service, Program* program) override;
        void notifyCurrentProgram(Plugin* plugin, Service* service, Program* program) override;

    private:
        BroadcastPlayer* _player;
    };

    class PlayerOptionListener : public OptionListener {
    public:
        explicit PlayerOptionListener(BroadcastPlayer* player) : _player(player) {}
        void optionChanged(Option* option) override;

    private:
        BroadcastPlayer* _player;
    };

    BroadcastPlayer(BroadcastPlugin* plugin, AvContent* content, void* window, PlayerListener* listener,
                    bool subtitles);
    ~BroadcastPlayer() override;

    void setCanvas(Canvas* canvas) override;
    Canvas* getCanvas() override;
    bool start(bool timeShift) override;
    bool stop() override;
    bool pause(bool on) override;
    void setSize(unsigned int width, unsigned int height) override;
    // Values above 100 count as 100.
    void setVolume(unsigned char volume) override;
    unsigned char getVolume() override;
    void setMute(bool mute) override;
    bool isMuted() override;
    std::vector<std::string> getAudioLanguages() override;
    // Seconds; the player library clamps a position past the end.
    void seek(unsigned int position) override;
    int getDuration() override;
    int getCurrentPos() override;
    int getBufferBegin() override;
    int getBufferEnd() override;
    virtual void handleImageReceived(FFPic* picture);

    void changeAudioLanguage(std::string language);
    void enableSubtitles(bool on);

    // Events 38 to 41 of the middleware, for the player concerned.
    static void sendNotifyPlayer(velk_player* handle, Plugin* plugin, bool started, bool error);
    static void handleFeedsChanged(velk_event_data* event, void* user);
    static void imageReceivedEvent(void* picture, void* player);
    static velk_esg_object findFeedType(std::vector<velk_esg_object> feeds, velk_feed_type type,
                                        std::string language);

    void optionChanged(Option* option);
    void parentalControlChanged();
    void notifyProgramStarted(Plugin* plugin, Service* service, Program* program);
    void notifyProgramEnded(Plugin* plugin, Service* service, Program* program);

    velk_player* getHandle() const { return _handle; }

private:
    bool setVolumeValue(unsigned char volume);
    bool setMuteValue(bool mute);
    std::vector<velk_esg_object> feedsOf(AvContent* content);
    Service* serviceOf(AvContent* content);
    static PlayerListener* listenerOf(velk_player* handle);
    static bool isSet(const velk_esg_object& feed) { return feed.type != 0; }

    BroadcastPlugin* _plugin;
    velk_player* _handle;
    void* _window;
    std::vector<PlayerListener*> _pictureListeners;
    CeMutex* _lock;
    velk_esg_object _audioFeed;
    velk_esg_object _subtitleFeed;
    velk_esg_object _videoFeed;
    int _lastPosition;
    int _lastBufferEnd;
    int _duration;
    unsigned char _volume;
    int _bufferEndMargin;
    bool _subtitlesEnabled;
    bool _started;
    bool _blocked;
    Option* _parentalControl;
    bool _feedsChangedRegistered;
    PlayerPluginListener* _pluginListener;
    PlayerOptionListener* _optionListener;

    static std::map<velk_player*, PlayerListener*>& mapping();
    static std::map<velk_player*, BroadcastPlayer*>& players();
    static CeMutex& listMutex();
    static bool _globalMute;
    static unsigned char _globalVolume;
};
