/*
 * Words a reminder from the programme's own data, choosing a shorter sentence when a piece is
 * missing. firedText() asks channelName() for the channel, and both firedText() and setNote()
 * write their times through whenText(). A null programme gives an empty text, or the plain note in
 * setNote().
 */
#include "ReminderNotice.h"

#include "FFService.h"
#include "MediaObject.h"
#include "Program.h"
#include "Service.h"
#include "TimeTexts.h"

namespace {

// A clock time, with the day before it when that is not today.
QString whenText(const QDateTime& at)
{
    QString when = TimeTexts::clock(at);
    if (at.date() != MediaObject::currentDateTime().date())
        when = TimeTexts::format(at.date(), QStringLiteral("SHORTDAY")) + QLatin1Char(' ') + when;
    return when;
}

} // namespace

QString ReminderNotice::heading()
{
    return tr("reminder.title");
}

QString ReminderNotice::channelName(MediaObject* programme)
{
    if (!programme)
        return QString();
    // The parent's title wins; an empty one falls through to the programme's own service.
    if (auto* service = qobject_cast<FFService*>(programme->getParent())) {
        const QString title = service->getTitle();
        if (!title.isEmpty())
            return title;
    }
    // A programme not (yet) in the channel model still knows its service.
    auto* program = dynamic_cast<Program*>(programme->getAvContent());
    Service* service = program ? program->getService() : nullptr;
    return service ? QString::fromStdString(service->getTitle()) : QString();
}


QString ReminderNotice::firedText(MediaObject* programme)
{
    if (!programme)
        return QString();
    const QString title = programme->getTitle();
    const QString channel = channelName(programme);
    const QDateTime start = programme->getStartDateTime();
    // Tested before the start, so without a channel the time is left out too, even when it is
    // known.
    if (channel.isEmpty())
        return tr("reminder.starts%1").arg(title);
    if (!start.isValid())
        return tr("reminder.starts.on%1%2").arg(title, channel);
    // One arg() call fills all three places, so a "%2" inside a broadcast title is not taken for a
    // placeholder.
    return tr("reminder.starts.at%1%2%3").arg(title, whenText(start), channel);
}

QString ReminderNotice::setNote(MediaObject* programme)
{
    const QDateTime at = programme ? programme->getReminderDateTime() : QDateTime();
    const QDateTime start = programme ? programme->getStartDateTime() : QDateTime();
    if (!at.isValid() || !start.isValid())
        return tr("remindercard.text.added");
    // Whole minutes, the rest cut off: 630 seconds before the start gives 10.
    return tr("remindercard.text.added%1%2").arg(whenText(at)).arg(at.secsTo(start) / 60);
}
