/*
 * Turns the engine's service lists into a sorted list of channel objects and keeps each channel's
 * current programme up to date. updateContent() stores one plug-in's list and starts the updates
 * of the base group; each pass then calls updateList(), which creates an object for every service
 * id not yet held. The pass next refreshes the programmes of the marked services, and each refresh
 * that changed something comes back through signal_containedListUpdated to move the current
 * programme. A single-shot timer covers the time between passes and is armed again after each of
 * these steps. Logos are filled in by signal once a service is in the list.
 */
#include "FFServices.h"

#include <algorithm>

#include "FFProgram.h"
#include "FFService.h"
#include "Logging.h"
#include "Program.h"
#include "Service.h"
#include "SvgTool.h"

namespace {
const char* const kSource = "src/bridge/model/FFServices";
}

FFServices::FFServices(QObject* parent) : MediaListGroup(parent)
{
    setTitle(QStringLiteral("FFServices"));
    connect(this, &FFServices::signal_setLogo, this, &FFServices::slot_setLogo);
    connect(this, &FFServices::signal_setDefaultLogos, this, &FFServices::slot_setDefaultLogos);
    // Each wait has its own length, so armOnAirTimer() starts the timer anew instead of letting it
    // repeat.
    _onAirTimer.setSingleShot(true);
    // A channel's new programmes may hold the one on now.
    connect(this, &MediaListGroup::signal_containedListUpdated, this, [this](MediaListGroup*, MediaList* list) {
        if (auto* service = qobject_cast<FFService*>(list)) {
            service->updateCurrentProgram();
            armOnAirTimer();
        }
    });
    // Only while the updates run: once stopped, the engine's services may be gone.
    connect(&_onAirTimer, &QTimer::timeout, this, [this] {
        if (isUpdateTaskRunning())
            updateCurrentPrograms();
    });
}

FFServices::~FFServices()
{
    // The updates stop before the stored vectors go, because updateList() reads them.
    waitForUpdaterStop();
    qDeleteAll(servicesHash);
}

int FFServices::getType() const { return OBJECT_TYPE_SERVICE_GROUP; }

int FFServices::updateContent(std::vector<Service*> services, std::vector<Service*>*, int pluginIndex)
{
    // The vector belongs to this group, but the services it points to do not. Deleting the null
    // that value() gives for a new plug-in does nothing.
    delete servicesHash.value(pluginIndex, nullptr);
    servicesHash.insert(pluginIndex, new std::vector<Service*>(std::move(services)));
    // Emitted before the updates start: the first pass creates services, and slot_setLogo() falls
    // back on these placeholders.
    if (!_defaultLogosLoaded)
        emit signal_setDefaultLogos();
    // Runs a pass at once only when the updates were stopped. While they run, the new list waits
    // for the next pass.
    startListUpdates();
    return 0;
}

bool FFServices::updateList()
{
    bool created = false;
    for (auto entry = servicesHash.constBegin(); entry != servicesHash.constEnd(); ++entry) {
        // Every service is looked up, not just a count compared: a list of
        // the same size can hold other services.
        for (Service* service : *entry.value()) {
            // The index is keyed by getId(), so this test relies on an object's id being equal to
            // its service's getObjectId(). An id that two plug-ins share gets one object, from
            // whichever list is visited first.
            if (!service || contains(service->getObjectId()))
                continue;
            // A service whose init() fails is not inserted, so the next pass tries it again.
            if (createService(service, entry.key()))
                created = true;
        }
    }
    // Done even when nothing was created, since the programmes on air change without any change of
    // the services.
    updateCurrentPrograms();
    return created;
}

FFService* FFServices::createService(Service* service, int pluginIndex)
{
    auto* object = new FFService(this);
    if (!object->init(service, pluginIndex)) {
        delete object;
        return nullptr;
    }
    // The mark makes the pass that created the service also read its programmes, as
    // slot_updateTask() visits the marked lists after updateList().
    object->setContentUpdated(true);
    connect(object, &MediaList::signal_objectStateChanged, this, &FFServices::slot_programStateChanged);
    // Has to come before signal_setLogo, because slot_setLogo() ignores a service that is not in
    // the list.
    insertObject(object);
    emit signal_setLogo(object);
    return object;
}

void FFServices::insertObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "insertObject trying to insert NULL object");
        return;
    }
    // After the services of the same number: those keep the plug-in's order
    // (the full-segment service before its one-segment copy).
    insertOrdered(
        object, [](MediaObject* placed, MediaObject* inserted) { return !FFService::lessThan(inserted, placed); },
        false, false);
}

FFService* FFServices::getCurrentService()
{
    return qobject_cast<FFService*>(getCurrentObject());
}

void FFServices::setCurrentService(AvContent* content)
{
    // Content of another type leaves the current service as it is, while a service unknown to the
    // list clears it below.
    if (!content || content->getAvType() != AvContent::AV_TYPE_SERVICE)
        return;
    if (MediaObject* object = getOwningMediaObject(content))
        setCurrentObject(object);
    else
        clearCurrentObject();
}

FFService* FFServices::getService(int index)
{
    QMutexLocker locker(_mutex);
    if (index < 0 || index >= _objects.size() || _objects.at(index)->getType() != OBJECT_TYPE_SERVICE)
        return nullptr;
    return qobject_cast<FFService*>(_objects.at(index));
}

int FFServices::getIndexOfService(FFService* service)
{
    QMutexLocker locker(_mutex);
    return _objects.indexOf(service);
}

int FFServices::getSelectedCount()
{
    int selected = 0;
    for (int i = 0; i < getSize(); ++i) {
        FFService* service = getService(i);
        if (service && service->isSelected())
            ++selected;
    }
    return selected;
}

void FFServices::clearSelected()
{
    for (int i = 0; i < getSize(); ++i) {
        // Passing the service as its own object makes it emit the update signals itself. The marks
        // of its programmes stay; clearSelectedPrograms() handles those.
        if (FFService* service = getService(i))
            service->setSelected(service, false);
    }
}

void FFServices::clearSelectedPrograms()
{
    QMutexLocker locker(_mutex);
    for (MediaObject* object : std::as_const(_objects)) {
        if (auto* service = qobject_cast<FFService*>(object))
            service->clearSelectedPrograms();
    }
}

void FFServices::updateCurrentPrograms()
{
    {
        // The lock ends with this block; armOnAirTimer() takes it again for its own walk.
        QMutexLocker locker(_mutex);
        for (MediaObject* object : std::as_const(_objects)) {
            if (object->getType() != OBJECT_TYPE_SERVICE)
                continue;
            if (auto* service = qobject_cast<FFService*>(object))
                service->updateCurrentProgram();
        }
    }
    armOnAirTimer();
}

// A programme on air counts until the second after its end; the update pass
// runs far less often than programmes end.
void FFServices::armOnAirTimer()
{
    const QDateTime now = MediaObject::currentDateTime();
    // Stays -1 when no service has a current programme with a valid end that is still ahead.
    qint64 soonest = -1;
    {
        QMutexLocker locker(_mutex);
        for (MediaObject* object : std::as_const(_objects)) {
            auto* service = qobject_cast<FFService*>(object);
            // The qualified call reads the stored current object directly and bypasses the
            // override in FFService.
            MediaObject* onAir = service ? service->MediaList::getCurrentObject() : nullptr;
            if (!onAir)
                continue;
            const QDateTime end = onAir->getEndDateTime();
            // An end already past would give a negative wait. An end equal to now is kept and
            // leads to a wait of one second.
            if (!end.isValid() || end < now)
                continue;
            const qint64 left = now.secsTo(end);
            if (soonest < 0 || left < soonest)
                soonest = left;
        }
    }
    if (soonest < 0) {
        _onAirTimer.stop();
        return;
    }
    // A long wait is split: the clock may be set meanwhile.
    _onAirTimer.start(int(std::min<qint64>(soonest + 1, 3600) * 1000));
}

QList<FFProgram*> FFServices::getFFPrograms(std::vector<Program*> programs)
{
    QList<FFProgram*> found;
    for (Program* program : programs) {
        // Programmes without a service, of an unknown service or not loaded in it are left out, so
        // the result can be shorter than the input. The order of the input is kept.
        if (!program || !program->getService())
            continue;
        auto* service = qobject_cast<FFService*>(getOwningMediaObject(program->getService()));
        if (!service)
            continue;
        if (FFProgram* object = service->getProgramWithId(program->getObjectId()))
            found.append(object);
    }
    return found;
}

QPixmap FFServices::getDefaultLogo(MediaObject* object, int width, int height)
{
    // The group itself, objects it does not hold and objects without engine content use the stored
    // placeholder. A held service gets the shared picture for its stream type, whatever was stored
    // in it.
    if (!object || object == this || !contains(object->getId()) || !object->getAvContent())
        return MediaList::getDefaultLogo(object, width, height);
    switch (object->getAvContent()->getStreamType()) {
    case AvContent::STREAM_TYPE_VIDEO:
        return scaleLogo(_defaultVideoLogo, width, height);
    case AvContent::STREAM_TYPE_AUDIO:
        return scaleLogo(_defaultAudioLogo, width, height);
    default:
        return QPixmap();
    }
}

void FFServices::slot_setDefaultLogos()
{
    // Several updateContent() calls may emit the signal before the pictures are loaded, so a
    // repeat has no effect.
    if (_defaultLogosLoaded)
        return;
    SvgTool* tool = SvgTool::getInstance();
    _defaultVideoLogo = tool->getDefaultChannelIconForStreamType(AvContent::STREAM_TYPE_VIDEO, 0, 0);
    _defaultAudioLogo = tool->getDefaultChannelIconForStreamType(AvContent::STREAM_TYPE_AUDIO, 0, 0);
    _defaultLogosLoaded = true;
}

void FFServices::slot_setLogo(FFService* service)
{
    if (!service) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_setLogo() - invalid service");
        return;
    }
    if (!contains(service->getId()))
        return;
    // Zero sizes ask for the unscaled logo; one that is already set is kept.
    if (!service->getLogo(service, 0, 0).isNull())
        return;
    const QPixmap logo = service->loadLogo(service, 0, 0);
    if (!logo.isNull()) {
        // Reaches the service's own logo and emits signal_logoUpdated, whereas setting a
        // placeholder below emits nothing.
        setLogo(service, logo);
        return;
    }
    switch (service->getAvContent()->getStreamType()) {
    case AvContent::STREAM_TYPE_VIDEO:
        setDefaultLogo(service, _defaultVideoLogo);
        break;
    case AvContent::STREAM_TYPE_AUDIO:
        setDefaultLogo(service, _defaultAudioLogo);
        break;
    default:
        break;
    }
}

void FFServices::slot_programStateChanged(MediaList* list, MediaObject* object)
{
    // When the service itself changed, for example through clearSelected(), the object is no
    // programme and receivers get a null program.
    emit signal_programStateChanged(qobject_cast<FFService*>(list), dynamic_cast<FFProgram*>(object));
}
