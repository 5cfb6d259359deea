// A small fixture for the syntax tests: parses one expression from script text and evaluates it
// as text under the default number format, and reads the codes of the error lists.
#pragma once

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/exec_context.h"
#include "script/expression.h"
#include "script/variable.h"
#include "support/display_host_double.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

inline std::string SyntaxTestUtf8(ZVStringRef string)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !ZVStringConvertToUTF8(string, bytes, count))
        return "<failed>";
    std::string result(bytes, count);
    ZVMemoryDeallocate(bytes);
    return result;
}

inline std::string SyntaxTestListText(ZVErrorList *list)
{
    ZVStringRef text;
    if (!ZVErrorListCopyText(list, text))
        return "<failed>";
    std::string result = SyntaxTestUtf8(text);
    ZVValueRelease(text);
    return result;
}

// The codes of a list's entries, in order.
inline std::vector<int> SyntaxTestCodes(ZVErrorList *list)
{
    std::vector<int> codes;
    std::string all = SyntaxTestListText(list);
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        codes.push_back(atoi(all.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return codes;
}

class SyntaxExpressionTest : public ::testing::Test
{
protected:
    ZVExecContext ctxt;
    // No system interface here: the display's waits only let the time pass.
    ClocklessDisplayHostDouble clockless_display;
    ZVWiredScope<ZVDisplayHost> clockless_display_scope{ZVTheDisplayHost, &clockless_display};

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        ctxt.line = 4;
        ctxt.column = 2;
    }
    void TearDown() override
    {
        ZVExecContextDestroy(ctxt);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    void ClearErrors()
    {
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorListClear(ZVExecutionErrorList);
    }

    // The root of the expression (the caller deletes it), or none when the parse fails.
    ZVExpression *Parse(const std::string &text, ZVParseStatus *r_status = nullptr)
    {
        ZVStringRef script = nullptr;
        EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                                            kZVStringEncodingUTF8, false, script));
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVExpression *root = nullptr;
        ZVParseStatus status = ZVScriptPointParseExpression(sp, false, false, root);
        if (r_status != nullptr)
            *r_status = status;
        if (status != kZVParseStatusNormal)
        {
            delete root;
            return nullptr;
        }
        return root;
    }

    // The value as text, "<parse>" or "<eval>".
    std::string Eval(const std::string &text)
    {
        ZVExpression *root = Parse(text);
        if (root == nullptr)
            return "<parse>";
        ctxt.status = kZVExecStatusNormal;
        ZVStringRef result;
        bool ok = ZVExecContextEvalExpr(ctxt, root, 999, result);
        delete root;
        if (!ok)
            return "<eval>";
        std::string out = SyntaxTestUtf8(result);
        ZVValueRelease(result);
        return out;
    }

    // Stores a global variable for the expressions to read.
    void SetGlobal(const char *name, ZVValueRef value)
    {
        ZVVariable *variable = nullptr;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString(name), variable));
        ASSERT_TRUE(ZVVariableSetValue(variable, value));
    }
};
