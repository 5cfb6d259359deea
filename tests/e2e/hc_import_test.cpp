// Importing HyperCard stacks from scripts in the built engine: the fixtures come from a small
// Python writer of the file's blocks, resource fork and BinHex and MacBinary wrappers
// (hc_stack_writer.py beside this file). A script opens them with "go stack" or "import stack"
// and reports what the converted stack holds: its size and cards in page order with their
// marks, the background's shared group, the buttons' and fields' styles, icons, hilites,
// margins, scrollbar and per-card styled text, Mac Roman text made native, the pictures pixel
// for pixel against the writer's source bitmaps, icons, cursors and sounds, the import log and
// the stack that shows it.
// Files cut short anywhere fail cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{

class HcImport : public ::testing::Test
{
protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/zv-hc-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        std::string command = "python3 '" ZV_TEST_SOURCE_DIR "/tests/e2e/hc_stack_writer.py' '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    void TearDown() override { RemoveTree(folder); }

    std::string Path(const std::string &leaf) const { return folder + "/" + leaf; }

    // Runs the lines in an openStack handler under -ui and answers what they put.
    std::string Run(const std::string &lines)
    {
        std::string script = "on openStack\n" + lines + "\n  quit\nend openStack\n";
        Outcome outcome = RunProgram(PackScriptProject(folder, script, ""), {"-ui"}, folder, {.seconds = 20});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(WithoutSanitizerNotes(outcome.err), "");
        last = outcome;
        return outcome.out;
    }
    Outcome last; // the last run's

    std::string Lines(const std::string &path)
    {
        std::string bytes;
        EXPECT_TRUE(ReadFile(path, bytes));
        return bytes;
    }
};

// The report of a converted stack, one value a line.
const char kReport[] =
    "  put the width of this stack & \",\" & the height of this stack & \",\" & the number of cards into tOut\n"
    "  put return & the short name of card 1 & \",\" & the mark of card 1 after tOut\n"
    "  put return & charToNum(char 4 of the short name of card 2) & \",\" & the mark of card 2 after tOut\n"
    "  put return & (\"<>\" is in the script of card 2) after tOut\n"
    "  put return & the number of groups of card 1 & \",\" & the short name of group 1 of card 1 after tOut\n"
    "  put return & the style of bkgnd button \"Check\" & \",\" & the icon of bkgnd button \"Check\" after tOut\n"
    "  put return & the hilite of bkgnd button \"Check\" of card 2 & \",\" & the hilite of bkgnd button \"Check\" of card 1 "
    "after tOut\n"
    "  put return & the style of card button \"Known\" of card 2 & \",\" & the icon of card button \"Known\" of card 2 & \",\" & "
    "the textAlign of card button \"Known\" of card 2 after tOut\n"
    "  put return & the icon of card button \"Other\" of card 2 & \",\" & the icon of card button \"Mine\" of card 2 after tOut\n"
    "  put return & the style of bkgnd field \"Notes\" & \",\" & the vScrollbar of bkgnd field \"Notes\" & \",\" & "
    "the leftMargin of bkgnd field \"Notes\" & \",\" & the leftMargin of card field \"Plain\" of card 2 after tOut\n"
    "  put return & the text of bkgnd field \"Notes\" of card 1 & \"|\" & the text of bkgnd field \"Notes\" of card 2 after tOut\n"
    "  put return & the textFont of char 1 of bkgnd field \"Notes\" of card 2 & \",\" & "
    "the textSize of char 1 of bkgnd field \"Notes\" of card 2 & \",\" & the textStyle of char 1 of bkgnd field \"Notes\" of card 2 "
    "& \",\" & the textFont of char 7 of bkgnd field \"Notes\" of card 2 & \",\" & "
    "the textSize of char 7 of bkgnd field \"Notes\" of card 2 after tOut\n"
    "  put return & charToNum(char 4 of card field \"Plain\" of card 2) after tOut\n"
    "  put return & the visible of image id 3000 of card 2 & \",\" & the rect of image id 3000 of card 2 & \",\" & "
    "the visible of image id 3001 of card 1 after tOut\n"
    "  put return & the label of card button \"Known\" of card 2 & \",\" & the enabled of card button \"Known\" of "
    "card 2 & \",\" & the visible of card button \"Other\" of card 2 & \",\" & the family of card button \"Mine\" "
    "of card 2 & \",\" & the autoHilite of card button \"Mine\" of card 2 & \",\" & the autoHilite of card button "
    "\"Other\" of card 2 after tOut\n"
    "  put return & the style of card button \"Pop\" of card 2 & \",\" & the menuMode of card button \"Pop\" of "
    "card 2 & \",\" & the menuHistory of card button \"Pop\" of card 2 & \",\" & the labelWidth of card button "
    "\"Pop\" of card 2 after tOut\n"
    ;

// The icons, cursors and sounds of the resource fork.
const char kResourceReport[] =
    "  put return & the number of images of bkgnd \"HC Icons\" & \",\" & the short name of image 1 of bkgnd "
    "\"HC Icons\" & \",\" & the rect of image 2 of bkgnd \"HC Icons\" & \",\" & the id of image 2 of bkgnd "
    "\"HC Icons\" & \",\" & the visible of bkgnd \"HC Icons\" after tOut\n"
    "  put return & the number of images of bkgnd \"HC cursors\" & \",\" & the hotSpot of image \"Hand\" of "
    "bkgnd \"HC cursors\" after tOut\n"
    "  put return & the number of audioClips & \",\" & the short name of audioClip 1 & \",\" & "
    "the size of audioClip \"Beep\" after tOut\n"
    "  put return & the number of cards of bkgnd \"HC Icons\" & \",\" & the number of cards of bkgnd \"Bg\" "
    "after tOut\n";

const char kExpected[] =
    "400,300,2\n"
    "Two,false\n"
    "233,true\n"
    "true\n"
    "1,Bg\n"
    "checkbox,0\n"
    "true,false\n"
    "roundrect,344,center\n"
    "330,%s\n"
    "scrolling,true,14,8\n"
    "Second|Hello\nWorld\n";

TEST_F(HcImport, ConvertedStackFromEachWrapper)
{
    for (const char *leaf : {"sample.stak", "sample.hqx", "later.hqx", "sample.bin"})
    {
        SCOPED_TRACE(leaf);
        bool resources = std::string(leaf) != "sample.stak";
        std::string out = Run(std::string("  go stack \"") + Path(leaf) +
                              "\"\n  if the result is not empty then put the result & return\n" + kReport +
                              (resources ? kResourceReport : "") + "  put tOut\n");
        std::istringstream lines(out);
        std::vector<std::string> got;
        for (std::string line; std::getline(lines, line);)
            got.push_back(line);
        std::string head;
        for (size_t i = 0; i < got.size() && i < 12; i++)
            head += got[i] + "\n";
        // An icon id of an imported icon keeps its id; without the resource fork it is unknown.
        std::string expected = kExpected;
        expected.replace(expected.find("%s"), 2, resources ? "2000" : "330");
        EXPECT_EQ(head, expected) << out;
        ASSERT_EQ(got.size(), resources ? 21u : 17u) << out;
        EXPECT_EQ(got[12], "Geneva,14,bold,Chicago,9");
        EXPECT_EQ(got[13], "233");
        // The first card's picture is the union of its image and mask; the second is hidden.
        EXPECT_EQ(got[14], "true,32,20,96,33,false");
        // A shared-hilite button's contents are its label; the first flags byte disables or hides
        // it, the second gives its family, which turns auto-hilite on.
        EXPECT_EQ(got[15], "Go,false,false,3,true,false");
        // The popup (a menu's style name under HyperCard addressing) is an option menu that keeps
        // its first selected line and its title width.
        EXPECT_EQ(got[16], "popup,option,2,40");
        if (resources)
        {
            // Icons on a sheet of 32-pixel cells, the second beside the first, in a hidden group
            // on no card; the cursor keeps its hot spot; the compressed sound is left out.
            EXPECT_EQ(got[17], "2,Star,32,0,64,32,2001,false");
            EXPECT_EQ(got[18], "1,5,3");
            EXPECT_EQ(got[19], "1,Beep,1024");
            EXPECT_EQ(got[20], "0,2");
        }
    }
}

// A format-1 stack is 512 x 342 whatever its header says, and its contents are C strings (a
// record for no part is dropped); a BinHex file without its mark in the first 255 bytes is no
// stack.
TEST_F(HcImport, FormatOneSizeAndMissingMark)
{
    std::string out = Run("  go stack \"" + Path("format1.stak") +
                          "\"\n  put the rect of this stack & \",\" & the number of cards & \",\" & the short name of "
                          "card 1 & return\n  put the text of card field \"F\" & \",\" & the rect of card field "
                          "\"F\" & return\n  go stack \"" +
                          Path("nomark.hqx") + "\"\n  put the result & return\n  put line 2 of the hcImportStat");
    EXPECT_EQ(out, "0,0,512,342,1,One\nx\ny,0,0,100,20\nfile is not a stack\nError: no BinHex header\n");
}

// The log: the stack being loaded, the part of an unknown type, and every resource not converted,
// the compressed sound among them.
TEST_F(HcImport, ImportLog)
{
    std::string out = Run("  go stack \"" + Path("sample.hqx") + "\"\n  put the hcImportStat");
    EXPECT_EQ(out, "Loading stack " + Path("sample.hqx") +
                       "...\nError: Unknown object type 3\nNot converting snd  id   130 \"Packed\"\n"
                       "Not converting STR  id   131 \"Note\"\n");
}

// The pictures pixel for pixel against the writer's source bitmaps: opaque black, opaque white or
// transparent as the image and mask bits say.
TEST_F(HcImport, PicturesMatchTheSourceBitmaps)
{
    struct Case
    {
        const char *image, *card, *expected;
        uint32_t width, height;
    };
    const Case cases[] = {{"3000", "2", "masked.txt", 64, 13}, {"3001", "1", "plain.txt", 64, 12}};
    std::string lines = "  go stack \"" + Path("sample.stak") + "\"\n";
    for (const Case &c : cases)
        lines += std::string("  put the imageData of image id ") + c.image + " of card " + c.card + " into URL (\"binfile:" +
                 Path(std::string(c.image) + ".argb") + "\")\n";
    EXPECT_EQ(Run(lines), "");
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.image);
        std::string pixels, expected = Lines(Path(c.expected));
        ASSERT_TRUE(ReadFile(Path(std::string(c.image) + ".argb"), pixels));
        ASSERT_EQ(pixels.size(), size_t(c.width) * c.height * 4);
        std::string seen;
        for (uint32_t y = 0; y < c.height; y++)
        {
            for (uint32_t x = 0; x < c.width; x++)
            {
                const unsigned char *p = reinterpret_cast<const unsigned char *>(pixels.data()) + (y * c.width + x) * 4;
                uint32_t argb = (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
                seen += argb == 0xFF000000u ? 'B' : argb == 0xFFFFFFFFu ? 'W' : argb == 0 ? '.' : '?';
            }
            seen += '\n';
        }
        EXPECT_EQ(seen, expected);
    }
    // Negative control: the masked picture has white and transparent pixels as well as black.
    std::string masked = Lines(Path("masked.txt"));
    EXPECT_NE(masked.find('W'), std::string::npos);
    EXPECT_NE(masked.find('.'), std::string::npos);
}

// Each import counts its new ids from its own file's highest id: the same file under two names
// gives its buttons the same ids.
TEST_F(HcImport, IdsStartAfreshForEachImport)
{
    std::string bytes;
    ASSERT_TRUE(ReadFile(Path("sample.stak"), bytes));
    ASSERT_TRUE(WriteFile(Path("again.stak"), bytes));
    std::string report = "  put the id of card button \"Known\" of card 2 & \",\" & the id of this stack & return\n";
    std::string out = Run("  go stack \"" + Path("sample.stak") + "\"\n" + report + "  go stack \"" +
                          Path("again.stak") + "\"\n" + report);
    EXPECT_EQ(out, "3004,3008\n3004,3008\n");
}

// When the log grew and error dialogs are not locked, the "HyperCard Import Status" stack opens
// (modeless) to show it; a clean import or locked dialogs leave it closed.
TEST_F(HcImport, StatusStackShowsAGrownLog)
{
    struct Case
    {
        const char *leaf, *lock, *expected;
    };
    const Case cases[] = {
        {"sample.stak", "false", "3 Error: Unknown object type 3\nsample.stak\n"},
        {"sample.stak", "true", "sample.stak\n"},
        {"format1.stak", "false", "format1.stak\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.leaf) + " " + c.lock);
        std::string out = Run(std::string("  create stack \"HyperCard Import Status\"\n"
                                          "  set the script of stack \"HyperCard Import Status\" to \"on openStack\" & "
                                          "return & \"put the mode of me && line 2 of the hcImportStat & return\" & "
                                          "return & \"end openStack\"\n  set the lockErrorDialogs to ") +
                              c.lock + "\n  go stack \"" + Path(c.leaf) + "\"\n  put the short name of this stack");
        EXPECT_EQ(out, c.expected);
    }
}

// The import command converts the file into an open stack; a file it rejects is error 263.
TEST_F(HcImport, ImportCommand)
{
    ASSERT_TRUE(WriteFile(Path("text.txt"), std::string(3000, 'x')));
    std::string out = Run("  import stack from file \"" + Path("sample.bin") +
                          "\"\n  put the number of cards of stack \"sample.bin\" & return\n"
                          "  try\n    import stack from file \"" +
                          Path("text.txt") + "\"\n  catch tError\n    put item 1 of line 1 of tError\n  end try");
    EXPECT_EQ(out, "2\n263\n");
}

// Every cut of each wrapper at a multiple of 97 bytes fails with "file is not a stack" and a
// log line after the first, opens nothing, and leaves the engine running.
TEST_F(HcImport, CutFilesFailCleanly)
{
    std::string list;
    uint32_t count = 0;
    for (const char *leaf : {"sample.stak", "sample.hqx", "sample.bin"})
    {
        std::string bytes;
        ASSERT_TRUE(ReadFile(Path(leaf), bytes));
        // A MacBinary file ends in padding after its resource fork, which a cut may take.
        size_t end = bytes.size();
        if (std::string(leaf) == "sample.bin")
        {
            auto word = [&](size_t at) {
                const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data()) + at;
                return (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
            };
            end = 128 + (word(83) + 127) / 128 * 128 + word(87);
            ASSERT_LT(end, bytes.size());
        }
        for (size_t cut = 97; cut < end; cut += 97)
        {
            std::string name = Path("cut-" + std::to_string(count++) + "-" + leaf);
            ASSERT_TRUE(WriteFile(name, bytes.substr(0, cut)));
            list += name + "\n";
        }
    }
    ASSERT_TRUE(WriteFile(Path("cuts.txt"), list));
    std::string out = Run("  put 0 into tFailed\n  put 0 into tLogged\n"
                          "  repeat for each line tFile in URL (\"file:" +
                          Path("cuts.txt") +
                          "\")\n    go stack tFile\n    if the result is \"file is not a stack\" then add 1 to tFailed\n"
                          "    if the number of lines of the hcImportStat > 1 then add 1 to tLogged\n  end repeat\n"
                          "  put tFailed & \",\" & tLogged & \",\" & the number of lines of the openStacks");
    EXPECT_EQ(out, std::to_string(count) + "," + std::to_string(count) + ",1\n");
}

// A background or card id met twice is built once, from its first block; a card the page lists
// twice is one card, placed and marked at its first entry; a picture two cards show belongs to
// the first.
TEST_F(HcImport, IdsMetTwiceAreBuiltOnce)
{
    std::string out = Run("  go stack \"" + Path("repeated.stak") +
                          "\"\n  put the number of cards & \",\" & the short name of card 1 & \",\" & the mark of card 1 "
                          "& \",\" & the short name of card 2 & return\n"
                          "  put the number of backgrounds & \",\" & the short name of background 1 & \",\" & "
                          "the number of cards of background 1 & return\n"
                          "  put the number of images of card 1 & \",\" & the number of images of card 2");
    EXPECT_EQ(out, "2,First,false,Two\n1,First Bg,2\n1,0\n");
}

// A picture past 2^24 pixels, counting the decoder's spare rows, is logged and left out without
// being decoded, and so is a small picture whose mask is past them: the import holds no more
// memory than one of a small stack. A small picture of the same stack is built.
TEST_F(HcImport, PicturesPastTheLimitAreLoggedAndLeftOut)
{
    Run("  go stack \"" + Path("sample.stak") + "\"\n  put the number of cards");
    long small_kb = last.max_resident_kb;
    std::string out = Run("  go stack \"" + Path("oversized.stak") +
                          "\"\n  put the hcImportStat & return\n"
                          "  repeat with i = 1 to the number of cards\n"
                          "    put the short name of card i & \":\" & the number of images of card i & \",\" after tOut\n"
                          "  end repeat\n  put tOut & the rect of image 1 of card \"Small\"");
    EXPECT_EQ(out, "Loading stack " + Path("oversized.stak") +
                       "...\nError: picture of 4096 x 4033 is too large\nError: picture of 32768 x 32767 is too large\n"
                       "Error: picture of 4096 x 4033 is too large\n"
                       "Just:0,Far:0,Mask:0,Small:1,0,0,64,12\n");
    // Decoding the larger picture would take 128 MB (one bit a pixel).
    EXPECT_LT(last.max_resident_kb, small_kb + 32 * 1024) << small_kb;
}

} // namespace
