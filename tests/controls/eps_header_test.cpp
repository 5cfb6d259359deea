// The EPS control's header: the bounding box, the page size and the page offsets read from the
// comments of a text, a preview section cut out, a binary header's PostScript section taken
// only when it lies within the text; and the scales a new size gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/eps/eps.h"
#include "foundation/foundation.h"

namespace
{
// Feeds hand-built EPS texts to the header parser, and hand-set sizes to the scale calculation,
// without a stack or any drawing. A table row goes through SetText into a fresh ZVEPS,
// ZVEPSParseHeader reads it, and the fields, the text left behind and the page offsets are
// compared with the row. Binary wraps a PostScript text in a binary header for the rows that need
// one. The foundation is started before each test and finalized after it.
class EPSHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

// Gives the object its own copy of the text, freeing the block it held before. The copy goes by
// length, so a text with a NUL inside is stored whole; the terminator sits past the end and size
// leaves it out.
void SetText(ZVEPS &eps, const std::string &text)
{
    ZVMemoryDeallocate(eps.postscript);
    void *block;
    ASSERT_TRUE(ZVMemoryAllocate(text.size() + 1, block));
    memcpy(block, text.data(), text.size());
    static_cast<char *>(block)[text.size()] = 0;
    eps.postscript = static_cast<char *>(block);
    eps.size = uint32_t(text.size());
}

std::string Binary(const std::string &postscript, uint32_t offset, uint32_t length)
{
    std::string header(30, '\0');
    // Written lowest byte first: 0xC6D3D0C5 becomes C5 D0 D3 C6 at bytes 0 to 3, the offset fills
    // bytes 4 to 7 and the length 8 to 11. The PostScript starts at byte 30, so 30 is the offset
    // that finds it.
    const uint32_t fields[] = {0xC6D3D0C5u, offset, length};
    for (int f = 0; f < 3; f++)
        for (int b = 0; b < 4; b++)
            header[f * 4 + b] = char(fields[f] >> (8 * b));
    return header + postscript + "TIFFPREVIEW";
}

struct HeaderCase
{
    const char *name;
    std::string text;
    bool parsed;
    int tx, ty, ex, ey;
    int pages;
    std::string kept; // the text afterwards; empty: as given
};

const std::string kBox = "%!PS\n%%BoundingBox: 0 0 100 50\n";

TEST_F(EPSHeaderTest, CommentsGiveTheBoxAndPages)
{
    // The two wrapping rows catch a bounds check that adds in 32 bits: 30 + 0xFFFFFFF0 wraps to 14
    // and 0xFFFFFFF0 + 0x20 to 16, both well inside the text. A box is expected as its first
    // corner and its extent, so 12 -30 112.9 70 gives 12, -30, 100, 100.
    const HeaderCase cases[] = {
        {"box", kBox, true, 0, 0, 100, 50, 0, ""},
        {"box off the origin", "%!PS\n%%BoundingBox: 12 -30 112.9 70\n", true, 12, -30, 100, 100, 0, ""},
        {"lower case", "%!PS\n%%boundingbox: 5 5 55 25\n", true, 5, 5, 50, 20, 0, ""},
        {"fewer than four numbers", "%!PS\n%%BoundingBox: 1 2 3\n", true, 0, 0, 612, 792, 0, ""},
        {"at the end", "%!PS\n%%BoundingBox: (atend)\nx\n%%BoundingBox: 0 0 300 200\n", true, 0, 0, 300, 200, 0, ""},
        {"at the end, never given", "%!PS\n%%BoundingBox: (atend)\nshowpage\n", true, 0, 0, 612, 792, 0, ""},
        {"no comments", "%!PS\nshowpage\n", true, 0, 0, 612, 792, 0, ""},
        {"three pages", kBox + "%%Page: 1 1\na\n%%page: 2 2\nb\n%%Page: 3 3\n", true, 0, 0, 100, 50, 3, ""},
        {"text ends at its first NUL", kBox + std::string("\0\n%%Page: 1 1\n", 14), true, 0, 0, 100, 50, 0, ""},
        {"preview cut out", "%!PS\n%%BeginPreview: 1 1 1 1\n%FF\n%%EndPreview\n%%BoundingBox: 0 0 10 20\n", true, 0,
         0, 10, 20, 0, "%!PS\n%%BoundingBox: 0 0 10 20\n"},
        {"preview end before its start", "%!PS\n%%EndPreview\n%%BeginPreview: 1\n", true, 0, 0, 612, 792, 0, ""},
        {"binary section", Binary(kBox + "%%Page: 1 1\n", 30, uint32_t(kBox.size() + 12)), true, 0, 0, 100, 50, 1,
         kBox + "%%Page: 1 1\n"},
        // The header's section must lie within the text, whatever its offset and length.
        {"binary section past the end", Binary(kBox, 4000, uint32_t(kBox.size())), false, 0, 0, 612, 792, 0, ""},
        {"binary section wrapping round", Binary(kBox, 30, 0xFFFFFFF0u), false, 0, 0, 612, 792, 0, ""},
        {"binary offset wrapping round", Binary(kBox, 0xFFFFFFF0u, 0x20), false, 0, 0, 612, 792, 0, ""},
    };
    for (const HeaderCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        ZVEPS eps;
        SetText(eps, c.text);
        EXPECT_EQ(ZVEPSParseHeader(&eps), c.parsed);
        EXPECT_EQ(eps.tx, c.tx);
        EXPECT_EQ(eps.ty, c.ty);
        EXPECT_EQ(eps.ex, c.ex);
        EXPECT_EQ(eps.ey, c.ey);
        // The loop below indexes pageindex by the expected count, so a wrong count must stop the
        // test here.
        ASSERT_EQ(eps.pagecount, c.pages);
        std::string text(eps.postscript, eps.size);
        EXPECT_EQ(text, c.kept.empty() ? c.text : c.kept);
        EXPECT_EQ(eps.postscript[eps.size], '\0');
        for (int p = 0; p < c.pages; p++)
            EXPECT_EQ(text.compare(eps.pageindex[p], 7, "%%Page:") == 0 || text.compare(eps.pageindex[p], 7, "%%page:") == 0,
                      true)
                << p;
    }
}

// New sizes set the scales: separately when they are independent, else the smaller ratio
// for both.
TEST_F(EPSHeaderTest, ResizingSetsTheScales)
{
    struct Case
    {
        bool independent;
        uint16_t width, height;
        double xscale, yscale;
    };
    // Asked for 200 by 50, a 100 by 50 page has the ratios 2 and 1; tied together, both take 1.
    // The factor 0.75 is the points per pixel set below.
    const Case cases[] = {
        {true, 200, 50, 2.0 * 0.75, 1.0 * 0.75},
        {false, 200, 50, 1.0 * 0.75, 1.0 * 0.75},
        {false, 50, 200, 0.5 * 0.75, 0.5 * 0.75},
    };
    for (const Case &c : cases)
    {
        ZVEPS eps;
        eps.flags &= ~kZVObjectFlagShowBorder;
        eps.flags = c.independent ? eps.flags | kZVEPSFlagIndependent : eps.flags & ~kZVEPSFlagIndependent;
        eps.ex = 100;
        eps.ey = 50;
        ZVEPSPointsPerPixelX = ZVEPSPointsPerPixelY = 0.75;
        eps.rect.width = c.width;
        eps.rect.height = c.height;
        ZVEPSComputeScales(&eps);
        EXPECT_DOUBLE_EQ(eps.xscale, c.xscale);
        EXPECT_DOUBLE_EQ(eps.yscale, c.yscale);
    }
    // A page of no size leaves the scales.
    ZVEPS empty;
    // A width of 0 cannot serve as a divisor; 0.5 is what the new object already held.
    empty.ex = 0;
    ZVEPSComputeScales(&empty);
    EXPECT_DOUBLE_EQ(empty.xscale, 0.5);
}
} // namespace
