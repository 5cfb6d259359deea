// Code-point iterators: text iterators forward and backward over UTF-16 (with surrogate pairs)
// and native text, the folding and normalising filters, and the chains of each option.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/codepoint_iterator.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/value.h"

namespace
{

class CodepointIterator : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

struct Step
{
    codepoint_t codepoint;
    uint32_t position;
};

// Every code point of the chain with the position the chain reports for it.
std::vector<Step> Walk(ZVCodepointIterator *it)
{
    std::vector<Step> steps;
    while (it->HasMore())
    {
        codepoint_t c = it->GetCodepoint();
        it->Mark();
        steps.push_back(Step{c, it->GetMarkIndex() - 1});
        it->Advance();
        if (steps.size() > 10000)
            break;
    }
    return steps;
}

std::vector<codepoint_t> Codepoints(const std::vector<Step> &steps)
{
    std::vector<codepoint_t> points;
    for (const Step &s : steps)
        points.push_back(s.codepoint);
    return points;
}

std::vector<Step> WalkUTF16(const std::u16string &text, ZVStringCompareOptions options, bool backward)
{
    ZVCodepointIterator *it = ZVCodepointIteratorCreate(text.data(), uint32_t(text.size()), kZVStringEncodingUTF16,
                                                        options, backward);
    EXPECT_NE(it, nullptr);
    std::vector<Step> steps = Walk(it);
    ZVCodepointIteratorDelete(it);
    return steps;
}

TEST_F(CodepointIterator, UTF16WithSurrogatePairs)
{
    const std::u16string text = u"\U0001F600A";
    EXPECT_EQ(Codepoints(WalkUTF16(text, 0, false)), (std::vector<codepoint_t>{0x1F600, 0x41}));
    EXPECT_EQ(Codepoints(WalkUTF16(text, 0, true)), (std::vector<codepoint_t>{0x41, 0x1F600}));
    std::vector<Step> forward = WalkUTF16(text, 0, false);
    EXPECT_EQ(forward[1].position, 2u);
    std::vector<Step> backward = WalkUTF16(text, 0, true);
    EXPECT_EQ(backward[1].position, 1u); // units from the end

    // Lone surrogates are code points by themselves.
    const std::u16string lone = {0xDC00, 0xD800, u'x', 0xD800};
    EXPECT_EQ(Codepoints(WalkUTF16(lone, 0, false)), (std::vector<codepoint_t>{0xDC00, 0xD800, 'x', 0xD800}));
    EXPECT_EQ(Codepoints(WalkUTF16(lone, 0, true)), (std::vector<codepoint_t>{0xD800, 'x', 0xD800, 0xDC00}));

    ZVUTF16CodepointIterator it(reinterpret_cast<const unichar_t *>(text.data()), 3, false);
    it.Advance();
    it.Advance();
    EXPECT_FALSE(it.HasMore());
    EXPECT_EQ(it.GetCodepoint(), 0xFFFFu);
    EXPECT_FALSE(it.SetSource(nullptr));
}

TEST_F(CodepointIterator, NativeText)
{
    const char_t text[] = {0x80, 'a', 0xE9};
    ZVCodepointIterator *it = ZVCodepointIteratorCreate(text, 3, kZVStringEncodingNative, 0, false);
    EXPECT_EQ(Codepoints(Walk(it)), (std::vector<codepoint_t>{0x20AC, 'a', 0xE9}));
    EXPECT_EQ(it->GetCodepoint(), 0u); // past the end
    ZVCodepointIteratorDelete(it);

    // Folding applies to native text; normalisation never does.
    it = ZVCodepointIteratorCreate(text, 3, kZVStringEncodingNative, kZVStringOptionCompareFolded, true);
    EXPECT_EQ(Codepoints(Walk(it)), (std::vector<codepoint_t>{0xE9, 'a', 0x20AC}));
    ZVCodepointIteratorDelete(it);
    ZVCodepointIteratorDelete(nullptr);
}

TEST_F(CodepointIterator, FoldingAndNormalising)
{
    EXPECT_EQ(Codepoints(WalkUTF16(u"e\u0301", kZVStringOptionCompareNonliteral, false)), (std::vector<codepoint_t>{0xE9}));
    EXPECT_EQ(Codepoints(WalkUTF16(u"e\u0301", kZVStringOptionCompareNonliteral, true)), (std::vector<codepoint_t>{0xE9}));
    EXPECT_EQ(Codepoints(WalkUTF16(u"E\u0301x", kZVStringOptionCompareFolded, false)), (std::vector<codepoint_t>{0xE9, 'x'}));
    EXPECT_EQ(Codepoints(WalkUTF16(u"AbC", kZVStringOptionCompareCaseless, true)), (std::vector<codepoint_t>{'c', 'b', 'a'}));
    EXPECT_EQ(Codepoints(WalkUTF16(u"e\u0301", kZVStringOptionCompareCaseless, false)), (std::vector<codepoint_t>{'e', 0x301}));

    // Marks reorder within their segment; positions stay inside the segment.
    std::vector<Step> steps = WalkUTF16(u"ab\u0307\u0323c", kZVStringOptionCompareNonliteral, false);
    EXPECT_EQ(Codepoints(steps), (std::vector<codepoint_t>{'a', 0x1E05, 0x307, 'c'}));
    EXPECT_EQ(steps[1].position, 1u);
    EXPECT_EQ(steps[3].position, 4u);

    // A composition exclusion grows under NFC: U+0958 becomes two units.
    steps = WalkUTF16(u"\u0958", kZVStringOptionCompareNonliteral, false);
    EXPECT_EQ(Codepoints(steps), (std::vector<codepoint_t>{0x915, 0x93C}));
    EXPECT_EQ(steps[1].position, 0u);
}

// A base letter and hundreds of combining marks: the segment is cut at its capacity, a
// surrogate-pair mark never straddles the cut, and every code point comes through.
TEST_F(CodepointIterator, LongRunsOfMarksNeverOverflow)
{
    struct Case { std::u16string mark; size_t count; };
    const Case cases[] = {
        {u"\u0301", 300},
        {u"\U0001D165", 300},                   // a mark outside the BMP, two units each
        {u"\u0958", 1000},                      // each grows under NFC (a base, though)
        {u"\u0344", 700},                       // decomposes into two marks
        {u"\U0001D15E", 300},                    // a base that NFC spreads over four units
    };
    for (const Case &c : cases)
    {
        std::u16string text = u"a";
        for (size_t i = 0; i < c.count; i++)
            text += c.mark;
        for (bool backward : {false, true})
        {
            std::vector<codepoint_t> got = Codepoints(WalkUTF16(text, kZVStringOptionCompareNonliteral, backward));
            size_t units = 0;
            for (codepoint_t cp : got)
                units += cp >= 0x10000 ? 2 : 1;
            EXPECT_GE(units, c.count) << c.count;
            EXPECT_LE(units, 3 * text.size()) << c.count;
        }
    }
    // 300 acute accents after a base: the first segment holds 256 units (the composed letter
    // then 255 marks), the rest follow unchanged.
    std::u16string text = u"e" + std::u16string(300, u'\u0301');
    std::vector<codepoint_t> got = Codepoints(WalkUTF16(text, kZVStringOptionCompareNonliteral, false));
    ASSERT_EQ(got.size(), 300u);
    EXPECT_EQ(got[0], 0xE9u);
    EXPECT_EQ(got[299], 0x301u);
}

TEST_F(CodepointIterator, ChainsAndLinks)
{
    // Deleting the head deletes the chain (checked by the sanitizer build).
    const std::u16string text = u"ABC";
    ZVCodepointIterator *it = ZVCodepointIteratorCreate(text.data(), 3, kZVStringEncodingUTF16,
                                                        kZVStringOptionCompareFolded, false);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->GetCodepoint(), 'a');
    ZVCodepointIteratorDelete(it);

    ZVStringRef string;
    ASSERT_TRUE(ZVStringCreateWithCString("Hi", string));
    it = ZVCodepointIteratorCreateForString(string, kZVStringOptionCompareCaseless);
    EXPECT_EQ(Codepoints(Walk(it)), (std::vector<codepoint_t>{'h', 'i'}));
    ZVCodepointIteratorDelete(it);
    ZVValueRelease(string);

    // Over a data value's bytes, read as UTF-16 units.
    ZVDataRef data;
    const uint16_t units[] = {'O', 'k'};
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(units), 4, data));
    it = ZVCodepointIteratorCreateForData(data, kZVStringEncodingUTF16, kZVStringOptionCompareCaseless);
    EXPECT_EQ(Codepoints(Walk(it)), (std::vector<codepoint_t>{'o', 'k'}));
    ZVCodepointIteratorDelete(it);
    ZVValueRelease(data);

    ZVCodepointChain chain(text.data(), 3, kZVStringEncodingUTF16, kZVStringOptionCompareCaseless, true);
    EXPECT_EQ(chain->GetCodepoint(), 'c');
    chain->Advance();
    EXPECT_EQ(chain.GetPosition(), 1u);
}

} // namespace
