// The Interface module's global properties kept by the module, and the choose command, from
// scripts: defaults, what reads back, the limits and the errors.
#include "stacks/stack_fixture.h"

#include "stacks/control.h"
#include "engine/engine.h"
#include "images/image_control.h"
#include "images/image_pattern.h"
#include "images/image_layer.h"
#include "modules/interface_effects.h"
#include "modules/interface_globals.h"
#include "script/utilities.h"
#include "stacks/group.h"
#include "stacks/stack_services.h"

using namespace stacktest;

namespace
{

class InterfaceGlobalsTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        stack = MakeStack("S", 1);
        ZVGroup *menus = new ZVGroup();
        menus->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(menus, "Menus");
        ZVStackAppendControl(stack, menus);
        ASSERT_TRUE(ZVCardAppendRefId(stack->cards, menus->id));
        // The image 1000 that patterns and cursors can name.
        ZVImagesInitialize();
        ZVControl *image = static_cast<ZVControl *>(ZVImageConstruct());
        image->id = 1000;
        image->rect = {0, 0, 8, 8};
        ZVStackAppendControl(stack, image);
        ASSERT_TRUE(ZVCardAppendRefId(stack->cards, image->id));
        ZVDefaultStack = stack;
        ZVTool = 1;
        ZVPaintCompression = 6;
        ZVValueRelease(ZVDashes);
        ZVDashes = nullptr;
        ZVWindowBoundingRect = {0, 0, 0, 0};
    }

    void TearDown() override
    {
        ZVDefaultMenubarGroup = nullptr;
        ZVValueRelease(ZVDashes);
        ZVDashes = nullptr;
        ZVTool = 1;
        // What a case set (the paint compression among it) is not left to the tests after it.
        ZVEngineSetDefaults();
        ZVInterfaceFinalizeGlobals();
        ZVScriptCursor = 0;
        StackFixture::TearDown();
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e after msg\nend try\n"
                                       "end test");
    }
};

TEST_F(InterfaceGlobalsTest, PropertiesReadBackWithinTheirLimits)
{
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        // Defaults.
        {"put the tool & \"|\" & the paintcompression & \"|\" & the dashes & \"|\" & the windowboundingrect "
         "& \"|\" & the editbackground",
         "browse tool|rle||0,0,0,0|false"},
        {"choose pointer tool\nput the tool", "pointer tool"},
        {"set the tool to \"rectangle\"\nput the tool", "rectangle tool"},
        {"set the tool to \"xyzzy\"", "error 61"},
        {"choose \"nothing\"", "error 61"},
        {"set the paintcompression to \"jpeg\"\nput the paintcompression", "jpeg"},
        {"set the dashes to \"5,255,0\"\nput the dashes", "5,255,0"},
        // Lengths that sum to 0 are no dashes; one out of range changes nothing.
        {"set the dashes to \"0,0\"\nput the dashes & \"|\"", "|"},
        {"set the dashes to 3\nset the dashes to \"4,256\"", "error 233"},
        {"set the dashes to 3\ntry\nset the dashes to \"-1\"\nend try\nput the dashes", "3"},
        {"set the windowboundingrect to \"0,22,1024,768\"\nput the windowboundingrect", "0,22,1024,768"},
        {"put the defaultmenubar & \"|\"", "|"},
        {"set the defaultmenubar to \"Menus\"\nput the defaultmenubar", "Menus"},
        {"set the defaultmenubar to \"Nothing\"", "error 455"},
        // A stack that is not open edits no background.
        {"set the editbackground to true\nput the editbackground", "false"},
    };
    for (const Case &c : cases)
    {
        ZVValueRelease(ZVDashes);
        ZVDashes = nullptr;
        ZVTool = 1;
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    }
}

// The settings that keep their values within limits, with the engine's defaults in force: what
// reads back after each setting, and the errors.
TEST_F(InterfaceGlobalsTest, SettingsKeepTheirLimits)
{
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        // Defaults, shown as scripts see them.
        {"put the brushpattern & \",\" & the penpattern & \",\" & the brush & \",\" & the eraser & \",\" & the spray",
         "0,0,8,2,34"},
        {"put the polysides & \",\" & the arcangle & \",\" & the jpegquality & \",\" & the slices & \",\" & "
         "the gridsize & \",\" & the effectrate",
         "4,360,100,16,4,2000"},
        {"put the linkcolor & \"|\" & the linkhilitecolor & \"|\" & the linkvisitedcolor & \"|\" & the hilitecolor",
         "0,0,239|255,0,0|81,24,128|0,0,128"},
        {"put the lookandfeel & \"|\" & the cursor & \"|\" & the iconmenu & \"|\" & the statusicon & \"|\" & "
         "the pixelscale & \"|\" & the systempixelscale & \"|\" & the screenpixelscales",
         "Motif|0||0|1|1|1"},
        {"set the startangle to 370\nput the startangle", "10"},
        {"set the startangle to -90\nput the startangle", "270"},
        {"set the arcangle to 361\nput the arcangle", "0"},
        {"set the arcangle to 360\nput the arcangle", "360"},
        {"set the polysides to 2\nput the polysides", "3"},
        {"set the polysides to 9\nput the polysides", "9"},
        {"set the jpegquality to 150\nput the jpegquality", "100"},
        {"set the slices to 1\nput the slices", "2"},
        {"set the gridsize to 0\nput the gridsize", "1"},
        {"set the blinkrate to 1\nset the repeatrate to 0\nset the syncrate to 40\n"
         "put the blinkrate & \",\" & the repeatrate & \",\" & the syncrate",
         "1,1,40"},
        {"set the idleticks to 6\nput the idlerate & \",\" & the idleticks", "100,6"},
        // Built-in patterns are image ids 136 to 299; others are ids as they are.
        {"set the brushpattern to 5\nput the brushpattern", "5"},
        {"set the penpattern to 1000\nput the penpattern", "1000"},
        // Patterns are made from the image the id names; one that names none fails.
        {"set the brushpattern to 2000", "error 447"},
        {"set the penpattern to 2000", "error 459"},
        {"set the brushpattern to 7\ntry\nset the brushpattern to 2000\nend try\nput the brushpattern", "7"},
        // The engine carries the default tool shapes; any other id must name an image.
        {"set the brush to 8\nset the eraser to 2\nset the spray to 34\n"
         "put the brush & \",\" & the eraser & \",\" & the spray",
         "8,2,34"},
        {"set the brush to 12", "error 445"},
        {"set the spray to 35", "error 445"},
        {"set the eraser to 5000", "error 445"},
        {"set the eraser to 5000\nend try\ntry\nput the eraser", "2"},
        // Cursors: built-in numbers, 29 alone falls back to 1, other missing images fail.
        {"set the cursor to 4\nput the cursor", "4"},
        {"set the cursor to 29\nput the cursor", "1"},
        {"set the cursor to 300", "error 451"},
        {"set the defaultcursor to 300", "error 451"},
        {"set the cursor to busy\nput the cursor\nset the cursor to busy\nput \",\" & the cursor after msg",
         "16,17"},
        {"set the linkcolor to \"10,20,30\"\nput the linkcolor", "10,20,30"},
        {"set the lookandfeel to \"Windows 95\"\nput the lookandfeel", "Windows 95"},
        {"set the lookandfeel to \"Amiga\"", "error 854"},
        {"set the pixelscale to 0", "error 831"},
        {"set the usepixelscaling to true\nset the pixelscale to 2\nput the pixelscale & the usepixelscaling",
         "2true"},
        {"set the usepixelscaling to false\nset the pixelscale to 2\nput the pixelscale", "1"},
        {"set the statusicontooltip to \"Tip\"\nset the iconmenu to \"A,B\"\n"
         "put the statusicontooltip & \"|\" & the iconmenu",
         "Tip|A,B"},
        {"set the backdrop to \"0,0,255\"\nput the backdrop", "0,0,255"},
        {"set the backdrop to none\nput the backdrop", "none"},
        {"set the backdrop to 1000\nput the backdrop", "1000"},
        {"set the raisewindows to true\nput the raisewindows", "true"},
    };
    for (const Case &c : cases)
    {
        ZVEngineSetDefaults();
        ZVScriptCursor = 0;
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    }
    ZVEngineSetDefaults();
    ZVInterfaceFinalizeGlobals();
}

// The settings the module keeps go back to their defaults when the engine ends, so the next
// engine in the process starts as the first did.
TEST_F(InterfaceGlobalsTest, SettingsGoBackToTheirDefaultsWithTheEngine)
{
    struct Case
    {
        const char *set, *read, *expected;
    } cases[] = {
        {"set the cursor to busy\nset the cursor to busy", "set the cursor to busy\nput the cursor", "16"},
        {"set the defaultcursor to 4", "put the defaultcursor", "0"},
        {"set the icon to 1000", "put the icon", "0"},
        {"set the statusicon to 1000", "put the statusicon", "0"},
        {"set the usepixelscaling to true\nset the pixelscale to 2", "put the pixelscale", "1"},
        {"set the usepixelscaling to false", "put the usepixelscaling", "true"},
        {"set the paintcompression to \"jpeg\"", "put the paintcompression", "rle"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(Run(c.set), "");
        ZVEngineSetDefaults();
        ZVInterfaceFinalizeGlobals();
        EXPECT_EQ(Run(c.read), c.expected);
    }
}

// The brush and pen patterns are held in the pattern cache while set, and let go when replaced.
TEST_F(InterfaceGlobalsTest, PatternsAreHeldInThePatternCache)
{
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 0u);
    EXPECT_EQ(Run("set the brushpattern to 1000\nset the penpattern to 1000\nput the brushpattern"), "1000");
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 1u);
    EXPECT_EQ(Run("set the brushpattern to 0\nput the brushpattern"), "0");
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 1u);
    // A built-in pattern is an entry of its own, and goes with its last use.
    EXPECT_EQ(Run("set the penpattern to 3\nput the penpattern"), "3");
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 1u);
    EXPECT_EQ(Run("set the penpattern to 0\nput the penpattern"), "0");
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 0u);
    ZVEngineSetDefaults();
    ZVInterfaceFinalizeGlobals();
}

// Effects a script queued that nothing played go when the engine ends, with their names and
// sounds (the sanitize build's leak check would see them left).
TEST_F(InterfaceGlobalsTest, EffectsNothingPlayedGoWithTheEngine)
{
    EXPECT_EQ(Run("visual effect dissolve with sound \"chime\"\nvisual effect \"wipe left\" slowly\n"
                  "put \"queued\""),
              "queued");
    EXPECT_EQ(ZVVisualEffectQueueCount(), 2u);
    ZVEngineSetDefaults();
    ZVInterfaceFinalizeGlobals();
    EXPECT_EQ(ZVVisualEffectQueueCount(), 0u);
}

} // namespace
