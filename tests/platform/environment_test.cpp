// The engine environment: reading, setting, unsetting and the envp block, from several
// threads at once.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include <gtest/gtest.h>

// Checks the engine's environment through two helpers that turn what the platform hands out into
// plain strings. Get and Block copy the result, free the buffer they were given and return values
// the tests can compare directly. The first test walks one name through setting, replacing and
// unsetting, while the second does so from four threads. Get maps failure to a marker text, so
// ENOENT reads as "<unset>" and an empty value stays distinct from a missing one.
static std::string Get(const char *name)
{
    char *value = nullptr;
    if (!ZVPlatformEnvironmentGet(name, value))
        return errno == ENOENT ? "<unset>" : "<error>";
    std::string copy = value;
    free(value);
    return copy;
}

// Keeps the block's order, which the first test relies on. A failed call gives an empty vector,
// and one free releases the whole block.
static std::vector<std::string> Block()
{
    std::vector<std::string> entries;
    char **block = nullptr;
    if (!ZVPlatformEnvironmentCreateBlock(block))
        return entries;
    for (char **entry = block; *entry != nullptr; entry++)
        entries.push_back(*entry);
    free(block);
    return entries;
}

extern char **environ;

TEST(Environment, StartsFromTheProcessAndChangesOnlyItsCopy)
{
    if (environ != nullptr && environ[0] != nullptr)
    {
        std::string first = environ[0];
        size_t equals = first.find('=');
        ASSERT_NE(equals, std::string::npos);
        // Splitting at the first '=' leaves later ones in the value.
        EXPECT_EQ(Get(first.substr(0, equals).c_str()), first.substr(equals + 1));
    }
    EXPECT_EQ(Get("ZV_ENV_A"), "<unset>");
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZV_ENV_A", "1"));
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZV_ENV_B", ""));
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZV_ENV_A", "two=2"));
    EXPECT_EQ(Get("ZV_ENV_A"), "two=2");
    EXPECT_EQ(Get("ZV_ENV_B"), "");
    EXPECT_EQ(Get("ZV_ENV"), "<unset>");  // a prefix is not a name
    // The process's own environment must not see the engine's change.
    EXPECT_EQ(getenv("ZV_ENV_A"), nullptr);

    std::vector<std::string> entries = Block();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "ZV_ENV_A=two=2");  // replaced in place
    EXPECT_EQ(entries.back(), "ZV_ENV_B=");

    ASSERT_TRUE(ZVPlatformEnvironmentUnset("ZV_ENV_A"));
    // Unsetting a name that is already gone still succeeds.
    ASSERT_TRUE(ZVPlatformEnvironmentUnset("ZV_ENV_A"));
    ASSERT_TRUE(ZVPlatformEnvironmentUnset("ZV_ENV_B"));
    EXPECT_EQ(Get("ZV_ENV_A"), "<unset>");
    EXPECT_EQ(Block().size(), entries.size() - 2);

    // A name holding '=' could not be told from its value in a "name=value" entry.
    for (const char *bad : {"", "A=B"})
    {
        EXPECT_FALSE(ZVPlatformEnvironmentSet(bad, "x"));
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST(Environment, ManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t] {
            // Each thread owns one name, so the value it just set must come back whatever the
            // others do.
            std::string name = "ZV_THREAD_" + std::to_string(t);
            for (int i = 0; i < 500; i++)
            {
                std::string value = std::to_string(i);
                ZVPlatformEnvironmentSet(name.c_str(), value.c_str());
                char **block = nullptr;
                if (ZVPlatformEnvironmentCreateBlock(block))
                    free(block);
                char *got = nullptr;
                if (ZVPlatformEnvironmentGet(name.c_str(), got))
                {
                    EXPECT_EQ(value, got);
                    free(got);
                }
            }
            ZVPlatformEnvironmentUnset(name.c_str());
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(Get("ZV_THREAD_0"), "<unset>");
}
