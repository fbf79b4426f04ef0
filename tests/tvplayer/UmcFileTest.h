#pragma once

#include <gtest/gtest.h>

#include "TempDir.h"
#include "umc_probe.h"

// Sessions play files as fast as they decode, without sound; a temporary
// folder holds the streams a test writes.
class UmcFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        umc_probe_set_file_speed(0);
        umc_probe_set_audio_output("null");
    }
    void TearDown() override
    {
        umc_probe_set_file_speed(-1);
        umc_probe_set_audio_output("");
    }
    TempDir dir;
};
