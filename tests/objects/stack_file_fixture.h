// Helpers the stack-file tests share: strings to and from UTF-8, the text of "the result",
// a stack factory for the mode's services, and a temporary folder for the files they save.
#pragma once

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "script/variable.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The UTF-8 text of a string; `missing` for none.
inline std::string StringText(ZVStringRef string, const char *missing = "")
{
    if (string == nullptr)
        return missing;
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, bytes, count))
        return "<failed>";
    std::string text(bytes, count);
    ZVMemoryDeallocate(bytes);
    return text;
}

// "the result" when it holds a string, else "".
inline std::string ResultText()
{
    ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
    if (result == nullptr || ZVVariableIsEmpty(result))
        return "";
    ZVValueRef value = ZVVariableGetValue(result);
    if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return "";
    return StringText(reinterpret_cast<ZVStringRef>(value));
}

// A new string made from UTF-8 text; the caller releases it.
inline ZVStringRef Str(const std::string &text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                                        kZVStringEncodingUTF8, false, string));
    return string;
}

// A new folder under /tmp whose name begins with the prefix; "" when none could be made.
inline std::string MakeTempFolder(const std::string &prefix)
{
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

// Removes the folder and everything in it; true when that worked.
inline bool RemoveFolder(const std::string &folder)
{
    std::string command = "rm -rf '" + folder + "'";
    return system(command.c_str()) == 0;
}
