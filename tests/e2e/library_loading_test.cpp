// What the built engine loads to run a script without windows: the dynamic loader's own list
// of the files it opens (LD_DEBUG=files) holds no print system library and no GStreamer, while
// the window system's, linked as before, is there (the control that the list is read at all).
// That clips still play once GStreamer is opened on demand is the media clip tests' to show.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{
TEST(LibraryLoadingTest, AWindowlessRunLoadsNoPrintSystemNorSoundOutput)
{
    char name[] = "/tmp/zv-library-loading-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string program = PackScriptProject(folder, "on startUp\n  put \"ran\"\n  quit\nend startUp\n", "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 60, .extra_env = {"LD_DEBUG=files"}});
    EXPECT_EQ(outcome.status, 0) << outcome.err.substr(0, 500);
    EXPECT_EQ(outcome.out, "ran\n");
    EXPECT_NE(outcome.err.find("libgtk-3.so"), std::string::npos) << "the loader's list was not read";
    EXPECT_EQ(outcome.err.find("libcups.so"), std::string::npos) << "the print system was loaded";
    EXPECT_EQ(outcome.err.find("libgstreamer-1.0.so"), std::string::npos) << "GStreamer was loaded";
    EXPECT_EQ(outcome.err.find("libgstvideo-1.0.so"), std::string::npos) << "GStreamer's video library was loaded";
    RemoveTree(folder);
}
} // namespace
