#pragma once

#include <QObject>
#include <QString>

// Base of the objects that carry engine events to the GUI as Qt signals and,
// where the GUI may ask something of the engine, forward requests to their
// handler. Notifiers have no Qt parent and are deleted by their creator.
class AbstractNotifier : public QObject {
    Q_OBJECT

public:
    enum NotifierType {
        NOTIFIER_BROADCAST_STATISTICS = 1,
        NOTIFIER_SCAN = 3,
        NOTIFIER_REMINDER = 4,
        NOTIFIER_SOCIAL_MEDIA_STATUS = 5,
        NOTIFIER_SETTINGS = 6,
        NOTIFIER_PLAYER_STATUS = 7,
        NOTIFIER_STREAMING = 8,
        NOTIFIER_UPDATE = 9,
        NOTIFIER_INPUT_EVENT = 16,
        NOTIFIER_RECORDER = 17,
        NOTIFIER_BROADCAST_FIND = 18,
        NOTIFIER_RECEIVER = 19
    };

    AbstractNotifier() : QObject(nullptr) {}

    virtual QString getName() = 0;
    virtual NotifierType getType() = 0;
};
