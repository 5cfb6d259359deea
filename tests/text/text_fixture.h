// What the text tests share: the value library and the result for each test, strings from
// UTF-8, and the bytes a record writes or is read from.
#pragma once

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "objects/logical_font_table.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        saved_version = ZVStackFileVersion;
    }
    void TearDown() override
    {
        ZVStackFileVersion = saved_version;
        ZVLogicalFontTableClear();
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    uint16_t saved_version = 0;
};

inline ZVStringRef Str(const std::string &text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                                        kZVStringEncodingUTF8, false, string));
    return string;
}

inline std::string Utf8(ZVStringRef string)
{
    if (string == nullptr)
        return "<none>";
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, bytes, count))
        return "<failed>";
    std::string text(bytes, count);
    ZVMemoryDeallocate(bytes);
    return text;
}

inline std::string ResultText()
{
    ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
    if (result == nullptr || ZVVariableIsEmpty(result))
        return "";
    ZVValueRef value = ZVVariableGetValue(result);
    if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return "";
    return Utf8(reinterpret_cast<ZVStringRef>(value));
}

// Runs the writer on an empty memory stream and answers its bytes; the status goes to r_status.
template <typename F> Bytes Written(F write, uint32_t *r_status = nullptr)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    uint32_t status = write(stream);
    if (r_status != nullptr)
        *r_status = status;
    else
        EXPECT_EQ(status, 0u);
    const uint8_t *bytes = static_cast<const uint8_t *>(stream->GetNativeHandle());
    Bytes result(bytes, bytes + stream->GetLength());
    ZVStreamRelease(stream);
    return result;
}

// Runs the reader over the bytes; answers its status and, through r_left, the bytes it left.
template <typename F> uint32_t ReadFrom(const Bytes &bytes, F read, int64_t *r_left = nullptr)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    uint32_t status = read(stream);
    if (r_left != nullptr)
        *r_left = int64_t(bytes.size()) - ZVStreamTell(stream);
    ZVStreamRelease(stream);
    return status;
}
