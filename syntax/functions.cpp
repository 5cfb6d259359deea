// The one-parameter function classes: each member is a row naming its token, its parse error,
// the kind its operand is evaluated to with the operand's execution error, the descriptor of
// its routine and the kind of the result. The mathematics run through their Math routines; the
// plain computations (case and character codes, "param") are done here; the rest
// call their module's routine through the descriptor, and a descriptor the module table lacks
// fails with execution error 573 and its name.

#include "syntax/functions.h"

#include <cmath>
#include <new>

#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/value.h"
#include "script/compile.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/handler.h"
#include "script/utilities.h"
#include "syntax/function_frame.h"
#include "syntax/self_parsing_functions.h"
#include "syntax/module_routines.h"
#include "modules/interface_functions.h"
#include "modules/network.h"
#include "modules/strings_module.h"
#include "modules/text_module.h"

struct ZVOneParameterFunctionInfo
{
    int32_t token;
    uint16_t parse_error;
    ZVExecValueTag operand;
    int32_t operand_error;
    ZVExecMethodInfo method;
    ZVExecValueTag result;
    // Fills the payload of the result's kind (or, for the any-value kind, a tagged value);
    // failures set the status. None: the routine is not available.
    void (*compute)(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result);
};

namespace
{

typedef void (*NumberRoutine)(ZVExecContext &, double, double &);

// The mathematics functions hand their operand to the Math routine of their descriptor, looked
// up once; the routine adds its own code for a domain error or an overflow.
#define ZV_MATH_FUNCTION(name, descriptor)                                                         \
    const ZVModuleMethod *g##name##Row;                                                            \
    void name(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)                    \
    {                                                                                              \
        static const ZVExecMethodInfo method = {descriptor, 2};                                    \
        double x = 0;                                                                              \
        if (ZVModuleRoutineResolve(ctxt, method, g##name##Row) &&                                  \
            ZVModuleRoutineCall<NumberRoutine>(ctxt, *g##name##Row, operand.double_value, x))      \
            r_result.double_value = x;                                                             \
    }

ZV_MATH_FUNCTION(Abs, "Math.Abs")
ZV_MATH_FUNCTION(Acos, "Math.Acos")
ZV_MATH_FUNCTION(Asin, "Math.Asin")
ZV_MATH_FUNCTION(Atan, "Math.Atan")
ZV_MATH_FUNCTION(Cos, "Math.Cos")
ZV_MATH_FUNCTION(Exp, "Math.Exp")
ZV_MATH_FUNCTION(Exp1, "Math.Exp1")
ZV_MATH_FUNCTION(Exp10, "Math.Exp10")
ZV_MATH_FUNCTION(Exp2, "Math.Exp2")
ZV_MATH_FUNCTION(Ln, "Math.Ln")
ZV_MATH_FUNCTION(Ln1, "Math.Ln1")
ZV_MATH_FUNCTION(Log10, "Math.Log10")
ZV_MATH_FUNCTION(Log2, "Math.Log2")
ZV_MATH_FUNCTION(Sin, "Math.Sin")
ZV_MATH_FUNCTION(Sqrt, "Math.Sqrt")
ZV_MATH_FUNCTION(Tan, "Math.Tan")
ZV_MATH_FUNCTION(Trunc, "Math.Trunc")
ZV_MATH_FUNCTION(Random, "Math.Random")

#undef ZV_MATH_FUNCTION

// Rows whose routine takes the operand's payload and makes the result's, through the descriptor.
#define ZV_ROUTINE_FUNCTION(name, descriptor, A, operand_field, R, result_field)                   \
    const ZVModuleMethod *g##name##Row;                                                            \
    void name(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)                    \
    {                                                                                              \
        static const ZVExecMethodInfo method = {descriptor, 2};                                    \
        R result = nullptr;                                                                        \
        if (ZVModuleRoutineResolve(ctxt, method, g##name##Row) &&                                  \
            ZVModuleRoutineCall<void (*)(ZVExecContext &, A, R &)>(ctxt, *g##name##Row,            \
                                                                   operand.operand_field, result)) \
            r_result.result_field = result;                                                        \
        else                                                                                       \
            ZVValueRelease(result);                                                                \
    }

ZV_ROUTINE_FUNCTION(BidiDirection, "Strings.BidiDirection", ZVStringRef, stringref_value, ZVStringRef, stringref_value)
ZV_ROUTINE_FUNCTION(Extents, "Arrays.Extents", ZVArrayRef, arrayref_value, ZVStringRef, stringref_value)
ZV_ROUTINE_FUNCTION(Merge, "Strings.Merge", ZVStringRef, stringref_value, ZVStringRef, stringref_value)
ZV_ROUTINE_FUNCTION(TransposeMatrix, "Arrays.TransposeMatrix", ZVArrayRef, arrayref_value, ZVArrayRef, arrayref_value)
ZV_ROUTINE_FUNCTION(AliasReference, "Files.AliasReference", ZVStringRef, stringref_value, ZVStringRef, stringref_value)
ZV_ROUTINE_FUNCTION(RandomBytes, "Security.RandomBytes", uint32_t, uint_value, ZVDataRef, dataref_value)
ZV_ROUTINE_FUNCTION(LongFilePath, "Files.LongFilePath", ZVStringRef, stringref_value, ZVStringRef, stringref_value)
ZV_ROUTINE_FUNCTION(ShortFilePath, "Files.ShortFilePath", ZVStringRef, stringref_value, ZVStringRef, stringref_value)
ZV_ROUTINE_FUNCTION(SpecialFolderPath, "Files.SpecialFolderPath", ZVStringRef, stringref_value, ZVStringRef,
                    stringref_value)
ZV_ROUTINE_FUNCTION(Shell, "Files.Shell", ZVStringRef, stringref_value, ZVStringRef, stringref_value)
ZV_ROUTINE_FUNCTION(ListRegistry, "Files.ListRegistry", ZVStringRef, stringref_value, ZVStringRef, stringref_value)

#undef ZV_ROUTINE_FUNCTION

const ZVModuleMethod *gDeleteRegistryRow;
void DeleteRegistry(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    static const ZVExecMethodInfo method = {"Files.DeleteRegistry", 2};
    bool deleted = false;
    if (ZVModuleRoutineResolve(ctxt, method, gDeleteRegistryRow) &&
        ZVModuleRoutineCall<void (*)(ZVExecContext &, ZVStringRef, bool &)>(ctxt, *gDeleteRegistryRow,
                                                                            operand.stringref_value, deleted))
        r_result.bool_value = deleted ? 1 : 0;
}

void FontLanguage(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVTextEvalFontLanguage(ctxt, operand.stringref_value, r_result.nameref_value);
}

void Encrypt(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVSecurityEvalEncrypt(ctxt, operand.stringref_value, r_result.stringref_value);
}

void FontSizes(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVTextEvalFontSizes(ctxt, operand.stringref_value, r_result.stringref_value);
}

// arrayDecode hands back an array: a decoded value of another kind becomes the array its
// lenient conversion gives (empty).
const ZVModuleMethod *gArrayDecodeRow;
void ArrayDecode(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    static const ZVExecMethodInfo method = {"Arrays.ArrayDecode", 2};
    ZVValueRef value = nullptr;
    if (!ZVModuleRoutineResolve(ctxt, method, gArrayDecodeRow) ||
        !ZVModuleRoutineCall<void (*)(ZVExecContext &, ZVDataRef, ZVValueRef &)>(ctxt, *gArrayDecodeRow,
                                                                                operand.dataref_value, value))
    {
        ZVValueRelease(value);
        return;
    }
    ZVArrayRef array = nullptr;
    if (value != nullptr && ZVExecContextConvertToArray(ctxt, value, array, false))
        r_result.arrayref_value = array;
    else
        ctxt.status = kZVExecStatusError;
    ZVValueRelease(value);
}

// In characters, as the number of chars counts them; native text has one unit each.
void Length(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    uint32_t count = 0;
    if (ZVStringIsNative(operand.stringref_value))
        count = ZVStringGetLength(operand.stringref_value);
    else
        ZVStringsEvalLength(ctxt, operand.stringref_value, count);
    r_result.int_value = int32_t(count);
}

void IsNumber(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    bool converted = false;
    double x;
    ZVExecContextTryConvertToDouble(ctxt, reinterpret_cast<ZVValueRef>(operand.stringref_value), converted, x);
    r_result.bool_value = converted ? 1 : 0;
}

// Memory is never short here.
void HasMemory(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result) { r_result.bool_value = 1; }

// The Network module's socket and address functions.
void HostAddress(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVNetworkEvalHostAddress(ctxt, operand.nameref_value, r_result.stringref_value);
}
void PeerAddress(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVNetworkEvalPeerAddress(ctxt, operand.nameref_value, r_result.stringref_value);
}
void HostAddressToName(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVNetworkEvalHostAddressToName(ctxt, operand.stringref_value, r_result.stringref_value);
}
void FlushEvents(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVInterfaceEvalFlushEvents(ctxt, operand.nameref_value, r_result.stringref_value);
}
void GlobalLoc(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVInterfaceEvalGlobalLoc(ctxt, operand.point_value, r_result.point_value);
}
void LocalLoc(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVInterfaceEvalLocalLoc(ctxt, operand.point_value, r_result.point_value);
}
void UrlStatus(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVNetworkEvalUrlStatus(ctxt, operand.stringref_value, r_result.stringref_value);
}

void ChangeCase(ZVExecContext &ctxt, ZVStringRef text, bool upper, ZVExecValue &r_result)
{
    ZVStringRef copy = nullptr;
    bool ok = ZVStringMutableCopy(text, copy);
    ok = ok && (upper ? ZVStringUppercase(copy, nullptr) : ZVStringLowercase(copy, nullptr));
    ok = ok && ZVStringCopyAndRelease(copy, r_result.stringref_value);
    if (!ok)
    {
        if (copy != nullptr)
            ZVValueRelease(copy);
        ZVExecContextLegacyThrow(ctxt, 1);
    }
}

void ToLower(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ChangeCase(ctxt, operand.stringref_value, false, r_result);
}

void ToUpper(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ChangeCase(ctxt, operand.stringref_value, true, r_result);
}

// The n-th parameter of the running handler (0 its name); beyond the last, or without a
// handler, the empty string.
void Param(ZVExecContext &ctxt, ZVExecValue &operand, ZVExecValue &r_result)
{
    ZVValueRef value = nullptr;
    if (ctxt.handler != nullptr && operand.int_value >= 0)
    {
        if (!ZVHandlerGetParameter(ctxt.handler, ctxt, uint32_t(operand.int_value), value))
        {
            if (!ZVExecStatusIsError(ctxt.status))
                ZVExecContextLegacyThrow(ctxt, 381);
            return;
        }
    }
    else
    {
        ZVStringRef empty = nullptr;
        if (!ZVStringCreateWithCString("", empty))
        {
            ZVExecContextLegacyThrow(ctxt, 1);
            return;
        }
        value = reinterpret_cast<ZVValueRef>(empty);
    }
    ZVExecValueSetValue(r_result, value);
}

const ZVOneParameterFunctionInfo kFunctions[] = {
    {1, 3, kZVExecValueTagDouble, 3, {"Math.Abs", 2}, kZVExecValueTagDouble, Abs},
    {2, 5, kZVExecValueTagDouble, 6, {"Math.Acos", 2}, kZVExecValueTagDouble, Acos},
    {3, 9, kZVExecValueTagStringRef, 13, {"Files.AliasReference", 2}, kZVExecValueTagStringRef, AliasReference},
    {7, 18, kZVExecValueTagDouble, 26, {"Math.Asin", 2}, kZVExecValueTagDouble, Asin},
    {8, 23, kZVExecValueTagDouble, 34, {"Math.Atan", 2}, kZVExecValueTagDouble, Atan},
    {13, 25, kZVExecValueTagStringRef, 37, {"Filters.Base64Decode", 2}, kZVExecValueTagDataRef, ZVConversionEvalBase64Decode},
    {14, 26, kZVExecValueTagDataRef, 38, {"Filters.Base64Encode", 2}, kZVExecValueTagStringRef, ZVConversionEvalBase64Encode},
    {15, 552, kZVExecValueTagStringRef, 842, {"Strings.BidiDirection", 2}, kZVExecValueTagStringRef, BidiDirection},
    {22, 475, kZVExecValueTagStringRef, 667, {"Strings.ByteToNum", 2}, kZVExecValueTagInt, ZVConversionEvalByteToNum},
    {23, 31, kZVExecValueTagValueRef, 59, {"Strings.CharToNum", 2}, kZVExecValueTagValueRef, ZVConversionEvalCharToNum},
    {42, 54, kZVExecValueTagDataRef, 114, {"Filters.Compress", 2}, kZVExecValueTagDataRef, ZVConversionEvalCompress},
    {46, 64, kZVExecValueTagDouble, 129, {"Math.Cos", 2}, kZVExecValueTagDouble, Cos},
    {49, 74, kZVExecValueTagDataRef, 140, {"Filters.Decompress", 2}, kZVExecValueTagDataRef, ZVConversionEvalDecompress},
    {59, 96, kZVExecValueTagStringRef, 180, {"Security.Encrypt", 2}, kZVExecValueTagStringRef, Encrypt},
    {62, 120, kZVExecValueTagDouble, 195, {"Math.Exp", 2}, kZVExecValueTagDouble, Exp},
    {63, 100, kZVExecValueTagDouble, 184, {"Math.Exp1", 2}, kZVExecValueTagDouble, Exp1},
    {64, 99, kZVExecValueTagDouble, 182, {"Math.Exp10", 2}, kZVExecValueTagDouble, Exp10},
    {65, 101, kZVExecValueTagDouble, 186, {"Math.Exp2", 2}, kZVExecValueTagDouble, Exp2},
    {66, 121, kZVExecValueTagArrayRef, 197, {"Arrays.Extents", 2}, kZVExecValueTagStringRef, Extents},
    {68, 135, kZVExecValueTagNameRef, 212, {"Interface.FlushEvents", 2}, kZVExecValueTagStringRef, FlushEvents},
    {70, 137, kZVExecValueTagStringRef, 215, {"Text.FontLanguage", 2}, kZVExecValueTagNameRef, FontLanguage},
    {72, 138, kZVExecValueTagStringRef, 215, {"Text.FontSizes", 2}, kZVExecValueTagStringRef, FontSizes},
    {85, 149, kZVExecValueTagPoint, 225, {"Interface.GlobalLoc", 2}, kZVExecValueTagPoint, GlobalLoc},
    {88, 177, kZVExecValueTagUInt, 244, {"Legacy.HasMemory", 2}, kZVExecValueTagBool, HasMemory},
    {90, 180, kZVExecValueTagNameRef, 247, {"Network.HostAddress", 2}, kZVExecValueTagStringRef, HostAddress},
    {91, 181, kZVExecValueTagStringRef, 248, {"Network.HostAddressToName", 2}, kZVExecValueTagStringRef, HostAddressToName},
    {96, 207, kZVExecValueTagStringRef, 273, {"Legacy.IsNumber", 2}, kZVExecValueTagBool, IsNumber},
    {97, 208, kZVExecValueTagDataRef, 274, {"Filters.IsoToMac", 2}, kZVExecValueTagDataRef, ZVConversionEvalIsoToMac},
    {101, 213, kZVExecValueTagStringRef, 281, {"Strings.Length", 2}, kZVExecValueTagInt, Length},
    {104, 215, kZVExecValueTagDouble, 286, {"Math.Ln", 2}, kZVExecValueTagDouble, Ln},
    {105, 214, kZVExecValueTagDouble, 284, {"Math.Ln1", 2}, kZVExecValueTagDouble, Ln1},
    {106, 221, kZVExecValueTagPoint, 290, {"Interface.LocalLoc", 2}, kZVExecValueTagPoint, LocalLoc},
    {108, 224, kZVExecValueTagDouble, 291, {"Math.Log10", 2}, kZVExecValueTagDouble, Log10},
    {109, 225, kZVExecValueTagDouble, 293, {"Math.Log2", 2}, kZVExecValueTagDouble, Log2},
    {110, 226, kZVExecValueTagStringRef, 295, {"Files.LongFilePath", 2}, kZVExecValueTagStringRef, LongFilePath},
    {111, 227, kZVExecValueTagDataRef, 296, {"Filters.MacToIso", 2}, kZVExecValueTagDataRef, ZVConversionEvalMacToIso},
    {119, 241, kZVExecValueTagDataRef, 308, {"Filters.MD5Digest", 2}, kZVExecValueTagDataRef, ZVConversionEvalMD5Digest},
    {124, 244, kZVExecValueTagStringRef, 310, {"Strings.Merge", 2}, kZVExecValueTagStringRef, Merge},
    {143, 31, kZVExecValueTagStringRef, 59, {"Strings.CharToNum", 2}, kZVExecValueTagUInt, ZVConversionEvalNativeCharToNum},
    {144, 257, kZVExecValueTagUInt, 341, {"Strings.NumToChar", 2}, kZVExecValueTagValueRef, ZVConversionEvalNumToChar},
    {145, 257, kZVExecValueTagUInt, 341, {"Strings.NumToChar", 2}, kZVExecValueTagStringRef, ZVConversionEvalNumToNativeChar},
    {146, 257, kZVExecValueTagUInt, 341, {"Strings.NumToChar", 2}, kZVExecValueTagStringRef, ZVConversionEvalNumToCodepoint},
    {147, 474, kZVExecValueTagInt, 668, {"Strings.NumToByte", 2}, kZVExecValueTagDataRef, ZVConversionEvalNumToByte},
    {156, 271, kZVExecValueTagNameRef, 247, {"Network.PeerAddress", 2}, kZVExecValueTagStringRef, PeerAddress},
    {158, 266, kZVExecValueTagInt, 381, {"Engine.Param", 2}, kZVExecValueTagValueRef, Param},
    {171, 304, kZVExecValueTagDouble, 469, {"Math.Random", 2}, kZVExecValueTagDouble, Random},
    {199, 377, kZVExecValueTagStringRef, 540, {"Files.Shell", 2}, kZVExecValueTagStringRef, Shell},
    {201, 378, kZVExecValueTagStringRef, 542, {"Files.ShortFilePath", 2}, kZVExecValueTagStringRef, ShortFilePath},
    {202, 382, kZVExecValueTagDouble, 548, {"Math.Sin", 2}, kZVExecValueTagDouble, Sin},
    {206, 386, kZVExecValueTagStringRef, 553, {"Files.SpecialFolderPath", 2}, kZVExecValueTagStringRef, SpecialFolderPath},
    {207, 387, kZVExecValueTagDouble, 554, {"Math.Sqrt", 2}, kZVExecValueTagDouble, Sqrt},
    {214, 415, kZVExecValueTagDouble, 588, {"Math.Tan", 2}, kZVExecValueTagDouble, Tan},
    {234, 420, kZVExecValueTagStringRef, 597, {"Strings.ToLower", 2}, kZVExecValueTagStringRef, ToLower},
    {235, 422, kZVExecValueTagStringRef, 599, {"Strings.ToUpper", 2}, kZVExecValueTagStringRef, ToUpper},
    {237, 423, kZVExecValueTagArrayRef, 600, {"Arrays.TransposeMatrix", 2}, kZVExecValueTagArrayRef, TransposeMatrix},
    {239, 424, kZVExecValueTagDouble, 602, {"Math.Trunc", 2}, kZVExecValueTagDouble, Trunc},
    {240, 31, kZVExecValueTagStringRef, 59, {"Strings.CharToNum", 2}, kZVExecValueTagUInt, ZVConversionEvalCodepointToNum},
    {243, 437, kZVExecValueTagStringRef, 614, {"Filters.UrlDecode", 2}, kZVExecValueTagStringRef, ZVConversionEvalUrlDecode},
    {244, 438, kZVExecValueTagStringRef, 615, {"Filters.UrlEncode", 2}, kZVExecValueTagStringRef, ZVConversionEvalUrlEncode},
    {245, 439, kZVExecValueTagStringRef, 616, {"Network.UrlStatus", 2}, kZVExecValueTagStringRef, UrlStatus},
    {254, 376, kZVExecValueTagStringRef, 537, {"Files.DeleteRegistry", 2}, kZVExecValueTagBool, DeleteRegistry},
    {255, 376, kZVExecValueTagStringRef, 537, {"Files.ListRegistry", 2}, kZVExecValueTagStringRef, ListRegistry},
    {258, 476, kZVExecValueTagDataRef, 671, {"Arrays.ArrayDecode", 2}, kZVExecValueTagArrayRef, ArrayDecode},
    {259, 497, kZVExecValueTagUInt, 717, {"Security.RandomBytes", 2}, kZVExecValueTagDataRef, RandomBytes},
    {260, 498, kZVExecValueTagDataRef, 718, {"Filters.SHA1Digest", 2}, kZVExecValueTagDataRef, ZVConversionEvalSHA1Digest},
};

bool IsNumeric(ZVExecValueTag tag)
{
    return tag == kZVExecValueTagDouble || tag == kZVExecValueTagUInt || tag == kZVExecValueTagInt;
}

// Evaluates the operand to the row's kind; numbers with the number preference set.
bool EvalOperand(ZVExecContext &ctxt, const ZVOneParameterFunctionInfo &info, ZVExpression *parameter,
                 ZVExecValue &r_operand)
{
    r_operand = ZVExecValue{};
    uint8_t saved = ctxt.numeric_hint;
    if (IsNumeric(info.operand))
        ctxt.numeric_hint = 1;
    int32_t code = info.operand_error;
    bool ok;
    switch (info.operand)
    {
    case kZVExecValueTagDouble:
        ok = ZVExecContextEvalExprKind11(ctxt, parameter, code, r_operand.double_value);
        break;
    case kZVExecValueTagUInt:
        ok = ZVExecContextEvalExprKind8(ctxt, parameter, code, r_operand.uint_value);
        break;
    case kZVExecValueTagInt:
        ok = ZVExecContextEvalExprKind9(ctxt, parameter, code, r_operand.int_value);
        break;
    case kZVExecValueTagStringRef:
        ok = ZVExecContextEvalExpr(ctxt, parameter, code, r_operand.stringref_value);
        break;
    case kZVExecValueTagNameRef:
        ok = ZVExecContextEvalExprKind4(ctxt, parameter, code, r_operand.nameref_value);
        break;
    case kZVExecValueTagDataRef:
        ok = ZVExecContextEvalExprKind5(ctxt, parameter, code, r_operand.dataref_value);
        break;
    case kZVExecValueTagArrayRef:
        ok = ZVExecContextEvalExprKind6(ctxt, parameter, code, r_operand.arrayref_value);
        break;
    case kZVExecValueTagPoint:
        ok = ZVExecContextEvalExprKind14(ctxt, parameter, code, r_operand.point_value);
        break;
    default:
        ok = ZVExecContextEvalExprKind1(ctxt, parameter, code, r_operand.valueref_value);
        break;
    }
    ctxt.numeric_hint = saved;
    if (ok)
        r_operand.type = info.operand;
    return ok;
}

} // namespace

ZVOneParameterFunction::~ZVOneParameterFunction() { delete parameter; }

ZVParseStatus ZVOneParameterFunction::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    ZVExpression *arguments[kZVFunctionMaximumArguments];
    uint32_t count;
    if (ZVFunctionParseArguments(sp, the, 1, 1, arguments, count) != kZVParseStatusNormal)
    {
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, info->parse_error, sp);
        return kZVParseStatusError;
    }
    parameter = arguments[0];
    return kZVParseStatusNormal;
}

void ZVOneParameterFunction::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    r_value = ZVExecValue{};
    ZVExecValue operand;
    if (!EvalOperand(ctxt, *info, parameter, operand))
        return;
    if (info->compute == nullptr)
    {
        ZVExecValueFree(operand);
        ZVFunctionRoutineNotAvailable(ctxt, info->method);
        return;
    }
    ZVExecValue result = {};
    info->compute(ctxt, operand, result);
    ZVExecValueFree(operand);
    if (ZVExecStatusIsError(ctxt.status))
    {
        ZVExecValueFree(result);
        return;
    }
    if (result.type == kZVExecValueTagNone && info->result != kZVExecValueTagValueRef)
        result.type = info->result;
    r_value = result;
}

bool ZVOneParameterFunction::evalnumber(ZVExecContext &ctxt, double &r_number)
{
    uint32_t length;
    if (info->compute != Length || parameter == nullptr || !parameter->evalnativelength(ctxt, length))
        return false;
    r_number = double(length);
    return true;
}

void ZVOneParameterFunction::compile(ZVSyntaxTrace &trace)
{
    ZVExpressionCompileWithArgs(trace, *this, info->method, {parameter});
}

void ZVOneParameterFunction::getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &info->method; }

ZVExpression *ZVOneParameterFunctionCreate(int32_t token)
{
    for (const ZVOneParameterFunctionInfo &info : kFunctions)
        if (info.token == token)
            return new (std::nothrow) ZVOneParameterFunction(&info);
    return nullptr;
}
