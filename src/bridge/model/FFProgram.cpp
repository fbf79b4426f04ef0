/*
 * Holds an engine programme's start and end in local time and derives the display strings, the
 * playing test and the sort order from them. init() accepts only programme content, passes it to
 * MediaObject and has initTime() fill both times. Until then they are invalid, the start and end
 * strings are empty and isPlaying() is false.
 */
#include "FFProgram.h"

#include "Logging.h"
#include "Program.h"

#include <functional>

namespace {
const char* const kSource = "src/bridge/model/FFProgram";

bool isProgramType(int type)
{
    return type == MediaObject::OBJECT_TYPE_VIDEO_PROGRAM || type == MediaObject::OBJECT_TYPE_AUDIO_PROGRAM;
}
} // namespace

FFProgram::FFProgram(QObject* parent) : MediaObject(parent) {}

bool FFProgram::init(AvContent* content, int pluginId)
{
    if (!content || content->getAvType() != AvContent::AV_TYPE_PROGRAM) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "init : wrong content Type Given! ");
        return false;
    }
    MediaObject::init(content, pluginId);
    // Must follow MediaObject::init(), because initTime() fetches the programme through
    // getAvContent().
    initTime();
    return true;
}

void FFProgram::initTime()
{
    auto* program = dynamic_cast<Program*>(getAvContent());
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "init : no program pointer given! ");
        return;
    }
    _start = engineTimeToLocal(program->getStartTime());
    _end = engineTimeToLocal(program->getEndTime());
}

QDateTime FFProgram::getStartDateTime() const { return _start; }
QDateTime FFProgram::getEndDateTime() const { return _end; }
QTime FFProgram::getStartTime() const { return _start.time(); }
QTime FFProgram::getEndTime() const { return _end.time(); }
QDate FFProgram::getStartDate() const { return _start.date(); }
QDate FFProgram::getEndDate() const { return _end.date(); }

QString FFProgram::getStartTimeString(bool shortForm)
{
    if (!_start.isValid())
        return QString();
    return _start.time().toString(shortForm ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
}

QString FFProgram::getEndTimeString(bool shortForm)
{
    if (!_end.isValid())
        return QString();
    return _end.time().toString(shortForm ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
}

QString FFProgram::getStartDateString(bool shortForm)
{
    if (!_start.isValid())
        return QString();
    return _start.date().toString(shortForm ? QStringLiteral("dd.MM") : QStringLiteral("dd.MM.yyyy"));
}

QString FFProgram::getDurationTimeString(bool shortForm)
{
    // Times of day only, so that a programme across midnight shows its length.
    const int seconds = getStartTime().secsTo(getEndTime());
    // addSecs() wraps at midnight, which turns a negative difference into the real length: 23:30
    // to 00:15 gives -83700 seconds, and 86400 - 83700 = 2700, shown as 00:45. Whole days are
    // lost, and invalid times give 00:00.
    const QTime duration = QTime(0, 0).addSecs(seconds);
    return duration.toString(shortForm ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
}

bool FFProgram::isPlaying()
{
    if (!_start.isValid() || !_end.isValid())
        return false;
    const QDateTime now = currentDateTime();
    // Where two programmes meet at 20:15, the ending one has stopped playing at that moment and
    // the starting one plays.
    return now >= _start && now < _end;
}

bool FFProgram::isRecorded()
{
    auto* program = dynamic_cast<Program*>(getAvContent());
    return program && program->isScheduledForRecording();
}

// The states combine freely: recommended and favourite give 2 + 16 = 18. The recorded bit comes
// from the engine's schedule through isRecorded(), so clearSets() does not remove it while the
// recording is scheduled.
int FFProgram::getIndicationState()
{
    int state = 0;
    if (isOftenWatched())
        state |= 1 << 0;
    if (isRecommended())
        state |= 1 << 1;
    if (isRecorded())
        state |= 1 << 2;
    if (isReminded())
        state |= 1 << 3;
    if (isFavorite())
        state |= 1 << 4;
    return state;
}

void FFProgram::clearSets()
{
    setFavorite(false);
    setRecommended(false);
    setReminded(false);
    setRecorded(false);
    setOftenWatched(false);
}

// Only indexes 0 and 1 exist; another one reads as an invalid QVariant, and setData() ignores it.
QVariant FFProgram::getData(int index)
{
    if (index < 0 || index > 1)
        return QVariant();
    return _data[index];
}

void FFProgram::setData(int index, QVariant value)
{
    if (index < 0 || index > 1)
        return;
    _data[index] = value;
}

bool FFProgram::lessThan(MediaObject* a, MediaObject* b)
{
    if (isProgramType(a->getType()) && isProgramType(b->getType()))
        return a->getStartDateTime() < b->getStartDateTime();
    // Other types have no common time to compare, so the pointers decide; std::less orders
    // unrelated pointers consistently, which a plain < does not promise. Both arguments must be
    // non-null, as their types are read first.
    return std::less<MediaObject*>()(a, b);
}
