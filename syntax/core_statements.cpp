// The core statements' parse and exec: assert, choose, convert, domenu, edit, find, mark and
// unmark, quit, reset, resolve, sort, wait, include and require. Each reads its own forms, adds
// its own parse error on failure, and when it runs evaluates its operands with its own codes
// before calling one module routine.

#include "syntax/core_statements.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/graphics_module.h"
#include "modules/interface_create.h"
#include "modules/interface_functions.h"
#include "modules/interface_globals.h"
#include "modules/interface_marks.h"
#include "modules/interface_objects.h"
#include "modules/legacy.h"
#include "modules/message_box.h"
#include "modules/datetime.h"
#include "modules/engine_exec.h"
#include "modules/interface_field_sort.h"
#include "modules/interface_sort.h"
#include "modules/printing.h"
#include "modules/server.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "stacks/stack.h"
#include "syntax/module_routines.h"
#include "syntax/statement_frame.h"

namespace
{

// Parse error codes. They go to ZVCommandFail, whose code parameter is the same uint16_t.
enum : uint16_t
{
    kChooseBadTool = 32,
    kChooseNoToken = 33,
    kConvertBadAnd = 58,
    kConvertBadValue = 59,
    kConvertNoFormat = 60,
    kConvertBadFormat = 61,
    kConvertNoTo = 62,
    kDoMenuBadItem = 85,
    kEditBadOf = 93,
    kEditNoProperty = 94,
    kEditBadObject = 95,
    kFindBadField = 130,
    kFindBadText = 131,
    kFindNoToken = 132,
    kMarkBadField = 228,
    kMarkBadText = 229,
    kMarkBadWhere = 230,
    kMarkNoTokenAfterCards = 231,
    kMarkBadForm = 232,
    kMarkNoFinding = 233,
    kMarkNoTokenAfterFinding = 234,
    kMarkBadWordAfterCards = 235,
    kMarkBadCard = 236,
    kResetBadWord = 349,
    kSortBadKey = 383,
    kSortBadContainer = 384,
    kSortNothing = 385,
    kWaitBadExpression = 449,
    kWaitNoToken = 450,
    kIncludeBadPath = 514,
    kResolveBadImage = 534,
    kResolveNoRelativeTo = 535,
    kEditBadAt = 536,
    kAssertBadCondition = 538,
};

// Codes handed to the evaluation helpers and to ZVExecContextLegacyThrow while a statement runs.
// They are a separate set from the parse codes above. Zero must not be used here, because
// ZVCommandEvalObject reads a code of 0 as having nothing to throw.
enum : int32_t
{
    kChooseExecTool = 60,
    kConvertExecValue = 122,
    kConvertExecStore = 123,
    kDoMenuExecItem = 169,
    kEditExecObject = 179,
    kFindExecText = 209,
    kMarkExecCard = 297,
    kMarkExecText = 298,
    kSortExecContainer = 550,
    kSortExecTarget = 551,
    kWaitExecTime = 625,
    kIncludeExecPath = 733,
    kEditExecAt = 799,
    kResolveExecImage = 802,
};

// Words of the tables these statements read.
enum : int32_t
{
    // These four must stay consecutive and in the same order as the assert forms that start at
    // kZVAssertTrue, because ZVAssertStatement::parse maps a word to its form by offset.
    kMiscTrue = 28,
    kMiscFalse = 29,
    kMiscSuccess = 30,
    kMiscFailure = 31,
    kMarkAll = 1,
    kMarkBy = 2,
    kMarkCards = 3,
    kMarkFinding = 4,
    kMarkWhere = 5,
    kSortIn = 1,
    kSortBy = 2,
    kSortLines = 3,
    kSortItems = 4,
    kSortMarked = 5,
    kSortCards = 6,
    // The sort types run from here to kSortDateTime, and ZVSortStatement::parse accepts the whole
    // range 7 to 11, so the ids 8 to 10 count as types though they have no name here.
    kSortText = 7,
    kSortDateTime = 11,
    kSortAscending = 12,
    kSortDescending = 13,
    kRepeatFor = 2,
    kRepeatUntil = 5,
    kRepeatWhile = 6,
    kRepeatWith = 7,
    kWaitMessages = 1,
    // Ids 1 to 4 are style words. ParseDateFormat also takes a code of 4 or less to mean that a
    // style, or nothing, has been read and the date or time word is still to come, so a finished
    // code must be above 4.
    kDateShort = 1,
    kDateInternet = 4,
    kDateSeconds = 5,
    kDateItems = 6,
    kDateTime = 7,
    kDateDate = 11,
    // These two are added to a finished code. The largest code without them is 4 + 11 = 15, so
    // adding 1000 or 2000 cannot make one format look like another.
    kDateEnglish = 1000,
    kDateSystem = 2000,
    kPropertyId = 219,
    kPrepositionAt = 3,
    kToRelative = 10,
    kToTo = 11,
};

// One date or time format after "from" or "to", into its two codes.
ZVParseStatus ParseDateFormat(ZVScriptPoint &sp, int32_t &r_first, int32_t &r_second)
{
    // The codes are built up word by word. A style is held in the code itself until "date" or
    // "time" completes it, while the system or English word waits in prefix. Zero means nothing
    // has been read, and r_second stays 0 when one format is given.
    r_first = r_second = 0;
    int32_t prefix = 0;
    bool complete = false;
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status != kZVParseStatusNormal)
        {
            // The end of the line is a proper end only after a finished format. A dangling "and"
            // clears complete, so it ends up here as an error too.
            if (status == kZVParseStatusError || !complete)
                return ZVCommandFail(sp, kConvertNoFormat);
            return kZVParseStatusNormal;
        }
        const ZVKeywordEntry *row;
        // "and" is looked for before the date words, since otherwise it would count as a word
        // outside the date table and end the format.
        if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal &&
            row->token_class == kZVTokenClassBinaryOperator && row->token_id == kZVOperatorAnd)
        {
            if (!complete)
                return ZVCommandFail(sp, kConvertBadAnd);
            // A second format must now follow, and it starts without a prefix, so an English date
            // does not make the time after it English.
            complete = false;
            prefix = 0;
            continue;
        }
        if (ZVScriptPointLookup(sp, kZVKeywordTableDateForm, row) != kZVParseStatusNormal)
        {
            // An unknown word is an error before a format is finished. After one it belongs to the
            // caller and is put back, which is how convert finds its "to" after a "from" format.
            if (!complete)
                return ZVCommandFail(sp, kConvertBadFormat);
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
        int32_t id = row->token_id;
        if (id >= kDateShort && id <= kDateInternet)
        {
            // The first style goes to r_first. Once r_first holds anything, a further style is
            // taken as the start of the second format.
            if (r_first == 0)
                r_first = id;
            else
                r_second = id;
        }
        else if (id == kDateEnglish || id == kDateSystem)
            prefix = id;
        else if (id == kDateDate || id == kDateTime)
        {
            // r_first is still open while it is 0 or holds a bare style of 1 to 4. Above that it
            // is finished, and the word completes r_second.
            int32_t &code = r_first == 0 || r_first <= kDateInternet ? r_first : r_second;
            // A missing style counts as style 1. "short date" gives 1 + 11 = 12, and plain "date"
            // gives 11 + 0 + 1 = 12 as well. An English one gives 1012. With "and short time"
            // after it, r_second goes from 1 to 1 + 7 = 8. Times fall in 8 to 11 and dates in 12
            // to 15, so the two do not overlap.
            code = code == 0 ? id + prefix + 1 : code + id + prefix;
            complete = true;
        }
        else if (id == kDateSeconds || id == kDateItems)
        {
            // These are whole formats in themselves, so the id is stored as it is, with no style
            // or prefix added. Both ids are above 4, so a date or time after "and" goes to
            // r_second.
            r_first = id;
            complete = true;
        }
    }
}

// The routine's answer: the status of a routine that fails is an error.
bool Failed(const ZVExecContext &ctxt) { return ZVExecContextHasError(ctxt); }

} // namespace

// ---- Parse helpers the statement files share -----------------------------------------------------

ZVParseStatus ZVCommandFail(ZVScriptPoint &sp, uint16_t code)
{
    // The result is the error status in every case, so a caller can record its code and leave in a
    // single return.
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
    return kZVParseStatusError;
}

// A token that does not match and the end of the line both come back as false. Callers ignore the
// result for an optional word and turn false into their own error for a required one.
bool ZVCommandSkip(ZVScriptPoint &sp, uint32_t table, ZVTokenClass token_class, int32_t id)
{
    return ZVScriptPointSkipToken(sp, table, token_class, id) == kZVParseStatusNormal;
}

// Compares the token's own text, with no keyword table involved. The token must be an identifier,
// so a token of another class with the same letters does not match.
bool ZVCommandSkipWord(ZVScriptPoint &sp, const char *word)
{
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    if (type == kZVCharClassIdentifier && ZVScriptPointTokenIs(sp, word))
        return true;
    // A token was read but was not the word, so it goes back for the next parse step. The earlier
    // return needs no backup, as no token was read there.
    ZVScriptPointBackup(sp);
    return false;
}

// Parses a full expression. Callers pass a member of the statement, so the destructor frees what
// was parsed. A caller that tries again after a failure first deletes the member and sets it to
// null, as assert and quit do.
bool ZVCommandParseExpression(ZVScriptPoint &sp, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(sp, false, true, r_expression) == kZVParseStatusNormal;
}

// The two flags are the reverse of those for a full expression, which makes the parse stop after
// one factor. Resolve uses it because more words of its own must follow the operand.
bool ZVCommandParseFactor(ZVScriptPoint &sp, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(sp, true, false, r_expression) == kZVParseStatusNormal;
}

// The new chunk is stored in r_chunk before it is parsed, so after a failed parse the caller still
// owns it and its destructor frees it. The old pointer is overwritten without a delete, so a
// caller that may already hold a chunk must delete it first. Returns false with a null r_chunk
// when memory runs out.
bool ZVCommandParseChunk(ZVScriptPoint &sp, bool destination, ZVChunk *&r_chunk)
{
    r_chunk = new (std::nothrow) ZVChunk(destination);
    return r_chunk != nullptr && r_chunk->parse(sp, false) == kZVParseStatusNormal;
}

// A trial parse that leaves no trace when it fails: errors are suppressed, the half-built chunk is
// freed, r_chunk is null and the script point is back where it began. The caller can then read the
// same text another way.
bool ZVCommandTryChunk(ZVScriptPoint &sp, bool destination, ZVChunk *&r_chunk)
{
    ZVScriptPoint saved;
    ZVScriptPointSave(sp, saved);
    // Suppression is a count and not a flag, so trials can nest. The raise and the drop must stay
    // paired around the parse, with no return between them.
    ZVErrorSuppressionCount++;
    bool parsed = ZVCommandParseChunk(sp, destination, r_chunk);
    ZVErrorSuppressionCount--;
    if (parsed)
        return true;
    delete r_chunk;
    r_chunk = nullptr;
    ZVScriptPointRestore(sp, saved);
    return false;
}

// On true the word has been consumed and r_row is set. A caller that finds the row is not one it
// wants must back up itself. On false nothing is consumed and r_row must not be read.
bool ZVCommandNextWord(ZVScriptPoint &sp, uint32_t table, const ZVKeywordEntry *&r_row)
{
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    if (type == kZVCharClassIdentifier && ZVScriptPointLookup(sp, table, r_row) == kZVParseStatusNormal)
        return true;
    ZVScriptPointBackup(sp);
    return false;
}

// Looks ahead without consuming. The word is put back whether or not it is the image word; when
// ZVCommandNextWord returns false it has already done so.
bool ZVCommandNextIsImage(ZVScriptPoint &sp)
{
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        return false;
    ZVScriptPointBackup(sp);
    return row->token_class == kZVTokenClassChunk && row->token_id == kZVChunkTypeImage;
}

// Looks ahead without consuming, and returns false at the end of the line or on a token error
// alike.
bool ZVCommandHasNextToken(ZVScriptPoint &sp)
{
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    ZVScriptPointBackup(sp);
    return true;
}

bool ZVCommandSkipOf(ZVScriptPoint &sp)
{
    return ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0) == kZVParseStatusNormal;
}

// Converts between ZVObject, which the statements use, and the ZVScriptObject that the chunk
// lookup works on. x_object is both input and output and is written back even when the lookup
// fails, so callers start it at null and test it as well as the result.
bool ZVCommandEvalObjectWithPart(ZVChunk *chunk, ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &r_part,
                                 bool read_values)
{
    ZVScriptObject *object = x_object;
    bool found = ZVChunkEvalObjectWithPart(chunk, ctxt, object, r_part, read_values);
    x_object = ZVObjectFrom(object);
    return found;
}

// Resolves a chunk to an object and takes care of the failure too. A null chunk, a failed lookup
// and a lookup that finds no object are treated alike: false, with r_object null.
bool ZVCommandEvalObject(ZVExecContext &ctxt, ZVChunk *chunk, int32_t code, ZVObject *&r_object, uint32_t &r_part)
{
    r_object = nullptr;
    r_part = 0;
    if (chunk != nullptr && ZVCommandEvalObjectWithPart(chunk, ctxt, r_object, r_part, true) && r_object != nullptr)
        return true;
    r_object = nullptr;
    // With a code the error is thrown. With code 0 the status is merely made an error, and a
    // status that is already one is kept, so the caller sees the more exact value.
    if (code != 0)
        ZVExecContextLegacyThrow(ctxt, code);
    else if (!ZVExecStatusIsError(ctxt.status))
        ctxt.status = kZVExecStatusError;
    return false;
}

// ---- assert --------------------------------------------------------------------------------------

ZVAssertStatement::~ZVAssertStatement() { delete condition; }

// Reads an optional leading word as the form and the rest as the condition. If no condition
// follows the word, the parse starts again with the word as part of the condition. So "assert
// true" ends as a plain assert whose condition is "true".
ZVParseStatus ZVAssertStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVScriptPoint after_word;
    // Saved before the optional word is read, so that the second attempt can start from that word.
    ZVScriptPointSave(sp, after_word);
    const ZVKeywordEntry *row;
    if (ZVCommandNextWord(sp, kZVKeywordTableMisc, row))
    {
        // Maps by offset: kMiscTrue (28) becomes kZVAssertTrue, 29 the form after it, and so on up
        // to kMiscFailure (31).
        if (row->token_id >= kMiscTrue && row->token_id <= kMiscFailure)
            form = uint8_t(row->token_id - kMiscTrue + kZVAssertTrue);
        else
            ZVScriptPointBackup(sp);
    }
    if (ZVCommandParseExpression(sp, condition))
        return kZVParseStatusNormal;
    // The failed attempt may have left something in condition. It is freed here because the second
    // attempt stores a new pointer in the same member.
    delete condition;
    condition = nullptr;
    if (form != kZVAssertPlain)
    {
        // The word may begin the condition itself ("assert true and x").
        ZVErrorListClear(ZVParseErrorList);
        ZVScriptPointRestore(sp, after_word);
        form = kZVAssertPlain;
        if (ZVCommandParseExpression(sp, condition))
            return kZVParseStatusNormal;
    }
    return ZVCommandFail(sp, kAssertBadCondition);
}

// An operand that cannot be evaluated does not end the script here. The status is set back to
// normal and the failure goes to the assert routine as evaluated == false, beside the form, so the
// routine judges it along with the value.
void ZVAssertStatement::exec(ZVExecContext &ctxt)
{
    bool value = false;
    bool evaluated = ZVExecContextEvalExprIsTrue(ctxt, condition, 0, value);
    if (!evaluated)
        ctxt.status = kZVExecStatusNormal;
    ZVEngineExecAssert(ctxt, form, evaluated, value);
}

// ---- choose --------------------------------------------------------------------------------------

ZVChooseStatement::~ZVChooseStatement() { delete expression; }

// A tool is given either as literal words, which set tool and leave expression null, or as an
// expression worked out at run time. "the" in front and the closing word of the tool table are
// optional in both forms.
ZVParseStatus ZVChooseStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kChooseNoToken);
    const ZVKeywordEntry *row;
    // The class is checked because the tool table also holds the closing word, which is not a
    // tool. A token that is not a tool goes back and starts the expression.
    if (type == kZVCharClassIdentifier && ZVScriptPointLookup(sp, kZVKeywordTableTool, row) == kZVParseStatusNormal &&
        row->token_class == kZVTokenClassTool)
    {
        tool = row->token_id;
        // "round rect tool": the further tool words say nothing more.
        while (ZVCommandNextWord(sp, kZVKeywordTableTool, row))
            if (row->token_class != kZVTokenClassTool)
            {
                // The word that stops the loop may be the closing word, so it is put back for the
                // skip at the end of the parse.
                ZVScriptPointBackup(sp);
                break;
            }
    }
    else
    {
        ZVScriptPointBackup(sp);
        if (!ZVCommandParseExpression(sp, expression))
            return ZVCommandFail(sp, kChooseBadTool);
    }
    ZVCommandSkip(sp, kZVKeywordTableTool, kZVTokenClassEnd, 0);
    return kZVParseStatusNormal;
}

void ZVChooseStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    // With literal tool words expression is null and text gets the default, so the choice travels
    // in tool. Both go to the routine either way.
    if (!ZVExecContextEvalOptionalExprOrDefault(ctxt, expression, ZVEmptyString, kChooseExecTool, text))
        return;
    ZVInterfaceExecChooseTool(ctxt, text, tool);
    ZVValueRelease(text);
}

// ---- convert -------------------------------------------------------------------------------------

ZVConvertStatement::~ZVConvertStatement()
{
    // Parse leaves at most one of these set, and deleting a null pointer does nothing.
    delete container;
    delete value;
}

ZVParseStatus ZVConvertStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // The chunk is tried first because a container can be written back to, while a plain value
    // cannot. A failed trial leaves container null and the text unread, and exec and compile use
    // that null to tell the two forms apart.
    if (!ZVCommandTryChunk(sp, true, container) && !ZVCommandParseExpression(sp, value))
        return ZVCommandFail(sp, kConvertBadValue);
    // The formats report their own errors, so only the status is passed on. Without "from" both
    // from codes keep the values they had before the parse.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassFrom, 0) &&
        ParseDateFormat(sp, from_form, from_second_form) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, 0))
        return ZVCommandFail(sp, kConvertNoTo);
    return ParseDateFormat(sp, to_form, to_second_form);
}

void ZVConvertStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    // A chunk is itself an expression, so the container's current value is read by the same call
    // as a plain value. The cast gives both arms of the conditional one type.
    if (!ZVExecContextEvalExpr(ctxt, container != nullptr ? static_cast<ZVExpression *>(container) : value,
                               kConvertExecValue, text))
        return;
    // There is nowhere to store the result of a plain value, so a separate routine takes care of
    // both the conversion and its destination.
    if (container == nullptr)
    {
        ZVDateTimeExecConvertIntoIt(ctxt, text, from_form, from_second_form, to_form, to_second_form);
        ZVValueRelease(text);
        return;
    }
    ZVStringRef result = nullptr;
    ZVDateTimeExecConvert(ctxt, text, from_form, from_second_form, to_form, to_second_form, result);
    ZVValueRelease(text);
    // Failed is tested first so that a conversion that went wrong leaves the container as it was.
    // If the store itself fails, the error is thrown with the converted text, so result is
    // released after this step and not before it.
    if (!Failed(ctxt) && !ZVChunkStoreValue(container, ctxt, reinterpret_cast<ZVValueRef>(result), kZVPutModeInto, false))
        ZVExecContextLegacyThrow(ctxt, kConvertExecStore, result);
    ZVValueRelease(result);
}

// ---- domenu --------------------------------------------------------------------------------------

ZVDoMenuStatement::~ZVDoMenuStatement() { delete item; }

ZVParseStatus ZVDoMenuStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    return ZVCommandParseExpression(sp, item) ? kZVParseStatusNormal : ZVCommandFail(sp, kDoMenuBadItem);
}

void ZVDoMenuStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, item, kDoMenuExecItem, text))
        return;
    ZVLegacyExecDoMenu(ctxt, text);
    ZVValueRelease(text);
}

// ---- edit ----------------------------------------------------------------------------------------

ZVEditStatement::~ZVEditStatement()
{
    delete target;
    delete at;
}

ZVParseStatus ZVEditStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0);
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row) || row->token_class != kZVTokenClassProperty)
        return ZVCommandFail(sp, kEditNoProperty);
    if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0))
        return ZVCommandFail(sp, kEditBadOf);
    if (!ZVCommandParseChunk(sp, false, target))
        return ZVCommandFail(sp, kEditBadObject);
    // The "at" part is optional: without the preposition the condition is false and the parse
    // succeeds. Once the word is there, an expression must follow.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionAt) &&
        !ZVCommandParseExpression(sp, at))
        return ZVCommandFail(sp, kEditBadAt);
    return kZVParseStatusNormal;
}

void ZVEditStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *object = nullptr;
    uint32_t part = 0;
    // The object is found before the "at" operand is evaluated, so that expression is not run when
    // there is nothing to edit.
    if (!ZVCommandEvalObjectWithPart(target, ctxt, object, part, true) || object == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kEditExecObject);
        return;
    }
    ZVStringRef argument = nullptr;
    if (!ZVExecContextEvalOptionalExpr(ctxt, at, kEditExecAt, argument))
        return;
    ZVIdeExecEditScriptOfObject(ctxt, object, reinterpret_cast<ZVValueRef>(argument));
    ZVValueRelease(argument);
}

// ---- find ----------------------------------------------------------------------------------------

ZVFindStatement::~ZVFindStatement()
{
    delete text;
    delete field;
}

ZVParseStatus ZVFindStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kFindNoToken);
    const ZVKeywordEntry *row;
    // A find form word sets mode. Other tokens go back as the start of the text to find, and mode
    // keeps its initial value.
    if (type == kZVCharClassIdentifier && ZVScriptPointLookup(sp, kZVKeywordTableFindForm, row) == kZVParseStatusNormal)
        mode = row->token_id;
    else
        ZVScriptPointBackup(sp);
    if (!ZVCommandParseExpression(sp, text))
        return ZVCommandFail(sp, kFindBadText);
    // The field is optional, but after "in" a chunk must follow.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, 0) && !ZVCommandParseChunk(sp, false, field))
        return ZVCommandFail(sp, kFindBadField);
    return kZVParseStatusNormal;
}

void ZVFindStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef string;
    if (!ZVExecContextEvalExpr(ctxt, text, kFindExecText, string))
        return;
    // The routine's status stands: a find that fails says so.
    ZVInterfaceExecFind(ctxt, mode, string, field);
    ZVValueRelease(string);
}

// ---- mark and unmark -----------------------------------------------------------------------------

ZVMarkStatement::~ZVMarkStatement()
{
    // Parse fills at most one of where, text and card, and field only along with text. Exec tells
    // the forms apart by which of them is set.
    delete where;
    delete text;
    delete field;
    delete card;
}

ZVParseStatus ZVMarkStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kMarkBadForm);
    const ZVKeywordEntry *row;
    // A first token outside the mark table is taken as the start of a chunk that names one card.
    // Whether it really is a card is checked in exec, where the object is known.
    if (type != kZVCharClassIdentifier || ZVScriptPointLookup(sp, kZVKeywordTableMark, row) != kZVParseStatusNormal)
    {
        ZVScriptPointBackup(sp);
        return ZVCommandParseChunk(sp, false, card) ? kZVParseStatusNormal : ZVCommandFail(sp, kMarkBadCard);
    }
    switch (row->token_id)
    {
    // This form stores no operand. That where, text and card are all null is what tells exec to
    // take all cards.
    case kMarkAll:
        return ZVCommandSkip(sp, kZVKeywordTableMark, kZVTokenClassWord, kMarkCards) ? kZVParseStatusNormal
                                                                                     : ZVCommandFail(sp, kMarkBadForm);
    case kMarkCards:
        break;
    default:
        return ZVCommandFail(sp, kMarkBadForm);
    }
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kMarkNoTokenAfterCards);
    if (type != kZVCharClassIdentifier || ZVScriptPointLookup(sp, kZVKeywordTableMark, row) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kMarkBadWordAfterCards);
    // The condition is kept as an expression. Exec hands it on unevaluated, and the routine works
    // it out.
    if (row->token_id == kMarkWhere)
        return ZVCommandParseExpression(sp, where) ? kZVParseStatusNormal : ZVCommandFail(sp, kMarkBadWhere);
    if (row->token_id != kMarkBy)
        return ZVCommandFail(sp, kMarkBadWordAfterCards);
    // After "cards by" the finding word is required. The rest is read as in
    // ZVFindStatement::parse, with an optional form, the text and an optional field, but with
    // mark's own error codes.
    if (!ZVCommandSkip(sp, kZVKeywordTableMark, kZVTokenClassWord, kMarkFinding))
        return ZVCommandFail(sp, kMarkNoFinding);
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kMarkNoTokenAfterFinding);
    if (type == kZVCharClassIdentifier && ZVScriptPointLookup(sp, kZVKeywordTableFindForm, row) == kZVParseStatusNormal)
        mode = row->token_id;
    else
        ZVScriptPointBackup(sp);
    if (!ZVCommandParseExpression(sp, text))
        return ZVCommandFail(sp, kMarkBadText);
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, 0) && !ZVCommandParseChunk(sp, false, field))
        return ZVCommandFail(sp, kMarkBadField);
    return kZVParseStatusNormal;
}

void ZVMarkStatement::exec(ZVExecContext &ctxt)
{
    // Whatever status the routine leaves stands: a mark that fails says so.
    if (card != nullptr)
    {
        ZVObject *object = nullptr;
        uint32_t part = 0;
        // The order of the tests matters: the null test must come before gettype. An object that
        // is found but is not a card gives the same error as none at all.
        if (!ZVCommandEvalObjectWithPart(card, ctxt, object, part, true) || object == nullptr ||
            object->gettype() != kZVObjectTypeCard)
        {
            ZVExecContextLegacyThrow(ctxt, kMarkExecCard);
            return;
        }
        if (mark)
            ZVInterfaceExecMarkCard(ctxt, object, part);
        else
            ZVInterfaceExecUnmarkCard(ctxt, object, part);
        return;
    }
    if (text != nullptr)
    {
        ZVStringRef string;
        if (!ZVExecContextEvalExpr(ctxt, text, kMarkExecText, string))
            return;
        if (mark)
            ZVInterfaceExecMarkCardsByFinding(ctxt, mode, string, field);
        else
            ZVInterfaceExecUnmarkCardsByFinding(ctxt, mode, string, field);
        ZVValueRelease(string);
        return;
    }
    if (where != nullptr)
    {
        if (mark)
            ZVInterfaceExecMarkCardsWhere(ctxt, where);
        else
            ZVInterfaceExecUnmarkCardsWhere(ctxt, where);
        return;
    }
    // Reached when card, text and where are all null. A new form of the statement needs its own
    // test above this point, or it would mark or unmark all cards.
    if (mark)
        ZVInterfaceExecMarkAllCards(ctxt);
    else
        ZVInterfaceExecUnmarkAllCards(ctxt);
}

// ---- quit ----------------------------------------------------------------------------------------

ZVQuitStatement::~ZVQuitStatement() { delete exit_code; }

// The exit code is optional and tried with errors suppressed. If what follows is not an
// expression, the script point goes back to it, exit_code is null and the statement still parses.
ZVParseStatus ZVQuitStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    ZVScriptPointBackup(sp);
    ZVScriptPoint saved;
    ZVScriptPointSave(sp, saved);
    ZVErrorSuppressionCount++;
    bool parsed = ZVCommandParseExpression(sp, exit_code);
    ZVErrorSuppressionCount--;
    if (!parsed)
    {
        // A failed parse may leave an object behind. The pointer must be null afterwards, because
        // exec and compile take null to mean that no code was given.
        delete exit_code;
        exit_code = nullptr;
        ZVScriptPointRestore(sp, saved);
    }
    return kZVParseStatusNormal;
}

void ZVQuitStatement::exec(ZVExecContext &ctxt)
{
    // Without an expression the code is 0, the same value that compile gives to the trace. If the
    // expression fails to evaluate, the quit does not happen.
    int32_t code = 0;
    if (!ZVExecContextEvalOptionalExprKind9OrDefault(ctxt, exit_code, 0, 0, code))
        return;
    ZVEngineExecQuit(ctxt, code);
}

// ---- reset ---------------------------------------------------------------------------------------

ZVParseStatus ZVResetStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kChooseNoToken);
    const ZVKeywordEntry *row;
    if (type != kZVCharClassIdentifier || ZVScriptPointLookup(sp, kZVKeywordTableReset, row) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kResetBadWord);
    // The table's id is stored as it is, so the ids of the reset table must agree with the
    // kZVReset constants that exec and compile switch on.
    what = row->token_id;
    return kZVParseStatusNormal;
}

void ZVResetStatement::exec(ZVExecContext &ctxt)
{
    switch (what)
    {
    case kZVResetCursors:
        ZVInterfaceExecResetCursors(ctxt);
        break;
    case kZVResetPaint:
        ZVGraphicsExecResetPaint(ctxt);
        break;
    case kZVResetPrinting:
        ZVPrintingExecResetPrinting(ctxt);
        break;
    // Whatever has no case of its own is treated as a template, with what telling the routine
    // which one. A new reset word that is not a template therefore needs a case here and in
    // compile.
    default:
        ZVInterfaceExecResetTemplate(ctxt, what);
        break;
    }
}

// ---- resolve -------------------------------------------------------------------------------------

ZVResolveStatement::~ZVResolveStatement()
{
    delete object;
    delete image;
}

ZVParseStatus ZVResolveStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassChunk, kZVChunkTypeImage))
        return ZVCommandFail(sp, kResolveBadImage);
    // With the id word the image operand is read as a number in exec, otherwise as a name.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassProperty, kPropertyId))
        by_id = 1;
    if (!ZVCommandParseFactor(sp, image))
        return ZVCommandFail(sp, kResolveBadImage);
    // Two separate tokens, both required and in this order. The || stops at the first one that is
    // missing, and the error is the same for either.
    if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToRelative) ||
        !ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo))
        return ZVCommandFail(sp, kResolveNoRelativeTo);
    // The chunk is stored in the member before it is parsed, so the destructor frees it if the
    // parse fails. The chunk's own status is returned and no resolve code is added.
    object = new (std::nothrow) ZVChunk(false);
    if (object == nullptr)
        return kZVParseStatusError;
    return object->parse(sp, false);
}

void ZVResolveStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *target = nullptr;
    uint32_t part = 0;
    if (!ZVCommandEvalObjectWithPart(object, ctxt, target, part, true) || target == nullptr)
    {
        // Sets the status alone and throws no code of its own, unlike the failed object lookup in
        // edit.
        ctxt.status = kZVExecStatusError;
        return;
    }
    if (by_id)
    {
        uint32_t id;
        // The id is passed on only after a successful evaluation. It is a plain number, so this
        // path has nothing to release.
        if (ZVExecContextEvalExprKind8(ctxt, image, kResolveExecImage, id))
            ZVInterfaceExecResolveImageById(ctxt, target, part, id);
        return;
    }
    ZVStringRef name;
    if (!ZVExecContextEvalExpr(ctxt, image, kResolveExecImage, name))
        return;
    ZVInterfaceExecResolveImageByName(ctxt, target, part, name);
    ZVValueRelease(name);
}

// ---- sort ----------------------------------------------------------------------------------------

ZVSortStatement::~ZVSortStatement()
{
    delete container;
    delete key;
}

// Reads the words in a loop, so unit, direction, type and container may come in different orders.
// The loop ends at the end of the line, after the key that follows "by", or at a token that can no
// longer belong to the statement.
ZVParseStatus ZVSortStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
            return kZVParseStatusError;
        if (status != kZVParseStatusNormal)
            break;
        const ZVKeywordEntry *row;
        if (type != kZVCharClassIdentifier || ZVScriptPointLookup(sp, kZVKeywordTableSort, row) != kZVParseStatusNormal)
        {
            // A token outside the sort table starts the container if there is none yet. With a
            // container already read it ends the statement and stays unread.
            ZVScriptPointBackup(sp);
            if (container != nullptr)
                break;
            if (!ZVCommandParseChunk(sp, true, container))
                return ZVCommandFail(sp, kSortBadContainer);
            continue;
        }
        int32_t id = row->token_id;
        if (id == kSortIn)
        {
            // The container may have been read already, and ZVCommandParseChunk overwrites the
            // pointer without freeing what it held.
            delete container;
            if (!ZVCommandParseChunk(sp, true, container))
                return ZVCommandFail(sp, kSortBadContainer);
        }
        else if (id == kSortLines)
            unit = kZVChunkTypeLine;
        else if (id == kSortItems)
            unit = kZVChunkTypeItem;
        else if (id == kSortMarked)
            unit = kZVChunkTypeMarked;
        else if (id == kSortCards)
        {
            // "marked cards" sets the marked unit first, and the word for cards must not widen it
            // to all cards.
            if (unit != kZVChunkTypeMarked)
                unit = kZVChunkTypeCard;
        }
        else if (id == kSortAscending || id == kSortDescending)
            direction = id;
        else if (id >= kSortText && id <= kSortDateTime)
            this->type = id;
        else if (id == kSortBy)
        {
            // "sort by" and a key, with neither container nor unit before it, sorts cards.
            if (container == nullptr && unit == kZVSortUnitNone)
                unit = kZVChunkTypeCard;
            if (!ZVCommandParseExpression(sp, key))
                return ZVCommandFail(sp, kSortBadKey);
            // The key runs as far as the expression does and ends the statement, so the other sort
            // words must come before "by".
            break;
        }
    }
    if (container == nullptr && unit == kZVSortUnitNone)
        return ZVCommandFail(sp, kSortNothing);
    return kZVParseStatusNormal;
}

// Works in three stages: find out whether the container names an object, then choose between
// sorting a stack's cards, a field or the text of a container, then run that one sort. Without a
// container the target is the default stack.
void ZVSortStatement::exec(ZVExecContext &ctxt)
{
    bool ascending = direction != kSortDescending;
    ZVObject *target = nullptr;
    uint32_t part = 0;
    if (container != nullptr)
    {
        // Only a chunk that names an object can sort one; the lookup is a trial.
        if (container->HasObjectPart() || (container->kind != kZVChunkKindVariable &&
                                           container->kind != kZVChunkKindDestination &&
                                           container->kind != kZVChunkKindExpression))
        {
            // The lookup may fail for a container that is simply not an object. Its errors are
            // suppressed and the old status is put back, so a failure means no more than that
            // target stays null.
            ZVExecStatus saved = ctxt.status;
            ZVErrorSuppressionCount++;
            ZVChunkObject found;
            ZVChunkEvalObjectChunk(container, ctxt, found, false);
            ZVErrorSuppressionCount--;
            ctxt.status = saved;
            // A button is left out on purpose of target, so its text is sorted through the
            // container path at the end, where it is read and then stored again.
            if (found.object != nullptr && found.object->gettype() != kZVObjectTypeButton)
            {
                target = ZVObjectFrom(found.object);
                part = found.part_id;
            }
        }
        // Relies on the order of the object types: those numbered after the group type cannot be
        // sorted by cards, so a request for cards becomes one for lines.
        if (target != nullptr && target->gettype() > kZVObjectTypeGroup &&
            (unit == kZVChunkTypeCard || unit == kZVChunkTypeMarked))
            unit = kZVChunkTypeLine;
    }
    else
        target = static_cast<ZVObject *>(ZVDefaultStack);

    if (unit == kZVChunkTypeCard || unit == kZVChunkTypeMarked)
    {
        // Cards can be sorted in a stack and nowhere else. "sort marked cards" without a container
        // passes with the default stack and sends true as the last argument.
        if (target == nullptr || target->gettype() != kZVObjectTypeStack)
        {
            ZVExecContextLegacyThrow(ctxt, kSortExecTarget);
            return;
        }
        ZVInterfaceExecSortCardsOfStack(ctxt, static_cast<ZVStack *>(target), ascending, type, key,
                                        unit == kZVChunkTypeMarked);
        return;
    }
    if (target != nullptr)
    {
        // The field must be named as a whole; a chunk of its text is refused with the same error
        // as an object of another type. When container is null the target is a stack, so the first
        // test fails and the null is not passed on.
        if (target->gettype() == kZVObjectTypeField && !ZVChunkHasAnyTextPart(container))
            ZVInterfaceExecSortField(ctxt, target, part, unit, ascending, type, key);
        else
            ZVExecContextLegacyThrow(ctxt, kSortExecTarget);
        return;
    }

    // What is left is a container without a target object, such as a variable or a button. Its
    // text is read, sorted and put back in the same place.
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, container, kSortExecContainer, text))
        return;
    ZVInterfaceExecSortContainer(ctxt, text, unit, ascending, type, key);
    // The store is skipped after a failed sort, so the container keeps its old text. text is
    // released after the store, which still reads it.
    if (!Failed(ctxt))
        ZVChunkStoreValue(container, ctxt, reinterpret_cast<ZVValueRef>(text), kZVPutModeInto, false);
    ZVValueRelease(text);
}

// ---- wait ----------------------------------------------------------------------------------------

ZVWaitStatement::~ZVWaitStatement() { delete expression; }

ZVParseStatus ZVWaitStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kWaitNoToken);
    const ZVKeywordEntry *row;
    // The words "for", "until" and "while" come from the repeat table, and the id becomes the form
    // that exec switches on. Other tokens go back as the start of the operand.
    if (type == kZVCharClassIdentifier && ZVScriptPointLookup(sp, kZVKeywordTableRepeat, row) == kZVParseStatusNormal)
        form = row->token_id;
    else
        ZVScriptPointBackup(sp);
    // Waiting for messages alone has no operand. expression stays null, which exec and compile
    // test first, before they look at form.
    if (ZVCommandSkip(sp, kZVKeywordTableWait, kZVTokenClassWord, kWaitMessages))
    {
        messages = 1;
        return kZVParseStatusNormal;
    }
    if (!ZVCommandParseExpression(sp, expression))
        return ZVCommandFail(sp, kWaitBadExpression);
    if (form == kRepeatFor)
    {
        // Unit 232 applies when no unit word follows the amount. The unit is read for the "for"
        // form and no other, since the conditions of "until" and "while" have none.
        unit = 232;
        if (ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        {
            // The unit words are functions in the factor table, so their function ids serve as the
            // unit values. "second" has a different class there and has to be recognised by its
            // text; it gives 187.
            if (row->token_class == kZVTokenClassFunction && (row->token_id == 125 || row->token_id == 187 ||
                                                              row->token_id == 232))
                unit = uint32_t(row->token_id);
            else if (ZVScriptPointTokenIs(sp, "second")) // the ordinal word, here the unit
                unit = 187;
            else
                ZVScriptPointBackup(sp);
        }
    }
    if (ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith))
    {
        ZVCommandSkip(sp, kZVKeywordTableWait, kZVTokenClassWord, kWaitMessages);
        messages = 1;
    }
    return kZVParseStatusNormal;
}

void ZVWaitStatement::exec(ZVExecContext &ctxt)
{
    // A null expression means that parse saw just the word for messages. The 60 and the unit 0 are
    // fixed here, and compile reports the same pair.
    if (expression == nullptr)
    {
        ZVEngineExecWaitFor(ctxt, 60, 0, messages != 0);
        return;
    }
    switch (form)
    {
    case kRepeatFor:
    {
        double amount;
        // The amount is evaluated once, before the wait. If that fails there is no wait at all.
        if (ZVExecContextEvalExprKind11(ctxt, expression, kWaitExecTime, amount))
            ZVEngineExecWaitFor(ctxt, amount, unit, messages != 0);
        break;
    }
    case kRepeatUntil:
        // The condition goes over as an expression and not as a value, so the routine can evaluate
        // it again while it waits. The "while" form does the same.
        ZVEngineExecWaitUntil(ctxt, expression, messages != 0);
        break;
    case kRepeatWhile:
        ZVEngineExecWaitWhile(ctxt, expression, messages != 0);
        break;
    default:
        break;
    }
}

// ---- include and require -------------------------------------------------------------------------

ZVIncludeStatement::~ZVIncludeStatement() { delete path; }

ZVParseStatus ZVIncludeStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    return ZVCommandParseExpression(sp, path) ? kZVParseStatusNormal : ZVCommandFail(sp, kIncludeBadPath);
}

void ZVIncludeStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, path, kIncludeExecPath, text))
        return;
    // Include and require share this class and differ in the one flag passed here.
    ZVServerExecInclude(ctxt, text, require != 0);
    ZVValueRelease(text);
}

// ---- The descriptors of the routines defined outside the modules ------------------------------------

const ZVExecMethodInfo kZVInterfaceFindMethod = {"Interface.Find", 3};
// The names are the same strings that compile gives to the trace, and the numbers match the
// operands listed there: three for find and five for a field sort.
const ZVExecMethodInfo kZVInterfaceSortFieldMethod = {"Interface.SortField", 5};

// ---- The syntax trace ----------------------------------------------------------------------------

// An assertion describes nothing to the trace.
void ZVAssertStatement::compile(ZVSyntaxTrace &trace) {}

void ZVChooseStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.ChooseTool", {expression, ZVCompileInteger(tool)});
}

void ZVConvertStatement::compile(ZVSyntaxTrace &trace)
{
    // Makes the same choice as exec: with a container the result is stored back, without one the
    // other routine is named.
    if (container != nullptr)
        ZVStatementCompileWith(trace, *this, "DateTime.Convert",
                               {container, ZVCompileInteger(from_form), ZVCompileInteger(from_second_form),
                                ZVCompileInteger(to_form), ZVCompileInteger(to_second_form)});
    else
        ZVStatementCompileWith(trace, *this, "DateTime.ConvertIntoIt",
                               {value, ZVCompileInteger(from_form), ZVCompileInteger(from_second_form),
                                ZVCompileInteger(to_form), ZVCompileInteger(to_second_form)});
}

void ZVDoMenuStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Legacy.DoMenu", {item}); }

void ZVEditStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Ide.EditScriptOfObject", {target, at});
}

void ZVFindStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.Find", {ZVCompileInteger(mode), text, field});
}

void ZVQuitStatement::compile(ZVSyntaxTrace &trace)
{
    // Both arms of the conditional must have one type, so the expression is wrapped explicitly.
    // The 0 matches the default that exec uses.
    ZVStatementCompileWith(trace, *this, "Engine.Quit",
                           {exit_code != nullptr ? ZVCompileOperand(exit_code) : ZVCompileInteger(0)});
}

void ZVResetStatement::compile(ZVSyntaxTrace &trace)
{
    // Has the same cases as exec and must be changed together with it, or the trace would name a
    // different routine from the one that runs.
    switch (what)
    {
    case kZVResetCursors:
        ZVStatementCompileWith(trace, *this, "Interface.ResetCursors", {});
        return;
    case kZVResetPaint:
        ZVStatementCompileWith(trace, *this, "Graphics.ResetPaint", {});
        return;
    case kZVResetPrinting:
        ZVStatementCompileWith(trace, *this, "Printing.ResetPrinting", {});
        return;
    default:
        ZVStatementCompileWith(trace, *this, "Interface.ResetTemplate", {ZVCompileInteger(what)});
        return;
    }
}

void ZVResolveStatement::compile(ZVSyntaxTrace &trace)
{
    // The operands are listed with the object first, as the routines take them, although the
    // script gives the image first.
    ZVStatementCompileWith(trace, *this, by_id ? "Interface.ResolveImageById" : "Interface.ResolveImageByName",
                           {object, image});
}

// Cards are sorted by their stack, an object part names a field, anything else is a container.
void ZVSortStatement::compile(ZVSyntaxTrace &trace)
{
    // The choice is made from the parsed form alone. Exec also looks the object up and checks its
    // type, which is not possible here.
    const char *method = unit == kZVChunkTypeCard || unit == kZVChunkTypeMarked ? "Interface.SortCardsOfStack"
                         : container != nullptr && container->HasObjectPart()   ? "Interface.SortField"
                                                                                : "Interface.SortContainer";
    ZVStatementCompileWith(trace, *this, method,
                           {container, ZVCompileInteger(unit), ZVCompileBoolean(direction == 12), ZVCompileInteger(type), key});
}

void ZVWaitStatement::compile(ZVSyntaxTrace &trace)
{
    ZVCompileOperand waits = ZVCompileBoolean(messages != 0);
    if (expression == nullptr)
        ZVStatementCompileWith(trace, *this, "Engine.WaitFor", {ZVCompileUnsigned(60), ZVCompileUnsigned(0), waits});
    else if (form == kRepeatUntil)
        ZVStatementCompileWith(trace, *this, "Engine.WaitUntil", {expression, waits});
    else if (form == kRepeatWhile)
        ZVStatementCompileWith(trace, *this, "Engine.WaitWhile", {expression, waits});
    else
        ZVStatementCompileWith(trace, *this, "Engine.WaitFor", {expression, ZVCompileUnsigned(unit), waits});
}

void ZVIncludeStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Server.Include", {path, ZVCompileBoolean(require != 0)});
}
