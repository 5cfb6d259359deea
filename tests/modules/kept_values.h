// Values a test makes in passing (operands written inline) are kept here and released when the
// test ends, so the sanitizer's leak check sees none.
#pragma once

#include "module_fixture.h"

#include <vector>

inline std::vector<ZVValueRef> &KeptValues()
{
    static std::vector<ZVValueRef> values;
    return values;
}

template <typename T> inline T *Keep(T *value)
{
    KeptValues().push_back(reinterpret_cast<ZVValueRef>(value));
    return value;
}

inline void ReleaseKeptValues()
{
    for (ZVValueRef value : KeptValues())
        ZVValueRelease(value);
    KeptValues().clear();
}

// Inline operands are kept; the fixture's TearDown releases them.
#define ModuleTestString(text) Keep(::ModuleTestString(text))
