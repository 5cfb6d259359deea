// The clipboard between two built engines under a virtual X server: a button copied in one engine
// pastes into the other with its script and custom properties; and a read of the clipboard from
// an owner that never answers gives up, with input for the engine's window kept until it has.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "display/engine_window.h"
#include "display/xvfb.h"

namespace
{
const char kLog[] = "command log pText\n"
                    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
                    "end log\n";

// The engine that copies: its button has a script and custom properties of two sets; c reads the
// clipboard, x notes the key.
const std::string kCopier = std::string("on preOpenStack\n"
                                        "  set the rect of this stack to 100,100,300,200\n"
                                        "  set the visible of this stack to true\n"
                                        "end preOpenStack\n"
                                        "on openStack\n"
                                        "  create button \"Sender\"\n"
                                        "  set the script of it to \"on mouseUp\" & return & \"beep\" & return & "
                                        "\"end mouseUp\"\n"
                                        "  set the cColour of it to \"blue\"\n"
                                        "  set the customPropertySet of it to \"extra\"\n"
                                        "  set the cSize of it to 12\n"
                                        "  set the customPropertySet of it to empty\n"
                                        "  copy button \"Sender\"\n"
                                        "  log \"copied\" && replaceText(the script of it, return, \"|\")\n"
                                        "  log \"ready\"\n"
                                        "end openStack\n"
                                        "global gKeys\n"
                                        "on keyDown k\n"
                                        "  if k is \"c\" then log \"read\" && the clipboard && \"[\" & gKeys & \"]\"\n"
                                        "  else if k is \"x\" then\n"
                                        "    put k after gKeys\n"
                                        "    log \"key\" && k\n"
                                        "  else if k is \"q\" then quit 0\n"
                                        "end keyDown\n") +
                              kLog;

// The engine that pastes, as it opens, and writes what it pasted.
const std::string kPaster = std::string("on openStack\n"
                                        "  paste\n"
                                        "  put the result into tResult\n"
                                        "  put the short name of it into tName\n"
                                        "  put the cColour of it into tColour\n"
                                        "  set the customPropertySet of it to \"extra\"\n"
                                        "  log \"pasted\" && tName && \"[\" & tResult & \"]\" && "
                                        "replaceText(the script of it, return, \"|\") && "
                                        "tColour && the cSize of it && "
                                        "the number of buttons\n"
                                        "  quit 0\n"
                                        "end openStack\n") +
                             kLog;

class ClipboardEnginesWindowTest : public EngineWindowTest
{
};

TEST_F(ClipboardEnginesWindowTest, AButtonCopiedInOneEnginePastesIntoAnother)
{
    MakeFolder("zv-copy");
    ASSERT_FALSE(HasFatalFailure());
    Launch(kCopier);
    ASSERT_FALSE(HasFatalFailure());
    char pattern[] = "/tmp/zv-paste-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string other = pattern, script = kPaster;
    for (size_t at = script.find("FOLDER"); at != std::string::npos; at = script.find("FOLDER"))
        script.replace(at, 6, "\"" + other + "\"");
    pid_t pid = StartProgram(PackScriptProject(other, script, ""), {}, other, {.seconds = 120});
    Outcome outcome = FinishProgram(pid, other);
    std::string log;
    ReadFile(other + "/log.txt", log);
    RemoveTree(other);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The script as the copying engine reads it.
    std::string copied = Log().substr(0, Log().find('\n'));
    ASSERT_EQ(copied.rfind("copied on mouseUp|beep|end mouseUp", 0), 0u) << copied;
    EXPECT_EQ(log, "pasted Sender []" + copied.substr(6) + " blue 12 1\n");
}

// Another program takes the clipboard and then stops answering: the read ends empty after the
// owner's time, and the key typed meanwhile reaches the script only after it.
TEST_F(ClipboardEnginesWindowTest, AReadGivesUpOnAnOwnerThatDoesNotAnswer)
{
    MakeFolder("zv-owner");
    ASSERT_FALSE(HasFatalFailure());
    Launch(kCopier);
    ASSERT_FALSE(HasFatalFailure());
    std::string offer = folder_ + "/offer.txt";
    ASSERT_TRUE(WriteFile(offer, "words"));
    std::string pid = xvfb::Tool("sh -c 'xclip -quiet -selection clipboard -i " + offer +
                                 " >/dev/null 2>&1 & echo $!; for i in $(seq 100); do "
                                 "xclip -selection clipboard -o 2>/dev/null | grep -q words && break; sleep 0.1; done'");
    pid.erase(pid.find_last_not_of("\n") + 1);
    ASSERT_FALSE(pid.empty());
    xvfb::Tool("kill -STOP " + pid);
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key c key x");
    EXPECT_TRUE(WaitForLog("key x")) << Log();
    xvfb::Tool("kill -CONT " + pid + "; kill " + pid);
    std::string log = Log();
    EXPECT_EQ(log.substr(log.find("ready\n")), "ready\nread empty []\nkey x\n");
}

} // namespace
