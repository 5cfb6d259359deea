// Jobs of the system printer against a private print server: cards drawn on pages go to a queue
// (whose device is a file) or to an output file, and a cancelled job leaves no document. The
// documents are judged by the PDF tools (pdfinfo, pdftotext, pdfimages, and pdftoppm for the
// colours at places computed from the page mapping), the jobs by lpstat.
#include "display/system_printer.h"

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "graphics/gfx/gfx.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/variable.h"
#include "support/cupsd.h"
#include "support/object_fonts.h"
#include "support/printer_cards.h"
#include "support/wired_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Reads the global that the print calls leave their outcome in. A missing variable or a value that
// is not a string reads as empty, the same as a job without a message.
std::string Result()
{
    ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
    if (result == nullptr)
        return "";
    ZVValueRef value = ZVVariableGetValue(result);
    if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return "";
    return ZVStringGetNativeCString(reinterpret_cast<ZVStringRef>(value));
}

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

bool Exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The command's exit status is dropped, so callers judge the output alone.
std::string Tool(const std::string &command)
{
    std::string output;
    cupsd::Run(command, &output);
    return output;
}

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 255 becomes 65535 and
// 220 (0xDC) becomes 0xDCDC.
ZVColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return ZVColor{0, uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257), 7}; }

// One page of the document rendered at one pixel per point.
struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // A place off the page answers all ones. Near compares only the low 24 bits and takes that for
    // white, so the tests check the page's width before they sample it.
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFFu;
        const uint8_t *p = &rgb[(size_t(y) * width + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// At 72 dots per inch a pixel is a point, so places computed from the page mapping can be sampled
// directly. A page that could not be rendered or read comes back with width 0.
Picture Render(const std::string &pdf, int page)
{
    Picture picture;
    std::string base = pdf + ".page";
    std::string p = std::to_string(page);
    cupsd::Run("pdftoppm -r 72 -f " + p + " -l " + p + " -singlefile " + cupsd::Quote(pdf) + " " + cupsd::Quote(base));
    std::ifstream in(base + ".ppm", std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    // One whitespace byte ends the header. Skipping more could swallow a first pixel whose value
    // happens to be a whitespace character.
    in.get();
    if (magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0)
        return Picture{};
    picture.rgb.resize(size_t(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char *>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    return picture;
}

// Within a few levels in each channel.
bool Near(uint32_t a, uint32_t b, int slack = 24)
{
    // Each channel is compared on its own. With the default slack, 0xDC0000 accepts a red of 196
    // to 244 but a green or blue of at most 24, which leaves room for colour conversion and
    // smoothing.
    for (int shift = 0; shift < 24; shift += 8)
    {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > slack || d < -slack)
            return false;
    }
    return true;
}

// What each card draws, set by the test.
std::function<void(ZVDrawingContext *)> s_draw;
// Passes every card drawing on to s_draw, so a test decides what a page shows by setting that
// function before it prints.
class DrawnCards final : public TestPrinterCards
{
public:
    // The document's title when a job is printed; the output file test looks for it in pdfinfo.
    const char *DefaultStackTitle() override { return "Printed Cards"; }
    // A card paints its background first, as every card does.
    void DrawCard(ZVCard *, ZVDrawingContext *context, const ZVRectangle &source) override
    {
        context->SetForeground(context->GetWhite());
        context->FillRect(source, false);
        if (s_draw)
            s_draw(context);
    }
};
// DrawnCards ignores the card it is given, so no real one is built. The pointer is only not null
// and must not be dereferenced.
ZVCard *kCard = reinterpret_cast<ZVCard *>(1);

// The test's theme painter fills the part's destination in green.
class GreenThemePainter final : public ZVThemePainter
{
public:
    bool DrawPart(ZVGfxContext *context, uint32_t, const ZVThemePartInfo &part) override
    {
        // A green of 0.8 is 204 of 255, the 0x00CC00 that the theme test looks for on the page.
        ZVGfxContextSetFillRGBAColor(context, 0, 0.8f, 0, 1);
        ZVGfxContextBeginPath(context);
        ZVGfxContextAddRectangle(context, ZVGfxRectangle{float(part.destination.x), float(part.destination.y),
                                                         float(part.destination.width),
                                                         float(part.destination.height)});
        ZVGfxContextFill(context);
        return true;
    }
    uint32_t PartSize() override { return sizeof(ZVThemePartInfo); }
};

// The print server is shared, so its queue may hold jobs of earlier tests. That is why tests
// compare the job list before and after printing instead of expecting fixed numbers.
class SystemPrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(cupsd::Shared(server, error)) << error;
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ASSERT_TRUE(objectfonts::Install("Arial", 18, fonts, font));
        ZVPrinterInitialize(&printer);
        // Everything below asks about the queue zv-paper, so a test stops here if the printer
        // picked another one.
        ASSERT_STREQ(printer.GetName(), "zv-paper");
        // Removes what an earlier job left, so a document found later was printed by this test.
        // The cancel test depends on this when it expects no file.
        remove(server->Output("zv-paper").c_str());
    }
    void TearDown() override
    {
        // The function captures the test's local variables by reference, and those are gone by
        // now. The rest is taken down in the reverse order of SetUp.
        s_draw = nullptr;
        ZVPrinterFinalize(&printer);
        objectfonts::Remove(fonts, font);
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    // The job ids lpstat lists for the queue, whatever their state.
    std::vector<std::string> Jobs()
    {
        std::vector<std::string> jobs;
        // Finished jobs are asked for too, since a short job may be done before lpstat runs. A
        // line starts with the id, such as "zv-paper-12", which ends at the first blank.
        std::stringstream in(Tool("lpstat -W all -o zv-paper"));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("zv-paper-", 0) == 0)
                jobs.push_back(line.substr(0, line.find(' ')));
        return jobs;
    }
    // Prints one page of a card of 200 × 100 at (100, 100) and a second through a break.
    std::string PrintTwoPages(const std::function<void(ZVDrawingContext *)> &first,
                              const std::function<void(ZVDrawingContext *)> &second)
    {
        // Cleared first, so that the result returned at the end comes from this job and not from
        // an earlier call.
        ZVResultSetCString("");
        ZVPrinterOpen(&printer, false);
        s_draw = first;
        // Source and destination have the same size, so nothing is scaled: a point (x, y) of the
        // card lands at (100 + x, 100 + y) on the paper. The places sampled in the tests follow
        // from this.
        ZVPrinterDoPrintRect(&printer, kCard, ZVRectangle{0, 0, 200, 100}, ZVRectangle{100, 100, 200, 100});
        ZVPrinterDoBreak(&printer);
        // Changed only after the break, so that each page gets its own drawing.
        s_draw = second;
        ZVPrinterDoPrintRect(&printer, kCard, ZVRectangle{0, 0, 200, 100}, ZVRectangle{100, 100, 200, 100});
        ZVPrinterClose(&printer);
        return Result();
    }
    // The newest job's number, 0 without one.
    int Newest()
    {
        // Compared as numbers, because as text "zv-paper-9" would come after "zv-paper-10".
        int newest = 0;
        for (const std::string &job : Jobs())
            newest = std::max(newest, std::stoi(job.substr(strlen("zv-paper-"))));
        return newest;
    }
    // Waits for the newest job and answers what its device received.
    std::string Printed()
    {
        // The device is one file for the whole queue, so the path is the same for every job.
        // Waiting for the job to finish keeps a test from reading a document that is still being
        // written.
        int job = Newest();
        EXPECT_GT(job, 0);
        EXPECT_TRUE(server->WaitForJob("zv-paper", job)) << Tool("lpstat -l -o zv-paper");
        return server->Output("zv-paper");
    }
    cupsd::Server *server = nullptr;
    ZVFontList *fonts = nullptr;
    ZVFont *font = nullptr;
    GreenThemePainter painter;
    // Members are destroyed in reverse order, so a scope declared after the object it points to is
    // gone before that object. Keep the painter and the cards ahead of their scopes.
    ZVWiredScope<ZVThemePainter> wired_painter{ZVTheThemePainter, &painter};
    DrawnCards cards;
    ZVWiredScope<ZVPrinterCards> wired_cards{ZVThePrinterCards, &cards};
    ZVSystemPrinter printer;
};

// An enhanced metafile of 100 × 100 units: a red brush, the null pen, a rectangle (20, 30) to
// (60, 70), little-endian records.
std::vector<uint8_t> Enhanced()
{
    std::vector<uint8_t> emf;
    // Writes the type, the size in bytes and the words, low byte first. The size counts the type
    // and itself: the rectangle's four words make 8 + 16 = 24.
    auto record = [&emf](uint32_t type, const std::vector<uint32_t> &words) {
        for (uint32_t v : std::vector<uint32_t>{type, 8 + 4 * uint32_t(words.size())})
            for (int i = 0; i < 4; i++)
                emf.push_back(uint8_t(v >> (8 * i)));
        for (uint32_t v : words)
            for (int i = 0; i < 4; i++)
                emf.push_back(uint8_t(v >> (8 * i)));
    };
    std::vector<uint32_t> header(21, 0);
    // The bounds include their last unit, so 0 to 99 spans 100 units.
    header[2] = 99, header[3] = 99;
    header[8] = 0x464D4520; // " EMF"
    header[9] = 0x10000;
    record(1, header);
    record(9, {100, 100});
    // Metafile colours keep red in the lowest byte, so 0x0000FF is the red that a rendered page
    // shows as 0xFF0000.
    record(39, {1, 0, 0x0000FF, 0});
    record(37, {1});
    record(37, {0x80000008});
    record(43, {20, 30, 60, 70});
    record(14, {0, 0, 0});
    return emf;
}

void TextAndRectangle(ZVFont *font, ZVDrawingContext *c)
{
    // On the paper this rectangle covers 110 to 190 across and 110 to 150 down, with (150, 130) at
    // its centre.
    c->SetForeground(Rgb(220, 0, 0));
    c->FillRect(ZVRectangle{10, 10, 80, 40}, false);
    ZVStringRef text = nullptr;
    // A failed assertion here leaves only this helper; the page then has the rectangle but no
    // text, and the test goes on.
    ASSERT_TRUE(ZVStringCreateWithCString("Hello printer", text));
    c->SetForeground(Rgb(0, 0, 0));
    c->DrawText(10, 80, text, font, false, true, false);
    ZVValueRelease(text);
}
} // namespace

TEST_F(SystemPrintJobTest, CardsPrintToTheQueue)
{
    // A JPEG made by a real encoder goes in as its own data.
    std::string jpeg_path = server->Folder() + "/tmp/square.jpg";
    ASSERT_EQ(cupsd::Run("convert -size 16x16 xc:'#0000c0' " + cupsd::Quote(jpeg_path)), 0);
    std::ifstream in(jpeg_path, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(jpeg.empty());
    // The raster has the same blue as the JPEG, so the colour on the page cannot tell which of the
    // two was printed. The "jpeg" entry in the pdfimages list does that.
    std::vector<uint32_t> pixels(16 * 16, 0xFF0000C0u);
    ZVGfxImage *image = nullptr;
    ASSERT_TRUE(ZVGfxImageCreateWithRaster(
        ZVGfxRaster{kZVGfxRasterFormatXRGB, 16, 16, 64, pixels.data()}, image));
    ZVImageDescriptor descriptor = {};
    descriptor.image = image;
    descriptor.data_type = kZVImageDataJPEG;
    // The descriptor only points at the encoded bytes and the image, so both must live until the
    // pages are printed.
    descriptor.data_bits = jpeg.data();
    descriptor.data_size = uint32_t(jpeg.size());

    std::vector<std::string> before = Jobs();
    std::string result = PrintTwoPages(
        [&](ZVDrawingContext *c) {
            TextAndRectangle(font, c);
            c->DrawImage(descriptor, 0, 0, 16, 16, 150, 20);
        },
        [&](ZVDrawingContext *c) { c->DrawLine(0, 0, 1, 1); });
    EXPECT_EQ(result, "");
    // Two pages make one job, not one job each.
    ASSERT_EQ(Jobs().size(), before.size() + 1);
    std::string pdf = Printed();
    ZVGfxImageRelease(image);

    std::string info = Tool("pdfinfo " + cupsd::Quote(pdf));
    // The blanks are pdfinfo's column padding and have to match exactly.
    EXPECT_TRUE(Contains(info, "Pages:           2")) << info;
    EXPECT_TRUE(Contains(info, "612 x 792 pts")) << info;
    // Finding the words shows that the text went in as text and not as a picture of it.
    EXPECT_TRUE(Contains(Tool("pdftotext -f 1 -l 1 " + cupsd::Quote(pdf) + " -"), "Hello printer"));
    std::string images = Tool("pdfimages -list " + cupsd::Quote(pdf));
    EXPECT_TRUE(Contains(images, " jpeg ")) << images;
    // The card's (10, 10, 80, 40) lands at (110, 110) on the paper; the JPEG at (250, 120).
    Picture page = Render(pdf, 1);
    ASSERT_EQ(page.width, 612);
    // The first two places are the centres of the rectangle and of the 16 x 16 image. The other
    // two lie outside the card, which covers 100 to 300 across and 100 to 200 down: one below it,
    // one to its left.
    EXPECT_TRUE(Near(page.At(150, 130), 0xDC0000)) << std::hex << page.At(150, 130);
    EXPECT_TRUE(Near(page.At(258, 128), 0x0000C0)) << std::hex << page.At(258, 128);
    EXPECT_TRUE(Near(page.At(150, 300), 0xFFFFFF)) << std::hex << page.At(150, 300);
    EXPECT_TRUE(Near(page.At(50, 130), 0xFFFFFF)) << std::hex << page.At(50, 130);
    std::string completed = Tool("lpstat -W completed -o zv-paper");
    // The blank after the number keeps job 1 from matching a line for job 12.
    EXPECT_TRUE(Contains(completed, "zv-paper-" + std::to_string(Newest()) + " ")) << completed;
}

TEST_F(SystemPrintJobTest, TheJobCarriesTheSettingsAsItsOptions)
{
    // All settings are made before PrintTwoPages opens the job. 595 x 842 points is A4, which the
    // job record names iso_a4_210x297mm.
    ZVPrinterSetPaperSize(&printer, 595, 842);
    ZVPrinterSetCopies(&printer, 2);
    ZVPrinterSetDuplex(&printer, 2);
    ZVPrinterSetColors(&printer, false);
    ZVPrinterSetCollate(&printer, true);
    EXPECT_EQ(PrintTwoPages([&](ZVDrawingContext *c) { TextAndRectangle(font, c); },
                            [&](ZVDrawingContext *c) { TextAndRectangle(font, c); }),
              "");
    int job = Newest();
    ASSERT_GT(job, 0);
    ASSERT_TRUE(server->WaitForJob("zv-paper", job));
    // The scheduler's own record of the job's attributes.
    char name[32];
    // The number is padded to five digits, so job 12 has the record c00012.
    snprintf(name, sizeof name, "/spool/c%05d", job);
    std::ifstream in(server->Folder() + name, std::ios::binary);
    std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(record.empty()) << name;
    // The record is binary but holds attribute names and keywords as plain text, so a search for
    // the text is enough.
    for (const char *text : {"iso_a4_210x297mm", "two-sided-long-edge", "monochrome",
                             "separate-documents-collated-copies", "copies"})
        EXPECT_TRUE(Contains(record, text)) << text;
    // The pages are drawn turned already, so the job asks for no turn of its own.
    EXPECT_FALSE(Contains(record, "orientation-requested"));
    std::string info = Tool("pdfinfo " + cupsd::Quote(Printed()));
    EXPECT_TRUE(Contains(info, "595 x 842 pts")) << info;
}

TEST_F(SystemPrintJobTest, ALandscapeJobKeepsAllOfItsPage)
{
    // Turned, the 612 x 792 page is 792 wide. The mark starts at 680, beyond the 612 of the
    // upright page, so it would be lost if the drawing area were not turned with the page.
    ZVPrinterSetOrientation(&printer, kZVPrinterOrientationLandscape);
    // A mark near the far corner of the turned page: at (680, 500) of 792 × 612.
    ZVResultSetCString("");
    ZVPrinterOpen(&printer, false);
    s_draw = [&](ZVDrawingContext *c) {
        c->SetForeground(Rgb(0, 0, 200));
        c->FillRect(ZVRectangle{0, 0, 40, 40}, false);
    };
    ZVPrinterDoPrintRect(&printer, kCard, ZVRectangle{0, 0, 40, 40}, ZVRectangle{680, 500, 40, 40});
    ZVPrinterClose(&printer);
    EXPECT_EQ(Result(), "");
    std::string pdf = Printed();
    std::string info = Tool("pdfinfo " + cupsd::Quote(pdf));
    Picture page = Render(pdf, 1);
    // Render answers a width of 0 on failure, and the count below would then look like a missing
    // mark.
    ASSERT_GT(page.width, 0) << info;
    // Whichever way the queue turned the page, the mark is still on it.
    int blue = 0;
    for (int y = 0; y < page.height; y++)
        for (int x = 0; x < page.width; x++)
            blue += Near(page.At(x, y), 0x0000C8) ? 1 : 0;
    // The mark has 40 x 40 = 1600 points at full size. Asking for more than 900 still passes if
    // the queue shrinks the page somewhat to fit, down to about three quarters in each direction.
    EXPECT_GT(blue, 30 * 30) << info;
}

TEST_F(SystemPrintJobTest, PathsGradientsAndThemeElementsKeepTheirLook)
{
    std::string pdf = server->Folder() + "/tmp/looks.pdf";
    // With an output file there is no queue job to wait for; the document is read once the printer
    // is closed.
    ASSERT_TRUE(ZVPrinterSetOutput(&printer, kZVPrinterOutputFile, pdf.c_str()));
    ZVGradientStop ramp[2] = {{0, 0xFFFF0000u, 0, 0}, {65535, 0xFF0000FFu, 0, 0}};
    ZVGradientFill gradient = {};
    gradient.flags = kZVGradientFillKindLinear | (1u << kZVGradientFillQualityShift);
    gradient.stop_count = 2;
    gradient.ramp = ramp;
    // The line from (10, 0) to (90, 0) spans exactly the width of the rectangle filled with it, so
    // each end colour falls on an edge: x 110 and 190 on the paper.
    gradient.origin_x = 10, gradient.origin_y = 0;
    gradient.primary_x = 90, gradient.primary_y = 0;
    gradient.secondary_x = 10, gradient.secondary_y = 40;
    gradient.old_origin_x = -32768;
    // A triangle with its point down, in 256ths.
    static const uint8_t kCommands[] = {kZVShapePathMoveTo, kZVShapePathLineTo, kZVShapePathLineTo,
                                        kZVShapePathClose, kZVShapePathEnd};
    // In card units the corners are (110, 10), (190, 10) and (150, 90).
    int32_t points[] = {110 * 256, 10 * 256, 190 * 256, 10 * 256, 150 * 256, 90 * 256};
    ZVShapePath path = {1, const_cast<uint8_t *>(kCommands), points};
    ZVThemePartInfo part = {};
    part.destination = ZVRectangle{10, 60, 60, 30};
    // The clip equals the destination, so it cuts nothing off the part.
    part.theme_clip = part.destination;
    std::string result = PrintTwoPages(
        [&](ZVDrawingContext *c) {
            c->SetGradient(&gradient);
            c->FillRect(ZVRectangle{10, 10, 80, 40}, false);
            // The gradient is taken off again so that the path is filled with the plain foreground
            // colour.
            c->SetGradient(nullptr);
            c->SetForeground(Rgb(0, 0, 200));
            c->FillPath(&path, false);
            c->DrawTheme(1, part);
        },
        [&](ZVDrawingContext *c) { TextAndRectangle(font, c); });
    EXPECT_EQ(result, "");
    ASSERT_TRUE(Exists(pdf));
    Picture page = Render(pdf, 1);
    ASSERT_EQ(page.width, 612);
    // The gradient runs from red at its left to blue at its right, not one plain colour.
    uint32_t left = page.At(113, 130), right = page.At(187, 130);
    EXPECT_TRUE(Near(left, 0xFF0000, 40)) << std::hex << left;
    EXPECT_TRUE(Near(right, 0x0000FF, 40)) << std::hex << right;
    // The path's triangle: inside near its top, outside beside its point.
    EXPECT_TRUE(Near(page.At(250, 130), 0x0000C8)) << std::hex << page.At(250, 130);
    // This is (115, 80) on the card. At that height the triangle spans only 145 to 155, while a
    // filled bounding box would colour the place.
    EXPECT_TRUE(Near(page.At(215, 180), 0xFFFFFF)) << std::hex << page.At(215, 180);
    // The theme element at (110, 160, 60, 30).
    EXPECT_TRUE(Near(page.At(140, 175), 0x00CC00)) << std::hex << page.At(140, 175);
    // The part ends at 190, so this place is five points below it and shows that the fill stays
    // within its destination.
    EXPECT_TRUE(Near(page.At(140, 195), 0xFFFFFF)) << std::hex << page.At(140, 195);
    // The gradient and the theme element come through rasters; the path is no image.
    std::string images = Tool("pdfimages -f 1 -l 1 -list " + cupsd::Quote(pdf));
    int count = 0;
    std::stringstream lines(images);
    std::string line;
    // Only rows whose type column says image are counted, which leaves out the list's heading
    // lines.
    while (std::getline(lines, line))
        if (line.find(" image ") != std::string::npos)
            count++;
    EXPECT_EQ(count, 2) << images;
}

TEST_F(SystemPrintJobTest, MetafilesPlayOntoThePage)
{
    std::string pdf = server->Folder() + "/tmp/metafile.pdf";
    ASSERT_TRUE(ZVPrinterSetOutput(&printer, kZVPrinterOutputFile, pdf.c_str()));
    std::vector<uint8_t> emf = Enhanced();
    // Played into (0, 0, 100, 100) of the card, seen only within its left 50 units.
    EXPECT_EQ(PrintTwoPages(
                  [&](ZVDrawingContext *c) {
                      // The 100 units of the metafile go into 100 points, so its coordinates are
                      // kept. The last rectangle is the visible part and cuts the drawing at x 50.
                      c->DrawMetafile(emf.data(), uint32_t(emf.size()), true, ZVRectangle{0, 0, 100, 100},
                                      ZVRectangle{0, 0, 50, 100});
                  },
                  [&](ZVDrawingContext *c) { TextAndRectangle(font, c); }),
              "");
    Picture page = Render(pdf, 1);
    ASSERT_EQ(page.width, 612);
    // The rectangle lies at (120, 130) to (160, 170) on the paper; the visible part ends at 150.
    EXPECT_TRUE(Near(page.At(140, 150), 0xFF0000)) << std::hex << page.At(140, 150);
    // The rectangle itself reaches to 160, so this place would be red without the cut at 150. The
    // next one lies left of its start at 120 and shows that the metafile's own offset is kept.
    EXPECT_TRUE(Near(page.At(155, 150), 0xFFFFFF)) << std::hex << page.At(155, 150);
    EXPECT_TRUE(Near(page.At(115, 150), 0xFFFFFF)) << std::hex << page.At(115, 150);
    // Its shapes stay vectors: the page has no image.
    std::string images = Tool("pdfimages -f 1 -l 1 -list " + cupsd::Quote(pdf));
    EXPECT_EQ(images.find(" image "), std::string::npos) << images;
}

TEST_F(SystemPrintJobTest, AnOutputFileTakesTheDocumentInsteadOfTheQueue)
{
    struct Case
    {
        int32_t width, height, orientation;
        const char *size;
    };
    // The paper size is given upright in both cases; landscape swaps the sides, so 595 x 842 comes
    // out as 842 x 595.
    const Case cases[] = {
        {612, 792, kZVPrinterOrientationPortrait, "612 x 792 pts"},
        {595, 842, kZVPrinterOrientationLandscape, "842 x 595 pts"},
    };
    for (const Case &c : cases)
    {
        // The size text puts blanks into the file name, so the path also has to survive the
        // printer's output setting and the quoting of the commands.
        std::string pdf = server->Folder() + "/tmp/out " + c.size + ".pdf";
        // One printer serves both cases and keeps its settings, so each case sets the size, the
        // orientation and the output anew.
        ZVPrinterSetPaperSize(&printer, c.width, c.height);
        ZVPrinterSetOrientation(&printer, c.orientation);
        ASSERT_TRUE(ZVPrinterSetOutput(&printer, kZVPrinterOutputFile, pdf.c_str()));
        std::vector<std::string> before = Jobs();
        EXPECT_EQ(PrintTwoPages([&](ZVDrawingContext *cx) { TextAndRectangle(font, cx); },
                                [&](ZVDrawingContext *cx) { TextAndRectangle(font, cx); }),
                  "");
        // The whole list is compared, so a job sent to the queue besides the file would show up.
        EXPECT_EQ(Jobs(), before) << c.size;
        std::string info = Tool("pdfinfo " + cupsd::Quote(pdf));
        EXPECT_TRUE(Contains(info, "Pages:           2")) << info;
        EXPECT_TRUE(Contains(info, c.size)) << info;
        EXPECT_TRUE(Contains(info, "Printed Cards")) << info;
        // Looks at the second page, to show that drawing goes on after the break.
        EXPECT_TRUE(Contains(Tool("pdftotext -f 2 -l 2 " + cupsd::Quote(pdf) + " -"), "Hello printer"));
    }
}

TEST_F(SystemPrintJobTest, ACancelledJobLeavesNoDocument)
{
    std::string file = server->Folder() + "/tmp/cancelled.pdf";
    for (const char *output : {"", file.c_str()})
    {
        SCOPED_TRACE(output);
        // An output without characters selects the device, any other the file of that name, so one
        // loop body covers both kinds of job.
        ASSERT_TRUE(ZVPrinterSetOutput(&printer, output[0] != '\0' ? kZVPrinterOutputFile : kZVPrinterOutputDevice,
                                       output));
        std::vector<std::string> before = Jobs();
        ZVPrinterOpen(&printer, false);
        s_draw = [&](ZVDrawingContext *c) { TextAndRectangle(font, c); };
        ZVPrinterDoPrintRect(&printer, kCard, ZVRectangle{0, 0, 200, 100}, ZVRectangle{100, 100, 200, 100});
        // Cleared after the page is drawn and just before the cancel, so that "Cancel" can come
        // only from the call below.
        ZVResultSetCString("");
        ZVPrinterCancel(&printer);
        EXPECT_EQ(Result(), "Cancel");
        // Closing a cancelled printer must neither finish the document nor replace the result.
        ZVPrinterClose(&printer);
        EXPECT_EQ(Result(), "Cancel");
        if (output[0] == '\0')
        {
            // The job was made, then cancelled before any page reached it.
            ASSERT_EQ(Jobs().size(), before.size() + 1);
            int job = Newest();
            // The job has to be over before the file is looked for; otherwise its absence could
            // just mean that the device had not been written yet.
            EXPECT_TRUE(server->WaitForJob("zv-paper", job));
            EXPECT_FALSE(Exists(server->Output("zv-paper")));
            // lpstat lists a cancelled job among the completed ones.
            std::string state = Tool("lpstat -W completed -o zv-paper");
            EXPECT_TRUE(Contains(state, "zv-paper-" + std::to_string(job) + " ")) << state;
        }
        else
            EXPECT_EQ(Jobs(), before);
    }
    // Neither the output file nor the temporary one beside it is left.
    DIR *dir = opendir((server->Folder() + "/tmp").c_str());
    // The names are searched for the word anywhere in them, so a temporary file named after the
    // output is found whatever is added to its name.
    ASSERT_NE(dir, nullptr);
    for (dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir))
        EXPECT_EQ(std::string(entry->d_name).find("cancelled"), std::string::npos) << entry->d_name;
    closedir(dir);
}
