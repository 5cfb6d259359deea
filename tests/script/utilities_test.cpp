// Engine utilities: the integer scanner and the readings built on it, the random generator
// (judged by the C library's drand48, which uses the same generator), the interpreter state,
// the numeric helpers, rectangle and point arithmetic, point lists, ovals and range lists.

#include "script/utilities.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "script/error_list.h"
#include "script/handler_call.h"

#include <gtest/gtest.h>

#include "support/script_object_double.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Checks the engine's utility functions with tables of inputs and expected results, and against
// outside sources where there is one: drand48 for the generator and the maths library for the sine
// table. Each test runs between the fixture's SetUp and TearDown, so it finds the foundation and
// the engine utilities freshly initialised. Several functions under test read process-wide
// settings, such as the random seed, the interpreter flags and the grid, and the interpreter and
// grid tests put theirs back before they end. Functions that return arrays take the pointer and
// count by reference and leave the array to the test to deallocate.
class UtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fatal form matters: when it fails, SetUp returns before the engine utilities are
        // initialised over a missing foundation, and gtest skips the test body.
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVEngineUtilitiesInitialize();
    }
    void TearDown() override { ZVFoundationFinalize(); }

    // The view borrows the characters without copying them, so the text must outlive it; the
    // string literals used here do. The length leaves out the terminating zero.
    static ZVOldString View(const char *text) { return ZVOldString{text, uint32_t(strlen(text))}; }
};

TEST_F(UtilitiesTest, ScanInteger)
{
    // One scanner call. rest is the text that must remain unread afterwards, or nullptr where that
    // is not checked, as in the rows that expect failure.
    struct Case { const char *text; char separator; bool rounding; bool octal; bool done; int32_t value; const char *rest; };
    // In octal "017" is 1 * 8 + 7 = 15, and the digit 9 is still taken, so "019" is 1 * 8 + 9 =
    // 17. Hex may fill all 32 bits, so 0xFFFFFFFF is -1, while decimal stops at 2147483647. With
    // rounding a half goes away from zero, and 2147483647.5 fails because it would round out of
    // range; without rounding a fraction must be all zeros. A minus followed by a space is a
    // finished 0 that leaves "5" unread.
    static const Case kCases[] = {
        {"0x1F", 0, false, false, true, 31, ""},
        {"0x", 0, false, false, false, 0, nullptr},
        {"017", 0, false, true, true, 15, ""},
        {"019", 0, false, true, true, 17, ""},
        {"017", 0, false, false, true, 17, ""},
        {"2147483647", 0, false, false, true, 2147483647, ""},
        {"2147483648", 0, false, false, false, 0, nullptr},
        {"-2147483647", 0, false, false, true, -2147483647, ""},
        {"0xFFFFFFFF", 0, false, false, true, -1, ""},
        {"2.5", 0, true, false, true, 3, ""},
        {"2.4", 0, true, false, true, 2, ""},
        {"-2.5", 0, true, false, true, -3, ""},
        {"2147483647.5", 0, true, false, false, 0, nullptr},
        {"2.00", 0, false, false, true, 2, ""},
        {"2.50", 0, false, false, false, 0, nullptr},
        {"12 , 34", ',', false, false, true, 12, "34"},
        {"12,34", ',', false, false, true, 12, "34"},
        {".", 0, false, false, false, 0, nullptr},
        {"-", 0, false, false, false, 0, nullptr},
        {"- 5", 0, false, false, true, 0, "5"},
        {"  +7  ", 0, false, false, true, 7, ""},
        {"", 0, false, false, false, 0, nullptr},
        {"12abc", 0, false, false, false, 0, nullptr},
        {"12 abc", 0, false, false, true, 12, "abc"},
        {"\xE9", 0, false, false, false, 0, nullptr},
    };
    for (const Case &c : kCases)
    {
        const char *cursor = c.text;
        uint32_t length = uint32_t(strlen(c.text));
        // Starts as the opposite of the expected answer, so a scanner that forgot to set it would
        // fail the row.
        bool done = !c.done;
        // cursor and length go in by reference and come back describing the unread text, which is
        // how the rest column can be compared below.
        int32_t value = ZVScanInteger(cursor, length, c.separator, done, c.rounding, c.octal);
        EXPECT_EQ(done, c.done) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (c.rest != nullptr)
            EXPECT_EQ(std::string(cursor, length), c.rest) << c.text;
    }
}

TEST_F(UtilitiesTest, ViewReadings)
{
    // expected counts where converts is true; the other rows check the refusal alone.
    struct Case { const char *text; bool octal; bool converts; double expected; };
    // The whole text must be one number, apart from spaces around it, so "1 2", "5-3" and "12abc"
    // are refused. 2147483648 is accepted here although the integer scanner refuses it. Overflow
    // is not a failure: "1e999" converts to HUGE_VAL.
    static const Case kReals[] = {
        {"2147483648", false, true, 2147483648.0},
        {"1e3", false, true, 1000},
        {" 12 ", false, true, 12},
        {"0x1F", false, true, 31},
        {"1,000", false, false, 0},
        {"1.5", false, true, 1.5},
        {"-0.25 ", false, true, -0.25},
        {"010", true, true, 8},
        {"5-3", false, false, 0},
        {"0x", false, false, 0},
        {"0xg", false, false, 0},
        {"", false, false, 0},
        {"1 2", false, false, 0},
        {"12abc", false, false, 0},
        // strtod's words for infinity and NaN are no numbers.
        {"inf", false, false, 0},
        {"-Infinity", false, false, 0},
        {"nan", false, false, 0},
        {" NAN(1)", false, false, 0},
        {"1e999", false, true, HUGE_VAL},
    };
    for (const Case &c : kReals)
    {
        // No row expects -99, so a conversion that reports success without writing its result is
        // caught.
        double x = -99;
        EXPECT_EQ(ZVOldStringToReal(View(c.text), x, c.octal), c.converts) << c.text;
        if (c.converts)
            EXPECT_EQ(x, c.expected) << c.text;
    }

    // The prefix form advances past the number and one separator.
    ZVOldString view = View("1.5, 2e1,x");
    bool done;
    EXPECT_EQ(ZVOldStringScanReal(view, ',', done, false), 1.5);
    EXPECT_TRUE(done);
    // The space before 2e1 is skipped and 2e1 is 2 * 10 = 20. The comma after it is used up as
    // well, which is why just "x" is left in the view.
    EXPECT_EQ(ZVOldStringScanReal(view, ',', done, false), 20);
    EXPECT_TRUE(done);
    EXPECT_EQ(std::string(view.chars, view.length), "x");

    int16_t a, b, c, d;
    // Fractions are rounded to the nearest integer, so 20.5 becomes 21. Exactly two numbers are
    // required: one or three is a failure.
    EXPECT_TRUE(ZVOldStringToIntegerPair(View("10, 20.5"), a, b));
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 21);
    EXPECT_FALSE(ZVOldStringToIntegerPair(View("10,20,30"), a, b));
    EXPECT_FALSE(ZVOldStringToIntegerPair(View("10"), a, b));
    EXPECT_TRUE(ZVOldStringToRectangle(View("1,2,3,4"), a, b, c, d));
    EXPECT_EQ(d, 4);
    EXPECT_FALSE(ZVOldStringToRectangle(View("1,2,3"), a, b, c, d));
    // A comma after the fourth number counts as more input, so the text is refused although four
    // good numbers precede it.
    EXPECT_FALSE(ZVOldStringToRectangle(View("1,2,3,4,"), a, b, c, d));

    bool flag = false;
    // flag begins false and is then true, so each of the two successful calls has to change it to
    // pass. Letter case is ignored, but the whole word must match.
    EXPECT_TRUE(ZVOldStringToBoolean(View("TRUE"), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ZVOldStringToBoolean(View("False"), flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(ZVOldStringToBoolean(View("truex"), flag));
    EXPECT_FALSE(ZVOldStringToBoolean(View(""), flag));
}

TEST_F(UtilitiesTest, ViewSearchesAndNames)
{
    struct UrlCase { const char *text; bool is_url; };
    // The scheme needs at least two characters, which keeps the drive path "C:\x" from counting as
    // a URL, and at least one character must follow the colon. It may not start with a digit or
    // hold a space, but plus, dot and hyphen are allowed after the first letter.
    static const UrlCase kUrls[] = {
        {"ab:c", true}, {"ab:", false}, {"C:\\x", false}, {"abc", false}, {"http://x", true},
        {"1a:b", false}, {"a+b.c-d:e", true}, {"a b:c", false}, {"", false},
    };
    for (const UrlCase &c : kUrls)
        EXPECT_EQ(ZVOldStringIsUrl(View(c.text)), c.is_url) << c.text;

    uint32_t offset = 99;
    // The text sought comes first, the text searched second, and the last argument asks for exact
    // case. "LO" is therefore found at offset 3 of "hello" without it and not found with it.
    EXPECT_TRUE(ZVOldStringFind(View("LO"), View("hello"), offset, false));
    EXPECT_EQ(offset, 3u);
    EXPECT_FALSE(ZVOldStringFind(View("LO"), View("hello"), offset, true));
    // Empty text is never a match at offset 0, and text longer than the one searched is simply not
    // found.
    EXPECT_FALSE(ZVOldStringFind(View(""), View("hello"), offset, true));
    EXPECT_FALSE(ZVOldStringFind(View("hello!"), View("hello"), offset, true));

    // A name matches either bare or as a word followed by the name in double quotes, in both cases
    // without regard to letter case. With 49 the word "button" is accepted and "field" is not,
    // while 0 lets "btn" through. Text after the closing quote is ignored, but a missing closing
    // quote means no match.
    EXPECT_TRUE(ZVNameMatchesObjectName(View("OK"), 49, View("ok")));
    EXPECT_TRUE(ZVNameMatchesObjectName(View("button \"OK\""), 49, View("ok")));
    EXPECT_TRUE(ZVNameMatchesObjectName(View("btn \"OK\" x"), 0, View("OK")));
    EXPECT_FALSE(ZVNameMatchesObjectName(View("field \"OK\""), 49, View("OK")));
    EXPECT_FALSE(ZVNameMatchesObjectName(View("button \"OK"), 49, View("OK")));
    EXPECT_FALSE(ZVNameMatchesObjectName(View(""), 49, View("OK")));
}

TEST_F(UtilitiesTest, RandomFollowsDrand48)
{
    // The seeds cover zero and a value with the top bit set, where a signed step in the seeding
    // would show.
    for (uint32_t seed : {0u, 1u, 12345u, 0xDEADBEEFu})
    {
        // Setting the seed does not restart the generator by itself; the reseed call reads
        // ZVRandomSeed and does so.
        ZVRandomSeed = seed;
        ZVRandomReseed();
        srand48(long(seed));
        for (int i = 0; i < 1000; i++)
            ASSERT_EQ(ZVRandomNext(), drand48()) << seed << " " << i;
    }
    // The same seed gives the same sequence, and the integers stay in range.
    ZVRandomSeed = 42;
    ZVRandomReseed();
    // The second reseed below is made without setting ZVRandomSeed again, so this also checks that
    // drawing numbers leaves the seed variable alone.
    double first = ZVRandomNext();
    ZVRandomReseed();
    EXPECT_EQ(ZVRandomNext(), first);
    for (int i = 0; i < 1000; i++)
    {
        // The argument is the number of results, not the largest one: 6 gives 0 to 5.
        int32_t n = ZVRandomInteger(6);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 6);
    }
}

TEST_F(UtilitiesTest, InterpreterStateSavesResetsAndRestores)
{
    // Each setting gets a value other than its reset value, so one that the save, the reset or the
    // restore passes over shows up in the checks.
    ZVErrorSuppressionCount = 3;
    ZVLockMessages = true;
    ZVLockRecent = true;
    ZVLockErrorDialogs = true;
    ZVInterrupt = true;
    ZVDragSpeed = 7;
    ZVExecAbort = true;
    ZVBusyCursor = true;
    ZVTestScriptObject stand_in;
    // The pointer serves as a recognisable address to compare with; the test itself calls nothing
    // on the object.
    ZVScriptObject *marker = &stand_in;
    ZVErrorLockObject = marker;
    ZVDynamicPathCard = marker;

    ZVInterpreterState state;
    ZVInterpreterSaveState(state);
    // Saving is not a plain read: it also turns the busy cursor off, before any reset has run.
    EXPECT_FALSE(ZVBusyCursor);
    ZVInterpreterResetState(true);
    EXPECT_EQ(ZVErrorSuppressionCount, 0);
    EXPECT_FALSE(ZVLockMessages || ZVLockRecent || ZVLockErrorDialogs || ZVInterrupt || ZVExecAbort);
    EXPECT_EQ(ZVDragSpeed, 0);
    EXPECT_EQ(ZVErrorLockObject, nullptr);
    EXPECT_EQ(ZVDynamicPathCard, nullptr);
    EXPECT_FALSE(ZVDynamicPathFlag);

    ZVInterpreterRestoreState(state);
    EXPECT_EQ(ZVErrorSuppressionCount, 3);
    EXPECT_TRUE(ZVLockMessages && ZVLockRecent && ZVLockErrorDialogs && ZVInterrupt && ZVExecAbort && ZVBusyCursor);
    EXPECT_EQ(ZVDragSpeed, 7);
    EXPECT_EQ(ZVErrorLockObject, marker);
    EXPECT_EQ(ZVDynamicPathCard, marker);
    // The globals point at stand_in again after the restore, and it dies with this function, so
    // they must be cleared before the test returns.
    ZVInterpreterResetState(false);
    ZVBusyCursor = false;
}

TEST_F(UtilitiesTest, NumericHelpers)
{
    // The results run from 1 to the limit instead of from 0: 5 wraps to 2, but 3 stays 3. The sign
    // of the first argument is kept, so -4 with a limit of -3 gives -1.
    EXPECT_EQ(ZVMathWrap(5, 3), 2);
    EXPECT_EQ(ZVMathWrap(3, 3), 3);
    EXPECT_EQ(ZVMathWrap(-1, 3), -1);
    EXPECT_EQ(ZVMathWrap(-4, -3), -1);

    // Doubles beyond the int32 range, infinities and NaN saturate instead of being undefined.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double x; int32_t expected; };
    // In-range values are cut toward zero, so -2.9 is -2. NaN has no nearer end of the range to go
    // to and gives 0.
    static const Case kSaturated[] = {
        {2.9, 2}, {-2.9, -2}, {2147483647.5, INT32_MAX}, {1e300, INT32_MAX}, {inf, INT32_MAX},
        {-1e300, INT32_MIN}, {-inf, INT32_MIN}, {std::nan(""), 0}, {-2147483648.0, INT32_MIN},
    };
    for (const Case &c : kSaturated)
        EXPECT_EQ(ZVDoubleToInt32Saturated(c.x), c.expected) << c.x;
    // The fixed scale is 65535 to one, not 65536. That makes 0.5 come to 32767.5, stored as 32767.
    EXPECT_EQ(ZVRealToFixed(1.0), 65535);
    EXPECT_EQ(ZVRealToFixed(1e10), INT32_MAX);
    EXPECT_EQ(ZVRealToFixed(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(ZVFixedToReal(65535 / 2), (65535 / 2) / 65535.0);
    // A scale of 0.5 is stored truncated.
    EXPECT_EQ(ZVRealToFixed(0.5), 32767);

    // Stored integers: fractions go toward zero, but a value a rounding error away from a whole
    // number is that number.
    static const Case kStored[] = {
        {2.9, 2}, {-2.9, -2}, {2.999999, 2}, {21474835.999999996, 21474836}, {-21474835.999999996, -21474836},
        {2147483647.5, INT32_MAX}, {-inf, INT32_MIN}, {std::nan(""), 0}, {0.5, 0},
    };
    for (const Case &c : kStored)
        EXPECT_EQ(ZVDoubleToStoredInt32(c.x), c.expected) << c.x;
    // Every integer read as a fraction and made an integer again is itself, where plain
    // truncation loses a unit (a play rate of 0.1 is stored as 21474836; the largest scales).
    const double kRateUnit = 2147483647.0;
    uint32_t truncation_lost = 0;
    // v is 64 bits wide because the last step goes past INT32_MAX, where a 32-bit counter would
    // overflow. Steps of 9973 visit about 430,000 values across the whole range.
    for (int64_t v = -2147483648LL; v <= 2147483647LL; v += 9973)
    {
        int32_t stored = int32_t(v);
        double rate = stored * 10.0 / kRateUnit;
        EXPECT_EQ(ZVDoubleToStoredInt32(rate / 10 * kRateUnit), stored) << stored;
        EXPECT_EQ(ZVRealToFixed(ZVFixedToReal(stored)), stored) << stored;
        if (ZVDoubleToInt32Saturated(rate / 10 * kRateUnit) != stored)
            truncation_lost++;
    }
    // Without at least one value that plain truncation gets wrong, the loop would prove nothing
    // about the rounding.
    EXPECT_GT(truncation_lost, 0u);

    const uint8_t k44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ZVExtendedToDouble(k44100), 44100.0);
    const uint8_t kMinusHalf[10] = {0xBF, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ZVExtendedToDouble(kMinusHalf), -0.5);
    const uint8_t kZero[10] = {};
    EXPECT_EQ(ZVExtendedToDouble(kZero), 0.0);
    const uint8_t kInfinity[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ZVExtendedToDouble(kInfinity), inf);

    struct MaskCase { uint32_t mask; uint16_t shift; int16_t width; };
    // The shift is the position of the lowest set bit and the width is the length of the run of
    // ones that starts there. 0x00F0F000 therefore gives 12 and 4, and its upper run is ignored.
    // An empty mask gives 32 and 0.
    static const MaskCase kMasks[] = {
        {0, 32, 0}, {0xFF00, 8, 8}, {0x80000000, 31, 1}, {0xFFFFFFFF, 0, 32}, {0x00F0F000, 12, 4},
    };
    for (const MaskCase &c : kMasks)
    {
        uint16_t shift;
        int16_t width;
        ZVMaskShiftAndWidth(c.mask, shift, width);
        EXPECT_EQ(shift, c.shift) << c.mask;
        EXPECT_EQ(width, c.width) << c.mask;
    }

    // The function is called once for each value with its index and keeps the running result in
    // acc, so there is no closing call. The fifth argument depends on the statistic: unused for
    // the maximum here, the count for the geometric mean, the mean for the variance.
    double acc = 0;
    const double values[] = {4, 1, 9};
    double stored[3];
    for (uint32_t i = 0; i < 3; i++)
        ZVStatisticAccumulate("max", i, acc, values[i], 0, nullptr);
    EXPECT_EQ(acc, 9);
    acc = 0;
    // The count of 3 is needed from the first value on, because after the last one acc must
    // already be the cube root of 4 * 1 * 9 = 36.
    for (uint32_t i = 0; i < 3; i++)
        ZVStatisticAccumulate("GeometricMean", i, acc, values[i], 3, nullptr);
    EXPECT_NEAR(acc, std::cbrt(36.0), 1e-12);
    acc = 0;
    // The mean, 14 / 3, has to be known beforehand. What builds up is the sum of the squared
    // deviations, about 32.67, not yet divided by a count.
    for (uint32_t i = 0; i < 3; i++)
        ZVStatisticAccumulate("variance", i, acc, values[i], 14.0 / 3, nullptr);
    EXPECT_NEAR(acc, (4 - 14.0 / 3) * (4 - 14.0 / 3) + (1 - 14.0 / 3) * (1 - 14.0 / 3) + (9 - 14.0 / 3) * (9 - 14.0 / 3), 1e-12);
    // For the median the values are copied into the array by index, so it needs a slot for each
    // value. acc is not reset because it is not read afterwards.
    for (uint32_t i = 0; i < 3; i++)
        ZVStatisticAccumulate("median", i, acc, values[i], 0, stored);
    EXPECT_EQ(stored[2], 9);
}

// The expected numbers stay int, so they are not narrowed to the 16-bit fields: a row must state
// the wrapped result, such as -1, itself.
static bool Same(ZVRectangle r, int x, int y, int w, int h)
{
    return r.x == x && r.y == y && r.width == w && r.height == h;
}

TEST_F(UtilitiesTest, Rectangles)
{
    // One zero side is enough to make a rectangle empty, even with a height of 10.
    ZVRectangle empty = ZVRectangleMake(50, 60, 0, 10);
    ZVRectangle a = ZVRectangleMake(0, 0, 10, 10);
    ZVRectangle far = ZVRectangleMake(20, 30, 5, 5);
    // An empty operand is returned unchanged, position included, whichever side it is on. Two full
    // rectangles that miss each other give zero sizes at the larger left and top, here 20,30.
    EXPECT_TRUE(Same(ZVRectangleIntersect(empty, a), 50, 60, 0, 10));
    EXPECT_TRUE(Same(ZVRectangleIntersect(a, empty), 50, 60, 0, 10));
    EXPECT_TRUE(Same(ZVRectangleIntersect(a, far), 20, 30, 0, 0));
    EXPECT_TRUE(Same(ZVRectangleIntersect(a, ZVRectangleMake(5, -5, 10, 10)), 5, 0, 5, 5));
    EXPECT_TRUE(Same(ZVRectangleUnion(a, far), 0, 0, 25, 35));
    // A union ignores the empty operand; otherwise its position 50,60 would stretch the result.
    EXPECT_TRUE(Same(ZVRectangleUnion(empty, far), 20, 30, 5, 5));
    // Both points belong to the rectangle, so one point is 1 by 1, and x from 3 to 9 is 7 wide.
    // The corners may come in any order.
    EXPECT_TRUE(Same(ZVRectangleFromPoints(5, 5, 5, 5), 5, 5, 1, 1));
    EXPECT_TRUE(Same(ZVRectangleFromPoints(9, 2, 3, 7), 3, 2, 7, 6));
    // Half the spare room is rounded down, not toward zero: (10 - 13) / 2 is -1.5 and gives -2.
    EXPECT_TRUE(Same(ZVRectangleCenter(ZVRectangleMake(0, 0, 10, 10), ZVRectangleMake(0, 0, 3, 13)), 3, -2, 3, 13));
    EXPECT_TRUE(Same(ZVRectangleMoveInside(ZVRectangleMake(95, -5, 10, 10), 0, 0, 100, 100), 90, 0, 10, 10));
    // A rectangle wider than the area cannot fit, so it keeps its width of 200 and lines up with
    // the left edge at 10.
    EXPECT_TRUE(Same(ZVRectangleMoveInside(ZVRectangleMake(0, 0, 200, 10), 10, 0, 100, 100), 10, 0, 200, 10));
    EXPECT_TRUE(Same(ZVRectangleClipTo(ZVRectangleMake(-5, 90, 20, 20), 0, 0, 100, 100), 0, 90, 15, 10));
    EXPECT_TRUE(Same(ZVRectangleClipTo(ZVRectangleMake(-50, 150, 20, 20), 0, 0, 100, 100), 0, 150, 0, 0));
    EXPECT_TRUE(Same(ZVRectangleInset(a, 2), 2, 2, 6, 6));
    // Insetting 10 by 6 on both sides would leave -2, so the size stops at 0 while the origin
    // still moves to 6,6.
    EXPECT_TRUE(Same(ZVRectangleInset(a, 6), 6, 6, 0, 0));
    EXPECT_TRUE(Same(ZVRectangleInset(a, -1), -1, -1, 12, 12));
    EXPECT_TRUE(Same(ZVRectangleScale(ZVRectangleMake(-3, 4, 5, 6), 2), -6, 8, 10, 12));
    // A negative factor divides, cutting toward zero: -3 / 2 is -1 and 5 / 2 is 2.
    EXPECT_TRUE(Same(ZVRectangleScale(ZVRectangleMake(-3, 4, 5, 6), -2), -1, 2, 2, 3));
    EXPECT_TRUE(Same(ZVRectangleOffset(a, 3, -4), 3, -4, 10, 10));
    // Factors and offsets from scripts may be large: the fields wrap to 16 bits, nothing overflows.
    EXPECT_TRUE(Same(ZVRectangleScale(ZVRectangleMake(1, 2, 3, 4), 65536), 0, 0, 0, 0));
    // INT32_MIN has no positive counterpart in 32 bits, so it cannot simply be negated to get the
    // divisor. Any 16-bit field divided by 2147483648 is 0.
    EXPECT_TRUE(Same(ZVRectangleScale(ZVRectangleMake(-32768, 2, 3, 4), INT32_MIN), 0, 0, 0, 0));
    // The low 16 bits of INT32_MAX are all ones, which reads as -1 in a 16-bit field. The sizes
    // are held at 0 before they can wrap.
    EXPECT_TRUE(Same(ZVRectangleInset(a, INT32_MAX), -1, -1, 0, 0));
    EXPECT_TRUE(Same(ZVRectangleOffset(a, INT32_MAX, 0), -1, 0, 10, 10));
    EXPECT_TRUE(Same(ZVRectangleMoveInside(a, INT32_MAX, 0, INT32_MAX, 100), -1, 0, 10, 10));
    EXPECT_TRUE(ZVRectangleContainsPoint(a, 0, 9));
    // The right and bottom edges are outside: with x 0 and width 10, the last column inside is 9.
    // A rectangle may still share those edges and count as within, as the next check shows.
    EXPECT_FALSE(ZVRectangleContainsPoint(a, 10, 9));
    EXPECT_TRUE(ZVRectangleWithin(ZVRectangleMake(2, 2, 8, 8), a));
    EXPECT_FALSE(ZVRectangleWithin(ZVRectangleMake(2, 2, 9, 8), a));

    bool grid = ZVGrid;
    uint16_t size = ZVGridSize;
    ZVGrid = true;
    ZVGridSize = 4;
    struct Snap { int16_t in, out; };
    // The rows fit (v + 2) / 4 * 4 in integer division: 6 gives 8 / 4 = 2 and so 8, and -7 gives
    // -5 / 4 = -1 and so -4.
    for (Snap s : {Snap{5, 4}, Snap{6, 8}, Snap{-6, -4}, Snap{-7, -4}})
    {
        int16_t v = s.in;
        ZVGridSnap(v);
        EXPECT_EQ(v, s.out) << s.in;
    }
    // The grid is still on here, so a size of zero has to be recognised before anything is divided
    // by it.
    ZVGridSize = 0;
    int16_t v = 7;
    ZVGridSnap(v);
    EXPECT_EQ(v, 7);
    ZVGrid = grid;
    ZVGridSize = size;
}

TEST_F(UtilitiesTest, PointLists)
{
    // The outline is closed by repeating its first point at the end, so four corners take five
    // points.
    ZVPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_TRUE(ZVPointsContain(square, 5, 5, 5));
    EXPECT_FALSE(ZVPointsContain(square, 5, 15, 5));
    EXPECT_FALSE(ZVPointsContain(square, 5, -1, 5));
    EXPECT_EQ(square[2].x, 10); // moved back after the test
    EXPECT_FALSE(ZVPointsContain(square, 1, 5, 5));
    // The sides are 64000 long, more than a 16-bit difference can hold, so the test for a point
    // inside has to calculate in a wider type.
    ZVPoint large[] = {{-32000, -32000}, {32000, -32000}, {32000, 32000}, {-32000, 32000}, {-32000, -32000}};
    EXPECT_TRUE(ZVPointsContain(large, 5, 31000, -31000));
    EXPECT_FALSE(ZVPointsContain(large, 5, 32500, 0));
    // The point 5,3 lies 3 from the top edge and is a hit even with a last argument of 0. The
    // centre lies 5 from each edge and needs the larger value.
    EXPECT_TRUE(ZVPointsHitPolyline(square, 5, 5, 3, 0));
    EXPECT_FALSE(ZVPointsHitPolyline(square, 5, 5, 5, 0));
    EXPECT_TRUE(ZVPointsHitPolyline(square, 5, 5, 5, 8));
    EXPECT_EQ(ZVPointSegmentDistanceSquared(0, 0, 10, 0, 5, 3), 9);
    // The nearest place on the segment is its end at 10,0, so the result is 3 * 3 + 4 * 4 = 25.
    // The next row has a segment of no length, where dividing by the length would fail.
    EXPECT_EQ(ZVPointSegmentDistanceSquared(0, 0, 10, 0, 13, 4), 25);
    EXPECT_EQ(ZVPointSegmentDistanceSquared(0, 0, 0, 0, 3, 4), 25);

    ZVPoint moved[] = {{1, 2}, {-32768, -32768}, {3, 4}};
    ZVPointsOffset(moved, 3, 10, 20);
    EXPECT_EQ(moved[0].x, 11);
    // A point with both coordinates -32768 marks a break between lines. Offsetting it would turn
    // it into an ordinary point and join the lines.
    EXPECT_EQ(moved[1].x, -32768);
    EXPECT_EQ(moved[2].y, 24);

    struct Case { const char *text; bool all; std::vector<std::pair<int, int>> points; };
    // An empty line becomes a break and makes the result false, yet the points after it are still
    // read. A stray word between two pairs on one line is passed over without either effect. In
    // the fourth row the single 7 has no partner and adds no point.
    const Case kCases[] = {
        {"1,2\n3,4", true, {{1, 2}, {3, 4}}},
        {"1,2\n\n3,4", false, {{1, 2}, {-32768, -32768}, {3, 4}}},
        {"1.6,2 x 3,-4", true, {{2, 2}, {3, -4}}},
        {"1,2\nx\n7", false, {{1, 2}, {-32768, -32768}}},
        {"", true, {}},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        ZVPoint *points = nullptr;
        uint32_t count = 0;
        EXPECT_EQ(ZVPointsParse(points, count, text), c.all) << c.text;
        // This stops the test before the loop could index past the end of the expected points.
        ASSERT_EQ(count, c.points.size()) << c.text;
        for (uint32_t i = 0; i < count; i++)
        {
            EXPECT_EQ(points[i].x, c.points[i].first) << c.text << " " << i;
            EXPECT_EQ(points[i].y, c.points[i].second) << c.text << " " << i;
        }
        // The array is the caller's to free, also when the parse returned false.
        ZVMemoryDeallocate(points);
        ZVValueRelease(text);
    }
}

// The table the compiler made is the formula's, by the maths library, at every degree.
TEST_F(UtilitiesTest, SineTableIsTheFormulas)
{
    EXPECT_EQ(ZVSineTable[90].s, 32767);
    EXPECT_EQ(ZVSineTable[0].k, 0);
    EXPECT_EQ(ZVSineTable[90].k, 32767);
    // The entries are cut, not rounded: sin 30 is 0.5 and 0.5 * 32767 = 16383.5. k is 32767 less
    // the cut cosine, so it runs from 0 at degree 0 to 32767 at degree 90.
    EXPECT_EQ(ZVSineTable[30].s, 16383);
    for (int i = 0; i <= 90; i++)
    {
        // volatile keeps the compiler from working out the sine and cosine in advance, so the
        // library calculates them at run time.
        volatile double radians = i * M_PI / 180.0;
        EXPECT_EQ(ZVSineTable[i].s, int16_t(std::trunc(std::sin(radians) * 32767.0))) << i;
        EXPECT_EQ(ZVSineTable[i].k, int16_t(32767 - int32_t(std::trunc(std::cos(radians) * 32767.0)))) << i;
    }
}

TEST_F(UtilitiesTest, OvalOutline)
{

    ZVPoint *points = nullptr;
    uint32_t count = 0;
    // Odd sizes give the oval a middle pixel: 10 + 50 = 60 across and 20 + 25 = 45 down. The
    // columns run from 10 to 110.
    ZVRectangle bounds = ZVRectangleMake(10, 20, 101, 51);
    ASSERT_TRUE(ZVOvalPoints(points, count, bounds, 50, 0, 0, 0));
    // A very short list could pass the loop below without showing anything.
    ASSERT_GT(count, 100u);
    for (uint32_t i = 0; i < count; i++)
    {
        EXPECT_TRUE(ZVRectangleContainsPoint(bounds, points[i].x, points[i].y)) << i;
        // A repeated point would make a line of no length in the outline.
        if (i > 0)
            EXPECT_FALSE(points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) << i;
    }
    // Degree 0 is the right-hand middle, 90 the top middle.
    EXPECT_EQ(points[0].x, 110);
    EXPECT_EQ(points[0].y, 45);

    // A filled quarter arc is a wedge through the centre.
    uint32_t arc_count = 0;
    // The array from the first call is handed in again and freed once at the end, so the function
    // must take over what it is given. The separate counter keeps the full outline's count for the
    // comparison.
    ASSERT_TRUE(ZVOvalPoints(points, arc_count, bounds, 50, 0, 90, 0));
    EXPECT_LT(arc_count, count / 2);
    uint32_t wedge_count = 0;
    ASSERT_TRUE(ZVOvalPoints(points, wedge_count, bounds, 50, 0, 90, 0x40));
    EXPECT_EQ(wedge_count, arc_count + 1);
    // The extra point comes last and is the centre of the bounds.
    EXPECT_EQ(points[wedge_count - 1].x, 60);
    EXPECT_EQ(points[wedge_count - 1].y, 45);
    ZVMemoryDeallocate(points);
}

TEST_F(UtilitiesTest, RangeLists)
{
    ZVRange32 *ranges = nullptr;
    uint32_t count = 0;
    // after is the whole list once this step is done; each step works on the result of the one
    // before.
    struct Step { int32_t first, last; std::vector<std::pair<int, int>> after; };
    // Ranges that merely touch are joined: 21 to 29 follows 20 and precedes 30, so it closes the
    // gap into 10 to 40. The last two steps sit at the ends of the int32 range, where looking one
    // past the end of a range would overflow.
    const Step kSteps[] = {
        {10, 20, {{10, 20}}},
        {30, 40, {{10, 20}, {30, 40}}},
        {0, 2, {{0, 2}, {10, 20}, {30, 40}}},
        {21, 29, {{0, 2}, {10, 40}}},
        {3, 3, {{0, 3}, {10, 40}}},
        {-5, 100, {{-5, 100}}},
        {INT32_MAX, INT32_MAX, {{-5, 100}, {INT32_MAX, INT32_MAX}}},
        {INT32_MIN, INT32_MIN, {{INT32_MIN, INT32_MIN}, {-5, 100}, {INT32_MAX, INT32_MAX}}},
    };
    for (const Step &s : kSteps)
    {
        ASSERT_TRUE(ZVRangeListInclude(ranges, count, s.first, s.last));
        ASSERT_EQ(count, s.after.size()) << s.first;
        for (uint32_t i = 0; i < count; i++)
        {
            EXPECT_EQ(ranges[i].first, s.after[i].first) << s.first;
            EXPECT_EQ(ranges[i].last, s.after[i].second) << s.first;
        }
    }
    EXPECT_TRUE(ZVRangeListContains(ranges, count, 50));
    EXPECT_TRUE(ZVRangeListContains(ranges, count, INT32_MAX));
    EXPECT_FALSE(ZVRangeListContains(ranges, count, 101));
    // The count rules, not the pointer: with 0 the array is not searched.
    EXPECT_FALSE(ZVRangeListContains(ranges, 0, 50));
    ZVMemoryDeallocate(ranges);
}

} // namespace

#include "system/system.h"
#include "script/name_constants.h"

namespace
{

TEST_F(UtilitiesTest, LanguageTablesAndEncodings)
{
    ASSERT_TRUE(ZVNameConstantsInitialize());
    // The system object is made if no earlier test in the process made it, and it is left in place
    // afterwards.
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    auto name_text = [](ZVNameRef name) { return std::string(ZVStringGetNativeCString(ZVNameGetString(name))); };
    EXPECT_EQ(name_text(ZVLanguageName(0)), "ansi");
    EXPECT_EQ(name_text(ZVLanguageName(17)), "unicode");
    EXPECT_EQ(name_text(ZVLanguageName(13)), "simpleChinese");
    EXPECT_EQ(name_text(ZVLanguageName(99)), "");

    struct Case { const char *name; uint8_t code; };
    // An unknown name gives 0, the same code as English, so a caller cannot tell the two apart
    // from the result.
    for (Case c : {Case{"ENGLISH", 0}, Case{"Russian", 7}, Case{"w", 17}, Case{"UTF8", 18}, Case{"*", 0},
                   Case{"klingon", 0}})
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString(c.name, text));
        EXPECT_EQ(ZVLanguageFromValue(reinterpret_cast<ZVValueRef>(text)), c.code) << c.name;
        ZVValueRelease(text);
    }
    EXPECT_EQ(ZVLanguageFromCharset(204), 7);
    EXPECT_EQ(ZVLanguageFromCharset(179), 5);
    EXPECT_EQ(ZVLanguageFromCharset(99), 0);

    // The caller owns the returned data. A lambda with a result cannot use the ASSERT macros,
    // which return nothing, hence EXPECT.
    auto data_of = [](const std::string &bytes) {
        ZVDataRef data = nullptr;
        EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), data));
        return data;
    };
    // Releases the data it is given, which is why encoded has no release of its own in the loop
    // below while decoded and input do.
    auto bytes_of = [](ZVDataRef data) {
        std::string bytes(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
        ZVValueRelease(data);
        return bytes;
    };
    struct Round { std::string encoded; uint8_t language; std::string utf16le; };
    // The UTF-16 texts contain zero bytes, so their lengths are written out; built from the
    // literal alone, the first one would end after "c".
    const Round kRounds[] = {
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", 18, std::string("c\0a\0f\0\xE9\0 \0\x3D\xD8\x00\xDE", 14)},
        {"\xC0\xFF", 7, std::string("\x10\x04\x4F\x04", 4)},     // Windows-1251
        {"\xE9\x80", 0, std::string("\xE9\x00\xAC\x20", 4)},     // Windows-1252
        {"", 18, ""},
    };
    for (const Round &r : kRounds)
    {
        ZVDataRef input = data_of(r.encoded), decoded = nullptr, encoded = nullptr;
        ASSERT_TRUE(ZVDataDecodeLanguage(input, r.language, decoded));
        std::string units(reinterpret_cast<const char *>(ZVDataGetBytePointer(decoded)), ZVDataGetByteCount(decoded));
        EXPECT_EQ(units, r.utf16le) << int(r.language);
        ASSERT_TRUE(ZVDataEncodeLanguage(decoded, r.language, encoded));
        EXPECT_EQ(bytes_of(encoded), r.encoded) << int(r.language);
        ZVValueRelease(decoded);
        ZVValueRelease(input);
    }
    // The name constants were set up after the foundation and go before TearDown finalises it.
    ZVNameConstantsFinalize();
}

} // namespace
