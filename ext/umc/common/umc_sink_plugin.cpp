// The middleware plug-in entry of libumcsink.
#include "umc_sink.h"

extern "C" int ruda_init(void)
{
    ruda_mhcontrol_register_plugin(ruda_umc_push_input_get_capabilities);
    ruda_mhcontrol_register_plugin(ruda_umc_stream_input_get_capabilities);
    return 0;
}
