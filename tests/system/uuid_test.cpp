// UUIDs: text form, parsing, name-based UUIDs against Python's uuid module, random versions,
// and the adapter address list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/foundation.h"
#include "system/uuid.h"

// Checks UUID results mainly through their lowercase text form, so the formatter takes part in the
// parsing, generation and round-trip checks alike. Expected values are either literals or the
// output of a python3 process, which the name-based test therefore needs on the path. The tests
// share no state and can run in any order.
TEST(Uuid, ParseRejectsBadForms)
{
    ZVUuid uuid;
    // The last two entries keep the right length of 36, so they fail on content alone; the final
    // one is valid up to its last character.
    const char *bad[] = {
        "6ba7b810-9dad-11d1-80b4-00c04fd430c",   // 35
        "6ba7b810-9dad-11d1-80b4-00c04fd430c88", // 37
        "6ba7b810a9dad-11d1-80b4-00c04fd430c8",  // digit where a hyphen belongs
        "6ba7b810-9dad-11d1-80b4-00c04fd430cg",
    };
    for (const char *text : bad)
        EXPECT_FALSE(ZVUuidParse(text, uuid)) << text;
    ASSERT_TRUE(ZVUuidParse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8", uuid));
    char text[37];
    ZVUuidFormat(uuid, text);
    EXPECT_STREQ(text, "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    uint8_t bytes[16];
    ZVUuidToBytes(uuid, bytes);
    EXPECT_EQ(bytes[0], 0x6b);
    // Bytes follow the text order: the third group 11d1 fills bytes 6 and 7 as 11, d1. A
    // little-endian copy of that field would put 0x11 here.
    EXPECT_EQ(bytes[7], 0xd1);
    ZVUuid back;
    ZVUuidFromBytes(bytes, back);
    ZVUuidFormat(back, text);
    EXPECT_STREQ(text, "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
}

// Returns the first line printed, or an empty string when the pipe can't be opened or nothing is
// printed. The expression sits inside double quotes in a shell command, so it must not contain
// characters special there.
static std::string Python(const std::string &expression)
{
    std::string command = "python3 -c \"import uuid; print(" + expression + ")\"";
    FILE *pipe = popen(command.c_str(), "r");
    char line[128] = {};
    if (pipe == nullptr)
        return "";
    if (fgets(line, sizeof line, pipe) == nullptr)
        line[0] = '\0';
    pclose(pipe);
    std::string text(line);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(Uuid, NameBasedMatchPython)
{
    ZVUuid space, made;
    ASSERT_TRUE(ZVUuidParse("6ba7b810-9dad-11d1-80b4-00c04fd430c8", space));
    char text[37];
    ZVUuidGenerateMD5(space, reinterpret_cast<const uint8_t *>("hello"), 5, made);
    ZVUuidFormat(made, text);
    EXPECT_STREQ(text, "0bacede4-4014-3f9d-b720-173f68a1c933");
    ZVUuidGenerateSHA1(space, reinterpret_cast<const uint8_t *>("hello"), 5, made);
    ZVUuidFormat(made, text);
    EXPECT_STREQ(text, "9342d47a-1bab-5709-9869-c840b2eac501");

    const char *names[] = {"", "www.example.org", "\xC3\xA9t\xC3\xA9 with spaces"};
    for (const char *name : names)
    {
        ZVUuidGenerateMD5(space, reinterpret_cast<const uint8_t *>(name), uint32_t(strlen(name)), made);
        ZVUuidFormat(made, text);
        // The name travels as hex digits, so spaces and non-ASCII bytes never meet the shell's
        // quoting: C3 A9 becomes c3a9, which decode() turns back into one character.
        std::string bytes = "bytes.fromhex('" ;
        for (unsigned char c : std::string(name))
        {
            char hex[3];
            snprintf(hex, sizeof hex, "%02x", c);
            bytes += hex;
        }
        bytes += "').decode()";
        EXPECT_EQ(text, Python("uuid.uuid3(uuid.NAMESPACE_DNS, " + bytes + ")")) << name;
        ZVUuidGenerateSHA1(space, reinterpret_cast<const uint8_t *>(name), uint32_t(strlen(name)), made);
        ZVUuidFormat(made, text);
        EXPECT_EQ(text, Python("uuid.uuid5(uuid.NAMESPACE_DNS, " + bytes + ")")) << name;
    }
}

TEST(Uuid, RandomHaveVersionAndVariant)
{
    for (int i = 0; i < 64; i++)
    {
        ZVUuid uuid;
        ASSERT_TRUE(ZVUuidGenerateRandom(uuid));
        char text[37];
        ZVUuidFormat(uuid, text);
        // The third group starts at 8 + 1 + 4 + 1 = 14, and its first digit is the version.
        EXPECT_EQ(text[14], '4');
        // Index 19 opens the fourth group; a variant with top bits 10 leaves only 8, 9, a or b
        // there.
        EXPECT_NE(strchr("89ab", text[19]), nullptr) << text;
        ZVUuid back;
        ASSERT_TRUE(ZVUuidParse(text, back));
        EXPECT_EQ(memcmp(&back, &uuid, sizeof uuid), 0);
    }
}

TEST(Uuid, AdapterAddressesIncludeLoopback)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    ZVStringRef list;
    ASSERT_TRUE(ZVNetworkListAdapterAddresses(list));
    std::string text = ZVStringGetNativeCString(list);
    EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
    ZVValueRelease(list);
}
