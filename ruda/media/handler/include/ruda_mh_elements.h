/* Capability functions of the element kinds built into the pipeline. */
#ifndef RUDA_MH_ELEMENTS_H
#define RUDA_MH_ELEMENTS_H

#include "mediahandler.h"

RUDA_EXTERN_C_BEGIN

int ruda_mh_udpsockethandler_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_rtpparser_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_rtpp_mpeg2_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_rtpp_h264_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_sdpparser_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_filereader_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_rtpp_mpeg4_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_rtpp_mp4latm_get_capabilities(mh_capabilities* capabilities);
/* ISMA elements: exported for registration, in no slot of the module table. */
int ruda_mh_ismakeyhandler_get_capabilities(mh_capabilities* capabilities);
int ruda_mh_ismaparser_get_capabilities(mh_capabilities* capabilities);

RUDA_EXTERN_C_END

#endif
