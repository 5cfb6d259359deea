// The packed engine running a script project under the virtual X server, for window tests. The
// script writes its log to log.txt in the test's folder (FOLDER in the script stands for the
// folder, quoted), logs "ready" once its window is up and quits on the key q. Every wait is
// bounded.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "display/xvfb.h"
#include "e2e/process.h"

class EngineWindowTest : public ::testing::Test
{
protected:
    // Starts the server and makes the folder ("/tmp/<prefix>-XXXXXX").
    void MakeFolder(const char *prefix)
    {
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }

    // Starts the engine on the script and waits for its window, which gets the focus. The engine
    // is stopped after the seconds, a bound for a hang that a loaded machine's slow test stays
    // well inside.
    void Launch(std::string script, unsigned seconds = 120)
    {
        for (size_t at = script.find("FOLDER"); at != std::string::npos; at = script.find("FOLDER"))
            script.replace(at, 6, "\"" + folder_ + "\"");
        pid_ = StartProgram(PackScriptProject(folder_, script, ""), {}, folder_, {.seconds = seconds});
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(WaitForLog("ready", 30)) << Log();
        id_ = FindWindow("road");
        ASSERT_FALSE(id_.empty());
        xvfb::Tool("xdotool windowfocus --sync " + id_);
        usleep(300000);
    }

    // The first visible window of the class, empty when none shows within twenty seconds.
    static std::string FindWindow(const char *class_name)
    {
        std::string id;
        for (int pass = 0; pass < 1000 && id.empty(); pass++)
        {
            id = xvfb::Tool(std::string("xdotool search --onlyvisible --classname ") + class_name);
            if (id.find_first_not_of("0123456789\n") != std::string::npos)
                id.clear();
            if (id.empty())
                usleep(20000);
        }
        return id.substr(0, id.find('\n'));
    }

    void TearDown() override
    {
        if (pid_ > 0)
        {
            xvfb::Tool("xdotool windowfocus --sync " + id_ + " key q");
            Outcome outcome = FinishProgram(pid_, folder_);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
        }
        if (!folder_.empty())
            RemoveTree(folder_);
    }

    // The scripts' log. A put after a URL writes the whole file again from empty, so a read
    // shorter than the last one is taken again for a moment before it is believed (a script
    // that empties its log on purpose).
    std::string Log()
    {
        std::string text;
        ReadFile(folder_ + "/log.txt", text);
        for (int pass = 0; pass < 20 && text.size() < log_seen_; pass++)
        {
            usleep(10000);
            ReadFile(folder_ + "/log.txt", text);
        }
        log_seen_ = text.size();
        return text;
    }

    // Waits (six seconds at most, unless told) until the log holds the text.
    bool WaitForLog(const std::string &text, int seconds = 6)
    {
        for (int pass = 0; pass < seconds * 50; pass++)
        {
            if (Log().find(text) != std::string::npos)
                return true;
            usleep(20000);
        }
        return false;
    }

    // The processor time the engine has used so far, in seconds; -1 when it cannot be read.
    double CpuSeconds()
    {
        std::string stat;
        if (!ReadFile("/proc/" + std::to_string(pid_) + "/stat", stat))
            return -1;
        // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        size_t at = stat.rfind(')');
        unsigned long user = 0, system = 0;
        if (at == std::string::npos ||
            sscanf(stat.c_str() + at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
            return -1;
        return double(user + system) / double(sysconf(_SC_CLK_TCK));
    }

    // A capture of the screen's area (left, top, width, height) into the test's folder; its path.
    std::string CaptureArea(const std::string &name, int left, int top, int width, int height)
    {
        std::string path = folder_ + "/" + name;
        xvfb::Tool("import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                   std::to_string(left) + "+" + std::to_string(top) + " png:" + path);
        return path;
    }

    // What the server shows of the engine's windows, the focus and the pointer, for a failure's
    // message.
    std::string XState()
    {
        return "window " + id_ + "; road windows: " + xvfb::Tool("xdotool search --classname road") +
               "visible: " + xvfb::Tool("xdotool search --onlyvisible --classname road") +
               "focus: " + xvfb::Tool("xdotool getwindowfocus") + xvfb::Tool("xdotool getmouselocation") +
               xvfb::Tool("xwininfo -root -tree | head -40");
    }

    std::string folder_, id_;
    size_t log_seen_ = 0;
    pid_t pid_ = 0;
};
