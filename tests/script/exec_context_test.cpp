// The execution context and execution values: defaults, copies and delimiters, the comparison
// mode of the option bytes, raising errors at the statement's position, the value forms of the
// plain tags, conversions between tags (saturation of out-of-range doubles, the cached number of
// a text), the operand form of arithmetic; and the engine's name constants.

#include "script/exec_context.h"

#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "system/system.h"
#include "script/conversions.h"
#include "script/exec_value.h"
#include "script/name_constants.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "script/variable.h"
#include "script/color_host.h"
#include "script/display_host.h"

#include <gtest/gtest.h>

#include "support/script_object_double.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace
{

// Reads the count straight from the header that these types share with ZVValueRef, so it takes
// strings, names and other values alike. It neither retains nor releases, so calling it does not
// disturb the count being checked.
template <typename T> int32_t Refs(T *value) { return reinterpret_cast<ZVValueRef>(value)->references; }

// Gives each test an initialised foundation, error lists and a context made with three null
// arguments. Only the context is built anew as a member; the error list, the delimiter constants,
// the secure mode flags and the global variables are process-wide, so a test that changes the
// flags or makes globals has to put them back itself.
class ExecContextTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on the
    // foundation and the error lists. The context comes last because its default delimiters are
    // constants of the foundation.
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Reverse order of SetUp. The context may still hold references to delimiters, so it has
        // to let go of them before the foundation that owns the string constants is finalised.
        ZVExecContextDestroy(ctxt);
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // Borrows the value and returns a copy of its text, so the caller still has to release the
    // value. The type code is checked before the cast; any other kind yields a marker text, which
    // makes the comparison fail readably instead of reading foreign memory as a string.
    static std::string Text(ZVValueRef value)
    {
        ZVStringRef string;
        if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
            return "<not a string>";
        string = reinterpret_cast<ZVStringRef>(value);
        return ZVStringGetNativeCString(string);
    }

    // The caller owns the one reference returned and must release it or hand it on. EXPECT is used
    // because ASSERT needs a function that returns void; after a failure the result may be null.
    static ZVStringRef MakeString(const char *text)
    {
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString(text, string));
        return string;
    }

    // Text of the global execution error list, one record per line in the form number,line,column
    // with an optional hint after a further comma. The copied string is released here, once its
    // characters are in the result.
    std::string ErrorText()
    {
        ZVStringRef text;
        if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
            return "<failed>";
        std::string result = ZVStringGetNativeCString(text);
        ZVValueRelease(text);
        return result;
    }

    ZVExecContext ctxt;
};

TEST_F(ExecContextTest, FreshContextHasTheDefaults)
{
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
    EXPECT_EQ(ctxt.number_format_width, 8);
    EXPECT_EQ(ctxt.number_format_maximum, 6);
    EXPECT_EQ(ctxt.number_format_minimum, 0);
    EXPECT_EQ(ctxt.century_cutoff, 35);
    EXPECT_EQ(ctxt.line, 0);
    EXPECT_EQ(ctxt.column, 0);
    // Copies the seven option bytes into a temporary list, so one check covers them. They are
    // bytes and not bools, which matters where a value other than 0 or 1 is stored.
    for (uint8_t option : {ctxt.convert_octals, ctxt.case_sensitive, ctxt.form_sensitive, ctxt.whole_matches,
                           ctxt.use_system_date, ctxt.use_unicode, ctxt.numeric_hint})
        EXPECT_EQ(option, 0);
    EXPECT_EQ(ctxt.item_delimiter, ZVCommaString);
    EXPECT_EQ(ctxt.column_delimiter, ZVTabString);
    EXPECT_EQ(ctxt.line_delimiter, ZVNewlineString);
    EXPECT_EQ(ctxt.row_delimiter, ZVNewlineString);
    EXPECT_EQ(ctxt.parent_script_use, nullptr);
}

TEST_F(ExecContextTest, CopyHoldsTheSameDelimitersWithOneMoreReferenceOnceOneIsSet)
{
    // The constants are shared by the whole process and their counts at this point are unknown, so
    // the checks below compare against these starting counts rather than fixed numbers.
    int32_t comma = Refs(ZVCommaString), tab = Refs(ZVTabString);
    int32_t newline = Refs(ZVNewlineString);
    ctxt.status = kZVExecStatusExitRepeat;
    ctxt.line = 7;
    // A context that set no delimiter, and its copy, share the defaults without holding them.
    ZVExecContext copy;
    // The destination is a context without references of its own. It is destroyed before it is
    // filled again further down, so no held delimiter is lost by overwriting.
    ZVExecContextCopy(copy, ctxt);
    EXPECT_EQ(copy.status, kZVExecStatusExitRepeat);
    EXPECT_EQ(copy.line, 7);
    EXPECT_EQ(copy.item_delimiter, ZVCommaString);
    EXPECT_EQ(Refs(ZVCommaString), comma);
    ZVExecContextDestroy(copy);
    EXPECT_EQ(Refs(ZVCommaString), comma);

    // Once one is set, the context holds all four, and a copy each once more.
    ZVStringRef bar = MakeString("|");
    // Newline is the default of both the line and the row delimiter. Replacing the row delimiter
    // leaves one use of it, so its count rises by 1 and not by 2. The bar goes to 2: one reference
    // from MakeString and one from the context.
    ZVExecContextSetRowDelimiter(ctxt, bar);
    EXPECT_EQ(Refs(ZVCommaString), comma + 1);
    EXPECT_EQ(Refs(ZVTabString), tab + 1);
    EXPECT_EQ(Refs(ZVNewlineString), newline + 1);
    EXPECT_EQ(Refs(bar), 2);
    ZVExecContextCopy(copy, ctxt);
    EXPECT_EQ(copy.row_delimiter, bar);
    EXPECT_EQ(Refs(ZVCommaString), comma + 2);
    EXPECT_EQ(Refs(ZVNewlineString), newline + 2);
    EXPECT_EQ(Refs(bar), 3);
    ZVExecContextDestroy(copy);
    // The fixture's context is destroyed early so that the counts can be seen to return to their
    // starting values, with the bar back at the test's own reference.
    ZVExecContextDestroy(ctxt);
    EXPECT_EQ(Refs(ZVCommaString), comma);
    EXPECT_EQ(Refs(ZVTabString), tab);
    EXPECT_EQ(Refs(ZVNewlineString), newline);
    EXPECT_EQ(Refs(bar), 1);
    ZVValueRelease(bar);
    // TearDown destroys the context once more, so it has to be a valid one again by then.
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
}

TEST_F(ExecContextTest, DelimitersAreReplacedWithTheirReferences)
{
    ZVStringRef semicolon = MakeString(";;");
    ZVExecContextSetItemDelimiter(ctxt, semicolon);
    EXPECT_EQ(Refs(semicolon), 2);
    // Taking the new reference and dropping the old one must cancel out when both are the same
    // string, so the count stays at 2.
    ZVExecContextSetItemDelimiter(ctxt, semicolon); // the same string again
    EXPECT_EQ(Refs(semicolon), 2);
    // Each delimiter slot holds its own reference: one for the test, one for the item slot and one
    // for the line slot make 3.
    ZVExecContextSetLineDelimiter(ctxt, semicolon);
    EXPECT_EQ(Refs(semicolon), 3);
    // Putting the constants back drops both slot references, 3 to 1, and what is left is the
    // reference released below.
    ZVExecContextSetItemDelimiter(ctxt, ZVCommaString);
    ZVExecContextSetLineDelimiter(ctxt, ZVNewlineString);
    EXPECT_EQ(Refs(semicolon), 1);
    ZVValueRelease(semicolon);
}

// The two option bytes form a two-bit choice: both on compares exactly, case alone gives
// nonliteral, form alone gives caseless, neither gives folded. The pair 2, 2 lands in the same
// mode as 0, 0 because the bytes are compared with 1, not tested for being nonzero.
TEST_F(ExecContextTest, OptionBytesChooseTheComparisonMode)
{
    struct Case { uint8_t case_sensitive, form_sensitive; ZVStringCompareOptions mode; };
    static const Case kCases[] = {
        {1, 1, kZVStringOptionCompareExact},  {1, 0, kZVStringOptionCompareNonliteral},
        {0, 1, kZVStringOptionCompareCaseless}, {0, 0, kZVStringOptionCompareFolded},
        // A byte other than exactly 1 reads as false.
        {2, 2, kZVStringOptionCompareFolded},
    };
    for (const Case &c : kCases)
    {
        ctxt.case_sensitive = c.case_sensitive;
        ctxt.form_sensitive = c.form_sensitive;
        EXPECT_EQ(ZVExecContextGetCaseSensitivity(ctxt), c.mode) << int(c.case_sensitive) << int(c.form_sensitive);
    }
}

TEST_F(ExecContextTest, ThrowsRecordAtTheStatementAndSetStatusError)
{
    // The thrown errors take their position from these two fields, so 219 with the hint becomes
    // "219,12,3,abc".
    ctxt.line = 12;
    ctxt.column = 3;
    ZVStringRef hint = MakeString("abc");
    ZVExecContextLegacyThrow(ctxt, 219, hint);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    // Set back by hand, since a throw leaves the status at error. The final status check then
    // shows what the last throw did and not a leftover.
    ctxt.status = kZVExecStatusNormal;
    ZVExecContextLegacyThrow(ctxt, 220);
    ctxt.status = kZVExecStatusNormal;
    // The largest 32-bit unsigned number must appear as 4294967295 in the record; read as signed
    // it would come out as -1.
    ZVExecContextThrowWithNumber(ctxt, 221, 4294967295u);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    // Records stand in the order thrown, and one without a hint ends after the column with no
    // trailing comma.
    EXPECT_EQ(ErrorText(), "219,12,3,abc\n220,12,3\n221,12,3,4294967295");

    // The language's throw replaces the text and marks it thrown; later additions are ignored.
    ctxt.status = kZVExecStatusNormal;
    // The thrown text stands alone, without number or position, and the three records collected
    // before are gone.
    ZVExecContextUserThrow(ctxt, hint);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "abc");
    EXPECT_TRUE(ZVExecutionErrorList->thrown);
    ctxt.status = kZVExecStatusNormal;
    // The record is dropped but the status still turns to error, so execution is stopped even when
    // the text does not change.
    ZVExecContextLegacyThrow(ctxt, 222);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "abc");
    ZVValueRelease(hint);
}

// Relies on the global secure mode flags being clear, which is why the test that sets them ends by
// writing 0. A passing check must leave both the status and the error list untouched.
TEST_F(ExecContextTest, AllowedFacilitiesPassTheSecureChecks)
{
    EXPECT_TRUE(ZVExecContextEnsureDiskAccessAllowed(ctxt));
    EXPECT_TRUE(ZVExecContextEnsureNetworkAccessAllowed(ctxt));
    EXPECT_TRUE(ZVExecContextEnsureProcessAllowed(ctxt));
    EXPECT_TRUE(ZVExecContextEnsurePrintingAllowed(ctxt));
    EXPECT_TRUE(ZVExecContextEnsurePrivacyAllowed(ctxt));
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));
}

TEST_F(ExecContextTest, ResultVariableTakesTextsNumbersAndValues)
{
    // Without engine open the global is made on first use and found by name afterwards.
    ASSERT_TRUE(ZVResultSetCString("can't open file"));
    // This pointer is kept for the rest of the test. The later setters must write into the same
    // variable, as the lookup at the end confirms, so the pointer stays good until the globals are
    // deleted.
    ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Text(ZVVariableGetValue(result)), "can't open file");

    ASSERT_TRUE(ZVResultSetCStringChecked(""));
    EXPECT_EQ(Text(ZVVariableGetValue(result)), "");
    // A null pointer is accepted and stored as the empty text, with the same outcome as the empty
    // string above.
    ASSERT_TRUE(ZVResultSetCString(nullptr));
    EXPECT_EQ(Text(ZVVariableGetValue(result)), "");

    ZVResultSetBoolean(true);
    EXPECT_EQ(Text(ZVVariableGetValue(result)), "true");
    ZVResultSetDouble(2.5);
    // A double is stored in the variable under its own tag rather than turned into text first, so
    // the field is read directly here.
    EXPECT_EQ(result->value.type, kZVExecValueTagDouble);
    EXPECT_EQ(result->value.double_value, 2.5);

    char *heap;
    // Fifteen bytes are the fourteen characters of the text and its closing zero. The setter below
    // takes over the block, so the test does not free it.
    ASSERT_TRUE(ZVMemoryAllocateCopy("extract failed", 15, heap));
    ZVResultSetCStringAndRelease(heap);
    EXPECT_EQ(Text(ZVVariableGetValue(result)), "extract failed");

    ZVStringRef value = MakeString("x");
    ASSERT_TRUE(ZVResultSetValue(value));
    EXPECT_EQ(Text(ZVVariableGetValue(result)), "x");
    ZVValueRelease(value);

    // Clearing empties the content but keeps the variable itself, so references to it stay valid.
    ZVExecContextClearResult(ctxt);
    EXPECT_TRUE(ZVVariableIsEmpty(result));
    EXPECT_EQ(ZVVariableLookupGlobalWithCString("ZVresult"), result);
    // The global outlives the context, so it is deleted here while the foundation is still up.
    ZVVariableDeleteGlobals();
}

TEST_F(ExecContextTest, NoHandlerMeansNoItAndNoVariables)
{
    EXPECT_EQ(ZVExecContextGetItReference(ctxt), nullptr);
    // Setting fails and marks the statement as failed, whereas the getter above just returns null.
    // Callers that read must test for null themselves.
    EXPECT_FALSE(ZVExecContextSetIt(ctxt, ZVTrue));
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    ZVVariableReference *reference = nullptr;
    EXPECT_EQ(ZVExecContextFindVariable(ctxt, ZVEmptyName, reference), kZVParseStatusError);
    EXPECT_EQ(reference, nullptr);
}

TEST_F(ExecContextTest, ForbiddenFacilitiesRecordTheirErrorAtTheStatement)
{
    // Pairs each check with the record it must leave, so the five functions run through one loop
    // by pointer.
    struct Case { bool (*ensure)(ZVExecContext &); const char *error; };
    static const Case kCases[] = {
        {ZVExecContextEnsureDiskAccessAllowed, "679,12,3"},
        {ZVExecContextEnsureNetworkAccessAllowed, "680,12,3"},
        {ZVExecContextEnsureProcessAllowed, "681,12,3"},
        {ZVExecContextEnsurePrintingAllowed, "684,12,3"},
        {ZVExecContextEnsurePrivacyAllowed, "685,12,3"},
    };
    ZVSecureModeFlags = kZVSecureModeAll;
    ctxt.line = 12;
    ctxt.column = 3;
    for (const Case &c : kCases)
    {
        // Records accumulate in the global list. Without this, the second round would read
        // "679,12,3" and "680,12,3" together and fail.
        ZVErrorListClear(ZVExecutionErrorList);
        ctxt.status = kZVExecStatusNormal;
        EXPECT_FALSE(c.ensure(ctxt)) << c.error;
        EXPECT_EQ(ctxt.status, kZVExecStatusError);
        EXPECT_EQ(ErrorText(), c.error);
    }
    // Only the process bit: disk access stays allowed.
    ZVSecureModeFlags = kZVSecureModeProcess;
    // The flags are tested bit by bit: with the process bit alone, one facility is refused while
    // another still passes.
    ctxt.status = kZVExecStatusNormal;
    EXPECT_TRUE(ZVExecContextEnsureDiskAccessAllowed(ctxt));
    EXPECT_FALSE(ZVExecContextEnsureProcessAllowed(ctxt));
    // The flags are global and the fixture does not reset them; left set, they would make later
    // tests in this process fail.
    ZVSecureModeFlags = 0;
}

// ---- Execution values ---------------------------------------------------------------------------

TEST_F(ExecContextTest, PlainTagsHaveTheirValueForms)
{
    ZVExecValue v{};

    v.type = kZVExecValueTagRectangle;
    // The rectangle holds position and size, while its text holds the edges: 10 + 30 gives the
    // right edge 40 and 20 + 40 gives the bottom edge 60.
    v.rectangle_value = ZVRectangle{10, 20, 30, 40};
    ZVValueRef value;
    ASSERT_TRUE(ZVExecValueToValue(ctxt, v.type, &v, value));
    EXPECT_EQ(Text(value), "10,20,40,60");
    ZVValueRelease(value);

    v.point_value = ZVPoint{-5, 7};
    // The tag argument decides how the union is read. v.type still says rectangle here and in the
    // conversions below, and is not consulted.
    ASSERT_TRUE(ZVExecValueToValue(ctxt, kZVExecValueTagPoint, &v, value));
    EXPECT_EQ(Text(value), "-5,7");
    ZVValueRelease(value);

    // Channels have 16 bits and the text has 8: 65535 is 255 times 257, and 32896 is 128 times
    // 257.
    v.color_value = ZVColor{0, 65535, 32896, 0, 0};
    ASSERT_TRUE(ZVExecValueToValue(ctxt, kZVExecValueTagColor, &v, value));
    EXPECT_EQ(Text(value), "255,128,0");
    ZVValueRelease(value);

    v.bool_value = 0;
    ASSERT_TRUE(ZVExecValueToValue(ctxt, kZVExecValueTagBool, &v, value));
    // Booleans are shared constants, so comparing pointers is enough. The result is released like
    // the others, because the conversion hands its caller a reference in each case.
    EXPECT_EQ(value, ZVFalse);
    ZVValueRelease(value);

    v.char_value = 'A';
    ASSERT_TRUE(ZVExecValueToValue(ctxt, kZVExecValueTagChar, &v, value));
    EXPECT_EQ(Text(value), "A");
    ZVValueRelease(value);

    // Above 2147483647 an unsigned integer becomes a real.
    v.uint_value = 4294967295u;
    ASSERT_TRUE(ZVExecValueToValue(ctxt, kZVExecValueTagUInt, &v, value));
    ASSERT_EQ(ZVValueGetTypeCode(value), kZVValueTypeCodeNumber);
    EXPECT_TRUE(ZVNumberIsReal(reinterpret_cast<ZVNumberRef>(value)));
    // A double represents each 32-bit integer exactly, so equality is a fair check without a
    // tolerance.
    EXPECT_EQ(ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value)), 4294967295.0);
    ZVValueRelease(value);

    v = ZVExecValue{};
    ASSERT_TRUE(ZVExecValueToValue(ctxt, kZVExecValueTagNone, &v, value));
    EXPECT_EQ(value, ZVNull);
    ZVValueRelease(value);
}

TEST_F(ExecContextTest, NumericTagsConvertByTheTable)
{
    // Inputs and expected results are doubles, wide enough for the integer types in the table.
    // Doubles are truncated toward zero: -1.5 becomes -1, which as unsigned wraps to 4294967295.
    // Values somewhat beyond the range wrap too, as 4294967301 is 2^32 + 5 and gives 5, whereas
    // 1e30 clamps to the maximum and -1e30 to 0.
    struct Case { ZVExecValueTag from; double input; ZVExecValueTag to; double expected; };
    static const Case kCases[] = {
        {kZVExecValueTagInt, -1, kZVExecValueTagUInt, 4294967295.0},
        {kZVExecValueTagUInt, 4294967295.0, kZVExecValueTagInt, -1},
        {kZVExecValueTagDouble, -1.5, kZVExecValueTagInt, -1},
        {kZVExecValueTagDouble, -1.5, kZVExecValueTagUInt, 4294967295.0},
        {kZVExecValueTagDouble, 2.5, kZVExecValueTagInt, 2},
        {kZVExecValueTagDouble, 2.7, kZVExecValueTagInt, 2},
        {kZVExecValueTagFloat, 1.5, kZVExecValueTagDouble, 1.5},
        {kZVExecValueTagFloat, 1.5, kZVExecValueTagInt, 1},
        {kZVExecValueTagUInt, 4294967295.0, kZVExecValueTagDouble, 4294967295.0},
        {kZVExecValueTagDouble, 4294967301.0, kZVExecValueTagUInt, 5}, // low 32 bits
        // Out of range and NaN saturate instead of reaching undefined behaviour.
        {kZVExecValueTagDouble, 1e30, kZVExecValueTagInt, 2147483647},
        {kZVExecValueTagDouble, -1e30, kZVExecValueTagInt, -2147483648.0},
        {kZVExecValueTagDouble, INFINITY, kZVExecValueTagInt, 2147483647},
        {kZVExecValueTagDouble, -INFINITY, kZVExecValueTagInt, -2147483648.0},
        {kZVExecValueTagDouble, NAN, kZVExecValueTagInt, 0},
        {kZVExecValueTagDouble, NAN, kZVExecValueTagUInt, 0},
        {kZVExecValueTagDouble, 1e30, kZVExecValueTagUInt, 4294967295.0},
        {kZVExecValueTagDouble, -1e30, kZVExecValueTagUInt, 0},
        {kZVExecValueTagDouble, 1e300, kZVExecValueTagFloat, INFINITY},
        {kZVExecValueTagFloat, INFINITY, kZVExecValueTagInt, 2147483647},
    };
    for (const Case &c : kCases)
    {
        ZVExecValue from{};
        switch (c.from)
        {
        // The tag picks the union member to fill. The casts are exact for the integer rows, since
        // their inputs fit the types they are cast to.
        case kZVExecValueTagInt: from.int_value = int32_t(c.input); break;
        case kZVExecValueTagUInt: from.uint_value = uint32_t(c.input); break;
        case kZVExecValueTagDouble: from.double_value = c.input; break;
        case kZVExecValueTagFloat: from.float_value = float(c.input); break;
        }
        ZVExecValue to{};
        ASSERT_TRUE(ZVExecValueConvert(ctxt, c.from, &from, c.to, &to)) << c.input;
        // The branches share the common type double, so the integers widen without loss before the
        // comparison.
        double got = c.to == kZVExecValueTagInt      ? to.int_value
                     : c.to == kZVExecValueTagUInt   ? to.uint_value
                     : c.to == kZVExecValueTagFloat  ? to.float_value
                                                     : to.double_value;
        EXPECT_EQ(got, c.expected) << c.from << " " << c.input << " -> " << c.to;
    }
    // Saturating or wrapping counts as success and raises no error.
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);

    // A numeric source into bool is no numeric conversion; it goes through the value form,
    // where a number is no boolean.
    ZVExecValue from{}, to{};
    from.double_value = 1;
    EXPECT_FALSE(ZVExecValueConvertNumeric(ctxt, kZVExecValueTagDouble, &from, kZVExecValueTagBool, &to));
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
}

TEST_F(ExecContextTest, TextToNumericCachesOnlyTheParsedDouble)
{
    // First conversion scans and caches; a second one takes the cache.
    ZVExecValue v{};
    // The value takes over the reference from MakeString, so the test does not release that one.
    ZVExecValueSetValue(v, MakeString("12"));
    // A reference of the test's own keeps the text usable for the cache check, whatever the
    // conversion does with the one in v.
    ZVStringRef text = ZVValueRetain(v.stringref_value);
    int32_t i = 0;
    // The destination is a bare int32_t and not an execution value; the target tag tells the
    // conversion what the address points to.
    ASSERT_TRUE(ZVExecValueConvert(ctxt, v.type, &v, kZVExecValueTagInt, &i));
    EXPECT_EQ(i, 12);
    double cached;
    ASSERT_TRUE(ZVStringGetCachedNumber(text, cached));
    EXPECT_EQ(cached, 12.0);
    ZVValueRelease(text);

    // "2.7" as an integer rounds to 3 on both paths, and the text keeps reading as 2.7.
    text = MakeString("2.7");
    // Pass 0 starts with an uncached text and pass 1 with a cached one. The cache has to hold 2.7
    // and not the rounded 3, or the conversion to double at the end of the pass would give 3.
    for (int pass = 0; pass < 2; pass++)
    {
        ZVExecValue w{};
        ZVExecValueSetValue(w, ZVValueRetain(text));
        i = 0;
        ASSERT_TRUE(ZVExecValueConvert(ctxt, w.type, &w, kZVExecValueTagInt, &i));
        EXPECT_EQ(i, 3) << "pass " << pass;
        ASSERT_TRUE(ZVStringGetCachedNumber(text, cached));
        EXPECT_EQ(cached, 2.7);
        uint32_t u = 0;
        ZVExecValueSetValue(w, ZVValueRetain(text));
        ASSERT_TRUE(ZVExecValueConvert(ctxt, w.type, &w, kZVExecValueTagUInt, &u));
        EXPECT_EQ(u, 3u);
        double d = 0;
        ZVExecValueSetValue(w, ZVValueRetain(text));
        ASSERT_TRUE(ZVExecValueConvert(ctxt, w.type, &w, kZVExecValueTagDouble, &d));
        EXPECT_EQ(d, 2.7);
    }
    ZVNumberRef number;
    ASSERT_TRUE(ZVExecContextConvertToNumber(ctxt, text, number));
    EXPECT_EQ(ZVNumberGetDouble(number), 2.7);
    ZVValueRelease(number);
    ZVValueRelease(text);

    // With convertOctals set nothing is cached, so the text does not read as octal later.
    ctxt.convert_octals = 1;
    text = MakeString("010");
    ZVExecValue w{};
    ZVExecValueSetValue(w, ZVValueRetain(text));
    double d = 0;
    ASSERT_TRUE(ZVExecValueConvert(ctxt, w.type, &w, kZVExecValueTagDouble, &d));
    EXPECT_FALSE(ZVStringGetCachedNumber(text, cached));
    ZVValueRelease(text);
    ctxt.convert_octals = 0;

    // Text that is no number fails with status 0 and records nothing.
    ZVExecValueSetValue(w, MakeString("abc"));
    EXPECT_FALSE(ZVExecValueConvert(ctxt, w.type, &w, kZVExecValueTagDouble, &d));
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    // The failure shows in the status alone. A caller that wants a message has to throw its own
    // error.
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));
}

TEST_F(ExecContextTest, NumberValueRoundsWhereADoubleTruncates)
{
    ZVNumberRef number;
    // The same 2.7 under the double tag gives 2 in the numeric table above; wrapped in a number
    // value it rounds to 3. The tag therefore changes the result, and replacing one form by the
    // other is not neutral.
    ASSERT_TRUE(ZVNumberCreateWithReal(2.7, number));
    ZVExecValue v{};
    ZVExecValueSetValue(v, number);
    EXPECT_EQ(v.type, kZVExecValueTagNumberRef);
    int32_t i = 0;
    ASSERT_TRUE(ZVExecValueConvert(ctxt, v.type, &v, kZVExecValueTagInt, &i));
    EXPECT_EQ(i, 3);
}

TEST_F(ExecContextTest, ValuesAreTaggedByKind)
{
    struct Case { ZVValueRef value; ZVExecValueTag tag; };
    ZVArrayRef array;
    ASSERT_TRUE(ZVArrayCreateMutable(array));
    ZVListRef list;
    ASSERT_TRUE(ZVListCreateMutable(',', list));
    // Each row owns one reference, passed to the value in the loop and given up by the free. The
    // tag is found at run time from the value, as the rows share one static type. Null becomes the
    // none tag, and a list, having no tag of its own here, falls to the general one.
    const Case kCases[] = {
        {ZVValueRetain(ZVNull), kZVExecValueTagNone},
        {ZVValueRetain(ZVTrue), kZVExecValueTagBooleanRef},
        {reinterpret_cast<ZVValueRef>(MakeString("x")), kZVExecValueTagStringRef},
        {reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyName)), kZVExecValueTagNameRef},
        {reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyData)), kZVExecValueTagDataRef},
        {reinterpret_cast<ZVValueRef>(array), kZVExecValueTagArrayRef},
        {reinterpret_cast<ZVValueRef>(list), kZVExecValueTagValueRef},
    };
    for (const Case &c : kCases)
    {
        ZVExecValue v{};
        ZVExecValueSetValue(v, c.value);
        EXPECT_EQ(v.type, c.tag);
        ZVExecValueFree(v);
        // Freeing also resets the tag and the pointer, so the value reads as empty afterwards.
        EXPECT_EQ(v.type, kZVExecValueTagNone);
        EXPECT_EQ(v.valueref_value, nullptr);
    }
}

TEST_F(ExecContextTest, CopiesAreIndependent)
{
    ZVArrayRef array;
    ASSERT_TRUE(ZVArrayCreateMutable(array));
    ASSERT_TRUE(ZVArrayStoreElementWithIndex(array, 1, ZVTrue));
    ZVExecValue v{};
    ZVExecValueSetValue(v, array);
    ZVExecValue copy{};
    // The copy of a mutable array comes out immutable, so the two cannot influence each other.
    ASSERT_TRUE(ZVExecValueCopy(v, copy));
    EXPECT_EQ(copy.type, kZVExecValueTagArrayRef);
    EXPECT_FALSE(ZVArrayIsMutable(copy.arrayref_value));
    // The array pointer is still good because v holds it. Adding a second element after copying
    // leaves the copy at 1.
    ASSERT_TRUE(ZVArrayStoreElementWithIndex(array, 2, ZVFalse));
    EXPECT_EQ(ZVArrayGetCount(copy.arrayref_value), 1u);
    ZVExecValueFree(copy);
    ZVExecValueFree(v);

    ZVExecValue rect{};
    rect.type = kZVExecValueTagRectangle;
    rect.rectangle_value = ZVRectangle{1, 2, 3, 4};
    ASSERT_TRUE(ZVExecValueCopy(rect, copy));
    // Compares the whole structure, tag included, so a plain value has to be copied with its
    // unused bytes as well.
    EXPECT_EQ(memcmp(&rect, &copy, sizeof(rect)), 0);
}

TEST_F(ExecContextTest, MakeNumericGivesADoubleOrAnArray)
{
    ZVExecValue v{};
    // An empty value counts as zero in arithmetic, and this is not an error.
    ASSERT_TRUE(ZVExecValueMakeNumeric(ctxt, v));
    EXPECT_EQ(v.type, kZVExecValueTagDouble);
    EXPECT_EQ(v.double_value, 0.0);

    ZVExecValueSetValue(v, MakeString(" 12 "));
    ASSERT_TRUE(ZVExecValueMakeNumeric(ctxt, v));
    EXPECT_EQ(v.type, kZVExecValueTagDouble);
    EXPECT_EQ(v.double_value, 12.0);

    ZVStringRef x = MakeString("x");
    ZVExecValueSetValue(v, x);
    EXPECT_FALSE(ZVExecValueMakeNumeric(ctxt, v));
    EXPECT_EQ(v.type, kZVExecValueTagStringRef);
    // On failure the value stays as it was, same tag and same pointer, so the caller still owns
    // the string and frees it.
    EXPECT_EQ(v.stringref_value, x);
    ZVExecValueFree(v);

    ZVArrayRef array;
    ASSERT_TRUE(ZVArrayCreateMutable(array));
    ASSERT_TRUE(ZVArrayStoreElementWithIndex(array, 1, ZVTrue));
    ZVExecValueSetValue(v, array);
    // Arrays pass through under their own tag, since arithmetic accepts them as operands; the
    // elements are not examined for being numbers, as the boolean here shows.
    ASSERT_TRUE(ZVExecValueMakeNumeric(ctxt, v));
    EXPECT_EQ(v.type, kZVExecValueTagArrayRef);
    ZVExecValueFree(v);

    v.type = kZVExecValueTagInt;
    v.int_value = -4;
    ASSERT_TRUE(ZVExecValueMakeNumeric(ctxt, v));
    EXPECT_EQ(v.double_value, -4.0);
    v.type = kZVExecValueTagRectangle;
    // A rectangle is no operand, and its tag survives the refusal just as the string did.
    EXPECT_FALSE(ZVExecValueMakeNumeric(ctxt, v));
    EXPECT_EQ(v.type, kZVExecValueTagRectangle);
}

TEST_F(ExecContextTest, ConvertsThroughTheValueForm)
{
    // Rectangle to string, string to rectangle through the value conversions.
    ZVExecValue v{};
    v.rectangle_value = ZVRectangle{10, 20, 30, 40};
    ZVExecValue s{};
    ASSERT_TRUE(ZVExecValueConvert(ctxt, kZVExecValueTagRectangle, &v, kZVExecValueTagStringRef, &s));
    // The conversion writes the payload and not the tag, so the tag is set here; without it the
    // free below would not know that a string is held.
    s.type = kZVExecValueTagStringRef;
    EXPECT_EQ(Text(s.valueref_value), "10,20,40,60");
    ZVExecValueFree(s);

    // A bool to a string and back.
    v.bool_value = 1;
    ASSERT_TRUE(ZVExecValueConvert(ctxt, kZVExecValueTagBool, &v, kZVExecValueTagStringRef, &s));
    EXPECT_EQ(Text(s.valueref_value), "true");
    uint8_t b = 0;
    // The text "true" turns back into the byte 1, written to a bare uint8_t.
    ASSERT_TRUE(ZVExecValueConvert(ctxt, kZVExecValueTagStringRef, &s, kZVExecValueTagBool, &b));
    EXPECT_EQ(b, 1);
}

// ---- Services of the layers above ------------------------------------------------------------------

TEST_F(ExecContextTest, ServicesAnswerCleanlyUntilALayerInstallsItsOwn)
{
    // The display without windows keeps the time through the system interface, made once for
    // the process and kept.
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    // The stand-in object that the script core's tests use answers as an object with nothing.
    ZVTestScriptObject object;
    EXPECT_EQ(object.gettype(), kZVObjectTypeNone);
    EXPECT_EQ(object.sendmessage(ZVEmptyName, nullptr, false, false, false), kZVExecStatusNotHandled);
    EXPECT_EQ(object.findhandler(kZVHandlerLookupMessage, ZVEmptyName), nullptr);
    EXPECT_EQ(object.findhandler(kZVHandlerLookupFunction, ZVEmptyName), nullptr);
    EXPECT_EQ(ZVTheWeakHandleHost.Get().HandleObject(nullptr), nullptr);
    EXPECT_FALSE(ZVTheDisplayHost.Get().CheckAbortKey());
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(0, true, true));
    EXPECT_TRUE(ZVTheStackHost.Get().StacklistIsEmpty());
    ZVStringRef file_name;
    EXPECT_FALSE(ZVDefaultStackGetFileName(file_name));

    // A property of an object without rows: 348 on get, 361 on set.
    ctxt.line = 4;
    ctxt.column = 9;
    ZVExecValue value{};
    EXPECT_FALSE(object.getproperty(ctxt, 0, 1, nullptr, false, value));
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(object.setproperty(ctxt, 0, 1, nullptr, false, value));
    EXPECT_EQ(ErrorText(), "348,4,9\n361,4,9");
}

TEST_F(ExecContextTest, DefaultDisplayReadsThreeChannels)
{
    // A channel from 0 to 255 is multiplied by 257, so 1 gives 257 and 255 reaches the full 65535.
    // Spaces around the numbers are allowed, but there must be exactly three, and 256 or -1 is
    // refused rather than clamped.
    struct Case { const char *text; bool parses; uint16_t red, green, blue; };
    static const Case kCases[] = {
        {"255,128,0", true, 65535, 32896, 0},
        {" 1 , 2 , 3 ", true, 257, 514, 771},
        {"256,0,0", false, 0, 0, 0},
        {"1,2", false, 0, 0, 0},
        {"1,2,3,4", false, 0, 0, 0},
        // The display's colour names are colour text too.
        {"red", true, 65535, 0, 0},
        {"", false, 0, 0, 0},
        {"-1,0,0", false, 0, 0, 0},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text = MakeString(c.text);
        ZVColor color{};
        EXPECT_EQ(ZVTheColorHost.Get().ParseColor(text, color), c.parses) << c.text;
        // In the rows that must fail the channel columns are fillers, so the colour is looked at
        // only after a parse that should succeed.
        if (c.parses)
        {
            EXPECT_EQ(color.red, c.red) << c.text;
            EXPECT_EQ(color.green, c.green) << c.text;
            EXPECT_EQ(color.blue, c.blue) << c.text;
        }
        ZVValueRelease(text);
    }
}

TEST_F(ExecContextTest, FileEncodingsMapToStringEncodings)
{
    // Numbers 2 to 8 have an encoding each. Both 0 and 1 give the native one, and so does an
    // unknown number such as 99, so the mapping has no failure result.
    struct Case { ZVFileEncoding file; ZVStringEncoding text; };
    static const Case kCases[] = {
        {2, kZVStringEncodingUTF8},    {3, kZVStringEncodingUTF16},   {4, kZVStringEncodingUTF16LE},
        {5, kZVStringEncodingUTF16BE}, {6, kZVStringEncodingUTF32},   {7, kZVStringEncodingUTF32LE},
        {8, kZVStringEncodingUTF32BE}, {1, kZVStringEncodingNative},  {0, kZVStringEncodingNative},
        {99, kZVStringEncodingNative},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(ZVFileEncodingToTextEncoding(c.file), c.text) << c.file;
}

// ---- Name constants -----------------------------------------------------------------------------

TEST(NameConstantsTest, EveryConstantIsMadeOnceAndReleasedOnce)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    // A new constant changes this count, and the two set sizes below as well if its text is new.
    ASSERT_EQ(ZVNameConstantCount, 297u);
    ASSERT_TRUE(ZVNameConstantsInitialize());
    std::set<std::string> texts;
    std::set<ZVNameRef> names;
    for (uint32_t i = 0; i < ZVNameConstantCount; i++)
    {
        // The table stores the address of each constant's variable, so the name is read through it
        // after initialisation has filled it in.
        ZVNameRef name = *ZVNameConstantTable[i].name;
        ASSERT_NE(name, nullptr) << ZVNameConstantTable[i].text;
        EXPECT_FALSE(ZVNameIsEmpty(name));
        EXPECT_STREQ(ZVStringGetNativeCString(ZVNameGetString(name)), ZVNameConstantTable[i].text);
        texts.insert(ZVNameConstantTable[i].text);
        names.insert(name);
    }
    // Two of the 297 rows share a text. Equal texts yield the same name object, so both sets end
    // with 296 entries, and names can be compared by pointer.
    EXPECT_EQ(texts.size(), 296u);
    EXPECT_EQ(names.size(), 296u);
    EXPECT_EQ(ZVNameWin32, ZVNamePlatformWin32);
    // Each row's reference, and the one every constant keeps to the end of the program.
    EXPECT_EQ(Refs(ZVNameWin32), 3);
    EXPECT_EQ(Refs(ZVNameMouseUp), 2);
    EXPECT_STREQ(ZVStringGetNativeCString(ZVNameGetString(ZVNameEngineVersion)), ZV_ENGINE_VERSION);

    // Holding one name past finalise shows that each constant gave back exactly its own reference;
    // the next initialise makes the same names again.
    ZVNameRef held = ZVValueRetain(ZVNameWin32);
    // Copied without a retain. The lasting reference keeps the name alive after finalise, which is
    // why its count can still be read as 1.
    ZVNameRef mouse_up = ZVNameMouseUp;
    ZVNameConstantsFinalize();
    EXPECT_EQ(ZVNameWin32, nullptr);
    // The two row references are gone; the test's own and the lasting one remain.
    EXPECT_EQ(Refs(held), 2);
    EXPECT_EQ(Refs(mouse_up), 1);
    ZVValueRelease(held);
    ZVFoundationFinalize();
    ASSERT_TRUE(ZVFoundationInitialize());
    ASSERT_TRUE(ZVNameConstantsInitialize());
    // The test's reference was given back above, but the name still exists through the lasting
    // one, so the pointer comparison holds. The count returns to 3 and not 4, as the lasting
    // reference is not taken a second time.
    EXPECT_EQ(ZVNameWin32, held);
    EXPECT_EQ(ZVNameMouseUp, mouse_up);
    EXPECT_EQ(Refs(ZVNameWin32), 3);
    ZVNameConstantsFinalize();
    ZVFoundationFinalize();
}

} // namespace
