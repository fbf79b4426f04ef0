#include "mdnsadapter.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "mdns_fake_backend.h"
#include "ruda_debug.h"

thread_local bool mdnsInCallback = false;

namespace {

enum class Backend { None, Avahi, Fake };

// Serialises the four calls. The Avahi callbacks never take it: they run on
// the poll thread, which the calls stop with the poll's own lock.
std::mutex callMutex;
Backend backend = Backend::None;

// Everything below the poll is touched on the poll thread or under the
// poll's lock only.
struct AvahiState {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    // The resolvers the browser started and not yet freed: a stop frees
    // them, so that none answers after it.
    std::set<AvahiServiceResolver*> resolvers;
    // The type being browsed; empty while stopped. A client made anew after
    // the daemon went away browses it again once it runs.
    std::string serviceType;
    mdns_service_added_callback added = nullptr;
    mdns_service_removed_callback removed = nullptr;
    void* context = nullptr;
};

AvahiState avahi;

// Marks the poll thread as running a callback while it exists.
struct CallbackScope {
    CallbackScope() { mdnsInCallback = true; }
    ~CallbackScope() { mdnsInCallback = false; }
};

// Poll thread.
void resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
              const char* name, const char* type, const char*, const char*, const AvahiAddress* address,
              uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void*)
{
    CallbackScope scope;
    if (event == AVAHI_RESOLVER_FOUND && address && address->proto == AVAHI_PROTO_INET && avahi.added) {
        // The address is kept in network order: its bytes are the dotted text's.
        unsigned char bytes[4];
        std::memcpy(bytes, &address->data.ipv4.address, sizeof bytes);
        std::string copy = name ? name : "";
        avahi.added(bytes, port, copy.data(), avahi.context);
    } else if (event == AVAHI_RESOLVER_FAILURE) {
        ruda_debug_log("mdnsadapter: cannot resolve \"%s\" of %s: %s", name ? name : "", type ? type : "",
                       avahi_strerror(avahi_client_errno(avahi_service_resolver_get_client(resolver))));
    }
    avahi.resolvers.erase(resolver);
    avahi_service_resolver_free(resolver);
}

// Poll thread.
void browsed(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
             AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
             AvahiLookupResultFlags, void*)
{
    CallbackScope scope;
    switch (event) {
    case AVAHI_BROWSER_NEW:
        if (AvahiServiceResolver* resolver =
                avahi_service_resolver_new(avahi.client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                           static_cast<AvahiLookupFlags>(0), resolved, nullptr))
            avahi.resolvers.insert(resolver);
        else
            ruda_debug_log("mdnsadapter: cannot resolve \"%s\": %s", name,
                           avahi_strerror(avahi_client_errno(avahi.client)));
        break;
    case AVAHI_BROWSER_REMOVE:
        if (avahi.removed) {
            std::string copy = name ? name : "";
            avahi.removed(copy.data(), avahi.context);
        }
        break;
    case AVAHI_BROWSER_FAILURE:
        ruda_debug_log("mdnsadapter: browsing failed: %s",
                       avahi_strerror(avahi_client_errno(avahi_service_browser_get_client(browser))));
        break;
    default:
        break;
    }
}

// Poll lock held. The browser and its resolvers; the client stays.
void freeBrowsing()
{
    for (AvahiServiceResolver* resolver : avahi.resolvers)
        avahi_service_resolver_free(resolver);
    avahi.resolvers.clear();
    if (avahi.browser)
        avahi_service_browser_free(avahi.browser);
    avahi.browser = nullptr;
}

// Poll lock held.
bool browse()
{
    avahi.browser = avahi_service_browser_new(avahi.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                              avahi.serviceType.c_str(), nullptr, static_cast<AvahiLookupFlags>(0),
                                              browsed, nullptr);
    if (!avahi.browser)
        ruda_debug_log("mdnsadapter: cannot browse %s: %s", avahi.serviceType.c_str(),
                       avahi_strerror(avahi_client_errno(avahi.client)));
    return avahi.browser != nullptr;
}

// Poll thread (and inside avahi_client_new on the caller's).
void clientStateChanged(AvahiClient* client, AvahiClientState state, void*)
{
    if (state == AVAHI_CLIENT_S_RUNNING) {
        // A client made anew after a failure: the browse goes on.
        if (client == avahi.client && !avahi.serviceType.empty() && !avahi.browser)
            browse();
        return;
    }
    if (state != AVAHI_CLIENT_FAILURE)
        return;
    ruda_debug_log("mdnsadapter: the mDNS daemon connection failed: %s", avahi_strerror(avahi_client_errno(client)));
    if (client != avahi.client || avahi_client_errno(client) != AVAHI_ERR_DISCONNECTED)
        return;
    // The daemon went away (restarted, say): a new client waits for it to
    // come back and browses again then. The old one's browser and resolvers
    // go with it.
    freeBrowsing();
    avahi_client_free(avahi.client);
    int error = 0;
    avahi.client = avahi_client_new(avahi_threaded_poll_get(avahi.poll), AVAHI_CLIENT_NO_FAIL, clientStateChanged,
                                    nullptr, &error);
    if (!avahi.client) {
        ruda_debug_log("mdnsadapter: cannot make a new mDNS client: %s", avahi_strerror(error));
        return;
    }
    // The daemon may be back already: then the client ran before it was
    // known here.
    if (avahi_client_get_state(avahi.client) == AVAHI_CLIENT_S_RUNNING && !avahi.serviceType.empty() && !avahi.browser)
        browse();
}

void freeAvahi()
{
    if (avahi.poll)
        avahi_threaded_poll_stop(avahi.poll);
    // The client frees what it made.
    avahi.resolvers.clear();
    avahi.browser = nullptr;
    if (avahi.client)
        avahi_client_free(avahi.client);
    if (avahi.poll)
        avahi_threaded_poll_free(avahi.poll);
    avahi = AvahiState();
}

int initializeAvahi(mdns_service_added_callback added, mdns_service_removed_callback removed, void* context)
{
    avahi.added = added;
    avahi.removed = removed;
    avahi.context = context;
    avahi.poll = avahi_threaded_poll_new();
    if (!avahi.poll) {
        ruda_debug_log("mdnsadapter: cannot make the poll thread");
        freeAvahi();
        return MDNS_ADAPTER_ERROR_BROWSER;
    }
    int error = 0;
    avahi.client = avahi_client_new(avahi_threaded_poll_get(avahi.poll), static_cast<AvahiClientFlags>(0),
                                    clientStateChanged, nullptr, &error);
    if (!avahi.client) {
        ruda_debug_log("mdnsadapter: no mDNS daemon: %s", avahi_strerror(error));
        freeAvahi();
        return error == AVAHI_ERR_NO_DAEMON ? MDNS_ADAPTER_ERROR_NO_DAEMON : MDNS_ADAPTER_ERROR_BROWSER;
    }
    if (avahi_threaded_poll_start(avahi.poll) < 0) {
        ruda_debug_log("mdnsadapter: cannot start the poll thread");
        freeAvahi();
        return MDNS_ADAPTER_ERROR_BROWSER;
    }
    return MDNS_ADAPTER_OK;
}

int startAvahi(const char* serviceType)
{
    avahi_threaded_poll_lock(avahi.poll);
    int result = MDNS_ADAPTER_OK;
    if (!avahi.serviceType.empty()) {
        result = MDNS_ADAPTER_ERROR_STATE;
    } else {
        avahi.serviceType = serviceType;
        // A client still waiting for a daemon that came back browses once it runs.
        const bool running = avahi.client && avahi_client_get_state(avahi.client) == AVAHI_CLIENT_S_RUNNING;
        if (running && !browse()) {
            avahi.serviceType.clear();
            result = MDNS_ADAPTER_ERROR_BROWSER;
        }
    }
    avahi_threaded_poll_unlock(avahi.poll);
    return result;
}

// Under the poll's lock no callback runs: once this returns, none of the
// stopped browse's comes, its resolvers' included.
int stopAvahi()
{
    avahi_threaded_poll_lock(avahi.poll);
    const bool browsing = !avahi.serviceType.empty();
    avahi.serviceType.clear();
    freeBrowsing();
    avahi_threaded_poll_unlock(avahi.poll);
    return browsing ? MDNS_ADAPTER_OK : MDNS_ADAPTER_ERROR_STATE;
}

} // namespace

extern "C" {

int initializemDNSAdapter(mdns_service_added_callback added, mdns_service_removed_callback removed, void* context)
{
    if (mdnsInCallback)
        return MDNS_ADAPTER_ERROR_STATE;
    std::lock_guard<std::mutex> lock(callMutex);
    if (backend != Backend::None)
        return MDNS_ADAPTER_ERROR_STATE;
    if (mdnsFakeInUse()) {
        int result = mdnsFakeInitialize(added, removed, context);
        if (result == MDNS_ADAPTER_OK)
            backend = Backend::Fake;
        return result;
    }
    int result = initializeAvahi(added, removed, context);
    if (result == MDNS_ADAPTER_OK)
        backend = Backend::Avahi;
    return result;
}

int startServiceDiscovery(const char* serviceType)
{
    if (!serviceType || !*serviceType)
        return MDNS_ADAPTER_ERROR_ARGUMENT;
    if (mdnsInCallback)
        return MDNS_ADAPTER_ERROR_STATE;
    std::lock_guard<std::mutex> lock(callMutex);
    switch (backend) {
    case Backend::Fake:
        return mdnsFakeStart(serviceType);
    case Backend::Avahi:
        return startAvahi(serviceType);
    default:
        return MDNS_ADAPTER_ERROR_STATE;
    }
}

int stopServiceDiscovery(void)
{
    if (mdnsInCallback)
        return MDNS_ADAPTER_ERROR_STATE;
    std::lock_guard<std::mutex> lock(callMutex);
    switch (backend) {
    case Backend::Fake:
        return mdnsFakeStop();
    case Backend::Avahi:
        return stopAvahi();
    default:
        return MDNS_ADAPTER_ERROR_STATE;
    }
}

int deinitializemDNSAdapter(void)
{
    if (mdnsInCallback)
        return MDNS_ADAPTER_ERROR_STATE;
    std::lock_guard<std::mutex> lock(callMutex);
    int result = MDNS_ADAPTER_ERROR_STATE;
    switch (backend) {
    case Backend::Fake:
        result = mdnsFakeDeinitialize();
        break;
    case Backend::Avahi:
        freeAvahi();
        result = MDNS_ADAPTER_OK;
        break;
    default:
        return MDNS_ADAPTER_ERROR_STATE;
    }
    if (result == MDNS_ADAPTER_OK)
        backend = Backend::None;
    return result;
}

} // extern "C"
