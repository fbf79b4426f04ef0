/*
 * Runs the periodic refresh for a list whose members may be lists themselves. startListUpdates()
 * starts a repeating timer and makes the first pass at once; requestUpdatePass() brings in an
 * extra pass soon after a request. A pass refreshes the group first and then each member list
 * marked as updated, with a signal for each that changed. Everything runs on timers in the
 * object's thread, so stopping means setting a flag that a running pass checks between its steps.
 */
#include "MediaListGroup.h"

#include "AvContent.h"

namespace {
const int kUpdateIntervalMs = 100000;
const int kPassSoonMs = 500;
}

MediaListGroup::MediaListGroup(QObject* parent)
    : MediaList(parent), _updateTimer(this), _title(QStringLiteral("MediaListGroup"))
{
    _updateTimer.setInterval(kUpdateIntervalMs);
    _updateTimer.setSingleShot(false);
    connect(&_updateTimer, &QTimer::timeout, this, &MediaListGroup::slot_updateTask);
    _passSoonTimer.setInterval(kPassSoonMs);
    _passSoonTimer.setSingleShot(true);
    connect(&_passSoonTimer, &QTimer::timeout, this, [this] {
        // The updates may have been stopped after the extra pass was requested.
        if (_updateTimer.isActive() && !_stopRequested)
            slot_updateTask();
    });
}

MediaListGroup::~MediaListGroup()
{
    _stopRequested = true;
    _updateTimer.stop();
    _passSoonTimer.stop();
    // The base destructor can still emit signals from clearList(). Cutting the connections of the
    // group to itself keeps them from calling into parts already destroyed.
    disconnect(this, nullptr, this, nullptr);
}

bool MediaListGroup::init(AvContent*, int) { return false; }
QString MediaListGroup::getTitle() { return _title; }
void MediaListGroup::setTitle(QString title) { _title = title; }
int MediaListGroup::getOrderNumber() const { return _orderNumber; }
void MediaListGroup::setOrderNumber(int number) { _orderNumber = number; }
void MediaListGroup::setUpdateInterval(int interval) { _updateInterval = interval; }
void MediaListGroup::setUpdateCheckInterval(int interval) { _updateCheckInterval = interval; }

void MediaListGroup::clearSelected()
{
    for (int i = 0; i < getSize(); ++i) {
        MediaList* list = getMediaListAt(i);
        if (!list)
            continue;
        // The list is passed as its own object so that it reports the change; the marks of its
        // members are then cleared by its own clearSelected().
        list->setSelected(list, false);
        list->clearSelected();
    }
}

void MediaListGroup::insertObject(MediaObject* object)
{
    MediaList::insertObject(object);
    // The base method marks the group, this line marks the new member, so that the next pass reads
    // its content. Null has been reported by the base call.
    if (object)
        object->setContentUpdated(true);
}

bool MediaListGroup::removeObject(MediaObject* object)
{
    return MediaList::removeObject(object);
}

MediaList* MediaListGroup::getMediaListAt(int index)
{
    return qobject_cast<MediaList*>(getObjectAt(index));
}

MediaList* MediaListGroup::getMediaList(int id)
{
    return qobject_cast<MediaList*>(getObjectWithId(id));
}

void MediaListGroup::clearCurrentObjectsExcept(MediaList* keep)
{
    for (int i = 0; i < getSize(); ++i) {
        MediaList* list = getMediaListAt(i);
        // A null keep clears the current object of every member list.
        if (list && list != keep)
            list->clearCurrentObject();
    }
}

int MediaListGroup::getSelectedCount()
{
    int selected = 0;
    for (int i = 0; i < getSize(); ++i) {
        MediaList* list = getMediaListAt(i);
        if (list && list->isSelected())
            ++selected;
    }
    return selected;
}

QList<MediaObject*> MediaListGroup::findOwningMediaObject(AvContent* content)
{
    if (!content)
        return QList<MediaObject*>();
    return findObjectsWithId(content->getObjectId());
}

QList<MediaObject*> MediaListGroup::findObjectsWithId(int id)
{
    QList<MediaObject*> found;
    // A direct member with the id ends the search, so the result then holds just that one object.
    if (MediaObject* own = getObjectWithId(id)) {
        found.append(own);
        return found;
    }
    lock();
    for (MediaObject* object : std::as_const(*getList())) {
        auto* list = qobject_cast<MediaList*>(object);
        if (!list)
            continue;
        MediaObject* owner = list->getObjectWithId(id);
        // Several member lists can hold the same object; it is returned once. Different objects
        // with the same id are all returned.
        if (owner && !found.contains(owner))
            found.append(owner);
    }
    unlock();
    return found;
}

void MediaListGroup::setContentUpdated(AvContent* content)
{
    if (!content)
        return;
    // These are the two kinds of list that a pass refreshes. The mark only takes effect in the
    // next pass.
    const AvContent::AvType type = content->getAvType();
    if (type != AvContent::AV_TYPE_SERVICE && type != AvContent::AV_TYPE_PLAYLIST)
        return;
    if (MediaObject* owner = getOwningMediaObject(content))
        owner->setContentUpdated(true);
}

void MediaListGroup::emitupdatedSignal() { emit signal_listUpdated(this); }

void MediaListGroup::emitcontainedListUpdatedSignal(MediaList* list)
{
    emit signal_containedListUpdated(this, list);
}

void MediaListGroup::startListUpdates()
{
    // Cleared even when the timer already runs, so an earlier stop request does not outlive a new
    // start.
    _stopRequested = false;
    if (_updateTimer.isActive())
        return;
    _updateTimer.start();
    // The first timeout is 100 seconds away, so the first pass is made directly, before this
    // method returns.
    slot_updateTask();
}

void MediaListGroup::waitForUpdaterStop()
{
    if (_updateTimer.isActive())
        _updateTimer.stop();
    _passSoonTimer.stop();
    // Returns at once without waiting. A pass in progress, whose receivers may have called this,
    // sees the flag and ends before its next member.
    _stopRequested = true;
}

void MediaListGroup::requestUpdatePass()
{
    // A timer already running is not restarted: requests at 0, 100 and 400 ms share one pass at
    // 500 ms, and steady requests cannot postpone it. While the updates are stopped a request is
    // dropped.
    if (_updateTimer.isActive() && !_passSoonTimer.isActive())
        _passSoonTimer.start();
}

bool MediaListGroup::isUpdateTaskRunning() const { return _updateTimer.isActive(); }

void MediaListGroup::slot_updateTask()
{
    // Receivers of the signals sent during a pass may start the updates again; that must not begin
    // a second pass inside this one.
    if (_inPass)
        return;
    _inPass = true;
    if (updateList())
        emitupdatedSignal();
    // The size is read in each round because receivers may add or remove members. Members created
    // by updateList() above are already included.
    for (int i = 0; i < getSize(); ++i) {
        if (_stopRequested)
            break;
        MediaObject* object = getObjectAt(i);
        if (_stopRequested)
            break;
        if (!object)
            continue;
        const int type = object->getType();
        if (type != OBJECT_TYPE_SERVICE && type != OBJECT_TYPE_PLAYLIST)
            continue;
        auto* list = qobject_cast<MediaList*>(object);
        // A locked list keeps its mark and gets its turn in a later pass.
        if (list && list->isContentUpdated() && !list->isLocked()) {
            // Cleared before the refresh, so that a mark set while updateList() runs is kept for
            // the next pass.
            list->setContentUpdated(false);
            if (list->updateList())
                emitcontainedListUpdatedSignal(list);
        }
        if (_stopRequested)
            break;
    }
    _inPass = false;
}
