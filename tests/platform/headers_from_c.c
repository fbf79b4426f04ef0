/* The platform headers must compile as C: this file includes them all. */
#include <stdlib.h>

#include "ruda_base64.h"
#include "ruda_crypt.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_manager.h"
#include "ruda_manager_property.h"
#include "ruda_mem.h"
#include "ruda_sdp.h"
#include "ruda_socket.h"
#include "ruda_string.h"
#include "ruda_thread.h"
#include "ruda_time.h"
#include "velk_callback.h"
#include "velk_device.h"
#include "velk_fake_device.h"
#include "velk_version.h"

int headers_from_c_duplicate(void);

int headers_from_c_duplicate(void)
{
    char* copy = 0;
    int ok = ruda_string_duplicate(&copy, "text") == RUDA_OK && copy[4] == '\0';
    free(copy); /* the same allocator as ruda_mem_free */
    return ok;
}
