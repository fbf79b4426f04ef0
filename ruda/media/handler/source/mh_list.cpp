/*
 * Appends to and unlinks from a doubly linked list whose links live in the items, so nothing is
 * allocated or freed.
 */
#include "mh_list.h"

extern "C" {

void mh_list_append(mh_list* list, mh_link* item)
{
    if (!list || !item)
        return;
    item->next = nullptr;
    item->previous = list->last;
    if (list->last)
        list->last->next = item;
    else
        list->first = item;
    list->last = item;
    list->count++;
}

int mh_list_remove(mh_list* list, mh_link* item)
{
    if (!list || !item)
        return 1;
    // The walk proves that the item is on this list before its links are changed; otherwise 1 is
    // returned.
    mh_link* found = list->first;
    while (found && found != item)
        found = found->next;
    if (!found)
        return 1;
    if (item->previous)
        item->previous->next = item->next;
    else
        list->first = item->next;
    if (item->next)
        item->next->previous = item->previous;
    else
        list->last = item->previous;
    item->next = item->previous = nullptr;
    list->count--;
    return 0;
}

}
