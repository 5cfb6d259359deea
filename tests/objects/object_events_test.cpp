// Key presses, releases, popped-up menus and timed messages on the base class, judged by the
// handlers scripts write for the messages they become.
#include "objects/object_events.h"

#include "display/display.h"
#include "engine/engine.h"
#include "modules/engine_exec.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "object_fixture.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "foundation/string_encoding.h"

#include <cstring>

using namespace objtest;

namespace
{
// A display whose modifiers and mouse the test sets.
class TestDisplay : public ZVDisplay
{
public:
    uint16_t modifiers = 0;
    int16_t mouse_x = 0, mouse_y = 0;
    uint16_t QueryModifiers() override { return modifiers; }
    void QueryMouse(int16_t &r_x, int16_t &r_y) override
    {
        r_x = mouse_x;
        r_y = mouse_y;
    }
};

// A menu stack whose current card is the square from 0,0 to 100,100.
class MenuStack final : public TestObject
{
public:
    ZVRectangle getmenucardrect() override { return ZVRectangle{0, 0, 100, 100}; }
};

class EventsTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ASSERT_TRUE(ZVDispatchCreate());
        saved_display = ZVDisplayCurrent;
        ZVDisplayCurrent = &display;
        stack = MakeStack("main");
        stack->owner = ZVDispatcher;
        card = MakeObject(stack, "card", kZVObjectTypeCard);
        field = MakeObject(stack, "field", kZVObjectTypeField);
        field->owner = card;
    }
    void TearDown() override
    {
        if (ZVPoppedUpMenu != nullptr)
            field->closemenu(false, false);
        ZVDisplayCurrent = saved_display;
        ZVEmacsKeyBindings = false;
        ZVErrorListClear(ZVExecutionErrorList);
        ZVDefaultStack = nullptr;
        ZVDispatchDelete();
        ObjectFixture::TearDown();
    }
    // Handlers that log their message and parameter, for each message named.
    static std::string Loggers(std::initializer_list<const char *> messages)
    {
        std::string text;
        for (const char *message : messages)
            text += std::string("on ") + message + " p\nglobal gLog\nput \"" + message + ":\" & p & \",\" after gLog\nend " +
                    message + "\n";
        return text;
    }
    std::string TakeLog()
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString("gLog");
        std::string text = variable == nullptr ? "" : Text(ZVVariableGetValue(variable));
        if (variable != nullptr)
            ZVVariableClear(variable);
        return text;
    }
    bool KeyDown(const char *text, uint32_t key, uint16_t modifiers = 0)
    {
        display.modifiers = modifiers;
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                            kZVStringEncodingUTF8, false, string));
        bool handled = field->keydown(string, key);
        ZVValueRelease(string);
        return handled;
    }

    TestDisplay display;
    ZVDisplay *saved_display = nullptr;
    TestStack *stack = nullptr;
    TestObject *card = nullptr, *field = nullptr;
};
} // namespace

TEST_F(EventsTest, KeyPressesBecomeTheirMessagesInOrder)
{
    struct Case
    {
        const char *text;
        uint32_t key;
        uint16_t modifiers;
        bool emacs;
        const char *log;
        bool handled;
    };
    static const Case kCases[] = {
        // F1 without a functionKey handler reaches help.
        {"", kZVKeyF1, 0, false, "help:,", true},
        {"", kZVKeyF1 + 4, 0, false, "", false},
        {"", kZVKeyLeft, 0, false, "arrowKey:left,", true},
        {"", kZVKeyReturn, 0, false, "returnKey:,", true},
        {"", kZVKeyDelete, kZVModifierShift, false, "cutKey:,", true},
        {"", kZVKeyInsert, kZVModifierControl, false, "copyKey:,", true},
        {"", kZVKeyBackSpace, kZVModifierOption, false, "undoKey:,", true},
        {"a", 'a', 0, false, "keyDown:a,", true},
        {"a", 'a', kZVModifierOption, false, "optionKeyDown:a,", true},
        // A character beyond Latin-1: its text, or with control its code.
        {"\xE2\x82\xAC", 0x20AC, 0, false, "keyDown:\xE2\x82\xAC,", true},
        {"\xE2\x82\xAC", 0x20AC, kZVModifierControl, false, "commandKeyDown:8364,", true},
        // Control-C: commandKeyDown (not handled here), then copyKey unless emacs bindings.
        {"c", 'c', kZVModifierControl, false, "commandKeyDown:c,copyKey:,", true},
        {"c", 'c', kZVModifierControl, true, "commandKeyDown:c,", false},
    };
    SetScript(field, Loggers({"help", "arrowKey", "returnKey", "cutKey", "copyKey", "undoKey", "keyDown",
                              "optionKeyDown"}) +
                         "on commandKeyDown p\nglobal gLog\nput \"commandKeyDown:\" & p & \",\" after gLog\n"
                         "if p is not \"c\" then exit commandKeyDown\npass commandKeyDown\nend commandKeyDown\n");
    for (const Case &c : kCases)
    {
        ZVEmacsKeyBindings = c.emacs;
        bool handled = KeyDown(c.text, c.key, c.modifiers);
        EXPECT_EQ(TakeLog(), c.log) << std::hex << c.key;
        EXPECT_EQ(handled, c.handled) << std::hex << c.key;
    }
}

// A key no handler takes goes to the open stacks' accelerators through the stack-object
// services: one that fires ends the press before the editing keys, one that does not lets them
// follow; plain characters that a handler took never get there. Without the stack layer no
// accelerator takes a key.
TEST_F(EventsTest, UnhandledKeysReachTheAccelerators)
{
    static std::vector<uint32_t> offered;
    struct Case
    {
        uint32_t key;
        const char *text;
        uint16_t modifiers;
        bool offered;
        const char *log_with;
        bool handled_with;
        const char *log_without;
        bool handled_without;
    };
    static const Case kCases[] = {
        {'c', "c", kZVModifierControl, true, "", true, "copyKey:,", true},
        {'x', "x", kZVModifierControl, true, "cutKey:,", true, "cutKey:,", true},
        {kZVKeyF1 + 4, "", 0, true, "", true, "", false},
        {'v', "v", kZVModifierOption, true, "", false, "", false},
        {'c', "c", 0, false, "keyDown:c,", true, "keyDown:c,", true},
    };
    SetScript(field, Loggers({"keyDown", "copyKey", "cutKey"}));
    // The stand-in stacks, with accelerators that take two of the keys.
    class AcceleratorStacks final : public TestStacks
    {
    public:
        bool HandleAccelerator(uint32_t key) override
        {
            offered.push_back(key);
            return key == 'c' || key == kZVKeyF1 + 4;
        }
    };
    for (bool installed : {true, false})
    {
        AcceleratorStacks accelerators;
        ZVWiredScope<ZVObjectStackHost> wired(ZVTheObjectStackHost, installed ? &accelerators : &test_stacks);
        for (const Case &c : kCases)
        {
            offered.clear();
            bool handled = KeyDown(c.text, c.key, c.modifiers);
            EXPECT_EQ(TakeLog(), installed ? c.log_with : c.log_without) << installed << " " << c.key;
            EXPECT_EQ(handled, installed ? c.handled_with : c.handled_without) << installed << " " << c.key;
            std::vector<uint32_t> expected;
            if (installed && c.offered)
                expected.push_back(c.key);
            EXPECT_EQ(offered, expected) << installed << " " << c.key;
        }
    }
}

TEST_F(EventsTest, RawKeyDownComesFirstAndEndsThePressWhenHandled)
{
    SetScript(field, Loggers({"rawKeyDown", "keyDown"}));
    EXPECT_TRUE(KeyDown("a", 'a'));
    EXPECT_EQ(TakeLog(), "rawKeyDown:97,");
    TestObject *other = MakeObject(stack, "other", kZVObjectTypeField);
    other->owner = card;
    SetScript(other, Loggers({"keyUp"}) + "on rawKeyUp k\npass rawKeyUp\nend rawKeyUp\n");
    ZVStringRef a = Str("a"), tab = Str("\t");
    EXPECT_TRUE(other->keyup(a, 'a'));
    EXPECT_EQ(TakeLog(), "keyUp:a,");
    // Control characters and arrow keys give no keyUp.
    EXPECT_FALSE(other->keyup(tab, kZVKeyTab));
    EXPECT_FALSE(other->keyup(a, kZVKeyLeft));
    ZVValueRelease(a);
    ZVValueRelease(tab);
}

TEST_F(EventsTest, APoppedUpMenuTakesEscapeAndIgnoresTheOpeningRelease)
{
    MenuStack *menu = MakeObject<MenuStack>(stack, "menu", kZVObjectTypeStack);
    display.mouse_x = 50;
    display.mouse_y = 50;
    ZVDoubleClickDelta = 4;
    ASSERT_TRUE(ZVObjectPopupMenu(field, menu));
    EXPECT_FALSE(ZVObjectPopupMenu(card, menu));
    EXPECT_EQ(ZVMenuDepth, 1u);
    // A release 2 pixels away keeps the menu open.
    display.mouse_x = 52;
    EXPECT_TRUE(field->mouseup(1, true));
    EXPECT_EQ(ZVPoppedUpMenu, menu);
    // Escape closes it, handled without any script.
    EXPECT_TRUE(KeyDown("", kZVKeyEscape));
    EXPECT_EQ(ZVPoppedUpMenu, nullptr);
    EXPECT_EQ(ZVMenuDepth, 0u);
    EXPECT_EQ(field->state & kZVObjectStateMenuOpen, 0u);
    // A press outside the menu's card closes it.
    ASSERT_TRUE(ZVObjectPopupMenu(field, menu));
    display.mouse_x = 150;
    EXPECT_FALSE(field->mousedown(1));
    EXPECT_EQ(ZVPoppedUpMenu, nullptr);
}

TEST_F(EventsTest, DragStartMarksTheOriginEvenWhenRefused)
{
    SetScript(field, Loggers({"dragStart"}));
    field->dragstart();
    EXPECT_EQ(TakeLog(), "dragStart:,");
    EXPECT_EQ(ZVDragOrigin, field);
    ZVLockMessages = true;
    card->dragstart();
    ZVLockMessages = false;
    EXPECT_EQ(ZVDragOrigin, card);
    ZVDragOrigin = nullptr;
}

TEST_F(EventsTest, IdleGoesOnlyToOpenObjectsThatHandleIt)
{
    SetScript(field, Loggers({"idle"}));
    field->handledbits |= kZVHandledIdle;
    field->timer(ZVNameLookupCString("idle"), nullptr);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(EventsTest, AnUnhandledTimedMessageRunsAsACommandWithQuotedParameters)
{
    SetScript(card, "on report p\nglobal gLog\nput \"report:\" & p & \",\" after gLog\nend report\n");
    ZVParameter *parameter = nullptr;
    ASSERT_TRUE(ZVParameterCreate(parameter));
    ZVStringRef value = Str("1 into gHit");
    ZVParameterSetValue(parameter, reinterpret_cast<ZVValueRef>(value));
    ZVValueRelease(value);
    // Handled on the way: nothing else runs.
    field->timer(ZVNameLookupCString("report"), parameter);
    EXPECT_EQ(TakeLog(), "report:1 into gHit,");
    // Nobody handles "put": it runs as a command, its parameter a literal and not code.
    field->timer(ZVNameLookupCString("put"), parameter);
    ZVVariable *hit = ZVVariableLookupGlobalWithCString("gHit");
    EXPECT_TRUE(hit == nullptr || Text(ZVVariableGetValue(hit)) == "");
    ZVVariable *msg = ZVVariableLookupGlobalWithCString("msg");
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(Text(ZVVariableGetValue(msg)), "1 into gHit");
    ZVParameterDelete(parameter);
}
