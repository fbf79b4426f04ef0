#pragma once

#include <cstdio>

#include "CeHttpQuery.h"

// A download query that owns its target file: whoever deletes the query (the
// client after a cancel or at shut-down, or the listener) also closes the file.
class CeFileQuery : public CeHttpQuery {
public:
    ~CeFileQuery() override { closeFile(); }

    // True when there was no file or it closed cleanly.
    bool closeFile()
    {
        if (!file)
            return true;
        bool ok = std::fclose(file) == 0;
        file = nullptr;
        return ok;
    }
};
