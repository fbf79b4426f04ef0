/*
 * Keeps media objects in a sorted list beside a hash from id to object, and reports changes by
 * signal. Insertion and removal update both containers under one lock, so that lookups by id and
 * by position agree. The mark setters share applyMark(), which writes through the object and then
 * reports an update and, if the value differs, a state change. Logo calls serve either the list
 * itself, when it is passed as the object, or an object it holds. Derived lists supply the order
 * by calling insertOrdered() with their own comparison.
 */
#include "MediaList.h"

#include "AvContent.h"
#include "Logging.h"

#include <algorithm>

namespace {
const char* const kSource = "src/bridge/model/MediaList";

bool addressLess(MediaObject* a, MediaObject* b)
{
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // comparison does not guarantee.
    return std::less<MediaObject*>()(a, b);
}
} // namespace

MediaList::MediaList(QObject* parent) : MediaObject(parent), _mutex(new QRecursiveMutex) {}

MediaList::~MediaList()
{
    // The call is qualified because overrides in derived classes are already out of reach during
    // destruction. It has to run before the mutex is deleted, as it locks it repeatedly.
    if (getAvContent())
        MediaList::clearList();
    delete _mutex;
    _mutex = nullptr;
    disconnect();
}

void MediaList::lock()
{
    _mutex->lock();
    // Set after the mutex is taken and cleared before it is released, so the flag is written only
    // by the thread that holds the mutex.
    _locked = true;
}

void MediaList::unlock()
{
    _locked = false;
    _mutex->unlock();
}

// Tells only about lock() and unlock(); the short internal sections with a QMutexLocker do not
// show here. The update pass uses it to put off a list that someone is iterating.
bool MediaList::isLocked() { return _locked; }

void MediaList::clearList()
{
    // The size and the first object are read afresh in each round, since receivers of the signal
    // run without the lock and may change the list.
    while (getSize() > 0) {
        MediaObject* object = nullptr;
        {
            QMutexLocker locker(_mutex);
            if (_objects.isEmpty())
                break;
            object = _objects.first();
        }
        // Sent while the object is still alive and in the list, so that directly connected
        // receivers can drop their references to it.
        emit signal_objectIsToRemoved(this, object);
        {
            QMutexLocker locker(_mutex);
            _objects.removeOne(object);
            // By value: the engine item the id comes from may be gone already.
            for (auto entry = _index.begin(); entry != _index.end();) {
                if (entry.value() == object)
                    entry = _index.erase(entry);
                else
                    ++entry;
            }
        }
        // Deleted only after both containers have let go of it, so no lookup can return a dangling
        // pointer.
        delete object;
    }
    lock();
    _objects.clear();
    _index.clear();
    _currentObject = nullptr;
    unlock();
    emit signal_listUpdated(this);
}

void MediaList::forgetObjects()
{
    QMutexLocker locker(_mutex);
    _objects.clear();
    _index.clear();
    _currentObject = nullptr;
}

void MediaList::clearSelected()
{
    QMutexLocker locker(_mutex);
    // Clears the flags directly, without the signals that setSelected() on the list would emit.
    for (MediaObject* object : std::as_const(_objects))
        object->setSelected(false);
}

void MediaList::insertOrdered(MediaObject* object, const LessThan& lessThan, bool setParentList, bool markUpdated)
{
    {
        QMutexLocker locker(_mutex);
        // The key is the id at this moment. An object whose id changed later would no longer be
        // found under the new one.
        _index.insert(object->getId(), object);
        if (setParentList)
            object->setParent(static_cast<MediaObject*>(this));
        // The binary search needs the list to be sorted by this same comparison already, so one
        // list must not mix different comparisons. With a plain less-than, a new object goes in
        // front of its equals.
        auto place = std::lower_bound(_objects.begin(), _objects.end(), object, lessThan);
        _objects.insert(place, object);
        if (markUpdated)
            setContentUpdated(true);
    }
    emit signal_objectInserted(this, object);
}

void MediaList::insertObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "insertObject trying to insert NULL object");
        return;
    }
    // The base order is by address and has no meaning for display. Lists that are shown in an
    // order override this method, as FFServices does.
    insertOrdered(object, addressLess, true, true);
}

bool MediaList::removeObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "removeObject trying to remove NULL object");
        return false;
    }
    // Receivers are told before the lookup, while the object is still in the list and has its
    // parent.
    emit signal_objectIsToRemoved(this, object);
    const int id = object->getId();
    {
        QMutexLocker locker(_mutex);
        if (!_index.contains(id)) {
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "id%d didn't exist in this list!", id);
            return false;
        }
        _index.remove(id);
        _objects.removeOne(object);
        // Without a parent the object is no longer deleted along with this list; its lifetime is
        // now up to the caller.
        object->setParent(static_cast<MediaObject*>(nullptr));
        if (_currentObject == object)
            _currentObject = nullptr;
        setContentUpdated(true);
    }
    emit signal_listUpdated(this);
    return true;
}

MediaObject* MediaList::getObjectAt(int index)
{
    QMutexLocker locker(_mutex);
    if (index < 0 || index >= _objects.size())
        return nullptr;
    return _objects.at(index);
}

MediaObject* MediaList::at(int index) { return getObjectAt(index); }

int MediaList::indexOf(MediaObject* object)
{
    // The first test goes by id, the search below by pointer. A different object with a known id
    // therefore also gives -1.
    if (!object || !contains(object->getId()))
        return -1;
    QMutexLocker locker(_mutex);
    return _objects.indexOf(object);
}

MediaObject* MediaList::getObjectWithId(int id)
{
    QMutexLocker locker(_mutex);
    return _index.value(id, nullptr);
}

bool MediaList::contains(int id)
{
    QMutexLocker locker(_mutex);
    return _index.contains(id);
}

int MediaList::getSize()
{
    QMutexLocker locker(_mutex);
    return _objects.size();
}

int MediaList::count() { return getSize(); }

MediaObject* MediaList::getOwningMediaObject(AvContent* content)
{
    if (!content)
        return nullptr;
    QMutexLocker locker(_mutex);
    // Finds the wrapper of an engine item by the item's id alone, which works because wrappers are
    // indexed under that same id.
    return _index.value(content->getObjectId(), nullptr);
}

MediaObject* MediaList::getNextObject(MediaObject* object)
{
    if (!object)
        return nullptr;
    QMutexLocker locker(_mutex);
    const int position = _objects.indexOf(object);
    // The last object has no successor and an object not in the list has position -1; both give
    // null. With three objects, position 2 fails because 2 + 1 reaches the size.
    if (position < 0 || position + 1 >= _objects.size())
        return nullptr;
    return _objects.at(position + 1);
}

MediaObject* MediaList::getPreviousObject(MediaObject* object)
{
    if (!object)
        return nullptr;
    QMutexLocker locker(_mutex);
    const int position = _objects.indexOf(object);
    if (position <= 0)
        return nullptr;
    return _objects.at(position - 1);
}

void MediaList::setCurrentObject(MediaObject* object)
{
    // An object whose id is not in the list is ignored and the previous one stays current;
    // clearCurrentObject() is the way to have none.
    if (!object || !contains(object->getId()))
        return;
    _currentObject = object;
    emit signal_currentObjectChanged(this, object);
}

// The pointer is a QPointer, so it turns null by itself when the current object is deleted
// elsewhere.
MediaObject* MediaList::getCurrentObject() { return _currentObject.data(); }

void MediaList::clearCurrentObject()
{
    _currentObject = nullptr;
    // Emitted even when nothing was current before.
    emit signal_currentObjectChanged(this, nullptr);
}

bool MediaList::holds(MediaObject* object)
{
    QMutexLocker locker(_mutex);
    // Compares pointers, not ids, so the mark setters never touch a stranger that merely shares an
    // id.
    return _objects.contains(object);
}

void MediaList::applyMark(MediaObject* object, bool acceptSelf, const std::function<bool()>& read,
                          const std::function<void()>& write, bool notify)
{
    // Only setSelected() accepts the list itself as the object, which lets a list be selected like
    // one of its members.
    if (!(acceptSelf && object == this) && !holds(object))
        return;
    // Selecting an unselected object emits both signals; selecting it again emits only
    // signal_objectUpdated. The value is read back after the write, so what counts is what the
    // object really stored.
    const bool before = read();
    write();
    // Without notify the mark is written silently.
    if (!notify)
        return;
    emit signal_objectUpdated(this, object);
    if (read() != before)
        emit signal_objectStateChanged(this, object);
}

void MediaList::setFavorite(MediaObject* object, bool on, bool notify)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setFavorite obj is NULL");
        return;
    }
    // The lambdas call the object's one-argument setters, not this list's two-argument ones, so
    // the call does not come back here.
    applyMark(object, false, [object] { return object->isFavorite(); }, [object, on] { object->setFavorite(on); },
              notify);
}

void MediaList::setRecorded(MediaObject* object, bool on)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setRecorded obj is NULL");
        return;
    }
    applyMark(object, false, [object] { return object->isRecorded(); }, [object, on] { object->setRecorded(on); });
}

void MediaList::setRecommended(MediaObject* object, bool on)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setRecommended obj is NULL");
        return;
    }
    applyMark(object, false, [object] { return object->isRecommended(); },
              [object, on] { object->setRecommended(on); });
}

void MediaList::setOftenWatched(MediaObject* object, bool on)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setOftenWatched obj is NULL");
        return;
    }
    applyMark(object, false, [object] { return object->isOftenWatched(); },
              [object, on] { object->setOftenWatched(on); });
}

void MediaList::setReminded(MediaObject* object, bool on)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setReminded obj is NULL");
        return;
    }
    applyMark(object, false, [object] { return object->isReminded(); }, [object, on] { object->setReminded(on); });
}

void MediaList::setSelected(MediaObject* object, bool on)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setSelected obj is NULL");
        return;
    }
    applyMark(object, true, [object] { return object->isSelected(); }, [object, on] { object->setSelected(on); });
}

void MediaList::setRecommendationCount(MediaObject* object, int count)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setRecommendationCount obj is NULL");
        return;
    }
    // Follows the steps of applyMark() by hand, because that method compares booleans and this
    // value is a number.
    if (!holds(object))
        return;
    const int before = object->getRecommendationCount();
    object->setRecommendationCount(count);
    emit signal_objectUpdated(this, object);
    if (object->getRecommendationCount() != before)
        emit signal_objectStateChanged(this, object);
}

MediaObject* MediaList::getSelected()
{
    QMutexLocker locker(_mutex);
    for (MediaObject* object : std::as_const(_objects)) {
        // With several selected objects the first in list order wins.
        if (object->isSelected())
            return object;
    }
    return nullptr;
}

// Hands out the live list, not a copy. Callers must hold lock() while they walk it.
QList<MediaObject*>* MediaList::getList() { return &_objects; }

QPixmap MediaList::scaleLogo(const QPixmap& logo, int width, int height)
{
    if (logo.isNull())
        return logo;
    // A zero side means free. A 200x100 logo becomes 100x50 for width 100 and height 0, and also
    // for width 0 and height 50.
    if (width > 0 && height == 0)
        return logo.scaledToWidth(width, Qt::FastTransformation);
    if (width == 0 && height > 0)
        return logo.scaledToHeight(height, Qt::FastTransformation);
    // Both sides form a box that the logo fits into undistorted: 200x100 in a 100x100 box becomes
    // 100x50. With both sides zero the logo is returned unscaled.
    if (width > 0 && height > 0)
        return logo.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return logo;
}

QPixmap MediaList::getLogo(MediaObject* object, int width, int height)
{
    QPixmap logo;
    // The list's own logo is kept here, while a member is asked for its own. An object that is
    // null or not held yields a null pixmap, which scaleLogo() passes through.
    if (object == this)
        logo = _logo;
    else if (object && contains(object->getId()))
        logo = getObjectWithId(object->getId())->getLogo();
    return scaleLogo(logo, width, height);
}

QPixmap MediaList::getDefaultLogo(MediaObject* object, int width, int height)
{
    QPixmap logo;
    if (object == this)
        logo = _defaultLogo;
    else if (object && contains(object->getId()))
        logo = getObjectWithId(object->getId())->getDefaultLogo();
    return scaleLogo(logo, width, height);
}

void MediaList::setLogo(MediaObject* object, QPixmap logo)
{
    // The logo is stored in the object itself. When that object is a list, its one-argument setter
    // fills the field that getLogo() returns for the list itself.
    if (object && object != this && contains(object->getId()))
        object->setLogo(logo);
    else if (object == this)
        _logo = logo;
    emit signal_logoUpdated(this, object);
}

void MediaList::setDefaultLogo(MediaObject* object, QPixmap logo)
{
    // Same routing as setLogo(), but no signal is sent.
    if (object && object != this && contains(object->getId()))
        object->setDefaultLogo(logo);
    else if (object == this)
        _defaultLogo = logo;
}

void MediaList::setLogo(QPixmap logo) { _logo = logo; }
void MediaList::setDefaultLogo(QPixmap logo) { _defaultLogo = logo; }
QPixmap MediaList::getLogo() { return _logo; }
QPixmap MediaList::getDefaultLogo() { return _defaultLogo; }
