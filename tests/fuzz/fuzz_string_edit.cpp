// Fuzzes search, replace and split of strings over texts drawn from an alphabet that makes
// matches likely (cases, accents and combining marks, sharp s, the Kelvin sign, surrogate
// halves). Each operation runs on native and UTF-16 storage; an exact replace must agree with
// a plain replace of the units, an exact split must agree with a plain split, and a text must equal
// and hash like itself in either storage.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace
{

// Aborts rather than returning an error, so a broken expectation ends the run on the input that
// caused it.
void Check(bool condition)
{
    if (!condition)
        abort();
}

// The 16 entries match the % 16 that picks from them. The surrogate halves are separate entries,
// so a text can hold a pair, a lone half or two halves in the wrong order.
const char16_t kAlphabet[] = {u'a', u'b', u'A', u'B', u'e', u'\u00E9', u'\u00C9', u'\u0301', u'\u00DF', u'\u1E9E',
                              u'\u212A', u'k', u'\xD83D', u'\xDE00', u'\u6F22', u','};

// Both forms start empty and take the same units, so only the storage asked for differs. The
// caller releases the result.
ZVStringRef Make(const std::u16string &text, bool unicode)
{
    ZVStringRef string = nullptr;
    Check(unicode ? ZVStringCreateMutableUnicode(0, string) : ZVStringCreateMutable(0, string));
    Check(ZVStringAppendChars(string, reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size())));
    return string;
}

std::u16string UnitsOf(ZVStringRef string)
{
    std::u16string units(ZVStringGetLength(string), u'\0');
    ZVStringGetChars(string, 0, uint32_t(units.size()), reinterpret_cast<unichar_t *>(units.data()));
    return units;
}

// Goes left to right and resumes after each match, so matches never overlap and inserted text is
// not searched again: "aaa" with "aa" replaced by "b" gives "ba". The pattern must not be empty,
// or find would keep returning the same position and the loop would not end.
std::u16string PlainReplace(const std::u16string &text, const std::u16string &pattern, const std::u16string &with)
{
    std::u16string result;
    size_t position = 0;
    for (size_t found; (found = text.find(pattern, position)) != std::u16string::npos; position = found + pattern.size())
        result += text.substr(position, found - position) + with;
    return result + text.substr(position);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialised = ZVFoundationInitialize();
    Check(initialised);
    if (size < 1)
        return 0;
    ZVStringCompareOptions options = data[0] & 3;
    // The rest: text, pattern and replacement, separated by bytes with the top bit set.
    std::u16string parts[3];
    size_t part = 0;
    // Bytes 00 00 01 80 01 81 0F give options 0, text "ab", pattern "b" and replacement ",". A
    // third separator ends the loop, and units past 256 in a part are dropped.
    for (size_t i = 1; i < size && part < 3; i++)
    {
        if (data[i] & 0x80)
            part++;
        else if (parts[part].size() < 256)
            parts[part].push_back(kAlphabet[data[i] % 16]);
    }
    const std::u16string &text = parts[0], &pattern = parts[1], &with = parts[2];

    // Bit 0 picks the text's storage and bit 1 the pattern's, so 2 pairs a native text with a
    // UTF-16 pattern.
    for (int storage = 0; storage < 4; storage++)
    {
        bool text_unicode = storage & 1, pattern_unicode = storage & 2;
        ZVStringRef string = Make(text, text_unicode), p = Make(pattern, pattern_unicode), r = Make(with, false);
        uint32_t length = uint32_t(text.size());

        ZVStringRef other = Make(text, !text_unicode);
        Check(ZVStringIsEqualTo(string, other, options));
        Check(ZVStringHash(string, options) == ZVStringHash(other, options));
        ZVValueRelease(other);

        ZVRange found;
        if (ZVStringFind(string, 0, UINT32_MAX, p, options, found))
        {
            // The offset is checked first, so the subtraction cannot wrap.
            Check(!pattern.empty() && found.offset < length && found.length <= length - found.offset);
            Check(ZVStringCountOccurrences(string, 0, UINT32_MAX, p, options) >= 1);
        }
        uint32_t offset;
        if (ZVStringLastIndexOf(string, p, UINT32_MAX, options, offset))
            Check(offset < length);
        Check(ZVStringCountOccurrences(string, 0, UINT32_MAX, p, options) <= length);

        // The replace edits its string in place, so it gets a copy; the split below still needs
        // the original text.
        ZVStringRef replaced = Make(text, text_unicode);
        Check(ZVStringFindAndReplace(replaced, p, r, options));
        // The plain version compares units one for one, so it can only predict the exact option.
        if (options == kZVStringOptionCompareExact && !pattern.empty())
            Check(UnitsOf(replaced) == PlainReplace(text, pattern, with));
        ZVValueRelease(replaced);

        ZVArrayRef array = nullptr;
        Check(ZVStringSplit(string, p, nullptr, options, array));
        uint32_t count = ZVArrayGetCount(array);
        Check(count <= length + 1);
        if (options == kZVStringOptionCompareExact && !pattern.empty())
        {
            std::vector<std::u16string> pieces;
            // A delimiter at the end adds no empty last piece, but one at the start adds an empty
            // first piece: ",a," gives "" and "a". An empty text gives none.
            for (size_t position = 0; position < text.size();)
            {
                size_t next = text.find(pattern, position);
                if (next == std::u16string::npos)
                    next = text.size();
                pieces.push_back(text.substr(position, next - position));
                position = next == text.size() ? next : next + pattern.size();
            }
            Check(count == pieces.size());
            for (uint32_t i = 1; i <= count; i++)
            {
                ZVValueRef element = nullptr;
                // Array indices start at 1, those of the pieces at 0.
                Check(ZVArrayFetchElementWithIndex(array, int32_t(i), element));
                Check(UnitsOf(reinterpret_cast<ZVStringRef>(element)) == pieces[i - 1]);
            }
        }
        ZVValueRelease(array);
        ZVValueRelease(string);
        ZVValueRelease(p);
        ZVValueRelease(r);
    }
    return 0;
}
