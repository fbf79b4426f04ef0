/* The pipeline's intrusive lists: a record that sits in a list begins with
 * an mh_link, and the list links the record itself. */
#ifndef MH_LIST_H
#define MH_LIST_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

typedef struct mh_link {
    struct mh_link* next;
    struct mh_link* previous;
} mh_link;

typedef struct mh_list {
    mh_link* first;
    mh_link* last;
    size_t count;
} mh_list;

void mh_list_append(mh_list* list, mh_link* item);
/* 0 when the item was in the list, 1 when it was not. */
int mh_list_remove(mh_list* list, mh_link* item);

RUDA_EXTERN_C_END

#endif
