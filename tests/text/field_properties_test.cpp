// The field's properties from scripts: each row set and read back (or refused with its error),
// the flags that pull others with them, style, margins, scrolling, lists and hilited lines, tab
// stops and alignments, pages, the formatted size, and the text in its plain, UTF-16, HTML,
// RTF and styled-array forms.
#include "controls/controls_install.h"
#include "stacks/stack_fixture.h"

#include <algorithm>

#include "stacks/control_properties.h"
#include "engine/engine.h"
#include "objects/object_events.h"
#include "objects/property_sets.h"
#include "script/chunk_eval.h"
#include "script/object_services.h"
#include "stacks/stack_services.h"
#include "text/pair_array.h"
#include "text/field.h"
#include "text/paragraph_layout.h"
#include "display/font_list.h"
#include "graphics/gfx/gfx.h"
#include "text/font.h"

using namespace stacktest;

namespace
{

// Holds one stack and one field that the tests drive both through scripts and through direct
// calls. SetUp leaves the field closed, so a test that needs layout, scrolling, hilites or pages
// has to open it itself; one that uses OpenInMono must also end with CloseInMono.
class FieldPropertiesTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    // Renew deletes this object and stores another here, so a copy of the pointer taken before a
    // Renew is dead after it.
    ZVField *field = nullptr;

    void SetUp() override
    {
        // The base fixture comes up first, then the script services and the control and field
        // set-up, and only then the stack and its field. The scripts in the tests rely on all of
        // these being in place.
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack<ListeningStack>("Main", 2);
        field = new ZVField();
        // The id comes from the stack's own counter because the cards refer to the field by id, as
        // the loop below does.
        field->id = ZVStackNextId(stack);
        // Scripts find the field by this name, so Renew has to give the same one to its
        // replacement.
        ZVObjectSetNameFromCString(field, "F");
        // Left, top, width and height. The expected numbers in the tests rest on the width of 200
        // and the height of 100: less a border of 2 on each side, 96 pixels of height remain for
        // content.
        field->rect = {10, 10, 200, 100};
        // Lines of 16 make the arithmetic of pages and scrolling come out whole: six lines fill
        // the content height of 96.
        field->textheight = 16;
        ZVStackAppendControl(stack, field);
        // Appending the control to the stack does not place it on a card, so each of the two cards
        // gets its own reference to the id.
        for (uint32_t i = 1; i <= 2; i++)
            EXPECT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, i), field->id));
        // The scripts say field "F" without naming a stack, which leaves the default stack to
        // supply it.
        ZVDefaultStack = stack;
    }

    // Many tests leave the field open, so it is closed here while the stack is still whole. A test
    // that has closed it already has opened at 0 and is not closed twice.
    void TearDown() override
    {
        if (field->opened > 0)
            field->close();
        StackFixture::TearDown();
    }

    // The list and the font exist only between OpenInMono and CloseInMono; outside that span both
    // pointers are null.
    ZVFontList *list = nullptr;
    ZVFont *mono = nullptr;

    // Opens the field in DejaVu Sans Mono 12, with the graphics layer and a font list of its own.
    void OpenInMono()
    {
        // A failed ASSERT returns from this helper only, not from the test that called it. That is
        // why callers look at HasFatalFailure straight after the call and return themselves.
        ASSERT_TRUE(ZVGfxLayerInitialize());
        ASSERT_TRUE(ZVFontListCreate(list));
        // The cache must know the list before ZVFontFind runs, since the lookup that follows goes
        // through it.
        ZVFontCacheSetFontList(list);
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans Mono"), 0, 12, mono));
        // The field receives a reference of its own, apart from the one kept in mono. The tests go
        // on using mono for its fixed advance, and each reference is given back separately.
        field->font = ZVFontRetain(mono);
        field->open();
    }
    // Undoes OpenInMono in reverse: the field lets go of its font, then the fixture does, then the
    // cache forgets the list, and the graphics layer goes last. It also leaves the field closed,
    // so TearDown does not close it after the fonts are gone.
    void CloseInMono()
    {
        // The close gives the field's font back to the cache.
        field->close();
        ZVFontRelease(mono);
        mono = nullptr;
        // The cache is detached before the list is destroyed, or it would keep a pointer to freed
        // memory for the next test.
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        list = nullptr;
        ZVGfxLayerFinalize();
    }

    // A new field of the same id and name in place of the old one.
    void Renew()
    {
        // The close comes first because the field is about to be deleted, and an open one still
        // holds what it took on opening. The replacement is closed, so callers that need an open
        // field call open() afterwards.
        if (field->opened > 0)
            field->close();
        ZVField *fresh = new ZVField();
        // Keeping the id means the references that SetUp put on the two cards resolve to the new
        // field without being added again.
        fresh->id = field->id;
        ZVObjectSetNameFromCString(fresh, "F");
        fresh->rect = {10, 10, 200, 100};
        fresh->textheight = 16;
        // The old field leaves the stack's controls before the delete, so the stack never lists a
        // freed object. The new one is appended only after that, so two fields of one id are not
        // in the stack together.
        ZVStackRemoveControl(stack, field);
        delete field;
        field = fresh;
        ZVStackAppendControl(stack, field);
    }

    // Runs the lines; an error answers "error" and the first code of its list.
    std::string Run(const std::string &body)
    {
        // The body runs inside a handler with a try around it, so a refused set does not abort the
        // test but comes back as text: a value out of range reads "error 453". Script variables
        // such as s belong to one run, while the state of the field carries over to the next.
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }
};

// One script and the answer it must give. A script that checks that a refused value changes
// nothing has a try of its own, so it can go on after the error and read the property back: tab
// stops of 10,20 are still 10,20 after an attempt at 30,70000.
struct Case
{
    const char *script;
    // Either the text the script puts into msg or "error" with a code, compared exactly, so
    // "10,15,40" would not match "10, 15, 40". Where an empty answer is expected, many scripts put
    // brackets round it to make it visible.
    const char *expected;
};

// Every row set from a script and read back, on a closed field; errors where the value or the
// row refuses. Each case starts from a new field.
const Case kClosedCases[] = {
    {"put the autoTab of field \"F\" into msg", "false"},
    {"set the autoTab of field \"F\" to true\nput the autoTab of field \"F\" into msg", "true"},
    {"set the dontSearch of field \"F\" to true\nput the dontSearch of field \"F\" into msg", "true"},
    {"set the dontWrap of field \"F\" to true\nput the dontWrap of field \"F\" into msg", "true"},
    {"put the fixedLineHeight of field \"F\" into msg", "true"},
    {"set the fixedLineHeight of field \"F\" to false\nput the fixedLineHeight of field \"F\" into msg", "false"},
    {"set the lockText of field \"F\" to true\nput the lockText of field \"F\" into msg", "true"},
    {"set the sharedText of field \"F\" to true\nput the sharedText of field \"F\" into msg", "true"},
    {"set the showLines of field \"F\" to true\nput the showLines of field \"F\" into msg", "true"},
    {"set the hGrid of field \"F\" to true\nput the hGrid of field \"F\" into msg", "true"},
    {"set the vGrid of field \"F\" to true\nput the vGrid of field \"F\" && the dontWrap of field \"F\" into msg",
     "true true"},
    {"set the vGrid of field \"F\" to true\nset the dontWrap of field \"F\" to false\n"
     "put the dontWrap of field \"F\" into msg",
     "true"},
    {"set the listBehavior of field \"F\" to true\n"
     "put the dontWrap of field \"F\" && the lockText of field \"F\" into msg",
     "true true"},
    {"set the listBehavior of field \"F\" to true\nset the listBehavior of field \"F\" to false\n"
     "put the autoSelect of field \"F\" && the dontWrap of field \"F\" && the lockText of field \"F\" into msg",
     "false true true"},
    {"set the listBehavior of field \"F\" to true\nset the dontWrap of field \"F\" to false\n"
     "put the dontWrap of field \"F\" into msg",
     "true"},
    {"put the autoHilite of field \"F\" into msg", "true"},
    {"set the autoHilight of field \"F\" to false\nput the autoHilite of field \"F\" into msg", "false"},
    {"set the autoArm of field \"F\" to true\nput the autoArm of field \"F\" into msg", "true"},
    {"set the multipleHilites of field \"F\" to true\nput the multipleLines of field \"F\" into msg", "true"},
    {"set the noncontiguousHilites of field \"F\" to true\nput the noncontiguousHilites of field \"F\" into msg",
     "true"},
    {"set the toggleHilites of field \"F\" to true\nput the toggleHilites of field \"F\" into msg", "true"},
    {"set the threeDHilite of field \"F\" to true\nput the threeDHilite of field \"F\" into msg", "true"},
    {"set the lockText of field \"F\" to \"maybe\"", "error 449"},
    // Style.
    {"put the style of field \"F\" into msg", "rectangle"},
    {"set the opaque of field \"F\" to false\nput the style of field \"F\" into msg", "transparent"},
    {"set the showBorder of field \"F\" to false\nput the style of field \"F\" into msg", "opaque"},
    {"set the style of field \"F\" to \"transparent\"\nput the style of field \"F\" && the threeD of field \"F\" && "
     "the opaque of field \"F\" && the showBorder of field \"F\" into msg",
     "transparent true false false"},
    {"set the style of field \"F\" to \"shadow\"\nput the style of field \"F\" into msg", "shadow"},
    {"set the style of field \"F\" to \"rectangle\"\nput the style of field \"F\" into msg", "rectangle"},
    {"set the style of field \"F\" to \"scrolling\"\nput the style of field \"F\" && the vScrollbar of field \"F\" "
     "&& the showBorder of field \"F\" into msg",
     "scrolling true true"},
    {"set the style of field \"F\" to \"scrolling\"\nset the style of field \"F\" to \"opaque\"\n"
     "put the style of field \"F\" && the vScrollbar of field \"F\" into msg",
     "opaque false"},
    {"set the style of field \"F\" to \"wavy\"", "error 854"},
    // Indent, margins, scrollbars.
    {"set the firstIndent of field \"F\" to -12\nput the firstIndent of field \"F\" into msg", "-12"},
    {"set the firstIndent of field \"F\" to 40000", "error 453"},
    {"put the wideMargins of field \"F\" into msg", "false"},
    {"set the wideMargins of field \"F\" to true\nput the wideMargins of field \"F\" && the margins of field \"F\" "
     "into msg",
     "true 14"},
    {"set the margins of field \"F\" to \"14,8,8,8\"\nset the wideMargins of field \"F\" to true\n"
     "put the margins of field \"F\" into msg",
     "14,8,8,8"},
    {"set the hScroll of field \"F\" to 30\nput the hScroll of field \"F\" into msg", "0"},
    {"set the vScroll of field \"F\" to 30\nput the scroll of field \"F\" into msg", "0"},
    {"set the hScrollbar of field \"F\" to true\nput the hScrollbar of field \"F\" into msg", "true"},
    {"set the vScrollbar of field \"F\" to true\nput the vScrollbar of field \"F\" && the style of field \"F\" "
     "into msg",
     "true scrolling"},
    {"put the scrollbarWidth of field \"F\" into msg", "20"},
    {"set the scrollbarWidth of field \"F\" to 16\nput the scrollbarWidth of field \"F\" into msg", "16"},
    {"set the scrollbarWidth of field \"F\" to 70000", "error 453"},
    {"set the scrollbarWidth of field \"F\" to -1", "error 453"},
    {"put the formattedWidth of field \"F\" & \",\" & the formattedHeight of field \"F\" into msg", "0,0"},
    {"set the formattedWidth of field \"F\" to 10", "error 361"},
    {"put the pageHeights of field \"F\" & \"|\" & the pageRanges of field \"F\" into msg", "|"},
    {"set the pageHeights of field \"F\" to 10", "error 361"},
    // Enumerations.
    {"put the cursorMovement of field \"F\" into msg", "default"},
    {"set the cursorMovement of field \"F\" to \"visual\"\nput the cursorMovement of field \"F\" into msg",
     "visual"},
    {"set the cursorMovement of field \"F\" to \"sideways\"", "error 854"},
    {"put the textDirection of field \"F\" into msg", "auto"},
    {"set the textDirection of field \"F\" to \"rtl\"\nput the textDirection of field \"F\" into msg", "rtl"},
    {"set the textDirection of field \"F\" to \"LTR\"\nput the textDirection of field \"F\" into msg", "ltr"},
    {"put the textAlign of field \"F\" into msg", "left"},
    {"set the textAlign of field \"F\" to \"center\"\nput the textAlign of field \"F\" && "
     "the effective textAlign of field \"F\" into msg",
     "center center"},
    {"set the textAlign of field \"F\" to \"right\"\nset the textAlign of field \"F\" to empty\n"
     "put the textAlign of field \"F\" into msg",
     "left"},
    // Label.
    {"set the label of field \"F\" to \"Name\"\nput the title of field \"F\" into msg", "Name"},
    // Text in its forms.
    {"set the text of field \"F\" to \"one\" & return & \"two\"\nput line 2 of field \"F\" into msg", "two"},
    {"put \"a,b\" into field \"F\"\nput the textData of field \"F\" into msg", "a,b"},
    {"put \"abc\" into field \"F\"\nput the number of chars in the unicodeText of field \"F\" into msg", "6"},
    {"set the unicodeText of field \"F\" to the unicodeText of field \"F\"\nput field \"F\" into msg", ""},
    {"put \"h\" & numToCodepoint(0x65E5) into field \"F\"\nset the unicodeText of field \"F\" to the unicodeText of field \"F\"\n"
     "put codepointToNum(char 2 of field \"F\") && the number of chars of field \"F\" into msg",
     "26085 2"},
    {"put \"x\" into field \"F\"\nset the htmlText of field \"F\" to \"<p><b>bold</b> text</p>\"\n"
     "put field \"F\" into msg",
     "bold text"},
    {"set the htmlText of field \"F\" to \"<p><b>bold</b></p>\"\nput the htmlText of field \"F\" into msg",
     "<p><b>bold</b></p>"},
    {"set the htmlText of field \"F\" to \"<p>A</p><p>B</p>\"\nput the number of lines of field \"F\" into msg",
     "2"},
    {"set the effective htmlText of field \"F\" to \"x\"", "error 361"},
    {"set the rtfText of field \"F\" to \"{\\rtf1 {\\b bold} plain\\par}\"\nput field \"F\" into msg", "bold plain"},
    {"put \"keep\" into field \"F\"\nset the rtfText of field \"F\" to the rtfText of field \"F\"\n"
     "put field \"F\" into msg",
     "keep"},
    {"put \"one\" & return & \"two\" into field \"F\"\nput the styledText of field \"F\" into s\n"
     "put \"x\" into field \"F\"\nset the styledText of field \"F\" to s\nput field \"F\" into msg",
     "one\ntwo"},
    {"put \"ab\" into field \"F\"\nput the styledText of field \"F\" into s\n"
     "put s[1][\"runs\"][1][\"text\"] into msg",
     "ab"},
    {"put \"x\" into field \"F\"\nput empty into s\nset the styledText of field \"F\" to s\n"
     "put \"[\" & field \"F\" & \"]\" into msg",
     "[]"},
    {"put \"pq\" into field \"F\"\nput the number of elements of the formattedStyledText of field \"F\" into msg",
     "1"},
    {"put \"plain\" into field \"F\"\nput the plainText of field \"F\" into msg", "plain"},
    {"put \"ab\" into field \"F\"\nput the number of chars in the unicodePlainText of field \"F\" into msg", "4"},
    {"set the plainText of field \"F\" to \"x\"", "error 361"},
    {"set the formattedText of field \"F\" to \"a\" & return & return & \"b\"\n"
     "put the number of lines of field \"F\" into msg",
     "2"},
    {"set the formattedText of field \"F\" to \"a\" & return & \"b\"\nput field \"F\" into msg", "a b"},
    {"set the formattedText of field \"F\" to \"a\" & return\nput \"[\" & field \"F\" & \"]\" into msg", "[a ]"},
    {"set the unicodeFormattedText of field \"F\" to the unicodeText of field \"F\"\nput field \"F\" into msg", ""},
    {"put \"plain\" into field \"F\"\nput the encoding of field \"F\" into msg", "native"},
    {"put numToCodepoint(0x65E5) into field \"F\"\nput the encoding of field \"F\" into msg", "unicode"},
    {"put \"ab\" & return & numToCodepoint(0x65E5) into field \"F\"\nput the encoding of field \"F\" into msg", "mixed"},
    {"set the encoding of field \"F\" to \"native\"", "error 361"},
    // Lists on a closed field.
    {"set the listBehavior of field \"F\" to true\nput \"a\" & return & \"b\" into field \"F\"\n"
     "set the hilitedLines of field \"F\" to 2\nput \"[\" & the hilitedLine of field \"F\" & \"]\" into msg",
     "[]"},
    {"set the hilitedLines of field \"F\" to \"1,x\"", "error 453"},
    // Tab stops and widths.
    {"put \"[\" & the tabStops of field \"F\" & \"]\" into msg", "[]"},
    {"set the tabStops of field \"F\" to \"10,5,40\"\nput the tabStops of field \"F\" into msg", "10,15,40"},
    {"set the tabStops of field \"F\" to \"10,5,40\"\nput the tabWidths of field \"F\" into msg", "10,5,25"},
    {"set the tabWidths of field \"F\" to \"10,5\"\nput the tabStops of field \"F\" into msg", "10,15"},
    {"set the tabStops of field \"F\" to \"10,20\"\nset the tabStops of field \"F\" to empty\n"
     "put \"[\" & the tabStops of field \"F\" & \"]\" into msg",
     "[]"},
    {"set the tabStops of field \"F\" to \"10,20\"\nset the tabStops of field \"F\" to \"70000\"", "error 453"},
    {"set the tabStops of field \"F\" to \"10,20\"\ntry\nset the tabStops of field \"F\" to \"30,70000\"\n"
     "end try\nput the tabStops of field \"F\" into msg",
     "10,20"},
    {"set the tabStops of field \"F\" to \"10,20\"\ntry\nset the tabWidths of field \"F\" to \"40000,40000\"\n"
     "end try\nput the tabStops of field \"F\" into msg",
     "10,20"},
    {"set the tabStops of field \"F\" to \"65535\"\nput the tabStops of field \"F\" into msg", "65535"},
    {"set the tabStops of field \"F\" to \"10,x\"", "error 453"},
    {"set the tabWidths of field \"F\" to \"-4\"", "error 453"},
    {"set the tabAlign of field \"F\" to \"left,Justify,CENTER\"\nput the tabAlign of field \"F\" into msg",
     "left,justify,center"},
    {"set the tabAlign of field \"F\" to \"right\"\nset the tabAlign of field \"F\" to empty\n"
     "put \"[\" & the tabAlign of field \"F\" & \"]\" into msg",
     "[]"},
    {"set the tabAlign of field \"F\" to \"left\"\ntry\nset the tabAlign of field \"F\" to \"left, right\"\n"
     "end try\nput the tabAlign of field \"F\" into msg",
     "left"},
    // The object and control rows a field extends.
    {"set the textSize of field \"F\" to 18\nput the textSize of field \"F\" into msg", "18"},
    {"set the textFont of field \"F\" to \"Sans\"\nput the textFont of field \"F\" into msg", "Sans"},
    {"set the textStyle of field \"F\" to \"bold\"\nput the textStyle of field \"F\" into msg", "bold"},
    {"set the textHeight of field \"F\" to 20\nput the textHeight of field \"F\" into msg", "20"},
    {"set the borderWidth of field \"F\" to 3\nput the borderWidth of field \"F\" into msg", "3"},
    {"set the width of field \"F\" to 150\nput the width of field \"F\" into msg", "150"},
    {"set the rect of field \"F\" to \"0,0,100,50\"\nput the rect of field \"F\" into msg", "0,0,100,50"},
    {"set the leftMargin of field \"F\" to 20\nput the leftMargin of field \"F\" into msg", "20"},
};

// Runs the table on closed fields. Some answers differ from what was set. Tab stops of 10,5,40
// read back as 10,15,40, because 5 is below the stop before it and counts as a distance from it,
// 10 + 5 = 15; as widths the same stops are 10,5,25. Scrolls read 0 and hilited lines read empty
// here, while the table for open fields expects real values.
TEST_F(FieldPropertiesTest, RowsSetAndReadBackFromScripts)
{
    for (const Case &c : kClosedCases)
    {
        // All cases share the one EXPECT below, so the trace is what names the failing script.
        SCOPED_TRACE(c.script);
        // Cases would otherwise leak into each other. Turning listBehavior on also sets dontWrap
        // and lockText, for example, and turning it off again leaves both set.
        Renew();
        EXPECT_EQ(Run(c.script), c.expected);
    }
}

// The same rows on an open field, where they lay out, scroll, hilite and paginate.
const Case kOpenCases[] = {
    {"put \"a\" & return & \"b\" & return & \"c\" into field \"F\"\nset the listBehavior of field \"F\" to true\n"
     "set the hilitedLines of field \"F\" to \"3,1\"\nput the hilitedLines of field \"F\" into msg",
     "1,3"},
    {"set the hilitedLines of field \"F\" to 2\nput \"[\" & the hilitedLines of field \"F\" & \"]\" into msg", "[]"},
    {"set the listBehavior of field \"F\" to true\nput \"x\" & return & \"y\" into field \"F\"\n"
     "set the hilitedLine of field \"F\" to 2\nset the listBehavior of field \"F\" to false\n"
     "set the listBehavior of field \"F\" to true\nput \"[\" & the hilitedLines of field \"F\" & \"]\" into msg",
     "[]"},
    {"set the listBehavior of field \"F\" to true\nput \"x\" & return & \"y\" into field \"F\"\n"
     "set the hilitedLine of field \"F\" to 9\nput \"[\" & the hilitedLines of field \"F\" & \"]\" into msg",
     "[]"},
    {"put \"short\" into field \"F\"\nput the formattedHeight of field \"F\" into msg", "30"},
    {"put \"1\" & return & \"2\" & return & \"3\" & return & \"4\" & return & \"5\" & return & \"6\" & return & "
     "\"7\" & return & \"8\" into field \"F\"\nset the vScroll of field \"F\" to 20\n"
     "put the vScroll of field \"F\" into msg",
     "20"},
    {"put \"1\" & return & \"2\" & return & \"3\" & return & \"4\" & return & \"5\" & return & \"6\" & return & "
     "\"7\" & return & \"8\" into field \"F\"\nset the vScroll of field \"F\" to 5000\n"
     "put the vScroll of field \"F\" into msg",
     "36"},
    {"put \"1\" & return & \"2\" & return & \"3\" & return & \"4\" & return & \"5\" & return & \"6\" & return & "
     "\"7\" & return & \"8\" into field \"F\"\nset the vScroll of field \"F\" to 20\n"
     "set the hGrid of field \"F\" to true\nput the vScroll of field \"F\" into msg",
     "20"},
    {"put \"1\" & return & \"2\" & return & \"3\" & return & \"4\" & return & \"5\" & return & \"6\" & return & "
     "\"7\" & return & \"8\" into field \"F\"\nset the vScroll of field \"F\" to 20\n"
     "set the textDirection of field \"F\" to \"ltr\"\nput the vScroll of field \"F\" into msg",
     "0"},
    {"put \"keep\" into field \"F\"\nset the sharedText of field \"F\" to true\nput field \"F\" into msg", "keep"},
    {"put \"keep\" into field \"F\"\nset the sharedText of field \"F\" to true\n"
     "set the sharedText of field \"F\" to false\nput field \"F\" into msg",
     "keep"},
};

// The wheel keys: toward the user scrolls down by 15% of the content, away scrolls back; only a
// field with the vertical scrollbar scrolls.
TEST_F(FieldPropertiesTest, TheWheelScrollsAFieldWithItsScrollbar)
{
    field->open();
    // Forty lines of 16 are 640 pixels of text against 96 of content height, so there is room for
    // a full step and the result is not cut short at the end.
    Run("put 1 into s\nrepeat with i = 2 to 40\nput return & i after s\nend repeat\nput s into field \"F\"");
    constexpr uint32_t kWheelDown = 0xFF1C, kWheelUp = 0xFF1D;
    // A false answer means the key was not taken. The text is long enough to scroll, so only the
    // absent scrollbar can be the reason.
    EXPECT_FALSE(field->keydown(nullptr, kWheelDown));
    EXPECT_EQ(Run("put the vScroll of field \"F\" into msg"), "0");
    Run("set the vScrollbar of field \"F\" to true");
    // The share is taken from the visible content rectangle, not from the height of the text, and
    // the division drops the fraction: a height of 96 gives 1440 / 100 = 14.
    int32_t step = int32_t(ZVFieldGetContentRect(field).height) * 15 / 100;
    EXPECT_TRUE(field->keydown(nullptr, kWheelDown));
    EXPECT_EQ(Run("put the vScroll of field \"F\" into msg"), std::to_string(step));
    // One step back from one step down must land on 0 exactly, which holds only if both directions
    // use the same step.
    EXPECT_TRUE(field->keydown(nullptr, kWheelUp));
    EXPECT_EQ(Run("put the vScroll of field \"F\" into msg"), "0");
}

} // namespace

namespace
{

// Expected numbers follow from the layout. One line gives a formattedHeight of 30: margins of 8
// and 8, a line of 16, and 4 - 6 for the frame. With eight lines a scroll of 20 is kept as set,
// but 5000 is held to 36, the furthest the text goes. Changing the text direction returns the
// scroll to 0, while turning on hGrid keeps it.
TEST_F(FieldPropertiesTest, RowsOnAnOpenField)
{
    for (const Case &c : kOpenCases)
    {
        SCOPED_TRACE(c.script);
        Renew();
        // Renew hands back a closed field, so each case opens its own before the script runs.
        field->open();
        EXPECT_EQ(Run(c.script), c.expected);
    }
}

} // namespace

namespace
{

// Pages of the content height (96 here: 100 less a border of 2 on each side) in lines of 16.
TEST_F(FieldPropertiesTest, PagesCutTheTextAtTheContentHeight)
{
    field->open();
    // Every number below depends on this height, so the test stops here if it is not 96, instead
    // of failing on each of them in turn.
    ASSERT_EQ(ZVFieldGetContentHeight(field), 96);
    // Two lines of 16 are 32. The same two-line text shows that a page that is not full reports
    // what it uses, unlike the single paragraph that follows.
    EXPECT_EQ(Run("put \"a\" & return & \"b\" into field \"F\"\nput the pageHeights of field \"F\" into msg"), "32")
        << "two short paragraphs give the height they use";
    // The paragraph takes only 16 pixels, yet the answer is 96.
    EXPECT_EQ(Run("put \"ab\" into field \"F\"\nput the pageHeights of field \"F\" into msg"), "96")
        << "a single paragraph gives the whole page";
    // The text is the numbers 1 to 10 with a return between them and none after the last, which
    // matters for the character counts below.
    std::string ten = "put \"1\" into s\nrepeat with i = 2 to 10\nput return & i after s\nend repeat\n"
                      "put s into field \"F\"\n";
    // Ten lines are 160 pixels: six fill the first page with 96 and four are left, 64.
    EXPECT_EQ(Run(ten + "put the pageHeights of field \"F\" into msg"), "96\n64");
    EXPECT_EQ(Run(ten + "put the pageRanges of field \"F\" into msg"), "1,12\n13,20")
        << "the last page ends at the last character";
    // Reads the second range back as a chunk, to show that page ranges count characters the same
    // way chunk expressions do.
    EXPECT_EQ(Run(ten + "put char 13 to 20 of field \"F\" into msg"), "7\n8\n9\n10");
    // Pages come from the layout, which a closed field does not have, so the same text now answers
    // with no ranges at all.
    field->close();
    EXPECT_EQ(Run("put \"[\" & the pageRanges of field \"F\" & \"]\" into msg"), "[]");
}

// A line wider than 32,767 pixels is answered as it is, not wrapped to a negative number.
TEST_F(FieldPropertiesTest, FormattedSizeAboveSixteenBits)
{
    // The flag is set directly and before the open, so the very first layout already runs without
    // wrapping and the long text stays on one line.
    field->flags |= kZVFieldFlagDontWrap;
    OpenInMono();
    if (HasFatalFailure())
        return;
    // 2600 times "WW" is 5200 characters. At about 7 pixels each that is some 36,400, past the
    // 32,767 that a signed 16-bit number can hold.
    Run("repeat 2600 times\nput \"WW\" after s\nend repeat\nput s into field \"F\"");
    // The stored width is checked before the script's answer. Without it the next check could pass
    // on two small numbers and prove nothing about large ones.
    EXPECT_GT(field->formattedwidth, 32767);
    // The frame: 200 wide, of which 200 + 4 - 2 * 2 is inside.
    EXPECT_EQ(Run("put the formattedWidth of field \"F\" into msg"),
              std::to_string(field->leftmargin + field->rightmargin + field->formattedwidth));
    // 2500 lines of 16 come to 40,000 pixels, which takes the height over the same limit.
    Run("repeat 2500 times\nput \"x\" & return after s\nend repeat\nput s into field \"F\"");
    EXPECT_GT(field->formattedheight, 32767);
    // Unlike the width, where the frame's terms cancel out, the height keeps 4 - 6 = -2. One line
    // of 16 with margins of 8 shows it in small: 8 + 8 + 16 - 2 = 30, the figure expected in the
    // table for open fields.
    EXPECT_EQ(Run("put the formattedHeight of field \"F\" into msg"),
              std::to_string(field->topmargin + field->bottommargin + field->formattedheight + 4 - 6));
    CloseInMono();
}

// A style set on a piece inside a run of an open field leaves the rest of the run measured and
// drawn as it was: the block split off at the piece's end is open too.
TEST_F(FieldPropertiesTest, TextAfterAStyledPieceKeepsItsWidth)
{
    OpenInMono();
    if (HasFatalFailure())
        return;
    // Characters 3 to 5, the "agg" of "flagged", get the styles. Characters 12 to 16 are " two "
    // with both its spaces, in the same run but behind the styled piece.
    Run("put \"flagged one two three four five\" into field \"F\"");
    // Kept as a script line so that it can be joined to the line that sets a style; the width is
    // then measured in the same run, right after the change.
    const std::string width = "put the formattedWidth of char 12 to 16 of field \"F\" into msg";
    std::string before = Run(width);
    // Pins the starting width to five advances of the font, so the loop does not merely compare
    // one wrong width with another.
    EXPECT_EQ(before, std::to_string(5 * ZVFontGetFixedAdvance(mono)));
    // The styles are laid one over another on the same field, and "plain" takes them off last, so
    // the width must hold while the run is split and also once the styling is gone.
    for (const char *style : {"underline", "box", "bold", "plain"})
        EXPECT_EQ(Run(std::string("set the textStyle of char 3 to 5 of field \"F\" to \"") + style + "\"\n" + width),
                  before)
            << style;
    CloseInMono();
}

// A selection far down a scrolling field scrolls its end into view, a caret at the end of a long
// line in a field that does not wrap scrolls across to it, and the focus coming to a field leaves
// its scroll as it is (a click that brings the focus lands where the field showed).
TEST_F(FieldPropertiesTest, SelectionsAndTheCaretScrollIntoViewAndTheFocusDoesNot)
{
    OpenInMono();
    if (HasFatalFailure())
        return;
    // Thirty rows of 16 make at least 480 pixels, five times the content height. Each run that
    // starts with this text fills the field afresh.
    const std::string lines = "repeat with i = 1 to 30\nput \"row\" && i & return after s\nend repeat\nput s into field \"F\"\n";
    EXPECT_EQ(Run(lines + "select line 25 of field \"F\"\nput the vScroll of field \"F\" > 0 into msg"), "true");
    // The opposite case: a selection that is in view already, in the first line, must not move the
    // field.
    EXPECT_EQ(Run(lines + "set the vScroll of field \"F\" to 0\nselect char 1 to 3 of field \"F\"\n"
                          "put the vScroll of field \"F\" into msg"),
              "0");
    // The caret left at the end of the text, out of view once the field scrolls back.
    Run(lines + "select after text of field \"F\"");
    // The field gives up the focus before it is scrolled back, so the focusin two lines below is a
    // real arrival of the focus and not a repeat.
    field->focusout();
    Run("set the vScroll of field \"F\" to 0");
    field->focusin();
    // Read from the member directly, so no script runs between the focus coming in and the check.
    EXPECT_EQ(field->texty, 0);
    field->focusout();
    // Wrapping would keep the caret within the width and leave nothing to scroll across.
    field->flags |= kZVFieldFlagDontWrap;
    // "short start" is 11 characters and eight times " and more" adds 72. The 83 characters, at
    // about 7 pixels each, are some 580 pixels in a field 200 wide.
    EXPECT_EQ(Run("put \"short start\" into field \"F\"\nrepeat 8\nput \" and more\" after field \"F\"\nend repeat\n"
                  "select after text of field \"F\"\nput the hScroll of field \"F\" > 0 into msg"),
              "true");
    CloseInMono();
}

// The formatted geometry of characters where the text direction changes inside a line follows
// the glyphs as drawn, in advances of a monospaced font from where ten Latin letters start under
// the same alignment: in "ab" & Arabic & "cd" the Arabic run stands reversed, and a centred
// right-to-left line of ten characters starts with its Latin word.
TEST_F(FieldPropertiesTest, FormattedGeometryAcrossDirectionChanges)
{
    OpenInMono();
    if (HasFatalFailure())
        return;
    // Three letters given by code point, so the source file itself needs no Arabic text.
    const std::string arabic = "numToCodepoint(1576) & numToCodepoint(1610) & numToCodepoint(1578)";
    // The mixed text has 3 + 3 + 3 = 9 characters and the right-to-left one 3 + 7 = 10. The second
    // must have ten, as many as the Latin line that supplies the origin, or centring would start
    // the two at different places.
    const std::string mixed = "\"ab \" & " + arabic + " & \" cd\"", right_to_left = arabic + " & \" center\"";
    // Hides the Case of the scripts within this test. The text is held by reference, so the
    // strings above must outlive the table; left and width are counted in advances, not pixels.
    struct Case { const char *align; const std::string &text; const char *chunk; int32_t left, width; };
    // Characters are numbered in typing order and placed in drawing order. In the mixed line
    // columns 0 to 2 hold "ab ", 3 to 5 the Arabic run reversed, and 6 the next space. So
    // character 4 lies in column 5 and character 6 in column 3, and the chunk 3 to 4 spans columns
    // 2 to 5, a width of 4. In the centred line "center" takes columns 0 to 5, the space 6, and
    // the first letter column 9.
    const Case cases[] = {
        {"left", mixed, "char 4", 5, 1},       // the first Arabic letter is drawn rightmost of its run
        {"left", mixed, "char 6", 3, 1},
        {"left", mixed, "char 7", 6, 1},       // the space after the run
        {"left", mixed, "char 3 to 4", 2, 4},
        {"left", mixed, "char 4 to 6", 3, 3},
        {"center", right_to_left, "char 1 to 10", 0, 10},
        {"center", right_to_left, "char 1", 9, 1},
        {"center", right_to_left, "char 5 to 10", 0, 6},
    };
    int32_t a = ZVFontGetFixedAdvance(mono);
    for (const Case &c : cases)
    {
        std::string align = std::string("set the textAlign of field \"F\" to \"") + c.align + "\"\n";
        // Measuring where plain Latin text starts under the same alignment takes margins and
        // centring out of the comparison, so the table needs only whole columns.
        int32_t origin = std::stoi(Run(align + "put \"abcdefghij\" into field \"F\"\n"
                                               "put the formattedLeft of char 1 of field \"F\" into msg"));
        std::string of = " of " + std::string(c.chunk) + " of field \"F\"";
        // The subtraction binds tighter than the joining &, so the script answers left minus
        // origin, a comma, then the width. For character 4 of the mixed line that is five advances
        // and one advance.
        EXPECT_EQ(Run(align + "put " + c.text + " into field \"F\"\nput the formattedLeft" + of + " - " +
                      std::to_string(origin) + " & \",\" & the formattedWidth" + of + " into msg"),
                  std::to_string(c.left * a) + "," + std::to_string(c.width * a))
            << c.align << " " << c.chunk;
    }
    CloseInMono();
}

// Needs no stack or field, so it runs outside the fixture. An array starts as a null pointer with
// a count of 0, and each append updates both through its arguments.
TEST(PairArray, AppendsAndKeepsTheArrayWhenMemoryRunsOut)
{
    ZVPairArrayElement *pairs = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(ZVPairArrayAppend(pairs, count, 1, 12));
    ASSERT_TRUE(ZVPairArrayAppend(pairs, count, 13, 20));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(pairs[1].first, 13);
    EXPECT_EQ(pairs[1].second, 20);
    // The failure is armed just before the third append, which has to ask for memory to grow the
    // array and so must report false.
    __ZVMemoryFailAfter(1);
    EXPECT_FALSE(ZVPairArrayAppend(pairs, count, 21, 30));
    // Switched off at once, since the setting is not tied to this test and would otherwise reach
    // allocations that come later.
    __ZVMemoryFailAfter(0);
    // A failed append has to leave the count and the old elements as they were, with the pointer
    // still valid to read here and to free below.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(pairs[0].second, 12);
    // The array belongs to the caller, which frees it once, whatever the last append answered.
    ZVMemoryDeleteArray(pairs);
}

} // namespace

namespace
{

// Clicks on a list of five lines by its switches, from hilited lines 2 and the focus on 2.
struct ClickCase
{
    // Property names separated by commas and without spaces, because each name goes into a script
    // line just as it is cut out.
    const char *switches; // set to true before the clicks
    // Line numbers from 1, clicked in this order. A number past the last line stands for a click
    // that hits no line.
    std::vector<uint32_t> clicks;
    // The same two keys are held for every click of a case.
    bool shift, control;
    const char *expected;
};

TEST_F(FieldPropertiesTest, ClicksHiliteListLinesByTheSwitches)
{
    const ClickCase cases[] = {
        {"", {4}, false, false, "4"},
        {"", {4, 1}, false, false, "1"},
        {"multipleHilites", {5}, true, false, "2,3,4,5"},
        {"multipleHilites", {1}, true, false, "1,2"},
        {"", {5}, true, false, "5"},
        {"toggleHilites", {2}, false, false, ""},
        {"toggleHilites", {4}, false, false, "4"},
        {"toggleHilites,multipleHilites", {4, 5}, false, false, "2,4,5"},
        {"toggleHilites,multipleHilites", {4, 4}, false, false, "2"},
        {"noncontiguousHilites,multipleHilites", {4}, false, true, "2,4"},
        {"noncontiguousHilites,multipleHilites", {4}, false, false, "4"},
        {"noncontiguousHilites,multipleHilites", {5, 1}, false, true, "1,2,5"},
        {"", {9}, false, false, "2"},
    };
    for (const ClickCase &c : cases)
    {
        SCOPED_TRACE(c.switches);
        Renew();
        field->open();
        std::string script = "put \"a\" & return & \"b\" & return & \"c\" & return & \"d\" & return & \"e\" into field "
                             "\"F\"\nset the listBehavior of field \"F\" to true\n";
        std::string switches = c.switches;
        // Cuts the switches apart at the commas. For "toggleHilites,multipleHilites" the comma is
        // at 13, so the first name is characters 0 to 12 and the next search starts at 14. With no
        // further comma the length passed to substr is larger than what remains, which substr cuts
        // to the end of the string. No switches means no pass at all, or the script would get a
        // line with no property name.
        for (size_t start = 0; !switches.empty() && start <= switches.size();)
        {
            size_t comma = switches.find(',', start);
            script += "set the " + switches.substr(start, comma - start) + " of field \"F\" to true\n";
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        Run(script + "set the hilitedLines of field \"F\" to 2");
        // The clicks go straight to the list code with a line number, so this test does not depend
        // on pointer positions; the next one covers those.
        for (uint32_t line : c.clicks)
            ZVFieldClickList(field, line, c.shift, c.control);
        EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), c.expected);
    }
    // autoHilite off: clicks hilite nothing.
    Run("set the autoHilite of field \"F\" to false\nset the hilitedLines of field \"F\" to empty");
    // Uses the field of the last case, which is still an open list. The false answer tells the
    // caller that the click hilited nothing.
    EXPECT_FALSE(ZVFieldClickList(field, 3, false, false));
}

// A press over the third line of an open list hilites it; a press below the text changes nothing.
TEST_F(FieldPropertiesTest, APressHilitesTheLineUnderThePointer)
{
    field->open();
    Run("put \"a\" & return & \"b\" & return & \"c\" into field \"F\"\nset the listBehavior of field \"F\" to true");
    int32_t line = field->fixedheight;
    // With a height of 0 all the positions below would fall on the same point, so the test stops
    // here instead.
    ASSERT_GT(line, 0);
    field->mx = 50;
    // Two whole lines and a half below the top of the text is the middle of the third: with lines
    // of 16, 2 * 16 + 8 = 40 pixels down. The middle keeps the point clear of rounding at the line
    // edges.
    field->my = int16_t(ZVFieldGetTextOriginY(field) + field->topy + 2 * line + line / 2);
    // Lines count from 1, which leaves 0 free to mean that there is no line at the point, as
    // checked further down.
    EXPECT_EQ(ZVFieldLineAtPoint(field, field->my), 3u);
    // Setting up the list may have sent messages of its own. Clearing them makes the
    // selectionChanged found below one that came after this point.
    Heard().clear();
    field->mousedown(1);
    field->mouseup(1, true);
    EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), "3");
    EXPECT_NE(std::find(Heard().begin(), Heard().end(), "Main:selectionChanged"), Heard().end());
    // Two pixels past the end of the third and last line, 3 * 16 + 2 = 50 down: still inside the
    // field but under its text.
    field->my = int16_t(ZVFieldGetTextOriginY(field) + field->topy + 3 * line + 2);
    EXPECT_EQ(ZVFieldLineAtPoint(field, field->my), 0u);
    field->mousedown(1);
    field->mouseup(1, true);
    EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), "3");
}

} // namespace

namespace
{

// Dragging over a list moves the hilite, or stretches the run with multipleHilites; a locked
// autoArm list follows the pointer without a press.
TEST_F(FieldPropertiesTest, DragsAndAutoArmFollowThePointer)
{
    field->open();
    Run("put \"a\" & return & \"b\" & return & \"c\" & return & \"d\" into field \"F\"\n"
        "set the listBehavior of field \"F\" to true");
    int32_t line = field->fixedheight;
    auto y_of = [&](int32_t n) { return int16_t(ZVFieldGetTextOriginY(field) + field->topy + (n - 1) * line + line / 2); };
    field->mx = 50;
    field->my = y_of(1);
    field->mousedown(1);
    field->mousemove(50, y_of(3));
    field->mouseup(1, true);
    EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), "3");
    Run("set the multipleHilites of field \"F\" to true");
    field->my = y_of(2);
    field->mousedown(1);
    field->mousemove(50, y_of(4));
    field->mousemove(50, y_of(3));
    field->mouseup(1, true);
    EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), "2,3");
    // multipleHilites goes off so that each move answers with one line. The text is locked, as
    // autoArm needs, because listBehavior locked it earlier.
    Run("set the multipleHilites of field \"F\" to false\nset the autoArm of field \"F\" to true");
    field->mousemove(50, y_of(4));
    EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), "4");
    field->mousemove(50, y_of(1));
    EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), "1");
    // A toggling list takes a double press as a second click.
    Run("set the autoArm of field \"F\" to false\nset the toggleHilites of field \"F\" to true");
    field->my = y_of(2);
    field->mousedown(1);
    field->mouseup(1, true);
    EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), "2");
    field->doubledown(1);
    field->doubleup(1);
    EXPECT_EQ(Run("put \"[\" & the hilitedLines of field \"F\" & \"]\" into msg"), "[]");
}

} // namespace

namespace
{

// The caret keys move the hilite of a list of twelve lines: a line, a page, to either end.
TEST_F(FieldPropertiesTest, CaretKeysMoveTheHiliteOfAList)
{
    field->open();
    Run("put 1 into s\nrepeat with i = 2 to 12\nput return & i after s\nend repeat\nput s into field \"F\"\n"
        "set the listBehavior of field \"F\" to true\nset the hilitedLines of field \"F\" to 1");
    // Content height 96 less a line of 16: five lines a page.
    constexpr uint32_t kPageUp = 0xFF55, kPageDown = 0xFF56;
    // The steps run in order on one list, each from the line where the one before stopped: 2 + 5 =
    // 7, 7 + 5 = 12, then down and right stay at 12. Back up, 12 - 5 = 7, left gives 6, 6 - 5 = 1,
    // and up stays at 1. A step moved or taken out changes what all the later ones must expect.
    const struct
    {
        uint32_t key;
        const char *expected;
    } steps[] = {
        {kZVKeyDown, "2"}, {kZVKeyDown, "3"}, {kZVKeyUp, "2"}, {kPageDown, "7"}, {kPageDown, "12"},
        {kZVKeyDown, "12"}, {kZVKeyRight, "12"}, {kPageUp, "7"}, {kZVKeyLeft, "6"}, {kPageUp, "1"}, {kZVKeyUp, "1"},
    };
    // ZVTextArrows is global, so its value is kept and put back after the loop. The checks in the
    // loop are EXPECTs, which do not leave the test early, so the restoring line is reached even
    // when a step fails.
    bool arrows = ZVTextArrows;
    ZVTextArrows = true;
    for (const auto &step : steps)
    {
        // Cleared at each step, so the check after the loop sees only the messages of the last
        // one.
        Heard().clear();
        // The list takes the key even at its first or last line, where the hilite cannot move.
        EXPECT_TRUE(field->keydown(nullptr, step.key));
        EXPECT_EQ(Run("put the hilitedLines of field \"F\" into msg"), step.expected);
    }
    ZVTextArrows = arrows;
    EXPECT_NE(std::find(Heard().begin(), Heard().end(), "Main:selectionChanged"), Heard().end());
}

} // namespace

namespace
{

// A list taking the focus hilites its focus line and says "focusIn"; a toggling one does not.
TEST_F(FieldPropertiesTest, AListTakingTheFocusHilitesItsFocusLine)
{
    for (bool toggle : {false, true})
    {
        // A hilite left from the first round would hide whether the focus sets one, so the second
        // round gets a new field.
        Renew();
        field->open();
        Run(std::string("put \"a\" & return & \"b\" into field \"F\"\nset the listBehavior of field \"F\" to true\n") +
            "set the toggleHilites of field \"F\" to " + (toggle ? "true" : "false"));
        // Drops what the script above may have caused, so that the messages found below follow the
        // focus.
        Heard().clear();
        field->focusin();
        EXPECT_EQ(Run("put \"[\" & the hilitedLines of field \"F\" & \"]\" into msg"), toggle ? "[]" : "[1]");
        EXPECT_NE(std::find(Heard().begin(), Heard().end(), "Main:focusIn"), Heard().end());
        // The text of a list is locked, so taking the focus does not open it for editing as it
        // would an ordinary field.
        EXPECT_EQ(std::find(Heard().begin(), Heard().end(), "Main:openField"), Heard().end());
        // The field gives up the focus before the next round deletes it.
        field->focusout();
    }
}

} // namespace

namespace
{

// A page lower than a line still takes each paragraph as a page of its own, with its
// characters counted, so the ranges keep matching the text.
TEST_F(FieldPropertiesTest, APageLowerThanALineHoldsAParagraphEach)
{
    // Set before the open, so the first layout already has the low page: 10 less the border of 4
    // leaves 6 pixels, under the 16 of one line.
    field->rect.height = 10;
    field->open();
    // Each page reports the 16 pixels of its paragraph, not the 6 of the page. A cut that insisted
    // on lines that fit would never get past the first one.
    EXPECT_EQ(Run("put \"ab\" & return & \"c\" into field \"F\"\nput the pageHeights of field \"F\" into msg"),
              "16\n16");
    // "ab" and its return are characters 1 to 3, and "c" is character 4 alone. Had the first page
    // counted nothing, the second would not start at 4.
    EXPECT_EQ(Run("put the pageRanges of field \"F\" into msg"), "1,3\n4,4");
}

// Wider margins and a first indent change where lines break: the text wraps again at once.
TEST_F(FieldPropertiesTest, MarginsAndIndentWrapTheTextAgain)
{
    OpenInMono();
    if (HasFatalFailure())
        return;
    // Eight words of five letters and a space, about 43 pixels each: four a line in 184, three in
    // the 172 that wide margins leave.
    Run("repeat 8 times\nput \"abcde \" after s\nend repeat\nput s into field \"F\"");
    // The heights are read from the member straight after each script and the field is not
    // reopened, so a change can come only from the set itself. Four words a line make two lines,
    // 32 pixels, and three a line make three, 48.
    int32_t before = field->formattedheight;
    Run("set the wideMargins of field \"F\" to true");
    EXPECT_GT(field->formattedheight, before) << "a narrower text area takes more lines";
    int32_t wide = field->formattedheight;
    Run("set the firstIndent of field \"F\" to 60");
    // At least as high rather than higher, because an indent need not add a line. Taking 60 from
    // 172 leaves 112, room for two words on the first line, and the other six still fit on two
    // lines of three.
    EXPECT_GE(field->formattedheight, wide);
    EXPECT_EQ(Run("put the formattedHeight of field \"F\" > 0 into msg"), "true");
    CloseInMono();
}

} // namespace
