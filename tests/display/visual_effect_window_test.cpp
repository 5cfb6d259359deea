// Visual effects played by scripts in the built engine under a virtual X server: the five speeds
// take times in the ratios of their durations (a plain effect takes next to none), a wipe caught
// while it plays shows the new card left of one edge and the old one right of it, the edge moving
// right, and an effect's sound plays as it begins. The window is 240 x 160; card 1 is red, card 2
// blue with a yellow graphic.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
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
    "  set the rect of this stack to 100,100,340,260\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  create card\n"
    "  go card 2\n"
    "  set the backgroundColor of card 1 to \"200,30,40\"\n"
    "  set the backgroundColor of card 2 to \"30,60,210\"\n"
    "  create graphic \"G\"\n  set the style of it to \"rectangle\"\n  set the filled of it to true\n"
    "  set the backgroundColor of it to \"230,220,90\"\n  set the lineSize of it to 0\n"
    "  set the rect of it to 160,100,220,140\n"
    "  go card 1\n"
    "  log \"ready\"\n"
    "end openStack\n"
    // Goes to the other card with the effect; logs the milliseconds it took.
    "command goWith pEffect\n"
    "  put the milliseconds into tStart\n"
    "  visual effect pEffect\n"
    "  if the number of this card is 1 then go card 2\n  else go card 1\n"
    "  log pEffect & \":\" & (the milliseconds - tStart)\n"
    "end goWith\n"
    "on keyDown k\n"
    "  try\n"
    "  switch k\n"
    "  case \"t\"\n"
    "    repeat for each item tSpeed in \"very slowly,slowly,normal,fast,very fast\"\n"
    "      goWith \"wipe right\" && tSpeed\n"
    "    end repeat\n"
    "    goWith \"plain\"\n"
    "    break\n"
    "  case \"w\"\n"
    "    set the effectRate to 6000\n"
    "    log \"wiping\"\n"
    "    goWith \"wipe right very slowly\"\n"
    "    set the effectRate to 2000\n"
    "    break\n"
    "  case \"s\"\n"
    "    SOUND\n"
    "    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  catch e\n    log \"error\" && item 1 of line 1 of e\n"
    "  end try\n"
    "  log \"key\" && k\n"
    "end keyDown\n"
    "on playStopped pName\n  log \"stopped\" && pName\nend playStopped\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

// What a capture shows, from the geometry: "old" card 1 or "new" card 2, as the share of pixels within 8 of what must be there; "wipe" gives the column
// where the new card ends (0 to 240) and the share of pixels that fit a wipe right at that edge.
const char kJudge[] = R"PY(
import sys
import numpy as np
from PIL import Image
red, blue, yellow = (200, 30, 40), (30, 60, 210), (230, 220, 90)
def picture(name):
    if name == 'old': return np.tile(np.array(red), (160, 240, 1))
    im = np.tile(np.array(blue), (160, 240, 1))
    im[100:140, 160:220] = yellow
    return im
def share(got, want): return (np.abs(got - want).max(axis=-1) <= 8).mean() if got.size else 1.0
for arg in sys.argv[1:]:
    name, path = arg.split('=')
    got = np.asarray(Image.open(path).convert('RGB')).astype(int)[:160, :240]
    if name != 'wipe':
        print('%s %.3f' % (name, share(got, picture(name))))
        continue
    old, new = picture('old'), picture('new')
    best = max(range(241), key=lambda x: share(got[:, :x], new[:, :x]) * x + share(got[:, x:], old[:, x:]) * (240 - x))
    fit = (share(got[:, :best], new[:, :best]) * best + share(got[:, best:], old[:, best:]) * (240 - best)) / 240
    print('wipe %d %.3f' % (best, fit))
)PY";

class VisualEffectEngineTest : public EngineWindowTest
{
protected:
    void SetUp() override { MakeFolder("zv-effects"); }

    // Starts the engine on the script, its "s" key running the lines; what it plays is written to
    // played.wav, at once or, in real time, as fast as it would be heard.
    void Start(const std::string &lines = "", bool real_time = false)
    {
        std::string script = kScript;
        script.replace(script.find("SOUND"), 5, lines);
        for (size_t at = script.find("FOLDER"); at != std::string::npos; at = script.find("FOLDER"))
            script.replace(at, 6, "\"" + folder_ + "\"");
        std::string sink = std::string("ZOVALIN_SOUND_SINK=wavenc ! filesink ") + (real_time ? "sync=true " : "") +
                           "location=" + folder_ + "/played.wav";
        pid_ = StartProgram(PackScriptProject(folder_, script, ""), {}, folder_, {.seconds = 120, .extra_env = {sink}});
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(WaitForLog("ready", 30)) << Log();
        id_ = FindWindow("road");
        ASSERT_FALSE(id_.empty());
        xvfb::Tool("xdotool windowfocus --sync " + id_);
    }

    void Step(const char *key)
    {
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key " + key);
        ASSERT_TRUE(WaitForLog(std::string("key ") + key + "\n", 30)) << Log();
        EXPECT_EQ(Log().find("error"), std::string::npos) << Log();
    }

    // A capture of the window; bounded, since one taken as the window goes may never end.
    std::string Capture(const std::string &name)
    {
        std::string path = folder_ + "/" + name + ".png";
        xvfb::Tool("timeout 60 import -window " + id_ + " png:" + path);
        return path;
    }

    // The milliseconds logged for the effect.
    double Took(const std::string &effect)
    {
        std::string log = Log();
        size_t at = log.find(effect + ":");
        return at == std::string::npos ? -1 : std::stod(log.substr(at + effect.size() + 1));
    }
};

TEST_F(VisualEffectEngineTest, TheFiveSpeedsTakeTimesInTheRatiosOfTheirDurations)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Step("t");
    // Durations 2000, 1000, 666, 500 and 400 ms: each against the very slow one, within wide
    // bounds.
    struct Speed
    {
        const char *name;
        double ratio;
    };
    const Speed kSpeeds[] = {{"slowly", 0.5}, {"normal", 0.333}, {"fast", 0.25}, {"very fast", 0.2}};
    double slowest = Took("wipe right very slowly");
    ASSERT_GT(slowest, 0) << Log();
    for (const Speed &speed : kSpeeds)
    {
        double took = Took(std::string("wipe right ") + speed.name);
        EXPECT_GT(took / slowest, speed.ratio * 0.7) << speed.name << "\n" << Log();
        EXPECT_LT(took / slowest, speed.ratio * 1.5) << speed.name << "\n" << Log();
    }
    // The plain effect draws no frames.
    EXPECT_LT(Took("plain"), Took("wipe right very fast") / 2) << Log();
}

TEST_F(VisualEffectEngineTest, AWipeCaughtWhilePlayingShowsBothCardsAtOneEdgeThatMovesRight)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> args = {"old=" + Capture("before")};
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key w");
    ASSERT_TRUE(WaitForLog("wiping", 10)) << Log();
    for (int shot = 0; shot < 8 && Log().find("key w") == std::string::npos; shot++)
        args.push_back("wipe=" + Capture("during" + std::to_string(shot)));
    ASSERT_TRUE(WaitForLog("key w", 30)) << Log();
    args.push_back("new=" + Capture("after"));
    // The negative control: the picture before is not the new card.
    args.push_back("new=" + folder_ + "/before.png");
    std::vector<std::string> judged = RunPython(kJudge, args);
    ASSERT_EQ(judged.size(), args.size());
    EXPECT_EQ(judged.front(), "old 1.000");
    EXPECT_EQ(judged[judged.size() - 2], "new 1.000");
    EXPECT_EQ(judged.back(), "new 0.000");
    int previous = 0, between = 0;
    for (size_t i = 1; i + 2 < judged.size(); i++)
    {
        int edge = 0;
        double fit = 0;
        ASSERT_EQ(sscanf(judged[i].c_str(), "wipe %d %lf", &edge, &fit), 2) << judged[i];
        EXPECT_GT(fit, 0.99) << judged[i];
        EXPECT_GE(edge, previous) << judged[i];
        previous = edge;
        between += edge > 0 && edge < 240 ? 1 : 0;
    }
    EXPECT_GE(between, 2) << Log();
}

// The sound starts as the effect begins: a clip of the stack, or a file named by its path, is
// played (sox says the output holds the file's samples at its rate) and "playStopped" follows;
// a file is not played while secure mode forbids files, and the effect still plays.
const char kSoundJudge[] = R"PY(
import subprocess, sys
def info(path): return [subprocess.run(['soxi', f, path], capture_output=True, text=True).stdout.strip() for f in ('-r', '-c', '-s')]
def samples(path): return subprocess.run(['sox', path, '-t', 's16', '-'], capture_output=True).stdout
print(info(sys.argv[1]) == info(sys.argv[2]), samples(sys.argv[1]) == samples(sys.argv[2]))
)PY";

TEST_F(VisualEffectEngineTest, TheEffectsSoundStartsAsItBegins)
{
    ASSERT_EQ(system(("sox -n -r 11025 -c 1 -b 16 " + folder_ + "/tone.wav synth 0.4 sine 440 vol 0.5").c_str()), 0);
    struct Case
    {
        const char *what, *lines;
        bool played;
    };
    const Case kCases[] = {
        {"a clip of the stack",
         "import audioClip from file (FOLDER & \"/tone.wav\")\n"
         "    visual effect dissolve fast with sound \"tone.wav\"\n    go card 2",
         true},
        {"a file", "visual effect wipe left fast with sound (FOLDER & \"/tone.wav\")\n    go card 2", true},
        {"a file while files are forbidden",
         "set the securityPermissions to \"network\"\n"
         "    visual effect wipe left fast with sound (FOLDER & \"/tone.wav\")\n    go card 2",
         false},
        {"neither", "visual effect wipe left fast with sound \"no such sound\"\n    go card 2", false},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.what);
        unlink((folder_ + "/played.wav").c_str());
        unlink((folder_ + "/log.txt").c_str());
        ASSERT_NO_FATAL_FAILURE(Start(c.lines));
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key s");
        // The effect has ended once the window shows card 2 (the log may be forbidden).
        bool shown = false;
        for (int pass = 0; pass < 100 && !shown; pass++)
            shown = RunPython(kJudge, {"new=" + Capture("shown")}) == std::vector<std::string>{"new 1.000"};
        EXPECT_TRUE(shown);
        struct stat info;
        EXPECT_EQ(stat((folder_ + "/played.wav").c_str(), &info) == 0, c.played);
        if (c.played)
        {
            ASSERT_TRUE(WaitForLog("stopped tone.wav", 10)) << Log();
            EXPECT_EQ(RunPython(kSoundJudge, {folder_ + "/tone.wav", folder_ + "/played.wav"}),
                      (std::vector<std::string>{"True True"}));
        }
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key q");
        Outcome outcome = FinishProgram(pid_, folder_);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        pid_ = 0;
    }
}

// A sound that ends while the effect draws its frames (it is played in real time, 0.6 seconds
// against the effect's 2) lets the effect end on the new card; "playStopped" follows, and sox
// says the whole sound was played.
TEST_F(VisualEffectEngineTest, ASoundEndingWhileTheFramesAreDrawnLetsTheEffectEnd)
{
    ASSERT_EQ(system(("sox -n -r 11025 -c 1 -b 16 " + folder_ + "/tone.wav synth 0.6 sine 440 vol 0.5").c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(Start("import audioClip from file (FOLDER & \"/tone.wav\")\n"
                                  "    play audioClip \"tone.wav\"\n"
                                  "    visual effect dissolve very slowly\n    go card 2",
                                  true));
    std::string before = Capture("before");
    Step("s");
    ASSERT_TRUE(WaitForLog("stopped tone.wav", 30)) << Log();
    // The negative control: the picture before is not the new card.
    EXPECT_EQ(RunPython(kJudge, {"new=" + Capture("after"), "new=" + before}),
              (std::vector<std::string>{"new 1.000", "new 0.000"}));
    EXPECT_EQ(RunPython(kSoundJudge, {folder_ + "/tone.wav", folder_ + "/played.wav"}),
              (std::vector<std::string>{"True True"}));
}
} // namespace
