// The recording print context: the marks and states it records, and pages replayed through a
// back end's raster fallback judged against the same drawing on a screen context.
#include "gfx_support.h"

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "graphics/print_context.h"
#include "graphics/screen_context.h"

#include <cstring>
#include <vector>

namespace
{
ZVColor Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return ZVColor{0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue, uint16_t(red * 257),
                   uint16_t(green * 257), uint16_t(blue * 257), 7};
}

const ZVRectangle kPage = {0, 0, 40, 30};

// A back end that renders the kinds it is told to and rasterises the rest into one page-sized
// raster, counting what it was asked.
class TestBackEnd : public ZVPrintContext
{
public:
    explicit TestBackEnd(const ZVRectangle &page = kPage) : ZVPrintContext(page), raster(page.width, page.height) {}
    bool CanRenderMark(ZVPrintMark *mark) override
    {
        for (ZVPrintMarkKind kind : native)
            if (kind == mark->kind)
                return true;
        return false;
    }
    void RenderMark(ZVPrintMark *mark) override { rendered.push_back(mark->kind); }
    bool BeginRasterFallback(const ZVRectangle &area, ZVGfxContext *&r_context) override
    {
        areas.push_back(area);
        if (refuse)
            return false;
        r_context = raster.context;
        return true;
    }
    void EndRasterFallback(uintptr_t) override { ended += 1; }

    // The marks of a group, in order.
    static std::vector<ZVPrintMark *> Children(ZVPrintGroupMark *group)
    {
        std::vector<ZVPrintMark *> marks;
        for (ZVPrintMark *mark = group->first_child; mark != nullptr; mark = mark->next)
            marks.push_back(mark);
        return marks;
    }
    std::vector<ZVPrintMark *> Marks() { return Children(GetRootGroup()); }

    TestContext raster;
    std::vector<ZVPrintMarkKind> native;
    std::vector<ZVPrintMarkKind> rendered;
    std::vector<ZVRectangle> areas;
    bool refuse = false;
    int ended = 0;
};

// A small image of one colour.
ZVGfxImage *SolidImage(uint32_t width, uint32_t height, uint32_t pixel)
{
    TestContext source(width, height, (pixel >> 24) != 0xFF);
    source.Fill(pixel);
    // The image shares the pixels, which outlive the context.
    ZVGfxImage *image = nullptr;
    ZVGfxContextCopyImage(source.context, image);
    return image;
}

ZVImageDescriptor Descriptor(ZVGfxImage *image)
{
    ZVImageDescriptor descriptor;
    memset(&descriptor, 0, sizeof descriptor);
    descriptor.x_scale = descriptor.y_scale = 1.0f;
    descriptor.image = image;
    return descriptor;
}

// The drawing the replay tests record and draw directly: a backdrop, a dashed thick line, a
// translucent fill, an even-odd path with a hole and a sector.
void DrawScene(ZVDrawingContext &context)
{
    context.SetInk(kZVInkSrcCopy);
    context.SetOpacity(255);
    context.SetForeground(Rgb(255, 255, 255));
    context.FillRect({0, 0, 40, 30}, false);
    context.SetForeground(Rgb(0, 0, 200));
    context.SetLineStyle(3, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
    static const uint8_t kDashes[] = {4, 2};
    context.SetDashes(0, kDashes, 2);
    context.DrawLine(2, 3, 37, 3);
    context.SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    context.SetForeground(Rgb(200, 0, 0));
    context.SetOpacity(128);
    context.BeginLayer(false);
    context.FillRect({5, 8, 12, 10}, false);
    context.EndLayer();
    context.SetOpacity(255);
    // Outer square with an inner square: the hole stays white under even-odd.
    static const uint8_t kCommands[] = {kZVShapePathMoveTo, kZVShapePathLineTo, kZVShapePathLineTo,
                                        kZVShapePathLineTo, kZVShapePathClose,  kZVShapePathMoveTo,
                                        kZVShapePathLineTo, kZVShapePathLineTo, kZVShapePathLineTo,
                                        kZVShapePathClose,  kZVShapePathEnd};
    int32_t points[] = {20, 8, 34, 8, 34, 22, 20, 22, 24, 12, 30, 12, 30, 18, 24, 18};
    for (int32_t &p : points)
        p *= 256;
    ZVShapePath path = {1, const_cast<uint8_t *>(kCommands), points};
    context.SetForeground(Rgb(0, 150, 0));
    context.FillPath(&path, true);
    context.SetForeground(Rgb(0, 0, 0));
    context.FillSector({2, 20, 10, 10}, 0, 90, false);
}

uint32_t ChannelDifference(uint32_t a, uint32_t b)
{
    uint32_t most = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        most = std::max<uint32_t>(most, uint32_t(d < 0 ? -d : d));
    }
    return most;
}
} // namespace

class PrintContextTest : public GfxTest
{
};

TEST_F(PrintContextTest, RecordsMarksWithTheirStates)
{
    TestBackEnd page;
    EXPECT_EQ(page.GetKind(), kZVDrawingContextKindPrint);
    EXPECT_FALSE(page.ChangeOpaque(true));
    EXPECT_EQ(page.GetDepth(), 32);
    EXPECT_EQ(page.GetBackgroundColor().red, ZVDrawingGetColors().background.red);

    // Plain layers inside a plain group make no group marks.
    page.BeginLayer(false);
    page.SetInk(kZVInkBlendSrcOver);
    page.BeginLayer(false);
    page.DrawLine(1, 1, 5, 5);
    page.EndLayer();
    page.EndLayer();
    page.SetInk(kZVInkSrcCopy);

    // The same colour makes no new record; a stroke state starts from the defaults.
    page.SetForeground(Rgb(10, 20, 30));
    page.SetLineStyle(3, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinBevel);
    page.DrawLine(0, 0, 10, 0);
    page.SetForeground(Rgb(10, 20, 30));
    static const uint8_t kDashes[] = {2, 3};
    page.SetDashes(1, kDashes, 2);
    page.DrawLine(0, 5, 10, 5);

    // Empty text records nothing; three rectangles are three fills of width 0.
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("abc", text));
    page.DrawTextRange(1, 10, text, 1, 0, nullptr, false, true, false);
    page.DrawTextRange(1, 10, text, 3, 2, nullptr, false, true, false);
    page.DrawTextRange(1.75f, 10, text, 1, 5, nullptr, false, true, false);
    ZVValueRelease(text);
    const ZVRectangle rects[] = {{0, 0, 2, 2}, {3, 0, 2, 2}, {6, 0, 2, 2}};
    page.FillRects(rects, 3);

    std::vector<ZVPrintMark *> marks = page.Marks();
    ASSERT_EQ(marks.size(), 7u);
    std::vector<ZVPrintMarkKind> kinds;
    for (ZVPrintMark *mark : marks)
        kinds.push_back(mark->kind);
    EXPECT_EQ(kinds, (std::vector<ZVPrintMarkKind>{1, 1, 1, 3, 4, 4, 4}));
    EXPECT_EQ(marks[1]->stroke->width, 3);
    EXPECT_EQ(marks[1]->fill, marks[2]->fill);
    EXPECT_EQ(marks[1]->fill->color.green, 20 * 257);
    EXPECT_NE(marks[1]->stroke, marks[2]->stroke);
    EXPECT_EQ(marks[2]->stroke->width, 0);
    EXPECT_EQ(marks[2]->stroke->dash_count, 2);
    EXPECT_EQ(marks[2]->stroke->dash_phase, 1);
    EXPECT_EQ(marks[2]->stroke->dashes[1], 3);
    ZVPrintTextMark *range = reinterpret_cast<ZVPrintTextMark *>(marks[3]);
    EXPECT_EQ(range->x, 1);
    EXPECT_EQ(range->length, 2);
    EXPECT_EQ(range->is_unicode, 0);
    EXPECT_EQ(memcmp(range->text, "bc", 2), 0);
    EXPECT_EQ(range->header.stroke, nullptr);
    for (int i = 4; i < 7; i++)
    {
        EXPECT_EQ(marks[i]->stroke, nullptr);
        EXPECT_EQ(reinterpret_cast<ZVPrintRectangleMark *>(marks[i])->width, 0);
        EXPECT_EQ(reinterpret_cast<ZVPrintRectangleMark *>(marks[i])->rect.x, rects[i - 4].x);
    }
    EXPECT_FALSE(page.HasFailed());
}

// Marks of every size, text of odd lengths among them, and the states they point to lie on
// 8-byte boundaries, as their 64-bit fields need.
TEST_F(PrintContextTest, MarksAndStatesAreEightByteAligned)
{
    TestBackEnd page;
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("abcdefg", text));
    for (uint32_t length = 1; length <= 7; length++)
    {
        page.SetForeground(Rgb(uint8_t(length), 0, 0));
        page.DrawTextRange(1, 10, text, 0, length, nullptr, false, true, false);
        page.SetLineStyle(uint16_t(length), kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinBevel);
        page.DrawLine(0, 0, int16_t(length), 0);
    }
    ZVValueRelease(text);
    std::vector<ZVPrintMark *> marks = page.Marks();
    ASSERT_EQ(marks.size(), 14u);
    for (ZVPrintMark *mark : marks)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mark) % 8, 0u) << mark->kind;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mark->fill) % 8, 0u) << mark->kind;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mark->stroke) % 8, 0u) << mark->kind;
    }
    EXPECT_FALSE(page.HasFailed());
}

TEST_F(PrintContextTest, ImagesAreGroupedUnlessOpaqueCopies)
{
    ZVGfxImage *opaque = SolidImage(4, 4, 0xFF00FF00u);
    ZVGfxImage *clear = SolidImage(4, 4, 0x80008000u);
    struct Case
    {
        ZVGfxImage *image;
        ZVInk ink;
        uint8_t opacity;
        bool grouped;
    };
    const Case kCases[] = {
        {opaque, kZVInkSrcCopy, 255, false},
        {clear, kZVInkSrcCopy, 255, true},
        {opaque, kZVInkBlendSrcOver, 255, true},
        {opaque, kZVInkSrcCopy, 100, true},
    };
    for (const Case &c : kCases)
    {
        TestBackEnd page;
        page.SetInk(c.ink);
        page.SetOpacity(c.opacity);
        page.DrawImage(Descriptor(c.image), 0, 0, 4, 4, 30, 2);
        std::vector<ZVPrintMark *> marks = page.Marks();
        ASSERT_EQ(marks.size(), 1u);
        ZVPrintMark *image = marks[0];
        if (c.grouped)
        {
            ASSERT_EQ(marks[0]->kind, kZVPrintMarkGroup);
            ZVPrintGroupMark *group = reinterpret_cast<ZVPrintGroupMark *>(marks[0]);
            EXPECT_EQ(group->ink, c.ink);
            EXPECT_EQ(group->opacity, c.opacity);
            ASSERT_EQ(TestBackEnd::Children(group).size(), 1u);
            image = group->first_child;
        }
        ASSERT_EQ(image->kind, kZVPrintMarkImage);
        // The image's own clip is the page within its destination; the page's clip is back.
        EXPECT_EQ(image->clip.x, 30);
        EXPECT_EQ(image->clip.width, 4);
        EXPECT_EQ(page.GetClip().width, kPage.width);
        // Other marks land beside the group, not in it.
        page.FillRect({0, 0, 2, 2}, false);
        EXPECT_EQ(page.Marks().size(), 2u);
    }
    ZVGfxImageRelease(opaque);
    ZVGfxImageRelease(clear);
}

TEST_F(PrintContextTest, MetafileBytesBelongToThePage)
{
    TestBackEnd page;
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    page.DrawMetafile(bytes.data(), uint32_t(bytes.size()), false, {0, 0, 10, 10}, {0, 0, 5, 5});
    bytes.assign(bytes.size(), 0xEE);
    std::vector<ZVPrintMark *> marks = page.Marks();
    ASSERT_EQ(marks.size(), 1u);
    ZVPrintMetafileMark *metafile = reinterpret_cast<ZVPrintMetafileMark *>(marks[0]);
    EXPECT_EQ(metafile->copied, 1u);
    ASSERT_EQ(metafile->length, 5u);
    EXPECT_NE(metafile->bytes, bytes.data());
    EXPECT_EQ(static_cast<const uint8_t *>(metafile->bytes)[4], 5);
    EXPECT_FALSE(page.HasFailed());
}

TEST_F(PrintContextTest, AMarkThatCannotBeRecordedFailsThePage)
{
    TestBackEnd page;
    page.FillRect({0, 0, 4, 4}, false);
    // Larger than what is left of the first block: the next block's allocation fails.
    std::vector<uint8_t> bytes(20000, 7);
    __ZVMemoryFailAfter(1);
    page.DrawMetafile(bytes.data(), uint32_t(bytes.size()), true, {0, 0, 10, 10}, {0, 0, 5, 5});
    __ZVMemoryFailAfter(0);
    EXPECT_EQ(page.Marks().size(), 1u);
    EXPECT_TRUE(page.HasFailed());
}

TEST_F(PrintContextTest, LayersWithEffectsKeepTheirRecordAndArea)
{
    ZVObjectBitmapEffects effects;
    memset(&effects, 0, sizeof effects);
    effects.flags = kZVBitmapEffectFlagColorOverlay;
    TestBackEnd page;
    page.SetClip({0, 0, 20, 20});
    // Nothing of it within the clip: no group.
    EXPECT_FALSE(page.BeginLayerWithEffects(effects, {25, 25, 5, 5}));
    ASSERT_TRUE(page.BeginLayerWithEffects(effects, {10, 10, 20, 20}));
    EXPECT_EQ(page.GetClip().x, 10);
    EXPECT_EQ(page.GetClip().width, 10);
    // A plain layer inside a group with effects is a group of its own.
    page.BeginLayer(false);
    page.FillRect({12, 12, 2, 2}, false);
    page.EndLayer();
    page.EndLayer();
    std::vector<ZVPrintMark *> marks = page.Marks();
    ASSERT_EQ(marks.size(), 1u);
    ZVPrintGroupMark *group = reinterpret_cast<ZVPrintGroupMark *>(marks[0]);
    EXPECT_EQ(group->effects, &effects);
    EXPECT_EQ(group->effects_rect.width, 20);
    std::vector<ZVPrintMark *> inner = TestBackEnd::Children(group);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->kind, kZVPrintMarkGroup);
}

TEST_F(PrintContextTest, BackEndRendersWhatItCanAndEndsEveryFallback)
{
    TestBackEnd page;
    page.native = {kZVPrintMarkRectangle};
    page.refuse = true;
    page.FillRect({0, 0, 4, 4}, false);
    page.DrawLine(0, 0, 5, 5);
    page.SetClip({0, 0, 0, 0});
    page.DrawLine(0, 0, 5, 5); // nothing of it shows: skipped
    page.ResetClip();
    ZVStringRef link = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("#top", link));
    page.MarkLink(link, {1, 2, 3, 4});
    ZVValueRelease(link);
    page.RenderPage();
    EXPECT_EQ(page.rendered, (std::vector<ZVPrintMarkKind>{kZVPrintMarkRectangle}));
    EXPECT_EQ(page.areas.size(), 2u); // the line and the link
    EXPECT_EQ(page.ended, 2);
    EXPECT_STREQ(reinterpret_cast<ZVPrintLinkMark *>(page.Marks()[3])->link, "#top");
}

// The whole page through the raster fallback against the same drawing on a screen context:
// every mark shows once, on its backdrop.
TEST_F(PrintContextTest, RasterFallbackMatchesTheScreen)
{
    TestContext direct(kPage.width, kPage.height);
    {
        ZVGraphicsContext screen(direct.context);
        DrawScene(screen);
    }
    TestBackEnd page;
    DrawScene(page);
    EXPECT_EQ(page.Marks().size(), 5u);
    page.RenderPage();
    EXPECT_EQ(page.ended, 5);
    uint32_t worst = 0;
    for (uint32_t y = 0; y < kPage.height; y++)
        for (uint32_t x = 0; x < kPage.width; x++)
            worst = std::max(worst, ChannelDifference(direct.Pixel(x, y), page.raster.Pixel(x, y)));
    EXPECT_LE(worst, 2u);
    // The hole of the even-odd path is white, its ring green; the translucent fill is pink.
    EXPECT_EQ(page.raster.Pixel(27, 15), 0xFFFFFFFFu);
    EXPECT_EQ(page.raster.Pixel(21, 9), 0xFF009600u);
    EXPECT_LE(ChannelDifference(page.raster.Pixel(10, 12), 0xFFE47F7Fu), 2u);
}

// A translucent mark on an empty page: the raster holds it once, not drawn twice over itself.
TEST_F(PrintContextTest, TranslucentMarkIsRasterisedOnce)
{
    TestBackEnd page;
    page.SetForeground(Rgb(0, 0, 255));
    page.SetOpacity(128);
    page.BeginLayer(false);
    page.FillRect({4, 4, 8, 8}, false);
    page.EndLayer();
    page.RenderPage();
    uint32_t alpha = page.raster.Pixel(6, 6) >> 24;
    EXPECT_GE(alpha, 126u);
    EXPECT_LE(alpha, 130u);
    EXPECT_EQ(page.raster.Pixel(20, 20), 0u);
}

// Direct drawing through a lock becomes an image of the clip at the clip's place.
TEST_F(PrintContextTest, LockedDrawingBecomesAnImage)
{
    TestBackEnd page;
    page.SetClip({10, 5, 8, 6});
    ZVGfxContext *direct = nullptr;
    ASSERT_TRUE(page.LockGraphics(direct));
    ZVGfxContextSetFillRGBAColor(direct, 1, 0, 0, 1);
    FillRect(direct, 0, 0, 40, 30); // card coordinates: only the clip's part is kept
    page.UnlockGraphics(direct);
    std::vector<ZVPrintMark *> marks = page.Marks();
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_EQ(marks[0]->kind, kZVPrintMarkGroup); // pixels with alpha
    ZVPrintMark *image = reinterpret_cast<ZVPrintGroupMark *>(marks[0])->first_child;
    ASSERT_EQ(image->kind, kZVPrintMarkImage);
    ZVPrintImageMark *payload = reinterpret_cast<ZVPrintImageMark *>(image);
    EXPECT_EQ(payload->dx, 10);
    EXPECT_EQ(payload->dy, 5);
    EXPECT_EQ(payload->width, 8);
    EXPECT_EQ(payload->height, 6);
    page.RenderPage();
    EXPECT_EQ(page.raster.Pixel(12, 7), 0xFFFF0000u);
    EXPECT_EQ(page.raster.Pixel(9, 7), 0u);
    EXPECT_EQ(page.raster.Pixel(18, 7), 0u);

    // An empty clip gives no lock, and the saves stay paired.
    page.SetClip({0, 0, 0, 0});
    EXPECT_FALSE(page.LockGraphics(direct));
    page.SetClip({1, 1, 2, 2});
    page.Restore();
    EXPECT_EQ(page.GetClip().x, 1);
}
