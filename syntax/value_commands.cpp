// The value commands' parse and exec. put reads its optional server words first, then the
// source and the preposition; the rest of its work is one module routine (a put into a variable
// or a chunk of one, the output, get, set, do), reached through its descriptor, or the chunk's
// store into an object.

#include "syntax/value_commands.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/debugging.h"
#include "modules/engine_exec.h"
#include "modules/legacy.h"
#include "modules/message_box.h"
#include "modules/scripting.h"
#include "modules/server.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/property_expression.h"
#include "script/variable.h"
#include "script/variable_slot.h"
#include "syntax/operators.h"
#include "syntax/statement_frame.h"

namespace
{

// Codes for failures while parsing; Fail records them together with the place in the script.
enum : uint16_t
{
    kDoBadScript = 83,
    kDoBadLanguage = 84,
    kGetBadValue = 147,
    kPutBadDestination = 300,
    kPutBadSource = 301,
    kPutBadForm = 302,
    kSetBadValue = 372,
    kSetBadProperty = 373,
    kSetBadThe = 374,
    kSetNoTo = 375,
    kDoBadIn = 481,
};

// Codes for failures while running, given to the evaluation helpers or thrown when a conversion
// fails. A source that cannot be evaluated gives 465, the parts of a cookie 467, and a value that
// cannot become the needed type 85.
enum : uint16_t
{
    kPutExecConversion = 85,
    kDoExecScript = 163,
    kDoExecLanguage = 164,
    kGetExecValue = 223,
    kPutExecSource = 465,
    kPutExecCookie = 467,
    kSetExecValue = 534,
};

// Words of the cookie table (class 31 options, class 23 kinds) and of the misc table.
enum : int32_t
{
    kCookieNew = 3,
    kCookieUnicode = 4,
    kCookieSecure = 5,
    kCookieHttpOnly = 6,
    kMiscBrowser = 2,
    kMiscCaller = 18,
    // The clause words of a cookie come from the repeat and factor tables, not from the cookie
    // table, so each Skip must name the table its word belongs to.
    kRepeatWordFor = 2,
    kRepeatWordUntil = 5,
    kRepeatWordWith = 7,
    kPrepositionAs = 2,
    kOfOn = 9,
    kMessageBox = 9,
};

// Returns the error status so that a parse can record the code and leave in one return statement.
ZVParseStatus Fail(ZVScriptPoint &sp, uint16_t code)
{
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
    return kZVParseStatusError;
}

// An error from the scanner counts as "not there", just like another word. The parses try several
// optional words in a row and rely on a miss leaving the script point where it was.
bool Skip(ZVScriptPoint &sp, uint32_t table, ZVTokenClass token_class, int32_t id)
{
    return ZVScriptPointSkipToken(sp, table, token_class, id) == kZVParseStatusNormal;
}

// The callers pass a member of the statement, so whatever was built belongs to the statement even
// when its parse fails later, and the destructor deletes it.
bool Expression(ZVScriptPoint &sp, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(sp, false, true, r_expression) == kZVParseStatusNormal;
}

// A part of a cookie: one factor, a comma ending it.
bool Factor(ZVScriptPoint &sp, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(sp, true, false, r_expression) == kZVParseStatusNormal;
}

// The kinds carry the token numbers of the prepositions (1, 4, 7), so they are mapped to store
// modes rather than cast. Whatever is neither after nor before stores as into.
ZVPutMode StoreMode(ZVPutKind kind)
{
    return kind == kZVPutKindAfter ? kZVPutModeAfter : kind == kZVPutKindBefore ? kZVPutModeBefore : kZVPutModeInto;
}

// A put into a whole variable, or into a chunk of one: the chunk is marked in the variable's
// value (delimiters the marking had to add go into the variable first), then the Engine routine
// replaces the marked range or inserts before or after it.
void PutIntoVariable(ZVExecContext &ctxt, ZVChunk *destination, ZVPutKind kind, ZVExecValue &x_value, bool whole)
{
    // A local never assigned holds its own name until a put: it starts from empty.
    if (destination->variable != nullptr)
        ZVVariableReferenceClearUnset(destination->variable, ctxt);
    // A whole variable takes the value as evaluated, so a number stays a number.
    if (whole || !ZVChunkHasAnyTextPart(destination))
    {
        // The value is handed over here: no caller uses or frees it after PutIntoVariable returns.
        ZVEngineExecPutExecValueIntoVariable(ctxt, destination->variable, uint32_t(kind), x_value);
        return;
    }
    ZVValueRef value = nullptr;
    bool converted = ZVExecValueToValue(ctxt, x_value.type, &x_value, value);
    // The conversion has dealt with the old contents, so the caller's copy is emptied and cannot
    // be used a second time.
    x_value = ZVExecValue{};
    if (!converted)
        return;
    ZVValueChunk marked;
    if (ZVChunkMarkVariable(destination, ctxt, false, true, marked))
    {
        // The marked range counts in the text with the added delimiters. For example, item 4 of
        // "a,b" lacks two commas, so the padded text must be in the variable before start and
        // finish are applied to it; with nothing inserted the variable already holds the right
        // text.
        bool ok = marked.mark.inserted_length == 0 ||
                  ZVVariableReferenceStoreWithMode(destination->variable, ctxt, marked.mark.value, kZVVariableStoreInto);
        if (!ok)
            ZVExecContextLegacyThrow(ctxt, kPutExecConversion);
        else
            ZVEnginePutIntoVariableChunk(ctxt, destination->variable, uint32_t(kind), value, uint32_t(marked.mark.start),
                                         uint32_t(marked.mark.finish));
        // Destroyed after the put, because the range and the padded text are read from it until
        // then.
        ZVValueChunkDestroy(marked);
    }
    ZVValueRelease(value);
}

} // namespace

// ---- put ---------------------------------------------------------------------------------------------

ZVPutStatement::~ZVPutStatement()
{
    // The statement owns its operands. Those that the parsed form does not use are still null, and
    // deleting null does nothing, so this also cleans up after a parse that stopped halfway.
    delete source;
    delete destination;
    delete cookie_name;
    delete cookie_path;
    delete cookie_domain;
    delete cookie_expires;
}

// The tests go from the most specific form to the least: cookie, new header, the other server
// words, then an expression with an optional preposition. Without a preposition kind keeps its
// default, the output.
ZVParseStatus ZVPutStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // The two flags are taken in this order. With the HttpOnly word first, a secure word after it
    // is not skipped, the cookie word is not found, and the parse ends with kPutBadForm.
    if (Skip(sp, kZVKeywordTableCookie, kZVTokenClassCookieFlag, kCookieSecure))
        secure = 1;
    if (Skip(sp, kZVKeywordTableCookie, kZVTokenClassCookieFlag, kCookieHttpOnly))
        http_only = 1;

    // The numbers of the server kinds are also the token ids of their words in the cookie table,
    // so one constant serves both to find the word and to record the kind.
    if (Skip(sp, kZVKeywordTableCookie, kZVTokenClassPreposition, kZVPutKindCookie))
    {
        kind = kZVPutKindCookie;
        if (!Factor(sp, cookie_name))
            return Fail(sp, kPutBadSource);
        // An absent clause word leaves the operand null, which exec replaces by a default. A
        // clause word with no factor after it is an error.
        if (Skip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWordFor) && !Factor(sp, cookie_path))
            return Fail(sp, kPutBadSource);
        if (Skip(sp, kZVKeywordTableFactor, kZVTokenClassOf, kOfOn) && !Factor(sp, cookie_domain))
            return Fail(sp, kPutBadSource);
        // The result is ignored, so the word before the cookie's value is optional. The value goes
        // into source, as with the other kinds.
        Skip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWordWith);
        if (!Factor(sp, source))
            return Fail(sp, kPutBadSource);
        if (Skip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWordUntil) && !Factor(sp, cookie_expires))
            return Fail(sp, kPutBadSource);
        return kZVParseStatusNormal;
    }
    // The flags have a meaning for a cookie alone: exec passes them on in no other case.
    if (secure || http_only)
        return Fail(sp, kPutBadForm);

    // "new header"; "new" alone begins the expression.
    ZVScriptPoint before_new;
    // The word "new" has to be consumed before the next one can be looked at, so the whole script
    // point is saved, to be put back when no header follows.
    ZVScriptPointSave(sp, before_new);
    if (Skip(sp, kZVKeywordTableCookie, kZVTokenClassCookieFlag, kCookieNew))
    {
        if (Skip(sp, kZVKeywordTableCookie, kZVTokenClassPreposition, kZVPutKindHeader))
        {
            kind = kZVPutKindNewHeader;
            return Expression(sp, source) ? kZVParseStatusNormal : Fail(sp, kPutBadSource);
        }
        ZVScriptPointRestore(sp, before_new);
    }

    if (Skip(sp, kZVKeywordTableCookie, kZVTokenClassCookieFlag, kCookieUnicode))
        unicode = 1;

    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status == kZVParseStatusError)
        return Fail(sp, kPutBadSource);
    if (status == kZVParseStatusNormal)
    {
        // Only an identifier is looked up, so a quoted string spelled like a server word is still
        // read as the source expression.
        const ZVKeywordEntry *row;
        if (type == kZVCharClassIdentifier &&
            ZVScriptPointLookup(sp, kZVKeywordTableCookie, row) == kZVParseStatusNormal &&
            row->token_class == kZVTokenClassPreposition)
        {
            kind = ZVPutKind(row->token_id);
            // These two have no Unicode variant: exec hands a header over as a string, and binary
            // output is converted to data without the flag.
            if (unicode && (kind == kZVPutKindHeader || kind == kZVPutKindBinary))
                return Fail(sp, kPutBadForm);
            return Expression(sp, source) ? kZVParseStatusNormal : Fail(sp, kPutBadSource);
        }
        // The token was read only to look ahead; it is the first one of the source expression.
        ZVScriptPointBackup(sp);
    }

    if (!Expression(sp, source))
        return Fail(sp, kPutBadSource);

    // When the statement ends here, destination stays null and the put goes to the output.
    status = ZVScriptPointNext(sp, type);
    if (status != kZVParseStatusNormal)
        return status == kZVParseStatusError ? Fail(sp, kPutBadDestination) : kZVParseStatusNormal;
    const ZVKeywordEntry *row;
    if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) != kZVParseStatusNormal ||
        row->token_class != kZVTokenClassPreposition)
    {
        // A word that is no preposition is not part of the put, so it is given back for whatever
        // parses on from here.
        ZVScriptPointBackup(sp);
        return kZVParseStatusNormal;
    }
    // The factor table has other prepositions too: "as" has id 2 and is refused here, while 1, 4
    // and 7 pass and become the kind as they are.
    if (row->token_id != kZVPutKindAfter && row->token_id != kZVPutKindBefore && row->token_id != kZVPutKindInto)
        return Fail(sp, kPutBadForm);
    kind = ZVPutKind(row->token_id);

    // For the message box destination stays null while kind keeps the preposition. That
    // combination is how exec and compile recognise it.
    if (Skip(sp, kZVKeywordTableShow, kZVTokenClassWord, kMessageBox))
    {
        // The box may be named by one word or by two that share a token id, so a second one is
        // skipped if present.
        Skip(sp, kZVKeywordTableShow, kZVTokenClassWord, kMessageBox);
        return kZVParseStatusNormal;
    }
    // The chunk is stored in the member before it is parsed, so a failed parse leaves it to the
    // destructor.
    destination = new (std::nothrow) ZVChunk(true);
    if (destination == nullptr || destination->parse(sp, false) != kZVParseStatusNormal)
        return Fail(sp, kPutBadDestination);
    return kZVParseStatusNormal;
}

// "v + k" or "v - k" of the variable itself (without keys) and a number literal: the step k or
// -k, which a - b = a + -b makes exact.
static bool StepOfItself(ZVExpression *source, ZVVariableReference *variable, double &r_step)
{
    // Only the arithmetic operator's nodes are number_only.
    if (source == nullptr || !source->number_only || source->left == nullptr || source->right == nullptr ||
        source->left->plain_operand != 2 || source->right->plain_operand != 3)
        return false;
    // The casts here and below rest on the test above: number_only marks the arithmetic operator,
    // plain_operand 2 a variable reference and 3 a number literal. A new node type that sets these
    // marks differently would break them.
    int32_t token = static_cast<ZVArithmeticOperator *>(source)->token;
    auto *left = static_cast<ZVVariableReference *>(source->left);
    if ((token != kZVOperatorPlus && token != kZVOperatorMinus) || left->key_count != 0 ||
        !ZVVariableReferenceIsSameVariable(variable, left))
        return false;
    // "x - 3" gives a step of -3. "3 + x" is not taken, because the variable must be the left
    // operand.
    double k = static_cast<ZVNumberLiteral *>(source->right)->number;
    r_step = token == kZVOperatorPlus ? k : -k;
    return true;
}

// Forms 7, 2 and 1 are shortcuts that must leave the same result as the general path. When a
// shortcut does not apply to the values of this run, control falls through to a more general one,
// and form itself stays unchanged.
void ZVPutStatement::exec(ZVExecContext &ctxt)
{
    // How the put stores is settled on its first run.
    if (form == 0)
    {
        // The tests look at the parsed nodes and take no context, so the answer holds for later
        // runs as well.
        bool whole_variable = destination != nullptr && destination->variable != nullptr &&
                              !destination->HasObjectPart() && !ZVChunkHasAnyTextPart(destination);
        // For example, "put y after x" may give 1, "put x + 3 into x" gives 7, "put y into x" 2,
        // "put y before x" 6 and "put y into word 2 of x" 3.
        if (whole_variable && kind == kZVPutKindAfter && ZVJoinCanAppendToVariable(source, destination->variable))
            form = 1;
        else if (whole_variable && kind == kZVPutKindInto && destination->variable->key_count == 0)
            form = StepOfItself(source, destination->variable, step) ? 7 : 2;
        else
            form = whole_variable ? 6 : 3;
    }

    // A variable holding a number steps in place, as "add" does; the number read and the sum
    // are those of the arithmetic.
    if (form == 7)
    {
        // Null means that the variable cannot be stepped now, and the path below evaluates the
        // whole source instead.
        ZVVariable *slot = ZVVariableReferenceNumberSlotInline(destination->variable, ctxt);
        if (slot != nullptr)
        {
            // With "put x - 3 into x" and x holding 10, this adds -3 and leaves 7.
            slot->value.double_value += step;
            return;
        }
    }
    // Into a plain local or global: a number is stored in place, as the store would.
    if (form == 2 || form == 7)
    {
        // Tries the arithmetic without building a value first. If either the number or the store
        // is refused, the source is evaluated in full below.
        double number;
        if (source->number_only && source->evalnumber(ctxt, number) &&
            ZVVariableReferenceStoreDouble(destination->variable, ctxt, number))
            return;
        ZVExecValue value = {};
        // The evaluation may change the hint, so it is put back, and this put leaves no trace of
        // it for the code that runs next.
        uint8_t saved = ctxt.numeric_hint;
        source->eval(ctxt, value);
        ctxt.numeric_hint = saved;
        if (!ZVExecContextHasError(ctxt) && value.type == kZVExecValueTagDouble &&
            ZVVariableReferenceStoreDouble(destination->variable, ctxt, value.double_value))
            return;
        // The whole number an offset, count or length gives is stored as it is, as below.
        if (!ZVExecContextHasError(ctxt) && value.type == kZVExecValueTagUInt)
        {
            // This store goes round PutIntoVariable, so it has to do the clearing of an unassigned
            // local itself.
            ZVVariableReferenceClearUnset(destination->variable, ctxt);
            if (!ZVVariableReferenceStore(destination->variable, ctxt, value, kZVVariableStoreInto))
                ctxt.status = kZVExecStatusError;
            return;
        }
        // What is left is an error or a value of another type. Once settled, the value goes the
        // ordinary way, with whole set because forms 2 and 7 have no text part.
        if (ZVExecContextSettleAsIs(ctxt, kPutExecSource, value))
            PutIntoVariable(ctxt, destination, kind, value, true);
        return;
    }
    if (form == 1)
    {
        // There are three outcomes: the text is already appended, the joined value came back and
        // must still be put after the variable, or nothing was done and the general path below
        // takes over.
        ZVExecValue joined = {};
        ZVJoinAppendResult appended = ZVJoinAppendToVariable(ctxt, source, destination->variable, joined);
        if (appended == kZVJoinAppendJoined)
            PutIntoVariable(ctxt, destination, kind, joined, true);
        else if (appended == kZVJoinAppendDone && ZVExecContextHasError(ctxt))
        {
            ZVExecContextLegacyThrow(ctxt, kPutExecSource);
            ctxt.status = kZVExecStatusError;
        }
        if (appended != kZVJoinAppendNotTaken)
            return;
    }

    // Reached by forms 3 and 6, by form 1 when the append was not taken, and by puts without a
    // destination, which also have form 3.
    ZVExecValue value = {};
    if (!ZVExecContextEvalExprAsIs(ctxt, source, kPutExecSource, value))
        return;

    if (destination != nullptr)
    {
        // A variable with an object part names an object, so it is stored through the chunk. For
        // the rest, form 3 means that a text part has to be marked, while 1 and 6 replace or
        // extend the whole value.
        if (destination->variable != nullptr && !destination->HasObjectPart())
            PutIntoVariable(ctxt, destination, kind, value, form != 3);
        else
            ZVChunkStoreExecValue(destination, ctxt, value, StoreMode(kind), unicode != 0);
        return;
    }
    if (ZVExecStatusIsError(ctxt.status))
    {
        // The value was evaluated and is still held here, so it is freed before leaving.
        ZVExecValueFree(value);
        return;
    }

    // The type chosen here must match the union member that the switch below reads. For example,
    // output with unicode set is converted to data and read as dataref_value, while a header is
    // converted to a string and read as stringref_value.
    bool as_data = unicode && (kind == kZVPutKindOutput || kind == kZVPutKindContent || kind == kZVPutKindMarkup);
    as_data = as_data || kind == kZVPutKindBinary;
    ZVExecValue text = {};
    text.type = as_data ? kZVExecValueTagDataRef : kZVExecValueTagStringRef;
    if (!ZVExecValueConvert(ctxt, value.type, &value, text.type, &text))
    {
        ZVExecContextLegacyThrow(ctxt, kPutExecConversion);
        return;
    }

    switch (kind)
    {
    case kZVPutKindOutput:
        if (unicode)
            ZVEngineExecPutUnicodeOutput(ctxt, text.dataref_value);
        else
            ZVEngineExecPutOutput(ctxt, text.stringref_value);
        break;
    // With no destination these prepositions mean the message box. The kind is passed on, so the
    // routine can tell replacing from adding.
    case kZVPutKindAfter:
    case kZVPutKindBefore:
    case kZVPutKindInto:
        ZVIdeExecPutIntoMessage(ctxt, reinterpret_cast<ZVValueRef>(text.stringref_value), kind);
        break;
    case kZVPutKindHeader:
    case kZVPutKindNewHeader:
        ZVServerExecPutHeader(ctxt, text.stringref_value, kind == kZVPutKindNewHeader);
        break;
    case kZVPutKindContent:
        if (unicode)
            ZVServerExecPutContentUnicode(ctxt, text.dataref_value);
        else
            ZVServerExecPutContent(ctxt, text.stringref_value);
        break;
    case kZVPutKindMarkup:
        if (unicode)
            ZVServerExecPutMarkupUnicode(ctxt, text.dataref_value);
        else
            ZVServerExecPutMarkup(ctxt, text.stringref_value);
        break;
    case kZVPutKindBinary:
        ZVServerExecPutBinaryOutput(ctxt, text.dataref_value);
        break;
    case kZVPutKindCookie:
    {
        // These begin as null because the chain below stops at the first operand that fails, while
        // all three are released afterwards in either case.
        ZVStringRef name = nullptr, path = nullptr, domain = nullptr;
        uint32_t expires = 0;
        // The cookie is put only when each part evaluates. A missing path or domain gives
        // ZVEmptyString, and a missing expiry gives 0.
        if (ZVExecContextEvalExpr(ctxt, cookie_name, kPutExecCookie, name) &&
            ZVExecContextEvalOptionalExprOrDefault(ctxt, cookie_path, ZVEmptyString, kPutExecCookie, path) &&
            ZVExecContextEvalOptionalExprOrDefault(ctxt, cookie_domain, ZVEmptyString, kPutExecCookie, domain) &&
            ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, cookie_expires, 0, kPutExecCookie, expires))
            ZVServerExecPutCookie(ctxt, name, text.stringref_value, expires, path, domain, secure != 0,
                                  http_only != 0);
        ZVValueRelease(name);
        ZVValueRelease(path);
        ZVValueRelease(domain);
        break;
    }
    default:
        break;
    }
    // The routines above leave the converted value with this method, so it is freed once here for
    // every kind.
    ZVExecValueFree(text);
}

// ---- get ---------------------------------------------------------------------------------------------

ZVGetStatement::~ZVGetStatement() { delete value; }

ZVParseStatus ZVGetStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    return Expression(sp, value) ? kZVParseStatusNormal : Fail(sp, kGetBadValue);
}

void ZVGetStatement::exec(ZVExecContext &ctxt)
{
    ZVValueRef result;
    // The result is set only on success, so the failing path leaves without releasing it.
    if (!ZVExecContextEvalExprKind1(ctxt, value, kGetExecValue, result))
        return;
    ZVEngineExecGet(ctxt, result);
    ZVValueRelease(result);
}

// ---- set ---------------------------------------------------------------------------------------------

ZVSetStatement::~ZVSetStatement()
{
    delete property;
    delete value;
}

ZVParseStatus ZVSetStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // The word "the" is optional: its absence is accepted and only an error status stops the
    // parse.
    ZVParseStatus status = ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0);
    if (status == kZVParseStatusError)
        return Fail(sp, kSetBadThe);
    property = ZVPropertyCreateExpression();
    if (property == nullptr || property->parse(sp, true) != kZVParseStatusNormal)
        return Fail(sp, kSetBadProperty);
    // Unlike "the", the word "to" is required, as it separates the property from the value.
    if (!Skip(sp, kZVKeywordTableFactor, kZVTokenClassTo, 0))
        return Fail(sp, kSetNoTo);
    return Expression(sp, value) ? kZVParseStatusNormal : Fail(sp, kSetBadValue);
}

void ZVSetStatement::exec(ZVExecContext &ctxt)
{
    ZVExecValue result = {};
    if (!ZVExecContextEvalExprAsIs(ctxt, value, kSetExecValue, result))
        return;
    // Cleared after the value is evaluated, so that a value which reads the result still sees the
    // old one. When the evaluation fails, the result is left as it was.
    ZVExecContextClearResult(ctxt);
    ZVEngineExecSet(ctxt, property, result);
    ZVExecValueFree(result);
}

// ---- do and debugdo --------------------------------------------------------------------------------

ZVDoStatement::~ZVDoStatement()
{
    delete script;
    delete language;
}

ZVParseStatus ZVDoStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!Expression(sp, script))
        return Fail(sp, kDoBadScript);
    // The "in" and "as" clauses exclude each other, so a statement with a browser or caller flag
    // from here has no language.
    if (Skip(sp, kZVKeywordTableFactor, kZVTokenClassIn, 0))
    {
        ZVCharClass type;
        const ZVKeywordEntry *row;
        // Both words are needed to go on: after "in", anything but the browser or caller word ends
        // the parse with kDoBadIn.
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal ||
            ZVScriptPointLookup(sp, kZVKeywordTableMisc, row) != kZVParseStatusNormal ||
            (row->token_id != kMiscBrowser && row->token_id != kMiscCaller))
            return Fail(sp, kDoBadIn);
        // Added to the flags, because the constructor may have set the debug flag already. A
        // debugdo in the browser has 2 | 1 = 3.
        flags |= row->token_id == kMiscBrowser ? kZVDoInBrowser : kZVDoInCaller;
    }
    else if (Skip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionAs))
    {
        if (!Expression(sp, language))
            return Fail(sp, kDoBadLanguage);
    }
    return kZVParseStatusNormal;
}

// The order of the tests decides when several flags are set: 3 goes to the browser routine, and 6
// (debug and caller) to the debug routine. The line and column passed on are those recorded by
// parse.
void ZVDoStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, script, kDoExecScript, text))
        return;
    if ((flags & kZVDoInBrowser) != 0)
        ZVLegacyExecDoInBrowser(ctxt, text);
    else if (language != nullptr)
    {
        ZVStringRef name;
        // When the language name fails to evaluate nothing is run, but control still reaches the
        // release of the script text at the end.
        if (ZVExecContextEvalExpr(ctxt, language, kDoExecLanguage, name))
        {
            ZVScriptingExecDoAsAlternateLanguage(ctxt, text, name);
            ZVValueRelease(name);
        }
    }
    else if ((flags & kZVDoDebug) != 0)
        ZVDebuggingExecDebugDo(ctxt, text, line, column);
    else if ((flags & kZVDoInCaller) != 0)
        ZVEngineExecDoInCaller(ctxt, text, line, column);
    else
        ZVEngineExecDo(ctxt, text, line, column);
    ZVValueRelease(text);
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVPutStatement::compile(ZVSyntaxTrace &trace)
{
    if (destination != nullptr)
    {
        // The chunk's put decides at run time which container it stores into.
        ZVStatementCompileWithMethods(trace, *this,
                                      {"Engine.PutIntoVariable", "Network.PutIntoUrl", "Interface.PutIntoField",
                                       "Interface.PutIntoObject"},
                                      {source, ZVCompileUnsigned(kind), destination, ZVCompileBoolean(unicode != 0)});
        return;
    }
    switch (kind)
    {
    // The operands stand in the order in which exec passes them to the cookie routine. The
    // optional ones are null here when their clause was not written.
    case kZVPutKindCookie:
        ZVStatementCompileWith(trace, *this, kZVServerPutCookieMethod,
                               {cookie_name, source, cookie_expires, cookie_path, cookie_domain,
                                ZVCompileBoolean(secure != 0), ZVCompileBoolean(http_only != 0)});
        return;
    // One method name stands for both the plain and the Unicode routine that exec calls, and the
    // boolean operand tells them apart.
    case kZVPutKindOutput:
        ZVStatementCompileWith(trace, *this, kZVEnginePutOutputMethod.name, {source, ZVCompileBoolean(unicode != 0)});
        return;
    case kZVPutKindAfter:
    case kZVPutKindBefore:
    case kZVPutKindInto:
        ZVStatementCompileWith(trace, *this, kZVIdePutIntoMessageMethod.name, {source, ZVCompileUnsigned(kind)});
        return;
    case kZVPutKindHeader:
    case kZVPutKindNewHeader:
        ZVStatementCompileWith(trace, *this, kZVServerPutHeaderMethod.name,
                               {source, ZVCompileBoolean(kind == kZVPutKindNewHeader)});
        return;
    case kZVPutKindContent:
    case kZVPutKindMarkup:
        ZVStatementCompileWith(trace, *this,
                               kind == kZVPutKindContent ? kZVServerPutContentMethod.name : kZVServerPutMarkupMethod.name,
                               {source, ZVCompileBoolean(unicode != 0)});
        return;
    // Of the kinds of put, binary output is the one left over here. A new kind would be traced as
    // binary output until it gets its own case.
    default:
        ZVStatementCompileWith(trace, *this, kZVServerPutBinaryOutputMethod.name, {source});
        return;
    }
}

void ZVGetStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, kZVEngineGetMethod.name, {value}); }

void ZVSetStatement::compile(ZVSyntaxTrace &trace)
{
    // The property is traced as a container because exec hands it over as the target to write to
    // and does not evaluate it.
    ZVStatementCompileWith(trace, *this, kZVEngineSetMethod.name, {ZVCompileContainer(property), value});
}

// The routine of the form that exec would choose, in the same order of precedence.
void ZVDoStatement::compile(ZVSyntaxTrace &trace)
{
    // If these tests were reordered, flags of 3 could be traced as a debugdo while exec runs the
    // text in the browser.
    if ((flags & kZVDoInBrowser) != 0)
        ZVStatementCompileWith(trace, *this, kZVLegacyDoInBrowserMethod.name, {script});
    else if (language != nullptr)
        ZVStatementCompileWith(trace, *this, kZVScriptingDoAsAlternateLanguageMethod.name, {script, language});
    else
        ZVStatementCompileWith(trace, *this,
                               (flags & kZVDoDebug) != 0      ? kZVDebuggingDebugDoMethod.name
                               : (flags & kZVDoInCaller) != 0 ? kZVEngineDoInCallerMethod.name
                                                              : kZVEngineDoMethod.name,
                               {script, ZVCompileUnsigned(line), ZVCompileUnsigned(column)});
}
