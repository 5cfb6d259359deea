// Colour inheritance, fills, borders and font attributes of objects, judged through a drawing
// context that records what it is asked to fill, and one bevel drawn into Cairo pixels.
#include "objects/object_appearance.h"
#include "graphics/screen_context.h"

#include "display/display_colors.h"
#include "graphics/gfx/gfx_internal.h"
#include "engine/engine.h"
#include "object_fixture.h"

#include <cstring>

using namespace objtest;

namespace
{
// One FillPolygon call. The pixel is copied because the next SetForeground overwrites it, and the
// points because the caller's array need not outlive the call.
struct Fill
{
    uint32_t pixel;
    std::vector<ZVPoint> points;
};

// A screen context that records the fills and outlines the appearance code asks for, and
// answers the standard colours of the table as the display's.
class RecordingContext : public ZVGraphicsContext
{
public:
    // The tests pass rectangles far larger than 4 by 4. The overrides below store what they are
    // given without clipping, so this size does not limit them.
    RecordingContext() : ZVGraphicsContext(4, 4, true) {}
    // A test sets this to 1 to reach the rules for one-bit contexts.
    uint16_t depth = 32;
    ZVColor foreground{};
    int16_t style = kZVFillStyleSolid;
    uint16_t line_width = 1;
    double miter = 10.0;
    // Bevel bands arrive as polygons and are kept here. Shadow bands arrive as FillRect calls and
    // go to rects, so a test must look in the list that matches the call.
    std::vector<Fill> fills;
    std::vector<ZVRectangle> rects;
    std::vector<ZVRectangle> outlines;

    int16_t GetDepth() override { return int16_t(depth); }
    const ZVColor &GetBlack() override { return ZVStandardColors[kZVDrawColorDark]; }
    const ZVColor &GetWhite() override { return ZVStandardColors[kZVDrawColorLight]; }
    const ZVColor &GetGray() override { return ZVStandardColors[kZVDrawColorMuted]; }
    const ZVColor &GetBackgroundColor() override { return ZVStandardColors[kZVDrawColorBackground]; }
    void SetForeground(const ZVColor &color) override { foreground = color; }
    void SetFillStyle(int16_t s, ZVPatternRef, int16_t, int16_t) override { style = s; }
    void FillRect(const ZVRectangle &rect, bool) override { rects.push_back(rect); }
    void FillPolygon(const ZVPoint *points, uint16_t count) override
    {
        fills.push_back(Fill{foreground.pixel, std::vector<ZVPoint>(points, points + count)});
    }
    // Only the width and the miter limit are real state. Style, cap and join are fixed answers,
    // and SetLineStyle drops them, so a test cannot see whether those three are restored.
    void GetLineStyle(uint16_t &r_width, int16_t &r_style, int16_t &r_cap, int16_t &r_join) override
    {
        r_width = line_width;
        r_style = kZVLineStyleSolid;
        r_cap = kZVLineCapButt;
        r_join = kZVLineJoinBevel;
    }
    void SetLineStyle(uint16_t width, int16_t, int16_t, int16_t) override { line_width = width; }
    double GetMiterLimit() override { return miter; }
    void SetMiterLimit(double limit) override { miter = limit; }
    // Only outlines kept inside the rectangle count.
    void StrokeRect(const ZVRectangle &rect, bool inside) override
    {
        if (inside)
            outlines.push_back(rect);
    }
};

ZVColor Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 255 becomes 0xFFFF
    // and 100 becomes 0x6464. The pixel starts at 0 and is filled by ZVColorPack, which the tests
    // need because they mostly compare pixels.
    ZVColor color{0, uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257), 7};
    ZVColorPack(color);
    return color;
}

bool SameRect(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class AppearanceTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The look is a global that changes how bevels are drawn, so it is saved and set to one
        // known value here. A test may then change it freely, since TearDown puts it back.
        saved_look = ZVLookAndFeel;
        ZVLookAndFeel = kZVLookAndFeelWindows95;
    }
    void TearDown() override
    {
        ZVLookAndFeel = saved_look;
        ObjectFixture::TearDown();
    }
    uint16_t saved_look = 0;
};
} // namespace

TEST_F(AppearanceTest, SlotsKeepSlotOrderAndCountTheSetSlotsBelow)
{
    TestObject *button = MakeObject(MakeStack("s"), "b");
    ZVColor red = Rgb(255, 0, 0), green = Rgb(0, 255, 0);
    // Shadow goes in before Back, yet Back ends up at index 0: the colors array is ordered by slot
    // and not by time of setting, so the second call has to move red up to index 1.
    ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotShadow, &red, nullptr));
    ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotBack, &green, nullptr));
    ASSERT_TRUE(ZVObjectSetPatternSlot(button, kZVColorSlotTop, 140));
    uint32_t position;
    // The result tells whether the slot is set, and position is the number of set slots below it,
    // which is also the slot's index in colors. Here only Back lies below Shadow, giving 1.
    EXPECT_TRUE(ZVObjectCountMaskBitsLow(button, kZVColorSlotShadow, position));
    EXPECT_EQ(position, 1u);
    EXPECT_FALSE(ZVObjectCountMaskBitsLow(button, kZVColorSlotFore, position));
    EXPECT_EQ(position, 0u);
    // Patterns are counted apart from colours: Top is the first pattern, at 0, although two
    // colours are already set.
    EXPECT_TRUE(ZVObjectCountMaskBitsHigh(button, kZVColorSlotTop, position));
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(button->colors[0].red, 0);
    EXPECT_EQ(button->colors[1].red, 0xFFFF);
    // A colour in the pattern's slot replaces the pattern.
    ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotTop, &red, nullptr));
    EXPECT_EQ(button->patterncount, 0u);
    EXPECT_EQ(button->colorcount, 3u);
    // Three bits for the three colours, with nothing left over from the pattern. Removing Back
    // below clears 0x02 and leaves 0x50.
    EXPECT_EQ(button->slotbits, uint16_t(0x52));
    ASSERT_TRUE(ZVObjectCountMaskBitsLow(button, kZVColorSlotBack, position));
    // The removal takes the index as well as the slot, so position must come from a count made
    // after the last change to the slots.
    ZVObjectRemoveColorSlot(button, kZVColorSlotBack, position);
    EXPECT_EQ(button->slotbits, uint16_t(0x50));
    EXPECT_EQ(button->colors[0].red, 0xFFFF);
}

TEST_F(AppearanceTest, AnOpaqueGroupGivesItsButtonTheLightBackAndItsOwnersFore)
{
    TestStack *stack = MakeStack("s");
    TestObject *card = MakeObject(stack, "c", kZVObjectTypeCard);
    TestObject *group = MakeObject(stack, "g", kZVObjectTypeGroup);
    // MakeObject makes the stack the owner, so the chain button, group, card is linked by hand
    // here and below.
    group->owner = card;
    TestObject *button = MakeObject(stack, "b", kZVObjectTypeButton);
    button->owner = group;
    ZVColor blue = Rgb(0, 0, 255);
    ASSERT_TRUE(ZVObjectSetColorSlot(card, kZVColorSlotFore, &blue, nullptr));
    RecordingContext context;
    ZVColor color;
    ZVPatternRef pattern;
    int16_t x, y;
    // No object in the chain sets a back colour. Light, rather than the context's background
    // colour, is therefore what the group contributes.
    EXPECT_TRUE(ZVObjectGetEffectiveColor(button, kZVColorSlotBack, false, true, color, pattern, x, y, &context, button));
    EXPECT_EQ(color.pixel, ZVStandardColors[kZVDrawColorLight].pixel);
    // For the fore colour the group adds nothing of its own, and the walk goes on to the card, two
    // owners up.
    EXPECT_TRUE(ZVObjectGetEffectiveColor(button, kZVColorSlotFore, false, true, color, pattern, x, y, &context, button));
    EXPECT_EQ(color.pixel, blue.pixel);
    // A disabled object draws its text muted even under an owner's fore colour.
    button->flags |= kZVObjectFlagDisabled;
    EXPECT_TRUE(ZVObjectGetEffectiveColor(button, kZVColorSlotFore, false, true, color, pattern, x, y, &context, button));
    EXPECT_EQ(color.pixel, ZVStandardColors[kZVDrawColorMuted].pixel);
    // Nobody sets the top colour: light, or dark when reversed.
    button->flags &= ~kZVObjectFlagDisabled;
    ZVObjectSetForeground(button, &context, kZVColorSlotTop, false, false);
    EXPECT_EQ(context.foreground.pixel, ZVStandardColors[kZVDrawColorLight].pixel);
    // Reversing swaps the two edges, so an unset Bottom comes out light here just as an unset Top
    // does without reversing.
    ZVObjectSetForeground(button, &context, kZVColorSlotBottom, true, false);
    EXPECT_EQ(context.foreground.pixel, ZVStandardColors[kZVDrawColorLight].pixel);
}

TEST_F(AppearanceTest, OnAOneBitContextAForeEqualToTheBackTurnsItsLowestBit)
{
    TestObject *button = MakeObject(MakeStack("s"), "b");
    ZVColor grey = Rgb(100, 100, 100);
    ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotFore, &grey, nullptr));
    ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotBack, &grey, nullptr));
    RecordingContext context;
    context.depth = 1;
    ZVObjectSetForeground(button, &context, kZVColorSlotFore, false, true);
    // On one bit no object decides: the context's dark colour, and the back its background.
    EXPECT_EQ(context.foreground.pixel, ZVStandardColors[kZVDrawColorDark].pixel);
    context.depth = 32;
    ZVObjectSetForeground(button, &context, kZVColorSlotFore, false, true);
    EXPECT_EQ(context.foreground.pixel, grey.pixel);
    // The one-bit rule compares against the object's own back.
    ZVStandardColors[kZVDrawColorBackground] = ZVStandardColors[kZVDrawColorDark];
    context.depth = 1;
    ZVObjectSetForeground(button, &context, kZVColorSlotFore, false, true);
    // With the background entry made equal to dark, fore and back would coincide and the text
    // would vanish. Flipping the lowest bit keeps them apart: a pixel of 0 would become 1.
    EXPECT_EQ(context.foreground.pixel, ZVStandardColors[kZVDrawColorDark].pixel ^ 1u);
    // The colour table is global, so the changed background must not reach later tests. The
    // assignment comes after the refresh so that its value stands whatever the refresh stores.
    ZVObjectRefreshSystemColors();
    ZVStandardColors[kZVDrawColorBackground] = Rgb(224, 224, 224);
}

TEST_F(AppearanceTest, ShadowBandsFollowTheOffsetsSign)
{
    TestObject *button = MakeObject(MakeStack("s"), "b");
    RecordingContext context;
    // A negative offset puts the shadow at the top and left. The top band is 100 - 3 = 97 wide;
    // the left one starts under it at y 3 and is 50 - 2 * 3 = 44 high, so the two do not overlap.
    ZVObjectDrawShadow(button, &context, ZVRectangle{0, 0, 100, 50}, -3);
    ASSERT_EQ(context.rects.size(), 2u);
    EXPECT_TRUE(SameRect(context.rects[0], ZVRectangle{0, 0, 97, 3}));
    EXPECT_TRUE(SameRect(context.rects[1], ZVRectangle{0, 3, 3, 44}));
    context.rects.clear();
    // A positive offset puts it at the bottom and right. The bottom band starts at x 10 + 4 = 14
    // and y 10 + 50 - 4 = 56; the right one starts at x 10 + 100 - 4 = 106 and is 50 - 4 = 46
    // high.
    ZVObjectDrawShadow(button, &context, ZVRectangle{10, 10, 100, 50}, 4);
    ASSERT_EQ(context.rects.size(), 2u);
    EXPECT_TRUE(SameRect(context.rects[0], ZVRectangle{14, 56, 96, 4}));
    EXPECT_TRUE(SameRect(context.rects[1], ZVRectangle{106, 14, 4, 46}));
}

TEST_F(AppearanceTest, BevelBandsAreCappedByHalfTheHeightAndHalfTheWidth)
{
    TestObject *button = MakeObject(MakeStack("s"), "b");
    RecordingContext context;
    // A width of 10 is asked for, but a height of 12 allows only 6, so the inner edges lie at y 6
    // and at x 100 - 6 = 94.
    ZVObjectDraw3DBorder(button, &context, ZVRectangle{0, 0, 100, 12}, kZVBevelRaised, 10);
    ASSERT_EQ(context.fills.size(), 2u);
    EXPECT_EQ(context.fills[0].points[2].y, 6);   // (R, T + w)
    EXPECT_EQ(context.fills[1].points[3].x, 94);  // (R - w, B - w)
    context.fills.clear();
    // A narrow control: its width caps the band too.
    ZVObjectDraw3DBorder(button, &context, ZVRectangle{0, 0, 6, 100}, kZVBevelRaised, 10);
    ASSERT_EQ(context.fills.size(), 2u);
    // Here the height would allow 50, but the width of 6 allows only 3, and that one band width
    // applies in both directions.
    EXPECT_EQ(context.fills[0].points[3].x, 3);
    EXPECT_EQ(context.fills[0].points[3].y, 3);
    context.fills.clear();
    // Width 2 outside Motif: four one-pixel bands; Motif keeps two.
    ZVObjectDraw3DBorder(button, &context, ZVRectangle{0, 0, 40, 20}, kZVBevelSunken, 2);
    EXPECT_EQ(context.fills.size(), 4u);
    context.fills.clear();
    ZVLookAndFeel = kZVLookAndFeelMotif;
    ZVObjectDraw3DBorder(button, &context, ZVRectangle{0, 0, 40, 20}, kZVBevelSunken, 2);
    EXPECT_EQ(context.fills.size(), 2u);
    context.fills.clear();
    // A look that is neither of the two used above gets no bevel at all.
    ZVLookAndFeel = 3;
    ZVObjectDraw3DBorder(button, &context, ZVRectangle{0, 0, 40, 20}, kZVBevelSunken, 2);
    EXPECT_EQ(context.fills.size(), 0u);
}

TEST_F(AppearanceTest, ThePlainBorderRestoresTheLineStyle)
{
    TestObject *button = MakeObject(MakeStack("s"), "b");
    ZVColor red = Rgb(255, 0, 0);
    ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotBorder, &red, nullptr));
    RecordingContext context;
    // A width of zero must return without stroking, not draw a hairline.
    ZVObjectDrawBorder(button, &context, ZVRectangle{0, 0, 10, 10}, 0);
    EXPECT_TRUE(context.outlines.empty());
    ZVObjectDrawBorder(button, &context, ZVRectangle{0, 0, 10, 10}, 3);
    ASSERT_EQ(context.outlines.size(), 1u);
    EXPECT_EQ(context.foreground.pixel, red.pixel);
    // These are the values the recorder started with, so the width of 3 used for the outline has
    // been undone and the next drawing call is unaffected.
    EXPECT_EQ(context.line_width, 1);
    EXPECT_EQ(context.miter, 10.0);
}

TEST_F(AppearanceTest, ARaisedBevelDrawnIntoPixels)
{
    ASSERT_TRUE(ZVGfxLayerInitialize());
    {
        // The enclosing block ends the life of the local ZVGraphicsContext before the layer is
        // finalized after it.
        ZVGfxContext *gfx = nullptr;
        ASSERT_TRUE(ZVGfxContextCreate(20, 10, true, gfx));
        ZVGraphicsContext context(gfx);
        TestObject *button = MakeObject(MakeStack("s"), "b");
        ZVColor top = Rgb(255, 0, 0), bottom = Rgb(0, 0, 255);
        ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotTop, &top, nullptr));
        ASSERT_TRUE(ZVObjectSetColorSlot(button, kZVColorSlotBottom, &bottom, nullptr));
        // Half of 20 and half of 10 both exceed 3, so the width is not capped. The bands cover
        // columns 0 to 2 and 17 to 19 and rows 0 to 2 and 7 to 9, and the pixels read below are
        // picked from those ranges.
        ZVObjectDraw3DBorder(button, &context, ZVRectangle{0, 0, 20, 10}, kZVBevelRaised, 3);
        ZVGfxCanvas &canvas = gfx->layer->canvas;
        // Cairo may still hold pending drawing, so the surface must be flushed before its memory
        // is read directly.
        cairo_surface_flush(canvas.bitmap.surface);
        // The stride counts bytes per row and a pixel takes 4 bytes. The mask drops the top byte,
        // leaving red, green and blue as 0xRRGGBB.
        auto pixel = [&](uint32_t x, uint32_t y) {
            uint32_t value;
            memcpy(&value, canvas.bitmap.pixels + size_t(y) * canvas.bitmap.stride + 4 * x, 4);
            return value & 0xFFFFFF;
        };
        EXPECT_EQ(pixel(0, 0), 0xFF0000u);   // top-left band
        EXPECT_EQ(pixel(10, 2), 0xFF0000u);
        EXPECT_EQ(pixel(10, 8), 0x0000FFu);  // bottom-right band
        EXPECT_EQ(pixel(18, 5), 0x0000FFu);
        EXPECT_EQ(pixel(10, 5), 0u);         // the middle stays clear
        ZVGfxContextRelease(gfx);
    }
    ZVGfxLayerFinalize();
}

TEST_F(AppearanceTest, FontAttributesInheritAttributeByAttribute)
{
    TestStack *stack = MakeStack("s");
    TestObject *card = MakeObject(stack, "c", kZVObjectTypeCard);
    TestObject *field = MakeObject(stack, "f", kZVObjectTypeField);
    field->owner = card;
    // A size of 0 means that the stack sets no size, which is why only the name and style flags
    // are expected on it below.
    ASSERT_TRUE(ZVObjectSetFontAttrs(stack, Name("Courier"), 0, 2));
    // The mask says which arguments count. Only the size is set here; the null name and the zero
    // style are ignored and stay inherited.
    ASSERT_TRUE(ZVObjectChangeFontAttrs(field, kZVObjectFontAttrSize, nullptr, 12, 0));
    ZVNameRef name;
    uint16_t size, style;
    ZVObjectGetInheritedFontAttrs(field, name, size, style);
    EXPECT_EQ(Text(name), "Courier");
    // The name comes back with a reference that the caller must release.
    ZVValueRelease(name);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(stack->fontattrflags & 7, kZVObjectFontAttrName | kZVObjectFontAttrStyle);
    EXPECT_TRUE(ZVObjectHasFontInfo(field));
    // This asks about the object's own attributes only: the card has none, although fonts are
    // inherited through it.
    EXPECT_FALSE(ZVObjectHasFontInfo(card));

    struct Case { uint16_t size, textheight, expected; };
    // Without a textheight the expected values fit four thirds of the size, rounded down: 12 gives
    // 16, and 10 gives 13 from 13.3. A textheight that is set wins over the size, as in the last
    // row.
    static const Case kLineHeights[] = {{12, 0, 16}, {10, 0, 13}, {10, 20, 20}};
    for (const Case &c : kLineHeights)
    {
        ASSERT_TRUE(ZVObjectChangeFontAttrs(field, kZVObjectFontAttrSize, nullptr, c.size, 0));
        field->textheight = c.textheight;
        EXPECT_EQ(ZVObjectGetLineHeight(field), c.expected) << c.size << " " << c.textheight;
    }
    // An empty mask removes the attributes altogether: the record goes and the three flag bits for
    // name, size and style are cleared.
    ASSERT_TRUE(ZVObjectChangeFontAttrs(field, 0, nullptr, 0, 0));
    EXPECT_EQ(field->fontattrs, nullptr);
    EXPECT_EQ(field->fontattrflags & 7, 0);
}

// An object that is its own owner, or an owner chain that comes back on itself, ends the
// walks for fonts and colours rather than recursing without end.
TEST_F(AppearanceTest, OwnerCyclesEndTheFontAndColourWalks)
{
    TestStack *stack = MakeStack("s");
    TestObject *a = MakeObject(stack, "a", kZVObjectTypeField);
    TestObject *b = MakeObject(stack, "b", kZVObjectTypeGroup);
    // The first pass makes a its own owner, the second makes a and b own each other. Most of the
    // calls have no expectation because returning at all is the result being tested.
    for (int cycle = 0; cycle < 2; cycle++)
    {
        SCOPED_TRACE(cycle == 0 ? "its own owner" : "two owning each other");
        a->owner = cycle == 0 ? static_cast<ZVObject *>(a) : b;
        b->owner = a;
        ZVObjectResolveFont(a);
        ZVObjectReleaseFont(a);
        ZVObjectReleaseFont(b);
        ZVNameRef name = nullptr;
        uint16_t size = 0, style = 0;
        ZVObjectGetInheritedFontAttrs(a, name, size, style);
        ZVValueRelease(name);
        ZVObjectGetEffectivePixel(a, 0);
    }
    // The cycle is broken before the fixture deletes both objects.
    a->owner = stack;
    b->owner = stack;
}

TEST_F(AppearanceTest, ImageLookupEndsOnAParentScriptCycle)
{
    TestStack *first = MakeStack("first");
    TestStack *second = MakeStack("second");
    TestObject *a = MakeObject(first, "a");
    TestObject *b = MakeObject(second, "b");
    // The parent is named by its id and the name of its stack. Each object gets the other as
    // parent, which closes the cycle across the two stacks.
    a->parentscript = ZVParentScriptBind(a, b->id, Name("second"));
    b->parentscript = ZVParentScriptBind(b, a->id, Name("first"));
    ASSERT_NE(a->parentscript, nullptr);
    ASSERT_NE(b->parentscript, nullptr);
    // This gives each parent script its object directly, so the image lookup can follow a to b and
    // back to a.
    ZVParentScriptSetObject(ZVObjectGetParentScript(a), b);
    ZVParentScriptSetObject(ZVObjectGetParentScript(b), a);
    // No object has this id, so the lookup cannot stop early on a match; it has to notice that it
    // is back at a and give up.
    EXPECT_EQ(ZVObjectResolveImageById(a, 999), nullptr);
    TestObject *image = MakeObject(second, "i", kZVObjectTypeImage);
    // Ids count separately in each stack. The image is number 2 in the second stack, while the
    // first holds only a, number 1, so the image can be reached only through a's parent script.
    EXPECT_EQ(ZVObjectResolveImageById(a, image->id), image);
}
