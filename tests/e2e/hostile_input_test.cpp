// Hostile inputs given to the built engine from scripts: stack files whose groups nest without
// end, image files whose headers promise far more pixels than they hold, styled texts with huge
// tables. Each run is a child process, so a crash is an exit status and the most memory it held
// is read from its resource usage; memory bounds are relative to what the input or the final
// bitmap needs, never absolute times.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"
#include "stacks/record_writer.h"

namespace
{

using stacktest::RecordFields;
using stacktest::RecordWriter;

// The engine's own groups may nest this deep and no deeper.
constexpr int kGroupDepthLimit = 250;

class HostileInputTest : public testing::Test
{
protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/zv-hostile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { RemoveTree(folder); }

    // Runs the handler body in the engine as the main stack's openStack handler.
    Outcome RunBody(const std::string &body, unsigned seconds = 120)
    {
        std::string script = "on openStack\n" + body + "\n  quit\nend openStack\n";
        std::string program = PackScriptProject(folder, script, "");
        return RunProgram(program, {"-ui"}, folder, {.seconds = seconds});
    }
};

// A stack "Deep" of one card whose only control is a group holding a group, and so on, depth
// groups in all; the innermost holds nothing.
std::string NestedGroupsStack(int depth)
{
    RecordWriter w(7000);
    w.FileHead();
    w.u8(3);
    w.Common({1, "Deep", 0x840, 100, 80, 400, 300, "", "", {}});
    w.u16(0), w.u16(0); // the spare word
    w.u32(0);           // icon
    w.text("");         // externals
    w.u16(0);           // no fonts
    w.u8(4);
    w.Common({2, "Only", 0x40, 0, 0, 400, 300, "", "", {}});
    w.u8(7); // the card's reference to the outer group
    w.u32(1000);
    for (int i = 0; i < depth; i++)
    {
        w.u8(5);
        w.Common({uint32_t(1000 + i), "", 0x1000800, 10, 10, 100, 100, "", "", {}});
    }
    for (int i = 0; i < depth; i++)
        w.u8(6);
    w.u8(0); // no substacks
    return std::string(w.bytes.begin(), w.bytes.end());
}

// Stack files of nested groups: up to the limit they load, and a script reaches the innermost
// group; beyond it, even far beyond, they are refused with the loader's message (not a crash).
TEST_F(HostileInputTest, NestedGroupsLoadUpToTheDepthLimit)
{
    struct Case
    {
        int depth;
        const char *result;
    };
    const Case cases[] = {
        {1, "ok"},
        {kGroupDepthLimit, "ok"},
        {kGroupDepthLimit + 1, "stack is corrupted, check for ~ backup file"},
        {30000, "stack is corrupted, check for ~ backup file"},
    };
    std::string body;
    for (const Case &c : cases)
    {
        std::string path = folder + "/deep" + std::to_string(c.depth) + ".zv";
        ASSERT_TRUE(WriteFile(path, NestedGroupsStack(c.depth)));
        // A stack that cannot be read throws as well as setting the result.
        body += "  try\n    start using stack \"" + path + "\"\n  end try\n"
                "  if the result is empty then put \"ok\" into tResult else put the result into tResult\n"
                "  put tResult\n"
                "  if tResult is \"ok\" then\n"
                "    put the number of groups of card 1 of stack \"Deep\"\n"
                "    stop using stack \"Deep\"\n"
                "    delete stack \"Deep\"\n"
                "  end if\n";
    }
    Outcome outcome = RunBody(body);
    std::string expected;
    for (const Case &c : cases)
    {
        expected += std::string(c.result) + "\n";
        if (std::string(c.result) == "ok")
            expected += std::to_string(c.depth) + "\n";
    }
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected);
}

// Grouping a group again and again nests up to the limit; one more group fails with a result
// and leaves the groups as they were.
TEST_F(HostileInputTest, GroupingStopsAtTheDepthLimit)
{
    std::string limit = std::to_string(kGroupDepthLimit);
    Outcome outcome = RunBody("  create button \"B\"\n"
                              "  group button \"B\"\n"
                              "  repeat " + std::to_string(kGroupDepthLimit - 1) + " times\n"
                              "    group control 1\n"
                              "    if the result is not empty then put the result\n"
                              "  end repeat\n"
                              "  put the number of groups && the number of controls\n"
                              "  group control 1\n"
                              "  put the result\n"
                              "  put the number of groups && the number of controls\n"
                              "  put the number of groups of group 1\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, limit + " 1\ngroups nested too deeply\n" + limit + " 1\n" + std::to_string(kGroupDepthLimit - 1) + "\n");
}



// An RTF text whose font table holds count fonts, numbered from 0, and a word in the last one.
std::string FontTableRTF(int count)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl";
    for (int i = 0; i < count; i++)
        rtf += "{\\f" + std::to_string(i) + "\\fnil Font" + std::to_string(i) + ";}";
    return rtf + "}\\f" + std::to_string(count - 1) + " Word\\par}";
}

// A font table's entries are looked up, not compared with every entry kept before them: one
// table sixteen times the size of another imports in about sixteen times its time, not 256.
TEST_F(HostileInputTest, FontTablesImportInLinearTime)
{
    std::string small = folder + "/small.rtf", large = folder + "/large.rtf";
    ASSERT_TRUE(WriteFile(small, FontTableRTF(4096)));
    ASSERT_TRUE(WriteFile(large, FontTableRTF(65536)));
    Outcome outcome = RunBody("  create field \"F\"\n"
                              "  put url (\"binfile:" + small + "\") into tSmall\n"
                              "  put url (\"binfile:" + large + "\") into tLarge\n"
                              "  put the milliseconds into t0\n"
                              "  repeat 16 times\n"
                              "    set the rtfText of field \"F\" to tSmall\n"
                              "  end repeat\n"
                              "  put the milliseconds into t1\n"
                              "  set the rtfText of field \"F\" to tLarge\n"
                              "  put the milliseconds into t2\n"
                              "  put field \"F\" && the textFont of char 1 of field \"F\"\n"
                              "  put t2 - t1 < 4 * (t1 - t0) + 50\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Word Font65535\ntrue\n");
}

// An image of 8 x 6 pixels whose rectangle, with lockLoc set, is given by the case; then the
// case's lines.
std::string StretchedImageBody(const std::string &rect, const std::string &lines)
{
    return "  create image \"I\"\n"
           "  set the width of image \"I\" to 8\n"
           "  set the height of image \"I\" to 6\n"
           "  repeat 48 times\n"
           "    put numToByte(255) & numToByte(200) & numToByte(100) & numToByte(50) after tData\n"
           "  end repeat\n"
           "  set the imageData of image \"I\" to tData\n"
           "  set the lockLoc of image \"I\" to true\n"
           "  set the resizeQuality of image \"I\" to \"best\"\n"
           "  set the rect of image \"I\" to " + rect + "\n" + lines;
}

// A small picture stretched over a huge rectangle costs what is asked of it: its pixel data at
// the rectangle's size when that is within the bitmap limit, an empty value and a result beyond
// it; drawing the card it lies on needs only the visible area, whatever the rectangle.
TEST_F(HostileInputTest, StretchedImagesCostWhatIsAsked)
{
    const std::string kRefused = "0\nimage too large\n";
    struct Case
    {
        const char *rect;
        const char *lines;
        std::string expected;
        long asked_kb; // the memory the answer itself needs
    };
    const Case cases[] = {
        {"0,0,32000,32000", "  put the length of the imageData of image \"I\"\n  put the result\n", kRefused, 0},
        {"0,0,32000,32000", "  put the length of the alphaData of image \"I\"\n  put the result\n", kRefused, 0},
        {"0,0,32000,32000", "  put the length of the maskData of image \"I\"\n  put the result\n", kRefused, 0},
        {"0,0,12000,12000", "  put the length of the imageData of image \"I\"\n  put the result\n", kRefused, 0},
        {"0,0,4000,3000", "  put the length of the imageData of image \"I\"\n", "48000000\n", 47000},
        {"0,0,32000,32000", "  export snapshot from card 1 to tSnap as PNG\n  put the length of tSnap > 0\n",
         "true\n", 0},
        {"0,0,6000,6000", "  export snapshot from card 1 to tSnap as PNG\n  put the length of tSnap > 0\n",
         "true\n", 0},
    };
    // What the same image costs at its own size.
    Outcome base = RunBody(StretchedImageBody("0,0,8,6", "  put the length of the imageData of image \"I\"\n"));
    ASSERT_EQ(base.out, "192\n");
    for (const Case &c : cases)
    {
        Outcome outcome = RunBody(StretchedImageBody(c.rect, c.lines));
        EXPECT_EQ(outcome.status, 0) << c.rect << c.lines << outcome.err;
        EXPECT_EQ(outcome.out, c.expected) << c.rect << c.lines;
        // The answer, the picture rendered at its size on the way, and a little room.
        EXPECT_LT(outcome.max_resident_kb, base.max_resident_kb + 3 * c.asked_kb + 32 * 1024) << c.rect << c.lines;
    }
}

} // namespace
