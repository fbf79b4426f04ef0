/* Channel scans: the frequencies a client asks the provider to scan, and the
 * start and cancel of a scan. Progress and end come as client events 6 and 7. */
#ifndef VELK_DISCOVER_H
#define VELK_DISCOVER_H

#include "velk_types.h"

RUDA_EXTERN_C_BEGIN

#define VELK_SCAN_CONFIGURATION_ENTRIES 128

typedef struct velk_scan_entry {
    int32_t frequency; /* centre frequency in Hz, without the tune offset the provider adds */
    int32_t bandwidth; /* Hz */
    int32_t reserved[2]; /* passed to the provider unread */
} velk_scan_entry;

/* What to scan: count 0 asks for the whole band. */
typedef struct velk_scan_configuration {
    int32_t count; /* entries in use, 0 to VELK_SCAN_CONFIGURATION_ENTRIES */
    velk_scan_entry entries[VELK_SCAN_CONFIGURATION_ENTRIES];
} velk_scan_configuration;

/* Asks the provider to scan and waits for its answer: VELK_OK when the scan
 * started. VELK_ERROR when the provider refused (no receiver, no frequency it
 * can tune), did not answer, runs (deactivate it first) or a scan runs
 * already; VELK_ERROR_INVALID_ARGUMENT for a count out of range. full_scan
 * is the client's wish: the SBTVD provider always scans the listed
 * frequencies afresh. */
int velk_discover_start(velk_handle handle, const velk_scan_configuration* configuration, int full_scan);
/* Asks the provider to end the running scan, which then reports its end
 * (event 7) with what it found so far. VELK_ERROR when no scan runs or the
 * provider did not answer. */
int velk_discover_cancel(velk_handle handle);

RUDA_EXTERN_C_END

#ifdef __cplusplus
static_assert(sizeof(velk_scan_configuration) == 2052, "scan configuration size");
#endif

#endif
