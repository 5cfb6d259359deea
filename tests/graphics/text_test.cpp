// Platform text in the graphics layer: the width cache (keys, limits, eviction, what is not
// cached), widths of known strings in the metric-compatible fonts, measuring from several
// threads, and text drawn as outlines and rendered onto pixels, judged against a reference
// capture with a tolerance.
#include "gfx_support.h"

#include "platform/text.h"
#include "support/picture_judge.h"
#include "support/leak_suppressions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

namespace
{
std::u16string U(const char *ascii)
{
    std::u16string text;
    for (; *ascii; ascii++)
        text += char16_t(*ascii);
    return text;
}

const uint16_t *Units(const std::u16string &text) { return reinterpret_cast<const uint16_t *>(text.data()); }
uint32_t Bytes(const std::u16string &text) { return uint32_t(text.size() * 2); }

struct Font
{
    ZVPlatformTextFont *handle = nullptr;
    Font(const char *face, double em) { EXPECT_TRUE(ZVPlatformTextFontCreate(face, em, 400, 0, handle)) << face; }
    ~Font() { ZVPlatformTextFontRelease(handle); }
    ZVGfxFont Gfx(uint16_t size, uint8_t flags = 0, uint16_t fixed = 0) const { return {handle, size, fixed, flags}; }
};

const ZVGfxAffineTransform kIdentity = {1, 0, 0, 1, 0, 0};

uint32_t Entries() { return ZVGfxTextWidthCache()->entry_count; }

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }
} // namespace

TEST_F(GfxTest, WindowsFacesResolveToMetricCompatibleFamilies)
{
    struct Case
    {
        const char *face, *family, *answered;
    };
    static const Case kCases[] = {
        {"Arial", "Liberation Sans", "Arial"},
        {"arial", "Liberation Sans", "arial"},
        {"Times New Roman", "Liberation Serif", "Times New Roman"},
        {"Courier New", "Liberation Mono", "Courier New"},
        {"Tahoma", "DejaVu Sans", "Tahoma"},
        {"DejaVu Serif", "DejaVu Serif", "DejaVu Serif"},
    };
    for (const Case &c : kCases)
    {
        Font font(c.face, 16);
        EXPECT_STREQ(ZVPlatformTextFontGetFamily(font.handle), c.family) << c.face;
        EXPECT_STREQ(ZVPlatformTextFontGetFace(font.handle), c.answered) << c.face;
    }
    // A face that is not installed is answered by the family drawn in its place.
    Font missing("No Such Face Here", 16);
    EXPECT_STRNE(ZVPlatformTextFontGetFace(missing.handle), "No Such Face Here");
    EXPECT_STREQ(ZVPlatformTextFontGetFace(missing.handle), ZVPlatformTextFontGetFamily(missing.handle));
}

TEST_F(GfxTest, IdealWidthsAreTheFontsAdvancesScaled)
{
    // Liberation Sans has Arial's advances (units of 2048 per em): H 1479, e 1139, l 455, o 1139.
    Font font("Arial", 12);
    std::u16string hello = U("Hello");
    float width = ZVGfxMeasurePlatformText(Units(hello), Bytes(hello), font.Gfx(20, kZVGfxFontFlagIdealLayout), kIdentity);
    EXPECT_NEAR(width, 20 * (1479 + 1139 + 455 + 455 + 1139) / 2048.0, 0.02);
    // A fixed advance of 7 gives five characters 35 without asking the font.
    ZVGfxFont fixed = {nullptr, 12, 7, kZVGfxFontFlagIdealLayout};
    EXPECT_EQ(ZVGfxMeasurePlatformText(Units(hello), Bytes(hello), fixed, kIdentity), 35);
    // Device widths are whole pixels at the scale and in user units.
    float device = ZVGfxMeasurePlatformText(Units(hello), Bytes(hello), Font("Arial", 20).Gfx(20), kIdentity);
    EXPECT_EQ(device, floorf(device));
    EXPECT_NEAR(device, width, 3);
}

TEST_F(GfxTest, WidthCacheKeysOnScaleFontAndText)
{
    Font font("Arial", 14);
    std::u16string text = U("cached text");
    uint32_t before = Entries();
    float one = ZVGfxContextMeasurePlatformText(Units(text), Bytes(text), font.Gfx(14), kIdentity);
    EXPECT_EQ(Entries(), before + 1);
    EXPECT_EQ(ZVGfxContextMeasurePlatformText(Units(text), Bytes(text), font.Gfx(14), kIdentity), one);
    EXPECT_EQ(Entries(), before + 1);
    ZVGfxContextMeasurePlatformText(Units(text), Bytes(text), font.Gfx(14), {2, 0, 0, 2, 0, 0});
    EXPECT_EQ(Entries(), before + 2);
    EXPECT_GT(one, 0);

    // A new font never answers from an old font's entries, even at the same address.
    ZVPlatformTextFont *first;
    ASSERT_TRUE(ZVPlatformTextFontCreate("Arial", 10, 400, 0, first));
    uint64_t serial = ZVPlatformTextFontGetSerial(first);
    float small = ZVGfxContextMeasurePlatformText(Units(text), Bytes(text), {first, 10, 0, 0}, kIdentity);
    ZVPlatformTextFontRelease(first);
    ZVPlatformTextFont *second;
    ASSERT_TRUE(ZVPlatformTextFontCreate("Arial", 30, 400, 0, second));
    EXPECT_NE(ZVPlatformTextFontGetSerial(second), serial);
    float large = ZVGfxContextMeasurePlatformText(Units(text), Bytes(text), {second, 10, 0, 0}, kIdentity);
    EXPECT_GT(large, 2.5f * small);
    ZVPlatformTextFontRelease(second);

    // A true width of 0 is cached; a failed measurement gives 0 and is not.
    std::u16string zero_width = u"\u200B";
    before = Entries();
    EXPECT_EQ(ZVGfxContextMeasurePlatformText(Units(zero_width), Bytes(zero_width), font.Gfx(14), kIdentity), 0);
    EXPECT_EQ(Entries(), before + 1);
    EXPECT_EQ(ZVGfxContextMeasurePlatformText(Units(text), Bytes(text), {nullptr, 14, 0, 0}, kIdentity), 0);
    EXPECT_EQ(Entries(), before + 1);

    // 80,000 bytes are measured every time, never cached.
    std::u16string long_text(40000, u'x');
    float long_width = ZVGfxContextMeasurePlatformText(Units(long_text), Bytes(long_text), font.Gfx(14), kIdentity);
    EXPECT_GT(long_width, 40000);
    EXPECT_EQ(Entries(), before + 1);
}

TEST(GfxCache, LimitsEvictAndAFullTableOverwrites)
{
    auto key = [](uint32_t n) {
        uint8_t *block = static_cast<uint8_t *>(malloc(4));
        memcpy(block, &n, 4);
        return block;
    };
    ZVGfxCache *cache;
    ASSERT_FALSE(ZVGfxCacheCreate(1000, 10, 100, cache)); // the table alone is over the limit
    ASSERT_TRUE(ZVGfxCacheCreate(16, 4, 1 << 20, cache));
    for (uint32_t n = 0; n < 5; n++)
        ZVGfxCacheInsert(cache, key(n), 4, n * 10);
    EXPECT_EQ(cache->entry_count, 4u);
    uint32_t found = 0;
    for (uint32_t n = 0; n < 5; n++)
    {
        uint8_t *k = key(n);
        uint32_t *value = ZVGfxCacheFind(cache, k, 4);
        if (value != nullptr)
        {
            EXPECT_EQ(*value, n * 10);
            found++;
        }
        free(k);
    }
    EXPECT_EQ(found, 4u);
    // The same key again replaces the value.
    ZVGfxCacheInsert(cache, key(4), 4, 99);
    uint8_t *k = key(4);
    ASSERT_NE(ZVGfxCacheFind(cache, k, 4), nullptr);
    EXPECT_EQ(*ZVGfxCacheFind(cache, k, 4), 99u);
    free(k);
    ZVGfxCacheDestroy(cache);

    // The byte limit: table plus keys stay below it.
    uint32_t table = uint32_t(sizeof(ZVGfxCache) + 8 * sizeof(ZVGfxCacheSlot));
    ASSERT_TRUE(ZVGfxCacheCreate(8, 8, table + 12, cache));
    for (uint32_t n = 0; n < 6; n++)
        ZVGfxCacheInsert(cache, key(n), 4, n);
    EXPECT_LE(cache->bytes_used, table + 12);
    EXPECT_GE(cache->entry_count, 1u);
    ZVGfxCacheDestroy(cache);
}

TEST_F(GfxTest, WidthsMeasuredOnManyThreadsAgree)
{
    Font font("Times New Roman", 13);
    std::u16string words[4] = {U("alpha"), U("beta gamma"), U("delta"), U("epsilon zeta")};
    float expected[4];
    for (int i = 0; i < 4; i++)
        expected[i] = ZVGfxMeasurePlatformText(Units(words[i]), Bytes(words[i]), font.Gfx(13), kIdentity);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; round++)
            {
                int i = (t + round) % 4;
                if (ZVGfxContextMeasurePlatformText(Units(words[i]), Bytes(words[i]), font.Gfx(13), kIdentity) !=
                    expected[i])
                    wrong++;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(GfxTest, IdealTextIsFilledOutlines)
{
    TestContext context(40, 40);
    Font font("Arial", 12);
    ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
    std::u16string o = U("O");
    ZVGfxContextDrawPlatformText(context, Units(o), Bytes(o), 4, 34, font.Gfx(36, kZVGfxFontFlagIdealLayout), false);
    EXPECT_TRUE(ZVGfxContextIsValid(context));
    // An O of 36 pixels: its ring is red, its hole and what lies beyond it empty.
    EXPECT_EQ(context.Pixel(17, 22), 0u);
    EXPECT_EQ(context.Pixel(6, 22), 0xFFFF0000u);
    EXPECT_EQ(context.Pixel(38, 5), 0u);
}

TEST_F(GfxTest, RenderedTextMatchesItsReferenceCapture)
{
    TestContext context(120, 32, false);
    context.Fill(0xFFFFFFFF);
    Font font("Arial", 16);
    ZVGfxContextSetFillRGBAColor(context, 0, 0, 0.5f, 1);
    std::u16string text = U("Zovalin 0.5");
    ZVGfxContextDrawPlatformText(context, Units(text), Bytes(text), 4.25f, 22, font.Gfx(16), false);
    EXPECT_TRUE(ZVGfxContextIsValid(context));
    // The capture against the one kept in the repository (made by this code and looked at), each
    // channel within 48 and at most 2% of the pixels off, so a change of rasteriser version passes
    // but wrong placement, size or colour does not.
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/graphics/references/rendered_text.png";
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    std::vector<std::string> lines = JudgePixels(
        context, "from PIL import Image\n"
                 "rgb = np.dstack([r, g, b]).astype(np.uint8)\n" + write +
                 "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
                 "off = (np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 48).sum()\n"
                 "ink = (rgb.astype(np.int64).sum(axis=2) < 600).sum()\n"
                 "print(int(off), int(ink))\n");
    ASSERT_EQ(lines.size(), 1u);
    int off = 0, ink = 0;
    sscanf(lines[0].c_str(), "%d %d", &off, &ink);
    EXPECT_LE(off, 120 * 32 / 50);
    EXPECT_GT(ink, 100);
    // Nothing above the text's box nor left of its origin.
    for (uint32_t x = 0; x < 120; x++)
        EXPECT_EQ(context.Pixel(x, 0), 0xFFFFFFFFu);
    for (uint32_t y = 0; y < 32; y++)
        EXPECT_EQ(context.Pixel(2, y), 0xFFFFFFFFu);
    // Judged without the engine: PIL sets the same text in the file fontconfig gives for the
    // face, 16 pixels, at the same origin; the ink has its box (within a pixel or two) and its
    // shape, and is navy.
    const char *check = R"PY(
pil = array(set_text((120, 32), 'Zovalin 0.5', face_file('Arial'), 16, 4.25, 22))
got, wanted = ink_box(a), ink_box(pil)
want(got is not None and all(abs(g - w) <= 2 for g, w in zip(got, wanted)), 'the ink box %s, set by PIL %s' % (got, wanted))
want(same_shape(a, pil) > 0.9, 'the letters shaped as PIL sets them: %.2f' % same_shape(a, pil))
darkest = a[ink_mask(a)]
want(len(darkest) and all(near(tuple(c), (0, 0, 128), 40) for c in darkest[darkest.sum(axis=1).argsort()[:10]]),
     'the darkest ink navy')
)PY";
    const std::vector<std::string> faults = {
        "move((0, 0, 120, 29), 0, 3, 'white')",                                       // set lower
        "piece = im.crop((0, 0, 120, 32))\nfill((0, 0, 120, 32), 'white')\n"
        "im.paste(piece.resize((108, 32)), (0, 0))",                                  // squeezed
        "p = np.asarray(im).copy()\nm = ink_mask(p.astype(int))\np[m] = p[m][:, ::-1]\nim.paste(Image.fromarray(p))", // red
        "fill((60, 0, 14, 32), 'white')",                                             // a letter out
    };
    std::vector<uint32_t> pixels = context.Pixels();
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(pixels, 120, 32, check, faults), faults.size());
}

TEST_F(GfxTest, RenderedTextOnTransparentLayerIsCoverageOfTheColour)
{
    TestContext context(60, 30);
    Font font("Arial", 18);
    ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
    std::u16string text = U("Il");
    ZVGfxContextDrawPlatformText(context, Units(text), Bytes(text), 5, 22, font.Gfx(18), false);
    uint32_t opaque = 0;
    for (uint32_t pixel : context.Pixels())
    {
        EXPECT_EQ((pixel >> 16) & 0xFF, pixel >> 24); // premultiplied pure red
        EXPECT_EQ(pixel & 0xFFFF, 0u);
        opaque += pixel == 0xFFFF0000u;
    }
    EXPECT_GT(opaque, 10u);
}

TEST_F(GfxTest, TextOutsideTheClipDrawsNothingAndStaysValid)
{
    TestContext context(40, 40);
    Font font("Arial", 12);
    ZVGfxContextClipToRect(context, {0, 0, 10, 10});
    std::u16string text = U("far away");
    ZVGfxContextDrawPlatformText(context, Units(text), Bytes(text), 5, 35, font.Gfx(12), false);
    EXPECT_TRUE(ZVGfxContextIsValid(context));
    for (uint32_t pixel : context.Pixels())
        EXPECT_EQ(pixel, 0u);
}

TEST_F(GfxTest, WidthCacheHoldsAtMostItsEntryLimit)
{
    ZVGfxCache *cache = ZVGfxTextWidthCache();
    ASSERT_EQ(cache->entry_limit, 32767u);
    for (uint32_t n = cache->entry_count; n < 32768; n++)
    {
        uint8_t *key = static_cast<uint8_t *>(malloc(8));
        snprintf(reinterpret_cast<char *>(key), 8, "%07u", n);
        ZVGfxCacheInsert(cache, key, 8, n);
        if (n == 32766)
            ASSERT_EQ(cache->entry_count, 32767u);
    }
    EXPECT_EQ(cache->entry_count, 32767u);
    EXPECT_LT(cache->bytes_used, cache->byte_limit);
}

// Under a scale the text is rendered at the device's size: twice as wide at scale 2, and
// right-to-left text draws as well.
TEST_F(GfxTest, RenderedTextFollowsTheDeviceScale)
{
    auto ink_width = [](float scale, const std::u16string &text, bool right_to_left) {
        TestContext context(200, 60);
        Font font("Arial", 14);
        ZVGfxContextScaleCTM(context, scale, scale);
        ZVGfxContextDrawPlatformText(context, Units(text), Bytes(text), 3, 20, font.Gfx(14), right_to_left);
        EXPECT_TRUE(ZVGfxContextIsValid(context));
        int left = 1000, right = -1;
        for (uint32_t y = 0; y < 60; y++)
            for (uint32_t x = 0; x < 200; x++)
                if (Alpha(context.Pixel(x, y)) > 127)
                    left = std::min(left, int(x)), right = std::max(right, int(x));
        return right - left + 1;
    };
    std::u16string latin = U("Width"), hebrew = u"\u05E9\u05DC\u05D5\u05DD";
    int one = ink_width(1, latin, false), two = ink_width(2, latin, false);
    EXPECT_GT(one, 20);
    EXPECT_NEAR(two, 2 * one, 3);
    EXPECT_GT(ink_width(1, hebrew, true), 15);
}
