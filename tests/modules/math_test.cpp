// The Logic and Math module routines called directly: rounding with the base above 10, the
// tolerant equality, div, mod and wrap, random bounds, base conversion and the statistics.

#include "modules/logic_math.h"
#include "script/conversions.h"
#include "modules/module_table.h"
#include "module_fixture.h"

#include <cmath>

namespace
{

// The tests pass the fixture's ctxt to each routine, read the result from the last reference
// argument and collect error codes with TakeErrors. Strings made here are not kept by a macro, so
// each test releases its own strings, numbers and arrays.
class MathTest : public ModuleTest
{
};

// The signature shared by the two-operand routines, which lets one table drive them all.
typedef void (*Binary)(ZVExecContext &, double, double, double &);

// One call and its outcome. When error is not empty, expected is not looked at and its 0 is only a
// filler.
struct BinaryCase
{
    Binary routine;
    double a, b, expected;
    const char *error; // "" for success
};

TEST_F(MathTest, ArithmeticAndErrors)
{
    // div truncates toward zero, so 7 div -2 is -3 and not -4, and mod takes the sign of the
    // dividend. wrap yields 1 to |b| with the sign of the first operand: 6 wrap 3 is 3, -4 wrap 3
    // is -1, and 0 stays 0. Plain rounding sends halves away from zero, -2.5 to -3; the Stat forms
    // send them to the even neighbour, 2.5 to 2 and 3.5 to 4. A negative precision rounds left of
    // the point. Results too large for a double are errors.
    const BinaryCase cases[] = {
        {ZVMathEvalDiv, 7, -2, -3, ""},          {ZVMathEvalMod, -7, 3, -1, ""},
        {ZVMathEvalWrap, 7, 3, 1, ""},           {ZVMathEvalWrap, 6, 3, 3, ""},
        {ZVMathEvalWrap, -1, 3, -1, ""},         {ZVMathEvalDiv, 1, 0, 0, "159"},
        {ZVMathEvalMod, 1, 0, 0, "322"},         {ZVMathEvalWrap, 1, 0, 0, "647"},
        {ZVMathEvalDivideNumberByNumber, 1, 0, 0, "379"},
        {ZVMathEvalRoundToPrecision, 1.005, 2, 1.0099999999999996, ""},
        {ZVMathEvalStatRoundToPrecision, 2.5, 0, 2, ""},
        {ZVMathEvalStatRoundToPrecision, 3.5, 0, 4, ""},
        {ZVMathEvalStatRoundToPrecision, -2.5, 0, -2, ""},
        {ZVMathEvalRoundToPrecision, -2.5, 0, -3, ""},
        {ZVMathEvalRoundToPrecision, 1234, -2, 1200, ""},
        {ZVMathEvalPower, 10, 400, 0, "402"},
        {ZVMathEvalMultiplyNumberByNumber, 1e300, 1e300, 0, "396"},
        {ZVMathEvalWrap, 0, 3, 0, ""},           {ZVMathEvalWrap, -4, 3, -1, ""},
        {ZVMathEvalWrap, 7, -3, 1, ""},
        // At a zero rate the annuity is the number of periods, not 0 / 0.
        {ZVMathEvalAnnuity, 0, 5, 5, ""},        {ZVMathEvalAnnuity, 0.1, 2, 1.7355371900826446, ""},
        {ZVMathEvalCompound, 0.1, 2, 1.2100000000000002, ""},
    };
    for (const BinaryCase &c : cases)
    {
        double result = 0;
        c.routine(ctxt, c.a, c.b, result);
        // Taken on every pass, successful or not, so that a code is charged to the case that
        // raised it.
        std::string error = TakeErrors();
        EXPECT_EQ(error, c.error) << c.a << " " << c.b;
        // Compared within four units in the last place, since decimal results such as 1.21 have no
        // exact double.
        if (*c.error == 0)
            EXPECT_DOUBLE_EQ(result, c.expected) << c.a << " " << c.b;
    }
    // The one-operand routines do not fit the table. The last three calls lie just outside each
    // function's domain: the arc cosine of 2, the root of -1 and the logarithm of 0.
    double r;
    ZVMathEvalRound(ctxt, -2.5, r);
    EXPECT_EQ(r, -3);
    ZVMathEvalStatRound(ctxt, 2.5, r);
    EXPECT_EQ(r, 2);
    ZVMathEvalAcos(ctxt, 2, r);
    EXPECT_EQ(TakeErrors(), "7");
    ZVMathEvalSqrt(ctxt, -1, r);
    EXPECT_EQ(TakeErrors(), "555");
    ZVMathEvalLn(ctxt, 0, r);
    EXPECT_EQ(TakeErrors(), "287");
}

// The bitwise routines work on unsigned 32-bit words.
TEST_F(MathTest, BitwiseOnUnsignedWords)
{
    uint32_t r = 0;
    // All 32 bits set must read as 4294967295 and not as -1.
    ZVMathEvalBitwiseNot(ctxt, 0, r);
    EXPECT_EQ(r, 4294967295u);
    ZVMathEvalBitwiseAnd(ctxt, 0xFFFF0000u, 0x12345678u, r);
    EXPECT_EQ(r, 0x12340000u);
    ZVMathEvalBitwiseOr(ctxt, 0x80000000u, 1, r);
    EXPECT_EQ(r, 2147483649u);
    ZVMathEvalBitwiseXor(ctxt, 0xFFFFFFFFu, 0x0F0F0F0Fu, r);
    EXPECT_EQ(r, 0xF0F0F0F0u);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(MathTest, ToleranceEquality)
{
    struct Case
    {
        const char *a, *b;
        bool equal;
    };
    // Two texts that both read as numbers are compared as numbers, so "1" equals "1.0"; otherwise
    // they are compared as text without regard to case. Empty text does not count as 0. Against 0
    // the difference itself is measured, which makes 1e-16 equal to it.
    const Case cases[] = {
        {"0.3", "0.30000000000000004", true}, {"1e-16", "0", true}, {"abc", "ABC", true},
        {"1", "1.0", true}, {"", "0", false}, {"a", "b", false},
    };
    for (const Case &c : cases)
    {
        ZVStringRef a = ModuleTestString(c.a), b = ModuleTestString(c.b);
        // Starts as the opposite of the expected answer, so a routine that leaves it untouched
        // fails the case.
        bool equal = !c.equal;
        ZVLogicEvalIsEqualTo(ctxt, reinterpret_cast<ZVValueRef>(a), reinterpret_cast<ZVValueRef>(b), equal);
        EXPECT_EQ(equal, c.equal) << c.a << " = " << c.b;
        ZVValueRelease(a);
        ZVValueRelease(b);
    }
    // 0.1 + 0.2 = 0.3 through the routines.
    double sum;
    // The sum is 0.30000000000000004 in doubles, so an exact comparison with 0.3 would fail.
    ZVMathEvalAddNumberToNumber(ctxt, 0.1, 0.2, sum);
    ZVNumberRef x, y;
    ASSERT_TRUE(ZVNumberCreateWithReal(sum, x));
    ASSERT_TRUE(ZVNumberCreateWithReal(0.3, y));
    bool equal = false;
    ZVLogicEvalIsEqualTo(ctxt, reinterpret_cast<ZVValueRef>(x), reinterpret_cast<ZVValueRef>(y), equal);
    EXPECT_TRUE(equal);
    // An empty array equals the empty text.
    ZVLogicEvalIsEqualTo(ctxt, reinterpret_cast<ZVValueRef>(ZVEmptyArray), reinterpret_cast<ZVValueRef>(ZVEmptyString),
                         equal);
    EXPECT_TRUE(equal);
    // The null value (an unset result) is empty.
    ZVValueRef null = reinterpret_cast<ZVValueRef>(ZVNull);
    ZVLogicEvalIsEqualTo(ctxt, null, reinterpret_cast<ZVValueRef>(ZVEmptyString), equal);
    EXPECT_TRUE(equal);
    ZVLogicEvalIsEqualTo(ctxt, reinterpret_cast<ZVValueRef>(ZVEmptyArray), null, equal);
    EXPECT_TRUE(equal);
    ZVValueRelease(x);
    ZVValueRelease(y);
}

// The order of two numbers against the tolerance rule written out: d / m < tolerance for the
// smaller magnitude m (d < tolerance when m is below it), at the boundary, near zero, for large
// numbers, infinities and NaN.
TEST_F(MathTest, NumberOrderFollowsTheToleranceRule)
{
    // The odd values follow from comparisons with NaN being false. fmin ignores a NaN operand but
    // the difference is still NaN, so the pair is neither equal nor less and the order is 1,
    // whichever side the NaN is on. Infinity against itself also has a NaN difference and gives 1.
    // For 1e308 and -1e308 the difference overflows to infinity, which is not below the tolerance,
    // so the order is again 1.
    auto rule = [](double a, double b) {
        double m = std::fmin(std::fabs(a), std::fabs(b)), d = std::fabs(a - b);
        bool equal = m < kZVNumberTolerance ? d < kZVNumberTolerance : d / m < kZVNumberTolerance;
        return equal ? 0 : (a < b ? -1 : 1);
    };
    const double inf = INFINITY;
    // 1e-300 and 2e-300 count as equal although one is twice the other: both lie below the
    // tolerance, so their plain difference is used, not the ratio.
    const double pairs[][2] = {
        {1, 2},       {2, 1},         {1, 1 + 2e-15},  {1, 1 + 2.3e-15}, {1, 1 + 4.5e-15}, {1, 1 + 5e-15},
        {0, 1e-16},   {0, 3e-15},     {-1e-16, 1e-16}, {-3, -2},         {1e20, 1e20 + 1e5}, {1e20, 1.0001e20},
        {1e308, -1e308}, {5, inf},    {inf, 5},        {-inf, 0},        {inf, inf},       {-inf, inf},
        {NAN, 1},     {1, NAN},       {0.0, -0.0},     {1000000, 1000001}, {1e-300, 2e-300}, {4, 4},
    };
    for (const auto &pair : pairs)
        EXPECT_EQ(ZVNumberCompare(pair[0], pair[1]), rule(pair[0], pair[1])) << pair[0] << " vs " << pair[1];
}

TEST_F(MathTest, RandomAndBaseConvert)
{
    double r = 0;
    // An upper bound below 1 leaves no whole number to draw and is an error.
    ZVMathEvalRandom(ctxt, 0.4, r);
    EXPECT_EQ(TakeErrors(), "469");
    // The draws are random, so only the range can be checked: both ends are allowed, and a bound
    // of 1 leaves 1 as the sole answer.
    for (int i = 0; i < 20; i++)
    {
        ZVMathEvalRandom(ctxt, 1, r);
        EXPECT_EQ(r, 1);
        ZVMathEvalRandom(ctxt, 6, r);
        EXPECT_TRUE(r >= 1 && r <= 6);
    }
    struct Case
    {
        const char *text;
        int from, to;
        const char *expected; // or the error code
    };
    // "-z" in base 36 is -35, which is -100011 in binary. A digit the source base lacks and an
    // empty text both give 42; a source base of 1 gives 41 and a target base of 37 gives 39. The
    // value is held in 32 bits, so 4294967296, 2 to the 32nd, comes out as 0.
    const Case cases[] = {
        {"FF", 16, 10, "255"}, {"-z", 36, 2, "-100011"}, {"12", 2, 10, "42"}, {"", 10, 2, "42"},
        {"1", 1, 10, "41"}, {"1", 10, 37, "39"}, {"0", 10, 16, "0"}, {"4294967296", 10, 10, "0"},
    };
    for (const Case &c : cases)
    {
        ZVStringRef text = ModuleTestString(c.text), result = nullptr;
        ZVMathEvalBaseConvert(ctxt, text, c.from, c.to, result);
        std::string error = TakeErrors();
        // A null result marks failure, and the error code is compared in place of the text.
        EXPECT_EQ(result != nullptr ? ModuleTestUtf8(result) : error, c.expected) << c.text;
        ZVValueRelease(text);
        ZVValueRelease(result);
    }
}

TEST_F(MathTest, Statistics)
{
    // Deliberately out of order: the median needs 1, 2, 3, 10 and averages the middle two to 2.5.
    // The mean is 4, so the squared deviations are 9, 1, 4 and 36, and the population variance is
    // 50 / 4 = 12.5.
    const double values[] = {1, 3, 2, 10};
    double r;
    ZVMathEvalMedian(ctxt, values, 4, r);
    EXPECT_EQ(r, 2.5);
    ZVMathEvalArithmeticMean(ctxt, values, 4, r);
    EXPECT_EQ(r, 4);
    ZVMathEvalSum(ctxt, values, 4, r);
    EXPECT_EQ(r, 16);
    ZVMathEvalMin(ctxt, values, 4, r);
    EXPECT_EQ(r, 1);
    ZVMathEvalMax(ctxt, values, 4, r);
    EXPECT_EQ(r, 10);
    ZVMathEvalPopulationVariance(ctxt, values, 4, r);
    EXPECT_DOUBLE_EQ(r, (9 + 1 + 4 + 36) / 4.0);
    // A sample variance divides by the count less one, so a single value gives 0 / 0, which is not
    // finite.
    ZVMathEvalSampleVariance(ctxt, values, 1, r);
    EXPECT_FALSE(std::isfinite(r));
    // A count of zero sums to 0 and raises no error.
    ZVMathEvalSum(ctxt, values, 0, r);
    EXPECT_EQ(r, 0);
}

TEST_F(MathTest, ArrayArithmetic)
{
    ZVArrayRef a, b, result = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(a));
    ASSERT_TRUE(ZVArrayCreateMutable(b));
    ZVNumberRef one, two;
    ASSERT_TRUE(ZVNumberCreateWithInteger(1, one));
    ASSERT_TRUE(ZVNumberCreateWithInteger(2, two));
    // The arrays share only "x"; "y" is in the first alone. Storing does not use up the test's own
    // references to the numbers, which it releases at the end.
    ZVArrayStoreElement(a, false, ZVNameLookupCString("x"), one);
    ZVArrayStoreElement(a, false, ZVNameLookupCString("y"), two);
    ZVArrayStoreElement(b, false, ZVNameLookupCString("x"), two);
    ZVMathEvalAddArrayToArray(ctxt, a, b, result);
    ASSERT_NE(result, nullptr);
    ZVValueRef value;
    double x;
    ASSERT_TRUE(ZVArrayFetchElement(result, false, ZVNameLookupCString("x"), value));
    ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, value, x));
    EXPECT_EQ(x, 3);
    // A key found only in the first array passes into the sum unchanged, here 2.
    ASSERT_TRUE(ZVArrayFetchElement(result, false, ZVNameLookupCString("y"), value));
    ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, value, x));
    EXPECT_EQ(x, 2);
    ZVValueRelease(result);
    // Reset so that the null check after the failed subtraction shows that no array was made.
    result = nullptr;
    // A key the first array lacks gives the routine's error.
    ZVArrayStoreElement(b, false, ZVNameLookupCString("z"), two);
    ZVMathEvalSubtractArrayFromArray(ctxt, a, b, result);
    EXPECT_EQ(TakeErrors(), "311");
    EXPECT_EQ(result, nullptr);
    // Dividing an array by the number 0 raises the same code as dividing a number by 0.
    ZVMathEvalDivArrayByNumber(ctxt, a, 0, result);
    EXPECT_EQ(TakeErrors(), "159");
    ZVValueRelease(a);
    ZVValueRelease(b);
    ZVValueRelease(one);
    ZVValueRelease(two);
}

TEST_F(MathTest, DescriptorTable)
{
    const ZVModuleMethod *method = nullptr;
    ASSERT_TRUE(ZVModuleLookupMethod("Math.Abs", method));
    // The arity counts the result argument but not the context: Abs takes one number and one
    // result.
    EXPECT_EQ(method->info.arity, 2);
    double r = 0;
    // The routine is stored without its type, so the signature named here has to match the real
    // one exactly; calling through a different function type is undefined behaviour.
    ZVModuleMethodRoutine<void (*)(ZVExecContext &, double, double &)>(*method)(ctxt, -4, r);
    EXPECT_EQ(r, 4);
    EXPECT_TRUE(ZVModuleLookupMethod("strings.offset", method));
    EXPECT_EQ(method->info.arity, 4);
    EXPECT_FALSE(ZVModuleLookupMethod("Math.Nothing", method));
    uint32_t count = 0;
    const ZVModuleMethod *rows = ZVModuleMethods(count);
    // Covers the whole table, so a row added without a routine is reported by name.
    for (uint32_t i = 0; i < count; i++)
        EXPECT_NE(rows[i].routine, nullptr) << rows[i].info.name;
}

} // namespace
