// Real peers for the socket tests: a Python program started by the test on the loopback
// interface, which prints the port it uses as its first line and then whatever it saw. Every peer
// bounds its own waits (socket time-outs and an alarm), so a test never hangs on one.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class Peer
{
public:
    // Runs the Python source with the arguments; the source may use `report(text)` to print a
    // line, and is stopped by an alarm after `seconds`.
    Peer(const std::string &source, const std::vector<std::string> &args = {}, unsigned seconds = 15)
    {
        std::string program = "import os, signal, socket, sys, time\n"
                              "signal.alarm(" +
                              std::to_string(seconds) +
                              ")\n"
                              "def report(text):\n"
                              "    sys.stdout.write(str(text) + '\\n'); sys.stdout.flush()\n" +
                              source;
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>("/usr/bin/python3"));
            argv.push_back(const_cast<char *>("-c"));
            argv.push_back(const_cast<char *>(program.c_str()));
            for (const std::string &arg : args)
                argv.push_back(const_cast<char *>(arg.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        output_ = fdopen(out[0], "r");
    }
    ~Peer()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ != nullptr)
            fclose(output_);
    }

    // The next line the peer printed, without its line end; empty at its end.
    std::string Line()
    {
        std::string line;
        if (output_ == nullptr)
            return line;
        int c;
        while ((c = fgetc(output_)) != EOF && c != '\n')
            line += char(c);
        return line;
    }
    // Everything else it prints, once it has ended.
    std::string Rest()
    {
        std::string rest;
        if (output_ == nullptr)
            return rest;
        int c;
        while ((c = fgetc(output_)) != EOF)
            rest += char(c);
        if (pid_ > 0)
        {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return rest;
    }

private:
    pid_t pid_ = -1;
    FILE *output_ = nullptr;
};

// A port nobody listens on: bound and let go again.
inline std::string FreePort()
{
    Peer peer("s = socket.socket(); s.bind(('127.0.0.1', 0)); report(s.getsockname()[1]); s.close()\n");
    return peer.Line();
}
