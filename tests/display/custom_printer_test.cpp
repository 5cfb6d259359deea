// The custom printer over a printer object that records the operations it is handed: what marks
// become (a one-unit rectangle a line, a plain group nothing, a blended one a group, mixed
// scripts several glyph runs), the job's options, and the library looked for once by its path.
#include "display/custom_printer.h"

#include "display/font_list.h"
#include "platform/text.h"

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"

#include <gtest/gtest.h>

#include "support/script_runner.h"
#include "support/wired_scope.h"

#include <string>
#include <vector>

namespace
{
// The printer object handed to the code under test, together with what its operations record. The
// object must stay the first member, because Of turns a pointer to it back into a pointer to the
// whole Recorder.
struct Recorder
{
    ZVCustomPrinterObject object;
    std::vector<std::string> calls;
    // Kept apart from calls, so that a test can check the options without the document line among
    // them.
    std::vector<std::string> option_pairs;
    bool refuse_groups = false;
    // Makes Fill report failure after it has recorded its call, so the refused mark still shows in
    // calls.
    bool fail_fills = false;
};

Recorder *Of(ZVCustomPrinterObject *o) { return reinterpret_cast<Recorder *>(o); }
// %g drops trailing zeros, which keeps the expected texts short: 60 stays "60" and 51/255 prints
// as "0.2".
std::string Number(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}
// Writes a path as its command codes, each followed by its points. In "2:10,20 3:40,20 1" the path
// starts at 10,20, runs a line to 40,20 and closes.
std::string PathText(const ZVCustomPrinterPath &path)
{
    std::string text;
    const double *p = path.points;
    // How many points a command takes, indexed by its code: none for 0 and 1, one for 2 and 3,
    // three for 4 and two for 5. A code above 5 would read past the table.
    static const int kPoints[] = {0, 0, 1, 1, 3, 2};
    for (int32_t i = 0; i < path.command_count; i++)
    {
        int32_t c = path.commands[i];
        text += " " + std::to_string(c);
        // The points of all commands lie in one flat array of x and y values, so p moves on by two
        // doubles a point and is not reset between commands.
        for (int k = 0; k < kPoints[c]; k++, p += 2)
            text += ":" + Number(p[0]) + "," + Number(p[1]);
    }
    return text;
}

// Nothing to free: the object is part of the fixture's recorder.
void Destroy(ZVCustomPrinterObject *) {}
// Like the PDF library: linear and radial gradients only.
bool CanPaint(ZVCustomPrinterObject *, int32_t type, int32_t kind)
{
    return type != kZVCustomPrinterPaintGradient || kind <= 2;
}
bool CanImage(ZVCustomPrinterObject *, int32_t) { return true; }
// Answers whatever blend mode and opacity are asked about, so one flag switches a test from groups
// to the raster fallback.
bool CanGroup(ZVCustomPrinterObject *o, int32_t, double) { return !Of(o)->refuse_groups; }
int32_t Error(ZVCustomPrinterObject *) { return 0; }
bool BeginDocument(ZVCustomPrinterObject *o, const ZVCustomPrinterJob &job)
{
    // Names and values are copied into strings of the recorder, so the checks do not depend on the
    // job's arrays after this call returns.
    for (int32_t i = 0; i < job.option_count; i++)
        Of(o)->option_pairs.push_back(std::string(job.option_names[i]) + "=" + job.option_values[i]);
    Of(o)->calls.push_back(std::string("document ") + job.output_file);
    return true;
}
void Cancel(ZVCustomPrinterObject *o) { Of(o)->calls.push_back("cancel"); }
bool EndDocument(ZVCustomPrinterObject *o)
{
    Of(o)->calls.push_back("end document");
    return true;
}
bool BeginPage(ZVCustomPrinterObject *o, const ZVCustomPrinterPage &page)
{
    Of(o)->calls.push_back("page " + Number(page.width) + "x" + Number(page.height));
    return true;
}
bool EndPage(ZVCustomPrinterObject *o)
{
    Of(o)->calls.push_back("end page");
    return true;
}
bool BeginGroup(ZVCustomPrinterObject *o, const ZVCustomPrinterGroup &group)
{
    Of(o)->calls.push_back("group " + std::to_string(group.blend_mode) + " " + Number(group.opacity));
    return true;
}
bool EndGroup(ZVCustomPrinterObject *o)
{
    Of(o)->calls.push_back("end group");
    return true;
}
// Records the path as it arrives and the transform's offset beside it, without applying one to the
// other. That is why expected paths stay in the context's own units and the page position appears
// only as "at 50,60".
bool Fill(ZVCustomPrinterObject *o, const ZVCustomPrinterPath &path, bool, const ZVCustomPrinterPaint &paint,
          const ZVCustomPrinterTransform &t, const ZVCustomPrinterRectangle &)
{
    Of(o)->calls.push_back("fill" + PathText(path) + " paint " + std::to_string(paint.type) + " at " + Number(t.x0) +
                           "," + Number(t.y0));
    return !Of(o)->fail_fills;
}
bool Stroke(ZVCustomPrinterObject *o, const ZVCustomPrinterPath &path, const ZVCustomPrinterStroke &stroke,
            const ZVCustomPrinterPaint &, const ZVCustomPrinterTransform &, const ZVCustomPrinterRectangle &)
{
    Of(o)->calls.push_back("stroke" + PathText(path) + " width " + Number(stroke.width));
    return true;
}
bool Image(ZVCustomPrinterObject *o, const ZVCustomPrinterImage &image, const ZVCustomPrinterTransform &,
           const ZVCustomPrinterRectangle &)
{
    Of(o)->calls.push_back("image " + std::to_string(image.type));
    return true;
}
// The text comes with a length in bytes and is cut by it, not by a terminator. The count is of
// glyphs and can differ from the bytes: four Hebrew letters are eight bytes.
bool Glyphs(ZVCustomPrinterObject *o, const ZVCustomPrinterGlyph *, uint32_t count, const char *text,
            uint32_t bytes, const uint16_t *, const ZVCustomPrinterFont &font, const ZVCustomPrinterPaint &,
            const ZVCustomPrinterTransform &, const ZVCustomPrinterRectangle &)
{
    Of(o)->calls.push_back("glyphs " + std::string(text, bytes) + " " + std::to_string(count) +
                           (font.handle != nullptr ? " font" : " none"));
    return true;
}
bool Anchor(ZVCustomPrinterObject *o, const ZVCustomPrinterPoint &, const char *name)
{
    Of(o)->calls.push_back(std::string("anchor ") + name);
    return true;
}
bool Link(ZVCustomPrinterObject *o, const ZVCustomPrinterRectangle &r, const char *target, int32_t)
{
    Of(o)->calls.push_back(std::string("link ") + target + " " + Number(r.left) + "," + Number(r.top));
    return true;
}
bool Bookmark(ZVCustomPrinterObject *o, const ZVCustomPrinterPoint &, const char *title, int32_t, bool)
{
    Of(o)->calls.push_back(std::string("bookmark ") + title);
    return true;
}

// The entries are matched by position, so their order must follow the members of
// ZVCustomPrinterOperations. Several have the same signature, such as EndPage and EndGroup, and
// the compiler would not notice if those were swapped.
const ZVCustomPrinterOperations kRecording = {Destroy, CanPaint, CanImage, CanGroup, Error, BeginDocument, Cancel,
                                              EndDocument, BeginPage, EndPage, BeginGroup, EndGroup, Fill, Stroke,
                                              Image, Glyphs, Anchor, Link, Bookmark};

// Gives each test a fresh recorder, so the refusal flags one test sets do not reach the next. The
// error lists start after the foundation and end before it.
class CustomPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        recorder.object.operations = &kRecording;
    }
    void TearDown() override
    {
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    // The marks drawn into a page context of 200 × 100 mapped onto the page at (50, 60).
    std::vector<std::string> Replay(void (*draw)(ZVDrawingContext &))
    {
        // A test replays several cases through the same recorder; without this, the calls of one
        // would appear in the next.
        recorder.calls.clear();
        ZVCustomPrinterContext context(&recorder.object, ZVRectangle{0, 0, 200, 100});
        draw(context);
        // The source and the destination are both 200 by 100, given as corners, so the mapping
        // only shifts by 50,60 and does not scale. It is set after the marks are drawn, so they
        // take their place on the page at Replay.
        context.SetMapping({0, 0, 200, 100}, {50, 60, 250, 160}, {0, 0, 612, 792});
        EXPECT_TRUE(context.Replay());
        return recorder.calls;
    }
    Recorder recorder;
};

// One drawing and the exact calls it must lead to. draw is a plain function pointer, so the
// lambdas given for it cannot capture anything.
struct MarkCase
{
    const char *what;
    void (*draw)(ZVDrawingContext &);
    std::vector<std::string> calls;
};

TEST_F(CustomPrinterTest, MarksBecomeTheLibrarysOperations)
{
    const MarkCase kCases[] = {
        {"a filled rectangle is a closed path at the page mapping",
         [](ZVDrawingContext &c) { c.FillRect({10, 20, 30, 40}, false); },
         {"fill 2:10,20 3:40,20 3:40,60 3:10,60 1 paint 1 at 50,60"}},
        {"a stroked rectangle one unit high is a line",
         [](ZVDrawingContext &c) {
             c.SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
             // The line runs through the middle of the one-unit strip, from half a unit inside
             // each end: 10 + 0.5 to 10 + 30 - 0.5, at 20 + 0.5.
             c.StrokeRect({10, 20, 30, 1}, false);
         },
         {"stroke 2:10.5,20.5 3:39.5,20.5 width 1"}},
        {"one unit wide, a line down",
         [](ZVDrawingContext &c) {
             c.SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
             // The same rule downwards: x is 10 + 0.5 and y goes from 20.5 to 20 + 5 - 0.5 = 24.5.
             c.StrokeRect({10, 20, 1, 5}, false);
         },
         {"stroke 2:10.5,20.5 3:10.5,24.5 width 1"}},
        {"an even line width is made odd",
         [](ZVDrawingContext &c) {
             c.SetLineStyle(2, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
             // Width 2 is sent as 3, and both ends move by half a unit each way, from 0,0 to
             // 0.5,0.5 and from 10,0 to 10.5,0.5.
             c.DrawLine(0, 0, 10, 0);
         },
         {"stroke 2:0.5,0.5 3:10.5,0.5 width 3"}},
        {"a plain group adds no group",
         [](ZVDrawingContext &c) {
             // Opacity and ink are still at their starting values here, so the layer has nothing
             // to blend and only the fill comes through.
             c.BeginLayer(true);
             c.FillRect({0, 0, 5, 5}, false);
             c.EndLayer();
         },
         {"fill 2:0,0 3:5,0 3:5,5 3:0,5 1 paint 1 at 50,60"}},
        {"a translucent group is one",
         [](ZVDrawingContext &c) {
             // The opacity in force when the layer begins becomes the group's: 51 of 255 is 0.2.
             c.SetOpacity(51);
             c.BeginLayer(true);
             // Back to full opacity before the fill; otherwise the mark inside would be
             // translucent as well as its group.
             c.SetOpacity(255);
             c.FillRect({0, 0, 5, 5}, false);
             c.EndLayer();
         },
         {"group 2 0.2", "fill 2:0,0 3:5,0 3:5,5 3:0,5 1 paint 1 at 50,60", "end group"}},
        {"a multiplying group keeps its mode",
         [](ZVDrawingContext &c) {
             c.SetInk(ZVInk(39));
             c.BeginLayer(true);
             // The ink is put back for the same reason, so the blend mode belongs to the group
             // alone and the fill stays an ordinary one.
             c.SetInk(kZVInkSrcCopy);
             c.FillRect({0, 0, 5, 5}, false);
             c.EndLayer();
         },
         {"group 12 1", "fill 2:0,0 3:5,0 3:5,5 3:0,5 1 paint 1 at 50,60", "end group"}},
    };
    for (const MarkCase &c : kCases)
    {
        SCOPED_TRACE(c.what);
        // The whole list is compared, so an extra call or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(Replay(c.draw), c.calls);
    }
}

TEST_F(CustomPrinterTest, AGroupTheLibraryRefusesTakesTheRasterFallback)
{
    // Set before the replay, during which the library is asked whether it can take the group.
    recorder.refuse_groups = true;
    std::vector<std::string> calls = Replay([](ZVDrawingContext &c) {
        c.SetOpacity(128);
        c.BeginLayer(true);
        c.FillRect({0, 0, 5, 5}, false);
        c.EndLayer();
    });
    // One masked raster image (type 3) in its place.
    EXPECT_EQ(calls, std::vector<std::string>{"image 3"});
}

// Gradients the library draws stay gradients; a kind it cannot draw, or one without a library
// kind, is a raster.
struct GradientCase
{
    // Goes straight into the gradient's flags field. It is the engine's own number, not the kind
    // that CanPaint is asked about.
    uint32_t kind;
    std::vector<std::string> calls;
};

TEST_F(CustomPrinterTest, GradientsAreGradientsOrRasters)
{
    const GradientCase kCases[] = {
        {3, {"fill 2:0,0 3:10,0 3:10,10 3:0,10 1 paint 3 at 50,60"}},
        {4, {"fill 2:0,0 3:10,0 3:10,10 3:0,10 1 paint 3 at 50,60"}},
        {5, {"image 3"}},
        {9, {"image 3"}},
        {10, {"image 3"}},
    };
    for (const GradientCase &c : kCases)
    {
        SCOPED_TRACE(c.kind);
        // Static, because the lambda below must convert to a plain function pointer and so can use
        // locals only if they need no capture.
        static ZVGradientStop stops[2] = {{0, 0xFFFF0000, 0}, {65535, 0xFF0000FF, 0}};
        static ZVGradientFill gradient = {};
        // The gradient is shared by all passes, so its kind is written anew in each one.
        gradient.flags = c.kind;
        gradient.stop_count = 2;
        gradient.ramp = stops;
        // With the other coordinates left at zero, the axes run from 0,0 to 10,0 and to 0,10,
        // which spans the filled square.
        gradient.primary_x = 10;
        gradient.secondary_y = 10;
        EXPECT_EQ(Replay([](ZVDrawingContext &d) {
                      d.SetGradient(&gradient);
                      d.FillRect({0, 0, 10, 10}, false);
                  }),
                  c.calls);
    }
}

// Text in two scripts arrives as one glyph run each, with its UTF-8 text and a font face.
ZVPlatformFont s_font = {};

// The text layer's fonts as the test gives them: its one font, or none.
class OneFont final : public ZVCustomPrinterFonts
{
public:
    // Gives the same answer whichever font is asked for, so the ZVFont pointers in the test below
    // only have to be carried along.
    ZVPlatformFont *PlatformFont(ZVFont *) override { return font; }
    ZVPlatformFont *font = &s_font;
};

TEST_F(CustomPrinterTest, TextInTwoScriptsIsTwoGlyphRuns)
{
    // The replay needs a real face, so the test depends on the platform's text layer creating this
    // one. The handle is released at the end of the test.
    ASSERT_TRUE(ZVPlatformTextFontCreate("DejaVu Sans", 12, 0, kZVPlatformTextSlantNone, s_font.handle));
    s_font.size = 12;
    OneFont fonts;
    // Puts the test's fonts in place of the wired ones for as long as this scope lives. The scope
    // holds a pointer to fonts, which is therefore declared first and outlives it.
    ZVWiredScope<ZVCustomPrinterFonts> wired(ZVTheCustomPrinterFonts, &fonts);
    std::vector<std::string> calls = Replay([](ZVDrawingContext &c) {
        // "Hello " then four Hebrew letters.
        static const unichar_t kText[] = {'H', 'e', 'l', 'l', 'o', ' ', 0x05E9, 0x05DC, 0x05D5, 0x05DD};
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithChars(kText, 10, text));
        c.DrawText(10, 20, text, reinterpret_cast<ZVFont *>(&s_font), false, true, false);
        // Released before the replay, so the context must not depend on the caller's reference to
        // the text.
        ZVValueRelease(text);
    });
    // The space after "Hello" belongs to the first run, making six glyphs, and the recorder adds
    // its own separator; hence the two blanks.
    EXPECT_EQ(calls, (std::vector<std::string>{"glyphs Hello  6 font",
                                               "glyphs \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 4 font"}));
    // Without the text layer's fonts the page fails rather than dropping its text.
    fonts.font = nullptr;
    // Built by hand, since the fixture's Replay expects success and this page has to fail.
    ZVCustomPrinterContext context(&recorder.object, ZVRectangle{0, 0, 200, 100});
    ZVStringRef word;
    ASSERT_TRUE(ZVStringCreateWithCString("word", word));
    context.DrawText(0, 10, word, reinterpret_cast<ZVFont *>(&s_font), false, true, false);
    ZVValueRelease(word);
    context.SetMapping({0, 0, 200, 100}, {0, 0, 200, 100}, {0, 0, 612, 792});
    EXPECT_FALSE(context.Replay());
    ZVPlatformTextFontRelease(s_font.handle);
}

// A conversion the library refuses fails the page, and nothing after it is sent.
TEST_F(CustomPrinterTest, ARefusedMarkFailsThePage)
{
    recorder.fail_fills = true;
    ZVCustomPrinterContext context(&recorder.object, ZVRectangle{0, 0, 200, 100});
    context.FillRect({0, 0, 5, 5}, false);
    context.SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    // The recorder accepts strokes, so this line would show up in calls if the replay went on
    // after the refused fill.
    context.DrawLine(0, 0, 10, 0);
    context.SetMapping({0, 0, 200, 100}, {0, 0, 200, 100}, {0, 0, 612, 792});
    EXPECT_FALSE(context.Replay());
    // ASSERT, because the next check reads the first element and needs it to exist.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].substr(0, 4), "fill");
}

// The job's options: names and texts; any other value fails the job before the document begins.
TEST_F(CustomPrinterTest, OptionsMustBeNamesOrTexts)
{
    ZVCustomPrinter printer;
    ZVPrinterInitialize(&printer);
    // The recorder's object takes the place of one from a loaded library, so the job runs without
    // any library.
    printer.object = &recorder.object;
    ZVArrayRef options, nested;
    ASSERT_TRUE(ZVArrayCreateMutable(options));
    ZVStringRef value;
    ASSERT_TRUE(ZVStringCreateWithCString("A4", value));
    ASSERT_TRUE(ZVArrayStoreElement(options, false, ZVNameLookupCString("paper"), reinterpret_cast<ZVValueRef>(value)));
    printer.options = options;
    ZVPrinterDevice *device = nullptr;
    // Creating the device already begins the document, so the options can be checked before any
    // page is started.
    ASSERT_EQ(printer.CreateDevice("Job", device), kZVPrinterDeviceOk);
    EXPECT_EQ(recorder.option_pairs, std::vector<std::string>{"paper=A4"});
    EXPECT_EQ(printer.DestroyDevice(device), kZVPrinterDeviceOk);
    ASSERT_TRUE(ZVArrayCreateMutable(nested));
    // Added beside the valid "paper" entry: one value of the wrong kind is enough to fail the job.
    ASSERT_TRUE(ZVArrayStoreElement(options, false, ZVNameLookupCString("inner"), reinterpret_cast<ZVValueRef>(nested)));
    recorder.calls.clear();
    EXPECT_EQ(printer.CreateDevice("Job", device), kZVPrinterDeviceError);
    // Neither a document nor a cancel was recorded, so the options are checked before the library
    // hears of the job.
    EXPECT_TRUE(recorder.calls.empty());
    ZVValueRelease(nested);
    ZVValueRelease(value);
    // The object belongs to the fixture's recorder, so it is detached before the printer is
    // finalised.
    printer.object = nullptr;
    ZVPrinterFinalize(&printer);
}

TEST_F(CustomPrinterTest, OnlyPdfFromTheEnginesFolder)
{
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVStringRef pdf, xps, path;
    ASSERT_TRUE(ZVStringCreateWithCString("PDF", pdf));
    ASSERT_TRUE(ZVStringCreateWithCString("xps", xps));
    ASSERT_TRUE(ZVStringCreateWithCString("/tmp/out.pdf", path));
    ZVPrinter *printer = nullptr;
    // Another name is not looked for at all.
    ASSERT_TRUE(ZVCustomPrinterSetLibraryFolder(ZV_TEST_BINARY_DIR "/engine"));
    // The counter keeps running across loads, so the checks compare it with a value taken just
    // before instead of with a fixed number.
    uint32_t attempts = ZVCustomPrinterLoadAttempts();
    EXPECT_FALSE(ZVCustomPrinterLoad(ctxt, xps, path, nullptr, nullptr, printer));
    EXPECT_EQ(FirstErrorCode(ZVExecutionErrorList), "709");
    EXPECT_EQ(ZVCustomPrinterLoadAttempts(), attempts);
    // "PDF" finds the printer of the library beside the engine, with the page of the current printer.
    ZVErrorListClear(ZVExecutionErrorList);
    ZVCustomPrinter current;
    ZVPrinterInitialize(&current);
    // A paper size in points that the loaded printer must take over; its width is checked below.
    ZVPrinterSetPaperSize(&current, 595, 842);
    ASSERT_TRUE(ZVCustomPrinterLoad(ctxt, pdf, path, nullptr, &current, printer));
    EXPECT_STREQ(printer->GetName(), "PDF");
    EXPECT_EQ(printer->paper_width, 595);
    EXPECT_STREQ(printer->output_path, "/tmp/out.pdf");
    EXPECT_EQ(printer->ChoosePrinter(nullptr), 2);
    // The loaded printer belongs to the caller, who finalises it and then deletes it.
    ZVPrinterFinalize(printer);
    delete printer;
    ZVPrinterFinalize(&current);
    // A folder without the library: 709, and only one look.
    ASSERT_TRUE(ZVCustomPrinterSetLibraryFolder("/nonexistent-folder"));
    // Read again, because the successful load above may have moved the counter.
    attempts = ZVCustomPrinterLoadAttempts();
    EXPECT_FALSE(ZVCustomPrinterLoad(ctxt, pdf, path, nullptr, nullptr, printer));
    EXPECT_FALSE(ZVCustomPrinterLoad(ctxt, pdf, path, nullptr, nullptr, printer));
    // Two failed loads add one attempt: the failure is remembered, and the second call gives up
    // without looking again. Setting a folder starts this afresh, as the earlier success from
    // another folder does not carry over.
    EXPECT_EQ(ZVCustomPrinterLoadAttempts(), attempts + 1);
    // A relative folder is never searched.
    ASSERT_TRUE(ZVCustomPrinterSetLibraryFolder("engine"));
    EXPECT_FALSE(ZVCustomPrinterLoad(ctxt, pdf, path, nullptr, nullptr, printer));
    ZVCustomPrinterSetLibraryFolder(nullptr);
    ZVValueRelease(pdf);
    ZVValueRelease(xps);
    ZVValueRelease(path);
    ZVExecContextDestroy(ctxt);
}
} // namespace
