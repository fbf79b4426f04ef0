// A small provider and push source in place of the service-information
// provider and the tuner driver: services, programme events and feeds held in
// memory and answered through the middleware's attribute reads (an owner of
// kind 2), the provider calls the recorder makes, and a push source whose
// packets the test hands over. One of each may exist at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "recorder_provider.h"

namespace fake {

struct Feed {
    uint32_t id; // unique among all services
    int type;    // VELK_FEED_AUDIO, _VIDEO, _SUBTITLE
    int pid;
    std::string language;
};

struct Event {
    uint32_t id;
    int start;
    int end;
    std::string name;
    std::string description;
    std::string language = "por";
    int isFree = 1;
    int isProtected = 0;
    std::string rating = "14";
};

struct Service {
    uint32_t id;
    std::string name;
    int source; // the multiplex
    int channel;
    std::vector<Feed> feeds;
    std::vector<Event> events;
};

class Provider {
public:
    Provider();
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    velk_provider* record() { return &m_record; }
    void addService(const Service& service);
    // Replaces the feeds of a service (a changed PMT).
    void setFeeds(uint32_t serviceId, const std::vector<Feed>& feeds);
    velk_esg_object service(uint32_t id);

    // What velk_feeds_open and _close answer, and what they were asked.
    void failOpen(bool fail);
    void failClose(bool fail);
    // Called with each feed opened or closed (after the answer is decided).
    void onOpen(std::function<void(const velk_esg_object&)> hook);
    void onClose(std::function<void(const velk_esg_object&)> hook);
    std::vector<uint32_t> openFeeds() const;
    int openCalls() const;
    // How often the feeds of a service were asked for.
    int feedsCalls() const;
    void setCharEncoding(const std::string& encoding);

    // The provider calls, on the caller's thread.
    int services(velk_esg_object** objects, int* count);
    int events(uint32_t serviceId, velk_esg_object** objects, int* count);
    int feeds(uint32_t serviceId, velk_esg_object** objects, int* count);
    int open(const velk_esg_object* feeds, int count);
    int close(const velk_esg_object* feeds, int count);
    int property(int id, char** value);

    // The getters behind the attribute reads.
    int serviceAttribute(uint32_t id, int attribute, void* value);
    int eventAttribute(uint32_t id, int attribute, void* value);
    int feedAttribute(uint32_t id, int attribute, void* value);

    static Provider* current();

private:
    mutable std::mutex m_mutex;
    velk_object_owner m_owner{};
    velk_esg_interface m_esg{};
    velk_provider_data m_mount{};
    velk_provider m_record{};
    std::vector<Service> m_services;
    std::vector<uint32_t> m_open;
    int m_openCalls = 0;
    int m_feedsCalls = 0;
    bool m_failOpen = false;
    bool m_failClose = false;
    std::function<void(const velk_esg_object&)> m_onOpen;
    std::function<void(const velk_esg_object&)> m_onClose;
    std::string m_charEncoding = "ISO 8859-15";
};

// A push source registered under interface 12 (the manager owns the record,
// so the middleware must run); push() plays the tuner's data thread.
class PushSource {
public:
    PushSource();
    ~PushSource();
    PushSource(const PushSource&) = delete;
    PushSource& operator=(const PushSource&) = delete;

    // Hands the packet to every callback attached for the feed; the number called.
    int push(uint32_t feedId, const uint8_t* packet, int length = 188);
    int attachedCallbacks(uint32_t feedId) const;

    int attach(const uint32_t* feedIds, int count, velk_push_callback callback, void* user);
    int detach(const uint32_t* feedIds, int count, velk_push_callback callback, void* user);
    static PushSource* current();
    // Listeners of the feed are refused (a full delivery table).
    void refuse(uint32_t feedId, bool refused);

private:
    struct Listener {
        uint32_t feed;
        velk_push_callback callback;
        void* user;
    };
    // Held while callbacks run, as the tuner's delivery lock is.
    mutable std::mutex m_mutex;
    std::vector<Listener> m_listeners;
    std::set<uint32_t> m_refused;
};

// A transport-stream packet on the PID whose payload bytes carry the number.
std::vector<uint8_t> packet(int pid, uint32_t number);

}
