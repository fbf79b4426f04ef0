/* The pipeline's and the decoder layer's headers must compile as C. */
#include "mediahandler.h"
#include "mh_bitreader.h"
#include "mh_list.h"
#include "ruda_isma.h"
#include "ruda_mh_clock.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "umc_probe.h"
#include "umc_session.h"
#include "umc_sink.h"

int pipeline_headers_from_c(void);

int pipeline_headers_from_c(void)
{
    mh_bitreader reader;
    const uint8_t bytes[2] = {0xA5, 0x0F};
    mh_bitreader_init(&reader, bytes, sizeof bytes);
    return (int)mh_bitreader_read(&reader, 12);
}
