// The logical font table's stored form read from bytes laid out by hand: the comma that marks
// a unicode entry, the size word's top bit, the default for an index outside the table, and
// entries that differ only in the mark or the letter case of the name.
#include "objects/logical_font_table.h"
#include "objects/stack_file_stream.h"

#include "foundation/foundation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class LogicalFontTableTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override
    {
        ZVLogicalFontTableClear();
        ZVFoundationFinalize();
    }
};

// The 7000 form: u16 count, then u16 size, u16 style and the name (a u16 byte count and its
// UTF-8 bytes) per entry.
std::vector<uint8_t> Stored(const std::vector<std::pair<uint16_t, std::string>> &entries)
{
    std::vector<uint8_t> bytes = {0, uint8_t(entries.size())};
    for (const auto &entry : entries)
    {
        bytes.insert(bytes.end(), {uint8_t(entry.first >> 8), uint8_t(entry.first), 0x00, 0x55});
        bytes.insert(bytes.end(), {uint8_t(entry.second.size() >> 8), uint8_t(entry.second.size())});
        bytes.insert(bytes.end(), entry.second.begin(), entry.second.end());
    }
    return bytes;
}

std::string Looked(uint16_t index)
{
    ZVNameRef name = nullptr;
    uint16_t style = 0, size = 0;
    bool unicode = false;
    ZVLogicalFontTableLookup(index, name, style, size, unicode);
    char *text = nullptr;
    std::string result = name != nullptr && ZVStringConvertToCString(ZVNameGetString(name), text) ? text : "";
    ZVMemoryDeallocate(text);
    return result + " " + std::to_string(size) + " " + std::to_string(style) + (unicode ? " u" : "");
}

TEST_F(LogicalFontTableTest, StoredEntriesReadBackAsTheirParts)
{
    std::vector<uint8_t> bytes = Stored({{12, "Arial"}, {0x8000 | 9, "Arial,unicode"}, {10, "arial,bold"}});
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ASSERT_EQ(ZVLogicalFontTableRead(stream, 7000), kZVIOStatusNormal);
    ZVStreamRelease(stream);
    struct Case { uint16_t index; const char *looked; };
    const Case cases[] = {
        {0, "Arial 12 85"}, {1, "Arial 9 85 u"}, {2, "arial 10 85 u"}, {3, "Helvetica 14 85"}, {0xFFFF, "Helvetica 14 85"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Looked(c.index), c.looked) << c.index;
    // The mark and the letter case make entries of their own.
    ZVNameRef arial = ZVNameLookupCString("Arial");
    EXPECT_EQ(ZVLogicalFontTableFindExisting(arial, 0x55, 12, false), 0);
    EXPECT_EQ(ZVLogicalFontTableFindExisting(arial, 0x55, 9, true), 1);
    EXPECT_EQ(ZVLogicalFontTableFindExisting(arial, 0x55, 9, false), 2) << "none: the last entry";
    EXPECT_EQ(ZVLogicalFontTableFind(arial, 0x55, 9, false, true), 3);

    // Written again: the mark as ",unicode", sizes without it; an empty table is its count.
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVLogicalFontTableWrite(out, 7000), kZVIOStatusNormal);
    const uint8_t *written = static_cast<const uint8_t *>(out->GetNativeHandle());
    EXPECT_EQ(std::vector<uint8_t>(written, written + out->GetLength()),
              Stored({{12, "Arial"}, {9, "Arial,unicode"}, {10, "arial,unicode"}, {9, "Arial"}}));
    ZVStreamRelease(out);
    ZVLogicalFontTableClear();
    out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVLogicalFontTableWrite(out, 7000), kZVIOStatusNormal);
    EXPECT_EQ(out->GetLength(), 2);
    ZVStreamRelease(out);
}

} // namespace
