// The object property families as scripts see them: colours, pixels and patterns, text
// attributes, flags and scalars, geometry, layer, number and behavior, identity and script,
// custom property sets and the properties array, set and read from the stack's script on a small
// stack (a button, a field and a group on card one, a button on card two).
#include "stacks/stack_fixture.h"
#include "support/stack_hosts.h"
#include "support/wired_scope.h"

#include "system/system.h"
#include "objects/dispatcher.h"
#include "objects/object_names.h"
#include "objects/object_script.h"
#include "objects/property_accessors.h"
#include "objects/property_redraw.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "objects/startup_tables.h"
#include "support/redraw_doubles.h"
#include "support/wired_scope.h"
#include "script/chunk_eval.h"
#include "stacks/object_references.h"

using namespace stacktest;

namespace
{

// What the redraw host was asked, one entry per call: "all:<name>", "border:<name>:<width>",
// "rect:<name>", "update:<name>".
std::vector<std::string> &Redraws()
{
    static std::vector<std::string> redraws;
    return redraws;
}

// The redraws the properties ask for, recorded; a new rectangle is still applied.
class RecordingRedraws final : public ZVObjectRedrawHost
{
public:
    void RedrawAll(ZVObject *control) override { Redraws().push_back("all:" + Text(control->name)); }
    void RedrawBorder(ZVObject *control, uint16_t width) override
    {
        Redraws().push_back("border:" + Text(control->name) + ":" + std::to_string(width));
    }
    void SetRect(ZVObject *control, const ZVRectangle &rect) override
    {
        control->applyrect(rect);
        Redraws().push_back("rect:" + Text(control->name));
    }
    void UpdateRect(ZVObject *control, const ZVRectangle &) override
    {
        Redraws().push_back("update:" + Text(control->name));
    }
    void InvalidateStackRect(ZVObject *, const ZVRectangle &) override {}
};

// A control that claims the mouse inside its rectangle and says when it takes or loses it, and
// that draws a focus border of its chosen width while it has the focus.
class MouseControl : public TestControl
{
public:
    uint16_t focus_border = 0;
    explicit MouseControl(ZVObjectType t) : TestControl(t) {}
    bool inside = false;
    bool mousemove(int16_t x, int16_t y) override
    {
        bool in = (flags & kZVObjectFlagVisible) != 0 && x >= rect.x && y >= rect.y && x < rect.x + rect.width &&
                  y < rect.y + rect.height;
        if (in && !inside)
            ZVObjectSend(this, ZVNameLookupCString("mouseEnter"), nullptr, true, false, false);
        inside = in;
        return in;
    }
    void mouseleave() override
    {
        inside = false;
        ZVObjectSend(this, ZVNameLookupCString("mouseLeave"), nullptr, true, false, false);
    }
    uint16_t getfocusborderwidth() override { return (state & kZVObjectStateFocused) != 0 ? focus_border : 0; }
    const char *gettypename() override
    {
        return type == kZVObjectTypeField ? "field" : type == kZVObjectTypeGroup ? "group" : "button";
    }
};

// The stack "Main": card "One" with a button "OK" (10,20 to 110,70), a field "Notes" and a group
// "Bar" holding a button "Inner"; card "Two" with a button "Next". The test handler runs in the
// stack's script with handlers that note the messages the properties send.
class ObjectPropertyScriptTest : public StackFixture
{
protected:
    // The card's objects are no controls of the engine's classes.
    TestRedrawControls test_controls;
    ZVWiredScope<ZVRedrawControls> drawing{ZVTheRedrawControls, &test_controls};
    ZVStack *stack = nullptr;
    // The stack stands for a main stack of the dispatcher in long ids.
    stackhosts::AllMainStacks main_stacks{ZVTheObjectStackHost.Get()};
    ZVWiredScope<ZVObjectStackHost> main_stacks_wired{ZVTheObjectStackHost, &main_stacks};
    RecordingRedraws redraws;
    ZVWiredScope<ZVObjectRedrawHost> redraws_wired{ZVTheObjectRedrawHost, &redraws};
    ZVCard *cards[2] = {};
    TestControl *ok = nullptr, *notes = nullptr, *bar = nullptr, *inner = nullptr, *next = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        stack = MakeStack<ZVStack>("Main", 2);
        for (uint32_t i = 0; i < 2; i++)
            cards[i] = ZVStackGetCardByNumber(stack, i + 1);
        ZVObjectSetNameFromCString(cards[0], "One");
        ZVObjectSetNameFromCString(cards[1], "Two");
        ok = PlaceMouse(cards[0], kZVObjectTypeButton, "OK");
        ok->rect = ZVRectangle{10, 20, 100, 50};
        notes = PlaceMouse(cards[0], kZVObjectTypeField, "Notes");
        notes->rect = ZVRectangle{200, 20, 100, 100};
        bar = PlaceMouse(cards[0], kZVObjectTypeGroup, "Bar");
        next = PlaceMouse(cards[1], kZVObjectTypeButton, "Next");
        // The group's child belongs to the group, not to the card.
        inner = new MouseControl(kZVObjectTypeButton);
        inner->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(inner, "Inner");
        inner->owner = bar;
        ZVDefaultStack = stack;
        Redraws().clear();
        // The display knows the colour names.
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        // Card one is open, as the card on screen: its controls are open controls.
        cards[0]->open();
    }

    void TearDown() override
    {
        cards[0]->close();
        ZVDisplayRelease();
        ZVObjectDelete(inner);
        ZVMouseStack = nullptr;
        StackFixture::TearDown();
    }

    MouseControl *PlaceMouse(ZVCard *card, ZVObjectType type, const char *name)
    {
        return Place<MouseControl>(stack, card, type, name);
    }

    // Runs each case on a fresh stack: what the body put must be what the case expects.
    template <typename C, size_t N, typename Check> void RunCases(const C (&cases)[N], Check check)
    {
        for (const C &c : cases)
        {
            SCOPED_TRACE(c.body);
            check(c, Run(c.body));
            TearDown();
            SetUp();
        }
    }

    // Runs the body as handler "test" of the stack's script, sent to the current card; answers
    // what it put, or "error" and the code of the innermost error it caught, or "parse error".
    std::string Run(const std::string &body)
    {
        std::string script = "on test\ntry\n" + body +
                             "\ncatch e\nput \"error \" & item 1 of line 1 of e after msg\nend try\nend test\n"
                             "on nameChanged pOld, pNew\nput \"[name \" & pOld & \">\" & pNew & \"]\" after msg\n"
                             "end nameChanged\n"
                             "on idChanged pOld, pNew\nput \"[id \" & pOld & \">\" & pNew & \"]\" after msg\n"
                             "end idChanged\n"
                             "on mouseEnter\nput \"[enter \" & the short name of the target & \"]\" after msg\n"
                             "end mouseEnter\n"
                             "on mouseLeave\nput \"[leave \" & the short name of the target & \"]\" after msg\n"
                             "end mouseLeave\n"
                             "on selectedObjectChanged\nput \"[selection \" & the short name of the target & \"]\" "
                             "after msg\nend selectedObjectChanged\n";
        return RunStackTest(stack, script);
    }
};

struct Case
{
    const char *body;
    const char *expected;
};


#define OK_ "button \"OK\""

// Colour, pixel and pattern slots, plain and effective, and the lists of all eight.
const Case kColourCases[] = {
    {"set the backColor of " OK_ " to \"red\"\nput the backColor of " OK_, "red"},
    {"put the backColor of " OK_, ""},
    {"put the effective backColor of " OK_ " & the effective foreColor of " OK_, "whiteblack"},
    {"put the effective hiliteColor of " OK_ " && the effective borderColor of " OK_ " && the effective focusColor of " OK_,
     "white black black"},
    {"set the backColor of this card to \"10,20,30\"\nput the effective backColor of " OK_, "10,20,30"},
    {"set the backColor of this stack to \"blue\"\nput the effective backColor of " OK_, "blue"},
    // An own colour set to empty gives way to the owners' again.
    {"set the backColor of this card to \"green\"\nset the backColor of " OK_ " to \"red\"\n"
     "set the backColor of " OK_ " to empty\nput the backColor of " OK_ " & \"|\" & the effective backColor of " OK_,
     "|green"},
    {"set the foreColor of " OK_ " to \"red\"\nset the forePattern of " OK_ " to 5\n"
     "put the foreColor of " OK_ " & \"|\" & the forePattern of " OK_, "|5"},
    {"set the forePattern of " OK_ " to 5\nset the foreColor of " OK_ " to \"red\"\n"
     "put the foreColor of " OK_ " & \"|\" & the forePattern of " OK_, "red|"},
    {"set the forePixel of " OK_ " to 1056816\nput the foreColor of " OK_, "16,32,48"},
    {"set the backColor of " OK_ " to \"10,20,30\"\nput the backPixel of " OK_, "660510"},
    {"put the effective topPixel of " OK_, "0"},
    {"set the topColor of this card to \"0,0,255\"\nput the effective topPixel of " OK_, "255"},
    {"set the backColor of " OK_ " to \"no such colour\"", "error 415"},
    {"set the penColor of " OK_ " to \"red\"\nput the foreColor of " OK_ " & the brushColor of " OK_, "red"},
    {"set the backPattern of " OK_ " to 5\nput the backPattern of " OK_, "5"},
    {"set the backPattern of " OK_ " to 0\nput the backPattern of " OK_, "136"},
    // An image id between 137 and 299 reads back as given.
    {"set the backPattern of " OK_ " to 200\nput the backPattern of " OK_, "200"},
    {"set the backPattern of " OK_ " to 1000\nput the backPattern of " OK_, "1000"},
    {"set the backPattern of this card to 7\nput the backPattern of " OK_ " & \"|\" & the effective backPattern of " OK_,
     "|7"},
    {"put the effective shadowPattern of " OK_, ""},
    {"set the brushPattern of " OK_ " to 12\nput the brushPattern of " OK_ " & \"|\" & the backPattern of " OK_, "|12"},
    {"set the penPattern of " OK_ " to 3\nput the forePattern of " OK_, "3"},
    {"set the backColor of " OK_ " to \"red\"\nput the colors of " OK_, "\nred\n\n\n\n\n\n"},
    {"set the colors of " OK_ " to \"red\" & return & \"green\"\nput the foreColor of " OK_ " && the backColor of " OK_,
     "red green"},
    {"set the hiliteColor of " OK_ " to \"blue\"\nset the colors of " OK_ " to \"red\" & return & \"green\"\n"
     "put the hiliteColor of " OK_, "blue"},
    {"set the colors of " OK_ " to \"bad\" & return & \"green\"", "error 415"},
    {"try\nset the colors of " OK_ " to \"bad\" & return & \"green\"\nend try\nput the colors of " OK_,
     "\n\n\n\n\n\n\n"},
    {"set the backColor of this card to \"green\"\nput line 1 to 3 of the effective colors of " OK_,
     "black\ngreen\nwhite"},
    {"set the patterns of " OK_ " to empty & return & 7 & return & 200\nput the patterns of " OK_,
     "\n7\n200\n\n\n\n\n"},
    {"set the patterns of " OK_ " to \"1\" & return & \"x\"", "error 361"},
    {"set the penBack of " OK_ " to 9\nput the penBack of " OK_ " & the fillBack of " OK_, ""},
};
TEST_F(ObjectPropertyScriptTest, ColourPixelAndPatternSlotsFromScripts)
{
    RunCases(kColourCases, [](const Case &c, const std::string &out) { EXPECT_EQ(out, c.expected); });
}

// Text font, size, style, height and alignment, inherited up the owners to the defaults.
const Case kTextCases[] = {
    {"put the textFont of " OK_ " & \"|\" & the effective textFont of " OK_, "|Helvetica"},
    {"set the textFont of this stack to \"Courier\"\nput the textFont of " OK_ " & \"|\" & the effective textFont of " OK_,
     "|Courier"},
    {"set the textFont of " OK_ " to \"Times,Bold\"\nput the textFont of " OK_, "Times"},
    {"put the textSize of " OK_ " & \"|\" & the effective textSize of " OK_, "|14"},
    {"set the textSize of this card to 18\nput the effective textSize of " OK_, "18"},
    {"set the textHeight of " OK_ " to 30\nset the textSize of " OK_ " to 18\n"
     "put the textHeight of " OK_ " & \"|\" & the effective textHeight of " OK_, "|24"},
    {"set the textHeight of " OK_ " to 30\nput the textHeight of " OK_ " && the effective textHeight of " OK_, "30 30"},
    // The text height is the object's own: an owner's does not reach it.
    {"set the textHeight of this card to 30\nput the effective textHeight of " OK_, "18"},
    {"set the textSize of " OK_ " to 70000", "error 453"},
    {"set the textStyle of " OK_ " to \"bold, italic\"\nput the textStyle of " OK_, "bold,italic"},
    {"set the textStyle of " OK_ " to \"group\"\nput the textStyle of " OK_, "link"},
    {"set the textStyle of " OK_ " to \"plain,underline\"\nput the textStyle of " OK_, "underline"},
    {"set the textStyle of " OK_ " to \"underline,plain\"\nput the textStyle of " OK_, "plain"},
    {"set the textStyle of " OK_ " to \"wavy\"", "error 346"},
    {"set the textStyle of this card to \"italic\"\nset the textStyle of " OK_ " to \"bold\"\n"
     "set the textStyle of " OK_ " to empty\nput the textStyle of " OK_ " & \"|\" & the effective textStyle of " OK_,
     "|italic"},
    {"put the effective textStyle of " OK_, "plain"},
    {"put the textStyle[\"bold\"] of " OK_, "false"},
    {"set the textStyle[\"bold\"] of " OK_ " to true\nput the textStyle of " OK_, "bold"},
    {"set the textStyle of " OK_ " to \"box\"\nset the textStyle[\"threedbox\"] of " OK_ " to true\n"
     "put the textStyle of " OK_, "box,threedbox"},
    {"put the textStyle[\"wavy\"] of " OK_, "error 346"},
    {"set the textAlign of " OK_ " to \"center\"\nput the textAlign of " OK_ " && the effective textAlign of " OK_,
     "center center"},
    {"put the textAlign of " OK_, "left"},
    {"set the textAlign of " OK_ " to \"middle\"", "error 854"},
    // Empty clears an optional property.
    {"set the textAlign of " OK_ " to \"center\"\nset the textAlign of " OK_ " to empty\nput the textAlign of " OK_,
     "left"},
    {"put the encoding of " OK_, "native"},
    {"set the encoding of " OK_ " to \"unicode\"", "error 361"},
};
TEST_F(ObjectPropertyScriptTest, TextAttributesFromScripts)
{
    RunCases(kTextCases, [](const Case &c, const std::string &out) { EXPECT_EQ(out, c.expected); });
}

// Flags and small numbers; values that do not fit their stored field are refused.
const Case kScalarCases[] = {
    {"set the borderWidth of " OK_ " to 300", "error 453"},
    {"try\nset the borderWidth of " OK_ " to 300\nend try\nput the borderWidth of " OK_, "2"},
    {"set the lineSize of " OK_ " to 5\nput the borderWidth of " OK_ " && the penWidth of " OK_, "5 5"},
    {"set the shadowOffset of " OK_ " to 200", "error 453"},
    {"set the shadowOffset of " OK_ " to -56\nput the shadowOffset of " OK_, "-56"},
    {"set the shadow of " OK_ " to 7\nput the shadow of " OK_ " && the shadowOffset of " OK_, "true 7"},
    {"set the shadow of " OK_ " to 7\nset the shadow of " OK_ " to false\nput the shadow of " OK_ " && the shadowOffset of " OK_,
     "false 7"},
    {"set the shadow of " OK_ " to 300", "error 453"},
    {"set the shadow of " OK_ " to \"lots\"", "error 352"},
    {"set the blendLevel of " OK_ " to 30\nput the blendLevel of " OK_, "30"},
    {"set the blendLevel of " OK_ " to 150\nput the blendLevel of " OK_, "100"},
    {"set the invisible of " OK_ " to true\nput the visible of " OK_ " && the invisible of " OK_, "false true"},
    {"set the enabled of " OK_ " to false\nput the disabled of " OK_ " && the enabled of " OK_, "true false"},
    {"set the disabled of " OK_ " to \"maybe\"", "error 449"},
    {"set the ink of " OK_ " to \"blendMultiply\"\nput the ink of " OK_, "blendMultiply"},
    {"set the ink of " OK_ " to \"adMin\"\nput the ink of " OK_, "adMin"},
    {"set the ink of " OK_ " to \"sparkle\"", "error 854"},
    {"set the altId of " OK_ " to 70000", "error 453"},
    {"set the altId of " OK_ " to 4464\nput the altId of " OK_, "4464"},
    {"set the lockLoc of " OK_ " to true\nput the lockLoc of " OK_ " && the lockLocation of " OK_, "true true"},
    {"set the showBorder of " OK_ " to false\nput the showBorder of " OK_, "false"},
    {"set the opaque of " OK_ " to false\nput the filled of " OK_, "false"},
    {"set the threeD of " OK_ " to true\nput the threeD of " OK_, "true"},
    {"set the showFocusBorder of " OK_ " to false\nput the showFocusBorder of " OK_, "false"},
    {"set the traversalOn of " OK_ " to true\nput the traversalOn of " OK_, "true"},
    {"put the selected of " OK_, "false"},
    {"set the selected of " OK_ " to true\nset the selected of " OK_ " to true\nput the selected of " OK_ " after msg",
     "[selection OK]true"},
    {"set the selected of " OK_ " to true\nset the selected of field \"Notes\" to true\n"
     "set the selected of " OK_ " to false\nput the selected of " OK_ " && the selected of field \"Notes\" after msg",
     "[selection OK][selection Notes][selection OK]false true"},
    {"set the selected of " OK_ " to false\nput the selected of " OK_ " after msg", "false"},
};
TEST_F(ObjectPropertyScriptTest, FlagsAndScalarsFromScripts)
{
    RunCases(kScalarCases, [](const Case &c, const std::string &out) { EXPECT_EQ(out, c.expected); });
}

// The rectangle and its parts, plain and effective.
const Case kGeometryCases[] = {
    {"put the rect of " OK_, "10,20,110,70"},
    {"set the width of " OK_ " to 50\nput the left of " OK_ " && the width of " OK_, "35 50"},
    {"set the lockLoc of " OK_ " to true\nset the width of " OK_ " to 50\nput the left of " OK_, "10"},
    {"set the width of " OK_ " to 0\nput the width of " OK_ " && the left of " OK_, "1 60"},
    {"set the height of " OK_ " to 10\nput the top of " OK_ " && the height of " OK_, "40 10"},
    {"set the right of " OK_ " to 100\nset the width of " OK_ " to 30\nset the right of " OK_ " to 100\n"
     "put the left of " OK_, "70"},
    {"set the rect of " OK_ " to 0,0,5,5\nput the location of " OK_, "2,2"},
    {"set the loc of " OK_ " to 100,100\nput the rect of " OK_, "50,75,150,125"},
    {"set the topLeft of " OK_ " to 0,0\nput the bottomRight of " OK_, "100,50"},
    {"set the bottomRight of " OK_ " to 200,200\nput the topLeft of " OK_, "100,150"},
    {"set the topRight of " OK_ " to 200,0\nput the bottomLeft of " OK_, "100,50"},
    {"set the bottom of " OK_ " to 100\nput the top of " OK_, "50"},
    {"put the effective rect of " OK_, "10,20,110,70"},
    {"set the effective rect of " OK_ " to 1,2,3,4\nput the rect of " OK_, "1,2,3,4"},
    {"set the width of " OK_ " to 70000", "error 453"},
    {"set the rect of " OK_ " to \"a,b\"", "error 449"},
};
TEST_F(ObjectPropertyScriptTest, RectangleAndLocationFromScripts)
{
    RunCases(kGeometryCases, [](const Case &c, const std::string &out) { EXPECT_EQ(out, c.expected); });
}

// Layer, number and behavior.
const Case kLayerCases[] = {
    {"put the layer of " OK_ " && the layer of field \"Notes\" && the layer of group \"Bar\"", "1 2 3"},
    {"set the layer of " OK_ " to top\nput the layer of " OK_ " && the layer of field \"Notes\"", "3 1"},
    {"set the layer of group \"Bar\" to bottom\nput the layer of " OK_, "2"},
    {"set the layer of " OK_ " to \"high\"", "error 349"},
    {"put the number of field \"Notes\" && the number of " OK_ " && the number of card \"Two\"", "1 1 2"},
    {"set the behavior of field \"Notes\" to the long id of " OK_ "\nput the behavior of field \"Notes\"",
     "button id 1004 of stack \"Main\""},
    {"set the behavior of " OK_ " to \"stack \" & quote & \"Main\" & quote\nput the behavior of " OK_, "stack \"Main\""},
    {"set the behavior of " OK_ " to the long id of field \"Notes\"", "error 673"},
    {"set the behavior of " OK_ " to \"field \" & quote & \"Nowhere\" & quote", "error 673"},
    {"set the behavior of " OK_ " to \"button 1 && delete this stack\"", "error 673"},
    {"set the behavior of button \"Next\" of card 2 to the long id of " OK_ "\n"
     "set the behavior of " OK_ " to the long id of button \"Next\" of card 2", "error 678"},
    {"set the behavior of field \"Notes\" to the long id of " OK_ "\nset the behavior of field \"Notes\" to empty\n"
     "put the behavior of field \"Notes\"", ""},
};
TEST_F(ObjectPropertyScriptTest, LayerNumberAndBehaviorFromScripts)
{
    RunCases(kLayerCases, [](const Case &c, const std::string &out) { EXPECT_EQ(out, c.expected); });
}

// Ids, names, owners and the script, with the messages they send.
const Case kIdentityCases[] = {
    {"put the id of " OK_ " && the short id of " OK_, "1004 1004"},
    {"set the id of " OK_ " to 1004\nset the id of " OK_ " to 0\nput the id of " OK_, "1004"},
    {"set the id of " OK_ " to 5000\nput the id of " OK_ " && the id of this stack after msg", "[id 1004>5000]5000 5000"},
    {"set the id of " OK_ " to 1005", "error 257"},
    {"set the id of " OK_ " to 5000\nput the short name of button id 5000 after msg", "[id 1004>5000]OK"},
    {"set the name of " OK_ " to \"Two\" & return & \"Lines\"\nput the short name of button 1 after msg",
     "[name OK>Two_Lines]Two_Lines"},
    {"set the name of " OK_ " to \"OK\"\nput the short name of button 1", "OK"},
    {"put the name of " OK_, "button \"OK\""},
    {"put the abbreviated id of " OK_, "button id 1004"},
    {"put the long id of " OK_, "button id 1004 of card id 1002 of stack \"Main\""},
    {"put the abbreviated owner of " OK_ " && the short owner of " OK_, "card \"One\" One"},
    {"put the long owner of " OK_, "card \"One\" of stack \"Main\""},
    {"set the script of " OK_ " to \"on mouseUp\" & return & \"end mouseUp\"\nput the script of " OK_,
     "on mouseUp\nend mouseUp\n"},
    {"set the script of " OK_ " to \"on mouseUp\" & return & \"put (\"\nput (the number of lines of the result > 0) && "
     "the number of lines of the script of " OK_,
     "true 2"},
    {"set the script of " OK_ " to empty\nput the script of " OK_, ""},
    {"set the script of this stack to empty", "error 360"},
    {"set the id of card 2 to 3000\nput the short name of card id 3000 && the id of this stack after msg",
     "[id 1003>3000]Two 3000"},
    {"set the name of " OK_ " to empty\nput the short name of button 1 && the name of button 1 after msg",
     "[name OK>]button id 1004 button id 1004"},
};
TEST_F(ObjectPropertyScriptTest, IdentityNameOwnerAndScriptFromScripts)
{
    RunCases(kIdentityCases, [](const Case &c, const std::string &out) { EXPECT_EQ(out, c.expected); });
}

// Custom property sets as a whole and the properties array.
const Case kCustomCases[] = {
    {"set the cFoo of " OK_ " to 1\nset the cBar of " OK_ " to 2\n"
     "set the customKeys of " OK_ " to \"cFoo\" & return & \"cNew\"\n"
     "put the cFoo of " OK_ " & \"|\" & the cBar of " OK_ " & \"|\" & the number of lines of the customKeys of " OK_,
     "1||2"},
    {"set the cFoo of " OK_ " to 1\nset the customProperties of " OK_ " to 5\nput the customKeys of " OK_, ""},
    {"put \"x\" into a[\"cOne\"]\nset the customProperties of " OK_ " to a\nput the cOne of " OK_, "x"},
    {"set the cFoo of " OK_ " to 1\nset the customPropertySet of " OK_ " to \"Other\"\n"
     "put the customPropertySet of " OK_ " & \"|\" & the customKeys of " OK_, "Other|"},
    {"set the customPropertySet of " OK_ " to \"A\"\nset the customPropertySet of " OK_ " to \"B\"\n"
     "put the customPropertySets of " OK_, "B\nA"},
    {"set the customPropertySet of " OK_ " to \"A\"\nset the customPropertySets of " OK_ " to empty\n"
     "put the customPropertySets of " OK_ " & \"|\" & the customPropertySet of " OK_, "|"},
    {"set the cFoo of " OK_ " to 1\nput the customKeys[\"\"] of " OK_, "cFoo"},
    {"set the customKeys[\"Other\"] of " OK_ " to \"a\"\nput the customPropertySets of " OK_ " & \"|\" & "
     "the customKeys[\"Other\"] of " OK_ " & \"|\" & the customKeys of " OK_, "Other|a|"},
    {"put the customKeys[\"Nowhere\"] of " OK_ " & the customProperties[\"Nowhere\"] of " OK_, ""},
    // Keys 1 to n held as a run become properties and come back as the same array.
    {"repeat with i = 1 to 12\nput i * i into a[i]\nend repeat\nset the customProperties of " OK_ " to a\n"
     "put the customProperties of " OK_ " into b\nput the keys of b into k\nsort lines of k numeric\n"
     "put 0 into b[13]\nput k & \"|\" & b[12] & b[1] & b[\"01\"] & \"|\" & the number of elements of b",
     "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12|1441|13"},
    {"put the properties of " OK_ " into p\nput p[\"name\"] && p[\"rect\"] && p[\"id\"] && p[\"ink\"]",
     "OK 10,20,110,70 1004 srcCopy"},
    {"put \"0,0,40,40\" into p[\"rect\"]\nput 20 into p[\"width\"]\nput \"Renamed\" into p[\"name\"]\n"
     "put 4242 into p[\"id\"]\nset the properties of " OK_ " to p\nput the rect of button 1 && the short name of button 1 && "
     "the id of button 1 after msg",
     "[name OK>Renamed]10,0,30,40 Renamed 1004"},
    {"put true into p[\"lockLoc\"]\nput \"0,0,40,40\" into p[\"rect\"]\nput 20 into p[\"width\"]\n"
     "set the properties of " OK_ " to p\nput the rect of " OK_, "0,0,20,40"},
    {"put \"on mouseUp\" into p[\"script\"]\nput the long id of button \"Next\" of card 2 into p[\"behavior\"]\n"
     "put 300 into p[\"borderWidth\"]\nput false into p[\"opaque\"]\nset the properties of " OK_ " to p\n"
     "put the script of " OK_ " & \"|\" & the behavior of " OK_ " & \"|\" & the opaque of " OK_ " && the borderWidth of " OK_,
     "||false 2"},
    {"put the effective properties of " OK_ " into p\nput p[\"textFont\"]", "Helvetica"},
    {"put the properties of this card into p\nput p[\"name\"] && (p[\"textFont\"] is empty) && p[\"showBorder\"]",
     "One true false"},
};
TEST_F(ObjectPropertyScriptTest, CustomPropertySetsAndThePropertiesArrayFromScripts)
{
    RunCases(kCustomCases, [](const Case &c, const std::string &out) { EXPECT_EQ(out, c.expected); });
}

// Writes where nothing can hold the value: a store installed in place of the property sets that
// has no store operation (as an object class without property sets would be), or one that
// refuses. The write fails with 361 rather than dropping the value; a setProp handler that does
// not pass asks for no store.
const Case kUnstorableCases[] = {
    {"set the cFoo of " OK_ " to 1", "error 361"},
    {"set the cSet[\"k\"] of " OK_ " to 1", "error 361"},
    {"try\nset the cFoo of " OK_ " to 1\nend try\nput \"[\" & the cFoo of " OK_ " & \"]\"", "[]"},
    {"set the script of " OK_ " to \"setprop cFoo v\" & return & \"put v after msg\" & return & \"end cFoo\"\n"
     "set the cFoo of " OK_ " to 7",
     "7"},
    {"set the script of " OK_ " to \"setprop cFoo v\" & return & \"put v after msg\" & return & \"pass cFoo\" & "
     "return & \"end cFoo\"\nset the cFoo of " OK_ " to 7",
     "7error 361"},
};
TEST_F(ObjectPropertyScriptTest, AWriteThatNothingCanStoreFailsWith361)
{
    // A store with no room for values and one that refuses them: neither finds or keeps one.
    class Unstorable final : public ZVCustomPropertyStore
    {
    public:
        bool Fetch(ZVObject *, ZVExecContext &, ZVNameRef, ZVNameRef, ZVValueRef &) override { return false; }
        bool Store(ZVObject *, ZVExecContext &, ZVNameRef, ZVNameRef, ZVValueRef) override { return false; }
    };
    Unstorable without_store, refusing;
    for (ZVCustomPropertyStore *store : {static_cast<ZVCustomPropertyStore *>(&without_store),
                                         static_cast<ZVCustomPropertyStore *>(&refusing)})
        for (const Case &c : kUnstorableCases)
        {
            SCOPED_TRACE(std::string(store == &refusing ? "refusing: " : "no store: ") + c.body);
            {
                ZVWiredScope<ZVCustomPropertyStore> wired(ZVTheCustomPropertyStore, store);
                EXPECT_EQ(Run(c.body), c.expected);
            }
            TearDown();
            SetUp();
        }
}

} // namespace

namespace
{

// What a property change asks to have redrawn: only open controls, only when something changed.
struct RedrawCase
{
    const char *body;
    const char *redraws; // the hooks' calls, comma-separated
};


const RedrawCase kRedrawCases[] = {
    {"set the backColor of " OK_ " to \"red\"", "all:OK"},
    {"set the backPattern of " OK_ " to 3", "all:OK"},
    {"set the colors of " OK_ " to \"red\"", "all:OK"},
    {"set the backColor of this card to \"red\"", ""},
    {"set the backColor of button \"Next\" of card 2 to \"red\"", ""},
    {"set the rect of " OK_ " to the rect of " OK_, ""},
    {"set the rect of " OK_ " to 0,0,10,10", "rect:OK"},
    {"set the left of " OK_ " to 0", "rect:OK"},
    {"set the width of " OK_ " to 100", ""},
    {"set the showBorder of " OK_ " to true", ""},
    {"set the showBorder of " OK_ " to false", "all:OK"},
    {"set the lockLoc of " OK_ " to true", "all:OK"},
    {"set the showFocusBorder of " OK_ " to true", "border:OK:0"},
    {"set the ink of " OK_ " to \"srcCopy\"", ""},
    {"set the ink of " OK_ " to \"srcOr\"", "all:OK"},
    {"set the blendLevel of " OK_ " to 0", ""},
    {"set the blendLevel of " OK_ " to 50", "all:OK"},
    {"set the shadow of " OK_ " to true", "all:OK"},
    {"set the shadow of " OK_ " to 5", ""},
    {"set the name of " OK_ " to \"OK\"", "all:OK"},
    {"set the textAlign of " OK_ " to \"right\"", "all:OK"},
    {"set the textHeight of " OK_ " to 20", "all:OK"},
    {"set the invisible of " OK_ " to true", "update:OK"},
    {"set the visible of " OK_ " to true", ""},
    {"set the disabled of field \"Notes\" to true", "all:Notes"},
};
TEST_F(ObjectPropertyScriptTest, ChangesRedrawOpenControlsOnly)
{
    RunCases(kRedrawCases, [](const RedrawCase &c, const std::string &out) {
        EXPECT_EQ(out, "");
        std::string calls;
        for (const std::string &call : Redraws())
            calls += (calls.empty() ? "" : ",") + call;
        EXPECT_EQ(calls, c.redraws);
    });
}

// A move or a change of visibility under a resting mouse: the card hears a mouse move, so the
// control under the mouse gets its enter and leave messages.
TEST_F(ObjectPropertyScriptTest, MovingAndHidingUnderTheMouseSendEnterAndLeave)
{
    ZVMouseStack = stack;
    ZVMouseX = 50;
    ZVMouseY = 40;
    EXPECT_EQ(Run("put empty"), "");
    cards[0]->mousemove(ZVMouseX, ZVMouseY);
    ASSERT_EQ(ZVObjectRefResolve(cards[0]->mfocused), ok);
    EXPECT_EQ(Run("set the loc of " OK_ " to 500,500"), "[leave OK]");
    EXPECT_EQ(Run("set the topLeft of field \"Notes\" to 0,0"), "[enter Notes]");
    // Moving another control within the mouse's reach but not under it sends nothing.
    EXPECT_EQ(Run("set the loc of " OK_ " to 400,400"), "");
    EXPECT_EQ(Run("set the visible of field \"Notes\" to false"), "[leave Notes]");
    EXPECT_EQ(Run("set the loc of " OK_ " to 50,40"), "[enter OK]");
    // Without the mouse on the stack nothing is replayed.
    ZVMouseStack = nullptr;
    EXPECT_EQ(Run("set the loc of " OK_ " to 500,500"), "");
}

// Hiding, disabling or taking the focused control out of the tab order drops the focus.
TEST_F(ObjectPropertyScriptTest, TheFocusLeavesAHiddenOrDisabledControl)
{
    auto focus = [&](ZVObject *control) {
        cards[0]->kfocused = ZVCardFindRef(cards[0], control);
        control->state |= kZVObjectStateFocused;
    };
    focus(notes);
    EXPECT_EQ(Run("set the disabled of field \"Notes\" to true"), "");
    EXPECT_EQ(cards[0]->kfocused, nullptr);
    EXPECT_EQ(Run("set the enabled of field \"Notes\" to true"), "");
    EXPECT_EQ(cards[0]->kfocused, nullptr);
    focus(ok);
    EXPECT_EQ(Run("set the visible of " OK_ " to false"), "");
    EXPECT_EQ(cards[0]->kfocused, nullptr);
    notes->state |= kZVObjectStateFocused;
    EXPECT_EQ(Run("set the traversalOn of field \"Notes\" to false"), "");
    EXPECT_EQ(notes->state & kZVObjectStateFocused, 0u);
}

// The effective rectangle of a control that draws a focus border lies inside it; setting it
// keeps the border's margin.
TEST_F(ObjectPropertyScriptTest, EffectiveRectanglesKeepTheFocusBorder)
{
    static_cast<MouseControl *>(notes)->focus_border = 2;
    EXPECT_EQ(Run("put the effective rect of field \"Notes\""), "200,20,300,120");
    notes->state |= kZVObjectStateFocused;
    EXPECT_EQ(Run("put the effective rect of field \"Notes\""), "202,22,298,118");
    EXPECT_EQ(Run("set the effective rect of field \"Notes\" to 10,10,110,110\nput the rect of field \"Notes\""),
              "8,8,112,112");
    EXPECT_EQ(Run("set the effective width of field \"Notes\" to 50\nput the effective rect of field \"Notes\""),
              "35,10,85,110");
}

// A control inside a group: visible on its own, hidden with its group; the group's cantSelect
// reaches it in the effective form.
TEST_F(ObjectPropertyScriptTest, GroupedControlsInheritVisibilityAndCantSelect)
{
    ZVStringRef script = Str("on report\nput the visible of me && the effective visible of me && "
                             "the effective invisible of me && the cantSelect of me && "
                             "the effective cantSelect of me after msg\nend report\n");
    ASSERT_TRUE(ZVObjectSetScriptText(inner, script));
    ZVValueRelease(script);
    auto report = [&]() {
        ZVObjectSend(inner, ZVNameLookupCString("report"), nullptr, true, false, false);
        return MessageText(stack);
    };
    EXPECT_EQ(Run("put empty"), "");
    EXPECT_EQ(report(), "true true false false false");
    EXPECT_EQ(Run("set the visible of group \"Bar\" to false\nset the cantSelect of group \"Bar\" to true"), "");
    EXPECT_EQ(report(), "true false true false true");
}

} // namespace

namespace
{

// The card lists of stack and group properties: every card, or the cards that show an object.
TEST_F(ObjectPropertyScriptTest, RingListsNameEveryCardOrThoseThatHoldAnObject)
{
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, stack, nullptr, nullptr);
    uint32_t count = 0;
    uint32_t *ids = nullptr;
    ASSERT_TRUE(ZVObjectListRingIds(ctxt, stack->cards, true, 0, count, ids));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ids[0], cards[0]->id);
    EXPECT_EQ(ids[1], cards[1]->id);
    ZVMemoryDeleteArray(ids);
    ASSERT_TRUE(ZVObjectListRingIds(ctxt, stack->cards, false, next->id, count, ids));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ids[0], cards[1]->id);
    ZVMemoryDeleteArray(ids);
    ZVStringRef *names = nullptr;
    ASSERT_TRUE(ZVObjectListRingShortNames(ctxt, stack->cards, true, 0, count, names));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(Text(names[0]), "One");
    EXPECT_EQ(Text(names[1]), "Two");
    for (uint32_t i = 0; i < count; i++)
        ZVValueRelease(names[i]);
    ZVMemoryDeleteArray(names);
    // An empty ring, and a ring in which no card holds the object.
    ASSERT_TRUE(ZVObjectListRingIds(ctxt, nullptr, true, 0, count, ids));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(ZVObjectListRingShortNames(ctxt, stack->cards, false, 99999, count, names));
    EXPECT_EQ(count, 0u);
    ZVExecContextDestroy(ctxt);
}

} // namespace

namespace
{

// The tri-state type of mixed flags: "mixed" or a boolean, and nothing else.
TEST_F(ObjectPropertyScriptTest, TriStateTextsParseAndFormatBack)
{
    struct TriCase
    {
        const char *text;
        const char *formatted; // nullptr: error 352
    };
    const TriCase cases[] = {{"mixed", "mixed"}, {"Mixed", "mixed"}, {"true", "true"}, {"FALSE", "false"},
                             {"maybe", nullptr}, {"", nullptr}};
    EXPECT_EQ(ZVTriStateTypeInfo.size, 8u);
    for (const TriCase &c : cases)
    {
        SCOPED_TRACE(c.text);
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, stack, nullptr, nullptr);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVTriStateValue value = {};
        ZVStringRef text = Str(c.text);
        ZVTriStateTypeInfo.parse(ctxt, text, &value);
        ZVValueRelease(text);
        if (c.formatted == nullptr)
            EXPECT_TRUE(HasExecutionError(352));
        else
        {
            ASSERT_FALSE(ZVExecContextHasError(ctxt));
            ZVStringRef out = nullptr;
            ZVTriStateTypeInfo.format(ctxt, &value, out);
            EXPECT_EQ(Text(out), c.formatted);
            ZVValueRelease(out);
        }
        ZVExecContextDestroy(ctxt);
    }
}

} // namespace
