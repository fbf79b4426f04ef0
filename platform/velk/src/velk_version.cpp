/*
 * Fills the caller's record with three build texts, each of which a build can define in place of
 * the default; snprintf cuts longer texts to the field and ends them with a zero.
 */
#include "velk_version.h"

#include <cstdio>

#ifndef VELK_BUILD_ID
#define VELK_BUILD_ID "Orvik_TV_for_SBTVD-HD_Dedarid_-_pid_KX47RW"
#endif
#ifndef VELK_VERSION_TEXT
#define VELK_VERSION_TEXT "velk 1.0.0"
#endif
#ifndef VELK_BUILD_DATE
#define VELK_BUILD_DATE "20120514T1148Z"
#endif

extern "C" int velk_version_info_get(velk_version_info* info)
{
    if (!info)
        return VELK_ERROR_INVALID_ARGUMENT;
    std::snprintf(info->build_id, sizeof info->build_id, "%s", VELK_BUILD_ID);
    std::snprintf(info->version, sizeof info->version, "%s", VELK_VERSION_TEXT);
    std::snprintf(info->build_date, sizeof info->build_date, "%s", VELK_BUILD_DATE);
    return VELK_OK;
}
