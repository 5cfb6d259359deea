// Scans arbitrary script text (as UTF-16 units) to its end: every answer of the scanner, the
// statement skips, back ups, saved points and lookups must stay within the text and end.

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize() && ZVErrorListsInitialize();
    if (!initialized || size < 1)
        return 0;
    uint8_t options = data[0];
    std::vector<unichar_t> units((size - 1) / 2);
    if (!units.empty())
        memcpy(units.data(), data + 1, units.size() * sizeof(unichar_t));
    ZVStringRef text;
    if (!ZVStringCreateWithChars(units.data(), uint32_t(units.size()), text))
        return 0;
    ZVScriptPoint point;
    if (ZVScriptPointConstructForText(point, nullptr, nullptr, text))
    {
        ZVScriptPointSetServerPageMode(point, options & 1);
        ZVScriptPointSetEscapeFlag(point, options & 2);
        ZVScriptPoint saved;
        // Every scan consumes something or ends, so the steps are bounded by the text; a back up
        // is done at most once per token read.
        for (uint32_t steps = 0; steps < 4 * uint32_t(size) + 16; steps++)
        {
            ZVCharClass type;
            ZVParseStatus status = ZVScriptPointNext(point, type);
            if (status == kZVParseStatusError || status == kZVParseStatusEndOfScript)
                break;
            if (status == kZVParseStatusEndOfLine)
            {
                if (ZVScriptPointSkipLine(point) == kZVParseStatusEndOfScript)
                    break;
                continue;
            }
            const ZVKeywordEntry *row;
            ZVScriptPointLookup(point, kZVKeywordTableFactor, row);
            const ZVScriptConstant *constant;
            ZVScriptPointLookupConstant(point, constant);
            ZVScriptPointGetTokenString(point);
            if (steps % 7 == (options >> 2) % 7)
                ZVScriptPointSave(point, saved);
            if (steps % 5 == 3)
                ZVScriptPointSkipToken(point, kZVKeywordTableCommand, kZVTokenClassCommand, 0);
        }
        if (saved.text != nullptr)
            ZVScriptPointRestore(point, saved);
        ZVScriptPointBackup(point);
        ZVScriptPointBackup(point);
    }
    ZVValueRelease(text);
    ZVErrorListClear(ZVParseErrorList);
    return 0;
}
