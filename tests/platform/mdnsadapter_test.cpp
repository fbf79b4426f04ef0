/*
 * Drives the mDNS adapter through its C interface and checks what its two callbacks report.
 * Services come from one of three sources: an in-process announcer, a real Avahi daemon on a
 * private bus, or a fake daemon that the Avahi client library reaches over such a bus. A Recorder
 * passed as the callback context collects events on the adapter's thread, and the test thread
 * reads them back under its mutex. Calls follow a fixed order: initialise, start, stop,
 * deinitialise. The bus tests must also set the bus address before any client connects and drop
 * the cached one after the last connection closes.
 */
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <dbus/dbus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeAvahiDaemon.h"
#include "PrivateAvahiDaemon.h"
#include "PrivateDbus.h"
#include "mdns_fake_announcer.h"
#include "mdnsadapter.h"

namespace {

// One callback event. A removal carries only a name, so its address stays empty and its port 0.
struct Seen {
    bool added;
    std::string name;
    std::string address;
    unsigned short port;
};

// What the callbacks saw, with the thread they ran on.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
    std::vector<std::thread::id> threads;
    // -1 means no call was tried from inside a callback; otherwise it holds what the adapter
    // answered.
    int callsFromInsideResult = -1;
    // Set this before discovery starts: the callback reads it without taking the mutex.
    bool tryCallsInside = false;

    static void added(unsigned char* address, unsigned short port, char* name, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        std::string text = std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
                           std::to_string(address[2]) + "." + std::to_string(address[3]);
        // Called before the mutex is taken, so the recorder's lock is not held across a call back
        // into the adapter.
        int inside = self->tryCallsInside ? stopServiceDiscovery() : -1;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->callsFromInsideResult = inside;
        self->seen.push_back({true, name, text, port});
        self->threads.push_back(std::this_thread::get_id());
        self->changed.notify_all();
    }
    // Removals go into the same vector as additions, which keeps their relative order and makes
    // them count towards waitFor.
    static void removed(char* name, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->seen.push_back({false, name, "", 0});
        self->threads.push_back(std::this_thread::get_id());
        self->changed.notify_all();
    }
    // Returns a copy made under the lock, so the caller can walk it while callbacks go on
    // appending.
    std::vector<Seen> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    // Waits until at least count events have been recorded since the Recorder was made, additions
    // and removals together. Events that came earlier count, so it may return at once; false means
    // the time ran out. The predicate also covers spurious wake-ups.
    bool waitFor(size_t count, int milliseconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return seen.size() >= count; });
    }
};

// libdbus reads the system bus's address once per process and keeps it: a
// test that used a bus lets it go at its end (every connection is closed by
// then), so that the next test's bus is the one its setting names.
void forgetBusAddresses()
{
    dbus_shutdown();
}

// Declare it before the bus and the daemon in a test: locals are destroyed in reverse order, so
// this one then runs last, on early returns as well.
struct BusAddressesForgottenAtEnd {
    ~BusAddressesForgottenAtEnd() { forgetBusAddresses(); }
};

// Written in the order the dotted form shows them, as the callback receives them.
const unsigned char kReceiverAddress[4] = {10, 0, 0, 5};
const unsigned char kOtherAddress[4] = {192, 168, 1, 20};

// Runs the adapter against the in-process announcer, so these tests need neither a bus nor a
// daemon. The announcer's services outlive a single test, hence the clearing on both sides.
class FakeAnnouncerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdns_fake_announcer_clear();
        mdns_fake_announcer_use(1);
    }
    void TearDown() override
    {
        // Results are ignored because a test may already have stopped or deinitialised the
        // adapter, in which case these calls are refused. The adapter is shut down before its
        // announcer is cleared and switched off.
        stopServiceDiscovery();
        deinitializemDNSAdapter();
        mdns_fake_announcer_clear();
        mdns_fake_announcer_use(0);
    }
};

// Kitchen is announced before the browse starts and Lounge after it, so both existing and new
// services must be delivered. Printer has another type and must not appear, which leaves three
// events: two additions and one removal.
TEST_F(FakeAnnouncerTest, DeliversServicesOfTheBrowsedTypeOnItsOwnThread)
{
    Recorder recorder;
    ASSERT_EQ(mdns_fake_announce("_velkwifi._tcp", "Kitchen", kReceiverAddress, 8080), 0);
    ASSERT_EQ(mdns_fake_announce("_printer._tcp", "Printer", kOtherAddress, 631), 0);

    ASSERT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_OK);
    ASSERT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_OK);
    ASSERT_EQ(mdns_fake_announce("_velkwifi._tcp", "Lounge", kOtherAddress, 9000), 0);
    ASSERT_EQ(mdns_fake_withdraw("_velkwifi._tcp", "Kitchen"), 0);
    // The snapshot below is taken without waiting, so it relies on the flush to have the queued
    // events delivered first.
    mdns_fake_announcer_flush();

    std::vector<Seen> seen = recorder.snapshot();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].added);
    EXPECT_EQ(seen[0].name, "Kitchen");
    EXPECT_EQ(seen[0].address, "10.0.0.5");
    EXPECT_EQ(seen[0].port, 8080);
    EXPECT_EQ(seen[1].name, "Lounge");
    EXPECT_EQ(seen[1].address, "192.168.1.20");
    EXPECT_FALSE(seen[2].added);
    EXPECT_EQ(seen[2].name, "Kitchen");
    // The removal is checked here too, since both callbacks record their thread.
    for (std::thread::id thread : recorder.threads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

// Covers the two ways of ending a browse: an explicit stop, and deinitialising while the browse is
// still running.
TEST_F(FakeAnnouncerTest, NothingArrivesAfterStopOrDeinitialise)
{
    Recorder recorder;
    ASSERT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_OK);
    ASSERT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_OK);
    ASSERT_EQ(stopServiceDiscovery(), MDNS_ADAPTER_OK);
    mdns_fake_announce("_velkwifi._tcp", "Kitchen", kReceiverAddress, 8080);
    mdns_fake_announcer_flush();
    EXPECT_TRUE(recorder.snapshot().empty());

    // Kitchen is still announced, so this second browse may deliver it before the next call. That
    // is why the count is taken after deinitialising instead of being expected to be zero.
    ASSERT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_OK);
    ASSERT_EQ(deinitializemDNSAdapter(), MDNS_ADAPTER_OK);
    size_t afterDeinit = recorder.snapshot().size();
    mdns_fake_announce("_velkwifi._tcp", "Lounge", kOtherAddress, 9000);
    // Absence cannot be waited for, so a stray delivery gets 20 ms to show itself before the count
    // is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.snapshot().size(), afterDeinit);
}

// Each refusal is checked by its code: a wrong state and a bad argument are told apart.
TEST_F(FakeAnnouncerTest, CallsOutOfOrderOrFromACallbackAreRefused)
{
    Recorder recorder;
    EXPECT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_ERROR_STATE);
    EXPECT_EQ(stopServiceDiscovery(), MDNS_ADAPTER_ERROR_STATE);
    EXPECT_EQ(deinitializemDNSAdapter(), MDNS_ADAPTER_ERROR_STATE);
    ASSERT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_OK);
    EXPECT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_ERROR_STATE);
    // Tried after a successful initialise, so that the state check cannot hide the argument check.
    EXPECT_EQ(startServiceDiscovery(""), MDNS_ADAPTER_ERROR_ARGUMENT);
    EXPECT_EQ(startServiceDiscovery(nullptr), MDNS_ADAPTER_ERROR_ARGUMENT);

    // Makes the added callback try to stop discovery from the adapter's own thread.
    recorder.tryCallsInside = true;
    ASSERT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_OK);
    EXPECT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_ERROR_STATE);
    mdns_fake_announce("_velkwifi._tcp", "Kitchen", kReceiverAddress, 8080);
    mdns_fake_announcer_flush();
    // Discovery is still running, so the result is read under the recorder's mutex. The lock ends
    // with the test body, before TearDown stops the adapter.
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.callsFromInsideResult, MDNS_ADAPTER_ERROR_STATE);
}

// The real daemon, one of the test's own on a bus of its own: a service
// published through Avahi is found by the adapter's browse with its name,
// the loopback address it is announced on and its port. Without Debian's
// avahi-daemon, or where no namespaces may be made, the case is skipped, and
// fails where CI=true (tools/install-deps installs the daemon).
TEST(MdnsAdapterAvahi, FindsAServicePublishedOnTheDaemon)
{
    // Declared first so that it is destroyed last, after the variable is unset and the daemon and
    // bus objects are gone.
    BusAddressesForgottenAtEnd forget;
    PrivateDbus bus;
    ASSERT_TRUE(bus.running());
    PrivateAvahiDaemon avahi(bus.address());
    if (!avahi.available()) {
        // The first getenv guards the second: building a std::string from a null pointer is
        // undefined.
        if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")
            FAIL() << "no Avahi daemon of the test's own: " << avahi.why();
        GTEST_SKIP() << "no Avahi daemon of the test's own: " << avahi.why();
    }
    // Must come before the first client is made, because libdbus keeps the address it reads first.
    // The last argument replaces a value already in the environment.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    struct BusVariableUnset {
        ~BusVariableUnset() { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
    } unset;

    // The service is published through a client of its own, separate from the adapter's, so the
    // adapter can learn of it only through the daemon.
    AvahiThreadedPoll* poll = avahi_threaded_poll_new();
    ASSERT_NE(poll, nullptr);
    int error = 0;
    AvahiClient* client = avahi_client_new(avahi_threaded_poll_get(poll), static_cast<AvahiClientFlags>(0), nullptr,
                                           nullptr, &error);
    if (!client) {
        avahi_threaded_poll_free(poll);
        FAIL() << "the daemon does not answer: " << avahi_strerror(error) << "\n" << avahi.logText();
    }
    const std::string type = "_orviktest._tcp";
    // The two escapes are the UTF-8 bytes of one accented letter. The second escape ends at the
    // following 'o' because that is not a hex digit.
    const std::string name = "Orvik receiver S\xC3\xA3o Paulo";
    avahi_threaded_poll_start(poll);
    // The poll thread is running by now and uses the same client, so the entry group is built with
    // the poll's lock held.
    avahi_threaded_poll_lock(poll);
    AvahiEntryGroup* group = avahi_entry_group_new(client, nullptr, nullptr);
    ASSERT_NE(group, nullptr);
    // The service goes on every interface but over IPv4 only, which fits the four-byte address of
    // the callback. The null domain and host select the daemon's defaults, and the last null ends
    // the variable list of TXT strings.
    ASSERT_EQ(avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                            static_cast<AvahiPublishFlags>(0), name.c_str(), type.c_str(), nullptr,
                                            nullptr, 18080, nullptr),
              0);
    ASSERT_EQ(avahi_entry_group_commit(group), 0);
    avahi_threaded_poll_unlock(poll);

    Recorder recorder;
    ASSERT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_OK);
    ASSERT_EQ(startServiceDiscovery(type.c_str()), MDNS_ADAPTER_OK);
    // A real daemon probes for name conflicts before it announces, so this wait is longer than the
    // 5 seconds used with the fake one.
    EXPECT_TRUE(recorder.waitFor(1, 20000)) << avahi.logText();
    EXPECT_EQ(stopServiceDiscovery(), MDNS_ADAPTER_OK);
    EXPECT_EQ(deinitializemDNSAdapter(), MDNS_ADAPTER_OK);
    std::vector<Seen> seen = recorder.snapshot();
    // Stops the test before seen[0] is read from an empty vector. Further entries are allowed, so
    // only the first is compared.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].added);
    EXPECT_EQ(seen[0].name, name);
    EXPECT_EQ(seen[0].address, "127.0.0.1");
    EXPECT_EQ(seen[0].port, 18080);

    // The order matters: the thread must stop before the client it serves is freed, and the client
    // uses the poll until it is gone. Freeing the client also frees its entry group.
    avahi_threaded_poll_stop(poll);
    avahi_client_free(client);
    avahi_threaded_poll_free(poll);
}

// The adapter over Avahi's client library, with a daemon of the test's own
// on a private bus that the library takes for the system bus.
class MdnsAdapterOverAvahiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the in-process announcer off, the adapter goes through the Avahi client library.
        mdns_fake_announcer_use(0);
        ASSERT_TRUE(bus.running());
        setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
        ASSERT_TRUE(daemon.start());
    }
    void TearDown() override
    {
        // The adapter goes first so that its bus connection is closed before the addresses are
        // forgotten: dbus_shutdown must not run with connections open. The bus itself is a member
        // and outlives this function.
        stopServiceDiscovery();
        deinitializemDNSAdapter();
        daemon.stop();
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        forgetBusAddresses();
    }
    // Looks for an addition by name, wherever it stands among the events; removals of the same
    // name do not count.
    bool saw(const std::string& name)
    {
        for (const Seen& seen : recorder.snapshot()) {
            if (seen.added && seen.name == name)
                return true;
        }
        return false;
    }

    // The order of these members matters: the daemon is built from bus.address(), so the bus must
    // be constructed before it and destroyed after it.
    PrivateDbus bus;
    FakeAvahiDaemon daemon{bus.address()};
    Recorder recorder;
};

// Names come as the daemon gives them (UTF-8), with the address and port.
TEST_F(MdnsAdapterOverAvahiTest, FindsTheAnnouncedReceivers)
{
    daemon.announce({"_velkwifi._tcp", "Sala S\xC3\xA3o Paulo", "192.168.1.20", 9000});
    // Another type on the same daemon; the exact size check below fails if it gets through.
    daemon.announce({"_other._tcp", "Printer", "192.168.1.30", 631});
    ASSERT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_OK);
    ASSERT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_OK);
    ASSERT_TRUE(recorder.waitFor(1, 5000));
    const std::vector<Seen> seen = recorder.snapshot();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "Sala S\xC3\xA3o Paulo");
    EXPECT_EQ(seen[0].address, "192.168.1.20");
    EXPECT_EQ(seen[0].port, 9000);
}

// A resolver the browse started and that has not answered when discovery
// stops is let go with it: its late answer reaches nobody.
TEST_F(MdnsAdapterOverAvahiTest, NoResolverAnswersAfterTheStop)
{
    daemon.announce({"_velkwifi._tcp", "Kitchen", "10.0.0.5", 8080});
    daemon.announce({"_later._tcp", "Lounge", "10.0.0.6", 8081});
    daemon.holdResolvers(true);
    ASSERT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_OK);
    ASSERT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_OK);
    // The stop must hit a resolver that is already under way, so the test waits until the daemon
    // holds one.
    ASSERT_TRUE(eventually([&] { return daemon.heldResolvers() == 1; }, 5000));
    EXPECT_EQ(stopServiceDiscovery(), MDNS_ADAPTER_OK);
    ASSERT_TRUE(daemon.releaseResolvers());

    // A later browse is answered after the late answer was sent: once it
    // arrives, the late one has been dealt with.
    daemon.holdResolvers(false);
    // Uses another type, so Kitchen cannot be found anew by this browse; if it appeared, it could
    // only come from the late answer.
    ASSERT_EQ(startServiceDiscovery("_later._tcp"), MDNS_ADAPTER_OK);
    ASSERT_TRUE(recorder.waitFor(1, 5000));
    EXPECT_TRUE(saw("Lounge"));
    EXPECT_FALSE(saw("Kitchen"));
}

// The daemon goes away (restarted, say) and comes back: the adapter makes
// a new client, which browses again once the daemon answers.
TEST_F(MdnsAdapterOverAvahiTest, BrowsesAgainWhenTheDaemonComesBack)
{
    daemon.announce({"_velkwifi._tcp", "Kitchen", "10.0.0.5", 8080});
    ASSERT_EQ(initializemDNSAdapter(&Recorder::added, &Recorder::removed, &recorder), MDNS_ADAPTER_OK);
    ASSERT_EQ(startServiceDiscovery("_velkwifi._tcp"), MDNS_ADAPTER_OK);
    ASSERT_TRUE(recorder.waitFor(1, 5000));

    daemon.stop();
    // Announced while the daemon is down, so it can be seen only through a browse made after the
    // restart. Kitchen may be reported again as well, which is why the wait below looks for a name
    // and not for a number of events.
    daemon.announce({"_velkwifi._tcp", "Lounge", "10.0.0.6", 8081});
    ASSERT_TRUE(daemon.start());
    EXPECT_TRUE(eventually([&] { return saw("Lounge"); }, 5000));
    EXPECT_EQ(stopServiceDiscovery(), MDNS_ADAPTER_OK);
}

} // namespace
