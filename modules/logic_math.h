// The Logic and Math modules: comparison of values of any kind, the boolean operators, the
// arithmetic of numbers and of arrays of numbers, rounding, the elementary functions, list
// statistics, random integers, bitwise operations and base conversion. Operands arrive already
// converted by the calling syntax class; a failure adds an execution-error code to the context.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

// Value equality and ordering tolerance: 5 x 2^-51.
constexpr double kZVNumberTolerance = 2.220446049250313e-15;

// Equality of two values under the context (numbers by tolerance, arrays by keys and values,
// texts under the comparison options).
bool ZVValueIsEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_equal);
// -1, 0 or 1: numbers by tolerance, else texts under the comparison options.
bool ZVValueCompare(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, int32_t &r_order);
// -1, 0 or 1 for two numbers, equal within the tolerance; the order ZVValueCompare gives them.
// NaN equals nothing.
inline int32_t ZVNumberCompare(double a, double b)
{
    double d = a < b ? b - a : a - b;
    // Numbers apart by more than twice the tolerance of the larger are unequal without the finer
    // test; so are two infinities of opposite signs, which the product below would call equal.
    double larger = __builtin_fabs(a) < __builtin_fabs(b) ? __builtin_fabs(b) : __builtin_fabs(a);
    if (d >= kZVNumberTolerance && d >= 2 * kZVNumberTolerance * larger)
        return a < b ? -1 : 1;
    double fa = a < 0 ? -a : a, fb = b < 0 ? -b : b;
    double m = fa < fb ? fa : fb;
    // d / m < tolerance, with the division only where the product cannot tell.
    double t = m * kZVNumberTolerance;
    bool equal = m < kZVNumberTolerance ? d < kZVNumberTolerance
                                        : d <= 0.5 * t || (d < 2 * t && d / m < kZVNumberTolerance);
    return equal ? 0 : (a < b ? -1 : 1);
}

// ---- Logic ----
void ZVLogicEvalAnd(ZVExecContext &ctxt, bool a, bool b, bool &r_result);
void ZVLogicEvalOr(ZVExecContext &ctxt, bool a, bool b, bool &r_result);
void ZVLogicEvalNot(ZVExecContext &ctxt, bool a, bool &r_result);
void ZVLogicEvalIsEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result);
void ZVLogicEvalIsNotEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result);
void ZVLogicEvalIsGreaterThan(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result);
void ZVLogicEvalIsGreaterThanOrEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result);
void ZVLogicEvalIsLessThan(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result);
void ZVLogicEvalIsLessThanOrEqualTo(ZVExecContext &ctxt, ZVValueRef a, ZVValueRef b, bool &r_result);
void ZVLogicEvalIsABoolean(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVLogicEvalIsNotABoolean(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);

// ---- Math, numbers ----
void ZVMathEvalAbs(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalRound(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalRoundToPrecision(ZVExecContext &ctxt, double x, double places, double &r_result);
void ZVMathEvalStatRound(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalStatRoundToPrecision(ZVExecContext &ctxt, double x, double places, double &r_result);
void ZVMathEvalTrunc(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalSin(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalCos(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalTan(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalAtan(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalAcos(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalAsin(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalAtan2(ZVExecContext &ctxt, double y, double x, double &r_result);
void ZVMathEvalExp(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalExp1(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalExp2(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalExp10(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalLn(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalLn1(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalLog2(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalLog10(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalSqrt(ZVExecContext &ctxt, double x, double &r_result);
void ZVMathEvalAnnuity(ZVExecContext &ctxt, double rate, double periods, double &r_result);
void ZVMathEvalCompound(ZVExecContext &ctxt, double rate, double periods, double &r_result);
void ZVMathEvalPower(ZVExecContext &ctxt, double a, double b, double &r_result);
void ZVMathEvalAddNumberToNumber(ZVExecContext &ctxt, double a, double b, double &r_result);
void ZVMathEvalSubtractNumberFromNumber(ZVExecContext &ctxt, double a, double b, double &r_result);
void ZVMathEvalMultiplyNumberByNumber(ZVExecContext &ctxt, double a, double b, double &r_result);
void ZVMathEvalDivideNumberByNumber(ZVExecContext &ctxt, double a, double b, double &r_result);
void ZVMathEvalDiv(ZVExecContext &ctxt, double a, double b, double &r_result);
void ZVMathEvalMod(ZVExecContext &ctxt, double a, double b, double &r_result);
void ZVMathEvalWrap(ZVExecContext &ctxt, double a, double b, double &r_result);
// The bitwise operators work on unsigned 32-bit words, the kind their operands are evaluated to.
void ZVMathEvalBitwiseAnd(ZVExecContext &ctxt, uint32_t a, uint32_t b, uint32_t &r_result);
void ZVMathEvalBitwiseOr(ZVExecContext &ctxt, uint32_t a, uint32_t b, uint32_t &r_result);
void ZVMathEvalBitwiseXor(ZVExecContext &ctxt, uint32_t a, uint32_t b, uint32_t &r_result);
void ZVMathEvalBitwiseNot(ZVExecContext &ctxt, uint32_t a, uint32_t &r_result);
void ZVMathEvalRandom(ZVExecContext &ctxt, double n, double &r_result);
// The text's digits read in the from base and written in the to base.
void ZVMathEvalBaseConvert(ZVExecContext &ctxt, ZVStringRef text, int32_t from_base, int32_t to_base,
                           ZVStringRef &r_result);
void ZVMathEvalIsANumber(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVMathEvalIsNotANumber(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVMathEvalIsAnInteger(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVMathEvalIsNotAnInteger(ZVExecContext &ctxt, ZVValueRef value, bool &r_result);
void ZVMathGetRandomSeed(ZVExecContext &ctxt, int32_t &r_seed);
void ZVMathSetRandomSeed(ZVExecContext &ctxt, int32_t seed);

// ---- Math, lists (an empty list gives 0) ----
void ZVMathEvalArithmeticMean(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalSum(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalMin(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalMax(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalMedian(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
// The statistic types are the function words' ids.
enum : int32_t
{
    kZVMathStatisticAverage = 10,
    kZVMathStatisticGeometricMean = 84,
    kZVMathStatisticHarmonicMean = 87,
    kZVMathStatisticPopulationStdDev = 163,
    kZVMathStatisticPopulationVariance = 164,
    kZVMathStatisticSampleStdDev = 203,
    kZVMathStatisticSampleVariance = 204,
};
void ZVMathStatistic(ZVExecContext &ctxt, int32_t type, const double *values, uint32_t count, double &r_result);
void ZVMathEvalAverage(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalGeometricMean(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalHarmonicMean(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalPopulationVariance(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalPopulationStdDev(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalSampleVariance(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);
void ZVMathEvalSampleStdDev(ZVExecContext &ctxt, const double *values, uint32_t count, double &r_result);

// ---- Math, arrays: a new array in the out-parameter ----
void ZVMathEvalAddNumberToArray(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result);
void ZVMathEvalSubtractNumberFromArray(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result);
void ZVMathEvalMultiplyArrayByNumber(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result);
void ZVMathEvalDivideArrayByNumber(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result);
void ZVMathEvalDivArrayByNumber(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result);
void ZVMathEvalModArrayByNumber(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result);
void ZVMathEvalWrapArrayByNumber(ZVExecContext &ctxt, ZVArrayRef array, double number, ZVArrayRef &r_result);
void ZVMathEvalAddArrayToArray(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);
void ZVMathEvalSubtractArrayFromArray(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);
void ZVMathEvalMultiplyArrayByArray(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);
void ZVMathEvalDivideArrayByArray(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);
void ZVMathEvalDivArrayByArray(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);
void ZVMathEvalModArrayByArray(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);
void ZVMathEvalWrapArrayByArray(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result);

// A rectangle {left, top, width, height}.
struct ZVRectRecord
{
    int32_t left, top, width, height;
};
// The intersection: left and top the larger, width and height clamped at 0.
ZVRectRecord ZVRectIntersect(const ZVRectRecord &a, const ZVRectRecord &b);
