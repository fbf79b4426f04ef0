// Loading the middleware plug-ins of the library directory.
#include <algorithm>
#include <dlfcn.h>
#include <link.h>
#include <filesystem>
#include <string>
#include <vector>

#include "ruda_debug.h"
#include "ruda_library.h"
#include "ruda_manager_internal.h"

namespace {

using PluginEntry = int (*)(void);

// True when the symbol is defined in the library itself, not in one of the
// libraries it depends on (dlsym searches those too). Compared by the loaded
// object, not by its path: a library loaded before through another path
// (another directory linking the same file, since removed) is the same object.
bool definedIn(void* symbol, void* library)
{
    Dl_info info{};
    link_map* symbolObject = nullptr;
    link_map* libraryObject = nullptr;
    if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolObject), RTLD_DL_LINKMAP) ||
        dlinfo(library, RTLD_DI_LINKMAP, &libraryObject) != 0)
        return false;
    return symbolObject && symbolObject == libraryObject;
}

}

namespace ruda_manager_internal {

void loadPlugins(const std::string& libDir)
{
    std::error_code error;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(libDir, error)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            files.push_back(entry.path().string());
    }
    if (error)
        ruda_debug_log("velk_init: cannot read the library directory %s (%s)", libDir.c_str(), error.message().c_str());
    // A fixed order, so that every start registers the interfaces alike.
    std::sort(files.begin(), files.end());

    std::vector<PluginEntry> called;
    for (const std::string& file : files) {
        // Only libraries that define the entry are opened: no other library's
        // code runs because it shares the directory.
        int exports = ruda_library_exports(file.c_str(), "ruda_init");
        if (exports < 0)
            ruda_debug_log("velk_init: %s is not a library this system can load; skipped", file.c_str());
        if (exports != 1)
            continue;
        // Libraries stay loaded: their records, callbacks and threads are in use.
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ruda_debug_log("velk_init: cannot load %s: %s", file.c_str(), dlerror());
            continue;
        }
        auto entry = reinterpret_cast<PluginEntry>(dlsym(library, "ruda_init"));
        if (!entry || !definedIn(reinterpret_cast<void*>(entry), library)) {
            // Not a middleware plug-in (content plug-ins share the directory).
            dlclose(library);
            continue;
        }
        if (std::find(called.begin(), called.end(), entry) != called.end())
            continue;
        called.push_back(entry);
        int result = entry();
        if (result != 0)
            ruda_debug_log("velk_init: ruda_init of %s failed (%d)", file.c_str(), result);
        else
            ruda_debug_log_category(RUDA_DEBUG_INFO, "velk_init: loaded %s", file.c_str());
    }
}

}
