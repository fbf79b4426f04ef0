/*
 * Wraps one engine item for the media lists and fetches its picture. downloadLogo() starts a load,
 * the engine reports back on its own thread, and a queued call in this object's thread hands the
 * pixmap to the parent MediaList. _pendingResource ties these steps together: it is set before the
 * load, cleared by the queued call and cancelled by the destructor if still set.
 */
#include "ClipObject.h"

#include "Clip.h"
#include "Logging.h"
#include "MediaList.h"
#include "Resource.h"

#include <QMetaObject>
#include <QThread>

namespace {
const char* const kSource = "src/bridge/model/ClipObject";
const int kCachePolicyPersistent = 2;
} // namespace

ClipObject::ClipObject(QObject* parent) : MediaObject(parent) {}

ClipObject::~ClipObject()
{
    if (_pendingResource)
        _pendingResource->cancel(this);
}

bool ClipObject::init(AvContent* content, int pluginId)
{
    // Null detaches the engine item, as releaseLater() needs, so false does not always mean an
    // error here.
    if (!content) {
        MediaObject::init(nullptr, pluginId);
        return false;
    }
    const AvContent::AvType type = content->getAvType();
    if (type != AvContent::AV_TYPE_CLIP && type != AvContent::AV_TYPE_RECORDING &&
        type != AvContent::AV_TYPE_SCHEDULING) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "ERROR: the clip initialization type isn't clip, recording or scheduling. The type is :%d",
                       static_cast<int>(type));
        return false;
    }
    MediaObject::init(content, pluginId);
    // An accepted item that is not a Clip leaves uploader, view count and rating as they were.
    if (auto* clip = dynamic_cast<Clip*>(content)) {
        const std::string uploader = clip->getUploader();
        if (!uploader.empty())
            _uploader = QString::fromUtf8(uploader.c_str());
        _viewCount = clip->getViewCount();
        _rating = clip->getRating();
    }
    return true;
}

void ClipObject::downloadLogo()
{
    auto* clip = dynamic_cast<Clip*>(getAvContent());
    if (!clip)
        return;
    Resource* resource = nullptr;
    // Picture 1 is preferred; 0 is used only when there is no 1.
    if (clip->hasResource(1))
        resource = clip->getResource(1);
    else if (clip->hasResource(0))
        resource = clip->getResource(0);
    if (!resource)
        return;
    if (!resource->isLoaded()) {
        // One request is tracked at a time, so a different pending one is withdrawn before its
        // pointer is overwritten.
        if (_pendingResource && _pendingResource != resource)
            _pendingResource->cancel(this);
        _pendingResource = resource;
        resource->load(clip->getObjectId(), this, kCachePolicyPersistent, clip->getTitle());
        return;
    }
    showLogoFile(QString::fromStdString(resource->getPath()));
}

void ClipObject::notifyResourceLoaded(int, Resource* resource, bool)
{
    if (!resource)
        return;
    // Copied now, so that the queued call does not need the resource itself.
    const QString path = QString::fromStdString(resource->getPath());
    // Pixmaps are made in the GUI thread only; the posted call is dropped
    // when this object is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            _pendingResource = nullptr;
            showLogoFile(path);
        },
        Qt::QueuedConnection);
}

void ClipObject::showLogoFile(const QString& path)
{
    auto* list = qobject_cast<MediaList*>(getParent());
    if (!list || path.isEmpty())
        return;
    list->setLogo(this, QPixmap(path));
}

void ClipObject::setLogo(QPixmap logo) { _logo = logo; }
void ClipObject::setDefaultLogo(QPixmap logo) { _defaultLogo = logo; }
QPixmap ClipObject::getLogo() { return _logo; }
QPixmap ClipObject::getDefaultLogo() { return _defaultLogo; }

// In the object's own thread the engine item is dropped before this returns; from another thread
// both steps are queued and the item may still be attached afterwards.
void ClipObject::releaseLater()
{
    if (QThread::currentThread() == thread()) {
        init(nullptr, -1);
        deleteLater();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            init(nullptr, -1);
            deleteLater();
        },
        Qt::QueuedConnection);
}

bool ClipObject::lessThanAsc(MediaObject* a, MediaObject* b)
{
    return a->getStartDateTime() < b->getStartDateTime();
}

// Swaps the operands instead of negating lessThanAsc(), so equal start times compare false both
// ways, as a sort requires.
bool ClipObject::lessThanDesc(MediaObject* a, MediaObject* b)
{
    return b->getStartDateTime() < a->getStartDateTime();
}
