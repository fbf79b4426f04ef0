/*
 * Keeps texts under numeric ids in a table guarded by one mutex; a null text removes the entry,
 * and readers get their own heap copy, which they have to free.
 */
#include "ruda_manager_property.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "ruda_mem.h"

namespace {

std::mutex g_mutex;
std::map<uint32_t, std::string>& properties()
{
    static std::map<uint32_t, std::string> table;
    return table;
}

}

extern "C" {

int ruda_manager_get_property(uint32_t id, char** text)
{
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *text = nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = properties().find(id);
    if (found == properties().end())
        return RUDA_ERROR_NOT_FOUND;
    // The copy is made under the lock, since a set could replace the text meanwhile; the zeroed
    // extra byte ends it.
    char* copy = static_cast<char*>(ruda_mem_calloc(found->second.size() + 1));
    if (!copy)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(copy, found->second.c_str(), found->second.size());
    *text = copy;
    return RUDA_OK;
}

int ruda_manager_set_property(uint32_t id, const char* text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (text)
        properties()[id] = text;
    else
        properties().erase(id);
    return RUDA_OK;
}

}
