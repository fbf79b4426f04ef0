#pragma once

// The transport streams with known faults beside the project
// (ORVIK_SHARED_TS_DIR). A test without them skips, except where CI=true:
// there a missing folder fails the test, so that a run cannot pass without
// them.
#include <filesystem>

#include <gtest/gtest.h>

#include "ExternalTool.h"

#define ORVIK_REQUIRE_SHARED_STREAMS()                                                                   \
    do {                                                                                                 \
        if (!std::filesystem::is_directory(ORVIK_SHARED_TS_DIR)) {                                       \
            if (externaltool::requiredHere())                                                            \
                FAIL() << "the shared transport streams are missing: " << ORVIK_SHARED_TS_DIR;          \
            GTEST_SKIP() << "the shared transport streams are not here";                                 \
        }                                                                                                \
    } while (0)
