/*
 * Wraps the C heap: each block handed out here, text copies included, comes from malloc, calloc or
 * realloc and goes back through ruda_mem_free().
 */
#include "ruda_mem.h"

#include <cstdlib>
#include <cstring>

#include "ruda_string.h"

extern "C" {

void* ruda_mem_calloc(size_t size)
{
    // Null for a zero size is fixed here, since calloc may return a pointer for it.
    if (size == 0)
        return nullptr;
    return std::calloc(1, size);
}

void* ruda_mem_realloc(void* block, size_t size)
{
    return std::realloc(block, size);
}

void ruda_mem_free(void* block)
{
    std::free(block);
}

int ruda_string_duplicate(char** copy, const char* text)
{
    if (!copy)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *copy = nullptr;
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    size_t length = std::strlen(text) + 1;
    char* block = static_cast<char*>(std::malloc(length));
    if (!block)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(block, text, length);
    *copy = block;
    return RUDA_OK;
}

}
