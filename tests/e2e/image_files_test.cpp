// Pictures of a few megabytes taken into an image from a script run by the engine: a file's bytes
// put into the image, its file name set, or the file imported as paint. PIL makes each file and
// judges the image's pixels (its imageData) against the file as PIL reads it; the image's text
// must be the file's bytes where the image keeps them, and a picture PIL reads where the paint
// compression stored it as one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// case.txt holds how the picture comes in, the file and the paint compression (none: the
// default); the script writes the image's pixels and its text, and answers its width, height and
// paint compression.
const char kScript[] = R"ZV(
on startUp
  set the defaultFolder to $ZV_IMAGE_FOLDER
  set the itemdelimiter to "|"
  put url "file:case.txt" into tCase
  put item 1 of tCase into tHow
  put item 2 of tCase into tFile
  if item 3 of tCase is not empty then set the paintCompression to item 3 of tCase
  if tHow is "import" then
    import paint from file tFile
    set the name of image (the number of images) to "I"
  else
    create image "I"
    if tHow is "filename" then
      set the filename of image "I" to the defaultFolder & "/" & tFile
    else
      put url ("binfile:" & tFile) into image "I"
    end if
  end if
  put the imageData of image "I" into url "binfile:pixels.out"
  put the text of image "I" into url "binfile:text.out"
  set the itemdelimiter to comma
  put the width of image "I" & comma & the height of image "I" & comma & the paintCompression of image "I"
  quit 0
end startUp
)ZV";

// Makes the picture of the pattern, 1200 by 900, in the file named: "noise" (no two neighbours
// alike, so the run-length form is all literals), "bands" (runs of every length between noise,
// crossing the longest packet) or "few" (six colours, kept as a palette).
const char kMaker[] = R"PY(
import random, sys
from PIL import Image
pattern, path = sys.argv[1], sys.argv[2]
random.seed(7)
w, h = 1200, 900
if pattern == "noise":
    im = Image.frombytes("RGB", (w, h), random.randbytes(w * h * 3))
elif pattern == "few":
    colours = [(255, 0, 0), (0, 128, 0), (0, 0, 255), (250, 250, 250), (10, 10, 10), (200, 160, 0)]
    im = Image.new("RGB", (w, h))
    im.putdata([colours[(x // 37 + y // 23) % 6] for y in range(h) for x in range(w)])
else:
    data = bytearray()
    while len(data) < w * h * 3:
        run = random.choice([1, 2, 3, 126, 127, 128, 129, 300])
        if random.random() < 0.5:
            data += bytes(random.randbytes(3)) * run
        else:
            data += random.randbytes(3 * run)
    im = Image.frombytes("RGB", (w, h), bytes(data[:w * h * 3]))
if path.endswith(".gif"):
    im = im.quantize(200)
im.save(path, quality=90) if path.endswith(".jpg") else im.save(path)
)PY";

// Compares the pixels (alpha, red, green, blue, rows of the file's size) with the file's, and
// says what the text is: the file's own bytes, a picture (its largest difference from the file),
// or something else.
const char kJudge[] = R"PY(
import sys
from PIL import Image, ImageChops
source, pixels, text = sys.argv[1:4]
want = Image.open(source).convert("RGB")
def largest(got):
    if got.size != want.size:
        return "size %dx%d" % got.size
    return str(max(high for low, high in ImageChops.difference(got.convert("RGB"), want).getextrema()))
data = open(pixels, "rb").read()
if len(data) != want.size[0] * want.size[1] * 4:
    shown = "%d bytes" % len(data)
else:
    shown = largest(Image.frombytes("RGBA", want.size, data, "raw", "ARGB"))
kind = "bytes" if open(text, "rb").read() == open(source, "rb").read() else None
if kind is None:
    try:
        kind = "picture " + largest(Image.open(text))
    except Exception:
        kind = "other"
print(shown, kind)
)PY";

struct Case
{
    const char *how, *pattern, *file, *compression;
    const char *answer; // width, height and the image's paint compression
    const char *judged; // the export's largest difference and what the text is
};

const Case kCases[] = {
    {"put", "noise", "p.bmp", "", "1200,900,rle", "0 other"},
    {"put", "bands", "p.bmp", "", "1200,900,rle", "0 other"},
    {"put", "few", "p.bmp", "", "1200,900,rle", "0 other"},
    {"put", "bands", "p.ppm", "", "1200,900,rle", "0 other"},
    {"put", "bands", "p.png", "", "1200,900,png", "0 bytes"},
    {"put", "bands", "p.gif", "", "1200,900,gif", "0 bytes"},
    {"put", "bands", "p.bmp", "png", "1200,900,png", "0 picture 0"},
    {"filename", "bands", "p.bmp", "", "1200,900,rle", "0 other"},
    {"import", "bands", "p.bmp", "", "1200,900,rle", "0 other"},
};

class ImageFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-image-files-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        program_ = PackScriptProject(folder_, kScript, "");
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Take(const Case &c)
    {
        EXPECT_TRUE(WriteFile(folder_ + "/case.txt", std::string(c.how) + "|" + c.file + "|" + c.compression));
        RunOptions options;
        options.seconds = 120;
        options.extra_env = {"ZV_IMAGE_FOLDER=" + folder_};
        Outcome outcome = RunProgram(program_, {"-ui"}, folder_, options);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return WithoutTrailingLineEnds(outcome.out);
    }

    std::string Judge(const std::string &source)
    {
        std::vector<std::string> lines =
            RunPython(kJudge, {folder_ + "/" + source, folder_ + "/pixels.out", folder_ + "/text.out"});
        return lines.size() == 1 ? lines[0] : "no judgement";
    }

    std::string folder_, program_;
};

TEST_F(ImageFilesTest, ALargePictureKeepsItsPixelsHoweverItComesIn)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(std::string(c.how) + " " + c.pattern + " " + c.file + " " + c.compression);
        RunPython(kMaker, {c.pattern, folder_ + "/" + c.file});
        EXPECT_EQ(Take(c), c.answer);
        EXPECT_EQ(Judge(c.file), c.judged);
    }
    // Negative control: the judge sees pixels that are not the file's.
    RunPython(kMaker, {"noise", folder_ + "/other.png"});
    EXPECT_NE(Judge("other.png").substr(0, 2), "0 ");
}

} // namespace
