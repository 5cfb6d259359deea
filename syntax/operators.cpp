// The operator classes the factory makes besides the script core's own: the arithmetic operators
// (which also take arrays, "-" among them), "^", the comparisons, "contains", "&&" and the
// bitwise operators, and the evaluation of the core's "not", "and", "or", "&", "begins with",
// "ends with" and "is". Each evaluates its operands to the kind it needs with its own error codes
// and hands them to the module routine its descriptor names, looked up once in the module table;
// what the routine reports (a division by zero, an overflow) is the routine's own error.

#include "syntax/operators.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/value.h"
#include "modules/logic_math.h"
#include "modules/strings_module.h"
#include "script/compile.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/number_format.h"
#include "script/syntax_trace.h"
#include "script/variable.h"
#include "script/variable_slot.h"
#include "syntax/module_routines.h"
#include "system/stack_depth.h"

static void JoinText(ZVExecContext &ctxt, ZVExpression *root, ZVExecValue &r_value);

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

typedef void (*NumberRoutine)(ZVExecContext &, double, double, double &);
typedef void (*ArrayNumberRoutine)(ZVExecContext &, ZVArrayRef, double, ZVArrayRef &);
typedef void (*ArrayArrayRoutine)(ZVExecContext &, ZVArrayRef, ZVArrayRef, ZVArrayRef &);
typedef void (*CompareRoutine)(ZVExecContext &, ZVValueRef, ZVValueRef, bool &);
typedef void (*TextTestRoutine)(ZVExecContext &, ZVStringRef, ZVStringRef, bool &);
typedef void (*TextJoinRoutine)(ZVExecContext &, ZVStringRef, ZVStringRef, ZVStringRef &);
typedef void (*BitwiseRoutine)(ZVExecContext &, uint32_t, uint32_t, uint32_t &);
typedef void (*BitwiseNotRoutine)(ZVExecContext &, uint32_t, uint32_t &);

struct ArithmeticInfo
{
    int32_t token;
    int32_t left_code, right_code, mixed_code; // mixed 0: number with array is array with number
    ZVExecMethodInfo methods[3];              // number with number, array with number, array with array
};

const ArithmeticInfo kArithmetic[] = {
    {kZVOperatorPlus, 394, 395, 0,
     {{"Math.Add", 3}, {"Math.AddNumberToArray", 3}, {"Math.AddArrayToArray", 3}}},
    {kZVOperatorMinus, 312, 313, 314,
     {{"Math.Subtract", 3}, {"Math.SubtractNumberFromArray", 3}, {"Math.SubtractArrayFromArray", 3}}},
    {kZVOperatorTimes, 594, 595, 0,
     {{"Math.Multiply", 3}, {"Math.MultiplyArrayByNumber", 3}, {"Math.MultiplyArrayByArray", 3}}},
    {kZVOperatorOver, 375, 376, 377,
     {{"Math.Over", 3}, {"Math.OverArrayByNumber", 3}, {"Math.OverArrayByArray", 3}}},
    {kZVOperatorDiv, 155, 156, 157,
     {{"Math.Div", 3}, {"Math.DivArrayByNumber", 3}, {"Math.DivArrayByArray", 3}}},
    {kZVOperatorMod, 318, 319, 320,
     {{"Math.Mod", 3}, {"Math.ModArrayByNumber", 3}, {"Math.ModArrayByArray", 3}}},
    {kZVOperatorWrap, 643, 644, 645,
     {{"Math.Wrap", 3}, {"Math.WrapArrayByNumber", 3}, {"Math.WrapArrayByArray", 3}}},
};
constexpr uint32_t kArithmeticCount = sizeof(kArithmetic) / sizeof(kArithmetic[0]);

// The module rows of each class's three routines, found on first use. Operators run on the
// engine thread only, so the cache takes no lock.
const ZVModuleMethod *gArithmeticRows[kArithmeticCount][3];

uint32_t FindArithmetic(int32_t token)
{
    for (uint32_t i = 0; i < kArithmeticCount; i++)
        if (kArithmetic[i].token == token)
            return i;
    return 0;
}

} // namespace

// ---- Arithmetic ----------------------------------------------------------------------------------------

static bool SetUpOperandsNumber(ZVArithmeticOperator &node, ZVExecContext &ctxt, double &r_number);

ZVArithmeticOperator::ZVArithmeticOperator(int32_t p_token, int32_t p_precedence)
    : ZVExpression(p_precedence), token(p_token), number(SetUpOperandsNumber)
{
    number_only = 1;
}

void ZVArithmeticOperator::getmethodinfo(const ZVExecMethodInfo *&r_methods, uint32_t &r_count)
{
    r_methods = kArithmetic[FindArithmetic(token)].methods;
    r_count = 3;
}

bool ZVArithmeticOperator::hasunaryform() { return token == kZVOperatorPlus || token == kZVOperatorMinus; }

// The operands, then all three routines: which one runs depends on the kinds met at run time.
void ZVArithmeticOperator::compile(ZVSyntaxTrace &trace)
{
    ZVTraceBeginExpression(trace, line, column);
    if (left != nullptr)
        left->compile(trace);
    else if (hasunaryform())
        ZVTracePushUnsigned(trace, 0);
    ZVCompileOperands(trace, {right});
    const ZVExecMethodInfo *methods;
    uint32_t count;
    getmethodinfo(methods, count);
    for (uint32_t i = 0; i < count; i++)
        ZVTraceEvalMethod(trace, methods[i]);
    ZVTraceEndExpression(trace);
}

// The remainder of two numbers as fmod gives it: whole numbers below 2^53, the left one not
// negative (fmod keeps the sign of a negative zero), by the integer remainder, which is exact as
// fmod is and far quicker where the quotient is large.
static inline double Remainder(double a, double b)
{
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (a >= 0 && !__builtin_signbit(a) && a < kExact && b >= 1 && b < kExact)
    {
        int64_t whole_a = int64_t(a), whole_b = int64_t(b);
        if (double(whole_a) == a && double(whole_b) == b)
            return double(whole_a % whole_b);
    }
    return std::fmod(a, b);
}

// The quotients of two numbers as their routines make them, where the routine cannot fail: a
// divisor of 0 is each routine's error, and so is a quotient for div that overflows.
[[gnu::noinline]] static bool CombineQuotient(int32_t token, double a, double b, double &r_number)
{
    if (b == 0)
        return false;
    double x;
    switch (token)
    {
    case kZVOperatorOver:
        x = a / b;
        break;
    case kZVOperatorDiv:
        if ((x = a / b) == HUGE_VAL)
            return false;
        x = std::trunc(x);
        break;
    case kZVOperatorMod:
        x = Remainder(a, b);
        break;
    case kZVOperatorWrap:
        x = a >= 0 ? Remainder(a - 1, __builtin_fabs(b)) + 1 : -(Remainder(-a - 1, __builtin_fabs(b)) + 1);
        break;
    default:
        return false;
    }
    r_number = x;
    return true;
}

// Two numbers combined as the operator's routine combines them, where the routine cannot fail on
// them: a product that overflows to infinity is the routine's error, as are the quotients'.
static inline __attribute__((always_inline)) bool CombinePlainNumbers(int32_t token, double a, double b,
                                                                      double &r_number)
{
    double x;
    if (token == kZVOperatorPlus)
        x = a + b;
    else if (token == kZVOperatorMinus)
        x = a - b;
    else if (token == kZVOperatorTimes)
    {
        if ((x = a * b) == HUGE_VAL)
            return false;
    }
    else
        return CombineQuotient(token, a, b, r_number);
    r_number = x;
    return true;
}

// An operand's plain number under the numeric hint: a variable and a number literal inline,
// anything else by its own evalnumber.
static inline bool OperandNumber(ZVExpression *operand, ZVExecContext &ctxt, double &r_number)
{
    if (operand->plain_operand == 2)
        return ZVVariableReferenceReadDoubleInline(static_cast<ZVVariableReference *>(operand), ctxt, r_number);
    if (operand->plain_operand == 3)
    {
        r_number = static_cast<ZVNumberLiteral *>(operand)->number;
        return true;
    }
    return !operand->never_number && operand->evalnumber(ctxt, r_number);
}

// An arithmetic operand as ZVExpressionEvalNumericOperand gives it, with a call's usual result
// (a plain number without an error) taken here.
static inline __attribute__((always_inline)) bool NumericOperand(ZVExecContext &ctxt, ZVExpression *operand,
                                                                 int32_t code, ZVExecValue &r_value)
{
    if (operand == nullptr || !operand->never_number)
        return ZVExpressionEvalNumericOperand(ctxt, operand, code, r_value);
    return ZVExpressionEvalNumericOperandValue(ctxt, operand, code, r_value);
}

// Two operands that give plain numbers; a missing operand (the unary forms) is 0.
static bool AnyOperandsNumber(ZVArithmeticOperator &node, ZVExecContext &ctxt, double &r_number)
{
    if (!ZVEngineCheckOperandDepth())
        return false;
    uint8_t saved = ctxt.numeric_hint;
    ctxt.numeric_hint = 1;
    double a = 0, b = 0;
    bool plain = (node.left == nullptr || OperandNumber(node.left, ctxt, a)) && node.right != nullptr &&
                 OperandNumber(node.right, ctxt, b);
    ctxt.numeric_hint = saved;
    return plain && CombinePlainNumbers(node.token, a, b, r_number);
}

static bool NoNumber(ZVArithmeticOperator &, ZVExecContext &, double &) { return false; }

// The operand kinds read by code of their own: a handler's local (1) or parameter (2) without
// keys, a number literal (3). Each answers only what ZVVariableReferenceReadDoubleInline answers
// (a set double); a parameter beyond the running call's goes to the general reading.
enum : uint8_t
{
    kOperandLocal = 1,
    kOperandParameter = 2,
    kOperandLiteral = 3,
};

// Whether the operand's number is read directly (r_read false: by the general reading).
template <uint8_t kKind>
static inline __attribute__((always_inline)) bool ReadOperand(ZVExpression *operand, double &r_number, bool &r_read)
{
    if (kKind == kOperandLiteral)
    {
        r_number = static_cast<ZVNumberLiteral *>(operand)->number;
        return true;
    }
    ZVVariableReference *reference = static_cast<ZVVariableReference *>(operand);
    ZVHandler *handler = reference->handler;
    ZVVariable *variable;
    if (kKind == kOperandLocal)
        variable = reference->index < handler->variable_count ? handler->variables[reference->index] : nullptr;
    else
    {
        if (reference->index >= handler->parameter_container_count)
        {
            r_read = false;
            return false;
        }
        ZVContainer *container = handler->parameter_containers[reference->index];
        if (container == nullptr || container->key_count != 0)
            return false;
        variable = container->variable;
    }
    if (variable == nullptr || variable->value.type != kZVExecValueTagDouble || ZVVariableIsUnset(variable))
        return false;
    r_number = variable->value.double_value;
    return true;
}

template <uint8_t kLeft, uint8_t kRight>
static bool OperandsNumber(ZVArithmeticOperator &node, ZVExecContext &ctxt, double &r_number)
{
    double a, b;
    bool read = true;
    if (ReadOperand<kLeft>(node.left, a, read) && ReadOperand<kRight>(node.right, b, read))
        return CombinePlainNumbers(node.token, a, b, r_number);
    return !read && AnyOperandsNumber(node, ctxt, r_number);
}

static uint8_t DirectOperandKind(ZVExpression *operand)
{
    if (operand == nullptr)
        return 0;
    if (operand->plain_operand == 3)
        return kOperandLiteral;
    if (operand->plain_operand != 2)
        return 0;
    ZVVariableReference *reference = static_cast<ZVVariableReference *>(operand);
    if (reference->key_count != 0 || reference->variable != nullptr || reference->handler == nullptr)
        return 0;
    return reference->flags == 0 ? kOperandLocal : reference->flags == kZVVariableReferenceParameter ? kOperandParameter : 0;
}

// The first evaluation chooses the code for the node's operator and operands.
static bool SetUpOperandsNumber(ZVArithmeticOperator &node, ZVExecContext &ctxt, double &r_number)
{
    typedef bool (*Number)(ZVArithmeticOperator &, ZVExecContext &, double &);
    static const Number kPairs[3][3] = {
        {OperandsNumber<1, 1>, OperandsNumber<1, 2>, OperandsNumber<1, 3>},
        {OperandsNumber<2, 1>, OperandsNumber<2, 2>, OperandsNumber<2, 3>},
        {OperandsNumber<3, 1>, OperandsNumber<3, 2>, OperandsNumber<3, 3>},
    };
    uint8_t left = DirectOperandKind(node.left), right = DirectOperandKind(node.right);
    if ((node.left != nullptr && node.left->never_number) || (node.right != nullptr && node.right->never_number))
        node.number = NoNumber;
    else if (left != 0 && right != 0)
        node.number = kPairs[left - 1][right - 1];
    else
        node.number = AnyOperandsNumber;
    return ZVEngineCheckOperandDepth() && node.number(node, ctxt, r_number);
}

// Past the operands' limit the fast form gives way, and the evaluation fails at its next operand;
// operands read directly go no deeper, so only the forms that evaluate their operands check.
bool ZVArithmeticOperator::evalnumber(ZVExecContext &ctxt, double &r_number) { return number(*this, ctxt, r_number); }

enum ArithmeticOperandPlace
{
    kLeftOperand,
    kRightOperand,
};

// The rest of an evaluation once the first operands (given: none, the left one or both) are in a
// and b, each a plain number or, from an operand evaluated whole, its value: the others evaluated
// in order, the hint given back, then the routine for the kinds met.
[[gnu::noinline]] static void EvalArithmetic(ZVArithmeticOperator &node, ZVExecContext &ctxt, ZVExecValue &r_value,
                                             uint8_t saved_hint, uint8_t given, ZVExecValue &a, ZVExecValue &b)
{
    uint32_t index = FindArithmetic(node.token);
    const ArithmeticInfo &info = kArithmetic[index];
    bool ok = given >= 1 || NumericOperand(ctxt, node.left, info.left_code, a);
    if (ok && given < 2 &&
        !(node.right != nullptr && !node.right->never_number && node.right->evalnumber(ctxt, b.double_value)) &&
        !NumericOperand(ctxt, node.right, info.right_code, b))
    {
        ZVExecValueFree(a);
        ok = false;
    }
    ctxt.numeric_hint = saved_hint;
    if (!ok)
        return;

    bool a_number_kind = a.type == kZVExecValueTagDouble, b_number_kind = b.type == kZVExecValueTagDouble;
    double plain;
    if (a_number_kind && b_number_kind && CombinePlainNumbers(node.token, a.double_value, b.double_value, plain))
    {
        SetDouble(r_value, plain);
        return;
    }
    uint32_t form = a_number_kind && b_number_kind ? 0 : (a_number_kind || b_number_kind ? 1 : 2);
    if (a_number_kind && !b_number_kind)
    {
        if (info.mixed_code != 0)
        {
            ZVExecValueFree(b);
            ZVExecContextLegacyThrow(ctxt, info.mixed_code);
            return;
        }
        // "+" and "*" commute: the array goes first.
        ZVExecValue swapped = a;
        a = b;
        b = swapped;
    }
    const ZVModuleMethod *&row = gArithmeticRows[index][form];
    if (!ZVModuleRoutineResolve(ctxt, info.methods[form], row))
    {
        ZVExecValueFree(a);
        ZVExecValueFree(b);
        return;
    }
    r_value = ZVExecValue{};
    if (form == 0)
    {
        double x = 0;
        if (ZVModuleRoutineCall<NumberRoutine>(ctxt, *row, a.double_value, b.double_value, x))
            SetDouble(r_value, x);
        return;
    }
    ZVArrayRef result = nullptr;
    bool done = form == 1 ? ZVModuleRoutineCall<ArrayNumberRoutine>(ctxt, *row, a.arrayref_value, b.double_value, result)
                          : ZVModuleRoutineCall<ArrayArrayRoutine>(ctxt, *row, a.arrayref_value, b.arrayref_value, result);
    if (done && result != nullptr)
        ZVExecValueSetValue(r_value, result);
    else
    {
        ZVValueRelease(result);
        r_value = ZVExecValue{};
    }
    ZVExecValueFree(a);
    ZVExecValueFree(b);
}

// An operand into x_value: its plain number where it gives one (r_plain), else, for a handler
// call, its whole evaluation (r_given), whose value is a number when the call returned one. False
// when that evaluation failed.
static inline __attribute__((always_inline)) bool FirstOperand(ArithmeticOperandPlace place,
                                                               ZVArithmeticOperator &node, ZVExecContext &ctxt,
                                                               ZVExecValue &x_value, bool &r_plain, bool &r_given)
{
    ZVExpression *operand = place == kLeftOperand ? node.left : node.right;
    r_given = false;
    if (operand == nullptr)
    {
        r_plain = place == kLeftOperand;
        return true;
    }
    if (!operand->never_number)
    {
        r_plain = OperandNumber(operand, ctxt, x_value.double_value);
        return true;
    }
    const ArithmeticInfo &info = kArithmetic[FindArithmetic(node.token)];
    int32_t code = place == kLeftOperand ? info.left_code : info.right_code;
    if (!ZVExpressionEvalNumericOperandValue(ctxt, operand, code, x_value))
        return false;
    r_given = true;
    r_plain = x_value.type == kZVExecValueTagDouble;
    return true;
}

// Two operands that give plain numbers, or calls that return them, and an operator that cannot
// fail on them are done here; everything else goes on in EvalArithmetic.
void ZVArithmeticOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    uint8_t saved = ctxt.numeric_hint;
    ctxt.numeric_hint = 1;
    ZVExecValue a, b;
    a.type = b.type = kZVExecValueTagDouble;
    a.double_value = b.double_value = 0;
    bool plain, given;
    if (!FirstOperand(kLeftOperand, *this, ctxt, a, plain, given)) [[unlikely]]
    {
        ctxt.numeric_hint = saved;
        return;
    }
    if (!plain)
    {
        EvalArithmetic(*this, ctxt, r_value, saved, given ? 1 : 0, a, b);
        return;
    }
    if (!FirstOperand(kRightOperand, *this, ctxt, b, plain, given)) [[unlikely]]
    {
        ctxt.numeric_hint = saved;
        return;
    }
    double x;
    if (plain && CombinePlainNumbers(token, a.double_value, b.double_value, x))
    {
        ctxt.numeric_hint = saved;
        SetDouble(r_value, x);
        return;
    }
    EvalArithmetic(*this, ctxt, r_value, saved, given ? 2 : 1, a, b);
}

// ---- Binary operators of one operand kind --------------------------------------------------------------

static bool SetUpPlainComparison(ZVPlainComparison &node, int32_t token, ZVExpression *left, ZVExpression *right,
                                 ZVExecContext &ctxt, bool &r_true);

ZVPlainComparison::ZVPlainComparison() : compare(SetUpPlainComparison) {}

ZVBinaryOperator::ZVBinaryOperator(int32_t p_token, int32_t p_precedence)
    : ZVExpression(p_precedence), token(p_token)
{
    if (token == kZVOperatorConcatSpace)
        text_join = 2;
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
constexpr uint32_t kBinaryCount = sizeof(kBinary) / sizeof(kBinary[0]);

const ZVModuleMethod *gBinaryRows[kBinaryCount];

uint32_t FindBinary(int32_t token)
{
    for (uint32_t i = 0; i < kBinaryCount; i++)
        if (kBinary[i].token == token)
            return i;
    return 0;
}

} // namespace

void ZVBinaryOperator::getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &kBinary[FindBinary(token)].method; }

void ZVBinaryOperator::compile(ZVSyntaxTrace &trace)
{
    const ZVExecMethodInfo *method;
    getmethodinfo(method);
    if (token == kZVOperatorBitNot)
        ZVExpressionCompileUnary(trace, *this, *method);
    else
        ZVExpressionCompileBinary(trace, *this, *method);
}

// How an operand of a comparison gives a plain number that compares as its value does, by what
// it is (fixed when the script is parsed): a handler's local (1), a fixed variable such as a
// global (4) or a parameter (5) read in place, another variable (6) through the number fetch, a
// number literal or a string literal whose text is a finite number (2) by the number held in the
// node, arithmetic of those (3) by its own plain number; 0 for none. The literal's text is read
// as the general path reads it, with octals off: a comparison under convertOctals takes the
// general path. Empty texts stay there too, as they compare as text.
static uint8_t NumberOperandKind(ZVExecContext &ctxt, ZVExpression *operand, double &r_constant)
{
    if (operand == nullptr)
        return 0;
    if (operand->plain_operand == 2)
    {
        ZVVariableReference *reference = static_cast<ZVVariableReference *>(operand);
        if (reference->key_count != 0)
            return 6;
        if (reference->flags == 0 && reference->variable != nullptr)
            return 4;
        if (reference->flags == 0 && reference->handler != nullptr)
            return 1;
        if (reference->flags == kZVVariableReferenceParameter && reference->handler != nullptr)
            return 5;
        return 6;
    }
    if (operand->plain_operand == 3)
    {
        r_constant = static_cast<ZVNumberLiteral *>(operand)->number;
        return 2;
    }
    if (operand->plain_operand == 1)
    {
        ZVValueRef text = static_cast<ZVStringLiteral *>(operand)->value;
        ZVValueTypeCode code = text != nullptr ? ZVValueGetTypeCode(text) : kZVValueTypeCodeNull;
        bool empty = code == kZVValueTypeCodeString   ? ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(text))
                     : code == kZVValueTypeCodeName ? ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(text))
                                                      : true;
        ZVExecStatus saved = ctxt.status;
        double number = 0;
        bool converted = !empty && ZVExecContextConvertToDoubleValue(ctxt, text, number);
        ctxt.status = saved;
        if (!converted || !std::isfinite(number))
            return 0;
        r_constant = number;
        return 2;
    }
    return operand->number_only == 1 ? 3 : 0;
}

// A variable's number as the number fetch reads it: a set double or whole number, or (outside a
// parameter) a number value.
static inline __attribute__((always_inline)) bool HeldNumber(const ZVVariable *variable, bool number_values,
                                                           double &r_number)
{
    if (variable == nullptr || ZVVariableIsUnset(variable))
        return false;
    const ZVExecValue &held = variable->value;
    if (held.type == kZVExecValueTagDouble)
    {
        r_number = held.double_value;
        return true;
    }
    // A whole number as a count or offset leaves it, read as its text would be.
    if (held.type == kZVExecValueTagUInt || held.type == kZVExecValueTagInt)
    {
        r_number = held.type == kZVExecValueTagUInt ? double(held.uint_value) : double(held.int_value);
        return true;
    }
    if (!number_values || (held.type != kZVExecValueTagValueRef && held.type != kZVExecValueTagNumberRef) ||
        held.valueref_value == nullptr || ZVValueGetTypeCode(held.valueref_value) != kZVValueTypeCodeNumber)
        return false;
    // ZVNumberGetDouble, inline.
    ZVNumberRef number = reinterpret_cast<ZVNumberRef>(held.valueref_value);
    r_number = ZVNumberIsReal(number) ? number->real : double(number->integer);
    return true;
}

// The variable an operand of kind 1 (a local), 4 (a fixed variable) or 5 (a parameter without
// keys) reads in place; none for the others.
static inline __attribute__((always_inline)) ZVVariable *HeldVariable(uint8_t kind, ZVExpression *operand)
{
    ZVVariableReference *reference = static_cast<ZVVariableReference *>(operand);
    if (kind == 1)
    {
        ZVHandler *handler = reference->handler;
        return reference->index < handler->variable_count ? handler->variables[reference->index] : nullptr;
    }
    if (kind == 4)
        return reference->variable;
    if (kind == 5)
    {
        ZVHandler *handler = reference->handler;
        ZVContainer *container = reference->index < handler->parameter_container_count
                                     ? handler->parameter_containers[reference->index]
                                     : nullptr;
        return container != nullptr && container->key_count == 0 ? container->variable : nullptr;
    }
    return nullptr;
}

// The operand's plain number by its kind, as ZVVariableReferenceFetchNumber or the operand's own
// evalnumber gives it; false sends the comparison to the general path.
static inline __attribute__((always_inline)) bool ReadPlainNumber(uint8_t kind, ZVExpression *operand,
                                                                  double constant, ZVExecContext &ctxt,
                                                                  double &r_number)
{
    if (kind == 1 || kind == 4 || kind == 5)
        return HeldNumber(HeldVariable(kind, operand), kind != 5, r_number);
    if (kind == 2)
    {
        r_number = constant;
        return true;
    }
    if (kind == 6)
        return ZVVariableReferenceFetchNumber(static_cast<ZVVariableReference *>(operand), ctxt, r_number);
    // Arithmetic reads its operands under the numeric hint.
    uint8_t saved = ctxt.numeric_hint;
    ctxt.numeric_hint = 1;
    bool plain = operand->evalnumber(ctxt, r_number);
    ctxt.numeric_hint = saved;
    return plain;
}

// The order of two numbers as ZVNumberCompare gives it, with its first test (numbers far apart)
// inline.
static inline __attribute__((always_inline)) int32_t OrderOf(double a, double b)
{
    double d = a < b ? b - a : a - b;
    double larger = __builtin_fabs(a) < __builtin_fabs(b) ? __builtin_fabs(b) : __builtin_fabs(a);
    if (d >= kZVNumberTolerance && d >= 2 * kZVNumberTolerance * larger)
        return a < b ? -1 : 1;
    return ZVNumberCompare(a, b);
}

// The comparison of two operands read as their kinds say; the kinds known when the code is made
// are read by code of their own.
template <uint8_t kLeft, uint8_t kRight>
static bool CompareKinds(ZVPlainComparison &node, int32_t, ZVExpression *left, ZVExpression *right,
                         ZVExecContext &ctxt, bool &r_true)
{
    double x, y;
    if (!ReadPlainNumber(kLeft != 0 ? kLeft : node.left_number, left, node.left_constant, ctxt, x) ||
        !ReadPlainNumber(kRight != 0 ? kRight : node.right_number, right, node.right_constant, ctxt, y))
        return false;
    r_true = ((node.true_orders >> (OrderOf(x, y) + 1)) & 1) != 0;
    return true;
}

static bool NotPlainComparison(ZVPlainComparison &, int32_t, ZVExpression *, ZVExpression *, ZVExecContext &, bool &)
{
    return false;
}

// The text of a string literal that is not empty and reads as no number: compared for equality
// with anything but a number or an array, it compares as text, whatever the other side's text
// reads as. None for other literals and other nodes.
static ZVStringRef NonNumberText(ZVExecContext &ctxt, ZVExpression *operand)
{
    if (operand == nullptr || operand->plain_operand != 1)
        return nullptr;
    ZVValueRef value = static_cast<ZVStringLiteral *>(operand)->value;
    ZVValueTypeCode code = value != nullptr ? ZVValueGetTypeCode(value) : kZVValueTypeCodeNull;
    ZVStringRef text = code == kZVValueTypeCodeString ? reinterpret_cast<ZVStringRef>(value)
                       : code == kZVValueTypeCodeName ? ZVNameGetString(reinterpret_cast<ZVNameRef>(value))
                                                      : nullptr;
    if (text == nullptr || ZVStringIsEmpty(text))
        return nullptr;
    ZVExecStatus saved = ctxt.status;
    double number;
    bool converted = ZVExecContextConvertToDoubleValue(ctxt, value, number);
    ctxt.status = saved;
    return converted ? nullptr : text;
}

// The text a variable holds as a string or a name; none for anything else (a number, an array,
// data, nothing), which the general path compares.
static inline __attribute__((always_inline)) ZVStringRef HeldText(const ZVVariable *variable)
{
    if (variable == nullptr || ZVVariableIsUnset(variable))
        return nullptr;
    const ZVExecValue &held = variable->value;
    ZVValueRef value = held.valueref_value;
    if (value == nullptr || (held.type != kZVExecValueTagStringRef && held.type != kZVExecValueTagNameRef &&
                             held.type != kZVExecValueTagValueRef))
        return nullptr;
    ZVValueTypeCode code = ZVValueGetTypeCode(value);
    if (code == kZVValueTypeCodeString)
        return reinterpret_cast<ZVStringRef>(value);
    return code == kZVValueTypeCodeName ? ZVNameGetString(reinterpret_cast<ZVNameRef>(value)) : nullptr;
}

// "=", "<>", "is" and "is not" of a variable holding text and a literal text that is no number:
// the texts compare under the context's case and form sensitivity, as the routine compares them
// once it finds that both are not numbers.
template <uint8_t kKind, bool kLiteralLeft>
static bool CompareWithText(ZVPlainComparison &node, int32_t, ZVExpression *left, ZVExpression *right,
                            ZVExecContext &ctxt, bool &r_true)
{
    ZVStringRef text = HeldText(HeldVariable(kKind, kLiteralLeft ? right : left));
    if (text == nullptr)
        return false;
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    bool equal = node.native_constant != nullptr
                     ? ZVStringIsEqualToNativeChars(text, node.native_constant, node.native_count, options)
                     : ZVStringIsEqualTo(text, node.text_constant, options);
    r_true = (node.true_orders & (equal ? 2 : 5)) != 0;
    return true;
}

// The text comparison for the kinds found, or none.
static bool SetUpTextComparison(ZVPlainComparison &node, int32_t token, ZVExpression *left, ZVExpression *right,
                                ZVExecContext &ctxt)
{
    if (token != kZVOperatorEqual && token != kZVOperatorNotEqual)
        return false;
    typedef bool (*Compare)(ZVPlainComparison &, int32_t, ZVExpression *, ZVExpression *, ZVExecContext &, bool &);
    static const struct
    {
        uint8_t kind;
        Compare literal_right, literal_left;
    } kTexts[] = {
        {1, CompareWithText<1, false>, CompareWithText<1, true>},
        {4, CompareWithText<4, false>, CompareWithText<4, true>},
        {5, CompareWithText<5, false>, CompareWithText<5, true>},
    };
    double unused;
    ZVStringRef text;
    bool literal_left = false;
    uint8_t kind = 0;
    if ((text = NonNumberText(ctxt, right)) != nullptr)
        kind = NumberOperandKind(ctxt, left, unused);
    else if ((text = NonNumberText(ctxt, left)) != nullptr)
    {
        kind = NumberOperandKind(ctxt, right, unused);
        literal_left = true;
    }
    for (const auto &row : kTexts)
        if (row.kind == kind)
        {
            node.text_constant = text;
            node.native_constant = ZVStringGetNativeCharPointer(text);
            node.native_count = ZVStringGetLength(text);
            node.compare = literal_left ? row.literal_left : row.literal_right;
            return true;
        }
    return false;
}

// The kinds of a comparison's operands, worked out on its first evaluation, and the code that
// compares them: locals, literals, fixed variables and parameters each pair by code of its own,
// the others by the kinds held in the node.
static bool SetUpPlainComparison(ZVPlainComparison &node, int32_t token, ZVExpression *left, ZVExpression *right,
                                 ZVExecContext &ctxt, bool &r_true)
{
    bool comparison = token == kZVOperatorEqual || token == kZVOperatorNotEqual || token == kZVOperatorLessThan ||
                      token == kZVOperatorLessOrEqual || token == kZVOperatorGreaterThan ||
                      token == kZVOperatorGreaterOrEqual;
    node.left_number = comparison ? NumberOperandKind(ctxt, left, node.left_constant) : 0;
    node.right_number = node.left_number != 0 ? NumberOperandKind(ctxt, right, node.right_constant) : 0;
    static const struct
    {
        int32_t token;
        uint8_t orders;
    } kOrders[] = {{kZVOperatorEqual, 2},    {kZVOperatorNotEqual, 5},     {kZVOperatorLessThan, 1},
                   {kZVOperatorLessOrEqual, 3}, {kZVOperatorGreaterThan, 4}, {kZVOperatorGreaterOrEqual, 6}};
    for (const auto &row : kOrders)
        if (row.token == token)
            node.true_orders = row.orders;
    typedef bool (*Compare)(ZVPlainComparison &, int32_t, ZVExpression *, ZVExpression *, ZVExecContext &, bool &);
    static const struct
    {
        uint8_t left, right;
        Compare compare;
    } kPairs[] = {
        {1, 1, CompareKinds<1, 1>}, {1, 2, CompareKinds<1, 2>}, {1, 4, CompareKinds<1, 4>}, {1, 5, CompareKinds<1, 5>},
        {2, 1, CompareKinds<2, 1>}, {2, 4, CompareKinds<2, 4>}, {2, 5, CompareKinds<2, 5>}, {4, 1, CompareKinds<4, 1>},
        {4, 2, CompareKinds<4, 2>}, {4, 4, CompareKinds<4, 4>}, {4, 5, CompareKinds<4, 5>}, {5, 1, CompareKinds<5, 1>},
        {5, 2, CompareKinds<5, 2>}, {5, 4, CompareKinds<5, 4>}, {5, 5, CompareKinds<5, 5>},
    };
    if (node.left_number == 0 || node.right_number == 0)
    {
        if (!SetUpTextComparison(node, token, left, right, ctxt))
            node.compare = NotPlainComparison;
    }
    else
    {
        node.compare = CompareKinds<0, 0>;
        for (const auto &row : kPairs)
            if (row.left == node.left_number && row.right == node.right_number)
                node.compare = row.compare;
    }
    return node.compare(node, token, left, right, ctxt, r_true);
}

// Two plain numbers (a variable holding one, a number literal, a literal text that is a number,
// the arithmetic of those) compare as the routine compares them, without boxing either. A left
// operand read so is read again on the general path when the right one is not plain: reading it
// changed nothing. Chunks stay on the general path, where an empty one is no number, and so does
// everything when octals convert, which a literal's text would be read as.
static inline __attribute__((always_inline)) bool ComparePlainNumbers(ZVPlainComparison &node, int32_t token,
                                                                       ZVExpression *left, ZVExpression *right,
                                                                       ZVExecContext &ctxt, bool &r_true)
{
    if (ctxt.convert_octals == 1)
        return false;
    return node.compare(node, token, left, right, ctxt, r_true);
}

bool ZVBinaryOperator::evalcondition(ZVExecContext &ctxt, bool &r_true)
{
    return ComparePlainNumbers(plain, token, left, right, ctxt, r_true);
}

void ZVBinaryOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    bool compared;
    if (ComparePlainNumbers(plain, token, left, right, ctxt, compared))
    {
        SetBool(r_value, compared);
        return;
    }
    uint32_t index = FindBinary(token);
    const BinaryInfo &info = kBinary[index];
    const ZVModuleMethod *&row = gBinaryRows[index];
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
        bool result = false;
        if (ZVModuleRoutineResolve(ctxt, info.method, row) &&
            ZVModuleRoutineCall<CompareRoutine>(ctxt, *row, a, b, result))
            SetBool(r_value, result);
        ZVValueRelease(a);
        ZVValueRelease(b);
        return;
    }
    case kZVOperatorConcatSpace:
        JoinText(ctxt, this, r_value);
        return;
    case kZVOperatorContains:
    {
        ZVStringRef a, b;
        if (!ZVExecContextEvalExpr(ctxt, left, info.left_code, a))
            return;
        if (!ZVExecContextEvalExpr(ctxt, right, info.right_code, b))
        {
            ZVValueRelease(a);
            return;
        }
        if (ZVModuleRoutineResolve(ctxt, info.method, row))
        {
            if (token == kZVOperatorContains)
            {
                bool result = false;
                if (ZVModuleRoutineCall<TextTestRoutine>(ctxt, *row, a, b, result))
                    SetBool(r_value, result);
            }
            else
            {
                ZVStringRef joined = nullptr;
                if (ZVModuleRoutineCall<TextJoinRoutine>(ctxt, *row, a, b, joined) && joined != nullptr)
                    ZVExecValueSetValue(r_value, joined);
                else
                    ZVValueRelease(joined);
            }
        }
        ZVValueRelease(a);
        ZVValueRelease(b);
        return;
    }
    case kZVOperatorPower:
    {
        double a, b, x = 0;
        uint8_t saved = ctxt.numeric_hint;
        ctxt.numeric_hint = 1;
        bool ok = ZVExecContextEvalExprKind11(ctxt, left, info.left_code, a) &&
                  ZVExecContextEvalExprKind11(ctxt, right, info.right_code, b);
        ctxt.numeric_hint = saved;
        if (ok && ZVModuleRoutineResolve(ctxt, info.method, row) &&
            ZVModuleRoutineCall<NumberRoutine>(ctxt, *row, a, b, x))
            SetDouble(r_value, x);
        return;
    }
    case kZVOperatorBitNot:
    {
        uint32_t a, x = 0;
        uint8_t saved = ctxt.numeric_hint;
        ctxt.numeric_hint = 1;
        bool ok = ZVExecContextEvalExprKind8(ctxt, right, info.right_code, a);
        ctxt.numeric_hint = saved;
        if (ok && ZVModuleRoutineResolve(ctxt, info.method, row) &&
            ZVModuleRoutineCall<BitwiseNotRoutine>(ctxt, *row, a, x))
            SetUInt(r_value, x);
        return;
    }
    default:
    {
        uint32_t a, b, x = 0;
        uint8_t saved = ctxt.numeric_hint;
        ctxt.numeric_hint = 1;
        bool ok = ZVExecContextEvalExprKind8(ctxt, left, info.left_code, a) &&
                  ZVExecContextEvalExprKind8(ctxt, right, info.right_code, b);
        ctxt.numeric_hint = saved;
        if (ok && ZVModuleRoutineResolve(ctxt, info.method, row) &&
            ZVModuleRoutineCall<BitwiseRoutine>(ctxt, *row, a, b, x))
            SetUInt(r_value, x);
        return;
    }
    }
}

// ---- The script core's operators, evaluated through their routines ----------------------------------

namespace
{

typedef void (*BooleanRoutine)(ZVExecContext &, bool, bool &);
typedef void (*BooleanPairRoutine)(ZVExecContext &, bool, bool, bool &);
typedef void (*BytesJoinRoutine)(ZVExecContext &, ZVDataRef, ZVDataRef, ZVDataRef &);

const ZVExecMethodInfo kNotMethod = {"Logic.Not", 2};
const ZVExecMethodInfo kAndMethod = {"Logic.And", 3};
const ZVExecMethodInfo kOrMethod = {"Logic.Or", 3};
const ZVExecMethodInfo kConcatenateBytesMethod = {"Strings.ConcatenateBytes", 3};
const ZVExecMethodInfo kBeginsWithMethod = {"Strings.BeginsWith", 3};
const ZVExecMethodInfo kEndsWithMethod = {"Strings.EndsWith", 3};

const ZVModuleMethod *gNotRow, *gAndRow, *gOrRow, *gConcatenateBytesRow, *gBeginsWithRow,
    *gEndsWithRow;

// "and" and "or": the right operand is evaluated only when the left one leaves the result open
// (false for "and", true for "or" decide it alone).
void EvalShortCircuit(ZVExecContext &ctxt, ZVExpression *left, ZVExpression *right, bool is_and,
                      ZVExecValue &r_value)
{
    bool a, b;
    if (!ZVExecContextEvalExprKind10(ctxt, left, is_and ? 14 : 370, a))
        return;
    if (a != is_and)
    {
        SetBool(r_value, a);
        return;
    }
    if (!ZVExecContextEvalExprKind10(ctxt, right, is_and ? 15 : 371, b))
        return;
    const ZVModuleMethod *&row = is_and ? gAndRow : gOrRow;
    bool result = false;
    if (ZVModuleRoutineResolve(ctxt, is_and ? kAndMethod : kOrMethod, row) &&
        ZVModuleRoutineCall<BooleanPairRoutine>(ctxt, *row, a, b, result))
        SetBool(r_value, result);
}

} // namespace

void ZVModuleNotOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    bool a, result = false;
    if (ZVExecContextEvalExprKind10(ctxt, right, 339, a) && ZVModuleRoutineResolve(ctxt, kNotMethod, gNotRow) &&
        ZVModuleRoutineCall<BooleanRoutine>(ctxt, *gNotRow, a, result))
        SetBool(r_value, result);
}

void ZVModuleAndOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    EvalShortCircuit(ctxt, left, right, true, r_value);
}

void ZVModuleNotOperator::compile(ZVSyntaxTrace &trace) { ZVExpressionCompileUnary(trace, *this, kNotMethod); }
void ZVModuleAndOperator::compile(ZVSyntaxTrace &trace) { ZVExpressionCompileBinary(trace, *this, kAndMethod); }
void ZVModuleOrOperator::compile(ZVSyntaxTrace &trace) { ZVExpressionCompileBinary(trace, *this, kOrMethod); }

void ZVModuleOrOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    EvalShortCircuit(ctxt, left, right, false, r_value);
}

// ---- Joining text ----------------------------------------------------------------------------

// A chain of "&" and "&&" down the left side ("line" && i & return) joins in one pass into one
// buffer rather than making a string per operator. The operands are evaluated left to right and
// each is made text where its own node would make it: an operand of "&&" at once, one of "&"
// after the right operand of its node has been evaluated. A failure leaves the codes the nodes
// one by one would leave: the operand's own, then the left-operand code of each node above it.
// Data joined with data by "&" stays bytes, as it does node by node.
namespace
{

constexpr uint32_t kJoinDepth = 32; // a deeper chain joins its lower part as one operand

int32_t JoinLeftCode(const ZVExpression *node) { return node->text_join == 1 ? 118 : 116; }
int32_t JoinRightCode(const ZVExpression *node) { return node->text_join == 1 ? 119 : 117; }

// An operand as its node keeps it before making it text: a string, a number not yet formatted,
// or any other value.
struct JoinPiece
{
    ZVExecValueTag tag; // string, double or value
    ZVExecValue value;
};

void JoinPieceFree(JoinPiece &piece) { ZVExecValueFree(piece.value); }

bool JoinPieceIsData(const JoinPiece &piece)
{
    return piece.tag == kZVExecValueTagValueRef && ZVValueGetTypeCode(piece.value.valueref_value) == kZVValueTypeCodeData;
}

// Evaluates an operand; as_text converts it to text as "&&" does (formatting a number is left to
// the append, which follows at once).
bool JoinEvaluate(ZVExecContext &ctxt, ZVExpression *operand, int32_t code, bool as_text, JoinPiece &r_piece)
{
    ZVExecValue value;
    if (!ZVExecContextEvalExprAsIs(ctxt, operand, code, value))
        return false;
    if (value.type == kZVExecValueTagStringRef || value.type == kZVExecValueTagDouble)
    {
        r_piece.tag = value.type;
        r_piece.value = value;
        return true;
    }
    ZVExecValueTag tag = as_text ? kZVExecValueTagStringRef : kZVExecValueTagValueRef;
    ZVExecValue converted;
    if (!ZVExecValueConvert(ctxt, value.type, &value, tag, &converted) || ZVExecContextHasError(ctxt))
    {
        ZVExecContextLegacyThrow(ctxt, code);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    r_piece.tag = tag;
    r_piece.value = ZVExecValue{};
    ZVExecValueMovePayload(&r_piece.value, tag, &converted);
    r_piece.value.type = tag;
    return true;
}

// Appends the piece's text; false (with the code for a value that has no text) when it fails.
bool JoinAppend(ZVExecContext &ctxt, ZVStringRef text, JoinPiece &piece, int32_t code)
{
    switch (piece.tag)
    {
    case kZVExecValueTagStringRef:
        if (ZVStringAppend(text, piece.value.stringref_value))
            return true;
        break;
    case kZVExecValueTagDouble: {
        char digits[kZVNumberTextRoom];
        uint32_t length = ZVRealFormatInto(digits, piece.value.double_value, ctxt.number_format_width,
                                           ctxt.number_format_maximum, ctxt.number_format_minimum);
        if (length != 0)
        {
            if (ZVStringAppendNativeChars(text, reinterpret_cast<const char_t *>(digits), length))
                return true;
            break;
        }
        ZVStringRef formatted;
        if (!ZVExecContextFormatReal(ctxt, piece.value.double_value, formatted))
            break;
        bool appended = ZVStringAppend(text, formatted);
        ZVValueRelease(formatted);
        if (appended)
            return true;
        break;
    }
    default: {
        ZVStringRef converted;
        if (!ZVExecContextConvertToString(ctxt, piece.value.valueref_value, converted))
        {
            ZVExecContextLegacyThrow(ctxt, code);
            return false;
        }
        bool appended = ZVStringAppend(text, converted);
        ZVValueRelease(converted);
        if (appended)
            return true;
        break;
    }
    }
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
    return false;
}

// Data with data: the bytes routine, as the two-operand node calls it.
bool JoinBytes(ZVExecContext &ctxt, JoinPiece &x_left, JoinPiece &right)
{
    ZVDataRef joined = nullptr;
    if (!ZVModuleRoutineResolve(ctxt, kConcatenateBytesMethod, gConcatenateBytesRow) ||
        !ZVModuleRoutineCall<BytesJoinRoutine>(ctxt, *gConcatenateBytesRow, x_left.value.dataref_value,
                                               right.value.dataref_value, joined) ||
        joined == nullptr)
    {
        ZVValueRelease(joined);
        return false;
    }
    JoinPieceFree(x_left);
    x_left.tag = kZVExecValueTagValueRef;
    ZVExecValueSetValue(x_left.value, joined);
    return true;
}

} // namespace

static bool JoinPlainText(ZVExecContext &ctxt, ZVExpression *root, ZVExecValue &r_value);

static void JoinText(ZVExecContext &ctxt, ZVExpression *root, ZVExecValue &r_value)
{
    if (JoinPlainText(ctxt, root, r_value))
        return;
    ZVExpression *nodes[kJoinDepth];
    uint32_t depth = 0;
    for (ZVExpression *node = root; depth < kJoinDepth; node = node->left)
    {
        nodes[depth++] = node;
        if (node->left == nullptr || node->left->text_join == 0)
            break;
    }
    // The codes above the node at index k when one of its operands fails.
    auto fail_above = [&](uint32_t k) {
        while (k-- > 0)
            ZVExecContextLegacyThrow(ctxt, JoinLeftCode(nodes[k]));
    };

    // The result so far: bytes (while every operand was data joined by "&") or text.
    JoinPiece bytes = {};
    ZVStringRef text = nullptr;
    bool ok = true;
    uint32_t k = depth - 1;
    {
        ZVExpression *node = nodes[k];
        bool spaced = node->text_join == 2;
        JoinPiece a = {}, b = {};
        if (!JoinEvaluate(ctxt, node->left, JoinLeftCode(node), spaced, a))
            ok = false;
        else if (!JoinEvaluate(ctxt, node->right, JoinRightCode(node), spaced, b))
        {
            JoinPieceFree(a);
            ok = false;
        }
        else if (!spaced && JoinPieceIsData(a) && JoinPieceIsData(b))
        {
            bytes = a;
            ok = JoinBytes(ctxt, bytes, b);
            JoinPieceFree(b);
            if (!ok)
                JoinPieceFree(bytes);
        }
        else
        {
            ok = ZVStringCreateMutable(0, text);
            if (!ok)
                ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
            ok = ok && JoinAppend(ctxt, text, a, JoinLeftCode(node));
            ok = ok && (!spaced || ZVStringAppendNativeChar(text, ' ')) &&
                 JoinAppend(ctxt, text, b, JoinRightCode(node));
            JoinPieceFree(a);
            JoinPieceFree(b);
        }
        if (!ok)
        {
            ZVValueRelease(text);
            fail_above(k);
            return;
        }
    }
    while (k-- > 0)
    {
        ZVExpression *node = nodes[k];
        bool spaced = node->text_join == 2;
        if (text == nullptr && spaced)
        {
            // "&&" makes its left operand text before it evaluates its right one.
            if (!ZVStringCreateMutable(0, text) || !JoinAppend(ctxt, text, bytes, JoinLeftCode(node)))
                ok = false;
            JoinPieceFree(bytes);
        }
        JoinPiece b = {};
        ok = ok && JoinEvaluate(ctxt, node->right, JoinRightCode(node), spaced, b);
        if (ok && text == nullptr)
        {
            if (JoinPieceIsData(b))
                ok = JoinBytes(ctxt, bytes, b);
            else
            {
                ok = ZVStringCreateMutable(0, text) && JoinAppend(ctxt, text, bytes, JoinLeftCode(node));
                JoinPieceFree(bytes);
                ok = ok && JoinAppend(ctxt, text, b, JoinRightCode(node));
            }
        }
        else if (ok)
            ok = (!spaced || ZVStringAppendNativeChar(text, ' ')) && JoinAppend(ctxt, text, b, JoinRightCode(node));
        JoinPieceFree(b);
        if (!ok)
        {
            if (!ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
            JoinPieceFree(bytes);
            ZVValueRelease(text);
            fail_above(k);
            return;
        }
    }
    if (text == nullptr)
    {
        ZVExecValueSetValue(r_value, bytes.value.valueref_value);
        return;
    }
    ZVStringRef joined;
    if (!ZVStringCopyAndRelease(text, joined))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        fail_above(0);
        return;
    }
    ZVExecValueSetValue(r_value, joined);
}

namespace
{

// A literal, or a plain variable other than the target (if any): evaluating it reads nothing
// else and changes nothing.
bool IsPlainOperand(ZVExpression *operand, ZVVariableReference *target)
{
    if (operand->plain_operand == 1 || operand->plain_operand >= 3)
        return true;
    auto *reference = operand->plain_operand == 2 ? static_cast<ZVVariableReference *>(operand) : nullptr;
    return reference != nullptr && reference->key_count == 0 && reference->flags == 0 &&
           (target == nullptr || !ZVVariableReferenceIsSameVariable(reference, target));
}

// The chain's nodes, root first; zero when it is deeper than one join takes.
uint32_t JoinNodes(ZVExpression *root, ZVExpression **r_nodes)
{
    uint32_t depth = 0;
    for (ZVExpression *node = root; node != nullptr && node->text_join != 0; node = node->left)
    {
        if (depth == kJoinDepth)
            return 0;
        r_nodes[depth++] = node;
    }
    return depth;
}

// The texts of a chain's plain operands gathered in one buffer before a single append: native text
// only, within the buffer's room. Anything else leaves the chain to the piece-by-piece path.
struct PlainTexts
{
    char_t chars[1024];
    uint32_t length = 0;

    bool Add(const char_t *text, uint32_t count)
    {
        if (count > sizeof chars - length)
            return false;
        memcpy(chars + length, text, count);
        length += count;
        return true;
    }
    bool AddString(ZVStringRef string)
    {
        uint32_t count = ZVStringCopyNativeChars(string, chars + length, sizeof chars - length);
        length += count != UINT32_MAX ? count : 0;
        return count != UINT32_MAX;
    }
    bool AddNumber(ZVExecContext &ctxt, double x)
    {
        if (sizeof chars - length < kZVNumberTextRoom)
            return false;
        uint32_t count = ZVRealFormatInto(reinterpret_cast<char *>(chars + length), x, ctxt.number_format_width,
                                          ctxt.number_format_maximum, ctxt.number_format_minimum);
        length += count;
        return count != 0;
    }
    // A literal's short text, its whole padded room copied at once.
    bool AddShort(const char_t (&text)[16], uint32_t count)
    {
        if (sizeof chars - length < sizeof text)
            return false;
        memcpy(chars + length, text, sizeof text);
        length += count;
        return true;
    }
};

// The text of a string literal as the join reads it.
ZVStringRef LiteralText(const ZVStringLiteral *literal)
{
    ZVValueRef value = literal->value;
    ZVValueTypeCode kind = ZVValueGetTypeCode(value);
    if (kind == kZVValueTypeCodeName)
        return ZVNameGetString(reinterpret_cast<ZVNameRef>(value));
    return kind == kZVValueTypeCodeString ? reinterpret_cast<ZVStringRef>(value) : nullptr;
}

// The literal's short text copied into its node, or the mark that it has none.
[[gnu::noinline]] void ReadLiteralText(ZVStringLiteral *literal)
{
    ZVStringRef text = LiteralText(literal);
    uint32_t length = 0;
    const char_t *native = text != nullptr ? ZVStringPeekNativeChars(text, length) : nullptr;
    memset(literal->short_text, 0, sizeof literal->short_text);
    if (native == nullptr || length > sizeof literal->short_text)
    {
        literal->short_length = ZVStringLiteral::kZVLiteralTextNone;
        return;
    }
    memcpy(literal->short_text, native, length);
    literal->short_length = uint8_t(length);
}

// The text a plain operand gives, as its node's evaluation and the join would make it, added to
// the buffer; false when it is not one of the simple forms (or is the target itself). Inline in
// the join appended to a variable, where a chain of literals and locals is the usual one.
inline __attribute__((always_inline)) bool AddPlainTextInline(ZVExecContext &ctxt, ZVExpression *operand,
                                                               ZVVariable *target, PlainTexts &x_texts)
{
    switch (operand->plain_operand)
    {
    case 1: {
        auto *literal = static_cast<ZVStringLiteral *>(operand);
        if (literal->short_length == ZVStringLiteral::kZVLiteralTextUnread) [[unlikely]]
            ReadLiteralText(literal);
        if (literal->short_length != ZVStringLiteral::kZVLiteralTextNone) [[likely]]
            return x_texts.AddShort(literal->short_text, literal->short_length);
        ZVStringRef text = LiteralText(literal);
        return text != nullptr && x_texts.AddString(text);
    }
    case 2: {
        auto *reference = static_cast<ZVVariableReference *>(operand);
        ZVVariable *variable;
        if (!ZVVariableReferenceLocalOf(reference, variable))
            variable = ZVVariableReferenceResolve(reference, ctxt);
        if (variable == nullptr || variable == target)
            return false;
        if (variable->value.type == kZVExecValueTagStringRef)
            return x_texts.AddString(variable->value.stringref_value);
        return variable->value.type == kZVExecValueTagDouble && x_texts.AddNumber(ctxt, variable->value.double_value);
    }
    case 3: {
        auto *literal = static_cast<ZVNumberLiteral *>(operand);
        return ctxt.numeric_hint == 1 ? x_texts.AddNumber(ctxt, literal->number) : x_texts.AddString(literal->text);
    }
    case 4: {
        auto *constant = static_cast<ZVConstantLiteral *>(operand);
        return constant->number != kZVScriptConstantNoNumber ? x_texts.AddNumber(ctxt, constant->number)
                                                             : x_texts.AddString(constant->text);
    }
    default:
        return false;
    }
}

bool AddPlainText(ZVExecContext &ctxt, ZVExpression *operand, ZVVariable *target, PlainTexts &x_texts)
{
    return AddPlainTextInline(ctxt, operand, target, x_texts);
}

} // namespace

// The texts of a chain whose operands all read nothing else, gathered as the piece-by-piece join
// would join them; false, with nothing evaluated that shows, for any other chain.
static bool GatherPlainChain(ZVExecContext &ctxt, ZVExpression *root, PlainTexts &x_texts)
{
    ZVExpression *nodes[kJoinDepth];
    uint32_t depth = JoinNodes(root, nodes);
    // Every operand is looked at before any text is gathered: a chain with one that is not plain
    // (the usual chain) costs no copying.
    for (uint32_t i = 0; i <= depth && depth != 0; i++)
    {
        ZVExpression *node = nodes[i == 0 ? depth - 1 : depth - i];
        ZVExpression *operand = i == 0 ? node->left : node->right;
        if (operand == nullptr || !IsPlainOperand(operand, nullptr))
            return false;
    }
    for (uint32_t i = 0; i <= depth && depth != 0; i++)
    {
        ZVExpression *node = nodes[i == 0 ? depth - 1 : depth - i];
        if ((i != 0 && node->text_join == 2 && !x_texts.Add(reinterpret_cast<const char_t *>(" "), 1)) ||
            !AddPlainText(ctxt, i == 0 ? node->left : node->right, nullptr, x_texts))
            return false;
    }
    return depth != 0;
}

// A chain of plain operands makes its text once from the gathered texts.
static bool JoinPlainText(ZVExecContext &ctxt, ZVExpression *root, ZVExecValue &r_value)
{
    PlainTexts texts;
    ZVStringRef joined;
    if (!GatherPlainChain(ctxt, root, texts) || !ZVStringCreateWithNativeChars(texts.chars, texts.length, joined))
        return false;
    ZVExecValueSetValue(r_value, joined);
    return true;
}

bool ZVModuleConcatOperator::evalnativetext(ZVExecContext &ctxt, char_t *r_chars, uint32_t room, uint32_t &r_length)
{
    PlainTexts texts;
    if (!GatherPlainChain(ctxt, this, texts) || texts.length > room)
        return false;
    memcpy(r_chars, texts.chars, texts.length);
    r_length = texts.length;
    return true;
}

bool ZVJoinCanAppendToVariable(ZVExpression *root, ZVVariableReference *target)
{
    if (root == nullptr || target == nullptr || target->key_count != 0 || target->flags != 0)
        return false;
    // A lone text: appended as it stands.
    if (root->text_join == 0)
        return root->plain_operand == 1 || (root->plain_operand == 2 && IsPlainOperand(root, target));
    ZVExpression *nodes[kJoinDepth];
    uint32_t depth = JoinNodes(root, nodes);
    if (depth == 0 || nodes[depth - 1]->left == nullptr)
        return false;
    for (uint32_t k = 0; k < depth; k++)
        if (nodes[k]->right == nullptr)
            return false;
    return true;
}

namespace
{

// An operand whose text did not go into the gathered buffer: held until the target is found,
// after the buffer's texts before it (and a space, for "&&" when the buffer had no room).
struct HeldPiece
{
    uint32_t at;
    bool spaced;
    int32_t code;
    JoinPiece piece;
};

// A value that is neither text, number nor data becomes text where the join would append it.
bool JoinSettle(ZVExecContext &ctxt, HeldPiece &x_held)
{
    if (x_held.piece.tag != kZVExecValueTagValueRef || JoinPieceIsData(x_held.piece))
        return true;
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, x_held.piece.value.valueref_value, text))
    {
        ZVExecContextLegacyThrow(ctxt, x_held.code);
        return false;
    }
    JoinPieceFree(x_held.piece);
    x_held.piece.tag = kZVExecValueTagStringRef;
    ZVExecValueSetValue(x_held.piece.value, text);
    return true;
}

// A held text or number with nothing gathered after it goes into the buffer, if it fits.
bool JoinGather(ZVExecContext &ctxt, HeldPiece &x_held, PlainTexts &x_texts)
{
    if (x_held.spaced || x_held.at != x_texts.length)
        return false;
    bool gathered = false;
    if (x_held.piece.tag == kZVExecValueTagStringRef)
        gathered = x_texts.AddString(x_held.piece.value.stringref_value);
    else if (x_held.piece.tag == kZVExecValueTagDouble)
        gathered = x_texts.AddNumber(ctxt, x_held.piece.value.double_value);
    if (gathered)
        JoinPieceFree(x_held.piece);
    return gathered;
}

// The gathered texts and the held pieces, in the join's order, after the text's own.
bool JoinAppendAll(ZVExecContext &ctxt, ZVStringRef text, const PlainTexts &texts, HeldPiece *held, uint32_t count)
{
    uint32_t flushed = 0;
    for (uint32_t j = 0; j < count; j++)
    {
        if (!ZVStringAppendNativeChars(text, texts.chars + flushed, held[j].at - flushed) ||
            (held[j].spaced && !ZVStringAppendNativeChar(text, ' ')))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
            return false;
        }
        flushed = held[j].at;
        if (!JoinAppend(ctxt, text, held[j].piece, held[j].code))
            return false;
    }
    if (ZVStringAppendNativeChars(text, texts.chars + flushed, texts.length - flushed))
        return true;
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
    return false;
}

} // namespace

// Any other chain, apart so that the plain chain's path stays small.
[[gnu::noinline]] static ZVJoinAppendResult AppendEvaluatedJoin(ZVExecContext &ctxt, ZVExpression **nodes,
                                                                 uint32_t depth, ZVVariableReference *target,
                                                                 ZVExecValue &r_joined)
{
    // Every operand is evaluated, left to right as the join evaluates them, before the target is
    // found: an operand may read the target or change it. Plain operands, short native texts
    // and numbers are gathered in one buffer; anything else is held.
    PlainTexts texts;
    HeldPiece held[kJoinDepth + 1];
    uint32_t count = 0;
    uint32_t failed = depth + 1;
    // The node whose operand failed, for the codes above it.
    auto fail_at = [&](uint32_t i) { failed = depth - (i == 0 ? 1 : i); };

    // The usual chain: each operand's text or number gathered as it comes. The first that gives
    // anything else, and every one after it, is taken by the loop below.
    uint32_t start = 0;
    JoinPiece first = {};
    bool have_first = false;
    for (; start <= depth; start++)
    {
        ZVExpression *node = nodes[start == 0 ? depth - 1 : depth - start];
        ZVExpression *operand = start == 0 ? node->left : node->right;
        if (start != 0 && node->text_join == 2 && !texts.Add(reinterpret_cast<const char_t *>(" "), 1))
            break;
        if (operand->plain_operand != 0 && AddPlainText(ctxt, operand, nullptr, texts))
            continue;
        // Arithmetic of plain numbers gives its number as its evaluation would, without a value.
        double number;
        if (operand->number_only && operand->evalnumber(ctxt, number))
        {
            first.tag = first.value.type = kZVExecValueTagDouble;
            first.value.double_value = number;
        }
        else if (!JoinEvaluate(ctxt, operand, start == 0 ? JoinLeftCode(node) : JoinRightCode(node),
                               node->text_join == 2, first))
        {
            fail_at(start);
            break;
        }
        if (first.tag == kZVExecValueTagDouble && texts.AddNumber(ctxt, first.value.double_value))
            continue;
        if (first.tag == kZVExecValueTagStringRef && texts.AddString(first.value.stringref_value))
        {
            JoinPieceFree(first);
            continue;
        }
        have_first = true;
        break;
    }

    bool first_held = false;  // the first operand held, not yet made text
    bool bytes = start == 0; // every operand so far data joined by "&": the join is data
    for (uint32_t i = start; i <= depth && failed > depth; i++)
    {
        ZVExpression *node = nodes[i == 0 ? depth - 1 : depth - i];
        ZVExpression *operand = i == 0 ? node->left : node->right;
        bool evaluated = i == start && have_first;
        bool room = i == 0 || node->text_join != 2 || evaluated ||
                    texts.Add(reinterpret_cast<const char_t *>(" "), 1);
        HeldPiece *piece = nullptr;
        if (!evaluated && room && operand->plain_operand != 0 && AddPlainText(ctxt, operand, nullptr, texts))
            bytes = false;
        else
        {
            piece = &held[count];
            *piece = {texts.length, !room, i == 0 ? JoinLeftCode(node) : JoinRightCode(node),
                      evaluated ? first : JoinPiece{}};
            if (!evaluated && !JoinEvaluate(ctxt, operand, piece->code, node->text_join == 2, piece->piece))
            {
                fail_at(i);
                break;
            }
            count++;
            bytes = bytes && JoinPieceIsData(piece->piece);
        }
        // The first operand becomes text once the second is evaluated, as the join appends them;
        // every other one at once.
        if (i == 1 && first_held && !JoinSettle(ctxt, held[0]))
            fail_at(1);
        else if (piece != nullptr && i != 0 && !JoinSettle(ctxt, *piece))
            fail_at(i);
        else if (piece != nullptr && (i != 0 || piece->piece.tag != kZVExecValueTagValueRef) &&
                 JoinGather(ctxt, *piece, texts))
            count--;
        else if (piece != nullptr && i == 0)
            first_held = true;
    }
    auto finish = [&](uint32_t above) {
        for (uint32_t j = 0; j < count; j++)
            JoinPieceFree(held[j].piece);
        if (!ZVExecContextHasError(ctxt))
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        for (uint32_t k = above; k-- > 0;)
            ZVExecContextLegacyThrow(ctxt, JoinLeftCode(nodes[k]));
        return kZVJoinAppendDone;
    };
    if (failed <= depth)
        return finish(failed);

    if (bytes)
    {
        // Data joined with data stays bytes: the general store takes it.
        for (uint32_t j = 1; j < count; j++)
        {
            bool joined = JoinBytes(ctxt, held[0].piece, held[j].piece);
            JoinPieceFree(held[j].piece);
            held[j].piece = JoinPiece{};
            if (!joined)
                return finish(depth - j);
        }
        ZVExecValueSetValue(r_joined, held[0].piece.value.valueref_value);
        return kZVJoinAppendJoined;
    }
    // A variable holding text takes the texts in place; anything else (unset, a number, an
    // array, data) is given the joined text to store as the general put would.
    ZVVariable *variable = ZVVariableReferenceResolve(target, ctxt);
    bool in_place =
        variable != nullptr && variable->value.type == kZVExecValueTagStringRef && !ZVVariableIsUnset(variable);
    ZVStringRef text = nullptr;
    if (in_place)
        text = ZVVariableMutableText(variable, ctxt);
    else if (!ZVStringCreateMutable(0, text))
        text = nullptr;
    if (text == nullptr)
        return finish(depth);
    uint32_t before = ZVStringGetLength(text);
    bool ok = JoinAppendAll(ctxt, text, texts, held, count);
    if (!ok)
    {
        // Out of memory part-way: the text goes back to what it was.
        if (in_place)
            ZVStringReplaceRangeWithNativeChars(text, before, ZVStringGetLength(text) - before, nullptr, 0);
        else
            ZVValueRelease(text);
        return finish(depth);
    }
    for (uint32_t j = 0; j < count; j++)
        JoinPieceFree(held[j].piece);
    if (in_place)
    {
        ZVVariableNotifyChanged(variable, ctxt);
        return kZVJoinAppendDone;
    }
    ZVStringRef joined;
    if (!ZVStringCopyAndRelease(text, joined))
    {
        count = 0;
        return finish(depth);
    }
    ZVExecValueSetValue(r_joined, joined);
    return kZVJoinAppendJoined;
}

ZVJoinAppendResult ZVJoinAppendToVariable(ZVExecContext &ctxt, ZVExpression *root, ZVVariableReference *target,
                                          ZVExecValue &r_joined)
{
    ZVExpression *nodes[kJoinDepth];
    uint32_t depth = root->text_join != 0 ? JoinNodes(root, nodes) : 0;
    if (depth == 0)
    {
        // The operand's text as it stands; the target's own goes the general way.
        ZVVariable *variable = root->text_join == 0 ? ZVVariableReferenceResolve(target, ctxt) : nullptr;
        if (variable == nullptr || variable->value.type != kZVExecValueTagStringRef)
            return kZVJoinAppendNotTaken;
        ZVStringRef piece = !ZVVariableIsUnset(variable) ? ZVExpressionTextInPlace(ctxt, root) : nullptr;
        ZVStringRef text = piece != nullptr && piece != variable->value.stringref_value
                               ? ZVVariableMutableText(variable, ctxt)
                               : nullptr;
        if (text == nullptr)
            return kZVJoinAppendNotTaken;
        if (!ZVStringAppend(text, piece))
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        else
            ZVVariableNotifyChanged(variable, ctxt);
        return kZVJoinAppendDone;
    }

    // A chain of plain operands (the usual one building a text) reads nothing that changes: its
    // texts are gathered and appended at once. Gathering stops at the first other operand,
    // having evaluated nothing that shows.
    {
        PlainTexts texts;
        bool gathered = true;
        for (uint32_t i = 0; i <= depth && gathered; i++)
        {
            ZVExpression *node = nodes[i == 0 ? depth - 1 : depth - i];
            gathered = (i == 0 || node->text_join != 2 || texts.Add(reinterpret_cast<const char_t *>(" "), 1)) &&
                       AddPlainTextInline(ctxt, i == 0 ? node->left : node->right, nullptr, texts);
        }
        ZVVariable *variable = nullptr;
        if (gathered && !ZVVariableReferenceLocalOf(target, variable))
            variable = ZVVariableReferenceResolve(target, ctxt);
        ZVStringRef text = nullptr;
        // A text made mutable by the last append is appended to as it stands.
        if (variable != nullptr && variable->value.type == kZVExecValueTagStringRef && !ZVVariableIsUnset(variable))
            text = ZVStringIsMutable(variable->value.stringref_value) ? variable->value.stringref_value
                                                                      : ZVVariableMutableText(variable, ctxt);
        if (text != nullptr && ZVStringAppendNativeChars(text, texts.chars, texts.length))
        {
            ZVVariableNotifyChanged(variable, ctxt);
            return kZVJoinAppendDone;
        }
    }
    return AppendEvaluatedJoin(ctxt, nodes, depth, target, r_joined);
}

// Two binary data values join as bytes; anything else joins as text.
void ZVModuleConcatOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value) { JoinText(ctxt, this, r_value); }

void ZVModuleConcatOperator::compile(ZVSyntaxTrace &trace)
{
    static const ZVExecMethodInfo kConcatenateMethod = {"Strings.Concatenate", 3};
    ZVExpressionCompileBinary(trace, *this, kConcatenateMethod);
}

void ZVModuleBeginsWithOperator::compile(ZVSyntaxTrace &trace)
{
    ZVExpressionCompileBinary(trace, *this, ends ? kEndsWithMethod : kBeginsWithMethod);
}

void ZVModuleBeginsWithOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    ZVStringRef a, b;
    if (!ZVExecContextEvalExpr(ctxt, left, 649, a))
        return;
    if (!ZVExecContextEvalExpr(ctxt, right, 648, b))
    {
        ZVValueRelease(a);
        return;
    }
    const ZVModuleMethod *&row = ends ? gEndsWithRow : gBeginsWithRow;
    bool result = false;
    if (ZVModuleRoutineResolve(ctxt, ends ? kEndsWithMethod : kBeginsWithMethod, row) &&
        ZVModuleRoutineCall<TextTestRoutine>(ctxt, *row, a, b, result))
        SetBool(r_value, result);
    ZVValueRelease(a);
    ZVValueRelease(b);
}

namespace
{

typedef void (*ValueTestRoutine)(ZVExecContext &, ZVValueRef, bool &);
typedef void (*KeyTestRoutine)(ZVExecContext &, ZVNameRef, ZVArrayRef, bool &);

// The unit of "is among the keys of".
constexpr int32_t kIsAmongKeys = 99;

struct TypeTest
{
    uint8_t type;
    ZVExecMethodInfo method;
};

const TypeTest kTypeTests[] = {
    {kZVIsTypeNumber, {"Math.IsANumber", 2}},
    {kZVIsTypeInteger, {"Math.IsAnInteger", 2}},
    {kZVIsTypeBoolean, {"Logic.IsABoolean", 2}},
    {kZVIsTypeArray, {"Arrays.IsAnArray", 2}},
    {kZVIsTypeDate, {"DateTime.IsADate", 2}},
};
constexpr uint32_t kTypeTestCount = sizeof(kTypeTests) / sizeof(kTypeTests[0]);

const ZVModuleMethod *gTypeTestRows[kTypeTestCount];
const ZVExecMethodInfo kIsAmongKeysMethod = {"Arrays.IsAmongTheKeysOf", 3};
const ZVModuleMethod *gIsAmongKeysRow;

} // namespace

// The forms that run a routine name it; the rest are the core's own and traced as such.
void ZVModuleIsOperator::compile(ZVSyntaxTrace &trace)
{
    bool plain = form == kZVIsFormIs || form == kZVIsFormIsNot;
    if (type != kZVIsTypeNone)
    {
        for (const TypeTest &test : kTypeTests)
            if (test.type == type && plain)
            {
                ZVExpressionCompileUnary(trace, *this, test.method);
                return;
            }
        ZVExpression::compile(trace);
    }
    else if (plain)
        ZVExpressionCompileBinary(trace, *this, kBinary[FindBinary(form == kZVIsFormIs ? kZVOperatorEqual : kZVOperatorNotEqual)].method);
    else if ((form == kZVIsFormAmong || form == kZVIsFormNotAmong) && unit == kIsAmongKeys)
        ZVExpressionCompileBinary(trace, *this, kIsAmongKeysMethod);
    else
        ZVExpression::compile(trace);
}

bool ZVModuleIsOperator::evalcondition(ZVExecContext &ctxt, bool &r_true)
{
    if (type != kZVIsTypeNone || (form != kZVIsFormIs && form != kZVIsFormIsNot))
        return false;
    return ComparePlainNumbers(plain, form == kZVIsFormIs ? kZVOperatorEqual : kZVOperatorNotEqual, left, right, ctxt,
                               r_true);
}

void ZVModuleIsOperator::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    bool negated = form == kZVIsFormIsNot || form == kZVIsFormNotAmong;
    if (type != kZVIsTypeNone)
    {
        uint32_t index = 0;
        while (index < kTypeTestCount && kTypeTests[index].type != type)
            index++;
        if (index == kTypeTestCount || (form != kZVIsFormIs && form != kZVIsFormIsNot))
        {
            ZVIsOperator::eval(ctxt, r_value);
            return;
        }
        // "is a": the tested value was moved to the right operand.
        ZVValueRef value;
        if (!ZVExecContextEvalExprKind1(ctxt, right, 268, value))
            return;
        bool result = false;
        if (ZVModuleRoutineResolve(ctxt, kTypeTests[index].method, gTypeTestRows[index]) &&
            ZVModuleRoutineCall<ValueTestRoutine>(ctxt, *gTypeTestRows[index], value, result))
            SetBool(r_value, result != negated);
        ZVValueRelease(value);
        return;
    }
    if (form == kZVIsFormIs || form == kZVIsFormIsNot)
    {
        // The plain "is" and "is not" are "=" and "<>".
        bool compared;
        if (evalcondition(ctxt, compared))
        {
            SetBool(r_value, compared);
            return;
        }
        uint32_t index = FindBinary(form == kZVIsFormIs ? kZVOperatorEqual : kZVOperatorNotEqual);
        ZVValueRef a, b;
        if (!ZVExecContextEvalExprKind1(ctxt, left, 198, a))
            return;
        if (!ZVExecContextEvalExprKind1(ctxt, right, 199, b))
        {
            ZVValueRelease(a);
            return;
        }
        bool result = false;
        if (ZVModuleRoutineResolve(ctxt, kBinary[index].method, gBinaryRows[index]) &&
            ZVModuleRoutineCall<CompareRoutine>(ctxt, *gBinaryRows[index], a, b, result))
            SetBool(r_value, result);
        ZVValueRelease(a);
        ZVValueRelease(b);
        return;
    }
    if ((form == kZVIsFormAmong || form == kZVIsFormNotAmong) && unit == kIsAmongKeys)
    {
        ZVNameRef key;
        ZVArrayRef array;
        if (!ZVExecContextEvalExprKind4(ctxt, left, 268, key))
            return;
        if (!ZVExecContextEvalExprKind6(ctxt, right, 269, array))
        {
            ZVValueRelease(key);
            return;
        }
        bool result = false;
        if (ZVModuleRoutineResolve(ctxt, kIsAmongKeysMethod, gIsAmongKeysRow) &&
            ZVModuleRoutineCall<KeyTestRoutine>(ctxt, *gIsAmongKeysRow, key, array, result))
            SetBool(r_value, result != negated);
        ZVValueRelease(key);
        ZVValueRelease(array);
        return;
    }
    ZVIsOperator::eval(ctxt, r_value);
}
