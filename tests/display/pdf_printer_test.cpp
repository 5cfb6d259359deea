// The printer library beside the engine, opened by its path and driven through its table: the
// documents it writes are judged by the PDF tools (pages and sizes, text and its place, fonts,
// images and how they are stored, links, anchors and the outline, rendered pixels).
#include "platform/custom_printer.h"

#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string Shell(const std::string &command)
{
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The document's objects and cross references are whole.
void ExpectWhole(const std::string &path)
{
    std::string check = Shell("qpdf --check '" + path + "' 2>&1");
    EXPECT_TRUE(Contains(check, "No syntax or stream encoding errors")) << check;
    EXPECT_FALSE(Contains(check, "WARNING")) << check;
}

const ZVCustomPrinterTransform kIdentity = {1, 0, 0, 1, 0, 0};
const ZVCustomPrinterRectangle kEverywhere = {-1e4, -1e4, 1e4, 1e4};

ZVCustomPrinterPaint Solid(double red, double green, double blue)
{
    ZVCustomPrinterPaint paint = {};
    paint.type = kZVCustomPrinterPaintSolid;
    paint.red = red;
    paint.green = green;
    paint.blue = blue;
    return paint;
}

class PdfPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string engine = ZV_ZOVALIN;
        std::string path = engine.substr(0, engine.rfind('/')) + "/libzvpdfprinter.so";
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        create = reinterpret_cast<ZVCustomPrinterCreateFunction>(dlsym(library, ZV_CUSTOM_PRINTER_CREATE));
        ASSERT_NE(create, nullptr);
        printer = create();
        ASSERT_NE(printer, nullptr);
        ops = printer->operations;
        output = ::testing::TempDir() + "zv_pdf_printer_" + std::to_string(getpid()) + ".pdf";
        remove(output.c_str());
    }
    void TearDown() override
    {
        if (printer != nullptr)
            ops->destroy(printer);
        if (library != nullptr)
            dlclose(library);
        remove(output.c_str());
    }
    bool Begin(const char *title = "Zovalin test")
    {
        ZVCustomPrinterJob job = {title, output.c_str(), 0, nullptr, nullptr};
        return ops->begin_document(printer, job);
    }
    bool FillRectangle(double x, double y, double w, double h, const ZVCustomPrinterPaint &paint,
                       const ZVCustomPrinterRectangle &clip = kEverywhere)
    {
        const int32_t commands[] = {kZVCustomPrinterPathMoveTo, kZVCustomPrinterPathLineTo, kZVCustomPrinterPathLineTo,
                                    kZVCustomPrinterPathLineTo, kZVCustomPrinterPathClose, kZVCustomPrinterPathEnd};
        const double points[] = {x, y, x + w, y, x + w, y + h, x, y + h};
        ZVCustomPrinterPath path = {6, commands, points};
        return ops->fill_path(printer, path, false, paint, kIdentity, clip);
    }
    // The text laid out in a face of the graphics library, drawn at (x, y).
    bool Text(const char *utf8, const char *family, double size, double x, double y)
    {
        cairo_font_face_t *face = cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_matrix_t font_matrix, ctm;
        cairo_matrix_init_scale(&font_matrix, size, size);
        cairo_matrix_init_identity(&ctm);
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_scaled_font_t *scaled = cairo_scaled_font_create(face, &font_matrix, &ctm, options);
        cairo_glyph_t *glyphs = nullptr;
        int count = 0;
        cairo_text_cluster_t *clusters = nullptr;
        int cluster_count = 0;
        cairo_text_cluster_flags_t flags;
        cairo_scaled_font_text_to_glyphs(scaled, x, y, utf8, -1, &glyphs, &count, &clusters, &cluster_count, &flags);
        std::vector<ZVCustomPrinterGlyph> run;
        for (int i = 0; i < count; i++)
            run.push_back({uint32_t(glyphs[i].index), glyphs[i].x, glyphs[i].y});
        // Every byte maps to the first glyph of its cluster.
        std::vector<uint16_t> map;
        int glyph = 0;
        for (int c = 0; c < cluster_count; c++)
        {
            for (int b = 0; b < clusters[c].num_bytes; b++)
                map.push_back(uint16_t(glyph));
            glyph += clusters[c].num_glyphs;
        }
        ZVCustomPrinterFont font = {size, face};
        bool drawn = ops->draw_glyphs(printer, run.data(), uint32_t(run.size()), utf8, uint32_t(map.size()),
                                      map.data(), font, Solid(0, 0, 0), kIdentity, kEverywhere);
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
        cairo_scaled_font_destroy(scaled);
        cairo_font_options_destroy(options);
        cairo_font_face_destroy(face);
        return drawn;
    }

    void *library = nullptr;
    ZVCustomPrinterCreateFunction create = nullptr;
    ZVCustomPrinterObject *printer = nullptr;
    const ZVCustomPrinterOperations *ops = nullptr;
    std::string output;
};
} // namespace

TEST_F(PdfPrinterTest, AnswersWhatItCanDraw)
{
    struct Case
    {
        int32_t type, kind;
        bool can;
    };
    const Case kPaints[] = {
        {kZVCustomPrinterPaintSolid, 0, true},
        {kZVCustomPrinterPaintPattern, 0, true},
        {kZVCustomPrinterPaintGradient, kZVCustomPrinterGradientLinear, true},
        {kZVCustomPrinterPaintGradient, kZVCustomPrinterGradientRadial, true},
        {kZVCustomPrinterPaintGradient, kZVCustomPrinterGradientConical, false},
        {kZVCustomPrinterPaintGradient, kZVCustomPrinterGradientDiamond, false},
        {kZVCustomPrinterPaintGradient, kZVCustomPrinterGradientSqrtXY, false},
    };
    for (const Case &c : kPaints)
        EXPECT_EQ(ops->can_draw_paint(printer, c.type, c.kind), c.can) << c.type << " " << c.kind;
    // Source over and the separable modes stay in the document; xor and the like do not.
    const Case kGroups[] = {{2, 0, true}, {12, 0, true}, {22, 0, true}, {0, 0, false}, {10, 0, false}, {11, 0, false}};
    for (const Case &c : kGroups)
        EXPECT_EQ(ops->can_draw_group(printer, c.type, 0.5), c.can) << c.type;
    const Case kImages[] = {{kZVCustomPrinterImageOpaque, 0, true},
                            {kZVCustomPrinterImageMasked, 0, true},
                            {kZVCustomPrinterImageJPEG, 0, true},
                            {kZVCustomPrinterImagePNG, 0, false},
                            {kZVCustomPrinterImageGIF, 0, false}};
    for (const Case &c : kImages)
        EXPECT_EQ(ops->can_draw_image(printer, c.type), c.can) << c.type;
}

TEST_F(PdfPrinterTest, PagesTextAndPlaces)
{
    ASSERT_TRUE(Begin("Report"));
    ASSERT_TRUE(ops->begin_page(printer, {612, 792, 1}));
    ASSERT_TRUE(FillRectangle(72, 72, 100, 50, Solid(1, 0, 0)));
    ASSERT_TRUE(Text("Hello", "DejaVu Sans", 20, 100, 300));
    ASSERT_TRUE(ops->end_page(printer));
    // Landscape at paper scale 2: page coordinates are doubled onto the paper.
    ASSERT_TRUE(ops->begin_page(printer, {792, 612, 2}));
    ASSERT_TRUE(Text("Zweite", "DejaVu Sans", 10, 50, 100));
    ASSERT_TRUE(ops->end_page(printer));
    ASSERT_TRUE(ops->end_document(printer));
    EXPECT_EQ(ops->error(printer), 0);
    ExpectWhole(output);

    std::string info = Shell("pdfinfo -f 1 -l 2 '" + output + "' 2>&1");
    EXPECT_TRUE(Contains(info, "Pages:           2")) << info;
    EXPECT_TRUE(Contains(info, "Page    1 size:  612 x 792 pts")) << info;
    EXPECT_TRUE(Contains(info, "Page    2 size:  792 x 612 pts")) << info;
    EXPECT_TRUE(Contains(info, "Title:           Report")) << info;

    // The words where they were drawn: the baseline at 300 with a 20-point font.
    std::string boxes = Shell("pdftotext -bbox '" + output + "' - 2>&1");
    size_t hello = boxes.find(">Hello<");
    ASSERT_NE(hello, std::string::npos) << boxes;
    std::string line = boxes.substr(boxes.rfind("<word", hello), hello - boxes.rfind("<word", hello));
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    ASSERT_EQ(sscanf(line.c_str(), "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x_min, &y_min,
                     &x_max, &y_max),
              4)
        << line;
    EXPECT_NEAR(x_min, 100, 2);
    EXPECT_LT(y_min, 300);
    EXPECT_GT(y_max, 300);
    EXPECT_LT(y_max, 306);
    size_t second = boxes.find(">Zweite<");
    ASSERT_NE(second, std::string::npos);
    line = boxes.substr(boxes.rfind("<word", second), second - boxes.rfind("<word", second));
    ASSERT_EQ(sscanf(line.c_str(), "<word xMin=\"%lf\"", &x_min), 1);
    EXPECT_NEAR(x_min, 100, 2); // 50 at scale 2

    std::string fonts = Shell("pdffonts '" + output + "' 2>&1");
    EXPECT_TRUE(Contains(fonts, "DejaVuSans")) << fonts;

    // The red rectangle, rendered at 72 dpi: inside red, outside white.
    std::string prefix = output + "_page";
    Shell("pdftoppm -r 72 -f 1 -l 1 -png '" + output + "' '" + prefix + "'");
    std::string judge = Shell("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + prefix +
                            "-1.png').convert('RGB'); print(im.getpixel((120, 95)), im.getpixel((60, 60)), "
                            "im.getpixel((175, 95)))\"");
    remove((prefix + "-1.png").c_str());
    EXPECT_EQ(judge, "(255, 0, 0) (255, 255, 255) (255, 255, 255)\n");
}

TEST_F(PdfPrinterTest, MixedScriptsKeepTheirFonts)
{
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(ops->begin_page(printer, {612, 792, 1}));
    ASSERT_TRUE(Text("Latin", "DejaVu Sans", 12, 72, 100));
    ASSERT_TRUE(Text("Mono", "DejaVu Sans Mono", 12, 72, 130));
    ASSERT_TRUE(ops->end_page(printer));
    ASSERT_TRUE(ops->end_document(printer));
    std::string fonts = Shell("pdffonts '" + output + "' 2>&1");
    EXPECT_TRUE(Contains(fonts, "DejaVuSans ") || Contains(fonts, "DejaVuSans\n")) << fonts;
    EXPECT_TRUE(Contains(fonts, "DejaVuSansMono")) << fonts;
    std::string text = Shell("pdftotext '" + output + "' - 2>&1");
    EXPECT_TRUE(Contains(text, "Latin")) << text;
    EXPECT_TRUE(Contains(text, "Mono")) << text;
}

TEST_F(PdfPrinterTest, ImagesKeepTheirStorage)
{
    // An 8 × 8 JPEG made by PIL, and a raster with alpha.
    std::string jpeg_path = output + ".jpg";
    Shell("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (8, 8), (0, 0, 255)).save('" + jpeg_path + "')\"");
    std::ifstream file(jpeg_path, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    remove(jpeg_path.c_str());
    ASSERT_GT(jpeg.size(), 100u);
    std::vector<uint32_t> pixels(16 * 16, 0x80800000u);

    ASSERT_TRUE(Begin());
    ASSERT_TRUE(ops->begin_page(printer, {612, 792, 1}));
    ZVCustomPrinterImage compressed = {kZVCustomPrinterImageJPEG, jpeg.data(), 8, 8, jpeg.data(), int32_t(jpeg.size())};
    ASSERT_TRUE(ops->draw_image(printer, compressed, {4, 0, 0, 4, 100, 100}, kEverywhere));
    ZVCustomPrinterImage raster = {kZVCustomPrinterImageMasked, nullptr, 16, 16, pixels.data(), 16 * 16 * 4};
    ASSERT_TRUE(ops->draw_image(printer, raster, {1, 0, 0, 1, 300, 100}, kEverywhere));
    ASSERT_TRUE(ops->end_page(printer));
    ASSERT_TRUE(ops->end_document(printer));
    std::string list = Shell("pdfimages -list '" + output + "' 2>&1");
    std::istringstream rows(list);
    std::string row;
    int jpegs = 0, images = 0, masks = 0;
    while (std::getline(rows, row))
    {
        std::istringstream fields(row);
        std::string page, number, type, width, height, color, components, bits, encoding;
        fields >> page >> number >> type >> width >> height >> color >> components >> bits >> encoding;
        jpegs += type == "image" && encoding == "jpeg";
        images += type == "image";
        masks += type == "smask";
    }
    EXPECT_EQ(jpegs, 1) << list;
    EXPECT_EQ(images, 2) << list;
    EXPECT_EQ(masks, 1) << list;
}

TEST_F(PdfPrinterTest, LinksAnchorsAndOutline)
{
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(ops->begin_page(printer, {612, 792, 1}));
    ASSERT_TRUE(ops->anchor(printer, {72, 100}, "intro"));
    ASSERT_TRUE(ops->link(printer, {72, 200, 172, 220}, "https://example.com/a", kZVCustomPrinterLinkUrl));
    ASSERT_TRUE(ops->link(printer, {72, 300, 172, 320}, "#intro", kZVCustomPrinterLinkUnspecified));
    ASSERT_TRUE(ops->bookmark(printer, {72, 100}, "Chapter", 0, false));
    ASSERT_TRUE(ops->bookmark(printer, {72, 150}, "Section", 1, true));
    ASSERT_FALSE(ops->anchor(printer, {0, 0}, ""));
    ASSERT_TRUE(ops->end_page(printer));
    // A page with nothing drawn keeps its link too.
    ASSERT_TRUE(ops->begin_page(printer, {612, 792, 1}));
    ASSERT_TRUE(ops->link(printer, {72, 200, 172, 220}, "https://example.com/b", kZVCustomPrinterLinkUrl));
    ASSERT_TRUE(ops->end_page(printer));
    ASSERT_TRUE(ops->end_document(printer));
    ExpectWhole(output);
    std::string json = Shell("qpdf --json '" + output + "' 2>&1");
    EXPECT_TRUE(Contains(json, "https://example.com/a")) << json.substr(0, 2000);
    EXPECT_TRUE(Contains(json, "\"/URI\"")) << json.substr(0, 2000);
    EXPECT_TRUE(Contains(json, "intro"));
    EXPECT_TRUE(Contains(json, "\"/Outlines\""));
    EXPECT_TRUE(Contains(json, "Chapter"));
    EXPECT_TRUE(Contains(json, "Section"));
    EXPECT_TRUE(Contains(json, "https://example.com/b"));
    // Three link annotations on the two pages.
    size_t links = 0;
    for (size_t at = json.find("\"/Subtype\": \"/Link\""); at != std::string::npos;
         at = json.find("\"/Subtype\": \"/Link\"", at + 1))
        links++;
    EXPECT_EQ(links, 3u);
}

TEST_F(PdfPrinterTest, GroupsBlendAndCancelRemovesTheFile)
{
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(ops->begin_page(printer, {200, 200, 1}));
    ASSERT_TRUE(FillRectangle(0, 0, 200, 200, Solid(1, 1, 0)));
    ASSERT_TRUE(ops->begin_group(printer, {12, 0.5, {0, 0, 200, 200}}));
    ASSERT_TRUE(FillRectangle(50, 50, 100, 100, Solid(0, 0, 1)));
    ASSERT_TRUE(ops->end_group(printer));
    ASSERT_FALSE(ops->end_group(printer)); // none open
    ASSERT_TRUE(ops->end_page(printer));
    ASSERT_TRUE(ops->end_document(printer));
    // Yellow multiplied by blue at half opacity: half-way between yellow and black.
    std::string prefix = output + "_group";
    Shell("pdftoppm -r 72 -png '" + output + "' '" + prefix + "'");
    std::string judge = Shell("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + prefix +
                            "-1.png').convert('RGB'); print(im.getpixel((100, 100)), im.getpixel((10, 10)))\"");
    remove((prefix + "-1.png").c_str());
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(sscanf(judge.c_str(), "(%d, %d, %d)", &r, &g, &b), 3) << judge;
    EXPECT_NEAR(r, 128, 3);
    EXPECT_NEAR(g, 128, 3);
    EXPECT_NEAR(b, 0, 3);
    EXPECT_TRUE(Contains(judge, "(255, 255, 0)")) << judge;

    // A cancelled document leaves nothing of its own: the one before it stays whole at the
    // output, and a cancel with none before leaves no file.
    for (bool earlier : {true, false})
    {
        if (!earlier)
            remove(output.c_str());
        ops->destroy(printer);
        printer = create();
        ASSERT_TRUE(Begin());
        ASSERT_TRUE(ops->begin_page(printer, {200, 200, 1}));
        ops->cancel(printer);
        EXPECT_EQ(access(output.c_str(), F_OK) == 0, earlier);
        if (earlier)
            ExpectWhole(output);
        EXPECT_EQ(Shell("ls '" + output + "'.* 2>/dev/null"), "");
    }
}

// A link planted at the output's name is replaced by the document, not written through: the
// file it points to keeps its bytes, and the document is a plain file with the user's mode.
TEST_F(PdfPrinterTest, ALinkAtTheOutputIsReplacedNotFollowed)
{
    std::string victim = output + "_victim";
    {
        std::ofstream file(victim);
        file << "victim";
    }
    ASSERT_EQ(symlink(victim.c_str(), output.c_str()), 0);
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(ops->begin_page(printer, {200, 200, 1}));
    ASSERT_TRUE(FillRectangle(0, 0, 100, 100, Solid(0, 0, 1)));
    ASSERT_TRUE(ops->end_page(printer));
    ASSERT_TRUE(ops->end_document(printer));
    std::ifstream in(victim);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "victim");
    remove(victim.c_str());
    struct stat info;
    ASSERT_EQ(lstat(output.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
    ExpectWhole(output);
    // Nothing else is left beside it.
    EXPECT_EQ(Shell("ls '" + output + "'.* 2>/dev/null"), "");
}
