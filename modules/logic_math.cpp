// The Logic and Math modules. Numbers compare with a tolerance; rounding scales by a base just
// above 10 so that halves written in decimal round as scripts expect; math-library failures are
// found through errno and, for exp, ln, log and sqrt, a NaN or infinite result.

#include "modules/logic_math.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "script/conversions.h"
#include "script/expression.h"
#include "script/utilities.h"

namespace
{

// The double just above 10.
const double kRoundingBase = 10.000000000000002;

// A null pointer and a string, name, data or array without content are empty; values of other
// types, the null value among them, are not. The comparisons below use this to keep empty values
// away from the number test.
bool ValueIsEmpty(ZVValueRef value)
{
    if (value == nullptr)
        return true;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeString:
        return ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(value));
    case kZVValueTypeCodeName:
        return ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(value));
    case kZVValueTypeCodeData:
        return ZVDataIsEmpty(reinterpret_cast<ZVDataRef>(value));
    case kZVValueTypeCodeArray:
        return ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value));
    default:
        return false;
    }
}

// An empty array gives false, so that ZVValueIsEqualTo treats it as a blank value, like the empty
// string, and not as an array.
bool IsNonEmptyArray(ZVValueRef value)
{
    return value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeArray &&
           !ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value));
}

bool NumbersEqual(double a, double b) { return ZVNumberCompare(a, b) == 0; }

// The value as a number, without touching the context's status.
bool TryNumber(ZVExecContext &ctxt, ZVValueRef value, double &r_number)
{
    if (value == nullptr)
        return false;
    ZVValueTypeCode code = ZVValueGetTypeCode(value);
    // Arrays and data are turned away before conversion, so two data values holding digits are
    // never compared as numbers.
    if (code == kZVValueTypeCodeArray || code == kZVValueTypeCodeData)
        return false;
    // The conversion may change the status, and for the callers a value that is no number is an
    // answer rather than an error.
    ZVExecStatus saved = ctxt.status;
    bool converted = false;
    double number = 0;
    if (!ZVExecContextTryConvertToDouble(ctxt, value, converted, number))
        converted = false;
    ctxt.status = saved;
    // Written only on success: callers pass uninitialised doubles and have to test the return
    // value before reading them.
    if (converted)
        r_number = number;
    return converted;
}

// Compares two values as strings, under the context's case option. Only one output is filled:
// r_equal when equality_only is set, otherwise r_order, reduced to -1, 0 or 1. False means a value
// did not convert, and then neither is written.
bool CompareTexts(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, int32_t &r_order, bool equality_only,
                  bool &r_equal)
{
    // Both start as null because a failure on a means b is never tried, and sb is still handed to
    // the release below.
    ZVStringRef sa = nullptr, sb = nullptr;
    if (!ZVExecContextConvertToString(ctxt, a, sa) || !ZVExecContextConvertToString(ctxt, b, sb))
    {
        ZVValueRelease(sa);
        ZVValueRelease(sb);
        return false;
    }
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    if (equality_only)
        r_equal = ZVStringIsEqualTo(sa, sb, options);
    else
    {
        int32_t order = ZVStringCompareTo(sa, sb, options);
        r_order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    ZVValueRelease(sa);
    ZVValueRelease(sb);
    return true;
}

// errno cleared before, tested after; the elementary functions also fail on NaN or infinity.
template <typename F> bool Checked(F compute, double &r_result, bool test_finite)
{
    // errno keeps its value until something overwrites it, so an old failure left here would be
    // taken for one of compute.
    errno = 0;
    double x = compute();
    if (errno != 0 || (test_finite && (std::isnan(x) || std::isinf(x))))
        return false;
    // Left alone on failure, so callers may read r_result only after a true return.
    r_result = x;
    return true;
}

// Records the error and comes back; it does not unwind. That is why operations that must stop
// write "return Fail(...)", which also leaves their result unwritten.
void Fail(ZVExecContext &ctxt, int32_t code) { ZVExecContextLegacyThrow(ctxt, code); }

// Halves move away from zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3.
double RoundHalfAway(double d) { return d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5); }

// An odd whole number (every double of 2^53 or more is even), as fmod by 2 finds it.
bool IsOddWhole(double e)
{
    // The size test has to come first: it keeps the cast to int64_t in range, and it also turns
    // away NaN and infinity.
    return std::fabs(e) < 9007199254740992.0 && std::trunc(e) == e && (int64_t(e) & 1) != 0;
}

// Halves go to the even neighbour. 2.5 gives e = 3, which is odd and whole, so the answer is 2;
// 3.5 gives e = 4, which stays 4; 2.4 gives e = 2.9, which floors to 2. Negative numbers mirror
// this: -2.5 gives e = -3 and the answer -2.
double RoundHalfEven(double d)
{
    if (d < 0)
    {
        double e = d - 0.5;
        if (IsOddWhole(e))
            return e + 1;
        return std::ceil(e);
    }
    double e = d + 0.5;
    if (IsOddWhole(e))
        return e - 1;
    return std::floor(e);
}

// The number operations of the array forms: false with the operation's error added.
typedef void (*NumberOp)(ZVExecContext &, double, double, double &);

// Builds a new array with the same keys, each element being op(element, number); the input array
// is not changed. The first failure drops the whole result, and r_result is written only on
// success. A null or empty array gives the shared empty array, retained for the caller.
bool ArrayNumberOp(ZVExecContext &ctxt, ZVArrayRef array, double number, NumberOp op, ZVArrayRef &r_result)
{
    if (array == nullptr || ZVArrayIsEmpty(array))
    {
        r_result = reinterpret_cast<ZVArrayRef>(ZVValueRetain(ZVEmptyArray));
        return true;
    }
    ZVArrayRef result = nullptr;
    if (!ZVArrayCreateMutable(result))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    while (ZVArrayIterate(array, position, key, value))
    {
        double element;
        if (!ZVExecContextConvertToDoubleValue(ctxt, value, element))
        {
            ctxt.status = kZVExecStatusError;
            ZVValueRelease(result);
            return false;
        }
        // An op that fails leaves its result unset.
        double x = 0;
        // The element is the left operand, so dividing an array holding 10 by 2 stores 5.
        op(ctxt, element, number, x);
        ZVNumberRef n = nullptr;
        // op returns nothing, so its failure shows only in the context. The test comes before the
        // number is created, which keeps the placeholder x from being stored.
        if (ZVExecContextHasError(ctxt) || !ZVNumberCreateWithReal(x, n) ||
            !ZVArrayStoreElement(result, case_sensitive, key, n))
        {
            ZVValueRelease(n);
            ZVValueRelease(result);
            ctxt.status = kZVExecStatusError;
            return false;
        }
        ZVValueRelease(n);
    }
    r_result = result;
    return true;
}

// Combines two arrays key by key, with a's element on the left. The result starts as a copy of a
// and the loop walks b, so keys found only in a keep their value, while a key found only in b
// fails with the given error. Adding {x: 10} to {x: 1, y: 2} gives {x: 11, y: 2}. An empty a gives
// an empty result without a look at b.
bool ArrayArrayOp(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, NumberOp op, int32_t error, ZVArrayRef &r_result)
{
    if (a == nullptr || ZVArrayIsEmpty(a))
    {
        r_result = reinterpret_cast<ZVArrayRef>(ZVValueRetain(ZVEmptyArray));
        return true;
    }
    ZVArrayRef result = nullptr;
    if (!ZVArrayMutableCopy(a, result))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef right;
    while (b != nullptr && ZVArrayIterate(b, position, key, right))
    {
        ZVValueRef left;
        double x, y, z = 0;
        // TryNumber restores the status after a failed conversion, so the error reported for a
        // missing or non-numeric element is the one the caller chose for this operator.
        if (!ZVArrayFetchElement(a, case_sensitive, key, left) || !TryNumber(ctxt, left, x) ||
            !TryNumber(ctxt, right, y))
        {
            ZVValueRelease(result);
            Fail(ctxt, error);
            return false;
        }
        op(ctxt, x, y, z);
        ZVNumberRef n = nullptr;
        if (ZVExecContextHasError(ctxt) || !ZVNumberCreateWithReal(z, n) ||
            !ZVArrayStoreElement(result, case_sensitive, key, n))
        {
            ZVValueRelease(n);
            ZVValueRelease(result);
            ctxt.status = kZVExecStatusError;
            return false;
        }
        ZVValueRelease(n);
    }
    r_result = result;
    return true;
}

// Needs a count above 0, since 0 / 0 would give NaN; both callers deal with an empty list first.
double Mean(const double *values, uint32_t count)
{
    double sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum += values[i];
    return sum / count;
}

} // namespace

// ---- Value comparison -------------------------------------------------------------------------

bool ZVValueIsEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_equal)
{
    // The tests run from the most specific to the most general: same pointer, arrays, numbers,
    // blanks, bytes, then text. The function returns false only when the comparison itself fails,
    // and r_equal is then not written; two unequal values return true with r_equal false.
    if (a == b)
    {
        r_equal = true;
        return true;
    }
    bool array_a = IsNonEmptyArray(a), array_b = IsNonEmptyArray(b);
    // An array with elements never equals a value that is not one. Empty arrays pass this test and
    // are settled with the blank values further down.
    if (array_a != array_b)
    {
        r_equal = false;
        return true;
    }
    if (array_a)
    {
        ZVArrayRef x = reinterpret_cast<ZVArrayRef>(a), y = reinterpret_cast<ZVArrayRef>(b);
        // With the counts known to be equal, the walk below only has to go over the keys of x.
        if (ZVArrayGetCount(x) != ZVArrayGetCount(y))
        {
            r_equal = false;
            return true;
        }
        // Arrays nested deeper than the stack holds fail as an operand nested that deep does.
        if (!ZVExpressionCheckDepth(ctxt))
            return false;
        bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
        uintptr_t position = 0;
        ZVNameRef key;
        ZVValueRef value;
        while (ZVArrayIterate(x, position, key, value))
        {
            ZVValueRef other;
            bool equal = false;
            if (!ZVArrayFetchElement(y, case_sensitive, key, other))
            {
                r_equal = false;
                return true;
            }
            // Elements follow the same rules as top-level values, numeric tolerance included. A
            // false return is a failure, not a difference, and is passed up with r_equal
            // unwritten.
            if (!ZVValueIsEqualTo(ctxt, value, other, equal))
                return false;
            if (!equal)
            {
                r_equal = false;
                return true;
            }
        }
        r_equal = true;
        return true;
    }
    // ValueIsEmpty also accepts a null pointer, so that case is taken out again here: a null
    // pointer is not blank and differs from the empty string.
    bool empty_a = ValueIsEmpty(a) && a != nullptr && ZVValueGetTypeCode(a) != kZVValueTypeCodeNull;
    bool empty_b = ValueIsEmpty(b) && b != nullptr && ZVValueGetTypeCode(b) != kZVValueTypeCodeNull;
    double x, y;
    // Both sides must be numbers, otherwise the pair goes on as text. Empty values are not tried,
    // so the empty string and 0 reach the blank test and come out as different.
    if (!empty_a && !empty_b && TryNumber(ctxt, a, x) && TryNumber(ctxt, b, y))
    {
        r_equal = NumbersEqual(x, y);
        return true;
    }
    // The null value is tried as a number above, but for the rest it is empty, so "the result
    // is empty" holds when the result is null.
    bool blank_a = empty_a || (a != nullptr && ZVValueGetTypeCode(a) == kZVValueTypeCodeNull);
    bool blank_b = empty_b || (b != nullptr && ZVValueGetTypeCode(b) == kZVValueTypeCodeNull);
    if (blank_a != blank_b)
    {
        r_equal = false;
        return true;
    }
    // Both are blank here, so the empty string, an empty array and the null value all equal one
    // another.
    if (blank_a)
    {
        r_equal = true;
        return true;
    }
    // Two data values match byte for byte, whatever the case option says. Data against any other
    // type goes on to the text comparison.
    if (a != nullptr && b != nullptr && ZVValueGetTypeCode(a) == kZVValueTypeCodeData &&
        ZVValueGetTypeCode(b) == kZVValueTypeCodeData)
    {
        ZVDataRef da = reinterpret_cast<ZVDataRef>(a), db = reinterpret_cast<ZVDataRef>(b);
        uint32_t n = ZVDataGetByteCount(da);
        r_equal = n == ZVDataGetByteCount(db) &&
                  (n == 0 || std::memcmp(ZVDataGetBytePointer(da), ZVDataGetBytePointer(db), n) == 0);
        return true;
    }
    int32_t order = 0;
    return CompareTexts(ctxt, a, b, order, true, r_equal);
}

// Orders two values as numbers if both convert, otherwise as text: "10" against "9" is 1, but "10"
// against "9a" is -1, because the character 1 sorts before 9. Arrays and data have no branch of
// their own here and go to the text conversion. On failure r_order is left as it was.
bool ZVValueCompare(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, int32_t &r_order)
{
    double x, y;
    if (!ValueIsEmpty(a) && !ValueIsEmpty(b) && TryNumber(ctxt, a, x) && TryNumber(ctxt, b, y))
    {
        r_order = ZVNumberCompare(x, y);
        return true;
    }
    bool unused;
    return CompareTexts(ctxt, a, b, r_order, false, unused);
}

// ---- Logic ------------------------------------------------------------------------------------

void ZVLogicEvalAnd(ZVExecContext &ctxt, bool a, bool b, bool &r_result) { r_result = a && b; }
// Both operands arrive already evaluated, so nothing is skipped when a is true.
void ZVLogicEvalOr(ZVExecContext &ctxt, bool a, bool b, bool &r_result) { r_result = a || b; }
void ZVLogicEvalNot(ZVExecContext &ctxt, bool a, bool &r_result) { r_result = !a; }

// Turns a failed comparison into the error status. r_result is not written then, so the status has
// to be checked before the answer is used.
void ZVLogicEvalIsEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result)
{
    if (!ZVValueIsEqualTo(ctxt, a, b, r_result))
        ctxt.status = kZVExecStatusError;
}

void ZVLogicEvalIsNotEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result)
{
    // Set beforehand because a failed comparison does not write it; the answer is then true, next
    // to the error status.
    bool equal = false;
    ZVLogicEvalIsEqualTo(ctxt, a, b, equal);
    r_result = !equal;
}

// The order is 0 from the start, so after a failure the operands look equal: the two "or equal"
// tests give true and the strict ones false. The error status is what tells this apart from a real
// answer.
static void Order(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, int32_t &r_order)
{
    r_order = 0;
    if (!ZVValueCompare(ctxt, a, b, r_order))
        ctxt.status = kZVExecStatusError;
}

void ZVLogicEvalIsGreaterThan(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result)
{
    int32_t order;
    Order(ctxt, a, b, order);
    r_result = order > 0;
}

// Numbers within the tolerance compare as 0, so they satisfy this test and the less-or-equal one,
// and neither of the strict tests.
void ZVLogicEvalIsGreaterThanOrEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result)
{
    int32_t order;
    Order(ctxt, a, b, order);
    r_result = order >= 0;
}

void ZVLogicEvalIsLessThan(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result)
{
    int32_t order;
    Order(ctxt, a, b, order);
    r_result = order < 0;
}

void ZVLogicEvalIsLessThanOrEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result)
{
    int32_t order;
    Order(ctxt, a, b, order);
    r_result = order <= 0;
}

// Only the success of the conversion counts; the boolean itself is released unread. The status is
// put back because a value that does not convert is a plain "false" here, not a script error.
void ZVLogicEvalIsABoolean(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVExecStatus saved = ctxt.status;
    ZVBooleanRef boolean = nullptr;
    r_result = ZVExecContextConvertToBoolean(ctxt, value, boolean);
    ZVValueRelease(boolean);
    ctxt.status = saved;
}

void ZVLogicEvalIsNotABoolean(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVLogicEvalIsABoolean(ctxt, value, r_result);
    r_result = !r_result;
}

// ---- Math, numbers ----------------------------------------------------------------------------

void ZVMathEvalAbs(ZVExecContext &ctxt, double x, double &r_result) { r_result = std::fabs(x); }

// Scales by s, about 10 to the power of places, rounds, and scales back. 1.005 is stored slightly
// low, so 100 times it falls short of 100.5; the base above 10 lifts the product past the half,
// giving 101 and then about 1.01. Negative places round to tens or hundreds: 1260 at -2 gives
// about 1300. At 0 places s is exactly 1.
void ZVMathEvalRoundToPrecision(ZVExecContext &ctxt, double x, double places, double &r_result)
{
    double s = std::pow(kRoundingBase, places);
    r_result = RoundHalfAway(s * x) / s;
}

void ZVMathEvalRound(ZVExecContext &ctxt, double x, double &r_result) { r_result = RoundHalfAway(x); }

void ZVMathEvalStatRoundToPrecision(ZVExecContext &ctxt, double x, double places, double &r_result)
{
    double s = std::pow(kRoundingBase, places);
    r_result = RoundHalfEven(s * x) / s;
}

void ZVMathEvalStatRound(ZVExecContext &ctxt, double x, double &r_result) { r_result = RoundHalfEven(x); }
void ZVMathEvalTrunc(ZVExecContext &ctxt, double x, double &r_result) { r_result = std::trunc(x); }
void ZVMathEvalSin(ZVExecContext &ctxt, double x, double &r_result) { r_result = std::sin(x); }
void ZVMathEvalCos(ZVExecContext &ctxt, double x, double &r_result) { r_result = std::cos(x); }
void ZVMathEvalTan(ZVExecContext &ctxt, double x, double &r_result) { r_result = std::tan(x); }
void ZVMathEvalAtan(ZVExecContext &ctxt, double x, double &r_result) { r_result = std::atan(x); }
void ZVMathEvalAtan2(ZVExecContext &ctxt, double y, double x, double &r_result) { r_result = std::atan2(y, x); }

// The range test is written as a negation so that NaN, which fails both comparisons, is reported
// as an error too.
void ZVMathEvalAcos(ZVExecContext &ctxt, double x, double &r_result)
{
    if (!(x >= -1 && x <= 1))
        return Fail(ctxt, 7);
    r_result = std::acos(x);
}

// Takes the same range as the arc cosine and rejects NaN in the same way, but has its own error
// code.
void ZVMathEvalAsin(ZVExecContext &ctxt, double x, double &r_result)
{
    if (!(x >= -1 && x <= 1))
        return Fail(ctxt, 27);
    r_result = std::asin(x);
}

// The expression must be written in terms of x, which the lambda captures. Infinite and NaN
// results count as failures: Ln of 0 gives minus infinity and so error 287, Sqrt of -1 gives NaN
// and so error 555.
#define ZV_ELEMENTARY(Name, expression, code)                                                   \
    void ZVMathEval##Name(ZVExecContext &ctxt, double x, double &r_result)                      \
    {                                                                                           \
        if (!Checked([x] { return expression; }, r_result, true))                               \
            Fail(ctxt, code);                                                                   \
    }
// Exp1 and Ln1 go through expm1 and log1p, which keep the digits that exp(x) - 1 and log(1 + x)
// lose when x is near 0.
ZV_ELEMENTARY(Exp, std::exp(x), 196)
ZV_ELEMENTARY(Exp1, std::expm1(x), 185)
ZV_ELEMENTARY(Exp2, std::exp2(x), 187)
ZV_ELEMENTARY(Exp10, std::pow(10.0, x), 183)
ZV_ELEMENTARY(Ln, std::log(x), 287)
ZV_ELEMENTARY(Ln1, std::log1p(x), 285)
ZV_ELEMENTARY(Log2, std::log(x) / std::log(2.0), 294)
ZV_ELEMENTARY(Log10, std::log10(x), 292)
ZV_ELEMENTARY(Sqrt, std::sqrt(x), 555)
#undef ZV_ELEMENTARY

void ZVMathEvalAnnuity(ZVExecContext &ctxt, double rate, double periods, double &r_result)
{
    // At a rate of 0 the formula is 0 / 0; its limit is the number of periods.
    r_result = rate == 0 ? periods : (1 - std::pow(1 + rate, -periods)) / rate;
}

// The growth factor over all periods: a rate of 0.05 over 2 periods gives 1.05 squared, 1.1025.
void ZVMathEvalCompound(ZVExecContext &ctxt, double rate, double periods, double &r_result)
{
    r_result = std::pow(1 + rate, periods);
}

void ZVMathEvalPower(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    // The second test may read r_result only because Checked has just written it. When that test
    // fails, the infinity stays in r_result beside the error.
    if (!Checked([a, b] { return std::pow(a, b); }, r_result, false) || r_result == HUGE_VAL)
        Fail(ctxt, 402);
}

// This and the operations down to Wrap also serve as the element operation of the array forms.
// Their signature must therefore match NumberOp, and a failure must reach the context, the only
// place the array loops look.
void ZVMathEvalAddNumberToNumber(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    if (!Checked([a, b] { return a + b; }, r_result, false))
        Fail(ctxt, 396);
}

void ZVMathEvalSubtractNumberFromNumber(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    if (!Checked([a, b] { return a - b; }, r_result, false))
        Fail(ctxt, 315);
}

void ZVMathEvalMultiplyNumberByNumber(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    // A floating-point product sets no errno, so the comparison with HUGE_VAL is what catches an
    // overflow such as 1e200 * 1e200.
    if (!Checked([a, b] { return a * b; }, r_result, false) || r_result == HUGE_VAL)
        Fail(ctxt, 396);
}

void ZVMathEvalDivideNumberByNumber(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    // Tested beforehand because floating-point division by 0 yields infinity or NaN instead of
    // failing. Negative zero compares equal to 0 and is caught as well.
    if (b == 0)
        return Fail(ctxt, 379);
    if (!Checked([a, b] { return a / b; }, r_result, false))
        Fail(ctxt, 378);
}

// Whole-number division that cuts toward zero: -7 by 2 gives -3.5 and then -3. The quotient stays
// in a local, so r_result is untouched on every failure.
void ZVMathEvalDiv(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    if (b == 0)
        return Fail(ctxt, 159);
    double q;
    if (!Checked([a, b] { return a / b; }, q, false) || q == HUGE_VAL)
        return Fail(ctxt, 158);
    r_result = std::trunc(q);
}

// The remainder takes the sign of a, which fits Div: -7 by 2 gives -1, and -3 * 2 + -1 is -7. The
// quotient is computed only for its error check.
void ZVMathEvalMod(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    if (b == 0)
        return Fail(ctxt, 322);
    double q;
    if (!Checked([a, b] { return a / b; }, q, false))
        return Fail(ctxt, 321);
    r_result = std::fmod(a, b);
}

// Like Mod, but for whole positive a the answer runs from 1 to the size of b instead of from 0.
// With b = 3, 6 gives fmod(5, 3) + 1 = 3 and 7 gives fmod(6, 3) + 1 = 1, while 0 stays 0. Negative
// a mirrors this, so -7 gives -1. The sign of b has no effect.
void ZVMathEvalWrap(ZVExecContext &ctxt, double a, double b, double &r_result)
{
    if (b == 0)
        return Fail(ctxt, 647);
    double q;
    if (!Checked([a, b] { return a / b; }, q, false))
        return Fail(ctxt, 646);
    double m = std::fabs(b);
    if (a >= 0)
        r_result = std::fmod(a - 1, m) + 1;
    else
        r_result = -(std::fmod(-a - 1, m) + 1);
}

void ZVMathEvalBitwiseAnd(ZVExecContext &ctxt, uint32_t a, uint32_t b, uint32_t &r_result) { r_result = a & b; }
void ZVMathEvalBitwiseOr(ZVExecContext &ctxt, uint32_t a, uint32_t b, uint32_t &r_result) { r_result = a | b; }
void ZVMathEvalBitwiseXor(ZVExecContext &ctxt, uint32_t a, uint32_t b, uint32_t &r_result) { r_result = a ^ b; }
// Works on all 32 bits, so the complement of 0 is 4294967295.
void ZVMathEvalBitwiseNot(ZVExecContext &ctxt, uint32_t a, uint32_t &r_result) { r_result = ~a; }

// Rounds n to a whole k, so 2.6 counts as 3, and scales one draw to it: a draw of 0.5 with k = 6
// gives 3 + 1 = 4. The answer lies from 1 to k as long as ZVRandomNext stays at or above 0 and
// below 1. The negated range test also rejects NaN.
void ZVMathEvalRandom(ZVExecContext &ctxt, double n, double &r_result)
{
    double k = std::floor(n + 0.5);
    if (!(k >= 1 && k < 4294967296.0))
        return Fail(ctxt, 469);
    r_result = std::floor(ZVRandomNext() * k) + 1;
}

void ZVMathEvalBaseConvert(ZVExecContext &ctxt, ZVStringRef text, int32_t from_base, int32_t to_base,
                           ZVStringRef &r_result)
{
    // 36 is the limit because the ten digits and 26 letters are all the symbols there are. Each
    // base has its own error code.
    if (from_base < 2 || from_base > 36)
        return Fail(ctxt, 41);
    if (to_base < 2 || to_base > 36)
        return Fail(ctxt, 39);
    uint32_t length = ZVStringGetLength(text);
    uint32_t i = 0;
    bool negative = false;
    if (length > 0)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, 0);
        if (c == '+' || c == '-')
        {
            negative = c == '-';
            i = 1;
        }
    }
    // Reached by empty text and by a sign with nothing after it; neither holds a digit to convert.
    if (i >= length)
        return ZVExecContextLegacyThrow(ctxt, 42, text);
    uint32_t value = 0;
    for (; i < length; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, i);
        int32_t digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        // Catches characters that are no digit at all as well as digits too large for the base,
        // such as the 2 of "12" in base 2. Letters of either case have the same value.
        if (digit < 0 || digit >= from_base)
            return ZVExecContextLegacyThrow(ctxt, 42, text);
        // Each step shifts what was read by one place: "ff" in base 16 gives 15 and then 15 * 16 +
        // 15 = 255.
        value = value * uint32_t(from_base) + uint32_t(digit);
    }
    // The longest output is a 32-bit value in base 2: 32 digits, a sign and the terminator, 34
    // characters in all.
    char buffer[40];
    char *end = buffer + sizeof(buffer);
    char *p = end;
    *--p = '\0';
    // Remainders come out lowest digit first, so the text is built from the end of the buffer
    // backwards: 255 in base 16 gives F, then F again. The test sits at the end so that 0 still
    // yields one digit.
    do
    {
        uint32_t d = value % uint32_t(to_base);
        *--p = char(d < 10 ? '0' + d : 'A' + d - 10);
        value /= uint32_t(to_base);
    } while (value != 0);
    if (negative)
        *--p = '-';
    if (!ZVStringCreateWithCString(p, r_result))
        ctxt.status = kZVExecStatusError;
}

void ZVMathEvalIsANumber(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    double x;
    // Empty is ruled out before any conversion, so it never counts as a number.
    r_result = !ValueIsEmpty(value) && TryNumber(ctxt, value, x);
}

void ZVMathEvalIsNotANumber(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVMathEvalIsANumber(ctxt, value, r_result);
    r_result = !r_result;
}

void ZVMathEvalIsAnInteger(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    double x;
    r_result = false;
    // ValueIsEmpty also answers for a null pointer, so the type code below is read only from a
    // real value.
    if (ValueIsEmpty(value) || !TryNumber(ctxt, value, x))
        return;
    // A number already held as an integer needs no test. Anything else counts if its converted
    // value has no fraction, whatever its type.
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeNumber &&
        ZVNumberIsInteger(reinterpret_cast<ZVNumberRef>(value)))
        r_result = true;
    else
        r_result = x == std::floor(x);
}

void ZVMathEvalIsNotAnInteger(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVMathEvalIsAnInteger(ctxt, value, r_result);
    r_result = !r_result;
}

void ZVMathGetRandomSeed(ZVExecContext &ctxt, int32_t &r_seed) { r_seed = int32_t(ZVRandomSeed); }

// The seed is kept unsigned and handed back signed, so -1 is stored as 4294967295 and reads back
// as -1. It has to be stored before the reseeding call, which is given no argument.
void ZVMathSetRandomSeed(ZVExecContext &ctxt, int32_t seed)
{
    ZVRandomSeed = uint32_t(seed);
    ZVRandomReseed();
}

// ---- Math, lists ------------------------------------------------------------------------------

void ZVMathEvalArithmeticMean(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result)
{
    // An empty list gives 0 and never reaches the division in Mean.
    r_result = count == 0 ? 0 : Mean(values, count);
}

void ZVMathEvalSum(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result)
{
    double sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum += values[i];
    r_result = sum;
}

void ZVMathEvalMin(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result)
{
    r_result = 0;
    // The first value always replaces the starting 0; otherwise a list of positive numbers would
    // have 0 as its minimum.
    for (uint32_t i = 0; i < count; i++)
        if (i == 0 || values[i] < r_result)
            r_result = values[i];
}

void ZVMathEvalMax(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result)
{
    r_result = 0;
    // The i == 0 test matters for lists of negative numbers, whose maximum would otherwise come
    // out as 0.
    for (uint32_t i = 0; i < count; i++)
        if (i == 0 || values[i] > r_result)
            r_result = values[i];
}

void ZVMathEvalMedian(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result)
{
    r_result = 0;
    if (count == 0)
        return;
    // Sorting happens in place and the caller's values are const, so a copy is needed. The nothrow
    // form turns a lack of memory into the error status instead of an exception.
    double *sorted = new (std::nothrow) double[count];
    if (sorted == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        sorted[i] = values[i];
    std::qsort(sorted, count, sizeof(double), [](const void *a, const void *b) {
        double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    });
    // An odd count takes the middle value, index 1 of 3. An even count takes the mean of the two
    // in the middle, indexes 1 and 2 of 4.
    r_result = (count & 1) ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
    delete[] sorted;
}

// Works in three steps: the mean, one pass that gathers acc according to type, and a last step
// that turns acc into the answer. A new type needs a look at both switches, because the first
// sends unknown types to the squared deviations and the second reports them as an error. An empty
// list gives 0 before the type is looked at.
void ZVMathStatistic(ZVExecContext &ctxt, int32_t type, const double *values, uint32_t count, double &r_result)
{
    r_result = 0;
    if (count == 0)
        return;
    double m = Mean(values, count);
    double n = count;
    // The geometric mean gathers a product, which would stay 0 if it started there; the other
    // types gather sums.
    double acc = type == kZVMathStatisticGeometricMean ? 1 : 0;
    for (uint32_t i = 0; i < count; i++)
    {
        double x = values[i];
        switch (type)
        {
        case kZVMathStatisticAverage:
            // Despite its name this type gives the mean distance from the mean, not the mean
            // itself: 2, 4 and 6 give (2 + 0 + 2) / 3, about 1.33.
            acc += std::fabs(x - m);
            break;
        case kZVMathStatisticGeometricMean:
            // The root is taken of each factor, not of the full product, which could leave the
            // range of a double on long lists. 2 and 8 give the square root of 2 times that of 8,
            // which is 4.
            acc *= std::pow(x, 1 / n);
            break;
        case kZVMathStatisticHarmonicMean:
            acc += 1 / x;
            break;
        default:
            // Shared by the variances and standard deviations, which differ only in the last step:
            // 2, 4 and 6 gather 8, giving a population variance of 8 / 3, a sample variance of 8 /
            // 2 = 4 and a sample deviation of 2.
            acc += (x - m) * (x - m);
            break;
        }
    }
    switch (type)
    {
    case kZVMathStatisticAverage:
        r_result = acc / n;
        break;
    case kZVMathStatisticGeometricMean:
        r_result = acc;
        break;
    case kZVMathStatisticHarmonicMean:
        // Count over the sum of reciprocals: 1 and 3 give 2 / (1 + 1/3) = 1.5.
        r_result = n / acc;
        break;
    case kZVMathStatisticPopulationVariance:
        r_result = acc / n;
        break;
    case kZVMathStatisticPopulationStdDev:
        r_result = std::sqrt(acc / n);
        break;
    case kZVMathStatisticSampleVariance:
        r_result = acc / (n - 1);
        break;
    case kZVMathStatisticSampleStdDev:
        r_result = std::sqrt(acc / (n - 1));
        break;
    default:
        ctxt.status = kZVExecStatusError;
        break;
    }
}

#define ZV_STATISTIC(Name, type)                                                                   \
    void ZVMathEval##Name(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result) \
    {                                                                                              \
        ZVMathStatistic(ctxt, type, values, count, r_result);                                      \
    }
ZV_STATISTIC(Average, kZVMathStatisticAverage)
ZV_STATISTIC(GeometricMean, kZVMathStatisticGeometricMean)
ZV_STATISTIC(HarmonicMean, kZVMathStatisticHarmonicMean)
ZV_STATISTIC(PopulationVariance, kZVMathStatisticPopulationVariance)
ZV_STATISTIC(PopulationStdDev, kZVMathStatisticPopulationStdDev)
ZV_STATISTIC(SampleVariance, kZVMathStatisticSampleVariance)
ZV_STATISTIC(SampleStdDev, kZVMathStatisticSampleStdDev)
#undef ZV_STATISTIC

// ---- Math, arrays -----------------------------------------------------------------------------

#define ZV_ARRAY_NUMBER(Name, op)                                                                    \
    void ZVMathEval##Name(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result) \
    {                                                                                                \
        ArrayNumberOp(ctxt, array, number, op, r_result);                                           \
    }
ZV_ARRAY_NUMBER(AddNumberToArray, ZVMathEvalAddNumberToNumber)
ZV_ARRAY_NUMBER(SubtractNumberFromArray, ZVMathEvalSubtractNumberFromNumber)
ZV_ARRAY_NUMBER(MultiplyArrayByNumber, ZVMathEvalMultiplyNumberByNumber)
ZV_ARRAY_NUMBER(DivideArrayByNumber, ZVMathEvalDivideNumberByNumber)
ZV_ARRAY_NUMBER(DivArrayByNumber, ZVMathEvalDiv)
ZV_ARRAY_NUMBER(ModArrayByNumber, ZVMathEvalMod)
ZV_ARRAY_NUMBER(WrapArrayByNumber, ZVMathEvalWrap)
#undef ZV_ARRAY_NUMBER

#define ZV_ARRAY_ARRAY(Name, op, code)                                                                 \
    void ZVMathEval##Name(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result)       \
    {                                                                                                  \
        ArrayArrayOp(ctxt, a, b, op, code, r_result);                                                  \
    }
ZV_ARRAY_ARRAY(AddArrayToArray, ZVMathEvalAddNumberToNumber, 8)
ZV_ARRAY_ARRAY(SubtractArrayFromArray, ZVMathEvalSubtractNumberFromNumber, 311)
ZV_ARRAY_ARRAY(MultiplyArrayByArray, ZVMathEvalMultiplyNumberByNumber, 332)
ZV_ARRAY_ARRAY(DivideArrayByArray, ZVMathEvalDivideNumberByNumber, 374)
ZV_ARRAY_ARRAY(DivArrayByArray, ZVMathEvalDiv, 147)
ZV_ARRAY_ARRAY(ModArrayByArray, ZVMathEvalMod, 593)
ZV_ARRAY_ARRAY(WrapArrayByArray, ZVMathEvalWrap, 642)
#undef ZV_ARRAY_ARRAY

ZVRectRecord ZVRectIntersect(const ZVRectRecord &a, const ZVRectRecord &b)
{
    int32_t left = a.left > b.left ? a.left : b.left;
    int32_t top = a.top > b.top ? a.top : b.top;
    // The far edges are added in 64 bits, since left plus width can pass the int32_t limit. They
    // are exclusive: a rectangle from 0 with width 10 and one from 10 share no column.
    int64_t right = std::min<int64_t>(int64_t(a.left) + a.width, int64_t(b.left) + b.width);
    int64_t bottom = std::min<int64_t>(int64_t(a.top) + a.height, int64_t(b.top) + b.height);
    ZVRectRecord r;
    r.left = left;
    r.top = top;
    // Without overlap the size is 0, not negative, while left and top still hold the larger of the
    // two. Each axis is cut on its own, so one size can be 0 and the other not. The difference
    // never exceeds either width, so the cast back fits.
    r.width = right > left ? int32_t(right - left) : 0;
    r.height = bottom > top ? int32_t(bottom - top) : 0;
    return r;
}
