#include "ruda_list.h"

#include <cstring>

#include "ruda_mem.h"

namespace {

bool holds(const ruda_list_t* list, const ruda_list_link* link)
{
    for (const ruda_list_link* at = list->head; at; at = at->next) {
        if (at == link)
            return true;
    }
    return false;
}

}

extern "C" {

int ruda_list_add(ruda_list_t* list, void* item, size_t size, int flags, int copy)
{
    if (!list || !item || size < sizeof(ruda_list_link) || flags != 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    auto* link = static_cast<ruda_list_link*>(item);
    if (copy) {
        link = static_cast<ruda_list_link*>(ruda_mem_calloc(size));
        if (!link)
            return RUDA_ERROR_NO_MEMORY;
        std::memcpy(link, item, size);
    } else if (holds(list, link)) {
        // Linking a record twice would make the list a loop.
        return RUDA_ERROR_INVALID_ARGUMENT;
    }
    link->next = nullptr;
    link->prev = list->tail;
    if (list->tail)
        list->tail->next = link;
    else
        list->head = link;
    list->tail = link;
    list->count++;
    return RUDA_OK;
}

int ruda_list_len(const ruda_list_t* list)
{
    return list ? list->count : 0;
}

void* ruda_list_first(const ruda_list_t* list)
{
    return list ? list->head : nullptr;
}

void* ruda_list_next(const void* item)
{
    return item ? static_cast<const ruda_list_link*>(item)->next : nullptr;
}

int ruda_list_unlink(ruda_list_t* list, void* item)
{
    if (!list || !item)
        return RUDA_ERROR_INVALID_ARGUMENT;
    auto* link = static_cast<ruda_list_link*>(item);
    if (!holds(list, link))
        return RUDA_ERROR_NOT_FOUND;
    if (link->prev)
        link->prev->next = link->next;
    else
        list->head = link->next;
    if (link->next)
        link->next->prev = link->prev;
    else
        list->tail = link->prev;
    link->next = nullptr;
    link->prev = nullptr;
    list->count--;
    return RUDA_OK;
}

int ruda_list_remove(ruda_list_t* list, void* item)
{
    int result = ruda_list_unlink(list, item);
    if (result == RUDA_OK)
        ruda_mem_free(item);
    return result;
}

int ruda_list_clear(ruda_list_t* list)
{
    if (!list)
        return RUDA_ERROR_INVALID_ARGUMENT;
    ruda_list_link* at = list->head;
    while (at) {
        ruda_list_link* next = at->next;
        ruda_mem_free(at);
        at = next;
    }
    *list = ruda_list_t{};
    return RUDA_OK;
}

}
