// Printing to PDF from scripts in the built engine, on the virtual X server and without a user
// interface (whose fields print their text too): the printer library is copied beside
// the packed program (the one folder it is loaded from), a card with a field and a filled graphic
// is printed, and the PDF tools judge the document: pdfinfo its pages and their size, pdftotext the
// field's words at the place the card's layout puts them, pdftoppm with PIL the graphic's colour
// inside its rectangle and not outside it. Without the library, or to a name other than "pdf",
// the script meets error 709; a path that cannot be written gives "printing failed". Anchors,
// links and bookmarks are read back with qpdf; a cancelled job leaves no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "display/xvfb.h"
#include "e2e/process.h"

namespace
{
// The card, its field and its graphic (card coordinates), and the margins of the page.
const int kMargin = 72;
const int kFieldLeft = 20, kFieldTop = 30, kFieldRight = 220, kFieldBottom = 60;
const int kBoxLeft = 100, kBoxTop = 150, kBoxRight = 200, kBoxBottom = 250;

std::string Shell(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string Field(const std::string &info, const std::string &key)
{
    size_t at = info.find(key + ":");
    if (at == std::string::npos)
        return "";
    size_t start = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

class PrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        char name[] = "/tmp/zv-printing-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Runs the body after the card is made (FOLDER stands for the test's folder, quoted); with
    // the library beside the program unless told otherwise. Answers what the body put after
    // the variable tLog.
    std::string Run(const std::string &body, bool with_library = true, const std::vector<std::string> &args = {})
    {
        std::string text = body;
        for (size_t at = text.find("FOLDER"); at != std::string::npos; at = text.find("FOLDER"))
            text.replace(at, 6, "\"" + folder_ + "\"");
        char card[512];
        snprintf(card, sizeof card,
                 "  set the rect of this stack to \"100,100,500,400\"\n"
                 "  create field \"Label\"\n"
                 "  set the rect of field \"Label\" to \"%d,%d,%d,%d\"\n"
                 "  put \"Hello printer\" into field \"Label\"\n"
                 "  create graphic \"Box\"\n"
                 "  set the style of graphic \"Box\" to \"rectangle\"\n"
                 "  set the filled of graphic \"Box\" to true\n"
                 "  set the backgroundColor of graphic \"Box\" to \"255,0,0\"\n"
                 "  set the rect of graphic \"Box\" to \"%d,%d,%d,%d\"\n",
                 kFieldLeft, kFieldTop, kFieldRight, kFieldBottom, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
        std::string script = "on openStack\n" + std::string(card) + text +
                             "  put tLog into url (\"binfile:\" & \"" + folder_ + "/log.txt\")\n"
                             "  quit 0\nend openStack\n";
        std::string program = PackScriptProject(folder_, script, "");
        if (with_library)
        {
            std::string engine = ZV_ZOVALIN;
            std::string library = engine.substr(0, engine.rfind('/')) + "/libzvpdfprinter.so";
            EXPECT_EQ(system(("cp " + Quoted(library) + " " + Quoted(folder_)).c_str()), 0);
        }
        Outcome outcome = RunProgram(program, args, folder_, {.seconds = 60});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::string log;
        ReadFile(folder_ + "/log.txt", log);
        return log;
    }

    // The RGB of the page's pixel at (x, y) in points, rendered at 72 pixels an inch.
    std::string PixelAt(const std::string &pdf, int x, int y)
    {
        std::string prefix = folder_ + "/page";
        Shell("pdftoppm -r 72 -f 1 -l 1 -png " + Quoted(pdf) + " " + Quoted(prefix));
        return Shell("/usr/bin/python3 -c \"import glob; from PIL import Image; "
                     "im = Image.open(sorted(glob.glob('" + prefix + "*.png'))[0]).convert('RGB'); "
                     "print('%d,%d,%d' % im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + ")), end='')\"");
    }

    // Where pdftotext places the word on the page's first occurrence of it, in points.
    struct Box
    {
        bool found;
        double x_min, y_min, x_max, y_max;
    };
    Box WordBox(const std::string &pdf, const std::string &word)
    {
        Box box = {false, 0, 0, 0, 0};
        std::string words = Shell("pdftotext -bbox " + Quoted(pdf) + " -");
        size_t at = words.find(">" + word + "<");
        if (at == std::string::npos)
        {
            ADD_FAILURE() << word << " not in " << words;
            return box;
        }
        size_t tag = words.rfind("<word", at);
        box.found = sscanf(words.c_str() + tag, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                           &box.x_min, &box.y_min, &box.x_max, &box.y_max) == 4;
        EXPECT_TRUE(box.found) << words.substr(tag, 120);
        return box;
    }
    // Within the field's rectangle moved to the card's place at the page's top-left margin.
    static void ExpectInField(const Box &box)
    {
        ASSERT_TRUE(box.found);
        EXPECT_GE(box.x_min, kMargin + kFieldLeft);
        EXPECT_LE(box.x_max, kMargin + kFieldRight);
        EXPECT_GE(box.y_min, kMargin + kFieldTop);
        EXPECT_LE(box.y_max, kMargin + kFieldBottom);
    }

    std::string folder_;
};

// Without a user interface the opened stack counts as open: its card prints rather than
// answering 411, its field's text with the fonts fontconfig has, and measureText measures text as
// the same engine does on the virtual X server.
TEST_F(PrintingTest, WithoutAUserInterfaceTheCardPrintsWithItsText)
{
    const std::string measure = "  put measureText(\"Hello\", field \"Label\") & \",\" & "
                                "measureText(\"iiii\", field \"Label\") & \",\" & "
                                "measureText(\"WWWW\", field \"Label\", \"size\") & return after tLog\n";
    std::string windowed = Run(measure);
    std::string out = Run(measure +
                              "  open printing to pdf FOLDER & \"/ui.pdf\"\n"
                              "  put \"open:\" & the result & return after tLog\n"
                              "  try\n    print this card\n"
                              "  catch e\n    put item 1 of line 1 of e & return after tLog\n  end try\n"
                              "  close printing\n"
                              "  put \"close:\" & the result & return after tLog\n",
                          true, {"-ui"});
    int hello = 0, narrow = 0, wide = 0, height = 0;
    ASSERT_EQ(sscanf(windowed.c_str(), "%d,%d,%d,%d\n", &hello, &narrow, &wide, &height), 4) << windowed;
    EXPECT_GT(hello, 0);
    EXPECT_LT(narrow, wide);
    EXPECT_GT(height, 0);
    EXPECT_EQ(out, windowed + "open:\nclose:\n");
    std::string pdf = folder_ + "/ui.pdf";
    std::string info = Shell("pdfinfo " + Quoted(pdf));
    EXPECT_EQ(Field(info, "Pages"), "1") << info;
    ExpectInField(WordBox(pdf, "Hello"));
    EXPECT_TRUE(WordBox(pdf, "printer").found);
    // The graphic prints beside the text.
    EXPECT_EQ(PixelAt(pdf, kMargin + (kBoxLeft + kBoxRight) / 2, kMargin + (kBoxTop + kBoxBottom) / 2), "255,0,0");
}

TEST_F(PrintingTest, ACardPrintsToAPdfWithItsTextAndColours)
{
    std::string out = Run("  open printing to pdf FOLDER & \"/card.pdf\"\n"
                          "  put \"open:\" & the result & return after tLog\n"
                          "  print this card\n"
                          "  close printing\n"
                          "  put \"close:\" & the result & return after tLog\n"
                          "  put \"after:\" & the printerName & \"|\" & the printRanges & return after tLog\n");
    EXPECT_EQ(out, "open:\nclose:\nafter:|all\n");
    std::string pdf = folder_ + "/card.pdf";
    std::string info = Shell("pdfinfo " + Quoted(pdf));
    EXPECT_EQ(Field(info, "Pages"), "1") << info;
    EXPECT_EQ(Field(info, "Page size").substr(0, 9), "612 x 792") << info;

    // The field's first word lies within the field's rectangle, moved to the card's place at the
    // top-left margin of the page.
    ExpectInField(WordBox(pdf, "Hello"));
    EXPECT_TRUE(WordBox(pdf, "printer").found);

    // The graphic's red at its centre; outside it (to its left, on the card) not red.
    int cx = kMargin + (kBoxLeft + kBoxRight) / 2, cy = kMargin + (kBoxTop + kBoxBottom) / 2;
    EXPECT_EQ(PixelAt(pdf, cx, cy), "255,0,0");
    EXPECT_NE(PixelAt(pdf, kMargin + kBoxLeft - 40, cy), "255,0,0");
    // Beyond the card the paper is white.
    EXPECT_EQ(PixelAt(pdf, 20, 20), "255,255,255");
}

TEST_F(PrintingTest, RangesLandscapeAndPagesCounted)
{
    // Four cards a page each; only pages 2 and 3 reach the document, on turned paper.
    std::string out = Run("  create card\n  create card\n  create card\n"
                          "  set the printRanges to \"2-3\"\n"
                          "  set the printRotated to true\n"
                          "  open printing to pdf FOLDER & \"/ranges.pdf\"\n"
                          "  repeat with i = 1 to 4\n"
                          "    print card i\n"
                          "    print break\n"
                          "  end repeat\n"
                          "  put \"page:\" & the printPageNumber & return after tLog\n"
                          "  close printing\n"
                          "  put \"close:\" & the result & \"|\" & the printPageNumber & return after tLog\n");
    EXPECT_EQ(out, "page:5\nclose:|\n");
    std::string info = Shell("pdfinfo " + Quoted(folder_ + "/ranges.pdf"));
    EXPECT_EQ(Field(info, "Pages"), "2") << info;
    EXPECT_EQ(Field(info, "Page size").substr(0, 9), "792 x 612") << info;
}

TEST_F(PrintingTest, AnchorsLinksAndBookmarksReachTheDocument)
{
    std::string out = Run("  open printing to pdf FOLDER & \"/marks.pdf\"\n"
                          "  print anchor \"top\" at \"10,20\"\n"
                          "  print link to url \"https://example.org/\" with rect \"72,72,272,102\"\n"
                          "  print link to anchor \"top\" with rect \"72,300,200,320\"\n"
                          "  print bookmark \"Chapter\" with level 0 at \"0,0\"\n"
                          "  print this card\n"
                          "  close printing\n"
                          "  put \"close:\" & the result & return after tLog\n");
    EXPECT_EQ(out, "close:\n");
    std::string json = Shell("qpdf --json " + Quoted(folder_ + "/marks.pdf"));
    EXPECT_NE(json.find("https://example.org/"), std::string::npos) << json.substr(0, 2000);
    EXPECT_NE(json.find("\"title\": \"Chapter\""), std::string::npos) << json.substr(0, 2000);
    // The anchor is a named destination, which the second link goes to.
    EXPECT_NE(json.find("\"/Dests\""), std::string::npos);
    EXPECT_NE(json.find("\"/Dest\": \"u:top\""), std::string::npos);
}

TEST_F(PrintingTest, ACancelledJobLeavesNoDocument)
{
    std::string out = Run("  open printing to pdf FOLDER & \"/cancelled.pdf\"\n"
                          "  print this card\n"
                          "  cancel printing\n"
                          "  put \"cancel:\" & the result & return after tLog\n"
                          "  close printing\n"
                          "  put \"after:\" & the printerName & return after tLog\n");
    EXPECT_EQ(out, "cancel:Cancel\nafter:\n");
    EXPECT_NE(access((folder_ + "/cancelled.pdf").c_str(), F_OK), 0);
}

TEST_F(PrintingTest, AnInkPdfHasNoFormForIsOneRasterAtFourTimesThePage)
{
    // Without the field (whose themed border would be a raster of its own), the srcXor graphic
    // is the page's only image: its 100 points square at 288 pixels an inch.
    std::string out = Run("  delete field \"Label\"\n"
                          "  set the ink of graphic \"Box\" to \"srcXor\"\n"
                          "  open printing to pdf FOLDER & \"/xor.pdf\"\n"
                          "  print this card\n"
                          "  close printing\n"
                          "  put \"close:\" & the result & return after tLog\n");
    EXPECT_EQ(out, "close:\n");
    std::string list = Shell("pdfimages -list " + Quoted(folder_ + "/xor.pdf") + " | tail -n +3");
    int page = 0, number = 0, width = 0, height = 0, x_ppi = 0;
    char kind[16] = "";
    ASSERT_EQ(sscanf(list.c_str(), "%d %d %15s %d %d", &page, &number, kind, &width, &height), 5) << list;
    EXPECT_STREQ(kind, "image");
    EXPECT_EQ(width, 4 * (kBoxRight - kBoxLeft));
    EXPECT_EQ(height, 4 * (kBoxBottom - kBoxTop));
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1) << list;
    EXPECT_EQ(sscanf(list.c_str(), "%*d %*d %*s %*d %*d %*s %*d %*d %*s %*s %*d %*d %d", &x_ppi), 1) << list;
    EXPECT_EQ(x_ppi, 288);
    // In the plain ink the same graphic is a filled path, no image.
    Run("  delete field \"Label\"\n"
        "  open printing to pdf FOLDER & \"/plain.pdf\"\n"
        "  print this card\n"
        "  close printing\n");
    EXPECT_EQ(Shell("pdfimages -list " + Quoted(folder_ + "/plain.pdf") + " | tail -n +3"), "");
}

// An image keeps its stored form where the document has one for it: JPEG goes in as JPEG,
// PNG as pixels.
TEST_F(PrintingTest, AJpegImageIsKeptAsJpeg)
{
    const struct
    {
        const char *file;
        const char *encoding;
    } kCases[] = {{"g.jpg", "jpeg"}, {"g.png", "image"}};
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(c.file);
        std::string path = folder_ + "/" + c.file;
        Shell("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (40, 30), (0, 160, 0)).save('" + path +
              "')\"");
        std::string out = Run("  delete field \"Label\"\n  delete graphic \"Box\"\n"
                              "  create image \"I\"\n"
                              "  put url (\"binfile:\" & FOLDER & \"/" + std::string(c.file) + "\") into image \"I\"\n"
                              "  set the rect of image \"I\" to \"50,50,90,80\"\n"
                              "  open printing to pdf FOLDER & \"/image.pdf\"\n"
                              "  print this card\n"
                              "  close printing\n"
                              "  put \"close:\" & the result & return after tLog\n");
        EXPECT_EQ(out, "close:\n");
        std::string list = Shell("pdfimages -list " + Quoted(folder_ + "/image.pdf") + " | tail -n +3");
        int width = 0, height = 0;
        char encoding[16] = "";
        ASSERT_EQ(sscanf(list.c_str(), "%*d %*d %*s %d %d %*s %*d %*d %15s", &width, &height, encoding), 3) << list;
        EXPECT_EQ(width, 40);
        EXPECT_EQ(height, 30);
        EXPECT_STREQ(encoding, c.encoding);
    }
}

// The printed page shows what the engine's snapshot of the card shows, within antialiasing; the
// same comparison twenty points off is far from it.
TEST_F(PrintingTest, ThePageMatchesTheCardsSnapshot)
{
    std::string out = Run("  set the style of graphic \"Box\" to \"oval\"\n"
                          "  create graphic \"Line\"\n"
                          "  set the style of graphic \"Line\" to \"line\"\n"
                          "  set the points of graphic \"Line\" to \"10,10\" & return & \"300,200\"\n"
                          "  set the lineSize of graphic \"Line\" to 3\n"
                          "  export snapshot from rect \"0,0,400,300\" of this card to file (FOLDER & \"/snap.png\") as PNG\n"
                          "  open printing to pdf FOLDER & \"/snap.pdf\"\n"
                          "  print this card\n"
                          "  close printing\n"
                          "  put \"close:\" & the result & return after tLog\n");
    EXPECT_EQ(out, "close:\n");
    Shell("pdftoppm -r 72 -png " + Quoted(folder_ + "/snap.pdf") + " " + Quoted(folder_ + "/page"));
    std::string judge = Shell(
        "/usr/bin/python3 -c \"import glob, sys\n"
        "from PIL import Image, ImageChops\n"
        "snap = Image.open(sys.argv[1]).convert('RGB')\n"
        "page = Image.open(sorted(glob.glob(sys.argv[2] + '*.png'))[0]).convert('RGB')\n"
        "for dx in (0, 20):\n"
        "    x, y = " + std::to_string(kMargin) + " + dx, " + std::to_string(kMargin) + "\n"
        "    d = ImageChops.difference(snap, page.crop((x, y, x + snap.size[0], y + snap.size[1]))).convert('L')\n"
        "    h = d.histogram()\n"
        "    print('%.4f' % (sum(h[64:]) / sum(h)))\n\" " +
        Quoted(folder_ + "/snap.png") + " " + Quoted(folder_ + "/page"));
    double at_place = 1, off_place = 0;
    ASSERT_EQ(sscanf(judge.c_str(), "%lf %lf", &at_place, &off_place), 2) << judge;
    EXPECT_LT(at_place, 0.02) << judge;
    EXPECT_GT(off_place, 0.05) << judge;
}

// All cards of a stack of 300 by 200 points, rows first within the default margins and gutters:
// the second card does not fit beside the first (72 + 300 + 36 + 300 > 540) and goes below it,
// the third does not fit below that and starts the next page.
TEST_F(PrintingTest, AllCardsAreLaidOutRowsFirst)
{
    std::string out = Run("  set the rect of this stack to \"100,100,400,300\"\n"
                          "  delete graphic \"Box\"\n"
                          "  set the sharedText of field \"Label\" to false\n"
                          "  group field \"Label\"\n"
                          "  set the backgroundBehavior of group 1 to true\n"
                          "  repeat 3 times\n    create card\n  end repeat\n"
                          "  repeat with i = 1 to 4\n"
                          "    put \"Card\" & i into field \"Label\" of card i\n"
                          "  end repeat\n"
                          "  open printing to pdf FOLDER & \"/all.pdf\"\n"
                          "  print all cards\n"
                          "  close printing\n"
                          "  put \"close:\" & the result & return after tLog\n");
    EXPECT_EQ(out, "close:\n");
    std::string pdf = folder_ + "/all.pdf";
    EXPECT_EQ(Field(Shell("pdfinfo " + Quoted(pdf)), "Pages"), "2");
    const struct
    {
        const char *word;
        int page, top;
    } kPlaces[] = {{"Card1", 1, kMargin}, {"Card2", 1, kMargin + 200 + 36}, {"Card3", 2, kMargin},
                   {"Card4", 2, kMargin + 200 + 36}};
    for (const auto &place : kPlaces)
    {
        SCOPED_TRACE(place.word);
        std::string page = std::to_string(place.page);
        std::string words = Shell("pdftotext -bbox -f " + page + " -l " + page + " " + Quoted(pdf) + " -");
        size_t at = words.find(std::string(">") + place.word + "<");
        ASSERT_NE(at, std::string::npos) << words;
        double x_min = 0, y_min = 0;
        ASSERT_EQ(sscanf(words.c_str() + words.rfind("<word", at), "<word xMin=\"%lf\" yMin=\"%lf\"", &x_min, &y_min),
                  2);
        EXPECT_GE(x_min, kMargin + kFieldLeft);
        EXPECT_LE(x_min, kMargin + kFieldRight);
        EXPECT_GE(y_min, place.top + kFieldTop);
        EXPECT_LE(y_min, place.top + kFieldBottom);
    }
}

// A card printed into a rectangle of the page is scaled into it: the card of 400 by 300 into
// 200 by 150 at (100, 100) puts the graphic's centre at half its distance from there.
TEST_F(PrintingTest, ACardIntoARectangleIsScaledIntoIt)
{
    std::string out = Run("  open printing to pdf FOLDER & \"/into.pdf\"\n"
                          "  print this card into \"100,100,300,250\"\n"
                          "  close printing\n"
                          "  put \"close:\" & the result & return after tLog\n");
    EXPECT_EQ(out, "close:\n");
    std::string pdf = folder_ + "/into.pdf";
    int cx = (kBoxLeft + kBoxRight) / 2, cy = (kBoxTop + kBoxBottom) / 2;
    EXPECT_EQ(PixelAt(pdf, 100 + cx / 2, 100 + cy / 2), "255,0,0");
    // Where the card would put it unscaled at the margin, nothing red.
    EXPECT_NE(PixelAt(pdf, kMargin + cx, kMargin + cy), "255,0,0");
}

struct ErrorCase
{
    const char *what;
    const char *body;
    bool with_library;
    const char *out;
};

TEST_F(PrintingTest, ErrorsAnswerTheirResults)
{
    const ErrorCase kCases[] = {
        {"no library beside the engine",
         "  try\n    open printing to pdf FOLDER & \"/x.pdf\"\n  catch e\n    put item 1 of line 1 of e & return after tLog\n"
         "  end try\n",
         false, "709\n"},
        {"another printer name",
         "  try\n    open printing to \"xps\" FOLDER & \"/x.xps\"\n  catch e\n"
         "    put item 1 of line 1 of e & return after tLog\n  end try\n",
         true, "709\n"},
        {"a path that cannot be written",
         "  open printing to pdf FOLDER & \"/missing/folder/x.pdf\"\n  put the result & return after tLog\n"
         "  print this card\n  put the result & return after tLog\n"
         "  close printing\n  put \"close:\" & the result & return after tLog\n"
         "  put \"after:\" & the printerName & return after tLog\n",
         // What is printed before the failed job closes goes nowhere, not to the default printer.
         true, "printing failed\nprinting failed\nclose:printing failed\nafter:\n"},
    };
    for (const ErrorCase &c : kCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.body, c.with_library), c.out);
        RemoveTree(folder_);
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }
    EXPECT_NE(access((folder_ + "/missing").c_str(), F_OK), 0);
}
} // namespace
