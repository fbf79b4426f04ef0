// Prepares a data directory for a start of the program that records:
//   schedule_probe <service> <seconds> [orvik arguments...]
// starts the program as orvik does, scans the location "Sample multiplexes"
// over the virtual stick, sets a recording of the service from that many
// seconds from now for an hour, prints its file ("scheduled=<path>") and
// quits in order. It fails (status 3) when the scan or the timer fails.
#include "Action.h"
#include "BroadcastPluginImpl.h"
#include "BroadcastRecorder.h"
#include "BroadcastScheduling.h"
#include "CeHandler.h"
#include "ContentEngine.h"
#include "Option.h"
#include "OptionGroup.h"
#include "Plugin.h"
#include "UIControl.h"
#include "velkMain.h"
#include "velk_attribute.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kPollMs = 100;

// The scan's location, as the settings page sets it.
bool chooseSampleMultiplexes()
{
    std::vector<Plugin*> broadcast = ContentEngine::getInstance()->getPluginsOfType(Plugin::BROADCAST_PLUGIN);
    if (broadcast.size() != 1 || broadcast.front()->getOptions()->empty())
        return false;
    Option* location = (*broadcast.front()->getOptions())[0]->getOption("settings.option.id.location");
    if (!location)
        return false;
    location->setValue(std::string("Sample multiplexes"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: schedule_probe <service> <seconds> [orvik arguments...]\n");
        return 2;
    }
    const std::string serviceName = argv[1];
    const int delay = std::atoi(argv[2]);
    std::vector<char*> programArguments{argv[0]};
    for (int i = 3; i < argc; ++i)
        programArguments.push_back(argv[i]);
    int programArgc = int(programArguments.size());
    programArguments.push_back(nullptr);

    bool scheduled = false;
    const int result = velkMain(programArgc, programArguments.data(), [&](UIControl* control) {
        auto* poll = new QTimer(control);
        auto scanning = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, control, [&, control, poll, scanning]() {
            const int state = control->getCeHandler()->getPluginState(Plugin::BROADCAST_PLUGIN);
            if (!*scanning) {
                if (state != Plugin::PLUGIN_ACTIVE_NO_DB)
                    return;
                if (!chooseSampleMultiplexes()) {
                    poll->stop();
                    control->slot_quit();
                    return;
                }
                *scanning = true;
                control->slot_actionReceived(new Action(nullptr, Action::START_SCAN));
                return;
            }
            auto* plugin = BroadcastPluginImpl::getInstance();
            auto* recorder = static_cast<BroadcastRecorder*>(plugin->getRecorder());
            if (state != Plugin::PLUGIN_ACTIVE || !recorder || !recorder->isAvailable())
                return;
            poll->stop();
            const int start = int(std::time(nullptr)) + delay;
            Service* service = plugin->getService(serviceName);
            Scheduling* timer = service ? recorder->record(service, start, start + 3600) : nullptr;
            if (timer) {
                const std::string file = BroadcastPluginImpl::getStringAttribute(
                    static_cast<BroadcastScheduling*>(timer)->getHandle(), VELK_ATTRIBUTE_URI);
                std::printf("scheduled=%s\n", file.c_str());
                std::fflush(stdout);
                scheduled = true;
            }
            control->slot_quit();
        });
        poll->start(kPollMs);
    });
    return result != 0 ? result : (scheduled ? 0 : 3);
}
