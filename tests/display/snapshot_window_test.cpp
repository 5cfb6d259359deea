// Snapshots through the window display, in the built engine under a virtual X server: a
// rectangle of a stack window and the whole window by its id, a rectangle of the screen at
// another size, a window snapshot imported as a new image, and a
// rectangle the user drags out (too small a drag and Escape give none). PIL reads the files
// back; the card is white with a blue rectangle graphic near its corner.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,420,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  create graphic \"G\"\n  set the style of it to \"rectangle\"\n  set the filled of it to true\n"
    "  set the backgroundcolor of it to \"20,40,220\"\n  set the linesize of it to 0\n"
    "  set the rect of it to 240,140,320,200\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  put url (\"file:\" & FOLDER & \"/id.txt\") into tId\n"
    "  try\n"
    "  switch k\n"
    "  case \"w\"\n"
    "    export snapshot from rect \"10,10,50,40\" of stack tId to file (FOLDER & \"/win.png\") as PNG\n"
    "    export snapshot from stack tId to file (FOLDER & \"/whole.png\") as PNG\n"
    "    export snapshot from rect \"230,130,260,160\" of stack tId at size \"60,60\" to tData as PNG\n"
    "    put tData into url (\"binfile:\" & FOLDER & \"/corner.png\")\n"
    "    break\n"
    "  case \"s\"\n"
    "    export snapshot from rect \"110,110,150,140\" at size \"20,15\" to file (FOLDER & \"/screen.png\") as PNG\n"
    "    break\n"
    "  case \"i\"\n"
    "    import snapshot from rect \"230,130,250,150\" of stack tId\n"
    "    log the number of images && the width of last image && the height of last image\n"
    "    export image 1 to file (FOLDER & \"/imported.png\") as PNG\n"
    "    break\n"
    "  case \"e\"\n"
    "    try\n      export snapshot from stack \"abc\" to tData as PNG\n"
    "    catch e\n      log \"abc\" && item 1 of line 1 of e\n    end try\n"
    "    try\n      import snapshot from stack \"abc\"\n"
    "    catch e\n      log \"import abc\" && item 1 of line 1 of e\n    end try\n"
    "    try\n      export snapshot from stack 12345 to tData as PNG\n"
    "    catch e\n      log \"12345\" && item 1 of line 1 of e\n    end try\n"
    "    break\n"
    "  case \"u\"\n"
    "    log \"choosing\"\n"
    "    export snapshot to file (FOLDER & \"/chosen.png\") as PNG\n"
    "    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  catch e\n    log \"error\" && item 1 of line 1 of e\n"
    "  end try\n"
    "  log k\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

// Each file: its size and its pixels as "colour:count" for the colours found, most first.
const char kJudge[] = R"PY(
import sys
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path).convert("RGB")
    counts = sorted(im.getcolors(1 << 20), reverse=True)
    print(im.size[0], im.size[1], " ".join("%02x%02x%02x:%d" % (c[1] + (c[0],)) for c in counts[:3]))
)PY";

class SnapshotWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-snapshot");
        if (HasFatalFailure())
            return;
        Launch(kScript);
        if (HasFatalFailure())
            return;
        std::ofstream(folder_ + "/id.txt") << id_;
    }

    void Step(const char *key)
    {
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key " + key);
        EXPECT_TRUE(WaitForLog(std::string(key) + "\n")) << Log();
    }
    std::vector<std::string> Judge(const std::vector<std::string> &names)
    {
        std::vector<std::string> paths;
        for (const std::string &name : names)
            paths.push_back(folder_ + "/" + name);
        return RunPython(kJudge, paths);
    }
};

const std::string kStack = "ffffff", kGraphic = "1428dc";

TEST_F(SnapshotWindowTest, WindowsScreenAndPointsAreCapturedAsShown)
{
    Step("w");
    Step("s");
    EXPECT_EQ(Log().find("error"), std::string::npos) << Log();
    std::vector<std::string> judged = Judge({"win.png", "whole.png", "corner.png", "screen.png"});
    ASSERT_EQ(judged.size(), 4u);
    EXPECT_EQ(judged[0], "40 30 " + kStack + ":1200");
    EXPECT_EQ(judged[1], "320 200 " + kStack + ":59200 " + kGraphic + ":4800");
    // Four ninths of the corner are the graphic's, the rest the stack's, doubled in size.
    EXPECT_EQ(judged[2], "60 60 " + kStack + ":2000 " + kGraphic + ":1600");
    EXPECT_EQ(judged[3], "20 15 " + kStack + ":300");
}

TEST_F(SnapshotWindowTest, AnImportedWindowSnapshotIsANewImage)
{
    Step("i");
    EXPECT_NE(Log().find("1 20 20\n"), std::string::npos) << Log();
    std::vector<std::string> judged = Judge({"imported.png"});
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(judged[0], "20 20 " + kStack + ":300 " + kGraphic + ":100");
    Step("e");
    EXPECT_NE(Log().find("abc 191\nimport abc 261\n12345 191\n"), std::string::npos) << Log();
}

// The user drags the rectangle; a drag under 4 pixels both ways and Escape capture nothing.
TEST_F(SnapshotWindowTest, TheUserChoosesTheRectangle)
{
    struct Drag
    {
        const char *actions, *logged;
    };
    const Drag drags[] = {
        {"mousemove 300 230 mousedown 1 mousemove 320 240 mousemove 360 270 mouseup 1", "u\n"},
        {"mousemove 300 230 mousedown 1 mousemove 302 232 mouseup 1", "error 191\nu\n"},
        {"key Escape", "error 191\nu\n"},
    };
    for (const Drag &drag : drags)
    {
        SCOPED_TRACE(drag.actions);
        unlink((folder_ + "/log.txt").c_str());
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key u");
        ASSERT_TRUE(WaitForLog("choosing\n")) << Log();
        usleep(300000);
        xvfb::Tool(std::string("xdotool ") + drag.actions);
        EXPECT_TRUE(WaitForLog(drag.logged)) << Log();
        EXPECT_EQ(Log(), std::string("choosing\n") + drag.logged);
    }
    std::vector<std::string> judged = Judge({"chosen.png"});
    ASSERT_EQ(judged.size(), 1u);
    // Screen 300,230 to 360,270 is window 200,130 to 260,170: the graphic from 240,140.
    EXPECT_EQ(judged[0], "60 40 " + kStack + ":1800 " + kGraphic + ":600");
}
} // namespace
