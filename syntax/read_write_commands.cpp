// The read, write, seek and kill commands. Parse reads the operands into owned expressions;
// exec evaluates them and calls one Files or Network routine. Positions from scripts are
// checked before they become 64-bit offsets, and counts before they become 32-bit ones.

#include "syntax/read_write_commands.h"

#include <cmath>
#include <cstring>

#include "foundation/foundation.h"
#include "modules/files_read_write.h"
#include "modules/network.h"
#include "script/compile.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/expression.h"
#include "script/evaluate.h"
#include "script/keyword_tables.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

// The codes the four parse methods hand to ZVCommandFail. One code may cover several causes: kill
// reports kKillNoProcess both for a signal that does not parse and for a missing process word.
enum : uint16_t
{
    kKillBadName = 210,
    kKillNoProcess = 211,
    kReadBadPosition = 305,
    kReadBadCount = 306,
    kReadBadMessage = 307,
    kReadBadName = 308,
    kReadBadTarget = 309,
    kReadNoCountWord = 310,
    kReadNoFrom = 311,
    kReadBadCountWord = 312,
    kReadNoTarget = 313,
    kSeekBadFile = 358,
    kSeekNotFile = 359,
    kSeekBadPosition = 360,
    kSeekNoIn = 361,
    kSeekNoMode = 362,
    kSeekNoFile = 363,
    kSeekBadMode = 357,
    kReadBadTimeout = 392,
    kReadTimeout = 449,
    kWriteBadPosition = 453,
    kWriteBadData = 454,
    kWriteBadName = 455,
    kWriteBadTarget = 456,
    kWriteNoTo = 457,
    kWriteNoTarget = 458,
};

// Codes for operands that fail at run time, passed to the evaluators and to
// ZVExecContextLegacyThrow; they form a separate series from the parse codes above. Write uses the
// single kWriteExec for its data, name, position and message alike.
enum : int32_t
{
    kKillExecName = 278,
    kKillExecSignal = 279,
    kReadExecName = 368,
    kReadExecPosition = 471,
    kReadExecCountWord = 472,
    kReadExecTimeout = 473,
    kReadExecSentinel = 476,
    kReadExecCount = 478,
    kSeekExecName = 521,
    kSeekExecPosition = 522,
    kWriteExec = 629,
};

// A token value means something only together with its table. kInToken and kProcessToken are both
// 6, yet the first is asked of the factor table and the second is compared with rows of the open
// table.
constexpr int32_t kInToken = 6;
constexpr int32_t kAtToken = 3;
constexpr int32_t kProcessToken = 6;

// Steps over one token and tells whether it was a normal one. The parse methods use it to look
// ahead: they then back up and read the same token as a keyword, so that a missing word and a
// wrong word get different error codes.
bool NextToken(ZVScriptPoint &sp)
{
    ZVCharClass type;
    return ZVScriptPointNext(sp, type) == kZVParseStatusNormal;
}

// The next token when it is a word of the factor table of the class, else put back.
bool NextFactorWord(ZVScriptPoint &sp, ZVTokenClass token_class, const ZVKeywordEntry *&r_row)
{
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, r_row))
        return false;
    if (r_row->token_class == token_class)
        return true;
    // The word is in the table but has another class. Without the backup the caller's next attempt
    // would start one token too late; read depends on this when it tries a unary operator first
    // and a count expression second.
    ZVScriptPointBackup(sp);
    return false;
}

// Takes either spelling and consumes at most one word. Read ignores the outcome when "with" stands
// in place of the count word, so there the message word is optional.
bool SkipMessageWord(ZVScriptPoint &sp) { return ZVCommandSkipWord(sp, "message") || ZVCommandSkipWord(sp, "msg"); }

// An optional unit word of the unit table.
void ParseUnit(ZVScriptPoint &sp, ZVStreamUnit &x_unit)
{
    // Without a unit word x_unit keeps what the caller had, which for read and write starts as
    // kZVStreamUnitChar.
    const ZVKeywordEntry *row;
    if (ZVCommandNextWord(sp, kZVKeywordTableUnit, row))
        x_unit = ZVStreamUnit(row->token_id);
}

// A position text: the end ("eof", or text starting with character 4), or a number truncated
// toward zero that fits a 64-bit offset; false when it is neither.
bool PositionFromText(ZVExecContext &ctxt, ZVStringRef text, bool &r_end, int64_t &r_position)
{
    // Only the first character is compared with character 4, and the length test keeps an empty
    // text from being indexed. The word must be the whole text, in any case: "EOF" is the end,
    // while "eof1" goes on to the number conversion and is judged there.
    r_end = (ZVStringGetLength(text) > 0 && ZVStringGetCharAtIndex(text, 0) == 4) ||
            ZVStringIsEqualToCString(text, "eof", kZVStringOptionCompareCaseless);
    // Set before the early return, so a caller that is told "end" also has a defined offset of 0.
    r_position = 0;
    if (r_end)
        return true;
    bool converted = false;
    double number = 0;
    // The call can fail, or succeed and leave converted false; either way the text is no usable
    // number.
    if (!ZVExecContextTryConvertToDouble(ctxt, reinterpret_cast<ZVValueRef>(text), converted, number) || !converted)
        return false;
    // Truncation precedes both the range test and the cast: "12.9" gives 12 and "-12.9" gives -12,
    // where rounding down would give -13.
    number = std::trunc(number);
    // Offsets beyond what a file can have are refused rather than wrapped.
    if (!(number > -9.2e18 && number < 9.2e18))
        return false;
    // The bounds above lie just inside the 64-bit limits of about 9.22e18, because casting a
    // double beyond those limits is undefined. The test is a negated conjunction so that NaN,
    // which fails both comparisons, is refused along with a text such as "1e19".
    r_position = int64_t(number);
    return true;
}

} // namespace

// ---- read ---------------------------------------------------------------------------------------

ZVReadStatement::~ZVReadStatement()
{
    // The statement owns its operands. Those that were optional, or that a failed parse never
    // reached, are still null, which delete accepts.
    delete name;
    delete count;
    delete timeout;
    delete at;
}

// Reads the parts in a fixed order: source, name, position, count word, count, unit, timeout,
// message. Each expression is parsed straight into its member, so when a later part fails the
// destructor still frees the earlier ones.
ZVParseStatus ZVReadStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ZVKeywordEntry *row;
    if (!NextFactorWord(sp, kZVTokenClassFrom, row))
        return ZVCommandFail(sp, kReadNoFrom);
    if (!NextToken(sp))
        return ZVCommandFail(sp, kReadNoTarget);
    // The token goes back because the same word must now be looked up in the open table. No token
    // at all gives kReadNoTarget, and a word the table lacks gives kReadBadTarget.
    ZVScriptPointBackup(sp);
    if (!ZVCommandNextWord(sp, kZVKeywordTableOpen, row))
        return ZVCommandFail(sp, kReadBadTarget);
    // The token ids of the open table are used directly as ZVOpenTarget values, so the two sets of
    // numbers must stay in step.
    target = ZVOpenTarget(row->token_id);
    // Standard input has no name. The member stays null for it, and exec makes the same test
    // before it evaluates the name.
    if (target != kZVOpenTargetStdin && !ZVCommandParseExpression(sp, name))
        return ZVCommandFail(sp, kReadBadName);
    // The position is optional and stands before the count word, as in: read from file f at 10 for
    // 5.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kAtToken) &&
        !ZVCommandParseExpression(sp, at))
        return ZVCommandFail(sp, kReadBadPosition);
    if (!NextToken(sp))
        return ZVCommandFail(sp, kReadNoCountWord);
    ZVScriptPointBackup(sp);
    if (!ZVCommandNextWord(sp, kZVKeywordTableRepeat, row))
        return ZVCommandFail(sp, kReadBadCountWord);
    // "with" in place of a count word carries a message and no count. For a socket the statement
    // becomes an "until" whose count is null, which exec evaluates as an optional sentinel. For
    // another target count_word stays kZVReadWith, and exec answers that by throwing
    // kReadExecCountWord.
    if (row->token_id == kZVReadWith)
    {
        SkipMessageWord(sp);
        // The position and the message share one member, and a position may already have been
        // parsed into it. The old expression is freed so it does not leak, and the pointer is
        // cleared so that a failed parse cannot leave a dangling one for the destructor to delete
        // again.
        delete at;
        at = nullptr;
        if (!ZVCommandParseExpression(sp, at))
            return ZVCommandFail(sp, kReadBadMessage);
        count_word = target == kZVOpenTargetSocket ? kZVReadUntil : kZVReadWith;
        return kZVParseStatusNormal;
    }
    count_word = uint8_t(row->token_id);
    // A unary operator here is consumed together with at most one of the words listed below, and
    // count stays null. Exec then runs "until" without a sentinel expression, but refuses "for",
    // which needs a number.
    if (NextFactorWord(sp, kZVTokenClassUnaryOperator, row))
    {
        static const char *const kMessageWords[] = {"callback", "empty", "keyword", "message", "new"};
        for (const char *word : kMessageWords)
            if (ZVCommandSkipWord(sp, word))
                break;
    }
    else if (!ZVCommandParseExpression(sp, count))
        return ZVCommandFail(sp, kReadBadCount);
    // Only "for" takes a unit. After "until" the member keeps its default, and exec does not pass
    // it on.
    if (count_word == kZVReadFor)
        ParseUnit(sp, unit);
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, kInToken))
    {
        if (!ZVCommandParseExpression(sp, timeout))
        {
            // One bad timeout records two errors, the specific code first; the status returned is
            // that of the second call.
            ZVCommandFail(sp, kReadBadTimeout);
            return ZVCommandFail(sp, kReadTimeout);
        }
        if (ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        {
            // The time word is optional, and without one timeout_unit stays at ticks. The word
            // "second" is recognised by its spelling when its row has none of the three ids tested
            // first. Another word is put back, since it may be the "with" that is looked for next.
            if (row->token_id == kZVReadTimeMilliseconds || row->token_id == kZVReadTimeSeconds ||
                row->token_id == kZVReadTimeTicks)
                timeout_unit = uint32_t(row->token_id);
            else if (strcmp(row->word(), "second") == 0)
                timeout_unit = kZVReadTimeSeconds;
            else
                ZVScriptPointBackup(sp);
        }
    }
    if (ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kZVReadWith) && SkipMessageWord(sp))
    {
        delete at;
        at = nullptr;
        if (!ZVCommandParseExpression(sp, at))
            return ZVCommandFail(sp, kReadBadMessage);
    }
    return kZVParseStatusNormal;
}

// Evaluates the operands, then calls one routine picked by count word, target and, for files and
// drivers, the kind of position. Values obtained on the way are owned here, so each early return
// has to release those already held.
void ZVReadStatement::exec(ZVExecContext &ctxt)
{
    // The largest 32-bit value is passed on when the script gives no timeout. The timeout is the
    // one operand evaluated before the result is cleared, so a failure here leaves the previous
    // command's result in place.
    double wait = 4294967295.0;
    if (timeout != nullptr && !ZVExecContextEvalExprKind11(ctxt, timeout, kReadExecTimeout, wait))
        return;
    ZVExecContextClearResult(ctxt);
    ZVNameRef what = nullptr;
    if (target != kZVOpenTargetStdin && !ZVExecContextEvalExprKind4(ctxt, name, kReadExecName, what))
        return;
    // Files and drivers go through the same routines, which tell them apart by the driver flag.
    bool file = target == kZVOpenTargetFile || target == kZVOpenTargetDriver;
    bool driver = target == kZVOpenTargetDriver;
    bool positioned = false, from_end = false;
    int64_t position = 0;
    ZVNameRef message = nullptr;
    // For files and drivers the member is a position; for a socket the same member is evaluated
    // further down as the callback message.
    if (file && at != nullptr)
    {
        ZVStringRef text;
        if (!ZVExecContextEvalExpr(ctxt, at, kReadExecPosition, text))
        {
            ZVValueRelease(what);
            return;
        }
        bool end = false;
        bool ok = PositionFromText(ctxt, text, end, position);
        ZVValueRelease(text);
        if (!ok)
        {
            // A position that is neither a number nor the end is reported as text in the result
            // and nothing is thrown, so the script continues and can test the result.
            ZVResultSetCString("error seeking in file");
            ZVValueRelease(what);
            return;
        }
        positioned = true;
        // Position 5 becomes offset 4 from the start. Position -20 stays -20 and is measured from
        // the end, and "eof" is measured from the end with offset 0. Only positions counted from
        // the start are shifted.
        from_end = end || position < 0;
        // The first character is position 1.
        if (!from_end)
            position -= 1;
    }
    if (target == kZVOpenTargetSocket && at != nullptr &&
        !ZVExecContextEvalExprKind4(ctxt, at, kWriteExec, message))
    {
        ZVValueRelease(what);
        return;
    }
    if (count_word == kZVReadFor)
    {
        // The count must be a whole number a 32-bit count holds: a negative or larger one is
        // refused rather than wrapped.
        double number = 0;
        // A null count fails without being evaluated. The range test is negated so that NaN fails
        // it too: 0 and 4294967295 pass, while 2.5, -1 and 4294967296 do not.
        bool evaluated = count != nullptr && ZVExecContextEvalExprKind11(ctxt, count, kReadExecCount, number);
        if (!evaluated || !(number >= 0 && number <= 4294967295.0 && number == std::trunc(number)))
        {
            // The evaluator was given kReadExecCount itself, so the throw is left out when it
            // failed. It is needed when there was no count, or when the number evaluated properly
            // but was refused here.
            if (evaluated || count == nullptr)
                ZVExecContextLegacyThrow(ctxt, kReadExecCount);
            ZVValueRelease(what);
            ZVValueRelease(message);
            return;
        }
        uint32_t n = uint32_t(number);
        // The file and driver routines come in three forms: no position, offset from the start,
        // and offset from the end. The socket routine takes the callback message and is given no
        // wait.
        switch (target)
        {
        case kZVOpenTargetFile:
        case kZVOpenTargetDriver:
            if (!positioned)
                ZVFilesExecReadFromFileOrDriverFor(ctxt, driver, what, n, unit, wait, timeout_unit);
            else if (from_end)
                ZVFilesExecReadFromFileOrDriverAtEndFor(ctxt, driver, what, position, n, unit, wait, timeout_unit);
            else
                ZVFilesExecReadFromFileOrDriverAtFor(ctxt, driver, what, position, n, unit, wait, timeout_unit);
            break;
        case kZVOpenTargetProcess:
            ZVFilesExecReadFromProcessFor(ctxt, what, n, unit, wait, timeout_unit);
            break;
        case kZVOpenTargetSocket:
            ZVNetworkExecReadFromSocketFor(ctxt, what, n, unit, message);
            break;
        case kZVOpenTargetStdin:
            ZVFilesExecReadFromStdinFor(ctxt, n, unit, wait, timeout_unit);
            break;
        default:
            break;
        }
    }
    else if (count_word == kZVReadUntil)
    {
        // The sentinel may be missing: parse leaves count null for a socket's "with" form and for
        // "until" followed by a unary operator.
        ZVStringRef sentinel = nullptr;
        if (!ZVExecContextEvalOptionalExpr(ctxt, count, kReadExecSentinel, sentinel))
        {
            ZVValueRelease(what);
            ZVValueRelease(message);
            return;
        }
        switch (target)
        {
        case kZVOpenTargetFile:
        case kZVOpenTargetDriver:
            if (!positioned)
                ZVFilesExecReadFromFileOrDriverUntil(ctxt, driver, what, sentinel, wait, timeout_unit);
            else if (from_end)
                ZVFilesExecReadFromFileOrDriverAtEndUntil(ctxt, driver, what, position, sentinel, wait, timeout_unit);
            else
                ZVFilesExecReadFromFileOrDriverAtUntil(ctxt, driver, what, position, sentinel, wait, timeout_unit);
            break;
        case kZVOpenTargetProcess:
            ZVFilesExecReadFromProcessUntil(ctxt, what, sentinel, wait, timeout_unit);
            break;
        case kZVOpenTargetSocket:
            ZVNetworkExecReadFromSocketUntil(ctxt, what, sentinel, message);
            break;
        case kZVOpenTargetStdin:
            ZVFilesExecReadFromStdinUntil(ctxt, sentinel, wait, timeout_unit);
            break;
        default:
            break;
        }
        ZVValueRelease(sentinel);
    }
    else
        ZVExecContextLegacyThrow(ctxt, kReadExecCountWord);
    // The common end of both count words and of the throw above. For standard input what is still
    // null here, as message is for targets other than sockets.
    ZVValueRelease(what);
    ZVValueRelease(message);
}

// ---- write --------------------------------------------------------------------------------------

ZVWriteStatement::~ZVWriteStatement()
{
    delete data;
    delete name;
    delete at;
}

// The data comes before the target, as in: write x to file f at 3. As in read, operands go
// directly into members, so a failure part of the way leaves them to the destructor.
ZVParseStatus ZVWriteStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseExpression(sp, data))
        return ZVCommandFail(sp, kWriteBadData);
    const ZVKeywordEntry *row;
    if (!NextFactorWord(sp, kZVTokenClassTo, row))
        return ZVCommandFail(sp, kWriteNoTo);
    if (!NextToken(sp))
        return ZVCommandFail(sp, kWriteNoTarget);
    ZVScriptPointBackup(sp);
    if (!ZVCommandNextWord(sp, kZVKeywordTableOpen, row))
        return ZVCommandFail(sp, kWriteBadTarget);
    target = ZVOpenTarget(row->token_id);
    // The two output streams have no name, so the member stays null; exec finishes with them
    // before it would evaluate a name.
    if (target != kZVOpenTargetStdout && target != kZVOpenTargetStderr && !ZVCommandParseExpression(sp, name))
        return ZVCommandFail(sp, kWriteBadName);
    // "at" is tried first, and "with message" only in its absence; both store their operand in the
    // same member. Which meaning it has is settled in exec by the target.
    bool operand = ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kAtToken);
    if (!operand && ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kZVReadWith))
        operand = SkipMessageWord(sp);
    if (operand && !ZVCommandParseExpression(sp, at))
        return ZVCommandFail(sp, kWriteBadPosition);
    // A remaining preposition introduces the unit. This must follow the test for "at", which is of
    // the same class and would otherwise be swallowed here with its position left unread.
    if (NextFactorWord(sp, kZVTokenClassPreposition, row))
        ParseUnit(sp, unit);
    return kZVParseStatusNormal;
}

void ZVWriteStatement::exec(ZVExecContext &ctxt)
{
    ZVExecContextClearResult(ctxt);
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, data, kWriteExec, text))
        return;
    // The streams are dealt with before the name is evaluated, because parse left it null for
    // them.
    if (target == kZVOpenTargetStdout || target == kZVOpenTargetStderr)
    {
        if (target == kZVOpenTargetStdout)
            ZVFilesExecWriteToStdout(ctxt, text, unit);
        else
            ZVFilesExecWriteToStderr(ctxt, text, unit);
        ZVValueRelease(text);
        return;
    }
    ZVNameRef what;
    if (!ZVExecContextEvalExprKind4(ctxt, name, kWriteExec, what))
    {
        ZVValueRelease(text);
        return;
    }
    switch (target)
    {
    case kZVOpenTargetFile:
    case kZVOpenTargetDriver:
        if (at == nullptr)
            ZVFilesExecWriteToFileOrDriver(ctxt, what, text, unit);
        else
        {
            ZVStringRef where;
            // The break leaves only the switch, so a position that fails to evaluate still reaches
            // the releases of what and text at the end.
            if (!ZVExecContextEvalExpr(ctxt, at, kWriteExec, where))
                break;
            bool end = false;
            int64_t position = 0;
            bool ok = PositionFromText(ctxt, where, end, position);
            ZVValueRelease(where);
            // A bad position sets the result and writes nothing. The end is tested before the
            // offset is used, because PositionFromText reports the end with an offset of 0, which
            // is no real position.
            if (!ok)
                ZVResultSetCString("error seeking in file");
            else if (end)
                ZVFilesExecWriteToFileOrDriverAtEnd(ctxt, what, text, unit);
            else
                ZVFilesExecWriteToFileOrDriverAt(ctxt, what, text, unit, position);
        }
        break;
    case kZVOpenTargetProcess:
        ZVFilesExecWriteToProcess(ctxt, what, text, unit);
        break;
    case kZVOpenTargetSocket:
    {
        // Starts null so that the release below has a defined value when there is no message or
        // its evaluation fails. The socket routine is not given the unit.
        ZVNameRef message = nullptr;
        if (ZVExecContextEvalOptionalExprKind4(ctxt, at, kWriteExec, message))
            ZVNetworkExecWriteToSocket(ctxt, what, text, message);
        ZVValueRelease(message);
        break;
    }
    default:
        break;
    }
    ZVValueRelease(what);
    ZVValueRelease(text);
}

// ---- seek ---------------------------------------------------------------------------------------

ZVSeekStatement::~ZVSeekStatement()
{
    delete position;
    delete file;
}

ZVParseStatus ZVSeekStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!NextToken(sp))
        return ZVCommandFail(sp, kSeekNoMode);
    ZVScriptPointBackup(sp);
    const ZVKeywordEntry *row;
    // Two token classes are let in, and the row's token id then becomes the mode. Exec singles out
    // only kZVSeekTo, so the other modes all move relative to the current place.
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row) ||
        (row->token_class != kZVTokenClassTo && row->token_class != kZVTokenClassFrom))
        return ZVCommandFail(sp, kSeekBadMode);
    mode = uint8_t(row->token_id);
    if (!ZVCommandParseExpression(sp, position))
        return ZVCommandFail(sp, kSeekBadPosition);
    if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, kInToken))
        return ZVCommandFail(sp, kSeekNoIn);
    if (!NextToken(sp))
        return ZVCommandFail(sp, kSeekNoFile);
    ZVScriptPointBackup(sp);
    // Of the words in the open table only the one for files will do, since exec calls nothing but
    // the InFile routines. A driver or process gets the same code as an unknown word.
    if (!ZVCommandNextWord(sp, kZVKeywordTableOpen, row) || row->token_id != kZVOpenTargetFile)
        return ZVCommandFail(sp, kSeekNotFile);
    if (!ZVCommandParseExpression(sp, file))
        return ZVCommandFail(sp, kSeekBadFile);
    return kZVParseStatusNormal;
}

void ZVSeekStatement::exec(ZVExecContext &ctxt)
{
    ZVNameRef what;
    if (!ZVExecContextEvalExprKind4(ctxt, file, kSeekExecName, what))
        return;
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, position, 0, text))
    {
        ZVValueRelease(what);
        return;
    }
    bool end = false;
    int64_t offset = 0;
    bool ok = PositionFromText(ctxt, text, end, offset);
    ZVValueRelease(text);
    // Here a bad position throws, where read and write only set the result. The end is tested
    // before the mode, so "eof" seeks to the end even in a relative seek. Otherwise the number is
    // passed on as it stands: 100 with "to" is offset 100, and -10 in a relative seek is a move of
    // -10.
    if (!ok)
        ZVExecContextLegacyThrow(ctxt, kSeekExecPosition);
    else if (end)
        ZVFilesExecSeekToEofInFile(ctxt, what);
    else if (mode == kZVSeekTo)
        ZVFilesExecSeekAbsoluteInFile(ctxt, offset, what);
    else
        ZVFilesExecSeekRelativeInFile(ctxt, offset, what);
    ZVValueRelease(what);
}

// ---- kill ---------------------------------------------------------------------------------------

ZVKillStatement::~ZVKillStatement()
{
    delete signal;
    delete process;
}

// Accepts two forms, the process word followed by a name, and a signal followed by the process
// word and a name. The first leaves signal null.
ZVParseStatus ZVKillStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ZVKeywordEntry *row;
    bool named = ZVCommandNextWord(sp, kZVKeywordTableOpen, row);
    // Another word of the open table may be the beginning of the signal operand, so it is put back
    // and read again as a factor.
    if (named && row->token_id != kProcessToken)
    {
        ZVScriptPointBackup(sp);
        named = false;
    }
    if (!named)
    {
        // The signal is read as a single factor and not as a full expression, so that the process
        // word behind it is left for the test below.
        if (!ZVCommandParseFactor(sp, signal))
            return ZVCommandFail(sp, kKillNoProcess);
        if (!ZVCommandNextWord(sp, kZVKeywordTableOpen, row) || row->token_id != kProcessToken)
            return ZVCommandFail(sp, kKillNoProcess);
    }
    if (!ZVCommandParseExpression(sp, process))
        return ZVCommandFail(sp, kKillBadName);
    return kZVParseStatusNormal;
}

void ZVKillStatement::exec(ZVExecContext &ctxt)
{
    // Stays null when the script names no signal. Since the signal is evaluated first, it must be
    // released if the process then fails.
    ZVStringRef sig = nullptr;
    if (!ZVExecContextEvalOptionalExpr(ctxt, signal, kKillExecSignal, sig))
        return;
    ZVStringRef who;
    if (!ZVExecContextEvalExpr(ctxt, process, kKillExecName, who))
    {
        ZVValueRelease(sig);
        return;
    }
    ZVFilesExecKillProcess(ctxt, who, sig);
    ZVValueRelease(who);
    ZVValueRelease(sig);
}

// ---- The syntax trace ----------------------------------------------------------------------------

// A position may turn out to be the end at run time: both routines of a positioned read or
// write are named.
void ZVReadStatement::compile(ZVSyntaxTrace &trace)
{
    bool until = count_word == kZVReadUntil;
    // The count and the timeout may be null if the script left them out. The units were settled by
    // parse, so they enter the trace as constants and not as expressions.
    ZVCompileOperand amount = count, kind = ZVCompileUnsigned(unit), wait = timeout,
                     wait_unit = ZVCompileUnsigned(timeout_unit);
    switch (target)
    {
    case kZVOpenTargetFile:
    case kZVOpenTargetDriver:
    {
        // One routine serves both targets, so the first operand records which of the two it is.
        ZVCompileOperand driver = ZVCompileBoolean(target == kZVOpenTargetDriver);
        if (at == nullptr)
            ZVStatementCompileWith(trace, *this,
                                   until ? "Files.ReadFromFileOrDriverUntil" : "Files.ReadFromFileOrDriverFor",
                                   {driver, name, amount, kind, wait, wait_unit});
        else
            ZVStatementCompileWithMethods(
                trace, *this,
                until ? std::initializer_list<const char *>{"Files.ReadFromFileOrDriverAtUntil",
                                                            "Files.ReadFromFileOrDriverAtEndUntilLegacy"}
                      : std::initializer_list<const char *>{"Files.ReadFromFileOrDriverAtFor",
                                                            "Files.ReadFromFileOrDriverAtEndForLegacy"},
                {driver, name, at, amount, kind, wait, wait_unit});
        return;
    }
    case kZVOpenTargetProcess:
        ZVStatementCompileWith(trace, *this, until ? "Files.ReadFromProcessUntil" : "Files.ReadFromProcessFor",
                               {name, amount, kind, wait, wait_unit});
        return;
    case kZVOpenTargetSocket:
        ZVStatementCompileWith(trace, *this, until ? "Network.ReadFromSocketUntil" : "Network.ReadFromSocketFor",
                               {name, amount, kind, at});
        return;
    case kZVOpenTargetStdin:
        ZVStatementCompileWith(trace, *this, until ? "Files.ReadFromStdinUntil" : "Files.ReadFromStdinFor",
                               {amount, kind, wait, wait_unit});
        return;
    default:
        ZVStatement::compile(trace);
        return;
    }
}

void ZVWriteStatement::compile(ZVSyntaxTrace &trace)
{
    // The streams list the data first, while the named targets list the name before the data, in
    // line with the argument order of the routines exec calls.
    ZVCompileOperand kind = ZVCompileUnsigned(unit);
    switch (target)
    {
    case kZVOpenTargetStdout:
        ZVStatementCompileWith(trace, *this, "Files.WriteToStdout", {data, kind});
        return;
    case kZVOpenTargetStderr:
        ZVStatementCompileWith(trace, *this, "Files.WriteToStderr", {data, kind});
        return;
    case kZVOpenTargetFile:
    case kZVOpenTargetDriver:
        if (at == nullptr)
            ZVStatementCompileWith(trace, *this, "Files.WriteToFileOrDriver", {name, data, kind});
        else
            ZVStatementCompileWithMethods(trace, *this,
                                          {"Files.WriteToFileOrDriverAt", "Files.WriteToFileOrDriverAtEnd"},
                                          {name, data, kind, at});
        return;
    case kZVOpenTargetProcess:
        ZVStatementCompileWith(trace, *this, "Files.WriteToProcess", {name, data, kind});
        return;
    case kZVOpenTargetSocket:
        ZVStatementCompileWith(trace, *this, "Network.WriteToSocket", {name, data, at});
        return;
    default:
        // A target without a routine here is left to the base class.
        ZVStatement::compile(trace);
        return;
    }
}

// The end of file is told from the position's text at run time, so both routines are named.
void ZVSeekStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWithMethods(trace, *this,
                                  {mode == kZVSeekTo ? "Files.SeekAbsoluteInFile" : "Files.SeekRelativeInFile",
                                   "Files.SeekToEofInFile"},
                                  {position, file});
}

void ZVKillStatement::compile(ZVSyntaxTrace &trace)
{
    // Lists the process before the signal, which is the argument order of ZVFilesExecKillProcess,
    // although exec evaluates the signal first.
    ZVStatementCompileWith(trace, *this, "Files.KillProcess", {process, signal});
}
