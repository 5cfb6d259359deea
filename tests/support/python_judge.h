// Python as a judge for tests: runs a program with python3 and hands back its standard output
// split into lines; bytes go to and come back from it as lower-case hex (bytes.fromhex, .hex()).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string Hex(const uint8_t *bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; i++)
    {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

inline std::string Hex(const std::string &bytes)
{
    return Hex(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// Runs the program with the arguments, each quoted for the shell; its output lines, none when
// python3 could not be started.
inline std::vector<std::string> RunPython(const std::string &program, const std::vector<std::string> &args = {})
{
    // One file per process: the tests run in parallel, in several builds at once.
    std::string path = ::testing::TempDir() + "zv_python_judge_" + std::to_string(getpid()) + ".py";
    {
        std::ofstream file(path);
        file << program;
    }
    // The system's interpreter, where the dependency script installs the modules tests use (numpy,
    // PIL), ahead of any other python3 on the path.
    std::string command = (access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3 " : "python3 ") + path;
    for (const std::string &arg : args)
        command += " '" + arg + "'";
    std::vector<std::string> lines;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    std::string line;
    int c;
    while ((c = fgetc(pipe)) != EOF)
    {
        if (c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
            line += char(c);
    }
    pclose(pipe);
    std::remove(path.c_str());
    return lines;
}

// The colours of a picture at the points (each with x and y), one "r,g,b" a point, as PIL reads them.
template <typename Points>
std::vector<std::string> ColoursAtPoints(const std::string &path, const Points &points)
{
    std::vector<std::string> args = {path};
    for (const auto &p : points)
    {
        args.push_back(std::to_string(p.x));
        args.push_back(std::to_string(p.y));
    }
    return RunPython("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                     "v = [int(a) for a in sys.argv[2:]]\n"
                     "for i in range(0, len(v), 2):\n    print('%d,%d,%d' % im.getpixel((v[i], v[i + 1])))\n",
                     args);
}

// Whether two "r,g,b" colours are within the tolerance in each channel.
inline bool ColoursNear(const std::string &a, const std::string &b, int tolerance = 2)
{
    int ar, ag, ab, br, bg, bb;
    if (sscanf(a.c_str(), "%d,%d,%d", &ar, &ag, &ab) != 3 || sscanf(b.c_str(), "%d,%d,%d", &br, &bg, &bb) != 3)
        return false;
    return std::abs(ar - br) <= tolerance && std::abs(ag - bg) <= tolerance && std::abs(ab - bb) <= tolerance;
}
