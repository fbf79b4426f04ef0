#pragma once

#include <QObject>
#include <QVariant>

class MediaObject;

// The message object of every user and system command. Its Qt parent is
// its sender, so an action nobody deleted goes with the sender.
class Action : public QObject {
    Q_OBJECT

public:
    enum Actions {
        NO_ACTION = 0,
        ACTION_1 = 1,
        ACTION_2 = 2,
        ACTION_3 = 3,
        ACTION_4 = 4,
        BACK = 5,
        UP = 6,
        DOWN = 7,
        LEFT = 8,
        RIGHT = 9,
        PLAY = 10,
        STOP = 11,
        SET_VOLUME = 12,
        VOLUME_UP = 13,
        VOLUME_DOWN = 14,
        NEXT_CHANNEL = 15,
        PREV_CHANNEL = 16,
        NEXT_GROUP = 17,
        PREV_GROUP = 18,
        MUTE = 19,
        SHOW_ESG = 20,
        SHOW_MMG = 21,
        SHOW_SETTINGS = 22,
        SHOW_EXTRAS = 23,
        SHOW_SEARCH = 24,
        SHOW_PREVIOUS_VIEW = 25,
        SHOW_PLAYERCONTROLBAR = 26,
        SHOW_CHANNELBAR = 27,
        SHOW_VIEWBAR = 28,
        CLOSE_ORVIK = 29,
        START_SCAN = 30,
        CANCEL_SCAN = 31,
        ENTER = 32,
        INFO = 33,
        NUMERIC_INPUT = 34,
        PLAY_LAST_CONTENT = 35,
        PAUSE = 36,
        RESUME = 37,
        REWIND = 38,
        FAST_FORWARD = 39,
        SEEK_DRAG = 40,
        SEEK_TO = 41,
        SET_WINDOWED = 42,
        SET_FULLSCREEN = 43,
        TOGGLE_FULLSCREEN = 44,
        RECORD = 45,
        STOP_RECORD = 46,
        SHOW_RECORDINGS = 47,
        SHOW_SCHEDULINGS = 48,
        FOCUS_NEXT = 49,
        FOCUS_PREVIOUS = 50,
        OPEN_URL = 51
    };

    // Parameter of PLAY_LAST_CONTENT.
    enum ContentType {
        CONTENT_BROADCAST = 0,
        CONTENT_STREAMING = 1
    };

    Action(QObject* sender, Action::Actions action, QVariant param = QVariant());

    Action::Actions getAction() const { return _action; }
    // A receiver that handled the action sets NO_ACTION so later stages skip it.
    void setAction(Action::Actions action);

    QObject* getSender() const { return _sender; }
    // Changes the stored sender only, never the Qt parent.
    void setSender(QObject* sender) { _sender = sender; }

    MediaObject* getMediaObject() const { return _mediaObject; }
    void setMediaObject(MediaObject* mediaObject) { _mediaObject = mediaObject; }

    // The list the media object belongs to, held through its MediaObject base.
    MediaObject* getMediaList() const { return _mediaList; }
    void setMediaList(MediaObject* mediaList) { _mediaList = mediaList; }

    QVariant getParam() const { return _param; }
    void setParam(QVariant param) { _param = param; }

    bool operator==(const Action& other) const { return _action == other._action; }
    bool operator!=(const Action& other) const { return _action != other._action; }
    bool operator==(Action::Actions action) const { return _action == action; }
    bool operator!=(Action::Actions action) const { return _action != action; }

private:
    static Action::Actions checked(Action::Actions action);

    Action::Actions _action;
    QVariant _param;
    MediaObject* _mediaObject = nullptr;
    MediaObject* _mediaList = nullptr;
    QObject* _sender;
};
