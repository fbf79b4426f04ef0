/* libumcsink: two sink elements of the media pipeline that feed what reaches
 * them into UMC decoder sessions. Its plug-in entry ruda_init registers them
 * with the pipeline. */
#ifndef UMC_SINK_H
#define UMC_SINK_H

#include "mediahandler.h"
#include "ruda_mhcontrol.h"
#include "umc_session.h"

RUDA_EXTERN_C_BEGIN

/* The push sink: transport-stream bytes into one decoder in transport-stream mode. */
int ruda_umc_push_input_get_capabilities(mh_capabilities* capabilities);
/* The stream sink: elementary streams into a decoder in elementary-stream mode. */
int ruda_umc_stream_input_get_capabilities(mh_capabilities* capabilities);

extern uint32_t _umc_push_intypes[2];
extern uint32_t _umc_push_outtypes[1];
extern uint32_t _umc_stream_intypes[10];
extern uint32_t _umc_stream_outtypes[1];

/* Registers both sinks with the pipeline's module table; 0. */
int ruda_init(void);

RUDA_EXTERN_C_END

#endif
