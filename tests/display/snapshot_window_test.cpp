// Snapshots through the window display, in the built engine under a virtual X server: a
// rectangle of a stack window and the whole window by its id, a rectangle of the screen at
// another size, a window snapshot imported as a new image, another program's window by its X id,
// and a rectangle the user drags out (too small a drag and Escape give none). PIL reads the files
// back; the card is white with a blue rectangle graphic near its corner.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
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
    "  case \"o\"\n"
    "    put url (\"file:\" & FOLDER & \"/other.txt\") into tOther\n"
    "    export snapshot from stack tOther to file (FOLDER & \"/other.png\") as PNG\n"
    "    export snapshot from rect \"50,30,150,90\" of stack tOther to file (FOLDER & \"/part.png\") as PNG\n"
    "    import snapshot from stack tOther\n"
    "    log the width of last image && the height of last image\n"
    "    export last image to file (FOLDER & \"/imported.png\") as PNG\n"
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

// Another program's window: wish shows a canvas of four coloured quarters at a place of the
// screen no stack window covers, and writes the canvas's X id once it is visible.
const int kOtherLeft = 700, kOtherTop = 500, kOtherWidth = 200, kOtherHeight = 120;
const char *const kQuarters[] = {"ff0000", "00ff00", "0000ff", "ffff00"}; // left top, right top, left bottom, right bottom

std::string OtherProgram(const std::string &id_file)
{
    int w = kOtherWidth, h = kOtherHeight;
    std::string script = "wm geometry . " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                         std::to_string(kOtherLeft) + "+" + std::to_string(kOtherTop) + "\n" +
                         "canvas .c -width " + std::to_string(w) + " -height " + std::to_string(h) +
                         " -highlightthickness 0 -borderwidth 0 -background white\n";
    const int boxes[4][4] = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
    for (int i = 0; i < 4; i++)
        script += ".c create rectangle " + std::to_string(boxes[i][0]) + " " + std::to_string(boxes[i][1]) + " " +
                  std::to_string(boxes[i][2]) + " " + std::to_string(boxes[i][3]) + " -width 0 -fill #" +
                  kQuarters[i] + "\n";
    script += "pack .c\ntkwait visibility .c\nupdate\n"
              "set f [open {" + id_file + ".part} w]\nputs -nonewline $f [winfo id .c]\nclose $f\n"
              "file rename {" + id_file + ".part} {" + id_file + "}\n";
    return script;
}

// Whether each quarter of the picture (its size as given) is its colour, but for a band of two
// pixels along the quarters' edges: "ok", or what is wrong.
const char kQuartersJudge[] = R"PY(
import sys
from PIL import Image
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
colours = sys.argv[4:8]
im = Image.open(path).convert("RGB")
wrong = [] if im.size == (width, height) else ["size %dx%d" % im.size]
for i, colour in enumerate(colours):
    left, top = (i % 2) * width // 2, (i // 2) * height // 2
    for y in range(top + 2, top + height // 2 - 2):
        for x in range(left + 2, left + width // 2 - 2):
            if not wrong and "%02x%02x%02x" % im.getpixel((x, y)) != colour:
                wrong.append("%d,%d is %02x%02x%02x, not %s" % ((x, y) + im.getpixel((x, y)) + (colour,)))
print(wrong[0] if wrong else "ok")
)PY";

// The same four quarters drawn by PIL, in the order given.
const char kQuartersDrawing[] = R"PY(
import sys
from PIL import Image, ImageDraw
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
im = Image.new("RGB", (width, height))
draw = ImageDraw.Draw(im)
for i, colour in enumerate(sys.argv[4:8]):
    left, top = (i % 2) * width // 2, (i // 2) * height // 2
    draw.rectangle([left, top, left + width // 2 - 1, top + height // 2 - 1], fill="#" + colour)
im.save(path)
)PY";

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

// Another program's window by its X id: the whole of it, a rectangle of it (the middle half, a
// quarter of each colour) and an imported image, each judged quarter by quarter against the
// colours wish drew. The judge rejects the quarters in another order.
TEST_F(SnapshotWindowTest, AnotherProgramsWindowIsCapturedByItsId)
{
    std::string id_file = folder_ + "/other.txt", program = folder_ + "/other.tcl";
    std::ofstream(program) << OtherProgram(id_file);
    pid_t wish = fork();
    if (wish == 0)
    {
        execlp("wish", "wish", program.c_str(), nullptr);
        _exit(127);
    }
    ASSERT_GT(wish, 0);
    std::string other;
    for (int pass = 0; pass < 1000 && other.empty(); pass++)
        if (!ReadFile(id_file, other))
            usleep(20000);
    if (!other.empty())
        Step("o");
    kill(wish, SIGTERM);
    waitpid(wish, nullptr, 0);
    ASSERT_FALSE(other.empty()) << "wish showed no window";
    EXPECT_EQ(Log().find("error"), std::string::npos) << Log();
    EXPECT_NE(Log().find(std::to_string(kOtherWidth) + " " + std::to_string(kOtherHeight) + "\n"), std::string::npos)
        << Log();

    auto judge = [&](const std::string &name, int width, int height, const std::vector<std::string> &colours) {
        std::vector<std::string> args = {folder_ + "/" + name, std::to_string(width), std::to_string(height)};
        args.insert(args.end(), colours.begin(), colours.end());
        std::vector<std::string> lines = RunPython(kQuartersJudge, args);
        return lines.empty() ? std::string("no judge") : lines[0];
    };
    const std::vector<std::string> quarters(std::begin(kQuarters), std::end(kQuarters));
    EXPECT_EQ(judge("other.png", kOtherWidth, kOtherHeight, quarters), "ok");
    EXPECT_EQ(judge("part.png", kOtherWidth / 2, kOtherHeight / 2, quarters), "ok");
    EXPECT_EQ(judge("imported.png", kOtherWidth, kOtherHeight, quarters), "ok");

    // The negative control: PIL's drawing of the quarters passes, with two of them swapped it fails.
    std::vector<std::string> swapped = quarters;
    std::swap(swapped[0], swapped[3]);
    for (const auto &[name, order] : {std::pair{"right.png", quarters}, std::pair{"swapped.png", swapped}})
    {
        std::vector<std::string> args = {folder_ + "/" + name, std::to_string(kOtherWidth),
                                         std::to_string(kOtherHeight)};
        args.insert(args.end(), order.begin(), order.end());
        RunPython(kQuartersDrawing, args);
    }
    EXPECT_EQ(judge("right.png", kOtherWidth, kOtherHeight, quarters), "ok");
    EXPECT_NE(judge("swapped.png", kOtherWidth, kOtherHeight, quarters), "ok");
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
