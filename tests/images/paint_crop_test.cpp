// Cropping from scripts: the image takes the rectangle's place and size, the picture stays where
// it was on the card, and what it does not cover is transparent. Each export is judged by PIL
// against the original pixels pasted into a transparent canvas of the new size; the same
// reference moved by one pixel must fail (the negative control). The hot spot at the centre
// follows the centre; one elsewhere stays.
#include "images/paint_fixture.h"

using namespace painttest;

namespace
{
// argv: the export, then the rectangle (left, top, right, bottom) the image was cropped to; the
// picture lies at (20, 20) on the card.
const char *const kCropJudge = R"(
import sys
L, T, R, B = [int(v) for v in sys.argv[2].split(',')]
w, h = max(1, R - L), max(1, B - T)
def reference(shift):
    im = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    o = original()
    for y in range(h):
        for x in range(w):
            px, py = L + x - 20 + shift, T + y - 20
            if 0 <= px < W and 0 <= py < H:
                im.putpixel((x, y), o[py][px])
    return im
def distance(a, b):
    if a.size != b.size:
        return 999
    return max(abs(p - q) for u, v in zip(a.getdata(), b.getdata())
               for p, q in zip(premultiplied(u), premultiplied(v)))
got = Image.open(sys.argv[1]).convert('RGBA')
control = distance(got, reference(1))
print(got.size[0], got.size[1], distance(got, reference(0)) <= 2, 'refused' if control > 2 else 'passed')
)";

struct CropCase
{
    const char *rect;     // left, top, right, bottom on the card
    const char *expected; // the image's rect after the crop
    const char *size;     // the export's width and height
    bool control;         // a reference one pixel off must differ (false where all is transparent)
};

TEST_F(PaintTest, CropGivesTheRectangleWithTransparentMargins)
{
    const CropCase cases[] = {
        {"10,15,70,60", "10,15,70,60", "60 45", true},            // larger on every side
        {"25,24,45,34", "25,24,45,34", "20 10", true},            // inside the picture
        {"50,40,80,60", "50,40,80,60", "30 20", true},            // over the bottom right corner
        {"100,100,110,105", "100,100,110,105", "10 5", false},    // off the picture: all transparent
        {"30,30,30,30", "30,30,31,31", "1 1", true},              // empty: one pixel
    };
    for (const CropCase &c : cases)
    {
        SCOPED_TRACE(c.rect);
        image->rect = {20, 20, uint16_t(kWidth), uint16_t(kHeight)};
        Refill();
        EXPECT_EQ(Script(std::string("crop image \"P\" to \"") + c.rect +
                         "\"\nexport image \"P\" to file FILE0 as png\nput the rect of image \"P\""),
                  c.expected);
        std::vector<std::string> judged = RunPython(std::string(kPixelsPython) + kCropJudge, {File(0), c.rect});
        ASSERT_EQ(judged.size(), 1u);
        EXPECT_EQ(judged[0], std::string(c.size) + " True " + (c.control ? "refused" : "passed"));
    }
}

// The hot spot at the old centre (half the width and height) moves to the new centre, each axis
// on its own.
struct HotSpotCase
{
    const char *rect;
    const char *expected;
};

TEST_F(PaintTest, CropMovesACentredHotSpot)
{
    const HotSpotCase cases[] = {
        {"20,20,80,40", "30,10"}, // both at the centre
        {"20,20,40,30", "10,5"},  // both at the centre, smaller
    };
    for (const HotSpotCase &c : cases)
    {
        SCOPED_TRACE(c.rect);
        image->rect = {20, 20, uint16_t(kWidth), uint16_t(kHeight)};
        Refill();
        EXPECT_EQ(Script(std::string("set the hotSpot of image \"P\" to \"20,15\"\ncrop image \"P\" to \"") + c.rect +
                         "\"\nput the hotSpot of image \"P\""),
                  c.expected);
    }
    image->rect = {20, 20, uint16_t(kWidth), uint16_t(kHeight)};
    Refill();
    EXPECT_EQ(Script("set the hotSpot of image \"P\" to \"20,3\"\ncrop image \"P\" to \"20,20,80,40\"\n"
                     "put the hotSpot of image \"P\""),
              "30,3");
}
} // namespace
