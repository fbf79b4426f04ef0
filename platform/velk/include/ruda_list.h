/* Linked lists of records. Every record kept in a list begins with a
 * ruda_list_link; the list owns the records it holds and frees them with
 * ruda_mem_free when they are removed or the list is cleared. */
#ifndef RUDA_LIST_H
#define RUDA_LIST_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* The head of every record kept in a list; only the list writes it. A walk
 * may follow next from record to record (null ends the list). */
typedef struct ruda_list_link {
    struct ruda_list_link* next;
    struct ruda_list_link* prev;
} ruda_list_link;

/* A list; a zeroed record is an empty list. */
typedef struct ruda_list {
    ruda_list_link* head;
    ruda_list_link* tail;
    int count;
} ruda_list_t;

/* Appends a record of size bytes (its link included). With copy 1 the list
 * keeps a copy and the caller keeps the record; with copy 0 the list links the
 * record itself, which must come from ruda_mem_calloc, and owns it from then
 * on. flags is reserved and must be 0. */
int ruda_list_add(ruda_list_t* list, void* item, size_t size, int flags, int copy);
/* The number of records held. */
int ruda_list_len(const ruda_list_t* list);
/* The first record and the one after item; null at the end. */
void* ruda_list_first(const ruda_list_t* list);
void* ruda_list_next(const void* item);
/* Takes the record out of the list without freeing it: the caller owns it
 * again. RUDA_ERROR_NOT_FOUND when the list does not hold it. */
int ruda_list_unlink(ruda_list_t* list, void* item);
/* Takes the record out of the list and frees it. */
int ruda_list_remove(ruda_list_t* list, void* item);
/* Frees every record; the list is empty afterwards. */
int ruda_list_clear(ruda_list_t* list);

RUDA_EXTERN_C_END

#endif
