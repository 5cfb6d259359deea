// Test helpers: the native text of a string, and the text of an error list.
#pragma once

#include "foundation/foundation.h"
#include "script/error_list.h"

#include <string>

inline std::string Text(ZVStringRef string)
{
    const char *c = string != nullptr ? ZVStringGetNativeCString(string) : nullptr;
    return c == nullptr ? "<none>" : c;
}

inline std::string ListText(ZVErrorList *list)
{
    ZVStringRef text;
    if (!ZVErrorListCopyText(list, text))
        return "<failed>";
    std::string result = Text(text);
    ZVValueRelease(text);
    return result;
}
