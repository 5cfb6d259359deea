// The control statements' parse, exec and line count. The compound statements read their
// chains themselves and stop after their "end" line's last word, so that their caller finds
// the line end as after any other statement.
#include "syntax/control.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "foundation/foundation.h"
#include "modules/engine_exec.h"
#include "modules/network.h"
#include "script/compile.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/handler.h"
#include "script/syntax_services.h"
#include "script/variable.h"
#include "script/variable_slot.h"
#include "syntax/module_routines.h"
#include "syntax/statement_frame.h"

namespace
{

// Parse errors of the control statements.
enum : uint16_t
{
    kExitBadWord = 97,
    kExitNoWord = 98,
    kIfBadCondition = 184,
    kIfBadLineEnd = 185,
    kIfBadStatement = 186,
    kIfBadScan = 187,
    kIfBadToken = 188,
    kIfNoThen = 189,
    kIfBadEnd = 190,
    kTryBadCatch = 219,
    kNextNoWord = 255,
    kNextNotRepeat = 256,
    kPassBadName = 269,
    kRepeatBadStatement = 319,
    kRepeatBadExpression = 320,
    kRepeatBadHeaderEnd = 321,
    kRepeatBadHeader = 322,
    kRepeatBadLineEnd = 323,
    kRepeatStructureWord = 325,
    kRepeatNoEnd = 326,
    kRepeatBadEndValue = 327,
    kRepeatBadStartValue = 328,
    kRepeatBadVariable = 330,
    kRepeatBadDown = 331,
    kRepeatNoEquals = 332,
    kRepeatNoIn = 333,
    kRepeatBadToken = 334,
    kRepeatNotEquals = 335,
    kRepeatBadDirection = 336,
    kRepeatNoDirection = 337,
    kRepeatNoVariable = 338,
    kRepeatBadEnd = 339,
    kReturnBadValue = 351,
    kSwitchBadCase = 409,
    kSwitchBadValue = 410,
    kSwitchBadStatement = 411,
    kSwitchBadScan = 412,
    kSwitchBadToken = 413,
    kSwitchBadEnd = 414,
    kThrowBadValue = 419,
    kTryStructureWord = 425,
    kTryBadScan = 426,
    kTryBadToken = 427,
    kTryBadEnd = 428,
    kPassInPrivate = 472,
};

// Execution errors of the simple statements.
enum : uint16_t
{
    kReturnBadValueExec = 511,
};

// The "url" chunk word and the "cachedurl" function word of the factor table.
enum : int32_t
{
    kUrlWord = 30,
    kCachedUrlWord = 20,
};

// Ids of the exit words.
enum : int32_t
{
    kExitWordTop = 1,
    kExitWordRepeat = 2,
    kExitWordSwitch = 3,
    kExitWordTo = 4,
};

// Recording an error does not stop a parse, so each caller returns kZVParseStatusError itself.
// When a nested statement fails, its own error goes in first and the enclosing statement then adds
// one at the same script point, so the list runs from the inner cause outwards.
void AddError(uint16_t code, const ZVScriptPoint &sp) { ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp); }

// Looks up the token already read; it does not advance the script point. That lets a caller try
// the same token against several tables. Use r_row only after a true result.
bool Lookup(ZVScriptPoint &sp, uint32_t table, const ZVKeywordEntry *&r_row)
{
    return ZVScriptPointLookup(sp, table, r_row) == kZVParseStatusNormal;
}

// An id of 0 matches any id of the class, as in the tests for "to", where the class alone decides.
bool FactorClass(ZVScriptPoint &sp, ZVTokenClass token_class, int32_t id)
{
    const ZVKeywordEntry *row;
    return Lookup(sp, kZVKeywordTableFactor, row) && row->token_class == token_class &&
           (id == 0 || row->token_id == id);
}

// What a line's first token is in a chain.
enum ChainToken
{
    kChainStatement, // a statement was made, not yet parsed
    kChainStructure, // a structure word of the command table (r_row)
    kChainOther,     // a token that can begin no statement
};

// Decides from the line's first token alone what the chain loops do next. With kChainStatement the
// caller owns r_statement and must append or delete it. It can be null there when the allocation
// fails, so the callers test it before they parse it. r_row is meant for kChainStructure; after
// kChainOther it may not have been set.
ChainToken ClassifyChainToken(ZVScriptPoint &sp, ZVCharClass type, const ZVKeywordEntry *&r_row,
                              ZVStatement *&r_statement)
{
    r_statement = nullptr;
    if (type != kZVCharClassIdentifier)
        return kChainOther;
    if (Lookup(sp, kZVKeywordTableCommand, r_row))
    {
        // The command table holds both command words and structure words such as "then", "else",
        // "case" and "end"; the class tells them apart. Only a command word gets a statement
        // object.
        if (r_row->token_class != kZVTokenClassCommand)
            return kChainStructure;
        r_statement = ZVTheSyntaxFactory.Get().NewStatement(r_row->token_id);
    }
    else
        r_statement = new (std::nothrow) ZVHandlerCallStatement(ZVScriptPointGetTokenName(sp));
    return kChainStatement;
}

// After a statement of a chain only the line end (or the script's end) may follow.
bool StatementEndsLine(ZVScriptPoint &sp)
{
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    return status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript;
}

// A name token for a loop or catch variable: not a built-in constant, found or made as a
// variable with an empty initial value.
bool ParseVariableName(ZVScriptPoint &sp, ZVVariableReference *&r_variable)
{
    const ZVScriptConstant *constant;
    if (ZVScriptPointLookupConstant(sp, constant) == kZVParseStatusNormal)
        return false;
    return ZVScriptPointFindOrCreateVariable(sp, ZVScriptPointGetTokenName(sp),
                                             reinterpret_cast<ZVValueRef>(ZVEmptyString),
                                             r_variable) == kZVParseStatusNormal;
}

} // namespace

// ---- if --------------------------------------------------------------------------------------------

ZVIfStatement::~ZVIfStatement()
{
    delete condition;
    ZVStatementListDelete(then_statements);
    ZVStatementListDelete(else_statements);
}

// Runs as a small state machine over tokens, because an if has no fixed end: it may stop after a
// statement, at "end if", or only when the next line turns out not to belong to it. An "else" goes
// to the nearest if still being parsed: with "if a then if b then put 1" and "else put 2" on the
// next line, the inner if reads the "else" before the outer one sees it.
ZVParseStatus ZVIfStatement::parse(ZVScriptPoint &sp)
{
    // Recorded before anything else is read, while the script point is still at the start of this
    // statement. The line and column are handed on to the exec routines later.
    ZVStatementRecordPosition(this, sp);
    ZVParseNestingLevel nesting;
    // Nested control statements parse by recursion, one call inside another, so the depth is
    // tested before the condition or any inner statement is read.
    if (nesting.TooDeep())
    {
        AddError(kIfBadStatement, sp);
        return kZVParseStatusError;
    }
    if (ZVScriptPointParseExpression(sp, false, true, condition) != kZVParseStatusNormal)
    {
        AddError(kIfBadCondition, sp);
        return kZVParseStatusError;
    }

    // The layout so far: A still on the "if" line, B one statement after "then" on its line, C
    // the then part complete on its lines, D a then block, E an else block.
    enum Part { kNone, kThen, kElse };
    // For "if x then" with its statements on later lines, the line end moves A to D, "else" on its
    // own line then moves D to E, and "end if" closes it. For "if x then put 1" the statement
    // moves A to B and the line end moves B to C. For "if x" with "then put 1" on the next line,
    // the first line end moves A to C and the one after the statement moves C to D.
    enum Layout { A, B, C, D, E };
    Part part = kNone;
    Layout layout = A;
    // True while a statement may come next: after "then" or "else", and throughout a block. It
    // becomes false once a then part of one statement is complete. After that, only an "else" (or
    // another "then") continues the if, and other words end it.
    bool expected = false;
    ZVStatement *then_last = nullptr, *else_last = nullptr;

    // When the if ends at a word that begins the next statement, the script point goes back to
    // the first line end read since the if's last part, so the caller sees a line end.
    ZVScriptPoint line_end;
    bool have_line_end = false;
    for (;;)
    {
        ZVScriptPoint before;
        ZVScriptPointSave(sp, before);
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
        {
            AddError(kIfBadScan, sp);
            return kZVParseStatusError;
        }
        // The script's end closes the if in whatever layout it has reached, so a one-line if may
        // be the last thing in a script.
        if (status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (status == kZVParseStatusEndOfLine)
        {
            switch (layout)
            {
            case A:
                // A line end right after "then" opens a block. Without a "then" so far, the
                // condition stood alone on its line and the "then" is still to come.
                layout = part == kThen ? D : C;
                break;
            case B:
                // An "else" on the then statement's own line with nothing after it ends the if
                // here, and the else list stays empty.
                if (part == kElse)
                    return kZVParseStatusNormal;
                layout = C;
                expected = false;
                break;
            case C:
                layout = part == kElse ? E : D;
                break;
            case D:
                if (part == kElse)
                    layout = E;
                break;
            case E:
                break;
            }
            // Only the first line end is kept, so blank lines between the if and the next
            // statement do not move the point to go back to. Each new part or statement clears the
            // flag, since a line end inside the if is no place to stop.
            if (!have_line_end)
            {
                ZVScriptPointSave(sp, line_end);
                have_line_end = true;
            }
            if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
            {
                AddError(kIfBadLineEnd, sp);
                return kZVParseStatusError;
            }
            continue;
        }

        const ZVKeywordEntry *row = nullptr;
        ZVStatement *statement = nullptr;
        ChainToken kind = ClassifyChainToken(sp, type, row, statement);
        if (kind == kChainStructure)
        {
            switch (row->token_class)
            {
            case kZVTokenClassThen:
                part = kThen;
                expected = true;
                have_line_end = false;
                continue;
            case kZVTokenClassElse:
                part = kElse;
                expected = true;
                have_line_end = false;
                continue;
            case kZVTokenClassEnd:
                // An "end" belongs to this if only while a block is open. Take an outer block
                // holding the line "if b then put 1" followed by "end if": the inner if has
                // expected false after its statement, so it goes back to the line end, and the
                // outer if, with expected still true, reads the "end if" as its own.
                if (expected)
                {
                    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || !ZVScriptPointTokenIs(sp, "if"))
                    {
                        AddError(kIfBadEnd, sp);
                        return kZVParseStatusError;
                    }
                    return kZVParseStatusNormal;
                }
                break;
            default:
                // Words such as "case" or "catch" may follow a finished one-line if inside a
                // switch or try, and are left for that statement to read. In the middle of a
                // block, or straight after "then" or "else", they are an error.
                if (expected)
                {
                    AddError(kIfBadEnd, sp);
                    return kZVParseStatusError;
                }
                break;
            }
            // Without a line end since the last part, the word stands on the if's own line, and
            // the script point goes back to just before it so that the caller reads that word
            // itself.
            ZVScriptPointRestore(sp, have_line_end ? line_end : before);
            return kZVParseStatusNormal;
        }

        // This test comes before the one for kChainOther, so a stray token after a complete if is
        // not reported here but left for the caller to read again.
        if (!expected)
        {
            // The object was made only to classify the token and has not been parsed. The caller
            // will read the same word again and make its own, so keeping this one would leak it.
            delete statement;
            if (part == kNone)
            {
                AddError(kIfNoThen, sp);
                return kZVParseStatusError;
            }
            // In a repeat, "if x then put 1" followed by a line "put 2" gets here at the second
            // "put". Going back to the line end lets the repeat's StatementEndsLine succeed, and
            // its loop then reads "put 2" as the next statement of its own chain.
            ZVScriptPointRestore(sp, have_line_end ? line_end : before);
            return kZVParseStatusNormal;
        }
        if (kind == kChainOther)
        {
            AddError(kIfBadToken, sp);
            return kZVParseStatusError;
        }
        if (statement == nullptr || statement->parse(sp) != kZVParseStatusNormal)
        {
            delete statement;
            AddError(kIfBadStatement, sp);
            return kZVParseStatusError;
        }
        have_line_end = false;
        if (part == kThen)
        {
            // Appended before the layout is tested, so the destructor frees the statement even on
            // the error return below. That return catches a second "then" after the then statement
            // on the same line, or a "then" inside an else block.
            ZVStatementListAppend(then_statements, then_last, statement);
            if (layout == A)
            {
                layout = B;
                expected = false;
            }
            else if (layout == C)
                expected = false;
            else if (layout != D)
                return kZVParseStatusError;
        }
        else
        {
            ZVStatementListAppend(else_statements, else_last, statement);
            // An else part that is not a block holds one statement, so the if is complete at once
            // and the caller reads the line end that follows. Only layout E goes on to look for
            // "end if".
            if (layout != E)
                return kZVParseStatusNormal;
        }
    }
}

void ZVIfStatement::exec(ZVExecContext &ctxt)
{
    ZVIfExec(ctxt, condition, then_statements, else_statements, line, column);
}

// Adds the counts of the nested lists only; the if contributes nothing here for its own lines.
uint32_t ZVIfStatement::linecount()
{
    return ZVStatementListLineCount(then_statements) + ZVStatementListLineCount(else_statements);
}

// ---- repeat ------------------------------------------------------------------------------------------

ZVRepeatStatement::~ZVRepeatStatement()
{
    delete start;
    delete end;
    delete step;
    delete variable;
    ZVStatementListDelete(statements);
}

// The header decides the form, and the member end has a different role in each: the count or the
// container for kZVRepeatFormFor, the condition for until and while, the last value for with. It
// stays unset for forever. After the header, the body is read line by line up to "end repeat".
ZVParseStatus ZVRepeatStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVParseNestingLevel nesting;
    if (nesting.TooDeep())
    {
        AddError(kRepeatBadStatement, sp);
        return kZVParseStatusError;
    }

    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status == kZVParseStatusError || status == kZVParseStatusEndOfScript)
    {
        AddError(kRepeatBadHeader, sp);
        return kZVParseStatusError;
    }
    // A bare "repeat" reaches the line end at once and skips this block, so form keeps the value
    // it was constructed with.
    if (status == kZVParseStatusNormal)
    {
        const ZVKeywordEntry *row;
        if (!Lookup(sp, kZVKeywordTableRepeat, row))
        {
            // The token is no repeat word, so it already belongs to the expression, as the 5 in
            // "repeat 5 times". It is put back for the expression parser to read from its start.
            // "repeat for 5 times" gives the same form by way of the switch below.
            ZVScriptPointBackup(sp);
            form = kZVRepeatFormFor;
            if (ZVScriptPointParseExpression(sp, false, true, end) != kZVParseStatusNormal)
            {
                AddError(kRepeatBadExpression, sp);
                return kZVParseStatusError;
            }
        }
        else
        {
            switch (row->token_id)
            {
            case kZVRepeatFormFor:
                form = kZVRepeatFormFor;
                // "each" is optional after "for". In "repeat for each line x in y" it brings in a
                // unit, a variable and "in" before the container; without it, the count expression
                // follows directly.
                if (ZVScriptPointSkipToken(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kZVRepeatFormEach) ==
                    kZVParseStatusNormal)
                {
                    const ZVKeywordEntry *unit_row;
                    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal ||
                        !Lookup(sp, kZVKeywordTableUnit, unit_row) ||
                        ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
                    {
                        AddError(kRepeatBadExpression, sp);
                        return kZVParseStatusError;
                    }
                    // The ids in the unit table must stay equal to the ZVRepeatUnit values, since
                    // the id is cast without a mapping. The same holds for the repeat table and
                    // ZVRepeatForm in the until and while cases below.
                    unit = ZVRepeatUnit(unit_row->token_id);
                    if (!ParseVariableName(sp, variable))
                    {
                        AddError(kRepeatBadVariable, sp);
                        return kZVParseStatusError;
                    }
                    if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassIn, 0) != kZVParseStatusNormal)
                    {
                        AddError(kRepeatNoIn, sp);
                        return kZVParseStatusError;
                    }
                }
                if (ZVScriptPointParseExpression(sp, false, true, end) != kZVParseStatusNormal)
                {
                    AddError(kRepeatBadExpression, sp);
                    return kZVParseStatusError;
                }
                break;
            case kZVRepeatFormForever:
                form = kZVRepeatFormForever;
                break;
            case kZVRepeatFormUntil:
            case kZVRepeatFormWhile:
                form = ZVRepeatForm(row->token_id);
                if (ZVScriptPointParseExpression(sp, false, true, end) != kZVParseStatusNormal)
                {
                    AddError(kRepeatBadExpression, sp);
                    return kZVParseStatusError;
                }
                break;
            case kZVRepeatFormWith:
            {
                form = kZVRepeatFormWith;
                if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
                {
                    AddError(kRepeatNoVariable, sp);
                    return kZVParseStatusError;
                }
                if (!ParseVariableName(sp, variable))
                {
                    AddError(kRepeatBadVariable, sp);
                    return kZVParseStatusError;
                }
                if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
                {
                    AddError(kRepeatNoEquals, sp);
                    return kZVParseStatusError;
                }
                if (!FactorClass(sp, kZVTokenClassBinaryOperator, kZVOperatorEqual))
                {
                    AddError(kRepeatNotEquals, sp);
                    return kZVParseStatusError;
                }
                if (ZVScriptPointParseExpression(sp, false, true, start) != kZVParseStatusNormal)
                {
                    AddError(kRepeatBadStartValue, sp);
                    return kZVParseStatusError;
                }
                if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
                {
                    AddError(kRepeatNoDirection, sp);
                    return kZVParseStatusError;
                }
                const ZVKeywordEntry *factor;
                // The direction word sets step_value to 1.0 or -1.0. "repeat with i = 10 down to
                // 1" gives -1.0 with start 10 and end 1. A "step" expression is kept apart in step
                // and does not change step_value; exec hands both on.
                if (FactorClass(sp, kZVTokenClassTo, 0))
                    step_value = 1.0;
                else if (ZVScriptPointTokenIs(sp, "down"))
                {
                    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || !FactorClass(sp, kZVTokenClassTo, 0))
                    {
                        AddError(kRepeatBadDown, sp);
                        return kZVParseStatusError;
                    }
                    step_value = -1.0;
                }
                else if (Lookup(sp, kZVKeywordTableFactor, factor))
                {
                    AddError(kRepeatBadDirection, sp);
                    return kZVParseStatusError;
                }
                else
                {
                    AddError(kRepeatNoDirection, sp);
                    return kZVParseStatusError;
                }
                if (ZVScriptPointParseExpression(sp, false, true, end) != kZVParseStatusNormal)
                {
                    AddError(kRepeatBadEndValue, sp);
                    return kZVParseStatusError;
                }
                // The && makes the step optional: the expression is parsed only when "step" was
                // found, and only a failure of that expression is an error. It is reported with
                // the start value's code.
                if (ZVScriptPointSkipToken(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kZVRepeatFormStep) ==
                        kZVParseStatusNormal &&
                    ZVScriptPointParseExpression(sp, false, true, step) != kZVParseStatusNormal)
                {
                    AddError(kRepeatBadStartValue, sp);
                    return kZVParseStatusError;
                }
                break;
            }
            // Reached by words that are in the repeat table but begin no header, such as "each" or
            // "step" straight after "repeat".
            default:
                fprintf(stderr, "Repeat: ERROR bad control form\n");
                return kZVParseStatusError;
            }
        }
    }
    // Words after a complete header ("times" in "repeat 5 times") go with the rest of the line.
    if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
    {
        AddError(status == kZVParseStatusEndOfLine ? kRepeatBadHeaderEnd : kRepeatBadLineEnd, sp);
        return kZVParseStatusError;
    }

    ZVStatement *last = nullptr;
    for (;;)
    {
        status = ZVScriptPointNext(sp, type);
        // Unlike the if, switch and try loops, this one treats the script's end as an error: a
        // repeat must be closed by "end repeat".
        if (status == kZVParseStatusError || status == kZVParseStatusEndOfScript)
        {
            AddError(kRepeatNoEnd, sp);
            return kZVParseStatusError;
        }
        if (status == kZVParseStatusEndOfLine)
        {
            if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
            {
                AddError(kRepeatBadEnd, sp);
                return kZVParseStatusError;
            }
            continue;
        }
        const ZVKeywordEntry *row = nullptr;
        ZVStatement *statement = nullptr;
        ChainToken kind = ClassifyChainToken(sp, type, row, statement);
        if (kind == kChainOther)
        {
            AddError(kRepeatBadToken, sp);
            return kZVParseStatusError;
        }
        if (kind == kChainStructure)
        {
            if (row->token_class != kZVTokenClassEnd)
            {
                AddError(kRepeatStructureWord, sp);
                return kZVParseStatusError;
            }
            if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || !ZVScriptPointTokenIs(sp, "repeat"))
            {
                AddError(kRepeatBadEnd, sp);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        // The order matters: the null test guards the parse, and the line end is looked for only
        // after the parse has read the whole statement. Until it is appended the statement belongs
        // to this loop, hence the delete on failure.
        if (statement == nullptr || statement->parse(sp) != kZVParseStatusNormal || !StatementEndsLine(sp))
        {
            delete statement;
            AddError(kRepeatBadStatement, sp);
            return kZVParseStatusError;
        }
        // last is the tail of the list and lives only as long as this parse; the member keeps the
        // head.
        ZVStatementListAppend(statements, last, statement);
        if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
        {
            AddError(kRepeatNoEnd, sp);
            return kZVParseStatusError;
        }
    }
}

void ZVRepeatStatement::exec(ZVExecContext &ctxt)
{
    switch (form)
    {
    case kZVRepeatFormFor:
        ZVRepeatExecForEach(ctxt, unit, variable, end, statements, line, column);
        break;
    case kZVRepeatFormForever:
        ZVRepeatExecForever(ctxt, statements, line, column);
        break;
    case kZVRepeatFormUntil:
        ZVRepeatExecUntil(ctxt, end, statements, line, column);
        break;
    case kZVRepeatFormWhile:
        ZVRepeatExecWhile(ctxt, end, statements, line, column);
        break;
    case kZVRepeatFormWith:
        ZVRepeatExecFor(ctxt, variable, start, end, step, step_value, statements, line, column);
        break;
    default:
        break;
    }
}

uint32_t ZVRepeatStatement::linecount() { return ZVStatementListLineCount(statements); }

// ---- switch ----------------------------------------------------------------------------------------

ZVSwitchStatement::~ZVSwitchStatement()
{
    delete value;
    ZVExpressionDeleteArray(cases, case_count);
    ZVMemoryDeleteArray(cases);
    ZVMemoryDeleteArray(case_starts);
    ZVStatementListDelete(statements);
}

// The statements of all cases go into one flat list, and each case records only the index at which
// its statements start. For "case 1", "case 2", two statements, "default" and one more statement,
// case_starts is 0 and 0 and default_index is 2. Cases written one after another thus share their
// statements without copying.
ZVParseStatus ZVSwitchStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVParseNestingLevel nesting;
    if (nesting.TooDeep())
    {
        AddError(kSwitchBadStatement, sp);
        return kZVParseStatusError;
    }
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status == kZVParseStatusNormal)
    {
        // The token was read only to see whether a value follows. It is put back for the
        // expression parser; a bare "switch" leaves value untouched.
        ZVScriptPointBackup(sp);
        if (ZVScriptPointParseExpression(sp, false, true, value) != kZVParseStatusNormal)
        {
            AddError(kSwitchBadValue, sp);
            return kZVParseStatusError;
        }
    }
    if (status == kZVParseStatusError || ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
    {
        AddError(kSwitchBadEnd, sp);
        return kZVParseStatusError;
    }

    ZVStatement *last = nullptr;
    uint16_t statement_count = 0;
    for (;;)
    {
        status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
        {
            AddError(kSwitchBadScan, sp);
            return kZVParseStatusError;
        }
        if (status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (status == kZVParseStatusEndOfLine)
        {
            if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
                return kZVParseStatusNormal;
            continue;
        }
        const ZVKeywordEntry *row = nullptr;
        ZVStatement *statement = nullptr;
        ChainToken kind = ClassifyChainToken(sp, type, row, statement);
        if (kind == kChainOther)
        {
            AddError(kSwitchBadToken, sp);
            return kZVParseStatusError;
        }
        if (kind == kChainStructure)
        {
            switch (row->token_class)
            {
            case kZVTokenClassCase:
            {
                // case_count and the index below are 16 bits wide. One more case at 65535 would
                // wrap the count to 0 and lose track of the array, so it is refused.
                if (case_count == UINT16_MAX)
                {
                    AddError(kSwitchBadCase, sp);
                    return kZVParseStatusError;
                }
                ZVExpression **grown_cases;
                uint16_t *grown_starts;
                if (!ZVMemoryNewArray(case_count + 1u, grown_cases))
                {
                    AddError(kSwitchBadCase, sp);
                    return kZVParseStatusError;
                }
                if (!ZVMemoryNewArray(case_count + 1u, grown_starts))
                {
                    // The first new array is not yet a member, so the destructor would not free
                    // it. The old arrays are still in place and stay valid for it.
                    ZVMemoryDeleteArray(grown_cases);
                    AddError(kSwitchBadCase, sp);
                    return kZVParseStatusError;
                }
                for (uint16_t i = 0; i < case_count; i++)
                {
                    grown_cases[i] = cases[i];
                    grown_starts[i] = case_starts[i];
                }
                // The new slot is null and counted before its expression is parsed. If that parse
                // fails, the destructor then finds either null or a real expression in it, not an
                // uninitialized pointer.
                grown_cases[case_count] = nullptr;
                grown_starts[case_count] = statement_count;
                // Only the old arrays' storage goes; the expressions live on through the pointers
                // copied into grown_cases. The members are replaced only after both allocations
                // have worked.
                ZVMemoryDeleteArray(cases);
                ZVMemoryDeleteArray(case_starts);
                cases = grown_cases;
                case_starts = grown_starts;
                case_count++;
                if (ZVScriptPointParseExpression(sp, false, true, cases[case_count - 1]) != kZVParseStatusNormal)
                {
                    AddError(kSwitchBadCase, sp);
                    return kZVParseStatusError;
                }
                // No line end is asked for after the case value, so the loop also accepts a first
                // statement on the same line.
                continue;
            }
            case kZVTokenClassDefault:
                // Here statement_count is at most INT16_MAX, because the loop refuses a statement
                // beyond that, so the cast cannot turn it negative. A later "default" replaces an
                // earlier one.
                default_index = int16_t(statement_count);
                continue;
            case kZVTokenClassEnd:
                if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || !ZVScriptPointTokenIs(sp, "switch"))
                {
                    AddError(kSwitchBadEnd, sp);
                    return kZVParseStatusError;
                }
                return kZVParseStatusNormal;
            default:
                AddError(kSwitchBadCase, sp);
                return kZVParseStatusError;
            }
        }
        // The limit is tested last, when the statement exists, and the shared delete frees it as
        // for a failed parse. It keeps the indexes within the signed range of default_index.
        if (statement == nullptr || statement->parse(sp) != kZVParseStatusNormal || !StatementEndsLine(sp) ||
            statement_count == INT16_MAX)
        {
            delete statement;
            AddError(kSwitchBadStatement, sp);
            return kZVParseStatusError;
        }
        ZVStatementListAppend(statements, last, statement);
        statement_count++;
        if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
    }
}

void ZVSwitchStatement::exec(ZVExecContext &ctxt)
{
    ZVSwitchExec(ctxt, value, cases, case_count, case_starts, default_index, statements, line, column);
}

uint32_t ZVSwitchStatement::linecount() { return ZVStatementListLineCount(statements); }

// ---- try -------------------------------------------------------------------------------------------

ZVTryStatement::~ZVTryStatement()
{
    ZVStatementListDelete(try_statements);
    ZVStatementListDelete(catch_statements);
    ZVStatementListDelete(finally_statements);
    delete error_variable;
}

// One loop fills all three parts. The words "catch" and "finally" do not start a new loop; they
// only change the list to which the following statements are appended.
ZVParseStatus ZVTryStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVParseNestingLevel nesting;
    if (nesting.TooDeep())
    {
        AddError(kTryBadEnd, sp);
        return kZVParseStatusError;
    }
    if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
    {
        AddError(kTryBadEnd, sp);
        return kZVParseStatusError;
    }

    // Points at the head member of the current part, and last at that part's tail. The two must
    // change together when the part changes.
    ZVStatement **first = &try_statements;
    ZVStatement *last = nullptr;
    bool in_catch = false;
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
        {
            AddError(kTryBadScan, sp);
            return kZVParseStatusError;
        }
        if (status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (status == kZVParseStatusEndOfLine)
        {
            if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
            {
                AddError(kTryBadEnd, sp);
                return kZVParseStatusError;
            }
            continue;
        }
        const ZVKeywordEntry *row = nullptr;
        ZVStatement *statement = nullptr;
        ChainToken kind = ClassifyChainToken(sp, type, row, statement);
        if (kind == kChainOther)
        {
            AddError(kTryBadToken, sp);
            return kZVParseStatusError;
        }
        if (kind == kChainStructure)
        {
            switch (row->token_class)
            {
            case kZVTokenClassCatch:
            {
                const ZVKeywordEntry *factor;
                // Permits one catch per try; in_catch stays true after a "finally", so a second
                // catch is refused there too. ParseVariableName must come last, since it works on
                // the token read just before it and fills error_variable. A word of the factor
                // table is refused as the variable name.
                if (in_catch || error_variable != nullptr || ZVScriptPointNext(sp, type) != kZVParseStatusNormal ||
                    type != kZVCharClassIdentifier || Lookup(sp, kZVKeywordTableFactor, factor) ||
                    !ParseVariableName(sp, error_variable))
                {
                    AddError(kTryBadCatch, sp);
                    return kZVParseStatusError;
                }
                in_catch = true;
                first = &catch_statements;
                // A null tail makes the next append start the new list. With the old tail kept,
                // the catch statements would be linked on behind the try part.
                last = nullptr;
                continue;
            }
            case kZVTokenClassFinally:
                first = &finally_statements;
                last = nullptr;
                continue;
            case kZVTokenClassEnd:
                if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || !ZVScriptPointTokenIs(sp, "try"))
                {
                    AddError(kTryBadEnd, sp);
                    return kZVParseStatusError;
                }
                return kZVParseStatusNormal;
            default:
                AddError(kTryStructureWord, sp);
                return kZVParseStatusError;
            }
        }
        // The checks run in the same order as in the repeat body, and a failure here shares its
        // code with a misplaced structure word.
        if (statement == nullptr || statement->parse(sp) != kZVParseStatusNormal || !StatementEndsLine(sp))
        {
            delete statement;
            AddError(kTryStructureWord, sp);
            return kZVParseStatusError;
        }
        ZVStatementListAppend(*first, last, statement);
        if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
    }
}

void ZVTryStatement::exec(ZVExecContext &ctxt)
{
    ZVTryExec(ctxt, try_statements, catch_statements, finally_statements, error_variable, line, column);
}

uint32_t ZVTryStatement::linecount()
{
    return ZVStatementListLineCount(try_statements) + ZVStatementListLineCount(catch_statements) +
           ZVStatementListLineCount(finally_statements);
}

// ---- throw -----------------------------------------------------------------------------------------

ZVThrowStatement::~ZVThrowStatement() { delete value; }

ZVParseStatus ZVThrowStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVScriptPointParseExpression(sp, false, true, value) != kZVParseStatusNormal)
    {
        AddError(kThrowBadValue, sp);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// If the evaluation fails there is no text to throw or release. Otherwise this method holds the
// text until after the throw, then releases its reference.
void ZVThrowStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, value, kZVExecErrorThrowValue, text))
        return;
    ZVExecThrow(ctxt, text);
    ZVValueRelease(text);
}

// ---- exit, next, pass, break -------------------------------------------------------------------------

ZVParseStatus ZVExitStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        AddError(kExitBadWord, sp);
        return kZVParseStatusError;
    }
    const ZVKeywordEntry *row;
    // The table comes before the handler's name, so in a handler that is named like an exit word,
    // that word keeps its table meaning.
    if (Lookup(sp, kZVKeywordTableExit, row))
    {
        switch (row->token_id)
        {
        case kExitWordTop:
            kind = kZVExecStatusExitAllHandlers;
            return kZVParseStatusNormal;
        case kExitWordRepeat:
            kind = kZVExecStatusExitRepeat;
            return kZVParseStatusNormal;
        case kExitWordSwitch:
            kind = kZVExecStatusExitSwitch;
            return kZVParseStatusNormal;
        // The remaining exit word has to be followed by "top", so "exit to top" ends with the same
        // kind as "exit top".
        default:
            if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            {
                AddError(kExitNoWord, sp);
                return kZVParseStatusError;
            }
            if (!Lookup(sp, kZVKeywordTableExit, row) || row->token_id != kExitWordTop)
            {
                AddError(kExitBadWord, sp);
                return kZVParseStatusError;
            }
            kind = kZVExecStatusExitAllHandlers;
            return kZVParseStatusNormal;
        }
    }
    // Names are compared without regard to case. With no handler being parsed there is no name to
    // match, and the word is an error.
    if (sp.handler != nullptr && ZVNameIsEqualToCaseless(ZVScriptPointGetTokenName(sp), ZVHandlerGetName(sp.handler)))
    {
        kind = kZVExecStatusExitHandler;
        return kZVParseStatusNormal;
    }
    AddError(kExitBadWord, sp);
    return kZVParseStatusError;
}

// Execution only leaves a status in the context. It does not jump; leaving the loop, switch or
// handler is up to the code that runs the statement list and looks at the status. next, pass and
// break work the same way.
void ZVExitStatement::exec(ZVExecContext &ctxt) { ctxt.status = ZVExecExitStatus(kind); }

ZVParseStatus ZVNextStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        AddError(kNextNoWord, sp);
        return kZVParseStatusError;
    }
    const ZVKeywordEntry *row;
    if (!Lookup(sp, kZVKeywordTableExit, row) || row->token_id != kExitWordRepeat)
    {
        AddError(kNextNotRepeat, sp);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVNextStatement::exec(ZVExecContext &ctxt) { ctxt.status = kZVExecStatusNextRepeat; }

// The name after "pass" must be that of the handler being parsed, compared without regard to case.
// "pass mouseUp" sets nothing further; a following "to" sets to_top, which exec turns into
// kZVExecStatusPassAll.
ZVParseStatus ZVPassStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || sp.handler == nullptr ||
        !ZVNameIsEqualToCaseless(ZVScriptPointGetTokenName(sp), ZVHandlerGetName(sp.handler)))
    {
        AddError(kPassBadName, sp);
        return kZVParseStatusError;
    }
    if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassTo, 0) == kZVParseStatusNormal)
    {
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        {
            AddError(kPassBadName, sp);
            return kZVParseStatusError;
        }
        to_top = 1;
    }
    // sp.handler cannot be null here, since the first test has already returned for that. The
    // check comes after the words have been read, so a wrong name is reported before a private
    // handler is.
    if (sp.handler->is_private)
    {
        AddError(kPassInPrivate, sp);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVPassStatement::exec(ZVExecContext &ctxt)
{
    ctxt.status = to_top ? kZVExecStatusPassAll : kZVExecStatusPass;
}

ZVParseStatus ZVBreakStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    return kZVParseStatusNormal;
}

// Leaves the same status as "exit switch", so both end a switch in one way.
void ZVBreakStatement::exec(ZVExecContext &ctxt) { ctxt.status = kZVExecStatusExitSwitch; }

// ---- return ------------------------------------------------------------------------------------------

ZVReturnStatement::~ZVReturnStatement()
{
    delete value;
    delete url_result;
    delete url_variable;
}

// Reads "return x", optionally followed by "with", an optional "url", and the URL result. At most
// one of url_result and url_variable is set, and exec and compile choose their form by which one
// it is.
ZVParseStatus ZVReturnStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVScriptPointParseExpression(sp, false, true, value) != kZVParseStatusNormal)
    {
        AddError(kReturnBadValue, sp);
        return kZVParseStatusError;
    }
    // "with" is looked up in the repeat table because the word is listed there. Without it the
    // statement is complete.
    if (ZVScriptPointSkipToken(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kZVRepeatFormWith) !=
        kZVParseStatusNormal)
        return kZVParseStatusNormal;
    // The result is ignored because the word may be left out. The same goes for "cachedurl"
    // further down.
    ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassChunk, kUrlWord);

    // An existing variable names the URL result by reference; anything else is an expression.
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal)
    {
        ZVVariableReference *reference = nullptr;
        // Only looks for a variable and does not create one, unlike ParseVariableName, so an
        // unknown name falls through to the expression parser.
        if (type == kZVCharClassIdentifier &&
            ZVScriptPointFindVariable(sp, ZVScriptPointGetTokenName(sp), reference) == kZVParseStatusNormal &&
            reference != nullptr)
        {
            // Stored before the keys are parsed, so the destructor frees the reference if they
            // fail.
            url_variable = reference;
            if (!ZVVariableReferenceParseKeys(reference, sp))
            {
                AddError(kReturnBadValue, sp);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        delete reference;
        // The token was read only to test for a variable. It is put back so that the expression
        // starts with it.
        ZVScriptPointBackup(sp);
    }
    ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassFunction, kCachedUrlWord);
    if (ZVScriptPointParseExpression(sp, false, true, url_result) != kZVParseStatusNormal)
    {
        AddError(kReturnBadValue, sp);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// A number into the result, as ZVResultSetDoubleChecked puts it there; the usual result before
// (a number) holds nothing to free, and is replaced here.
static inline __attribute__((always_inline)) bool ReturnNumber(double number)
{
    ZVVariable *result = ZVresult;
    // The direct write below would leak a value that holds a reference, so anything but a plain
    // tag, or a missing result variable, goes through the full setter. Only that path can report
    // failure.
    if (result == nullptr || !ZVExecValueIsPlainTag(result->value.type)) [[unlikely]]
        return ZVResultSetDoubleChecked(number);
    // The whole value is cleared first, so nothing of the previous result remains beside the new
    // number and tag.
    result->value = ZVExecValue{};
    result->value.double_value = number;
    result->value.type = kZVExecValueTagDouble;
    return true;
}

// Tries the cheapest way first: a number read directly, then a general evaluation that may still
// give a double, then conversion to a value reference. A return with a URL result skips all of
// these and uses the code at the end. The return status is set only if no error status stands.
void ZVReturnStatement::exec(ZVExecContext &ctxt)
{
    // A plain number returned alone stays a number in the result, not a boxed value.
    if (url_result == nullptr && url_variable == nullptr && value != nullptr)
    {
        double number;
        // So is a variable holding a double (return n), read in place.
        bool plain = value->plain_operand == 2
                         ? ZVVariableReferenceReadDoubleInline(static_cast<ZVVariableReference *>(value), ctxt, number)
                         : value->number_only && value->evalnumber(ctxt, number);
        if (plain)
        {
            if (!ReturnNumber(number))
                ctxt.status = kZVExecStatusError;
            else
                ctxt.status = kZVExecStatusReturn;
            return;
        }
        // Evaluated as ZVExecContextEvalExprAsIs does; a plain number left without an error (a
        // sum of calls) needs none of its settling.
        ZVExecValue evaluated = {};
        // The evaluation may change the hint, which belongs to the surrounding execution, so it is
        // put back before anything else can return.
        uint8_t saved_hint = ctxt.numeric_hint;
        value->eval(ctxt, evaluated);
        ctxt.numeric_hint = saved_hint;
        // A double is still settled when an error is pending, because the number then does not
        // count as a result. Anything that is not a double is settled in every case.
        if ((evaluated.type != kZVExecValueTagDouble || ZVExecContextHasError(ctxt)) &&
            !ZVExecContextSettleAsIs(ctxt, kReturnBadValueExec, evaluated))
            return;
        // The type is tested here whether or not settling ran, so a double takes the direct way
        // into the result and is not boxed.
        if (evaluated.type == kZVExecValueTagDouble)
        {
            if (!ReturnNumber(evaluated.double_value))
                ctxt.status = kZVExecStatusError;
        }
        else
        {
            ZVExecValue converted;
            // A conversion that reports success but leaves an error in the context counts as
            // failed too.
            if (!ZVExecValueConvert(ctxt, evaluated.type, &evaluated, kZVExecValueTagValueRef, &converted) ||
                ZVExecContextHasError(ctxt))
            {
                ZVExecContextLegacyThrow(ctxt, kReturnBadValueExec);
                ctxt.status = kZVExecStatusError;
                return;
            }
            ZVEngineExecReturnValue(ctxt, converted.valueref_value);
            // The converted reference belongs to this method and is released once the result has
            // been set.
            ZVValueRelease(converted.valueref_value);
        }
        // Setting the result can itself fail; writing the return status without this test would
        // hide that error.
        if (!ZVExecStatusIsError(ctxt.status))
            ctxt.status = kZVExecStatusReturn;
        return;
    }
    ZVValueRef result;
    if (!ZVExecContextEvalExprKind1(ctxt, value, kReturnBadValueExec, result))
        return;
    if (url_result != nullptr)
    {
        ZVValueRef url;
        // If the URL value cannot be evaluated, nothing is returned, but control still reaches the
        // release of result below. That is why there is no early return here.
        if (ZVExecContextEvalExprKind1(ctxt, url_result, kReturnBadValueExec, url))
        {
            ZVNetworkExecReturnValueAndUrlResult(ctxt, result, url);
            ZVValueRelease(url);
        }
    }
    else if (url_variable != nullptr)
        ZVNetworkExecReturnValueAndUrlResultFromVar(ctxt, result, url_variable);
    else
        ZVEngineExecReturnValue(ctxt, result);
    ZVValueRelease(result);
    if (!ZVExecStatusIsError(ctxt.status))
        ctxt.status = kZVExecStatusReturn;
}

// ---- The syntax trace ----------------------------------------------------------------------------

// The only control statement with a trace of its own: the value, the URL result, and the form.
void ZVReturnStatement::compile(ZVSyntaxTrace &trace)
{
    if (url_variable != nullptr)
        ZVStatementCompileWith(trace, *this, kZVNetworkReturnValueAndUrlResultFromVarMethod.name,
                               {value, ZVCompileContainer(url_variable)});
    else if (url_result != nullptr)
        ZVStatementCompileWith(trace, *this, kZVNetworkReturnValueAndUrlResultMethod.name, {value, url_result});
    else
        ZVStatementCompileWith(trace, *this, kZVEngineReturnValueMethod.name, {value});
}
