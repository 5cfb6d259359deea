// Secure mode in the built engine: each statement whose facility it forbids fails with that
// facility's error (679 the disk, 680 the network) and does nothing, while what uses neither
// still runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/process.h"

namespace
{

class SecureModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-secure-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string folder_;
};

struct Case
{
    std::string statement;
    const char *expected; // the error's code, or "ran:" and the result
};

TEST_F(SecureModeTest, EachForbiddenFacilityFailsWithItsError)
{
    const std::string payload = folder_ + "/payload.zip", out = folder_ + "/out.txt";
    ASSERT_EQ(system(("python3 -c \"import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                      "    z.writestr('a.txt', 'member')\" " +
                      Quoted(payload))
                         .c_str()),
              0);
    const Case cases[] = {
        {"_internal payload extract \"a.txt\" to \"" + out + "\"", "679"},
        {"_internal payload patch \"a.txt\" to \"a.txt\" into \"" + out + "\"", "679"},
        // Closing the payload and asking for an object touch no disk.
        {"_internal payload close", "ran: "},
        {"put there is a card 1 into x", "ran: "},
        {"_internal payload open \"" + payload + "\"", "679"},
        {"put there is a file \"/etc/passwd\" into x", "679"},
        {"put there is not a folder \"/etc\" into x", "679"},
        {"set the defaultFolder to \"/\"", "679"},
        {"put the tempName into x", "679"},
        {"put the hostName into x", "680"},
        {"put url \"http://127.0.0.1:9/x\" into x", "680"},
        {"put \"x\" into url \"http://127.0.0.1:9/x\"", "680"},
        // A file URL is refused in the result.
        {"put url (\"file:\" & \"" + payload + "\") into x", "ran: can't open file"},
    };
    std::string script = "on startUp\n"
                         "  _internal payload open \"" + payload + "\"\n"
                         "  set the secureMode to true\n";
    std::string expected;
    for (const Case &c : cases)
    {
        script += "  try\n    " + c.statement + "\n    put \"ran:\" && the result\n  catch e\n"
                  "    put item 1 of line 1 of e\n  end try\n";
        expected += std::string(c.expected) + "\n";
    }
    script += "  quit 0\nend startUp\n";
    Outcome outcome = RunProgram(PackScriptProject(folder_, script, ""), {"-ui"}, folder_, {.seconds = 60});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected) << outcome.err;
    struct stat info;
    EXPECT_NE(lstat(out.c_str(), &info), 0);
}

} // namespace
