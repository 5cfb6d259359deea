// The paint selection and the clipboard, read by another client (xclip) under the virtual X
// server: copy and cut put the selected pixels there as PNG, cut clears them, paste brings the
// clipboard's image back as a floating selection; an image that is not being edited and holds
// JPEG bytes is copied as those very bytes. Python judges the pixels against the formula's.
#include "images/paint_fixture.h"

#include <atomic>
#include <thread>

#include "display/transfer_data.h"
#include "modules/pasteboard.h"

using namespace painttest;

namespace
{
class PaintClipboardTest : public PaintTest
{
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        ASSERT_TRUE(ZVTransferDataInitialize());
    }
    void TearDown() override
    {
        ZVTransferDataFinalize();
        PaintTest::TearDown();
    }

    // Runs the command while the engine serves the clipboard; answers its output.
    std::string Serving(const std::string &command)
    {
        std::atomic<bool> done{false};
        std::string out;
        std::thread peer([&]() {
            out = xvfb::Tool("timeout 20 " + command);
            done = true;
        });
        while (!done)
            ZVDisplayCurrent->Wait(0.02, true, false);
        peer.join();
        return out;
    }
};

// The selection is the surface's 26 x 20 pixels from (5, 5).
const char *const kClipboardJudge = R"(
import sys
o = [[premultiplied(p) for p in row] for row in original()]
def region_of(pixels):
    return [[pixels[5 + y][5 + x] for x in range(26)] for y in range(20)]
def near(a, b, w, h, tolerance=2):
    return max(abs(a[y][x][i] - b[y][x][i]) for y in range(h) for x in range(w) for i in range(4)) <= tolerance
if sys.argv[1] == 'clip':
    im = Image.open(sys.argv[2]).convert('RGBA')
    clip = [[premultiplied(im.getpixel((x, y))) for x in range(26)] for y in range(20)]
    print(im.size, near(clip, region_of(o), 26, 20))
else:
    want = [row[:] for row in o]
    for y in range(20):
        for x in range(26):
            want[5 + y][5 + x] = (0.0, 0.0, 0.0, 0.0) if sys.argv[1] == 'cut' else over(o[5 + y][5 + x], o[5 + y][5 + x])
    # Pasted pixels went out straight and came back, then were laid over: one unit more.
    print(near(exported(sys.argv[2]), want, W, H, 3 if sys.argv[1] == 'pasted' else 2))
)";

TEST_F(PaintClipboardTest, CopyCutAndPasteTheSelection)
{
    const char *select = "choose select tool\ndrag from 25,25 to 50,44\n";
    const char *commit = "\nchoose browse tool\nclick at 22,22\nexport image \"P\" to file FILE0 as png";
    std::string judge = std::string(kPixelsPython) + kClipboardJudge;
    std::string clip = File(1);

    EXPECT_EQ(Script(std::string(select) + "copy\nput the clipboard into msg"), "image");
    Serving("sh -c 'xclip -selection clipboard -o -t image/png > " + clip + "'");
    EXPECT_EQ(RunPython(judge, {"clip", clip}), std::vector<std::string>{"(26, 20) True"});

    // Pasted back over the selection it came from: the pixels are laid over themselves.
    EXPECT_EQ(Script("paste" + std::string(commit)), "");
    EXPECT_EQ(RunPython(judge, {"pasted", File(0)}), std::vector<std::string>{"True"});

    Refill();
    EXPECT_EQ(Script(std::string(select) + "cut" + commit), "");
    Serving("sh -c 'xclip -selection clipboard -o -t image/png > " + clip + "'");
    EXPECT_EQ(RunPython(judge, {"clip", clip}), std::vector<std::string>{"(26, 20) True"});
    EXPECT_EQ(RunPython(judge, {"cut", File(0)}), std::vector<std::string>{"True"});
}

TEST_F(PaintClipboardTest, AnUneditedJPEGIsCopiedAsItsOwnBytes)
{
    // The picture, and the same picture encoded again for the negative control.
    std::string jpeg = File(2), again = File(1);
    ASSERT_EQ(RunPython("import sys\nfrom PIL import Image\n"
                        "im = Image.new('RGB', (40, 30), (200, 120, 40))\n"
                        "im.save(sys.argv[1], 'JPEG', quality=70)\nim.save(sys.argv[2], 'JPEG', quality=90)\n"
                        "print('made')\n",
                        {jpeg, again}),
              std::vector<std::string>{"made"});
    ZVImageEndPainting(image);
    std::string bytes = ReadFile(jpeg);
    ASSERT_TRUE(ZVImageSetStoredData(image, bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(Script("copy image \"P\"\nput the clipboard into msg"), "objects");
    EXPECT_EQ(Serving("sh -c 'xclip -selection clipboard -o -t image/jpeg | cmp -s - " + jpeg + " && echo same'"),
              "same\n");
    // The negative control: the same picture encoded again is not what the clipboard serves.
    EXPECT_EQ(Serving("sh -c 'xclip -selection clipboard -o -t image/jpeg | cmp -s - " + again +
                      " && echo same || echo differs'"),
              "differs\n");
}
} // namespace
