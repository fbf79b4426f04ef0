#pragma once

#include <string>
#include <vector>

#include "CeTimer.h"

class AvContent;
class Canvas;
class PlayerListener;

// Playback of one content item, implemented by the plug-in that owns the
// content. Every player keeps the machine awake for as long as it exists (the
// GUI deletes a player when its playback stops): its timer thread takes a
// keep-awake hold at once (the desktop's idle inhibitor), renews it every 30
// seconds, and the destructor releases it once the ticks have stopped.
class Player : public TimerListener {
public:
    // The content's plug-in makes the player; the caller owns and deletes it.
    static Player* createPlayer(AvContent* content, void* window, PlayerListener* listener);
    static int getPlayerType(AvContent* content);

    Player();
    // Stops the keep-awake ticks (waits for the timer thread to end) and
    // releases the hold.
    virtual ~Player();

    // The keep-awake ticks, on the player's timer thread.
    void timerExpired(CeTimer* timer, void* cookie) override;
    virtual int getType();
    virtual void setCanvas(Canvas* canvas);
    virtual Canvas* getCanvas();
    virtual bool start(bool resume) = 0;
    virtual bool stop() = 0;
    virtual bool pause(bool on);
    virtual bool play();
    virtual void setSize(unsigned int width, unsigned int height) = 0;
    virtual void setVolume(unsigned char volume) = 0;
    virtual unsigned char getVolume() = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool isMuted() = 0;
    virtual std::vector<std::string> getAudioLanguages();
    virtual void seek(unsigned int position);
    virtual void drag(unsigned int position);
    virtual int getDuration();
    virtual int getCurrentPos();
    virtual double getProgressRatio();
    virtual int bytesTotal();
    virtual int bytesLoaded();
    virtual int bytesStart();
    virtual int getBufferBegin();
    virtual int getBufferEnd();

    void setContent(AvContent* content) { _content = content; }
    void preventPowerSaving();
    int getStreamingTransportSupport() { return 0; }
    int getStreamingFormatSupport() { return 0; }

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

protected:
    AvContent* _content;
    Canvas* _canvas;
    CeTimer* _keepAwakeTimer;
    unsigned int _width;
    unsigned int _height;

private:
    // The first tick took the hold (written on the timer thread, read after it ended).
    bool _holding;
};
