// Drag and drop of text between and inside fields through the dispatcher: a press inside the
// selection, the engine's drag start, and a display that plays the platform's part (the drag
// enters the stack, moves to a point with modifiers and drops). Handlers in the stack script
// log the messages with "dropChunk" and "dragAction" and take or pass them.
#include "controls/controls_install.h"
#include "stacks/stack_fixture.h"

#include "display/display.h"
#include "display/font_list.h"
#include "graphics/gfx/gfx.h"
#include "display/transfer_data.h"
#include "engine/engine.h"
#include "system/system.h"
#include "modules/drag_drop.h"
#include "modules/pasteboard.h"
#include "objects/object_events.h"
#include "objects/property_sets.h"
#include "objects/selection.h"
#include "script/chunk_eval.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/stack_services.h"
#include "text/block.h"
#include "text/field.h"
#include "text/paragraph.h"

using namespace stacktest;

namespace
{

// Plays the platform's drag: over the stack to the target point with the modifiers, then drops.
class DragDisplay : public ZVDisplay
{
public:
    ZVStack *stack = nullptr;
    ZVPoint target = {0, 0};
    uint16_t modifiers = 0;
    bool double_click = false; // what the display says of the press
    bool IsDoubleClick() override { return double_click; }
    uint32_t PerformDragDrop(ZVWindowRef, void *pasteboard, uint32_t, void *, ZVPoint *) override
    {
        ZVDispatchDragEnterStack(stack, static_cast<ZVPasteboard *>(pasteboard));
        ZVDispatchDragMoveStack(stack, target, modifiers);
        return ZVDispatchDropStack(stack);
    }
};

const char kHandlers[] = "global gLog, gTake\n"
                         "on dragStart\n put \"start\" && the short name of the target & return after gLog\n"
                         " pass dragStart\nend dragStart\n"
                         "on dragDrop\n put \"drop\" && the short name of the target && the dropChunk && the dragAction"
                         " & return after gLog\n if gTake is \"drop\" then exit dragDrop\n"
                         " if gTake is \"edit\" then put \"XY\" before field \"A\"\n"
                         " if gTake is \"replace\" then put \"abcdefghij\" into field \"A\"\n pass dragDrop\nend dragDrop\n"
                         "on dragEnd\n put \"end\" && the short name of the target && the dragAction & return after gLog\n"
                         " if gTake is \"end\" then exit dragEnd\n pass dragEnd\nend dragEnd\n";

class FieldDropTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVField *a = nullptr, *b = nullptr;
    DragDisplay *display = nullptr;
    ZVFontList *list = nullptr;
    ZVFont *mono = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(ZVGfxLayerInitialize());
        ASSERT_TRUE(ZVFontListCreate(list));
        ZVFontCacheSetFontList(list);
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans Mono"), 0, 12, mono));
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        delete ZVDisplayCurrent;
        ZVDisplayCurrent = display = new DragDisplay();
        ASSERT_TRUE(ZVTransferDataInitialize());
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack("Main", 1);
        display->stack = stack;
        a = AddField("A", {10, 10, 300, 40});
        b = AddField("B", {10, 70, 300, 40});
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        // The close gives the fields' fonts back to the cache.
        if (stack->curcard->opened > 0)
            stack->curcard->close();
        ZVFontRelease(mono);
        ZVUndolistClear();
        ZVTransferDataFinalize();
        ZVDisplayRelease();
        StackFixture::TearDown();
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        ZVGfxLayerFinalize();
    }

    ZVField *AddField(const char *name, ZVRectangle rect)
    {
        ZVField *made_field = new ZVField();
        made_field->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(made_field, name);
        made_field->rect = rect;
        made_field->textheight = 16;
        made_field->font = ZVFontRetain(mono);
        ZVStackAppendControl(stack, made_field);
        EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, made_field->id));
        return made_field;
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, std::string(kHandlers) + "on test\n" + body + "\nend test\n");
    }

    void Open()
    {
        stack->opened++;
        stack->curcard->open();
        ASSERT_GT(a->opened, 0u);
    }

    // A point over the character at the index (its left half).
    ZVPoint PointAt(ZVField *field, int32_t index)
    {
        int16_t y = int16_t(field->rect.y + field->rect.height / 2);
        for (int16_t x = field->rect.x; x < field->rect.x + int16_t(field->rect.width); x++)
            if (ZVFieldIndexAtPoint(field, x, y) >= index)
                return {int16_t(x + 1), y};
        return {int16_t(field->rect.x + field->rect.width - 4), y};
    }

    // Selects [start, end) of A with the focus, presses inside it and drags to the index of the
    // target with the modifiers.
    void Drag(int32_t start, int32_t end, ZVField *target, int32_t index, uint16_t modifiers)
    {
        ZVCardFocusControl(stack->curcard, a);
        ZVFieldSelectRange(a, start, end, true);
        ZVPoint press = PointAt(a, start + 1);
        stack->mousemove(press.x, press.y);
        ZVPasteboardResetDragState();
        stack->mousedown(1);
        display->target = PointAt(target, index);
        display->modifiers = modifiers;
        ZVDispatchDragStartStack(stack);
    }

    std::string Text(ZVField *field)
    {
        ZVStringRef text = nullptr;
        EXPECT_TRUE(ZVFieldGetRangeText(field, 0, 0, kZVFieldNoIndex, text));
        std::string out = stacktest::Text(text);
        ZVValueRelease(text);
        return out;
    }
};

TEST_F(FieldDropTest, DroppedTextMovesOrCopiesAsTheScriptsLetIt)
{
    struct Case
    {
        const char *name;
        int32_t start, end;
        bool to_b;
        int32_t index;
        uint16_t modifiers;
        const char *take;
        const char *a_text, *b_text, *selected, *log;
    } cases[] = {
        // Inside one field a drag moves the text and selects it at its new place; Control
        // copies; neither sends "dragEnd".
        {"move inside", 4, 8, false, 13, 0, "", "one threetwo ", "xyz", "two ",
         "start A\ndrop A char 14 to 13 of field 1 move\n"},
        {"copy inside", 4, 8, false, 0, kZVModifierControl, "", "two one two three", "xyz", "two ",
         "start A\ndrop A char 1 to 0 of field 1 copy\n"},
        // Back inside the selection nothing changes; the field gets "dragDrop" and "dragEnd".
        {"inside the selection", 4, 8, false, 6, 0, "", "one two three", "xyz", "two ",
         "start A\ndrop A char 7 to 6 of field 1 move\nend A move\n"},
        // To another field the text moves: the source loses it when "dragEnd" is passed...
        {"move to another", 4, 8, true, 3, 0, "", "one three", "xyztwo ", "two ",
         "start A\ndrop B char 4 to 3 of field 2 move\nend A move\n"},
        // ... also when a "dragDrop" handler edited the source: the moved text goes, not what
        // lies where it was.
        {"source edited", 4, 8, true, 3, 0, "edit", "XYone three", "xyztwo ", "two ",
         "start A\ndrop B char 4 to 3 of field 2 move\nend A move\n"},
        {"source replaced", 4, 8, true, 3, 0, "replace", "abcdefghij", "xyztwo ", "two ",
         "start A\ndrop B char 4 to 3 of field 2 move\nend A move\n"},
        // ... and keeps it when a handler takes "dragEnd"; with Control it is a copy.
        {"source keeps it", 4, 8, true, 0, 0, "end", "one two three", "two xyz", "two ",
         "start A\ndrop B char 1 to 0 of field 2 move\nend A move\n"},
        {"copy to another", 0, 3, true, 1, kZVModifierControl, "", "one two three", "xoneyz", "one",
         "start A\ndrop B char 2 to 1 of field 2 copy\nend A copy\n"},
        // A handled "dragDrop" puts nothing in the field.
        {"drop taken", 0, 3, true, 1, kZVModifierControl, "drop", "one two three", "xyz", "one",
         "start A\ndrop B char 2 to 1 of field 2 copy\nend A copy\n"},
    };
    Open();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Run("put \"one two three\" into field \"A\"\nput \"xyz\" into field \"B\"\nput empty into gLog\n"
            "put \"" + std::string(c.take) + "\" into gTake");
        Drag(c.start, c.end, c.to_b ? b : a, c.index, c.modifiers);
        EXPECT_EQ(Text(a), c.a_text);
        EXPECT_EQ(Text(b), c.b_text);
        EXPECT_EQ(Run("put the selectedText into msg"), c.selected);
        EXPECT_EQ(Run("put gLog into msg"), c.log);
        EXPECT_EQ(Run("put the dropChunk & \"|\" & the dragSource into msg"), "|");
    }
}

// A press that the display counts as a further click after a double press selects the paragraph
// under it with its line end; a plain press leaves a caret there.
TEST_F(FieldDropTest, APressAfterADoublePressSelectsTheParagraph)
{
    Run("put \"first\" & return & \"alpha bravo\" & return & \"x\" into field \"A\"");
    Open();
    for (bool multiple : {true, false})
    {
        ZVCardFocusControl(stack->curcard, a);
        ZVFieldSelectRange(a, 0, 0, true);
        ZVPoint press = PointAt(a, 9); // in the second line, which the middle of the field shows
        stack->mousemove(press.x, press.y);
        display->double_click = multiple;
        stack->mousedown(1);
        stack->mouseup(1, false);
        display->double_click = false;
        EXPECT_EQ(Run("put the selectedChunk into msg"), multiple ? "char 7 to 18 of field 1" : "char 10 to 9 of field 1")
            << multiple;
    }
}

TEST_F(FieldDropTest, AMoveIsUndoneAndRedoneAsOneEdit)
{
    Open();
    Run("put \"one two three\" into field \"A\"");
    Drag(0, 4, a, 13, 0);
    ASSERT_EQ(Text(a), "two threeone ");
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(Text(a), "one two three");
    EXPECT_EQ(Run("put the selectedText into msg"), "one ");
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(Text(a), "two threeone ");
}

TEST_F(FieldDropTest, ALockedFieldTakesNoDropAndARelease)
{
    Open();
    Run("put \"one two three\" into field \"A\"\nput \"xyz\" into field \"B\"\nput empty into gLog\n"
        "set the lockText of field \"B\" to true");
    Drag(4, 8, b, 1, 0);
    EXPECT_EQ(Text(a), "one two three");
    EXPECT_EQ(Text(b), "xyz");
    EXPECT_EQ(Run("put gLog into msg"), "start A\nend A none\n");
    // A press inside the selection that never becomes a drag places the caret at the release.
    ZVFieldSelectRange(a, 4, 8, true);
    ZVPoint press = PointAt(a, 5);
    stack->mousemove(press.x, press.y);
    stack->mousedown(1);
    EXPECT_EQ(Run("put the selectedText into msg"), "two ");
    stack->mouseup(1, false);
    EXPECT_EQ(Run("put the selectedText into msg"), "");
    EXPECT_EQ(Run("put word 2 of the selectedChunk into msg"), "6");
}

// The mouse messages of a field by button, tool, lock and place: stack-script handlers log
// "mouseDown", "mouseUp", "mouseRelease", "linkClicked" and "selectionChanged".
const char kMouseHandlers[] =
    "global gMouse\n"
    "on mouseDown b\n put \"down\" && the short name of the target && b & return after gMouse\nend mouseDown\n"
    "on mouseUp b\n put \"up\" && the short name of the target && b & return after gMouse\nend mouseUp\n"
    "on mouseRelease b\n put \"release\" && the short name of the target && b & return after gMouse\n"
    "end mouseRelease\n"
    "on linkClicked t\n put \"link\" && the short name of the target && t & return after gMouse\nend linkClicked\n"
    "on selectionChanged\n put \"sel\" && the short name of the target & return after gMouse\n"
    "end selectionChanged\n";

class FieldMouseTest : public FieldDropTest
{
protected:
    std::string RunMouse(const std::string &body)
    {
        return RunStackTest(stack, std::string(kMouseHandlers) + "on test\n" + body + "\nend test\n");
    }

    // Presses the button at the index of A, moves to the release index (none: stays) and
    // releases, outside the field when asked.
    void Click(uint16_t button, int32_t index, int32_t release_index = -1, bool outside = false)
    {
        ZVPoint press = PointOn(index);
        stack->mousemove(press.x, press.y);
        stack->mousedown(button);
        if (release_index >= 0)
        {
            ZVPoint to = PointOn(release_index);
            stack->mousemove(to.x, to.y);
        }
        stack->mouseup(button, outside);
    }

    // A point over the character at the index, on the first line of A.
    ZVPoint PointOn(int32_t index)
    {
        int16_t y = int16_t(a->rect.y + 12);
        for (int16_t x = a->rect.x; x < a->rect.x + int16_t(a->rect.width); x++)
            if (ZVFieldIndexAtPoint(a, x, y) >= index)
                return {int16_t(x + 1), y};
        return {int16_t(a->rect.x + a->rect.width - 4), y};
    }

    // Word 2 of A ("two") becomes a link to "two-link".
    void MakeLink()
    {
        ZVBlock *link = ZVBlockSplit(a->paragraphs->blocks, 4);
        ASSERT_NE(link, nullptr);
        ASSERT_NE(ZVBlockSplit(link, 7), nullptr);
        ZVStringRef target = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("two-link", target));
        ASSERT_TRUE(ZVBlockSetLink(link, target));
        ZVValueRelease(target);
        a->paragraphs->dirty = 1;
        ZVFieldRelayout(a, true);
    }

    bool LinkHilited()
    {
        bool any = false;
        ZVBlock *b = a->paragraphs->blocks;
        do
        {
            any |= (b->flags & kZVBlockFlagLinkHilited) != 0;
            b = b->next_block();
        } while (b != a->paragraphs->blocks);
        return any;
    }
};

TEST_F(FieldMouseTest, PressAndReleaseMessagesFollowTheButtonAndTheField)
{
    struct Case
    {
        const char *name;
        const char *setup;
        uint16_t button;
        bool outside;
        const char *log;
    } cases[] = {
        // An editable field under the browse tool keeps button 1 and 2 to itself.
        {"editable left", "", 1, false, "sel A\n"},
        {"editable middle", "", 2, false, ""},
        {"editable right", "", 3, false, "down A 3\nup A 3\n"},
        {"editable right outside", "", 3, true, "down A 3\nrelease A 3\n"},
        {"editable without traversal", "set the traversalOn of field \"A\" to false", 1, false, "down A 1\n"},
        // A locked field tells every button.
        {"locked left", "set the lockText of field \"A\" to true", 1, false, "down A 1\nup A 1\n"},
        {"locked left outside", "set the lockText of field \"A\" to true", 1, true, "down A 1\nrelease A 1\n"},
        {"locked middle", "set the lockText of field \"A\" to true", 2, false, "down A 2\nup A 2\n"},
        // An empty locked list releases, it is never clicked up.
        {"empty list", "set the listBehavior of field \"A\" to true\nput empty into field \"A\"", 1, false,
         "down A 1\nrelease A 1\n"},
        {"list line", "set the listBehavior of field \"A\" to true", 1, false, "down A 1\nsel A\nup A 1\n"},
        // A pressed link, released on it.
        {"link", "set the lockText of field \"A\" to true", 1, false, "down A 1\nlink A two-link\n"},
    };
    Open();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RunMouse("set the lockText of field \"A\" to false\nset the listBehavior of field \"A\" to false\n"
                 "set the traversalOn of field \"A\" to true\nput \"one two three\" into field \"A\"\n" +
                 std::string(c.setup) + "\nput empty into gMouse");
        if (std::string(c.name) == "link")
            MakeLink();
        Click(c.button, 5, -1, c.outside);
        EXPECT_EQ(RunMouse("put gMouse into msg"), c.log);
    }
    // An empty editable field takes the focus and the caret from a press.
    ZVCardFocusControl(stack->curcard, b);
    RunMouse("put empty into field \"A\"");
    Click(1, 0);
    EXPECT_EQ(RunMouse("put the selectedChunk into msg"), "char 1 to 0 of field 1");
}

TEST_F(FieldMouseTest, APressedLinkHilitesWhileThePointerStaysOnIt)
{
    Open();
    RunMouse("put \"one two three\" into field \"A\"\nset the lockText of field \"A\" to true\nput empty into gMouse");
    MakeLink();
    ZVPoint on = PointOn(5), off = PointOn(10);
    stack->mousemove(on.x, on.y);
    stack->mousedown(1);
    EXPECT_TRUE(LinkHilited());
    stack->mousemove(off.x, off.y);
    EXPECT_FALSE(LinkHilited());
    stack->mousemove(on.x, on.y);
    EXPECT_TRUE(LinkHilited());
    // Released off the link: "mouseUp" and no "linkClicked"; the link is not visited.
    stack->mousemove(off.x, off.y);
    stack->mouseup(1, false);
    EXPECT_EQ(RunMouse("put gMouse into msg"), "down A 1\nup A 1\n");
    EXPECT_FALSE(LinkHilited());
    ZVBlock *link = ZVParagraphGetBlockAt(a->paragraphs, 5, false, false);
    EXPECT_EQ(link->flags & kZVBlockFlagVisited, 0u);
    // Released on it: clicked and visited.
    Click(1, 5);
    EXPECT_EQ(RunMouse("put gMouse into msg"), "down A 1\nup A 1\ndown A 1\nlink A two-link\n");
    EXPECT_NE(ZVParagraphGetBlockAt(a->paragraphs, 5, false, false)->flags & kZVBlockFlagVisited, 0u);
}

TEST_F(FieldMouseTest, ShiftExtendsAndADragOutsideScrollsTheSelectionOn)
{
    Open();
    RunMouse("put \"one two three\" into field \"A\"");
    Click(1, 4);
    ZVDisplayOverrideModifiers(kZVModifierShift);
    Click(1, 8);
    ZVDisplayOverrideModifiers(-1);
    EXPECT_EQ(Run("put the selectedText into msg"), "two ");
    // Eight lines in a field two lines high: a press on the first line and the pointer below
    // the field extend the selection line by line as "internal2" comes.
    RunMouse("put \"l1\" & return & \"l2\" & return & \"l3\" & return & \"l4\" & return & \"l5\" & return &"
             " \"l6\" & return & \"l7\" & return & \"l8\" into field \"A\"\nset the vScroll of field \"A\" to 0");
    ZVPoint press = PointOn(1);
    stack->mousemove(press.x, press.y);
    stack->mousedown(1);
    stack->mousemove(press.x, int16_t(a->rect.y + a->rect.height + 5));
    std::string before = Run("put the selectedText into msg");
    int32_t scrolled = a->texty;
    for (int i = 0; i < 4; i++)
        a->timer(ZVNameLookupCString("internal2"), nullptr);
    EXPECT_GT(a->texty, scrolled);
    std::string after = Run("put the selectedText into msg");
    EXPECT_GT(after.size(), before.size());
    stack->mouseup(1, false);
    // The release ends the selecting: no more "internal2" steps extend it.
    a->timer(ZVNameLookupCString("internal2"), nullptr);
    EXPECT_EQ(Run("put the selectedText into msg"), after);
}

TEST_F(FieldMouseTest, AnEditableFieldHoldsTheTextCursorOverItsContent)
{
    Open();
    RunMouse("put \"one two three\" into field \"A\"");
    uint16_t held = ZVTextCursorHold;
    ZVPoint on = PointOn(2);
    stack->mousemove(on.x, on.y);
    EXPECT_EQ(ZVTextCursorHold, held + 1);
    stack->mousemove(on.x, int16_t(on.y + 1));
    EXPECT_EQ(ZVTextCursorHold, held + 1);
    stack->mousemove(5, 200);
    EXPECT_EQ(ZVTextCursorHold, held);
    // A locked field takes none.
    RunMouse("set the lockText of field \"A\" to true");
    stack->mousemove(on.x, on.y);
    EXPECT_EQ(ZVTextCursorHold, held);
}
} // namespace
