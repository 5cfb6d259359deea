// A folder of its own for each test, made under the system's temporary folder and removed
// with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

class ScratchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-platform-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }

    void TearDown() override
    {
        if (folder_.empty())
            return;
        nftw(folder_.c_str(),
             [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); },
             16, FTW_DEPTH | FTW_PHYS);
    }

    std::string Path(const std::string &name) const { return folder_ + "/" + name; }

    std::string folder_;
};

// Writes a whole file with the C library, independent of the layer under test.
inline void WriteWholeFile(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

inline std::string ReadWholeFile(const std::string &path)
{
    std::string bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    fclose(file);
    return bytes;
}
