// The demo installer's sources as the end-to-end tests read them: its folder, and what each
// manifest entry must leave in the target folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"

inline const std::string kDemo = ZV_TEST_SOURCE_DIR "/tools/demo-installer";

// One manifest line: the member, the target path, and where the expected bytes come from.
struct Entry
{
    std::string target;
    std::string source;
};

inline std::vector<Entry> ManifestEntries()
{
    std::string manifest;
    EXPECT_TRUE(ReadFile(kDemo + "/manifest.txt", manifest));
    std::vector<Entry> entries;
    size_t start = 0;
    while (start < manifest.size())
    {
        size_t end = manifest.find('\n', start);
        if (end == std::string::npos)
            end = manifest.size();
        std::vector<std::string> fields;
        std::string line = manifest.substr(start, end - start);
        size_t field = 0;
        while (true)
        {
            size_t tab = line.find('\t', field);
            fields.push_back(line.substr(field, tab == std::string::npos ? std::string::npos : tab - field));
            if (tab == std::string::npos)
                break;
            field = tab + 1;
        }
        start = end + 1;
        if (line.empty())
            continue;
        // A patched file is judged by the new version the patch was made to reach.
        if (fields[0] == "patch")
            entries.push_back({fields[2], kDemo + "/new/" + fields[2]});
        else
            entries.push_back({fields[2], kDemo + "/payload/" + fields[1]});
    }
    return entries;
}

