// The layer kind of controls set up from scripts: the layer mode, the ink and what a control
// shows around its content decide whether it is drawn into the card's scenery, into a sprite or
// into a scrolling sprite, and whether the tile cache may take its rectangle as opaque.
#include <gtest/gtest.h>

#include <string>

#include "controls/button/button.h"
#include "controls/controls_install.h"
#include "stacks/control.h"
#include "stacks/control_layer.h"
#include "stacks/group.h"
#include "stacks/stack_fixture.h"
#include "text/field.h"

using namespace stacktest;

namespace
{
class ControlLayerTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    int made = 0;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack<ListeningStack>("Main", 1);
        card = ZVStackGetCardByNumber(stack, 1);
        ZVDefaultStack = stack;
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e into r\nput r\nend "
                                       "try\nend test\n");
    }

    template <typename C> C *Add(const std::string &name)
    {
        C *control = new C();
        control->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(control, name.c_str());
        ZVStackAppendControl(stack, control);
        EXPECT_TRUE(ZVCardAppendRefId(card, control->id));
        return control;
    }

    // A fresh control of the kind ("button", "field" or "group", a group holding one button),
    // named "X<n>".
    ZVControl *Make(const std::string &kind, std::string &r_name)
    {
        r_name = "X" + std::to_string(++made);
        if (kind == "button")
            return Add<ZVButton>(r_name);
        if (kind == "field")
            return Add<ZVField>(r_name);
        ZVGroup *group = Add<ZVGroup>(r_name);
        ZVButton *child = new ZVButton();
        child->id = ZVStackNextId(stack);
        child->rect = {10, 10, 50, 20};
        ZVGroupAppendControl(group, child);
        ZVGroupComputeRect(group, false);
        return group;
    }
};

struct KindCase
{
    const char *kind;
    const char *script; // "it" stands for the control
    bool selected;
    int32_t expected;
    bool own;
    bool opaque;
};

const KindCase kKindCases[] = {
    {"button", "", false, kZVLayerKindScenery, false, false},
    {"button", "set the ink of it to srcCopy", false, kZVLayerKindScenery, false, false},
    {"button", "set the ink of it to blendSrcOver", false, kZVLayerKindScenery, false, false},
    // Any other ink needs a layer of its own even when static.
    {"button", "set the ink of it to blendMultiply", false, kZVLayerKindSprite, true, false},
    {"button", "set the ink of it to srcOr", false, kZVLayerKindSprite, true, false},
    {"button", "set the layerMode of it to \"dynamic\"", false, kZVLayerKindSprite, true, false},
    // Only a group scrolls its content.
    {"button", "set the layerMode of it to \"scrolling\"", false, kZVLayerKindSprite, true, false},
    {"field", "set the layerMode of it to \"scrolling\"", false, kZVLayerKindSprite, true, false},
    {"group", "set the layerMode of it to \"scrolling\"", false, kZVLayerKindScrolling, true, false},
    {"group", "set the layerMode of it to \"dynamic\"", false, kZVLayerKindSprite, true, false},
    // Anything drawn around the content makes an ordinary sprite.
    {"group", "set the layerMode of it to \"scrolling\"\nset the showBorder of it to true", false,
     kZVLayerKindSprite, true, false},
    {"group", "set the layerMode of it to \"scrolling\"\nset the showName of it to true", false, kZVLayerKindSprite,
     true, false},
    {"group", "set the layerMode of it to \"scrolling\"\nset the vScrollbar of it to true", false,
     kZVLayerKindSprite, true, false},
    {"group", "set the layerMode of it to \"scrolling\"\nset the hScrollbar of it to true", false,
     kZVLayerKindSprite, true, false},
    {"group", "set the layerMode of it to \"scrolling\"", true, kZVLayerKindSprite, true, false},
    {"group", "set the layerMode of it to \"scrolling\"\nset the innerGlow[\"size\"] of it to 4", false,
     kZVLayerKindSprite, true, false},
    // An opaque group needs its own background colour, and no unbounded scrolling.
    {"group", "set the layerMode of it to \"scrolling\"\nset the opaque of it to true", false, kZVLayerKindSprite,
     true, true},
    {"group", "set the layerMode of it to \"scrolling\"\nset the opaque of it to true\n"
              "set the backgroundColor of it to \"255,0,0\"",
     false, kZVLayerKindScrolling, true, true},
    {"group", "set the layerMode of it to \"scrolling\"\nset the opaque of it to true\n"
              "set the backgroundColor of it to \"255,0,0\"\nset the unboundedHScroll of it to true",
     false, kZVLayerKindSprite, true, true},
    {"group", "set the layerMode of it to \"scrolling\"\nset the backgroundColor of it to \"255,0,0\"\n"
              "set the unboundedVScroll of it to true",
     false, kZVLayerKindScrolling, true, false},
    // A shadow reaching outside spoils the opaque rectangle, an inner one does not.
    {"group", "set the opaque of it to true\nset the dropShadow[\"size\"] of it to 4", false, kZVLayerKindScenery,
     false, false},
    {"group", "set the opaque of it to true\nset the innerShadow[\"size\"] of it to 4", false, kZVLayerKindScenery,
     false, true},
    {"group", "set the opaque of it to true\nset the showBorder of it to true", false, kZVLayerKindScenery, false,
     false},
    // A field is an opaque rectangle only with nothing around its text and no focus border.
    {"field", "", false, kZVLayerKindScenery, false, false},
    {"field", "set the opaque of it to true\nset the showBorder of it to false\nset the showFocusBorder of it to false",
     false, kZVLayerKindScenery, false, true},
    {"field", "set the opaque of it to true\nset the showBorder of it to false\nset the showFocusBorder of it to false\n"
              "set the layerMode of it to \"dynamic\"",
     false, kZVLayerKindSprite, true, true},
    {"field", "set the opaque of it to true\nset the showBorder of it to false\nset the showFocusBorder of it to true",
     false, kZVLayerKindScenery, false, false},
    {"field", "set the opaque of it to true\nset the showBorder of it to false\nset the showFocusBorder of it to false\n"
              "set the shadow of it to true",
     false, kZVLayerKindScenery, false, false},
    {"field", "set the opaque of it to true\nset the showBorder of it to false\nset the showFocusBorder of it to false\n"
              "set the vScrollbar of it to true",
     false, kZVLayerKindScenery, false, false},
    {"field", "set the opaque of it to false\nset the showBorder of it to false\nset the showFocusBorder of it to false",
     false, kZVLayerKindScenery, false, false},
    // Buttons are never taken as opaque.
    {"button", "set the opaque of it to true\nset the showBorder of it to false", false, kZVLayerKindScenery, false,
     false},
};

TEST_F(ControlLayerTest, TheKindFollowsTheModeTheInkAndWhatTheControlShows)
{
    for (const KindCase &c : kKindCases)
    {
        std::string name;
        ZVControl *control = Make(c.kind, name);
        std::string script = c.script;
        std::string ref = std::string(c.kind) + " \"" + name + "\"";
        for (size_t at = script.find(" it"); at != std::string::npos; at = script.find(" it", at + ref.size()))
            script.replace(at + 1, 2, ref);
        SCOPED_TRACE(script);
        ASSERT_EQ(Run(script + "\nput \"ok\""), "ok");
        if (c.selected)
            control->state |= kZVControlStateSelected;
        ZVControlResetLayerState(control);
        // Without commit nothing is kept.
        EXPECT_EQ(ZVControlComputeLayerKind(control, false), c.expected);
        EXPECT_EQ(control->layerattrschanged, 1);
        EXPECT_EQ(ZVControlComputeLayerKind(control, true), c.expected);
        EXPECT_EQ(control->layerattrschanged, 0);
        EXPECT_EQ(ZVControlGetLayerKind(control), c.expected);
        EXPECT_EQ(ZVControlHasOwnLayer(control), c.own);
        EXPECT_EQ(ZVControlIsOpaqueRect(control), c.opaque);
    }
}

// The container mode comes only from stack files (scripts cannot set it).
TEST_F(ControlLayerTest, AContainerGroupIsDrawnAsScenery)
{
    struct Case
    {
        const char *script;
        int32_t expected;
    };
    const Case cases[] = {
        {"", kZVLayerKindContainer},
        {"set the showBorder of it to true", kZVLayerKindScenery},
        // An opaque rectangle is plain scenery.
        {"set the opaque of it to true\nset the backgroundColor of it to \"255,0,0\"", kZVLayerKindScenery},
        {"set the opaque of it to true", kZVLayerKindScenery},
    };
    for (const Case &c : cases)
    {
        std::string name;
        ZVControl *control = Make("group", name);
        std::string script = c.script;
        for (size_t at = script.find(" it"); at != std::string::npos; at = script.find(" it", at + 1))
            script.replace(at + 1, 2, "group \"" + name + "\"");
        SCOPED_TRACE(script);
        ASSERT_EQ(Run(script + "\nput \"ok\""), "ok");
        control->layermodebits = kZVLayerModeContainer;
        control->layermode = kZVLayerModeContainer;
        ZVControlResetLayerState(control);
        EXPECT_EQ(ZVControlComputeLayerKind(control, true), c.expected);
        EXPECT_FALSE(ZVControlHasOwnLayer(control));
        EXPECT_EQ(Run("put the layerMode of group \"" + name + "\""), "container");
    }
}

// A committed kind stays until the layer attributes change; the setters mark them, and a reset
// forgets kind, flags and layer id.
TEST_F(ControlLayerTest, TheStoredKindIsAnsweredUntilTheAttributesChange)
{
    std::string name;
    ZVControl *button = Make("button", name);
    ZVControlResetLayerState(button);
    EXPECT_EQ(ZVControlComputeLayerKind(button, true), kZVLayerKindScenery);
    button->ink = 39; // changed behind the setters' back: the stored kind is answered
    EXPECT_EQ(ZVControlComputeLayerKind(button, true), kZVLayerKindScenery);
    ASSERT_EQ(Run("set the ink of button \"" + name + "\" to blendMultiply\nput \"ok\""), "ok");
    EXPECT_EQ(ZVControlComputeLayerKind(button, true), kZVLayerKindSprite);
    ASSERT_EQ(Run("set the layerMode of button \"" + name + "\" to \"dynamic\"\n"
                  "set the ink of button \"" + name + "\" to srcCopy\nput \"ok\""),
              "ok");
    EXPECT_EQ(ZVControlComputeLayerKind(button, true), kZVLayerKindSprite);
    ASSERT_EQ(Run("set the layerMode of button \"" + name + "\" to \"static\"\nput \"ok\""), "ok");
    EXPECT_EQ(ZVControlComputeLayerKind(button, true), kZVLayerKindScenery);
    EXPECT_FALSE(ZVControlHasOwnLayer(button));
    button->layerid = 7;
    ZVControlResetLayerState(button);
    EXPECT_EQ(button->layerid, 0u);
    EXPECT_EQ(button->layerattrschanged, 1);
    EXPECT_EQ(ZVControlGetLayerKind(button), kZVLayerKindScenery);
}
} // namespace
