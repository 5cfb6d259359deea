// Text helpers for tests: engine strings to and from UTF-8.
#pragma once

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"

#include <gtest/gtest.h>

#include <string>

inline std::string Utf8(ZVStringRef string)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !ZVStringConvertToUTF8(string, bytes, count))
        return "<failed>";
    std::string result(bytes, count);
    ZVMemoryDeallocate(bytes);
    return result;
}

// A new string made from UTF-8 text; the caller releases it.
inline ZVStringRef String(const std::string &utf8)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8.data()), uint32_t(utf8.size()),
                                        kZVStringEncodingUTF8, false, string));
    return string;
}
