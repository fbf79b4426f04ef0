#include "mdnsadapter.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <cstring>
#include <mutex>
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

struct AvahiState {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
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
        if (!avahi_service_resolver_new(avahi.client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                        static_cast<AvahiLookupFlags>(0), resolved, nullptr))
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

// Poll thread (and inside avahi_client_new on the caller's).
void clientStateChanged(AvahiClient*, AvahiClientState state, void*)
{
    if (state == AVAHI_CLIENT_FAILURE)
        ruda_debug_log("mdnsadapter: the mDNS daemon connection failed");
}

void freeAvahi()
{
    if (avahi.poll)
        avahi_threaded_poll_stop(avahi.poll);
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
    if (avahi.browser)
        return MDNS_ADAPTER_ERROR_STATE;
    avahi_threaded_poll_lock(avahi.poll);
    avahi.browser = avahi_service_browser_new(avahi.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, serviceType,
                                              nullptr, static_cast<AvahiLookupFlags>(0), browsed, nullptr);
    int error = avahi.browser ? AVAHI_OK : avahi_client_errno(avahi.client);
    avahi_threaded_poll_unlock(avahi.poll);
    if (error != AVAHI_OK) {
        ruda_debug_log("mdnsadapter: cannot browse %s: %s", serviceType, avahi_strerror(error));
        return MDNS_ADAPTER_ERROR_BROWSER;
    }
    return MDNS_ADAPTER_OK;
}

int stopAvahi()
{
    if (!avahi.browser)
        return MDNS_ADAPTER_ERROR_STATE;
    avahi_threaded_poll_lock(avahi.poll);
    avahi_service_browser_free(avahi.browser);
    avahi.browser = nullptr;
    avahi_threaded_poll_unlock(avahi.poll);
    return MDNS_ADAPTER_OK;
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
