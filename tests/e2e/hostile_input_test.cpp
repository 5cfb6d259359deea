// Hostile inputs given to the built engine from scripts: stack files whose groups nest without
// end, image files whose headers promise far more pixels than they hold, styled texts with huge
// tables. Each run is a child process, so a crash is an exit status and the most memory it held
// is read from its resource usage; memory bounds are relative to what the input or the final
// bitmap needs, never absolute times.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <zlib.h>

#include <string>
#include <vector>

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
        TurnOffSanitizerQuarantine();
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



// Nothing else nests a group deeper either: creating, copying, cutting or relayering a group
// into the innermost of the limit's groups fails with the result and moves nothing, while a
// button still goes in. A stack saved so could not be read again.
TEST_F(HostileInputTest, NothingNestsGroupsBeyondTheLimit)
{
    std::string body = "  create button \"B\"\n  group button \"B\"\n"
                       "  repeat " + std::to_string(kGroupDepthLimit - 1) + " times\n    group control 1\n  end repeat\n"
                       "  put the long id of the owner of button \"B\" into tInner\n"
                       "  create button \"D\"\n  group button \"D\"\n"
                       "  put the long id of the owner of button \"D\" into tTop\n";
    struct Case
    {
        const char *command;
        const char *expected;
    };
    const Case cases[] = {
        {"create button \"C\" in tInner", ":2"},
        {"create group \"G\" in tInner", "groups nested too deeply:2"},
        {"copy tTop to tInner", "groups nested too deeply:2"},
        {"cut tTop to tInner", "groups nested too deeply:2"},
        {"relayer tTop to front of tInner", "groups nested too deeply:2"},
        {"copy button \"D\" to tInner", ":3"},
    };
    std::string expected;
    for (const Case &c : cases)
    {
        body += std::string("  ") + c.command + "\n  put the result & \":\" & the number of controls of tInner\n";
        expected += std::string(c.expected) + "\n";
    }
    // The two groups on the card stay there.
    body += "  put the number of controls of card 1\n";
    Outcome outcome = RunBody(body);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected + "2\n");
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

// The handler lines that build a text of 2 MB by doubling a 64-byte piece into tText.
std::string DoubledText(const std::string &piece)
{
    return "  put \"" + piece + "\" into tText\n  repeat 15 times\n    put tText after tText\n  end repeat\n";
}

// A field given one paragraph of 2 MB, as plain text or as HTML with a tag every 64 bytes, holds
// the text and what laying it out needs in no more than about twice the input (the field is wide,
// so that its few lines count for little beside the text, and every word is measured with the
// fonts, which both runs load); styled text holds
// its text once and a block of 48 bytes for each of its runs, two of them in every 64 bytes here,
// while the runs of one style share one record of their attributes. The text grown piece by piece
// leaves no freed steps behind, and the field's text read back shares the paragraph's.
TEST_F(HostileInputTest, HugeParagraphsLayOutInLittleMoreThanTheirText)
{
    constexpr long kInputKB = 2 * 1024;
    // Under the sanitizer a run's block takes 80 bytes with its header and red zone.
    constexpr long kSanitizedRunBytes = 80;
    struct Case
    {
        const char *what;
        std::string piece; // 64 bytes, no return
        const char *set;   // sets the field from tText
        long text_length;  // of the field afterwards
        long runs;
    };
    const Case cases[] = {
        {"text", "many words to lay out on the great many lines of a narrow field ",
         "  set the text of field \"F\" to tText\n", kInputKB * 1024, 0},
        {"htmlText", "<b>styled</b> words laid out on the great many lines of a field ",
         "  set the htmlText of field \"F\" to tText\n", kInputKB * 1024 / 64 * 57, kInputKB * 1024 / 64 * 2},
    };
    for (const Case &c : cases)
    {
        ASSERT_EQ(c.piece.size(), 64u) << c.what;
        std::string build = "  create field \"F\"\n  set the rect of field \"F\" to 0,0,30000,200\n"
                            "  get measureText(\"F\", field \"F\")\n" +
                            DoubledText(c.piece);
        long held_kb = kShadowDivisor != 0 && c.runs > 0 ? kInputKB + c.runs * kSanitizedRunBytes / 1024 : 2 * kInputKB;
        long bound_kb = held_kb + ShadowOf(held_kb) + 4 * 1024;
        // The same text built but not given to the field. A pair of runs over the bound is run
        // once more: in a loaded suite one run has taken megabytes more than every run of it alone
        // (12 MB against 5-7), which the field does not explain.
        Outcome base, outcome;
        for (int pass = 0; pass < 2; pass++)
        {
            base = RunBody(build + "  put the length of tText\n");
            ASSERT_EQ(base.status, 0) << base.err;
            outcome = RunBody(build + c.set +
                              "  put the length of field \"F\"\n"
                              "  put the formattedHeight of field \"F\" > 0\n");
            ASSERT_EQ(outcome.status, 0) << c.what << outcome.err;
            if (outcome.max_resident_kb < base.max_resident_kb + bound_kb)
                break;
        }
        EXPECT_EQ(outcome.out, std::to_string(c.text_length) + "\ntrue\n") << c.what;
        EXPECT_LT(outcome.max_resident_kb, base.max_resident_kb + bound_kb)
            << c.what << ": " << outcome.max_resident_kb - base.max_resident_kb << " KB more";
    }
}

// A field of 131,072 short paragraphs, each with one bold word, holds each paragraph's record,
// text, blocks and layout in a few hundred bytes: what a paragraph keeps for its styled runs'
// fonts stays small when it has one such run.
TEST_F(HostileInputTest, ShortStyledParagraphsHoldAFewHundredBytesEach)
{
    constexpr long kParagraphs = 131072;
    // Under the sanitizer each of the paragraph's allocations has a header and red zone.
    constexpr long kParagraphBytes = kShadowDivisor != 0 ? 1024 : 600;
    std::string build = "  create field \"F\"\n  set the rect of field \"F\" to 0,0,300,200\n"
                        "  put \"<p><b>time</b> an entry of the log</p>\" into tText\n"
                        "  repeat 17 times\n    put tText after tText\n  end repeat\n";
    Outcome base = RunBody(build + "  put the length of tText\n");
    ASSERT_EQ(base.status, 0) << base.err;
    Outcome outcome = RunBody(build + "  set the htmlText of field \"F\" to tText\n"
                                      "  put the number of lines of field \"F\"\n"
                                      "  put the formattedHeight of field \"F\" > 0\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, std::to_string(kParagraphs) + "\ntrue\n");
    long held_kb = kParagraphs * kParagraphBytes / 1024;
    EXPECT_LT(outcome.max_resident_kb, base.max_resident_kb + held_kb + ShadowOf(held_kb) + 4 * 1024)
        << outcome.max_resident_kb - base.max_resident_kb << " KB more";
}

// A store into a far item makes the items up to it, and the places of all of them may want more
// memory than there is: then the store fails with the chunk's execution error and the handler
// goes on, where the process used to abort. A nearer store under the same limit still works. The
// limit is on the address space, which the sanitizers' shadow would not fit.
TEST_F(HostileInputTest, AStoreThatOutgrowsMemoryFailsWithAnError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow does not fit an address-space limit";
#endif
    const std::string script = "on openStack\n"
                               "  put \"s\" into t\n"
                               "  put \"x\" into item 1000000 of t\n"
                               "  put length(t)\n"
                               "  try\n"
                               "    put \"s\" into s\n"
                               "    put \"x\" into item 60000000 of s\n"
                               "    put length(s)\n"
                               "  catch e\n"
                               "    put item 1 of line 1 of e\n"
                               "  end try\n"
                               "  put the number of items of \"a,b\"\n"
                               "  quit\n"
                               "end openStack\n";
    Outcome outcome = RunProgram(PackScriptProject(folder, script, ""), {"-ui"}, folder,
                                 {.seconds = 60, .address_space_limit = uint64_t(500) << 20});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "1000001\n83\n2\n") << outcome.err;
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
        EXPECT_LT(outcome.max_resident_kb, base.max_resident_kb + 3 * (c.asked_kb + ShadowOf(c.asked_kb)) + 32 * 1024)
            << c.rect << c.lines;
    }
}


// ---- Image files that promise many pixels in few bytes ----

void PutLE16(std::string &out, uint32_t v) { out += char(v & 0xFF), out += char(v >> 8 & 0xFF); }
void PutLE32(std::string &out, uint32_t v) { PutLE16(out, v & 0xFFFF), PutLE16(out, v >> 16); }
void PutBE32(std::string &out, uint32_t v) { out += char(v >> 24), out += char(v >> 16 & 0xFF), out += char(v >> 8 & 0xFF), out += char(v & 0xFF); }

// The LZW codes of count zero indexes at the minimum code size 2: on a run of one value the
// table's newest entry is always the longest run, so each code takes one zero more than the last.
std::string GIFZeroCodes(uint64_t count)
{
    std::string out;
    uint64_t bits = 0;
    int held = 0, width = 3;
    auto emit = [&](uint32_t code) {
        bits |= uint64_t(code) << held;
        for (held += width; held >= 8; held -= 8, bits >>= 8)
            out += char(bits & 0xFF);
    };
    const uint32_t kClear = 4, kEnd = 5;
    emit(kClear);
    uint32_t next = 6;
    uint64_t run = 1; // the longest run the table holds; run 1 is the code 0
    std::vector<uint32_t> code_of = {0, 0};
    while (count > 0)
    {
        uint64_t take = run < count ? run : count;
        emit(code_of[take]);
        count -= take;
        if (next < 4096)
        {
            if (take == run)
                code_of.push_back(next), run++;
            next++;
            if (next > (1u << width) && width < 12)
                width++;
        }
        else
        {
            emit(kClear);
            width = 3, next = 6, run = 1;
            code_of.resize(2);
        }
    }
    emit(kEnd);
    if (held > 0)
        out += char(bits & 0xFF);
    return out;
}

// A GIF of a screen of the given size holding one frame of zero indexes at its top left.
std::string ZeroGIF(uint32_t screen_w, uint32_t screen_h, uint32_t frame_w, uint32_t frame_h)
{
    std::string out = "GIF89a";
    PutLE16(out, screen_w), PutLE16(out, screen_h);
    out += char(0x80), out += char(0), out += char(0);
    out += std::string("\0\0\0\xFF\xFF\xFF", 6);
    out += ',';
    PutLE16(out, 0), PutLE16(out, 0), PutLE16(out, frame_w), PutLE16(out, frame_h);
    out += char(0);
    out += char(2);
    std::string codes = GIFZeroCodes(uint64_t(frame_w) * frame_h);
    for (size_t at = 0; at < codes.size(); at += 255)
    {
        std::string block = codes.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    return out + std::string("\0;", 2);
}

// A 1-bit greyscale PNG of zeros.
std::string ZeroPNG(uint32_t w, uint32_t h)
{
    std::string raw;
    std::string row(1 + (w + 7) / 8, '\0');
    for (uint32_t y = 0; y < h; y++)
        raw += row;
    uLongf length = compressBound(uLong(raw.size()));
    std::string packed(length, '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &length, reinterpret_cast<const Bytef *>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(length);
    auto chunk = [](const char *type, const std::string &data) {
        std::string body = std::string(type, 4) + data, out;
        PutBE32(out, uint32_t(data.size()));
        out += body;
        PutBE32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
        return out;
    };
    std::string header;
    PutBE32(header, w), PutBE32(header, h);
    header += std::string("\x01\0\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// An RLE8 BMP whose pixel data is the end-of-bitmap code alone: every pixel is index 0.
std::string EndingRLEBMP(uint32_t w, uint32_t h)
{
    std::string palette(256 * 4, '\0'), data("\0\x01", 2), out = "BM";
    uint32_t offset = 14 + 40 + uint32_t(palette.size());
    PutLE32(out, offset + uint32_t(data.size())), PutLE32(out, 0), PutLE32(out, offset);
    PutLE32(out, 40), PutLE32(out, w), PutLE32(out, h), PutLE16(out, 1), PutLE16(out, 8);
    PutLE32(out, 1), PutLE32(out, uint32_t(data.size())), PutLE32(out, 2835), PutLE32(out, 2835);
    PutLE32(out, 256), PutLE32(out, 0);
    return out + palette + data;
}

// Small files of large pictures, read through the filename (the card's snapshot draws them) and
// through the text (decoded and stored again): each holds at most a quarter more than its final
// bitmap at once, and one beyond the pixel limit is refused without its size being allocated.
TEST_F(HostileInputTest, DecodingHoldsLittleMoreThanTheBitmap)
{
    constexpr uint32_t kSide = 6000; // 144 MB of pixels, within the limit
    constexpr uint32_t kHuge = 16384; // 2^28 pixels, beyond it
    struct Case
    {
        const char *name;
        std::string bytes;
        bool through_text;
        uint32_t side; // 0: refused
    };
    const Case cases[] = {
        {"screen.gif", ZeroGIF(kSide, kSide, 1, 1), false, kSide},
        {"screen.gif", ZeroGIF(kSide, kSide, 1, 1), true, kSide},
        {"zeros.gif", ZeroGIF(kSide, kSide, kSide, kSide), false, kSide},
        {"zeros.gif", ZeroGIF(kSide, kSide, kSide, kSide), true, kSide},
        {"zeros.png", ZeroPNG(kSide, kSide), false, kSide},
        {"ending.bmp", EndingRLEBMP(kSide, kSide), false, kSide},
        {"ending.bmp", EndingRLEBMP(kSide, kSide), true, kSide},
        {"huge.gif", ZeroGIF(kHuge, kHuge, 1, 1), true, 0},
        {"huge.png", ZeroPNG(kHuge, kHuge), true, 0},
        {"huge.bmp", EndingRLEBMP(kHuge, kHuge), true, 0},
    };
    Outcome base = RunBody("  create image \"I\"\n  export snapshot from card 1 to tSnap as PNG\n");
    ASSERT_EQ(base.status, 0) << base.err;
    for (const Case &c : cases)
    {
        std::string path = folder + "/" + c.name;
        ASSERT_TRUE(WriteFile(path, c.bytes));
        std::string load = c.through_text ? "  set the text of image \"I\" to url \"binfile:" + path + "\"\n"
                                          : "  set the filename of image \"I\" to \"" + path + "\"\n";
        Outcome outcome = RunBody("  create image \"I\"\n" + load +
                                  "  export snapshot from card 1 to tSnap as PNG\n"
                                  "  put the formattedWidth of image \"I\" && the formattedHeight of image \"I\"\n");
        std::string what = std::string(c.name) + (c.through_text ? " (text)" : " (file)");
        EXPECT_EQ(outcome.status, 0) << what << outcome.err;
        if (c.side != 0)
            EXPECT_EQ(outcome.out, std::to_string(c.side) + " " + std::to_string(c.side) + "\n") << what;
        long bitmap_kb = long(uint64_t(c.side) * c.side * 4 / 1024);
        long held_kb = bitmap_kb + bitmap_kb / 4;
        EXPECT_LT(outcome.max_resident_kb, base.max_resident_kb + held_kb + ShadowOf(held_kb) + 8 * 1024) << what;
    }
}

// The APP1 marker's Exif data of one entry: the orientation code.
std::string ExifOrientation(uint16_t orientation)
{
    std::string out = std::string("Exif\0\0II*\0", 10);
    PutLE32(out, 8);
    PutLE16(out, 1);
    PutLE16(out, 0x112), PutLE16(out, 3), PutLE32(out, 1), PutLE16(out, orientation), PutLE16(out, 0);
    PutLE32(out, 0);
    return out;
}

// A JPEG of one flat colour written by libjpeg, progressive or baseline, at 4:2:0 sampling or with
// the colours at full resolution, with an Exif orientation when one is given.
std::string FlatJPEG(uint32_t w, uint32_t h, bool progressive, bool full_colour = false, uint16_t orientation = 0)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *bytes = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &bytes, &length);
    info.image_width = w, info.image_height = h, info.input_components = 3, info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (full_colour)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (orientation != 0)
    {
        std::string exif = ExifOrientation(orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.data()), unsigned(exif.size()));
    }
    std::vector<JSAMPLE> row(size_t(w) * 3);
    for (uint32_t x = 0; x < w; x++)
        row[x * 3] = 40, row[x * 3 + 1] = 120, row[x * 3 + 2] = 200;
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < h)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char *>(bytes), length);
    free(bytes);
    return out;
}

// JPEGs read through the text: a baseline one holds at most a quarter more than its bitmap, turned
// by its Exif orientation or not; a progressive one holds the coefficients of every block until
// its last scan is read (a whole-image buffer of two bytes a sample: three a pixel at 4:2:0, six
// with the colours at full resolution), but not beside the bitmap, so at 4:2:0 it holds what a
// baseline one does; one whose data ends long before its frame header's promise is refused before
// either is allocated.
TEST_F(HostileInputTest, JPEGDecodingHoldsWhatItsDataCanFill)
{
    constexpr uint32_t kSide = 6000, kShort = 4000;
    const std::string baseline = FlatJPEG(kSide, kSide, false), progressive = FlatJPEG(kSide, kSide, true);
    const long bitmap_kb = long(uint64_t(kSide) * kSide * 4 / 1024);
    const long coefficients_kb = long(uint64_t(kSide) * kSide * 3 / 1024); // 1.5 samples a pixel, 2 bytes each
    const long turned_kb = long(uint64_t(kSide) * kShort * 4 / 1024);
    struct Case
    {
        const char *name;
        std::string bytes;
        const char *expected;
        long held_kb;
    };
    const Case cases[] = {
        {"baseline.jpg", baseline, "6000 6000", bitmap_kb + bitmap_kb / 4},
        {"progressive.jpg", progressive, "6000 6000", bitmap_kb + bitmap_kb / 4},
        {"progressive-full.jpg", FlatJPEG(kSide, kSide, true, true), "6000 6000", 2 * coefficients_kb + bitmap_kb / 8},
        {"turned.jpg", FlatJPEG(kSide, kShort, false, false, 6), "4000 6000", turned_kb + turned_kb / 4},
        {"mirrored.jpg", FlatJPEG(kSide, kShort, false, false, 4), "6000 4000", turned_kb + turned_kb / 4},
        {"baseline-cut.jpg", baseline.substr(0, 2000), "0 0", 0},
        {"progressive-cut.jpg", progressive.substr(0, 2000), "0 0", 0},
    };
    Outcome base = RunBody("  create image \"I\"\n  export snapshot from card 1 to tSnap as PNG\n");
    ASSERT_EQ(base.status, 0) << base.err;
    for (const Case &c : cases)
    {
        std::string path = folder + "/" + c.name;
        ASSERT_TRUE(WriteFile(path, c.bytes));
        Outcome outcome = RunBody("  create image \"I\"\n"
                                  "  set the text of image \"I\" to url \"binfile:" + path + "\"\n"
                                  "  export snapshot from card 1 to tSnap as PNG\n"
                                  "  put the formattedWidth of image \"I\" && the formattedHeight of image \"I\"\n");
        EXPECT_EQ(outcome.status, 0) << c.name << outcome.err;
        EXPECT_EQ(outcome.out, std::string(c.expected) + "\n") << c.name;
        EXPECT_LT(outcome.max_resident_kb, base.max_resident_kb + c.held_kb + ShadowOf(c.held_kb) + 8 * 1024)
            << c.name << ": " << outcome.max_resident_kb - base.max_resident_kb << " KB more";
    }
}

} // namespace
