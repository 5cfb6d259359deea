// What scripts get back from the engine run as a process: numbers read from files and child
// processes, the process test of "there is", text encodings, binaryDecode's "U", other languages,
// never-assigned locals, card names, the main stacks after a delete, and the shell and registry
// functions. Python's struct and codecs make the bytes and judge the answers where they can.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// urlEncode writes a line feed as "%0D%0A".
std::string UrlDecode(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++)
    {
        if (text.compare(i, 6, "%0D%0A") == 0)
        {
            out += '\n';
            i += 5;
        }
        else if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size())
        {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// A line of the script's own output: what "note" put out.
struct Shown
{
    std::string label, value;
};

class ScriptAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-answers-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Path(const std::string &name) { return folder_ + "/" + name; }

    // Runs the body in startUp of the main stack, with tFolder holding the test's folder and
    // "note label, value" printing one line; the registry lives in the folder. Answers what was
    // shown, in order.
    std::vector<Shown> Run(const std::string &body)
    {
        std::string script = "on startUp\n  put \"" + folder_ + "\" into tFolder\n" + body +
                             "  quit 0\nend startUp\n"
                             "on note pLabel, pValue\n  put pLabel & tab & urlEncode(pValue)\nend note\n";
        std::string program = PackScriptProject(folder_, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, folder_,
                                     {.seconds = 30, .extra_env = {"ZOVALIN_REGISTRY=" + folder_ + "/registry"}});
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        std::vector<Shown> shown;
        std::istringstream lines(outcome.out);
        std::string line;
        while (std::getline(lines, line))
        {
            size_t tab = line.find('\t');
            if (tab != std::string::npos)
                shown.push_back({line.substr(0, tab), UrlDecode(line.substr(tab + 1))});
        }
        return shown;
    }

    // Runs the body and compares each shown line with the expected one of the same place.
    void ExpectShown(const std::string &body, const std::vector<Shown> &expected)
    {
        std::vector<Shown> shown = Run(body);
        ASSERT_EQ(shown.size(), expected.size()) << body;
        for (size_t i = 0; i < shown.size(); i++)
        {
            EXPECT_EQ(shown[i].label, expected[i].label);
            EXPECT_EQ(shown[i].value, expected[i].value) << expected[i].label;
        }
    }

    std::string folder_;
};

// ---- Numbers read in the machine's byte order ----

// Each unit's numbers, packed little-endian by Python's struct into a file of their own.
struct NumberCase
{
    const char *unit;
    char format; // struct's letter
    const char *values;
};
const NumberCase kNumberCases[] = {
    {"int2", 'h', "-2,300,7"},       {"uint2", 'H', "65535,258"},     {"int4", 'i', "-70000,16777216"},
    {"uint4", 'I', "4294967295,1"},  {"int1", 'b', "-128,127"},      {"uint1", 'B', "255,0"},
    {"real4", 'f', "1.5,-0.25"},     {"real8", 'd', "3.25,-1e10"},
};

TEST_F(ScriptAnswersTest, NumbersReadFromFilesAndProcessesTakeTheMachinesByteOrder)
{
    // Python writes each file and prints the text a read must give: the values as struct reads
    // them back, reals with six decimals.
    std::string program = "import struct, sys\n"
                          "folder = sys.argv[1]\n"
                          "for unit, fmt, values in zip(sys.argv[2::3], sys.argv[3::3], sys.argv[4::3]):\n"
                          "    v = [float(x) if fmt in 'fd' else int(x) for x in values.split(',')]\n"
                          "    data = struct.pack('<%d%s' % (len(v), fmt), *v)\n"
                          "    open(folder + '/' + unit, 'wb').write(data)\n"
                          "    back = struct.unpack('<%d%s' % (len(v), fmt), data)\n"
                          "    print(unit, ','.join('%f' % x if fmt in 'fd' else str(x) for x in back))\n";
    std::vector<std::string> args = {folder_};
    for (const NumberCase &c : kNumberCases)
    {
        args.push_back(c.unit);
        args.push_back(std::string(1, c.format));
        args.push_back(c.values);
    }
    std::vector<std::string> judged = RunPython(program, args);
    ASSERT_EQ(judged.size(), std::size(kNumberCases)) << "python3 did not answer";

    std::string body;
    std::vector<Shown> expected;
    for (size_t i = 0; i < judged.size(); i++)
    {
        const NumberCase &c = kNumberCases[i];
        std::string count = std::to_string(std::count(c.values, c.values + strlen(c.values), ',') + 1);
        body += std::string("  put tFolder & \"/") + c.unit + "\" into tPath\n"
                "  open file tPath for binary read\n"
                "  read from file tPath for " + count + " " + c.unit + "\n"
                "  note \"file " + c.unit + "\", it & \"|\" & the result\n"
                "  close file tPath\n";
        expected.push_back({std::string("file ") + c.unit, judged[i].substr(judged[i].find(' ') + 1) + "|"});
    }
    // The same bytes from a child process's output: a read for 3 int2 units.
    body += "  put \"/bin/cat \" & tFolder & \"/int2\" into tCat\n"
            "  open process tCat for binary read\n"
            "  read from process tCat for 3 int2 in 5 seconds\n"
            "  note \"process int2\", it & \"|\" & the result\n"
            "  close process tCat\n";
    expected.push_back({"process int2", "-2,300,7|"});
    ExpectShown(body, expected);
}

// ---- there is a process ----

TEST_F(ScriptAnswersTest, AProcessIsThereWhileItIsOpen)
{
    ExpectShown("  put \"/bin/sleep 30\" into tSleep\n"
                "  note \"before\", there is a process tSleep\n"
                "  open process tSleep for neither\n"
                "  note \"open\", there is a process tSleep\n"
                "  note \"not\", there is not a process tSleep\n"
                "  note \"listed\", the openProcesses\n"
                "  note \"other\", there is a process \"/bin/sleep 31\"\n"
                "  kill process tSleep\n"
                "  note \"killed\", there is a process tSleep\n"
                "  note \"killed not\", there is not a process tSleep\n",
                {{"before", "false"},
                 {"open", "true"},
                 {"not", "false"},
                 {"listed", "/bin/sleep 30"},
                 {"other", "false"},
                 {"killed", "false"},
                 {"killed not", "true"}});
}

// ---- textEncode and textDecode take every name of their table ----

struct EncodingCase
{
    const char *name;  // as the script writes it
    const char *codec; // Python's
    bool wide;         // takes characters beyond the 8-bit sets and the Basic Multilingual Plane
};
const EncodingCase kEncodingCases[] = {
    {"ascii", "ascii", false},        {"ISO-8859-1", "latin-1", false}, {"MacRoman", "mac_roman", false},
    {"native", "cp1252", false},      {"CP1252", "cp1252", false},      {"UTF-8", "utf-8", true},
    {"utf_8", "utf-8", true},         {"UTF-16", "utf-16-le", true},    {"UTF-16LE", "utf-16-le", true},
    {"UTF-16BE", "utf-16-be", true},  {"UTF-32", "utf-32-le", true},    {"UTF-32LE", "utf-32-le", true},
    {"UTF-32BE", "utf-32-be", true},
};

// The code points of the texts: one of each set's own characters and some no 8-bit set has.
const char kNarrowText[] = "0x61,0xE9,0x20AC,0x3A9,0x2122,0xFF";
const char kWideText[] = "0x61,0xE9,0x20AC,0x3A9,0x1F600";

TEST_F(ScriptAnswersTest, TextEncodingsAreJudgedByPythonsCodecs)
{
    // Python gives, per row, the bytes of the text in hex (a character the set lacks becomes
    // "?"), and for the 8-bit sets the UTF-8 of all 256 bytes decoded.
    std::string program = "import sys\n"
                          "def text(points): return ''.join(chr(int(p, 16)) for p in points.split(','))\n"
                          "for codec, points in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                          "    encoded = text(points).encode(codec, 'replace').hex()\n"
                          "    decoded = ''\n"
                          "    if codec in ('latin-1', 'mac_roman'):\n"
                          "        decoded = bytes(range(256)).decode(codec).encode('utf-8').hex()\n"
                          "    print(encoded, decoded)\n";
    std::vector<std::string> args;
    for (const EncodingCase &c : kEncodingCases)
    {
        args.push_back(c.codec);
        args.push_back(c.wide ? kWideText : kNarrowText);
    }
    std::vector<std::string> judged = RunPython(program, args);
    ASSERT_EQ(judged.size(), std::size(kEncodingCases)) << "python3 did not answer";

    std::string body = "  repeat with i = 0 to 255\n    put numToByte(i) after tAll\n  end repeat\n";
    for (const char *text : {kNarrowText, kWideText})
    {
        body += std::string("  put empty into t\n  repeat for each item p in \"") + text + "\"\n"
                "    put numToCodepoint(p) after t\n  end repeat\n"
                "  put t into tText[" + (text == kWideText ? "\"wide\"" : "\"narrow\"") + "]\n";
    }
    std::vector<Shown> expected;
    for (size_t i = 0; i < judged.size(); i++)
    {
        const EncodingCase &c = kEncodingCases[i];
        std::string hex = judged[i].substr(0, judged[i].find(' ')), all = judged[i].substr(hex.size() + 1);
        std::string which = c.wide ? "\"wide\"" : "\"narrow\"";
        body += std::string("  get binaryDecode(\"H*\", textEncode(tText[") + which + "], \"" + c.name + "\"), h)\n"
                "  note \"encode " + c.name + "\", h\n"
                // The text decoded from Python's bytes is the text again, as UTF-8.
                "  put textDecode(binaryEncode(\"H*\", \"" + hex + "\"), \"" + c.name + "\") into tBack\n"
                "  get binaryDecode(\"H*\", textEncode(tBack, \"UTF-8\"), h)\n"
                "  note \"decode " + c.name + "\", h\n";
        expected.push_back({std::string("encode ") + c.name, hex});
        std::vector<std::string> back = RunPython(
            "import sys\nprint(bytes.fromhex(sys.argv[1]).decode(sys.argv[2]).encode('utf-8').hex())\n",
            {hex, c.codec});
        ASSERT_EQ(back.size(), 1u);
        expected.push_back({std::string("decode ") + c.name, back[0]});
        if (!all.empty())
        {
            body += std::string("  get binaryDecode(\"H*\", textEncode(textDecode(tAll, \"") + c.name +
                    "\"), \"UTF-8\"), h)\n  note \"all " + c.name + "\", h\n";
            expected.push_back({std::string("all ") + c.name, all});
        }
    }
    // A name that reduces to none of the table's is refused.
    body += "  try\n    get textEncode(\"a\", \"UTF-7\")\n  catch e\n    note \"unknown\", item 1 of e\n  end try\n";
    expected.push_back({"unknown", "825"});
    ExpectShown(body, expected);
}

// ---- binaryDecode "U" ----

struct SpacesCase
{
    const char *format;
    const char *codec;  // Python's, for the text's bytes
    const char *text;   // encoded, then the zero bytes appended
    int zeros;
    const char *expected;
    int expected_zeros; // NUL characters that end the expected text
};
const SpacesCase kSpacesCases[] = {
    {"U*", "cp1252", "AB  ", 0, "AB", 0},
    {"U4", "cp1252", "A B ", 0, "A B", 0},
    {"U{utf16le}*", "utf-16-le", "AB  ", 0, "AB", 0},
    {"U{utf16le}*", "utf-16-le", "AB ", 1, "AB", 0},
    {"U{utf16be}*", "utf-16-be", "AB ", 0, "AB", 0},
    {"U{utf32le}*", "utf-32-le", "AB  ", 0, "AB", 0},
    {"U{utf32be}*", "utf-32-be", "AB ", 3, "AB", 0},
    {"U{utf8}*", "utf-8", "\xc3\xa9 ", 0, "\xc3\xa9", 0},
    // Zero bytes without a space before them are not padding of spaces.
    {"U{utf16le}*", "utf-16-le", "AB", 2, "AB", 1},
};

TEST_F(ScriptAnswersTest, BinaryDecodeUDropsTrailingEncodedSpaces)
{
    // Python makes the bytes to decode and the UTF-8 of the text they must give.
    const char *const kBytes = "import sys\nprint((sys.argv[1].encode(sys.argv[2]) + bytes(int(sys.argv[3]))).hex())\n";
    const char *const kUtf8 = "import sys\nprint((sys.argv[1] + chr(0) * int(sys.argv[2])).encode('utf-8').hex())\n";
    std::string body;
    std::vector<Shown> expected;
    for (const SpacesCase &c : kSpacesCases)
    {
        std::vector<std::string> made = RunPython(kBytes, {c.text, c.codec, std::to_string(c.zeros)});
        ASSERT_EQ(made.size(), 1u);
        std::string label = std::string(c.format) + " " + made[0];
        body += "  get binaryDecode(\"" + std::string(c.format) + "\", binaryEncode(\"H*\", \"" + made[0] + "\"), v)\n"
                "  get binaryDecode(\"H*\", textEncode(v, \"UTF-8\"), h)\n"
                "  note \"" + label + "\", h\n";
        std::vector<std::string> hex = RunPython(kUtf8, {c.expected, std::to_string(c.expected_zeros)});
        ASSERT_EQ(hex.size(), 1u);
        expected.push_back({label, hex[0]});
    }
    // What binaryEncode pads with spaces and zeros reads back without them.
    body += "  get binaryDecode(\"U{utf16le}7\", binaryEncode(\"U{utf16le}7\", \"AB\"), v)\n"
            "  note \"round trip\", \"[\" & v & \"]\"\n";
    expected.push_back({"round trip", "[AB]"});
    ExpectShown(body, expected);
}

// ---- Other languages ----

TEST_F(ScriptAnswersTest, AScriptInAnotherLanguageThatFailsAnswersEmpty)
{
    ExpectShown("  do \"result = 6*7\" as \"JavaScript\"\n"
                "  note \"runs\", the result\n"
                "  do \"result = (\" as \"JavaScript\"\n"
                "  note \"syntax error\", \"[\" & the result & \"]\"\n"
                "  do \"result = 1; throw new Error('x')\" as \"JScript\"\n"
                "  note \"thrown\", \"[\" & the result & \"]\"\n"
                "  do \"result = 1\" as \"VBScript\"\n"
                "  note \"unknown\", the result\n",
                {{"runs", "42"},
                 {"syntax error", "[]"},
                 {"thrown", "[]"},
                 {"unknown", "alternate language not found"}});
}

// ---- Locals never assigned ----

TEST_F(ScriptAnswersTest, PuttingIntoANeverAssignedLocalStartsFromEmpty)
{
    ExpectShown("  local tBar, tBaz, tQux, tRead\n"
                "  note \"read\", tRead\n"
                "  put \"x\" after tBar\n"
                "  note \"after\", tBar\n"
                "  put \"y\" before tBaz\n"
                "  note \"before\", tBaz\n"
                "  put \"z\" into tQux\n"
                "  put \"w\" after tQux\n"
                "  note \"assigned\", tQux\n"
                "  put \"u\" after tUndeclared\n"
                "  note \"undeclared\", tUndeclared\n",
                {{"read", "tRead"}, {"after", "x"}, {"before", "y"}, {"assigned", "zw"}, {"undeclared", "u"}});
}

// ---- Card names ----

TEST_F(ScriptAnswersTest, TheCardNamesGiveShortNamesAndThePropertiesAnEmptyName)
{
    ExpectShown("  create card \"Second\"\n"
                "  note \"card names\", the cardNames of this stack\n"
                "  put the properties of card 1 into tProps\n"
                "  note \"unnamed\", \"[\" & tProps[\"name\"] & \"]\"\n"
                "  put the properties of card \"Second\" into tProps\n"
                "  note \"named\", tProps[\"name\"]\n"
                "  note \"short name\", the short name of card 1\n",
                {{"card names", "card id 1002\nSecond"},
                 {"unnamed", "[]"},
                 {"named", "Second"},
                 {"short name", "card id 1002"}});
}

// ---- The main stacks after delete ----

TEST_F(ScriptAnswersTest, ADeletedStackLeavesTheMainStacks)
{
    ExpectShown("  create stack \"Saved\"\n"
                "  save stack \"Saved\" as (tFolder & \"/saved.zv\")\n"
                "  note \"saved\", the mainStacks\n"
                "  delete stack \"Saved\"\n"
                "  note \"deleted\", the mainStacks\n"
                "  note \"file\", there is a file (tFolder & \"/saved.zv\")\n"
                "  create stack \"Opened\"\n"
                "  save stack \"Opened\" as (tFolder & \"/opened.zv\")\n"
                "  go stack \"Opened\"\n"
                "  delete stack \"Opened\"\n"
                "  note \"opened\", the mainStacks & \"|\" & the openStacks\n",
                {{"saved", "Road\nSaved"}, {"deleted", "Road"}, {"file", "true"}, {"opened", "Road|"}});
}

// ---- shell, listRegistry and deleteRegistry ----

TEST_F(ScriptAnswersTest, ShellAndTheRegistryFunctionsReachTheirRoutines)
{
    ExpectShown("  note \"shell\", shell(\"printf 'a\\r\\nb'; echo\")\n"
                "  note \"shell result\", \"[\" & the result & \"]\"\n"
                "  get shell(\"exit 3\")\n"
                "  note \"exit code\", the result\n"
                "  get setRegistry(\"HKEY_CURRENT_USER\\Software\\ZvTest\\One\\v\", \"1\")\n"
                "  get setRegistry(\"HKEY_CURRENT_USER\\Software\\ZvTest\\Two\\v\", \"2\")\n"
                "  note \"listed\", listRegistry(\"HKEY_CURRENT_USER\\Software\\ZvTest\")\n"
                "  note \"deleted\", deleteRegistry(\"HKEY_CURRENT_USER\\Software\\ZvTest\\One\") & \"|\" & "
                "the result\n"
                "  note \"left\", listRegistry(\"HKEY_CURRENT_USER\\Software\\ZvTest\")\n"
                "  note \"again\", deleteRegistry(\"HKEY_CURRENT_USER\\Software\\ZvTest\\One\") & \"|\" & "
                "the result\n"
                "  note \"missing\", \"[\" & listRegistry(\"HKEY_CURRENT_USER\\Software\\ZvNone\") & \"]\" & "
                "the result\n",
                {{"shell", "a\nb\n"},
                 {"shell result", "[]"},
                 {"exit code", "3"},
                 {"listed", "One\nTwo"},
                 {"deleted", "true|"},
                 {"left", "Two"},
                 {"again", "false|could not delete key"},
                 {"missing", "[]bad key"}});
}

// ---- Reads go on where the last one stopped ----

// Text without the delimiters of the reads below, cut from a repeating alphabet at an offset.
std::string Filler(size_t length, size_t offset)
{
    static const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789 ";
    std::string text;
    for (size_t i = 0; i < length; i++)
        text += kAlphabet[(offset + i) % kAlphabet.size()];
    return text;
}

// Each read takes what it asks for from where the one before stopped, however far that is into a
// long file, and a write goes where the last read stopped.
TEST_F(ScriptAnswersTest, EachReadOfAFileGoesOnJustPastTheOneBefore)
{
    const std::string head = Filler(150000, 0), middle = Filler(100000, 5);
    ASSERT_TRUE(WriteFile(Path("long"), head + "X" + "tail1\r\nsecond line\rthird\r\n" + middle + "Z" + "end"));
    struct Step
    {
        const char *label, *read, *shown;
        std::string expected;
    };
    const Step kSteps[] = {
        {"through X", "until \"X\"", "the length of it & \",\" & char -4 to -1 of it",
         "150001," + head.substr(149997) + "X|"},
        {"for 5", "for 5", "it", "tail1|"},
        {"CR LF line", "for 1 line", "it", "\n|"},
        {"CR line", "until return", "it", "second line\n|"},
        {"for 12 chars", "for 12 chars", "it", "third\n" + middle.substr(0, 6) + "|"},
        {"through Z", "until \"Z\"", "the length of it & \",\" & char -3 to -1 of it",
         "99995," + middle.substr(99998) + "Z|"},
        {"to the end", "until eof", "it", "end|eof"},
        {"past the end", "for 1", "it", "|eof"},
    };
    std::string body = "  put tFolder & \"/long\" into tPath\n  open file tPath for read\n";
    std::vector<Shown> expected;
    for (const Step &step : kSteps)
    {
        body += std::string("  read from file tPath ") + step.read + "\n  note \"" + step.label + "\", " + step.shown +
                " & \"|\" & the result\n";
        expected.push_back({step.label, step.expected});
    }
    // Opened both ways: the write replaces the character after the delimiter, and the read after
    // it goes on from there.
    body += "  close file tPath\n"
            "  open file tPath for update\n"
            "  read from file tPath until \"X\"\n"
            "  write \"Y\" to file tPath\n"
            "  read from file tPath for 4\n"
            "  note \"after the write\", it\n"
            "  close file tPath\n"
            "  open file tPath for read\n"
            "  read from file tPath until \"X\"\n"
            "  read from file tPath for 6\n"
            "  note \"written\", it\n"
            "  close file tPath\n";
    expected.push_back({"after the write", "ail1"});
    expected.push_back({"written", "Yail1\n"});
    ExpectShown(body, expected);
}

// Reads of every kind, one after another, give back the whole text of a file whose line ends (CR
// LF, CR, LF) and two-byte characters fall at each place around the first four kilobytes of a
// read. The file's first 48 lines are read a line at a time, so that each read starts at a line
// whose end (a lone CR or a CR LF, before a two-byte character) lies at another place; then the
// reads take turns. Python writes the file, and the text the reads must give: the file decoded,
// with its line ends turned into LF.
TEST_F(ScriptAnswersTest, ReadsOfEveryKindGiveTheWholeTextBackInTheirTurn)
{
    std::string program = "import sys\n"
                          "folder = sys.argv[1]\n"
                          "ends = ['\\r\\n', '\\r', '\\n']\n"
                          "lines = []\n"
                          "for n in range(48):\n"
                          "    lines.append('\\u00e9' + 'a' * (4078 + n % 24) + ends[n // 24])\n"
                          "for n in range(144):\n"
                          "    wide = n % 5\n"
                          "    lines.append('\\u00e9' * wide + 'a' * (4088 + n % 16 - 2 * wide) + ends[n % 3])\n"
                          "    lines.append('\\u00e9' + 'b' * (n % 9) + ends[n // 3 % 3])\n"
                          "text = ''.join(lines)\n"
                          "open(folder + '/mixed', 'wb').write(text.encode('utf-8'))\n"
                          "want = text.replace('\\r\\n', '\\n').replace('\\r', '\\n')\n"
                          "open(folder + '/want', 'wb').write(want.encode('utf-8'))\n"
                          "print(len(want))\n";
    ASSERT_EQ(RunPython(program, {folder_}).size(), 1u) << "python3 did not answer";
    std::vector<Shown> shown = Run("  put tFolder & \"/mixed\" into tPath\n"
                                   "  open file tPath for \"UTF-8\" read\n"
                                   "  put 0 into tCount\n"
                                   "  repeat until tResult is \"eof\" or tCount > 10000\n"
                                   "    add 1 to tCount\n"
                                   "    put tCount mod 6 into tKind\n"
                                   "    if tCount <= 48 then put 0 into tKind\n"
                                   "    switch tKind\n"
                                   "    case 0\n"
                                   "      read from file tPath until return\n"
                                   "      break\n"
                                   "    case 1\n"
                                   "      read from file tPath for 1 line\n"
                                   "      break\n"
                                   "    case 2\n"
                                   "      read from file tPath for 3000 chars\n"
                                   "      break\n"
                                   "    case 3\n"
                                   "      read from file tPath until numToChar(233)\n"
                                   "      break\n"
                                   "    case 4\n"
                                   "      read from file tPath for 2 lines\n"
                                   "      break\n"
                                   "    default\n"
                                   "      read from file tPath for 1 char\n"
                                   "    end switch\n"
                                   "    put the result into tResult\n"
                                   "    put it after tAll\n"
                                   "  end repeat\n"
                                   "  close file tPath\n"
                                   "  put tFolder & \"/got\" into tOut\n"
                                   "  open file tOut for binary write\n"
                                   "  write textEncode(tAll, \"UTF-8\") to file tOut\n"
                                   "  close file tOut\n"
                                   "  note \"reads\", tCount\n");
    ASSERT_EQ(shown.size(), 1u);
    std::string got, want;
    ASSERT_TRUE(ReadFile(Path("got"), got));
    ASSERT_TRUE(ReadFile(Path("want"), want));
    // Each long line takes a read of its own at least.
    EXPECT_GT(std::stoi(shown[0].value), 48 + 144);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "the reads gave back other text than the file holds";
}

// A named pipe opened as a file gives what its writer has put in, line by line, without waiting
// for more while the writer keeps it open.
TEST_F(ScriptAnswersTest, AReadFromANamedPipeTakesWhatIsThereAndDoesNotWaitForMore)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // Opened both ways, the pipe takes the bytes now and stays open for writing through the run.
    int writer = open(Path("fifo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "one\ntwo", 7), 7);
    ExpectShown("  put tFolder & \"/fifo\" into tPath\n"
                "  open file tPath for binary read\n"
                "  read from file tPath until return\n"
                "  note \"line\", it & \"|\" & the result\n"
                "  read from file tPath for 3\n"
                "  note \"rest\", it & \"|\" & the result\n"
                "  close file tPath\n",
                {{"line", "one\n|"}, {"rest", "two|"}});
    close(writer);
}

} // namespace

// ---- The template objects ----

// The templates are objects: their properties read and set from scripts, and new objects of their
// class copy them ("create card" and "create stack" too, an invisible stack leaving its template
// visible); a reset gives the class's defaults back. The clip kinds have template objects too.
TEST_F(ScriptAnswersTest, TheTemplatesAreObjectsThatNewObjectsCopy)
{
    ExpectShown("  set the width of the templateButton to 57\n"
                "  set the textSize of the templateField to 19\n"
                "  create button\n"
                "  create field\n"
                "  note \"button\", the width of button 1 && the width of templateButton\n"
                "  note \"field\", the textSize of field 1\n"
                "  note \"scrollbar\", word 1 of the name of the templateScrollbar\n"
                "  set the backgroundColor of the templateCard to \"red\"\n"
                "  create card\n"
                "  note \"card\", \"[\" & the backgroundColor of card 1 & \"]\" && the backgroundColor of card 2\n"
                "  set the width of the templateStack to 333\n"
                "  create invisible stack \"Hidden\"\n"
                "  note \"stack\", the width of stack \"Hidden\" && the visible of stack \"Hidden\" && "
                "the visible of the templateStack\n"
                "  reset templateCard\n"
                "  reset templateStack\n"
                "  go card 1\n"
                "  create card\n"
                "  create stack \"Plain\"\n"
                "  note \"reset\", \"[\" & the backgroundColor of card 2 of stack \"Road\" & \"]\" && "
                "(the width of stack \"Plain\" is not 333)\n"
                "  note \"clip\", word 1 of the name of the templateAudioClip\n",
                {{"button", "57 57"},
                 {"field", "19"},
                 {"scrollbar", "scrollbar"},
                 {"card", "[] red"},
                 {"stack", "333 false true"},
                 {"reset", "[] true"},
                 {"clip", "audioclip"}});
}

// The audio-clip template holds the playLoudness and the playDestination: the global properties
// and the template's own read and set the same values, and a reset gives the defaults back. The
// video-clip template is an object too.
TEST_F(ScriptAnswersTest, TheClipTemplatesAreObjectsThatHoldThePlaySettings)
{
    ExpectShown("  set the playLoudness to 40\n"
                "  set the playDestination to \"external\"\n"
                "  note \"template\", the playLoudness of the templateAudioClip && "
                "the playDestination of the templateAudioClip\n"
                "  set the playLoudness of the templateAudioClip to 70\n"
                "  set the playDestination of the templateAudioClip to \"internal\"\n"
                "  note \"global\", the playLoudness && the playDestination\n"
                "  set the playLoudness to 250\n"
                "  note \"bounded\", the playLoudness of the templateAudioClip\n"
                "  note \"kinds\", word 1 of the name of the templateAudioClip && "
                "word 1 of the name of the templateVideoClip\n"
                "  set the scale of the templateVideoClip to 2\n"
                "  note \"video\", the scale of the templateVideoClip\n"
                "  set the playLoudness to 30\n"
                "  set the playDestination to \"external\"\n"
                "  reset templateAudioClip\n"
                "  reset templateVideoClip\n"
                "  note \"reset\", the playLoudness && the playDestination && the scale of the templateVideoClip\n",
                {{"template", "40 external"},
                 {"global", "70 internal"},
                 {"bounded", "100"},
                 {"kinds", "audioclip videoclip"},
                 {"video", "2"},
                 {"reset", "100 internal 1"}});
}

// ---- Backgrounds and menus made by create ----

// "create background" copies the group template as a background that new cards share; it may not
// go into a group. "create menu" copies the button
// template as a pulldown menu button whose menu is built from its text. A plain group and button
// stay what they were.
TEST_F(ScriptAnswersTest, CreateMakesBackgroundsAndMenuButtons)
{
    ExpectShown("  create background \"Bg\"\n"
                "  note \"background\", word 1 of it && the backgroundBehavior of group \"Bg\" && "
                "the sharedBehavior of group \"Bg\"\n"
                "  create group \"Plain\"\n"
                "  note \"group\", the backgroundBehavior of group \"Plain\"\n"
                "  create invisible bg \"Hid\"\n"
                "  note \"invisible\", the visible of bg \"Hid\" && the backgroundBehavior of bg \"Hid\"\n"
                "  create card \"Next\"\n"
                "  note \"shared\", the number of groups of card \"Next\" && "
                "the short name of group 1 of card \"Next\"\n"
                "  try\n"
                "    create background \"No\" in group \"Plain\"\n"
                "  catch tError\n"
                "    note \"in group\", item 1 of line 1 of tError && (there is a group \"No\")\n"
                "  end try\n"
                "  create menu \"M\"\n"
                "  note \"menu\", word 1 of it && the style of button \"M\" && the menuMode of button \"M\" && "
                "the textAlign of button \"M\" && the armBorder of button \"M\" && the showName of button \"M\"\n"
                "  set the text of button \"M\" to \"One\" & return & \"Two\"\n"
                "  set the menuHistory of button \"M\" to 2\n"
                "  note \"history\", the menuHistory of button \"M\" && the number of lines of the text of button \"M\"\n"
                "  create invisible menu \"In\" in group \"Plain\"\n"
                "  note \"in group\", the visible of button \"In\" && word 1 to 2 of the long name of the owner of "
                "button \"In\" && the style of button \"In\"\n"
                "  create button \"B\"\n"
                "  note \"button\", the style of button \"B\" && \"[\" & the menuMode of button \"B\" & \"]\"\n",
                {{"background", "group true true"},
                 {"group", "false"},
                 {"invisible", "false true"},
                 {"shared", "2 Bg"},
                 {"in group", "721 false"},
                 {"menu", "button menu pulldown left true true"},
                 {"history", "2 2"},
                 {"in group", "false group \"Plain\" menu"},
                 {"button", "standard []"}});
}

// ---- Going into another stack's window ----

// The stack that goes into another's window takes its rectangle, and its card hears the new size
// with the old one; the other stack closes.
TEST_F(ScriptAnswersTest, AStackGoneIntoAnothersWindowTakesItsRectangle)
{
    ExpectShown("  create stack \"Window\"\n"
                "  set the rect of stack \"Window\" to \"100,100,500,400\"\n"
                "  create stack \"Goer\"\n"
                "  set the rect of stack \"Goer\" to \"50,60,250,210\"\n"
                "  set the script of stack \"Goer\" to \"on resizeStack w,h,ow,oh\" & return & "
                "\"global gHeard\" & return & \"put w,h,ow,oh into gHeard\" & return & \"end resizeStack\"\n"
                "  go stack \"Goer\" in window \"Window\"\n"
                "  global gHeard\n"
                "  note \"rect\", the rect of stack \"Goer\"\n"
                "  note \"heard\", gHeard\n"
                "  note \"open\", the openStacks\n",
                {{"rect", "100,100,500,400"}, {"heard", "400,300,200,150"}, {"open", "Goer"}});
}

// ---- The target ----

// The bare word "target" is the text of a field target and the name of any other target;
// "the target" and "target()" are always its name.
TEST_F(ScriptAnswersTest, TheBareTargetIsAFieldsTextAndOtherwiseItsName)
{
    ExpectShown("  create field \"Notes\"\n"
                "  put \"some words\" into field \"Notes\"\n"
                "  create button \"Go\"\n"
                "  put \"on report pLabel\" & return & \"note pLabel, target & \" & quote & \"|\" & quote & "
                "\" & the target & \" & quote & \"|\" & quote & \" & target()\" & return & \"end report\" into tScript\n"
                "  set the script of field \"Notes\" to tScript\n"
                "  set the script of button \"Go\" to tScript\n"
                "  send \"report field\" to field \"Notes\"\n"
                "  send \"report button\" to button \"Go\"\n",
                {{"field", "some words|field \"Notes\"|field \"Notes\""},
                 {"button", "button \"Go\"|button \"Go\"|button \"Go\""}});
}
