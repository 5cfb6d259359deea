// A field in a real stack window under a virtual X server: a click from xdotool gives it the
// keyboard focus and places the caret, typed keys and the caret keys edit its text, Control+Z
// undoes the typing, and scripts read the text back; Control+C and Control+V trade text with
// another program over the clipboard; selected text dragged with the mouse moves to another
// field, or is copied with Control held; a selection dragged below the field scrolls on; the
// input method's composed text shows in place.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "controls/controls_install.h"
#include "display/display_gtk.h"
#include "display/font_list.h"
#include "stacks/stack_window.h"
#include "display/transfer_data.h"
#include "display/xvfb.h"
#include "engine/engine.h"
#include "system/system.h"
#include "modules/drag_drop.h"
#include "objects/selection.h"
#include "platform/window.h"
#include "script/chunk_eval.h"
#include "script/module_services.h"
#include "script/object_services.h"
#include "stacks/stack_fixture.h"
#include "text/field.h"

namespace
{
using namespace stacktest;

class FieldWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVField *field = nullptr;
    std::string id;
    bool saved_arrows = false;
    uint16_t saved_blink = 0;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        saved_arrows = ZVTextArrows;
        ZVTextArrows = true;
        // The caret blinks as in the engine while keys are typed.
        saved_blink = ZVBlinkRate;
        ZVBlinkRate = 600;
        stack = MakeStack<ListeningStack>("Main", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 300, 200};
        ZVDefaultStack = stack;
        field = new ZVField();
        field->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(field, "F");
        field->rect = {20, 20, 240, 80};
        field->textheight = 16;
        ZVStackAppendControl(stack, field);
        EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, field->id));
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        ZVPlatformWindowSystemSync();
        id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
        xvfb::Tool("xdotool windowfocus --sync " + id);
        Drain();
    }
    void TearDown() override
    {
        ZVUndolistClear();
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVDisplayRelease();
        ZVTextArrows = saved_arrows;
        ZVBlinkRate = saved_blink;
        StackFixture::TearDown();
    }

    void Drain()
    {
        ZVPlatformWindowSystemSync();
        for (int pass = 0; pass < 20; pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }

    std::string Run(const std::string &body) { return RunStackTest(stack, "on test\n" + body + "\nend test\n"); }

    // Dispatches until the field reads the text (or two seconds pass).
    std::string WaitForText(const std::string &wanted)
    {
        std::string text;
        for (int pass = 0; pass < 200; pass++)
        {
            ZVDisplayCurrent->Wait(0.01, true, true);
            text = Run("put field \"F\"");
            if (text == wanted)
                break;
        }
        return text;
    }
};

TEST_F(FieldWindowTest, TypingFromXdotoolEditsTheText)
{
    Run("put \"Go\" into field \"F\"");
    stack->opened++;
    stack->curcard->open();
    ASSERT_GT(field->opened, 0u);
    // A click far right of the text puts the caret at its end.
    xvfb::Tool("xdotool mousemove --window " + id + " 200 35 click 1");
    Drain();
    EXPECT_EQ(ZVFocusedField, field);
    xvfb::Tool("xdotool type --window " + id + " --delay 20 ' far'");
    EXPECT_EQ(WaitForText("Go far"), "Go far");
    // Back over a word, type in front of it, then undo that typing.
    xvfb::Tool("xdotool key --window " + id + " --delay 20 ctrl+Left");
    xvfb::Tool("xdotool type --window " + id + " --delay 20 'so '");
    EXPECT_EQ(WaitForText("Go so far"), "Go so far");
    xvfb::Tool("xdotool key --window " + id + " --delay 20 ctrl+z");
    EXPECT_EQ(WaitForText("Go far"), "Go far");
    xvfb::Tool("xdotool key --window " + id + " --delay 20 End Return BackSpace BackSpace");
    EXPECT_EQ(WaitForText("Go fa"), "Go fa");
    stack->curcard->close();
    stack->opened--;
}

TEST_F(FieldWindowTest, ClipboardKeysTradeTextWithAnotherProgram)
{
    ASSERT_TRUE(ZVTransferDataInitialize());
    // Runs the command while the engine serves the clipboard; answers its output.
    auto serving = [](const std::string &command) {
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
    };
    Run("put \"Go far\" into field \"F\"");
    stack->opened++;
    stack->curcard->open();
    xvfb::Tool("xdotool mousemove --window " + id + " 200 35 click 1");
    Drain();
    ASSERT_EQ(ZVFocusedField, field);
    // Shift+Control+Left selects the last word; Control+C copies it for xclip to read.
    xvfb::Tool("xdotool key --window " + id + " --delay 20 shift+ctrl+Left ctrl+c");
    Drain();
    EXPECT_EQ(Run("put the selectedText"), "far");
    EXPECT_EQ(serving("xclip -selection clipboard -o"), "far");
    // Control+V replaces the selection with what xclip offers, and Control+Z takes it back.
    serving("sh -c 'printf near | xclip -selection clipboard -i -loops 20 >/dev/null 2>&1 & sleep 1'");
    xvfb::Tool("xdotool key --window " + id + " --delay 20 ctrl+v");
    EXPECT_EQ(WaitForText("Go near"), "Go near");
    xvfb::Tool("xdotool key --window " + id + " --delay 20 ctrl+z");
    EXPECT_EQ(WaitForText("Go far"), "Go far");
    // Control+X cuts the word back out.
    xvfb::Tool("xdotool key --window " + id + " --delay 20 End shift+ctrl+Left ctrl+x");
    EXPECT_EQ(WaitForText("Go "), "Go ");
    EXPECT_EQ(serving("xclip -selection clipboard -o"), "far");
    stack->curcard->close();
    stack->opened--;
    ZVTransferDataFinalize();
}

TEST_F(FieldWindowTest, DraggedTextMovesToAnotherFieldAndControlCopiesIt)
{
    ASSERT_TRUE(ZVTransferDataInitialize());
    ZVField *other = new ZVField();
    other->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(other, "G");
    other->rect = {20, 110, 240, 60};
    other->textheight = 16;
    ZVStackAppendControl(stack, other);
    ASSERT_TRUE(ZVCardAppendRefId(stack->curcard, other->id));
    // The hits need the text measured: both fields get a face of their own.
    ZVFontList *list = nullptr;
    ZVFont *mono = nullptr;
    ASSERT_TRUE(ZVFontListCreate(list));
    ZVFontCacheSetFontList(list);
    ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans Mono"), 0, 12, mono));
    field->font = ZVFontRetain(mono);
    other->font = ZVFontRetain(mono);
    Run("put \"Go far\" into field \"F\"\nput \"away\" into field \"G\"");
    stack->opened++;
    stack->curcard->open();
    // A point of the window over the character at the index.
    auto at = [](ZVField *which, int32_t index) {
        int y = which->rect.y + 20;
        int x = which->rect.x;
        while (x < which->rect.x + which->rect.width && ZVFieldIndexAtPoint(which, int16_t(x), int16_t(y)) < index)
            x++;
        return std::to_string(x + 1) + " " + std::to_string(y);
    };
    xvfb::Tool("xdotool mousemove --window " + id + " 200 35 click 1");
    Drain();
    ASSERT_EQ(ZVFocusedField, field);
    ZVFieldSelectRange(field, 3, 6, true);
    // Press on "far", move a little, then to the end of "away" and let go.
    // The engine dispatches while xdotool drives the pointer, as it does for a person.
    auto drive = [](const std::string &command) {
        std::atomic<bool> done{false};
        std::thread peer([&]() {
            xvfb::Tool("timeout 20 xdotool " + command);
            done = true;
        });
        while (!done)
            ZVDisplayCurrent->Wait(0.01, true, false);
        peer.join();
    };
    drive("mousemove --window " + id + " " + at(field, 4) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove_relative 12 0"
          " sleep 0.2 mousemove --window " + id + " " + at(other, 4) + " sleep 0.2 mouseup 1");
    EXPECT_EQ(WaitForText("Go "), "Go ");
    EXPECT_EQ(Run("put field \"G\""), "awayfar");
    EXPECT_FALSE(ZVDispatchIsDragging());
    // With Control held the selected "far" is copied back to the start of "F".
    EXPECT_EQ(Run("put the selectedText"), "far");
    drive("mousemove --window " + id + " " + at(other, 5) + " sleep 0.2 keydown ctrl mousedown 1 sleep 0.2"
          " mousemove_relative -- -12 0 sleep 0.2 mousemove --window " + id + " " + at(field, 0) +
          " sleep 0.2 mouseup 1 keyup ctrl");
    EXPECT_EQ(WaitForText("farGo "), "farGo ");
    EXPECT_EQ(Run("put field \"G\""), "awayfar");
    stack->curcard->close();
    stack->opened--;
    ZVFontRelease(mono);
    ZVFontCacheSetFontList(nullptr);
    ZVFontListDestroy(list);
    ZVTransferDataFinalize();
}

// A selection dragged below the field goes on growing, and the field scrolling, while the
// pointer stays there.
TEST_F(FieldWindowTest, ASelectionDraggedBelowTheFieldScrollsOn)
{
    ZVFontList *list = nullptr;
    ZVFont *mono = nullptr;
    ASSERT_TRUE(ZVFontListCreate(list));
    ZVFontCacheSetFontList(list);
    ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans Mono"), 0, 12, mono));
    field->font = ZVFontRetain(mono);
    Run("repeat with i = 1 to 20\nput \"line\" && i & return after field \"F\"\nend repeat");
    stack->opened++;
    stack->curcard->open();
    Run("set the vScroll of field \"F\" to 0");
    std::atomic<bool> done{false};
    std::thread peer([&]() {
        xvfb::Tool("timeout 20 xdotool mousemove --window " + id + " 40 30 sleep 0.2 mousedown 1 sleep 0.2"
                   " mousemove --window " + id + " 40 80 sleep 0.2 mousemove --window " + id +
                   " 40 150 sleep 1.0 mouseup 1");
        done = true;
    });
    while (!done)
        ZVDisplayCurrent->Wait(0.01, true, false);
    peer.join();
    Drain();
    // Four lines show; the move alone reaches the eighth, the pointer held below goes on.
    EXPECT_GT(field->texty, 120);
    std::string chunk = Run("put word 4 of the selectedChunk");
    EXPECT_GT(atoi(chunk.c_str()), 100) << chunk;
    EXPECT_EQ(Run("put word 2 of line 1 of the selectedText"), "1");
    stack->curcard->close();
    stack->opened--;
    ZVFontRelease(mono);
    ZVFontCacheSetFontList(nullptr);
    ZVFontListDestroy(list);
}

TEST_F(FieldWindowTest, TheInputMethodComposesInPlace)
{
    bool saved_inline = ZVAllowInlineInput;
    ZVAllowInlineInput = true;
    Run("put \"Go\" into field \"F\"");
    stack->opened++;
    stack->curcard->open();
    xvfb::Tool("xdotool mousemove --window " + id + " 200 35 click 1");
    Drain();
    ASSERT_EQ(ZVFocusedField, field);
    // Composition events as the window's input method sends them: each text replaces the last,
    // an empty one takes it away; none of it is on the undo list.
    ASSERT_TRUE(ZVPlatformWindowDeliversEvents());
    ZVPlatformEventClient &handler = ZVThePlatformEventClient.Get();
    struct Step
    {
        const char *composed;
        int32_t cursor;
        const char *text;
    } steps[] = {{"\xE3\x81\x8B", 1, "Go\xE3\x81\x8B"}, {"\xE3\x81\x8B\xE3\x81\xAA", 2, "Go\xE3\x81\x8B\xE3\x81\xAA"},
                 {"", 0, "Go"}};
    for (const Step &step : steps)
    {
        ZVPlatformEvent event = {};
        event.kind = ZVPlatformEventKind::kComposition;
        event.window = ZVDisplayPlatformWindow(stack->window);
        snprintf(event.composition, sizeof event.composition, "%s", step.composed);
        event.composition_cursor = step.cursor;
        handler.WindowEvent(event);
        EXPECT_EQ(WaitForText(step.text), step.text);
    }
    EXPECT_EQ(ZVUndolistCount(), 0u);
    // Without inline input the field is left alone.
    ZVAllowInlineInput = false;
    ZVPlatformEvent event = {};
    event.kind = ZVPlatformEventKind::kComposition;
    event.window = ZVDisplayPlatformWindow(stack->window);
    snprintf(event.composition, sizeof event.composition, "x");
    handler.WindowEvent(event);
    Drain();
    EXPECT_EQ(Run("put field \"F\""), "Go");
    ZVAllowInlineInput = true;
    // The window's own input method: Control+Shift+U starts a code point, shown as it is typed,
    // and Space commits the character it names.
    xvfb::Tool("xdotool key --window " + id + " --delay 40 ctrl+shift+u e 9");
    EXPECT_EQ(WaitForText("Goue9"), "Goue9");
    xvfb::Tool("xdotool key --window " + id + " --delay 40 space");
    EXPECT_EQ(WaitForText("Go\xC3\xA9"), "Go\xC3\xA9");
    ZVAllowInlineInput = saved_inline;
    stack->curcard->close();
    stack->opened--;
}
} // namespace
