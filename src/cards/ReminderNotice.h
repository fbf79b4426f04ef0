#pragma once

#include <QCoreApplication>
#include <QString>

class MediaObject;

// The texts of a programme's reminder, written the same way wherever it
// shows: the note when one is set and the notice when it fires, which names
// the programme, its start and its channel. Times come from TimeTexts, in
// the interface language.
class ReminderNotice {
    Q_DECLARE_TR_FUNCTIONS(ReminderNotice)

public:
    // The fired notice's heading ("Reminder").
    static QString heading();
    // "News starts at 7:30 PM on Canal 5.": plain text (the title and the
    // channel are broadcast text); without a channel or a start, less.
    static QString firedText(MediaObject* programme);
    // The note of a reminder just set: "You will be reminded at 7:20 PM,
    // 10 minutes before it starts." (another day: the day before the time).
    static QString setNote(MediaObject* programme);
    // The name of the programme's channel; empty when none is known.
    static QString channelName(MediaObject* programme);
};
