#pragma once

#include "BridgeTestSupport.h"

#include "Canvas.h"
#include "Player.h"
#include "PlayerListener.h"

#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Engine players whose answers the test sets and whose calls it reads, and
// the plug-ins that make them, for the player control tests.
namespace watchtest {

// Partly written by the players as well: setting the volume or mute stores the new value here, and
// the getters then return it.
struct PlayerScript {
    bool startResult = true;
    bool muted = false;
    unsigned char volume = 40;
    int position = 0;
    int duration = 0;
    int bufferBegin = 0;
    int bufferEnd = 0;
    // The streaming player's own window; null for none.
    QWidget* window = nullptr;
};

// What the players did, in order, with their arguments.
struct PlayerLog {
    // Calls with a number are stored with it, as in "volume 40" or "seek 30". The getters and
    // setSize add no entry.
    std::vector<std::string> calls;
    void* window = nullptr;
    PlayerListener* listener = nullptr;
    bool startedTimeShift = false;
    unsigned int width = 0;
    unsigned int height = 0;
    // The thread of the latest setSize call, so a test can check where the resize was carried out.
    Qt::HANDLE sizeThread = nullptr;
    int made = 0;
    int deleted = 0;
    // Matches whole entries: "volume" does not find "volume 40".
    bool contains(const std::string& call) const
    {
        for (const std::string& each : calls) {
            if (each == call)
                return true;
        }
        return false;
    }
};

class ScriptedPlayer : public Player {
public:
    // The window is read once, here, so the script must name it before the player is created.
    // Without one, the canvas is set to null.
    ScriptedPlayer(PlayerScript* script, PlayerLog* log) : _script(script), _log(log)
    {
        if (script->window)
            _ownCanvas = std::make_unique<Canvas>(script->window);
        setCanvas(_ownCanvas.get());
    }
    // Writes to the log, so the log has to be alive when the player is deleted; comparing deleted
    // with made shows whether players are left over.
    ~ScriptedPlayer() override { ++_log->deleted; }

    // The call is logged even when the script makes the start fail.
    bool start(bool timeShift) override
    {
        _log->startedTimeShift = timeShift;
        _log->calls.push_back("start");
        return _script->startResult;
    }
    bool stop() override
    {
        _log->calls.push_back("stop");
        return true;
    }
    bool pause(bool on) override
    {
        _log->calls.push_back(on ? "pause" : "unpause");
        return true;
    }
    bool play() override
    {
        _log->calls.push_back("play");
        return true;
    }
    void setSize(unsigned int width, unsigned int height) override
    {
        _log->width = width;
        _log->height = height;
        _log->sizeThread = QThread::currentThreadId();
    }
    void setVolume(unsigned char volume) override
    {
        _script->volume = volume;
        // The number conversion takes the volume as an integer, so 40 is logged as "40" and not as
        // a character.
        _log->calls.push_back("volume " + std::to_string(volume));
    }
    unsigned char getVolume() override { return _script->volume; }
    void setMute(bool mute) override
    {
        _script->muted = mute;
        _log->calls.push_back(mute ? "mute" : "unmute");
    }
    bool isMuted() override { return _script->muted; }
    void seek(unsigned int position) override { _log->calls.push_back("seek " + std::to_string(position)); }
    void drag(unsigned int position) override { _log->calls.push_back("drag " + std::to_string(position)); }
    int getDuration() override { return _script->duration; }
    int getCurrentPos() override { return _script->position; }
    int getBufferBegin() override { return _script->bufferBegin; }
    int getBufferEnd() override { return _script->bufferEnd; }

private:
    PlayerScript* _script;
    PlayerLog* _log;
    std::unique_ptr<Canvas> _ownCanvas;
};

// Makes a scripted player for every content, or none when told so.
template <typename Base>
class PlayerMakingPlugin : public Base {
public:
    // Ignores the content and hands over a new player that the caller must delete. With several
    // players, their calls mix in one log, and window and listener are those of the latest.
    Player* createPlayer(AvContent*, void* window, PlayerListener* listener) override
    {
        // A refused request leaves the log untouched, so made counts just the players that were
        // really created.
        if (!makePlayers)
            return nullptr;
        ++log.made;
        log.window = window;
        log.listener = listener;
        return new ScriptedPlayer(&script, &log);
    }
    bool makePlayers = true;
    PlayerScript script;
    PlayerLog log;
};

} // namespace watchtest
