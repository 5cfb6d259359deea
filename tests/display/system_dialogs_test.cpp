// The system dialogs' filters built from a filter text and from file types, and the custom
// colours of the colour dialog as "colordialogcolors" shows them to scripts; no window opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/system_dialogs.h"
#include "foundation/foundation.h"
#include "stacks/stack_fixture.h"

using namespace stacktest;

namespace
{

// The strings these tests create and free are foundation values, so each test runs between the
// foundation's initialize and finalize.
class SystemDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }

    // The strings joined by "|".
    static std::string Joined(ZVStringRef *strings, uint32_t count)
    {
        std::string out;
        for (uint32_t i = 0; i < count; i++)
            out += (i > 0 ? "|" : "") + Text(strings[i]);
        // Frees the caller's array and its strings once their text is copied into out, so a test
        // must not touch the array after calling Joined.
        ZVSystemDialogFreeStrings(strings, count);
        return out;
    }
};

struct Case
{
    const char *input;
    const char *expected;
};

TEST_F(SystemDialogsTest, FiltersFromText)
{
    // The result is a flat list of description and pattern pairs. A line without a comma serves as
    // both halves, so "*.txt" comes out twice, and two lines give four strings.
    const Case cases[] = {
        {"", "All Files (*.*)|*.*"},
        {"*.txt", "*.txt|*.txt"},
        {"Text,*.txt", "Text|*.txt"},
        {"Text,*.txt\nImages,*.png;*.jpg", "Text|*.txt|Images|*.png;*.jpg"},
    };
    for (const Case &c : cases)
    {
        ZVStringRef *strings = nullptr;
        uint32_t count = 0;
        ZVStringRef input = Str(c.input);
        ASSERT_TRUE(ZVSystemDialogFilterFromText(input, strings, count)) << c.input;
        // Released before the result is read, so the strings must not depend on the input staying
        // alive.
        ZVValueRelease(input);
        EXPECT_EQ(Joined(strings, count), c.expected) << c.input;
    }
    // A null text gives the same single pair as an empty one.
    ZVStringRef *strings = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(ZVSystemDialogFilterFromText(nullptr, strings, count));
    EXPECT_EQ(Joined(strings, count), "All Files (*.*)|*.*");
}

TEST_F(SystemDialogsTest, FiltersFromTypes)
{
    // A type is a tag, then extensions, with further fields ignored. No extensions means "*.*", an
    // empty type adds no pair, and a list left without pairs falls back to "All Files".
    const std::vector<std::pair<std::vector<const char *>, const char *>> cases = {
        {{"Images|png,jpg"}, "Images|*.png;*.jpg"},
        {{"Images|png,jpg|ignored"}, "Images|*.png;*.jpg"},
        {{"Everything"}, "Everything|*.*"},
        {{"Everything|"}, "Everything|*.*"},
        {{"", "Text|txt"}, "Text|*.txt"},
        {{""}, "All Files|*.*"},
        {{}, "All Files|*.*"},
    };
    for (const auto &c : cases)
    {
        std::vector<ZVStringRef> types;
        for (const char *type : c.first)
            types.push_back(Str(type));
        ZVStringRef *strings = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(ZVSystemDialogFilterFromTypes(types.data(), uint32_t(types.size()), strings, count)) << c.second;
        EXPECT_EQ(Joined(strings, count), c.second);
        for (ZVStringRef type : types)
            ZVValueRelease(type);
    }
}

// The custom colours from scripts: set slots read back as set, empty and missing ones empty,
// and a value that is no colour ends the setting there.
class ColorDialogColorsTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        stack = MakeStack("S", 1);
    }
    void TearDown() override
    {
        // The custom colours outlive the stack, so all sixteen slots are zeroed here to keep one
        // test's colours from the next.
        ZVColor none[16] = {};
        ZVWindowsDialogSetCustomColors(none);
        StackFixture::TearDown();
    }
};

TEST_F(ColorDialogColorsTest, RoundTripFromScripts)
{
    // Sixteen slots joined by returns, hence fifteen returns. Black set in slot 4 reads back as
    // "0,0,0", distinct from an empty slot.
    EXPECT_EQ(RunStackTest(stack, "on test\nset the colordialogcolors to \"10,20,30\" & return & return & \"red\" & "
                                  "return & \"0,0,0\"\nput the colordialogcolors into msg\nend test"),
              "10,20,30\n\n255,0,0\n0,0,0\n\n\n\n\n\n\n\n\n\n\n\n");
    // The list is replaced even when it ends early: red in slot 3 and black in slot 4 from the
    // first script are gone, and "4,5,6" is not taken.
    EXPECT_EQ(RunStackTest(stack, "on test\nset the colordialogcolors to \"1,2,3\" & return & \"nonsense\" & return & "
                                  "\"4,5,6\"\nput the colordialogcolors into msg\nend test"),
              "1,2,3\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
}

} // namespace
