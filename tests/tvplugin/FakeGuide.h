// A provider whose services and programme events the test sets, in memory:
// its service-guide record (interface 2) answers from here and its task is a
// thread of the test. Installed into a running middleware, it is what the
// plug-in finds when the receiver is reported.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeProviderTask.h"
#include "velk_interface.h"

class FakeGuide {
public:
    struct Service {
        Service(int id, std::string name, int channel, std::vector<int> types, uint32_t frequency = 473000000,
                std::string rating = std::string())
            : id(id), name(std::move(name)), channel(channel), types(std::move(types)), frequency(frequency),
              rating(std::move(rating))
        {
        }
        int id;
        std::string name;
        int channel;
        std::vector<int> types; // 1 television, 2 radio
        uint32_t frequency;
        std::string rating;     // "" unrated
        bool partialReception = false; // a one-segment service
    };
    struct Event {
        int id;
        int service;
        std::time_t start;
        std::time_t end;
        std::string title;
        std::string description;
        std::string rating;
    };

    static constexpr int kTaskId = 970;
    static constexpr int kProviderType = 7;

    // Registers the provider's records with the running middleware and makes
    // the provider known to it.
    FakeGuide();
    ~FakeGuide();

    void addService(const Service& service);
    void addEvent(const Event& event);
    void setTitle(int event, const std::string& title);
    // The answer of the programme-event query for the service: 0 its events,
    // VELK_ERROR_NO_ITEMS none, anything else a failure.
    void failEvents(int service, int result);
    void clear();
    // How often the programme-event query was asked for the service.
    int eventQueries(int service);

    FakeProviderTask& task() { return *m_task; }

private:
    friend struct FakeGuideAccess;
    std::unique_ptr<FakeProviderTask> m_task;
};

// The guide of the running test (the getters are plain functions).
struct FakeGuideAccess {
    static std::mutex mutex;
    static std::vector<FakeGuide::Service> services;
    static std::vector<FakeGuide::Event> events;
    static std::map<int, int> eventsResult;
    // Each service's events version: moved on by every change of its events.
    static std::map<int, uint32_t> versions;
    static uint32_t lastVersion;
    static std::map<int, int> eventQueries;
};
