// The text search functions: the chunk-offset family (offset, lineOffset, itemOffset, wordOffset
// ... byteOffset: one class told apart by its chunk type), the regular-expression matchers
// matchText and matchChunk, which store their captures into the script's variables, and
// replaceText. The searches themselves are the Strings module's.

#include "syntax/self_parsing_functions.h"

#include <cstring>
#include <new>

#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/value.h"
#include "modules/matching.h"
#include "modules/strings_chunks.h"
#include "script/compile.h"
#include "script/syntax_trace.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/parameter.h"
#include "script/variable.h"
#include "script/variable_slot.h"
#include "syntax/function_frame.h"

namespace
{

// ZVSearchFunctionCreate is given only a number, so a value changed here would yield a different
// function or none. The offset tokens are matched through kOffsets, the other three by its switch.
enum : int32_t
{
    kTokenByteOffset = 19,
    kTokenCodepointOffset = 36,
    kTokenCodeunitOffset = 37,
    kTokenItemOffset = 98,
    kTokenLineOffset = 103,
    kTokenMatchChunk = 114,
    kTokenMatchText = 115,
    kTokenOffset = 148,
    kTokenParagraphOffset = 157,
    kTokenReplaceText = 174,
    kTokenSentenceOffset = 196,
    kTokenTrueWordOffset = 238,
    kTokenWordOffset = 253,
};

// The chunk types of the offset family (the chunk words' tokens in the factor table).
enum : int32_t
{
    kChunkLine = 59,
    kChunkParagraph = 60,
    kChunkSentence = 61,
    kChunkItem = 62,
    kChunkTrueWord = 63,
    kChunkWord = 64,
    kChunkCharacter = 66,
    kChunkCodepoint = 67,
    kChunkCodeunit = 68,
    kChunkByte = 69,
};

// The arguments are the sought text, the text searched, the number of chunks to skip, and the
// position handed back.
typedef void (*OffsetRoutine)(ZVExecContext &, ZVStringRef, ZVStringRef, uint32_t, uint32_t &);

struct OffsetInfo
{
    int32_t token;
    int32_t chunk;
    ZVExecMethodInfo method;
    OffsetRoutine routine; // none for byteOffset, which compares data
};

// Rows are found by token, so their order does not matter. The routine also steers eval: null
// selects the comparison of data, and ZVStringsEvalOffset opens the native shortcut. Function
// objects keep a pointer to their row, so the table needs static storage.
const OffsetInfo kOffsets[] = {
    {kTokenLineOffset, kChunkLine, {"Strings.LineOffset", 4}, ZVStringsEvalLineOffset},
    {kTokenParagraphOffset, kChunkParagraph, {"Strings.ParagraphOffset", 4}, ZVStringsEvalParagraphOffset},
    {kTokenSentenceOffset, kChunkSentence, {"Strings.SentenceOffset", 4}, ZVStringsEvalSentenceOffset},
    {kTokenItemOffset, kChunkItem, {"Strings.ItemOffset", 4}, ZVStringsEvalItemOffset},
    {kTokenTrueWordOffset, kChunkTrueWord, {"Strings.TrueWordOffset", 4}, ZVStringsEvalTrueWordOffset},
    {kTokenWordOffset, kChunkWord, {"Strings.WordOffset", 4}, ZVStringsEvalWordOffset},
    {kTokenOffset, kChunkCharacter, {"Strings.Offset", 4}, ZVStringsEvalOffset},
    {kTokenCodepointOffset, kChunkCodepoint, {"Strings.CodepointOffset", 4}, ZVStringsEvalCodepointOffset},
    {kTokenCodeunitOffset, kChunkCodeunit, {"Strings.CodeunitOffset", 4}, ZVStringsEvalCodeunitOffset},
    {kTokenByteOffset, kChunkByte, {"Strings.ByteOffset", 4}, nullptr},
};

constexpr int32_t kExecErrorOffsetSkip = 364;
constexpr int32_t kExecErrorOffsetSought = 365;
constexpr int32_t kExecErrorOffsetText = 366;
constexpr int32_t kExecErrorMatchNotContainer = 299;
constexpr int32_t kExecErrorMatchText = 302;
constexpr int32_t kExecErrorReplaceTextOperand = 502;

// A skip that a plain variable holds as a whole number, read as the conversion reads it; false,
// with nothing done, for any other.
bool WholeSkipInPlace(ZVExecContext &ctxt, ZVExpression *operand, uint32_t &r_skip)
{
    // A missing skip counts as 0, the same default the general evaluation uses.
    if (operand == nullptr)
    {
        r_skip = 0;
        return true;
    }
    // The test of plain_operand comes first because the cast to ZVVariableReference depends on it.
    // The range is tested before the conversion to uint32_t, which is undefined for a double
    // outside it. A value of 3 is accepted; 2.5, -1 and NaN give false, and the caller then
    // evaluates the skip in the general way.
    double number;
    if (operand->plain_operand != 2 ||
        !(ZVVariableReferenceReadDoubleInline(static_cast<ZVVariableReference *>(operand), ctxt, number) ||
          operand->evalnumber(ctxt, number)) ||
        !(number >= 0.0) || number > 4294967295.0 || number != double(uint32_t(number)))
        return false;
    r_skip = uint32_t(number);
    return true;
}

// ZVExpressionTextInPlace, with a handler's local read in place.
inline ZVStringRef TextInPlace(ZVExecContext &ctxt, ZVExpression *operand)
{
    ZVVariable *local;
    if (operand->plain_operand != 2 || !ZVVariableReferenceLocalOf(static_cast<ZVVariableReference *>(operand), local))
        return ZVExpressionTextInPlace(ctxt, operand);
    // Null is no error here: it covers an unset local or one holding something other than a
    // string, and sends eval to the general path. A string is returned borrowed, without a
    // reference being added, so the caller must not release it.
    return local != nullptr && !ZVVariableIsUnset(local) && local->value.type == kZVExecValueTagStringRef
               ? local->value.stringref_value
               : nullptr;
}

// The pattern of a sought literal folded once for the caseless searches of one call of offset:
// the general search folds it again, or compares it with the last one folded, at every call.
struct LiteralFinder
{
    // Compared by address and count, not by content, which is a cheap test that the pattern in
    // hand is the one the finder was built from.
    const char_t *pattern; // the literal's bytes it was made from
    uint32_t count;
    ZVNativeCaselessFinder finder;
};

// offset of native text in native text as the Strings module finds it, where a character is a
// unit: the search is the one the module's comes to. False, with nothing done, where either text
// is UTF-16.
bool NativeOffset(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text, uint32_t skip, LiteralFinder *literal,
                  uint32_t &r_position)
{
    // m is the length of the sought text and n that of the text searched. The second is peeked at
    // only when the first is native, so n may be read only after chars is known not to be null.
    uint32_t m, n;
    const char_t *pattern = ZVStringPeekNativeChars(sought, m);
    const char_t *chars = pattern != nullptr ? ZVStringPeekNativeChars(text, n) : nullptr;
    if (chars == nullptr)
        return false;
    r_position = 0;
    // An empty pattern or one that cannot fit is answered with 0, not found. The test skip > n
    // must precede n - skip, since the unsigned subtraction would wrap.
    if (m == 0 || skip > n || m > n - skip)
        return true;
    uint32_t offset;
    if (ctxt.case_sensitive == 1)
    {
        // The position is counted from the end of the skipped part. For "b" in "abcb" with a skip
        // of 2 the search begins at "cb", the hit is at index 3, and 3 - 2 + 1 gives 2.
        const void *hit = memmem(chars + skip, n - skip, pattern, m);
        if (hit != nullptr)
            r_position = uint32_t(static_cast<const char_t *>(hit) - chars) - skip + 1;
        return true;
    }
    // The prepared finder is used only if it was built from these very bytes; otherwise the
    // pattern is folded for this call. Both searches give the offset from the start of the text,
    // hence the same correction by skip below.
    bool found = literal != nullptr && literal->pattern == pattern && literal->count == m
                     ? ZVNativeCaselessFinderFind(literal->finder, chars, n, pattern, skip, offset)
                     : ZVNativeFindCaseless(chars, n, pattern, m, skip, offset);
    if (found)
        r_position = offset - skip + 1;
    return true;
}

// One class for the ten offset functions; the row it is created with supplies the routine and the
// traced name. Eval first tries to borrow the operands where they stand, and falls back on
// evaluating them into values it owns.
class ZVOffsetFunction : public ZVExpression
{
public:
    // Points into kOffsets and is not owned.
    const OffsetInfo *info;
    ZVExpression *sought = nullptr; // owned
    ZVExpression *text = nullptr;   // owned
    ZVExpression *skip = nullptr;   // owned, optional
    LiteralFinder *literal = nullptr; // owned: offset's, made at its first caseless native search

    explicit ZVOffsetFunction(const OffsetInfo *p_info) : info(p_info) {}
    ~ZVOffsetFunction() override
    {
        delete sought;
        delete text;
        delete skip;
        delete literal;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        ZVExpression *arguments[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        if (ZVFunctionParseArguments(sp, false, 2, 3, arguments, count) != kZVParseStatusNormal)
        {
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, 258, sp);
            return kZVParseStatusError;
        }
        sought = arguments[0];
        text = arguments[1];
        // Left null when the script gives two arguments; eval and compile both treat that as 0.
        skip = count == 3 ? arguments[2] : nullptr;
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        uint32_t chunks = 0;
        uint32_t position = 0;
        // These are borrowed when the in-place path fills them and owned when the general path
        // does, which is why only the latter releases them.
        ZVStringRef a = nullptr, b = nullptr;
        // Operands that read only themselves are taken as they stand, in the order the general
        // evaluation takes them: no value is made of the text only to be converted back.
        if (info->routine != nullptr && WholeSkipInPlace(ctxt, skip, chunks) &&
            (a = TextInPlace(ctxt, sought)) != nullptr && (b = TextInPlace(ctxt, text)) != nullptr)
        {
            // The native shortcut imitates just the character search, so other chunk types go
            // directly to their routine. When NativeOffset declines because a text is UTF-16, it
            // has done nothing, and the module's routine searches the same operands.
            if (info->routine != ZVStringsEvalOffset || !NativeOffset(ctxt, a, b, chunks, Literal(a), position))
                info->routine(ctxt, a, b, chunks, position);
        }
        else if (!ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, skip, 0, kExecErrorOffsetSkip, chunks))
            return;
        else if (info->routine == nullptr)
        {
            // byteOffset compares data, so it uses its own pair of references, which hide the
            // string pair outside. Its null routine also keeps it out of the in-place path.
            ZVDataRef a = nullptr, b = nullptr;
            if (!ZVExecContextEvalExprKind5(ctxt, sought, kExecErrorOffsetSought, a))
                return;
            if (!ZVExecContextEvalExprKind5(ctxt, text, kExecErrorOffsetText, b))
            {
                ZVValueRelease(a);
                return;
            }
            ZVStringsEvalByteOffset(ctxt, a, b, chunks, position);
            ZVValueRelease(a);
            ZVValueRelease(b);
        }
        else
        {
            // The sought text may already be in a from an in-place attempt that failed on the
            // other operand. It was only borrowed, so overwriting it loses nothing.
            if (!ZVExecContextEvalExpr(ctxt, sought, kExecErrorOffsetSought, a))
                return;
            if (!ZVExecContextEvalExpr(ctxt, text, kExecErrorOffsetText, b))
            {
                ZVValueRelease(a);
                return;
            }
            info->routine(ctxt, a, b, chunks, position);
            ZVValueRelease(a);
            ZVValueRelease(b);
        }
        // The routines report failure through the context. Leaving here keeps r_value in the empty
        // state it was given at the start.
        if (ZVExecStatusIsError(ctxt.status))
            return;
        r_value.uint_value = position;
        r_value.type = kZVExecValueTagUInt;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        // A missing skip is traced as the constant 0, so the trace has three arguments in either
        // case.
        ZVExpressionCompileWithArgs(trace, *this, info->method.name,
                                    {sought, text, skip != nullptr ? ZVCompileOperand(skip) : ZVCompileUnsigned(0)});
    }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &info->method; }

private:
    // The finder of a sought literal of native text that the searches fold alike, made once.
    LiteralFinder *Literal(ZVStringRef pattern)
    {
        // Only a literal, marked by plain_operand 1, has the same bytes at each call. A finder for
        // a variable would be out of date as soon as the variable changed, so none is made and
        // null is returned.
        if (literal != nullptr || sought->plain_operand != 1)
            return literal;
        uint32_t count;
        const char_t *chars = ZVStringPeekNativeChars(pattern, count);
        // If memory runs out the result is null, and NativeOffset folds the pattern itself: the
        // answer is the same, and the next call tries again to make the finder.
        if (chars == nullptr || count == 0 || (literal = new (std::nothrow) LiteralFinder) == nullptr)
            return nullptr;
        literal->pattern = chars;
        literal->count = count;
        ZVNativeCaselessFinderInit(literal->finder, chars, count);
        return literal;
    }
};

// matchText and matchChunk: the text, the pattern, then the variables of the captures.
class ZVMatchFunction : public ZVExpression
{
public:
    bool chunk;                        // matchChunk: positions instead of texts
    // The first parameter is the text, the second the pattern, and the rest name the containers
    // for the captures. Parse refuses fewer than two, and eval relies on that when it follows next
    // without a test.
    ZVParameter *parameters = nullptr; // owned chain

    explicit ZVMatchFunction(bool p_chunk) : chunk(p_chunk) {}
    ~ZVMatchFunction() override { ZVParameterDeleteChain(parameters); }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        // A backslash in a pattern literal takes the next character in, so "\"" stays inside the
        // literal. The flag is the script point's, which the rest of the script shares: it is
        // cleared on every outcome, or a failed parse would change how later literals read.
        ZVScriptPointSetEscapeFlag(sp, true);
        uint32_t count = 0;
        ZVParseStatus status = ZVFunctionParseParameterChain(sp, parameters, count);
        ZVScriptPointSetEscapeFlag(sp, false);
        if (status != kZVParseStatusNormal || count < 2)
        {
            // The error is placed at the function's own line and column, recorded by initpoint,
            // because the script point has moved on. Parameters already parsed stay in the member
            // and go with the destructor.
            ZVErrorListAdd(ZVParseErrorList, 237, line, column, nullptr);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVStringRef text = nullptr, pattern = nullptr;
        if (!EvalString(ctxt, parameters, kExecErrorMatchText, text))
            return;
        if (!EvalString(ctxt, parameters->next, kZVExecErrorMatchPattern, pattern))
        {
            ZVValueRelease(text);
            return;
        }
        ZVParameter *first_variable = parameters->next->next;
        uint32_t count = 0;
        for (ZVParameter *p = first_variable; p != nullptr; p = p->next)
            count++;
        ZVValueRef *slots = nullptr;
        // Without capture variables there is no array: the routines are called with null slots and
        // a count of 0.
        if (count != 0)
        {
            void *block = nullptr;
            if (!ZVMemoryAllocate(size_t(count) * sizeof(ZVValueRef), block))
            {
                ZVValueRelease(text);
                ZVValueRelease(pattern);
                ZVExecContextLegacyThrow(ctxt, 1);
                return;
            }
            // A slot the matcher does not fill must read as null, because the loop below takes
            // null to mean an empty capture, and the array is released as a whole afterwards.
            memset(block, 0, size_t(count) * sizeof(ZVValueRef));
            slots = static_cast<ZVValueRef *>(block);
        }
        bool matched = false;
        if (chunk)
            ZVStringsEvalMatchChunk(ctxt, text, pattern, slots, count, matched);
        else
            ZVStringsEvalMatchText(ctxt, text, pattern, slots, count, matched);
        ZVValueRelease(text);
        ZVValueRelease(pattern);
        // Captures are stored only if the matcher raised no error. Whether it matched is not
        // asked: after a failed match a slot that is still null empties its variable.
        bool ok = !ZVExecStatusIsError(ctxt.status);
        uint32_t index = 0;
        for (ZVParameter *p = first_variable; ok && p != nullptr; p = p->next, index++)
        {
            // Containers are resolved one at a time, just before each store. A parameter that is
            // no container, or a store that fails, ends the loop, and the variables stored before
            // it keep their new contents.
            ZVContainer *container = nullptr;
            if (!ZVParameterEvalContainer(p, ctxt, container))
            {
                ZVExecContextLegacyThrow(ctxt, kExecErrorMatchNotContainer);
                ok = false;
                break;
            }
            // The value is either the reference the slot holds or the shared empty string, so the
            // loop does not release it; the slots are released together below.
            ZVValueRef value = slots[index] != nullptr ? slots[index] : reinterpret_cast<ZVValueRef>(ZVEmptyString);
            ok = ZVContainerStore(container, value);
            ZVContainerRelease(container);
            if (!ok)
                ZVExecContextLegacyThrow(ctxt, kExecErrorMatchNotContainer);
        }
        // No return stands between the allocation and this line, so the captures are released
        // whether or not the stores succeeded.
        ZVValueArrayRelease(slots, count);
        if (!ok)
            return;
        r_value.bool_value = matched ? 1 : 0;
        r_value.type = kZVExecValueTagBool;
    }

    // The text and the pattern as values, the rest as the containers that receive the matches.
    void compile(ZVSyntaxTrace &trace) override
    {
        const ZVExecMethodInfo *method;
        getmethodinfo(method);
        ZVTraceBeginExpression(trace, line, column);
        uint32_t index = 0;
        for (ZVParameter *parameter = parameters; parameter != nullptr; parameter = parameter->next, index++)
            if (index < 2)
                ZVParameterCompile(parameter, trace);
            else
                ZVParameterCompileAsContainer(parameter, trace);
        // The argument count is the number of parameters plus one for the result. A text, a
        // pattern and two variables leave index at 4, and 5 is recorded in place of the fixed
        // count in the method info.
        ZVTraceEvalMethod(trace, ZVExecMethodInfo{method->name, int32_t(index + 1)});
        ZVTraceEndExpression(trace);
    }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method)
    {
        static const ZVExecMethodInfo kMatchChunk = {"Strings.MatchChunk", 4};
        static const ZVExecMethodInfo kMatchText = {"Strings.MatchText", 4};
        r_method = chunk ? &kMatchChunk : &kMatchText;
    }

private:
    // Evaluates a parameter and converts it to a string that the caller must release. On failure
    // it throws the given code itself, so callers only clean up and return.
    static bool EvalString(ZVExecContext &ctxt, ZVParameter *parameter, int32_t code, ZVStringRef &r_text)
    {
        ZVValueRef value = nullptr;
        bool ok = ZVParameterEval(parameter, ctxt, value) && !ZVExecStatusIsError(ctxt.status) &&
                  ZVExecContextConvertToString(ctxt, value, r_text);
        // The unconverted value is released on success and failure alike; it is null if the
        // evaluation produced nothing.
        if (value != nullptr)
            ZVValueRelease(value);
        if (!ok)
            ZVExecContextLegacyThrow(ctxt, code);
        return ok;
    }
};

// All three operands are required. Eval turns them into strings, has the Strings module build the
// new text, and passes that text on as its own result.
class ZVReplaceTextFunction : public ZVExpression
{
public:
    ZVExpression *source = nullptr;      // owned
    ZVExpression *pattern = nullptr;     // owned
    ZVExpression *replacement = nullptr; // owned

    ~ZVReplaceTextFunction() override
    {
        delete source;
        delete pattern;
        delete replacement;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        ZVExpression *arguments[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        bool parsed = ZVFunctionParseArguments(sp, false, 2, 3, arguments, count) == kZVParseStatusNormal;
        // The shared parser was asked for two or three arguments, so two get through it and are
        // refused here. They belong to no member yet, so the destructor would not free them and
        // they must be deleted at once.
        if (parsed && count != 3)
        {
            ZVExpressionDeleteArray(arguments, count);
            parsed = false;
        }
        if (!parsed)
        {
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, 342, sp);
            return kZVParseStatusError;
        }
        source = arguments[0];
        pattern = arguments[1];
        replacement = arguments[2];
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVStringRef a = nullptr, b = nullptr, c = nullptr;
        // The source and the replacement share an error code, while the pattern has its own. Each
        // failure releases the operands evaluated before it.
        if (!ZVExecContextEvalExpr(ctxt, source, kExecErrorReplaceTextOperand, a))
            return;
        if (!ZVExecContextEvalExpr(ctxt, pattern, kZVExecErrorReplaceTextPattern, b))
        {
            ZVValueRelease(a);
            return;
        }
        if (!ZVExecContextEvalExpr(ctxt, replacement, kExecErrorReplaceTextOperand, c))
        {
            ZVValueRelease(a);
            ZVValueRelease(b);
            return;
        }
        ZVStringRef result = nullptr;
        ZVStringsEvalReplaceText(ctxt, a, b, c, result);
        ZVValueRelease(a);
        ZVValueRelease(b);
        ZVValueRelease(c);
        // The routine may have produced a text before it failed. It has not reached r_value, so it
        // is released here.
        if (ZVExecStatusIsError(ctxt.status))
        {
            if (result != nullptr)
                ZVValueRelease(result);
            return;
        }
        // Ownership of the new text passes to r_value, so it is not released here.
        r_value.stringref_value = result;
        r_value.type = kZVExecValueTagStringRef;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        ZVExpressionCompileWithArgs(trace, *this, "Strings.ReplaceText", {source, pattern, replacement});
    }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method)
    {
        static const ZVExecMethodInfo kReplaceText = {"Strings.ReplaceText", 4};
        r_method = &kReplaceText;
    }
};

} // namespace

// Makes an unparsed function object for a token; the caller owns it. Null means either that the
// token is not a search function or that memory ran out.
ZVExpression *ZVSearchFunctionCreate(int32_t token)
{
    switch (token)
    {
    case kTokenMatchChunk:
        return new (std::nothrow) ZVMatchFunction(true);
    case kTokenMatchText:
        return new (std::nothrow) ZVMatchFunction(false);
    case kTokenReplaceText:
        return new (std::nothrow) ZVReplaceTextFunction();
    default:
        break;
    }
    // The loop variable must be a reference: the object keeps the address of the row, and the
    // address of a copy would dangle once the loop moved on.
    for (const OffsetInfo &info : kOffsets)
        if (info.token == token)
            return new (std::nothrow) ZVOffsetFunction(&info);
    return nullptr;
}
