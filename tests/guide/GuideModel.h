#pragma once

#include "BridgeTestSupport.h"

#include "CeClock.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"

#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

// The channel model as the broadcast handler fills it: engine services and
// programmes of a fake plug-in handed to FFServices. The engine's clock is
// the guide's clock; each fixture sets it to a fixed local time and stops it
// (a clock second lasts ten thousand real seconds).
namespace guidetest {

inline std::time_t at(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

inline void setClock(std::time_t now)
{
    CeClock::setTestClock(now, 10000000);
}

class GuideModel {
public:
    ~GuideModel()
    {
        model.waitForUpdaterStop();
        model.clearList();
    }

    FakeService* addService(const std::string& name)
    {
        services.push_back(std::make_unique<FakeService>(&plugin, int(services.size()) + 1,
                                                         AvContent::STREAM_TYPE_VIDEO, name));
        return services.back().get();
    }

    FakeProgram* addProgram(FakeService* service, std::time_t start, std::time_t end, const std::string& title = "")
    {
        programs.push_back(std::make_unique<FakeProgram>(&plugin, service, start, end, title));
        service->programs.push_back(programs.back().get());
        return programs.back().get();
    }

    // Hands every service to the model, as the broadcast handler does.
    void publish()
    {
        std::vector<Service*> list;
        for (auto& service : services)
            list.push_back(service.get());
        model.waitForUpdaterStop();
        model.updateContent(list, nullptr, 0);
        model.waitForUpdaterStop();
        bridgetest::processEvents();
    }

    FFProgram* program(int service, int position) { return model.getService(service)->getProgram(position); }

    FakeBroadcastPlugin plugin;
    std::vector<std::unique_ptr<FakeService>> services;
    std::vector<std::unique_ptr<FakeProgram>> programs;
    FFServices model;
};

} // namespace guidetest
