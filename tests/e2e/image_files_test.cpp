// Pictures of a few megabytes taken into an image from a script run by the engine: a file's bytes
// put into the image, its file name set, or the file imported as paint. PIL makes each file and
// judges the image's pixels (its imageData) against the file as PIL reads it; the image's text
// must be the file's bytes where the image keeps them, and a picture PIL reads where the paint
// compression stored it as one. A picture coded anew is held at most once beside its file and
// its bitmap, as the largest resident size of the run shows.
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

// case.txt holds what to do with the file (hold: only read it) and the paint compression; the
// file's bytes stay in a variable to the end, so that every run holds them once.
const char kPeakScript[] = R"ZV(
on startUp
  set the defaultFolder to $ZV_IMAGE_FOLDER
  set the itemdelimiter to "|"
  put url "file:case.txt" into tCase
  set the paintCompression to item 3 of tCase
  put url ("binfile:" & item 2 of tCase) into tData
  create image "I"
  if item 1 of tCase is "put" then put tData into image "I"
  put the width of image "I" & comma & the paintCompression of image "I"
  quit 0
end startUp
)ZV";

// Makes the picture of the pattern, 1200 by 900 unless a size follows, in the file named: "noise"
// (no two neighbours alike, so the run-length form is all literals), "bands" (runs of every
// length between noise, crossing the longest packet), "few" (six colours, kept as a palette),
// "smooth" (gradients, which a lossy code keeps near) or "alpha" (noise in every channel, so
// alpha of every level; a BMP of it carries an alpha mask). A GIF has 200 colours and is
// interlaced unless its name ends in "straight.gif".
const char kMaker[] = R"PY(
import random, struct, sys
from PIL import Image
pattern, path = sys.argv[1], sys.argv[2]
random.seed(7)
w, h = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (1200, 900)
if pattern == "alpha":
    im = Image.frombytes("RGBA", (w, h), random.randbytes(w * h * 4))
elif pattern == "smooth":
    im = Image.new("RGB", (w, h))
    im.putdata([(x * 255 // w, y * 255 // h, (x + y) // 8 % 256) for y in range(h) for x in range(w)])
elif pattern == "noise":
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
if im.mode == "RGBA" and path.endswith(".bmp"):
    # A version 4 header, whose masks name the alpha byte.
    raw = im.tobytes("raw", "BGRA", 0, -1)
    info = struct.pack("<IiiHHIIiiII", 108, w, h, 1, 32, 3, len(raw), 2835, 2835, 0, 0)
    info += struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + b"sRGB" + bytes(48)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(raw), 0, 0, 14 + len(info))
    open(path, "wb").write(head + info + raw)
elif path.endswith(".jpg"):
    im.save(path, quality=90)
elif path.endswith(".gif"):
    # Interlaced but for a file named straight.
    im.save(path, interlace=not path.endswith("straight.gif"))
else:
    im.save(path)
)PY";

// Compares the pixels (alpha, red, green, blue, rows of the file's size) with the file's, or with
// the image's text where the paint compression loses detail, and says what the text is: the
// file's own bytes, a picture (its largest difference from the file, or for a lossy one whether
// it is near the file on average), or something else. Colours are compared premultiplied, as a
// transparent pixel has no colour to keep.
const char kJudge[] = R"PY(
import sys
from PIL import Image, ImageChops, ImageStat
source, pixels, text, lossy = sys.argv[1:5]
want = Image.open(source).convert("RGBA")
def difference(got, reference):
    return ImageChops.difference(got.convert("RGBA").convert("RGBa"), reference.convert("RGBA").convert("RGBa"))
def largest(got, reference):
    if got.size != reference.size:
        return "size %dx%d" % got.size
    return str(max(high for low, high in difference(got, reference).getextrema()))
def near(got):
    if got.size != want.size:
        return "size %dx%d" % got.size
    return "near" if max(ImageStat.Stat(difference(got, want)).mean) < 32 else "far"
kind = "bytes" if open(text, "rb").read() == open(source, "rb").read() else None
stored = None
if kind is None:
    try:
        stored = Image.open(text)
        stored.load()
        kind = "picture " + (near(stored) if lossy == "lossy" else largest(stored, want))
    except Exception:
        kind = "other"
data = open(pixels, "rb").read()
if len(data) != want.size[0] * want.size[1] * 4:
    shown = "%d bytes" % len(data)
else:
    got = Image.frombytes("RGBA", want.size, data, "raw", "ARGB")
    shown = largest(got, stored if lossy == "lossy" and stored is not None else want)
print(shown, kind)
)PY";

struct Case
{
    const char *how, *pattern, *file, *compression;
    const char *answer; // width, height and the image's paint compression
    const char *judged; // the export's largest difference and what the text is
    bool lossy = false; // the pixels are judged against the stored picture, which is near the file
};

const Case kCases[] = {
    {"put", "noise", "p.bmp", "", "1200,900,rle", "0 other"},
    {"put", "bands", "p.bmp", "", "1200,900,rle", "0 other"},
    {"put", "few", "p.bmp", "", "1200,900,rle", "0 other"},
    {"put", "bands", "p.ppm", "", "1200,900,rle", "0 other"},
    {"put", "bands", "p.png", "", "1200,900,png", "0 bytes"},
    {"put", "bands", "p.gif", "", "1200,900,gif", "0 bytes"},
    {"put", "noise", "straight.gif", "", "1200,900,gif", "0 bytes"},
    {"filename", "bands", "p.gif", "", "1200,900,gif", "0 other"},
    {"import", "noise", "straight.gif", "", "1200,900,gif", "0 bytes"},
    {"put", "bands", "p.bmp", "png", "1200,900,png", "0 picture 0"},
    {"put", "few", "p.bmp", "png", "1200,900,png", "0 picture 0"},
    {"put", "alpha", "p.bmp", "", "1200,900,png", "0 picture 0"},
    {"put", "alpha", "p.bmp", "png", "1200,900,png", "0 picture 0"},
    {"put", "smooth", "p.bmp", "jpeg", "1200,900,jpeg", "0 picture near", true},
    {"put", "bands", "p.bmp", "gif", "1200,900,gif", "0 picture near", true},
    {"put", "few", "p.bmp", "gif", "1200,900,gif", "0 picture 0"},
    {"import", "smooth", "p.ppm", "jpeg", "1200,900,jpeg", "0 picture near", true},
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
        TurnOffSanitizerQuarantine();
    }
    void TearDown() override { RemoveTree(folder_); }

    Outcome RunCase(const std::string &program, const std::string &how, const std::string &file,
                    const std::string &compression)
    {
        EXPECT_TRUE(WriteFile(folder_ + "/case.txt", how + "|" + file + "|" + compression));
        RunOptions options;
        options.seconds = 120;
        options.extra_env = {"ZV_IMAGE_FOLDER=" + folder_};
        Outcome outcome = RunProgram(program, {"-ui"}, folder_, options);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome;
    }

    std::string Take(const Case &c) { return WithoutTrailingLineEnds(RunCase(program_, c.how, c.file, c.compression).out); }

    std::string Judge(const std::string &source, bool lossy = false)
    {
        std::vector<std::string> lines = RunPython(
            kJudge, {folder_ + "/" + source, folder_ + "/pixels.out", folder_ + "/text.out", lossy ? "lossy" : "exact"});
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
        EXPECT_EQ(Judge(c.file, c.lossy), c.judged);
    }
    // Negative controls: the judge sees pixels that are not the file's, and a stored picture
    // that is not near it.
    RunPython(kMaker, {"noise", folder_ + "/other.png"});
    EXPECT_NE(Judge("other.png").substr(0, 2), "0 ");
    EXPECT_NE(Judge("other.png", true), "0 picture near");
}

// A GIF whose pixel data is cut short, or which lacks no more than its trailer, is a picture of
// no size, whether its bytes are put into the image or its file is named: its frames are counted
// by decoding every image, as drawing them would.
TEST_F(ImageFilesTest, ABrokenGIFIsAPictureOfNoSizeHoweverItComesIn)
{
    RunPython(kMaker, {"noise", folder_ + "/whole.gif", "300", "200"});
    RunPython("import sys\n"
              "data = open(sys.argv[1], 'rb').read()\n"
              "open(sys.argv[2], 'wb').write(data[:len(data) // 2])\n"
              "open(sys.argv[3], 'wb').write(data[:-1])\n",
              {folder_ + "/whole.gif", folder_ + "/half.gif", folder_ + "/untrailed.gif"});
    const Case cases[] = {
        {"put", "", "whole.gif", "", "300,200,gif", ""},     {"put", "", "half.gif", "", "0,0,gif", ""},
        {"put", "", "untrailed.gif", "", "0,0,gif", ""},     {"filename", "", "whole.gif", "", "300,200,gif", ""},
        {"filename", "", "half.gif", "", "0,0,gif", ""},     {"filename", "", "untrailed.gif", "", "0,0,gif", ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.how) + " " + c.file);
        EXPECT_EQ(Take(c), c.answer);
    }
}

// A picture that is coded anew as it comes in (a BMP with alpha of every level, which the
// run-length compression keeps as PNG, and a BMP under the PNG, JPEG and GIF compressions) is
// held at most once beside its file and its bitmap: the run peaks above one that holds the same
// file by no more than the bitmap's size and a quarter of it, or an eighth under GIF, whose code
// needs no margin beyond the bitmap. A GIF file is kept as its bytes, which the image shares, and
// counting its frames holds none of them: its run peaks by less than an eighth of its bitmap.
// The code took a block of its own beside both, as large as the bitmap for the alpha and most of
// it for the PNG and JPEG of noise; the GIF's palette indexes were a block beside the bitmap, and
// a GIF's frames were each decoded in full to be counted.
TEST_F(ImageFilesTest, APictureCodedAnewIsHeldOnceBesideItsFileAndBitmap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's reallocation moves every block, so one grown or shrunk in place is held twice";
#endif
    constexpr uint32_t kWidth = 2000, kHeight = 1500;
    constexpr long kBitmapKb = long(kWidth) * kHeight * 4 / 1024;
    ASSERT_EQ(mkdir((folder_ + "/peak").c_str(), 0755), 0);
    std::string program = PackScriptProject(folder_ + "/peak", kPeakScript, "");
    struct PeakCase
    {
        const char *pattern, *file, *compression, *stored;
        long eighths; // of the bitmap, the most the put may add
    };
    const PeakCase cases[] = {
        {"alpha", "p.bmp", "rle", "png", 10},  {"noise", "p.bmp", "png", "png", 10},
        {"noise", "p.bmp", "jpeg", "jpeg", 10}, {"noise", "p.bmp", "gif", "gif", 9},
        {"few", "p.bmp", "gif", "gif", 9},      {"noise", "p.gif", "rle", "gif", 1},
    };
    for (const PeakCase &c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.file + " " + c.compression);
        RunPython(kMaker, {c.pattern, folder_ + "/" + c.file, std::to_string(kWidth), std::to_string(kHeight)});
        Outcome held = RunCase(program, "hold", c.file, c.compression);
        Outcome put = RunCase(program, "put", c.file, c.compression);
        EXPECT_EQ(WithoutTrailingLineEnds(put.out),
                  std::to_string(kWidth) + "," + c.stored);
        long bound = kBitmapKb * c.eighths / 8;
        EXPECT_LT(put.max_resident_kb, held.max_resident_kb + bound)
            << put.max_resident_kb - held.max_resident_kb << " KB more than the file held alone";
    }
}

} // namespace
