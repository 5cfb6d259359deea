// The engine's fixed names as scripts meet them: messages it sends and dispatches, found by
// handlers whose names differ in case; the results of "dispatch"; the environment's name; array
// keys and comparisons of words it holds names of. Each line as the unchanged engine gives it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{

constexpr char kScript[] = R"(on startUp
  dispatch "RETURNKEY"
  put it
  dispatch "zvNoSuchMessage"
  put it
  dispatch "TabKey"
  put it
  dispatch "openstack"
  put it
  put the environment
  put 1 into tA["Metadata"]
  put 2 into tA["RUNS"]
  put tA["metadata"] & tA["runs"] & tA["Style"]
  put the keys of tA
  put ("MouseUp" is "mouseUp") && ("win32" is among the items of "x,Win32")
  quit 0
end startUp
on returnKey
  return 1
end returnKey
on tabkey
  pass tabKey
end tabkey
on OPENSTACK
end OPENSTACK
)";

TEST(FixedNamesTest, ScriptsMeetTheFixedNamesAsWords)
{
    char name[] = "/tmp/zv-fixed-names-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string program = PackScriptProject(folder, kScript, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 30});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "handled\nunhandled\npassed\nhandled\ninstaller\n12\nMetadata\nRUNS\ntrue true\n");
    RemoveTree(folder);
}

} // namespace
