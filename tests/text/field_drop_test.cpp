// Drag and drop of text between and inside fields through the dispatcher: a press inside the
// selection, the engine's drag start, and a display that plays the platform's part (the drag
// enters the stack, moves to a point with modifiers and drops). Handlers in the stack script
// log the messages with "dropChunk" and "dragAction" and take or pass them.
#include "stacks/stack_fixture.h"

#include "display/display.h"
#include "display/font_list.h"
#include "graphics/gfx/gfx.h"
#include "display/transfer_data.h"
#include "host/engine.h"
#include "host/system.h"
#include "modules/drag_drop.h"
#include "modules/pasteboard.h"
#include "objects/object_events.h"
#include "objects/property_sets.h"
#include "objects/selection.h"
#include "script/chunk_eval.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "text/field.h"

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
                         " & return after gLog\n if gTake is \"drop\" then exit dragDrop\n pass dragDrop\nend dragDrop\n"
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
        ASSERT_TRUE(ZVFontListCreate(true, list));
        ZVFontCacheSetFontList(list);
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans Mono"), 0, 12, mono));
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        delete ZVDisplayCurrent;
        ZVDisplayCurrent = display = new DragDisplay();
        ASSERT_TRUE(ZVTransferDataInitialize());
        InstallScriptServices();
        ZVPropSetsInstallHooks();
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
        // Without the object layer's font hooks the close leaves the fields' fonts to the test.
        ZVFont *own_a = a->font, *own_b = b->font;
        if (stack->curcard->opened > 0)
            stack->curcard->close();
        if (a->font == nullptr)
            ZVFontRelease(own_a);
        if (b->font == nullptr)
            ZVFontRelease(own_b);
        ZVFontRelease(mono);
        ZVUndolistClear();
        ZVTransferDataFinalize();
        ZVDisplayRelease();
        ZVChunkObjectServicesInstall(nullptr);
        ZVFieldServicesInstall(nullptr);
        ZVFieldSettingsInstallLookup(nullptr);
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
} // namespace
