// Inside the chip library stand-in.
#pragma once

namespace virtual_stick {

// The factor the library's event waits are stretched by (tests shrink it).
double timeScale();

}
