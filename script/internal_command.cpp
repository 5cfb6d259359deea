// The `_internal` command and its extension table. See internal_command.h.
#include "script/internal_command.h"

#include <cstring>
#include <new>

#include "foundation/foundation.h"

// The registered rows in registration order; the blocks are the callers'.
static const ZVInternalCommandRow **s_rows = nullptr;
static uint32_t s_row_count = 0;
static uint32_t s_row_capacity = 0;

bool ZVInternalCommandsRegister(const ZVInternalCommandRow *rows)
{
    for (const ZVInternalCommandRow *row = rows; row != nullptr && row->first != nullptr; row++)
    {
        if (row->maker == nullptr)
            return false;
        if (s_row_count == s_row_capacity)
        {
            uint32_t capacity = s_row_capacity == 0 ? 16 : s_row_capacity * 2;
            const ZVInternalCommandRow **grown;
            if (!ZVMemoryNewArray(capacity, grown))
                return false;
            if (s_row_count != 0)
                memcpy(grown, s_rows, s_row_count * sizeof(*s_rows));
            ZVMemoryDeleteArray(s_rows);
            s_rows = grown;
            s_row_capacity = capacity;
        }
        s_rows[s_row_count++] = row;
    }
    return true;
}

void ZVInternalCommandsClear()
{
    ZVMemoryDeleteArray(s_rows);
    s_rows = nullptr;
    s_row_count = 0;
    s_row_capacity = 0;
}

uint32_t ZVInternalCommandsGetCount() { return s_row_count; }

ZVStatement *ZVInternalCommandCreate() { return new (std::nothrow) ZVInternalCommand(); }

ZVInternalCommand::~ZVInternalCommand() { delete statement; }

// Whether the current token is an identifier whose text is exactly the word.
static bool TokenIsExactly(ZVScriptPoint &sp, ZVCharClass type, const char *word)
{
    if (type != kZVCharClassIdentifier)
        return false;
    return ZVStringIsEqualToCString(ZVScriptPointGetTokenString(sp), word, kZVStringOptionCompareExact);
}

ZVParseStatus ZVInternalCommand::parse(ZVScriptPoint &sp)
{
    initpoint(sp);

    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassIdentifier)
    {
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, kZVParseErrorInternalNoCommand, sp);
        return kZVParseStatusError;
    }

    // Each row with a second word reads one token further; when it does not match, the script
    // point goes back to just after the first word for the next row.
    ZVScriptPoint after_first;
    ZVScriptPointSave(sp, after_first);
    const ZVInternalCommandRow *match = nullptr;
    for (uint32_t i = 0; i < s_row_count && match == nullptr; i++)
    {
        const ZVInternalCommandRow *row = s_rows[i];
        ZVScriptPointRestore(sp, after_first);
        if (!TokenIsExactly(sp, type, row->first))
            continue;
        if (row->second == nullptr)
        {
            match = row;
            break;
        }
        ZVCharClass second_type;
        if (ZVScriptPointNext(sp, second_type) == kZVParseStatusNormal && TokenIsExactly(sp, second_type, row->second))
            match = row;
    }
    if (match == nullptr)
        ZVScriptPointRestore(sp, after_first);
    if (match == nullptr)
    {
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, kZVParseErrorInternalNoCommand, sp);
        return kZVParseStatusError;
    }

    statement = match->maker->Make();
    if (statement == nullptr || statement->parse(sp) != kZVParseStatusNormal)
        return kZVParseStatusError;

    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
        return kZVParseStatusNormal;
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, kZVParseErrorInternalBadLineEnd, sp);
    return kZVParseStatusError;
}

void ZVInternalCommand::exec(ZVExecContext &ctxt)
{
    if (statement == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    statement->exec(ctxt);
    if (ctxt.status != kZVExecStatusNormal)
        ctxt.status = kZVExecStatusError;
}
