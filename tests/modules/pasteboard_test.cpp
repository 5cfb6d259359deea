// The Pasteboard module and the transfer data from scripts: the clipboard function and the keys,
// clipboardData and dragData by key with their conversions and failures, the drag properties,
// and copy, cut and paste of field text and of objects through the display's own clipboard.
#include "modules/interface_fixture.h"

#include "display/display.h"
#include "display/transfer_data.h"
#include "modules/interface_functions.h"
#include "modules/pasteboard.h"
#include "script/chunk_eval.h"
#include "text/field_settings.h"

using namespace stacktest;

namespace
{

// Runs small scripts against the Pasteboard module and compares the message text they leave with
// an expected string. Each test gets a fresh display without a user interface and fresh transfer
// data, so clipboard contents pass between scripts of one test but not between tests. Scripts
// write the clipboard or drag data in one format and read it in another, or copy and cut on the
// test stack and inspect both the clipboard and what remains. Many steps depend on the state left
// by the step before, so their order matters.
class PasteboardTest : public InterfaceTest
{
protected:
    // The display comes before the transfer data, whose clipboard belongs to it. The drag state is
    // reset separately, so that no acceptDrop, drag action or outgoing data is carried in from an
    // earlier test.
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ZVFieldsInitialize();
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVTransferDataInitialize());
        ZVPasteboardResetDragState();
    }
    // Takes things down in the reverse order of SetUp: transfer data, then the display, then the
    // interface and its stack.
    void TearDown() override
    {
        ZVTransferDataFinalize();
        ZVDisplayRelease();
        InterfaceTest::TearDown();
    }
    // Runs one body on the fixture's stack and returns its message text. The stack and the
    // clipboard outlive the call, so a later Run sees the objects and data an earlier one left.
    std::string Run(const std::string &body) { return RunAll(stack, {body})[0]; }
    ZVObject *Resolve(const char *reference)
    {
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, stack->curcard, nullptr, nullptr);
        ZVStringRef text = Str(reference);
        ZVObject *object = nullptr;
        if (!ZVObjectResolveReferenceText(ctxt, text, object))
            object = nullptr;
        ZVValueRelease(text);
        ZVExecContextDestroy(ctxt);
        return object;
    }
};

struct Case
{
    const char *body;
    const char *expected;
};

TEST_F(PasteboardTest, ClipboardDataByKey)
{
    // The rows share one clipboard and run in order. Setting a key replaces what was there: after
    // the text rows, setting "private" leaves no "text" key. The last row relies on the row before
    // it, since setting an unknown key changes nothing and the clipboard still answers "image".
    const Case cases[] = {
        {"put the clipboard into msg", "empty"},
        {"put keys(the clipboardData) into msg", ""},
        // Text is held as unicode.
        {"set the clipboardData[\"text\"] to \"caf\" & numToChar(233)\n"
         "put the clipboard && the clipboardData[\"text\"] && the clipboardData into msg",
         "text caf\xC3\xA9 caf\xC3\xA9"},
        {"set the clipboardData to \"a\"\nput keys(the clipboardData) into msg", "unicode\ntext"},
        {"set the clipboardData[\"text\"] to \"a\"\nput (\"text\" is among the keys of the clipboardData) && "
         "(\"image\" is among the keys of the clipboardData) && (\"image\" is not among the keys of the "
         "clipboardData) into msg",
         "true false true"},
        // Files are a path list; unicode text stands for one.
        {"set the clipboardData[\"files\"] to \"/tmp/a\" & return & \"/tmp/b\"\n"
         "put the clipboard & \";\" & keys(the clipboardData) & \";\" & line 2 of the clipboardData[\"text\"] "
         "into msg",
         "files;files\ntext;/tmp/b"},
        {"set the clipboardData[\"unicode\"] to textEncode(\"x/y\", \"UTF-16\")\n"
         "put the clipboardData[\"files\"] into msg",
         "x/y"},
        {"set the clipboardData[\"private\"] to \"p\"\nput the clipboard && the clipboardData[\"private\"] && "
         "(\"text\" is among the keys of the clipboardData) into msg",
         "private p false"},
        // An unknown key or a missing type reads empty and says so, without failing.
        {"put the clipboardData[\"bogus\"] & \";\" & the result into msg", ";format not available"},
        {"set the clipboardData[\"image\"] to \"GIF89a\"\nput the clipboardData[\"text\"] & \";\" & the result "
         "& \";\" & the clipboard into msg",
         ";format not available;image"},
        {"set the clipboardData[\"bogus\"] to \"x\"\nput the clipboard into msg", "image"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), c.expected);
    }
}

// Rich text is held as styles and read back in every text form; the keys name what it gives.
TEST_F(PasteboardTest, RichTextConvertsThroughStyles)
{
    // The row with "<p>x<b>y</b></p>" gives one paragraph of two runs, "x" and "y", so run 2 is
    // the bold one. The row that reads styles into p empties the clipboard before setting them
    // again, so the "s" it reads can only come from the pickle. In the last row the styles are a
    // pickle of a copied button: reading them fails, and the button count of 1 shows that the
    // attempt created no object.
    const Case cases[] = {
        {"set the clipboardData[\"html\"] to \"<p>one <b>two</b></p><p>three</p>\"\n"
         "put the clipboard & \";\" & keys(the clipboardData) & \";\" & the clipboardData[\"text\"] into msg",
         "text;styles\nrtf\nunicode\ntext;one two\nthree"},
        {"set the clipboardData[\"html\"] to \"<p>one <b>two</b></p>\"\n"
         "put the clipboardData[\"html\"] contains \"<b>two</b>\" into msg",
         "true"},
        {"set the clipboardData[\"html\"] to \"<p>one <b>two</b></p>\"\nput the clipboardData[\"rtf\"] into r\n"
         "put (char 1 to 6 of r is \"{\\rtf1\") && (r contains \"\\b\") && (r contains \"two\") into msg",
         "true true true"},
        {"set the clipboardData[\"rtf\"] to \"{\\rtf1\\ansi one {\\i two}\\par}\"\n"
         "put the clipboardData[\"text\"] && (the clipboardData[\"html\"] contains \"<i>two</i>\") into msg",
         "one two true"},
        {"set the clipboardData[\"html\"] to \"<p>x<b>y</b></p>\"\nput the clipboardData[\"styledText\"] into s\n"
         "put s[1][\"runs\"][2][\"text\"] && s[1][\"runs\"][2][\"style\"][\"textStyle\"] into msg",
         "y bold"},
        // A styled-text array goes in and out as the same paragraphs.
        {"put \"a\" into t[1][\"runs\"][1][\"text\"]\nput \"b\" into t[2][\"runs\"][1][\"text\"]\n"
         "put \"italic\" into t[2][\"runs\"][1][\"style\"][\"textStyle\"]\n"
         "set the clipboardData[\"styledText\"] to t\nput the clipboardData[\"styledText\"] into s\n"
         "put the clipboardData && s[2][\"runs\"][1][\"style\"][\"textStyle\"] into msg",
         "a\nb italic"},
        // Plain text gives one plain paragraph per line, and styles as a pickle.
        {"set the clipboardData to \"p\" & return & \"q\"\nput the clipboardData[\"styledText\"] into s\n"
         "put the number of elements of s && s[2][\"runs\"][1][\"text\"] && "
         "(byte 1 to 8 of the clipboardData[\"styles\"] is \"TMBR7000\") into msg",
         "2 q true"},
        {"set the clipboardData to \"p\"\nput the clipboardData[\"rtf\"] is empty into msg", "false"},
        // Stored styles are read back as they are; a pickle of anything but styled text is none.
        {"set the clipboardData[\"html\"] to \"<p>s</p>\"\nput the clipboardData[\"styles\"] into p\n"
         "set the clipboardData to empty\nset the clipboardData[\"styles\"] to p\nput the clipboardData into msg",
         "s"},
        {"set the clipboardData[\"styles\"] to \"TMBR7000garbage\"\n"
         "put the clipboardData[\"text\"] & \";\" & the result into msg",
         ";unable to query clipboard"},
        {"create button \"B\"\ncopy button \"B\"\nput the clipboardData[\"objects\"] into p\n"
         "set the clipboardData[\"styles\"] to p\nput the clipboardData[\"html\"] & \";\" & the result & \";\" & "
         "the number of buttons into msg",
         ";unable to query clipboard;1"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), c.expected);
    }
}

// Fills both stores in one script, each with a type the other lacks, so a mix-up would show in the
// keys as well as in the values.
TEST_F(PasteboardTest, DragDataIsApartFromTheClipboard)
{
    EXPECT_EQ(Run("set the clipboardData[\"text\"] to \"c\"\nset the dragData[\"private\"] to \"d\"\n"
                  "put (\"private\" is among the keys of the dragData) && (\"text\" is among the keys of the "
                  "dragData) && keys(the dragData) && the dragData[\"private\"] && the clipboardData into msg"),
              "true false private d c");
    // A press with no engine drag running clears the outgoing drag data.
    ZVPasteboardResetDragState();
    // With no drag data at all the result is "unable to query clipboard", unlike the "format not
    // available" given when data is present but lacks the type asked for.
    EXPECT_EQ(Run("put keys(the dragData) & \";\" & the dragData[\"private\"] & \";\" & the result into msg"),
              ";;unable to query clipboard");
}

TEST_F(PasteboardTest, DragProperties)
{
    // The rows build on each other. Setting the offset "3,4" while there is no drag image reads
    // back empty, but the value is kept: once the next row sets image 1004, the offset reads
    // "3,4". Source and destination are empty because no drag is running.
    const Case cases[] = {
        {"put the acceptDrop && the dragAction && the allowableDragActions into msg", "false none copy"},
        {"set the acceptDrop to true\nput the dragAction into msg", "copy"},
        {"set the dragAction to \"link\"\nput the acceptDrop into msg", "true"},
        {"set the acceptDrop to false\nput the dragAction into msg", "none"},
        {"set the allowableDragActions to \"move,link\"\nput the allowableDragActions into msg", "move,link"},
        {"set the dragImageOffset to \"3,4\"\nput \"[\" & the dragImageOffset & \"]\" into msg", "[]"},
        {"set the dragImage to 1004\nput the dragImage && the dragImageOffset into msg", "1004 3,4"},
        {"put \"[\" & the dragSource & the dragDestination & \"]\" into msg", "[]"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), c.expected);
    }
}

TEST_F(PasteboardTest, CopyAndCutFieldText)
{
    // Field "F" stays on the card and is used again by the two scripts below.
    EXPECT_EQ(Run("create field \"F\"\nput \"hello world\" into field \"F\"\n"
                  "copy char 1 to 5 of field \"F\"\nput the clipboardData into msg"),
              "hello");
    // The range goes as styled text.
    EXPECT_EQ(Run("set the htmlText of field \"F\" to \"<p>he<b>llo</b> world</p>\"\n"
                  "copy char 2 to 4 of field \"F\"\nput keys(the clipboardData) & \";\" & "
                  "(the clipboardData[\"html\"] contains \"e<b>ll</b>\") into msg"),
              "styles\nrtf\nunicode\ntext;true");
    // Characters 6 to 11 of "hello world" are " world", with its leading space, so the field keeps
    // "hello" and the space after the semicolon comes from the clipboard.
    EXPECT_EQ(Run("cut char 6 to 11 of field \"F\"\nput field \"F\" & \";\" & the clipboardData into msg"),
              "hello; world");
}

TEST_F(PasteboardTest, CopyAndPasteObjects)
{
    EXPECT_EQ(Run("create button \"B\"\ncopy button \"B\"\nput the clipboard & \";\" & keys(the clipboardData) "
                  "into msg"),
              "objects;objects");
    // Objects are pasted onto the current card of an open stack.
    stack->opened = 1;
    // Both values are set directly instead of through stack->open(). The mode stays 1 for the rest
    // of the test, while opened is raised only around each paste and put back to 0 after it.
    stack->mode = 1;
    // After a paste, "it" refers to the new object. The copy keeps the name "B", so the card now
    // has two buttons of that name.
    EXPECT_EQ(Run("paste\nput the short name of it && the number of buttons into msg"), "B 2");
    stack->opened = 0;
    // Only one of the two buttons named "B" is cut, which leaves 1.
    EXPECT_EQ(Run("cut button \"B\"\nput the number of buttons & \";\" & the clipboard into msg"), "1;objects");
    // Several objects go together; a cut deletes them only once they are on the clipboard.
    EXPECT_EQ(Run("create field \"F\"\ncut button \"B\" and field \"F\"\n"
                  "put the number of buttons + the number of fields into msg"),
              "0");
    stack->opened = 1;
    // The one paste brings back both the button and the field that were cut together, onto a card
    // that had neither.
    EXPECT_EQ(Run("paste\nput the number of buttons && the number of fields into msg"), "1 1");
    stack->opened = 0;
}

TEST_F(PasteboardTest, OneImageGoesAsObjectsAndAsItsPicture)
{
    // The image is 1 by 1, so its imageData is a single pixel of four bytes. Either picture format
    // is accepted: a PNG file has its name in bytes 2 to 4, after a first byte that is not a
    // letter, and a GIF file starts with its name. The clipboard still answers "objects", with
    // "image" only as a further key.
    EXPECT_EQ(Run("create image \"I\"\nset the rect of image \"I\" to 0,0,1,1\n"
                  "set the imageData of image \"I\" to numToByte(255) & numToByte(255) & numToByte(0) & numToByte(0)\n"
                  "copy image \"I\"\nput the clipboard & \";\" & keys(the clipboardData) & \";\" & "
                  "(byte 2 to 4 of the clipboardData[\"image\"] is \"PNG\" or byte 1 to 3 of "
                  "the clipboardData[\"image\"] is \"GIF\") into msg"),
              "objects;objects\nimage;true");
}

TEST_F(PasteboardTest, PasteWithNothingToPasteSaysSo)
{
    // The clipboard is empty in a fresh fixture, and this test does not mark the stack as opened
    // either. The paste reports this through the result instead of stopping the script, so the
    // line after it still runs.
    EXPECT_EQ(Run("paste\nput the result into msg"), "can't paste (empty clipboard or locked destination)");
}

} // namespace
