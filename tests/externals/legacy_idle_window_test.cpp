// A legacy module's idle request in the built engine on the virtual X server: the idle rate it
// sets becomes the engine's, and the function it gives runs with each "idle" of the default
// stack once the stack has the keyboard focus; a stack nobody asked for idles runs it never.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "display/engine_window.h"

namespace
{
struct IdleCase
{
    const char *name;
    const char *request; // the line that asks for idles, or none
    const char *expected; // the log once the checks are done
};

const IdleCase kIdleCases[] = {
    {"Requested", "  lgRequestIdle 20\n", "ready 0 20\nidles 20\n"},
    {"NotRequested", "", "ready 0 200\nchecked 0\n"},
};

class LegacyIdleWindowTest : public EngineWindowTest, public ::testing::WithParamInterface<IdleCase>
{
};

TEST_P(LegacyIdleWindowTest, IdleFunctionRunsOnlyWhenAskedFor)
{
    const IdleCase &c = GetParam();
    MakeFolder("zv-legacy-idle");
    if (HasFatalFailure())
        return;
    // Once the stack has the focus, the function has run three times, or the stack has been
    // checked 60 times without it running.
    std::string script = std::string("on preOpenStack\n"
                                     "  set the rect of this stack to 100,100,300,200\n"
                                     "  set the visible of this stack to true\n"
                                     "end preOpenStack\n"
                                     "on openStack\n") +
                         c.request +
                         "  log \"ready\" && lgStackIdles() && the idleRate\n"
                         "end openStack\n"
                         "on check pCount\n"
                         "  if lgStackIdles() >= 3 then\n"
                         "    log \"idles\" && the idleRate\n"
                         "  else if pCount >= 60 then\n"
                         "    log \"checked\" && lgStackIdles()\n"
                         "  else\n"
                         "    send \"check\" && pCount + 1 to me in 20 milliseconds\n"
                         "  end if\n"
                         "end check\n"
                         "on keyDown k\n"
                         "  if k is \"q\" then quit 0\n"
                         "  if k is \"c\" then send \"check 0\" to me in 20 milliseconds\n"
                         "end keyDown\n"
                         "command log pText\n"
                         "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
                         "end log\n";
    for (size_t at = script.find("FOLDER"); at != std::string::npos; at = script.find("FOLDER"))
        script.replace(at, 6, "\"" + folder_ + "\"");
    std::string module = std::string(ZV_TEST_MODULES_DIR) + "/legacy_module.so";
    std::string program = PackScriptProject(folder_, script, "set the externals of this stack to \"" + module + "\"\n");
    pid_ = StartProgram(program, {}, folder_, {.seconds = 120});
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitForLog("ready")) << Log();
    id_ = FindWindow("road");
    ASSERT_FALSE(id_.empty());
    // The keys reach the stack once it has the focus: "c" starts the checks.
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key c");
    EXPECT_TRUE(WaitForLog(std::string(c.expected).substr(std::string(c.expected).find('\n') + 1, 5))) << Log();
    EXPECT_EQ(Log(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LegacyIdleWindowTest, ::testing::ValuesIn(kIdleCases),
                         [](const ::testing::TestParamInfo<IdleCase> &info) { return info.param.name; });
} // namespace
