// Shape bounds, the rectangle conversions, mask rows, intersection at alpha thresholds across
// stacks, and snapshots that open what they draw and close it again.
#include "objects/object_shapes.h"

#include "object_fixture.h"
#include "script/object_services.h"

using namespace objtest;

namespace
{
// An object whose shape is a mask: opaque pixels where the test paints them.
class MaskObject : public TestObject
{
public:
    // Owned by this object and freed in its destructor; getshape only lends the pointer out.
    ZVImageBitmap *bitmap = nullptr;
    ~MaskObject() override { ZVImageBitmapFree(bitmap); }
    // The shape is built afresh from rect on each call, so a test can move the object just by
    // changing rect; bounds and origin follow together.
    bool getshape(ZVObjectShape &r_shape) override
    {
        r_shape = ZVObjectShape();
        r_shape.type = kZVObjectShapeMask;
        r_shape.bounds = rect;
        r_shape.origin = ZVPoint{rect.x, rect.y};
        r_shape.mask = bitmap;
        return true;
    }
};

// Each stack's windows lie at its own offset on the screen.
ZVRectangle ToGlobal(ZVStack *stack, ZVRectangle rect)
{
    // next_id doubles as the marker for a shifted window: a stack whose counter is past 100 lies
    // 1000 to the right, others stay at 0.
    int16_t offset = stack != nullptr && AsTestStack(stack)->next_id > 100 ? 1000 : 0;
    rect.x = int16_t(rect.x + offset);
    return rect;
}

// An object that draws itself red over its rectangle and notes whether it and its owner were open.
std::vector<std::string> s_drawn;
class DrawnObject final : public TestObject
{
public:
    void drawalone(ZVDrawingContext *context, const ZVRectangle &) override
    {
        // This entry is how a test learns the open state during drawing, since the counts are back
        // to 0 once the snapshot returns.
        s_drawn.push_back(tag + (opened > 0 ? ":open" : ":closed") +
                          (owner != nullptr && owner->opened > 0 ? "+owner" : ""));
        ZVColor red = {0xFFFF0000u, 0xFFFF, 0, 0, 7};
        context->SetForeground(red);
        context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
        // The fill covers the whole rect, so a snapshot of this object alone should be opaque in
        // its corners too.
        context->FillRect(rect, false);
    }
};

// Card rectangles on the screen as the test's stacks place them.
class ShapesStackHost final : public TestStackHost
{
public:
    ZVRectangle RectToGlobal(ZVStack *stack, ZVRectangle rect) override { return ToGlobal(stack, rect); }
};

class ShapesTest : public ObjectFixture
{
protected:
    ShapesStackHost shapes_stack_host;
    // Declared after the host it points at, so it is destroyed first and the host outlives the
    // wiring.
    ZVWiredScope<ZVStackHost> shapes_stack_host_scope{ZVTheStackHost, &shapes_stack_host};

    void SetUp() override
    {
        ObjectFixture::SetUp();
        ASSERT_TRUE(ZVGfxLayerInitialize());
        // The list is shared by the whole file, so entries from an earlier test would otherwise
        // remain.
        s_drawn.clear();
        stack = MakeStack("s");
    }
    void TearDown() override
    {
        ZVGfxLayerFinalize();
        ObjectFixture::TearDown();
    }
    // rect is in card coordinates, opaque in the bitmap's own. With rect {10, 10, 20, 20}, an
    // opaque {10, 10, 10, 10} covers 20 to 29 on the card, both across and down.
    MaskObject *Masked(TestStack *owner, const char *tag, ZVRectangle rect, ZVRectangle opaque)
    {
        MaskObject *object = new MaskObject();
        object->tag = tag;
        object->owner = owner;
        object->rect = rect;
        // Taking an id advances the counter that ToGlobal reads, so a stack given many objects
        // would pass 100 and shift.
        object->id = owner->next_id++;
        EXPECT_TRUE(ZVImageBitmapCreate(rect.width, rect.height, object->bitmap));
        ZVImageBitmapClear(object->bitmap);
        for (uint32_t y = uint32_t(opaque.y); y < uint32_t(opaque.y + opaque.height); y++)
            for (uint32_t x = uint32_t(opaque.x); x < uint32_t(opaque.x + opaque.width); x++)
                ZVImageBitmapSetPixel(object->bitmap, x, y, 0xFF000000u);
        made.insert(made.begin(), object);
        return object;
    }
    TestStack *stack = nullptr;
};

bool Same(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

TEST_F(ShapesTest, RectanglesAndBounds)
{
    // The input spans 0.5 to 2.5 and only the whole unit from 1 to 2 lies inside it, so conversion
    // rounds inwards.
    EXPECT_TRUE(Same(ZVRectangleFromFloat(ZVGfxRectangle{0.5f, 0.5f, 2, 2}), ZVRectangle{1, 1, 1, 1}));
    EXPECT_TRUE(Same(ZVRectangleFromFloat(ZVRectangleToFloat(ZVRectangle{-3, 4, 5, 6})), ZVRectangle{-3, 4, 5, 6}));
    // Position and size are both multiplied: x is 1 * 2 and height is 4 * 3.
    ZVGfxRectangle scaled = ZVRectangleScale(ZVGfxRectangle{1, 2, 3, 4}, 2, 3);
    EXPECT_EQ(scaled.x, 2);
    EXPECT_EQ(scaled.height, 12);
    ZVImageBitmap *bitmap = nullptr;
    ASSERT_TRUE(ZVImageBitmapCreate(21, 21, bitmap));
    ZVObjectShape mask;
    mask.type = kZVObjectShapeMask;
    mask.mask = bitmap;
    // At scale 2 the 21 pixels make 10.5 units; the expected bounds round the width up to 11 and
    // the height down to 10.
    mask.scale = 2;
    mask.origin = {5, 5};
    mask.bounds = {0, 0, 100, 100};
    EXPECT_TRUE(Same(ZVObjectShapeBounds(mask), ZVRectangle{5, 5, 11, 10}));
    ZVImageBitmapFree(bitmap);
    ZVObjectShape card;
    card.type = kZVObjectShapeRectangleWithClip;
    card.bounds = {0, 0, 50, 50};
    // The clip reaches to 110 but the bounds end at 50, so 10 to 50 is left, 40 each way.
    card.clip = {10, 10, 100, 100};
    EXPECT_TRUE(Same(ZVObjectShapeBounds(card), ZVRectangle{10, 10, 40, 40}));
    EXPECT_TRUE(Same(ZVObjectShapeBounds(ZVObjectShape()), ZVRectangle{0, 0, 0, 0}));
}

TEST_F(ShapesTest, MaskRowsPackMostSignificantBitFirst)
{
    ZVImageBitmap *bitmap = nullptr;
    ASSERT_TRUE(ZVImageBitmapCreate(10, 1, bitmap));
    ZVImageBitmapClear(bitmap);
    for (uint32_t x : {0u, 2u, 9u})
        ZVImageBitmapSetPixel(bitmap, x, 0, 0x80000000u);
    // Alpha 0x10 is below the threshold of 0x80, so column 3 must stay clear, while the pixels at
    // exactly 0x80 count.
    ZVImageBitmapSetPixel(bitmap, 3, 0, 0x10000000u);
    uint8_t bits[2];
    ZVMaskRowToBits(bitmap, 0x80, 0, 0, 1, 10, bits);
    // Column 0 gives 0x80 and column 2 gives 0x20, together 0xA0; column 9 is the second bit of
    // the next byte, 0x40.
    EXPECT_EQ(bits[0], 0xA0);
    EXPECT_EQ(bits[1], 0x40);
    // Every second column, starting at 0.
    ZVMaskRowToBits(bitmap, 0x80, 0, 0, 2, 5, bits);
    // The columns read are 0, 2, 4, 6 and 8; the first two are set, which packs to 11000 and so
    // 0xC0.
    EXPECT_EQ(bits[0], 0xC0);
    ZVImageBitmapFree(bitmap);
}

TEST_F(ShapesTest, ThresholdsDecideBetweenRectanglesAndPixels)
{
    // Two overlapping masks whose opaque pixels do not meet.
    MaskObject *a = Masked(stack, "a", {0, 0, 20, 20}, {0, 0, 5, 5});
    MaskObject *b = Masked(stack, "b", {10, 10, 20, 20}, {10, 10, 10, 10});
    // At threshold 0 the rectangles alone decide, and 0 to 19 overlaps 10 to 29.
    EXPECT_TRUE(ZVObjectIntersects(a, b, 0));
    // No 8-bit alpha reaches 256, so no pixel can count.
    EXPECT_FALSE(ZVObjectIntersects(a, b, 256));
    EXPECT_FALSE(ZVObjectIntersects(a, b, 1));
    // Now they meet at (12, 12) in card coordinates.
    ZVImageBitmapSetPixel(a->bitmap, 12, 12, 0xFF000000u);
    ZVImageBitmapSetPixel(b->bitmap, 2, 2, 0xFF000000u);
    EXPECT_TRUE(ZVObjectIntersects(a, b, 255));
    ZVImageBitmapSetPixel(b->bitmap, 2, 2, 0x10000000u);
    EXPECT_FALSE(ZVObjectIntersects(a, b, 128));
    // The pixel's alpha is now 16, which fails 128 but meets 16: the threshold itself is included.
    EXPECT_TRUE(ZVObjectIntersects(a, b, 16));
}

TEST_F(ShapesTest, ObjectsOfStacksWhoseWindowsOverlapIntersect)
{
    TestStack *far = MakeStack("far");
    far->next_id = 200; // its window is 1000 pixels to the right
    MaskObject *here = Masked(stack, "here", {1000, 0, 20, 20}, {0, 0, 20, 20});
    // On the screen this spans 1005 to 1024 and meets 1000 to 1019; the card coordinates alone
    // would never touch.
    MaskObject *there = Masked(far, "there", {5, 5, 20, 20}, {0, 0, 20, 20});
    EXPECT_TRUE(ZVObjectIntersects(here, there, 0));
    EXPECT_TRUE(ZVObjectIntersects(here, there, 200));
    // Now it starts at 1030, past the other's last column.
    there->rect.x = 30;
    EXPECT_FALSE(ZVObjectIntersects(here, there, 0));
}

TEST_F(ShapesTest, ASnapshotOpensWhatItDrawsAndClosesItAgain)
{
    TestObject *card = MakeObject(stack, "card", kZVObjectTypeCard);
    DrawnObject *button = MakeObject<DrawnObject>(stack, "button");
    // With the card as owner, the snapshot has a closed owner to open as well.
    button->owner = card;
    button->rect = {10, 10, 10, 10};
    ZVImageBitmap *bitmap = ZVObjectSnapshot(button, nullptr, nullptr, 2.0f, false);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 20u);
    EXPECT_EQ(bitmap->height, 20u);
    EXPECT_EQ(s_drawn, (std::vector<std::string>{"button:open+owner"}));
    EXPECT_EQ(button->opened, 0u);
    EXPECT_EQ(card->opened, 0u);
    // The button's own pixels fill the picture.
    EXPECT_EQ(ZVPixelGetAlpha(ZVImageBitmapGetPixel(bitmap, 0, 0)), 0xFF);
    EXPECT_EQ(ZVPixelGetAlpha(ZVImageBitmapGetPixel(bitmap, 19, 19)), 0xFF);
    ZVImageBitmapFree(bitmap);
    // A region outside the object and a stack give nothing.
    ZVRectangle away = {100, 100, 5, 5};
    EXPECT_EQ(ZVObjectSnapshot(button, &away, nullptr, 1.0f, false), nullptr);
    EXPECT_EQ(ZVObjectSnapshot(stack, nullptr, nullptr, 1.0f, false), nullptr);
    // A size of its own scales the drawing into it.
    ZVPoint size = {5, 40};
    // The given size wins over the scale: the 10 by 10 button is halved across and stretched four
    // times down.
    bitmap = ZVObjectSnapshot(button, nullptr, &size, 1.0f, false);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 5u);
    EXPECT_EQ(bitmap->height, 40u);
    ZVImageBitmapFree(bitmap);
}
