// The clipboard with a window display under a virtual X server, judged by another X client:
// text a script puts on the clipboard is what xclip reads from it, text xclip offers is what the
// script reads, and once xclip has taken the clipboard the engine no longer answers with its
// own; line ends and Latin-1 text, images as their own bytes and as BMP (judged by PIL), offers
// of several targets at once (from the tests' own GTK program) read as one kind, and paste of
// images and of malformed data; and the font lists of the Text module from the window system.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "controls/controls_install.h"
#include "display/display_gtk.h"
#include "display/font_list.h"
#include "display/transfer_data.h"
#include "display/xvfb.h"
#include "engine/engine.h"
#include "system/system.h"
#include "modules/pasteboard.h"
#include "stacks/stack_fixture.h"
#include "controls/button/button.h"
#include "stacks/control_factory.h"
#include "stacks/control_properties.h"
#include "objects/property_sets.h"
#include "script/chunk_eval.h"
#include "stacks/stack_services.h"
#include "text/field.h"
#include "text/field_settings.h"
#include "text/font.h"
#include "images/image_control.h"
#include "images/image_layer.h"
#include "system/settings.h"

namespace
{
using namespace stacktest;

class ClipboardWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        ASSERT_TRUE(ZVTransferDataInitialize());
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack("Main", 1);
        ZVDefaultStack = stack;
    }
    void TearDown() override
    {
        ZVTransferDataFinalize();
        ZVDisplayRelease();
        StackFixture::TearDown();
    }
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }

    // Another client takes the clipboard with the file's bytes under the target; answers once
    // the selection serves those bytes (ten seconds at most), not after a guess at how long the
    // client takes to start.
    void OfferFile(const std::string &target, const std::string &path)
    {
        Serving("sh -c 'xclip -selection clipboard -t " + target + " -i " + path +
                " -loops 20 >/dev/null 2>&1 & for i in $(seq 100); do xclip -selection clipboard -o -t " + target +
                " 2>/dev/null | cmp -s - " + path + " && break; sleep 0.1; done'");
    }
    void Offer(const std::string &target, const std::string &bytes)
    {
        // One file per process: the window tests run in parallel.
        std::string path = testing::TempDir() + "clipboard-offer-" + std::to_string(getpid());
        std::ofstream(path, std::ios::binary) << bytes;
        OfferFile(target, path);
    }

    // The test's own GTK program takes the clipboard with several targets at once (pairs of a
    // target and a file), answering once it serves the first.
    void OfferMany(const std::vector<std::pair<std::string, std::string>> &pairs)
    {
        std::string command = std::string(ZV_TRANSFER_PEER) + " offer";
        for (size_t i = 0; i < pairs.size(); i++)
        {
            std::string path = testing::TempDir() + "clipboard-offer-" + std::to_string(getpid()) + "-" +
                               std::to_string(i);
            std::ofstream(path, std::ios::binary) << pairs[i].second;
            command += " " + pairs[i].first + " " + path;
        }
        std::string ready = testing::TempDir() + "clipboard-offer-" + std::to_string(getpid()) + "-ready";
        // The last offer's mark goes first, or the wait could end on it before this one owns the
        // clipboard.
        unlink(ready.c_str());
        Serving("sh -c '" + command + " >" + ready + " 2>/dev/null & for i in $(seq 100); do grep -q ready " + ready +
                " && break; sleep 0.1; done'");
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

TEST_F(ClipboardWindowTest, AnotherClientReadsWhatAScriptPuts)
{
    ASSERT_EQ(Run("set the clipboardData[\"text\"] to \"caf\" & numToChar(233) & \" au lait\"\n"
                  "put the clipboard into msg"),
              "text");
    EXPECT_EQ(Serving("xclip -selection clipboard -o"), "caf\xC3\xA9 au lait");
}

TEST_F(ClipboardWindowTest, AScriptReadsWhatAnotherClientOffers)
{
    ASSERT_EQ(Run("set the clipboardData[\"private\"] to \"mine\"\nput the clipboard into msg"), "private");
    // xclip takes the clipboard and serves it until it loses it.
    Serving("sh -c 'printf \"line 1\\nzwei\" | xclip -selection clipboard -i -loops 20 >/dev/null 2>&1 & sleep 1'");
    EXPECT_EQ(Run("put the clipboard & \";\" & keys(the clipboardData) & \";\" & line 2 of the clipboardData "
                  "into msg"),
              "text;unicode\ntext;zwei");
    // Taking the clipboard back ends xclip.
    EXPECT_EQ(Run("set the clipboardData to \"back\"\nput the clipboardData into msg"), "back");
}

// Rich text crosses as text/html and text/rtf both ways; the engine holds it as styles.
TEST_F(ClipboardWindowTest, RichTextTradesWithAnotherClient)
{
    Offer("text/html", "<p>one <b>two</b></p>");
    EXPECT_EQ(Run("put the clipboard & \";\" & keys(the clipboardData) & \";\" & the clipboardData[\"text\"] & "
                  "\";\" & (the clipboardData[\"html\"] contains \"<b>two</b>\") into msg"),
              "text;styles\nrtf\nunicode\ntext;one two;true");
    Offer("text/rtf", "{\\rtf1\\ansi caf\\'e9 {\\i au} lait}");
    EXPECT_EQ(Run("put the clipboardData[\"text\"] && (the clipboardData[\"html\"] contains \"<i>au</i>\") into msg"),
              "caf\xC3\xA9 au lait true");

    // Styled field text the engine copies: text/html, text/rtf and plain text for the others.
    ZVField *field = new ZVField();
    field->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(field, "F");
    ZVStackAppendControl(stack, field);
    ASSERT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, 1), field->id));
    ASSERT_EQ(Run("set the htmlText of field \"F\" to \"<p>caf&#233; <b>bold</b> end</p>\"\n"
                  "copy char 1 to 9 of field \"F\"\nput keys(the clipboardData) into msg"),
              "styles\nrtf\nunicode\ntext");
    std::string targets = Serving("xclip -selection clipboard -o -t TARGETS");
    for (const char *target : {"text/html", "text/rtf", "UTF8_STRING"})
        EXPECT_NE(targets.find(target), std::string::npos) << targets;
    std::string html = Serving("xclip -selection clipboard -o -t text/html");
    EXPECT_NE(html.find("caf&eacute; <b>bold</b>"), std::string::npos) << html;
    std::string rtf = Serving("xclip -selection clipboard -o -t text/rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("\\b"), std::string::npos) << rtf;
    EXPECT_EQ(Serving("xclip -selection clipboard -o"), "caf\xC3\xA9 bold");
}

// An image goes through the engine unchanged, as PIL sees its pixels; files cross as a URI list.
TEST_F(ClipboardWindowTest, ImagesAndFilesTradeWithAnotherClient)
{
    std::string folder = xvfb::Tool("mktemp -d");
    folder.erase(folder.find_last_not_of("\n") + 1);
    std::string in = folder + "/in.png", out = folder + "/out.png";
    ASSERT_EQ(xvfb::Tool("/usr/bin/python3 -c \"from PIL import Image\n"
                         "i = Image.new('RGBA', (3, 2), (255, 0, 0, 255))\ni.putpixel((1, 1), (0, 0, 255, 128))\n"
                         "i.save('" + in + "')\""),
              "");
    OfferFile("image/png", in);
    EXPECT_EQ(Run("put the clipboard & \";\" & keys(the clipboardData) & \";\" & "
                  "(byte 2 to 4 of the clipboardData[\"image\"]) into msg"),
              "image;image;PNG");
    // The script takes the image as its own and offers it again.
    ASSERT_EQ(Run("set the clipboardData[\"image\"] to the clipboardData[\"image\"]\nput the clipboard into msg"),
              "image");
    Serving("sh -c 'xclip -selection clipboard -o -t image/png > " + out + "'");
    EXPECT_EQ(xvfb::Tool("/usr/bin/python3 -c \"from PIL import Image\n"
                         "a = Image.open('" + in + "'); b = Image.open('" + out + "')\n"
                         "print(a.size == b.size and list(a.getdata()) == list(b.getdata()))\""),
              "True\n");

    // A format of its own (BMP here) arrives decoded, as a PNG file with the same pixels.
    std::string bmp = folder + "/in.bmp";
    ASSERT_EQ(xvfb::Tool("/usr/bin/python3 -c \"from PIL import Image\n"
                         "Image.open('" + in + "').convert('RGB').save('" + bmp + "')\""),
              "");
    OfferFile("image/bmp", bmp);
    EXPECT_EQ(Run("put the clipboard & \";\" & (byte 2 to 4 of the clipboardData[\"image\"]) into msg\n"
                  "set the clipboardData[\"image\"] to the clipboardData[\"image\"]"),
              "image;PNG");
    Serving("sh -c 'xclip -selection clipboard -o -t image/png > " + out + "'");
    EXPECT_EQ(xvfb::Tool("/usr/bin/python3 -c \"from PIL import Image\n"
                         "a = Image.open('" + bmp + "').convert('RGB'); b = Image.open('" + out + "').convert('RGB')\n"
                         "print(a.size == b.size and list(a.getdata()) == list(b.getdata()))\""),
              "True\n");

    Offer("text/uri-list", "file:///tmp/a%20b\r\n# note\r\nfile:///tmp/c\r\n");
    EXPECT_EQ(Run("put the clipboard & \";\" & the clipboardData[\"files\"] into msg"), "files;/tmp/a b\n/tmp/c");
    ASSERT_EQ(Run("set the clipboardData[\"files\"] to \"/tmp/x y\" & return & \"/tmp/z\"\nput the clipboard into msg"),
              "files");
    EXPECT_EQ(Serving("xclip -selection clipboard -o -t text/uri-list"), "file:///tmp/x%20y\r\nfile:///tmp/z\r\n");
    xvfb::Tool("rm -rf " + folder);
}

// An enhanced metafile of the bounds given (inclusive, device units) over a window of 100 x 100:
// a red brush, a null pen and the rectangle 20,30 - 60,70.
std::string EnhancedMetafile(uint32_t right, uint32_t bottom)
{
    std::string emf;
    auto add = [&](uint32_t type, std::vector<uint32_t> words) {
        words.insert(words.begin(), {type, 8 + 4 * uint32_t(words.size())});
        for (uint32_t w : words)
            for (int i = 0; i < 4; i++)
                emf += char(w >> (8 * i));
    };
    std::vector<uint32_t> header(21, 0);
    header[2] = right, header[3] = bottom;
    header[8] = 0x464D4520; // " EMF" at byte 40
    header[9] = 0x10000;
    add(1, header);
    add(9, {100, 100});
    add(39, {1, 0, 0x0000FF, 0});
    add(37, {1});
    add(37, {0x80000008});
    add(43, {20, 30, 60, 70});
    add(14, {0, 0, 0});
    return emf;
}

// An enhanced metafile another client offers arrives played by the engine, as a PNG file of the
// size of its bounds: the rectangle red and opaque, the rest clear. Bounds too large for a
// picture give no image.
TEST_F(ClipboardWindowTest, MetafilesArrivePlayedAsPNGFiles)
{
    std::string folder = xvfb::Tool("mktemp -d");
    folder.erase(folder.find_last_not_of("\n") + 1);
    std::string out = folder + "/out.png";
    for (const char *target : {"image/emf", "image/x-emf"})
    {
        SCOPED_TRACE(target);
        Offer(target, EnhancedMetafile(99, 99));
        EXPECT_EQ(Run("put the clipboard & \";\" & keys(the clipboardData) & \";\" & "
                      "(byte 2 to 4 of the clipboardData[\"image\"]) into msg\n"
                      "put the clipboardData[\"image\"] into url (\"binfile:" + out + "\")"),
                  "image;image;PNG");
        EXPECT_EQ(xvfb::Tool("/usr/bin/python3 -c \"from PIL import Image\n"
                             "i = Image.open('" + out + "').convert('RGBA')\n"
                             "print(i.size, i.getpixel((40, 50)), i.getpixel((10, 50))[3], i.getpixel((80, 50))[3])\""),
                      "(100, 100) (255, 0, 0, 255) 0 0\n");
        xvfb::Tool("rm -f " + out);
    }
    Offer("image/emf", EnhancedMetafile(99999, 99));
    EXPECT_EQ(Run("put the clipboard & \";\" & keys(the clipboardData) into msg"), "empty;");
    xvfb::Tool("rm -rf " + folder);
}

// Engine objects cross under the engine's own target, so that another engine pastes them.
TEST_F(ClipboardWindowTest, ObjectsCrossUnderTheEnginesTarget)
{
    ZVObject *button = ZVButtonNew();
    button->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(button, "B");
    ZVStackAppendControl(stack, button);
    ASSERT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, 1), button->id));
    ASSERT_EQ(Run("copy button \"B\"\nput the clipboard into msg"), "objects");
    std::string pickle = testing::TempDir() + "clipboard-objects";
    Serving("sh -c 'xclip -selection clipboard -o -t application/x-zovalin-objects > " + pickle + "'");
    EXPECT_EQ(xvfb::Tool("head -c 8 " + pickle), "TMBR7000");
    OfferFile("application/x-zovalin-objects", pickle);
    EXPECT_EQ(Run("put the clipboard & \";\" & keys(the clipboardData) into msg"), "objects;objects");
    stack->opened = 1;
    stack->mode = 1;
    EXPECT_EQ(Run("paste\nput the short name of button 2 && the number of buttons into msg"), "B 2");
    stack->opened = 0;
}

// Text leaves with LF as UTF-8 and as Latin-1 "STRING"; the CR LF and CR of another program
// arrive as LF, from either target.
TEST_F(ClipboardWindowTest, TextLineEndsAndLatin1)
{
    ASSERT_EQ(Run("set the clipboardData[\"text\"] to \"one\" & return & \"caf\" & numToChar(233)\n"
                  "put the clipboard into msg"),
              "text");
    EXPECT_EQ(Serving("xclip -selection clipboard -o -t UTF8_STRING"), "one\ncaf\xC3\xA9");
    EXPECT_EQ(Serving("xclip -selection clipboard -o -t STRING"), "one\ncaf\xE9");
    struct Case
    {
        const char *target, *bytes, *expected;
    };
    static const Case kCases[] = {
        {"UTF8_STRING", "one\r\ntwo\rthree\n", "one|two|three|"},
        {"UTF8_STRING", "\r\r\n\n", "|||"},
        {"STRING", "caf\xE9\r\nend", "caf\xC3\xA9|end"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.bytes);
        Offer(c.target, c.bytes);
        EXPECT_EQ(Run("put replaceText(the clipboardData[\"text\"], return, \"|\") into msg"), c.expected);
    }
}

// An image leaves as its own bytes under its own type and, made when asked for, as a BMP file
// of the same pixels, as PIL reads both.
TEST_F(ClipboardWindowTest, ImagesLeaveAsTheirOwnBytesAndAsBMP)
{
    std::string folder = xvfb::Tool("mktemp -d");
    folder.erase(folder.find_last_not_of("\n") + 1);
    struct Case
    {
        const char *file, *target;
    };
    static const Case kCases[] = {{"in.png", "image/png"}, {"in.gif", "image/gif"}, {"in.jpg", "image/jpeg"}};
    ASSERT_EQ(xvfb::Tool("/usr/bin/python3 -c \"from PIL import Image\n"
                         "i = Image.new('RGB', (5, 3), (255, 0, 0))\ni.putpixel((1, 2), (0, 0, 255))\n"
                         "i.putpixel((4, 0), (0, 255, 0))\n"
                         "[i.save('" + folder + "/in.' + e) for e in ('png', 'gif', 'jpg')]\""),
              "");
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.target);
        std::string in = folder + "/" + c.file, out = folder + "/out", bmp = folder + "/out.bmp";
        ASSERT_EQ(Run("set the clipboardData[\"image\"] to url (\"binfile:" + in + "\")\nput the clipboard into msg"),
                  "image");
        std::string targets = Serving("xclip -selection clipboard -o -t TARGETS");
        EXPECT_NE(targets.find(c.target), std::string::npos) << targets;
        EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;
        Serving("sh -c 'xclip -selection clipboard -o -t " + std::string(c.target) + " > " + out +
                "; xclip -selection clipboard -o -t image/bmp > " + bmp + "'");
        EXPECT_EQ(xvfb::Tool("cmp " + in + " " + out + " && echo same"), "same\n");
        EXPECT_EQ(xvfb::Tool("/usr/bin/python3 -c \"from PIL import Image\n"
                             "a = Image.open('" + in + "').convert('RGB'); b = Image.open('" + bmp + "')\n"
                             "print(b.format, b.mode, a.size == b.size, list(a.getdata()) == list(b.getdata()))\""),
                  "BMP RGB True True\n");
    }
    xvfb::Tool("rm -rf " + folder);
}

// What another program offers at once reads as one kind, in the order of precedence.
TEST_F(ClipboardWindowTest, OffersOfSeveralTargetsReadAsOneKind)
{
    std::string png = xvfb::Tool("/usr/bin/python3 -c \"import sys, io\nfrom PIL import Image\nb = io.BytesIO()\n"
                                 "Image.new('RGB', (2, 2)).save(b, 'PNG')\nsys.stdout.write(b.getvalue().hex())\"");
    std::string png_bytes;
    for (size_t i = 0; i + 1 < png.size(); i += 2)
        png_bytes += char(std::stoi(png.substr(i, 2), nullptr, 16));
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> offer;
        const char *expected; // the clipboard;keys
    };
    const Case cases[] = {
        {{{"text/rtf", "{\\rtf1\\ansi x {\\b y}}"}, {"image/png", png_bytes}}, "text;styles,rtf,unicode,text"},
        {{{"image/png", png_bytes}, {"text/uri-list", "file:///tmp/a\r\n"}}, "image;image"},
        {{{"text/uri-list", "file:///tmp/a\r\n"}}, "files;files,text"},
        {{{"UTF8_STRING", "plain"}, {"text/uri-list", "file:///tmp/a\r\n"}}, "text;unicode,text"},
        {{{"image/png", png_bytes}, {"application/x-zovalin-objects", "TMBR7000"}}, "objects;objects,image"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.expected);
        OfferMany(c.offer);
        EXPECT_EQ(Run("put the clipboard & \";\" & replaceText(keys(the clipboardData), return, \",\") into msg"),
                  c.expected);
    }
}

// Paste takes the clipboard's image as a new image on the current card; an image or objects that
// do not read fail the paste with its result and make nothing.
TEST_F(ClipboardWindowTest, PasteMakesANewImageAndRefusesMalformedData)
{
    ZVImagesInitialize();
    ZVObject *saved_template = ZVTemplateImage;
    ZVTemplateImage = ZVImageConstruct();
    stack->opened = 1;
    stack->mode = 1;
    std::string png = xvfb::Tool("/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
                                 "Image.new('RGB', (7, 4), (0, 128, 0)).save('" + testing::TempDir() + "paste.png')\"");
    OfferFile("image/png", testing::TempDir() + "paste.png");
    EXPECT_EQ(Run("paste\nput the result & \";\" & the number of images into msg\n"
                  "put \" \" & the width of image 1 && the height of image 1 after msg"),
              ";1 7 4");
    using namespace std::string_literals;
    struct Case
    {
        const char *target;
        std::string bytes;
    };
    const Case kCases[] = {
        {"image/png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xff\xff\xff"s},
        {"image/gif", "GIF89a\x10"},
        {"application/x-zovalin-objects", "TMBR7000\xff\xff\xff\xff\x05"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.target);
        Offer(c.target, c.bytes);
        EXPECT_EQ(Run("paste\nput the result && the number of images && the number of buttons into msg"),
                  "can't paste (empty clipboard or locked destination) 1 0");
    }
    stack->opened = 0;
    ZVControlDelete(ZVTemplateImage);
    ZVTemplateImage = saved_template;
}

// A picture in a format the engine does not read itself is decoded by the system's loaders: one
// that claims more pixels than a bitmap may hold (a 1 KB RLE bitmap of 20000 x 20000) is refused
// before its pixels are allocated; one of a sane size pastes.
TEST_F(ClipboardWindowTest, AnotherProgramsHugePictureIsRefusedUnread)
{
    ZVImagesInitialize();
    ZVObject *saved_template = ZVTemplateImage;
    ZVTemplateImage = ZVImageConstruct();
    stack->opened = 1;
    stack->mode = 1;
    auto rle_bitmap = [](int32_t width, int32_t height) {
        std::string bytes = "BM";
        auto put = [&bytes](uint32_t value, int size) {
            for (int i = 0; i < size; i++)
                bytes += char((value >> (8 * i)) & 0xFF);
        };
        const uint32_t offset = 14 + 40 + 1024;
        put(offset + 2, 4), put(0, 4), put(offset, 4);
        put(40, 4), put(uint32_t(width), 4), put(uint32_t(height), 4), put(1, 2), put(8, 2), put(1, 4), put(2, 4);
        put(2835, 4), put(2835, 4), put(256, 4), put(0, 4);
        bytes.append(1024, '\0');
        bytes += std::string("\0\1", 2); // the end of the bitmap
        return bytes;
    };
    struct rusage before;
    getrusage(RUSAGE_SELF, &before);
    Offer("image/bmp", rle_bitmap(20000, 20000));
    EXPECT_EQ(Run("paste\nput the result && the number of images into msg"),
              "can't paste (empty clipboard or locked destination) 0");
    struct rusage after;
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
    Offer("image/bmp", rle_bitmap(6, 5));
    EXPECT_EQ(Run("paste\nput the result & \";\" & the number of images into msg\n"
                  "put \" \" & the width of image 1 && the height of image 1 after msg"),
              ";1 6 5");
    stack->opened = 0;
    ZVControlDelete(ZVTemplateImage);
    ZVTemplateImage = saved_template;
}

} // namespace

// The Text module's lists come from the window system's fonts (the test server has DejaVu).
TEST_F(ClipboardWindowTest, FontListsOfTheWindowSystem)
{
    ZVFontList *fonts = nullptr;
    ASSERT_TRUE(ZVFontListCreate(fonts));
    ZVFontCacheSetFontList(fonts);
    std::string names = Run("put the fontNames into msg");
    EXPECT_NE(("\n" + names + "\n").find("\nDejaVu Sans\n"), std::string::npos) << names;
    EXPECT_EQ(Run("put fontNames(\"PRINTER\") = the fontNames into msg"), "true");
    // The family before a comma; an outline family serves every size.
    EXPECT_EQ(Run("put fontSizes(\"DejaVu Sans,unicode\") into msg"), "0");
    EXPECT_EQ(Run("put fontSizes(\"No Such Family\") into msg"), "");
    EXPECT_NE(Run("put fontStyles(\"DejaVu Sans\", 0) into msg"), "");
    ZVFontCacheSetFontList(nullptr);
    ZVFontListDestroy(fonts);
}
