/* Version of the middleware build. */
#ifndef VELK_VERSION_H
#define VELK_VERSION_H

#include "velk_types.h"

RUDA_EXTERN_C_BEGIN

typedef struct velk_version_info {
    char build_id[128];  /* words joined by '_' */
    char version[64];    /* the middleware's version text */
    char build_date[32]; /* build stamp such as "20120514T1148Z" (UTC) */
} velk_version_info;

int velk_version_info_get(velk_version_info* info);

RUDA_EXTERN_C_END

#endif
