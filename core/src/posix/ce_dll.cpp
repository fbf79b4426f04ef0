#include "ce_dll.h"

#include <dlfcn.h>
#include <link.h>

extern "C" {

int ce_dll_open(const char* path, void** handle)
{
    if (!path || !handle)
        return 0;
    *handle = dlopen(path, RTLD_LAZY);
    if (!*handle) {
        dlerror();
        return 0;
    }
    return 1;
}

int ce_dll_sym(void* handle, const char* name, void** symbol)
{
    if (!handle || !name || !symbol)
        return 0;
    dlerror();
    void* found = dlsym(handle, name);
    if (!found || dlerror())
        return 0;
    // dlsym also searches the library's dependencies; a symbol found there
    // belongs to another library and must not make this one a plug-in.
    struct link_map* library = nullptr;
    struct link_map* definer = nullptr;
    Dl_info info;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 ||
        !dladdr1(found, &info, reinterpret_cast<void**>(&definer), RTLD_DL_LINKMAP) || definer != library)
        return 0;
    *symbol = found;
    return 1;
}

int ce_dll_close(void* handle)
{
    if (!handle)
        return 0;
    return dlclose(handle) == 0 ? 1 : 0;
}
}
