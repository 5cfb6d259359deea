// The engine's drags leaving its windows, under a virtual X server: a field's selected text
// dragged with xdotool onto the test's own GTK program arrives there as text, and one dragged
// into a field of a second engine is copied there, or with Alt held moved (a drag from another
// program copies by default); a drag let go over no window takes no action and leaves the text.
// A drag with a drag image shows it under the pointer with the offset as its hot spot.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "support/picture_judge.h"

namespace
{
const char kLog[] = "command log pText\n"
                    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
                    "end log\n";

// The dragging engine: its field's first line is at 120,120 on the screen, all of it selected.
const std::string kSource = std::string("on preOpenStack\n"
                                        "  set the rect of this stack to 100,100,400,200\n"
                                        "  set the visible of this stack to true\n"
                                        "end preOpenStack\n"
                                        "on openStack\n"
                                        "  create field \"F\"\n"
                                        "  set the rect of it to 20,20,280,60\n"
                                        "  put \"beta gamma\" into field \"F\"\n"
                                        "  log \"ready\"\n"
                                        "end openStack\n"
                                        "on keyDown k\n"
                                        "  if k is \"s\" then select char 1 to 10 of field \"F\"\n"
                                        "  else if k is \"r\" then log \"field [\" & field \"F\" & \"]\"\n"
                                        "  else if k is \"q\" then quit 0\n"
                                        "  else if k is \"i\" then\n"
                                        "    create image \"I\"\n"
                                        "    set the visible of it to false\n"
                                        "    set the text of it to url (\"binfile:\" & FOLDER & \"/icon.png\")\n"
                                        "    log \"image\"\n"
                                        "  end if\n"
                                        "end keyDown\n"
                                        "on dragStart\n"
                                        "  if there is an image \"I\" then\n"
                                        "    set the dragImage to the id of image \"I\"\n"
                                        "    set the dragImageOffset to \"4,6\"\n"
                                        "  end if\n"
                                        "  pass dragStart\n"
                                        "end dragStart\n"
                                        "on dragDrop\n  log \"dragDrop\"\n  pass dragDrop\nend dragDrop\n"
                                        "on dragEnd\n"
                                        "  log \"dragEnd\" && the dragAction\n"
                                        "  pass dragEnd\n"
                                        "end dragEnd\n") +
                            kLog;

// The engine that takes drops: its field covers 470,120 - 730,160 on the screen; r writes it.
const std::string kTarget = std::string("on preOpenStack\n"
                                        "  set the rect of this stack to 450,100,750,200\n"
                                        "  set the visible of this stack to true\n"
                                        "end preOpenStack\n"
                                        "on openStack\n"
                                        "  create field \"G\"\n"
                                        "  set the rect of it to 20,20,280,60\n"
                                        "  log \"ready\"\n"
                                        "end openStack\n"
                                        "on dragDrop\n  log \"dragDrop\" && the dragData[\"text\"]\n  pass dragDrop\nend dragDrop\n"
                                        "on keyDown k\n"
                                        "  if k is \"r\" then log \"field [\" & field \"G\" & \"]\"\n"
                                        "  else if k is \"q\" then quit 0\n"
                                        "end keyDown\n") +
                            kLog;

class DragOutWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-drag-out");
        if (HasFatalFailure())
            return;
        Launch(kSource);
    }

    // Selects the field's text and drags it from there to the screen point, with the keys held.
    void DragTo(int x, int y, const std::string &keys = "")
    {
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key s");
        usleep(200000);
        std::string down = keys.empty() ? "" : "keydown " + keys + " ";
        std::string up = keys.empty() ? "" : " keyup " + keys;
        std::string middle = std::to_string((150 + x) / 2) + " " + std::to_string((135 + y) / 2);
        xvfb::Tool("xdotool mousemove 135 132 sleep 0.1 " + down + "mousedown 1 sleep 0.1 mousemove 150 135 sleep 0.1 "
                   "mousemove " + middle + " sleep 0.1 mousemove " + std::to_string(x) + " " + std::to_string(y) +
                   " sleep 0.2 mousemove " + std::to_string(x + 2) + " " + std::to_string(y) + " sleep 0.2 mouseup 1" + up);
    }

    // What the log gained since the point once the drag ended, with the field's text after it.
    std::string AfterDrag(size_t from)
    {
        for (int pass = 0; pass < 300 && Log().find("dragEnd", from) == std::string::npos; pass++)
            usleep(20000);
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key r");
        for (int pass = 0; pass < 300 && Log().find("field", from) == std::string::npos; pass++)
            usleep(20000);
        return Log().substr(from);
    }
};

TEST_F(DragOutWindowTest, AFieldsTextDraggedOntoAnotherProgramArrivesThere)
{
    // Let go over no window: no action, and the text stays.
    DragTo(600, 500);
    EXPECT_EQ(AfterDrag(0), "ready\ndragEnd none\nfield [beta gamma]\n");

    std::string out = folder_ + "/peer.txt";
    xvfb::Tool("sh -c '" + std::string(ZV_TRANSFER_PEER) + " target 500 300 UTF8_STRING > " + out + " 2>&1 &'");
    std::string printed;
    for (int pass = 0; pass < 200 && printed.find("ready") == std::string::npos; pass++)
    {
        usleep(20000);
        ReadFile(out, printed);
    }
    ASSERT_NE(printed.find("ready"), std::string::npos) << printed;
    std::string before = Log();
    DragTo(530, 330);
    for (int pass = 0; pass < 300 && printed.find("drop") == std::string::npos; pass++)
    {
        usleep(20000);
        ReadFile(out, printed);
    }
    EXPECT_EQ(printed, "ready\ndrop UTF8_STRING beta gamma\n");
    // The program took it as it chose; a move takes the text out of the field.
    std::string after = AfterDrag(before.size());
    EXPECT_TRUE(after == "dragEnd copy\nfield [beta gamma]\n" || after == "dragEnd move\nfield []\n") << after;
}

TEST_F(DragOutWindowTest, TextDraggedIntoAnotherEngineIsCopiedOrWithAltMoved)
{
    char pattern[] = "/tmp/zv-drag-in-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string other = pattern, script = kTarget;
    for (size_t at = script.find("FOLDER"); at != std::string::npos; at = script.find("FOLDER"))
        script.replace(at, 6, "\"" + other + "\"");
    pid_t pid = StartProgram(PackScriptProject(other, script, ""), {}, other, {.seconds = 120});
    ASSERT_GT(pid, 0);
    auto other_log = [&other]() {
        std::string text;
        ReadFile(other + "/log.txt", text);
        return text;
    };
    for (int pass = 0; pass < 300 && other_log().find("ready") == std::string::npos; pass++)
        usleep(20000);
    ASSERT_NE(other_log().find("ready"), std::string::npos);
    // The second engine's window is the one that is not the first's.
    std::string other_id;
    for (int pass = 0; pass < 200 && other_id.empty(); pass++)
    {
        std::string ids = xvfb::Tool("xdotool search --onlyvisible --classname road") + "\n";
        for (size_t from = 0, end; (end = ids.find('\n', from)) != std::string::npos; from = end + 1)
            if (end > from && ids.substr(from, end - from) != id_)
                other_id = ids.substr(from, end - from);
        if (other_id.empty())
            usleep(20000);
    }
    ASSERT_FALSE(other_id.empty());

    struct Case
    {
        const char *keys, *source_end, *field;
    };
    static const Case kCases[] = {
        {"", "dragEnd copy\nfield [beta gamma]\n", "field [beta gamma]\n"},
        {"alt", "dragEnd move\nfield []\n", "field [beta gammabeta gamma]\n"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.keys);
        std::string before = Log(), other_before = other_log();
        // Dropped after the end of the field's text.
        DragTo(700, 135, c.keys);
        EXPECT_EQ(AfterDrag(before.size()), c.source_end);
        xvfb::Tool("xdotool windowfocus --sync " + other_id + " key r");
        for (int pass = 0; pass < 300 && other_log().find("field", other_before.size()) == std::string::npos; pass++)
            usleep(20000);
        EXPECT_EQ(other_log().substr(other_before.size()), std::string("dragDrop beta gamma\n") + c.field);
    }
    xvfb::Tool("xdotool windowfocus --sync " + other_id + " key q");
    Outcome outcome = FinishProgram(pid, other);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    RemoveTree(other);
}

// The image (24 by 24 magenta) with the offset 4,6 held at the pointer at 300,400 covers
// 296,394 - 320,418, and nothing beside it is magenta.
const char kImageShown[] = R"PY(
magenta = (255, 0, 255)
want(like(a, (297, 395, 22, 22), magenta, 8) == 1.0, 'the drag image with its hot spot at the pointer')
want(all(like(a, box, magenta, 8) == 0 for box in ((280, 394, 14, 24), (322, 394, 14, 24), (296, 378, 24, 14),
                                                  (296, 420, 24, 14))), 'nothing of it beside that')
)PY";

TEST_F(DragOutWindowTest, TheDragImageShowsUnderThePointerAtItsOffset)
{
    std::vector<std::string> made =
        RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (24, 24), (255, 0, 255)).save(sys.argv[1])\n",
                  {folder_ + "/icon.png"});
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key i");
    ASSERT_TRUE(WaitForLog("image")) << Log();
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key s");
    usleep(200000);
    xvfb::Tool("xdotool mousemove 135 132 sleep 0.1 mousedown 1 sleep 0.1 mousemove 150 135 sleep 0.1 "
               "mousemove 250 300 sleep 0.1 mousemove 300 400 sleep 0.3 mousemove 300 400");
    const std::vector<std::string> faults = {"fill((296, 394, 24, 24), (0, 0, 0))",
                                             "fill((300, 400, 24, 24), (255, 0, 255))"};
    std::string path = folder_ + "/screen.png";
    PictureVerdict verdict;
    for (int pass = 0; pass < 25; pass++)
    {
        xvfb::Tool("import -window root png:" + path);
        verdict = JudgePictureFile(path, kImageShown, faults);
        if (verdict.ran && verdict.picture.empty())
            break;
        usleep(200000);
    }
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(verdict, faults.size());
    xvfb::Tool("xdotool key Escape sleep 0.2 mouseup 1");
    EXPECT_EQ(AfterDrag(0), "ready\nimage\ndragEnd none\nfield [beta gamma]\n");
}

} // namespace
