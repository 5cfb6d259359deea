// A small fixture for the module tests: the foundation and the error lists, one execution
// context, the codes of the execution-error list, and texts in UTF-8.
#pragma once

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include <string>

inline std::string ModuleTestUtf8(ZVStringRef string)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !ZVStringConvertToUTF8(string, bytes, count))
        return "<failed>";
    std::string result(bytes, count);
    ZVMemoryDeallocate(bytes);
    return result;
}

inline ZVStringRef ModuleTestString(const std::string &utf8)
{
    ZVStringRef string = nullptr;
    ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8.data()), uint32_t(utf8.size()),
                            kZVStringEncodingUTF8, false, string);
    return string;
}

class ModuleTest : public ::testing::Test
{
protected:
    ZVExecContext ctxt;

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        ZVExecContextDestroy(ctxt);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // The code of the last execution error ("" when none), and a fresh context status.
    std::string TakeErrors()
    {
        ZVStringRef text = nullptr;
        std::string result;
        if (ZVErrorListCopyText(ZVExecutionErrorList, text))
            result = ModuleTestUtf8(text);
        ZVValueRelease(text);
        ZVErrorListClear(ZVExecutionErrorList);
        ctxt.status = kZVExecStatusNormal;
        size_t comma = result.find(',');
        return comma == std::string::npos ? result : result.substr(0, comma);
    }
};
