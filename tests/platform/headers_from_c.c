/* The platform headers must compile as C: this file includes them all. */
#include <stdlib.h>

#include "ruda_base64.h"
#include "ruda_bit.h"
#include "ruda_crypt.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_library.h"
#include "ruda_list.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "ruda_ring_buffer.h"
#include "ruda_sdp.h"
#include "ruda_socket.h"
#include "ruda_string.h"
#include "ruda_task.h"
#include "ruda_thread.h"
#include "ruda_time.h"
#include "ruda_timeout.h"
#include "ruda_ts.h"
#include "ruda_xml.h"
#include "velk_attribute.h"
#include "velk_callback.h"
#include "velk_device.h"
#include "velk_discover.h"
#include "velk_esg.h"
#include "velk_fake_device.h"
#include "velk_init.h"
#include "velk_interface.h"
#include "velk_msg.h"
#include "velk_property.h"
#include "velk_provider.h"
#include "velk_version.h"

/* In C before C23 an empty parameter list would leave the arguments unchecked, so the prototype
   spells out (void). */
int headers_from_c_duplicate(void);

int headers_from_c_duplicate(void)
{
    char* copy = 0;
    /* "text" has four characters, so index 4 must hold the terminator. The && reads copy only
       after the call reported success. */
    int ok = ruda_string_duplicate(&copy, "text") == RUDA_OK && copy[4] == '\0';
    /* If the call left copy at its initial 0, free does nothing, so both outcomes may pass through
       here. */
    free(copy); /* the same allocator as ruda_mem_free */
    return ok;
}
