// Buttons on cards: their properties read and set from scripts, the hilite kept per card (shared,
// mixed, compacted), radio families, clicks and keys with the messages they send, the menu string
// built into menu stacks (cascades, check and radio items, separators, accelerators and their
// texts), picks and menu history, accelerator lookups through submenus, and the record in the
// stack file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/button/button.h"
#include "controls/controls_install.h"
#include "stacks/control.h"
#include "display/display.h"
#include "system/system.h"
#include "objects/object_appearance.h"
#include "objects/object_events.h"
#include "stacks/stack_file.h"
#include "stacks/menu_stack.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_fixture.h"
#include "text/card_data.h"
#include "text/field.h"

using namespace stacktest;

namespace
{
class ButtonTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        stack = MakeStack<ListeningStack>("Main", 2);
        card = ZVStackGetCardByNumber(stack, 1);
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        ZVButtonMouseIsDown = false;
        StackFixture::TearDown();
    }

    ZVButton *Add(const char *name, ZVRectangle rect, ZVCard *on = nullptr)
    {
        ZVButton *button = new ZVButton();
        button->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(button, name);
        button->rect = rect;
        ZVStackAppendControl(stack, button);
        EXPECT_TRUE(ZVCardAppendRefId(on != nullptr ? on : card, button->id));
        return button;
    }

    // Runs the body in a test handler of the stack, with handlers that log the messages the
    // buttons send into the global "gLog".
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "global gLog\n"
                                   "on menuPick a, b\nput \"menuPick \" & a & \"/\" & b & return after gLog\nend menuPick\n"
                                   "on mouseDown b\nput \"mouseDown \" & b & return after gLog\nend mouseDown\n"
                                   "on mouseUp b\nput \"mouseUp \" & b & return after gLog\nend mouseUp\n"
                                   "on mouseRelease b\nput \"mouseRelease \" & b & return after gLog\nend mouseRelease\n"
                                   "on test\ntry\n" + body +
                                   "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }
    std::string Log() { return Run("put gLog"); }
    void ClearLog() { Run("put empty into gLog"); }

    void Click(ZVButton *button, int16_t x, int16_t y, int16_t release_x, int16_t release_y)
    {
        button->mx = x;
        button->my = y;
        button->mousedown(1);
        button->mousemove(release_x, release_y);
        button->mx = release_x;
        button->my = release_y;
        button->mouseup(1, false);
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

    ZVStack *Read(const std::vector<uint8_t> &bytes)
    {
        ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *loaded = nullptr;
        EXPECT_EQ(ZVStackFileRead(in, nullptr, loaded), kZVIOStatusNormal);
        ZVStreamRelease(in);
        if (loaded != nullptr)
            made.push_back(loaded);
        return loaded;
    }
};

ZVButton *FindButton(ZVStack *stack, const char *name)
{
    return ZVObjectAsButton(ZVStackFindControlByName(stack, kZVObjectTypeButton, ZVNameLookupCString(name)));
}

struct Case
{
    const char *body;
    const char *expected;
};

// A button keeps one accelerator entry however often it opens after its key was set, and its
// last close takes it out.
TEST_F(ButtonTest, AnAcceleratorHasOneEntryThroughOpensAndCloses)
{
    ZVButton *button = Add("Accel", {10, 10, 80, 24});
    auto entries = [&] {
        size_t count = 0;
        for (const ZVStacklistAccelerator &entry : ZVOpenStacks.accelerators)
            count += entry.button == button ? 1 : 0;
        return count;
    };
    EXPECT_EQ(Run("set the acceleratorkey of button \"Accel\" to \"k\"\nput the acceleratorkey of button \"Accel\""), "k");
    EXPECT_EQ(entries(), 1u);
    button->open();
    EXPECT_EQ(entries(), 1u);
    button->open();
    EXPECT_EQ(entries(), 1u);
    button->close();
    button->close();
    EXPECT_EQ(entries(), 0u);
}

TEST_F(ButtonTest, PropertiesReadAndSetFromScripts)
{
    Add("B", {10, 10, 80, 24});
    const Case cases[] = {
        {"put the style of button \"B\"", "standard"},
        {"set the style of button \"B\" to \"transparent\"\nput the style of button \"B\"", "transparent"},
        {"set the style of button \"B\" to \"checkbox\"\nput the style of button \"B\" && the sharedhilite of button \"B\"",
         "checkbox true"},
        {"set the style of button \"B\" to \"radiobutton\"\nput the style of button \"B\" && the sharedhilite of button \"B\"",
         "radiobutton false"},
        {"set the style of button \"B\" to \"menu\"\nput the style of button \"B\"", "menu"},
        {"set the style of button \"B\" to \"shadow\"\nput the style of button \"B\" && the shadow of button \"B\"",
         "shadow true"},
        {"set the style of button \"B\" to \"opaque\"\nput the style of button \"B\"", "opaque"},
        {"set the style of button \"B\" to \"roundrect\"\nput the style of button \"B\"", "roundrect"},
        {"set the style of button \"B\" to \"standard\"\nset the hilitefill of button \"B\" to false\n"
         "put the hilitefill of button \"B\"",
         "false"},
        {"set the hilitefill of button \"B\" to true\nput the hilitefill of button \"B\"", "true"},
        {"put the autohilite of button \"B\" && the showname of button \"B\" && the armborder of button \"B\" && "
         "the showicon of button \"B\"",
         "true true true false"},
        {"set the acceleratorkey of button \"B\" to \"F5\"\nput the acceleratorkey of button \"B\"", "f5"},
        {"set the acceleratorkey of button \"B\" to \"x\"\nput the acceleratorkey of button \"B\"", "x"},
        {"set the acceleratorkey of button \"B\" to \"xyz\"\nput the acceleratorkey of button \"B\"", "x"},
        {"set the acceleratorkey of button \"B\" to empty\nput the acceleratorkey of button \"B\"", ""},
        {"set the acceleratormodifiers of button \"B\" to \"command,shift\"\n"
         "put the acceleratormodifiers of button \"B\"",
         "shift,control"},
        {"set the menulines of button \"B\" to 8\nput the menulines of button \"B\"", "8"},
        {"set the menulines of button \"B\" to empty\nput the menulines of button \"B\"", "5"},
        {"set the family of button \"B\" to 15\nput the family of button \"B\"", "15"},
        {"set the family of button \"B\" to 16", "error 453"},
        {"put the family of button \"B\"", "15"},
        {"put the label of button \"B\" & \"|\" & the effective label of button \"B\"", "|B"},
        {"set the label of button \"B\" to \"Go\"\nput the label of button \"B\"", "Go"},
        {"set the menumode of button \"B\" to \"option\"\nput the menumode of button \"B\"", "option"},
        {"set the icongravity of button \"B\" to \"topLeft\"\nput the icongravity of button \"B\"", "topLeft"},
        {"set the icon of button \"B\" to 1001\nput the icon of button \"B\" && the showicon of button \"B\"",
         "1001 true"},
        {"set the icon of button \"B\" to 0\nput the icon of button \"B\" && the showicon of button \"B\"", "0 false"},
        {"set the armed of button \"B\" to true\nput the armed of button \"B\"", "true"},
        {"set the visited of button \"B\" to true\nput the visited of button \"B\"", "true"},
        {"set the text of button \"B\" to \"a\" & return & \"b\"\nput the text of button \"B\"", "a\nb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// The hilite is per card unless shared; mixed reads back as true and shows only while open.
TEST_F(ButtonTest, HilitesAreKeptPerCard)
{
    ZVButton *b = Add("B", {10, 10, 80, 24});
    ZVCard *second = ZVStackGetCardByNumber(stack, 2);
    ZVCardAppendRefId(second, b->id);
    const Case cases[] = {
        {"set the hilite of button \"B\" to true\nput the hilite of button \"B\"", "true"},
        {"set the sharedhilite of button \"B\" to false\nset the hilite of button \"B\" of card 1 to true\n"
         "put the hilite of button \"B\" of card 1 && the hilite of button \"B\" of card 2",
         "true false"},
        {"set the hilite of button \"B\" of card 2 to mixed\nput the hilite of button \"B\" of card 2", "true"},
        {"set the sharedhilite of button \"B\" to true\nset the hilite of button \"B\" to false\n"
         "put the hilite of button \"B\" of card 1 && the hilite of button \"B\" of card 2",
         "false false"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    // Reopening shows the stored value: a stored mixed comes back hilited, not mixed.
    b->flags &= ~kZVButtonFlagSharedHilite;
    ZVButtonStoreCardHilite(b, card, 2);
    b->open();
    EXPECT_NE(b->state & kZVButtonStateHilited, 0u);
    EXPECT_EQ(b->state & kZVButtonStateMixed, 0u);
    b->close();
    // Records of cards that no longer hold the button go; a shared button keeps only its own.
    ZVCardRemoveObject(second, b, false);
    b->compactcarddata();
    uint32_t count = 0;
    for (ZVCardData *d = b->cardhilites; d != nullptr;)
    {
        EXPECT_NE(ZVCardDataGetId(d), second->id);
        count++;
        d = d->next_data();
        if (d == b->cardhilites)
            break;
    }
    EXPECT_EQ(count, 2u); // card 1 and the shared record
}

TEST_F(ButtonTest, RadioFamiliesUnhiliteEachOther)
{
    ZVButton *a = Add("A", {10, 10, 80, 20});
    ZVButton *b = Add("B", {10, 40, 80, 20});
    ZVButton *c = Add("C", {10, 70, 80, 20});
    EXPECT_EQ(Run("repeat with i = 1 to 3\nset the style of button i to \"radiobutton\"\nend repeat\n"
                  "set the family of button \"A\" to 3\nset the family of button \"B\" to 3\n"
                  "set the hilite of button \"A\" to true\nset the hilite of button \"C\" to true\n"
                  "set the hilite of button \"B\" to true\n"
                  "put the hilite of button \"A\" && the hilite of button \"B\" && the hilite of button \"C\""),
              "false true true");
    (void)a;
    (void)b;
    (void)c;
}

// Clicks in the browse tool: a check box toggles and sends mouseDown and mouseUp; a push button
// hilites only while pressed; a release outside sends mouseRelease; a radio button in a family
// takes the hilite from the other one.
TEST_F(ButtonTest, ClicksToggleAndSendTheirMessages)
{
    ZVButton *check = Add("Check", {10, 10, 80, 20});
    ZVButton *push = Add("Push", {10, 40, 80, 20});
    ZVButton *r1 = Add("R1", {10, 70, 80, 20});
    ZVButton *r2 = Add("R2", {10, 100, 80, 20});
    Run("set the style of button \"Check\" to \"checkbox\"\nset the style of button \"R1\" to \"radiobutton\"\n"
        "set the style of button \"R2\" to \"radiobutton\"\nset the family of button \"R1\" to 1\n"
        "set the family of button \"R2\" to 1\nset the hilite of button \"R1\" to true");
    for (ZVButton *b : {check, push, r1, r2})
        b->open();
    ClearLog();
    Click(check, 20, 15, 20, 15);
    EXPECT_EQ(Run("put the hilite of button \"Check\""), "true");
    Click(check, 20, 15, 20, 15);
    EXPECT_EQ(Run("put the hilite of button \"Check\""), "false");
    EXPECT_EQ(Log(), "mouseDown 1\nmouseUp 1\nmouseDown 1\nmouseUp 1\n");
    ClearLog();
    push->mx = 20;
    push->my = 45;
    push->mousedown(1);
    EXPECT_NE(push->state & kZVButtonStateHilited, 0u);
    push->mousemove(200, 200);
    EXPECT_EQ(push->state & kZVButtonStateHilited, 0u) << "the hilite follows the pointer out";
    push->mx = 200;
    push->my = 200;
    push->mouseup(1, false);
    EXPECT_EQ(Log(), "mouseDown 1\nmouseRelease 1\n");
    Click(r2, 20, 105, 20, 105);
    EXPECT_EQ(Run("put the hilite of button \"R1\" && the hilite of button \"R2\""), "false true");
    for (ZVButton *b : {check, push, r1, r2})
        b->close();
}

// Space activates a focused button: a check box toggles, and mouseUp is sent.
TEST_F(ButtonTest, KeysActivate)
{
    ZVButton *check = Add("Check", {10, 10, 80, 20});
    Run("set the style of button \"Check\" to \"checkbox\"");
    check->open();
    ClearLog();
    ZVStringRef space = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString(" ", space));
    EXPECT_TRUE(check->keydown(space, ' '));
    EXPECT_EQ(Run("put the hilite of button \"Check\""), "true");
    EXPECT_EQ(Log(), "mouseUp 1\n");
    // Return does nothing without the default ring.
    EXPECT_FALSE(check->keydown(space, kZVKeyReturn));
    ZVValueRelease(space);
    check->close();
}

std::string Items(ZVStack *menu)
{
    std::string out;
    for (uint16_t n = 1;; n++)
    {
        ZVButton *item = ZVObjectAsButton(ZVStackMenuItemAt(menu, n));
        if (item == nullptr)
            break;
        ZVStringRef label = ZVButtonGetLabel(item);
        out += (out.empty() ? "" : ";") + Text(label);
        ZVValueRelease(label);
        if (item->entrykind == 2)
            out += "<sep>";
        if ((item->flags & kZVObjectFlagDisabled) != 0 && item->entrykind != 2)
            out += "<disabled>";
        if (item->family != 0)
            out += "<f" + std::to_string(item->family) + ">";
        if (ZVButtonGetCardHilite(item, nullptr) != 0)
            out += "<on>";
        if (item->mnemonic != 0)
            out += "<m" + std::to_string(item->mnemonic) + ">";
        if (!ZVStringIsEmpty(item->acceltext))
            out += "<" + Text(item->acceltext) + ">";
        if (item->menu != nullptr)
            out += "{" + Items(item->menu) + "}";
    }
    return out;
}

// Menu strings become menu stacks of item buttons.
TEST_F(ButtonTest, MenuStringsBuildMenus)
{
    ZVButton *b = Add("M", {10, 10, 80, 20});
    Run("set the style of button \"M\" to \"menu\"\nset the menumode of button \"M\" to \"pulldown\"");
    const Case cases[] = {
        {"File\n\tNew\n\tOpen/O\n-\n(Quit", "File{New;Open<Ctrl+O>};-<sep>;Quit<disabled>"},
        {"A/^C\nB/ctrl C\nC/@S\nD/f5\nE/x", "A<Ctrl+C>;B<Ctrl+C>;C<Shift+S>;D<f5>;E<Ctrl+x>"},
        {"!cOne\n!rTwo\n!uThree\n-\n!rFour", "One<on>;Two<f1><on>;Three<f1>;-<sep>;Four<f2><on>"},
        {"a\\/b\nx&&y\n&Save\n!!hey", "a/b;x&y;Save<m1>;!hey"},
        {"One\n\t\tDeep", "One{Deep}"},
        {"((paren", "(paren"},
    };
    for (const Case &c : cases)
    {
        ZVButtonFreeMenu(b, true);
        ZVValueRelease(b->text);
        b->text = Str(c.body);
        b->flags |= kZVButtonFlagHasText;
        ASSERT_TRUE(ZVButtonResolveMenu(b)) << c.body;
        EXPECT_EQ(Items(b->menu), c.expected) << c.body;
        EXPECT_EQ(b->menu->minwidth, b->menu->rect.width);
        EXPECT_EQ(b->menu->maxheight, b->menu->rect.height);
    }
    // In option mode the marks, ampersands and slashes are text, and tabs stay.
    ZVButtonFreeMenu(b, true);
    b->menumode = kZVButtonMenuOption;
    ZVValueRelease(b->text);
    b->text = Str("!c&a/b\n\tx");
    ASSERT_TRUE(ZVButtonResolveMenu(b));
    EXPECT_EQ(Items(b->menu), "!c&a/b; x");
}

// Accelerators are found through cascades as a path; a tag is reported instead of the label.
TEST_F(ButtonTest, AcceleratorsAndTagsPick)
{
    ZVButton *b = Add("M", {10, 10, 80, 20});
    b->flags = (b->flags & ~kZVButtonFlagStyle) | kZVButtonStyleMenu;
    b->menumode = kZVButtonMenuPulldown;
    b->text = Str("Edit\n\tFind\n\t\tAgain/G\nOpen/O|opener\n(Gone/Q");
    b->flags |= kZVButtonFlagHasText;
    ASSERT_TRUE(ZVButtonResolveMenu(b));
    struct Pick
    {
        uint32_t key;
        uint8_t modifiers;
        const char *path;
        bool disabled;
    };
    const Pick picks[] = {
        {'g', kZVModifierControl, "Edit|Find|Again", false},
        {'o', kZVModifierControl, "opener", false},
        {'q', kZVModifierControl, "Gone", true},
        {'g', 0, "", false},
    };
    for (const Pick &p : picks)
    {
        ZVStringRef text = nullptr;
        bool disabled = false;
        ZVStackFindAcceleratorItem(b->menu, p.key, p.modifiers, text, disabled);
        EXPECT_EQ(Text(text), p.path);
        EXPECT_EQ(disabled, p.disabled) << p.path;
        ZVValueRelease(text);
    }
    // Items get fresh ids from their menu stack.
    ZVObject *first = ZVStackMenuItemAt(b->menu, 1);
    EXPECT_EQ(ZVStackFindControlById(b->menu, kZVObjectTypeButton, first->id), first);
}

// Pressing a pulldown opens its menu; the release over an item picks it.
TEST_F(ButtonTest, PulldownMenusPickWithTheMouse)
{
    ZVButton *b = Add("M", {10, 10, 80, 20});
    Run("set the style of button \"M\" to \"menu\"\nset the menumode of button \"M\" to \"pulldown\"\n"
        "set the text of button \"M\" to \"One\" & return & \"Two/T|second\" & return & \"Three\"");
    b->open();
    ClearLog();
    b->mx = 20;
    b->my = 15;
    b->mousedown(1);
    ASSERT_NE(b->state & kZVButtonStateMenuOpen, 0u);
    ZVButton *two = ZVObjectAsButton(ZVStackMenuItemAt(b->menu, 2));
    ASSERT_NE(two, nullptr);
    // The pointer moves from the button onto the second item (the menu opens below the button).
    b->mousemove(int16_t(b->rect.x + two->rect.x + 2), int16_t(b->rect.y + b->rect.height + two->rect.y + 2));
    b->mouseup(1, false);
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    // The handler took the pick, so no mouseUp follows.
    EXPECT_EQ(Log(), "mouseDown 1\nmenuPick second/\n");
    EXPECT_EQ(Run("put the menuhistory of button \"M\""), "2");
    b->close();
}

// Keys: the down arrow opens a focused pulldown with its first item highlighted, the arrows
// pass over separators and disabled items, Return picks, Escape closes without a pick.
TEST_F(ButtonTest, PulldownMenusPickWithKeys)
{
    ZVButton *b = Add("M", {10, 10, 80, 20});
    Run("set the style of button \"M\" to \"menu\"\nset the menumode of button \"M\" to \"pulldown\"\n"
        "set the text of button \"M\" to \"One\" & return & \"-\" & return & \"(Off\" & return & \"Four\"");
    b->open();
    b->state |= kZVControlStateFocused;
    ClearLog();
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    ASSERT_NE(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyReturn));
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Log(), "menuPick Four/\n");
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyUp));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyUp));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyReturn));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyEscape));
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Log(), "menuPick Four/\nmenuPick One/\n");
    b->close();
}

// A press on a tab strip picks the tab under it at once: menuPick with the new and old tab; a
// disabled tab and the current one pick nothing.
TEST_F(ButtonTest, TabStripsPickOnPress)
{
    ZVButton *tabs = Add("T", {10, 10, 200, 80});
    Run("set the style of button \"T\" to \"menu\"\nset the menumode of button \"T\" to \"tabbed\"\n"
        "set the text of button \"T\" to \"One\" & return & \"Two\" & return & \"(Three\"");
    tabs->open();
    ClearLog();
    // Without fonts every tab is 12 pixels wide, from 2 pixels in; the row is 10 high.
    const int16_t second = 10 + 2 + 12 + 3, third = 10 + 2 + 24 + 3;
    for (int16_t x : {second, second, third})
    {
        tabs->mx = x;
        tabs->my = 15;
        tabs->mousedown(1);
        tabs->mouseup(1, false);
    }
    EXPECT_EQ(Log(), "mouseDown 1\nmenuPick Two/One\nmouseDown 1\nmouseDown 1\n");
    EXPECT_EQ(Run("put the menuhistory of button \"T\""), "2");
    tabs->close();
}

// In the "Macintosh" look without a theme tabs pick on release: the press shows the tab pressed
// while the mouse stays over it, and the release over the same tab picks it; a release after the
// mouse left the tab, or on a disabled tab, picks nothing.
TEST_F(ButtonTest, MacintoshTabStripsPickOnRelease)
{
    uint16_t saved_look = ZVLookAndFeel;
    ZVLookAndFeel = kZVLookAndFeelMacintosh;
    ASSERT_EQ(ZVCurrentTheme, nullptr);
    ZVButton *tabs = Add("T", {10, 10, 200, 80});
    Run("set the style of button \"T\" to \"menu\"\nset the menumode of button \"T\" to \"tabbed\"\n"
        "set the text of button \"T\" to \"One\" & return & \"Two\" & return & \"(Three\"");
    tabs->open();
    ClearLog();
    // Without fonts every tab is 13 pixels wide in this look, from 2 pixels in.
    const int16_t first = 10 + 2 + 5, second = 10 + 2 + 13 + 5, third = 10 + 2 + 26 + 5;
    struct Case
    {
        int16_t press, release;
        int32_t shown_while_pressed; // the tab drawn pressed just before the release
        const char *log;
    };
    const Case cases[] = {
        {second, first, -1, "mouseDown 1\n"},                 // the mouse left the pressed tab
        {second, second, 1, "mouseDown 1\nmenuPick Two/One\n"},
        {third, third, 2, "mouseDown 1\n"},                   // a disabled tab
        {first, first, 0, "mouseDown 1\nmenuPick One/Two\n"},
    };
    for (const Case &c : cases)
    {
        std::string before = Run("put the menuhistory of button \"T\"");
        tabs->mx = c.press;
        tabs->my = 15;
        tabs->mousedown(1);
        EXPECT_EQ(Run("put the menuhistory of button \"T\""), before) << "the press picks nothing";
        tabs->mousemove(c.release, 15);
        EXPECT_EQ(ZVButtonShownPressedTab(tabs), c.shown_while_pressed) << c.press << " " << c.release;
        tabs->mouseup(1, false);
        EXPECT_EQ(ZVButtonShownPressedTab(tabs), -1);
        EXPECT_EQ(Log(), c.log) << c.press << " " << c.release;
        ClearLog();
    }
    EXPECT_EQ(Run("put the menuhistory of button \"T\""), "1");
    tabs->close();
    ZVLookAndFeel = saved_look;
}

// An accelerator key of an open button activates it through the open stacks' table.
TEST_F(ButtonTest, AcceleratorsActivateTheirButton)
{
    ZVButton *go = Add("Go", {10, 10, 80, 20});
    Run("set the acceleratorkey of button \"Go\" to \"F5\"");
    ZVStacklistAdd(ZVOpenStacks, stack);
    go->open();
    ClearLog();
    EXPECT_TRUE(ZVStacklistHandleAccelerator(ZVOpenStacks, 65474));
    EXPECT_EQ(Log(), "mouseUp 1\n");
    go->close();
    EXPECT_FALSE(ZVStacklistHandleAccelerator(ZVOpenStacks, 65474)) << "closing removes the accelerator";
    ZVStacklistRemove(ZVOpenStacks, stack);
}

// Menu history: a pulldown sends the path of the line every time; an option button limits the
// number and sends the new and old lines.
TEST_F(ButtonTest, MenuHistorySendsPicks)
{
    Add("P", {10, 10, 80, 20});
    Add("O", {10, 40, 80, 20});
    Run("set the style of button \"P\" to \"menu\"\nset the menumode of button \"P\" to \"pulldown\"\n"
        "set the text of button \"P\" to \"A\" & return & \"B\" & tab & return & tab & \"C\"\n"
        "set the style of button \"O\" to \"menu\"\nset the menumode of button \"O\" to \"option\"\n"
        "set the text of button \"O\" to \"x\" & return & \"y\" & return & \"z\"");
    ClearLog();
    const Case cases[] = {
        {"set the menuhistory of button \"P\" to 3\nput the menuhistory of button \"P\"", "3"},
        {"set the menuhistory of button \"P\" to 3\nput the menuhistory of button \"P\"", "3"},
        {"set the menuhistory of button \"O\" to 2\nput the label of button \"O\"", "y"},
        {"set the menuhistory of button \"O\" to 5\nput the menuhistory of button \"O\" && the label of button \"O\"",
         "3 z"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    EXPECT_EQ(Log(), "menuPick B\t|C/\nmenuPick B\t|C/\nmenuPick y/x\nmenuPick z/y\n");
}

// The record: per-card hilites, the family, the menu mode written one lower above 5, margins,
// label, text, icons and the accelerator come back, and writing the copy gives the same bytes.
TEST_F(ButtonTest, RecordsRoundTripThroughTheStackFile)
{
    ZVButton *b = Add("B", {10, 10, 80, 24});
    ZVCard *second = ZVStackGetCardByNumber(stack, 2);
    ZVCardAppendRefId(second, b->id);
    Run("set the sharedhilite of button \"B\" to false\nset the hilite of button \"B\" of card 1 to true\n"
        "set the hilite of button \"B\" of card 2 to false\nset the family of button \"B\" to 9\n"
        "set the style of button \"B\" to \"menu\"\n"
        "set the menumode of button \"B\" to \"combobox\"\nset the text of button \"B\" to \"one\"\n"
        "set the label of button \"B\" to \"Label\"\n"
        "set the acceleratorkey of button \"B\" to \"k\"\nset the icon of button \"B\" to 2001\n"
        "set the hovericon of button \"B\" to 2002\nset the icongravity of button \"B\" to \"right\"\n"
        "set the menulines of button \"B\" to 7\nset the labelwidth of button \"B\" to 60");
    b->leftmargin = 9;
    for (uint32_t version : {5500u, 7000u})
    {
        SCOPED_TRACE(version);
        ZVStackFileVersion = uint16_t(version);
        std::vector<uint8_t> bytes = Write(stack);
        ZVStack *loaded = Read(bytes);
        ASSERT_NE(loaded, nullptr);
        ZVButton *back = FindButton(loaded, "B");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->family, 9);
        EXPECT_EQ(back->menumode, kZVButtonMenuCombobox);
        EXPECT_EQ(Text(back->label), "Label");
        EXPECT_EQ(Text(back->text), "one");
        EXPECT_EQ(back->accelkey, 'k');
        EXPECT_EQ(back->leftmargin, 9);
        EXPECT_EQ(back->menulines, 7);
        EXPECT_EQ(back->labelwidth, 60);
        ASSERT_NE(back->icons, nullptr);
        EXPECT_EQ(back->icons->ids[kZVButtonIconPlain], 2001u);
        EXPECT_EQ(back->icons->ids[kZVButtonIconHover], 2002u);
        EXPECT_EQ(back->icongravity, 3);
        std::vector<uint8_t> again = Write(loaded);
        EXPECT_EQ(again, bytes);
        ZVCard *c1 = ZVStackGetCardByNumber(loaded, 1), *c2 = ZVStackGetCardByNumber(loaded, 2);
        EXPECT_EQ(ZVButtonGetCardHilite(back, c1), 1);
        EXPECT_EQ(ZVButtonGetCardHilite(back, c2), 0);
    }
    ZVStackFileVersion = 7000;
}

// Saving one card's part writes that card's hilite alone, with card id 0; the mode byte holds
// combobox as 10.
TEST_F(ButtonTest, OneCardsPartKeepsOneHilite)
{
    ZVButton *b = Add("B", {10, 10, 80, 24});
    b->flags &= ~kZVButtonFlagSharedHilite;
    b->menumode = kZVButtonMenuCombobox;
    ZVCard *second = ZVStackGetCardByNumber(stack, 2);
    ZVButtonStoreCardHilite(b, card, 1);
    ZVButtonStoreCardHilite(b, second, 1);
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(b->save(out, second->id, false), kZVIOStatusNormal);
    std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                               static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
    ZVStreamRelease(out);
    ASSERT_GE(bytes.size(), 6u);
    const uint8_t tail[6] = {9, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(tail, tail + 6, bytes.end() - 6));
    // Family 0 with menu mouse button 1, then the mode byte.
    const uint8_t mode[2] = {0x01, 10};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), mode, mode + 2), bytes.end());
}

// ---- List menus, tracking and cascade picks --------------------------------------------------

uint32_t s_test_clock = 0;

class ButtonTrackingTest : public ButtonTest
{
protected:
    uint16_t saved_look = 0;
    void SetUp() override
    {
        ButtonTest::SetUp();
        saved_look = ZVLookAndFeel;
        ZVButtonMenuClockHold(&s_test_clock);
        s_test_clock = 1000;
    }
    void TearDown() override
    {
        ZVButtonMenuClockHold(nullptr);
        ZVLookAndFeel = saved_look;
        ButtonTest::TearDown();
    }
    ZVButton *Menu(const char *name, ZVRectangle rect, const char *mode, const std::string &text)
    {
        ZVButton *b = Add(name, rect);
        Run(std::string("set the style of button \"") + name + "\" to \"menu\"\nset the menumode of button \"" + name +
            "\" to \"" + mode + "\"\nset the textheight of button \"" + name + "\" to 16\nset the text of button \"" +
            name + "\" to " + text);
        return b;
    }
    // A card point over the 1-based line of a list menu, which opens below the button.
    void MoveToListLine(ZVButton *b, int line)
    {
        ZVControl *list = ZVButtonListField(b);
        ASSERT_NE(list, nullptr);
        int lh = ZVObjectGetLineHeight(b);
        b->mousemove(int16_t(b->rect.x + 10), int16_t(b->rect.y + b->rect.height + list->rect.y + 2 + (line - 1) * lh + lh / 2));
    }
};

// A combobox shows an editable field holding its label and a list of its lines below it; a
// release within 250 ms of the press keeps the list open, a later one picks the line under the
// pointer into the label and the field. Text typed into the field is the label scripts read.
TEST_F(ButtonTrackingTest, ComboboxListPicksIntoItsField)
{
    ZVButton *b = Menu("C", {10, 10, 120, 22}, "combobox", "\"Red\" & return & \"Green\" & return & \"Blue\"");
    Run("set the menulines of button \"C\" to 2\nset the menuhistory of button \"C\" to 1");
    b->open();
    ASSERT_NE(b->combofield, nullptr);
    EXPECT_LT(b->combofield->rect.width, b->rect.width);
    EXPECT_EQ(Run("put the label of button \"C\""), "Red");
    ClearLog();
    // The press on the drop button (right of the field) opens the list.
    b->mx = int16_t(b->rect.x + b->rect.width - 4);
    b->my = int16_t(b->rect.y + 5);
    b->mousedown(1);
    ASSERT_NE(b->state & kZVButtonStateMenuOpen, 0u);
    ZVField *list = ZVObjectAsField(ZVButtonListField(b));
    ASSERT_NE(list, nullptr);
    // Three lines, two shown: the list scrolls and is two lines high.
    EXPECT_NE(list->flags & kZVFieldFlagVScrollbar, 0u);
    EXPECT_NE(b->state & kZVButtonStateListScrolls, 0u);
    EXPECT_EQ(b->menu->rect.height, 2 * ZVObjectGetLineHeight(b) + 4);
    EXPECT_EQ(b->menu->rect.width, b->rect.width);
    MoveToListLine(b, 2);
    s_test_clock += 100;
    b->mouseup(1, false);
    EXPECT_NE(b->state & kZVButtonStateMenuOpen, 0u) << "a quick release keeps the list open";
    s_test_clock += 200;
    b->mouseup(1, false);
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Log(), "mouseDown 1\nmenuPick Green/\n");
    EXPECT_EQ(Run("put the label of button \"C\" & \"/\" & the menuhistory of button \"C\""), "Green/2");
    ZVField *field = ZVObjectAsField(b->combofield);
    ASSERT_NE(field, nullptr);
    ZVStringRef shown = nullptr;
    ASSERT_TRUE(ZVFieldGetRangeText(field, 0, 0, INT32_MAX, shown));
    EXPECT_EQ(Text(shown), "Green");
    ZVValueRelease(shown);
    // Typing into the field changes the label.
    ZVStringRef typed = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Teal", typed));
    ASSERT_TRUE(ZVFieldSetPlainTextOfCard(field, 0, typed));
    ZVValueRelease(typed);
    EXPECT_EQ(Run("put the label of button \"C\""), "Teal");
    // Leaving combobox mode drops the field and keeps its text as the label.
    Run("set the menumode of button \"C\" to \"option\"");
    EXPECT_EQ(b->combofield, nullptr);
    EXPECT_EQ(Run("put the label of button \"C\""), "Teal");
    b->close();
}

// In the "Windows 95" look an option menu is a list too: the arrow keys move over its lines
// from the selected one and Return picks.
TEST_F(ButtonTrackingTest, OptionListPicksWithKeys)
{
    ZVLookAndFeel = kZVLookAndFeelWindows95;
    ZVButton *b = Menu("O", {10, 10, 100, 22}, "option", "\"One\" & return & \"Two\" & return & \"Three\"");
    Run("set the menuhistory of button \"O\" to 2");
    b->open();
    b->state |= kZVControlStateFocused;
    ClearLog();
    ASSERT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    ASSERT_NE(ZVButtonListField(b), nullptr);
    EXPECT_EQ(ZVButtonListField(b)->flags & kZVFieldFlagVScrollbar, 0u);
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyReturn));
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Log(), "menuPick Three/\n");
    EXPECT_EQ(Run("put the label of button \"O\" & \"/\" & the menuhistory of button \"O\""), "Three/3");
    b->close();
}

// A click on a pulldown (release over the button) leaves its menu open with the first item
// highlighted; a second click closes it and sends "mouseUp". A popup released where it opened
// stays open; a later release over an item picks it.
TEST_F(ButtonTrackingTest, ClickedMenusStayOpen)
{
    ZVButton *p = Menu("P", {10, 10, 80, 20}, "pulldown", "\"One\" & return & \"Two\"");
    p->open();
    ClearLog();
    for (int click = 0; click < 2; click++)
    {
        p->mx = 20;
        p->my = 15;
        p->mousedown(1);
        p->mouseup(1, false);
        if (click == 0)
        {
            EXPECT_NE(p->state & kZVButtonStateMenuOpen, 0u);
            EXPECT_EQ(ZVCardGetFocusedControl(p->menu->curcard), ZVStackMenuItemAt(p->menu, 1));
        }
    }
    EXPECT_EQ(p->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Log(), "mouseDown 1\nmouseUp 1\n");
    p->close();

    ZVButton *q = Menu("Q", {10, 40, 80, 20}, "popup", "\"One\" & return & \"Two\"");
    q->open();
    ClearLog();
    q->mx = 30;
    q->my = 50;
    q->mousedown(1);
    ASSERT_NE(q->state & kZVButtonStateMenuOpen, 0u);
    q->mousemove(33, 52);
    q->mouseup(1, false);
    EXPECT_NE(q->state & kZVButtonStateMenuOpen, 0u) << "released within the drag delta";
    // The popup opened at the pointer.
    ZVObject *two = ZVStackMenuItemAt(q->menu, 2);
    q->mousemove(int16_t(30 + two->rect.x + 2), int16_t(50 + two->rect.y + 2));
    q->mousedown(1);
    q->mouseup(1, false);
    EXPECT_EQ(q->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Log(), "mouseDown 1\nmenuPick Two/\n");
    q->close();
}

// Pulldowns side by side: moving onto the next one hands the menu over to it; Tab and the right
// arrow go to the next, wrapping round and passing over hidden ones, the left arrow to the
// previous one.
TEST_F(ButtonTrackingTest, PulldownsHandTheirMenuOver)
{
    ZVButton *file = Menu("File", {10, 10, 50, 20}, "pulldown", "\"New\" & return & \"Open\"");
    ZVButton *edit = Menu("Edit", {60, 10, 50, 20}, "pulldown", "\"Cut\"");
    ZVButton *hidden = Menu("Hidden", {110, 10, 50, 20}, "pulldown", "\"X\"");
    ZVButton *view = Menu("View", {160, 10, 50, 20}, "pulldown", "\"Zoom\"");
    Run("hide button \"Hidden\"");
    for (ZVButton *b : {file, edit, hidden, view})
        b->open();
    ClearLog();
    file->mx = 20;
    file->my = 15;
    file->mousedown(1);
    ASSERT_NE(file->state & kZVButtonStateMenuOpen, 0u);
    file->mousemove(70, 15);
    EXPECT_EQ(file->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_NE(edit->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(ZVMenuDepth, 1u);
    struct Step
    {
        uint32_t key;
        ZVButton *opens;
    };
    const Step steps[] = {{kZVKeyRight, view}, {kZVKeyTab, file}, {kZVKeyLeft, view}, {kZVKeyLeft, edit}};
    ZVButton *open = edit;
    for (const Step &step : steps)
    {
        EXPECT_TRUE(open->keydown(ZVEmptyString, step.key));
        EXPECT_EQ(open->state & kZVButtonStateMenuOpen, 0u);
        EXPECT_NE(step.opens->state & kZVButtonStateMenuOpen, 0u) << step.opens->name;
        open = step.opens;
    }
    EXPECT_EQ(hidden->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(ZVMenuDepth, 1u);
    open->keydown(ZVEmptyString, kZVKeyEscape);
    EXPECT_EQ(ZVMenuDepth, 0u);
    for (ZVButton *b : {file, edit, hidden, view})
        b->close();
}

// A pick in a submenu is posted to the top button as a pending "menuPick" with the path; the top
// button's own release then sends nothing more.
TEST_F(ButtonTrackingTest, CascadePicksArePosted)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    bool made_display = ZVDisplayCurrent == nullptr;
    if (made_display)
        ASSERT_TRUE(ZVDisplayNoneCreate());
    ZVButton *b = Menu("M", {10, 10, 80, 20}, "pulldown", "\"File\" & return & tab & \"New\" & return & tab & \"Open\"");
    b->open();
    ASSERT_TRUE(ZVButtonResolveMenu(b));
    ZVButton *cascade = ZVObjectAsButton(ZVStackMenuItemAt(b->menu, 1));
    ASSERT_NE(cascade, nullptr);
    ASSERT_EQ(cascade->menumode, kZVButtonMenuCascade);
    ClearLog();
    b->mx = 20;
    b->my = 15;
    b->mousedown(1);
    b->mousemove(20, 40);
    ZVStringRef item = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Open", item));
    ZVButtonMenuPicked(cascade, item, 2);
    ZVValueRelease(item);
    EXPECT_EQ(Log(), "mouseDown 1\n") << "posted, not sent";
    EXPECT_NE(b->state & kZVButtonStatePickPosted, 0u);
    b->mouseup(1, false);
    EXPECT_EQ(b->state & (kZVButtonStateMenuOpen | kZVButtonStatePickPosted), 0u);
    for (int pass = 0; pass < 5; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    EXPECT_EQ(Log(), "mouseDown 1\nmenuPick File|Open/\n");
    b->close();
    if (made_display)
        ZVDisplayRelease();
}

// In an open menu the key of an item's mnemonic closes the menu and picks that item; disabled
// items and keys no item has pick nothing.
TEST_F(ButtonTrackingTest, MnemonicsPickInAnOpenMenu)
{
    ZVButton *b = Menu("M", {10, 10, 80, 20}, "pulldown", "\"&New\" & return & \"(&Close\" & return & \"O&pen\"");
    b->open();
    b->state |= kZVControlStateFocused;
    ClearLog();
    ASSERT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    for (uint32_t key : {uint32_t('c'), uint32_t('z')})
    {
        b->keydown(ZVEmptyString, key);
        EXPECT_NE(b->state & kZVButtonStateMenuOpen, 0u) << char(key);
    }
    EXPECT_TRUE(b->keydown(ZVEmptyString, 'P'));
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(Log(), "menuPick Open/\n");
    EXPECT_EQ(Run("put the menuhistory of button \"M\""), "3");
    b->close();
}

// An autoArm cascade item opens its submenu when the pointer comes to it; the submenu stays
// while the pointer is in it or on the item's row, and closes when the pointer goes to another
// item of the menu. A release over a submenu item posts the path to the top button.
TEST_F(ButtonTrackingTest, CascadesOpenWhenThePointerComes)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    bool made_display = ZVDisplayCurrent == nullptr;
    if (made_display)
        ASSERT_TRUE(ZVDisplayNoneCreate());
    ZVButton *b = Menu("M", {10, 10, 80, 20}, "pulldown",
                       "\"File\" & return & tab & \"New\" & return & tab & \"Open\" & return & \"Quit\"");
    b->open();
    ASSERT_TRUE(ZVButtonResolveMenu(b));
    ZVButton *file = ZVObjectAsButton(ZVStackMenuItemAt(b->menu, 1));
    ZVObject *quit = ZVStackMenuItemAt(b->menu, 2);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(file->menu, nullptr);
    ZVObject *open_item = ZVStackMenuItemAt(file->menu, 2);
    ASSERT_NE(open_item, nullptr);
    ClearLog();
    b->mx = 20;
    b->my = 15;
    b->mousedown(1);
    ASSERT_NE(b->state & kZVButtonStateMenuOpen, 0u);
    // Card points over an item of the top menu (below the button) and over the submenu.
    auto top = [&](ZVObject *item, int dx) {
        b->mousemove(int16_t(10 + item->rect.x + dx), int16_t(30 + item->rect.y + item->rect.height / 2));
    };
    auto sub = [&](ZVObject *item) {
        b->mousemove(int16_t(file->menuorigin.x + item->rect.x + 6), int16_t(file->menuorigin.y + item->rect.y + item->rect.height / 2));
    };
    struct Step
    {
        const char *what;
        std::function<void()> move;
        bool submenu_open;
    };
    const Step steps[] = {
        {"onto the cascade item", [&] { top(file, 4); }, true},
        {"into the submenu", [&] { sub(open_item); }, true},
        {"back on the item's row", [&] { top(file, 10); }, true},
        {"onto another item", [&] { top(quit, 4); }, false},
        {"back onto the cascade item", [&] { top(file, 4); }, true},
        {"off every menu", [&] { b->mousemove(300, 300); }, true},
        {"into the submenu again", [&] { sub(open_item); }, true},
    };
    for (const Step &step : steps)
    {
        step.move();
        EXPECT_EQ((file->state & kZVButtonStateMenuOpen) != 0, step.submenu_open) << step.what;
        EXPECT_EQ(ZVMenuDepth, step.submenu_open ? 2u : 1u) << step.what;
    }
    EXPECT_EQ(file->menuorigin.x, 10 + file->rect.x + file->rect.width - 4) << "beside the item";
    b->mx = int16_t(file->menuorigin.x + open_item->rect.x + 6);
    b->mouseup(1, false);
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(file->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(ZVMenuDepth, 0u);
    for (int pass = 0; pass < 5; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    EXPECT_EQ(Log(), "mouseDown 1\nmenuPick File|Open/\n");
    // A release on the cascade item itself picks nothing.
    ClearLog();
    b->mx = 20;
    b->my = 15;
    b->mousedown(1);
    top(file, 4);
    b->mouseup(1, false);
    EXPECT_EQ(ZVMenuDepth, 0u);
    EXPECT_EQ(Log(), "mouseDown 1\nmouseRelease 1\n");
    b->close();
    if (made_display)
        ZVDisplayRelease();
}

// Outside the "Windows 95" look an option menu opens with its menu-history item over the
// button, so a release where it was pressed (after the quick-release time) keeps the choice.
TEST_F(ButtonTrackingTest, OptionMenusOpenWithTheirChoiceOverTheButton)
{
    for (uint16_t look : {kZVLookAndFeelMotif, kZVLookAndFeelMacintosh})
    {
        ZVLookAndFeel = look;
        ZVButton *b = Menu("O", {40, 60, 100, 22}, "option", "\"One\" & return & \"Two\" & return & \"Three\"");
        Run("set the menuhistory of button \"O\" to 2");
        b->open();
        ClearLog();
        b->mx = 90;
        b->my = 71;
        b->mousedown(1);
        ASSERT_NE(b->state & kZVButtonStateMenuOpen, 0u);
        ASSERT_EQ(ZVButtonListField(b), nullptr);
        ZVObject *two = ZVStackMenuItemAt(b->menu, 2);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(b->menuorigin.y + two->rect.y + two->rect.height / 2, 71) << look;
        // Across, the menu lies over the button's label part.
        EXPECT_GE(b->menuorigin.x, 40);
        EXPECT_LE(b->menuorigin.x + b->menu->rect.width, 140u);
        b->mousemove(int16_t(b->menuorigin.x + b->menu->rect.width / 2), 71);
        s_test_clock += 300;
        b->mouseup(1, false);
        EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
        EXPECT_EQ(Log(), "mouseDown 1\nmenuPick Two/\n") << look;
        b->close();
        Run("delete button \"O\"");
    }
}

// With alt held, the key of another menu button's mnemonic closes the open menu and opens that
// button's; a key no button has leaves the menu open.
TEST_F(ButtonTrackingTest, AltKeysOpenAnotherMenuButton)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    bool made_display = ZVDisplayCurrent == nullptr;
    if (made_display)
        ASSERT_TRUE(ZVDisplayNoneCreate());
    ZVButton *file = Menu("File", {10, 10, 50, 20}, "pulldown", "\"New\"");
    ZVButton *edit = Menu("Edit", {60, 10, 50, 20}, "pulldown", "\"Cut\"");
    ZVStacklistAdd(ZVOpenStacks, stack);
    file->open();
    edit->open();
    Run("set the mnemonic of button \"File\" to 1\nset the mnemonic of button \"Edit\" to 1");
    file->state |= kZVControlStateFocused;
    ASSERT_TRUE(file->keydown(ZVEmptyString, kZVKeyDown));
    ASSERT_NE(file->state & kZVButtonStateMenuOpen, 0u);
    ZVDisplayCurrent->typing = 1;
    ZVDisplayCurrent->typingmodifiers = kZVModifierAlt;
    file->keydown(ZVEmptyString, 'q');
    EXPECT_NE(file->state & kZVButtonStateMenuOpen, 0u) << "no button has q";
    EXPECT_TRUE(file->keydown(ZVEmptyString, 'E'));
    ZVDisplayCurrent->typing = 0;
    ZVDisplayCurrent->typingmodifiers = 0;
    EXPECT_EQ(file->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_NE(edit->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(ZVMenuDepth, 1u);
    edit->keydown(ZVEmptyString, kZVKeyEscape);
    EXPECT_EQ(ZVMenuDepth, 0u);
    file->close();
    edit->close();
    ZVStacklistRemove(ZVOpenStacks, stack);
    if (made_display)
        ZVDisplayRelease();
}

// Without a theme, a list menu outside the "Motif" look and any menu in the "Macintosh" look get
// a flat one-pixel card border; other menus keep the card's own.
TEST_F(ButtonTrackingTest, MenuCardsTakeTheLookBorder)
{
    struct Look
    {
        uint16_t look;
        const char *mode;
        bool flat;
    };
    const Look looks[] = {{kZVLookAndFeelWindows95, "combobox", true},  {kZVLookAndFeelMotif, "combobox", false},
                          {kZVLookAndFeelMacintosh, "pulldown", true}, {kZVLookAndFeelWindows95, "pulldown", false},
                          {kZVLookAndFeelMotif, "pulldown", false}};
    ZVCard *plain = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, plain));
    for (const Look &l : looks)
    {
        ZVLookAndFeel = l.look;
        ZVButton *b = Menu("L", {10, 10, 80, 20}, l.mode, "\"One\" & return & \"Two\"");
        ASSERT_TRUE(ZVButtonResolveMenu(b));
        ZVCard *menu_card = b->menu->curcard;
        ASSERT_NE(menu_card, nullptr);
        bool flat = menu_card->borderwidth == 1 && (menu_card->flags & kZVObjectFlagThreeD) == 0;
        EXPECT_EQ(flat, l.flat) << l.look << " " << l.mode;
        if (!l.flat)
            EXPECT_EQ(menu_card->borderwidth, plain->borderwidth) << l.look << " " << l.mode;
        Run("delete button \"L\"");
    }
}

// Keys in cascades: right (or Return) on a cascade item opens its submenu at its first item, the
// arrows move there, left closes it again, and Return there picks the path; right in a submenu
// closes it and goes on to the next pulldown.
TEST_F(ButtonTrackingTest, KeysOpenAndPickInSubmenus)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    bool made_display = ZVDisplayCurrent == nullptr;
    if (made_display)
        ASSERT_TRUE(ZVDisplayNoneCreate());
    ZVButton *b = Menu("M", {10, 10, 80, 20}, "pulldown",
                       "\"File\" & return & tab & \"New\" & return & tab & \"Open\" & return & \"Quit\"");
    ZVButton *next = Menu("N", {90, 10, 80, 20}, "pulldown", "\"Zoom\"");
    b->open();
    next->open();
    b->state |= kZVControlStateFocused;
    ASSERT_TRUE(ZVButtonResolveMenu(b));
    ZVButton *file = ZVObjectAsButton(ZVStackMenuItemAt(b->menu, 1));
    ASSERT_NE(file, nullptr);
    ClearLog();
    struct Step
    {
        uint32_t key;
        uint32_t depth;
    };
    // Open by keys, File highlighted: into the submenu, back out, in again and down to Open.
    const Step steps[] = {{kZVKeyDown, 1}, {kZVKeyRight, 2}, {kZVKeyLeft, 1}, {kZVKeyReturn, 2}, {kZVKeyDown, 2}};
    for (const Step &step : steps)
    {
        EXPECT_TRUE(b->keydown(ZVEmptyString, step.key)) << step.key;
        EXPECT_EQ(ZVMenuDepth, step.depth) << step.key;
    }
    EXPECT_NE(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyReturn));
    EXPECT_EQ(ZVMenuDepth, 0u);
    EXPECT_EQ(b->state & (kZVButtonStateMenuOpen | kZVButtonStatePickPosted), 0u);
    for (int pass = 0; pass < 5; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    EXPECT_EQ(Log(), "menuPick File|Open/\n");
    // Right inside a submenu closes it and hands over to the next pulldown.
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyDown));
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyRight));
    EXPECT_EQ(ZVMenuDepth, 2u);
    EXPECT_TRUE(b->keydown(ZVEmptyString, kZVKeyRight));
    EXPECT_EQ(b->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_NE(next->state & kZVButtonStateMenuOpen, 0u);
    EXPECT_EQ(ZVMenuDepth, 1u);
    next->keydown(ZVEmptyString, kZVKeyEscape);
    EXPECT_EQ(ZVMenuDepth, 0u);
    b->close();
    next->close();
    if (made_display)
        ZVDisplayRelease();
}

} // namespace
