// A test fixture that runs the value library for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include "foundation/foundation.h"

class ValueLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVErrorFetch();
    }
    void TearDown() override
    {
        __ZVMemoryFailAfter(0);
        ZVErrorSetHandler(nullptr);
        ZVErrorFetch();
        ZVFoundationFinalize();
    }
};
