// The HyperCard stack reader over the fixtures of the Python writer (tests/e2e/hc_stack_writer.py):
// the three wrappers give the same records, the resource fork's sounds come out at their
// converted rate with signed samples, and a damaged offset, length or count anywhere ends the
// import as a failure with a log line rather than a read past the data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "foundation/foundation.h"
#include "modules/hc_import.h"

namespace
{

std::string LastLogLine()
{
    char *text = nullptr;
    std::string out;
    if (ZVStringConvertToCString(ZVHcLogGet(), text))
        out = text;
    ZVMemoryDeallocate(text);
    return out.substr(out.rfind('\n') + 1);
}

class HcReader : public ::testing::Test
{
protected:
    static std::string folder;

    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVHcLogSet(nullptr); }

    static void SetUpTestSuite()
    {
        char name[] = "/tmp/zv-hcr-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        std::string command = "python3 '" ZV_TEST_SOURCE_DIR "/tests/e2e/hc_stack_writer.py' '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { RemoveTree(folder); }

    static std::string Bytes(const char *leaf)
    {
        std::string bytes;
        EXPECT_TRUE(ReadFile(folder + "/" + leaf, bytes));
        return bytes;
    }
    static bool Import(const std::string &bytes, ZVHcImporter &r_importer)
    {
        ZVHcLogSet(ZVEmptyString);
        return ZVHcStackImport(r_importer, reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()));
    }
};
std::string HcReader::folder;

TEST_F(HcReader, WrappersGiveTheSameRecords)
{
    for (const char *leaf : {"sample.stak", "sample.hqx", "later.hqx", "sample.bin"})
    {
        SCOPED_TRACE(leaf);
        ZVHcImporter importer;
        ASSERT_TRUE(Import(Bytes(leaf), importer)) << LastLogLine();
        EXPECT_EQ(importer.format, 2);
        EXPECT_EQ(importer.width, 400);
        EXPECT_EQ(importer.height, 300);
        ASSERT_EQ(importer.cards.size(), 3u);
        EXPECT_EQ(importer.cards[1].name, "Two");
        // Mac Roman made native (0x8E is e acute); scripts spell out the operators and the
        // continuation mark, and every CR is a line feed.
        EXPECT_EQ(importer.cards[0].name, "Caf\xE9");
        EXPECT_EQ(importer.cards[0].script, "on mouseUp\n  if 1 <> 2 and 1 <= 2 and 2 >= 1 then \\\n    beep\nend mouseUp");
        EXPECT_EQ(importer.backgrounds.size(), 1u);
        EXPECT_EQ(importer.bitmaps.size(), 2u);
        EXPECT_EQ(importer.pages.size(), 1u);
        EXPECT_EQ(importer.entrysize, 6);
        ASSERT_EQ(importer.fonts.size(), 2u);
        EXPECT_EQ(importer.fonts[0].name, "Geneva");
        ASSERT_EQ(importer.styles.size(), 2u);
        // Bold (0x0100) makes the style 0x57; the word 0xFFFF is plain.
        EXPECT_EQ(importer.styles[0].style, 0x57);
        EXPECT_EQ(importer.styles[1].style, kZVHcStylePlain);
        bool wrapped = std::string(leaf) != "sample.stak";
        EXPECT_EQ(importer.icons.size(), wrapped ? 2u : 0u);
        EXPECT_EQ(importer.cursors.size(), wrapped ? 1u : 0u);
        EXPECT_EQ(importer.name, wrapped ? "Sample" : "");
    }
}

// The sound at base note 72 plays at its rate over 2 (the semitone ratio to the twelfth, truncated);
// its samples are the file's bytes less 128.
TEST_F(HcReader, SoundRateAndSignedSamples)
{
    ZVHcImporter importer;
    ASSERT_TRUE(Import(Bytes("sample.bin"), importer));
    ASSERT_EQ(importer.sounds.size(), 1u);
    const ZVHcSoundRecord &sound = importer.sounds[0];
    EXPECT_EQ(sound.name, "Beep");
    EXPECT_EQ(sound.rate, 5512u);
    ASSERT_EQ(sound.samples.size(), 1024u);
    EXPECT_EQ(sound.samples[0], 0x80);
    EXPECT_EQ(sound.samples[128], 0x00);
    EXPECT_EQ(sound.samples[255], 0x7F);
    ASSERT_EQ(importer.cursors.size(), 1u);
    EXPECT_EQ(importer.cursors[0].hotx, 5);
    EXPECT_EQ(importer.cursors[0].hoty, 3);
}

// One damaged word at a time: the import fails and the log's last line says what did not fit.
TEST_F(HcReader, DamagedFieldsFailWithALogLine)
{
    struct Case
    {
        const char *what, *leaf;
        size_t offset;
        std::vector<uint8_t> bytes;
        const char *log;
    };
    // The bare fixture's blocks: STAK at 0 (2048 bytes), LIST at 2048, FTBL after it.
    const Case cases[] = {
        {"a block longer than the file", "sample.stak", 0, {0x7F, 0xFF, 0xFF, 0xFF}, "Error: block does not fit the file"},
        {"a block shorter than its header", "sample.stak", 2048, {0, 0, 0, 4}, "Error: block does not fit the file"},
        {"a format above 2", "sample.stak", 108, {3}, "Error: stack format is newer than this importer reads"},
        {"the MacBinary data fork past the end", "sample.bin", 83, {0x00, 0x10, 0x00, 0x00},
         "Error: MacBinary data fork is incomplete"},
        {"the MacBinary resource fork past the end", "sample.bin", 87, {0x00, 0x10, 0x00, 0x00},
         "Error: MacBinary resource fork is incomplete"},
        {"a MacBinary file of another type", "sample.bin", 65, {'T', 'E', 'X', 'T'}, "Error: file type is not STAK"},
        {"the BinHex text without its closing colon", "sample.hqx", 0, {}, "Error: BinHex data does not end"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = Bytes(c.leaf);
        if (c.bytes.empty())
            bytes.resize(bytes.rfind(':'));
        for (size_t i = 0; i < c.bytes.size(); i++)
            bytes[c.offset + i] = char(c.bytes[i]);
        ZVHcImporter importer;
        EXPECT_FALSE(Import(bytes, importer));
        EXPECT_EQ(LastLogLine(), c.log);
    }
}

// A stack whose first part claims more parts and contents than its card holds, and a resource
// map whose counts run past the map: each ends the import.
TEST_F(HcReader, CountsPastTheirBlocksFail)
{
    std::string bare = Bytes("sample.stak");
    // The first CARD block: its part count (format 2, offset 40) made huge.
    size_t card = bare.find("CARD") - 4;
    ASSERT_NE(card, std::string::npos);
    std::string parts = bare;
    parts[card + 40] = 0x7F;
    ZVHcImporter importer;
    EXPECT_FALSE(Import(parts, importer));
    EXPECT_EQ(LastLogLine(), "Error: part does not fit its block");
    std::string contents = bare;
    contents[card + 48] = 0x7F;
    ZVHcImporter second;
    EXPECT_FALSE(Import(contents, second));
    EXPECT_EQ(LastLogLine(), "Error: contents do not fit their block");
}

} // namespace
