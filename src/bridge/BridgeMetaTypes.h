#pragma once

// Registers, once per process, every pointer and list type that the engine
// bridge's signals carry, under the names that connections by signature
// use. Queued connections need them; the program calls it at start-up and
// the bridge's handlers call it again (it is cheap after the first call).
void registerBridgeMetaTypes();
