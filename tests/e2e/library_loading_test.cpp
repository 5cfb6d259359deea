// What the built engine loads to run a script without windows: the dynamic loader's own list
// of the files it opens (LD_DEBUG=files, which names libraries opened later by dlopen as well)
// holds no window system, drawing, font, codec, print system or GStreamer library when the script
// only quits, while ICU's common library, linked, is there (the control that the list is read at
// all). A script that draws, matches a pattern or sorts by the locale's rules opens only what that
// needs, and gets the same result as when everything was linked: the drawn snapshot is read back
// by ffmpeg. That windows still open once GTK is opened on demand is the window tests' to show,
// and that clips still play the media clip tests'.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{
// Everything a run that only quits must leave unloaded.
const std::vector<std::string> kWindowlessAbsent = {
    "libgtk-3.so", "libgdk-3.so", "libcairo.so", "libpango-1.0.so", "libpangocairo-1.0.so", "libpangoft2-1.0.so",
    "libX11.so", "libfontconfig.so", "libfreetype.so", "libpixman-1.so", "libpng16.so", "libjpeg.so", "libgif.so",
    "liblcms2.so", "libicui18n.so", "libpcre2-16.so", "libcups.so", "libgstreamer-1.0.so", "libgstvideo-1.0.so"};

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
    {"quit", "  put \"ran\"\n", "ran\n", {"libicuuc.so"}, kWindowlessAbsent},
    {"pattern", "  put matchText(\"abc123\", \"[0-9]+\")\n", "true\n", {"libpcre2-16.so"},
     {"libgtk-3.so", "libcairo.so", "libX11.so", "libicui18n.so"}},
    {"international sort", "  put \"b,a,C\" into x\n  sort items of x international\n  put x\n", "a,b,C\n",
     {"libicui18n.so"}, {"libgtk-3.so", "libcairo.so", "libX11.so", "libpcre2-16.so"}},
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
} // namespace
