// A private sound server for the recording tests: PulseAudio in a temporary folder, listening
// only on a socket there, with one null sink whose monitor is the default source, and a tone
// of a known frequency played into that sink by gst-launch-1.0 for as long as the server runs
// (sox says when the monitor carries it). A program given PULSE_SERVER=Address() records the
// tone from its default source. Both processes are stopped and the folder removed when the
// object goes; a test process that is killed takes both with it.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/cupsd.h"

namespace sound
{
class Server
{
public:
    Server() = default;
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    ~Server() { Stop(); }

    // Starts the server at the rate (the sink's, which the recorder must convert from) and the
    // tone, and waits until the tone plays; false with the reason when it cannot.
    bool Start(int frequency, int rate, std::string &r_error)
    {
        char pattern[] = "/tmp/zv-pulse-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return Fail(r_error, "no temporary folder");
        m_dir = pattern;
        m_address = "unix:" + m_dir + "/native";
        std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + m_dir + "/native";
        std::string sink = "module-null-sink sink_name=zvtone channels=2 rate=" + std::to_string(rate);
        m_server = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                          "--log-target=stderr", "-L", protocol, "-L", sink});
        std::string output;
        if (!Until([&] {
                return cupsd::Run(Pactl("info"), &output) == 0 &&
                       output.find("Default Source: zvtone.monitor") != std::string::npos;
            }))
            return Fail(r_error, "pulseaudio does not answer: " + output + Log());
        m_tone = Spawn({"gst-launch-1.0", "-q", "audiotestsrc", "wave=sine", "volume=0.5",
                        "freq=" + std::to_string(frequency), "is-live=true", "!", "audio/x-raw,channels=2", "!",
                        "pulsesink", "device=zvtone"});
        // The tone is there once a short recording of the monitor holds it (for a while after
        // the sink starts, the monitor gives nothing).
        std::string probe = "timeout 10 gst-launch-1.0 -q pulsesrc server=" + m_address +
                            " device=zvtone.monitor num-buffers=20 ! audio/x-raw,channels=1 ! wavenc ! "
                            "filesink location=" + m_dir + "/probe.wav && sox " + m_dir + "/probe.wav -n stat";
        if (!Until([&] {
                if (cupsd::Run(probe, &output) != 0)
                    return false;
                size_t at = output.find("Maximum amplitude:");
                return at != std::string::npos && atof(output.c_str() + at + 18) > 0.2;
            }))
            return Fail(r_error, "the tone does not play: " + output + Log());
        return true;
    }

    const std::string &Address() const { return m_address; }

    std::string Log() const
    {
        std::string text;
        cupsd::Run("cat " + cupsd::Quote(m_dir + "/log"), &text);
        return text;
    }

    void Stop()
    {
        for (pid_t *pid : {&m_tone, &m_server})
            if (*pid > 0)
            {
                kill(*pid, SIGTERM);
                waitpid(*pid, nullptr, 0);
                *pid = 0;
            }
        if (!m_dir.empty())
        {
            cupsd::Run("rm -rf " + cupsd::Quote(m_dir));
            m_dir.clear();
        }
    }

private:
    std::string Pactl(const std::string &command) const { return "pactl --server=" + m_address + " " + command; }

    // Runs the program with the folder as its home and runtime folder and the server as its
    // server, its output into the folder's log.
    pid_t Spawn(std::vector<std::string> args)
    {
        pid_t pid = fork();
        if (pid == 0)
        {
            // A test that is killed takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("HOME", m_dir.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
            setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
            setenv("PULSE_SERVER", m_address.c_str(), 1);
            FILE *log = fopen((m_dir + "/log").c_str(), "a");
            if (log == nullptr || dup2(fileno(log), 1) < 0 || dup2(fileno(log), 2) < 0)
                _exit(126);
            std::vector<char *> argv;
            for (std::string &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // Asks every 50 milliseconds, for up to half a minute.
    template <typename Check> bool Until(Check check)
    {
        for (int attempt = 0; attempt < 600; attempt++)
        {
            if (check())
                return true;
            usleep(50000);
        }
        return false;
    }

    bool Fail(std::string &r_error, const std::string &why)
    {
        r_error = why;
        return false;
    }

    pid_t m_server = 0, m_tone = 0;
    std::string m_dir, m_address;
};
} // namespace sound
