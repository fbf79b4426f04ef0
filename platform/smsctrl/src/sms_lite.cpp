// The chip library's calls, answered by the back-end that each start
// chooses: a DVB adapter of the kernel or the virtual stick (sms_tuner.h).
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "dvb_frontend.h"
#include "ruda_debug.h"
#include "sms_lite.h"
#include "sms_tuner.h"
#include "tuner_backend.h"

namespace {

// Routes the library's requests to one back-end, g_running, which a successful init picks and
// terminate clears. Init tries the DVB adapter first and, in automatic mode, falls back to the
// virtual stick; without a running back-end, tune and statistics requests return 1. The settings
// have a mutex of their own because choosing and starting a back-end reads them while init holds
// g_mutex.
constexpr const char* kDefaultDvbRoot = "/dev/dvb";

enum class Choice { Automatic, Dvb, Virtual };

// Guards the running back-end; held while one starts.
std::mutex g_mutex;
const SmsAdrPersonalitiesApi* g_personalities = nullptr;
TunerBackend* g_running = nullptr;

// Guards the settings' overrides.
std::mutex g_settingsMutex;
std::string g_backendOverride;
std::string g_rootOverride;
std::string g_reportedSetting; // the unknown setting last reported
std::atomic<double> g_timeScale{1.0};

Choice choice()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    // An override wins over the environment; an empty one counts as not set.
    std::string setting = g_backendOverride;
    if (setting.empty()) {
        const char* value = std::getenv("ORVIK_TUNER");
        setting = value ? value : "";
    }
    if (setting == "dvb")
        return Choice::Dvb;
    if (setting == "virtual")
        return Choice::Virtual;
    // Keeping the last unknown value lets repeated starts with it log only once.
    if (!setting.empty() && setting != "auto" && setting != g_reportedSetting) {
        g_reportedSetting = setting;
        ruda_debug_log("tuner: ORVIK_TUNER=\"%s\" is none of \"auto\", \"dvb\" and \"virtual\"; auto is used",
                       setting.c_str());
    }
    return Choice::Automatic;
}

}

std::string dvbAdapterRoot()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_rootOverride.empty() ? kDefaultDvbRoot : g_rootOverride;
}

double layerTimeScale()
{
    return g_timeScale.load();
}

extern "C" {

int SmsAdr_RegisterUSBPersonalitiesAPI(const SmsAdrPersonalitiesApi* api)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_personalities = api;
    return 0;
}

int SmsLiteMsLibInit(const SmsLiteInitParams* params)
{
    if (!params || !params->ctrl_callback || !params->data_callback || params->device_mode != SMS_LITE_MODE_ISDBT)
        return 1;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_running)
        return 1;
    Choice chosen = choice();
    int answer = 2;
    if (chosen != Choice::Virtual) {
        answer = dvbTuner().start(*params, g_personalities);
        if (answer == 0)
            g_running = &dvbTuner();
    }
    // In automatic mode the virtual stick's answer replaces the DVB failure code, so the caller
    // sees that code only when "dvb" was forced.
    if (!g_running && chosen != Choice::Dvb) {
        answer = virtualStick().start(*params, g_personalities);
        if (answer == 0)
            g_running = &virtualStick();
    }
    return answer;
}

int SmsLiteMsLibTerminate(void)
{
    TunerBackend* running = nullptr;
    {
        // Clearing g_running under the lock makes later requests return 1 and a second terminate
        // return 0. The stop itself runs after the lock is released, since it joins the thread
        // that runs the data callback: a callback waiting for g_mutex would otherwise block it for
        // good.
        std::lock_guard<std::mutex> lock(g_mutex);
        running = g_running;
        g_running = nullptr;
    }
    return running ? running->stop() : 0;
}

int SmsLiteIsdbtTune_Req(uint32_t frequency, uint32_t, uint32_t)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running ? g_running->tune(frequency) : 1;
}

int SmsLiteMsGetStatistics_Req(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running ? g_running->statistics() : 1;
}

// A running back-end and the registered personalities stay as they are; the cleared back-end
// choice counts from the next init.
void sms_tuner_reset(void)
{
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        g_backendOverride.clear();
        g_rootOverride.clear();
        g_reportedSetting.clear();
    }
    g_timeScale = 1.0;
    dvb::setFrontendOpener(nullptr);
    dvb::setDvrOpener(nullptr);
}

void sms_tuner_set_backend(const char* backend)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_backendOverride = backend ? backend : "";
}

void sms_tuner_set_dvb_root(const char* folder)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_rootOverride = folder ? folder : "";
}

void sms_tuner_set_time_scale(double scale)
{
    // Zero, negative and NaN scales all fail the comparison and become 0, so no scaled wait gets a
    // negative length.
    g_timeScale = scale > 0 ? scale : 0.0;
}

}
