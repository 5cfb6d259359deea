// Cards and stacks as scripts in the built engine see them: a field of a background group keeps
// one text per card across card changes and the engine shuts down cleanly after them, a new card
// leaves the current card where it was, "go stack" takes the path of a saved stack file, and a
// stack that deletes itself in a handler reached by "send" leaves the default stack as it was,
// and a reference that names its stack needs no default stack.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{

class CardsAndStacksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-cards-stacks-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Runs the body in the main stack's handler (FOLDER stands for the test's folder, quoted),
    // then quits; the program must end with status 0 and write nothing to standard error.
    std::string Run(const std::string &handler, std::string body)
    {
        for (size_t at = body.find("FOLDER"); at != std::string::npos; at = body.find("FOLDER"))
            body.replace(at, 6, "\"" + folder_ + "\"");
        std::string script = "on " + handler + "\n" + body + "  quit 0\nend " + handler + "\n";
        Outcome outcome = RunProgram(PackScriptProject(folder_, script, ""), {"-ui"}, folder_, {.seconds = 30});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(WithoutSanitizerNotes(outcome.err), "");
        return outcome.out;
    }

    std::string folder_;
};

// ---- A field of a background group on two cards ----

TEST_F(CardsAndStacksTest, ABackgroundFieldKeepsATextPerCardAcrossCardChanges)
{
    // The group is placed on the new card; going there and back swaps the field's text, and
    // what each card holds is read back from both cards.
    std::string out = Run("openStack",
                          "  create field \"G\"\n"
                          "  group field \"G\"\n"
                          "  set the backgroundBehavior of group 1 to true\n"
                          "  put \"one\" into field \"G\"\n"
                          "  create card\n"
                          "  put \"new card:\" && the number of this card & \"/\" & the number of cards & return\n"
                          "  put \"two\" into field \"G\" of card 2\n"
                          "  go last card\n"
                          "  put \"on 2:\" && field \"G\" & \"|\" & field \"G\" of card 1 & return\n"
                          "  put \"2b\" into field \"G\"\n"
                          "  go first card\n"
                          "  put \"1b\" into field \"G\"\n"
                          "  put \"on 1:\" && field \"G\" of card 1 & \"|\" & field \"G\" of card 2 & return\n"
                          "  go last card\n"
                          "  put \"back on 2:\" && field \"G\" of card 1 & \"|\" & field \"G\" of card 2 & return\n");
    EXPECT_EQ(out, "new card: 1/2\n"
                   "on 2: two|one\n"
                   "on 1: 1b|2b\n"
                   "back on 2: 1b|2b\n");
}

TEST_F(CardsAndStacksTest, TheEngineShutsDownAfterGoingToACardOfABackgroundField)
{
    // The shortest script that left both cards holding the same text at shutdown.
    for (const char *handler : {"preOpenStack", "openStack"})
    {
        SCOPED_TRACE(handler);
        EXPECT_EQ(Run(handler, "  create field \"G\"\n"
                               "  group field \"G\"\n"
                               "  set the backgroundBehavior of group 1 to true\n"
                               "  create card\n"
                               "  go last card\n"
                               "  put the number of this card\n"),
                  "2\n");
    }
}

// ---- go stack with the path of a stack file ----

struct GoPathCase
{
    const char *path; // under the test's folder
    const char *expected;
};
const GoPathCase kGoPathCases[] = {
    {"/saved.zv", "[] Saved|Road\nSaved"},
    {"/missing.zv", "[no such card] Road|Road"},
};

TEST_F(CardsAndStacksTest, GoStackTakesThePathOfAStackFile)
{
    for (const GoPathCase &c : kGoPathCases)
    {
        SCOPED_TRACE(c.path);
        // The stack is saved and deleted, so that only its file can lead to it.
        std::string out = Run("startUp", std::string("  create stack \"Saved\"\n"
                                                     "  save stack \"Saved\" as (FOLDER & \"/saved.zv\")\n"
                                                     "  delete stack \"Saved\"\n"
                                                     "  go stack (FOLDER & \"") +
                                             c.path + "\")\n"
                                                      "  put \"[\" & the result & \"]\" && the short name of this "
                                                      "stack & \"|\" & the mainStacks\n");
        EXPECT_EQ(out, std::string(c.expected) + "\n");
    }
}

// ---- A stack that deletes itself in a handler reached by send ----

TEST_F(CardsAndStacksTest, AStackDeletingItselfUnderSendLeavesTheDefaultStack)
{
    // Another main stack, known only by its file, is found by name and by path afterwards.
    std::string out = Run("startUp", "  create stack \"Kept\"\n"
                                     "  save stack \"Kept\" as (FOLDER & \"/kept.zv\")\n"
                                     "  delete stack \"Kept\"\n"
                                     "  create stack \"Gone\"\n"
                                     "  set the script of stack \"Gone\" to \"on goAway\" & return & "
                                     "\"delete this stack\" & return & \"end goAway\"\n"
                                     "  put \"before:\" && the defaultStack & return\n"
                                     "  send \"goAway\" to stack \"Gone\"\n"
                                     "  put \"after:\" && the defaultStack & \"|\" & the mainStacks & return\n"
                                     "  put \"by path:\" && the short name of stack (FOLDER & \"/kept.zv\") & return\n"
                                     "  put \"by name:\" && the short name of stack \"Kept\" & \"|\" & "
                                     "the short name of stack \"Road\" & return\n");
    EXPECT_EQ(out, "before: Road\n"
                   "after: Road|Road\n"
                   "by path: Kept\n"
                   "by name: Kept|Road\n");
}

TEST_F(CardsAndStacksTest, AStackNamedInAReferenceIsFoundWithoutADefaultStack)
{
    // Deleting the default stack leaves none (no toplevel stack was opened); a reference that
    // names no stack has nothing to start from.
    std::string out = Run("startUp", "  create stack \"Gone\"\n"
                                     "  set the defaultStack to \"Gone\"\n"
                                     "  delete stack \"Gone\"\n"
                                     "  put \"default: [\" & the defaultStack & \"]\" & return\n"
                                     "  put \"named:\" && the short name of stack \"Road\" & \"|\" & "
                                     "the number of cards of stack \"Road\" & return\n"
                                     "  try\n"
                                     "    get the short name of card 1\n"
                                     "  catch e\n"
                                     "    put \"unnamed:\" && item 1 of e & return\n"
                                     "  end try\n");
    EXPECT_EQ(out, "default: []\n"
                   "named: Road|1\n"
                   "unnamed: 91\n");
}

} // namespace
