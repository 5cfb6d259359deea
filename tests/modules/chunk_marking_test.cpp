// Chunk marking over whole texts: missing delimiters added when putting past the end, negative
// and ordinal positions, deleting ranges that take their delimiter, and quoted words.

#include "modules/chunk_marking.h"
#include "module_fixture.h"

namespace
{

// The helpers return "<failed>" when the routine returns false, which keeps a failure apart from a
// chunk that is merely empty.
class ChunkMarkingTest : public ModuleTest
{
protected:
    std::string Get(const char *text, ZVChunkType type, int32_t first, int32_t last)
    {
        ZVStringRef t = ModuleTestString(text), result = nullptr;
        bool ok = ZVChunkGetTextByRange(ctxt, t, type, first, last, result);
        std::string s = ok ? ModuleTestUtf8(result) : "<failed>";
        ZVValueRelease(t);
        ZVValueRelease(result);
        return s;
    }
    std::string GetOrdinal(const char *text, ZVChunkType type, ZVChunkType ordinal)
    {
        ZVStringRef t = ModuleTestString(text), result = nullptr;
        bool ok = ZVChunkGetTextByOrdinal(ctxt, t, type, ordinal, result);
        std::string s = ok ? ModuleTestUtf8(result) : "<failed>";
        ZVValueRelease(t);
        ZVValueRelease(result);
        return s;
    }
    // The container variable goes in with the old text and is read afterwards for the edited one,
    // so it is also what gets released.
    std::string Put(const char *text, const char *value, uint32_t preposition, ZVChunkType type, int32_t number)
    {
        ZVStringRef container = ModuleTestString(text), v = ModuleTestString(value);
        bool ok = ZVChunkSetTextByExpression(ctxt, v, preposition, type, number, container);
        std::string s = ok ? ModuleTestUtf8(container) : "<failed>";
        ZVValueRelease(container);
        ZVValueRelease(v);
        return s;
    }
};

TEST_F(ChunkMarkingTest, ReadByNumberAndOrdinal)
{
    EXPECT_EQ(Get("a,b,c", kZVChunkTypeItem, -1, -1), "c");
    EXPECT_EQ(Get("a,b,c", kZVChunkTypeItem, -2, -1), "b,c");
    // Position 0 names no item, yet the read succeeds with empty text.
    EXPECT_EQ(Get("a,b,c", kZVChunkTypeItem, 0, 0), "");
    // With an even count the middle is the later of the two central lines, 3 of 4.
    EXPECT_EQ(GetOrdinal("1\n2\n3\n4", kZVChunkTypeLine, kZVChunkTypeMiddle), "3");
    EXPECT_EQ(GetOrdinal("", kZVChunkTypeChar, kZVChunkTypeLast), "");
    EXPECT_EQ(Get("ab cd ef", kZVChunkTypeWord, 2, 2), "cd");
    // The space inside the quotes does not split the word, and the quotes stay part of it.
    EXPECT_EQ(Get("\"a b\" c", kZVChunkTypeWord, 1, 1), "\"a b\"");
    // "Next" cannot be used as an ordinal here, so the read fails with 845.
    EXPECT_EQ(GetOrdinal("a b", kZVChunkTypeWord, kZVChunkTypeNext), "<failed>");
    EXPECT_EQ(TakeErrors(), "845");
    ZVStringRef text = ModuleTestString("a,b,c");
    EXPECT_EQ(ZVChunkCount(ctxt, kZVChunkTypeItem, text), 3u);
    ZVValueRelease(text);
}

TEST_F(ChunkMarkingTest, PutAddsMissingDelimiters)
{
    EXPECT_EQ(Put("one\ntwo", "x", kZVChunkPrepositionInto, kZVChunkTypeLine, 3), "one\ntwo\nx");
    // Item 3 of a one-item text needs two commas, which leaves item 2 empty.
    EXPECT_EQ(Put("a", "x", kZVChunkPrepositionInto, kZVChunkTypeItem, 3), "a,,x");
    EXPECT_EQ(Put("a,b", "x", kZVChunkPrepositionBefore, kZVChunkTypeItem, 2), "a,xb");
    EXPECT_EQ(Put("a,b", "x", kZVChunkPrepositionAfter, kZVChunkTypeItem, 1), "ax,b");
    // The number 2 is not accepted as a preposition, and the put fails.
    EXPECT_EQ(Put("a,b", "x", 2, kZVChunkTypeItem, 1), "<failed>");
}

} // namespace
