/*
 * Keeps a list of clip objects in step with one engine playlist. An engine change reaches
 * updateClips through the listener; it drops clips that have gone, where the role asks for it,
 * then posts slot_updateClips, which makes objects for clips still lacking and places them by
 * role. Insertion works in steps: createClip makes or refuses the object, the list changes under
 * the list mutex, and the insertion signals follow once that mutex is free. init must succeed
 * first, since without an engine playlist the refresh, fill and fetch do nothing.
 */
#include "PlaylistObject.h"

#include "Clip.h"
#include "ClipObject.h"
#include "Logging.h"
#include "Playlist.h"
#include "PlaylistObjectListener.h"
#include "Recording.h"
#include "Scheduling.h"
#include "SvgTool.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {
const char* const kSource = "src/bridge/model/PlaylistObject";

// The names the recorder gives its playlists, so that the translation tools
// find them.
[[maybe_unused]] const char* const kRecorderPlaylistNames[] = {
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.all"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.today"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.tomorrow"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.older"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.weeks.this"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.weeks.one"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.weeks.two"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.weeks.three"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.weeks.four"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.weeks.five"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.january"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.february"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.march"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.april"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.may"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.june"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.july"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.august"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.september"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.october"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.november"),
    QT_TRANSLATE_NOOP("PlaylistObject", "recordings.playlist.month.december"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.all"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.monday"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.tuesday"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.wednesday"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.thursday"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.friday"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.saturday"),
    QT_TRANSLATE_NOOP("PlaylistObject", "schedulings.playlist.sunday"),
};

// Depends on the enum's numeric order: values 4 to 7 (favorites, playlist order, both sorted
// roles) make updateClips drop clips the engine no longer has, while ROLE_LAST_SEARCH, 3, does
// not. A new role must be numbered with this range in mind.
bool prunes(PlaylistObject::PlaylistRole role)
{
    return role >= PlaylistObject::ROLE_FAVORITES && role <= PlaylistObject::ROLE_SORTED_DESCENDING;
}
} // namespace

PlaylistObject::PlaylistObject() : MediaList(nullptr), _listener(new PlaylistObjectListener(this))
{
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

// The order matters: after removeListener, detach waits for a refresh running on an engine thread,
// and only then is the listener deleted. The update mutex must not be held during that wait,
// because the refresh takes it in updateClips; clearList, which locks it too, therefore comes
// last.
PlaylistObject::~PlaylistObject()
{
    if (_playlist)
        _playlist->removeListener(_listener);
    _listener->detach();
    delete _listener;
    disconnect(this, &PlaylistObject::signal_updateLogo, this, &PlaylistObject::slot_updateLogo);
    disconnect(this, &PlaylistObject::signal_updateClips, this, &PlaylistObject::slot_updateClips);
    PlaylistObject::clearList();
}

bool PlaylistObject::init(AvContent* content, int pluginId)
{
    if (!content || content->getAvType() != AvContent::AV_TYPE_PLAYLIST) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "init : wrong content Type Given! ");
        return false;
    }
    MediaObject::init(content, pluginId);
    _playlist = static_cast<Playlist*>(content);
    _playlist->addListener(_listener, "");
    // Both connections are queued. updateClips emits signal_updateClips with the update mutex
    // held, and slot_updateClips locks the same non-recursive mutex, so a direct call would
    // deadlock.
    connect(this, &PlaylistObject::signal_updateLogo, this, &PlaylistObject::slot_updateLogo, Qt::QueuedConnection);
    connect(this, &PlaylistObject::signal_updateClips, this, &PlaylistObject::slot_updateClips,
            Qt::QueuedConnection);
    return true;
}

QString PlaylistObject::getTitle()
{
    const QString title = MediaObject::getTitle();
    // Sorted lists may carry a translation key as title, such as recordings.playlist.today.
    // translate returns its source text if no translation is found, so an ordinary title passes
    // through unchanged.
    if ((role == ROLE_SORTED_ASCENDING || role == ROLE_SORTED_DESCENDING) && !title.isEmpty())
        return QCoreApplication::translate("PlaylistObject", title.toUtf8().constData());
    return title;
}

bool PlaylistObject::isPlayable() { return getSize() > 0; }

int PlaylistObject::getOrderNumber() const
{
    return _playlist ? _playlist->getChannelNumber() : 0;
}

bool PlaylistObject::updateList()
{
    if (prunes(role))
        setContentUpdated(false);
    return false;
}

// Playlists sort by order number, so 3 comes before 7 and equal numbers count as equivalent. Other
// pairs fall back to the address; std::less orders unrelated pointers, which the plain operator
// does not guarantee.
bool PlaylistObject::lessThan(MediaObject* a, MediaObject* b)
{
    if (a->getType() == OBJECT_TYPE_PLAYLIST && b->getType() == OBJECT_TYPE_PLAYLIST) {
        auto* first = qobject_cast<MediaList*>(a);
        auto* second = qobject_cast<MediaList*>(b);
        if (first && second)
            return first->getOrderNumber() < second->getOrderNumber();
    }
    return std::less<MediaObject*>()(a, b);
}

// Returns null for a null or empty clip, for one whose ID is already listed and when init fails,
// so callers must test the result. The object is not in the list yet; the caller inserts it.
ClipObject* PlaylistObject::createClip(Clip* clip)
{
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "createClip() - invalid clip");
        return nullptr;
    }
    if (contains(clip->getObjectId()) || clip->isEmptyClip())
        return nullptr;
    auto* object = new ClipObject(nullptr);
    if (QCoreApplication::instance() && object->thread() != QCoreApplication::instance()->thread())
        object->moveToThread(QCoreApplication::instance()->thread());
    if (!object->init(clip, getPluginId())) {
        delete object;
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "Evil badness! Could not initialize clipObject with given clip / avContent!");
        return nullptr;
    }
    object->setParent(static_cast<MediaObject*>(this));
    return object;
}

void PlaylistObject::placeAt(ClipObject* clip, int index)
{
    _index.insert(clip->getId(), clip);
    // With 3 entries, -1 and 7 both become 3, the append position; 3 itself is already valid.
    if (index < 0 || index > _objects.size())
        index = _objects.size();
    _objects.insert(index, clip);
    setContentUpdated(true);
}

void PlaylistObject::createAndInsertSorted(Clip* clip, bool ascending)
{
    ClipObject* object = createClip(clip);
    if (!object)
        return;
    auto lessThan = ascending ? &ClipObject::lessThanAsc : &ClipObject::lessThanDesc;
    {
        QMutexLocker locker(_mutex);
        // lower_bound needs a list that is in order. The sort afterwards also covers entries that
        // insertObject appended without regard to order.
        auto place = std::lower_bound(_objects.begin(), _objects.end(), static_cast<MediaObject*>(object), lessThan);
        placeAt(object, static_cast<int>(place - _objects.begin()));
        std::sort(_objects.begin(), _objects.end(), lessThan);
    }
    emit signal_updateLogo(object);
    emit signal_objectInserted(this, object);
}

void PlaylistObject::createAndInsertAt(Clip* clip, int index)
{
    ClipObject* object = createClip(clip);
    if (!object)
        return;
    {
        QMutexLocker locker(_mutex);
        placeAt(object, index);
    }
    emit signal_updateLogo(object);
    emit signal_objectInserted(this, object);
}

void PlaylistObject::createClipAndInsertFirst(Clip* clip)
{
    createAndInsertAt(clip, 0);
}

// Appends whatever the role, and makes no duplicate test: the caller has to, as createClip does by
// ID. The list becomes the object's parent.
void PlaylistObject::insertObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "insertObject trying to insert NULL object");
        return;
    }
    {
        QMutexLocker locker(_mutex);
        _index.insert(object->getId(), object);
        object->setParent(static_cast<MediaObject*>(this));
        _objects.append(object);
        setContentUpdated(true);
    }
    emit signal_objectInserted(this, object);
}

// Holds the update mutex to the end, so a receiver called directly from the signals raised here
// must not call updateClips or clearList, which lock it again.
bool PlaylistObject::slot_updateClips()
{
    QMutexLocker updateLocker(&_updateMutex);
    if (!_playlist)
        return false;
    bool added = false;
    for (Clip* clip : _playlist->getClips2(0, _playlist->getSize())) {
        if (!clip || contains(clip->getObjectId()))
            continue;
        switch (role) {
        case ROLE_SORTED_DESCENDING:
            createAndInsertSorted(clip, false);
            break;
        case ROLE_SORTED_ASCENDING:
            createAndInsertSorted(clip, true);
            break;
        case ROLE_PLAYLIST_ORDER:
            // The loop follows the order of getClips2, so a gap is filled in place: with A, C
            // listed and A, B, C in the engine, B has index 1 and lands between them.
            createAndInsertAt(clip, _playlist->indexOf(clip));
            break;
        default:
            if (ClipObject* object = createClip(clip)) {
                insertObject(object);
                emit signal_updateLogo(object);
            }
            break;
        }
        added = true;
    }
    emit signal_listUpdated(this);
    setContentUpdated(false);
    return added;
}

void PlaylistObject::dropObjects(const QList<MediaObject*>& objects)
{
    for (MediaObject* object : objects) {
        if (!removeObject(object))
            continue;
        if (auto* clip = dynamic_cast<ClipObject*>(object))
            clip->releaseLater();
        else
            object->deleteLater();
    }
}

bool PlaylistObject::updateClips()
{
    QMutexLocker updateLocker(&_updateMutex);
    if (!_playlist)
        return false;
    const std::vector<Clip*> clips = _playlist->getClips2(0, _playlist->getSize());
    // With IDs 1, 2, 3 listed and 2, 3, 4 in the engine, 1 is dropped here and 4 is added later by
    // slot_updateClips.
    if (prunes(role)) {
        QSet<int> engineIds;
        for (Clip* clip : clips) {
            if (clip)
                engineIds.insert(clip->getObjectId());
        }
        QList<MediaObject*> gone;
        {
            // Collected first and dropped after the mutex is released, because removing objects
            // inside the loop would change the list being iterated.
            QMutexLocker locker(_mutex);
            for (MediaObject* object : std::as_const(_objects)) {
                if (!engineIds.contains(object->getId()))
                    gone.append(object);
            }
        }
        dropObjects(gone);
    }
    // New content replaces the list: its objects are dropped whatever the role, and the posted
    // fill builds it afresh.
    if (_playlist->hasNew()) {
        _playlist->releaseClips();
        QList<MediaObject*> all;
        {
            QMutexLocker locker(_mutex);
            all = _objects;
        }
        dropObjects(all);
    }
    emit signal_updateClips();
    return true;
}

void PlaylistObject::fetchClips()
{
    if (!_playlist)
        return;
    // With the default limit of 50, a list of 50 still asks for more and one of 51 does not. A
    // pending fetch also blocks further requests until the flag is cleared through
    // setFetchPending.
    if (getSize() > fetchLimit || _fetchPending) {
        setContentUpdated(false);
        return;
    }
    if (_playlist->hasMore()) {
        _playlist->loadMore();
        _fetchPending = true;
    } else {
        _fetchPending = _playlist->checkNew();
    }
}

void PlaylistObject::clearList()
{
    QMutexLocker updateLocker(&_updateMutex);
    lock();
    if (_playlist)
        _playlist->releaseClips();
    MediaList::clearList();
    unlock();
}

void PlaylistObject::setFavorite(MediaObject* object, bool on, bool flag)
{
    if (!object || !holds(object))
        return;
    const bool before = object->isFavorite();
    MediaList::setFavorite(object, on, true);
    if (flag)
        return;
    emit signal_objectUpdated(this, object);
    // A state change is reported only if the value really changed: setting a favorite again raises
    // just signal_objectUpdated.
    if (object->isFavorite() != before && role != ROLE_FAVORITES)
        emit signal_objectStateChanged(this, object);
}

void PlaylistObject::slot_updateLogo(ClipObject* clip)
{
    // The clip may have been cleared out of the list since the request was queued.
    if (!clip || !holds(clip))
        return;
    // dynamic_cast of null yields null, so a clip without content leaves by the last branch, like
    // content that is neither a scheduling nor a recording.
    AvContent* content = clip->getAvContent();
    std::string serviceName;
    if (auto* scheduling = dynamic_cast<Scheduling*>(content))
        serviceName = scheduling->getTargetServiceName();
    else if (auto* recording = dynamic_cast<Recording*>(content))
        serviceName = recording->getTargetServiceName();
    else
        return;
    setLogo(clip, SvgTool::getInstance()->getChannelIcon(serviceName, 0, 0));
}
