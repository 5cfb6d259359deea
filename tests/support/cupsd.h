// A private print server for the printer tests: `cupsd -f` configured in a temporary folder,
// listening only on a socket of its own there, with file devices allowed, and queues made from
// the tests' own PPD files whose device is a file in the folder. CUPS_SERVER points the process
// (and every tool it runs: lpstat, lpadmin) at it; it is stopped when the object goes. The print
// system's library keeps the first server it was pointed at, so a test process has one server
// (Shared), started on first use.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cupsd
{
inline std::string PpdPath(const char *name)
{
    return std::string(ZV_TEST_SOURCE_DIR) + "/tests/support/cups/" + name;
}

// The standard output of a shell command and its exit status.
inline int Run(const std::string &command, std::string *r_output = nullptr)
{
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    if (r_output != nullptr)
        *r_output = output;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class Server
{
public:
    Server() = default;
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    ~Server() { Stop(); }

    // Starts the server and waits until it answers; false (with the reason) when it cannot.
    bool Start(std::string &r_error)
    {
        char pattern[] = "/tmp/zv-cupsd-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return Fail(r_error, "no temporary folder");
        m_dir = pattern;
        // The scheduler's filters run as its own user, which must reach the folder and the
        // devices' files.
        chmod(m_dir.c_str(), 0755);
        for (const char *sub : {"root", "spool", "cache", "state", "log"})
            mkdir((m_dir + "/" + sub).c_str(), 0755);
        for (const char *sub : {"tmp", "out"})
        {
            mkdir((m_dir + "/" + sub).c_str(), 0777);
            chmod((m_dir + "/" + sub).c_str(), 0777);
        }
        m_socket = m_dir + "/socket";
        std::ofstream conf(m_dir + "/root/cupsd.conf");
        conf << "Listen " << m_socket << "\n"
             << "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
             // Job records are written at once, for the tests that read them.
             << "MaxJobs 0\nPreserveJobHistory Yes\nDirtyCleanInterval 0\n"
             << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
             << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
        conf.close();
        std::ofstream files(m_dir + "/root/cups-files.conf");
        files << "FileDevice Yes\n"
              << "ServerRoot " << m_dir << "/root\n"
              << "RequestRoot " << m_dir << "/spool\n"
              << "CacheDir " << m_dir << "/cache\n"
              << "StateDir " << m_dir << "/state\n"
              << "TempDir " << m_dir << "/tmp\n"
              << "ErrorLog " << m_dir << "/log/error_log\n"
              << "AccessLog " << m_dir << "/log/access_log\n"
              << "PageLog " << m_dir << "/log/page_log\n"
              << "PrintcapFormat bsd\n";
        files.close();
        if (!conf || !files)
            return Fail(r_error, "cannot write the configuration");
        pid_t pid = fork();
        if (pid < 0)
            return Fail(r_error, "cannot fork");
        if (pid == 0)
        {
            std::string c = m_dir + "/root/cupsd.conf", s = m_dir + "/root/cups-files.conf";
            execlp("cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        m_pid = pid;
        setenv("CUPS_SERVER", m_socket.c_str(), 1);
        // A default printer named in the environment would win over the server's.
        unsetenv("PRINTER");
        unsetenv("LPDEST");
        for (int attempt = 0; attempt < 400; attempt++)
        {
            std::string output;
            if (Run("lpstat -r", &output) == 0 && output.find("is running") != std::string::npos &&
                output.find("not") == std::string::npos)
                return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = 0;
                return Fail(r_error, "cupsd ended: " + Log());
            }
            usleep(25000);
        }
        return Fail(r_error, "cupsd does not answer: " + Log());
    }

    // A queue whose device is the file Output(name); the default printer when asked.
    bool AddQueue(const std::string &name, const char *ppd, bool is_default, std::string &r_error)
    {
        std::string output;
        std::string command = "lpadmin -p " + Quote(name) + " -E -v " + Quote("file://" + Output(name)) + " -P " +
                              Quote(PpdPath(ppd));
        if (Run(command, &output) != 0)
            return Fail(r_error, "lpadmin: " + output);
        if (is_default && Run("lpadmin -d " + Quote(name), &output) != 0)
            return Fail(r_error, "lpadmin -d: " + output);
        return true;
    }

    // Waits until the job has left the queue (printed, cancelled or aborted); false when it
    // stays.
    bool WaitForJob(const std::string &queue, int job)
    {
        std::string id = queue + "-" + std::to_string(job);
        for (int attempt = 0; attempt < 800; attempt++)
        {
            std::string output;
            Run("lpstat -W not-completed -o " + Quote(queue), &output);
            if (output.find(id + " ") == std::string::npos)
                return true;
            usleep(25000);
        }
        return false;
    }

    // What the queue's device received, empty when nothing.
    std::string Output(const std::string &queue) const { return m_dir + "/out/" + queue + ".pdf"; }
    const std::string &Folder() const { return m_dir; }

    std::string Log() const
    {
        std::ifstream in(m_dir + "/log/error_log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
        if (!m_dir.empty())
        {
            // ZV_KEEP_CUPSD keeps the folder (its logs and documents) for a look after the test.
            if (getenv("ZV_KEEP_CUPSD") == nullptr)
                Run("rm -rf " + Quote(m_dir));
            m_dir.clear();
        }
    }

private:
    bool Fail(std::string &r_error, const std::string &why)
    {
        r_error = why;
        return false;
    }

    pid_t m_pid = 0;
    std::string m_dir;
    std::string m_socket;
};
// The process's server with the tests' queues: "zv-paper" (colour, duplex, Letter and A4; the
// default printer) and "zv-plain" (grey, Letter only); false with the reason when it cannot
// start.
inline bool Shared(Server *&r_server, std::string &r_error)
{
    static Server *s_server = nullptr;
    static std::string s_error;
    static bool s_tried = false;
    if (!s_tried)
    {
        s_tried = true;
        Server *server = new Server;
        if (server->Start(s_error) && server->AddQueue("zv-paper", "test_printer.ppd", true, s_error) &&
            server->AddQueue("zv-plain", "plain_printer.ppd", false, s_error))
        {
            s_server = server;
            atexit([] { delete s_server; });
        }
        else
            delete server;
    }
    r_server = s_server;
    r_error = s_error;
    return s_server != nullptr;
}
} // namespace cupsd
