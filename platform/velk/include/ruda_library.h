/* Facts about shared libraries read from their files, without loading them. */
#ifndef RUDA_LIBRARY_H
#define RUDA_LIBRARY_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* 1 when the file is a shared library of this machine's kind whose dynamic
 * symbol table defines the symbol itself (not through a dependency); 0 for
 * such a library without it; -1 for a file that is not one (or is damaged or
 * unreadable). Plug-in scans ask this first, so that no other library's code
 * runs just because it shares the directory. */
int ruda_library_exports(const char* path, const char* symbol);

RUDA_EXTERN_C_END

#endif
