// The stack's services towards its window: the title from the label, name and card number, the
// tool in effect and its cursor, the transforms between card, window and screen, the menu bar
// of the focused stack, and the take-over of another stack's window. A recording display stands in for the window system.
#include "stack_fixture.h"

#include "objects/object_script.h"
#include "script/support.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "stacks/stack_services.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_view.h"
#include "stacks/stack_window.h"
#include "support/display_host_double.h"
#include "support/redraw_doubles.h"
#include "support/wired_scope.h"

using namespace stacktest;

namespace
{

struct RecordingDisplay : ZVDisplay
{
    std::vector<std::string> titles;
    std::vector<ZVCursor *> cursors;
    std::vector<std::string> calls;
    ZVRectangle geometry = {0, 0, 0, 0};
    void SetWindowTitle(ZVWindowRef, ZVStringRef title) override { titles.push_back(Text(title)); }
    void SetCursor(ZVWindowRef, ZVCursor *cursor) override { cursors.push_back(cursor); }
    bool GetWindowGeometry(ZVWindowRef, ZVRectangle &r_rect) override
    {
        r_rect = geometry;
        return true;
    }
    void IconifyWindow(ZVWindowRef) override { calls.push_back("iconify"); }
    void SetInputFocus(ZVWindowRef) override { calls.push_back("focus"); }
    void OpenWindow(ZVWindowRef, bool without_activation) override
    {
        calls.push_back(without_activation ? "show quietly" : "show");
    }
    void DestroyWindow(ZVWindowRef &x_window) override
    {
        calls.push_back("destroy");
        x_window = nullptr;
    }
};

// The messages the stacks schedule are not held: these tests have no clock.
struct NoQueue final : DisplayHostDouble
{
    void DelayMessage(ZVScriptObject *, ZVNameRef, uint32_t) override {}
};

class StackServicesTest : public StackFixture
{
protected:
    NoQueue queue;
    ZVWiredScope<ZVDisplayHost> queue_scope{ZVTheDisplayHost, &queue};
    RecordingDisplay display;
    // The stacks' windows are the recording display's: nothing is drawn into them.
    NoRedrawMarks no_marks;
    ZVWiredScope<ZVStackRedrawMarks> marks{ZVTheStackRedrawMarks, &no_marks};
    NoCardChangeEffects no_effects;
    ZVWiredScope<ZVCardChangeEffects> effects{ZVTheCardChangeEffects, &no_effects};
    ZVDisplay *saved = nullptr;
    ZVStack *stack = nullptr;
    ListeningStack *heard = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        saved = ZVDisplayCurrent;
        ZVDisplayCurrent = &display;
        stack = MakeStack("Notes", 1);
        heard = MakeStack<ListeningStack>("s", 1);
    }
    void TearDown() override
    {
        stack->window = nullptr;
        heard->window = nullptr;
        ZVDisplayCurrent = saved;
        ZVTool = kZVToolBrowse;
        ZVTextCursorHold = 0;
        ZVLockCursor = false;
        ZVBusyCursor = false;
        ZVScriptCursor = 0;
        ZVScriptDefaultCursor = nullptr;
        for (ZVCursor *&cursor : ZVBuiltinCursors)
            cursor = nullptr;
        StackFixture::TearDown();
    }
};

TEST_F(StackServicesTest, TheTitleFollowsTheLabelNameModeAndCard)
{
    stack->open();
    stack->window = reinterpret_cast<ZVWindowRef>(0x1);
    ZVStackUpdateTitle(stack);
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    ZVStackGoCard(stack, ZVStackGetCardByNumber(stack, 2), false);
    ZVStackUpdateTitle(stack);
    // An unchanged title is not set again.
    ZVStackUpdateTitle(stack);
    stack->mode = kZVStackModeToplevelLocked;
    ZVStackUpdateTitle(stack);
    stack->mode = kZVStackModeModeless;
    ZVStackUpdateTitle(stack);
    ZVValueRelease(stack->label);
    stack->label = Str("My Notes");
    ZVStackUpdateTitle(stack);
    EXPECT_EQ(display.titles, (std::vector<std::string>{"Notes *", "Notes (2) *", "Notes (2)", "Notes", "My Notes"}));
    // The number counts only the cards that pass the marked filter.
    ZVValueRelease(stack->label);
    stack->label = nullptr;
    stack->mode = kZVStackModeToplevel;
    ZVCardSetMarked(ZVStackGetCardByNumber(stack, 2), true);
    stack->state |= kZVStackStateMarked;
    ZVStackInvalidateTitle(stack);
    EXPECT_NE(stack->state & kZVStackStateRetitle, 0u);
    ZVStackUpdateTitle(stack);
    EXPECT_EQ(stack->state & kZVStackStateRetitle, 0u);
    EXPECT_EQ(display.titles.back(), "Notes (1) *");
    stack->state &= ~kZVStackStateMarked;
    stack->close();
}

TEST_F(StackServicesTest, TheToolAndItsCursor)
{
    ZVCursor builtin[kZVBuiltinCursorCount];
    for (uint32_t i = 0; i < kZVBuiltinCursorCount; i++)
    {
        builtin[i] = {1, reinterpret_cast<void *>(uintptr_t(i))};
        ZVBuiltinCursors[i] = &builtin[i];
    }
    stack->mode = kZVStackModeToplevel;
    struct Case
    {
        uint16_t tool;
        int32_t mode;
        bool cantselect;
        uint32_t tool_in_effect;
        uint32_t cursor;
    };
    const Case cases[] = {
        {1, kZVStackModeToplevel, false, 1, 8},   {15, kZVStackModeToplevel, false, 15, 11},
        {16, kZVStackModeToplevel, false, 16, 1}, {16, kZVStackModeToplevel, true, 1, 8},
        {2, kZVStackModeToplevel, false, 2, 2},   {18, kZVStackModeToplevel, false, 18, 13},
        {2, kZVStackModePalette, false, 1, 8},    {10, kZVStackModePalette, false, 10, 15},
        {25, kZVStackModeToplevel, false, 25, 3}, {6, kZVStackModeToplevel, false, 6, 12},
    };
    for (const Case &c : cases)
    {
        ZVTool = c.tool;
        stack->mode = c.mode;
        stack->moreflags = c.cantselect ? kZVObjectMoreFlagCantSelect : 0;
        EXPECT_EQ(ZVTheStackHost.Get().GetCurrentTool(stack), c.tool_in_effect) << c.tool << "/" << c.mode;
        EXPECT_EQ(ZVStackGetToolCursorNumber(stack), c.cursor) << c.tool << "/" << c.mode;
    }
    ZVTool = kZVToolBrowse;
    stack->mode = kZVStackModeToplevel;
    stack->moreflags = 0;
    // Without a window nothing is set; with one the cursor is set when it changes.
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    EXPECT_TRUE(display.cursors.empty());
    stack->open();
    stack->window = reinterpret_cast<ZVWindowRef>(0x1);
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    ZVTheStackHost.Get().UpdateCursor(stack, true);
    // Over text the browse tool shows the text cursor, back to the arrow when the hold ends.
    ZVStackIncrementCursorHold(stack);
    ZVStackDecrementCursorHold(stack);
    ZVStackDecrementCursorHold(stack);
    EXPECT_EQ(ZVTextCursorHold, 0);
    // Busy, then a locked script cursor, win over the tool's.
    ZVBusyCursor = true;
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    ZVLockCursor = true;
    ZVScriptCursor = 4;
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    EXPECT_EQ(display.cursors, (std::vector<ZVCursor *>{&builtin[8], &builtin[8], &builtin[9], &builtin[8],
                                                        &builtin[6], &builtin[4]}));
    ZVLockCursor = false;
    ZVBusyCursor = false;
    // A script's default cursor stands in for the arrow.
    ZVCursor own = {2, nullptr};
    ZVScriptDefaultCursor = &own;
    EXPECT_EQ(ZVStackGetToolCursor(stack), &own);
    // Forgetting a built-in cursor makes the next update set it again.
    ZVScriptDefaultCursor = nullptr;
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    size_t count = display.cursors.size();
    ZVStackForgetCursor(stack);
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    EXPECT_EQ(display.cursors.size(), count + 1);
    stack->close();
}

TEST_F(StackServicesTest, PointsMapBetweenCardWindowAndScreen)
{
    EXPECT_EQ(ZVPointPack(-1, 2), 0x0002ffffu);
    int16_t x, y;
    ZVPointUnpack(0x8000ffffu, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -32768);
    stack->rect = {100, 50, 400, 300};
    ZVStackViewSetRequestedRect(stack, stack->rect);
    // Scrolled by 20: the card's point (10, 30) shows at (10, 10) in the window.
    stack->vscroll = 20;
    EXPECT_EQ(ZVStackCardToWindowLoc(stack, ZVPointPack(10, 30)), ZVPointPack(10, 10));
    EXPECT_EQ(ZVStackWindowToCardLoc(stack, ZVPointPack(10, 10)), ZVPointPack(10, 30));
    ZVRectangle area = ZVStackGetCardArea(stack);
    EXPECT_EQ(area.y, -20);
    EXPECT_EQ(area.height, 320);
    // Scaled by 2, the device scale follows.
    ZVStackViewSetScaleFactor(stack, 2.0f);
    EXPECT_EQ(ZVStackCardToWindowLoc(stack, ZVPointPack(10, 30)), ZVPointPack(20, 20));
    EXPECT_FLOAT_EQ(ZVStackGetDeviceScale(stack), 2.0f);
    ZVRectangle mapped = ZVRectangleMapThroughTransform({1, 1, 3, 3}, ZVStackGetRootTransform(stack));
    EXPECT_EQ(mapped.x, 2);
    EXPECT_EQ(mapped.y, -38);
    EXPECT_EQ(mapped.width, 6);
    // A point of one stack's card in another's: through the screen.
    ZVStackViewSetScaleFactor(stack, 1.0f);
    stack->vscroll = 0;
    ZVStack *other = MakeStack("Other", 1);
    other->rect = {300, 100, 200, 200};
    ZVStackViewSetRequestedRect(other, other->rect);
    ZVRectangle here = ZVStackGetView(stack)->windowrect, there = ZVStackGetView(other)->windowrect;
    uint32_t point = ZVPointPack(250, 80);
    ZVStackMapPointToStack(stack, other, point);
    EXPECT_EQ(point, ZVPointPack(250 + here.x - there.x, 80 + here.y - there.y));
}

// The window's reports: a new size sends "resizeStack" once with the old and new sizes, a move
// sends "moveStack" only when sending is asked for.
TEST_F(StackServicesTest, TheStackFollowsItsWindow)
{
    heard->rect = {10, 20, 300, 200};
    heard->open();
    heard->window = reinterpret_cast<ZVWindowRef>(0x1);
    Heard().clear();
    display.geometry = {10, 20, 320, 240};
    ZVStackSyncRectFromWindow(heard, true);
    EXPECT_EQ(Heard(), std::vector<std::string>{"s:resizeStack"});
    EXPECT_EQ(heard->curcard->rect.width, 320);
    display.geometry = {40, 50, 320, 240};
    ZVStackSyncRectFromWindow(heard, false);
    EXPECT_EQ(Heard().size(), 1u);
    EXPECT_EQ(heard->rect.x, 40);
    display.geometry = {60, 70, 320, 240};
    ZVStackSyncRectFromWindow(heard, true);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"s:resizeStack", "s:moveStack"}));
    EXPECT_NE(heard->state & kZVStackStateWindowMoved, 0u);
    // While the window layer applies the geometry, its reports are not taken back.
    ZVStackGeometryApplying++;
    display.geometry = {0, 0, 100, 100};
    ZVStackSyncRectFromWindow(heard, true);
    ZVStackGeometryApplying--;
    EXPECT_EQ(heard->rect.width, 320);

    // A pulldown menu keeps its place and takes the height as its full height.
    heard->mode = kZVStackModePulldown;
    ZVStackChangeRect(heard, {5, 5, 320, 90});
    EXPECT_EQ(heard->rect.x, 60);
    EXPECT_EQ(heard->menuheight, 90);
    EXPECT_EQ(heard->minheight, 90);
    EXPECT_EQ(heard->maxheight, 90);
    heard->mode = kZVStackModeToplevel;
    uint16_t width = 10, height = 70000 % 65536;
    heard->minwidth = 32;
    heard->maxheight = 100;
    ZVStackClampSize(heard, width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 100);
    heard->close();
}

TEST_F(StackServicesTest, IconifyingFocusAndShowing)
{
    heard->open();
    heard->window = reinterpret_cast<ZVWindowRef>(0x1);
    Heard().clear();
    uint32_t before = ZVIconifiedStackCount;
    ZVStackIconify(heard);
    ZVStackIconify(heard);
    EXPECT_EQ(ZVIconifiedStackCount, before + 1);
    EXPECT_EQ(ZVStackGetWindowMode(heard), kZVStackModeIconic);
    ZVStackUniconify(heard);
    ZVStackUniconify(heard);
    EXPECT_EQ(ZVIconifiedStackCount, before);
    EXPECT_EQ(ZVStackGetWindowMode(heard), kZVStackModeToplevel);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"s:iconifyStack", "s:uniconifyStack"}));
    ZVStackShowWindow(heard);
    heard->mode = kZVStackModePopup;
    ZVStackShowWindow(heard);
    heard->mode = kZVStackModeToplevel;
    ZVStackSetKeyboardFocus(heard, nullptr);
    EXPECT_EQ(display.calls, (std::vector<std::string>{"iconify", "show", "show quietly", "focus"}));
    // Closing an iconic stack takes it out of the open stacks as well.
    ZVStackIconify(heard);
    heard->window = nullptr;
    heard->close();
    EXPECT_EQ(ZVIconifiedStackCount, before);
    EXPECT_EQ(ZVStacklistFindByName(heard->name, nullptr), nullptr);
    EXPECT_EQ(ZVStackGetWindowMode(heard), kZVStackModeClosed);
}

TEST_F(StackServicesTest, MnemonicsAttachmentsAndParentWindows)
{
    TestControl a(kZVObjectTypeButton), b(kZVObjectTypeButton);
    auto button = [](TestControl &c) { return reinterpret_cast<ZVButton *>(&c); };
    ZVStackAddMnemonic(stack, button(a), 'F');
    ZVStackAddMnemonic(stack, button(b), 'f');
    EXPECT_EQ(ZVStackFindMnemonic(stack, 'f'), button(a));
    ZVStackRemoveMnemonic(stack, button(a));
    EXPECT_EQ(ZVStackFindMnemonic(stack, 'F'), button(b));
    ZVStackRemoveMnemonic(stack, button(b));
    EXPECT_EQ(ZVStackFindMnemonic(stack, 'f'), nullptr);
    ZVStackAddAttachment(stack, &a);
    ZVStackAddAttachment(stack, &b);
    ZVStackRemoveAttachment(stack, &a);
    ASSERT_EQ(stack->nattachments, 1);
    EXPECT_EQ(stack->attachments[0], &b);
    ZVStackRemoveAttachment(stack, &b);

    // A sheet attached to its main stack, seen from the main stack.
    ZVStack *sheet = new ZVStack();
    ZVObjectSetNameFromCString(sheet, "sheet");
    ZVStackAppendSubstack(stack, sheet);
    ZVStackSetParentWindow(sheet, stack);
    EXPECT_EQ(ZVStackGetParentWindow(sheet), stack);
    EXPECT_EQ(ZVStackGetParentWindowHandle(sheet), nullptr); // not open
    std::vector<ZVStack *> attached;
    ZVStackForEachAttached(stack, [](ZVStack *s, void *data) {
        static_cast<std::vector<ZVStack *> *>(data)->push_back(s);
        return true;
    }, &attached);
    EXPECT_EQ(attached, std::vector<ZVStack *>{sheet});
    ZVStackSetParentWindow(sheet, nullptr);
    EXPECT_EQ(ZVStackGetParentWindow(sheet), nullptr);
}

TEST_F(StackServicesTest, SubstacksCardsAndNames)
{
    ZVStack *one = new ZVStack(), *two = new ZVStack();
    ZVObjectSetNameFromCString(one, "one");
    ZVObjectSetNameFromCString(two, "two");
    two->altid = 77;
    ZVStackAppendSubstack(stack, one);
    ZVStackAppendSubstack(stack, two);
    auto name = [](const char *text) { return ZVNameLookupCString(text); };
    EXPECT_EQ(ZVStackFindSubstackByName(stack, name("notes")), stack);
    EXPECT_EQ(ZVStackFindSubstackByName(stack, name("TWO")), two);
    EXPECT_EQ(ZVStackFindSubstackByName(stack, name("1")), one);
    EXPECT_EQ(ZVStackFindSubstackByName(one, name("2")), two);
    EXPECT_EQ(ZVStackFindSubstackByName(stack, name("3")), nullptr);
    EXPECT_EQ(ZVStackFindSubstackById(stack, 77), two);
    EXPECT_EQ(ZVStackFindSubstackById(stack, 0), nullptr);
    EXPECT_EQ(ZVStackMatchName(stack, kZVObjectTypeStack, name("Notes")), stack);
    EXPECT_EQ(ZVStackMatchName(stack, kZVObjectTypeCard, name("Notes")), nullptr);
    EXPECT_EQ(ZVStackMatchId(two, kZVObjectTypeStack, 77, true), two);
    EXPECT_EQ(ZVStackMatchId(two, kZVObjectTypeStack, 77, false), nullptr);

    // Card numbers: a card moved to a position, first for 1 and below, last past the end.
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    ZVCard *first = ZVStackGetCardByNumber(stack, 1), *third = ZVStackGetCardByNumber(stack, 3);
    ZVStackSetCardNumber(stack, third, 0);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 1), third);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 2), first);
    ZVStackSetCardNumber(stack, third, 2);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 2), third);
    ZVStackSetCardNumber(stack, third, 9);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 3), third);
    EXPECT_EQ(ZVStackCountCards(stack), 3u);

    // A card added goes after the current card and is gone to; "newCard" follows.
    heard->open();
    Heard().clear();
    ZVCard *added = new ZVCard();
    added->id = ZVStackNextId(heard);
    ZVStackAddCard(heard, added);
    EXPECT_EQ(heard->curcard, added);
    EXPECT_EQ(ZVStackGetCardByNumber(heard, 2), added);
    ASSERT_FALSE(Heard().empty());
    EXPECT_EQ(Heard().back(), "s:newCard");
    heard->close();
}

TEST_F(StackServicesTest, ScriptsGivenAsTextMustParseAndHaveHandlers)
{
    struct Case
    {
        const char *script;
        bool ok;
        const char *message;
    };
    const Case cases[] = {
        {"on startup\nput 1 into x\nend startup\n", true, ""},
        {"on startup\nput (\nend startup\n", false, "Script parsing error at line 2, column"},
        {"-- nothing here\n", false, "Script has no handlers\n"},
    };
    for (const Case &c : cases)
    {
        testing::internal::CaptureStderr();
        ZVStringRef text = Str(c.script);
        EXPECT_EQ(ZVStackSetScriptFromText(stack, text), c.ok) << c.script;
        ZVValueRelease(text);
        std::string err = testing::internal::GetCapturedStderr();
        if (*c.message == 0)
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(StackServicesTest, AClosedMainStackToDestroyWaitsToBeDeleted)
{
    stack->flags |= kZVStackFlagDestroyStack;
    ZVStackCloseSubstackWindows(stack);
    ASSERT_EQ(ZVStacksToDelete.entries, std::vector<ZVStack *>{stack});
    // Opening it again takes it off the list.
    stack->open();
    EXPECT_TRUE(ZVStacksToDelete.entries.empty());
    ZVStackCloseSubstackWindows(stack);
    EXPECT_TRUE(ZVStacksToDelete.entries.empty());
    stack->close();
}

// A clipped menu of five 20-pixel items shown 60 pixels high: scrolled at its top it does not
// scroll further up; the bottom strip scrolls it down one item a step until the last shows.
TEST_F(StackServicesTest, AClippedMenuScrollsBetweenItsEnds)
{
    ZVCard *card = stack->curcard;
    std::vector<TestControl *> items;
    for (int i = 0; i < 5; i++)
    {
        items.push_back(Place(stack, card, kZVObjectTypeButton, ("item" + std::to_string(i)).c_str()));
        items.back()->rect = {0, int16_t(i * 20), 100, 20};
    }
    stack->rect = {0, 0, 100, 60};
    stack->menuheight = 100;
    ZVStackMenuTrackPointer(stack, 2);
    EXPECT_EQ(stack->scrollmode, kZVMenuScrollNone);
    EXPECT_EQ(stack->menuscroll, 0);
    // In the bottom strip: a first step at once, then one per timer tick, never past the end.
    ZVStackMenuTrackPointer(stack, 50);
    EXPECT_EQ(stack->scrollmode, kZVMenuScrollDown);
    EXPECT_EQ(stack->menuscroll, -20);
    ZVStackMenuScrollTimer(stack);
    ZVStackMenuScrollTimer(stack);
    EXPECT_EQ(stack->menuscroll, -40);
    EXPECT_EQ(items[4]->rect.y, 40);
    EXPECT_EQ(stack->scrollmode, kZVMenuScrollNone);
    // Above the window it scrolls back up fast, and stops at the top.
    ZVStackMenuTrackPointer(stack, -3);
    EXPECT_EQ(stack->scrollmode, kZVMenuScrollUpFast);
    ZVStackMenuScrollTimer(stack);
    ZVStackMenuScrollTimer(stack);
    EXPECT_EQ(stack->menuscroll, 0);
    EXPECT_EQ(items[0]->rect.y, 0);
    // Leaving the strips stops a scroll in progress.
    ZVStackMenuTrackPointer(stack, 55);
    ZVStackMenuTrackPointer(stack, 30);
    EXPECT_EQ(stack->scrollmode, kZVMenuScrollNone);
    EXPECT_EQ(ZVStackGetMenuItemOffset(stack, 2, -1), items[1]->rect.y + 10);
    EXPECT_EQ(ZVStackGetMenuItemOffset(stack, 9, -1), -1);
    EXPECT_TRUE(ZVStackCardHasObject(stack, 0, items[0]));
    ZVCard *other = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, other));
    EXPECT_FALSE(ZVStackCardHasObject(stack, other->id, items[0]));
}

TEST_F(StackServicesTest, AClonedStackIsPlacedApartAndHearsNewStack)
{
    ASSERT_TRUE(ZVDispatchCreate());
    stack->rect = {100, 100, 200, 150};
    ZVDefaultStack = stack;
    ZVHomeStack = heard; // the owner of every main stack
    // The copy takes the script along, and its handler of "newStack" renames it.
    ZVStringRef script = Str("on newStack\nset the name of me to \"Fresh\"\nend newStack\n");
    ASSERT_TRUE(ZVObjectSetScriptText(stack, script));
    ZVValueRelease(script);
    ZVStack *copy = ZVStackClone(stack);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rect.x, 132);
    EXPECT_EQ(copy->rect.y, 132);
    EXPECT_EQ(Text(copy->name), "Fresh");
    EXPECT_EQ(Text(stack->name), "Notes");
    EXPECT_TRUE(ZVDispatchIsStack(copy));
    ZVStackLeaveDispatcher(copy);
    ZVObjectDelete(copy);
    ZVDispatchDelete();
    ZVStringRef path = Str("/tmp/a.zv");
    ZVStackStoreFileName(stack, path);
    ZVValueRelease(path);
    EXPECT_EQ(Text(stack->filename), "/tmp/a.zv");
}

} // namespace

namespace
{
// A window stack whose card's close message of that name fails.
class RefusingStack : public ListeningStack
{
public:
    std::string refuse;
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override
    {
        if (Text(message) == refuse)
        {
            Heard().push_back(Text(name) + ":" + Text(message));
            return kZVExecStatusError;
        }
        return ListeningStack::handle(kind, message, parameters, pass_from);
    }
};
} // namespace

// The stack takes the other's window with what goes with it once the other's card has closed;
// a close message that fails leaves both as they were.
TEST_F(StackServicesTest, AStackTakesOverAnotherStacksWindow)
{
    struct Case
    {
        const char *refuse;
        std::vector<std::string> heard;
        bool taken;
    } cases[] = {
        {"", {"w:closeCard", "w:closeStack"}, true},
        {"closeCard", {"w:closeCard"}, false},
        {"closeStack", {"w:closeCard", "w:closeStack"}, false},
    };
    for (const Case &c : cases)
    {
        RefusingStack *other = MakeStack<RefusingStack>("w", 1);
        other->refuse = c.refuse;
        ZVStack *sheet = new ZVStack();
        ZVObjectSetNameFromCString(sheet, "sheet");
        ZVStackAppendSubstack(other, sheet);
        ZVStackSetParentWindow(sheet, other);
        ZVWindow theirs = {1, nullptr}, mine = {1, nullptr};
        int picture = 0;
        other->window = &theirs;
        other->opened = 1;
        other->mode = kZVStackModePalette;
        other->flags = (other->flags & ~uint32_t(kZVStackFlagStyleMask)) | 2u | kZVObjectFlagVisible |
                       kZVStackFlagDecorations;
        other->iconid = 7;
        other->decorations = kZVStackDecorationTitle | kZVStackDecorationClose;
        other->rect = {100, 120, 400, 300};
        other->minwidth = 50, other->minheight = 60, other->maxwidth = 700, other->maxheight = 800;
        other->snapshot = &picture;
        stack->window = &mine;
        stack->flags &= ~(uint32_t(kZVObjectFlagVisible) | uint32_t(kZVStackFlagStyleMask) | uint32_t(kZVStackFlagDecorations));
        stack->rect = {5, 5, 200, 150};
        stack->mode = kZVStackModeClosed;
        stack->iconid = 0;
        ZVMouseStack = other;
        Heard().clear();
        display.calls.clear();

        EXPECT_EQ(ZVStackReplaceStackWindow(stack, other), c.taken) << c.refuse;
        EXPECT_EQ(Heard(), c.heard) << c.refuse;
        if (c.taken)
        {
            EXPECT_EQ(display.calls, std::vector<std::string>{"destroy"}); // its own window
            EXPECT_EQ(stack->window, &theirs);
            EXPECT_EQ(other->window, nullptr);
            EXPECT_EQ(other->mode, kZVStackModeClosed);
            EXPECT_EQ(other->opened, 1u); // closed by the caller, quietly
            EXPECT_EQ(stack->mode, kZVStackModePalette);
            EXPECT_EQ(stack->flags & kZVStackFlagStyleMask, 2u);
            EXPECT_NE(stack->flags & kZVObjectFlagVisible, 0u);
            EXPECT_NE(stack->flags & kZVStackFlagDecorations, 0u);
            EXPECT_EQ(stack->iconid, 7u);
            EXPECT_EQ(stack->decorations, kZVStackDecorationTitle | kZVStackDecorationClose);
            EXPECT_EQ(stack->rect.x, 100);
            EXPECT_EQ(stack->rect.y, 120);
            EXPECT_EQ(stack->rect.width, 400);
            EXPECT_EQ(stack->rect.height, 300);
            EXPECT_EQ(stack->minwidth + stack->minheight + stack->maxwidth + stack->maxheight, 50 + 60 + 700 + 800);
            EXPECT_EQ(stack->snapshot, &picture);
            EXPECT_EQ(other->snapshot, nullptr);
            EXPECT_EQ(ZVStackGetParentWindow(sheet), stack);
            EXPECT_EQ(ZVMouseStack, stack);
        }
        else
        {
            EXPECT_TRUE(display.calls.empty());
            EXPECT_EQ(stack->window, &mine);
            EXPECT_EQ(other->window, &theirs);
            EXPECT_EQ(other->mode, kZVStackModePalette);
            EXPECT_EQ(stack->mode, kZVStackModeClosed);
            EXPECT_EQ(stack->rect.width, 200);
            EXPECT_EQ(stack->iconid, 0u);
            EXPECT_EQ(ZVStackGetParentWindow(sheet), other);
            EXPECT_EQ(ZVMouseStack, other);
        }
        // A stack does not take its own window.
        EXPECT_FALSE(ZVStackReplaceStackWindow(other, other));
        ZVMouseStack = nullptr;
        ZVStackSetParentWindow(sheet, nullptr);
        other->window = nullptr;
        other->opened = 0;
        other->snapshot = nullptr;
        stack->window = nullptr;
        stack->snapshot = nullptr;
    }
}
