#pragma once

// A picture record of the player library; the engine reads none of it.
struct FFPic;

// What a player reports; called on the implementing plug-in's threads.
class PlayerListener {
public:
    virtual ~PlayerListener() {}
    virtual void pictureReceived(FFPic* picture) {}
    virtual void playerStarted() {}
    virtual void playerError() {}
    virtual void playerStopped() {}
    // Playback withheld, for example by parental control.
    virtual void playerBlocked() {}
    virtual void playerUnblocked() {}
    virtual void playerPlaying() {}
    virtual void playerBuffering() {}
};
