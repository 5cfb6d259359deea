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

} // namespace
