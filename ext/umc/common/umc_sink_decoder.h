// What both sinks share: filling a new decoder from the controller's output
// settings, hooks into those settings, and the decoders' diagnostics.
#pragma once

#include "ruda_mhcontrol.h"
#include "umc_session.h"

namespace umcsink {

// Fills the decoder's parameters from the output settings (null: none).
void fillDecoder(umc_session* decoder, const mh_output_settings* settings, int mode);

// Installs the volume and size hooks with the sink's state where the settings
// have none yet, so that the first sink of a controller owns both.
void installHooks(mh_output_settings* settings, int (*volumeSet)(mh_hook*, int),
                  int (*sizeSet)(mh_hook*, int, int), void* state);

// What the sinks' hooks do: keep the value in the settings and apply it to
// the decoder (nothing without a decoder).
int resizeDecoder(umc_session* decoder, mh_output_settings* settings, int width, int height);
int setDecoderVolume(umc_session* decoder, mh_output_settings* settings, int volume);

// Writes the decoder's counters and errors to the diagnostic log.
void logDiagnostics(umc_session* decoder);

}
