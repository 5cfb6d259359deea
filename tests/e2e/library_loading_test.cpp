// What the built engine loads to run a script without windows: the dynamic loader's own list
// of the files it opens (LD_DEBUG=files, which names libraries opened later by dlopen as well)
// holds no window system, drawing, font, codec, print system or GStreamer library when the script
// only quits, or only makes controls, nor GLib (the event loop, which such a script never turns),
// nor, where the engine carries ICU and the C++ runtime, the maths library (a script opens it when
// it first takes a power, a logarithm or an arc tangent), while the C library is there (the
// control that the list is read at all). An engine that carries ICU, zlib and the C++ runtime
// itself loads none of their shared libraries, and one that links them shared opens ICU's i18n
// library only to sort by the locale's rules. A script that waits, draws, measures text, matches
// a pattern or sorts by the locale's rules opens only what that needs, and gets the same result as
// when everything was linked: the drawn snapshot is read back by ffmpeg. That windows still open
// once GTK is opened on demand is the window tests' to show, and that clips still play the media
// clip tests'.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{
// ICU, zlib and the C++ runtime, which an engine that carries them never loads.
const std::vector<std::string> kCarried = {"libicuuc.so", "libicui18n.so", "libicudata.so", "libz.so",
                                           "libstdc++.so"};

std::vector<std::string> Joined(std::vector<std::string> list, const std::vector<std::string> &more)
{
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// The maths library, which ICU's and the C++ runtime's shared libraries bring where the engine
// does not carry them.
const std::vector<std::string> kMaths =
    ZV_STATIC_RUNTIME ? std::vector<std::string>{"libm.so"} : std::vector<std::string>{};

// Everything a run that only quits must leave unloaded.
const std::vector<std::string> kWindowlessAbsent =
    Joined(Joined({"libglib-2.0.so", "libgtk-3.so", "libgdk-3.so", "libcairo.so", "libpango-1.0.so",
                   "libpangocairo-1.0.so", "libpangoft2-1.0.so", "libX11.so", "libfontconfig.so", "libfreetype.so",
                   "libpixman-1.so", "libpng16.so", "libjpeg.so", "libgif.so", "liblcms2.so", "libpcre2-16.so",
                   "libcups.so", "libgstreamer-1.0.so", "libgstvideo-1.0.so"},
                  ZV_STATIC_RUNTIME ? kCarried : std::vector<std::string>{"libicui18n.so"}),
           kMaths);
// What sorting by the locale's rules loads, and what it leaves alone.
const std::vector<std::string> kCollationLoaded =
    ZV_STATIC_RUNTIME ? std::vector<std::string>{} : std::vector<std::string>{"libicui18n.so"};
const std::vector<std::string> kCollationAbsent =
    Joined({"libgtk-3.so", "libcairo.so", "libX11.so", "libpcre2-16.so"},
           ZV_STATIC_RUNTIME ? kCarried : std::vector<std::string>{});

struct Case
{
    const char *name;
    const char *body; // the startUp handler's lines before "quit"
    const char *expected_out;
    std::vector<std::string> loaded;
    std::vector<std::string> absent;
};

const char *const kSnapshotFile = "snapshot.png";

const Case kCases[] = {
    {"quit", "  put \"ran\"\n", "ran\n", {"libc.so"}, kWindowlessAbsent},
    // The arithmetic of a script, whole remainders, its rounding and a position it reads from a
    // real number need no maths library; a power, a logarithm and an arc tangent open it (the
    // values as Python's math gives them, to six places).
    {"arithmetic",
     "  put 0.5 into p\n  add 1.5 to p\n"
     "  put 7 mod 3 && round(2.5) && trunc(-2.7) && sqrt(4) && 10 / 4 && offset(\"c\", \"abcabc\", p)\n"
     "  put statRound(2.5) && statRound(-3.5) && format(\"%d|%*d\", 3.5, 3, 7)\n",
     "1 3 -2 2 2.5 1\n2 -4 4|  7\n", {"libc.so"}, kWindowlessAbsent},
    {"mathematics", "  put 2^0.5 && ln(10) && atan2(1, 2)\n", "1.414214 2.302585 0.463648\n", {"libm.so"},
     {"libgtk-3.so", "libcairo.so", "libX11.so", "libglib-2.0.so"}},
    {"pattern", "  put matchText(\"abc123\", \"[0-9]+\")\n", "true\n", {"libpcre2-16.so"},
     Joined({"libgtk-3.so", "libcairo.so", "libX11.so"}, ZV_STATIC_RUNTIME ? kCarried : std::vector<std::string>{})},
    // ICU's converter tables are first read here, after the start: Shift-JIS "にほん" as UTF-16
    // (both as Python's codecs give them).
    {"code page", "  put base64Encode(uniEncode(base64Decode(\"gsmC2YLx\"), \"Japanese\"))\n", "azB7MJMw\n",
     {"libc.so"}, kWindowlessAbsent},
    {"international sort", "  put \"b,a,C\" into x\n  sort items of x international\n  put x\n", "a,b,C\n",
     kCollationLoaded, kCollationAbsent},
    // The event loop's library is opened when the script first waits.
    {"wait", "  wait 5 milliseconds with messages\n  put \"waited\"\n", "waited\n", {"libglib-2.0.so"},
     {"libgtk-3.so", "libcairo.so", "libX11.so", "libpango-1.0.so"}},
    // Controls that open find their fonts, but load them only when text is measured, which needs
    // fontconfig and Pango and no window system.
    {"controls", "  create button \"B\"\n  create field \"F\"\n  create graphic \"G\"\n  put the number of controls\n",
     "3\n", {"libc.so"},
     Joined({"libpango-1.0.so", "libfontconfig.so", "libfreetype.so", "libcairo.so", "libgtk-3.so"}, kMaths)},
    {"measuring", "  create field \"F\"\n  put measureText(\"Hello\", field \"F\") > 0\n", "true\n",
     {"libpangocairo-1.0.so", "libfontconfig.so"}, {"libgtk-3.so", "libgdk-3.so", "libcups.so"}},
    {"drawing",
     "  create graphic \"G\"\n  set the rect of graphic \"G\" to \"0,0,20,20\"\n"
     "  set the filled of graphic \"G\" to true\n  set the backColor of graphic \"G\" to \"255,0,0\"\n"
     "  export snapshot from graphic \"G\" to file \"snapshot.png\" as PNG\n  put \"[\" & the result & \"]\"\n",
     "[]\n", {"libcairo.so", "libpng16.so"}, {"libgtk-3.so", "libgdk-3.so", "libcups.so", "libgstreamer-1.0.so"}},
};

// The picture's pixels as ffmpeg decodes them, three bytes a pixel; empty when it cannot.
std::string DecodedPixels(const std::string &path)
{
    std::string command = "ffmpeg -v error -i " + Quoted(path) + " -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string bytes;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        bytes.append(buffer, got);
    return pclose(pipe) == 0 ? bytes : "";
}

TEST(LibraryLoadingTest, AWindowlessRunLoadsOnlyWhatItsScriptUses)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.name);
        char name[] = "/tmp/zv-library-loading-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        std::string folder = name;
        std::string script = std::string("on startUp\n  set the defaultFolder to \"") + folder + "\"\n" + c.body +
                             "  quit\nend startUp\n";
        std::string program = PackScriptProject(folder, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 60, .extra_env = {"LD_DEBUG=files"}});
        EXPECT_EQ(outcome.status, 0) << outcome.err.substr(0, 500);
        EXPECT_EQ(outcome.out, c.expected_out);
        for (const std::string &library : c.loaded)
            EXPECT_NE(outcome.err.find("file=" + library), std::string::npos) << library << " was not loaded";
        for (const std::string &library : c.absent)
            EXPECT_EQ(outcome.err.find(library), std::string::npos) << library << " was loaded";
        if (std::string(c.name) == "drawing")
        {
            // The filled graphic, 20 by 20, red where its border does not reach.
            std::string pixels = DecodedPixels(folder + "/" + kSnapshotFile);
            ASSERT_EQ(pixels.size(), 20u * 20u * 3u);
            size_t centre = (10 * 20 + 10) * 3;
            EXPECT_EQ(uint8_t(pixels[centre]), 255);
            EXPECT_EQ(uint8_t(pixels[centre + 1]), 0);
            EXPECT_EQ(uint8_t(pixels[centre + 2]), 0);
        }
        RemoveTree(folder);
    }
}

// The program's lines of /proc/self/maps as the script read them in its startUp: those that map the
// program file itself.
std::vector<std::string> ProgramMappings(const std::string &maps, const std::string &program)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < maps.size())
    {
        size_t end = maps.find('\n', at);
        std::string line = maps.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.size() > program.size() && line.compare(line.size() - program.size(), program.size(), program) == 0)
            lines.push_back(line);
        at = end == std::string::npos ? maps.size() : end + 1;
    }
    return lines;
}

// A windowless run reads its project from the program file without mapping the whole file: the
// only shared mapping of it that the startUp handler sees is the pages of ".project" (whose offset
// and size readelf gives), beside the loader's mappings of code and data.
TEST(LibraryLoadingTest, AWindowlessRunMapsOnlyItsProjectOfTheProgramFile)
{
    char name[] = "/tmp/zv-library-loading-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string program = PackScriptProject(folder,
                                            "on startUp\n  open file \"/proc/self/maps\" for read\n"
                                            "  read from file \"/proc/self/maps\" until eof\n  put it\n"
                                            "  close file \"/proc/self/maps\"\n  quit\nend startUp\n",
                                            "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 60});
    EXPECT_EQ(outcome.status, 0) << outcome.err.substr(0, 500);
    std::vector<std::string> mappings = ProgramMappings(outcome.out, program);
    // The control: the loader's mapping of the program's code is among them.
    bool code_seen = false;
    for (const std::string &line : mappings)
        code_seen = code_seen || line.find(" r-xp ") != std::string::npos;
    EXPECT_TRUE(code_seen) << outcome.out.substr(0, 2000);

    FILE *listing = popen(("readelf -SW " + Quoted(program) + " | grep ' .project '").c_str(), "r");
    ASSERT_NE(listing, nullptr);
    char line[512] = "";
    unsigned long long address = 0, offset = 0, size = 0;
    bool listed = fgets(line, sizeof line, listing) != nullptr && strchr(line, ']') != nullptr &&
                  sscanf(strchr(line, ']') + 1, " .project PROGBITS %llx %llx %llx", &address, &offset, &size) == 3;
    pclose(listing);
    ASSERT_TRUE(listed) << line;
    const unsigned long long page = (unsigned long long)sysconf(_SC_PAGESIZE);
    unsigned long long first = offset / page * page, pages = (offset + size + page - 1) / page * page - first;
    int shared = 0;
    for (const std::string &mapping : mappings)
    {
        unsigned long long start, end, mapped_offset;
        char mode[8];
        ASSERT_EQ(sscanf(mapping.c_str(), "%llx-%llx %7s %llx", &start, &end, mode, &mapped_offset), 4) << mapping;
        if (mode[3] != 's')
            continue;
        shared++;
        EXPECT_EQ(mapped_offset, first) << mapping;
        EXPECT_EQ(end - start, pages) << mapping;
    }
    EXPECT_EQ(shared, 1) << outcome.out.substr(0, 2000);
    RemoveTree(folder);
}

// A tool's output, all of it.
std::string ToolOutput(const std::string &command)
{
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

// The code a start runs is placed together ahead of the rest: the engine's ".text.start_up", as
// readelf lists it, comes before ".text" and holds the functions of the start (their addresses as
// nm gives them), while a function no start runs is in ".text".
TEST(LibraryLoadingTest, TheCodeAStartRunsLiesTogether)
{
    std::string sections = ToolOutput("readelf -SW " + Quoted(ZV_ZOVALIN));
    unsigned long long start_up = 0, start_up_size = 0, text = 0, text_size = 0;
    size_t at = sections.find(" .text.start_up ");
    ASSERT_NE(at, std::string::npos) << sections;
    ASSERT_EQ(sscanf(sections.c_str() + at, " .text.start_up PROGBITS %llx %*x %llx", &start_up, &start_up_size), 2);
    at = sections.find(" .text ");
    ASSERT_NE(at, std::string::npos) << sections;
    ASSERT_EQ(sscanf(sections.c_str() + at, " .text PROGBITS %llx %*x %llx", &text, &text_size), 2);
    EXPECT_LT(start_up + start_up_size, text + 1);
    EXPECT_LT(start_up_size, text_size / 4) << "only what a start runs";

    std::string symbols = ToolOutput("nm --defined-only " + Quoted(ZV_ZOVALIN));
    struct Case
    {
        const char *symbol;
        bool started;
    };
    const Case cases[] = {
        {"_Z12ZVEngineOpeniPP10__ZVStringS1_", true},
        {"_Z17ZVDispatchStartupv", true},
        {"_Z18ZVEngineInitializeiPP10__ZVStringS1_", true},
        {"_Z14ZVBase64EncodePKhjRP10__ZVString", false},
    };
    for (const Case &c : cases)
    {
        size_t line = symbols.find(std::string(" ") + c.symbol + "\n");
        ASSERT_NE(line, std::string::npos) << c.symbol;
        size_t begin = symbols.rfind('\n', line);
        unsigned long long address = strtoull(symbols.c_str() + (begin == std::string::npos ? 0 : begin + 1), nullptr, 16);
        bool inside = address >= start_up && address < start_up + start_up_size;
        EXPECT_EQ(inside, c.started) << c.symbol;
    }
}

#if ZV_PACKED_RELOCATIONS
// The engine's relative relocations are packed: the dynamic section has a RELR table, and what is
// left of the RELA table is small beside the one entry a pointer it would otherwise hold.
TEST(LibraryLoadingTest, TheEnginesRelativeRelocationsArePacked)
{
    FILE *listing = popen(("readelf -dW " + Quoted(ZV_ZOVALIN)).c_str(), "r");
    ASSERT_NE(listing, nullptr);
    std::string dynamic;
    char line[512];
    while (fgets(line, sizeof line, listing) != nullptr)
        dynamic += line;
    pclose(listing);
    EXPECT_NE(dynamic.find("(RELR) "), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("(RELACOUNT)"), std::string::npos) << dynamic;
}
#endif
} // namespace
