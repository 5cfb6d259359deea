// The conversion and encoding functions: baseConvert, textDecode, textEncode, normalizeText,
// codepointProperty, uniDecode, uniEncode and arrayEncode with fixed parameters; binaryEncode,
// binaryDecode and format with a parameter chain. Each evaluates its operands in a fixed order,
// each to its kind with an execution error of its own, and calls one routine of the Math,
// Filters, Strings or Arrays module. Also the evaluations of the one-parameter encoders (base64,
// URL encoding, gzip, the 8-bit tables, digests, character and byte codes) that the
// one-parameter rows name.

#include "syntax/self_parsing_functions.h"

#include <cstring>
#include <new>

#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/value.h"
#include "modules/arrays_module.h"
#include "modules/filters.h"
#include "modules/logic_math.h"
#include "modules/strings_module.h"
#include "script/compile.h"
#include "script/syntax_trace.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/parameter.h"
#include "script/variable.h"
#include "syntax/function_frame.h"

// ---- One-parameter rows ----------------------------------------------------------------------------

void ZVConversionEvalBase64Decode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    // The operand arrives already in the field read here, and the result goes into the field that
    // matches what the routine makes. None of these evaluations checks or sets type, so the row
    // that names one has to agree with it on both kinds.
    ZVFiltersEvalBase64Decode(ctxt, operand.stringref_value, r_result.dataref_value);
}

void ZVConversionEvalBase64Encode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalBase64Encode(ctxt, operand.dataref_value, r_result.stringref_value);
}

// The gzip pair, the 8-bit table pair and the digests take data and give data. Only base64 changes
// kind between operand and result, and the URL pair works on strings at both ends.
void ZVConversionEvalCompress(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalCompress(ctxt, operand.dataref_value, r_result.dataref_value);
}

void ZVConversionEvalDecompress(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalDecompress(ctxt, operand.dataref_value, r_result.dataref_value);
}

void ZVConversionEvalIsoToMac(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalIsoToMac(ctxt, operand.dataref_value, r_result.dataref_value);
}

void ZVConversionEvalMacToIso(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalMacToIso(ctxt, operand.dataref_value, r_result.dataref_value);
}

void ZVConversionEvalUrlDecode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalUrlDecode(ctxt, operand.stringref_value, r_result.stringref_value);
}

void ZVConversionEvalUrlEncode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalUrlEncode(ctxt, operand.stringref_value, r_result.stringref_value);
}

void ZVConversionEvalMD5Digest(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalMD5Digest(ctxt, operand.dataref_value, r_result.dataref_value);
}

void ZVConversionEvalSHA1Digest(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVFiltersEvalSHA1Digest(ctxt, operand.dataref_value, r_result.dataref_value);
}

// The routines that make a value hand it back as an any-value result.
void ZVConversionEvalNumToChar(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVValueRef value = nullptr;
    ZVStringsEvalNumToChar(ctxt, operand.uint_value, value);
    // A routine that fails can leave value null, and r_result then stays as the caller passed it.
    // No release follows the store, so the reference goes with the result.
    if (value != nullptr)
        ZVExecValueSetValue(r_result, value);
}

void ZVConversionEvalCharToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVValueRef value = nullptr;
    ZVStringsEvalCharToNum(ctxt, operand.valueref_value, value);
    if (value != nullptr)
        ZVExecValueSetValue(r_result, value);
}

void ZVConversionEvalNumToNativeChar(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVStringsEvalNumToNativeChar(ctxt, operand.uint_value, r_result.stringref_value);
}

void ZVConversionEvalNativeCharToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVStringsEvalNativeCharToNum(ctxt, operand.stringref_value, r_result.uint_value);
}

void ZVConversionEvalNumToByte(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    // The operand is signed and the routine takes an unsigned code, so a negative number wraps
    // instead of being clamped: -1 arrives as 4294967295. Judging the range is left to the
    // routine.
    ZVStringsEvalNumToByte(ctxt, uint32_t(operand.int_value), r_result.dataref_value);
}

void ZVConversionEvalByteToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    // The routine writes an unsigned code while this row's result is the signed int_value, hence
    // the local. It starts at 0, so the result is defined even if the routine returns without
    // writing it.
    uint32_t code = 0;
    ZVStringsEvalByteToNum(ctxt, operand.stringref_value, code);
    r_result.int_value = int32_t(code);
}

void ZVConversionEvalNumToCodepoint(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVStringsEvalNumToCodepoint(ctxt, operand.uint_value, r_result.stringref_value);
}

void ZVConversionEvalCodepointToNum(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVStringsEvalCodepointToNum(ctxt, operand.stringref_value, r_result.uint_value);
}

namespace
{

// These values must equal the tokens handed to ZVConversionFunctionCreate. They select the node
// class, the row of kFixed and the branch taken in eval.
enum : int32_t
{
    kTokenBaseConvert = 12,
    kTokenBinaryDecode = 16,
    kTokenBinaryEncode = 17,
    kTokenFormat = 74,
    kTokenTextDecode = 229,
    kTokenTextEncode = 230,
    kTokenUniDecode = 241,
    kTokenUniEncode = 242,
    kTokenArrayEncode = 257,
    kTokenNormalizeText = 266,
    kTokenCodepointProperty = 267,
};

// A fixed-parameter function: its parse (argument counts, "the" form, parse error) and descriptor.
struct FixedInfo
{
    int32_t token;
    // Fewer arguments than this fail the parse. An argument between minimum and maximum that is
    // not written stays null in the node, and each evaluation picks its own default for it.
    uint32_t minimum;
    uint32_t maximum;
    bool the_form; // "the <word> of" one factor
    // One code covers both a failed argument list and too few arguments.
    uint16_t parse_error;
    ZVExecMethodInfo method;
};

// Nodes keep pointers to these rows, so the table must outlive them. The lookup goes by token and
// the order of rows is free. A new row needs a case of its own in eval, where unmatched tokens run
// ArrayEncode, and a maximum of at most 3, the size of the node's argument array.
const FixedInfo kFixed[] = {
    {kTokenBaseConvert, 3, 3, false, 27, {"Math.BaseConvert", 4}},
    {kTokenTextDecode, 1, 2, true, 542, {"Strings.TextDecode", 3}},
    {kTokenTextEncode, 1, 2, true, 543, {"Strings.TextEncode", 3}},
    {kTokenNormalizeText, 2, 2, false, 544, {"Strings.NormalizeText", 3}},
    {kTokenCodepointProperty, 2, 2, false, 545, {"Strings.CodepointProperty", 3}},
    {kTokenUniDecode, 1, 2, true, 432, {"Filters.UniDecode", 3}},
    {kTokenUniEncode, 1, 2, true, 432, {"Filters.UniEncode", 3}},
    {kTokenArrayEncode, 1, 2, true, 477, {"Arrays.ArrayEncode", 3}},
};

// Takes over the caller's reference to value. With an error in the status the value is released
// and r_value is left alone; otherwise the pointer is stored and tagged. Callers can therefore
// pass on whatever the routine produced without checking the status first.
void SetTagged(ZVExecContext &ctxt, ZVExecValueTag tag, ZVValueRef value, ZVExecValue &r_value)
{
    if (ZVExecStatusIsError(ctxt.status))
    {
        if (value != nullptr)
            ZVValueRelease(value);
        return;
    }
    r_value.valueref_value = value;
    r_value.type = tag;
}

// One node class serves every row of kFixed. The factory binds it to a row, parse fills the
// arguments, and eval and compile both read them by position, with a null pointer meaning the
// argument was not written.
class ZVFixedConversionFunction : public ZVExpression
{
public:
    // Points into kFixed and is not owned.
    const FixedInfo *info;
    ZVExpression *arguments[3] = {nullptr, nullptr, nullptr}; // owned; absent ones none

    explicit ZVFixedConversionFunction(const FixedInfo *p_info) : info(p_info) {}
    ~ZVFixedConversionFunction() override
    {
        // Absent arguments are null, and deleting null does nothing, so the count need not be
        // kept.
        for (ZVExpression *argument : arguments)
            delete argument;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        ZVExpression *parsed[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        // baseConvert reads two or three and requires the third.
        uint32_t minimum = info->token == kTokenBaseConvert ? 2 : info->minimum;
        // The "the" form is passed on only for rows that allow it; for the others the flag is
        // dropped here, even if the caller set it.
        if (ZVFunctionParseArguments(sp, the && info->the_form, minimum, info->maximum, parsed, count) !=
            kZVParseStatusNormal)
        {
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, info->parse_error, sp);
            return kZVParseStatusError;
        }
        // This catches baseConvert with two arguments: the reader accepts them because its minimum
        // was lowered to 2, then count 2 is below the row's 3. The two expressions are not yet
        // owned by the node, so they are deleted here before error 27 is added.
        if (count < info->minimum)
        {
            ZVExpressionDeleteArray(parsed, count);
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, info->parse_error, sp);
            return kZVParseStatusError;
        }
        // Ownership moves from the local array to the node, whose destructor deletes the
        // expressions from here on. The index stays in bounds because no row has a maximum above
        // 3.
        for (uint32_t i = 0; i < count; i++)
            arguments[i] = parsed[i];
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        // The result is reset first, so each early return below leaves a blank value and not
        // whatever the caller's variable held before.
        r_value = ZVExecValue{};
        switch (info->token)
        {
        case kTokenBaseConvert:
            return BaseConvert(ctxt, r_value);
        case kTokenTextDecode:
            return TextDecode(ctxt, r_value);
        case kTokenTextEncode:
            return TextEncode(ctxt, r_value);
        case kTokenNormalizeText:
            // The codes go with the operands in order. For normalizeText 828 reports a bad text
            // and 827 a bad form; for codepointProperty 829 reports the character and 830 the
            // property name.
            return TwoStrings(ctxt, 828, 827, r_value);
        case kTokenCodepointProperty:
            return TwoStrings(ctxt, 829, 830, r_value);
        case kTokenUniDecode:
            return UniDecode(ctxt, r_value);
        case kTokenUniEncode:
            return UniEncode(ctxt, r_value);
        default:
            return ArrayEncode(ctxt, r_value);
        }
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        // Without a language, uniDecode and uniEncode trace the empty one; arrayEncode traces
        // nil for a missing version.
        bool uni = info->token == kTokenUniDecode || info->token == kTokenUniEncode;
        ZVCompileOperand second = arguments[1] == nullptr && uni ? ZVCompileOperand(ZVCompileOperand::kEmpty)
                                                                 : ZVCompileOperand(arguments[1]);
        // The third operand is null for every row but baseConvert, the only one with a maximum of
        // 3. Operands are given in source order here, which for baseConvert and the uni functions
        // is not the order in which eval works them out.
        ZVExpressionCompileWithArgs(trace, *this, info->method, {arguments[0], second, arguments[2]});
    }

    // Hands out the same descriptor that compile traces, taken from the table, so the pointer
    // stays good after the node is gone.
    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &info->method; }

private:
    // The destination base, then the source base, then the number.
    void BaseConvert(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        uint32_t destination = 0, source = 0;
        // The order decides which error is seen when several operands are bad: a bad destination
        // gives 39 and the source is never evaluated. Nothing is owned at this point, so a plain
        // return is enough.
        if (!ZVExecContextEvalExprKind8(ctxt, arguments[2], 39, destination) ||
            !ZVExecContextEvalExprKind8(ctxt, arguments[1], 41, source))
            return;
        ZVStringRef number = nullptr;
        if (!ZVExecContextEvalExpr(ctxt, arguments[0], 40, number))
            return;
        // Bases beyond the routine's range stay out of range once narrowed.
        int32_t from = source > 1000 ? 1000 : int32_t(source);
        // Without the cap, a base such as 3000000000 would turn into a negative number in the
        // signed parameter. With it the routine gets 1000, while ordinary bases such as 2 or 16
        // pass unchanged.
        int32_t to = destination > 1000 ? 1000 : int32_t(destination);
        ZVStringRef result = nullptr;
        ZVMathEvalBaseConvert(ctxt, number, from, to, result);
        ZVValueRelease(number);
        SetTagged(ctxt, kZVExecValueTagStringRef, reinterpret_cast<ZVValueRef>(result), r_value);
    }

    // The encoding as a string, "native" when absent.
    bool Encoding(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVStringRef &r_encoding)
    {
        // Either way the caller receives a string of its own, which lets it release the encoding
        // without asking whether the argument was written.
        if (expression == nullptr)
            return ZVStringCreateWithCString("native", r_encoding);
        return ZVExecContextEvalExpr(ctxt, expression, code, r_encoding);
    }

    void TextDecode(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVDataRef data = nullptr;
        ZVStringRef encoding = nullptr;
        // The data comes first and the encoding second, with 821 and 822 as their errors. Once the
        // data is held, each later exit has to release it.
        if (!ZVExecContextEvalExprKind5(ctxt, arguments[0], 821, data))
            return;
        if (!Encoding(ctxt, arguments[1], 822, encoding))
        {
            ZVValueRelease(data);
            return;
        }
        ZVStringRef text = nullptr;
        ZVStringsEvalTextDecode(ctxt, data, encoding, text);
        ZVValueRelease(data);
        ZVValueRelease(encoding);
        // The operands are already released here, whether or not the routine succeeded. SetTagged
        // then looks at the status and drops the text if there was an error.
        SetTagged(ctxt, kZVExecValueTagStringRef, reinterpret_cast<ZVValueRef>(text), r_value);
    }

    void TextEncode(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVStringRef text = nullptr, encoding = nullptr;
        if (!ZVExecContextEvalExpr(ctxt, arguments[0], 824, text))
            return;
        // The text is evaluated before the encoding, so if both are bad the error is 824 and the
        // encoding expression does not run.
        if (!Encoding(ctxt, arguments[1], 825, encoding))
        {
            ZVValueRelease(text);
            return;
        }
        ZVDataRef data = nullptr;
        ZVStringsEvalTextEncode(ctxt, text, encoding, data);
        ZVValueRelease(text);
        ZVValueRelease(encoding);
        SetTagged(ctxt, kZVExecValueTagDataRef, reinterpret_cast<ZVValueRef>(data), r_value);
    }

    // normalizeText (text, form) and codepointProperty (character, name).
    void TwoStrings(ZVExecContext &ctxt, int32_t first_code, int32_t second_code, ZVExecValue &r_value)
    {
        ZVStringRef first = nullptr, second = nullptr;
        if (!ZVExecContextEvalExpr(ctxt, arguments[0], first_code, first))
            return;
        if (!ZVExecContextEvalExpr(ctxt, arguments[1], second_code, second))
        {
            ZVValueRelease(first);
            return;
        }
        // The two functions differ in the kind of result. A normalized text is a string and takes
        // a fixed tag, while a property can be a value of another kind, so it is stored as an
        // any-value through ZVExecValueSetValue.
        if (info->token == kTokenNormalizeText)
        {
            ZVStringRef result = nullptr;
            ZVStringsEvalNormalizeText(ctxt, first, second, result);
            SetTagged(ctxt, kZVExecValueTagStringRef, reinterpret_cast<ZVValueRef>(result), r_value);
        }
        else
        {
            ZVValueRef result = nullptr;
            ZVStringsEvalCodepointProperty(ctxt, first, second, result);
            // The any-value path repeats by hand what SetTagged does: the reference either moves
            // into r_value or is released after an error. When no value was made, r_value stays
            // blank.
            if (!ZVExecStatusIsError(ctxt.status) && result != nullptr)
                ZVExecValueSetValue(r_value, result);
            else if (result != nullptr)
                ZVValueRelease(result);
        }
        ZVValueRelease(first);
        ZVValueRelease(second);
    }

    // The language as a name (empty when absent), then the data.
    bool Language(ZVExecContext &ctxt, int32_t code, ZVNameRef &r_language)
    {
        if (arguments[1] == nullptr)
        {
            // The shared empty name is retained so that callers can release the language in the
            // same way as one that was evaluated.
            r_language = ZVValueRetain(ZVEmptyName);
            return true;
        }
        return ZVExecContextEvalExprKind4(ctxt, arguments[1], code, r_language);
    }

    void UniDecode(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVNameRef language = nullptr;
        // The language is evaluated before the data, the reverse of the order in which they are
        // written. With both operands bad the error is 608, not 609, and side effects of the
        // expressions follow this order too.
        if (!Language(ctxt, 608, language))
            return;
        ZVDataRef data = nullptr;
        if (!ZVExecContextEvalExprKind5(ctxt, arguments[0], 609, data))
        {
            ZVValueRelease(language);
            return;
        }
        // The choice rests on whether the second argument was written, not on the name it gave.
        // With a language the result is data in that encoding; without one it is a string. Code
        // that uses the result must expect both kinds.
        if (arguments[1] != nullptr)
        {
            ZVDataRef result = nullptr;
            ZVFiltersEvalUniDecode(ctxt, data, language, result);
            SetTagged(ctxt, kZVExecValueTagDataRef, reinterpret_cast<ZVValueRef>(result), r_value);
        }
        else
        {
            ZVStringRef result = nullptr;
            ZVFiltersEvalUniDecodeDefault(ctxt, data, result);
            SetTagged(ctxt, kZVExecValueTagStringRef, reinterpret_cast<ZVValueRef>(result), r_value);
        }
        ZVValueRelease(language);
        ZVValueRelease(data);
    }

    void UniEncode(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVNameRef language = nullptr;
        if (!Language(ctxt, 610, language))
            return;
        ZVValueRef value = nullptr;
        // The value is taken unconverted because its target kind depends on the second argument:
        // data when a language is given, a string otherwise.
        if (!ZVExecContextEvalExprKind1(ctxt, arguments[0], 611, value))
        {
            ZVValueRelease(language);
            return;
        }
        ZVDataRef result = nullptr;
        if (arguments[1] != nullptr)
        {
            ZVDataRef data = nullptr;
            // A failed conversion throws 611, the same code as a failed evaluation. The result is
            // still null then, and SetTagged finds the error in the status and stores nothing.
            if (ZVExecContextConvertToData(ctxt, value, data))
                ZVFiltersEvalUniEncode(ctxt, data, language, result);
            else
                ZVExecContextLegacyThrow(ctxt, 611);
            ZVValueRelease(data);
        }
        else
        {
            ZVStringRef text = nullptr;
            if (ZVExecContextConvertToString(ctxt, value, text))
                ZVFiltersEvalUniEncodeDefault(ctxt, text, result);
            else
                ZVExecContextLegacyThrow(ctxt, 611);
            ZVValueRelease(text);
        }
        ZVValueRelease(value);
        ZVValueRelease(language);
        // Unlike uniDecode, both branches make data, so one tag serves for the two.
        SetTagged(ctxt, kZVExecValueTagDataRef, reinterpret_cast<ZVValueRef>(result), r_value);
    }

    void ArrayEncode(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVValueRef array = nullptr;
        ZVStringRef version = nullptr;
        // Both operands report 669, so the code alone does not tell whether the array or the
        // version was at fault.
        if (!ZVExecContextEvalExprKind1(ctxt, arguments[0], 669, array))
            return;
        if (arguments[1] != nullptr && !ZVExecContextEvalExpr(ctxt, arguments[1], 669, version))
        {
            ZVValueRelease(array);
            return;
        }
        ZVDataRef data = nullptr;
        // Without a second argument version is still null here, and the routine receives it that
        // way. The release below is guarded for the same reason.
        ZVArraysEvalArrayEncode(ctxt, array, version, data);
        ZVValueRelease(array);
        if (version != nullptr)
            ZVValueRelease(version);
        SetTagged(ctxt, kZVExecValueTagDataRef, reinterpret_cast<ZVValueRef>(data), r_value);
    }
};

// A parameter's value converted to a string; false with nothing made otherwise.
bool ParameterString(ZVExecContext &ctxt, ZVParameter *parameter, ZVStringRef &r_text)
{
    ZVValueRef value = nullptr;
    // The null test covers a parameter that is not there. The status is looked at as well as the
    // return value, since an evaluation counts as failed if either shows an error. A value may
    // have been produced even so, hence the release in the failure branch.
    if (parameter == nullptr || !ZVParameterEval(parameter, ctxt, value) || ZVExecStatusIsError(ctxt.status))
    {
        if (value != nullptr)
            ZVValueRelease(value);
        return false;
    }
    // No error is thrown here when the conversion fails. The callers do that, each with its own
    // code.
    bool ok = ZVExecContextConvertToString(ctxt, value, r_text);
    ZVValueRelease(value);
    return ok;
}

// A zeroed array of count value slots (none for 0).
bool NewSlots(uint32_t count, ZVValueRef *&r_slots)
{
    // Cleared first, so a count of 0 succeeds with a null array and a failed allocation leaves
    // null as well.
    r_slots = nullptr;
    if (count == 0)
        return true;
    void *block = nullptr;
    if (!ZVMemoryAllocate(size_t(count) * sizeof(ZVValueRef), block))
        return false;
    // The zeros matter to both users. An array released after a partial fill has null in the slots
    // not reached, and binaryDecode reads null as a slot that received no value.
    memset(block, 0, size_t(count) * sizeof(ZVValueRef));
    r_slots = static_cast<ZVValueRef *>(block);
    return true;
}

// The values of the parameters from the first given on, in order; the first failure is the code.
bool ParameterValues(ZVExecContext &ctxt, ZVParameter *first, int32_t code, ZVValueRef *&r_values,
                     uint32_t &r_count)
{
    // The chain is walked twice, first to size the array and then to fill it, so index stays below
    // count in the second pass.
    uint32_t count = 0;
    for (ZVParameter *p = first; p != nullptr; p = p->next)
        count++;
    ZVValueRef *values = nullptr;
    if (!NewSlots(count, values))
    {
        ZVExecContextLegacyThrow(ctxt, 1);
        return false;
    }
    uint32_t index = 0;
    // Evaluation stops at the first failure. If the second of three parameters fails, slot 0 holds
    // a value and slot 2 is null, and the release is given the full count of 3.
    for (ZVParameter *p = first; p != nullptr; p = p->next, index++)
        if (!ZVParameterEval(p, ctxt, values[index]) || ZVExecStatusIsError(ctxt.status))
        {
            ZVExecContextLegacyThrow(ctxt, code);
            ZVValueArrayRelease(values, count);
            return false;
        }
    // The outputs are written only on success, and the caller then owns the array and its values.
    // With no parameters they are null and 0, so a format without values still goes through.
    r_values = values;
    r_count = count;
    return true;
}

// binaryEncode, binaryDecode and format: a chain of at least one parameter.
class ZVChainConversionFunction : public ZVExpression
{
public:
    // Selects the parse error, the evaluation, the trace layout and the method descriptor.
    int32_t token;
    ZVParameter *parameters = nullptr; // owned chain

    explicit ZVChainConversionFunction(int32_t p_token) : token(p_token) {}
    ~ZVChainConversionFunction() override { ZVParameterDeleteChain(parameters); }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        uint16_t code = token == kTokenBinaryDecode ? 28 : token == kTokenBinaryEncode ? 29 : 140;
        // The format's backslash sequences reach the routine: an escaped quote does not end a
        // literal. The flag is cleared whatever the outcome, so a failed parse leaves no trace.
        if (token == kTokenFormat)
            ZVScriptPointSetEscapeFlag(sp, true);
        uint32_t count = 0;
        ZVParseStatus status = ZVFunctionParseParameterChain(sp, parameters, count);
        if (token == kTokenFormat)
            ZVScriptPointSetEscapeFlag(sp, false);
        // An empty chain is refused here, so a parsed node has at least the format. A binaryDecode
        // without data passes the parse and fails only when it is evaluated.
        if (status != kZVParseStatusNormal || count == 0)
        {
            // The error is placed at the node's own line and column, not at the script point,
            // which reading the chain may have moved. Whatever was stored in parameters is left to
            // the destructor.
            ZVErrorListAdd(ZVParseErrorList, code, line, column, nullptr);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        if (token == kTokenBinaryDecode)
            return BinaryDecode(ctxt, r_value);
        // For format the two codes are the same. For binaryEncode 51 means a bad format string,
        // and the other code means that one of the values failed to evaluate.
        int32_t format_code = token == kTokenBinaryEncode ? 51 : kZVExecErrorFormat;
        int32_t values_code = token == kTokenBinaryEncode ? int32_t(kZVExecErrorBinaryEncodeNoValue) : int32_t(kZVExecErrorFormat);
        ZVStringRef format = nullptr;
        // The format is converted before any value is evaluated. When this succeeds parameters is
        // known not to be null, which the use of parameters->next below relies on.
        if (!ParameterString(ctxt, parameters, format))
        {
            ZVExecContextLegacyThrow(ctxt, format_code);
            return;
        }
        ZVValueRef *values = nullptr;
        uint32_t count = 0;
        if (!ParameterValues(ctxt, parameters->next, values_code, values, count))
        {
            // No throw here, because ParameterValues has already reported its failure, either with
            // code 1 for memory or with values_code.
            ZVValueRelease(format);
            return;
        }
        if (token == kTokenBinaryEncode)
        {
            ZVDataRef data = nullptr;
            ZVFiltersEvalBinaryEncode(ctxt, format, values, count, data);
            SetTagged(ctxt, kZVExecValueTagDataRef, reinterpret_cast<ZVValueRef>(data), r_value);
        }
        else
        {
            ZVStringRef text = nullptr;
            ZVStringsEvalFormat(ctxt, format, values, count, text);
            SetTagged(ctxt, kZVExecValueTagStringRef, reinterpret_cast<ZVValueRef>(text), r_value);
        }
        // The values and the format stay owned by this method through the call to the routine and
        // are released on both branches, after the result has been stored or dropped.
        ZVValueArrayRelease(values, count);
        ZVValueRelease(format);
    }

    // binaryDecode: the format, the data (nil when absent), then the containers as a list; the
    // others: every parameter, then a list of all but the first.
    void compile(ZVSyntaxTrace &trace) override
    {
        const ZVExecMethodInfo *method;
        getmethodinfo(method);
        ZVTraceBeginExpression(trace, line, column);
        ZVParameter *parameter = parameters;
        // Counts just the operands that go into the list, and must match what the loops below
        // push. For format(f, a, b) the trace has f, a and b with listed at 2; for binaryDecode(f,
        // d, x) it has f, d and the container x with listed at 1.
        uint32_t listed = 0;
        if (parameter != nullptr)
        {
            ZVParameterCompile(parameter, trace);
            parameter = parameter->next;
        }
        if (token == kTokenBinaryDecode)
        {
            if (parameter != nullptr)
            {
                ZVParameterCompile(parameter, trace);
                parameter = parameter->next;
            }
            else
                ZVTracePushNil(trace);
            for (; parameter != nullptr; parameter = parameter->next, listed++)
                ZVParameterCompileAsContainer(parameter, trace);
        }
        else
            for (; parameter != nullptr; parameter = parameter->next, listed++)
                ZVParameterCompile(parameter, trace);
        ZVTracePushList(trace, listed);
        ZVTraceEvalMethod(trace, *method);
        ZVTraceEndExpression(trace);
    }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method)
    {
        // The descriptors are static because the caller receives a pointer to one and uses it
        // after this call has returned.
        static const ZVExecMethodInfo kDecode = {"Filters.BinaryDecode", 4};
        static const ZVExecMethodInfo kEncode = {"Filters.BinaryEncode", 3};
        static const ZVExecMethodInfo kFormat = {"Strings.Format", 3};
        r_method = token == kTokenBinaryDecode ? &kDecode : token == kTokenBinaryEncode ? &kEncode : &kFormat;
    }

private:
    void BinaryDecode(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVStringRef format = nullptr;
        if (!ParameterString(ctxt, parameters, format))
        {
            ZVExecContextLegacyThrow(ctxt, 48);
            return;
        }
        // The string was made, so parameters is not null here. The data parameter may still be
        // missing, since the parse asks for only one.
        ZVParameter *data_parameter = parameters->next;
        ZVValueRef data_value = nullptr;
        ZVDataRef data = nullptr;
        // The tests run left to right and stop at the first failure, so a missing parameter is
        // never evaluated and a failed evaluation is never converted. All of these cases end in
        // the same error. The raw value is released just below in either case, because only its
        // data form is needed.
        bool ok = data_parameter != nullptr && ZVParameterEval(data_parameter, ctxt, data_value) &&
                  !ZVExecStatusIsError(ctxt.status) && ZVExecContextConvertToData(ctxt, data_value, data);
        if (data_value != nullptr)
            ZVValueRelease(data_value);
        if (!ok)
        {
            ZVValueRelease(format);
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryDecodeData);
            return;
        }
        ZVParameter *first_variable = data_parameter->next;
        uint32_t count = 0;
        for (ZVParameter *p = first_variable; p != nullptr; p = p->next)
            count++;
        ZVValueRef *slots = nullptr;
        // With no variables count is 0 and slots is null, and the routine is still called.
        if (!NewSlots(count, slots))
        {
            ZVValueRelease(format);
            ZVValueRelease(data);
            ZVExecContextLegacyThrow(ctxt, 1);
            return;
        }
        int32_t decoded = 0;
        ZVFiltersEvalBinaryDecode(ctxt, format, data, slots, count, decoded);
        ZVValueRelease(format);
        ZVValueRelease(data);
        // Variables are written only after the whole decode has succeeded, so an error from the
        // routine leaves them as they were.
        if (ZVExecStatusIsError(ctxt.status))
        {
            ZVValueArrayRelease(slots, count);
            return;
        }
        // Every slot the routine filled is stored, also those after a slot it passed over (a
        // value too long for the data): stopping at the decoded count would drop them. A slot
        // passed over leaves its variable alone and is not counted.
        int32_t stored_count = 0;
        uint32_t index = 0;
        for (ZVParameter *p = first_variable; p != nullptr && index < count; p = p->next, index++)
        {
            if (slots[index] == nullptr)
                continue;
            ZVContainer *container = nullptr;
            // Containers are evaluated one by one as their turn comes, each just before its store.
            // If the third fails, the first two variables keep their new values and the function
            // ends with an error and no result.
            if (!ZVParameterEvalContainer(p, ctxt, container))
            {
                ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryDecodeNoVariable);
                ZVValueArrayRelease(slots, count);
                return;
            }
            // The slot is not cleared after the store: the array keeps its own reference, and the
            // release at the end covers each slot, stored or not.
            bool stored = ZVContainerStore(container, slots[index]);
            ZVContainerRelease(container);
            if (!stored)
            {
                ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryDecodeNoVariable);
                ZVValueArrayRelease(slots, count);
                return;
            }
            stored_count++;
        }
        ZVValueArrayRelease(slots, count);
        // The smaller count wins and is never below 0. With three variables and slots 0 and 2
        // filled, stored_count is 2: a decoded count of 3 gives 2, a decoded count of 1 gives 1,
        // and a negative one gives 0.
        int32_t result = decoded < stored_count ? decoded : stored_count;
        r_value.int_value = result < 0 ? 0 : result;
        r_value.type = kZVExecValueTagInt;
    }
};

} // namespace

// The caller owns the node returned and has to parse it before evaluating it. Null means either a
// token that is not handled here or a failed allocation, and the two cannot be told apart.
ZVExpression *ZVConversionFunctionCreate(int32_t token)
{
    // These three tokens have no row in kFixed, so they must be matched before the table is
    // searched.
    if (token == kTokenBinaryDecode || token == kTokenBinaryEncode || token == kTokenFormat)
        return new (std::nothrow) ZVChainConversionFunction(token);
    for (const FixedInfo &info : kFixed)
        if (info.token == token)
            return new (std::nothrow) ZVFixedConversionFunction(&info);
    return nullptr;
}
