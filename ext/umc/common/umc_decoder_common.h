// What every user of UMC decoders here shares: the decoder parameter the
// middleware hands them and the diagnostic read-out.
#pragma once

#include "umc_session.h"

namespace umccommon {

// Middleware property 4096 as a decimal number; 0 when it is not set.
int sessionParameter();

// Writes the decoder's counters and errors to the diagnostic log (verbose
// level only), each line headed by who.
void logDiagnostics(umc_session* decoder, const char* who);

}
