// The clipboard with a window display under a virtual X server, judged by another X client:
// text a script puts on the clipboard is what xclip reads from it, text xclip offers is what the
// script reads, and once xclip has taken the clipboard the engine no longer answers with its
// own; and the font lists of the Text module from the window system.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "display/display_gtk.h"
#include "display/font_list.h"
#include "display/transfer_data.h"
#include "display/xvfb.h"
#include "host/engine.h"
#include "host/system.h"
#include "modules/pasteboard.h"
#include "stacks/stack_fixture.h"
#include "text/font.h"

namespace
{
using namespace stacktest;

class ClipboardWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        ASSERT_TRUE(ZVTransferDataInitialize());
        ZVPasteboardInstall();
        InstallScriptServices();
        stack = MakeStack("Main", 1);
        ZVDefaultStack = stack;
    }
    void TearDown() override
    {
        ZVTransferDataFinalize();
        ZVDisplayRelease();
        StackFixture::TearDown();
    }
    std::string Run(const std::string &body) { return RunStackTest(stack, "on test\n" + body + "\nend test\n"); }

    // Runs the command while the engine serves the clipboard; answers its output.
    std::string Serving(const std::string &command)
    {
        std::atomic<bool> done{false};
        std::string out;
        std::thread peer([&]() {
            out = xvfb::Tool("timeout 20 " + command);
            done = true;
        });
        while (!done)
            ZVDisplayCurrent->Wait(0.02, true, false);
        peer.join();
        return out;
    }
};

TEST_F(ClipboardWindowTest, AnotherClientReadsWhatAScriptPuts)
{
    ASSERT_EQ(Run("set the clipboardData[\"text\"] to \"caf\" & numToChar(233) & \" au lait\"\n"
                  "put the clipboard into msg"),
              "text");
    EXPECT_EQ(Serving("xclip -selection clipboard -o"), "caf\xC3\xA9 au lait");
}

TEST_F(ClipboardWindowTest, AScriptReadsWhatAnotherClientOffers)
{
    ASSERT_EQ(Run("set the clipboardData[\"private\"] to \"mine\"\nput the clipboard into msg"), "private");
    // xclip takes the clipboard and serves it until it loses it.
    Serving("sh -c 'printf \"line 1\\nzwei\" | xclip -selection clipboard -i -loops 20 >/dev/null 2>&1 & sleep 1'");
    EXPECT_EQ(Run("put the clipboard & \";\" & keys(the clipboardData) & \";\" & line 2 of the clipboardData "
                  "into msg"),
              "text;unicode\ntext;zwei");
    // Taking the clipboard back ends xclip.
    EXPECT_EQ(Run("set the clipboardData to \"back\"\nput the clipboardData into msg"), "back");
}

} // namespace

// The Text module's lists come from the window system's fonts (the test server has DejaVu).
TEST_F(ClipboardWindowTest, FontListsOfTheWindowSystem)
{
    ZVFontList *fonts = nullptr;
    ASSERT_TRUE(ZVFontListCreate(true, fonts));
    ZVFontCacheSetFontList(fonts);
    std::string names = Run("put the fontNames into msg");
    EXPECT_NE(("\n" + names + "\n").find("\nDejaVu Sans\n"), std::string::npos) << names;
    EXPECT_EQ(Run("put fontNames(\"PRINTER\") = the fontNames into msg"), "true");
    // The family before a comma; an outline family serves every size.
    EXPECT_EQ(Run("put fontSizes(\"DejaVu Sans,unicode\") into msg"), "0");
    EXPECT_EQ(Run("put fontSizes(\"No Such Family\") into msg"), "");
    EXPECT_NE(Run("put fontStyles(\"DejaVu Sans\", 0) into msg"), "");
    ZVFontCacheSetFontList(nullptr);
    ZVFontListDestroy(fonts);
}
