/* Memory blocks shared across library boundaries. They come from the C
 * allocator, so ruda_mem_free and free are interchangeable. */
#ifndef RUDA_MEM_H
#define RUDA_MEM_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* A zeroed block; null when size is 0 or memory is exhausted. */
void* ruda_mem_calloc(size_t size);
/* Grows or shrinks a block (null block: a new one); the added bytes are not zeroed. */
void* ruda_mem_realloc(void* block, size_t size);
/* Frees a block; null is ignored. */
void ruda_mem_free(void* block);

RUDA_EXTERN_C_END

#endif
