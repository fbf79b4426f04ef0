/*
 * Keeps the programmes of one engine service as a list ordered by start time and tracks which of
 * them is on air. updateList() wraps programmes not yet held in FFProgram objects and signals the
 * change; updateCurrentProgram() relies on it, since it looks the engine's current programme up
 * among those objects by id and does nothing when it is missing. _service is the item given to
 * init(); while it is null, number, title and updates fall back to zero, empty and false.
 */
#include "FFService.h"

#include "FFProgram.h"
#include "Logging.h"
#include "Program.h"
#include "Service.h"
#include "SvgTool.h"

#include <algorithm>

namespace {
const char* const kSource = "src/bridge/model/FFService";
const int kAudioOrderOffset = 0x40000000;
} // namespace

FFService::FFService(QObject* parent) : MediaList(parent) {}

// The MediaList part clears the list, deleting the programmes.
FFService::~FFService() = default;

bool FFService::init(AvContent* content, int pluginIndex)
{
    if (!content || content->getAvType() != AvContent::AV_TYPE_SERVICE) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "ERROR in FFService::init : wrong content Type Given! ");
        return false;
    }
    MediaObject::init(content, pluginIndex);
    // The static_cast rests on the type check above; without it another kind of content would be
    // treated as a Service.
    _service = static_cast<Service*>(content);
    return true;
}

int FFService::getChannelNumber()
{
    return _service ? _service->getChannelNumber() : 0;
}

QString FFService::getTitle()
{
    return _service ? QString::fromUtf8(_service->getName().c_str()) : QString();
}

// Sorts numbered video services first and audio services behind them by adding 1073741824: video
// channel 5 stays 5, audio channel 5 becomes 1073741829. A service numbered 0, or one without an
// engine item, gets 1073741824 and so falls between the two groups.
int FFService::getOrderNumber() const
{
    if (!_service)
        return kAudioOrderOffset;
    int order = _service->getChannelNumber();
    if (_service->getStreamType() == AvContent::STREAM_TYPE_AUDIO)
        order += kAudioOrderOffset;
    return order == 0 ? kAudioOrderOffset : order;
}

bool FFService::lessThan(MediaObject* a, MediaObject* b)
{
    if (a->getType() == OBJECT_TYPE_SERVICE && b->getType() == OBJECT_TYPE_SERVICE) {
        auto* first = qobject_cast<MediaList*>(a);
        auto* second = qobject_cast<MediaList*>(b);
        if (first && second)
            return first->getOrderNumber() < second->getOrderNumber();
    }
    return std::less<MediaObject*>()(a, b);
}

// Adds only: a programme already held by id keeps its object, and one the engine no longer gives
// is not removed here. Returns true, and signals, only when something was added or the list was
// marked as updated.
bool FFService::updateList()
{
    if (!_service)
        return false;
    bool anyNew = false;
    for (Program* program : _service->getPrograms(false)) {
        if (!program)
            continue;
        if (contains(program->getObjectId())) {
            // Marked again while this refresh ran: tell the views once more.
            if (isContentUpdated())
                anyNew = true;
            continue;
        }
        auto* object = new FFProgram(this);
        if (!object->init(program, getPluginId())) {
            delete object;
            continue;
        }
        object->setParent(static_cast<MediaObject*>(this));
        insertObject(object);
        anyNew = true;
    }
    if (!anyNew)
        return false;
    // The lock covers just the sort and is released before the signal, so that directly connected
    // receivers can take it.
    lock();
    std::sort(_objects.begin(), _objects.end(), &FFProgram::lessThan);
    unlock();
    emit signal_listUpdated(this);
    return true;
}

void FFService::insertObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "insertObject trying to insert NULL object");
        return;
    }
    insertOrdered(object, &FFProgram::lessThan, true, false);
}

// With no current object set, the first one in the list stands in.
MediaObject* FFService::getCurrentObject()
{
    if (MediaObject* current = MediaList::getCurrentObject())
        return current;
    return getObjectAt(0);
}

FFProgram* FFService::getProgram(int index)
{
    return dynamic_cast<FFProgram*>(at(index));
}

// The lock is held over the lookup because _index is read directly. An unknown id gives null, as
// does an object without the broadcast bit.
FFProgram* FFService::getProgramWithId(int id)
{
    QMutexLocker locker(_mutex);
    MediaObject* object = _index.value(id, nullptr);
    if (!object || !(object->getType() & OBJECT_TYPE_BROADCAST_BIT))
        return nullptr;
    return dynamic_cast<FFProgram*>(object);
}

void FFService::updateCurrentProgram()
{
    if (!_service)
        return;
    Program* onAir = _service->getCurrentProgram();
    if (!onAir)
        return;
    MediaObject* object = getObjectWithId(onAir->getObjectId());
    if (!object || MediaList::getCurrentObject() == object)
        return;
    setCurrentObject(object);
    emit signal_listUpdated(this);
}

// False when there is no service or nothing is on air.
bool FFService::isBlockedByParentalControl()
{
    Program* onAir = _service ? _service->getCurrentProgram() : nullptr;
    return onAir && onAir->isBlockedByParentalControl();
}

bool FFService::isRecorded()
{
    MediaObject* current = getCurrentObject();
    if (current) {
        if (current->isRecorded())
            return true;
        MediaObject* next = getNextObject(current);
        if (next && next->isRecorded())
            return true;
    }
    return MediaObject::isRecorded();
}

void FFService::setRecorded(MediaObject* object, bool on)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setRecorded obj is NULL");
        return;
    }
    if (object == this) {
        MediaObject::setRecorded(on);
        return;
    }
    // A programme's recorded state is read from the engine; the views only
    // need to hear of the change.
    if (holds(object))
        emit signal_objectStateChanged(this, object);
}

void FFService::clearSelectedPrograms()
{
    const int size = getSize();
    for (int i = 0; i < size; ++i) {
        if (MediaObject* program = getObjectAt(i))
            setSelected(program, false);
    }
}

// The icon belongs to the object passed in, not to this service; null gives an empty pixmap.
QPixmap FFService::loadLogo(MediaObject* object, int width, int height) const
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getLogo() - invalid service");
        return QPixmap();
    }
    return SvgTool::getInstance()->getChannelIcon(object->getAvContent(), width, height);
}
