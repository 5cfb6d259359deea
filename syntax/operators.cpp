// The operator classes the factory makes besides the script core's own: the arithmetic operators
// (which also take arrays), "^", the comparisons, "contains", "&&" and the bitwise operators.
// Each evaluates its operands to the kind it needs with its own error codes and computes the
// result; the module routines named by their descriptors take these computations over when the
// script modules are built.

#include "syntax/operators.h"

#include <cmath>
#include <new>

#include "foundation/array.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/value.h"
#include "script/conversions.h"
#include "script/evaluate.h"

namespace
{

void SetDouble(ZVExecValue &r_value, double x)
{
    r_value = ZVExecValue{};
    r_value.double_value = x;
    r_value.type = kZVExecValueTagDouble;
}

void SetBool(ZVExecValue &r_value, bool b)
{
    r_value = ZVExecValue{};
    r_value.bool_value = b ? 1 : 0;
    r_value.type = kZVExecValueTagBool;
}

void SetUInt(ZVExecValue &r_value, uint32_t x)
{
    r_value = ZVExecValue{};
    r_value.uint_value = x;
    r_value.type = kZVExecValueTagUInt;
}

double Add(double a, double b) { return a + b; }
double Multiply(double a, double b) { return a * b; }
double Divide(double a, double b) { return a / b; }
double Div(double a, double b) { return std::trunc(a / b); }
double Mod(double a, double b) { return std::fmod(a, b); }
// The wrap-around modulo of 1-based positions: the result lies in 1 .. b.
double Wrap(double a, double b)
{
    double m = std::fmod(a - 1, std::fabs(b));
    if (m < 0)
        m += std::fabs(b);
    return m + 1;
}

struct ArithmeticInfo
{
    int32_t token;
    double (*op)(double, double);
    int32_t left_code, right_code, mixed_code; // mixed 0: number with array is array with number
    bool divides;                              // a zero divisor fails
    ZVExecMethodInfo methods[3];
};

const ArithmeticInfo kArithmetic[] = {
    {kZVOperatorPlus, Add, 394, 395, 0, false,
     {{"Math.Add", 3}, {"Math.AddNumberToArray", 3}, {"Math.AddArrayToArray", 3}}},
    {kZVOperatorTimes, Multiply, 594, 595, 0, false,
     {{"Math.Multiply", 3}, {"Math.MultiplyArrayByNumber", 3}, {"Math.MultiplyArrayByArray", 3}}},
    {kZVOperatorOver, Divide, 375, 376, 377, true,
     {{"Math.Over", 3}, {"Math.OverArrayByNumber", 3}, {"Math.OverArrayByArray", 3}}},
    {kZVOperatorDiv, Div, 155, 156, 157, true,
     {{"Math.Div", 3}, {"Math.DivArrayByNumber", 3}, {"Math.DivArrayByArray", 3}}},
    {kZVOperatorMod, Mod, 318, 319, 320, true,
     {{"Math.Mod", 3}, {"Math.ModArrayByNumber", 3}, {"Math.ModArrayByArray", 3}}},
    {kZVOperatorWrap, Wrap, 643, 644, 645, true,
     {{"Math.Wrap", 3}, {"Math.WrapArrayByNumber", 3}, {"Math.WrapArrayByArray", 3}}},
};

const ArithmeticInfo *FindArithmetic(int32_t token)
{
    for (const ArithmeticInfo &info : kArithmetic)
        if (info.token == token)
            return &info;
    return nullptr;
}

} // namespace

// ---- Arithmetic ----------------------------------------------------------------------------------------

ZVArithmeticOperator::ZVArithmeticOperator(int32_t p_token, int32_t p_precedence)
    : ZVExpression(p_precedence), token(p_token)
{
}

void ZVArithmeticOperator::getmethodinfo(const ZVExecMethodInfo *&r_methods, uint32_t &r_count)
{
    const ArithmeticInfo *info = FindArithmetic(token);
    r_methods = info != nullptr ? info->methods : nullptr;
    r_count = info != nullptr ? 3 : 0;
}

bool ZVArithmeticOperator::hasunaryform() { return token == kZVOperatorPlus; }

void ZVArithmeticOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    const ArithmeticInfo *info = FindArithmetic(token);
    uint8_t saved = ctxt.numeric_hint;
    ctxt.numeric_hint = 1;
    ZVExecValue a, b;
    bool ok = ZVExpressionEvalNumericOperand(ctxt, left, info->left_code, a);
    if (ok && !ZVExpressionEvalNumericOperand(ctxt, right, info->right_code, b))
    {
        ZVExecValueFree(a);
        ok = false;
    }
    ctxt.numeric_hint = saved;
    if (!ok)
        return;

    if (a.type == kZVExecValueTagDouble && b.type == kZVExecValueTagDouble)
    {
        if (info->divides && b.double_value == 0)
        {
            ZVExecContextLegacyThrow(ctxt, info->right_code);
            return;
        }
        double x = info->op(a.double_value, b.double_value);
        if (!std::isfinite(x))
        {
            ZVExecContextLegacyThrow(ctxt, info->right_code);
            return;
        }
        SetDouble(r_value, x);
        return;
    }
    if (a.type == kZVExecValueTagDouble)
    {
        if (info->mixed_code != 0)
        {
            ZVExecValueFree(b);
            ZVExecContextLegacyThrow(ctxt, info->mixed_code);
            return;
        }
        // "+" and "*" commute: the array goes first.
        ZVExecValue swapped = a;
        a = b;
        b = swapped;
    }
    ZVArrayRef result;
    if (ZVArithmeticOnArrays(ctxt, a.arrayref_value, b, info->op, info->right_code, result))
        ZVExecValueSetValue(r_value, result);
    ZVExecValueFree(a);
    ZVExecValueFree(b);
}

// ---- Binary operators of one operand kind --------------------------------------------------------------

ZVBinaryOperator::ZVBinaryOperator(int32_t p_token, int32_t p_precedence) : ZVExpression(p_precedence), token(p_token)
{
}

namespace
{

struct BinaryInfo
{
    int32_t token;
    int32_t left_code, right_code;
    ZVExecMethodInfo method;
};

const BinaryInfo kBinary[] = {
    {kZVOperatorEqual, 198, 199, {"Logic.IsEqualTo", 3}},
    {kZVOperatorNotEqual, 198, 199, {"Logic.IsNotEqualTo", 3}},
    {kZVOperatorLessThan, 198, 199, {"Logic.IsLessThan", 3}},
    {kZVOperatorLessOrEqual, 198, 199, {"Logic.IsLessThanOrEqualTo", 3}},
    {kZVOperatorGreaterThan, 198, 199, {"Logic.IsGreaterThan", 3}},
    {kZVOperatorGreaterOrEqual, 198, 199, {"Logic.IsGreaterThanOrEqualTo", 3}},
    {kZVOperatorContains, 120, 121, {"Strings.Contains", 3}},
    {kZVOperatorConcatSpace, 116, 117, {"Strings.ConcatenateWithSpace", 3}},
    {kZVOperatorPower, 400, 401, {"Math.Power", 3}},
    {kZVOperatorBitAnd, 16, 17, {"Math.BitwiseAnd", 3}},
    {kZVOperatorBitOr, 372, 373, {"Math.BitwiseOr", 3}},
    {kZVOperatorBitXor, 630, 631, {"Math.BitwiseXor", 3}},
    {kZVOperatorBitNot, 340, 340, {"Math.BitwiseNot", 2}},
};

const BinaryInfo &FindBinary(int32_t token)
{
    for (const BinaryInfo &info : kBinary)
        if (info.token == token)
            return info;
    return kBinary[0];
}

// Numbers (and texts that read as numbers) compare as numbers, everything else as text under
// the context's case sensitivity: negative, zero or positive.
bool CompareValues(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, int32_t &r_order)
{
    bool na = false, nb = false;
    double x = 0, y = 0;
    if (ZVValueGetTypeCode(a) != kZVValueTypeCodeArray && ZVValueGetTypeCode(b) != kZVValueTypeCodeArray)
    {
        ZVExecContextTryConvertToDouble(ctxt, a, na, x);
        ZVExecContextTryConvertToDouble(ctxt, b, nb, y);
    }
    if (na && nb)
    {
        r_order = x < y ? -1 : (x > y ? 1 : 0);
        return true;
    }
    ZVStringRef sa, sb;
    if (!ZVExecContextConvertToString(ctxt, a, sa))
        return false;
    if (!ZVExecContextConvertToString(ctxt, b, sb))
    {
        ZVValueRelease(sa);
        return false;
    }
    r_order = ZVStringCompareTo(sa, sb, ZVExecContextGetCaseSensitivity(ctxt));
    ZVValueRelease(sa);
    ZVValueRelease(sb);
    return true;
}

} // namespace

void ZVBinaryOperator::getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &FindBinary(token).method; }

void ZVBinaryOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    const BinaryInfo &info = FindBinary(token);
    switch (token)
    {
    case kZVOperatorEqual:
    case kZVOperatorNotEqual:
    case kZVOperatorLessThan:
    case kZVOperatorLessOrEqual:
    case kZVOperatorGreaterThan:
    case kZVOperatorGreaterOrEqual:
    {
        ZVValueRef a, b;
        if (!ZVExecContextEvalExprKind1(ctxt, left, info.left_code, a))
            return;
        if (!ZVExecContextEvalExprKind1(ctxt, right, info.right_code, b))
        {
            ZVValueRelease(a);
            return;
        }
        int32_t order = 0;
        bool compared;
        if (token == kZVOperatorEqual || token == kZVOperatorNotEqual)
        {
            bool equal = ZVExpressionValuesAreEqual(ctxt, a, b);
            order = equal ? 0 : 1;
            compared = true;
        }
        else
            compared = CompareValues(ctxt, a, b, order);
        ZVValueRelease(a);
        ZVValueRelease(b);
        if (!compared)
        {
            ZVExecContextLegacyThrow(ctxt, info.right_code);
            return;
        }
        bool result = token == kZVOperatorEqual          ? order == 0
                      : token == kZVOperatorNotEqual     ? order != 0
                      : token == kZVOperatorLessThan     ? order < 0
                      : token == kZVOperatorLessOrEqual  ? order <= 0
                      : token == kZVOperatorGreaterThan  ? order > 0
                                                         : order >= 0;
        SetBool(r_value, result);
        return;
    }
    case kZVOperatorContains:
    case kZVOperatorConcatSpace:
    {
        ZVStringRef a, b;
        if (!ZVExecContextEvalExpr(ctxt, left, info.left_code, a))
            return;
        if (!ZVExecContextEvalExpr(ctxt, right, info.right_code, b))
        {
            ZVValueRelease(a);
            return;
        }
        if (token == kZVOperatorContains)
            SetBool(r_value, ZVStringContains(a, b, ZVExecContextGetCaseSensitivity(ctxt)));
        else
        {
            ZVStringRef joined;
            bool ok = ZVStringMutableCopy(a, joined);
            ok = ok && ZVStringAppendNativeChar(joined, ' ') && ZVStringAppend(joined, b);
            ZVStringRef result = nullptr;
            if (ok)
                ok = ZVStringCopyAndRelease(joined, result);
            else
                ZVValueRelease(joined);
            if (ok)
                ZVExecValueSetValue(r_value, result);
            else
                ZVExecContextLegacyThrow(ctxt, 1);
        }
        ZVValueRelease(a);
        ZVValueRelease(b);
        return;
    }
    case kZVOperatorPower:
    {
        double a, b;
        if (!ZVExecContextEvalExprKind11(ctxt, left, info.left_code, a) ||
            !ZVExecContextEvalExprKind11(ctxt, right, info.right_code, b))
            return;
        double x = std::pow(a, b);
        if (std::isnan(x))
        {
            ZVExecContextLegacyThrow(ctxt, info.right_code);
            return;
        }
        SetDouble(r_value, x);
        return;
    }
    case kZVOperatorBitNot:
    {
        uint32_t a;
        if (!ZVExecContextEvalExprKind8(ctxt, right, info.right_code, a))
            return;
        SetUInt(r_value, ~a);
        return;
    }
    default:
    {
        uint32_t a, b;
        if (!ZVExecContextEvalExprKind8(ctxt, left, info.left_code, a) ||
            !ZVExecContextEvalExprKind8(ctxt, right, info.right_code, b))
            return;
        SetUInt(r_value, token == kZVOperatorBitAnd ? (a & b) : token == kZVOperatorBitOr ? (a | b) : (a ^ b));
        return;
    }
    }
}
