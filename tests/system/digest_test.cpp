// MD5 and SHA-1 against digests computed by Python's hashlib.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/digest.h"

namespace
{

// Byte i of the test input; every shorter input is a prefix of a longer one, so the table
// also judges snapshots taken part-way through the longest input.
uint8_t PatternByte(size_t i) { return uint8_t(i * 131 + 7); }

// The bytes begin 7, 138, 13, since 2 * 131 + 7 = 269 wraps to 13. Neighbouring 64-byte blocks
// differ by 192 in each byte, so a block that is skipped or taken twice changes the digest.
std::vector<uint8_t> Pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = PatternByte(i);
    return bytes;
}

// Writes the high half of each byte first and in lower case, as hexdigest does, so 0x0a becomes
// "0a" and 16 bytes give 32 characters.
std::string Hex(const uint8_t *bytes, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

struct DigestCase
{
    // 55 is the longest input whose padding fits in one block (55 + 1 + 8 = 64), and 56 is the
    // first that spills into a second.
    size_t length;
    const char *md5;
    const char *sha1;
};

// python3: d = bytes((i*131 + 7) & 0xff for i in range(n));
//          hashlib.md5(d).hexdigest(), hashlib.sha1(d).hexdigest()
const DigestCase kPatternCases[] = {
    {0, "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {1, "89e74e640b8c46257a29de0616794d5d", "5d1be7e9dda1ee8896be5b7e34a85ee16452a7b4"},
    {55, "852e13533f66e414bbbbb3348de4f81f", "9e5a20c2604688df0b1eecf4474b58bfe7227881"},
    {56, "98e8cb3457434649644b5fe9f4e5e4fa", "bd367cf3b85dc2cac8f6b4827cb850e4c83c521c"},
    {63, "c9803ddca3b148d91d5f214be64197d4", "a8f606c343b26fa851dfd149f7b12fc2dbf1af34"},
    {64, "bc00c8534af1e5aef0ede584d8ad5bc3", "1abec92bfbde4197236cfba30b6b61c69d605d88"},
    {65, "4e114d3e0baf5ace365e0552a3273291", "362ce7bc4bc2b47979741db349c65fd550840dc3"},
    {1000000, "83faff2a3cfa2ebee58eaa8e170cd7f0", "9ac67a03b7f2f4f9118e3b6092f2232db93a02f7"},
};

// Feeds the input through one context in steps of piece bytes, the last step taking what is left:
// 65 bytes in pieces of 63 go in as 63 and 2. The piece must be above zero or the loop would not
// advance. Empty input makes no update at all.
std::string MD5Of(const std::vector<uint8_t> &bytes, size_t piece)
{
    ZVMD5Context context;
    ZVMD5Init(&context);
    for (size_t done = 0; done < bytes.size(); done += piece)
        ZVMD5Update(&context, bytes.data() + done, int32_t(std::min(piece, bytes.size() - done)));
    uint8_t digest[16];
    ZVMD5Final(&context, digest);
    return Hex(digest, 16);
}

// The SHA-1 twin of MD5Of, with the same stepping, an unsigned length and a 20-byte digest.
std::string SHA1Of(const std::vector<uint8_t> &bytes, size_t piece)
{
    ZVSHA1Context context;
    ZVSHA1Init(&context);
    for (size_t done = 0; done < bytes.size(); done += piece)
        ZVSHA1Update(&context, bytes.data() + done, uint32_t(std::min(piece, bytes.size() - done)));
    uint8_t digest[20];
    ZVSHA1Final(&context, digest);
    return Hex(digest, 20);
}

} // namespace

TEST(Digest, StandardVectors)
{
    uint8_t md5[16];
    ZVMD5Digest("", 0, md5);
    EXPECT_EQ(Hex(md5, 16), "d41d8cd98f00b204e9800998ecf8427e");
    ZVMD5Digest("abc", 3, md5);
    EXPECT_EQ(Hex(md5, 16), "900150983cd24fb0d6963f7d28e17f72");

    ZVSHA1Context sha;
    uint8_t sha1[20];
    ZVSHA1Init(&sha);
    ZVSHA1Update(&sha, "abc", 3);
    ZVSHA1Final(&sha, sha1);
    EXPECT_EQ(Hex(sha1, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // One million times the letter a, the standards' long vectors.
    std::vector<uint8_t> a(1000000, 'a');
    EXPECT_EQ(MD5Of(a, a.size()), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(SHA1Of(a, a.size()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Every length around the padding boundaries, whole and in pieces of 1, 63, 64 and 65 bytes.
TEST(Digest, AgreesWithHashlibInAnyPieces)
{
    for (const DigestCase &c : kPatternCases)
    {
        std::vector<uint8_t> bytes = Pattern(c.length);
        uint8_t once[16];
        // The one-call form is judged separately from the stepped one. For length 0 the vector's
        // data pointer may be null.
        ZVMD5Digest(bytes.data(), bytes.size(), once);
        EXPECT_EQ(Hex(once, 16), c.md5) << c.length;
        // 63 leaves a block one byte short, 64 fills it exactly, and 65 carries one byte over. The
        // last size passes every input whole.
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(1000000)})
        {
            EXPECT_EQ(MD5Of(bytes, piece), c.md5) << c.length << " in pieces of " << piece;
            EXPECT_EQ(SHA1Of(bytes, piece), c.sha1) << c.length << " in pieces of " << piece;
        }
    }
}

// Snapshots at every table length along one running context match the prefix's digest, and
// the final digest is the same as without them.
TEST(Digest, SnapshotsLeaveTheContextOpen)
{
    std::vector<uint8_t> bytes = Pattern(1000000);
    ZVMD5Context context;
    ZVMD5Init(&context);
    size_t done = 0;
    for (const DigestCase &c : kPatternCases)
    {
        // Adds just the bytes since the previous row: 0, 1, 54, 1, 7, 1, 1, then 999935. The table
        // must stay in ascending order, because the unsigned subtraction would wrap otherwise.
        ZVMD5Update(&context, bytes.data() + done, int32_t(c.length - done));
        done = c.length;
        uint8_t snapshot[16];
        ZVMD5Snapshot(&context, snapshot);
        EXPECT_EQ(Hex(snapshot, 16), c.md5) << c.length;
        // Repeating the snapshot with no update between shows that the first one left no padding
        // in the running context.
        ZVMD5Snapshot(&context, snapshot);
        EXPECT_EQ(Hex(snapshot, 16), c.md5) << "second snapshot at " << c.length;
    }
    uint8_t final_digest[16];
    ZVMD5Final(&context, final_digest);
    EXPECT_EQ(Hex(final_digest, 16), "83faff2a3cfa2ebee58eaa8e170cd7f0");

    // The finished context is used again, so Init has to clear everything left from the million
    // bytes.
    ZVMD5Init(&context);
    ZVMD5Update(&context, "abc", 3);
    uint8_t snapshot[16];
    ZVMD5Snapshot(&context, snapshot);
    EXPECT_EQ(Hex(snapshot, 16), "900150983cd24fb0d6963f7d28e17f72");
    // The update after a snapshot must continue from "abc", which makes the final digest that of
    // "abcdef".
    ZVMD5Update(&context, "def", 3);
    ZVMD5Final(&context, final_digest);
    EXPECT_EQ(Hex(final_digest, 16), "e80b5017098950fc58aad83c8c14978e"); // md5(b"abcdef")
}

TEST(Digest, NonPositiveLengthsAddNothing)
{
    ZVMD5Context context;
    ZVMD5Init(&context);
    ZVMD5Update(&context, "abc", 0);
    ZVMD5Update(&context, "abc", -1);
    // INT32_MIN has no positive counterpart in 32 bits, so negating it cannot be relied on. The
    // result has to equal the digest of empty input.
    ZVMD5Update(&context, "abc", INT32_MIN);
    uint8_t digest[16];
    ZVMD5Final(&context, digest);
    EXPECT_EQ(Hex(digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}
