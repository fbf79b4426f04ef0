// What the middleware reports (the callback thread) and the provider: fetch,
// mount, activation and the sequences that make the plug-in active.
#include <algorithm>
#include <cstring>

#include "BatteryLevel.h"
#include "BroadcastPlayer.h"
#include "BroadcastPluginImpl.h"
#include "BroadcastProvider.h"
#include "BroadcastRecorder.h"
#include "CeRecommendationUpdater.h"
#include "ContentEngine.h"
#include "Service.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "velk_esg.h"

// Turns middleware events into plug-in state and listener notifications, and brings the plug-in up
// when a receiver appears. An event enters through the static callback, which drops it once
// closing has begun, and a switch on its id picks the handler. Start-up runs in a fixed order:
// fetch the provider records, mount the first provider, check that it has services, activate it,
// build the service list, start the recorder, then report the active state. When no channels are
// known it reports that and asks for a scan instead.
void BroadcastPluginImpl::_mw_event(velk_event_data* event, void*)
{
    // The object of this run: a plug-in made again after a close is another one.
    BroadcastPluginImpl* plugin = instance_;
    if (!event || !plugin || plugin->isClosing())
        return;
    plugin->onEvent(event);
}

void BroadcastPluginImpl::onEvent(velk_event_data* event)
{
    switch (event->id) {
    case VELK_EVENT_FRONTEND_FOUND:
        receiverReady();
        break;
    case VELK_EVENT_FRONTEND_LOST:
        ruda_debug_log_category(RUDA_DEBUG_WARNING, "BroadcastPlugin: the receiver is gone%s",
                                getState() == PLUGIN_DISCOVERING ? " during a scan" : "");
        // Set after the log line, which needs the old state to tell a loss during a scan from one
        // outside it.
        setState(PLUGIN_OFFLINE);
        if (_recorder)
            _recorder->receiverLost();
        break;
    case VELK_EVENT_STATISTICS: {
        const velk_event_statistics& statistics = event->u.statistics;
        unsigned char battery = statistics.battery_level;
        // A level of 0 counts as not reported, so the level from BatteryLevel is sent instead; 57
        // from the middleware goes out as 57.
        if (battery == 0)
            battery = static_cast<unsigned char>(BatteryLevel().getLevel());
        sendNotifyStatistics(this, statistics.frequency, statistics.bandwidth, statistics.locked != 0,
                             statistics.quality, battery);
        break;
    }
    case VELK_EVENT_DISCOVER_PROGRESS:
        scanProgress(event);
        break;
    case VELK_EVENT_DISCOVER_FINISHED:
        scanFinished(event);
        break;
    case VELK_EVENT_SERVICES_CHANGED:
        // During a scan the change is dropped here and the list stays as it is.
        if (getState() != PLUGIN_DISCOVERING)
            updateServiceList();
        break;
    case VELK_EVENT_PROGRAMS_CHANGED:
        if (getState() == PLUGIN_ACTIVE)
            updateProgramList();
        break;
    // The plug-in's listeners hear every player event, the player's own
    // listener those of its player.
    case VELK_EVENT_PLAYER_STARTED:
    case VELK_EVENT_PLAYER_STOPPED:
    case VELK_EVENT_PLAYER_SESSION_STOPPED:
    case VELK_EVENT_PLAYER_ERROR: {
        // Two flags cover four events: started gives true/false, error gives false/true, and both
        // kinds of stop give false/false.
        bool started = event->id == VELK_EVENT_PLAYER_STARTED;
        bool error = event->id == VELK_EVENT_PLAYER_ERROR;
        notifyPlayer(this, started, error);
        // Every player event names its player in the same place.
        BroadcastPlayer::sendNotifyPlayer(static_cast<velk_player*>(velk_event_player_get(event)), this, started,
                                          error);
        break;
    }
    default:
        break;
    }
}

// True means at least one provider is now listed. On failure or an empty answer the previous list
// is left untouched.
bool BroadcastPluginImpl::fetchProviders()
{
    velk_provider* records = nullptr;
    int count = 0;
    if (velk_providers_get(_handle, &records, &count) != VELK_OK || count == 0) {
        ruda_mem_free(records);
        return false;
    }
    CeMutexLocker lock(&_providerLock);
    // Replaced providers are moved aside, not deleted, so a pointer handed out earlier by
    // firstProvider stays valid until close.
    _retiredProviders.insert(_retiredProviders.end(), _providers.begin(), _providers.end());
    _providers.clear();
    for (int i = 0; i < count; ++i)
        _providers.push_back(new BroadcastProvider(records[i]));
    // The array goes once each record has been handed to its provider, so a provider must not keep
    // a pointer into it.
    ruda_mem_free(records);
    return true;
}

BroadcastProvider* BroadcastPluginImpl::firstProvider()
{
    CeMutexLocker lock(&_providerLock);
    return _providers.empty() ? nullptr : _providers.front();
}

bool BroadcastPluginImpl::init_provider()
{
    if (!fetchProviders())
        return false;
    BroadcastProvider* provider = firstProvider();
    // Mounts without activating and without changing the plug-in's state; both are left to the
    // caller.
    return provider && provider->mount();
}

bool BroadcastPluginImpl::providerActivate(BroadcastProvider* provider)
{
    if (!provider || !provider->activate())
        return false;
    // Programme refreshes are enabled only after the activation succeeded; a failure leaves the
    // updater's setting as it was.
    _programUpdater->setEnabled(true);
    return true;
}

void BroadcastPluginImpl::initializeRecorder()
{
    BroadcastProvider* provider = firstProvider();
    if (!_recorder || !provider)
        return;
    _recorder->activate(_handle, provider->getProviderData());
    // Favourites may have been set before the recorder was activated, so they are handed over
    // again here.
    if (_favorites)
        _recorder->updateFavoritePlaylist(_favorites);
}

void BroadcastPluginImpl::receiverReady()
{
    _receiverReady = true;
    if (!fetchProviders()) {
        ruda_debug_log_category(RUDA_DEBUG_INFO, "BroadcastPlugin: the receiver is ready and no channels are known");
        setState(PLUGIN_ACTIVE_NO_DB);
        requestDiscover("RECEIVER_READY", true);
        return;
    }
    // Not null here, since fetchProviders returns true only with at least one provider.
    BroadcastProvider* provider = firstProvider();
    if (!provider->mount()) {
        ruda_debug_log("BroadcastPlugin: the provider could not be mounted");
        setState(PLUGIN_FAILED);
    }
    velk_esg_object* services = nullptr;
    int count = 0;
    // The list is fetched just to learn whether any service exists, and is freed on both paths. An
    // error or a count of 0 leads to unmounting and a scan request.
    if (velk_services_get(provider->getProviderData(), &services, &count) != VELK_OK || count <= 0) {
        ruda_mem_free(services);
        if (!provider->unmount())
            setState(PLUGIN_FAILED);
        setState(PLUGIN_ACTIVE_NO_DB);
        requestDiscover("RECEIVER_READY", true);
        return;
    }
    ruda_mem_free(services);
    if (!providerActivate(provider)) {
        ruda_debug_log("BroadcastPlugin: the provider could not be activated");
        setState(PLUGIN_FAILED);
        return;
    }
    {
        CeMutexLocker lock(&_listLock);
        // Marks the cached list as stale so that the getServices call below does not rely on it;
        // the block releases the lock before that call.
        _serviceListValid = false;
    }
    getServices();
    initializeRecorder();
    // Comes after the services and the recorder are set up, and before the programme refresh is
    // requested.
    setState(PLUGIN_ACTIVE);
    updateProgramList();
    activationTail(false);
}

void BroadcastPluginImpl::activationTail(bool afterScan)
{
    for (Service* service : getServices()) {
        std::vector<Program*> programs = service->getPrograms(false);
        notifyProgramUpdate(this, service, &programs);
    }
    ContentEngine::getInstance()->updateReminders(this);
    // Start runs in either case; the recommendations are refreshed only when it succeeded and a
    // scan has just ended.
    if (_recommendationUpdater->Start() && afterScan)
        _recommendationUpdater->updateContentRecommendations({}, nullptr);
}
