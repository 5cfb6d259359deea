// The Interface module's global properties kept by the module, and the choose command, from
// scripts: defaults, what reads back, the limits and the errors.
#include "stacks/stack_fixture.h"

#include "host/engine.h"
#include "modules/interface_globals.h"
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

} // namespace
