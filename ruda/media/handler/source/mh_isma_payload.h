// The ISMACryp handling of a payload that carries one access unit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mh_faults.h"
#include "ruda_isma.h"

namespace mh {

// Reads the ISMACryp AU header at the start of the payload, moves data and
// length past it and decrypts the rest in place. false when the payload is to
// be dropped: no key for it yet, or the header does not fit.
bool decryptSingleUnit(const ruda_isma_state& state, uint8_t** data, size_t* length, FaultLog& faults);

}
