// A field drawn through a snapshot context: border, background and two paragraphs of text in
// the mono face compared with a capture kept in the repository, and the text moving up by the
// vertical scroll.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "stacks/control_draw.h"
#include "display/font_list.h"
#include "graphics/gfx/gfx.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "objects/object_appearance.h"
#include "stacks/stack_fixture.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"
#include "text/field.h"
#include "text/paragraph_layout.h"

namespace
{
using namespace stacktest;

struct Canvas
{
    uint32_t width, height;
    std::vector<uint32_t> pixels;
    ZVSnapshotContext context;
    Canvas(uint32_t w, uint32_t h)
        : width(w), height(h), pixels(size_t(w) * h, 0xFFFFFFFFu), context(w, h, w * 4, pixels.data(), false)
    {
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
    // The first row from the top with a dark pixel between the columns.
    int32_t FirstDarkRow(uint32_t left, uint32_t right, uint32_t top) const
    {
        for (uint32_t y = top; y < height; y++)
            for (uint32_t x = left; x < right; x++)
                if ((At(x, y) & 0xFF) < 0x60)
                    return int32_t(y);
        return -1;
    }
};

class FieldDrawTest : public StackFixture
{
protected:
    ZVFontList *list = nullptr;
    ZVFont *mono = nullptr;
    ZVField *field = nullptr;
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(ZVGfxLayerInitialize());
        ZVFieldsInitialize();
        ASSERT_TRUE(ZVFontListCreate(list));
        ZVFontCacheSetFontList(list);
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans Mono"), 0, 12, mono));
        stack = MakeStack<ListeningStack>("Main", 1);
        field = new ZVField();
        field->id = ZVStackNextId(stack);
        ZVStackAppendControl(stack, field);
        EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, field->id));
        field->rect = {10, 10, 140, 60};
        field->borderwidth = 1;
        field->textheight = 16;
        field->flags |= kZVFieldFlagShowBorder | kZVFieldFlagOpaque | kZVObjectFlagVisible;
        field->flags &= ~uint32_t(kZVFieldFlagThreeD);
        field->font = ZVFontRetain(mono);
        ZVColor white = {0xFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0};
        EXPECT_TRUE(ZVObjectSetColorSlot(field, kZVColorSlotBack, &white, nullptr));
        ZVStringRef text = Str("Hello field\nsecond line\nthird\nfourth");
        EXPECT_TRUE(ZVFieldSetPlainTextOfCard(field, 0, text));
        ZVValueRelease(text);
        field->open();
    }
    void TearDown() override
    {
        // The close gives the field's font back to the cache.
        field->close();
        ZVFontRelease(mono);
        StackFixture::TearDown();
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        ZVGfxLayerFinalize();
    }
};

TEST_F(FieldDrawTest, TextAndBorderMatchTheCapture)
{
    Canvas canvas(160, 80);
    ZVControlDrawClipped(field, &canvas.context, {0, 0, 160, 80});
    // The border is dark, the inside white, and the text's first ink lies below the top margin.
    EXPECT_LT(canvas.At(10, 40) & 0xFF, 0x60u);
    EXPECT_EQ(canvas.At(140, 40), 0xFFFFFFu);
    int32_t first = canvas.FirstDarkRow(14, 140, 12);
    EXPECT_GE(first, 14);
    EXPECT_LE(first, 24);

    std::string path = ::testing::TempDir() + "zv_field_draw_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(canvas.pixels.data(), 4, canvas.pixels.size(), file);
    fclose(file);
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/text/references/field_text.png";
    std::string write =
        getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "p = np.fromfile(sys.argv[1], dtype='<u4').reshape(80, 160)\n"
        "rgb = np.dstack([(p >> 16) & 255, (p >> 8) & 255, p & 255]).astype(np.uint8)\n" +
            write + "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
                    "print(int((np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 40).sum()))\n",
        {path});
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(std::stoi(lines[0]), 130) << "at most 1% of the pixels differ";
    // Judged from the field's geometry: a 1-pixel dark frame on the rectangle (10, 10, 140, 60),
    // white inside but for the text, nothing outside; four lines of ink 16 apart, each within
    // its line box, all starting at one left edge, as wide as their count of mono-face
    // characters (11, 11, 5 and 6) makes them.
    const char *check = R"PY(
white = (255, 255, 255)
for band in ((10, 10, 140, 1), (10, 69, 140, 1), (10, 10, 1, 60), (149, 10, 1, 60)):
    want(dark(a, band) == band[2] * band[3], 'the frame along %s' % (band,))
outside = a.copy()
outside[10:70, 10:150] = 255
want(ink(outside, (0, 0, 160, 80), white) == 0, 'nothing outside the field')
rows = inked_rows(a, (11, 11, 138, 58), white)
bands = runs([y in rows for y in range(11, 69)], 11)
want(len(bands) == 4, 'four lines: %s' % bands)
tops = [b[0] for b in bands]
want(len(bands) == 4 and all(13 <= tops[i + 1] - tops[i] <= 19 for i in range(3))
     and max(tops[i] % 16 for i in range(4)) - min(tops[i] % 16 for i in range(4)) <= 2 and max(b[1] for b in bands) <= 16,
     'lines 16 apart, each inside its line box: %s' % bands)
if len(bands) == 4:
    extents = [inked_cols(a, (11, b[0], 138, b[1]), white) for b in bands]
    lefts = [e[0] for e in extents]
    advance = (extents[0][-1] + 1 - lefts[0]) / 11.0
    want(max(lefts) - min(lefts) <= 2 and min(lefts) >= 14, 'one left edge inside the margin: %s' % lefts)
    for e, n in zip(extents, (11, 11, 5, 6)):
        want(abs((e[-1] + 1 - e[0]) - n * advance) <= advance, 'a line of %d characters %d wide' % (n, e[-1] + 1 - e[0]))
)PY";
    const std::vector<std::string> faults = {
        "move((12, 30, 100, 12), 10, 0, 'white')", // the second line indented
        "fill((12, 46, 100, 12), 'white')",        // the third line gone
        "move((12, 62, 100, 7), 0, -5, 'white')",  // the fourth line closer
        "fill((10, 30, 1, 10), 'white')",          // a gap in the frame
        "fill((60, 14, 50, 12), 'white')",         // the first line cut short
        "fill((152, 40, 2, 2), 'black')",          // ink outside the field
    };
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(canvas.pixels, 160, 80, check, faults), faults.size());
}

// Scrolling by one line moves the first ink up by the line height.
TEST_F(FieldDrawTest, VerticalScrollMovesTheText)
{
    Canvas before(160, 80);
    ZVControlDrawClipped(field, &before.context, {0, 0, 160, 80});
    ASSERT_TRUE(field->vscroll(16, false));
    Canvas after(160, 80);
    ZVControlDrawClipped(field, &after.context, {0, 0, 160, 80});
    int32_t top_before = before.FirstDarkRow(14, 140, 12), top_after = after.FirstDarkRow(14, 140, 12);
    ASSERT_GE(top_before, 0);
    ASSERT_GE(top_after, 0);
    // The second line's ink now sits where the first one's was (cap and ascender heights aside).
    EXPECT_LE(std::abs(top_after - top_before), 3);
    EXPECT_NE(before.pixels, after.pixels);
}

// A double click selects the word under the pointer; a release over link text of a locked
// field sends "linkClicked" with the link.
TEST_F(FieldDrawTest, DoubleClickSelectsAWordAndLinksAreClicked)
{
    ZVParagraph *first = field->paragraphs;
    ZVRectangle caret;
    ZVParagraphGetCaretRect(first, caret, 8, uint16_t(field->fixedheight), false);
    field->mx = int16_t(ZVFieldGetTextOriginX(field) + caret.x);
    field->my = int16_t(ZVFieldGetTextOriginY(field) + field->topy + field->fixedheight / 2);
    EXPECT_EQ(ZVFieldIndexAtPoint(field, field->mx, field->my), 8);
    field->doubledown(1);
    field->doubleup(1);
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVFieldGetSelectedText(field, text));
    EXPECT_EQ(Text(text), "field");
    ZVValueRelease(text);
    // "field" becomes a link of a locked field.
    ZVBlock *link = ZVBlockSplit(first->blocks, 6);
    ASSERT_NE(link, nullptr);
    ZVStringRef target = Str("http://x/");
    ASSERT_TRUE(ZVBlockSetLink(link, target));
    ZVValueRelease(target);
    field->flags |= kZVFieldFlagLockText;
    first->dirty = 1;
    ZVFieldRelayout(field, true);
    Heard().clear();
    field->mousedown(1);
    field->mouseup(1, false);
    bool heard = false;
    for (const std::string &message : Heard())
        heard |= message == "Main:linkClicked";
    EXPECT_TRUE(heard);
    // Over plain text nothing is said.
    field->mx = int16_t(ZVFieldGetTextOriginX(field) + 1);
    Heard().clear();
    field->mousedown(1);
    field->mouseup(1, false);
    for (const std::string &message : Heard())
        EXPECT_NE(message, "Main:linkClicked");
}

} // namespace

namespace
{

// Below a one-line text: ruled lines, the horizontal grid every line height and the vertical
// grid at the tab stops and then at the last interval.
TEST_F(FieldDrawTest, RuledLinesAndGridsBelowTheText)
{
    ZVStringRef text = Str("a");
    ASSERT_TRUE(ZVFieldSetPlainTextOfCard(field, 0, text));
    ZVValueRelease(text);
    Canvas plain(160, 80);
    ZVControlDrawClipped(field, &plain.context, {0, 0, 160, 80});
    auto dark_rows = [](const Canvas &canvas, uint32_t x) {
        uint32_t count = 0;
        for (uint32_t y = 40; y < 66; y++)
            count += (canvas.At(x, y) & 0xFF) < 0x80 ? 1 : 0;
        return count;
    };
    int32_t origin = ZVFieldGetTextOriginX(field);
    EXPECT_EQ(dark_rows(plain, uint32_t(origin + 30)), 0u);

    field->flags |= kZVFieldFlagHGrid;
    Canvas hgrid(160, 80);
    ZVControlDrawClipped(field, &hgrid.context, {0, 0, 160, 80});
    EXPECT_GE(dark_rows(hgrid, 60), 1u) << "a grid line below the text";
    EXPECT_LE(dark_rows(hgrid, 60), 2u) << "one a line height";

    field->flags &= ~uint32_t(kZVFieldFlagHGrid);
    field->flags |= kZVFieldFlagVGrid;
    uint16_t *stops = new uint16_t[2]{30, 50};
    delete[] field->tabs;
    field->tabs = stops;
    field->ntabs = 2;
    Canvas vgrid(160, 80);
    ZVControlDrawClipped(field, &vgrid.context, {0, 0, 160, 80});
    EXPECT_GE(dark_rows(vgrid, uint32_t(origin + 30)), 20u);
    EXPECT_GE(dark_rows(vgrid, uint32_t(origin + 50)), 20u);
    EXPECT_GE(dark_rows(vgrid, uint32_t(origin + 70)), 20u) << "the last interval repeats";
    EXPECT_EQ(dark_rows(vgrid, uint32_t(origin + 60)), 0u);

    field->flags &= ~uint32_t(kZVFieldFlagVGrid);
    field->flags |= uint32_t(kZVFieldFlagShowLines) | uint32_t(kZVFieldFlagFixedLineHeight);
    Canvas ruled(160, 80);
    ZVControlDrawClipped(field, &ruled.context, {0, 0, 160, 80});
    // Dotted: of two neighbouring pixels of a ruled line one is dark.
    EXPECT_EQ(dark_rows(ruled, 60) + dark_rows(ruled, 61), 2u) << "a ruled line every line height under the empty lines";
    EXPECT_EQ(dark_rows(ruled, 62), dark_rows(ruled, 60));
    EXPECT_EQ(dark_rows(plain, 60), 0u);
}

} // namespace

namespace
{

// A focused field with a border draws the focus border just outside its rectangle; without the
// focus, with showFocusBorder off or without a border it draws none.
TEST_F(FieldDrawTest, TheFocusBorderShowsAroundAFocusedField)
{
    auto ring = [&]() {
        Canvas canvas(160, 80);
        ZVControlDrawClipped(field, &canvas.context, {0, 0, 160, 80});
        return canvas.At(8, 40) != 0xFFFFFFu || canvas.At(80, 8) != 0xFFFFFFu;
    };
    uint16_t look = ZVLookAndFeel;
    ZVLookAndFeel = kZVLookAndFeelMotif;
    EXPECT_FALSE(ring());
    field->state |= kZVControlStateFocused;
    EXPECT_EQ(field->getfocusborderwidth(), 2);
    EXPECT_TRUE(ring());
    field->moreflags |= kZVObjectMoreFlagNoFocusBorder;
    EXPECT_FALSE(ring()) << "showFocusBorder off";
    field->moreflags &= ~uint32_t(kZVObjectMoreFlagNoFocusBorder);
    field->borderwidth = 0;
    EXPECT_FALSE(ring()) << "no border";
    field->borderwidth = 1;
    ZVLookAndFeel = kZVLookAndFeelWindows95;
    EXPECT_FALSE(ring()) << "the look has none";
    ZVLookAndFeel = look;
    field->state &= ~uint32_t(kZVControlStateFocused);
}

} // namespace

namespace
{

// threeDHilite frames the hilited line of a list and changes nothing below it.
TEST_F(FieldDrawTest, ThreeDHiliteFramesTheHilitedLine)
{
    field->flags |= uint32_t(kZVFieldFlagListBehavior) | uint32_t(kZVFieldFlagLockText) | uint32_t(kZVFieldFlagDontWrap);
    ZVFieldRelayout(field, true);
    int32_t lines[] = {1};
    ASSERT_TRUE(ZVFieldSetHilitedLines(field, lines, 1, false));
    uint16_t look = ZVLookAndFeel;
    ZVLookAndFeel = kZVLookAndFeelMotif;
    Canvas flat(160, 80);
    ZVControlDrawClipped(field, &flat.context, {0, 0, 160, 80});
    field->flags |= kZVFieldFlagThreeDHilite;
    Canvas framed(160, 80);
    ZVControlDrawClipped(field, &framed.context, {0, 0, 160, 80});
    int32_t top = ZVFieldGetTextOriginY(field) + field->topy;
    int32_t bottom = top + ZVParagraphGetHeight(field->paragraphs, uint16_t(field->fixedheight));
    uint32_t inside = 0, below = 0;
    for (uint32_t y = 0; y < 80; y++)
        for (uint32_t x = 0; x < 160; x++)
            if (flat.At(x, y) != framed.At(x, y))
                (int32_t(y) >= top && int32_t(y) < bottom ? inside : below)++;
    ZVLookAndFeel = look;
    EXPECT_GT(inside, 20u);
    EXPECT_EQ(below, 0u);
}

} // namespace
