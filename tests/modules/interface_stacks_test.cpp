// The commands on stacks run from scripts against real stacks of the dispatcher: opening by name
// in the verbs' modes, sheets and drawers attached to their parents with the drawer's edge and
// alignment, and revert, which reads a stack again from its file.
#include "modules/interface_fixture.h"

#include "system/system.h"
#include "system/system_interface.h"
#include "objects/dispatcher.h"
#include "objects/object_handle.h"
#include "stacks/stack_file.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_services.h"

#include <cstdio>
#include <filesystem>

using namespace stacktest;

// The object layer's popped-up menu and its owner (its header names the modifier keys as the
// statements' does).
extern ZVObject *ZVPoppedUpMenu;
extern ZVObject *ZVPopupMenuOwner;

namespace
{

// The fixture's stack "S" with the stacks "tools", "d" and "main" made by "create stack".
class InterfaceStacksTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDispatchCreate());
        // New main stacks belong to the home stack.
        ZVHomeStack = MakeStack("Home", 1);
        RunAll(stack, {"create stack \"tools\"\ncreate stack \"d\"\ncreate stack \"main\""});
        for (const char *name : {"tools", "d", "main"})
            ASSERT_NE(Named(name), nullptr) << name;
    }
    void TearDown() override
    {
        for (const char *name : {"tools", "d", "main", "Saved", "WithG", "Lib"})
            if (ZVStack *made_stack = Named(name))
            {
                made_stack->close();
                ZVDispatchRemoveStack(made_stack);
                made.push_back(made_stack);
            }
        ZVDispatchDelete();
        InterfaceTest::TearDown();
    }
    static ZVStack *Named(const char *name) { return ZVDispatchFindStackByName(ZVNameLookupCString(name)); }
};

// A stack is opened by its name in the verb's mode; a name no stack has is said in the result.
TEST_F(InterfaceStacksTest, WindowModeByName)
{
    struct ModeCase
    {
        const char *body;
        int32_t mode;
    };
    const ModeCase kModes[] = {
        {"palette \"tools\"", 4}, {"toplevel \"tools\"", 1}, {"modeless \"tools\"", 3}, {"modal \"tools\"", 5}};
    ZVStack *tools = Named("tools");
    for (const ModeCase &c : kModes)
    {
        SCOPED_TRACE(c.body);
        tools->close();
        ZVDefaultStack = stack;
        EXPECT_EQ(RunAll(stack, {c.body})[0], "");
        EXPECT_EQ(tools->mode, c.mode);
        // A mode other than toplevel leaves the default stack as it was.
        if (c.mode != 1)
            EXPECT_EQ(ZVDefaultStack, stack);
    }
    EXPECT_EQ(RunAll(stack, {"modeless \"nowhere\"\nput the result into msg"}),
              (std::vector<std::string>{"can't find stack"}));
}

// The opening script is among the execution contexts while the stack's open messages run.
TEST_F(InterfaceStacksTest, OpeningRecordsTheContext)
{
    Named("tools")->close();
    EXPECT_EQ(RunAll(stack, {"set the script of stack \"tools\" to \"on openStack\" & return & \"global gSeen\" & "
                             "return & \"put the executionContexts into gSeen\" & return & \"end openStack\"\n"
                             "palette \"tools\"\nglobal gSeen\nput gSeen contains \",test,\" into msg"}),
              (std::vector<std::string>{"true"}));
}

// A closed main stack with "destroyStack" set waits to be deleted; one without it does not.
TEST_F(InterfaceStacksTest, ClosingAStackToDestroy)
{
    ZVStack *tools = Named("tools"), *d = Named("d");
    EXPECT_EQ(RunAll(stack, {"set the destroyStack of stack \"tools\" to true\nclose stack \"tools\"\n"
                             "close stack \"d\""}),
              (std::vector<std::string>{""}));
    EXPECT_EQ(ZVStacksToDelete.entries, std::vector<ZVStack *>{tools});
    EXPECT_EQ(d->opened, 0u);
    ZVStacklistRemove(ZVStacksToDelete, tools);
}

// The drawer's edge and alignment: from the alignment clause, or both from "edge,alignment"; the
// parent is the stack named, or the default stack.
TEST_F(InterfaceStacksTest, DrawerEdgeAndAlignment)
{
    struct DrawerCase
    {
        const char *body;
        const char *parent;
        int32_t edge, alignment;
    };
    const DrawerCase kDrawers[] = {
        {"drawer \"d\" at \"left,bottom\"", "S", 6, 10},
        {"drawer \"d\" at \"RIGHT\" aligned to \"top\"", "S", 5, 6},
        {"drawer \"d\" at \"top\" aligned \"center\"", "S", 7, 3},
        {"drawer \"d\" at \"bottom,left\" in stack \"main\"", "main", 8, 1},
        {"drawer \"d\" at \"middle\"", "S", 0, 3},
        {"drawer \"d\" in this stack", "S", 0, 3},
        {"drawer \"d\" at \"left\" aligned to \"nowhere\"", "S", 6, 3},
    };
    stack->open();
    Named("main")->open();
    ZVDefaultStack = stack;
    ZVStack *drawer = Named("d");
    for (const DrawerCase &c : kDrawers)
    {
        SCOPED_TRACE(c.body);
        drawer->close();
        EXPECT_EQ(RunAll(stack, {c.body})[0], "");
        EXPECT_EQ(drawer->mode, kZVStackModeDrawer);
        EXPECT_EQ(drawer->attachmentposition, c.edge);
        EXPECT_EQ(drawer->attachmentalignment, c.alignment);
        ZVObject *parent = drawer->parentwindow != nullptr ? ZVObjectHandleObject(drawer->parentwindow) : nullptr;
        EXPECT_EQ(parent != nullptr ? Text(parent->name) : "none", c.parent);
    }
    // A parent that is not open, or that no stack is, cannot take the drawer.
    Named("main")->close();
    EXPECT_EQ(RunAll(stack, {"drawer \"d\" in stack \"main\"", "sheet \"d\" in stack \"nowhere\""}),
              (std::vector<std::string>{"error 582", "error 582"}));
    stack->close();
}

// A stack goes up as a menu from the button whose script asks for it, at the button, while no
// other menu is open; the button holds it until the menu closes.
TEST_F(InterfaceStacksTest, MenusOpenFromTheirButtons)
{
    stack->open();
    ZVDefaultStack = stack;
    RunAll(stack, {"create button \"M\"\ncreate button \"N\"\nset the rect of button \"M\" to \"20,30,120,50\"\n"
                   "set the script of button \"M\" to \"on popIt\" & return & \"go stack \" & quote & \"tools\" & quote && "
                   "\"as popup\" & return & \"end popIt\"\n"
                   "set the script of button \"N\" to \"on pullIt\" & return & \"pulldown \" & quote & \"d\" & quote & "
                   "return & \"end pullIt\""});
    ZVStack *tools = Named("tools"), *d = Named("d");
    tools->close();
    d->close();
    EXPECT_EQ(RunAll(stack, {"send \"popIt\" to button \"M\"\nput the mode of stack \"tools\" into msg"}),
              (std::vector<std::string>{"8"}));
    ASSERT_GT(tools->opened, 0u);
    EXPECT_EQ(ZVPoppedUpMenu, tools);
    // Another menu cannot open while this one is up, nor from a script that is not a button's.
    EXPECT_EQ(RunAll(stack, {"send \"pullIt\" to button \"N\"", "go stack \"d\" as pulldown"}),
              (std::vector<std::string>{"error 230", "error 230"}));
    EXPECT_EQ(d->opened, 0u);
    ZVPopupMenuOwner->closemenu(true, true);
    EXPECT_EQ(tools->opened, 0u);
    EXPECT_EQ(ZVPoppedUpMenu, nullptr);
    EXPECT_EQ(RunAll(stack, {"send \"pullIt\" to button \"N\"\nput the mode of stack \"d\" into msg"}),
              (std::vector<std::string>{"7"}));
    EXPECT_EQ(ZVPoppedUpMenu, d);
    ZVPopupMenuOwner->closemenu(true, true);
    stack->close();
}

// Revert reads the top stack again from its file; without a file that loads, the stack stays
// and the result says so.
TEST_F(InterfaceStacksTest, Revert)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("zv-revert-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string file = (folder / "saved.zv").string();
    ZVStack *main_stack = Named("main");
    EXPECT_EQ(RunAll(stack, {"set the name of stack \"main\" to \"Saved\""}), (std::vector<std::string>{""}));
    ZVStringRef path = Str(file.c_str());
    ZVStackStoreFileName(main_stack, path);
    ZVValueRelease(path);
    ZVTopStack = main_stack;
    // Not saved yet: there is no file to read.
    EXPECT_EQ(RunAll(stack, {"revert\nput the result & \";\" & the short name of stack \"Saved\" into msg"}),
              (std::vector<std::string>{"can't open file;Saved"}));
    EXPECT_EQ(RunAll(stack, {"save stack \"Saved\"\nput the result into msg",
                             "revert\nput the result & \";\" & the short name of stack \"Saved\" into msg"}),
              (std::vector<std::string>{"", ";Saved"}));
    ZVStack *reloaded = Named("Saved");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, main_stack);
    EXPECT_GT(reloaded->opened, 0u);
    // The file no longer loads, or is gone: the stack stays open and the result says why.
    ZVTopStack = reloaded;
    for (bool gone : {false, true})
    {
        SCOPED_TRACE(gone ? "gone" : "damaged");
        if (gone)
            fs::remove(file);
        else if (FILE *damaged = fopen(file.c_str(), "wb"))
        {
            fputs("TMBR7000 nothing of a stack after the header", damaged);
            fclose(damaged);
        }
        std::string out = RunAll(stack, {"revert\nput the result & \";\" & the short name of stack \"Saved\" into "
                                         "msg"})[0];
        EXPECT_NE(out.rfind(";Saved"), std::string::npos) << out;
        EXPECT_NE(out.rfind(";Saved"), 0u) << out;
        EXPECT_EQ(Named("Saved"), reloaded);
        EXPECT_GT(reloaded->opened, 0u);
    }
    // The home stack is never reverted.
    ZVStack *home = ZVHomeStack;
    ZVHomeStack = reloaded;
    EXPECT_EQ(RunAll(stack, {"revert"}), (std::vector<std::string>{"error 512"}));
    ZVHomeStack = home;
    ZVTopStack = nullptr;
    ZVObjectFreeScheduled();
    fs::remove_all(folder);
}

// A stack made with a group takes the rectangle of the group's stack and a copy of the group;
// the script-only form makes a hidden stack of one card with an empty script.
TEST_F(InterfaceStacksTest, CreateWithGroupAndScriptOnly)
{
    stack->rect = {40, 50, 400, 300};
    EXPECT_EQ(RunAll(stack, {"create stack \"WithG\" in group \"G\"\nput it & \";\" & the number of groups of card 1 "
                             "of stack \"WithG\" & \";\" & the short name of group 1 of card 1 of stack \"WithG\" & "
                             "\";\" & the rect of stack \"WithG\" & \";\" & the short name of this stack into msg",
                             "create script only stack \"Lib\"\nput it & \";\" & the visible of stack \"Lib\" & \";\" & "
                             "the number of cards of stack \"Lib\" & \";\" & (the script of stack \"Lib\" is empty) "
                             "into msg"}),
              (std::vector<std::string>{"stack \"WithG\";1;G;40,50,440,350;S", "stack \"Lib\";false;1;true"}));
    ZVStack *with_group = Named("WithG");
    ASSERT_NE(with_group, nullptr);
    ZVObject *copy = ZVCardFindControlByLayer(ZVStackGetCardByNumber(with_group, 1), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ZVStackFindControlByName(stack, kZVObjectTypeGroup, ZVNameLookupCString("G")));
    EXPECT_EQ(copy->getstack(), with_group);
}

} // namespace
