// Fuzzes the Unicode operations with arbitrary UTF-16 text (lone surrogates and long runs of
// combining marks included): comparison, search and wildcard matching under every option, the
// iterator chains in both directions, and the bidi levels. Every reported position must lie
// inside its text, a text must equal itself, and a found pattern must be found again where the
// search said.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/bidi.h"
#include "foundation/codepoint_iterator.h"
#include "foundation/foundation.h"
#include "foundation/unicode.h"

namespace
{

void Check(bool condition)
{
    if (!condition)
        abort();
}

void Walk(const unichar_t *units, uint32_t count, ZVStringCompareOptions options, bool backward)
{
    ZVCodepointChain chain(units, count, kZVStringEncodingUTF16, options, backward);
    uint32_t steps = 0;
    while (chain->HasMore())
    {
        chain->GetCodepoint();
        Check(chain.GetPosition() < count);
        chain->Advance();
        Check(++steps <= 3 * count + 1);
    }
    Check(chain.GetPosition() == count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialised = ZVFoundationInitialize();
    Check(initialised);
    if (size < 2)
        return 0;
    // The first byte splits the rest into a text and a pattern.
    size_t split = (data[0] * (size - 1) / 255) & ~size_t(1);
    std::vector<unichar_t> text((split) / 2), pattern((size - 1 - split) / 2);
    if (!text.empty())
        memcpy(text.data(), data + 1, text.size() * 2);
    if (!pattern.empty())
        memcpy(pattern.data(), data + 1 + split, pattern.size() * 2);
    uint32_t text_count = uint32_t(text.size()), pattern_count = uint32_t(pattern.size());

    for (ZVStringCompareOptions options = 0; options < 4; options++)
    {
        Walk(text.data(), text_count, options, false);
        Walk(text.data(), text_count, options, true);
        Check(ZVUnicodeCompare(text.data(), text_count, false, text.data(), text_count, false, options) == 0);
        Check(ZVUnicodeBeginsWith(text.data(), text_count, false, text.data(), text_count, false, options));

        uint32_t offset;
        if (ZVUnicodeFirstIndexOf(text.data(), text_count, false, pattern.data(), pattern_count, false, options, offset))
        {
            Check(offset < text_count);
            Check(ZVUnicodeBeginsWith(text.data() + offset, text_count - offset, false, pattern.data(), pattern_count,
                                      false, options));
        }
        if (ZVUnicodeLastIndexOf(text.data(), text_count, false, pattern.data(), pattern_count, false, options, offset))
            Check(offset < text_count);
        ZVRange range;
        if (ZVUnicodeFind(text.data(), text_count, false, pattern.data(), pattern_count, false, options, range))
            Check(range.offset < text_count && range.length <= text_count - range.offset);
        ZVUnicodeWildcardMatch(text.data(), text_count, false, pattern.data(), pattern_count, false, options);
        ZVUnicodeHash(text.data(), text_count, options);
    }

    for (int32_t level : {0, 1, -1})
    {
        uint8_t *levels;
        uint32_t count;
        Check(ZVBidiResolveLevelsForChars(text.data(), text_count, level, levels, count));
        Check(count == text_count);
        for (uint32_t i = 0; i < count; i++)
            Check(levels[i] <= 253);
        ZVMemoryDeallocate(levels);
    }
    return 0;
}
