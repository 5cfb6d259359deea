// A virtual X display for the window tests: one Xvfb per test process with a fixed screen
// (1280 x 1024, 24 bits), started on first use and stopped when the process ends; DISPLAY points at it. Tools that look at its windows (xwininfo,
// xprop, xdpyinfo) run through Tool(). A test that needs another screen size starts a server
// of its own (StartServer).
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace xvfb
{
constexpr int kWidth = 1280, kHeight = 1024;

inline pid_t &ServerPid()
{
    static pid_t pid = 0;
    return pid;
}

inline void StopServer(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

inline void Stop()
{
    if (ServerPid() > 0)
    {
        StopServer(ServerPid());
        ServerPid() = 0;
    }
}

// The process id a server's lock file holds, or -1.
inline pid_t LockHolder(const std::string &lock)
{
    FILE *file = fopen(lock.c_str(), "r");
    if (file == nullptr)
        return -1;
    long pid = -1;
    if (fscanf(file, "%ld", &pid) != 1)
        pid = -1;
    fclose(file);
    return pid_t(pid);
}

// Starts a server with a screen of the size; false when none can be started. The display
// number comes from the process id, so test processes running side by side do not meet; a
// number in use is passed over.
inline bool StartServer(int width, int height, pid_t &r_pid, std::string &r_display)
{
    for (int attempt = 0; attempt < 8; attempt++)
    {
        int number = 200 + (int(getpid()) * 7 + attempt * 131) % 3000;
        std::string display = ":" + std::to_string(number);
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0)
            continue;
        pid_t pid = fork();
        if (pid == 0)
        {
            std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return false;
        // Ready once its socket is there; a server that ends has lost the race for the number.
        for (int wait = 0; wait < 500; wait++)
        {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                break;
            if (access(socket.c_str(), F_OK) == 0)
            {
                // The socket may be another server's that took the number between the look
                // above and ours starting: the lock file, written before the socket, names the
                // server that holds the number.
                if (LockHolder(lock) != pid)
                    break;
                r_pid = pid;
                r_display = display;
                return true;
            }
            usleep(10000);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return false;
}

// Starts the test process's server when it is not running and points DISPLAY at it.
inline bool Start()
{
    if (ServerPid() > 0)
        return true;
    pid_t pid;
    std::string display;
    if (!StartServer(kWidth, kHeight, pid, display))
        return false;
    ServerPid() = pid;
    setenv("DISPLAY", display.c_str(), 1);
    // No accessibility bridge: it wants a session bus the tests have none of.
    setenv("NO_AT_BRIDGE", "1", 1);
    atexit(Stop);
    return true;
}

// Runs a command line and answers what it printed.
inline std::string Tool(const std::string &command)
{
    std::string text;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

// The number after "label" in the text, or -1.
inline long NumberAfter(const std::string &text, const std::string &label)
{
    size_t at = text.find(label);
    return at == std::string::npos ? -1 : strtol(text.c_str() + at + label.size(), nullptr, 0);
}
} // namespace xvfb
