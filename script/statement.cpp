// Statements: the base operations, statement lists, the handler-call statement and the parse
// routines that several command classes share. See statement.h.
#include "script/statement.h"

#include <cstdio>

#include "foundation/foundation.h"
#include "script/expression.h"
#include "script/handler_call.h"
#include "script/parameter.h"

// ---- The base ------------------------------------------------------------------------------------

ZVStatement::~ZVStatement() {}

// Reads no token, so a command with arguments needs its own parse. Such an override has to record
// the position itself, as ZVHandlerCallStatement::parse does, or line and column stay 0.
ZVParseStatus ZVStatement::parse(ZVScriptPoint &sp)
{
    initpoint(sp);
    return kZVParseStatusNormal;
}

void ZVStatement::exec(ZVExecContext &ctxt)
{
    fprintf(stderr, "ERROR: exec method for statement not implemented properly\n");
}

void ZVStatement::compile(ZVSyntaxTrace &trace)
{
    ZVTraceBeginStatement(trace, line, column);
    ZVTraceExecUnimplemented(trace);
    ZVTraceEndStatement(trace);
}

// A statement that spans several script lines has to override this, or ZVStatementListLineCount
// comes out too low for the list that holds it.
uint32_t ZVStatement::linecount() { return 1; }

void ZVStatement::initpoint(const ZVScriptPoint &sp) { ZVScriptPointGetErrorPosition(sp, line, column); }

uint32_t ZVStatementListLineCount(ZVStatement *first)
{
    uint32_t count = 0;
    for (ZVStatement *statement = first; statement != nullptr; statement = statement->next)
        count += statement->linecount();
    return count;
}

void ZVStatementListDelete(ZVStatement *first)
{
    while (first != nullptr)
    {
        // The link is read before the delete because it lies inside the member being freed. The
        // destructor leaves next alone, so this loop is what frees the rest of the list.
        ZVStatement *next = first->next;
        delete first;
        first = next;
    }
}

void ZVStatementListAppend(ZVStatement *&x_first, ZVStatement *&x_last, ZVStatement *statement)
{
    // Cuts any link the statement still has, so that it ends the list and brings no old followers
    // along. x_last is read only when x_first is set, so for an empty list it is enough that
    // x_first is null.
    statement->next = nullptr;
    if (x_first == nullptr)
        x_first = statement;
    else
        x_last->next = statement;
    x_last = statement;
}

// ---- Helpers of the parse routines -----------------------------------------------------------------

static void AddParseError(uint16_t code, const ZVScriptPoint &sp)
{
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
}

// Whether the current token is a word of the table with that token class.
static bool TokenIsClass(ZVScriptPoint &sp, uint32_t table, ZVTokenClass token_class)
{
    const ZVKeywordEntry *row;
    // The order of the two tests matters: row has no value until the lookup succeeds.
    return ZVScriptPointLookup(sp, table, row) == kZVParseStatusNormal && row->token_class == token_class;
}

// "else" is looked up in the command table, while "and", "to", the modifier keys and the time
// units are looked up in the factor table, so TokenFactorRow cannot stand in for this test.
static bool TokenIsElse(ZVScriptPoint &sp) { return TokenIsClass(sp, kZVKeywordTableCommand, kZVTokenClassElse); }

// The factor-table row of the current token, when it is a word of the class.
static bool TokenFactorRow(ZVScriptPoint &sp, ZVTokenClass token_class, int32_t &r_id)
{
    const ZVKeywordEntry *row;
    if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) != kZVParseStatusNormal || row->token_class != token_class)
        return false;
    r_id = row->token_id;
    return true;
}

// ---- Parameter lists -----------------------------------------------------------------------------

ZVParseStatus ZVStatementParseParameters(ZVScriptPoint &sp, ZVParameter *&r_parameters)
{
    // A chain passed in is extended at its end, not replaced, so r_parameters must be null or a
    // valid chain on entry.
    ZVParameter *last = r_parameters;
    while (last != nullptr && last->next != nullptr)
        last = last->next;

    // Tells an empty list, which is valid, from a line that ends after a separator: nothing after
    // the command word answers normal, while "a," adds error 394.
    bool after_comma = false;
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
            return kZVParseStatusError;
        if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
        {
            if (after_comma)
            {
                AddParseError(kZVParseErrorParameterBad, sp);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        if (TokenIsElse(sp))
        {
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
        // The token was read only to detect the line end or an "else"; it goes back so that
        // ZVParameterParse starts with it.
        ZVScriptPointBackup(sp);

        ZVParameter *parameter;
        if (!ZVParameterCreate(parameter))
        {
            AddParseError(kZVParseErrorParameterBad, sp);
            return kZVParseStatusError;
        }
        // The parameter is linked before it is parsed, so one that fails is already in the
        // caller's chain and is freed with it.
        if (last == nullptr)
            r_parameters = parameter;
        else
            last->next = parameter;
        last = parameter;
        if (ZVParameterParse(parameter, sp) != kZVParseStatusNormal)
        {
            AddParseError(kZVParseErrorParameterBad, sp);
            return kZVParseStatusError;
        }

        status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (status != kZVParseStatusNormal)
        {
            AddParseError(kZVParseErrorParameterBadScan, sp);
            return kZVParseStatusError;
        }
        if (TokenIsElse(sp))
        {
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
        if (type != kZVCharClassComma)
        {
            AddParseError(kZVParseErrorListBadSeparator, sp);
            return kZVParseStatusError;
        }
        after_comma = true;
    }
}

// ---- Chunk lists -----------------------------------------------------------------------------------

ZVParseStatus ZVStatementParseChunkList(ZVScriptPoint &sp, ZVChunk *&r_first, bool destination)
{
    // r_first is written only once a first chunk has parsed. An empty list leaves it as it was, so
    // the caller sets it to null beforehand.
    ZVChunk *last = nullptr;
    // With "a and b" both chunks are chained and the answer is normal; with "a and" the line end
    // adds error 391, and the chunk for "a" stays in r_first.
    bool after_and = false;
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
            return kZVParseStatusError;
        if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
        {
            if (after_and)
            {
                AddParseError(kZVParseErrorChunkListBadChunk, sp);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        if (TokenIsElse(sp))
        {
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
        ZVScriptPointBackup(sp);

        ZVChunk *chunk = ZVChunkCreate(destination);
        if (chunk == nullptr || ZVChunkParse(chunk, sp) != kZVParseStatusNormal)
        {
            // Unlike a parameter, a chunk joins the chain only after it has parsed, so a failed
            // one is reachable only here and must be deleted here.
            if (chunk != nullptr)
                ZVChunkDelete(chunk);
            AddParseError(kZVParseErrorChunkListBadChunk, sp);
            return kZVParseStatusError;
        }
        if (last == nullptr)
            r_first = chunk;
        else
            ZVChunkSetNext(last, chunk);
        last = chunk;

        status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (status != kZVParseStatusNormal)
        {
            AddParseError(kZVParseErrorChunkListBadSeparator, sp);
            return kZVParseStatusError;
        }
        int32_t id;
        // Both words belong to the command around the list, so the token is put back for the
        // caller to read.
        if (TokenIsElse(sp) || TokenFactorRow(sp, kZVTokenClassTo, id))
        {
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
        // The class covers other binary operators too, so the id must also match. It is compared
        // only after TokenFactorRow succeeds, since a failed lookup leaves it unset.
        if (!TokenFactorRow(sp, kZVTokenClassBinaryOperator, id) || id != kZVOperatorAnd)
        {
            AddParseError(kZVParseErrorChunkListBadSeparator, sp);
            return kZVParseStatusError;
        }
        after_and = true;
    }
}

void ZVChunkListDelete(ZVChunk *first)
{
    while (first != nullptr)
    {
        ZVChunk *next = ZVChunkGetNext(first);
        ZVChunkDelete(first);
        first = next;
    }
}

// ---- Modifier keys ---------------------------------------------------------------------------------

// The function ids of the key words in the factor table.
enum : int32_t
{
    kFunctionCommandKey = 39,
    kFunctionControlKey = 44,
    kFunctionOptionKey = 154,
    kFunctionShiftKey = 200,
    kFunctionMilliseconds = 125,
    kFunctionSeconds = 187,
    kFunctionTicks = 232,
    // An id of the chunk class, unlike the function ids above; the token class is checked before
    // either kind is compared.
    kChunkSecond = 12,
};

// Bits are added to x_flags without clearing it, so the caller gives it a start value, and keys
// read before an error stay set. From 0, "shiftkey, optionkey" gives 1 | 4 = 5; naming a key twice
// changes nothing.
ZVParseStatus ZVStatementParseModifierKeys(ZVScriptPoint &sp, uint16_t &x_flags)
{
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        AddParseError(kZVParseErrorModifierNoKey, sp);
        return kZVParseStatusError;
    }
    for (;;)
    {
        int32_t id;
        // No case has the id 0, so a word that is not a function falls to the default and adds
        // error 393.
        if (!TokenFactorRow(sp, kZVTokenClassFunction, id))
            id = 0;
        switch (id)
        {
        case kFunctionCommandKey:
        case kFunctionControlKey:
            // Command and control share one bit, so code that reads the flags cannot tell which of
            // them was named.
            x_flags |= kZVModifierCommand;
            break;
        case kFunctionOptionKey:
            x_flags |= kZVModifierOption;
            break;
        case kFunctionShiftKey:
            x_flags |= kZVModifierShift;
            break;
        default:
            AddParseError(kZVParseErrorModifierBadKey, sp);
            return kZVParseStatusError;
        }

        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (status == kZVParseStatusNormal && TokenIsElse(sp))
        {
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
        if (status != kZVParseStatusNormal || type != kZVCharClassComma)
        {
            AddParseError(kZVParseErrorListBadSeparator, sp);
            return kZVParseStatusError;
        }
        // A comma promises another key, so a line that ends here is an error, whereas a line end
        // after a key finishes the list.
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        {
            AddParseError(kZVParseErrorModifierBadKey, sp);
            return kZVParseStatusError;
        }
    }
}

// ---- Optional time ---------------------------------------------------------------------------------

ZVParseStatus ZVStatementParseOptionalTime(ZVScriptPoint &sp, ZVExpression *&r_time, ZVTimeUnit &r_unit)
{
    // Set before anything is read, so the unit is also none when the expression fails.
    r_unit = kZVTimeUnitNone;
    ZVParseStatus status = ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassIn, 0);
    if (status == kZVParseStatusError)
        return kZVParseStatusError;
    // No "in" stands here, which is valid: the command simply has no time. r_time is not touched,
    // so the caller must have set it to null to recognise this.
    if (status != kZVParseStatusNormal)
        return kZVParseStatusNormal;

    if (ZVScriptPointParseExpression(sp, false, true, r_time) != kZVParseStatusNormal)
    {
        AddParseError(kZVParseErrorTimeBadExpression, sp);
        return kZVParseStatusError;
    }

    // The default, which a unit word may replace: "in 2" gives ticks and "in 2 seconds" gives
    // seconds.
    r_unit = kZVTimeUnitTicks;
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    int32_t id;
    if (TokenFactorRow(sp, kZVTokenClassFunction, id))
    {
        if (id == kFunctionMilliseconds)
        {
            r_unit = kZVTimeUnitMilliseconds;
            return kZVParseStatusNormal;
        }
        if (id == kFunctionSeconds)
        {
            r_unit = kZVTimeUnitSeconds;
            return kZVParseStatusNormal;
        }
        // The word is consumed, and the unit is already ticks.
        if (id == kFunctionTicks)
            return kZVParseStatusNormal;
    }
    else if (TokenFactorRow(sp, kZVTokenClassChunk, id) && id == kChunkSecond)
    {
        r_unit = kZVTimeUnitSeconds;
        return kZVParseStatusNormal;
    }
    // A word that is no unit belongs to the rest of the command, so it is put back and the unit
    // stays ticks.
    ZVScriptPointBackup(sp);
    return kZVParseStatusNormal;
}

// ---- The handler-call statement ------------------------------------------------------------------

ZVHandlerCallStatement::ZVHandlerCallStatement(ZVNameRef p_name)
    : name(p_name != nullptr ? ZVValueRetain(p_name) : nullptr)
{
}

ZVHandlerCallStatement::~ZVHandlerCallStatement()
{
    // Also frees what a failed parse left behind, since the chain is the statement's from the
    // first parameter on. The handler is not owned and is left alone.
    ZVParameterDeleteChain(parameters);
    ZVValueRelease(name);
}

ZVParseStatus ZVHandlerCallStatement::parse(ZVScriptPoint &sp)
{
    // Must come before the parameters are read, because the position is taken from where the
    // script point stands now, just after the name.
    initpoint(sp);
    if (ZVStatementParseParameters(sp, parameters) != kZVParseStatusNormal)
    {
        // Added after any error the parameter list recorded, so a bad separator leaves 396
        // followed by 395.
        AddParseError(kZVParseErrorHandlerCallBadParameters, sp);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVHandlerCallStatement::exec(ZVExecContext &ctxt)
{
    // For a statement parsed from script text both flags are clear and handler is null, so the
    // name identifies the call. The memo is passed by address and lives in the statement, so what
    // the call keeps in it is still there at the next exec.
    ZVExecCallHandler(ctxt, (flags & kZVHandlerCallResolved) != 0, handler, parameters, name, line, column,
                      (flags & kZVHandlerCallToNowhere) != 0, false, &memo);
}
