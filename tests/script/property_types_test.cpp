// Property value conversions: typed getters and setters reached through rows of each code,
// range and reading errors, enumerations and word sets, list joining and splitting, read-only
// codes, and the named colour, backdrop and stack-file version types.

#include "script/custom_types.h"
#include "script/property_types.h"

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "script/color_host.h"
#include "script/field_host.h"
#include "support/display_host_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// What the fake accessors saw and what they answer.
struct Probe
{
    // Counts accessor calls, so a test can tell a value refused before the setter (0) from an
    // accepted one (1), even when the accepted value is itself zero or empty.
    int calls = 0;
    int32_t int_value = 0;
    uint32_t uint_value = 0;
    // Meaningful when calls is not 0: it starts false, and an optional setter sets it true on
    // receiving a null pointer.
    bool got_none = false;
    std::vector<std::string> strings;
    std::vector<int32_t> integers;
    std::vector<ZVPoint> points;
    uint8_t mixed = 0;
    ZVExecValueTag exec_tag = 0;

    // Getter answers.
    bool answer_none = false;
    // Read by GetPoints. Like the other preset answers it is wiped by Reset(), so a test fills it
    // after that call.
    std::vector<ZVPoint> answer_points;
};

// The accessors are plain functions and the tests pass a null object, so this pointer is their way
// to the running test's probe. It is valid from SetUp to TearDown.
Probe *g_probe = nullptr;

std::string Text(ZVStringRef string)
{
    const char *c = ZVStringGetNativeCString(string);
    return c == nullptr ? "<none>" : c;
}

void SetInt(ZVExecContext &, void *, int32_t value)
{
    g_probe->calls++;
    g_probe->int_value = value;
}
void SetUInt(ZVExecContext &, void *, uint32_t value)
{
    g_probe->calls++;
    g_probe->uint_value = value;
}
// The optional setters get a pointer, and null stands for no value. The number is copied out
// during the call, so the probe never holds on to the caller's storage.
void SetOptionalUInt(ZVExecContext &, void *, uint32_t *value)
{
    g_probe->calls++;
    g_probe->got_none = value == nullptr;
    if (value != nullptr)
        g_probe->uint_value = *value;
}
void SetOptionalInt(ZVExecContext &, void *, int32_t *value)
{
    g_probe->calls++;
    g_probe->got_none = value == nullptr;
    if (value != nullptr)
        g_probe->int_value = *value;
}
void SetOptionalString(ZVExecContext &, void *, ZVStringRef value)
{
    // The text is copied into a std::string, so the check afterwards does not depend on how long
    // the caller keeps its reference.
    g_probe->calls++;
    g_probe->got_none = value == nullptr;
    if (value != nullptr)
        g_probe->strings.push_back(Text(value));
}
// x_value works both ways: it arrives pointing at storage for the answer, and the getter either
// writes through it or replaces it with null to say there is no value. Writing through it after
// setting it to null would crash.
void GetOptionalBool(ZVExecContext &, void *, uint8_t *&x_value)
{
    g_probe->calls++;
    if (g_probe->answer_none)
        x_value = nullptr;
    else
        *x_value = 1;
}
void GetInt(ZVExecContext &, void *, int32_t &r_value) { r_value = g_probe->int_value; }
void GetUInt(ZVExecContext &, void *, uint32_t &r_value) { r_value = g_probe->uint_value; }
// Fills both outputs whatever the flag is, so a result of "mixed" shows that the flag won over a
// number that was there as well.
void GetMixedUInt(ZVExecContext &, void *, uint8_t &r_mixed, uint32_t &r_value)
{
    r_mixed = g_probe->mixed;
    r_value = g_probe->uint_value;
}
void GetMixedOptionalInt(ZVExecContext &, void *, uint8_t &r_mixed, int32_t *&x_value)
{
    r_mixed = g_probe->mixed;
    *x_value = g_probe->int_value;
}
// The array is allocated here and handed over together with its count. This function keeps no
// pointer to it, so releasing it falls to the caller.
void GetPoints(ZVExecContext &, void *, uint32_t &r_count, ZVPoint *&r_points)
{
    uint32_t count = uint32_t(g_probe->answer_points.size());
    ZVMemoryNewArray(count, r_points);
    for (uint32_t i = 0; i < count; i++)
        r_points[i] = g_probe->answer_points[i];
    r_count = count;
}
void SetPoints(ZVExecContext &, void *, uint32_t count, ZVPoint *points)
{
    g_probe->calls++;
    // Copies the points during the call, so the test can look at them after the caller's array is
    // gone.
    g_probe->points.assign(points, points + count);
}
void SetStrings(ZVExecContext &, void *, uint32_t count, ZVStringRef *strings)
{
    g_probe->calls++;
    g_probe->strings.clear();
    for (uint32_t i = 0; i < count; i++)
        g_probe->strings.push_back(Text(strings[i]));
}
void SetIntegers(ZVExecContext &, void *, uint32_t count, int32_t *integers)
{
    g_probe->calls++;
    g_probe->integers.assign(integers, integers + count);
}
// The value arrives by value and the setter frees it, so ownership passes to the setter. The tag
// is noted first, because the value must not be read once it has been freed.
void SetExec(ZVExecContext &, void *, ZVExecValue value)
{
    g_probe->calls++;
    g_probe->exec_tag = value.type;
    ZVExecValueFree(value);
}
// The custom code passes an untyped buffer. For the version type it holds one uint32_t, and both
// custom accessors rely on that size and type.
void SetCustomVersion(ZVExecContext &, void *, void *buffer)
{
    g_probe->calls++;
    g_probe->uint_value = *static_cast<uint32_t *>(buffer);
}
void GetCustomVersion(ZVExecContext &, void *, void *buffer) { *static_cast<uint32_t *>(buffer) = g_probe->uint_value; }

// Each entry is a word, its value and a read-only flag. Value 1 appears twice, so order matters:
// both words set 1, but reading 1 gives "transparent" because it stands before "clear".
const ZVExecEnumTypeElementInfo kModeElements[] = {
    {"opaque", 0, 0},
    {"transparent", 1, 0},
    {"legacy", 2, 1}, // reported, never set
    {"clear", 1, 0},
};
// The count of 4 is written by hand and has to follow the array when entries are added or removed.
const ZVExecEnumTypeInfo kModeType = {"Test.Mode", 4, kModeElements};

// The number is a bit position, not a mask: "italic" is 1 << 1 = 2 and "underline" is 1 << 5 = 32.
// The positions need not be consecutive.
const ZVExecSetTypeElementInfo kStyleElements[] = {{"bold", 0}, {"italic", 1}, {"underline", 5}};
const ZVExecSetTypeInfo kStyleType = {"Test.Styles", 3, kStyleElements};

ZVPropertyInfo Row(ZVPropertyValueType type, ZVPropertyAccessor getter, ZVPropertyAccessor setter,
                   const void *info = nullptr)
{
    // Starts from an all-zero row, so fields not set below are zero or null. Passing nullptr as
    // getter or setter makes a row that lacks that direction.
    ZVPropertyInfo row = {};
    row.property = 1;
    row.type = type;
    row.type_info = info;
    row.getter = getter;
    row.setter = setter;
    return row;
}

class PropertyTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The foundation comes first because the error lists and the context are built on it.
        // ASSERT stops the set-up at the first failure, and TearDown undoes the steps in reverse
        // order.
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        g_probe = &probe;
    }
    void TearDown() override
    {
        // Cleared first, so no accessor can reach a probe that is about to be destroyed along with
        // the fixture.
        g_probe = nullptr;
        ZVExecContextDestroy(ctxt);
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // A string held as text (tag 3).
    ZVExecValue String(const char *text)
    {
        ZVExecValue value = {};
        ZVStringRef string;
        EXPECT_TRUE(ZVStringCreateWithCString(text, string));
        // Puts the string into the value. The tag is then written explicitly, so the test decides
        // which tag the conversion sees.
        ZVExecValueSetValue(value, string);
        value.type = kZVExecValueTagStringRef;
        return value;
    }
    // A value held as any value (tag 1), as a variable hands it over.
    ZVExecValue AnyValue(const char *text)
    {
        // Builds the same content as String() and changes the tag alone, so a difference in
        // outcome between the two can come from nothing but the tag.
        ZVExecValue value = String(text);
        value.type = kZVExecValueTagValueRef;
        return value;
    }
    // Gives the execution error list as text, for example "453,0,0" when one error was reported.
    // The copied string belongs to this method and is released once its text is taken.
    std::string Errors()
    {
        ZVStringRef text;
        if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
            return "<failed>";
        std::string result = Text(text);
        ZVValueRelease(text);
        return result;
    }
    // The text form of an execution value (consumed).
    std::string ValueText(ZVExecValue &value)
    {
        // Checked before converting, so a getter that left its result unset shows as "<unset>" and
        // is not confused with an empty string.
        if (value.type == kZVExecValueTagNone)
            return "<unset>";
        ZVStringRef string;
        if (!ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagStringRef, &string))
            return "<failed>";
        // The conversion has used up the value, so the tag goes back to none. That lets a test
        // pass the same variable to the next get without a stale reference in it.
        value.type = kZVExecValueTagNone;
        std::string result = Text(string);
        ZVValueRelease(string);
        return result;
    }
    // Lets one test run many cases: an error or status left by one case would otherwise show up in
    // the next. The probe is assigned in place, so g_probe stays valid, but answers set earlier
    // are lost and must be set again.
    void Reset()
    {
        ZVErrorListClear(ZVExecutionErrorList);
        ctxt.status = kZVExecStatusNormal;
        probe = Probe();
    }

    ZVExecContext ctxt;
    Probe probe;
};

TEST_F(PropertyTypesTest, RangesOfIntegerCodes)
{
    struct Case
    {
        ZVPropertyValueType type;
        const char *text;
        bool called;
    };
    // The cases sit on both sides of each limit: -32768 and 32767 pass for Int16 while -32769 and
    // 40000 do not, and 65535 passes for UInt16 while 65536 does not. 40000 as Int32 shows that
    // the limit comes from the code and not from the setter.
    static const Case kCases[] = {
        {kZVPropertyTypeInt16, "40000", false},  {kZVPropertyTypeInt16, "-32768", true},
        {kZVPropertyTypeInt16, "-32769", false}, {kZVPropertyTypeInt16, "32767", true},
        {kZVPropertyTypeUInt16, "65535", true},  {kZVPropertyTypeUInt16, "65536", false},
        {kZVPropertyTypeMixedInt16, "40000", false}, {kZVPropertyTypeMixedUInt16, "70000", false},
        {kZVPropertyTypeInt32, "40000", true},
    };
    for (const Case &c : kCases)
    {
        Reset();
        // The cast drops the accessor's type, so the compiler cannot notice a setter that does not
        // fit the code. Signed codes must therefore be paired with SetInt and the others with
        // SetUInt here.
        bool is_signed = c.type == kZVPropertyTypeInt16 || c.type == kZVPropertyTypeMixedInt16 ||
                         c.type == kZVPropertyTypeInt32;
        ZVPropertyInfo row = Row(c.type, nullptr, is_signed ? ZVPropertyAccessorCast(SetInt)
                                                            : ZVPropertyAccessorCast(SetUInt));
        ZVPropertyInfoSetValue(ctxt, &row, nullptr, String(c.text));
        // The setters take 32 bits even for the 16-bit codes, so 40000 would fit the parameter. A
        // count of 0 proves that the range was checked before the call.
        EXPECT_EQ(probe.calls, c.called ? 1 : 0) << c.type << " " << c.text;
        if (c.called)
        {
            EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
            // Comparing as text works because the accepted inputs are plain decimal numbers, which
            // std::to_string writes back in the same form.
            EXPECT_EQ(is_signed ? std::to_string(probe.int_value) : std::to_string(probe.uint_value), c.text);
        }
        else
        {
            EXPECT_EQ(ctxt.status, kZVExecStatusError);
            EXPECT_EQ(Errors(), "453,0,0") << c.type << " " << c.text;
        }
    }
}

TEST_F(PropertyTypesTest, OptionalCodesTakeEmptyAsNone)
{
    ZVPropertyInfo row = Row(kZVPropertyTypeOptionalUInt8, nullptr, ZVPropertyAccessorCast(SetOptionalUInt));
    // Empty text is not a number, yet it is no error for an optional code: the setter is called
    // once, with a null pointer.
    ZVPropertyInfoSetValue(ctxt, &row, nullptr, AnyValue(""));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.got_none);

    // A script's empty, the empty string in tag 3, is no value too.
    Reset();
    ZVPropertyInfoSetValue(ctxt, &row, nullptr, String(""));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.got_none);

    // An optional string takes the empty string as given.
    Reset();
    // The contrast to the number row above: for text an empty string is a real value, so the
    // setter gets a string and not null.
    ZVPropertyInfo text_row = Row(kZVPropertyTypeOptionalString, nullptr, ZVPropertyAccessorCast(SetOptionalString));
    ZVPropertyInfoSetValue(ctxt, &text_row, nullptr, String(""));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FALSE(probe.got_none);
    EXPECT_EQ(probe.strings, std::vector<std::string>{""});

    Reset();
    // 300 is above 255, the top of an unsigned 8-bit number. Being optional does not soften the
    // range check, and a value out of range is an error rather than none.
    ZVPropertyInfoSetValue(ctxt, &row, nullptr, String("300"));
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(Errors(), "453,0,0");

    Reset();
    ZVPropertyInfo signed_row = Row(kZVPropertyTypeOptionalInt16, nullptr, ZVPropertyAccessorCast(SetOptionalInt));
    ZVPropertyInfoSetValue(ctxt, &signed_row, nullptr, AnyValue("-12"));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.int_value, -12);
}

TEST_F(PropertyTypesTest, OptionalGetterWithoutValueGivesEmpty)
{
    ZVPropertyInfo row = Row(kZVPropertyTypeOptionalBool, ZVPropertyAccessorCast(GetOptionalBool), nullptr);
    // The getter will replace its pointer with null, which has to come out as an empty string
    // rather than as an unset value or false.
    probe.answer_none = true;
    ZVExecValue value = {};
    ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
    EXPECT_EQ(value.type, kZVExecValueTagStringRef);
    EXPECT_EQ(ValueText(value), "");

    probe.answer_none = false;
    ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
    // With a value present the result keeps its own boolean tag. It becomes the word "true" in
    // ValueText, not in the getter.
    EXPECT_EQ(value.type, kZVExecValueTagBool);
    EXPECT_EQ(ValueText(value), "true");
}

TEST_F(PropertyTypesTest, EnumerationWords)
{
    ZVPropertyInfo row = Row(kZVPropertyTypeEnum, ZVPropertyAccessorCast(GetInt), ZVPropertyAccessorCast(SetInt),
                             &kModeType);
    // The odd capitals show that enumeration words match without regard to case, unlike the words
    // of a set.
    ZVPropertyInfoSetValue(ctxt, &row, nullptr, String("TransParent"));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.int_value, 1);

    // Getting gives the first entry with the value.
    ZVExecValue value = {};
    // The probe still holds the 1 stored by the setter, so this reads back what was just set.
    // "clear" has the value 1 too but comes later in the table.
    ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
    EXPECT_EQ(ValueText(value), "transparent");

    // A read-only entry is reported but cannot be set.
    probe.int_value = 2;
    ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
    EXPECT_EQ(ValueText(value), "legacy");
    Reset();
    // The word is in the table, so the refusal comes from its read-only flag. The setter is not
    // reached and error 854 is reported.
    ZVPropertyInfoSetValue(ctxt, &row, nullptr, String("legacy"));
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(Errors(), "854,0,0");
    EXPECT_EQ(ctxt.status, kZVExecStatusError);

    // A value no entry has leaves the result unset.
    Reset();
    // Set after Reset(), which would turn it back into 0, and 0 is a valid entry ("opaque").
    probe.int_value = 9;
    ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
    EXPECT_EQ(value.type, kZVExecValueTagNone);
}

TEST_F(PropertyTypesTest, WordSets)
{
    ZVPropertyInfo row = Row(kZVPropertyTypeSet, ZVPropertyAccessorCast(GetUInt), ZVPropertyAccessorCast(SetUInt),
                             &kStyleType);
    struct Case
    {
        const char *text;
        uint32_t bits;
    };
    // Matching is exact for each item. "bold,italic" gives 1 | 2 = 3, but in "bold, italic" the
    // second item begins with a space and is dropped, leaving 1. "Bold" fails on its capital, and
    // the unknown "nothing" is skipped without stopping "underline" (32).
    static const Case kCases[] = {
        {"bold,italic", 3}, {"bold, italic", 1}, {"Bold", 0}, {"underline,nothing", 32}, {"", 0},
    };
    for (const Case &c : kCases)
    {
        Reset();
        ZVPropertyInfoSetValue(ctxt, &row, nullptr, String(c.text));
        // The setter runs in every case, even when no word matched. Unknown words thus lead to a
        // smaller set, not to a refusal.
        EXPECT_EQ(probe.calls, 1) << c.text;
        EXPECT_EQ(probe.uint_value, c.bits) << c.text;
    }
    // Bits 0 and 5 are set, so the words come out in table order, joined by a comma without a
    // space. That is the form the setter reads back.
    probe.uint_value = 1 | 32;
    ZVExecValue value = {};
    ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
    EXPECT_EQ(ValueText(value), "bold,underline");
    probe.uint_value = 0;
    ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
    EXPECT_EQ(ValueText(value), "");
}

TEST_F(PropertyTypesTest, SplittingLists)
{
    // Integers: an empty item inside the list fails rather than dropping what follows it.
    struct IntegerCase
    {
        const char *text;
        bool ok;
        std::vector<int32_t> expected;
    };
    // One final separator ends the list and adds no item, so "1,2," gives two numbers, while an
    // empty item before another one or at the start fails. Empty text is a list of no elements,
    // and "0x10" is read as hexadecimal 16.
    static const IntegerCase kIntegerCases[] = {
        {"1,2,3", true, {1, 2, 3}}, {"1,2,,3", false, {}}, {"1,x", false, {}}, {",1", false, {}},
        {"1,2,", true, {1, 2}},     {"", true, {}},         {"0x10,-4", true, {16, -4}},
    };
    for (const IntegerCase &c : kIntegerCases)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        // Starts at a wrong number on purpose: for empty text the split has to write 0 itself, or
        // the comparison below would run over 99 elements.
        uint32_t count = 99;
        int32_t *elements = nullptr;
        bool ok = ZVSplitIntegerList(text, ',', count, elements);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok)
            EXPECT_EQ(std::vector<int32_t>(elements, elements + count), c.expected) << c.text;
        // Runs for failed splits as well, so elements must then be null or an array that can be
        // deleted.
        ZVMemoryDeleteArray(elements);
        ZVValueRelease(text);
    }

    // Reals fail on an empty item the same way.
    ZVStringRef reals;
    ASSERT_TRUE(ZVStringCreateWithCString("1.5\n\n2", reals));
    uint32_t count = 0;
    double *doubles = nullptr;
    EXPECT_FALSE(ZVSplitRealList(reals, '\n', count, doubles));
    ZVValueRelease(reals);

    // Strings keep every item, empty ones and a final one included.
    ZVStringRef strings;
    // The final comma counts here, unlike in a number list: "1,2,,3," has five items, the last one
    // empty.
    ASSERT_TRUE(ZVStringCreateWithCString("1,2,,3,", strings));
    ZVStringRef *items = nullptr;
    ASSERT_TRUE(ZVSplitStringList(strings, ',', count, items));
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < count; i++)
        texts.push_back(Text(items[i]));
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "", "3", ""}));
    // Takes the count because the strings are released along with the array. The texts were copied
    // above, so the comparison does not depend on the items.
    ZVStringListFree(items, count);
    ZVValueRelease(strings);
}

// The engine's point reading, which the lists of points stand on.
bool PointReadingAnswers()
{
    ZVStringRef text;
    if (!ZVStringCreateWithCString("1,2", text))
        return false;
    // Both start at 0, which matches neither expected number, so a reading that returns true
    // without writing its results still fails.
    int16_t x = 0, y = 0;
    bool read = ZVStringToPoint(text, x, y) && x == 1 && y == 2;
    ZVValueRelease(text);
    return read;
}

TEST_F(PropertyTypesTest, PointListsThroughRows)
{
    // Checked first so that a fault in reading a single point is reported as such and not as a
    // puzzling failure of the lists below.
    ASSERT_TRUE(PointReadingAnswers());
    ZVPropertyInfo points = Row(kZVPropertyTypeLinesOfPoint, ZVPropertyAccessorCast(GetPoints),
                                ZVPropertyAccessorCast(SetPoints));
    // Three points come out of this text: 10,20, then a separator for the empty line, then 30,40.
    // The final line break adds no fourth point.
    ZVPropertyInfoSetValue(ctxt, &points, nullptr, String("10,20\n\n30,40\n"));
    ASSERT_EQ(probe.calls, 1);
    ASSERT_EQ(probe.points.size(), 3u);
    // An empty line is stored as a point at -32768, the lowest 16-bit number, so that coordinate
    // marks a break and is not a place.
    EXPECT_EQ(probe.points[1].x, -32768);
    EXPECT_EQ(probe.points[2].y, 40);

    Reset();
    // The first line is a good point, but one bad line refuses the whole list: the setter does not
    // get a partial result, and the error is 848.
    ZVPropertyInfoSetValue(ctxt, &points, nullptr, String("10,20\nsome text"));
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(Errors(), "848,0,0");

    // A separator point shows as an empty line.
    Reset();
    probe.answer_points = {{1, 2}, {-32768, -32768}, {3, 4}};
    ZVExecValue value = {};
    ZVPropertyInfoGetValue(ctxt, &points, nullptr, value);
    EXPECT_EQ(ValueText(value), "1,2\n\n3,4");
}

TEST_F(PropertyTypesTest, NumberAndTextListsThroughRows)
{
    ZVPropertyInfo integers = Row(kZVPropertyTypeItemsOfInteger, nullptr, ZVPropertyAccessorCast(SetIntegers));
    // The split fails on the empty item, and through a row that becomes error 453 with no call to
    // the setter.
    ZVPropertyInfoSetValue(ctxt, &integers, nullptr, String("4,,5"));
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(Errors(), "453,0,0");
    Reset();
    ZVPropertyInfoSetValue(ctxt, &integers, nullptr, String("4,5"));
    EXPECT_EQ(probe.integers, (std::vector<int32_t>{4, 5}));

    Reset();
    ZVPropertyInfo texts = Row(kZVPropertyTypeItemsOfString, nullptr, ZVPropertyAccessorCast(SetStrings));
    // The same shape of text that fails for integers is accepted for strings, where an empty item
    // is a value like the others.
    ZVPropertyInfoSetValue(ctxt, &texts, nullptr, String("a,,b"));
    EXPECT_EQ(probe.strings, (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(PropertyTypesTest, JoiningLists)
{
    const int32_t integers[] = {1, -2, 3};
    ZVStringRef text;
    ASSERT_TRUE(ZVFormatIntegerList(integers, 3, ',', text));
    EXPECT_EQ(Text(text), "1,-2,3");
    ZVValueRelease(text);
    const double reals[] = {1.5, 2};
    ASSERT_TRUE(ZVFormatRealList(reals, 2, '\n', text));
    // Reals are written with six decimals, so even the whole number 2 becomes "2.000000". Integers
    // have no such padding.
    EXPECT_EQ(Text(text), "1.500000\n2.000000");
    ZVValueRelease(text);
    // A null array is allowed when the count is 0. The check below compares pointers, so the
    // result must be the shared empty string itself and not a new string without characters.
    ASSERT_TRUE(ZVFormatIntegerList(nullptr, 0, ',', text));
    EXPECT_EQ(text, ZVEmptyString);
    ZVValueRelease(text);
}

TEST_F(PropertyTypesTest, MixedChunksAnswerMixed)
{
    ZVPropertyInfo plain = Row(kZVPropertyTypeMixedUInt32ReadOnly, ZVPropertyAccessorCast(GetMixedUInt), nullptr);
    ZVPropertyInfo optional =
        Row(kZVPropertyTypeMixedOptionalInt32ReadOnly, ZVPropertyAccessorCast(GetMixedOptionalInt), nullptr);
    // Two different numbers, so the results show which getter answered for which row.
    probe.uint_value = 7;
    probe.int_value = -7;
    ZVExecValue value = {};
    ZVPropertyInfoGetValue(ctxt, &plain, nullptr, value);
    EXPECT_EQ(ValueText(value), "7");
    ZVPropertyInfoGetValue(ctxt, &optional, nullptr, value);
    EXPECT_EQ(ValueText(value), "-7");
    // The getters still deliver 7 and -7, but from here the flag decides and both rows answer with
    // the word "mixed".
    probe.mixed = 1;
    ZVPropertyInfoGetValue(ctxt, &plain, nullptr, value);
    EXPECT_EQ(ValueText(value), "mixed");
    ZVPropertyInfoGetValue(ctxt, &optional, nullptr, value);
    EXPECT_EQ(ValueText(value), "mixed");
}

TEST_F(PropertyTypesTest, ExecValueGoesToTheSetterUnconverted)
{
    ZVPropertyInfo row = Row(kZVPropertyTypeExecValue, nullptr, ZVPropertyAccessorCast(SetExec));
    ZVExecValue number = {};
    // 2.5 would change its tag if it were turned into text or an integer on the way, so seeing the
    // double tag in the setter proves that no conversion took place. SetExec frees the value, so
    // the test does not.
    number.double_value = 2.5;
    number.type = kZVExecValueTagDouble;
    ZVPropertyInfoSetValue(ctxt, &row, nullptr, number);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.exec_tag, kZVExecValueTagDouble);
}

// Codes without a set form, rows without a setter and unknown codes never reach an accessor
// and never stop the engine: the script sees a property that cannot be set (or read).
TEST_F(PropertyTypesTest, CodesWithoutAFormReportInsteadOfStopping)
{
    // Each row carries both accessors, so the refusal must come from the code and not from a
    // missing setter. 6, 7, 18, 37 and 62 also stand in the second list, so they can be neither
    // set nor read.
    static const ZVPropertyValueType kReadOnly[] = {4, 6, 7, 18, 37, 44, 46, 49, 59, 62, 1000};
    for (ZVPropertyValueType type : kReadOnly)
    {
        Reset();
        ZVPropertyInfo row = Row(type, ZVPropertyAccessorCast(GetUInt), ZVPropertyAccessorCast(SetUInt));
        ZVPropertyInfoSetValue(ctxt, &row, nullptr, String("5"));
        EXPECT_EQ(probe.calls, 0) << type;
        EXPECT_EQ(ctxt.status, kZVExecStatusError) << type;
        EXPECT_EQ(Errors(), "361,0,0") << type;
        // The query has to agree with what setting really does, so that a caller can ask
        // beforehand instead of provoking error 361.
        EXPECT_FALSE(ZVPropertyTypeCanSet(type)) << type;
    }
    Reset();
    // The reverse case: this code can be set, but the row has no setter. The outcome is the same
    // error 361.
    ZVPropertyInfo no_setter = Row(kZVPropertyTypeUInt32, ZVPropertyAccessorCast(GetUInt), nullptr);
    ZVPropertyInfoSetValue(ctxt, &no_setter, nullptr, String("5"));
    EXPECT_EQ(Errors(), "361,0,0");

    // The getter is present but must not be used: the result stays unset and the error is 348, not
    // the 361 of a refused set.
    static const ZVPropertyValueType kWriteOnly[] = {6, 7, 18, 37, 43, 62};
    for (ZVPropertyValueType type : kWriteOnly)
    {
        Reset();
        ZVPropertyInfo row = Row(type, ZVPropertyAccessorCast(GetUInt), ZVPropertyAccessorCast(SetUInt));
        ZVExecValue value = {};
        ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
        EXPECT_EQ(value.type, kZVExecValueTagNone) << type;
        EXPECT_EQ(Errors(), "348,0,0") << type;
    }
}

// ---- Custom types ---------------------------------------------------------------------------

// Only "red" is a colour name.
struct RedIsNamed final : ColorHostDouble
{
    bool ParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name) override
    {
        if (ZVStringIsEqualToCString(text, "red", kZVStringOptionCompareFolded))
        {
            r_color = ZVColor{0, 0xFFFF, 0, 0, 0};
            // Retained because the caller receives a reference of its own and gives it back
            // through ZVColorPropertyFree. The name keeps the spelling of the input.
            r_name = ZVValueRetain(text);
            return true;
        }
        // The name is set to null before the numbers are tried, so neither a plain colour nor a
        // failed parse leaves a stale name behind.
        r_name = nullptr;
        return ParseColor(text, r_color);
    }
};

TEST_F(PropertyTypesTest, NamedColors)
{
    RedIsNamed colors;
    // Puts the fake in place of the colour host for this test. It is declared after colors and so
    // ends before it, which means the host never points at a destroyed object.
    ZVWiredScope<ZVColorHost> naming(ZVTheColorHost, &colors);

    struct Case
    {
        const char *text;
        const char *formatted;
        bool named;
    };
    static const Case kCases[] = {{"red", "red", true}, {"255,0,0", "255,0,0", false}, {"0,128,255", "0,128,255", false}};
    for (const Case &c : kCases)
    {
        Reset();
        ZVStringRef text, formatted;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        ZVNamedColor color = {};
        ZVColorPropertyParse(ctxt, text, color);
        ASSERT_EQ(ctxt.status, kZVExecStatusNormal) << c.text;
        EXPECT_EQ(color.name != nullptr, c.named) << c.text;
        // The fake returns its red with flags 0, so finding all flags set shows that the parse
        // function sets them itself and does not rely on the host.
        EXPECT_EQ(color.color.flags, kZVColorFlagsAll);
        // "red" and "255,0,0" are the same colour, yet each formats as it was entered: a name,
        // where there is one, goes before the numbers.
        ASSERT_TRUE(ZVColorPropertyFormat(ctxt, color, formatted));
        EXPECT_EQ(Text(formatted), c.formatted);
        ZVColorPropertyFree(ctxt, color);
        ZVValueRelease(formatted);
        ZVValueRelease(text);
    }

    ZVStringRef bad;
    ASSERT_TRUE(ZVStringCreateWithCString("not a colour", bad));
    ZVNamedColor color = {};
    ZVColorPropertyParse(ctxt, bad, color);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    EXPECT_EQ(Errors(), "415,0,0");
    ZVValueRelease(bad);

    // Names compare without regard to case; a named colour never equals an unnamed one.
    ZVStringRef red, upper;
    ASSERT_TRUE(ZVStringCreateWithCString("red", red));
    ASSERT_TRUE(ZVStringCreateWithCString("Red", upper));
    // a and b share a name but not their components. a and c share components, but c has no name.
    // c and d, both unnamed, differ just in the first and last fields.
    ZVNamedColor a = {red, {0, 0xFFFF, 0, 0, 7}}, b = {upper, {0, 0, 0, 0, 7}}, c = {nullptr, {0, 0xFFFF, 0, 0, 0}};
    // With two names the components are ignored: b is black and still equals a.
    EXPECT_TRUE(ZVColorPropertyIsEqual(a, b));
    EXPECT_FALSE(ZVColorPropertyIsEqual(a, c));
    EXPECT_FALSE(ZVColorPropertyIsEqual(c, a));
    ZVNamedColor d = {nullptr, {1, 0xFFFF, 0, 0, 7}};
    // Without names the red, green and blue parts decide, and the other two fields do not count.
    EXPECT_TRUE(ZVColorPropertyIsEqual(c, d));
    ZVValueRelease(red);
    ZVValueRelease(upper);
}

TEST_F(PropertyTypesTest, Backdrops)
{
    struct Case
    {
        const char *text;
        ZVBackdropKind kind;
        const char *formatted;
    };
    // "NONE", "0" and empty text all mean no backdrop and format as "none", so the output need not
    // repeat the input. A single number such as 12 is a pattern, and three numbers are a colour.
    static const Case kCases[] = {
        {"NONE", kZVBackdropKindNone, "none"}, {"0", kZVBackdropKindNone, "none"}, {"", kZVBackdropKindNone, "none"},
        {"12", kZVBackdropKindPattern, "12"},  {"10,20,30", kZVBackdropKindColor, "10,20,30"},
    };
    for (const Case &c : kCases)
    {
        Reset();
        ZVStringRef text, formatted;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        ZVBackdrop backdrop = {};
        // A kind that no case expects, so the parse has to write the field even when the answer is
        // no backdrop.
        backdrop.kind = 99;
        ZVBackdropPropertyParse(ctxt, text, backdrop);
        ASSERT_EQ(ctxt.status, kZVExecStatusNormal) << c.text;
        EXPECT_EQ(backdrop.kind, c.kind) << c.text;
        ASSERT_TRUE(ZVBackdropPropertyFormat(ctxt, backdrop, formatted));
        EXPECT_EQ(Text(formatted), c.formatted);
        ZVBackdropPropertyFree(ctxt, backdrop);
        ZVValueRelease(formatted);
        ZVValueRelease(text);
    }
    // A kind without a text form makes formatting return false and sets the error status. Nothing
    // is released afterwards, because no string was made.
    ZVBackdrop odd = {};
    odd.kind = 7;
    ZVStringRef text = nullptr;
    EXPECT_FALSE(ZVBackdropPropertyFormat(ctxt, odd, text));
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
}

TEST_F(PropertyTypesTest, StackFileVersions)
{
    struct Case
    {
        const char *text;
        uint32_t version; // 0: error 632
        const char *formatted;
    };
    // The number is major * 1000 + minor * 100 + last part * 10, so 6.9.9 is 6000 + 900 + 90 =
    // 6990. "6.10" gives 6000 + 1000 = 7000 and reads back as "7.0". 2.3.9 (2390) falls below the
    // accepted versions and 7.1 (7100) above them, while "7" lacks its minor part.
    static const Case kCases[] = {
        {"2.4", 2400, "2.4"}, {"2.3.9", 0, nullptr}, {"6.9.9", 6990, "6.9.9"}, {"7.0", 7000, "7.0"},
        {"7.1", 0, nullptr},  {"7", 0, nullptr},     {"6.10", 7000, "7.0"},    {"5.5", 5500, "5.5"},
        {"2.4.1", 2410, "2.4.1"}, {"x", 0, nullptr}, {"999999999.0", 0, nullptr},
    };
    for (const Case &c : kCases)
    {
        Reset();
        // Through a row of the custom code, as the global property takes it.
        ZVPropertyInfo row = Row(kZVPropertyTypeCustom, ZVPropertyAccessorCast(GetCustomVersion),
                                 ZVPropertyAccessorCast(SetCustomVersion), &ZVStackFileVersionTypeInfo);
        ZVPropertyInfoSetValue(ctxt, &row, nullptr, String(c.text));
        // 0 marks a refused text. The loop moves on here because the setter was not called and
        // there is nothing to read back.
        if (c.version == 0)
        {
            EXPECT_EQ(probe.calls, 0) << c.text;
            EXPECT_EQ(Errors(), "632,0,0") << c.text;
            continue;
        }
        ASSERT_EQ(probe.calls, 1) << c.text;
        EXPECT_EQ(probe.uint_value, c.version) << c.text;
        ZVExecValue value = {};
        // The getter returns the number the setter just stored, so this checks the whole way from
        // text to number and back.
        ZVPropertyInfoGetValue(ctxt, &row, nullptr, value);
        EXPECT_EQ(ValueText(value), c.formatted);
    }
}

} // namespace

namespace
{

// Components have 16 bits and the text shows the upper 8: 0xFFFF becomes 255 and 0x8080 becomes
// 128.
void GetColor(ZVExecContext &, void *, ZVColor &r_color) { r_color = ZVColor{0, 0xFFFF, 0x8080, 0, 7}; }
void SetColor(ZVExecContext &, void *, ZVColor color)
{
    g_probe->calls++;
    // Packs the upper byte of each component into one number, red highest, so "1,2,3" can be
    // checked as 0x010203.
    g_probe->uint_value = uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 | (color.blue >> 8);
}
void GetRectangle(ZVExecContext &, void *, ZVRectangle &r_rectangle) { r_rectangle = ZVRectangle{10, 20, 30, 40}; }
void GetWideRectangle(ZVExecContext &, void *, int32_t *r_numbers)
{
    // 100000 and 2000000 do not fit in 16 bits, so a path that narrowed the numbers would change
    // them.
    const int32_t numbers[4] = {-5, 100000, 7, 2000000};
    memcpy(r_numbers, numbers, sizeof numbers);
}
void SetWideRectangle(ZVExecContext &, void *, int32_t *numbers)
{
    g_probe->calls++;
    // Relies on the caller passing exactly four numbers, since no count comes with the pointer.
    g_probe->integers.assign(numbers, numbers + 4);
}

TEST_F(PropertyTypesTest, ColoursAndRectanglesInTheirTypedForms)
{
    ZVPropertyInfo color = Row(kZVPropertyTypeColor, ZVPropertyAccessorCast(GetColor), ZVPropertyAccessorCast(SetColor));
    ZVExecValue value = {};
    ZVPropertyInfoGetValue(ctxt, &color, nullptr, value);
    EXPECT_EQ(value.type, kZVExecValueTagColor);
    EXPECT_EQ(ValueText(value), "255,128,0");
    ZVPropertyInfoSetValue(ctxt, &color, nullptr, String("1,2,3"));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.uint_value, 0x010203u);

    ZVPropertyInfo rectangle = Row(kZVPropertyTypeRectangle, ZVPropertyAccessorCast(GetRectangle), nullptr);
    ZVPropertyInfoGetValue(ctxt, &rectangle, nullptr, value);
    EXPECT_EQ(value.type, kZVExecValueTagRectangle);
    EXPECT_EQ(value.rectangle_value.width, 30);
    // The value was looked at directly and not passed to ValueText, which would have used it up,
    // so it is freed here before the variable is used again.
    ZVExecValueFree(value);

    // 32-bit rectangles travel as text; the wide reading takes values beyond 16 bits.
    Reset();
    ZVPropertyInfo wide = Row(kZVPropertyTypeInt32RectangleWide, ZVPropertyAccessorCast(GetWideRectangle),
                              ZVPropertyAccessorCast(SetWideRectangle));
    ZVPropertyInfoGetValue(ctxt, &wide, nullptr, value);
    EXPECT_EQ(ValueText(value), "-5,100000,7,2000000");
    // The space after the first comma is accepted here, although a word set would drop such an
    // item. 70000 lies beyond 16 bits and has to arrive whole.
    ZVPropertyInfoSetValue(ctxt, &wide, nullptr, String("1, 70000,-3,4"));
    EXPECT_EQ(probe.integers, (std::vector<int32_t>{1, 70000, -3, 4}));
    // Too few numbers, too many, no numbers, one beyond 32 bits, and empty text. Each is refused
    // as a whole with error 853, so the setter never sees part of a rectangle.
    static const char *const kBad[] = {"1,2,3", "1,2,3,4,5", "a,b,c,d", "1,2,3,99999999999", ""};
    for (const char *text : kBad)
    {
        Reset();
        ZVPropertyInfoSetValue(ctxt, &wide, nullptr, String(text));
        EXPECT_EQ(probe.calls, 0) << text;
        EXPECT_EQ(Errors(), "853,0,0") << text;
    }
}

// The last characters of a text value go to the end of the field before a property is
// applied to a range past its end.
std::string g_field_text;
struct FieldEnd final : ZVFieldHost
{
    bool SetTextRange(ZVObject *, ZVObject *, uint32_t start, uint32_t end, ZVStringRef text) override
    {
        // Accepts nothing but an insertion at the very end, so a call that tried to replace
        // existing text would leave g_field_text unchanged and fail the test.
        if (start != kZVFieldTextEnd || end != kZVFieldTextEnd)
            return false;
        g_field_text += Text(text);
        return true;
    }
    bool SetPlainText(ZVObject *, ZVObject *, ZVStringRef) override { return false; }
};

TEST_F(PropertyTypesTest, FieldRangesPastTheEndGetTheMissingText)
{
    {
        // The inner block ends the fake's time as field host, so the last check of this test meets
        // the default host again.
        FieldEnd fields;
        ZVWiredScope<ZVFieldHost> appending(ZVTheFieldHost, &fields);
        g_field_text = "abc";
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString("abcdef", text));
        uint32_t start = 0, end = 0;
        // The 0 after the range is the number of missing characters. With none missing the field
        // text stays as it is, although the range 3 to 6 is the same as in the next call.
        ZVFieldChunkPrepareRange(ctxt, nullptr, nullptr, reinterpret_cast<ZVValueRef>(text), 3, 6, 0, start, end);
        EXPECT_EQ(g_field_text, "abc");
        // Three characters are missing, so the last three of "abcdef", "def", are added to "abc".
        // The range from 3 to 6 then covers text that exists.
        ZVFieldChunkPrepareRange(ctxt, nullptr, nullptr, reinterpret_cast<ZVValueRef>(text), 3, 6, 3, start, end);
        EXPECT_EQ(g_field_text, "abcdef");
        // Both variables began at 0, so these values can only have been written by the calls
        // above.
        EXPECT_EQ(start, 3u);
        EXPECT_EQ(end, 6u);
        ZVValueRelease(text);
    }
    // The text layer's own: no field, no text.
    EXPECT_FALSE(ZVTheFieldHost.Get().SetTextRange(nullptr, nullptr, 0, 0, ZVEmptyString));
}

} // namespace
