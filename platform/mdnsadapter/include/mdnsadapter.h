/* Multicast DNS service discovery for finding receivers on the local network.
 * One discovery at a time per process: initialise, start, then stop and
 * deinitialise. The callbacks run on the adapter's own thread; after
 * deinitializemDNSAdapter returns none runs or will start. The calls must not
 * be made from inside a callback. */
#ifndef MDNSADAPTER_H
#define MDNSADAPTER_H

#ifdef __cplusplus
extern "C" {
#endif

/* address: the IPv4 address as 4 bytes, first byte first in the dotted text;
 * name: the service instance name. Both are valid during the call only. */
typedef void (*mdns_service_added_callback)(unsigned char* address, unsigned short port, char* name, void* context);
typedef void (*mdns_service_removed_callback)(char* name, void* context);

enum mdns_adapter_result {
    MDNS_ADAPTER_OK = 0,
    /* Called out of order (not initialised, already running, from a callback). */
    MDNS_ADAPTER_ERROR_STATE = 1,
    MDNS_ADAPTER_ERROR_ARGUMENT = 2,
    /* No mDNS daemon answered; nothing will be announced. */
    MDNS_ADAPTER_ERROR_NO_DAEMON = 3,
    MDNS_ADAPTER_ERROR_BROWSER = 4
};

int initializemDNSAdapter(mdns_service_added_callback added, mdns_service_removed_callback removed, void* context);
/* serviceType: e.g. "_velkwifi._tcp". */
int startServiceDiscovery(const char* serviceType);
int stopServiceDiscovery(void);
int deinitializemDNSAdapter(void);

#ifdef __cplusplus
}
#endif

#endif
