// The list of open stacks: window order by mode, the top stack, palettes raised over a document
// being activated, windows disabled below modal stacks and sheets, the names listed, and the
// accelerator table's matching of keys and modifiers.
#include "stack_fixture.h"

#include "objects/object_names.h"
#include "stacks/open_stacks.h"
#include "support/wired_scope.h"

using namespace stacktest;

namespace
{

class OpenStacksTest : public StackFixture
{
protected:
    bool saved_raise = true;
    static inline uint16_t modifiers = 0;
    static inline std::vector<std::string> activated;

    // Notes each button's activation as "name:key".
    class ActivationLog final : public ZVButtonActivator
    {
    public:
        void Activate(ZVButton *button, uint32_t key) override
        {
            activated.push_back(Text(reinterpret_cast<ZVObject *>(button)->name) + ":" + std::to_string(key));
        }
    };
    ActivationLog activation_log;
    ZVWiredScope<ZVButtonActivator> activation{ZVTheButtonActivator, &activation_log};

    void SetUp() override
    {
        StackFixture::SetUp();
        saved_raise = ZVRaisePalettes;
        ZVRaisePalettes = true;
        activated.clear();
        modifiers = 0;
    }
    void TearDown() override
    {
        ZVOpenStacks.entries.clear();
        ZVOpenStacks.accelerators.clear();
        ZVOpenStacks.mnemonics.clear();
        ZVRaisePalettes = saved_raise;
        StackFixture::TearDown();
    }

    // A stack listed as open in the mode, without opening it.
    ZVStack *Listed(const char *name, int32_t mode)
    {
        ZVStack *stack = MakeStack(name, 1);
        stack->mode = mode;
        ZVStacklistAdd(ZVOpenStacks, stack);
        return stack;
    }

    std::string Order()
    {
        std::string order;
        for (ZVStack *stack : ZVOpenStacks.entries)
            order += (order.empty() ? "" : " ") + Text(stack->name);
        return order;
    }
};

TEST_F(OpenStacksTest, StacksAreOrderedByModeFrontFirst)
{
    struct Case
    {
        bool raise_palettes;
        std::vector<std::pair<const char *, int32_t>> opened; // in opening order
        const char *order;
        const char *top;
    };
    const Case cases[] = {
        // A document opened while a palette is up goes behind it, or in front of it when
        // palettes are not raised.
        {true, {{"doc1", 1}, {"pal", 4}, {"doc2", 1}}, "pal doc2 doc1", "doc2"},
        {false, {{"doc1", 1}, {"pal", 4}, {"doc2", 1}}, "doc2 pal doc1", "doc2"},
        // Modal stacks float always; a modal one outranks a sheet although 5 < 6.
        {false, {{"modal", 5}, {"doc", 1}}, "modal doc", "doc"},
        {true, {{"modal", 5}, {"sheet", 6}}, "modal sheet", "modal"},
        {true, {{"sheet", 6}, {"modal", 5}}, "modal sheet", "modal"},
        // A new palette goes in front of everything of a lower mode; menus stay above it.
        {true, {{"menu", 7}, {"doc", 1}, {"pal", 4}}, "menu pal doc", "doc"},
    };
    for (const Case &c : cases)
    {
        ZVRaisePalettes = c.raise_palettes;
        for (auto [name, mode] : c.opened)
            Listed(name, mode);
        EXPECT_EQ(Order(), c.order);
        ASSERT_NE(ZVTopStack, nullptr);
        EXPECT_EQ(Text(ZVTopStack->name), c.top);
        ZVOpenStacks.entries.clear();
    }
}

TEST_F(OpenStacksTest, RemovingRecomputesTheTopStackAndMarksTheChange)
{
    ZVStack *doc = Listed("doc", 1);
    ZVStack *pal = Listed("pal", 4);
    ZVOpenStacks.changed = false;
    ZVStacklistRemove(ZVOpenStacks, doc);
    EXPECT_TRUE(ZVOpenStacks.changed);
    EXPECT_EQ(ZVTopStack, pal);
    ZVStacklistRemove(ZVOpenStacks, doc);
    ZVStacklistRemove(ZVOpenStacks, pal);
    EXPECT_TRUE(ZVStacklistIsEmpty(ZVOpenStacks));
    EXPECT_EQ(ZVTopStack, nullptr);
    // Suspended, restacking leaves the order as it is.
    Listed("a", 1);
    ZVOpenStacks.restacksuspended = true;
    Listed("b", 1);
    EXPECT_EQ(Order(), "a b");
    ZVOpenStacks.restacksuspended = false;
}

TEST_F(OpenStacksTest, TopStacksAndNamesLeaveMenusOut)
{
    ZVStack *doc = Listed("doc", 1);
    ZVStack *menu = Listed("menu", 8);
    TestControl *button = new TestControl(kZVObjectTypeButton);
    menu->owner = button;
    EXPECT_EQ(ZVStacklistTopStackOf(ZVOpenStacks, 1), nullptr);
    EXPECT_EQ(ZVStacklistTopStackOf(ZVOpenStacks, 2), doc);
    EXPECT_EQ(ZVStacklistTopStackOf(ZVOpenStacks, 3), nullptr);
    EXPECT_EQ(ZVStacklistTopStackOf(ZVOpenStacks, 0), nullptr);
    Listed("other", 1);
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, doc, nullptr, nullptr);
    ZVStringRef names = nullptr;
    ASSERT_TRUE(ZVStacklistListNames(ZVOpenStacks, ctxt, kZVObjectNameKindShortName, names));
    EXPECT_EQ(Text(names), "other\ndoc");
    ZVValueRelease(names);
    ZVOpenStacks.entries.clear();
    ASSERT_TRUE(ZVStacklistListNames(ZVOpenStacks, ctxt, kZVObjectNameKindShortName, names));
    EXPECT_EQ(Text(names), "");
    ZVValueRelease(names);
    ZVExecContextDestroy(ctxt);
    menu->owner = menu;
    delete button;
}

TEST_F(OpenStacksTest, PalettesRiseOverTheDocumentBeingActivated)
{
    ZVRaisePalettes = false;
    ZVStack *p1 = Listed("p1", 4);
    ZVStack *p2 = Listed("p2", 4);
    Listed("doc", 1);
    ZVStack *hidden = Listed("hidden", 4);
    hidden->flags &= ~kZVObjectFlagVisible;
    Listed("doc2", 1);
    ASSERT_EQ(Order(), "doc2 hidden doc p2 p1");
    p1->window = reinterpret_cast<ZVWindowRef>(0x10);
    p2->window = reinterpret_cast<ZVWindowRef>(0x20);
    // Not raised while the setting is off.
    EXPECT_EQ(ZVStacklistRaisePalettes(ZVOpenStacks, nullptr), nullptr);
    ZVRaisePalettes = true;
    // The visible palettes come to the front in their order; the first moved gives its window.
    EXPECT_EQ(ZVStacklistRaisePalettes(ZVOpenStacks, nullptr), p1->window);
    EXPECT_EQ(Order(), "p2 p1 doc2 hidden doc");
    // With the palettes in front already, the front palette's window answers.
    EXPECT_EQ(ZVStacklistRaisePalettes(ZVOpenStacks, nullptr), p1->window);
    EXPECT_EQ(Order(), "p2 p1 doc2 hidden doc");
    EXPECT_EQ(ZVStacklistRaisePalettes(ZVOpenStacks, p1), nullptr);
    p1->window = p2->window = nullptr;
}

TEST_F(OpenStacksTest, WindowsBelowModalStacksAndTheirSheetsAreDisabled)
{
    ZVStack *doc = Listed("doc", 1);
    ZVStack *other = Listed("other", 1);
    ZVStack *sheet = Listed("sheet", 6);
    sheet->parentwindow = ZVObjectHandleAcquire(doc);
    int n = 1;
    for (ZVStack *stack : {doc, other, sheet})
        stack->window = reinterpret_cast<ZVWindowRef>(uintptr_t(n++));
    ASSERT_EQ(Order(), "sheet other doc");
    ZVStacklistUpdateWindowEnabling(ZVOpenStacks, nullptr, false);
    auto disabled = [](ZVStack *stack) { return (stack->extflags & kZVStackExtWindowDisabled) != 0; };
    // The sheet disables only the window it is attached to.
    EXPECT_FALSE(disabled(sheet));
    EXPECT_FALSE(disabled(other));
    EXPECT_TRUE(disabled(doc));
    // Skipping the sheet's own window enables its parent again.
    ZVStacklistUpdateWindowEnabling(ZVOpenStacks, sheet->window, true);
    EXPECT_FALSE(disabled(doc));
    // A modal stack disables every window behind it.
    ZVStack *modal = Listed("modal", 5);
    modal->window = reinterpret_cast<ZVWindowRef>(uintptr_t(9));
    ZVStacklistUpdateWindowEnabling(ZVOpenStacks, nullptr, false);
    EXPECT_FALSE(disabled(modal));
    EXPECT_TRUE(disabled(sheet));
    EXPECT_TRUE(disabled(other));
    for (ZVStack *stack : {doc, other, sheet, modal})
        stack->window = nullptr;
}

TEST_F(OpenStacksTest, AcceleratorsMatchKeysAndModifiers)
{
    struct KeyDisplay : ZVDisplay
    {
        uint16_t QueryModifiers() override { return modifiers; }
    } display;
    ZVDisplay *saved = ZVDisplayCurrent;
    ZVDisplayCurrent = &display;
    ZVStack *doc = Listed("doc", 1);
    ZVStack *closed = MakeStack("closed", 1);
    TestControl save(kZVObjectTypeButton), digit(kZVObjectTypeButton), gone(kZVObjectTypeButton);
    ZVObjectSetNameFromCString(&save, "save");
    ZVObjectSetNameFromCString(&digit, "digit");
    ZVObjectSetNameFromCString(&gone, "gone");
    auto button = [](TestControl &c) { return reinterpret_cast<ZVButton *>(&c); };
    // Control-s, control-1, and control-q of a stack that is not open.
    ZVStacklistAddAccelerator(ZVOpenStacks, button(gone), closed, 'q', 2);
    EXPECT_EQ(ZVStacklistAddAccelerator(ZVOpenStacks, button(save), doc, 's', 2), 1u);
    ZVStacklistAddAccelerator(ZVOpenStacks, button(digit), doc, '1', 2);
    struct Case
    {
        uint32_t key;
        uint16_t modifiers;
        const char *activated; // none: not handled
    };
    const Case cases[] = {
        {'s', 2, "save:115"},
        {'S', 2, "save:115"}, // the key is folded
        {'s', 3, nullptr},    // shift counts for a letter
        {'s', 0, nullptr},
        {'1', 3, "digit:49"}, // but not for a digit
        {'q', 2, nullptr},    // the stack that registered it is not open
    };
    for (const Case &c : cases)
    {
        activated.clear();
        modifiers = c.modifiers;
        bool handled = ZVStacklistHandleAccelerator(ZVOpenStacks, c.key);
        EXPECT_EQ(handled, c.activated != nullptr) << c.key << "/" << c.modifiers;
        EXPECT_EQ(activated, c.activated != nullptr ? std::vector<std::string>{c.activated} : std::vector<std::string>{});
    }
    // Updating moves the button's first accelerator; removing with key 0 removes them all.
    ZVStacklistSetAccelerator(ZVOpenStacks, button(save), doc, 'w', 2);
    modifiers = 2;
    activated.clear();
    EXPECT_FALSE(ZVStacklistHandleAccelerator(ZVOpenStacks, 's'));
    EXPECT_TRUE(ZVStacklistHandleAccelerator(ZVOpenStacks, 'w'));
    ZVStacklistAddAccelerator(ZVOpenStacks, button(save), doc, 'e', 2);
    ZVStacklistRemoveAccelerators(ZVOpenStacks, button(save), 0);
    EXPECT_FALSE(ZVStacklistHandleAccelerator(ZVOpenStacks, 'w'));
    EXPECT_FALSE(ZVStacklistHandleAccelerator(ZVOpenStacks, 'e'));
    EXPECT_EQ(ZVOpenStacks.accelerators.size(), 2u);
    ZVDisplayCurrent = saved;
}

TEST_F(OpenStacksTest, MnemonicsAreFoundFrontStackFirst)
{
    ZVStack *back = Listed("back", 1);
    ZVStack *front = Listed("front", 1);
    TestControl *b1 = Place(back, back->cards, kZVObjectTypeButton, "b1");
    TestControl *f1 = Place(front, front->cards, kZVObjectTypeButton, "f1");
    b1->owner = back->cards;
    f1->owner = front->cards;
    ZVStacklistAddMnemonic(ZVOpenStacks, reinterpret_cast<ZVButton *>(b1), 'x');
    ZVStacklistAddMnemonic(ZVOpenStacks, reinterpret_cast<ZVButton *>(f1), 'x');
    EXPECT_EQ(ZVStacklistFindAccelerator(ZVOpenStacks, 'x'), reinterpret_cast<ZVButton *>(f1));
    ZVStacklistRemoveMnemonic(ZVOpenStacks, reinterpret_cast<ZVButton *>(f1));
    EXPECT_EQ(ZVStacklistFindAccelerator(ZVOpenStacks, 'x'), reinterpret_cast<ZVButton *>(b1));
    EXPECT_EQ(ZVStacklistFindAccelerator(ZVOpenStacks, 'y'), nullptr);
}

} // namespace
