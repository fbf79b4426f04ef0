/*
 * Answers questions about one engine content item by asking that item at the moment of the call,
 * so that only a few marks and last-read values are kept here. init supplies the item; without
 * one, the readers return a neutral value such as -1, false or a null string, and many of them log
 * an error as well. Questions that only make sense for a programme, a recording or a timer go
 * through dynamic_cast, which also yields null when there is no item. Engine times pass through
 * engineTimeToLocal before they are formatted. The item must stay alive for as long as this object
 * is asked about it.
 */
#include "MediaObject.h"

#include "AvContent.h"
#include "CeClock.h"
#include "Logging.h"
#include "ParentalRating.h"
#include "Program.h"
#include "Recording.h"
#include "Scheduling.h"
#include "TimeTexts.h"

#include <exception>

namespace {
const char* const kSource = "src/bridge/model/MediaObject";
}

const QString MediaObject::TIME_FORMAT_RESOLUTION_HOURS_MINUTES_SECONDS = QStringLiteral("H:mm:ss");
const QString MediaObject::TIME_FORMAT_RESOLUTION_MINUTE = QStringLiteral("m:ss");

MediaObject::MediaObject(QObject* parent) : QObject(parent) {}

MediaObject::~MediaObject() = default;

// Compares the engine item pointers, not titles or ids: two wrappers of one item are equal, and so
// are two objects that have no item at all.
bool MediaObject::operator==(MediaObject& other)
{
    return getAvContent() == other.getAvContent();
}

// Orders by engine object id. An object without an item counts as -1, and asking it for its id
// logs an error each time.
bool MediaObject::operator<(MediaObject& other)
{
    return getId() < other.getId();
}

// Keeps the pointer only. A second call swaps the item and plugin id but leaves marks such as
// selected, recorded and content-updated as they were.
bool MediaObject::init(AvContent* content, int pluginId)
{
    _content = content;
    _pluginId = pluginId;
    return true;
}

int MediaObject::getPluginId() { return _pluginId; }
void MediaObject::setPluginId(int pluginId) { _pluginId = pluginId; }

int MediaObject::getId()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error : MediaObject::getId no AvContent set!");
        return -1;
    }
    return _content->getObjectId();
}

int MediaObject::getType() const
{
    if (!_content)
        return OBJECT_TYPE_NONE;
    switch (_content->getAvType()) {
    case AvContent::AV_TYPE_SERVICE:
        return OBJECT_TYPE_SERVICE;
    case AvContent::AV_TYPE_PROGRAM:
        // Only a stream the engine calls audio gets the audio code; any other stream type counts
        // as video.
        return _content->getStreamType() == AvContent::STREAM_TYPE_AUDIO ? OBJECT_TYPE_AUDIO_PROGRAM
                                                                        : OBJECT_TYPE_VIDEO_PROGRAM;
    case AvContent::AV_TYPE_PLAYLIST:
        return OBJECT_TYPE_PLAYLIST;
    // Recordings share the clip code, so callers that must tell the two apart use isRecording.
    case AvContent::AV_TYPE_CLIP:
    case AvContent::AV_TYPE_RECORDING:
        return OBJECT_TYPE_CLIP;
    case AvContent::AV_TYPE_SCHEDULING:
        return OBJECT_TYPE_SCHEDULING;
    default:
        return OBJECT_TYPE_NONE;
    }
}

QString MediaObject::getTitle()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getTitle no AvContent set!");
        return QString();
    }
    // An exception from the engine ends here as a null string, so the GUI code that asked for a
    // title needs no handler of its own.
    try {
        const std::string title = _content->getTitle();
        return title.empty() ? QString() : QString::fromUtf8(title.c_str());
    } catch (const std::exception&) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getTitle avContent returned empty title!");
        return QString();
    }
}

QString MediaObject::getDurationTimeString()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getDurationTimeString no AvContent set!");
        return QString();
    }
    // The virtual getDuration is used, so a subclass with its own duration gets it formatted here.
    // Zero means that there is no duration and gives a null string rather than "0:00".
    const int duration = getDuration();
    if (duration == 0)
        return QString();
    return formatDuration(duration);
}

// For example, 3725 s is 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05"; 125 s gives
// "2:05" and 90000 s gives "25:00:00". A negative value counts as 0 and gives "0:00".
QString MediaObject::formatDuration(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    const int hours = seconds / 3600;
    const int minutes = (seconds / 60) % 60;
    const int rest = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

int MediaObject::getDuration()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getDuration no AvContent set!");
        return 0;
    }
    const int duration = _content->getDuration();
    // Live content has no duration: normal, not an error.
    if (duration == 0)
        debugPrintfStyle(msSinceStart(), kSource, __LINE__, "getDuration AvContent has Zero duration!");
    return duration;
}

QString MediaObject::getDateString(QString format)
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getDateString no AvContent set!");
        return QString();
    }
    const std::string date = _content->getDate(AvContent::DATE_TYPE_START);
    if (date.empty()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getDateString AvContent has Zero getDate!");
        return QString();
    }
    // The conversion to local time comes before the date is taken, because the day can change with
    // it: 23:30 UTC on 1 March is already 2 March at UTC+1.
    return TimeTexts::format(engineTimeToLocal(date).date(), format);
}

QString MediaObject::getStartTimeString(QString format)
{
    const QDateTime start = getStartDateTime();
    return start.isValid() ? TimeTexts::format(start.time(), format) : QString();
}

// Only recordings and timers have a start time here. Any other item, or no item, passes both casts
// as null and gives an invalid time, which getStartTimeString turns into a null string.
QDateTime MediaObject::getStartDateTime()
{
    if (auto* recording = dynamic_cast<Recording*>(_content))
        return engineTimeToLocal(recording->getStartTime());
    if (auto* scheduling = dynamic_cast<Scheduling*>(_content))
        return engineTimeToLocal(scheduling->getStartTime());
    return QDateTime();
}

QString MediaObject::getEndTimeString(QString format)
{
    const QDateTime end = getEndDateTime();
    return end.isValid() ? TimeTexts::format(end.time(), format) : QString();
}

// Covers the same two kinds of item as getStartDateTime, with the same invalid result for the
// rest.
QDateTime MediaObject::getEndDateTime()
{
    if (auto* recording = dynamic_cast<Recording*>(_content))
        return engineTimeToLocal(recording->getEndTime());
    if (auto* scheduling = dynamic_cast<Scheduling*>(_content))
        return engineTimeToLocal(scheduling->getEndTime());
    return QDateTime();
}

// Unlike getTitle, a missing item or an engine exception gives a null string without a log entry.
QString MediaObject::getDescription()
{
    if (!_content)
        return QString();
    try {
        return QString::fromUtf8(_content->getDescription().c_str());
    } catch (const std::exception&) {
        return QString();
    }
}

QString MediaObject::getLogoUri()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::getLogoUri no AvContent set!");
        return QString();
    }
    return QString::fromUtf8(_content->getLogoUri().c_str());
}

void MediaObject::downloadLogo() {}

AvContent* MediaObject::getAvContent() const { return _content; }
MediaObject* MediaObject::getParent() const { return _parentObject.data(); }

int MediaObject::getRecommendationCount()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::getRecommendationsCount no AvContent set!");
        return _recommendationCount;
    }
    // The count is stored as well as returned, so that a call made without an item can still give
    // the last one read.
    _recommendationCount = _content->getRecommendationsCount();
    return _recommendationCount;
}

int MediaObject::getParentalRating()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::getParentalRating no AvContent set!");
        return _parentalRating;
    }
    ParentalRating* rating = _content->getParentalRating();
    // -1 stands for an item without a rating, the same value the field starts with.
    _parentalRating = rating ? rating->getValue() : -1;
    return _parentalRating;
}

bool MediaObject::isFavorite()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::isFavorite no AvContent set!");
        return false;
    }
    return _content->isFavorite();
}

// Reading can change the state: a found tag sets the mark. After setRecorded(false) the next call
// sets it again if the engine item still carries the tag.
bool MediaObject::isRecorded()
{
    // The mark stays once the engine has tagged the item.
    if (_content && _content->hasTag("Recorded"))
        _recorded = true;
    return _recorded;
}

// Asked afresh on each call and not remembered, unlike isRecorded, so it turns false once the
// engine drops the tag.
bool MediaObject::isActiveRecording()
{
    return _content && _content->hasTag("IsActiveRecording");
}

bool MediaObject::isPlayable()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::isPlayable no AvContent set!");
        return false;
    }
    return _content->isPlayable();
}

bool MediaObject::isBlockedByParentalControl()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error : MediaObject::isBlockedByParentalControl no AvContent set!");
        return false;
    }
    return _content->isBlockedByParentalControl();
}

bool MediaObject::isRecommended()
{
    return _content && _content->getRecommendationsCount() > 0;
}

bool MediaObject::isOftenWatched() { return _oftenWatched; }

// The cast fails both for a missing item and for one that is not a programme; either case logs the
// same text and answers false.
bool MediaObject::isReminded()
{
    auto* program = dynamic_cast<Program*>(_content);
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::isReminded no AvContent set!");
        return false;
    }
    return program->hasReminder();
}

bool MediaObject::isRemindable()
{
    auto* program = dynamic_cast<Program*>(_content);
    // A reminder that is already set is enough, so a programme stays remindable after its start
    // has come too close for a new one.
    return program && (program->hasReminder() || program->startsAfterReminderLead());
}

QDateTime MediaObject::getReminderDateTime()
{
    auto* program = dynamic_cast<Program*>(_content);
    return program ? QDateTime::fromSecsSinceEpoch(program->getReminderTimeT()) : QDateTime();
}

bool MediaObject::isSelected() { return _selected; }
bool MediaObject::isFocused() { return _focused; }

bool MediaObject::isProtected()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::isProtected no AvContent set!");
        return false;
    }
    return _content->isProtected();
}

bool MediaObject::isContentUpdated()
{
    // The lock covers just this read. A caller that tests the mark and then clears it makes two
    // separate steps, between which another thread may set it.
    QMutexLocker locker(&_mutex);
    return _contentUpdated;
}

void MediaObject::setContentUpdated(bool updated)
{
    QMutexLocker locker(&_mutex);
    _contentUpdated = updated;
}

// Records the holding list in a QPointer, which turns null when that list is destroyed. This is no
// Qt ownership: the list does not delete this object because of it.
void MediaObject::setParent(MediaObject* parent)
{
    if (_parentObject.data() != parent)
        _parentObject = parent;
}

bool MediaObject::isPlaying()
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::isPlaying no AvContent set!");
        return false;
    }
    return _content->isPlaying();
}

void MediaObject::setSelected(bool on) { _selected = on; }
void MediaObject::setFocused(bool on) { _focused = on; }

void MediaObject::setFavorite(bool on)
{
    if (!_content) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error :  MediaObject::setFavorite no AvContent set!");
        return;
    }
    _content->setFavorite(on, 0);
}

void MediaObject::setRecorded(bool on) { _recorded = on; }
void MediaObject::setRecommended(bool on) { _recommended = on; }
void MediaObject::setOftenWatched(bool on) { _oftenWatched = on; }

void MediaObject::setReminded(bool on)
{
    auto* program = dynamic_cast<Program*>(_content);
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setReminded no AvContent set!");
        return;
    }
    program->setReminder(on);
}

// The base class keeps no pictures. The setters below drop their argument and the getters return a
// null pixmap, so a test with isNull() holds until a subclass overrides them.
void MediaObject::setRecommendationCount(int) {}
void MediaObject::setLogo(QPixmap) {}
void MediaObject::setDefaultLogo(QPixmap) {}
QPixmap MediaObject::getLogo() { return QPixmap(); }
QPixmap MediaObject::getDefaultLogo() { return QPixmap(); }

bool MediaObject::isTimeShift() const { return _timeShift; }
void MediaObject::setTimeShift(bool on) { _timeShift = on; }

// Needed because getType gives clips and recordings the same code; this looks at the engine's own
// type instead.
bool MediaObject::isRecording()
{
    return _content && _content->getAvType() == AvContent::AV_TYPE_RECORDING;
}

// Empty or unreadable text gives an invalid time, which callers must test before formatting.
QDateTime MediaObject::engineTimeToLocal(const std::string& text)
{
    if (text.empty())
        return QDateTime();
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text.c_str()), Qt::ISODate);
    if (!time.isValid())
        return QDateTime();
    // Qt reads a text without a zone as local time. Changing the spec keeps the clock digits and
    // only relabels them as UTC, so "2024-01-01T12:00:00" becomes 12:00 UTC and then 13:00 at
    // UTC+1. A text ending in "+02:00" already has its offset and skips this step: 12:00 there is
    // 10:00 UTC, hence 11:00 at UTC+1.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toLocalTime();
}

// Use this rather than Qt's current time when comparing with programme times, so that both sides
// follow the engine's clock. It has whole-second resolution.
QDateTime MediaObject::currentDateTime()
{
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(CeClock::now())).toLocalTime();
}
