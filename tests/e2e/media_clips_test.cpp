// Audio and video clips imported and saved by scripts in the engine run as a process. sox makes
// the sound files and says what each holds; Python makes damaged copies and reads the saved
// records; cmp judges the bytes a video clip gives back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{

class MediaClipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-clips-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Path(const std::string &name) { return folder_ + "/" + name; }

    bool Shell(const std::string &command) { return system(("cd " + Quoted(folder_) + " && " + command).c_str()) == 0; }

    // Runs the body in startUp, with tFolder holding the test's folder; each "put" line of the
    // output comes back, in order.
    std::vector<std::string> Run(const std::string &body)
    {
        std::string script = "on startUp\n  put \"" + folder_ + "\" into tFolder\n" + body +
                             "  quit 0\nend startUp\n";
        std::string program = PackScriptProject(folder_, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 30});
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        return Lines(outcome.out);
    }

    // Runs the whole script (its startUp and other handlers) with the sound sink of the setting;
    // answers the lines put out.
    std::vector<std::string> RunWithSink(const std::string &handlers, const std::string &sink)
    {
        std::string script = "on startUp\n  global gFolder\n  put \"" + folder_ + "\" into gFolder\n" +
                             handlers;
        std::string program = PackScriptProject(folder_, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, folder_,
                                     {.seconds = 30, .extra_env = {"ZOVALIN_SOUND_SINK=" + sink}});
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        return Lines(outcome.out);
    }

    // What the shell command prints.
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

// Sound files sox makes, each with the sample layout it asks for.
struct SoundCase
{
    const char *file;
    const char *sox_options; // the output's options
};
const SoundCase kGoodSounds[] = {
    {"mulaw.au", "-r 8000 -c 1 -e u-law"},
    {"s16.au", "-r 11025 -c 1 -b 16 -e signed-integer"},
    {"s24.au", "-r 8000 -c 1 -b 24 -e signed-integer"},
    {"s32.au", "-r 8000 -c 1 -b 32 -e signed-integer"},
    {"a16.aiff", "-r 22050 -c 1 -b 16"},
    {"a8.aiff", "-r 8000 -c 2 -b 8"},
    {"w8.wav", "-r 8000 -c 1 -b 8"},
    {"w16.wav", "-r 16000 -c 1 -b 16"},
    {"w24.wav", "-r 8000 -c 1 -b 24"},
    {"stereo.wav", "-r 44100 -c 2 -b 16"},
};

// "list.wav" is w16.wav with a "LIST" chunk put before its "fmt "; the other files are damaged
// copies of good ones, or raw bytes.
const char *kDamage = R"(import struct
w = open('w16.wav', 'rb').read()
listed = b'LIST' + struct.pack('<I', 10) + b'INFOabcdef'
body = w[12:] 
open('list.wav', 'wb').write(b'RIFF' + struct.pack('<I', 4 + len(listed) + len(body)) + b'WAVE' + listed + body)
open('cut.wav', 'wb').write(w[:-40])
a = open('a16.aiff', 'rb').read()
open('cut.aiff', 'wb').write(a[:-40])
s = bytearray(open('mulaw.au', 'rb').read())
s[4:8] = struct.pack('>I', len(s) + 1)
open('offset.au', 'wb').write(bytes(s))
open('short.au', 'wb').write(b'.snd' + bytes(10))
open('raw.bin', 'wb').write(bytes(range(256)) * 3)
)";

TEST_F(MediaClipsTest, SoundFilesImportWithTheirSampleBytesAndDamagedOnesFail)
{
    std::string made = "true";
    for (const SoundCase &c : kGoodSounds)
        made += std::string(" && sox -n ") + c.sox_options + " " + c.file + " synth 0.1 sine 440";
    // More than 65535 bytes: the size is not cut to 16 bits.
    made += " && sox -n -r 44100 -c 2 -b 16 long.wav synth 1 sine 440";
    made += " && sox -n -r 8000 -e floating-point -b 32 float.wav synth 0.1 sine 440";
    made += " && sox -n -r 8000 -e a-law alaw.wav synth 0.1 sine 440";
    made += " && sox -n -r 96000 -b 16 fast.wav synth 0.1 sine 440";
    ASSERT_TRUE(Shell(made));
    ASSERT_TRUE(WriteFile(Path("damage.py"), kDamage));
    ASSERT_TRUE(Shell("python3 damage.py"));

    std::vector<std::string> names;
    for (const SoundCase &c : kGoodSounds)
        names.push_back(Path(c.file));
    names.push_back(Path("list.wav"));
    names.push_back(Path("long.wav"));
    // sox's own reading of each file gives its sample bytes: frames, channels and bits.
    std::string judge;
    for (const std::string &file : names)
        judge += "echo " + file.substr(folder_.size() + 1) + " $(( $(soxi -s " + file + ") * $(soxi -c " + file +
                 ") * $(soxi -b " + file + ") / 8 ))\n";
    std::vector<std::string> expected = Lines(Capture(judge));
    ASSERT_EQ(expected.size(), names.size());
    expected.push_back("raw.bin 768");

    std::string body;
    for (std::string file : names)
    {
        file = file.substr(folder_.size() + 1);
        body += "  import audioClip from file (tFolder & \"/" + file + "\")\n"
                "  put the short name of last audioClip && the size of audioClip \"" + file + "\"\n";
    }
    body += "  import audioClip from file (tFolder & \"/raw.bin\")\n"
            "  put the short name of last audioClip && the size of last audioClip\n";
    // Each damaged or refused file fails the import and adds no clip.
    const char *refused[] = {"cut.wav", "cut.aiff", "offset.au", "short.au", "float.wav", "alaw.wav", "fast.wav"};
    for (const char *file : refused)
    {
        body += std::string("  put the number of audioClips into tBefore\n"
                            "  try\n    import audioClip from file (tFolder & \"/") + file + "\")\n"
                "    put \"" + file + " imported\"\n  catch tError\n"
                "    put \"" + file + " refused\" && (the number of audioClips - tBefore)\n  end try\n";
        expected.push_back(std::string(file) + " refused 0");
    }
    std::vector<std::string> shown = Run(body);
    EXPECT_EQ(shown, expected);
}

// The saved stack holds each imported clip's sample bytes as sox decodes them from the file
// (big-endian from Sun audio and AIFF, little-endian from WAVE) followed by the format, channels,
// sample size and rate, big-endian. The loudness a script sets is bounded.
const char *kRecordJudge = R"(import struct, subprocess, sys
saved = open(sys.argv[1], 'rb').read()
for name, code in zip(sys.argv[2::2], sys.argv[3::2]):
    order = '-L' if name.endswith('.wav') else '-B'
    raw = subprocess.run(['sox', name, order, '-t', 'raw', '-'], capture_output=True).stdout
    info = [int(subprocess.run(['soxi', flag, name], capture_output=True, text=True).stdout) for flag in ('-c', '-b', '-r')]
    at = saved.find(struct.pack('>I', len(raw)) + raw)
    fields = struct.unpack('>4H', saved[at + 4 + len(raw):at + 12 + len(raw)]) if at >= 0 else None
    print(name, fields == (int(code), info[0], info[1] // 8, info[2]))
)";

TEST_F(MediaClipsTest, SavedClipsHoldTheImportedSamplesAndTheirLayout)
{
    struct Saved
    {
        const char *file, *sox_options, *format;
    };
    const Saved kSaved[] = {
        {"one.au", "-r 8000 -c 1 -e u-law", "1"},      {"two.au", "-r 8000 -c 1 -b 32 -e signed-integer", "0"},
        {"three.aiff", "-r 22050 -c 2 -b 16", "0"},     {"four.wav", "-r 11025 -c 1 -b 24", "2"},
        {"five.wav", "-r 8000 -c 2 -b 8", "2"},
    };
    std::string made = "true", body = "  create stack \"Sounds\"\n  set the defaultStack to \"Sounds\"\n";
    std::vector<std::string> args = {Path("sounds.zv")}, expected;
    for (const Saved &c : kSaved)
    {
        made += std::string(" && sox -n ") + c.sox_options + " " + c.file + " synth 0.1 sine 440";
        body += std::string("  import audioClip from file (tFolder & \"/") + c.file + "\")\n";
        args.push_back(c.file);
        args.push_back(c.format);
        expected.push_back(std::string(c.file) + " True");
    }
    ASSERT_TRUE(Shell(made));
    std::vector<std::string> shown = Run(body + "  set the playLoudness of audioClip 1 to 150\n"
                                                "  put the playLoudness of audioClip 1\n"
                                                "  set the playLoudness of audioClip 2 to -5\n"
                                                "  put the playLoudness of audioClip 2\n"
                                                "  save stack \"Sounds\" as (tFolder & \"/sounds.zv\")\n"
                                                "  put the result\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"100", "0", ""}));
    ASSERT_TRUE(WriteFile(Path("judge.py"), kRecordJudge));
    std::string command = "python3 judge.py";
    for (const std::string &arg : args)
        command += " " + Quoted(arg);
    EXPECT_EQ(Lines(Capture(command)), expected);
}

// A video clip holds the file's bytes unchanged: its text is the file (cmp judges) and its size
// the full byte count. The saved record holds the bytes, the frame rate only when one is set, and
// the scale times 65535 only when one was set; a scale beyond the stored field is clamped.
const char *kVideoJudge = R"(import struct, sys
saved = open(sys.argv[1], 'rb').read()
movie = open(sys.argv[2], 'rb').read()
record = struct.pack('>I', len(movie)) + movie
first = saved.find(record)
second = saved.find(record, first + 1)
print(struct.unpack('>Hi', saved[first + len(record):first + len(record) + 6]))
print(struct.unpack('>i', saved[second + len(record):second + len(record) + 4]))
)";

TEST_F(MediaClipsTest, VideoClipsKeepTheFilesBytesAndTheirSettings)
{
    ASSERT_TRUE(Shell("head -c 102400 /dev/urandom > movie.mov"));
    std::vector<std::string> shown = Run(
        "  create stack \"Movies\"\n"
        "  set the defaultStack to \"Movies\"\n"
        "  import videoClip from file (tFolder & \"/movie.mov\")\n"
        "  put the short name of videoClip 1 && the size of videoClip 1\n"
        "  put the text of videoClip 1 into URL (\"binfile:\" & tFolder & \"/back.mov\")\n"
        "  import videoClip from file (tFolder & \"/movie.mov\")\n"
        "  set the scale of videoClip 1 to 0.5\n"
        "  set the frameRate of videoClip 1 to 12\n"
        "  set the scale of videoClip 2 to 100000\n"
        "  save stack \"Movies\" as (tFolder & \"/movies.zv\")\n"
        "  try\n    import videoClip from file (tFolder & \"/missing.mov\")\n  catch tError\n"
        "    put \"missing refused\" && the number of videoClips\n  end try\n");
    std::vector<std::string> expected = {"movie.mov 102400", "missing refused 2"};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Shell("cmp movie.mov back.mov"));
    ASSERT_TRUE(WriteFile(Path("judge.py"), kVideoJudge));
    EXPECT_EQ(Lines(Capture("python3 judge.py movies.zv movie.mov")),
              (std::vector<std::string>{"(12, 32767)", "(2147483647,)"}));
}

// Played through a sink that writes a WAVE file, each sound comes out at its own rate and channel
// count, as long as the file, with the samples sox decodes from the file (µ-law within one step
// of the 8-bit output). "playStopped" with the clip's name follows, when "the sound" is done.
const char *kPlayJudge = R"(import array, subprocess, sys
source, played = sys.argv[1], sys.argv[2]
def info(path):
    return [subprocess.run(['soxi', flag, path], capture_output=True, text=True).stdout.strip() for flag in ('-r', '-c', '-s')]
def samples(path):
    a = array.array('i', subprocess.run(['sox', '-D', path, '-t', 'raw', '-e', 'signed', '-b', '32', '-L', '-'], capture_output=True).stdout)
    return a
step = (1 << 24) if source.endswith('mulaw.au') else 0
a, b = samples(source), samples(played)
print(info(source) == info(played), len(a) == len(b) and all(abs(x - y) <= step for x, y in zip(a, b)), len(a) > 0)
)";

TEST_F(MediaClipsTest, PlayedSoundsCarryTheFilesSamples)
{
    std::string made = "true";
    for (const SoundCase &c : kGoodSounds)
        made += std::string(" && sox -n ") + c.sox_options + " " + c.file + " synth 0.1 sine 440 vol 0.8";
    ASSERT_TRUE(Shell(made));
    ASSERT_TRUE(WriteFile(Path("judge.py"), kPlayJudge));
    for (const SoundCase &c : kGoodSounds)
    {
        SCOPED_TRACE(c.file);
        std::string file = c.file;
        std::vector<std::string> shown = RunWithSink(
            "  import audioClip from file (gFolder & \"/" + file + "\")\n"
            "  play audioClip \"" + file + "\"\n"
            "end startUp\n"
            "on playStopped pName\n  put \"stopped\" && pName && the sound\n  quit 0\nend playStopped\n",
            "wavenc ! filesink location=" + Path("played.wav"));
        EXPECT_EQ(shown, (std::vector<std::string>{"stopped " + file + " done"}));
        EXPECT_EQ(Lines(Capture("python3 judge.py " + file + " played.wav")),
                  (std::vector<std::string>{"True True True"}));
    }
}

// Without a sink that opens, "playStopped" still comes, no sooner than the sound would have
// ended; a clip whose rate is 0 plays nothing and ends at once.
TEST_F(MediaClipsTest, WithoutASinkPlayStoppedComesAfterTheSoundsLength)
{
    ASSERT_TRUE(Shell("sox -n -r 8000 -c 1 -b 16 half.wav synth 0.5 sine 440"));
    ASSERT_TRUE(WriteFile(Path("zero.py"), "import struct\n"
                                             "open('zero.au', 'wb').write(b'.snd' + struct.pack('>5I', 24, 8, 3, 0, 1) + bytes(8))\n"));
    ASSERT_TRUE(Shell("python3 zero.py"));
    struct Case
    {
        const char *file;
        int at_least_ms;
    };
    const Case kCases[] = {{"half.wav", 450}, {"zero.au", 0}};
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.file);
        std::string file = c.file;
        std::vector<std::string> shown = RunWithSink(
            "  import audioClip from file (gFolder & \"/" + file + "\")\n"
            "  global gStart\n  put the milliseconds into gStart\n"
            "  play audioClip \"" + file + "\"\n"
            "end startUp\n"
            "on playStopped pName\n  global gStart\n"
            "  put the milliseconds - gStart into tElapsed\n"
            "  put pName && (tElapsed >= " + std::to_string(c.at_least_ms) + ") && (tElapsed < 20000)\n"
            "  quit 0\nend playStopped\n",
            "no-such-sink-element");
        EXPECT_EQ(shown, (std::vector<std::string>{file + " true true"}));
    }
}

// A looping clip plays over and over until it is stopped: the output holds more than twice the
// file, each pass the file's samples; "playStopped" follows the stop. A µ-law clip played and then
// saved writes its µ-law bytes and format 1, not what was played.
TEST_F(MediaClipsTest, ALoopingClipRepeatsUntilStoppedAndAPlayedClipSavesItsOwnBytes)
{
    ASSERT_TRUE(Shell("sox -n -r 8000 -c 1 -b 16 beat.wav synth 0.2 sine 440 && "
                      "sox -n -r 8000 -c 1 -e u-law one.au synth 0.1 sine 440"));
    std::vector<std::string> shown = RunWithSink(
        "  import audioClip from file (gFolder & \"/beat.wav\")\n"
        "  play audioClip \"beat.wav\" looping\n"
        "  send \"stopIt\" to me in 900 milliseconds\n"
        "end startUp\n"
        "on stopIt\n  put the sound\n  play stop\nend stopIt\n"
        "on playStopped pName\n  put \"stopped\" && pName && the sound\n  quit 0\nend playStopped\n",
        "wavenc ! filesink sync=true location=" + Path("looped.wav"));
    EXPECT_EQ(shown, (std::vector<std::string>{"beat.wav", "stopped beat.wav done"}));
    ASSERT_TRUE(WriteFile(Path("loops.py"), R"(import array, subprocess
def samples(path):
    return array.array('i', subprocess.run(['sox', path, '-t', 'raw', '-e', 'signed', '-b', '32', '-L', '-'], capture_output=True).stdout)
one, looped = samples('beat.wav'), samples('looped.wav')
passes = len(looped) // len(one)
print(passes >= 2, all(looped[i * len(one):(i + 1) * len(one)] == one for i in range(passes)))
)"));
    EXPECT_EQ(Lines(Capture("python3 loops.py")), (std::vector<std::string>{"True True"}));

    shown = RunWithSink("  create stack \"Sounds\"\n"
                        "  set the defaultStack to \"Sounds\"\n"
                        "  import audioClip from file (gFolder & \"/one.au\")\n"
                        "  set the defaultStack to \"Road\"\n"
                        "  play audioClip \"one.au\" of stack \"Sounds\"\n"
                        "end startUp\n"
                        "on playStopped pName\n  global gFolder\n"
                        "  save stack \"Sounds\" as (gFolder & \"/sounds.zv\")\n"
                        "  put \"saved\" && pName && \"[\" & the result & \"]\"\n  quit 0\nend playStopped\n",
                        "wavenc ! filesink location=" + Path("played.wav"));
    EXPECT_EQ(shown, (std::vector<std::string>{"saved one.au []"}));
    ASSERT_TRUE(WriteFile(Path("judge.py"), kRecordJudge));
    EXPECT_EQ(Lines(Capture("python3 judge.py sounds.zv one.au 1")), (std::vector<std::string>{"one.au True"}));
}

} // namespace
