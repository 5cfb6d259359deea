// The read, write, seek and kill commands run from handler texts on real files in a temporary
// folder: text and binary, until a delimiter, for a count of characters, lines, items, words or
// numbers (whose bytes Python's struct judges), at a position from the start or the end, and
// past the end ("eof"); time-outs on a standard input that is a pipe; real child processes (cat
// and a small sh worker) read and written through pipes, and killed; then the parse errors of
// every form, and the socket forms of unknown sockets.

#include "foundation/foundation.h"
#include "system/process.h"
#include "system/system.h"
#include "modules/files_open.h"
#include "syntax/read_write_commands.h"

#include <gtest/gtest.h>

#include "support/python_judge.h"
#include "support/script_runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

struct ProcessStep
{
    const char *body;
    const char *output;
};

class ReadWriteCommandsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        char pattern[] = "/tmp/zv_read_write_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        ZVOpenFilesCloseAll();
        for (uint16_t i = 0; i < ZVProcessCount; i++)
            ZVSystemCloseProcess(i);
        ZVSystemKillAllProcesses();
        ZVProcessTableReap();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ScriptTest::TearDown();
    }

    std::string Path(const char *name) { return folder + "/" + name; }

    void MakeFile(const char *name, const std::string &bytes)
    {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }

    std::string FileBytes(const char *name)
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The body with every "F" placeholder line replaced: the script starts with the file's path
    // in f.
    std::string WithPath(const char *name, const std::string &body)
    {
        return "put \"" + Path(name) + "\" into f\n" + body;
    }

    // Steps run one after another on one child; p holds its name.
    template <size_t N> void RunProcessSteps(const std::string &name, const ProcessStep (&steps)[N])
    {
        for (const ProcessStep &step : steps)
        {
            std::string body = "put \"" + name + "\" into p\n" + step.body;
            SCOPED_TRACE(step.body);
            ExpectScript(body.c_str(), step.output, ScriptOutcome::kRuns, "");
        }
    }

    std::string folder;
};

struct FileCase
{
    const char *open; // the clause after "open file f"
    const char *body;
    const char *output;
};

// The file "t" holds "hello" LF "world" before each case.
const FileCase kFileCases[] = {
    {"for read", "read from file f until eof\nput it & \"|\" & the result into msg", "hello\nworld|eof"},
    {"for read", "read from file f for 3\nput it & \"|\" & the result into msg", "hel|"},
    {"for read", "read from file f for 3 chars\nread from file f for 2 chars\nput it into msg", "lo"},
    {"for read", "read from file f at 7 for 5\nput it into msg", "world"},
    {"for read", "read from file f at 1 for 1\nput it into msg", "h"},
    {"for read", "read from file f at -5 for 5 chars\nput it into msg", "world"},
    {"for read", "read from file f at eof for 5\nput it & \"|\" & the result into msg", "|eof"},
    {"for read", "put \"x\" into it\nread from file f at 0 for 1\nput it & \"|\" & the result into msg",
     "x|error seeking in file"},
    {"for read", "read from file f at \"abc\" for 1\nput the result into msg", "error seeking in file"},
    {"for read", "read from file f at 1e300 for 1\nput the result into msg", "error seeking in file"},
    {"for read", "read from file f for 1 line\nput it into msg", "hello\n"},
    {"for read", "read from file f for 2 lines\nput it into msg", "hello\nworld"},
    {"for read", "read from file f until \"o\"\nread from file f until \"o\"\nput it into msg", "\nwo"},
    {"for read", "read from file f until \"zz\"\nput it & \"|\" & the result into msg", "hello\nworld|eof"},
    {"for read", "read from file f for 100\nput it & \"|\" & the result into msg", "hello\nworld|eof"},
    {"for read", "read from file f for 4294967295 chars\nput the result into msg", "eof"},
    {"for read", "read from file f for 0\nput it & \"|\" & the result into msg", "|"},
    {"for read", "read from file f until eof in 2 seconds\nput it into msg", "hello\nworld"},
    {"for read", "read from file f for 2 bytes\nput it into msg", "he"},
    {"for binary read", "read from file f for 7\nput it into msg", "hello\nw"},
    {"for read", "write \"x\" to file f\nput the result into msg", "file is not open for write"},
    {"for append", "read from file f for 1\nput the result into msg", "file is not open for read"},
    {"for read", "read from file \"other\" for 1\nput the result into msg", "file is not open for read"},
    {"for read", "seek to 6 in file f\nread from file f for 5\nput it into msg", "world"},
    {"for read", "seek to -3 in file f\nread from file f until eof\nput it into msg", "rld"},
    {"for read", "read from file f for 2\nseek relative 2 in file f\nread from file f for 3\nput it into msg",
     "o\nw"},
    {"for read", "seek from 1 in file f\nread from file f for 1\nput it into msg", "e"},
    {"for read", "seek to eof in file f\nread from file f for 1\nput it & \"|\" & the result into msg", "|eof"},
    {"for update", "write \"J\" to file f at 0\nread from file f at 1 for 5\nput it into msg", "Jello"},
    {"for update", "write \"!\" to file f at eof\nread from file f at -2 for 2\nput it into msg", "d!"},
    {"for update", "write \"?\" to file f at -1\nread from file f at 1 until eof\nput it into msg", "hello\nworl?"},
    {"for update", "write \"x\" to file f at \"nowhere\"\nput the result into msg", "error seeking in file"},
};

TEST_F(ReadWriteCommandsTest, ReadsWritesAndSeeksOpenFiles)
{
    for (const FileCase &c : kFileCases)
    {
        SCOPED_TRACE(std::string(c.open) + ": " + c.body);
        MakeFile("t", "hello\nworld");
        std::string body = WithPath("t", std::string("open file f ") + c.open + "\n" + c.body + "\nclose file f");
        ExpectScript(body.c_str(), c.output, ScriptOutcome::kRuns, "");
        ZVOpenFilesCloseAll();
    }
}

TEST_F(ReadWriteCommandsTest, WritesThenReadsBack)
{
    std::string body = WithPath("w", "open file f for write\n"
                                     "write \"one\" & return & \"two\" to file f\n"
                                     "put the result into msg\n"
                                     "close file f\n"
                                     "open file f for append\n"
                                     "write \"!\" to file f\n"
                                     "close file f\n"
                                     "open file f for read\n"
                                     "read from file f for 1 line\n"
                                     "put \"[\" & it & \"]\" after msg\n"
                                     "read from file f until eof\n"
                                     "put \"[\" & it & \"]\" & the result after msg\n"
                                     "close file f");
    ExpectScript(body.c_str(), "[one\n][two!]eof", ScriptOutcome::kRuns, "");
    // Text writes LF as it is.
    EXPECT_EQ(FileBytes("w"), "one\ntwo!");
}

TEST_F(ReadWriteCommandsTest, TextReadsTakeEveryLineEnd)
{
    MakeFile("crlf", "a\r\nb\rc\nd\r");
    std::string body = WithPath("crlf", "open file f for read\nread from file f until eof\nput it into msg\nclose file f");
    ExpectScript(body.c_str(), "a\nb\nc\nd\n", ScriptOutcome::kRuns, "");
    body = WithPath("crlf", "open file f for read\nread from file f for 3 lines\nput it into msg\nclose file f");
    ExpectScript(body.c_str(), "a\nb\nc\n", ScriptOutcome::kRuns, "");
    // Binary keeps the bytes.
    body = WithPath("crlf", "open file f for binary read\nread from file f for 3\n"
                            "put the length of it into msg\nclose file f");
    ExpectScript(body.c_str(), "3", ScriptOutcome::kRuns, "");
}

TEST_F(ReadWriteCommandsTest, ReadsAndWritesInTheEntrysEncoding)
{
    // UTF-8 with its mark: detected on open; two-byte characters count as one.
    MakeFile("u8", "\xEF\xBB\xBF" "\xC3\xA9t\xC3\xA9");
    std::string body = WithPath("u8", "open file f for read\nread from file f at 4 for 2 chars\n"
                                      "put the length of it into msg\nclose file f");
    ExpectScript(body.c_str(), "2", ScriptOutcome::kRuns, "");
    MakeFile("u16", std::string("a\0\r\0\n\0b\0", 8));
    body = WithPath("u16", "open file f for \"UTF-16LE\" read\nread from file f until eof\n"
                           "put it into msg\nclose file f");
    ExpectScript(body.c_str(), "a\nb", ScriptOutcome::kRuns, "");
    body = WithPath("o16", "open file f for \"UTF-16BE\" write\nwrite \"hi\" to file f\nclose file f");
    ExpectScript(body.c_str(), "", ScriptOutcome::kRuns, "");
    EXPECT_EQ(FileBytes("o16"), std::string("\0h\0i", 4));
}

// Numbers written as a unit and read back; Python's struct makes the bytes the file must hold
// and the text the read must give: write puts the integers most significant byte first, read
// takes every number in the machine's order (least significant first), so the integers of more
// than one byte read back as their bytes reversed.
struct NumberCase
{
    const char *unit;
    const char *values;
    const char *format; // struct's, for the values as written; read takes it with "<"
    int count;
};
const NumberCase kNumberCases[] = {
    {"int1", "1,-2,127", ">3b", 3},
    {"uint1", "0,255", ">2B", 2},
    {"int2", "258,-2", ">2h", 2},
    {"uint2", "65535", ">H", 1},
    {"int4", "-5,100000", ">2i", 2},
    {"uint4", "4294967295,7", ">2I", 2},
    {"int8", "-5,4294967301", ">2q", 2},
    {"uint8", "4294967301", ">Q", 1},
    {"real4", "1.5,-0.25", "<2f", 2},
    {"real8", "3.25,-1e10", "<2d", 2},
};

TEST_F(ReadWriteCommandsTest, NumbersAreWrittenAndReadAsBinaryValues)
{
    std::string program = "import struct, sys\n"
                          "for fmt, values in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                          "    v = [float(x) if fmt[-1] in 'fd' else int(x) for x in values.split(',')]\n"
                          "    data = struct.pack(fmt, *v)\n"
                          "    back = struct.unpack('<' + fmt[1:], data)\n"
                          "    text = ','.join('%f' % x if fmt[-1] in 'fd' else str(x) for x in back)\n"
                          "    print(data.hex(), text)\n";
    std::vector<std::string> args;
    for (const NumberCase &c : kNumberCases)
    {
        args.push_back(c.format);
        args.push_back(c.values);
    }
    std::vector<std::string> judged = RunPython(program, args);
    ASSERT_EQ(judged.size(), std::size(kNumberCases)) << "python3 did not answer";
    for (size_t i = 0; i < judged.size(); i++)
    {
        const NumberCase &c = kNumberCases[i];
        SCOPED_TRACE(c.unit);
        std::string hex = judged[i].substr(0, judged[i].find(' ')), text = judged[i].substr(hex.size() + 1);
        std::string write = WithPath("n", std::string("open file f for binary write\nwrite \"") + c.values +
                                              "\" to file f as " + c.unit + "\nput the result into msg\nclose file f");
        ExpectScript(write.c_str(), "", ScriptOutcome::kRuns, "");
        EXPECT_EQ(Hex(FileBytes("n")), hex);
        // One more than was written: the list stops at the end.
        std::string read = WithPath("n", "open file f for binary read\nread from file f for " +
                                             std::to_string(c.count + 1) + " " + c.unit +
                                             "\nput it & \"|\" & the result into msg\nclose file f");
        ExpectScript(read.c_str(), (text + "|eof").c_str(), ScriptOutcome::kRuns, "");
        // A native text file reads numbers from its bytes too.
        read = WithPath("n", "open file f for read\nread from file f for " + std::to_string(c.count) + " " +
                                 c.unit + "\nput it into msg\nclose file f");
        ExpectScript(read.c_str(), text.c_str(), ScriptOutcome::kRuns, "");
    }
}

const ScriptCase kUnitCases[] = {
    // The file "u" holds "a,b c  d,e" before each case.
    {"open file f for read\nread from file f for 2 items\nput it into msg", "a,b c  d,", ScriptOutcome::kRuns, ""},
    {"open file f for read\nread from file f for 2 words\nput it into msg", "a,b c ", ScriptOutcome::kRuns, ""},
    {"open file f for read\nread from file f for 9 items\nput it & \"|\" & the result into msg", "a,b c  d,e|eof",
     ScriptOutcome::kRuns, ""},
    {"open file f for read\nread from file f for 2 word\nread from file f for 2 words\nput it & \"|\" & the result "
     "into msg",
     " d,e|eof", ScriptOutcome::kRuns, ""},
    {"open file f for \"UTF-8\" read\nread from file f for 1 int2\nput the result into msg", "error reading file",
     ScriptOutcome::kRuns, ""},
};

TEST_F(ReadWriteCommandsTest, ItemsWordsAndNumberErrors)
{
    for (const ScriptCase &c : kUnitCases)
    {
        SCOPED_TRACE(c.body);
        MakeFile("u", "a,b c  d,e");
        ExpectScript(WithPath("u", c.body).c_str(), c.output, c.outcome, c.code);
        ZVOpenFilesCloseAll();
    }
    // Nothing of a list with a piece that is not a number is written.
    ExpectScript(WithPath("u", "open file f for binary update\nwrite \"1,x\" to file f at 0 as int1").c_str(), "",
                 ScriptOutcome::kExecError, "222");
    EXPECT_EQ(FileBytes("u"), "a,b c  d,e");
}

// The standard input as a pipe the test writes: a read waits for what has not arrived until its
// time-out, and gives what came so far with "timed out".
TEST_F(ReadWriteCommandsTest, StandardInputReadsTimeOut)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(pipe_ends[0], 0), 0);
    close(pipe_ends[0]);
    const char *kReadLine = "read from stdin for 1 line in 100 milliseconds\nput it & \"|\" & the result into msg";
    ExpectScript(kReadLine, "|timed out", ScriptOutcome::kRuns, "");
    ASSERT_EQ(write(pipe_ends[1], "abc\nxy", 6), 6);
    ExpectScript(kReadLine, "abc\n|", ScriptOutcome::kRuns, "");
    ExpectScript(kReadLine, "xy|timed out", ScriptOutcome::kRuns, "");
    ExpectScript("read from stdin for 2 chars in 0 ticks\nput it & \"|\" & the result into msg", "|timed out",
                 ScriptOutcome::kRuns, "");
    ASSERT_EQ(write(pipe_ends[1], "1 2 3", 5), 5);
    ExpectScript("read from stdin until \" \" in 1 second\nput it & \"|\" & the result into msg", "1 |",
                 ScriptOutcome::kRuns, "");
    close(pipe_ends[1]);
    // With the writer gone the rest is read and the end shows.
    ExpectScript(kReadLine, "2 3|eof", ScriptOutcome::kRuns, "");
    dup2(saved, 0);
    close(saved);
}

const ScriptCase kErrorCases[] = {
    {"read file \"f\" for 1", "", ScriptOutcome::kParseError, "311"},
    {"read from", "", ScriptOutcome::kParseError, "313"},
    {"read from nothing \"f\" for 1", "", ScriptOutcome::kParseError, "309"},
    {"read from file", "", ScriptOutcome::kParseError, "308"},
    {"read from file \"f\" at", "", ScriptOutcome::kParseError, "305"},
    {"read from file \"f\"", "", ScriptOutcome::kParseError, "310"},
    {"read from file \"f\" sometimes 1", "", ScriptOutcome::kParseError, "312"},
    {"read from file \"f\" for", "", ScriptOutcome::kParseError, "306"},
    {"read from file \"f\" for 1 in", "", ScriptOutcome::kParseError, "449"},
    {"read from file \"f\" for 1 in", "", ScriptOutcome::kParseError, "392"},
    {"read from socket \"s\" with message", "", ScriptOutcome::kParseError, "307"},
    {"read from file \"f\" for 1 with message", "", ScriptOutcome::kParseError, "307"},
    {"write", "", ScriptOutcome::kParseError, "454"},
    {"write 1", "", ScriptOutcome::kParseError, "457"},
    {"write 1 to", "", ScriptOutcome::kParseError, "458"},
    {"write 1 to nothing", "", ScriptOutcome::kParseError, "456"},
    {"write 1 to file", "", ScriptOutcome::kParseError, "455"},
    {"write 1 to file \"f\" at", "", ScriptOutcome::kParseError, "453"},
    {"write 1 to socket \"s\" with message", "", ScriptOutcome::kParseError, "453"},
    {"seek", "", ScriptOutcome::kParseError, "362"},
    {"seek over 1 in file \"f\"", "", ScriptOutcome::kParseError, "357"},
    {"seek to", "", ScriptOutcome::kParseError, "360"},
    {"seek to 1", "", ScriptOutcome::kParseError, "361"},
    {"seek to 1 in", "", ScriptOutcome::kParseError, "363"},
    {"seek to 1 in folder \"f\"", "", ScriptOutcome::kParseError, "359"},
    {"seek to 1 in file", "", ScriptOutcome::kParseError, "358"},
    {"kill", "", ScriptOutcome::kParseError, "211"},
    {"kill 9 \"p\"", "", ScriptOutcome::kParseError, "211"},
    {"kill process", "", ScriptOutcome::kParseError, "210"},
    // Counts and positions are checked before use.
    {"read from file \"f\" for -1", "", ScriptOutcome::kExecError, "478"},
    {"read from file \"f\" for 99999999999", "", ScriptOutcome::kExecError, "478"},
    {"read from file \"f\" for \"many\"", "", ScriptOutcome::kExecError, "478"},
    {"read from file \"f\" for no", "", ScriptOutcome::kExecError, "478"},
    {"read from file \"f\" for 1 in \"soon\"", "", ScriptOutcome::kExecError, "473"},
    {"read from file \"f\" while 1", "", ScriptOutcome::kExecError, "472"},
    {"read from file \"f\" for 1.5", "", ScriptOutcome::kExecError, "478"},
    {"seek to 1 in file \"nope\"", "", ScriptOutcome::kExecError, "523"},
    {"seek to \"abc\" in file \"nope\"", "", ScriptOutcome::kExecError, "522"},
    // Processes that are not open; a kill of a name that is none, or of a process that is not
    // the engine's own child, does nothing.
    {"read from process \"p\" for 1\nput the result into msg", "process is not open for read", ScriptOutcome::kRuns, ""},
    {"read from process \"p\" until empty\nput the result into msg", "process is not open for read",
     ScriptOutcome::kRuns, ""},
    {"write 1 to process \"p\"\nput the result into msg", "process is not open for write", ScriptOutcome::kRuns, ""},
    {"kill process \"p\"\nput the result into msg", "", ScriptOutcome::kRuns, ""},
    {"kill \"KILL\" process \"1\"\nput the result into msg", "", ScriptOutcome::kRuns, ""},
    {"kill process the processId\nput the result into msg", "", ScriptOutcome::kRuns, ""},
    // Sockets of unknown names.
    {"read from socket \"s\" with message \"m\"\nput the result into msg", "socket is not open", ScriptOutcome::kRuns, ""},
    {"read from socket \"s\" for 3\nput the result into msg", "socket is not open", ScriptOutcome::kRuns, ""},
    {"write 1 to socket \"s\" with message \"m\"\nput the result into msg", "socket is not open",
     ScriptOutcome::kRuns, ""},
    // The standard streams.
    {"write \"\" to stdout\nput the result into msg", "", ScriptOutcome::kRuns, ""},
    {"write \"\" to stderr as chars\nput the result into msg", "", ScriptOutcome::kRuns, ""},
    {"write \".\" to stderr\nput the result into msg", "", ScriptOutcome::kRuns, ""},
    {"read from file \"never\" for 1\nput the result into msg", "file is not open for read", ScriptOutcome::kRuns, ""},
};

// cat echoes what is written: lines (CR LF read as LF), a delimiter, a count of characters,
// what has arrived, a time-out of 0, and the end of its input written as the eof character,
// after which cat ends and the rest is read to "eof".
TEST_F(ReadWriteCommandsTest, TextProcessReadsWhatCatEchoes)
{
    const ProcessStep kSteps[] = {
        {"open process p for update\nput the result into msg", ""},
        {"write \"a\" & numToChar(13) & linefeed & \"bc;de\" & linefeed to process p\nput the result into msg", ""},
        {"read from process p for 1 line in 2 seconds\nput it & \"|\" & the result into msg", "a\n|"},
        {"read from process p until \";\" in 2 seconds\nput it & \"|\" & the result into msg", "bc;|"},
        {"read from process p for 2 chars in 2 seconds\nput it & \"|\" & the result into msg", "de|"},
        {"read from process p for 1 line in 0 milliseconds\nput it & \"|\" & the result into msg", "\n|"},
        {"read from process p for 1 line in 0 milliseconds\nput it & \"|\" & the result into msg", "|timed out"},
        {"write \"gh\" to process p\nread from process p for 1 char in 2 seconds\n"
         "read from process p until empty\nput it & \"|\" & the result into msg",
         "h|"},
        {"write \"tail\" & eof & \"lost\" to process p\nput the result into msg", ""},
        {"write \"x\" to process p\nput the result into msg", "process is not open for write"},
        {"read from process p until eof in 5 seconds\nput it & \"|\" & the result into msg", "tail|eof"},
        {"put the openProcesses into msg", ""},
    };
    RunProcessSteps("/bin/cat", kSteps);
}

// Reals go to a process and come back in the same size and byte order.
TEST_F(ReadWriteCommandsTest, BinaryProcessRealsRoundTrip)
{
    const ProcessStep kSteps[] = {
        {"open process p for binary update\nwrite \"1.5,-0.25\" to process p as real4\n"
         "read from process p for 2 real4 in 2 seconds\nput it & \"|\" & the result into msg",
         "1.500000,-0.250000|"},
        {"write \"3.25\" to process p as real8\nread from process p for 1 real8 in 2 seconds\n"
         "put it & \"|\" & the result into msg",
         "3.250000|"},
        {"kill process p\nput the result & \"|\" & the openProcesses into msg", "|"},
    };
    RunProcessSteps("/bin/cat", kSteps);
}

// A child that writes numbers in the machine's byte order (Python's struct packs them) is read
// for 3 int2 units and the rest in the other integer units.
TEST_F(ReadWriteCommandsTest, BinaryProcessNumbersReadInTheMachinesOrder)
{
    MakeFile("numbers.py", "import struct, sys\n"
                           "sys.stdout.buffer.write(struct.pack('<3h', -2, 300, 7) + struct.pack('<2H', 65535, 258)"
                           " + struct.pack('<2i', -70000, 5) + struct.pack('<I', 4294967295))\n");
    const ProcessStep kSteps[] = {
        {"open process p for binary read\nread from process p for 3 int2 in 5 seconds\n"
         "put it & \"|\" & the result into msg",
         "-2,300,7|"},
        {"read from process p for 2 uint2 in 5 seconds\nput it & \"|\" & the result into msg", "65535,258|"},
        {"read from process p for 2 int4 in 5 seconds\nput it & \"|\" & the result into msg", "-70000,5|"},
        {"read from process p for 2 uint4 in 5 seconds\nput it & \"|\" & the result into msg", "4294967295|eof"},
    };
    RunProcessSteps("/usr/bin/python3 " + Path("numbers.py"), kSteps);
}

// The installer's worker pattern: a worker opened for binary update is read for 1 line with a
// time-out of 0 until "eof", and told to cancel once it reports progress.
TEST_F(ReadWriteCommandsTest, WorkerPatternReadsLinesWithoutWaiting)
{
    MakeFile("worker.sh", "printf 'phase 1\\nprogress 50\\n'\nread line\nprintf 'got %s\\n' \"$line\"\n");
    const ProcessStep kSteps[] = {
        {"open process p for binary update\n"
         "put false into sent\n"
         "repeat 1000 times\n"
         "  read from process p for 1 line in 0 milliseconds\n"
         "  put the result into r\n"
         "  if it is not empty then put it & r & \";\" after got\n"
         "  if r is \"eof\" then exit repeat\n"
         "  if got contains \"progress\" and not sent then\n"
         "    write \"cancel\" & linefeed to process p\n"
         "    put true into sent\n"
         "  end if\n"
         "  wait 10 milliseconds\n"
         "end repeat\n"
         "put got & r & \"|\" & the openProcesses into msg",
         "phase 1\n;progress 50\n;got cancel\n;eof|"},
    };
    RunProcessSteps("/bin/sh " + Path("worker.sh"), kSteps);
}

// The exit of one child is seen while another ended child's output still waits unread.
TEST_F(ReadWriteCommandsTest, EndOfOneProcessDoesNotWaitForAnother)
{
    const ProcessStep kSteps[] = {
        {"open process \"/bin/echo x\" for read\nwait 200 milliseconds\nopen process p for update\n"
         "write \"y\" & eof to process p\nread from process p until eof in 2 seconds\n"
         "put it & \"|\" & the result & \"|\" & the openProcesses into msg",
         "y|eof|/bin/echo x"},
    };
    RunProcessSteps("/bin/cat", kSteps);
}

// Killing an open process ends it at once and removes it from the list.
TEST_F(ReadWriteCommandsTest, KillEndsAnOwnChild)
{
    const ProcessStep kSteps[] = {
        {"open process p for update\nput the openProcesses is p into msg", "true"},
        {"kill process p\nput the result & \"|\" & the openProcesses into msg", "|"},
        {"read from process p for 1\nput the result into msg", "process is not open for read"},
    };
    RunProcessSteps("/bin/sleep 30", kSteps);
}

TEST_F(ReadWriteCommandsTest, ParseAndExecutionErrors)
{
    for (const ScriptCase &c : kErrorCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

// The socket forms reach the Network module, which answers in the result.
TEST_F(ReadWriteCommandsTest, SocketFormsReachTheNetworkModule)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("write 1 to socket \"s\" with message \"m\"", status));
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(GlobalText("ZVresult"), "socket is not open");
    ASSERT_TRUE(Run("read from socket \"s\" with message \"m\"", status));
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(GlobalText("ZVresult"), "socket is not open");
}

} // namespace
