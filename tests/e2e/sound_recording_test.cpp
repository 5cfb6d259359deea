// Sound recorded by scripts in the engine run as a process, from the default source of a
// private PulseAudio server (support/sound_server.h) that carries a 750 Hz tone at 48 kHz. sox
// says what each file holds (ffprobe and ffmpeg for a movie, which sox does not read): its
// type, rate, channels, samples, length and the tone's frequency. Lengths are judged against
// the time the script itself measured between the record and the stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/sound_server.h"

namespace
{
constexpr int kTone = 750;

class SoundRecordingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new sound::Server;
        if (!server_->Start(kTone, 48000, error_))
        {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(server_, nullptr) << error_;
        char name[] = "/tmp/zv-recording-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        ASSERT_EQ(system(("mkdir " + Quoted(Path("temp"))).c_str()), 0);
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Path(const std::string &name) { return folder_ + "/" + name; }

    std::string Capture(const std::string &command)
    {
        std::string out;
        cupsd::Run("cd " + Quoted(folder_) + " && " + command, &out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    // Runs the handlers (their openStack starts the work, with gFolder holding the folder) with
    // the private server as the sound server, or with no sound server nor sound card; the lines
    // put out come back.
    std::vector<std::string> Run(const std::string &handlers, bool source = true)
    {
        std::string script = "on preOpenStack\n  global gFolder\n  put \"" + folder_ + "\" into gFolder\n"
                             "end preOpenStack\n" + handlers;
        std::string program = PackScriptProject(folder_, script, "");
        std::vector<std::string> env = {"TMPDIR=" + Path("temp"), "PULSE_SERVER=" + server_->Address()};
        if (!source)
            env = {"TMPDIR=" + Path("temp"), "PULSE_SERVER=unix:" + Path("no-server"),
                   "ALSA_CONFIG_PATH=" + Path("no-such-config")};
        Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 60, .extra_env = env});
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        std::vector<std::string> lines;
        std::istringstream in(outcome.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // sox's statistic of one channel of the file (after the label's colon), as a number.
    double Stat(const std::string &file, int channel, const std::string &label)
    {
        std::string text = Capture("sox " + Quoted(file) + " -n remix " + std::to_string(channel) + " stat 2>&1 | grep " +
                                   Quoted(label));
        size_t colon = text.find(':');
        return colon == std::string::npos ? -1 : atof(text.c_str() + colon + 1);
    }

    // The recording's length against the time the script recorded for, and the tone in each
    // channel.
    void ExpectTheTone(const std::string &file, double recorded_seconds)
    {
        double length = atof(Capture("sox --i -D " + Quoted(file)).c_str());
        EXPECT_LE(length, recorded_seconds + 0.25) << file;
        EXPECT_GE(length, recorded_seconds * 0.5) << file;
        int channels = atoi(Capture("sox --i -c " + Quoted(file)).c_str());
        for (int channel = 1; channel <= channels; channel++)
        {
            EXPECT_NEAR(Stat(file, channel, "Rough *frequency"), kTone, kTone * 0.03) << file << " " << channel;
            EXPECT_GT(Stat(file, channel, "Maximum amplitude"), 0.2) << file << " " << channel;
        }
    }

    static sound::Server *server_;
    static std::string error_;
    std::string folder_;
};

sound::Server *SoundRecordingTest::server_ = nullptr;
std::string SoundRecordingTest::error_;

// Each format and compression gives its kind of file: AIFF (the default: 8-bit mono), WAVE of
// linear, mu-law or A-law samples, and a movie. A movie records at the record rate, the other
// formats at 44.1 kHz, converted from the server's 48 kHz.
TEST_F(SoundRecordingTest, ARecordingHoldsTheToneInTheFormatTheSettingsChoose)
{
    struct Case
    {
        const char *settings;
        const char *file;
        const char *stop;
        const char *judged; // type, rate, channels, bits, encoding as sox says them
    };
    const Case kCases[] = {
        {"", "take.aiff", "stop recording", "aiff 44100 1 8 Signed Integer PCM"},
        {"set the recordSampleSize to 16\nset the recordChannels to 2", "take.aif", "set the recording to false",
         "aiff 44100 2 16 Signed Integer PCM"},
        {"set the recordFormat to \"wave\"\nset the recordSampleSize to 16\nset the recordRate to 22.05", "take.wav",
         "stop recording", "wav 44100 1 16 Signed Integer PCM"},
        {"set the recordFormat to \"wave\"\nset the recordChannels to 2", "take.wav", "stop recording",
         "wav 44100 2 8 Unsigned Integer PCM"},
        {"set the recordFormat to \"wave\"\nset the recordCompression to \"ulaw\"", "take.wav", "stop recording",
         "wav 44100 1 8 u-law"},
        {"set the recordFormat to \"wave\"\nset the recordCompression to \"alaw\"", "take.wav", "stop recording",
         "wav 44100 1 8 A-law"},
        {"set the recordFormat to \"ulaw\"", "take.wav", "stop recording", "wav 44100 1 8 u-law"},
        // judged as ffmpeg reads it back into a WAVE
        {"set the recordFormat to \"movie\"\nset the recordRate to 22.05\nset the recordSampleSize to 16\n"
         "set the recordChannels to 2",
         "take.mov", "stop recording", "wav 22050 2 16 Signed Integer PCM"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(std::string(c.settings) + " " + c.file);
        std::string settings;
        std::istringstream lines(c.settings);
        for (std::string line; std::getline(lines, line);)
            settings += "  " + line + "\n";
        std::vector<std::string> shown = Run(
            "on openStack\n  global gFolder, gStart\n" + settings + "  put the milliseconds into gStart\n"
            "  record sound file (gFolder & \"/" + c.file + "\")\n"
            "  put \"[\" & the result & \"]\" && the recording\n"
            "  send \"finish\" to me in 1000 milliseconds\nend openStack\n"
            "on finish\n  global gStart\n  put the milliseconds - gStart into tRecorded\n  " + c.stop + "\n"
            "  put \"[\" & the result & \"]\" && the recording && tRecorded\n  quit 0\nend finish\n");
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], "[] true");
        EXPECT_EQ(shown[1].substr(0, 9), "[] false ");
        double seconds = atof(shown[1].c_str() + 9) / 1000;
        std::string file = c.file;
        if (file == "take.mov")
        {
            EXPECT_EQ(Capture("ffprobe -v error -show_entries format=format_name:stream=codec_name "
                              "-of default=noprint_wrappers=1:nokey=1 take.mov"),
                      "pcm_s16le\nmov,mp4,m4a,3gp,3g2,mj2");
            ASSERT_EQ(Capture("ffmpeg -v error -i take.mov -c:a pcm_s16le movie.wav; echo $?"), "0");
            file = "movie.wav";
        }
        EXPECT_EQ(Capture("for o in t r c b e; do sox --i -$o " + file + "; done | paste -sd' '"), c.judged);
        ExpectTheTone(Path(file), seconds);
        // Nothing of the recording stays behind but its file.
        EXPECT_EQ(Capture("ls temp"), "");
        Capture("rm -f " + Quoted(c.file) + " movie.wav");
    }
}

// What comes while the recording is paused is not in the file: its length is that of the two
// stretches recorded, well below the time from the record to the stop.
TEST_F(SoundRecordingTest, APausedRecordingLeavesOutWhatCameMeanwhile)
{
    std::vector<std::string> shown = Run(
        "on openStack\n  global gFolder, gTimes\n  set the recordFormat to \"wave\"\n"
        "  put the milliseconds into gTimes\n  record sound file (gFolder & \"/take.wav\")\n"
        "  send \"step\" to me in 700 milliseconds\nend openStack\n"
        "on step\n  global gTimes, gSteps\n  put \",\" & the milliseconds after gTimes\n  add 1 to gSteps\n"
        "  if gSteps = 1 then record pause\n  if gSteps = 2 then record resume\n"
        "  if gSteps < 3 then\n    put the recording\n    send \"step\" to me in 700 milliseconds\n"
        "  else\n    stop recording\n    put gTimes\n    quit 0\n  end if\nend step\n");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0] + " " + shown[1], "true true");
    std::vector<double> times;
    std::istringstream in(shown[2]);
    for (std::string time; std::getline(in, time, ',');)
        times.push_back(atof(time.c_str()) / 1000);
    ASSERT_EQ(times.size(), 4u);
    double recorded = (times[1] - times[0]) + (times[3] - times[2]);
    ExpectTheTone(Path("take.wav"), recorded);
    EXPECT_LT(atof(Capture("sox --i -D take.wav").c_str()), times[3] - times[0] - 0.3);
}

// A recording that cannot be made says why, leaves "the recording" false and a file it would
// have replaced as it was: AIFF holds no compressed samples, a compression the recorder does not
// know, a folder that is not there, a folder in the file's place, and no sound source at all.
TEST_F(SoundRecordingTest, ARecordingThatCannotStartSaysWhy)
{
    struct Case
    {
        const char *settings;
        const char *file;
        const char *result;
        bool source; // the sound server is there
    };
    const Case kCases[] = {
        {"set the recordCompression to \"ulaw\"", "kept.aiff", "error -9405 starting recording", true},
        {"set the recordFormat to \"wave\"\nset the recordCompression to \"ima4\"", "kept.aiff",
         "error -9405 starting recording", true},
        {"", "missing/take.aiff", "error -43 starting recording", true},
        {"", "temp", "error -43 starting recording", true},
        {"", "kept.aiff", "error -9400 starting recording", false},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(std::string(c.settings) + " " + c.file);
        ASSERT_TRUE(WriteFile(Path("kept.aiff"), "kept"));
        std::string settings;
        std::istringstream lines(c.settings);
        for (std::string line; std::getline(lines, line);)
            settings += "  " + line + "\n";
        std::vector<std::string> shown = Run("on openStack\n  global gFolder\n" + settings +
                                                 "  record sound file (gFolder & \"/" + c.file + "\")\n"
                                                 "  put the result && the recording\n  quit 0\nend openStack\n",
                                             c.source);
        EXPECT_EQ(shown, std::vector<std::string>{std::string(c.result) + " false"});
        EXPECT_EQ(Capture("cat kept.aiff"), "kept");
        EXPECT_EQ(Capture("ls temp"), "");
    }
    EXPECT_EQ(Run("on openStack\n  put the recordCompressionTypes\n  quit 0\nend openStack\n"),
              (std::vector<std::string>{"No compression,raw ", "uLaw 2:1,ulaw", "ALaw 2:1,alaw"}));
}

} // namespace
