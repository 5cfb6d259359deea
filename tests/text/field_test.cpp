// Fields on a card: their text put, read and replaced in pieces from scripts, per-card text,
// the record written into a stack file and read back, the layout's geometry, typing and caret
// keys through the key entry point, selection and find.
#include "controls/controls_install.h"
#include "stacks/stack_fixture.h"

#include "stacks/control_properties.h"
#include "display/display.h"
#include "display/transfer_data.h"
#include "engine/engine.h"
#include "system/system.h"
#include "objects/object_events.h"
#include "objects/property_sets.h"
#include "objects/selection.h"
#include "script/object_services.h"
#include "stacks/stack_file.h"
#include "script/chunk_eval.h"
#include "stacks/stack_services.h"
#include "text/field.h"

#include <fstream>
#include <iterator>

using namespace stacktest;

namespace
{

class FieldTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVField *field = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack("Main", 2);
        field = AddField("F", {10, 10, 200, 100});
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        StackFixture::TearDown();
    }

    ZVField *AddField(const char *name, ZVRectangle rect)
    {
        ZVField *made = new ZVField();
        made->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(made, name);
        made->rect = rect;
        ZVStackAppendControl(stack, made);
        for (uint32_t i = 1; i <= 2; i++)
            EXPECT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, i), made->id));
        return made;
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }

    std::string FieldText(uint32_t card_id = 0)
    {
        ZVStringRef text = nullptr;
        EXPECT_TRUE(ZVFieldGetRangeText(field, card_id, 0, kZVFieldNoIndex, text));
        std::string out = Text(text);
        ZVValueRelease(text);
        return out;
    }

    std::vector<uint8_t> Write(ZVStack *which)
    {
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        EXPECT_EQ(ZVStackFileWrite(which, out), kZVIOStatusNormal);
        std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                                   static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
        ZVStreamRelease(out);
        return bytes;
    }

    ZVStack *Read(const std::vector<uint8_t> &bytes, uint32_t &r_status)
    {
        ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *loaded = nullptr;
        r_status = ZVStackFileRead(in, nullptr, loaded);
        ZVStreamRelease(in);
        if (loaded != nullptr)
            made.push_back(loaded);
        return loaded;
    }
};

ZVField *FirstField(ZVStack *stack)
{
    ZVObject *head = stack->controls;
    for (ZVObject *object = head; object != nullptr;)
    {
        if (ZVField *field = ZVObjectAsField(object))
            return field;
        object = ZVDLListNext(object);
        if (object == head)
            break;
    }
    return nullptr;
}

// Puts into the field and into pieces of it, and reads pieces and the whole back, as scripts see
// them.
TEST_F(FieldTest, ScriptsPutAndReadTextAndChunks)
{
    struct Case
    {
        const char *script;
        const char *expected;
    } cases[] = {
        {"put \"hello\" & return & \"world\" into field \"F\"\nput field \"F\" into msg", "hello\nworld"},
        {"put line 2 of field \"F\" into msg", "world"},
        {"put the number of lines of field \"F\" into msg", "2"},
        {"put \"J\" into char 1 of field \"F\"\nput line 1 of field \"F\" into msg", "Jello"},
        {"put \" wide\" after line 2 of field \"F\"\nput line 2 of field \"F\" into msg", "world wide"},
        {"put \"one\" & return & \"two\" into word 2 of line 2 of field \"F\"\nput field \"F\" into msg",
         "Jello\nworld one\ntwo"},
        {"put \"x\" before field \"F\"\nput char 1 to 3 of field \"F\" into msg", "xJe"},
        {"put field \"F\" into msg", "xJello\nworld one\ntwo"},
        {"put empty into field \"F\"\nput the number of chars of field \"F\" into msg", "0"},
        // The whole text read into a variable stays as it was read when either side changes,
        // styled or plain, one paragraph or more.
        {"set the htmlText of field \"F\" to \"<b>bold</b> and plain\"\nput field \"F\" into tKeep\n"
         "put \"X\" after char 2 of field \"F\"\nput tKeep & \"|\" & field \"F\" into msg",
         "bold and plain|boXld and plain"},
        {"put the text of field \"F\" into tKeep\nput \"Y\" after tKeep\n"
         "put tKeep & \"|\" & field \"F\" & \"|\" & the textStyle of char 1 to 5 of field \"F\" into msg",
         "boXld and plainY|boXld and plain|bold"},
        {"put field \"F\" into tKeep\ndelete char 1 to 6 of field \"F\"\nput \"Z\" into char 1 of tKeep\n"
         "put tKeep & \"|\" & field \"F\" into msg",
         "ZoXld and plain|and plain"},
        {"put \"one\" & return & \"two\" into field \"F\"\nput field \"F\" into tKeep\n"
         "put \"!\" after line 2 of field \"F\"\nput tKeep & \"|\" & field \"F\" into msg",
         "one\ntwo|one\ntwo!"},
        {"put \"plain\" into field \"F\"\nput field \"F\" into tKeep\nput empty into field \"F\"\n"
         "put tKeep & \"|\" & field \"F\" & \"|\" & the length of tKeep into msg",
         "plain||5"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), c.expected);
    }
}

// Each card keeps its own text unless the field shares one text across cards.
TEST_F(FieldTest, TextIsKeptPerCardUnlessShared)
{
    ZVCard *one = ZVStackGetCardByNumber(stack, 1), *two = ZVStackGetCardByNumber(stack, 2);
    stack->curcard = one;
    EXPECT_EQ(Run("put \"first\" into field \"F\""), "");
    stack->curcard = two;
    EXPECT_EQ(Run("put \"second\" into field \"F\"\nput field \"F\" into msg"), "second");
    EXPECT_EQ(FieldText(one->id), "first");
    EXPECT_EQ(FieldText(two->id), "second");
    field->flags |= kZVFieldFlagSharedText;
    EXPECT_EQ(Run("put \"both\" into field \"F\""), "");
    stack->curcard = one;
    EXPECT_EQ(Run("put field \"F\" into msg"), "both");
}

// Margins (negative ones too), first indent, tab stops, flags, text direction and the text of
// every card come back from a stack file; the bytes written again are the same.
TEST_F(FieldTest, RecordRoundTripsThroughTheStackFile)
{
    ZVCard *one = ZVStackGetCardByNumber(stack, 1), *two = ZVStackGetCardByNumber(stack, 2);
    stack->curcard = one;
    Run("put \"alpha\" & return & \"beta\" into field \"F\"");
    stack->curcard = two;
    Run("put \"gamma\" into field \"F\"");
    field->leftmargin = -3;
    field->topmargin = 12;
    field->indent = 5;
    field->text_direction = 1;
    field->tabs = new uint16_t[2]{20, 45};
    field->ntabs = 2;
    field->flags |= kZVFieldFlagTabStops | kZVFieldFlagDontSearch;
    std::vector<uint8_t> bytes = Write(stack);
    uint32_t status = 0;
    ZVStack *loaded = Read(bytes, status);
    ASSERT_EQ(status, kZVIOStatusNormal);
    ZVField *back = FirstField(loaded);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Text(back->name), "F");
    EXPECT_EQ(back->leftmargin, -3);
    EXPECT_EQ(back->topmargin, 12);
    EXPECT_EQ(back->indent, 5);
    EXPECT_EQ(back->text_direction, 1);
    ASSERT_EQ(back->ntabs, 2);
    EXPECT_EQ(back->tabs[1], 45);
    EXPECT_NE(back->flags & kZVFieldFlagDontSearch, 0u);
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVFieldGetRangeText(back, one->id, 0, kZVFieldNoIndex, text));
    EXPECT_EQ(Text(text), "alpha\nbeta");
    ZVValueRelease(text);
    ASSERT_TRUE(ZVFieldGetRangeText(back, two->id, 0, kZVFieldNoIndex, text));
    EXPECT_EQ(Text(text), "gamma");
    ZVValueRelease(text);
    EXPECT_EQ(Write(loaded), bytes);
}

// A saved stack with one byte of its font table changed (kept in the fuzz corpus): the entry of
// the first word's font lost its name, so that word takes the default font, which no object
// holds. A script reads the field's text through every writer; the RTF's font table names the
// default font and the other one, and no writer reads a name given back between its walks (the
// sanitize build judges that).
TEST_F(FieldTest, AFontEntryWithoutANameLeavesTheWritersSound)
{
    std::ifstream in(std::string(ZV_TEST_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_stack_file/font_entry_without_name",
                     std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // A default font no object holds, given back at the end.
    struct DefaultFont
    {
        ZVStringRef saved = ZVDispatchDefaultFont;
        DefaultFont() { ZVStringCreateWithCString("Default Face", ZVDispatchDefaultFont); }
        ~DefaultFont()
        {
            ZVValueRelease(ZVDispatchDefaultFont);
            ZVDispatchDefaultFont = saved;
        }
    } default_font;
    uint32_t status = 0;
    ZVStack *loaded = Read(bytes, status);
    ASSERT_EQ(status, kZVIOStatusNormal);
    loaded->owner = loaded; // as the fixture's own stacks, which no dispatcher holds
    loaded->curcard = ZVStackGetCardByNumber(loaded, 1);
    // Names given back first wait in the pool of names, so that a name the export gives back is
    // not handed out again at once: the sanitize build then sees any read of it.
    std::vector<ZVNameRef> passing(64);
    for (size_t i = 0; i < passing.size(); i++)
    {
        std::string name = "Passing " + std::to_string(i);
        ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(name.data()), uint32_t(name.size()),
                                                passing[i]));
    }
    for (ZVNameRef name : passing)
        ZVValueRelease(name);
    std::string out = RunStackTest(loaded, "on test\n"
                                           "  try\n"
                                           "    put the rtfText of field 1 & return into tOut\n"
                                           "    put the htmlText of field 1 & return after tOut\n"
                                           "    get the styledText of field 1\n"
                                           "    put \"runs:\" & the number of elements of it[1][\"runs\"] after tOut\n"
                                           "    put tOut\n"
                                           "  catch e\n"
                                           "    put \"error \" & e\n"
                                           "  end try\n"
                                           "end test\n");
    EXPECT_NE(out.find("{\\fonttbl{\\f0\\fnil \\fcharset0 Default Face;}{\\f1\\fnil \\fcharset0 Beta;}}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\\pard \\f0 \\fs"), std::string::npos) << out;
    EXPECT_NE(out.find("one \\f1 \\fs30 two"), std::string::npos) << out;
    EXPECT_NE(out.find("<font face=\"Beta\" size=\"20\">two</font>"), std::string::npos) << out;
    EXPECT_NE(out.find("runs:3"), std::string::npos) << out;
}

// A tab-stop count larger than what the record holds fails the read instead of reading past it.
TEST_F(FieldTest, TabStopCountIsBoundedByTheRecord)
{
    field->tabs = new uint16_t[1]{0x7777};
    field->ntabs = 1;
    field->flags |= kZVFieldFlagTabStops;
    std::vector<uint8_t> bytes = Write(stack);
    // The count precedes the one stop: find the stop and raise the count before it.
    size_t at = 0;
    for (size_t i = 2; i + 1 < bytes.size(); i++)
        if (bytes[i] == 0x77 && bytes[i + 1] == 0x77 && bytes[i - 2] == 0 && bytes[i - 1] == 1)
            at = i - 2;
    ASSERT_NE(at, 0u);
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xF0;
    uint32_t status = 0;
    Read(bytes, status);
    EXPECT_NE(status, kZVIOStatusNormal);
}

// Tab stops from their two property forms and back; a bad item fails with error 204.
TEST_F(FieldTest, TabStopsParseAndFormat)
{
    struct Case
    {
        bool widths;
        const char *text;
        std::vector<uint16_t> stops;
    } cases[] = {
        {false, "10,5", {10, 15}},
        {true, "10,5", {10, 15}},
        {false, "10, 25, 40", {10, 25, 40}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text);
        uint16_t *stops = nullptr, count = 0;
        ZVStringRef text = Str(c.text);
        ASSERT_TRUE(ZVFieldParseTabStops(c.widths, text, stops, count));
        ZVValueRelease(text);
        EXPECT_EQ(std::vector<uint16_t>(stops, stops + count), c.stops);
        delete[] stops;
    }
    uint16_t stops[] = {10, 25};
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVFieldFormatTabStops(true, stops, 2, text));
    EXPECT_EQ(Text(text), "10,15");
    ZVValueRelease(text);
    uint16_t *none = nullptr, count = 0;
    ZVStringRef bad = Str("10,x");
    EXPECT_FALSE(ZVFieldParseTabStops(false, bad, none, count));
    ZVValueRelease(bad);
    EXPECT_TRUE(HasExecutionError(204));
    // A closed field without stops has one of eight default space widths.
    const uint16_t *tabs = nullptr;
    bool vgrid = true;
    ZVFieldGetTabStops(field, tabs, count, vgrid);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tabs[0], 64);
    EXPECT_FALSE(vgrid);
}

// An open field lays its paragraphs out: the formatted height grows by a line for every
// paragraph, short text keeps the scroll at 0, and the content geometry follows the border.
TEST_F(FieldTest, LayoutAndGeometry)
{
    field->borderwidth = 2;
    field->textheight = 16; // the line height
    EXPECT_EQ(ZVFieldGetContentRect(field).x, 12);
    EXPECT_EQ(ZVFieldGetContentWidth(field), 200);
    EXPECT_EQ(ZVFieldGetLayoutWidth(field), 184);
    EXPECT_EQ(ZVFieldGetTextOriginX(field), 18);
    Run("put \"a\" & return & \"b\" & return & \"c\" into field \"F\"");
    field->open();
    ASSERT_NE(field->paragraphs, nullptr);
    EXPECT_GT(field->fixedheight, 0);
    EXPECT_EQ(field->formattedheight, 3 * field->fixedheight);
    EXPECT_FALSE(field->vscroll(50, false)) << "short text does not scroll";
    EXPECT_EQ(field->texty, 0);
    Run("put \"1\" & return & \"2\" & return & \"3\" & return & \"4\" & return & \"5\" & return & \"6\" & return & "
        "\"7\" & return & \"8\" & return & \"9\" & return & \"10\" into field \"F\"");
    EXPECT_EQ(field->formattedheight, 10 * field->fixedheight);
    EXPECT_TRUE(field->vscroll(1000, false));
    int32_t adjusted = ZVFieldGetContentRect(field).height + ((field->flags & kZVFieldFlagShowBorder) != 0 ? 0 : 4);
    EXPECT_EQ(field->texty, field->topmargin + field->bottommargin + field->formattedheight - 12 - adjusted)
        << "scrolling past the end stops at the end";
    field->close();
    EXPECT_EQ(field->paragraphs, nullptr);
    EXPECT_EQ(FieldText(), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
}

// Keys through the field's key entry point: typing, Return, BackSpace, Delete and the caret
// keys; "textChanged" is sent.
TEST_F(FieldTest, KeysTypeAndMoveTheCaret)
{
    bool saved_arrows = ZVTextArrows;
    ZVTextArrows = true;
    field->open();
    field->focusin();
    struct Step
    {
        const char *text;
        uint32_t key;
    } steps[] = {
        {"a", 'a'}, {"b", 'b'}, {"", kZVKeyReturn}, {"c", 'c'}, {"", kZVKeyLeft}, {"", kZVKeyLeft},
        {"", kZVKeyBackSpace}, {"X", 'X'}, {"", 0xFF50}, {"", kZVKeyDelete},
    };
    for (const Step &s : steps)
    {
        ZVStringRef text = Str(s.text);
        field->keydown(text, s.key);
        ZVValueRelease(text);
    }
    EXPECT_EQ(FieldText(), "X\nc");
    int32_t start = 0, end = 0;
    ASSERT_TRUE(ZVFieldGetSelectedRange(field, start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    ZVUndolistClear();
    field->close();
    ZVTextArrows = saved_arrows;
}

// Selecting a range over paragraphs answers its text; find marks the next match, wraps round
// and skips fields with dontSearch.
TEST_F(FieldTest, SelectionAndFind)
{
    Run("put \"red green\" & return & \"blue green\" into field \"F\"");
    field->open();
    ASSERT_TRUE(ZVFieldSelectRange(field, 4, 14, true));
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVFieldGetSelectedText(field, text));
    EXPECT_EQ(Text(text), "green\nblue");
    ZVValueRelease(text);
    ZVStringRef green = Str("GREEN");
    ASSERT_TRUE(ZVFieldFind(field, 0, 5, green, true));
    EXPECT_EQ(field->foundoffset, 4);
    ASSERT_TRUE(ZVFieldFind(field, 0, 5, green, true));
    EXPECT_EQ(field->foundoffset, 15);
    EXPECT_FALSE(ZVFieldFind(field, 0, 5, green, true)) << "no more after the last";
    ZVValueRelease(green);
    // The modes: where a match may stand and how much of the text it marks.
    struct Case
    {
        int32_t mode;
        const char *text;
        int32_t offset, length; // -1: not found
    } cases[] = {
        {1, "gre", 4, 5},  {1, "reen", -1, 0}, {2, "gree", -1, 0}, {2, "green", 4, 5},
        {3, "blue", 10, 4}, {4, "ree", 5, 3},  {5, "d g", 2, 3},   {4, "purple", -1, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text);
        ZVFieldClearFound(field);
        ZVStringRef text = Str(c.text);
        EXPECT_EQ(ZVFieldFind(field, 0, c.mode, text, true), c.offset >= 0);
        ZVValueRelease(text);
        if (c.offset >= 0)
        {
            EXPECT_EQ(field->foundoffset, c.offset);
            EXPECT_EQ(field->foundlength, c.length);
        }
    }
    field->flags |= kZVFieldFlagDontSearch;
    ZVStringRef red = Str("red");
    EXPECT_FALSE(ZVFieldFind(field, 0, 4, red, true));
    ZVValueRelease(red);
    field->flags &= ~kZVFieldFlagDontSearch;
    // From scripts: select a piece, and find through the fields of the card.
    EXPECT_EQ(Run("select word 2 of line 2 of field \"F\"\nput empty"), "");
    ASSERT_TRUE(ZVFieldGetSelectedText(field, text));
    EXPECT_EQ(Text(text), "green");
    ZVValueRelease(text);
    EXPECT_EQ(Run("select after char 3 of field \"F\"\nput empty"), "");
    int32_t start = -1, end = -1;
    ASSERT_TRUE(ZVFieldGetSelectedRange(field, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    ZVFieldClearFound(field);
    EXPECT_EQ(Run("find \"blue\"\nput the result"), "");
    EXPECT_EQ(field->foundoffset, 10);
    EXPECT_EQ(Run("find whole \"gre\"\nput the result"), "not found");
    EXPECT_EQ(Run("find string \"en\" in field \"F\"\nput the result"), "");
    EXPECT_EQ(field->foundoffset, 7);
    field->close();
}

} // namespace

namespace
{

// Caret moves by their binding codes: characters across a paragraph end, words, sentences from
// the sentence break iterator, paragraphs and the whole text; Shift extends from the anchor.
TEST_F(FieldTest, CaretMovesByCode)
{
    Run("put \"One two.  Three four? Last\" & return & \"next\" into field \"F\"");
    field->open();
    field->focusin();
    struct Case
    {
        int32_t from;
        uint32_t code;
        int32_t to;
    } cases[] = {
        {0, 30, 3},   {3, 30, 7},   {7, 25, 4},   {4, 25, 0},   {12, 44, 21}, {5, 44, 8},
        {12, 40, 10}, {23, 40, 22}, {0, 46, 31},  {30, 42, 0},  {12, 27, 0},  {12, 32, 26},
        {26, 28, 27}, {27, 23, 26}, {0, 23, 0},   {31, 28, 31},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " code " + std::to_string(c.code));
        ZVFieldSelectRange(field, c.from, c.from, true);
        ASSERT_TRUE(ZVFieldMoveCaret(field, c.code, false));
        int32_t start = -1, end = -1;
        ASSERT_TRUE(ZVFieldGetSelectedRange(field, start, end));
        EXPECT_EQ(start, c.to);
        EXPECT_EQ(end, c.to);
    }
    // Shift: from 4 a word right twice selects "two." and then up to "Three"'s start run.
    ZVFieldSelectRange(field, 4, 4, true);
    field->anchor_index = 4;
    ZVFieldMoveCaret(field, 30, true);
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVFieldGetSelectedText(field, text));
    EXPECT_EQ(Text(text), "two");
    ZVValueRelease(text);
    ZVFieldMoveCaret(field, 23, true);
    ASSERT_TRUE(ZVFieldGetSelectedText(field, text));
    EXPECT_EQ(Text(text), "tw");
    ZVValueRelease(text);
    field->close();
}

// With visual movement the arrow keys walk a line with a right-to-left run across the screen,
// one place at a time: Right from "ab " enters the Hebrew run at its visual left edge. Without
// it they go in text order, and deleting goes in text order either way.
TEST_F(FieldTest, ArrowKeysFollowTheCursorMovement)
{
    bool saved_arrows = ZVTextArrows;
    ZVTextArrows = true;
    const std::string text =
        "\"ab \" & numToCodepoint(1488) & numToCodepoint(1489) & numToCodepoint(1490) & \" cd\"";
    struct Case
    {
        const char *movement;
        uint32_t key;
        std::vector<int32_t> carets;
    } cases[] = {
        {"visual", kZVKeyRight, {1, 2, 3, 5, 4, 3, 7, 8, 9, 9}},
        {"visual", kZVKeyLeft, {8, 7, 6, 4, 5, 6, 2, 1, 0, 0}},
        {"logical", kZVKeyRight, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
        {"logical", kZVKeyLeft, {8, 7, 6, 5, 4, 3, 2, 1, 0, 0}},
    };
    field->open();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.movement) + (c.key == kZVKeyRight ? " right" : " left"));
        Run("set the cursorMovement of field \"F\" to \"" + std::string(c.movement) + "\"\nput " + text +
            " into field \"F\"");
        field->focusin();
        int32_t from = c.key == kZVKeyRight ? 0 : 9;
        ZVFieldSelectRange(field, from, from, true);
        std::vector<int32_t> carets;
        for (size_t i = 0; i < c.carets.size(); i++)
        {
            field->keydown(nullptr, c.key);
            int32_t start = -1, end = -1;
            ASSERT_TRUE(ZVFieldGetSelectedRange(field, start, end));
            carets.push_back(end);
        }
        EXPECT_EQ(carets, c.carets);
    }
    // BackSpace at 5 takes the character before it in the text.
    Run("set the cursorMovement of field \"F\" to \"visual\"\nput " + text + " into field \"F\"");
    ZVFieldSelectRange(field, 5, 5, true);
    field->keydown(nullptr, kZVKeyBackSpace);
    EXPECT_EQ(Run("put codepointToNum(char 5 of field \"F\") into msg"), "1490");
    EXPECT_EQ(Run("put the number of chars of field \"F\" into msg"), "8");
    ZVUndolistClear();
    field->close();
    ZVTextArrows = saved_arrows;
}

// Typing is one undo record while it goes on at its end; undo puts the old text back and
// selects it, and undoing again types the text once more.
TEST_F(FieldTest, UndoOfTypingAndDeletion)
{
    Run("put \"abc\" into field \"F\"");
    field->open();
    field->focusin();
    ZVFieldSelectRange(field, 1, 2, true);
    for (const char *typed : {"X", "Y", "Z"})
    {
        ZVStringRef text = Str(typed);
        ASSERT_TRUE(ZVFieldTypeText(field, text));
        ZVValueRelease(text);
    }
    EXPECT_EQ(FieldText(), "aXYZc");
    EXPECT_EQ(ZVUndolistCount(), 1u);
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(FieldText(), "abc");
    ZVStringRef selected = nullptr;
    ASSERT_TRUE(ZVFieldGetSelectedText(field, selected));
    EXPECT_EQ(Text(selected), "b");
    ZVValueRelease(selected);
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(FieldText(), "aXYZc");
    // BackSpace at the end deletes a character, and undo brings it back.
    ZVFieldSelectRange(field, 5, 5, true);
    ZVStringRef none = Str("");
    field->keydown(none, kZVKeyBackSpace);
    EXPECT_EQ(FieldText(), "aXYZ");
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(FieldText(), "aXYZc");
    ZVValueRelease(none);
    ZVUndolistClear();
    field->close();
}

// Splitting keeps blocks covering both parts with their styles, also after a vertical tab;
// joining puts them back.
TEST_F(FieldTest, SplitAndJoinKeepTheBlocks)
{
    ZVParagraph *ring = ZVParagraphCreate();
    ZVStringRef text = Str("ab\vcdef");
    ASSERT_TRUE(ZVParagraphSetText(ring, text));
    ZVValueRelease(text);
    ZVBlock *bold = ZVBlockSplit(ring->blocks, 4);
    ASSERT_NE(bold, nullptr);
    ASSERT_TRUE(ZVBlockSetTextStyle(bold, true, 0x100));
    auto coverage = [](ZVParagraph *p) {
        std::string out;
        ZVBlock *b = p->blocks;
        do
        {
            ZVTextStyle style = 0;
            out += std::to_string(b->start) + "+" + std::to_string(b->length) +
                   (ZVBlockGetTextStyle(b, style) ? "b" : "") + " ";
            b = b->next_block();
        } while (b != p->blocks);
        return out + "/" + std::to_string(ZVParagraphGetLength(p));
    };
    struct Case
    {
        int32_t at;
        const char *first, *second;
    } cases[] = {
        {3, "0+3 /3", "0+1 1+3b /4"},
        {5, "0+4 4+1b /5", "0+2b /2"},
        {7, "0+4 4+3b /7", "0+0b /0"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.at);
        ZVParagraph *copy = ZVParagraphCopy(ring);
        ZVParagraph *head = copy;
        ZVParagraph *made = ZVParagraphSplitAt(copy, c.at);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(coverage(copy), c.first);
        EXPECT_EQ(coverage(made), c.second);
        ASSERT_TRUE(ZVParagraphJoinNext(copy, head, true));
        EXPECT_EQ(copy->next, copy);
        ZVStringRef joined = nullptr;
        ASSERT_TRUE(ZVParagraphGetText(copy, joined));
        EXPECT_EQ(Text(joined), "ab\vcdef");
        ZVValueRelease(joined);
        ZVParagraphDeleteRing(head);
    }
    ZVParagraphDeleteRing(ring);
}

} // namespace

// Deleting pieces of a field's text takes each piece with its separator; several pieces of one
// field are marked before any goes, and a piece past the end deletes nothing.
TEST_F(FieldTest, ScriptsDeletePiecesOfText)
{
    struct Case
    {
        const char *script;
        const char *expected;
    } cases[] = {
        {"delete line 2 of field \"F\"", "one\nthree four\nfive"},
        {"delete word 1 of line 3 of field \"F\"", "one\ntwo\nfour\nfive"},
        {"delete char 1 to 3 of field \"F\"", "\ntwo\nthree four\nfive"},
        {"delete last line of field \"F\"", "one\ntwo\nthree four"},
        {"delete line 9 of field \"F\"", "one\ntwo\nthree four\nfive"},
        {"delete line 1 of field \"F\" and line 3 of field \"F\"", "two\nfive"},
        {"delete line 1 of field \"F\" and word 1 of field \"F\"", "two\nthree four\nfive"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(std::string("put \"one\" & return & \"two\" & return & \"three four\" & return & \"five\" "
                                  "into field \"F\"\n") +
                      c.script + "\nput field \"F\" into msg"),
                  c.expected);
    }
}

// The clipboard keys of a focused field: copy leaves the text, cut deletes the selection as one
// undoable edit, paste replaces the selection as one; locked text takes none of them, a stack
// that cannot be modified no paste. The script's paste is undoable too.
TEST_F(FieldTest, ClipboardKeysCutCopyAndPaste)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    ASSERT_TRUE(ZVDisplayNoneCreate());
    ASSERT_TRUE(ZVTransferDataInitialize());
    Run("put \"abc def\" into field \"F\"");
    field->open();
    field->focusin();
    struct Step
    {
        int32_t start, end;
        uint32_t key;
        uint32_t flags; // field flags set for this step
        const char *text, *clipboard;
    } steps[] = {
        {4, 7, 0x1004ff02, 0, "abc def", "def"},
        {0, 4, 0x1004ff03, 0, "def", "abc "},
        {3, 3, 0x1004ff04, 0, "defabc ", "abc "},
        {0, 1, 0x1004ff04, 0, "abc efabc ", "abc "},
        {0, 3, 0x1004ff03, kZVFieldFlagLockText, "abc efabc ", "abc "},
        {4, 6, 0x1004ff02, kZVFieldFlagLockText, "abc efabc ", "abc "},
        {0, 0, 0x1004ff04, kZVFieldFlagLockText, "abc efabc ", "abc "},
        {0, 0, kZVKeyInsert, 0, "abc abc efabc ", "abc "},
    };
    ZVStringRef none = Str("");
    for (const Step &s : steps)
    {
        SCOPED_TRACE(s.text);
        uint32_t saved = field->flags;
        field->flags |= s.flags;
        ZVFieldSelectRange(field, s.start, s.end, true);
        if (s.key == kZVKeyInsert)
        {
            // Shift+Insert, with Shift held as the display reports it while typing.
            ZVDisplayCurrent->typing = 1;
            ZVDisplayCurrent->typingmodifiers = kZVModifierShift;
            field->keydown(none, s.key);
            ZVDisplayCurrent->typing = 0;
            ZVDisplayCurrent->typingmodifiers = 0;
        }
        else
            field->keydown(none, s.key);
        field->flags = saved;
        EXPECT_EQ(FieldText(), s.text);
        EXPECT_EQ(Run("put the clipboardData[\"text\"] into msg"), s.clipboard);
    }
    // Undo takes back the last paste, and a redo puts it again.
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(FieldText(), "abc efabc ");
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(FieldText(), "abc abc efabc ");
    // A stack that cannot be modified takes no paste; the script's paste replaces the selection
    // and undo takes it back.
    stack->flags |= kZVStackFlagCantModify;
    ZVFieldSelectRange(field, 0, 2, true);
    field->keydown(none, 0x1004ff04);
    EXPECT_EQ(FieldText(), "abc abc efabc ");
    stack->flags &= ~kZVStackFlagCantModify;
    ZVFieldSelectRange(field, 0, 8, true);
    EXPECT_EQ(Run("paste\nput field \"F\" into msg"), "abc efabc ");
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(FieldText(), "abc abc efabc ");
    ZVValueRelease(none);
    ZVUndolistClear();
    field->focusout();
    field->close();
    ZVTransferDataFinalize();
    ZVDisplayRelease();
}

// A copied selection goes as styled text; pasting it keeps its styles, as one undoable edit. Any
// other text on the clipboard pastes plain.
TEST_F(FieldTest, ClipboardKeysKeepTheStyles)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    ASSERT_TRUE(ZVDisplayNoneCreate());
    ASSERT_TRUE(ZVTransferDataInitialize());
    Run("set the htmlText of field \"F\" to \"<p>a<b>bc</b>d</p><p>e</p>\"");
    field->open();
    field->focusin();
    ZVStringRef none = Str("");
    ZVFieldSelectRange(field, 1, 4, true);
    field->keydown(none, 0x1004ff02);
    EXPECT_EQ(Run("put keys(the clipboardData) into msg"), "styles\nrtf\nunicode\ntext");
    ZVFieldSelectRange(field, 6, 6, true);
    field->keydown(none, 0x1004ff04);
    EXPECT_EQ(FieldText(), "abcd\nebcd");
    EXPECT_EQ(Run("put the htmlText of field \"F\" into msg"), "<p>a<b>bc</b>d</p>\n<p>e<b>bc</b>d</p>");
    // The caret follows the pasted text; undo takes it away, redo puts it back with its styles.
    EXPECT_EQ(Run("put the selectedChunk into msg"), "char 10 to 9 of field 1");
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(FieldText(), "abcd\ne");
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(Run("put the htmlText of field \"F\" into msg"), "<p>a<b>bc</b>d</p>\n<p>e<b>bc</b>d</p>");
    // Plain text from a script pastes plain over the selection.
    Run("set the clipboardData to \"X\"");
    ZVFieldSelectRange(field, 0, 4, true);
    field->keydown(none, 0x1004ff04);
    EXPECT_EQ(Run("put the htmlText of line 1 of field \"F\" into msg"), "<p>X</p>");
    // Styles that do not unpickle paste nothing.
    Run("set the clipboardData[\"styles\"] to \"TMBR7000\" & numToByte(0) & numToByte(0) & numToByte(0) & "
        "numToByte(200) & \"junk\"");
    field->keydown(none, 0x1004ff04);
    EXPECT_EQ(FieldText(), "X\nebcd");
    ZVValueRelease(none);
    ZVUndolistClear();
    field->focusout();
    field->close();
    ZVTransferDataFinalize();
    ZVDisplayRelease();
}

// Sorting a field by lines or paragraphs moves the paragraphs with their styles, an empty last
// one staying last; items sort the plain text. A sort of a field on another card sorts its text.
TEST_F(FieldTest, ScriptsSortTheField)
{
    struct Case
    {
        const char *text, *script, *expected;
    } cases[] = {
        {"pear\nApple\nfig", "sort field \"F\"", "Apple\nfig\npear"},
        {"pear\nApple\nfig", "sort lines of field \"F\" descending", "pear\nfig\nApple"},
        {"10\n9\n100\nx", "sort lines of field \"F\" numeric", "x\n9\n10\n100"},
        {"10\n9\n100", "sort lines of field \"F\" descending numeric", "100\n10\n9"},
        {"b\na\n", "sort field \"F\"", "a\nb\n"},
        {"c,a,b\nz", "sort items of field \"F\"", "a,b\nz,c"},
        {"", "sort field \"F\"", ""},
        {"b 2\na 3\nc 1", "sort lines of field \"F\" by word 2 of each", "c 1\nb 2\na 3"},
    };
    // The engine makes the sort key's global at its start.
    ZVVariable *each = nullptr;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("each"), each));
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.script);
        ZVStringRef text = Str(c.text);
        EXPECT_TRUE(ZVFieldSetPlainTextOfCard(field, 0, text));
        ZVValueRelease(text);
        EXPECT_EQ(Run(std::string(c.script) + "\nput field \"F\" into msg"), c.expected);
    }
    field->open();
    EXPECT_EQ(Run("put \"pear\" & return & \"apple\" & return & \"fig\" into field \"F\""), "");
    EXPECT_EQ(Run("set the textStyle of line 3 of field \"F\" to \"bold\""), "");
    EXPECT_EQ(Run("set the textSize of char 1 of line 1 of field \"F\" to 20"), "");
    EXPECT_EQ(Run("sort lines of field \"F\"\nput field \"F\" into msg"), "apple\nfig\npear");
    EXPECT_EQ(Run("put the textStyle of line 2 of field \"F\" into msg"), "bold");
    EXPECT_EQ(Run("put the textStyle of line 1 of field \"F\" into msg"), "");
    EXPECT_EQ(Run("put the textSize of char 1 of line 3 of field \"F\" & \",\" & "
                  "the textSize of char 2 of line 3 of field \"F\" into msg"),
              "20,");
    field->close();
    EXPECT_EQ(Run("put \"b\" & return & \"a\" into field \"F\" of card 2\nsort field \"F\" of card 2\n"
                  "put field \"F\" of card 2 into msg"),
              "a\nb");
}

// Taking the focus schedules the caret's blink; each "internal" hides a shown caret or shows a
// hidden one and schedules the next after blinkRate; losing the focus cancels it.
TEST_F(FieldTest, TheCaretBlinksWhileTheFieldHasTheFocus)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    ASSERT_TRUE(ZVDisplayNoneCreate());
    auto pending = [&]() {
        uint32_t count = 0;
        for (uint32_t i = 0; i < ZVDisplayCurrent->nmessages; i++)
            count += ZVDisplayCurrent->messages[i].target == field &&
                     ZVNameIsEqualToCaseless(ZVDisplayCurrent->messages[i].message, ZVNameLookupCString("internal"));
        return count;
    };
    uint16_t saved_rate = ZVBlinkRate;
    ZVBlinkRate = 600;
    Run("put \"abc\" into field \"F\"");
    field->open();
    field->focusin();
    EXPECT_EQ(pending(), 1u);
    ZVRectangle caret;
    ZVNameRef internal = ZVNameLookupCString("internal");
    for (bool shown : {true, false, true})
    {
        EXPECT_EQ(ZVFieldGetCaretRect(field, caret), shown);
        field->timer(internal, nullptr);
        EXPECT_EQ(pending(), 1u);
    }
    EXPECT_FALSE(ZVFieldGetCaretRect(field, caret));
    field->focusout();
    EXPECT_EQ(pending(), 0u);
    field->timer(internal, nullptr);
    EXPECT_FALSE(ZVFieldGetCaretRect(field, caret));
    EXPECT_EQ(pending(), 0u);
    field->close();
    ZVBlinkRate = saved_rate;
    ZVDisplayRelease();
}

// Composing replaces the composed text on each step without undo records, replaces a selection
// first, and ends on a key (keeping the text), on clearing (taking it away) or on focus out.
TEST_F(FieldTest, CompositionReplacesItsOwnText)
{
    Run("put \"ab cd\" into field \"F\"");
    field->open();
    field->focusin();
    ZVUndolistClear();
    ZVFieldSelectRange(field, 3, 5, true);
    ASSERT_TRUE(ZVFieldBeginComposition(field));
    for (const char *step : {"k", "ka", "kan"})
    {
        ZVStringRef text = Str(step);
        ASSERT_TRUE(ZVFieldTypeText(field, text));
        ZVValueRelease(text);
    }
    EXPECT_EQ(FieldText(), "ab kan");
    int32_t start = 0, end = 0;
    ASSERT_TRUE(ZVFieldGetCompositionRange(field, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 6);
    ZVRectangle at_cursor;
    ASSERT_TRUE(ZVFieldGetCompositionRect(field, at_cursor, -1));
    EXPECT_EQ(ZVUndolistCount(), 0u);
    ZVFieldClearComposition(field);
    EXPECT_EQ(FieldText(), "ab ");
    ZVStringRef text = Str("x");
    ASSERT_TRUE(ZVFieldTypeText(field, text));
    // A caret key ends the composition and keeps its text; typing then is an ordinary edit.
    ZVStringRef none = Str("");
    field->keydown(none, 0xFF57);
    EXPECT_FALSE(ZVFieldGetCompositionRange(field, start, end));
    ASSERT_TRUE(ZVFieldTypeText(field, text));
    EXPECT_EQ(FieldText(), "ab xx");
    EXPECT_EQ(ZVUndolistCount(), 1u);
    // Focus out ends a composition too.
    ASSERT_TRUE(ZVFieldBeginComposition(field));
    field->focusout();
    EXPECT_FALSE(ZVFieldGetCompositionRange(field, start, end));
    ZVValueRelease(text);
    ZVValueRelease(none);
    ZVUndolistClear();
    field->close();
}
