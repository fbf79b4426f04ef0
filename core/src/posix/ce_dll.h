#pragma once

// Loading of shared libraries, for the content plug-ins.
extern "C" {

// Loads the library with lazy binding: 1 and the handle, or 0.
int ce_dll_open(const char* path, void** handle);
// 1 and the address when the library itself defines the symbol, else 0.
int ce_dll_sym(void* handle, const char* name, void** symbol);
// 1 when the handle is not null and the library was unloaded.
int ce_dll_close(void* handle);
}
