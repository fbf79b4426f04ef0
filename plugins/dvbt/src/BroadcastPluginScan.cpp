// Channel scans by location: "scan_conf.txt", the location files, the scan
// requests and the scan events.
#include <algorithm>
#include <cstring>

#include "BroadcastDataDirectory.h"
#include "BroadcastPluginImpl.h"
#include "BroadcastRecorder.h"
#include "BroadcastProvider.h"
#include "CeRecommendationUpdater.h"
#include "ContentEngine.h"
#include "Service.h"
#include "Option.h"
#include "ProgramChangedNotifier.h"
#include "ScanConfigurationParser.h"
#include "StringUtils.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_mem.h"

namespace {

const char* const kReceiverReady = "RECEIVER_READY";
const char* const kFullScanFile = "fullscan.txt";

// The first bytes of a file, as far as the configuration formats read.
bool readHead(const std::string& path, std::string* text)
{
    ruda_file_t file{};
    if (ruda_file_open(&file, path.c_str(), "r") != RUDA_OK)
        return false;
    // One byte more than is read tells whether the last line was cut.
    std::string buffer(ScanConfigurationParser::kReadLimit + 1, '\0');
    size_t length = 0;
    int result = ruda_file_read(&file, buffer.data(), buffer.size(), &length);
    ruda_file_close(&file);
    if (result != RUDA_OK && result != RUDA_ERROR_END)
        return false;
    buffer.resize(result == RUDA_OK ? length : 0);
    *text = buffer;
    return true;
}

}

void BroadcastPluginImpl::tokenize(std::string text, std::vector<std::string>* out, std::string delimiters)
{
    ::tokenize(std::move(text), out, std::move(delimiters));
}

bool BroadcastPluginImpl::loadEsgLanguages(std::string path)
{
    _esgLanguages.clear();
    std::string text;
    if (!readHead(path, &text)) {
        ruda_debug_log_category(RUDA_DEBUG_WARNING,
                                "BroadcastPlugin: no %s; the guide languages are the built-in ones", path.c_str());
        return false;
    }
    _esgLanguages = ScanConfigurationParser::parseLanguages(text);
    if (_esgLanguages.empty())
        ruda_debug_log("BroadcastPlugin: %s names no language (\"lang:<code>\" lines)", path.c_str());
    return !_esgLanguages.empty();
}

std::vector<std::string> BroadcastPluginImpl::loadLocationFileNames()
{
    std::string directory =
        broadcastDataDirectory(ContentEngine::getInstance()->getProperty("system.library_directory")) + "/locations/";
    std::vector<std::string> names;
    bool fullScan = false;
    ruda_file_directory_entry_t entry{};
    while (ruda_file_directory_read(directory.c_str(), &entry) == RUDA_OK) {
        std::string name = entry.name;
        if (entry.type != RUDA_FILE_ENTRY_FILE || name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0)
            continue;
        if (name == kFullScanFile)
            fullScan = true;
        else
            names.push_back(name);
    }
    ruda_file_directory_close(&entry);
    // Which of two files naming one location wins must not depend on the
    // order the file system lists them in.
    std::sort(names.begin(), names.end());
    if (fullScan)
        names.insert(names.begin(), kFullScanFile);
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        char path[4096];
        if (ruda_file_path_join(path, sizeof path, directory.c_str(), name.c_str(), 0) != RUDA_OK)
            continue;
        ruda_file_legalize_filename(path, sizeof path, 1);
        paths.emplace_back(path);
    }
    return paths;
}

void BroadcastPluginImpl::loadScanConfiguration(std::string path)
{
    std::string text;
    if (!readHead(path, &text)) {
        ruda_debug_log("BroadcastPlugin: the location file %s cannot be read", path.c_str());
        return;
    }
    ScanConfigurationParser::Location location = ScanConfigurationParser::parseLocation(text);
    for (const std::string& problem : location.problems)
        ruda_debug_log("BroadcastPlugin: location file %s: %s", path.c_str(), problem.c_str());
    if (_scanConfigurations.count(location.name)) {
        ruda_debug_log("BroadcastPlugin: location file %s names \"%s\" again; the first file with that name is kept",
                       path.c_str(), location.name.c_str());
        return;
    }
    _countryFlags[location.name] = location.flag;
    _scanConfigurations[location.name] = new velk_scan_configuration(location.configuration);
}

void BroadcastPluginImpl::loadLocations()
{
    for (const std::string& path : loadLocationFileNames())
        loadScanConfiguration(path);
    _locationNames.clear();
    for (const auto& entry : _scanConfigurations)
        _locationNames.push_back(entry.first);
}

std::map<std::string, std::string> BroadcastPluginImpl::getCountriesAndFlags()
{
    return _countryFlags;
}

bool BroadcastPluginImpl::requestDiscover(std::string name, bool incremental)
{
    // Requests from the GUI and from the receiver-ready report are taken one
    // at a time.
    CeMutexLocker lock(&_discoverLock);
    if (name.empty() && _locationOption)
        name = _locationOption->getValue();
    if (name == kReceiverReady) {
        _receiverReady = true;
    } else {
        isOrderedByUI = true;
        auto known = _scanConfigurations.find(name);
        if (known != _scanConfigurations.end())
            _chosenConfiguration = known->second;
    }
    if (!_receiverReady || !isOrderedByUI)
        return true;
    // A receiver-ready report that arrives while the scan it allowed runs
    // must not start that scan over (a second request of the user's is the
    // middleware's to refuse).
    if (name == kReceiverReady && getState() == PLUGIN_DISCOVERING)
        return true;
    if (_chosenConfiguration)
        return discover(_chosenConfiguration, incremental);
    velk_scan_configuration everything{};
    return discover(&everything, incremental);
}

bool BroadcastPluginImpl::discover(std::string, bool incremental)
{
    CeMutexLocker lock(&_discoverLock);
    if (getState() == PLUGIN_DISCOVERING)
        return true;
    if (_chosenConfiguration)
        return discover(_chosenConfiguration, incremental);
    velk_scan_configuration everything{};
    return discover(&everything, incremental);
}

// A scan the middleware refuses leaves everything as it was before the
// request: the provider running again, the refresh enabled, the state back.
bool BroadcastPluginImpl::discover(const velk_scan_configuration* configuration, bool incremental)
{
    PluginState before = getState();
    bool refreshWasEnabled = _programUpdater->isEnabled();

    if (_recorder)
        _recorder->deactivate();

    _programUpdater->stopAndWait();
    if (_notificationTimer)
        _notificationTimer->clear();
    discardPendingUpdates();
    _programChangedNotifier->clear();

    // The middleware scans only with the provider stopped. It may run in any
    // state: a scan that ended as the receiver went started it, and the
    // receiver's return found no services. Only an active plug-in's provider
    // is started again when the scan is refused.
    BroadcastProvider* provider = firstProvider();
    bool providerStopped = false;
    if (provider) {
        if (!provider->deactivate())
            setState(PLUGIN_FAILED);
        if ((before == PLUGIN_ACTIVE || provider->isMounted()) && !provider->unmount())
            setState(PLUGIN_FAILED);
        providerStopped = before == PLUGIN_ACTIVE;
    }

    _scanNamesReported = 0;
    if (velk_discover_start(_handle, configuration, incremental) != VELK_OK) {
        ruda_debug_log("BroadcastPlugin: the middleware refused the scan of %d frequencies", configuration->count);
        bool restored = true;
        if (providerStopped)
            restored = provider->mount() && provider->activate();
        if (refreshWasEnabled || providerStopped)
            _programUpdater->setEnabled(true);
        initializeRecorder();
        if (!restored)
            ruda_debug_log("BroadcastPlugin: the provider could not be started again after the refused scan");
        PluginState now = restored ? before : PLUGIN_FAILED;
        if (getState() != now)
            setState(now);
        if (restored && before == PLUGIN_ACTIVE)
            resumeProgramUpdates();
        return false;
    }
    setState(PLUGIN_DISCOVERING);
    _recommendationUpdater->Stop();
    // The reminders stay stored: they are armed again as the scanned
    // channels' programmes come.
    ContentEngine::getInstance()->forgetReminders(this);
    {
        CeMutexLocker lock(&_listLock);
        deleteServices();
    }
    return true;
}

bool BroadcastPluginImpl::discover_cancel()
{
    _programUpdater->setEnabled(true);
    return velk_discover_cancel(_handle) == VELK_OK;
}

std::vector<std::string> BroadcastPluginImpl::newScanNames(const velk_event_data* event)
{
    const velk_event_discover& discover = event->u.discover;
    uint32_t count = std::min<uint32_t>(discover.count, VELK_EVENT_MAX_SERVICE_NAMES);
    const unsigned reported = _scanNamesReported;
    if (count > reported)
        _scanNamesReported = count;
    std::vector<std::string> names;
    for (uint32_t i = reported; i < count; ++i)
        names.emplace_back(discover.names[i], strnlen(discover.names[i], VELK_EVENT_SERVICE_NAME_SIZE));
    return names;
}

void BroadcastPluginImpl::scanProgress(velk_event_data* event)
{
    std::vector<std::string> names = newScanNames(event);
    sendNotifyDiscover(this, false, true, event->u.discover.progress, event->u.discover.frequency,
                       static_cast<unsigned>(names.size()), names);
}

void BroadcastPluginImpl::scanFinished(velk_event_data* event)
{
    std::vector<std::string> names = newScanNames(event);
    auto found = static_cast<unsigned>(names.size());
    if (!init_provider()) {
        ruda_debug_log("BroadcastPlugin: after the scan no provider could be mounted");
        sendNotifyDiscover(this, true, false, 0, 0, found, names);
        setState(PLUGIN_FAILED);
        return;
    }
    if (!providerActivate(firstProvider())) {
        ruda_debug_log("BroadcastPlugin: after the scan the provider could not be activated");
        sendNotifyDiscover(this, true, false, 0, 0, found, names);
        setState(PLUGIN_FAILED);
        return;
    }
    {
        CeMutexLocker lock(&_listLock);
        _serviceListValid = false;
    }
    getServices();
    sendNotifyDiscover(this, true, true, 100, 0, found, names);
    updateProgramList();
    initializeRecorder();
    setState(PLUGIN_ACTIVE);
    activationTail(true);
}
