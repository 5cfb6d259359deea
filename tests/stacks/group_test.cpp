// Groups: their records written into stack files and read back (scrolled children written where
// they lie unscrolled, margins only when they differ, damage inside a group failing the read),
// their properties read and set from scripts, scrolling within the content, the radio rule,
// editing a background on its own and dissolving a group into its controls.
#include "controls/controls_install.h"
#include "controls/scrollbar/scrollbar.h"
#include "stack_fixture.h"

#include <map>

#include "stacks/control_properties.h"
#include "graphics/gfx_support.h"
#include "graphics/screen_context.h"
#include "objects/property_sets.h"
#include "stacks/stack_file.h"
#include "script/chunk_eval.h"
#include "engine/engine.h"
#include "script/support.h"
#include "stacks/background_editing.h"
#include "stacks/group.h"
#include "stacks/stack_services.h"

using namespace stacktest;

namespace
{

enum : uint8_t
{
    kTagButton = 8,
};

// A button with the common control record, a hilite per card and a style, standing in for the
// button class.
class TestButton : public ZVControl
{
public:
    std::map<uint32_t, bool> hilites; // by card id
    std::string style = "standard";

    ZVObjectType gettype() override { return kZVObjectTypeButton; }
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    ZVControl *clone(bool, int16_t, bool) override { return new TestButton(*this); }
    ZVControl *findnum(ZVObjectType type, uint16_t &x_counter) override
    {
        if ((type == kZVObjectTypeButton || type == kZVObjectTypeControl) && x_counter-- == 0)
            return this;
        return nullptr;
    }
    ZVControl *findid(ZVObjectType type, uint32_t wanted, bool) override
    {
        return (type == kZVObjectTypeButton || type == kZVObjectTypeControl) && id == wanted ? this : nullptr;
    }
    ZVControl *findname(ZVObjectType type, ZVNameRef wanted) override
    {
        return (type == kZVObjectTypeButton || type == kZVObjectTypeControl) && name != nullptr &&
                       ZVNameIsEqualToCaseless(name, wanted)
                   ? this
                   : nullptr;
    }
    bool count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter) override
    {
        if (type == kZVObjectTypeButton || type == kZVObjectTypeControl)
            x_counter++;
        return stop == this;
    }
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override
    {
        ZVIOStatus status = ZVIOWriteUInt8(kTagButton, stream);
        if (status == kZVIOStatusNormal)
            status = ZVControlSave(this, stream, part_id, force_extended);
        return status == kZVIOStatusNormal ? ZVObjectSavePropSets(this, stream) : status;
    }
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override
    {
        ZVIOStatus status = ZVControlLoad(this, stream, version);
        return status == kZVIOStatusNormal ? ZVObjectLoadPropSets(this, stream, version) : status;
    }
};

TestButton *ButtonOf(void *target)
{
    return static_cast<TestButton *>(static_cast<ZVPropertyTarget *>(target)->object);
}
uint32_t CardIdOf(void *target)
{
    ZVPropertyTarget *t = static_cast<ZVPropertyTarget *>(target);
    ZVStack *stack = t->object->getstack();
    return t->part_id != 0 ? t->part_id : stack != nullptr && stack->curcard != nullptr ? stack->curcard->id : 0;
}
void GetHilite(ZVExecContext &, void *target, bool &r_value) { r_value = ButtonOf(target)->hilites[CardIdOf(target)]; }
void SetHilite(ZVExecContext &, void *target, bool value) { ButtonOf(target)->hilites[CardIdOf(target)] = value; }
void GetStyle(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    r_value = Str(ButtonOf(target)->style.c_str());
}
void SetStyle(ZVExecContext &, void *target, ZVStringRef value) { ButtonOf(target)->style = Text(value); }

const ZVPropertyInfo kButtonRows[] = {
    {463, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorCast(GetHilite), ZVPropertyAccessorCast(SetHilite),
     false, false, 0},
    {453, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorCast(GetStyle), ZVPropertyAccessorCast(SetStyle),
     false, false, 0},
};
const ZVPropertyTable kButtonTable = {&ZVControlPropertyTable, 2, kButtonRows};

const ZVPropertyInfo *TestButton::getpropertytable(uint32_t &r_count)
{
    r_count = 2;
    return kButtonRows;
}

ZVObject *NewTestButton() { return new TestButton(); }

// The stack "Main": cards "One", "Two" and "Three"; on card one a group "G" holding the buttons
// "A" and "B" (both radio buttons) and a group "Inner" holding the button "C". The test handler
// runs on the current card.
class GroupTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *cards[3] = {};
    ZVGroup *group = nullptr, *inner = nullptr;
    TestButton *a = nullptr, *b = nullptr, *c = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVPropertyTableRegister(&kButtonTable);
        ZVStackRegisterChildConstructor(kTagButton, NewTestButton);
        stack = MakeStack("Main", 3);
        const char *names[] = {"One", "Two", "Three"};
        for (uint32_t i = 0; i < 3; i++)
        {
            cards[i] = ZVStackGetCardByNumber(stack, i + 1);
            ZVObjectSetNameFromCString(cards[i], names[i]);
        }
        group = MakeGroup("G", cards[0]);
        a = AddButton(group, "A", {10, 10, 40, 20});
        b = AddButton(group, "B", {10, 40, 40, 20});
        a->style = b->style = "radioButton";
        inner = new ZVGroup();
        inner->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(inner, "Inner");
        ZVGroupAppendControl(group, inner);
        c = AddButton(inner, "C", {100, 10, 40, 20});
        ZVGroupComputeRect(group, false);
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        ZVStackRegisterChildConstructor(kTagButton, nullptr);
        StackFixture::TearDown();
    }

    ZVGroup *MakeGroup(const char *name, ZVCard *card)
    {
        ZVGroup *made = new ZVGroup();
        made->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(made, name);
        ZVStackAppendControl(stack, made);
        EXPECT_TRUE(ZVCardAppendRefId(card, made->id));
        return made;
    }

    TestButton *AddButton(ZVGroup *to, const char *name, ZVRectangle rect)
    {
        TestButton *button = new TestButton();
        button->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(button, name);
        button->rect = rect;
        ZVGroupAppendControl(to, button);
        return button;
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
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

ZVGroup *FirstGroup(ZVStack *stack)
{
    ZVObject *head = stack->controls;
    for (ZVObject *object = head; object != nullptr;)
    {
        if (ZVGroup *group = ZVObjectAsGroup(object))
            return group;
        object = ZVDLListNext(object);
        if (object == head)
            break;
    }
    return nullptr;
}

std::string ChildNames(ZVGroup *group)
{
    std::string names;
    ZVControl *head = group->controls;
    for (ZVControl *child = head; child != nullptr;)
    {
        names += (names.empty() ? "" : ",") + Text(child->name);
        child = ZVDLListNext(child);
        if (child == head)
            break;
    }
    return names;
}

// A scrolled group writes its children where they lie unscrolled and comes back unscrolled; its
// label, margins, bounding rectangle and clipping come back; the bytes written again are the same.
TEST_F(GroupTest, RecordsRoundTripThroughTheStackFile)
{
    group->label = Str("Choices");
    group->leftmargin = 9;
    group->groupflags |= kZVGroupClipsToRect;
    group->flags |= kZVGroupFlagHScrollbar | kZVGroupFlagVScrollbar | kZVObjectFlagLockLocation;
    group->rect = {0, 0, 60, 50};
    group->minrect = ZVGroupComputeContentRect(group);
    group->scrollx = 30;
    group->scrolly = 40;
    inner->flags |= kZVGroupFlagBoundingRect;
    inner->minrect = {90, 0, 80, 40};
    for (uint32_t version : {2700u, 5500u, 7000u})
    {
        SCOPED_TRACE(version);
        ZVStackFileVersion = uint16_t(version);
        std::vector<uint8_t> bytes = Write(stack);
        uint32_t status = 0;
        ZVStack *loaded = Read(bytes, status);
        ASSERT_EQ(status, kZVIOStatusNormal);
        ZVGroup *back = FirstGroup(loaded);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Text(back->name), "G");
        EXPECT_EQ(Text(back->label), "Choices");
        EXPECT_EQ(back->leftmargin, 9);
        EXPECT_EQ(back->rightmargin, 4);
        EXPECT_NE(back->groupflags & kZVGroupClipsToRect, 0);
        EXPECT_EQ(back->scrollx, 0);
        EXPECT_EQ(back->scrolly, 0);
        EXPECT_EQ(ChildNames(back), "A,B,Inner");
        ZVControl *first = back->controls;
        EXPECT_EQ(first->rect.x, 40); // 10, scrolled 30 to the left
        EXPECT_EQ(first->rect.y, 50);
        EXPECT_EQ(first->owner, back);
        ZVGroup *inside = ZVObjectAsGroup(ZVDLListPrev(back->controls));
        ASSERT_NE(inside, nullptr);
        EXPECT_EQ(inside->minrect.x, 120);
        EXPECT_EQ(inside->minrect.y, 40);
        EXPECT_EQ(ChildNames(inside), "C");
        // Ids come back, and the stack finds children inside groups by id.
        EXPECT_EQ(ZVStackFindControlById(loaded, kZVObjectTypeButton, c->id), inside->controls);
        EXPECT_EQ(Write(loaded), bytes);
    }
    ZVStackFileVersion = 7000;
}

// Margins all at the default are not written, and a record giving four margins of 4 reads as
// the default.
TEST_F(GroupTest, DefaultMarginsAreLeftOutOfTheRecord)
{
    std::vector<uint8_t> plain = Write(stack);
    group->leftmargin = 5;
    std::vector<uint8_t> wider = Write(stack);
    EXPECT_EQ(wider.size(), plain.size() + 8);
    group->leftmargin = 4;
    group->flags |= kZVGroupFlagMargins;
    uint32_t status = 0;
    ZVStack *loaded = Read(Write(stack), status);
    ASSERT_EQ(status, kZVIOStatusNormal);
    EXPECT_EQ(FirstGroup(loaded)->flags & kZVGroupFlagMargins, 0u);
}

// A byte inside a group that is no child's tag and not its end fails the whole read; it must not
// end the group, the stack and the file early and drop what follows.
TEST_F(GroupTest, AStrayByteInsideAGroupFailsTheRead)
{
    // Nothing follows the outer group's end but the stack's end byte, so the group's last byte
    // written is the 6 just before it.
    group->flags |= kZVGroupFlagNoBackground;
    std::vector<uint8_t> bytes = Write(stack);
    ASSERT_GE(bytes.size(), 2u);
    ASSERT_EQ(bytes[bytes.size() - 1], 0);
    ASSERT_EQ(bytes[bytes.size() - 2], 6);
    // The inner group's end, then the outer group's: put a stray 0 before the outer end.
    for (uint8_t stray : {uint8_t(0), uint8_t(3), uint8_t(42)})
    {
        SCOPED_TRACE(int(stray));
        std::vector<uint8_t> damaged = bytes;
        damaged.insert(damaged.end() - 2, stray);
        uint32_t status = 0;
        EXPECT_EQ(Read(damaged, status), nullptr);
        EXPECT_NE(status, kZVIOStatusNormal);
    }
    uint32_t status = 0;
    EXPECT_NE(Read(bytes, status), nullptr);
}

struct Case
{
    const char *body;
    const char *expected;
};

TEST_F(GroupTest, PropertiesReadAndSetFromScripts)
{
    ZVCardAppendRefId(cards[1], group->id);
    group->flags &= ~kZVGroupFlagNoBackground;
    group->flags |= kZVGroupFlagShared;
    const Case cases[] = {
        {"put the controlNames of this card", "G\nA\nB\nInner\nC"},
        {"put the childControlNames of this card", "G"},
        {"put the childControlNames of group \"G\"", "A\nB\nInner"},
        {"put the controlIDs of group 1", "1006\n1007\n1008\n1009"},
        {"put the short name of button 2 of group \"G\"", "B"},
        {"put the short name of button \"C\" of group 1", "C"},
        {"put the number of buttons of group \"G\" & \",\" & the number of groups of group \"G\"", "3,1"},
        {"put the cardNames of group \"G\"", "One\nTwo"},
        {"put the backgroundNames of this card & \"|\" & the groupIDs of this card", "G|1005"},
        {"set the label of group 1 to \"Pick\"\nput the label of group 1", "Pick"},
        {"set the unicodeLabel of group 1 to the unicodeLabel of group 1\nput the title of group 1", "Pick"},
        {"set the radioBehavior of group 1 to false\nset the radioBehavior of group 1 to true\n"
         "put the tabGroupBehavior of group 1",
         "true"},
        {"set the hilitedButton of group 1 to 2\nput the hilitedButton of group 1 && the hilitedButtonName of group 1",
         "2 B"},
        {"set the hilitedButtonName of group 1 to \"A\"\nput the hilitedButtonId of group 1", "1006"},
        {"set the hilitedButton of group 1 to 1\nset the hilitedButton of group 1 to 0\n"
         "put the hilitedButton of group 1 & the hilite of button \"A\" of group 1",
         "0false"},
        {"set the hilitedButton of group 1 to 1\nput the hilite of button 1 of group 1 of card 2", "false"},
        {"set the sharedBehavior of group \"G\" to false", "error 722"},
        {"set the backgroundBehavior of group \"Inner\" of group 1 to true", "error 721"},
        {"put the backgroundBehavior of group \"Inner\" of group 1", "false"},
        {"set the hScroll of group 1 to 25\nput the hScroll of group 1", "0"},
        {"set the boundingRect of group \"G\" to \"0,0,300,200\"\nput the boundingRect of group 1", "0,0,300,200"},
        {"set the boundingRect of group 1 to empty\nput the boundingRect of group 1", ""},
        {"put the formattedRect of group 1 is the formattedRect of group 1", "true"},
        {"set the hScrollbar of group 1 to true\nput the hScrollbar of group 1", "true"},
        {"set the scrollbarWidth of group 1 to 16\nput the scrollbarWidth of group 1", "16"},
        {"set the selectGroupedControls of group 1 to false\nput the selectGroupedControls of group 1", "false"},
        {"set the clipsToRect of group 1 to true\nput the clipsToRect of group 1", "true"},
        {"put the showPict of group 1 & the cantDelete of group 1", "truefalse"},
    };
    for (const Case &k : cases)
    {
        EXPECT_EQ(Run(k.body), k.expected) << k.body;
        a->hilites.clear();
        b->hilites.clear();
    }
}

// Scrolling stops at the content's edges; a group without a scrollbar that is unbounded
// scrolls past them.
TEST_F(GroupTest, ScrollingStaysWithinTheContent)
{
    group->flags |= kZVObjectFlagLockLocation;
    group->rect = {0, 0, 60, 40};
    group->open();
    group->minrect = {0, 0, 200, 100};
    int32_t a_left = a->rect.x;
    EXPECT_EQ(Run("set the hScroll of group 1 to 500\nput the hScroll of group 1"), "140");
    EXPECT_EQ(a->rect.x, a_left - 140);
    EXPECT_EQ(Run("set the vScroll of group 1 to -5\nput the vScroll of group 1"), "0");
    EXPECT_EQ(Run("set the unboundedHScroll of group 1 to true\nset the hScroll of group 1 to 500\n"
                  "put the hScroll of group 1"),
              "500");
    EXPECT_EQ(Run("set the hScrollbar of group 1 to true\nset the hScroll of group 1 to 500\n"
                  "put the hScroll of group 1"),
              "140");
    group->close();
}

// Moving a group carries its children; resizing a scrolled group by its left edge leaves them
// where they are and the scroll follows the edge. Disabling a group disables its children.
TEST_F(GroupTest, MovingResizingAndDisablingReachTheChildren)
{
    ZVRectangle start = group->rect;
    EXPECT_EQ(Run("set the topLeft of group 1 to " + std::to_string(start.x + 100) + "," + std::to_string(start.y + 50) +
                  "\nput the rect of button \"A\" of group 1"),
              "110,60,150,80");
    EXPECT_EQ(c->rect.x, 200);

    // A view narrower than the content, scrolled 30 to the right.
    group->flags |= uint32_t(kZVGroupFlagHScrollbar) | uint32_t(kZVObjectFlagLockLocation);
    group->rect.width = 60;
    ZVGroupComputeRect(group, false);
    ASSERT_TRUE(group->hscroll(30, false));
    ASSERT_EQ(group->scrollx, 30);
    ASSERT_EQ(a->rect.x, 80);
    ZVRectangle r = group->rect;
    int32_t right = r.x + int32_t(r.width);
    std::string rect = std::to_string(r.x - 10) + "," + std::to_string(r.y) + "," + std::to_string(right) + "," +
                       std::to_string(r.y + int32_t(r.height));
    EXPECT_EQ(Run("set the rect of group 1 to " + rect + "\nput the hScroll of group 1"), "20");
    EXPECT_EQ(group->rect.x + int32_t(group->rect.width), right);
    EXPECT_EQ(a->rect.x, 80);

    EXPECT_EQ(Run("set the enabled of group 1 to false\nput the enabled of button \"C\" of group \"Inner\" of group 1 "
                  "&& the disabled of button 1 of group 1"),
              "false true");
    EXPECT_EQ(Run("set the disabled of group 1 to false\nput the enabled of button 2 of group 1"), "true");
}

// With tab-group behaviour the arrow keys move the focus among the children and wrap round.
TEST_F(GroupTest, ArrowKeysWrapInATabGroup)
{
    a->flags |= kZVObjectFlagTraversalOn;
    b->flags |= kZVObjectFlagTraversalOn;
    group->flags |= kZVGroupFlagTabGroupBehavior;
    group->focusin();
    EXPECT_EQ(group->kfocused, a);
    EXPECT_NE(a->state & kZVControlStateFocused, 0u);
    const uint32_t kRight = 0xFF53, kLeft = 0xFF51;
    EXPECT_TRUE(group->keydown(nullptr, kRight));
    EXPECT_EQ(group->kfocused, b);
    EXPECT_EQ(a->state & kZVControlStateFocused, 0u);
    EXPECT_TRUE(group->keydown(nullptr, kRight));
    EXPECT_EQ(group->kfocused, a);
    EXPECT_TRUE(group->keydown(nullptr, kLeft));
    EXPECT_EQ(group->kfocused, b);
    group->focusout();
    EXPECT_EQ(group->kfocused, nullptr);
    EXPECT_EQ(group->oldkfocused, b);
    // Coming back, the focus returns to the child that had it.
    group->focusin();
    EXPECT_EQ(group->kfocused, b);
}

// A child that fills its rectangle blue.
class BlueBox : public TestButton
{
public:
    void draw(ZVDrawingContext *context, const ZVRectangle &, bool, bool) override
    {
        context->SetForeground(ZVColor{0xFF0000FFu, 0, 0, 65535, 7});
        context->FillRect(rect, false);
    }
};

// An opaque group fills its rectangle, draws its children clipped to itself and strokes its
// border over them.
TEST_F(GroupTest, DrawsBackgroundClippedChildrenAndBorder)
{
    ASSERT_TRUE(ZVGfxLayerInitialize());
    ZVGroup *box = MakeGroup("Box", cards[2]);
    BlueBox *child = new BlueBox();
    child->id = ZVStackNextId(stack);
    child->rect = {20, 20, 60, 10};
    ZVGroupAppendControl(box, child);
    box->flags |= kZVObjectFlagLockLocation | kZVObjectFlagOpaque | kZVObjectFlagShowBorder;
    box->flags &= ~uint32_t(kZVObjectFlagThreeD);
    box->borderwidth = 1;
    box->rect = {10, 10, 40, 30};
    ASSERT_EQ(Run("set the backColor of group \"Box\" of card 3 to \"255,0,0\"\n"
                  "set the borderColor of group \"Box\" of card 3 to \"0,0,0\""),
              "");
    box->open();
    {
        TestContext raster(100, 60);
        raster.Fill(0xFFFFFFFFu);
        ZVGraphicsContext context(raster.context);
        box->draw(&context, {0, 0, 100, 60}, false, false);
        EXPECT_EQ(PixelText(raster.Pixel(12, 12)), "255,255,0,0");  // background
        EXPECT_EQ(PixelText(raster.Pixel(30, 25)), "255,0,0,255");  // the child
        EXPECT_EQ(PixelText(raster.Pixel(47, 25)), "255,0,0,255");  // the child up to the border
        EXPECT_EQ(PixelText(raster.Pixel(49, 25)), "255,0,0,0");    // the border over it
        EXPECT_EQ(PixelText(raster.Pixel(55, 25)), "255,255,255,255"); // clipped off
        EXPECT_EQ(PixelText(raster.Pixel(10, 35)), "255,0,0,0");
        EXPECT_EQ(PixelText(raster.Pixel(5, 5)), "255,255,255,255");
    }
    box->close();
    ZVGfxLayerFinalize();
}

// A radio button that hilites itself on the current card when clicked.
class ClickButton : public TestButton
{
public:
    bool mousemove(int16_t x, int16_t y) override
    {
        mx = x;
        my = y;
        return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
    }
    bool mousedown(uint16_t) override
    {
        state |= kZVControlStatePressed;
        return true;
    }
    bool mouseup(uint16_t, bool) override
    {
        state &= ~uint32_t(kZVControlStatePressed);
        hilites[getstack()->curcard->id] = true;
        return true;
    }
};

// A click reaches the child under the pointer, and the radio rule leaves only that button
// hilited; a group without children is hit under the pointer tool only.
TEST_F(GroupTest, ClicksReachTheChildAndKeepRadioBehaviour)
{
    ZVGroup *radios = MakeGroup("Radios", cards[0]);
    ClickButton *first = new ClickButton(), *second = new ClickButton();
    first->rect = {200, 10, 40, 20};
    second->rect = {200, 40, 40, 20};
    for (ClickButton *button : {first, second})
    {
        button->id = ZVStackNextId(stack);
        button->style = "radioButton";
        ZVGroupAppendControl(radios, button);
    }
    second->hilites[cards[0]->id] = true;
    second->hilites[cards[1]->id] = true;
    uint16_t saved_tool = ZVTool;
    ZVTool = kZVToolBrowse;
    EXPECT_TRUE(radios->mousemove(210, 15));
    EXPECT_EQ(radios->mfocused, first);
    EXPECT_TRUE(radios->mousedown(1));
    EXPECT_TRUE(radios->mouseup(1, false));
    EXPECT_TRUE(first->hilites[cards[0]->id]);
    EXPECT_FALSE(second->hilites[cards[0]->id]);
    EXPECT_TRUE(second->hilites[cards[1]->id]);
    EXPECT_EQ(Run("put the hilitedButton of group \"Radios\""), "1");
    EXPECT_FALSE(radios->mousemove(5, 300));
    EXPECT_EQ(radios->mfocused, nullptr);

    ZVGroup *empty = MakeGroup("Empty", cards[0]);
    empty->rect = {0, 100, 50, 50};
    EXPECT_FALSE(empty->maskrecthit({10, 110, 2, 2}));
    ZVTool = kZVToolPointer;
    EXPECT_TRUE(empty->maskrecthit({10, 110, 2, 2}));
    EXPECT_FALSE(empty->maskrecthit({100, 110, 2, 2}));
    ZVTool = saved_tool;
}

// A hilited radio button leaves the others unhilited on that card only.
TEST_F(GroupTest, RadioRuleKeepsOneButtonHilitedPerCard)
{
    a->hilites[cards[0]->id] = true;
    a->hilites[cards[1]->id] = true;
    b->hilites[cards[0]->id] = true;
    ZVGroupUpdateRadioButtons(group, cards[0], a);
    EXPECT_TRUE(a->hilites[cards[0]->id]);
    EXPECT_FALSE(b->hilites[cards[0]->id]);
    EXPECT_TRUE(a->hilites[cards[1]->id]);
    // An unhilited button not being pressed changes nothing; nor does a group without radio
    // behaviour.
    b->hilites[cards[0]->id] = true;
    a->hilites[cards[0]->id] = false;
    ZVGroupUpdateRadioButtons(group, cards[0], a);
    EXPECT_TRUE(b->hilites[cards[0]->id]);
    group->flags &= ~kZVGroupFlagRadioBehavior;
    a->hilites[cards[0]->id] = true;
    ZVGroupUpdateRadioButtons(group, cards[0], a);
    EXPECT_TRUE(b->hilites[cards[0]->id]);
}

// Editing a background shows only its controls on a temporary card; stopping puts them back in
// the temporary card's layer order, and going to another card stops it.
TEST_F(GroupTest, BackgroundEditingAndUngrouping)
{
    group->flags &= ~kZVGroupFlagNoBackground;
    ZVCardAppendRefId(cards[1], group->id);
    stack->open();
    ASSERT_GT(stack->opened, 0u);
    EXPECT_EQ(Run("set the editBackground of this stack to true\nput the editBackground of this stack && "
                  "the number of cards of this stack && the childControlNames of this card"),
              "true 1 A\nB\nInner");
    EXPECT_EQ(stack->editing, group);
    EXPECT_EQ(group->controls, nullptr);
    // While it is edited the backgrounds are those of the set-aside control ring.
    std::string id = std::to_string(group->id);
    EXPECT_EQ(Run("put the id of background 1 && the id of this background && the number of backgrounds"),
              id + " " + id + " 1");
    // A relayer on the temporary card: A goes to the top.
    ASSERT_TRUE(ZVCardRelayerObject(stack->curcard, a, 3));
    EXPECT_EQ(Run("set the editBackground of this stack to false\nput the editBackground of this stack && "
                  "the number of cards of this stack && the short name of this card"),
              "false 3 One");
    EXPECT_EQ(ChildNames(group), "B,Inner,A");
    EXPECT_EQ(a->owner, group);

    ZVStackStartEditingBackground(stack, group);
    ASSERT_EQ(stack->editing, group);
    EXPECT_TRUE(ZVStackGoCard(stack, cards[1], false));
    EXPECT_EQ(stack->editing, nullptr);
    EXPECT_EQ(stack->curcard, cards[1]);
    EXPECT_EQ(ChildNames(group), "B,Inner,A");
    ZVStackGoCard(stack, cards[0], false);

    // Ungrouping: the children go onto the card in the group's place; a child whose id another
    // object of the stack has takes a fresh one.
    TestControl *clash = Place(stack, cards[2], kZVObjectTypeField, "Clash");
    clash->id = b->id;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ZVStackUngroup(stack, group));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "ERROR: found duplicate id " + std::to_string(clash->id) + "\n");
    EXPECT_NE(b->id, clash->id);
    EXPECT_EQ(Run("put the childControlNames of this card"), "B\nInner\nA");
    EXPECT_EQ(b->owner == stack || b->owner == cards[0], true);
    stack->close();
}

} // namespace

namespace
{
// What a scrollbar shows: position, thumb size and line increment as its properties read, and
// its end.
std::string Thumb(ZVControl *bar)
{
    if (bar == nullptr)
        return "none";
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, bar, nullptr, nullptr);
    std::string text;
    for (uint32_t property : {536u, 535u, 537u})
    {
        ZVStringRef value = nullptr;
        ZVObjectGetPropertyAs(bar, ctxt, property, value);
        text += (text.empty() ? "" : ",") + Text(value);
        ZVValueRelease(value);
    }
    ZVExecContextDestroy(ctxt);
    // An embedded bar's end has no text form: its number.
    ZVScrollbar *scrollbar = ZVObjectAsScrollbar(bar);
    text += "," + (scrollbar != nullptr ? std::to_string(int32_t(scrollbar->endvalue)) : std::string("?"));
    return text;
}

// The scrollbars of a group show its view over the content: the thumb spans the view from the
// scroll offset, the bar ends where the content does, the line increment is the text height
// (8 without one), and the thumbs follow the group as a script scrolls it.
TEST_F(GroupTest, ScrollbarThumbsShowTheViewOverTheContent)
{
    // A view of 60 x 30 (80 x 50 less the two bars) over content of 142 x 62 (the children
    // with the inner group's margins).
    group->flags |= kZVObjectFlagLockLocation;
    group->rect = {0, 0, 80, 50};
    group->open();
    ASSERT_EQ(Run("set the vScrollbar of group 1 to true\nset the hScrollbar of group 1 to true"), "");
    ASSERT_NE(group->hscrollbar, nullptr);
    ASSERT_NE(group->vscrollbar, nullptr);
    ZVRectangle content = group->minrect;
    ASSERT_EQ(content.x, 0); // moved to the view's corner
    ASSERT_EQ(content.y, 0);
    ASSERT_EQ(content.width, 142);
    ASSERT_EQ(content.height, 62);
    struct Case
    {
        const char *body;
        const char *horizontal, *vertical;
    };
    const Case cases[] = {
        {"", "0,60,8,142", "0,30,8,62"},
        {"set the hScroll of group 1 to 25", "25,60,8,142", "0,30,8,62"},
        {"set the vScroll of group 1 to 15", "25,60,8,142", "15,30,8,62"},
        {"set the hScroll of group 1 to 500", "82,60,8,142", "15,30,8,62"}, // clamped to the content
        {"set the hScroll of group 1 to 0\nset the vScroll of group 1 to 0\n"
         "set the textHeight of group 1 to 15",
         "0,60,15,142", "0,30,15,62"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), "");
        EXPECT_EQ(Thumb(group->hscrollbar), c.horizontal);
        EXPECT_EQ(Thumb(group->vscrollbar), c.vertical);
    }
    // A view larger than the content: the thumb spans the whole bar.
    ASSERT_EQ(Run("set the vScrollbar of group 1 to false\nset the hScrollbar of group 1 to false\n"
                  "set the rect of group 1 to 0,0,300,120\nset the vScrollbar of group 1 to true"),
              "");
    EXPECT_EQ(Thumb(group->vscrollbar), "0,120,15,120");
    group->close();
}
} // namespace
