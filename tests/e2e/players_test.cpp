// Players, video clips and the Multimedia settings in the engine run as a process without
// windows. gst-launch-1.0 makes the movies (a solid-colour picture in an AVI file, a two-second
// WAVE) and ffprobe says what each holds; sox judges what was played; Python reads the saved
// records. Times are judged as ratios to a plain play of the same movie, within wide bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{

class PlayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-players-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        ASSERT_TRUE(Shell("mkdir temp && "
                          "gst-launch-1.0 -q videotestsrc pattern=solid-color foreground-color=0xff00ff00 "
                          "num-buffers=50 ! video/x-raw,width=64,height=48,framerate=25/1 ! jpegenc ! avimux ! "
                          "filesink location=green.avi && "
                          "gst-launch-1.0 -q audiotestsrc wave=sine volume=0.8 samplesperbuffer=800 num-buffers=20 "
                          "! audio/x-raw,format=S16LE,rate=8000,channels=1 ! wavenc ! filesink location=tone.wav && "
                          "echo 'no movie at all' > text.avi"));
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Path(const std::string &name) { return folder_ + "/" + name; }
    bool Shell(const std::string &command) { return system(("cd " + Quoted(folder_) + " && " + command).c_str()) == 0; }

    std::string Capture(const std::string &command)
    {
        std::string out;
        FILE *pipe = popen(("cd " + Quoted(folder_) + " && " + command).c_str(), "r");
        if (pipe == nullptr)
            return out;
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
        return out;
    }

    // Runs the handlers (their openStack starts the work, with gFolder holding the folder); the
    // lines put out come back. Temporary files go to the folder's "temp"; audio to the sink.
    std::vector<std::string> Run(const std::string &handlers, const std::string &sink = "fakesink sync=true")
    {
        std::string script = "on preOpenStack\n  global gFolder\n  put \"" + folder_ + "\" into gFolder\n"
                             "end preOpenStack\n" + handlers;
        std::string program = PackScriptProject(folder_, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, folder_,
                                     {.seconds = 60,
                                      .extra_env = {"ZOVALIN_SOUND_SINK=" + sink, "TMPDIR=" + Path("temp")}});
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        return Lines(outcome.out);
    }

    static std::vector<std::string> Lines(const std::string &text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    std::string folder_;
};

// What the movie holds, as ffprobe reads it: the picture's size (none for a sound) and the
// length in milliseconds. A file that is no movie does not open.
TEST_F(PlayersTest, APlayerAnswersWhatItsMovieHolds)
{
    struct Case
    {
        const char *file;
        bool opens;
    };
    const Case kCases[] = {{"green.avi", true}, {"tone.wav", true}, {"text.avi", false}};
    std::string body = "on openStack\n  global gFolder\n";
    std::vector<std::string> expected;
    for (const Case &c : kCases)
    {
        std::string file = c.file;
        body += "  create player \"" + file + "\"\n"
                "  put the paused of player \"" + file + "\" && the duration of player \"" + file + "\" into tBefore\n"
                "  set the filename of player \"" + file + "\" to (gFolder & \"/" + file + "\")\n"
                "  put \"[\" & the result & \"]\" && tBefore && the formattedWidth of player \"" + file +
                "\" && the formattedHeight of player \"" + file + "\" && the duration of player \"" + file +
                "\" && the timeScale of player \"" + file + "\" && the paused of player \"" + file + "\"\n";
        if (!c.opens)
        {
            expected.push_back("[could not open video player] true 0 0 0 0 1000 true");
            continue;
        }
        std::string probed = Capture("ffprobe -v error -show_entries stream=width,height:format=duration "
                                     "-of default=noprint_wrappers=1:nokey=1 " + file);
        std::vector<std::string> values = Lines(probed);
        std::string width = "0", height = "0";
        if (values.size() == 3)
        {
            width = values[0];
            height = values[1];
        }
        ASSERT_FALSE(values.empty()) << probed;
        long duration = lround(atof(values.back().c_str()) * 1000);
        expected.push_back("[] true 0 " + width + " " + height + " " + std::to_string(duration) + " 1000 true");
    }
    body += "  quit 0\nend openStack\n";
    EXPECT_EQ(Run(body), expected);
}

// The coupling rules of the player's properties, each case a few lines and what they put.
TEST_F(PlayersTest, PlayerPropertiesFollowTheirRules)
{
    struct Case
    {
        const char *lines;
        const char *shown;
    };
    const Case kCases[] = {
        // a start without an end ends at the movie's length; an end before the start moves it
        {"set the startTime of player 1 to 500\nput the startTime of player 1 && the endTime of player 1",
         "500 2000"},
        {"set the endTime of player 1 to 300\nput the startTime of player 1 && the endTime of player 1", "300 300"},
        {"set the startTime of player 1 to empty\nput \"[\" & the startTime of player 1 & the endTime of player 1 & \"]\"",
         "[]"},
        {"set the endTime of player 1 to 700\nput the startTime of player 1 && the endTime of player 1", "0 700"},
        {"set the playLoudness of player 1 to 250\nput the playLoudness of player 1", "100"},
        {"set the playLoudness of player 1 to 0\nput the playLoudness of player 1", "0"},
        {"set the alwaysBuffer of player 1 to true\nset the showBadge of player 1 to true\n"
         "put the showBadge of player 1\nset the alwaysBuffer of player 1 to false",
         "false"},
        {"set the showBadge of player 1 to true\nput the showBadge of player 1", "true"},
        {"put the loadedTime of player 1 && \"[\" & the mediaTypes of player 1 & \"]\"", "0 []"},
        {"put the forecolor of player 1 into tBefore\nset the forecolor of player 1 to \"255,0,0\"\n"
         "put (the forecolor of player 1 is tBefore)",
         "true"},
        {"put \"[\" & the tracks of player 1 & the nodes of player 1 & the hotspots of player 1 & \"]\" && "
         "the trackCount of player 1 && the currentNode of player 1 && the pan of player 1 && "
         "the movieControllerId of player 1",
         "[] 0 0 0 0"},
        {"set the currentTime of player 1 to 1500\nput the currentTime of player 1", "1500"},
        // a step moves by one frame of 40 milliseconds at most, each way
        {"put the currentTime of player 1 into tAt\nplay step forward player 1\n"
         "put the currentTime of player 1 - tAt into tForward\nplay step back player 1\n"
         "put the currentTime of player 1 - tAt into tBack\n"
         "put (tForward > 0 and tForward <= 40) && (tBack < tForward and tBack >= -40)",
         "true true"},
        {"set the playRate of player 1 to 0\nput the playRate of player 1 && the paused of player 1", "0 true"},
        {"set the callbacks of player 1 to \"100,tick\" & return & \"200,tock hello\"\nput line 2 of the callbacks of player 1",
         "200,tock hello"},
        // the same name keeps the movie open; another closes it and clears the selection
        {"set the startTime of player 1 to 100\nset the filename of player 1 to (gFolder & \"/green.avi\")\n"
         "put the startTime of player 1 && the formattedWidth of player 1",
         "100 64"},
        {"set the filename of player 1 to (gFolder & \"/tone.wav\")\n"
         "put \"[\" & the startTime of player 1 & \"]\" && the formattedHeight of player 1",
         "[] 0"},
        {"try\n  set the duration of player 1 to 5\ncatch tError\n  put \"read only\"\nend try", "read only"},
    };
    std::string body = "on openStack\n  global gFolder\n  create player\n"
                       "  set the filename of player 1 to (gFolder & \"/green.avi\")\n";
    std::vector<std::string> expected;
    for (const Case &c : kCases)
    {
        std::istringstream lines(c.lines);
        std::string line;
        while (std::getline(lines, line))
            body += "  " + line + "\n";
        expected.push_back(c.shown);
    }
    body += "  quit 0\nend openStack\n";
    EXPECT_EQ(Run(body), expected);
}

// "playStopped" comes with the player's name when the movie has played: at rate 1 after about
// the movie's length, at 0.5 after about twice that, and for the selection 1000-3000 of a
// 4-second movie played from 2000 after about half of it; played again after that, the whole
// selection plays. Each time is judged as a ratio to the plain play of the 2-second movie.
TEST_F(PlayersTest, PlayStoppedComesWhenTheMovieHasPlayed)
{
    ASSERT_TRUE(Shell("gst-launch-1.0 -q videotestsrc pattern=solid-color foreground-color=0xff0000ff "
                      "num-buffers=100 ! video/x-raw,width=32,height=32,framerate=25/1 ! jpegenc ! avimux ! "
                      "filesink location=long.avi"));
    struct Case
    {
        const char *name;
        const char *file;
        const char *setup; // lines before the first start
        int rounds;        // the plays timed: the last one counts
        double at_least, at_most; // of the plain play's time
    };
    const char *kSelection = "set the playSelection of player 1 to true\nset the startTime of player 1 to 1000\n"
                             "set the endTime of player 1 to 3000\nset the currentTime of player 1 to 2000";
    const Case kCases[] = {
        {"plain", "green.avi", "", 1, 1, 1},
        {"half rate", "green.avi", "set the playRate of player 1 to 0.5", 1, 1.6, 2.6},
        {"selection from inside", "long.avi", kSelection, 1, 0.3, 0.7},
        {"the selection again", "long.avi", kSelection, 2, 0.75, 1.3},
    };
    double plain = 0;
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::string setup;
        std::istringstream lines(c.setup);
        std::string line;
        while (std::getline(lines, line))
            setup += "  " + line + "\n";
        // Closing the player as the engine quits stops it again: only the rounds count.
        std::vector<std::string> shown = Run(
            "on openStack\n  global gFolder, gStart\n  create player \"movie\"\n"
            "  set the filename of player 1 to (gFolder & \"/" + std::string(c.file) + "\")\n" + setup +
            "  put the milliseconds into gStart\n  start player 1\n  put the paused of player 1\nend openStack\n"
            "on playStopped pName\n  global gStart, gRound\n"
            "  add 1 to gRound\n  if gRound > " + std::to_string(c.rounds) + " then exit playStopped\n"
            "  put pName && the paused of player 1 && the milliseconds - gStart\n"
            "  put the milliseconds into gStart\n"
            "  if gRound < " + std::to_string(c.rounds) + " then start player 1\n"
            "  else quit 0\nend playStopped\n");
        ASSERT_EQ(shown.size(), size_t(1 + c.rounds));
        EXPECT_EQ(shown[0], "false");
        std::istringstream last(shown.back());
        std::string name, paused;
        double elapsed = 0;
        last >> name >> paused >> elapsed;
        EXPECT_EQ(name + " " + paused, "movie true");
        if (plain == 0)
        {
            plain = elapsed;
            // About the movie's length: well above a few frames, well below a stall.
            EXPECT_GT(plain, 1000);
            EXPECT_LT(plain, 10000);
            continue;
        }
        EXPECT_GE(elapsed / plain, c.at_least) << elapsed << " against " << plain;
        EXPECT_LE(elapsed / plain, c.at_most) << elapsed << " against " << plain;
    }
}

// A looping movie plays on past its end: no "playStopped", still playing, and its time comes
// round again; "play stop" pauses it, "stop player" closes its movie with "playStopped".
TEST_F(PlayersTest, ALoopingMoviePlaysOnUntilStopped)
{
    std::vector<std::string> shown = Run(
        "on openStack\n  global gFolder\n  create player \"loop\"\n"
        "  set the filename of player 1 to (gFolder & \"/green.avi\")\n"
        "  set the looping of player 1 to true\n  start player 1\n"
        "  send \"look\" to me in 3000 milliseconds\nend openStack\n"
        "on look\n  put the paused of player 1 && (the currentTime of player 1 < 2000)\n"
        "  play stop player 1\n  put the paused of player 1\n"
        "  start player 1\n  put the paused of player 1\n  stop player 1\n"
        "  put the paused of player 1 && the formattedWidth of player 1\n  quit 0\nend look\n"
        "on playStopped pName\n  put \"stopped\" && pName\nend playStopped\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"false true", "true", "false", "stopped loop", "true 0"}));
}

// The callbacks' messages come while the 2-second movie plays, each once its time has passed, in
// order, with the parameter the line gives (the time when it gives none), and before
// "playStopped". A seek while playing sends the ones passed from its time on: back, those between
// come again; forward, those skipped never come. A play that starts at a time, or resumes after a
// pause, sends those after it.
TEST_F(PlayersTest, CallbacksComeAsTheMoviePassesTheirTimes)
{
    struct Fired
    {
        const char *message; // message|parameter
        int due;             // the movie time at or after which it comes
    };
    struct Case
    {
        const char *name;
        const char *callbacks;
        bool before_file; // set before the movie opens
        const char *setup; // lines before the start
        std::vector<Fired> fired;
    };
    const Case kCases[] = {
        {"in order", "500,halfWay\n1000,oneSec", false, "", {{"halfWay|500", 500}, {"oneSec|1000", 1000}}},
        {"set before the movie opens", "1000,oneSec\n500,halfWay", true, "",
         {{"halfWay|500", 500}, {"oneSec|1000", 1000}}},
        {"parameters", "100,firstWord hello world\n200, secondWord", false, "", {{"firstWord|hello world", 100}, {"secondWord|200", 200}}},
        {"seek back", "500,halfWay\n1000,seekBack\n1500,lateMark", false, "",
         {{"halfWay|500", 500}, {"seekBack|1000", 1000}, {"halfWay|500", 500}, {"seekBack|1000", 1000},
          {"lateMark|1500", 1500}}},
        {"seek forward", "300,jumpAhead\n500,halfWay\n1000,oneSec\n1500,lateMark", false, "",
         {{"jumpAhead|300", 300}, {"lateMark|1500", 1500}}},
        {"start at a time", "500,halfWay\n1000,oneSec\n1500,lateMark", false, "set the currentTime of player 1 to 1200",
         {{"lateMark|1500", 1500}}},
        {"pause and resume", "400,holdOn\n1000,oneSec", false, "", {{"holdOn|400", 400}, {"oneSec|1000", 1000}}},
    };
    // Each message puts its name, parameter and the movie's time; seekBack moves back once, jumpAhead
    // moves past two, holdOn pauses and plays on a little later.
    const std::string kHandlers =
        "on report pName, pParameter\n  put pName & \"|\" & pParameter & \"|\" & the currentTime of player 1\n"
        "end report\n"
        "on halfWay p\n  report \"halfWay\", p\nend halfWay\n"
        "on oneSec p\n  report \"oneSec\", p\nend oneSec\n"
        "on lateMark p\n  report \"lateMark\", p\nend lateMark\n"
        "on firstWord p\n  report \"firstWord\", p\nend firstWord\n"
        "on secondWord p\n  report \"secondWord\", p\nend secondWord\n"
        "on seekBack p\n  global gBack\n  report \"seekBack\", p\n"
        "  if gBack is empty then set the currentTime of player 1 to 200\n  put true into gBack\nend seekBack\n"
        "on jumpAhead p\n  report \"jumpAhead\", p\n  set the currentTime of player 1 to 1200\nend jumpAhead\n"
        "on holdOn p\n  report \"holdOn\", p\n  set the paused of player 1 to true\n"
        "  send \"goOn\" to this stack in 300 milliseconds\nend holdOn\n"
        "on goOn\n  start player 1\nend goOn\n"
        // closing the player as the engine quits stops it again
        "on playStopped pName\n  global gDone\n  if gDone is empty then put \"playStopped|\" & pName\n"
        "  put true into gDone\n  quit 0\nend playStopped\n";
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::string callbacks = "  set the callbacks of player 1 to \"" + std::string(c.callbacks) + "\"\n";
        size_t at;
        while ((at = callbacks.find('\n')) < callbacks.size() - 1)
            callbacks.replace(at, 1, "\" & return & \"");
        std::vector<std::string> shown = Run(
            "on openStack\n  global gFolder\n  create player \"movie\"\n" + (c.before_file ? callbacks : "") +
            "  set the filename of player 1 to (gFolder & \"/green.avi\")\n" + (c.before_file ? "" : callbacks) +
            (*c.setup != 0 ? "  " + std::string(c.setup) + "\n" : "") + "  start player 1\nend openStack\n" +
            kHandlers);
        ASSERT_EQ(shown.size(), c.fired.size() + 1) << ::testing::PrintToString(shown);
        for (size_t i = 0; i < c.fired.size(); i++)
        {
            size_t bar = shown[i].rfind('|');
            EXPECT_EQ(shown[i].substr(0, bar), c.fired[i].message) << i;
            EXPECT_GE(atoi(shown[i].c_str() + bar + 1), c.fired[i].due) << shown[i];
        }
        EXPECT_EQ(shown.back(), "playStopped|movie");
    }
}

// The sound of a player goes to the sink: as long as the file, its samples at the loudness
// (half loudness, half the amplitude), as sox measures them.
TEST_F(PlayersTest, APlayersSoundComesOutAtItsLoudness)
{
    struct Case
    {
        int loudness;
        const char *file;
    };
    const Case kCases[] = {{100, "full.wav"}, {50, "half.wav"}};
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.loudness);
        std::vector<std::string> shown = Run(
            "on openStack\n  global gFolder\n  create player \"tone\"\n"
            "  set the playLoudness of player 1 to " + std::to_string(c.loudness) + "\n"
            "  set the filename of player 1 to (gFolder & \"/tone.wav\")\n  start player 1\nend openStack\n"
            "on playStopped pName\n  global gDone\n  if gDone is empty then put pName\n  put true into gDone\n"
            "  quit 0\nend playStopped\n",
            std::string("wavenc ! filesink location=") + Path(c.file));
        EXPECT_EQ(shown, (std::vector<std::string>{"tone"}));
    }
    ASSERT_TRUE(Shell("sox tone.wav -n stat 2> tone.stat && sox full.wav -n stat 2> full.stat && "
                      "sox half.wav -n stat 2> half.stat"));
    auto stat = [&](const char *file, const char *label) {
        std::string text = Capture(std::string("grep '") + label + "' " + file);
        return atof(text.substr(text.find(':') + 1).c_str());
    };
    double length = stat("tone.stat", "Length"), amplitude = stat("tone.stat", "Maximum amplitude");
    EXPECT_NEAR(stat("full.stat", "Length") / length, 1.0, 0.05);
    EXPECT_NEAR(stat("full.stat", "Maximum amplitude") / amplitude, 1.0, 0.05);
    EXPECT_NEAR(stat("half.stat", "Length") / length, 1.0, 0.05);
    EXPECT_NEAR(stat("half.stat", "Maximum amplitude") / amplitude, 0.5, 0.05);
}

// The saved record holds the file name as given, the start and end times and the play rate as
// a 32-bit fraction of 10: a rate beyond 10 either way is saved as the nearest end of the
// range, where it once ran past the field. Loaded again, 2.5 reads back as 2.5.
const char *kRecordJudge = R"(import struct, sys
saved = open(sys.argv[1], 'rb').read()
for name in sys.argv[2:]:
    at = saved.find(name.encode()) + len(name)
    print(name, *struct.unpack('>IIi', saved[at:at + 12]))
)";

TEST_F(PlayersTest, ThePlayRateIsSavedWithinItsField)
{
    std::vector<std::string> shown = Run(
        "on openStack\n  global gFolder\n  create stack \"Movies\"\n  set the defaultStack to \"Movies\"\n"
        "  create player\n  set the filename of player 1 to \"one.avi\"\n  set the playRate of player 1 to 2.5\n"
        "  create player\n  set the filename of player 2 to \"two.avi\"\n  set the playRate of player 2 to 20\n"
        "  create player\n  set the filename of player 3 to \"three.avi\"\n  set the playRate of player 3 to -20\n"
        "  set the endTime of player 3 to 3000\n  set the startTime of player 3 to 1000\n"
        "  put the playRate of player 2\n"
        "  save stack \"Movies\" as (gFolder & \"/movies.zv\")\n  put \"[\" & the result & \"]\"\n"
        "  delete stack \"Movies\"\n  go stack (gFolder & \"/movies.zv\")\n"
        "  put the playRate of player 1 && the playRate of player 2 && the filename of player 3\n"
        "  quit 0\nend openStack\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"20", "[]", "2.5 10 three.avi"}));
    ASSERT_TRUE(WriteFile(Path("judge.py"), kRecordJudge));
    EXPECT_EQ(Lines(Capture("python3 judge.py movies.zv one.avi two.avi three.avi")),
              (std::vector<std::string>{"one.avi 4294967295 4294967295 536870911",
                                        "two.avi 4294967295 4294967295 2147483647",
                                        "three.avi 1000 3000 -2147483647"}));
}

// Video clips play in players of their own, by clip, file, URL or the movie's data itself:
// "the movie" names them while they play, "playStopped" goes to the card with the name, and
// the temporary file the clip was written to is there while it plays and gone after. A file
// plays from where it is, with no temporary file.
TEST_F(PlayersTest, VideoClipsPlayAndTheirTemporaryFilesGo)
{
    struct Case
    {
        const char *name;
        const char *play;  // the play command
        const char *named; // true of the name "playStopped" gives
        int temporary;     // temporary files while it plays
    };
    const Case kCases[] = {
        {"clip", "play videoClip \"green.avi\"", "pName is \"green.avi\"", 1},
        {"file", "play videoClip (gFolder & \"/green.avi\")", "pName is gFolder & \"/green.avi\"", 0},
        {"url", "play videoClip (\"binfile:\" & gFolder & \"/green.avi\")",
         "pName is \"binfile:\" & gFolder & \"/green.avi\"", 1},
        {"data", "play videoClip URL (\"binfile:\" & gFolder & \"/green.avi\")", "pName is not empty", 1},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown = Run(
            "on openStack\n  global gFolder\n  import videoClip from file (gFolder & \"/green.avi\")\n"
            "  " + std::string(c.play) + "\n  put \"[\" & the result & \"]\"\n"
            "  put (the number of lines of the movie) && (the movie is not \"done\") && the number of players\n"
            "  set the defaultFolder to (gFolder & \"/temp\")\n  put the number of lines of the files\n"
            "end openStack\n"
            "on playStopped pName\n  global gFolder\n  put (" + std::string(c.named) + ")\n"
            "  put the movie\n"
            "  set the defaultFolder to (gFolder & \"/temp\")\n  put the number of lines of the files\n  quit 0\n"
            "end playStopped\n");
        EXPECT_EQ(shown, (std::vector<std::string>{"[]", "1 true 1", std::to_string(c.temporary), "true", "done",
                                                   "0"}));
    }

    // A clip that is prepared and never played leaves no temporary file once the engine ends,
    // nor does one whose data is no movie; a clip without data says so.
    std::vector<std::string> shown = Run(
        "on openStack\n  global gFolder\n  import videoClip from file (gFolder & \"/green.avi\")\n"
        "  import videoClip from file (gFolder & \"/text.avi\")\n"
        "  prepare videoClip \"green.avi\"\n  put \"[\" & the result & \"]\" && the movie\n"
        "  play videoClip \"text.avi\"\n  put \"[\" & the result & \"]\"\n"
        "  play videoClip \"nothing at all\"\n  put \"[\" & the result & \"]\"\n"
        "  set the defaultFolder to (gFolder & \"/temp\")\n  put the number of lines of the files\n"
        "  quit 0\nend openStack\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"[] green.avi", "[could not open video player]",
                                               "[no data in videoClip]", "1"}));
    EXPECT_EQ(Capture("ls temp"), "");
}

// A movie prepared from a file takes the video-clip template's dontRefresh, one from a clip the
// clip's own.
TEST_F(PlayersTest, AMovieWithoutAClipTakesTheVideoClipTemplatesDontRefresh)
{
    std::vector<std::string> shown = Run(
        "on openStack\n  global gFolder\n  import videoClip from file (gFolder & \"/green.avi\")\n"
        "  set the dontRefresh of the templateVideoClip to true\n"
        "  prepare videoClip (gFolder & \"/green.avi\")\n  put the dontRefresh of player 1\n"
        "  prepare videoClip \"green.avi\"\n  put the dontRefresh of player 2\n"
        "  set the dontRefresh of the templateVideoClip to false\n"
        "  prepare videoClip (gFolder & \"/green.avi\")\n  put the dontRefresh of player 3\n"
        "  quit 0\nend openStack\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"true", "false", "false"}));
}

// What only QuickTime offers answers as without it, whether it is switched off or not; the
// recording settings are kept as the recorder takes them, and with nothing recording, stopping
// and pausing do nothing.
TEST_F(PlayersTest, QuickTimeAnswersAndTheRecordingSettings)
{
    struct Case
    {
        const char *lines;
        const char *shown;
    };
    const Case kCases[] = {
        {"put the qtVersion && \"[\" & the qtEffects & \"]\" && the recordLoudness && the recording", "0.0 [] 0 false"},
        {"set the dontUseQT to true\nput the qtVersion && the dontUseQT\nset the dontUseQT to false", "0.0 true"},
        {"put \"kept\" into it\nanswer effect\nput it && \"[\" & the result & \"]\"", "kept []"},
        {"answer record\nput the result", "could not initialize quicktime"},
        {"stop recording\nrecord pause\nrecord resume\nset the recording to false\nput the recording", "false"},
        {"set the recordRate to 10\nput the recordRate", "11.025"},
        {"set the recordRate to 16.6\nput the recordRate", "22.05"},
        {"set the recordRate to 100\nput the recordRate", "48"},
        {"set the recordRate to 9\nput the recordRate", "8"},
        {"set the recordChannels to 0\nput the recordChannels", "1"},
        {"set the recordChannels to 5\nput the recordChannels", "2"},
        {"set the recordSampleSize to 12\nput the recordSampleSize", "16"},
        {"set the recordSampleSize to 4\nput the recordSampleSize", "8"},
        {"put the recordFormat\nset the recordFormat to \"wave\"\nput the recordFormat", "aiff\nwave"},
        {"set the recordCompression to \"ulawxyz\"\nput the recordCompression", "ulaw"},
        {"set the playLoudness to 150\nput the playLoudness", "100"},
        {"put the playDestination\nset the playDestination to \"external\"\nput the playDestination\n"
         "set the playDestination to \"internal\"\nput the playDestination",
         "internal\nexternal\ninternal"},
        {"put \"[\" & the movie & \"]\"", "[done]"},
        // what names no clip, file or playing player
        {"play videoClip \"intro\"\nput the result", "no data in videoClip"},
        {"prepare videoClip \"intro\" at \"10,20\"\nput the result", "no data in videoClip"},
        {"play pause videoClip \"intro\"\nput the result", "videoClip is not playing"},
        {"play step back videoClip\nput the result", "videoClip is not playing"},
        {"play pause player \"p\"\nput the result", "videoClip is not playing"},
    };
    std::string body = "on openStack\n  global gFolder\n";
    std::vector<std::string> expected;
    for (const Case &c : kCases)
    {
        std::istringstream lines(c.lines);
        std::string line;
        while (std::getline(lines, line))
            body += "  " + line + "\n";
        std::istringstream shown(c.shown);
        while (std::getline(shown, line))
            expected.push_back(line);
    }
    body += "  quit 0\nend openStack\n";
    EXPECT_EQ(Run(body), expected);
}

} // namespace
