// Paragraph layout with the real font stack: line breaks for a table of paragraphs (words,
// long words, spaces, vertical tabs, ideographs, right-to-left and mixed text), tab segments
// and stops, visual order, mirroring, hit positions, and the geometry that follows from the
// lines. Widths are set from the font's own measurement of a prefix, so expectations do not
// depend on exact metrics.
#include "display/font_list.h"
#include "graphics/screen_context.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"
#include "support/wired_scope.h"
#include "text/block_layout.h"
#include "text/field.h"
#include "text/field_settings.h"
#include "text/line.h"
#include "text/paragraph_caret.h"
#include "text/paragraph_layout.h"
#include "objects/object.h"
#include "text_fixture.h"

#include <algorithm>
#include <vector>

namespace
{

ZVFieldSettings s_settings;

// Every paragraph of these tests is laid out with the settings of the test.
class TestSettings final : public ZVFieldSettingsLookup
{
public:
    const ZVFieldSettings *Find(ZVObject *) override { return &s_settings; }
};

class LayoutTest : public TextTest
{
protected:
    TestSettings test_settings;
    ZVWiredScope<ZVFieldSettingsLookup> settings{ZVTheFieldSettingsLookup, &test_settings};
    void SetUp() override
    {
        TextTest::SetUp();
        ASSERT_TRUE(ZVFontListCreate(list));
        ZVFontCacheSetFontList(list);
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans Mono"), 0, 12, mono));
        ASSERT_GT(ZVFontGetFixedAdvance(mono), 0);
        s_settings = ZVFieldSettingsDefault();
        s_settings.font = mono;
    }
    void TearDown() override
    {
        for (ZVParagraph *paragraph : made)
        {
            ZVParagraphClose(paragraph);
            delete paragraph;
        }
        ZVFontRelease(mono);
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        TextTest::TearDown();
    }

    // An open paragraph of the UTF-8 text in the field font.
    ZVParagraph *Make(const std::string &text)
    {
        ZVParagraph *paragraph = ZVParagraphCreate();
        ZVStringRef string = Str(text);
        EXPECT_TRUE(ZVParagraphSetText(paragraph, string));
        ZVValueRelease(string);
        ZVParagraphOpen(paragraph, mono);
        made.push_back(paragraph);
        return paragraph;
    }
    int32_t Measure(const std::string &text)
    {
        ZVStringRef string = Str(text);
        int32_t width = ZVFontMeasureText(mono, string, ZVGfxTransformMakeIdentity());
        ZVValueRelease(string);
        return width;
    }
    static std::vector<int32_t> LineStarts(ZVParagraph *paragraph)
    {
        std::vector<int32_t> starts;
        ZVLine *line = paragraph->lines;
        do
        {
            int32_t start, length;
            ZVLineGetRange(line, start, length);
            starts.push_back(start);
            line = line->next_line();
        } while (line != paragraph->lines);
        return starts;
    }

    ZVFontList *list = nullptr;
    ZVFont *mono = nullptr;
    std::vector<ZVParagraph *> made;
};

TEST_F(LayoutTest, BreakOpportunities)
{
    struct Case { int32_t previous, next; bool breaks; };
    const Case cases[] = {
        {' ', ' ', false},     // inside a run of spaces
        {'a', ' ', true},      // before a space that follows a letter
        {' ', 'a', false},     // the space stays with the word before
        {'a', 0xA0, false},    // never before a no-break space
        {'a', 'b', false},
        {0x4E00, 0x4E8C, true}, // between two ideographs
        {0x4E00, 0x3002, false}, // not before an ideographic full stop
        {0x300C, 0x4E00, false}, // not after an opening bracket
        {0x0E01, 0x0E02, true}, // Thai breaks anywhere
        {'a', -1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZVTextCanBreakBetween(c.previous, c.next), c.breaks) << std::hex << c.previous << " " << c.next;
}

// Each row: the text, the prefix whose width (plus 2) is the field's text width, the paragraph
// direction and where each line starts.
TEST_F(LayoutTest, LinesBreakForATableOfParagraphs)
{
    struct Case { const char *text; const char *fits; int32_t direction; std::vector<int32_t> starts; };
    const Case cases[] = {
        {"one two three", "one two", 0, {0, 8}},
        {"one two three four five", "one two three", 0, {0, 14}},
        {"abcdefghijkl mn", "abcde", 0, {0, 13}},           // a word wider than the line keeps the line
        {"aa   bb", "aa", 0, {0, 5}},                        // spaces stay at the end of the line
        {"a\x0b" "b c", "a b c d e f", 0, {0, 2}},          // a vertical tab breaks in a line that fits
        {"ab\x0b", "a b c d e f", 0, {0, 3}},               // a final vertical tab gives an empty line
        {"short", "short text", 0, {0}},
        {"", "x", 0, {0}},
        {"一二三四五六", "一二三", 0, {0, 3}},                // ideographs break anywhere
        {"一二三。四五", "一二三", 0, {0, 2, 5}},             // never before the full stop
        {"بيت كبير جدا", "بيت كبير", 1, {0, 9}},            // right to left
        {"بيت كبير جدا", "بيت كبير", -1, {0, 9}},           // direction from the text
        {"abc بيت def ghi", "abc بيت def", 0, {0, 12}},      // mixed
    };
    for (const Case &c : cases)
    {
        s_settings.text_width = uint16_t(Measure(c.fits) + 2);
        ZVParagraph *paragraph = Make(c.text);
        paragraph->direction = c.direction;
        s_settings.text_direction = -1;
        ZVParagraphFlow(paragraph, true, false);
        EXPECT_EQ(LineStarts(paragraph), c.starts) << c.text;
        // The lines cover the text, one after the other.
        int32_t at = 0;
        ZVLine *line = paragraph->lines;
        do
        {
            int32_t start, length;
            ZVLineGetRange(line, start, length);
            EXPECT_EQ(start, at) << c.text;
            at = start + length;
            line = line->next_line();
        } while (line != paragraph->lines);
        EXPECT_EQ(at, int32_t(ZVParagraphGetLength(paragraph))) << c.text;
    }
    s_settings.text_width = 0x7FFF;
    s_settings.text_direction = 0;
}

// Spaces at a break stay on the line they follow, also when they begin the next block; a
// segment after a tab whose first word does not fit moves to the next line whole.
TEST_F(LayoutTest, BreaksAcrossBlocksAndAfterTabs)
{
    const ZVColor red = {0, 0xFFFF, 0, 0, 0};
    int32_t a = ZVFontGetFixedAdvance(mono);
    s_settings.text_width = uint16_t(2 * a + 2);
    ZVParagraph *spaces = Make("aa   bb");
    ZVBlock *rest = ZVBlockSplit(spaces->blocks, 2);
    ASSERT_NE(rest, nullptr);
    ASSERT_TRUE(ZVBlockSetForeColor(rest, &red));
    ZVParagraphFlow(spaces, true, false);
    EXPECT_EQ(LineStarts(spaces), (std::vector<int32_t>{0, 5}));

    const uint16_t stops[] = {uint16_t(5 * a)};
    s_settings.tabs = stops;
    s_settings.tab_count = 1;
    s_settings.text_width = uint16_t(8 * a);
    ZVParagraph *tabbed = Make("aaaa\tbbbbbbbb");
    ZVParagraphFlow(tabbed, true, false);
    EXPECT_EQ(LineStarts(tabbed), (std::vector<int32_t>{0, 5}));
    s_settings.tabs = nullptr;
    s_settings.tab_count = 0;
    s_settings.text_width = 0x7FFF;
}

// An image block measures as its image whatever the range, stands on the baseline and is hit
// in halves.
TEST_F(LayoutTest, ImageBlocksMeasureAsTheirImage)
{
    ZVParagraph *paragraph = Make("xy");
    ZVBlock *image_block = paragraph->blocks;
    ASSERT_NE(ZVBlockSplit(image_block, 1), nullptr);
    ZVStringRef source = Str("picture");
    ASSERT_TRUE(ZVBlockSetImageSource(image_block, source));
    ZVValueRelease(source);
    ZVObject image;
    image.rect = ZVRectangle{0, 0, 30, 20};
    image_block->attrs->image = &image;
    EXPECT_FLOAT_EQ(ZVBlockMeasureRange(image_block, nullptr, 0, 1), 30);
    EXPECT_FLOAT_EQ(ZVBlockMeasureRange(image_block, nullptr, 0, 0), 0);
    EXPECT_EQ(ZVBlockGetAscent(image_block), 22);
    EXPECT_EQ(ZVBlockGetDescent(image_block), 0);
    int32_t at = 0;
    bool fitted = true;
    EXPECT_FALSE(ZVBlockFitWidth(image_block, 0, 29, at, fitted));
    EXPECT_FALSE(fitted);
    EXPECT_TRUE(ZVBlockFitWidth(image_block, 0, 30, at, fitted));
    EXPECT_EQ(at, 1);
    ZVParagraphFlow(paragraph, true, false);
    EXPECT_EQ(ZVLineGetAscent(paragraph->lines), 22);
    EXPECT_EQ(ZVBlockGetIndexOfX(image_block, 14, false, false, false), 0);
    EXPECT_EQ(ZVBlockGetIndexOfX(image_block, 16, false, false, false), 1);
    EXPECT_EQ(ZVBlockGetIndexOfX(image_block, 16, true, false, false), 0) << "in character mode";
    image_block->attrs->image = nullptr;
}

// A proportional face: lines end where the font's own measurement of the words says, and the
// x of an index is the width of the text before it.
TEST_F(LayoutTest, ProportionalTextBreaksWhereItsMeasuredWidthEnds)
{
    ZVFont *sans = nullptr;
    ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("Arial"), 0, 14, sans));
    ASSERT_EQ(ZVFontGetFixedAdvance(sans), 0);
    auto measure = [&](const char *text) {
        ZVStringRef string = Str(text);
        int32_t width = ZVFontMeasureText(sans, string, ZVGfxTransformMakeIdentity());
        ZVValueRelease(string);
        return width;
    };
    s_settings.font = sans;
    struct Case { const char *fits; int32_t second; };
    const Case cases[] = {{"The quick brown", 16}, {"The quick brown fox jumps", 26}, {"The", 4}};
    for (const Case &c : cases)
    {
        s_settings.text_width = uint16_t(measure(c.fits) + 2);
        ZVParagraph *paragraph = ZVParagraphCreate();
        ZVStringRef text = Str("The quick brown fox jumps over the lazy dog");
        ASSERT_TRUE(ZVParagraphSetText(paragraph, text));
        ZVValueRelease(text);
        ZVParagraphOpen(paragraph, sans);
        made.push_back(paragraph);
        ZVParagraphFlow(paragraph, true, false);
        ASSERT_GE(LineStarts(paragraph).size(), 2u) << c.fits;
        EXPECT_EQ(LineStarts(paragraph)[1], c.second) << c.fits;
        ZVLine *line = paragraph->lines;
        if (c.second <= 9)
            continue;
        float nine = ZVLineGetXOfIndex(line, 9, 0);
        EXPECT_NEAR(nine, float(measure("The quick")), 2.0f);
        EXPECT_EQ(ZVLineGetIndexOfX(line, nine + 1, false, false), 9);
        EXPECT_EQ(ZVLineGetIndexOfX(line, nine - 1, false, false), 9);
    }
    s_settings.font = mono;
    s_settings.text_width = 0x7FFF;
    for (ZVParagraph *paragraph : made)
        ZVParagraphClose(paragraph);
    for (ZVParagraph *paragraph : made)
        delete paragraph;
    made.clear();
    ZVFontRelease(sans);
}

TEST_F(LayoutTest, DontWrapAndCellModeMakeOneLine)
{
    s_settings.text_width = uint16_t(Measure("ab"));
    s_settings.flags = kZVFieldFlagDontWrap;
    ZVParagraph *paragraph = Make("one two three four");
    ZVParagraphFlow(paragraph, true, false);
    EXPECT_EQ(ZVParagraphCountLines(paragraph), 1u);

    // A list paragraph never uses cell mode, even in a vGrid field.
    s_settings.flags = kZVFieldFlagVGrid;
    ZVParagraph *list = Make("one two three four");
    ASSERT_TRUE(ZVParagraphSetListStyle(list, kZVListStyleDisc));
    EXPECT_FALSE(ZVParagraphIsCellMode(list));
    EXPECT_TRUE(ZVParagraphIsCellMode(paragraph));
    ZVParagraphFlow(list, true, false);
    EXPECT_GT(ZVParagraphCountLines(list), 1u);
    s_settings.flags = 0;
    s_settings.text_width = 0x7FFF;
}

TEST_F(LayoutTest, TabsCutLinesIntoSegmentsAtTabStops)
{
    const uint16_t stops[] = {100, 150};
    s_settings.tabs = stops;
    s_settings.tab_count = 2;
    ZVParagraph *paragraph = Make("a\tb\tc");
    ZVParagraphFlow(paragraph, true, false);
    ZVLine *line = paragraph->lines;
    std::vector<std::pair<int32_t, int32_t>> blocks, cells;
    ZVSegment *segment = line->first_segment;
    for (;; segment = segment->next_segment())
    {
        blocks.push_back({segment->first_block->start, segment->last_block->start + segment->last_block->length});
        cells.push_back({segment->left, segment->right});
        if (segment == line->last_segment)
            break;
    }
    EXPECT_EQ(blocks, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 4}, {4, 5}}));
    int32_t a = ZVFontGetFixedAdvance(mono);
    EXPECT_EQ(cells, (std::vector<std::pair<int32_t, int32_t>>{{0, 100}, {100, 150}, {150, 150 + a}}))
        << "contiguous, each to the tab stop after its content; the last to its content's end";
    EXPECT_FLOAT_EQ(line->width, float(150 + a));
    // The x after a segment-ending tab is the segment's width; a trailing tab is not measured.
    EXPECT_FLOAT_EQ(ZVBlockGetXOfIndex(line->first_block, 2), 100);
    EXPECT_FLOAT_EQ(ZVBlockGetWidth(line->first_block), float(a));

    ZVParagraph *single = Make("a\t");
    ZVParagraphFlow(single, true, false);
    EXPECT_EQ(single->lines->first_segment, single->lines->last_segment);
    EXPECT_EQ(single->blocks->next_block(), single->blocks) << "a block of a and a tab stays one block";
    s_settings.tabs = nullptr;
    s_settings.tab_count = 0;
}

// A block finds its paragraph before it is laid out, through its segment while it is, and again
// once the lines are freed; a segment of another paragraph's line is refused.
TEST_F(LayoutTest, BlocksFindTheirParagraphAndSegment)
{
    const uint16_t stops[] = {100};
    s_settings.tabs = stops;
    s_settings.tab_count = 1;
    ZVParagraph *paragraph = Make("a\tb\tc");
    ZVParagraph *other = Make("other");
    auto each = [&](const char *when, bool laid_out) {
        ZVBlock *block = paragraph->blocks;
        int count = 0;
        do
        {
            EXPECT_EQ(block->paragraph(), paragraph) << when << " " << block->start;
            ZVSegment *segment = block->segment();
            EXPECT_EQ(segment != nullptr, laid_out) << when << " " << block->start;
            if (segment != nullptr)
                EXPECT_TRUE(block->start >= segment->first_block->start &&
                            block->start <= segment->last_block->start)
                    << when << " " << block->start;
            count++;
            block = block->next_block();
        } while (block != paragraph->blocks);
        return count;
    };
    each("before", false);
    ZVParagraphFlow(paragraph, true, false);
    EXPECT_EQ(each("laid out", true), 3) << "split at the tabs";
    ZVParagraphFlow(other, true, false);
    ZVBlock *first = paragraph->blocks;
    ZVSegment *own = first->segment();
    first->set_segment(other->lines->first_segment);
    EXPECT_EQ(first->segment(), nullptr);
    EXPECT_EQ(first->paragraph(), paragraph);
    first->set_segment(own);
    ZVParagraphFreeLines(paragraph);
    each("freed", false);
    s_settings.tabs = nullptr;
    s_settings.tab_count = 0;
}

TEST_F(LayoutTest, TabStopsInCellModeAndAfterTheList)
{
    struct Case { std::vector<uint16_t> stops; bool cell; int32_t x; std::vector<int32_t> starts; };
    const Case cases[] = {
        {{100, 150}, true, 0, {0, 100, 150, 200, 250}},
        {{80}, true, 0, {0, 80, 160, 240}},
        {{100, 150}, false, 120, {0, 150, 150, 150}},
        {{100, 150}, false, 160, {0, 200, 200}},
        {{100, 150}, false, 150, {0, 200}},
        {{100, 150}, false, 99, {0, 100}},
        {{100, 100}, false, 120, {0, 121}},
        {{100, 50}, false, 120, {0, 121}},   // descending stops do not send a segment back
    };
    for (const Case &c : cases)
    {
        s_settings.tabs = c.stops.data();
        s_settings.tab_count = uint16_t(c.stops.size());
        s_settings.flags = c.cell ? kZVFieldFlagVGrid : 0;
        ZVParagraph *paragraph = Make("x");
        ZVParagraphFlow(paragraph, true, false);
        for (uint32_t i = 0; i < c.starts.size(); i++)
            EXPECT_EQ(ZVLineGetTabStop(paragraph->lines, i, c.x), c.starts[i]) << i << " at " << c.x;
    }
    // A tab stop equal to x gives x + 1.
    const uint16_t stop[] = {0};
    s_settings.tabs = stop;
    s_settings.tab_count = 1;
    s_settings.flags = kZVFieldFlagVGrid;
    ZVParagraph *paragraph = Make("x");
    ZVParagraphFlow(paragraph, true, false);
    EXPECT_EQ(ZVLineGetTabStop(paragraph->lines, 1, 0), 1);
    s_settings.tabs = nullptr;
    s_settings.tab_count = 0;
    s_settings.flags = 0;
}

TEST_F(LayoutTest, BlocksShowInVisualOrder)
{
    struct Case { std::vector<uint8_t> levels; std::vector<uint16_t> visual; };
    const Case cases[] = {
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        {{1, 2}, {1, 0}},
        {{0, 0, 0}, {0, 1, 2}},
        {{1, 1, 1}, {2, 1, 0}},
        {{0, 1, 2, 1, 0}, {0, 3, 2, 1, 4}},
    };
    for (const Case &c : cases)
    {
        ZVParagraph *paragraph = Make(std::string(c.levels.size(), 'x'));
        for (uint32_t i = 0; i < c.levels.size(); i++)
            ASSERT_TRUE(ZVParagraphSetLevelRange(paragraph, int32_t(i), int32_t(i + 1), c.levels[i]));
        ZVLine *line = ZVLineCreate(paragraph);
        ASSERT_TRUE(ZVLineInit(line, paragraph->blocks, false));
        paragraph->lines = line;
        ZVSegment *segment = line->first_segment;
        // Each block's place in the walk from the visual first, and its x there.
        std::vector<ZVBlock *> order;
        for (ZVBlock *block = ZVSegmentGetVisualFirst(segment); block != nullptr;
             block = ZVSegmentGetVisualNeighbour(segment, block, true))
        {
            EXPECT_FLOAT_EQ(ZVSegmentGetBlockX(segment, block), float(order.size() * ZVFontGetFixedAdvance(mono)));
            order.push_back(block);
        }
        EXPECT_EQ(order.back(), ZVSegmentGetVisualLast(segment));
        std::vector<uint16_t> visual;
        ZVBlock *block = paragraph->blocks;
        do
        {
            visual.push_back(uint16_t(std::find(order.begin(), order.end(), block) - order.begin()));
            block = block->next_block();
        } while (block != paragraph->blocks);
        EXPECT_EQ(visual, c.visual);
        for (uint32_t k = 1; k < order.size(); k++)
            EXPECT_EQ(ZVSegmentGetVisualNeighbour(segment, order[k], false), order[k - 1]);
    }
}

// A block draws in its open paragraph's font, or in the font its own attributes name, which
// follows them as they change; a paragraph split off an open one has the same font, and a closed
// paragraph's blocks have none.
TEST_F(LayoutTest, BlocksTakeTheirFontsFromTheirParagraph)
{
    ZVParagraph *paragraph = Make("plain and sized");
    ZVBlock *sized = ZVBlockSplit(paragraph->blocks, 10);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(ZVBlockGetFont(paragraph->blocks), mono);
    ASSERT_TRUE(ZVBlockSetFontName(sized, mono->name));
    for (uint16_t size = 8; size < 300; size += 2)
    {
        ASSERT_TRUE(ZVBlockSetTextSize(sized, size));
        ZVFont *font = ZVBlockGetFont(sized);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->size, size);
        EXPECT_EQ(font->name, mono->name);
    }
    ASSERT_TRUE(ZVBlockSetTextStyle(sized, true, kZVTextStylePlain | kZVTextStyleItalic));
    ZVFont *italic = ZVBlockGetFont(sized);
    ASSERT_NE(italic, nullptr);
    EXPECT_NE(italic->flags & kZVFontFlagItalic, 0u);
    ZVBlockSetTextSize(sized, 0);
    ZVBlockSetTextStyle(sized, false, 0);
    ZVBlockSetFontName(sized, nullptr);
    EXPECT_EQ(ZVBlockGetFont(sized), mono) << "no attributes of its own";

    ZVParagraph *rest = ZVParagraphSplitAt(paragraph, 6);
    ASSERT_NE(rest, nullptr);
    made.push_back(rest);
    EXPECT_EQ(ZVBlockGetFont(rest->blocks), mono);
    EXPECT_GT(ZVBlockGetWidth(rest->blocks), 0);
    ZVParagraphClose(rest);
    EXPECT_EQ(ZVBlockGetFont(rest->blocks), nullptr);
    ZVParagraphOpen(rest, mono);
}

// A line of more blocks than 16 bits count still knows each one's visual neighbours: the block
// after the 65,536th is the next one, not one 65,536 before it.
TEST_F(LayoutTest, ALineOfManyBlocksKeepsItsVisualOrder)
{
    constexpr int32_t kBlocks = 70000;
    ZVParagraph *paragraph = Make(std::string(kBlocks, 'x'));
    ZVBlock *block = paragraph->blocks;
    for (int32_t i = 1; i < kBlocks; i++)
        ASSERT_NE(block = ZVBlockSplit(block, i), nullptr);
    ZVLine *line = ZVLineCreate(paragraph);
    ASSERT_TRUE(ZVLineInit(line, paragraph->blocks, false));
    paragraph->lines = line;
    ZVBlock *far = ZVParagraphGetBlockAt(paragraph, 66000, false, false);
    ASSERT_EQ(far->start, 66000);
    EXPECT_EQ(ZVBlockNextVisual(far), far->next_block());
    EXPECT_EQ(ZVBlockPrevVisual(far), far->prev_block());
    EXPECT_FLOAT_EQ(ZVLineGetXOfIndex(line, 66000, 0), float(66000 * ZVFontGetFixedAdvance(mono)));
}

// A right-to-left paragraph mirrors its segments on the line: [0, 100) and [100, 100 + w)
// become [w, 100 + w) and [0, w).
TEST_F(LayoutTest, RightToLeftLinesMirrorTheirSegments)
{
    const uint16_t stops[] = {100};
    s_settings.tabs = stops;
    s_settings.tab_count = 1;
    ZVParagraph *paragraph = Make("بيت\tكبير");
    paragraph->direction = 1;
    ZVParagraphFlow(paragraph, true, false);
    ZVLine *line = paragraph->lines;
    ZVSegment *first = line->first_segment, *second = line->last_segment;
    int32_t w = 4 * ZVFontGetFixedAdvance(mono);
    EXPECT_FLOAT_EQ(line->width, float(100 + w));
    EXPECT_EQ(std::make_pair(first->left, first->right), std::make_pair(int16_t(w), int16_t(100 + w)));
    EXPECT_EQ(std::make_pair(second->left, second->right), std::make_pair(int16_t(0), int16_t(w)));
    EXPECT_EQ(first->alignment, 2) << "right-to-left text aligns right without tab alignments";
    // The caret at the start of the text is at the right edge of the first segment's content.
    EXPECT_FLOAT_EQ(ZVLineGetXOfIndex(line, 0, 1), ZVSegmentGetRight(first));
    s_settings.tabs = nullptr;
    s_settings.tab_count = 0;
}

// Hit positions in advances of the mono font: x at 0.3 of a character goes before it, at 0.7
// after it; right-to-left runs count from their right edge.
TEST_F(LayoutTest, HitPositionsForLeftToRightRightToLeftAndMixedText)
{
    struct Case { const char *text; int32_t direction; float x; int32_t index; float caret; };
    const Case cases[] = {
        {"hello world", 0, 0.3f, 0, 0},
        {"hello world", 0, 0.7f, 1, 1},
        {"hello world", 0, 4.6f, 5, 5},
        {"hello world", 0, 40, 11, 11},
        {"hello world", 0, -3, 0, 0},
        {"بيت كبير", 1, 7.7f, 0, 8},     // the first letter is at the right
        {"بيت كبير", 1, 7.2f, 1, 7},
        {"بيت كبير", 1, 0.2f, 8, 0},
        {"abc بيت def", 0, 1.2f, 1, 1},
        {"abc بيت def", 0, 6.8f, 4, 7},  // the right edge of the Arabic run is its logical start
        {"abc بيت def", 0, 4.2f, 7, 7},  // its left edge its end (the caret goes on)
        {"abc بيت def", 0, 9.6f, 10, 10},
        {"e\xcc\x81xy", 0, 0.7f, 2, 1},  // never between a base and its combining mark
        {"e\xcc\x81xy", 0, 0.3f, 0, 0},
    };
    float a = float(ZVFontGetFixedAdvance(mono));
    for (const Case &c : cases)
    {
        ZVParagraph *paragraph = Make(c.text);
        paragraph->direction = c.direction;
        ZVParagraphFlow(paragraph, true, false);
        ZVLine *line = paragraph->lines;
        EXPECT_EQ(ZVLineGetIndexOfX(line, c.x * a, false, false), c.index) << c.text << " at " << c.x;
        EXPECT_NEAR(ZVLineGetXOfIndex(line, c.index, 0) / a, c.caret, 0.01) << c.text << " index " << c.index;
    }
}

// The extent of a range covers its glyphs where the direction changes inside it or at its ends,
// in advances of the mono font. In "ab بيت cd" the Arabic run stands reversed in [3, 6); in the
// right-to-left "بيت abc" the Latin run is at [0, 3) and the Arabic with its space at [3, 7).
TEST_F(LayoutTest, RangeExtentsCoverTheGlyphsAcrossDirectionChanges)
{
    struct Case { const char *text; int32_t direction; int32_t from, to; int32_t left, right; };
    const Case cases[] = {
        {"ab بيت cd", 0, 3, 4, 5, 6},    // the first Arabic letter is the run's rightmost
        {"ab بيت cd", 0, 4, 5, 4, 5},
        {"ab بيت cd", 0, 5, 6, 3, 4},
        {"ab بيت cd", 0, 6, 7, 6, 7},    // the space after the run
        {"ab بيت cd", 0, 3, 6, 3, 6},    // the whole run
        {"ab بيت cd", 0, 2, 4, 2, 6},
        {"ab بيت cd", 0, 5, 8, 3, 8},
        {"ab بيت cd", 0, 0, 9, 0, 9},
        {"ab بيت cd", 0, 4, 4, 5, 5},    // an empty range is the caret's place
        {"بيت abc", 1, 0, 1, 6, 7},
        {"بيت abc", 1, 3, 5, 0, 4},    // the space and the first Latin letter
        {"بيت abc", 1, 4, 7, 0, 3},
        {"بيت abc", 1, 2, 6, 0, 5},
        {"بيت abc", 1, 0, 7, 0, 7},
    };
    int32_t a = ZVFontGetFixedAdvance(mono);
    for (const Case &c : cases)
    {
        ZVParagraph *paragraph = Make(c.text);
        paragraph->direction = c.direction;
        ZVParagraphFlow(paragraph, true, false);
        int32_t from = c.from, to = c.to, left = 0, right = 0;
        ZVParagraphGetRangeXExtent(paragraph, from, to, left, right);
        EXPECT_EQ(std::make_pair(left, right), std::make_pair(c.left * a, c.right * a))
            << c.text << " [" << c.from << ", " << c.to << ")";
    }
}

// Character walks step over surrogate pairs and empty blocks; visual neighbours follow the
// display order of a mixed line.
TEST_F(LayoutTest, CharacterWalksAndVisualNeighbours)
{
    ZVParagraph *paragraph = Make("a\xf0\x9f\x98\x80" "bc");
    ZVBlock *second = ZVBlockSplit(paragraph->blocks, 3);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(ZVBlockSplit(second, 3), nullptr) << "an empty block at 3";
    struct Case { int32_t from; bool forward; int32_t to; int32_t block_start; };
    const Case cases[] = {
        {3, false, 1, 0}, {1, true, 3, 0}, {3, true, 4, 3}, {4, false, 3, 3}, {0, false, 0, -1}, {5, true, 5, -1},
    };
    for (const Case &c : cases)
    {
        int32_t index = c.from;
        ZVBlock *block = ZVParagraphGetBlockAt(paragraph, c.from, false, false);
        ZVBlock *found = c.forward ? ZVBlockNextCharIndex(block, index) : ZVBlockPrevCharIndex(block, index);
        EXPECT_EQ(index, c.to) << c.from;
        EXPECT_EQ(found != nullptr ? found->start : -1, c.block_start) << c.from;
        if (found != nullptr)
            EXPECT_GT(found->length, 0) << c.from;
    }

    ZVParagraph *mixed = Make("abc بيت def");
    ZVParagraphFlow(mixed, true, false);
    ZVBlock *latin = mixed->blocks, *arabic = latin->next_block(), *rest = arabic->next_block();
    ASSERT_EQ(arabic->start, 4);
    EXPECT_EQ(ZVBlockNextVisual(latin), arabic);
    EXPECT_EQ(ZVBlockNextVisual(arabic), rest);
    EXPECT_EQ(ZVBlockNextVisual(rest), nullptr);
    EXPECT_EQ(ZVBlockPrevVisual(rest), arabic);
    EXPECT_EQ(ZVBlockPrevVisual(latin), nullptr);
}

// The arrow keys move the caret in text order, or with visual movement the way they point on
// the line: inside a right-to-left run backwards in the text, and at a run's edge one character
// into the run shown next to it. Levels are given per character; a move that leaves the
// paragraph answers the code the field goes on with.
TEST_F(LayoutTest, CaretMovesLogicallyOrVisually)
{
    struct Case
    {
        const char *text, *levels;
        bool visual;
        int32_t from;
        uint8_t affinity;
        uint32_t code;
        int32_t to;
        uint32_t answer;
    };
    const Case cases[] = {
        {"ab xyz cd", "000111000", false, 3, 1, 28, 4, 0},
        {"ab xyz cd", "000111000", false, 5, 1, 23, 4, 0},
        {"ab xyz cd", "000111000", false, 9, 1, 28, 9, 29},
        {"ab xyz cd", "000111000", true, 2, 1, 28, 3, 0},
        {"ab xyz cd", "000111000", true, 3, 1, 28, 5, 0},
        {"ab xyz cd", "000111000", true, 5, 1, 28, 4, 0},
        {"ab xyz cd", "000111000", true, 3, 0, 28, 7, 0},
        {"ab xyz cd", "000111000", true, 6, 0, 23, 4, 0},
        {"ab xyz cd", "000111000", true, 4, 0, 23, 5, 0},
        {"ab xyz cd", "000111000", true, 6, 1, 23, 2, 0},
        {"ab xyz cd", "000111000", true, 4, 0, 25, 6, 0},
        {"ab xyz cd", "000111000", true, 5, 1, 30, 3, 0},
        {"ab xyz cd", "000111000", true, 0, 0, 23, 0, 24},
        {"ab xyz cd", "000111000", true, 9, 1, 28, 9, 29},
        {"ab xyz cd", "000111000", true, 3, 1, 29, 4, 0},
        {"abc", "111", true, 0, 0, 23, 1, 0},
        {"abc", "111", true, 3, 1, 28, 2, 0},
        {"abc", "111", true, 3, 1, 23, 3, 29},
        {"abc", "111", true, 0, 0, 28, 0, 24},
        {"abc de", "111122", true, 4, 1, 23, 5, 0},
        {"abc de", "111122", true, 6, 1, 28, 3, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + c.levels + (c.visual ? " visual from " : " from ") +
                     std::to_string(c.from) + " code " + std::to_string(c.code));
        ZVParagraph *paragraph = Make(c.text);
        for (int32_t i = 0, run = 0; c.levels[i] != 0; i = run)
        {
            for (run = i; c.levels[run] == c.levels[i]; run++)
                ;
            ASSERT_TRUE(ZVParagraphSetLevelRange(paragraph, i, run, uint8_t(c.levels[i] - '0')));
        }
        ZVLine *line = ZVLineCreate(paragraph);
        ASSERT_TRUE(ZVLineInit(line, paragraph->blocks, false));
        paragraph->lines = line;
        s_settings.visual_caret = c.visual;
        paragraph->caret = c.from;
        paragraph->affinity = c.affinity;
        EXPECT_EQ(ZVParagraphMoveCaret(paragraph, c.code, false), c.answer);
        EXPECT_EQ(paragraph->caret, c.to);
    }
    s_settings.visual_caret = false;
}

TEST_F(LayoutTest, IndentsSpacingAndHeights)
{
    int32_t a = ZVFontGetFixedAdvance(mono);
    s_settings.text_width = uint16_t(20 * a);
    ZVParagraph *paragraph = Make("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    int16_t hanging = int16_t(-4 * a);
    ASSERT_TRUE(ZVParagraphSetInt16(paragraph, kZVParagraphAttrFirstIndent, &hanging));
    int32_t first = 0, other = 0;
    ZVParagraphGetAvailableWidths(paragraph, first, other);
    EXPECT_GT(first, other) << "a hanging indent gives the first line more room";
    int16_t positive = int16_t(4 * a);
    ASSERT_TRUE(ZVParagraphSetInt16(paragraph, kZVParagraphAttrFirstIndent, &positive));
    ZVParagraphGetAvailableWidths(paragraph, first, other);
    EXPECT_EQ(first, 16 * a);
    EXPECT_EQ(other, 20 * a);
    ZVParagraphFlow(paragraph, true, false);
    EXPECT_EQ(LineStarts(paragraph), (std::vector<int32_t>{0, 15, 35}));
    EXPECT_EQ(ZVParagraphGetHeight(paragraph, 20), 60) << "three lines of a fixed height of 20";
    int32_t line_height = ZVLineGetHeight(paragraph->lines);
    EXPECT_EQ(line_height, 4 * ZVFontGetAscent(mono) / 3) << "the line height follows the font's ascent";
    int16_t above = 5;
    ASSERT_TRUE(ZVParagraphSetInt16(paragraph, kZVParagraphAttrSpaceAbove, &above));
    EXPECT_EQ(ZVParagraphGetHeight(paragraph, 0), 5 + 3 * line_height);
    EXPECT_EQ(ZVParagraphGetYOfIndex(paragraph, 16, 0), 5 + line_height);
    int32_t y = 5 + line_height + 1;
    ZVLine *line = nullptr;
    EXPECT_FALSE(ZVParagraphFindLineAtY(paragraph, 0, y, line));
    EXPECT_EQ(line, paragraph->lines->next_line());
    EXPECT_EQ(y, 1);

    ASSERT_TRUE(ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrHidden, true));
    EXPECT_EQ(ZVParagraphGetHeight(paragraph, 0), 0);
    s_settings.text_width = 0x7FFF;
}

TEST_F(LayoutTest, CaretRectangles)
{
    ZVParagraph *empty = Make("");
    ZVRectangle rect = {};
    ZVParagraphGetCaretRect(empty, rect, 0, 0, false);
    ASSERT_NE(empty->lines, nullptr) << "the caret lays the paragraph out";
    EXPECT_EQ(rect.height, ZVLineGetHeight(empty->lines) - 2);
    EXPECT_EQ(rect.y, 1);
    EXPECT_EQ(rect.x, 0);

    // An index at a wrapped line's end belongs to the next line.
    int32_t a = ZVFontGetFixedAdvance(mono);
    s_settings.text_width = uint16_t(Measure("one two") + 2);
    ZVParagraph *paragraph = Make("one two three");
    ZVParagraphGetCaretRect(paragraph, rect, 8, 0, false);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, ZVLineGetHeight(paragraph->lines) + 1);
    ZVParagraphGetCaretRect(paragraph, rect, 13, 0, false);
    EXPECT_EQ(rect.x, 5 * a);
    EXPECT_EQ(ZVParagraphGetIndexAtPoint(paragraph, 2 * a + 1, 1, 0, false), 2);
    EXPECT_EQ(ZVParagraphGetIndexAtPoint(paragraph, 30 * a, 1, 0, false), 7)
        << "past a wrapped line's end the index stays before its trailing space";
    EXPECT_EQ(ZVParagraphGetIndexAtPoint(paragraph, 30 * a, ZVLineGetHeight(paragraph->lines) + 2, 0, false), 13);
    s_settings.text_width = 0x7FFF;
}

// ---- Drawing ----------------------------------------------------------------------------------------

// Paragraphs drawn into a white raster through the screen drawing context.
class LayoutDrawTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        ASSERT_TRUE(ZVGfxLayerInitialize());
        pixels.assign(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
        context = new ZVGraphicsContext(kWidth, kHeight, kWidth * 4, pixels.data(), false);
        s_settings.text_width = kWidth - 10;
    }
    void TearDown() override
    {
        delete context;
        ZVGfxLayerFinalize();
        s_settings.paragraphs = nullptr;
        s_settings.flags = 0;
        s_settings.text_width = 0x7FFF;
        LayoutTest::TearDown();
    }
    // Gives the blocks of [start, end) what the function sets, splitting blocks at the ends.
    template <typename F> void Style(ZVParagraph *paragraph, int32_t start, int32_t end, F set)
    {
        for (int32_t at : {start, end})
        {
            ZVBlock *block = ZVParagraphGetBlockAt(paragraph, at, false, false);
            if (block->start < at && at < block->start + block->length)
                ASSERT_NE(ZVBlockSplit(block, at), nullptr);
        }
        ZVBlock *block = paragraph->blocks;
        do
        {
            if (block->start >= start && block->start + block->length <= end && block->length > 0)
                set(block);
            block = block->next_block();
        } while (block != paragraph->blocks);
        paragraph->dirty = 1;
    }
    void SetStyle(ZVBlock *block, ZVTextStyle style)
    {
        ASSERT_TRUE(ZVBlockSetFontName(block, ZVNameLookupCString("DejaVu Sans Mono")));
        ASSERT_TRUE(ZVBlockSetTextSize(block, 12));
        ASSERT_TRUE(ZVBlockSetTextStyle(block, true, style));
        ZVBlockClearWidth(block);
    }
    // Draws the ring from y = 4 at x = 5, paragraph after paragraph.
    void DrawRing(ZVParagraph *ring)
    {
        s_settings.paragraphs = ring;
        int32_t y = 4;
        ZVParagraph *paragraph = ring;
        do
        {
            ZVParagraphFlow(paragraph, true, false);
            int32_t height = ZVParagraphGetHeight(paragraph, 0);
            tops.push_back(y);
            baselines.push_back(y + ZVParagraphGetSpaceAbove(paragraph) + ZVLineGetAscent(paragraph->lines) - 1);
            ZVParagraphDraw(paragraph, context, 5, y, 0, 0, kNoRanges, s_settings.text_width, height, 0, kHeight,
                            kZVTextStylePlain);
            y += height;
            paragraph = paragraph->next_paragraph();
        } while (paragraph != ring);
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * kWidth + x] & 0xFFFFFF; }
    // Whether a pixel of the box is within 60 of the colour in every channel.
    bool HasColor(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) const
    {
        for (int32_t y = top; y < bottom; y++)
            for (int32_t x = left; x < right; x++)
            {
                uint32_t p = Pixel(x, y);
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && abs(int32_t((p >> shift) & 255) - int32_t((color >> shift) & 255)) <= 60;
                if (near)
                    return true;
            }
        return false;
    }

    static constexpr uint32_t kWidth = 240, kHeight = 112;
    static constexpr ZVParagraphDrawRanges kNoRanges = {kZVParagraphNoIndex, 0, kZVParagraphNoIndex, 0, 0, 0};
    std::vector<uint32_t> pixels;
    std::vector<int32_t> tops, baselines;
    ZVGraphicsContext *context = nullptr;
};

TEST_F(LayoutDrawTest, ParagraphsDrawWithTheirColoursSelectionDecorationsAndGrid)
{
    const ZVColor red = {0, 0xFFFF, 0, 0, 0}, yellow = {0, 0xFFFF, 0xFFFF, 0, 0};
    s_settings.flags = kZVFieldFlagHGrid;
    ZVParagraph *plain = Make("Plain selected text");
    plain->selection_start = 6;
    plain->selection_end = 14;
    ZVParagraph *colours = Make("red back link");
    Style(colours, 0, 3, [&](ZVBlock *block) { ASSERT_TRUE(ZVBlockSetForeColor(block, &red)); });
    Style(colours, 4, 8, [&](ZVBlock *block) { ASSERT_TRUE(ZVBlockSetBackColor(block, &yellow)); });
    Style(colours, 9, 13, [&](ZVBlock *block) {
        SetStyle(block, kZVTextStylePlain | kZVTextStyleLink);
        ZVStringRef link = Str("next card");
        ASSERT_TRUE(ZVBlockSetLink(block, link));
        ZVValueRelease(link);
    });
    colours->selection_start = 1;
    colours->selection_end = 6;
    ZVParagraph *rtl = Make("بيت كبير");
    rtl->direction = 1;
    ASSERT_TRUE(ZVParagraphSetTextAlign(rtl, true, 2));
    ZVParagraph *boxed = Make("boxed words here");
    Style(boxed, 0, 5, [&](ZVBlock *block) { SetStyle(block, kZVTextStylePlain | kZVTextStyleBox); });
    Style(boxed, 5, 11, [&](ZVBlock *block) { SetStyle(block, kZVTextStylePlain | kZVTextStyleBox | kZVTextStyleUnderline); });
    Style(boxed, 12, 16, [&](ZVBlock *block) { block->flags |= kZVBlockFlagFlagged; });
    ZVParagraph *list = Make("bullet item");
    ASSERT_TRUE(ZVParagraphSetListStyle(list, kZVListStyleDisc));
    ZVParagraph *ring = plain;
    for (ZVParagraph *paragraph : {colours, rtl, boxed, list})
        ZVDLListAppendTo(paragraph, ring);
    DrawRing(ring);

    int32_t a = ZVFontGetFixedAdvance(mono), line = ZVLineGetHeight(plain->lines);
    int32_t ascent = ZVFontGetAscent(mono);
    // The selection is filled in the hilite colour and its text drawn in the background colour;
    // the text before it stays black on white.
    auto baseline = [&](int index) { return baselines[index]; };
    EXPECT_EQ(Pixel(5 + 6 * a + 1, baseline(0) - ascent + 1), 0x8080FFu);
    EXPECT_FALSE(HasColor(5 + 6 * a, baseline(0) - ascent, 5 + 14 * a, baseline(0) + 2, 0x000000));
    EXPECT_TRUE(HasColor(5, baseline(0) - ascent, 5 + 5 * a, baseline(0) + 2, 0x000000));
    // The selected part of a block with its own fore colour keeps that colour.
    EXPECT_TRUE(HasColor(5 + a, baseline(1) - ascent, 5 + 3 * a, baseline(1) + 2, 0xFF0000));
    // A block with only a back colour is drawn on an opaque background.
    EXPECT_EQ(Pixel(5 + 6 * a + 1, baseline(1) - ascent), 0xFFFF00u);
    // The link is in the link colour and underlined.
    int32_t link_left = 5 + 9 * a, link_right = 5 + 13 * a;
    for (int32_t x = link_left; x < link_right; x++)
        EXPECT_EQ(Pixel(x, baseline(1) + 1), 0x0000FFu) << x;
    EXPECT_EQ(ZVParagraphGetTextAlign(plain), 0u);
    s_settings.flags |= 2u << kZVFieldFlagTextAlignShift;
    EXPECT_EQ(ZVParagraphGetTextAlign(plain), 2u) << "the field's alignment where the paragraph sets none";
    s_settings.flags &= ~kZVFieldFlagTextAlignMask;
    // The right-aligned right-to-left line ends at the field's right edge.
    EXPECT_TRUE(HasColor(5 + s_settings.text_width - a, tops[2], 5 + s_settings.text_width, tops[2] + line, 0x000000));
    EXPECT_FALSE(HasColor(5, tops[2] + 2, 5 + 20 * a, tops[2] + line - 2, 0x000000));
    // One red mark under the flagged run, none under the rest.
    EXPECT_TRUE(HasColor(5 + 12 * a, baseline(3), 5 + 16 * a, baseline(3) + 3, 0xFF0000));
    EXPECT_FALSE(HasColor(5, baseline(3) + 2, 5 + 11 * a, baseline(3) + 3, 0xFF0000));
    // The grid line under a paragraph spans the field.
    EXPECT_EQ(Pixel(kWidth / 2, tops[1] - 1), 0x808080u);

    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/text/references/paragraphs.png";
    std::string path = ::testing::TempDir() + "zv_paragraphs_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(pixels.data(), 4, pixels.size(), file);
    fclose(file);
    // Against the capture kept in the repository (made by this code and looked at): each channel
    // within 64, at most 2% of the pixels off.
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "p = np.fromfile(sys.argv[1], dtype='<u4').reshape(" + std::to_string(kHeight) + ", " + std::to_string(kWidth) + ")\n"
        "rgb = np.dstack([(p >> 16) & 255, (p >> 8) & 255, p & 255]).astype(np.uint8)\n" + write +
        "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
        "print(int((np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 64).sum()))\n",
        {path});
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(atoi(lines[0].c_str()), int(kWidth * kHeight / 50));
    // The same picture judged as a whole from the layout's numbers (the advance of the mono face,
    // the baselines and tops of the lines): the selection's hilite over characters 6 to 14 of
    // the first line and none before, the red run, the yellow back and the blue underline of the
    // link on the second, the right-to-left line against the right edge, the red mark under the
    // flagged run only, the grey grid line above the second line.
    std::string geometry = "adv, ascent, line, width = " + std::to_string(a) + ", " + std::to_string(ascent) + ", " +
                           std::to_string(line) + ", " + std::to_string(s_settings.text_width) + "\nbase = [";
    for (int i = 0; i < 4; i++)
        geometry += std::to_string(baselines[size_t(i)]) + ", ";
    geometry += "]\ntops = [";
    for (int i = 0; i < 4; i++)
        geometry += std::to_string(tops[size_t(i)]) + ", ";
    geometry += "]\n";
    const char *check = R"PY(
def span(i, first, last, below=2):
    return (5 + first * adv, base[i] - ascent, (last - first) * adv, ascent + below)
hilite, red, yellow, blue, black = (128, 128, 255), (255, 0, 0), (255, 255, 0), (0, 0, 255), (0, 0, 0)
want(like(a, span(0, 6, 14), hilite, 60) > 0.4, 'the selection hilited')
want(like(a, span(0, 0, 6), hilite, 60) == 0 and like(a, span(0, 0, 5), black, 60) > 0.05, 'black text before the selection')
want(like(a, span(1, 0, 3), red, 60) > 0.05, 'the red run')
want(like(a, span(1, 4, 8), yellow, 60) > 0.3, 'the yellow back')
want(like(a, (5 + 9 * adv, base[1] + 1, 4 * adv, 1), blue, 60) == 1.0, 'the link underlined in blue')
cols = inked_cols(a, (5, tops[2] + 2, width, line - 4), (255, 255, 255))
want(cols and cols[-1] >= 5 + width - adv and cols[0] >= 5 + 20 * adv, 'the right-to-left line at the right edge: %s' % cols[:1])
want(like(a, (5 + 12 * adv, base[3], 4 * adv, 3), red, 60) > 0.1, 'the mark under the flagged run')
want(like(a, (5, base[3] + 2, 11 * adv, 1), red, 60) == 0, 'no mark under the rest')
want(like(a, (5, tops[1] - 1, width, 1), (128, 128, 128), 20) > 0.9, 'the grid line')
)PY";
    const std::vector<std::string> faults = {
        "p = np.asarray(im).copy()\nq = p[base[0] - ascent:base[0] + 2, 5 + 6 * adv:5 + 14 * adv]\n"
        "q[(np.abs(q.astype(int) - (128, 128, 255)).max(axis=2) <= 60)] = 255\nim.paste(Image.fromarray(p))", // no hilite
        "fill((5 + 9 * adv, base[1] + 1, 4 * adv, 1), 'white')",                         // no underline
        "move((5 + 12 * adv, base[3], 4 * adv, 3), -10 * adv, 0, 'white')",               // the mark misplaced
        "move((5 + width - 10 * adv, tops[2], 10 * adv, line), -(width - 10 * adv), 0, 'white')", // the line left
        "fill((5, tops[1] - 1, width, 1), 'white')",                                      // no grid line
    };
    std::vector<std::string> placed;
    for (const std::string &fault : faults)
        placed.push_back(geometry + fault);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(pixels, kWidth, kHeight, geometry + check, placed),
                                             faults.size());
}

TEST_F(LayoutDrawTest, CellGridLinesStopAtTheFieldEdgeWhateverTheStops)
{
    struct Case { std::vector<uint16_t> stops; std::vector<int32_t> lines; };
    const Case cases[] = {
        {{60, 100}, {59, 99, 139, 179, 219}},
        {{60, 40}, {39, 59}},   // descending: no interval to repeat
        {{60, 60}, {59}},       // equal last stops end the grid
    };
    for (const Case &c : cases)
    {
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
        s_settings.tabs = c.stops.data();
        s_settings.tab_count = uint16_t(c.stops.size());
        s_settings.flags = kZVFieldFlagVGrid;
        ZVParagraph *paragraph = Make("a\tb\tc");
        tops.clear();
        baselines.clear();
        DrawRing(paragraph);
        std::vector<int32_t> found;
        int32_t y = tops[0] + ZVLineGetHeight(paragraph->lines) / 2;
        for (int32_t x = 5; x < int32_t(kWidth); x++)
            if (Pixel(x, y) == 0x808080u)
                found.push_back(x - 5);
        EXPECT_EQ(found, c.lines) << c.stops[0] << " " << c.stops[1];
    }
    s_settings.tabs = nullptr;
    s_settings.tab_count = 0;
}

// A selection from the previous paragraph fills this one's space above and the margin left of
// its text; a found range is framed in the foreground colour.
TEST_F(LayoutDrawTest, SelectionFromThePreviousParagraphAndTheFoundBox)
{
    int32_t a = ZVFontGetFixedAdvance(mono);
    ZVParagraph *first = Make("first line");
    ZVParagraph *second = Make("second line");
    int16_t above = 6, indent = int16_t(4 * a);
    ASSERT_TRUE(ZVParagraphSetInt16(second, kZVParagraphAttrSpaceAbove, &above));
    ASSERT_TRUE(ZVParagraphSetInt16(second, kZVParagraphAttrLeftIndent, &indent));
    first->selection_start = 6;
    first->selection_end = kZVParagraphNoIndex;
    first->state |= 0x2;
    second->selection_start = kZVParagraphNoIndex;
    second->selection_end = 3;
    second->state |= 0x1;
    ZVParagraph *ring = first;
    ZVDLListAppendTo(second, ring);
    DrawRing(ring);
    int32_t line = ZVLineGetHeight(first->lines);
    int32_t top = tops[1];
    EXPECT_EQ(Pixel(5 + 2 * a, top + 3), 0x8080FFu) << "the space above";
    EXPECT_EQ(Pixel(5 + 2 * a, top + 6 + line / 2), 0x8080FFu) << "left of the text";
    EXPECT_EQ(Pixel(5 + 12 * a, top + 6 + line / 2), 0xFFFFFFu) << "after the selection's end";
    EXPECT_FALSE(HasColor(5 + 4 * a, top + 6, 5 + 7 * a, top + 6 + line, 0x000000)) << "selected text in white";
    EXPECT_EQ(Pixel(5 + 8 * a, tops[0] + line / 2), 0x8080FFu) << "the rest of the first line";

    // The found range "line" of the first paragraph, drawn again with the range, after its
    // blocks changed (the lines are laid out again first).
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    const ZVColor red = {0, 0xFFFF, 0, 0, 0};
    ZVBlock *tail = ZVBlockSplit(first->blocks, 3);
    ASSERT_NE(tail, nullptr);
    ASSERT_TRUE(ZVBlockSetForeColor(tail, &red));
    ZVParagraphFlow(first, true, false);
    ASSERT_TRUE(ZVBlockSetForeColor(tail, nullptr));
    ZVParagraphMergeBlocks(first);
    first->selection_start = first->selection_end = kZVParagraphNoIndex;
    first->state &= ~0x3;
    ZVParagraphDrawRanges found = kNoRanges;
    found.found_start = 6;
    found.found_end = 10;
    ZVParagraphDraw(first, context, 5, 4, 0, 0, found, s_settings.text_width, ZVParagraphGetHeight(first, 0), 0,
                    kHeight, kZVTextStylePlain);
    EXPECT_EQ(Pixel(5 + 6 * a, 4 + line / 2), 0u) << "the left edge";
    EXPECT_EQ(Pixel(5 + 8 * a, 4), 0u) << "the top";
    EXPECT_EQ(Pixel(5 + 10 * a, 4 + line / 2), 0u) << "the right edge";
    EXPECT_EQ(Pixel(5 + 6 * a - 2, 4 + line / 2), 0xFFFFFFu);
}

} // namespace
