// The binary patch: small hand-made patches for each rule of the control triples, and real
// patches between system programs made by bsdiff, converted to this format and judged byte
// for byte against the new program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/binary_patch.h"

namespace
{

typedef std::vector<uint8_t> Bytes;

// An output that keeps what it was given and counts the writes; one that takes pieces also
// records whether it was finished or dropped, and can fail from a given write on.
class RecordingOutput : public ZVBinaryPatchOutput
{
public:
    bool Rewind() override
    {
        bytes.clear();
        return true;
    }
    bool Write(const void *data, uint32_t count) override
    {
        writes++;
        if (fail || (fail_from != 0 && writes >= fail_from))
            return false;
        largest = std::max(largest, count);
        bytes.insert(bytes.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + count);
        return true;
    }
    bool WriteByte(uint8_t byte) override { return Write(&byte, 1); }
    bool TakesPieces() override { return pieces; }
    bool Finish() override
    {
        finished = true;
        return true;
    }
    void Drop() override { dropped = true; }

    Bytes bytes;
    int writes = 0;
    bool fail = false;
    bool pieces = false;
    int fail_from = 0;
    uint32_t largest = 0;
    bool finished = false, dropped = false;
};

// An input over memory that can only be read, so the patch copies what it needs.
class ReadOnlyInput : public ZVBinaryPatchInput
{
public:
    ReadOnlyInput(const uint8_t *bytes, uint32_t size) : m_memory(bytes, size) {}
    bool GetSize(uint32_t &r_size) override { return m_memory.GetSize(r_size); }
    bool Read(void *bytes, uint32_t count) override { return m_memory.Read(bytes, count); }
    bool ReadUInt32(uint32_t &r_value) override { return m_memory.ReadUInt32(r_value); }

private:
    ZVBinaryPatchMemoryInput m_memory;
};

void PutWord(Bytes &out, uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(word >> shift));
}

// A patch from its control words, diff and extra blocks; the header sizes are taken from them
// unless given.
Bytes MakePatch(const std::vector<int32_t> &control, const Bytes &diff, const Bytes &extra, uint32_t new_size)
{
    Bytes patch;
    PutWord(patch, uint32_t(control.size() * 4));
    PutWord(patch, uint32_t(diff.size()));
    PutWord(patch, uint32_t(extra.size()));
    PutWord(patch, new_size);
    for (int32_t word : control)
        PutWord(patch, uint32_t(word));
    patch.insert(patch.end(), diff.begin(), diff.end());
    patch.insert(patch.end(), extra.begin(), extra.end());
    return patch;
}

bool Apply(const Bytes &patch, const Bytes &base, ZVBinaryPatchOutput &output)
{
    ZVBinaryPatchMemoryInput patch_input(patch.data(), uint32_t(patch.size()));
    ZVBinaryPatchMemoryInput base_input(base.data(), uint32_t(base.size()));
    return ZVBinaryPatchApply(patch_input, base_input, output);
}

bool ApplyReadOnly(const Bytes &patch, const Bytes &base, ZVBinaryPatchOutput &output)
{
    ReadOnlyInput patch_input(patch.data(), uint32_t(patch.size()));
    ReadOnlyInput base_input(base.data(), uint32_t(base.size()));
    return ZVBinaryPatchApply(patch_input, base_input, output);
}

struct PatchCase
{
    const char *what;
    std::vector<int32_t> control;
    Bytes diff;
    Bytes extra;
    uint32_t new_size;
    bool succeeds;
    Bytes expected;
};

const Bytes kBase = {10, 20, 30, 40, 50};

const PatchCase kPatchCases[] = {
    {"empty new file uses no triple", {}, {}, {}, 0, true, {}},
    {"add over the base then copy extra", {3, 2, 0}, {1, 1, 1}, {7, 8}, 5, true, {11, 21, 31, 7, 8}},
    {"(0, 0, 5) only moves the old position", {0, 0, 2, 2, 0, 0}, {0, 0}, {}, 2, true, {30, 40}},
    {"window before the base keeps the diff bytes", {0, 0, -2, 4, 0, 0}, {1, 2, 3, 4}, {}, 4, true, {1, 2, 13, 24}},
    {"window past the end keeps the diff bytes", {0, 0, 3, 4, 0, 0}, {1, 2, 3, 4}, {}, 4, true, {41, 52, 3, 4}},
    {"window wholly outside the base", {0, 0, 100, 2, 0, 0}, {9, 9}, {}, 2, true, {9, 9}},
    {"sums wrap modulo 256", {2, 0, 0}, {250, 240}, {}, 2, true, {4, 4}},
    {"triples after the end are ignored", {1, 0, 0, -1, -1, -1}, {0}, {}, 1, true, {10}},
    {"copy past the new size", {0, 3, 0}, {}, {1, 2, 3}, 2, false, {}},
    {"copy past the extra block", {1, 2, 0}, {0}, {1}, 2, false, {}},
    {"add past the new size", {3, 0, 0}, {0, 0, 0}, {}, 2, false, {}},
    {"add past the diff block", {2, 1, 0}, {0}, {0, 0}, 3, false, {}},
    {"negative add length", {-1, 2, 0}, {}, {1, 2}, 2, false, {}},
    {"negative copy length", {1, -1, 0}, {0}, {}, 1, false, {}},
    {"last triple leaves the new file short", {1, 0, 0}, {0, 0}, {}, 2, false, {}},
    {"fewer than three control words left", {1, 0}, {0}, {}, 1, false, {}},
    {"new size larger than diff and extra together", {1, 0, 0}, {0}, {}, 2, false, {}},
};

// Each case with inputs read in place and inputs that can only be read, into an output of one
// write and one that takes pieces (finished on success, dropped when a failure follows pieces).
TEST(BinaryPatch, ControlTriples)
{
    for (const PatchCase &c : kPatchCases)
        for (bool in_place : {true, false})
            for (bool pieces : {false, true})
            {
                SCOPED_TRACE(std::string(c.what) + (in_place ? ", in place" : ", read") + (pieces ? ", pieces" : ""));
                RecordingOutput output;
                output.pieces = pieces;
                Bytes patch = MakePatch(c.control, c.diff, c.extra, c.new_size);
                EXPECT_EQ(in_place ? Apply(patch, kBase, output) : ApplyReadOnly(patch, kBase, output), c.succeeds);
                EXPECT_EQ(output.finished, pieces && c.succeeds);
                // What went out before a failure is dropped.
                if (output.dropped)
                    EXPECT_TRUE(pieces && !c.succeeds);
                if (!c.succeeds && output.writes != 0)
                    EXPECT_TRUE(output.dropped);
                if (c.succeeds)
                    EXPECT_EQ(output.bytes, c.expected);
                if (!pieces)
                    EXPECT_EQ(output.writes, c.succeeds ? 1 : 0);
            }
}

// A control size that is not a multiple of 4 holds only its whole words; the diff block starts
// right after them.
TEST(BinaryPatch, ControlSizeNotAMultipleOfFour)
{
    Bytes patch = MakePatch({2, 0, 0}, {5, 6}, {}, 2);
    patch[3] = 14;  // C = 14: three words and two bytes that are not skipped
    RecordingOutput output;
    ASSERT_TRUE(Apply(patch, kBase, output));
    EXPECT_EQ(output.bytes, (Bytes{15, 26}));
}

// Sizes near 2^32 must not pass a bound by wrapping: each of these would reach past its block
// or the patch in 32-bit arithmetic.
TEST(BinaryPatch, SizesDoNotWrap)
{
    struct Case
    {
        const char *what;
        uint32_t control_size, diff_size, extra_size, new_size;
        std::vector<int32_t> control;
    };
    const Case cases[] = {
        {"diff and extra sizes summing past 2^32", 12, 0xFFFFFFF0u, 0x20, 4, {4, 0, 0}},
        {"control size near 2^32", 0xFFFFFFFCu, 0, 0, 0, {}},
        {"new size near 2^32", 12, 4, 0, 0xFFFFFFFFu, {4, 0, 0}},
        {"add length near 2^31 past a small new file", 12, 4, 0, 4, {0x7FFFFFFF, 0, 0}},
        {"copy length near 2^31 past a small extra block", 12, 0, 4, 4, {0, 0x7FFFFFFF, 0}},
    };
    for (const Case &c : cases)
    {
        Bytes patch;
        PutWord(patch, c.control_size);
        PutWord(patch, c.diff_size);
        PutWord(patch, c.extra_size);
        PutWord(patch, c.new_size);
        for (int32_t word : c.control)
            PutWord(patch, uint32_t(word));
        patch.resize(patch.size() + 8, 0);
        RecordingOutput output;
        EXPECT_FALSE(Apply(patch, kBase, output)) << c.what;
        EXPECT_EQ(output.writes, 0) << c.what;
    }
}

TEST(BinaryPatch, TruncatedPatchesFail)
{
    Bytes patch = MakePatch({3, 2, 0}, {1, 1, 1}, {7, 8}, 5);
    for (size_t length = 0; length < patch.size(); length++)
    {
        Bytes cut(patch.begin(), patch.begin() + length);
        RecordingOutput output;
        EXPECT_FALSE(Apply(cut, kBase, output)) << length;
        EXPECT_EQ(output.writes, 0) << length;
    }
}

TEST(BinaryPatch, FailedWriteFailsThePatch)
{
    RecordingOutput output;
    output.fail = true;
    EXPECT_FALSE(Apply(MakePatch({1, 0, 0}, {1}, {}, 1), kBase, output));
}

TEST(BinaryPatch, AllocateBytesIsZeroFilled)
{
    for (size_t count : {size_t(0), size_t(1), size_t(100000)})
    {
        uint8_t *bytes = nullptr;
        ASSERT_TRUE(ZVMemoryAllocateBytes(count, bytes));
        for (size_t i = 0; i < count; i++)
            ASSERT_EQ(bytes[i], 0);
        free(bytes);
    }
}

// ---------------------------------------------------------------------------------------------
// Real patches

Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RealPatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/zv-patch-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

    // Makes a patch from old to new with bsdiff, converts it and applies it to old.
    void Check(const std::string &old_path, const std::string &new_path)
    {
        std::string bsdiff = m_folder + "/patch.bsdiff", patch_path = m_folder + "/patch";
        std::string command = "bsdiff '" + old_path + "' '" + new_path + "' '" + bsdiff + "' && python3 '" +
                              ZV_TEST_SOURCE_DIR "/tests/system/bsdiff_to_patch.py' '" + bsdiff + "' '" +
                              patch_path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Bytes patch = ReadFile(patch_path), base = ReadFile(old_path), expected = ReadFile(new_path);
        ASSERT_FALSE(expected.empty());
        RecordingOutput output;
        ASSERT_TRUE(Apply(patch, base, output)) << old_path << " -> " << new_path;
        EXPECT_EQ(output.writes, 1);
        EXPECT_TRUE(output.bytes == expected) << old_path << " -> " << new_path;
        RecordingOutput read_output;
        ASSERT_TRUE(ApplyReadOnly(patch, base, read_output)) << old_path << " -> " << new_path;
        EXPECT_TRUE(read_output.bytes == expected) << old_path << " -> " << new_path;
    }

    // A base of several MB of noise and a copy with bytes changed, inserted and removed in
    // many places, with the bsdiff patch between them.
    void MakeLargePair(Bytes &r_base, Bytes &r_changed, Bytes &r_patch)
    {
        r_base.resize(3u << 20);
        uint32_t state = 12345;
        for (uint8_t &byte : r_base)
            byte = uint8_t((state = state * 1103515245u + 12345u) >> 16);
        r_changed = r_base;
        for (size_t i = 100; i < r_changed.size(); i += 9973)
            r_changed[i] ^= 0x5A;
        r_changed.insert(r_changed.begin() + 1000000, 70000, 0x42);
        r_changed.erase(r_changed.begin() + 2000000, r_changed.begin() + 2030000);
        std::string old_path = m_folder + "/large.old", new_path = m_folder + "/large.new";
        WriteBytes(old_path, r_base);
        WriteBytes(new_path, r_changed);
        std::string bsdiff = m_folder + "/large.bsdiff", patch_path = m_folder + "/large.patch";
        std::string command = "bsdiff '" + old_path + "' '" + new_path + "' '" + bsdiff + "' && python3 '" +
                              ZV_TEST_SOURCE_DIR "/tests/system/bsdiff_to_patch.py' '" + bsdiff + "' '" +
                              patch_path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        r_patch = ReadFile(patch_path);
    }

    static void WriteBytes(const std::string &path, const Bytes &bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }

    std::string m_folder;
};

TEST_F(RealPatch, SystemProgramsRebuiltByteForByte)
{
    struct Pair
    {
        const char *old_path, *new_path;
    };
    // Builds of one program with a few bytes apart, and unrelated programs of either size.
    const Pair pairs[] = {
        {"/usr/bin/ls", "/usr/bin/dir"},
        {"/usr/bin/bsdiff", "/usr/bin/bspatch"},
        {"/usr/bin/bspatch", "/usr/bin/bsdiff"},
        {"/usr/bin/unzip", "/usr/bin/zip"},
    };
    for (const Pair &pair : pairs)
        Check(pair.old_path, pair.new_path);
}

// A system program against a copy with a few bytes changed in many places, so the
// patch has many triples and many seeks both ways.
TEST_F(RealPatch, ScatteredChanges)
{
    Bytes base = ReadFile("/usr/bin/zip");
    ASSERT_FALSE(base.empty());
    Bytes changed = base;
    for (size_t i = 100; i < changed.size(); i += 4099)
        changed[i] ^= 0x5A;
    changed.insert(changed.begin() + changed.size() / 3, 5000, 0x42);
    changed.erase(changed.begin() + changed.size() / 2, changed.begin() + changed.size() / 2 + 3000);
    std::string old_path = m_folder + "/old", new_path = m_folder + "/new";
    WriteBytes(old_path, base);
    WriteBytes(new_path, changed);
    Check(old_path, new_path);
}

// A new file of several MB goes out in pieces of at most 1 MB that add up to it; an output
// that fails at a later piece fails the patch and is dropped.
TEST_F(RealPatch, LargeNewFileGoesOutInPieces)
{
    Bytes base, changed, patch;
    MakeLargePair(base, changed, patch);
    RecordingOutput output;
    output.pieces = true;
    ASSERT_TRUE(Apply(patch, base, output));
    EXPECT_TRUE(output.bytes == changed) << "the new file differs";
    EXPECT_GE(output.writes, 3);
    EXPECT_LE(output.largest, 1u << 20);
    EXPECT_TRUE(output.finished);

    RecordingOutput failing;
    failing.pieces = true;
    failing.fail_from = 2;
    EXPECT_FALSE(Apply(patch, base, failing));
    EXPECT_TRUE(failing.dropped);
    EXPECT_FALSE(failing.finished);
}

// Through the file output: the whole new file replaces the target; a patch that fails after
// pieces went to disk (its last control triple cut, so the new file comes out short, or a
// negative copy length in its middle) leaves the target as it was and nothing beside it.
TEST_F(RealPatch, FileOutputDropsAPatchThatFailsMidway)
{
    Bytes base, changed, patch;
    MakeLargePair(base, changed, patch);
    std::string folder = m_folder + "/out", target = folder + "/target";
    ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);

    uint32_t control_size = uint32_t(patch[0]) << 24 | uint32_t(patch[1]) << 16 | uint32_t(patch[2]) << 8 | patch[3];
    ASSERT_GE(control_size, 24u);
    Bytes cut = patch;
    cut.erase(cut.begin() + 16 + control_size - 12, cut.begin() + 16 + control_size);
    cut[3] = uint8_t(control_size - 12), cut[2] = uint8_t((control_size - 12) >> 8);
    cut[1] = uint8_t((control_size - 12) >> 16), cut[0] = uint8_t((control_size - 12) >> 24);
    // A copy length of -1 in the middle triple.
    Bytes negative = patch;
    size_t middle = 16 + (control_size / 12 / 2) * 12 + 4;
    for (size_t k = middle; k < middle + 4; k++)
        negative[k] = 0xFF;
    for (const Bytes *bad : {&cut, &negative})
    {
        WriteBytes(target, {'o', 'l', 'd'});
        ZVBinaryPatchFileOutput output(target.c_str());
        EXPECT_FALSE(Apply(*bad, base, output));
        EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(std::system(("test \"$(ls -A '" + folder + "')\" = target").c_str()), 0);
    }
    ZVBinaryPatchFileOutput output(target.c_str(), 0640);
    ASSERT_TRUE(Apply(patch, base, output));
    EXPECT_TRUE(ReadFile(target) == changed) << "the new file differs";
    EXPECT_EQ(std::system(("test \"$(ls -A '" + folder + "')\" = target").c_str()), 0);
}

// The small cases through the file output: a new file, empty ones included, or the target left.
TEST_F(RealPatch, FileOutputTakesEachCase)
{
    std::string folder = m_folder + "/cases", target = folder + "/target";
    ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
    for (const PatchCase &c : kPatchCases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(target, {'o', 'l', 'd'});
        ZVBinaryPatchFileOutput output(target.c_str());
        EXPECT_EQ(Apply(MakePatch(c.control, c.diff, c.extra, c.new_size), kBase, output), c.succeeds);
        EXPECT_EQ(ReadFile(target), c.succeeds ? c.expected : (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(std::system(("test \"$(ls -A '" + folder + "')\" = target").c_str()), 0);
    }
}

// The file output replaces its target only with a whole new file: a failing patch writes
// nothing and leaves the old file, and nothing is left beside it.
TEST_F(RealPatch, FileOutputReplacesTheTargetOnlyOnSuccess)
{
    std::string target = m_folder + "/out/target";
    ASSERT_EQ(std::system(("mkdir '" + m_folder + "/out' && printf old > '" + target + "'").c_str()), 0);
    ZVBinaryPatchFileOutput output(target.c_str());
    Bytes bad = MakePatch({1, 0, 0}, {1}, {}, 2);
    ZVBinaryPatchMemoryInput bad_input(bad.data(), uint32_t(bad.size()));
    ZVBinaryPatchMemoryInput base_input(kBase.data(), uint32_t(kBase.size()));
    EXPECT_FALSE(ZVBinaryPatchApply(bad_input, base_input, output));
    EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));

    Bytes good = MakePatch({3, 2, 0}, {1, 1, 1}, {7, 8}, 5);
    ZVBinaryPatchMemoryInput good_input(good.data(), uint32_t(good.size()));
    ZVBinaryPatchMemoryInput base_again(kBase.data(), uint32_t(kBase.size()));
    ASSERT_TRUE(ZVBinaryPatchApply(good_input, base_again, output));
    EXPECT_EQ(ReadFile(target), (Bytes{11, 21, 31, 7, 8}));
    EXPECT_EQ(std::system(("test \"$(ls -A '" + m_folder + "/out')\" = target").c_str()), 0);

    std::string missing = m_folder + "/missing/target";
    ZVBinaryPatchFileOutput nowhere(missing.c_str());
    ZVBinaryPatchMemoryInput again(good.data(), uint32_t(good.size()));
    ZVBinaryPatchMemoryInput base_third(kBase.data(), uint32_t(kBase.size()));
    EXPECT_FALSE(ZVBinaryPatchApply(again, base_third, nowhere));
}

} // namespace
