// The Engine module's variable routines: put into a variable with each preposition, put into a
// chunk range of one, delete of a variable and of its chunks (later ranges first), and the
// number-format custom type read from and written back to its format text.

#include "tests/modules/module_fixture.h"

#include "modules/engine_exec.h"
#include "modules/module_table.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"

#include <string>

namespace
{

// These tests drive the engine's variable routines against one global, gSubject, through a
// reference that SetUp creates and TearDown deletes. Set writes starting text straight to the
// variable, Put and PutChunk go through the routines under test, and Value reads the result back
// as UTF-8 text. Each helper releases the strings it makes, so a test body handles plain
// std::string. Routine errors surface through ctxt.status and TakeErrors. The number-format and
// descriptor tests share the fixture but mostly check callbacks and lookups.
class EngineVariablesTest : public ModuleTest
{
protected:
    ZVVariable *variable = nullptr;
    ZVVariableReference *reference = nullptr;

    void SetUp() override
    {
        ModuleTest::SetUp();
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("gSubject"), variable));
        reference = ZVVariableCreateReference(variable);
        ASSERT_NE(reference, nullptr);
    }
    void TearDown() override
    {
        // Runs before the base teardown, the reverse of SetUp. If an assertion ended SetUp early,
        // reference is still null and the delete does nothing.
        delete reference;
        ModuleTest::TearDown();
    }

    void Set(const std::string &text)
    {
        ZVStringRef value = ModuleTestString(text);
        ASSERT_TRUE(ZVVariableSetValue(variable, reinterpret_cast<ZVValueRef>(value)));
        ZVValueRelease(value);
    }

    std::string Value()
    {
        ZVValueRef value = ZVVariableGetValue(variable);
        ZVStringRef text = nullptr;
        if (value == nullptr || !ZVExecContextConvertToString(ctxt, value, text))
            return "<none>";
        std::string result = ModuleTestUtf8(text);
        ZVValueRelease(text);
        return result;
    }

    void Put(uint32_t preposition, const std::string &text)
    {
        ZVStringRef value = ModuleTestString(text);
        ZVEngineExecPutIntoVariable(ctxt, reference, preposition, reinterpret_cast<ZVValueRef>(value));
        ZVValueRelease(value);
    }

    void PutChunk(uint32_t preposition, const std::string &text, uint32_t start, uint32_t end)
    {
        ZVStringRef value = ModuleTestString(text);
        ZVEnginePutIntoVariableChunk(ctxt, reference, preposition, reinterpret_cast<ZVValueRef>(value), start, end);
        ZVValueRelease(value);
    }
};

// The routines take the preposition as a bare uint32_t, so these numbers have to match the ones
// they branch on.
constexpr uint32_t kAfter = 1, kBefore = 4, kInto = 7;

TEST_F(EngineVariablesTest, PutIntoTheWholeVariableWithEachPreposition)
{
    // The first put replaces, so the variable's earlier content does not matter: "b", then "ab",
    // then "abc".
    Put(kInto, "b");
    Put(kBefore, "a");
    Put(kAfter, "c");
    EXPECT_EQ(Value(), "abc");
    Put(kInto, "x");
    EXPECT_EQ(Value(), "x");
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(EngineVariablesTest, PutOfAnEvaluatedNumberKeepsItANumber)
{
    ZVExecValue number = {};
    number.double_value = 2.5;
    // The tag tells the routine which member of the value to read, so it must agree with the field
    // set above it.
    number.type = kZVExecValueTagDouble;
    ZVEngineExecPutExecValueIntoVariable(ctxt, reference, kInto, number);
    EXPECT_EQ(Value(), "2.5");
    ZVExecValue text = {};
    text.stringref_value = ModuleTestString("x");
    text.type = kZVExecValueTagStringRef;
    ZVEngineExecPutExecValueIntoVariable(ctxt, reference, kAfter, text);
    // Putting after a number appends to its text form: 2.5 followed by "x" gives "2.5x".
    EXPECT_EQ(Value(), "2.5x");
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(EngineVariablesTest, PutIntoAChunkRangeReplacesOrInsertsAtItsEnds)
{
    struct Case
    {
        uint32_t preposition, start, end;
        const char *value, *expected;
    };
    // Offsets count from zero and the end is exclusive, so 1 to 3 in "abcdef" is "bc". Before
    // inserts at offset 1 and after at offset 3, both keeping "bc"; 6 to 6 is the empty range at
    // the end, so into appends there.
    const Case cases[] = {
        {kInto, 1, 3, "XY", "aXYdef"},
        {kBefore, 1, 3, "XY", "aXYbcdef"},
        {kAfter, 1, 3, "XY", "abcXYdef"},
        {kInto, 6, 6, "!", "abcdef!"},
        {kInto, 0, 6, "", ""},
        {kInto, 4, 2, "-", "abcd-ef"}, // an end before the start is an empty range at the start
    };
    for (const Case &c : cases)
    {
        // Every row starts from the same text, so no result depends on the row before.
        Set("abcdef");
        PutChunk(c.preposition, c.value, c.start, c.end);
        EXPECT_EQ(Value(), c.expected) << c.preposition << " " << c.start << "-" << c.end;
        EXPECT_EQ(TakeErrors(), "");
    }
    // After a failed chunk evaluation nothing changes.
    Set("abc");
    // With the error status already set, the put must leave the text alone; carried out, it would
    // give "Zbc". This stays the last step because the status is not cleared afterwards.
    ctxt.status = kZVExecStatusError;
    PutChunk(kInto, "Z", 0, 1);
    EXPECT_EQ(Value(), "abc");
}

TEST_F(EngineVariablesTest, DeleteTheVariableAndItsChunksLaterRangesFirst)
{
    // Both ranges were marked in "abcdef": whichever order they come in, each removes its own
    // characters.
    for (bool ascending : {true, false})
    {
        Set("abcdef");
        ZVValueChunk chunks[2];
        // The flag swaps the slots: when ascending, slot 0 holds 1 to 2 ("b") and slot 1 holds 4
        // to 5 ("e"). Removing "b" first without adjusting the other range would shift the text
        // and take "f" instead, giving "acde" rather than "acdf".
        chunks[ascending ? 0 : 1].variable = reference;
        chunks[ascending ? 0 : 1].mark.start = 1;
        chunks[ascending ? 0 : 1].mark.finish = 2;
        chunks[ascending ? 1 : 0].variable = reference;
        chunks[ascending ? 1 : 0].mark.start = 4;
        chunks[ascending ? 1 : 0].mark.finish = 5;
        ZVEngineExecDeleteVariableChunks(ctxt, chunks, 2);
        EXPECT_EQ(Value(), "acdf") << ascending;
    }
    ZVEngineExecDeleteVariable(ctxt, reference);
    EXPECT_EQ(Value(), "");
    EXPECT_EQ(TakeErrors(), "");
    // A null reference must set the error status. It is tried last, after the check that the
    // earlier deletes left no errors.
    ZVEngineExecDeleteVariable(ctxt, nullptr);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
}

TEST_F(EngineVariablesTest, NumberFormatTypeReadsAndWritesTheFormatText)
{
    EXPECT_STREQ(ZVNumberFormatTypeInfo.name, "Engine.NumberFormat");
    EXPECT_EQ(ZVNumberFormatTypeInfo.size, sizeof(ZVNumberFormatRecord));
    struct Case
    {
        const char *text;
        uint16_t width, maximum, minimum;
    };
    // Width is the length of the whole text, maximum the places after the point, and minimum those
    // of them written as 0. "00.0##" has six characters and three places, one of them a zero,
    // hence 6, 3, 1.
    const Case cases[] = {
        {"0.######", 8, 6, 0},
        {"0.00", 4, 2, 2},
        {"00.0##", 6, 3, 1},
        {"0", 1, 0, 0},
    };
    for (const Case &c : cases)
    {
        ZVStringRef text = ModuleTestString(c.text);
        ZVNumberFormatRecord format = {};
        ZVNumberFormatTypeInfo.parse(ctxt, text, &format);
        ZVValueRelease(text);
        EXPECT_EQ(format.width, c.width) << c.text;
        EXPECT_EQ(format.maximum, c.maximum) << c.text;
        EXPECT_EQ(format.minimum, c.minimum) << c.text;
        ZVStringRef back = nullptr;
        // The text is rebuilt from the record alone. Width preserves the leading zeros: 6 less the
        // point and three places leaves the two in "00.0##".
        ZVNumberFormatTypeInfo.format(ctxt, &format, back);
        EXPECT_EQ(ModuleTestUtf8(back), c.text);
        ZVValueRelease(back);
        ZVNumberFormatTypeInfo.free(ctxt, &format);
    }
    // The setter and getter copy the record into and out of the context.
    ZVEngineSetNumberFormat(ctxt, ZVNumberFormatRecord{4, 2, 2});
    // Starts zeroed, so the 4 and 2 checked below can come only from the getter.
    ZVNumberFormatRecord read = {};
    ZVEngineGetNumberFormat(ctxt, read);
    EXPECT_EQ(read.width, 4);
    EXPECT_EQ(read.minimum, 2);
}

TEST_F(EngineVariablesTest, TheRoutinesAreReachedThroughTheirDescriptors)
{
    const char *const names[] = {"Engine.PutIntoVariable", "Engine.DeleteVariable", "Engine.DeleteVariableChunks",
                                 "Math.Add", "Math.Over", "Math.AverageDeviation", "Strings.Contains"};
    for (const char *name : names)
    {
        const ZVModuleMethod *method = nullptr;
        EXPECT_TRUE(ZVModuleLookupMethod(name, method)) << name;
    }
    const ZVModuleMethod *method = nullptr;
    ASSERT_TRUE(ZVModuleLookupMethod("Engine.PutIntoVariable", method));
    ZVStringRef value = ModuleTestString("q");
    // The template argument supplies the routine's signature. It must match the real one exactly,
    // since calling through a wrong function pointer type is undefined behaviour.
    ZVModuleMethodRoutine<void (*)(ZVExecContext &, ZVVariableReference *, uint32_t, ZVValueRef)>(*method)(
        ctxt, reference, kInto, reinterpret_cast<ZVValueRef>(value));
    ZVValueRelease(value);
    EXPECT_EQ(Value(), "q");
}

} // namespace
