// Comparison, search and range mapping of strings. When both operands are native the answer
// comes from the byte-wise primitives of the native tables; a UTF-16 operand that can never
// equal native text lets a mixed operation answer at once; everything else goes to the Unicode
// operations, which fold and normalise code point by code point.

#include "foundation/string_compare.h"

#include <atomic>
#include <cstring>

#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/placement.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"

namespace
{
// A view of a string's text, or of a part of it.
struct Text
{
    // Borrowed, not owned: points into the storage of a string or at a caller's C text, so a view
    // must not outlive a change to that storage or its release.
    const void *chars;
    // Counted in units of the storage: bytes when native is set, 16-bit units otherwise. The same
    // text therefore has different byte sizes in the two forms.
    uint32_t count;
    // Decides how chars may be read, so it must travel with the pointer; a view with the wrong
    // flag would read bytes as 16-bit units or the reverse.
    bool native;

    // A plain cast with no check, like Units below: callers test native first.
    const char_t *Native() const { return static_cast<const char_t *>(chars); }
    const unichar_t *Units() const { return static_cast<const unichar_t *>(chars); }
    // Cuts a view without copying. Nothing is checked here, so start + length must not exceed
    // count; callers pass clamped ranges or offsets they have already compared with count.
    Text Sub(uint32_t start, uint32_t length) const
    {
        // The typed pointer scales the step: a start of 3 moves 3 bytes in native text but 6 bytes
        // in UTF-16 text. Adding to chars itself could not tell the two apart.
        if (native)
            return Text{Native() + start, length, true};
        return Text{Units() + start, length, false};
    }
};
} // namespace

// Makes the view that nearly all operations below work on. Pointer, length and storage form are
// read from one resolved record, because an indirect string keeps its text in its target.
static Text TextOf(ZVStringRef string)
{
    ZVStringRef text = ZVStringResolve(string);
    return Text{text->buffer, ZVStringStorageLength(text), ZVStringStorageIsNative(text)};
}

// Both options fold case. They differ outside native text: folded also normalises, caseless folds
// alone. Native operations need only this one distinction.
static inline bool IsCaseless(ZVStringCompareOptions options)
{
    return options == kZVStringOptionCompareFolded || options == kZVStringOptionCompareCaseless;
}

// Cuts a range to a text of the given length and cannot fail. For length 10, start 8 and count 5
// give {8, 2}; start 12 and count 3 give {10, 0}, an empty range at the end.
ZVRange ZVStringClampRange(uint32_t length, uint32_t start, uint32_t count)
{
    uint32_t clamped_start = start < length ? start : length;
    // The sum is tested before it is made, so a count of UINT32_MAX, meaning "to the end", with
    // start 5 saturates here and is then cut to length instead of wrapping round to 4.
    uint32_t end = count > UINT32_MAX - start ? UINT32_MAX : start + count;
    if (end > length)
        end = length;
    if (end < clamped_start)
        end = clamped_start;
    return ZVRange{clamped_start, end - clamped_start};
}

// The clamped range goes back to the caller because matches found in the view are counted from the
// view's start; callers that report a position add range.offset to it.
static Text ClampedText(ZVStringRef string, uint32_t start, uint32_t count, ZVRange &range)
{
    Text text = TextOf(string);
    range = ZVStringClampRange(text.count, start, count);
    return text.Sub(range.offset, range.length);
}

// ---- Native primitives ------------------------------------------------------------------

static inline uint32_t NativePrefix(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count,
                                    bool caseless)
{
    // The answer is the number of matching leading characters, so b is a whole prefix of a exactly
    // when the answer equals b_count.
    return caseless ? ZVNativeSharedPrefixCaseless(a, a_count, b, b_count) : ZVNativeSharedPrefix(a, a_count, b, b_count);
}

// Only folding matters between two native texts: the nonliteral option takes the exact branch
// here, as no normalisation is applied to native text.
static inline bool NativeEqual(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count, bool caseless)
{
    return caseless ? ZVNativeIsEqualCaseless(a, a_count, b, b_count) : ZVNativeIsEqual(a, a_count, b, b_count);
}

// The first position p >= from where the whole pattern matches inside the text.
static bool NativeFind(const char_t *text, uint32_t count, const char_t *pattern, uint32_t pattern_count,
                       bool caseless, uint32_t from, uint32_t &offset)
{
    // Must come before the subtraction below, which would wrap for a pattern longer than the text.
    // It also guarantees the pattern[0] read by the search.
    if (pattern_count == 0 || pattern_count > count)
        return false;
    uint32_t last = count - pattern_count;
    if (!caseless)
    {
        for (uint32_t p = from; p <= last;)
        {
            // Only the positions where the whole pattern still fits are scanned, so the memcmp
            // below stays inside the text. For "an" in "banana", last is 4: from p = 0 five bytes
            // are scanned, the hit is at 1, and a search from 2 goes on to 3.
            const void *hit = memchr(text + p, pattern[0], last - p + 1);
            if (hit == nullptr)
                return false;
            p = uint32_t(static_cast<const char_t *>(hit) - text);
            if (memcmp(text + p, pattern, pattern_count) == 0)
            {
                offset = p;
                return true;
            }
            // Moves one character on, not a pattern length, so that a match overlapping a failed
            // start is still found. A from beyond last skips the loop and ends in false.
            p++;
        }
        return false;
    }
    return ZVNativeFindCaseless(text, count, pattern, pattern_count, from, offset);
}

// Exact comparison of UTF-16 text compares code units, so an exact search of UTF-16 text needs
// no code-point iteration: the pattern's units (native patterns mapped) are searched directly.
static bool UnitFind(Text text, Text pattern, uint32_t &offset)
{
    // Room for a native pattern widened to UTF-16, which spares an allocation. The limit of 256 is
    // repeated in CanUnitFind and the two must agree.
    unichar_t mapped[256];
    const unichar_t *units = pattern.Units();
    if (pattern.native)
    {
        // False here would read as "not found", so callers ask CanUnitFind first and send longer
        // native patterns to the Unicode search.
        if (pattern.count > 256)
            return false;
        ZVNativeCharsToUnicode(pattern.Native(), pattern.count, mapped);
        units = mapped;
    }
    if (pattern.count == 0 || pattern.count > text.count)
        return false;
    const unichar_t *chars = text.Units();
    uint32_t last = text.count - pattern.count;
    unichar_t first = units[0];
    for (uint32_t p = 0; p <= last; p++)
    {
        // The test of the first unit spares a memcmp at most positions. The size is given in
        // bytes, hence the scaling by the unit size.
        if (chars[p] == first && memcmp(chars + p, units, size_t(pattern.count) * sizeof(unichar_t)) == 0)
        {
            offset = p;
            return true;
        }
    }
    return false;
}

// True where code units decide a match by themselves: an exact search of UTF-16 text, with a
// UTF-16 pattern of any length or a native one that fits UnitFind's buffer.
static inline bool CanUnitFind(Text text, Text pattern, ZVStringCompareOptions options)
{
    return options == kZVStringOptionCompareExact && !text.native && (!pattern.native || pattern.count <= 256);
}

// ---- The native-match test --------------------------------------------------------------

// Whether a unit without a native form can still compare equal to native text under the
// options: its folded form, or the single character it composes to, may be native (the Kelvin
// sign folds to "k", the capital sharp s to "ß", the Angstrom sign composes to "Å"), and the
// micro sign of native text folds to the Greek mu.
static bool UnitCanBecomeNative(unichar_t unit, ZVStringCompareOptions options)
{
    // Exact comparison changes no unit, so a unit without a native form stays that way. Half of a
    // surrogate pair is not a character of its own and is neither folded nor normalised.
    if (options == kZVStringOptionCompareExact || (unit >= 0xD800 && unit <= 0xDFFF))
        return false;
    codepoint_t c = unit;
    if (IsCaseless(options))
    {
        // A negative answer leaves the unit as it is. U+0416 folds to U+0436, which has no native
        // form either, so it goes on to the end and gives false.
        int32_t folded = ZVUnicodeGetCodepointMapping(c, kZVUnicodePropertySimpleCaseFolding);
        if (folded >= 0)
            c = codepoint_t(folded);
        if (c == 0x03BC)
            return true;
    }
    // The caseless option folds without normalising, so composition must not count for it. Folding
    // comes first, so for the folded option it is the folded character that is composed.
    if (options != kZVStringOptionCompareCaseless && c <= 0xFFFF)
    {
        unichar_t one = unichar_t(c);
        unichar_t *composed;
        uint32_t count;
        if (ZVUnicodeNormalizeNFC(&one, 1, composed, count))
        {
            // Only a result of one unit can stand for a single native character; a longer one
            // leaves c as it was.
            if (count == 1)
                c = composed[0];
            // The normaliser hands over a new buffer on success, so it is freed here whatever its
            // count was.
            ZVMemoryDeallocate(composed);
        }
    }
    char_t native;
    return c <= 0xFFFF && ZVUnicodeCharToNative(unichar_t(c), native);
}

// The units found to stay without a native form under options 1, 2 and 3: the answer for a unit
// never changes, and finding it folds and normalises.
ZV_LARGE_ZERO_STATIC static std::atomic<uint64_t> s_stays_foreign[3][65536 / 64];

// Remembers only the negative answers of UnitCanBecomeNative. A clear bit means "not known", so a
// unit that can become native is worked out afresh at each call.
static bool UnitStaysForeign(unichar_t unit, ZVStringCompareOptions options)
{
    // Options without a row in the table go round it, which keeps options - 1 a valid row index.
    // The exact test is cheap in any case, as it folds nothing.
    if (options == kZVStringOptionCompareExact || options > kZVStringOptionCompareCaseless)
        return !UnitCanBecomeNative(unit, options);
    // One bit for each 16-bit unit, 64 to a word: U+4E2D is 20013, so its bit is number 45 of word
    // 312.
    std::atomic<uint64_t> &word = s_stays_foreign[options - 1][unit >> 6];
    uint64_t bit = uint64_t(1) << (unit & 63);
    if ((word.load(std::memory_order_relaxed) & bit) != 0)
        return true;
    if (UnitCanBecomeNative(unit, options))
        return false;
    // Relaxed order is enough, since the bit guards no other data. Two threads that find the same
    // unit both set the same bit, and the atomic or keeps neighbouring bits set at the same
    // moment.
    word.fetch_or(bit, std::memory_order_relaxed);
    return true;
}

// A UTF-16 string cannot equal native text when it holds a character that has no native form
// and that the options cannot turn into one; under normalisation only text known to hold no
// combining marks qualifies, as marks may compose with a native base. The Can-be-native flag
// is proof of the opposite, but a clear flag proves nothing (an edit or a removal may have left
// only native characters), so the text itself decides.
bool ZVStringCannotMatchNative(ZVStringRef string, ZVStringCompareOptions options)
{
    ZVStringRef text = ZVStringResolve(string);
    // Native text trivially can match, and the flag proves it for UTF-16 text, so neither needs
    // the walk.
    if (ZVStringStorageIsNative(text) || ZVStringHasFlag(text, kZVStringFlagCanBeNative))
        return false;
    // Both of these options compare composed text, so a base and a mark in separate units can
    // together equal one native character. Looking at single units proves nothing then, unless
    // marks are known to be absent.
    bool normalising = options == kZVStringOptionCompareNonliteral || options == kZVStringOptionCompareFolded;
    uint32_t length = ZVStringStorageLength(text);
    // The facts of a short text (a character of a walk) cost less to find than the normalising
    // comparison they can spare.
    if (normalising && length <= 16 && !ZVStringHasFlag(text, kZVStringFlagChecked))
        ZVStringCheckFacts(text);
    // The uncombined flag counts only together with the checked flag, that is, once the facts have
    // been found.
    bool known_uncombined = ZVStringHasFlag(text, kZVStringFlagChecked) && ZVStringHasFlag(text, kZVStringFlagUncombined);
    if (normalising && !known_uncombined)
        return false;
    const unichar_t *units = ZVStringStorageChars(text);
    for (uint32_t i = 0; i < length; i++)
    {
        char_t c;
        // One such unit anywhere decides for the whole string. Exact, "Ж" in a long Latin text is
        // enough; caseless, the Kelvin sign is not, since it may equal "k", and the walk goes on.
        if (!ZVUnicodeCharToNative(units[i], c) && UnitStaysForeign(units[i], options))
            return true;
    }
    // False means "may match", not "matches": callers still have to compare.
    return false;
}

// ---- Equality and ordering --------------------------------------------------------------

bool ZVStringIsEqualTo(ZVStringRef a, ZVStringRef b, ZVStringCompareOptions options)
{
    // Resolved first, so that an indirect string and its target, or two views of one target, are
    // found to be the same record without reading any text.
    ZVStringRef ra = ZVStringResolve(a), rb = ZVStringResolve(b);
    if (ra == rb)
        return true;
    Text ta = TextOf(ra), tb = TextOf(rb);
    // Counts are compared for emptiness alone. Other differences prove nothing across storages or
    // under normalisation: "é" may be one unit or an "e" followed by U+0301.
    if ((ta.count == 0) != (tb.count == 0))
        return false;
    if (ta.count == 0)
        return true;
    // Applied both ways round, since either side may be the native one. The views above are taken
    // before these calls, so a fact check started inside them must leave the text where it stands.
    if ((ta.native && ZVStringCannotMatchNative(rb, options)) || (tb.native && ZVStringCannotMatchNative(ra, options)))
        return false;
    if (ta.native && tb.native)
        return NativeEqual(ta.Native(), ta.count, tb.Native(), tb.count, IsCaseless(options));
    // Reached when at least one side is UTF-16 and no shortcut has decided; zero from the ordering
    // function means equal.
    return ZVUnicodeCompare(ta.chars, ta.count, ta.native, tb.chars, tb.count, tb.native, options) == 0;
}

// Equality with bytes that belong to no string. The bytes need no terminator, as count bounds
// them, and may include zero bytes.
bool ZVStringIsEqualToNativeChars(ZVStringRef string, const char_t *chars, uint32_t count,
                                  ZVStringCompareOptions options)
{
    Text text = TextOf(string);
    if (text.native)
        return NativeEqual(text.Native(), text.count, chars, count, IsCaseless(options));
    if (ZVStringCannotMatchNative(string, options))
        return false;
    // Settles empty operands here, so the Unicode comparison is given two texts that both have
    // units.
    if (text.count == 0 || count == 0)
        return text.count == count;
    return ZVUnicodeCompare(text.chars, text.count, false, chars, count, true, options) == 0;
}

// The length comes from strlen, so cstring must be a terminated, non-null pointer, and the
// comparison ends at its first zero byte.
bool ZVStringIsEqualToCString(ZVStringRef string, const char *cstring, ZVStringCompareOptions options)
{
    return ZVStringIsEqualToNativeChars(string, reinterpret_cast<const char_t *>(cstring), uint32_t(strlen(cstring)),
                                        options);
}

// Takes none of the shortcuts of the equality tests. Those can only say that two texts differ,
// while a caller here needs to know which one comes first, so native pairs too go through the
// Unicode comparison.
int32_t ZVStringCompareTo(ZVStringRef a, ZVStringRef b, ZVStringCompareOptions options)
{
    Text ta = TextOf(a), tb = TextOf(b);
    return ZVUnicodeCompare(ta.chars, ta.count, ta.native, tb.chars, tb.count, tb.native, options);
}

bool ZVStringSubstringIsEqualTo(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef other,
                                ZVStringCompareOptions options)
{
    ZVRange range;
    Text ta = ClampedText(string, start, count, range);
    Text tb = TextOf(other);
    if (ta.native && tb.native)
        return NativeEqual(ta.Native(), ta.count, tb.Native(), tb.count, IsCaseless(options));
    // Tested for the whole other string only. The reverse test would be wrong: string may hold a
    // character without a native form outside the range, while the range itself equals native
    // text.
    if (ta.native && ZVStringCannotMatchNative(other, options))
        return false;
    if (ta.count == 0 || tb.count == 0)
        return ta.count == tb.count;
    return ZVUnicodeCompare(ta.chars, ta.count, ta.native, tb.chars, tb.count, tb.native, options) == 0;
}

// Both operands are parts, so ZVStringCannotMatchNative, which judges whole strings, cannot be
// used on either side; mixed storages go straight to the Unicode comparison.
bool ZVStringSubstringIsEqualToSubstring(ZVStringRef a, uint32_t a_start, uint32_t a_count, ZVStringRef b,
                                         uint32_t b_start, uint32_t b_count, ZVStringCompareOptions options)
{
    ZVRange ra, rb;
    Text ta = ClampedText(a, a_start, a_count, ra);
    Text tb = ClampedText(b, b_start, b_count, rb);
    if (ta.native && tb.native)
        return NativeEqual(ta.Native(), ta.count, tb.Native(), tb.count, IsCaseless(options));
    if (ta.count == 0 || tb.count == 0)
        return ta.count == tb.count;
    return ZVUnicodeCompare(ta.chars, ta.count, ta.native, tb.chars, tb.count, tb.native, options) == 0;
}

// ---- Hashing ----------------------------------------------------------------------------

// UTF-16 text whose every unit is native is hashed the native way when caseless, so that a
// text hashes alike in either storage whatever the native lower-case table makes of it.
static bool HashAsNative(const unichar_t *units, uint32_t count, ZVStringCompareOptions options, uint32_t &hash)
{
    uint32_t h = 0x811C9DC5;
    for (uint32_t i = 0; i < count; i++)
    {
        char_t c;
        // A single unit without a native form ends the attempt. The partial hash is dropped and
        // hash stays unset, so the caller must then hash the whole text another way.
        if (!ZVUnicodeCharToNative(units[i], c))
            return false;
        unichar_t u = ZVNativeHashUnit(c, IsCaseless(options));
        // Each unit goes in as two bytes, low byte first, with the high byte mixed in even when it
        // is zero. Changing the order or skipping zero bytes would give other hashes than before
        // for the same text.
        h = ((h ^ (u & 0xFF)) * 16777619u ^ ((u >> 8) & 0xFF)) * 16777619u;
    }
    hash = h;
    return true;
}

uint32_t ZVStringHash(ZVStringRef string, ZVStringCompareOptions options)
{
    Text text = TextOf(string);
    if (text.native)
        return ZVNativeHash(text.Native(), text.count, options);
    uint32_t hash;
    // A mutable string can hold plain native characters as UTF-16. Without this attempt such a
    // text and its native twin, equal under folding, could fall into different buckets of a table.
    if (IsCaseless(options) && HashAsNative(text.Units(), text.count, options, hash))
        return hash;
    return ZVUnicodeHash(text.Units(), text.count, options);
}

// ---- Prefixes and suffixes --------------------------------------------------------------

// The shared prefix (or suffix) of a text and a pattern: true when it covers the pattern; the
// matched length is counted in the text's units.
static bool SharedEnd(Text text, ZVStringRef pattern_string, Text pattern, ZVStringCompareOptions options, bool suffix,
                      uint32_t &matched)
{
    // Set before the early returns, so it is 0 for an empty pattern, which matches at either end
    // of any text. After a false answer it may hold a partial length, so read it as a match length
    // only after true.
    matched = 0;
    if (pattern.count == 0)
        return true;
    if (text.native && pattern.native)
    {
        bool caseless = IsCaseless(options);
        if (suffix)
            matched = caseless ? ZVNativeSharedSuffixCaseless(text.Native(), text.count, pattern.Native(), pattern.count)
                               : ZVNativeSharedSuffix(text.Native(), text.count, pattern.Native(), pattern.count);
        else
            matched = NativePrefix(text.Native(), text.count, pattern.Native(), pattern.count, caseless);
        return matched == pattern.count;
    }
    // Only the pattern may be judged this way: a UTF-16 text holding foreign characters can still
    // begin or end with a native pattern. A null pattern_string stands for C text, which is native
    // and needs no test.
    if (text.native && pattern_string != nullptr && ZVStringCannotMatchNative(pattern_string, options))
        return false;
    if (text.count == 0)
        return false;
    // The two sides are measured apart, as they can differ: under normalisation "e" with U+0301 in
    // the text matches the one unit "é" of a pattern, giving matched 2 and pattern_matched 1.
    uint32_t pattern_matched;
    if (suffix)
        ZVUnicodeSharedSuffix(text.chars, text.count, text.native, pattern.chars, pattern.count, pattern.native, options,
                              matched, pattern_matched);
    else
        ZVUnicodeSharedPrefix(text.chars, text.count, text.native, pattern.chars, pattern.count, pattern.native, options,
                              matched, pattern_matched);
    // A whole match is judged by the pattern's units, not the text's, for the same reason.
    return pattern_matched == pattern.count;
}

// Borrows the C text as a native view, without making a string. The pointer must be non-null and
// terminated, and must stay valid for the length of the operation.
static Text CStringText(const char *cstring)
{
    return Text{cstring, uint32_t(strlen(cstring)), true};
}

bool ZVStringBeginsWith(ZVStringRef string, ZVStringRef prefix, ZVStringCompareOptions options)
{
    uint32_t matched;
    return SharedEnd(TextOf(string), prefix, TextOf(prefix), options, false, matched);
}

bool ZVStringBeginsWithCString(ZVStringRef string, const char *prefix, ZVStringCompareOptions options)
{
    uint32_t matched;
    return SharedEnd(TextOf(string), nullptr, CStringText(prefix), options, false, matched);
}

bool ZVStringEndsWith(ZVStringRef string, ZVStringRef suffix, ZVStringCompareOptions options)
{
    uint32_t matched;
    return SharedEnd(TextOf(string), suffix, TextOf(suffix), options, true, matched);
}

bool ZVStringEndsWithCString(ZVStringRef string, const char *suffix, ZVStringCompareOptions options)
{
    uint32_t matched;
    return SharedEnd(TextOf(string), nullptr, CStringText(suffix), options, true, matched);
}

// matched_length counts units of string, which is what a caller needs to step past the prefix; the
// prefix's own length can differ from it.
bool ZVStringSubstringBeginsWith(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef prefix,
                                 ZVStringCompareOptions options, uint32_t &matched_length)
{
    ZVRange range;
    return SharedEnd(ClampedText(string, start, count, range), prefix, TextOf(prefix), options, false, matched_length);
}

// The suffix is looked for at the end of the clamped range, not at the end of the string. A range
// reaching past the text therefore ends where the text does.
bool ZVStringSubstringEndsWith(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef suffix,
                               ZVStringCompareOptions options, uint32_t &matched_length)
{
    ZVRange range;
    return SharedEnd(ClampedText(string, start, count, range), suffix, TextOf(suffix), options, true, matched_length);
}

// ---- Containment and search -------------------------------------------------------------

// The first match inside a text: {offset, units covered}. An empty pattern never matches, so
// loops that continue after a match always advance.
static bool FindIn(Text text, ZVStringRef pattern_string, ZVStringCompareOptions options, ZVRange &match)
{
    if (pattern_string == nullptr)
        return false;
    Text pattern = TextOf(pattern_string);
    if (pattern.count == 0 || text.count == 0)
        return false;
    // A single character below "A" has no case and no decomposition.
    if (pattern.count == 1)
    {
        // Read through the native table or directly, according to the storage. Dropping to exact
        // lets a search for a comma or a digit take the quick paths below even when the caller
        // asked for folding.
        codepoint_t c = pattern.native ? ZVNativeCharToUnicode(pattern.Native()[0]) : pattern.Units()[0];
        if (c < 65)
            options = kZVStringOptionCompareExact;
    }
    if (text.native && pattern.native)
    {
        uint32_t offset;
        if (!NativeFind(text.Native(), text.count, pattern.Native(), pattern.count, IsCaseless(options), 0, offset))
            return false;
        // Between native texts one character matches one character, so the match covers as many
        // units as the pattern has.
        match = ZVRange{offset, pattern.count};
        return true;
    }
    if (text.native && ZVStringCannotMatchNative(pattern_string, options))
        return false;
    // Follows the native branch and the change of options above, both of which decide whether a
    // search by code units is allowed.
    if (CanUnitFind(text, pattern, options))
    {
        uint32_t offset;
        if (!UnitFind(text, pattern, offset))
            return false;
        match = ZVRange{offset, pattern.count};
        return true;
    }
    // Folding alone keeps code points where they are: the one-walk search finds the start, and
    // the shared prefix there gives the length.
    if (options == kZVStringOptionCompareCaseless)
    {
        uint32_t offset;
        if (!ZVUnicodeFirstIndexOf(text.chars, text.count, text.native, pattern.chars, pattern.count, pattern.native,
                                   options, offset))
            return false;
        // The length is measured in the text from the start just found, rather than taken from
        // pattern.count, which counts units of a storage that may not be the text's.
        Text rest = text.Sub(offset, text.count - offset);
        uint32_t in_text, in_pattern;
        ZVUnicodeSharedPrefix(rest.chars, rest.count, rest.native, pattern.chars, pattern.count, pattern.native, options,
                              in_text, in_pattern);
        match = ZVRange{offset, in_text};
        return true;
    }
    // Left for here are the two normalising options and those exact searches that UnitFind cannot
    // serve: a UTF-16 pattern in native text, or a native pattern of more than 256 characters in
    // UTF-16 text.
    return ZVUnicodeFind(text.chars, text.count, text.native, pattern.chars, pattern.count, pattern.native, options,
                         match);
}

// Like FindIn without the position, so it needs neither the match length nor the second walk that
// finds it. A null or empty pattern is contained in nothing.
bool ZVStringContains(ZVStringRef string, ZVStringRef pattern, ZVStringCompareOptions options)
{
    if (pattern == nullptr)
        return false;
    Text text = TextOf(string), p = TextOf(pattern);
    if (p.count == 0)
        return false;
    if (text.native && p.native)
    {
        uint32_t offset;
        return NativeFind(text.Native(), text.count, p.Native(), p.count, IsCaseless(options), 0, offset);
    }
    if (text.native && ZVStringCannotMatchNative(pattern, options))
        return false;
    return ZVUnicodeContains(text.chars, text.count, text.native, p.chars, p.count, p.native, options);
}

bool ZVStringSubstringContains(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                               ZVStringCompareOptions options)
{
    if (pattern == nullptr)
        return false;
    // The range is needed only to clamp. Matches must lie wholly inside it, because the view ends
    // where the range ends.
    ZVRange range;
    Text text = ClampedText(string, start, count, range), p = TextOf(pattern);
    if (p.count == 0)
        return false;
    if (text.native && p.native)
    {
        uint32_t offset;
        return NativeFind(text.Native(), text.count, p.Native(), p.count, IsCaseless(options), 0, offset);
    }
    if (text.native && ZVStringCannotMatchNative(pattern, options))
        return false;
    return ZVUnicodeContains(text.chars, text.count, text.native, p.chars, p.count, p.native, options);
}

// The after argument is the number of leading units to skip, so 0 searches the whole text. For
// "an" in "banana", after 2 gives 3. The offset counts from the start of the string and is set
// only on success.
bool ZVStringFirstIndexOf(ZVStringRef string, ZVStringRef pattern, uint32_t after, ZVStringCompareOptions options,
                          uint32_t &offset)
{
    if (pattern == nullptr)
        return false;
    Text text = TextOf(string), p = TextOf(pattern);
    // An after equal to the length passes and leaves an empty rest. A larger one must stop here,
    // or the subtraction below would wrap.
    if (after > text.count || p.count == 0)
        return false;
    // The native search takes after as its first position and so answers from the start of the
    // string; the branches below search a cut view and have to add after back.
    if (text.native && p.native)
        return NativeFind(text.Native(), text.count, p.Native(), p.count, IsCaseless(options), after, offset);
    if (text.native && ZVStringCannotMatchNative(pattern, options))
        return false;
    Text rest = text.Sub(after, text.count - after);
    uint32_t found;
    if (CanUnitFind(rest, p, options))
    {
        if (!UnitFind(rest, p, found))
            return false;
        offset = found + after;
        return true;
    }
    if (!ZVUnicodeFirstIndexOf(rest.chars, rest.count, rest.native, p.chars, p.count, p.native, options, found))
        return false;
    offset = found + after;
    return true;
}

// Finds the last match that starts before the given unit. For "an" in "banana", before 4 gives 3
// and before 3 gives 1.
bool ZVStringLastIndexOf(ZVStringRef string, ZVStringRef pattern, uint32_t before, ZVStringCompareOptions options,
                         uint32_t &offset)
{
    if (pattern == nullptr)
        return false;
    Text text = TextOf(string), p = TextOf(pattern);
    // A limit beyond the text means the whole text, so callers may pass UINT32_MAX. A limit of 0
    // leaves no place for a match to start.
    uint32_t limit = before < text.count ? before : text.count;
    if (p.count == 0 || limit == 0)
        return false;
    if (text.native && p.native)
    {
        bool caseless = IsCaseless(options);
        // Counts q down to 1 and uses q - 1 as the position, because an unsigned index counted
        // down past 0 would wrap and the loop would not end.
        for (uint32_t q = limit; q > 0; q--)
        {
            // The text is offered from the candidate right to its end, not just to the limit, so a
            // match may cross the limit. In "banana" with before 4, the "an" at 3 ends at 5.
            if (NativePrefix(text.Native() + q - 1, text.count - (q - 1), p.Native(), p.count, caseless) == p.count)
            {
                offset = q - 1;
                return true;
            }
        }
        return false;
    }
    if (text.native && ZVStringCannotMatchNative(pattern, options))
        return false;
    // With no real limit one call searches the whole text. A smaller limit cannot be passed on by
    // shortening the text, as that would lose matches which begin before it and end after it.
    if (limit == text.count)
        return ZVUnicodeLastIndexOf(text.chars, text.count, text.native, p.chars, p.count, p.native, options, offset);
    // A match must start before the limit but may run past it.
    for (uint32_t q = limit; q > 0; q--)
    {
        Text rest = text.Sub(q - 1, text.count - (q - 1));
        uint32_t in_text, in_pattern;
        ZVUnicodeSharedPrefix(rest.chars, rest.count, rest.native, p.chars, p.count, p.native, options, in_text,
                              in_pattern);
        // The pattern's side decides, as the text may have used another number of units for the
        // same characters.
        if (in_pattern == p.count)
        {
            offset = q - 1;
            return true;
        }
    }
    return false;
}

bool ZVStringFind(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                  ZVStringCompareOptions options, ZVRange &range)
{
    ZVRange clamped;
    Text text = ClampedText(string, start, count, clamped);
    ZVRange match;
    if (!FindIn(text, pattern, options, match))
        return false;
    // Moved from the view's start to the string's. For "an" in "banana" from start 2, FindIn gives
    // offset 1 and the caller receives 3. On failure the caller's range is left alone.
    range = ZVRange{match.offset + clamped.offset, match.length};
    return true;
}

// Counts matches from left to right without overlap, so "aa" occurs twice in "aaaa", at 0 and 2.
uint32_t ZVStringCountOccurrences(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                                  ZVStringCompareOptions options)
{
    ZVRange clamped;
    Text text = ClampedText(string, start, count, clamped);
    uint32_t occurrences = 0;
    // One native character in native text (a delimiter, as a rule): counted in one pass.
    if (pattern != nullptr && text.native)
    {
        Text p = TextOf(pattern);
        if (p.native && p.count == 1)
        {
            const char_t *chars = text.Native();
            char_t c = p.Native()[0];
            // Caseless, the characters that fold as it does; a character alone in that is
            // counted as it stands.
            uint8_t hits[256] = {};
            // The number of byte values that match. For "," it stays 1 and the plain comparison
            // below serves; for "a" under folding "A" joins in, which makes it 2 and selects the
            // table.
            uint32_t kinds = 1;
            hits[c] = 1;
            if (IsCaseless(options))
            {
                // Both sides go through the lower-case table, so the set is the same whichever
                // case the pattern has.
                char_t folded = ZVNativeLowercaseChar(c);
                for (uint32_t x = 0; x < 256; x++)
                    if (x != c && ZVNativeLowercaseChar(char_t(x)) == folded)
                        hits[x] = 1, kinds++;
            }
            if (kinds == 1)
                for (uint32_t i = 0; i < text.count; i++)
                    occurrences += chars[i] == c ? 1 : 0;
            else
                for (uint32_t i = 0; i < text.count; i++)
                    occurrences += hits[chars[i]];
            return occurrences;
        }
    }
    // The general way, for longer patterns and mixed or UTF-16 storage. A null pattern gets here
    // too and gives 0, since FindIn refuses it.
    uint32_t position = 0;
    ZVRange match;
    // FindIn never matches an empty pattern, and every match covers at least one unit.
    while (position < text.count && FindIn(text.Sub(position, text.count - position), pattern, options, match))
    {
        occurrences++;
        // The match offset is relative to the cut view, so it is added to the position. The
        // fallback of one unit keeps the loop moving even for a match of length zero.
        position += match.offset + (match.length != 0 ? match.length : 1);
    }
    return occurrences;
}

// ---- Single characters ------------------------------------------------------------------

// The byte that stands for a character in native text, through the lower-case table when the
// options fold.
static bool NativeFormOf(codepoint_t character, bool caseless, char_t &c)
{
    // The range test must come before the narrowing cast, which would turn U+10041 into U+0041 and
    // make it pass for an "A".
    if (character > 0xFFFF || !ZVUnicodeCharToNative(unichar_t(character), c))
        return false;
    // The caller must put each character of the text through the same table before comparing. With
    // c lowered alone, a search for "A" would miss every "A".
    if (caseless)
        c = ZVNativeLowercaseChar(c);
    return true;
}

// The index counts from the start of the view that is passed in, so callers working on a cut text
// add its offset. The character is a code point and may lie above U+FFFF, which a UTF-16 text
// holds as two units.
static bool FirstCharIn(Text text, codepoint_t character, ZVStringCompareOptions options, uint32_t &index)
{
    if (text.count == 0)
        return false;
    if (!text.native)
        return ZVUnicodeFirstIndexOfChar(text.chars, text.count, false, character, options, index);
    bool caseless = IsCaseless(options);
    char_t c;
    if (!NativeFormOf(character, caseless, c))
        return false;
    const char_t *chars = text.Native();
    for (uint32_t i = 0; i < text.count; i++)
    {
        if ((caseless ? ZVNativeLowercaseChar(chars[i]) : chars[i]) == c)
        {
            index = i;
            return true;
        }
    }
    return false;
}

// The after argument counts the leading units to skip. For "a" in "banana", after 2 searches
// "nana", finds index 1 and answers 3.
bool ZVStringFirstIndexOfChar(ZVStringRef string, codepoint_t character, uint32_t after,
                              ZVStringCompareOptions options, uint32_t &offset)
{
    Text text = TextOf(string);
    if (after >= text.count)
        return false;
    uint32_t index;
    if (!FirstCharIn(text.Sub(after, text.count - after), character, options, index))
        return false;
    offset = index + after;
    return true;
}

// Both failures, an empty clamped range and a character that is not there, look the same to the
// caller: false, with offset untouched.
bool ZVStringFirstIndexOfCharInRange(ZVStringRef string, codepoint_t character, uint32_t start, uint32_t count,
                                     ZVStringCompareOptions options, uint32_t &offset)
{
    ZVRange range;
    Text text = ClampedText(string, start, count, range);
    uint32_t index;
    if (!FirstCharIn(text, character, options, index))
        return false;
    offset = index + range.offset;
    return true;
}

// Searches the units before the limit, backwards. For "a" in "banana", before 5 looks at 4, an
// "n", and then finds 3.
bool ZVStringLastIndexOfChar(ZVStringRef string, codepoint_t character, uint32_t before,
                             ZVStringCompareOptions options, uint32_t &offset)
{
    Text text = TextOf(string);
    uint32_t limit = before < text.count ? before : text.count;
    if (limit == 0)
        return false;
    // The text is simply cut at the limit, which needs no offset added back, as the view still
    // begins at the start of the string.
    if (!text.native)
        return ZVUnicodeLastIndexOfChar(text.chars, limit, false, character, options, offset);
    bool caseless = IsCaseless(options);
    char_t c;
    if (!NativeFormOf(character, caseless, c))
        return false;
    const char_t *chars = text.Native();
    for (uint32_t i = limit; i > 0; i--)
    {
        if ((caseless ? ZVNativeLowercaseChar(chars[i - 1]) : chars[i - 1]) == c)
        {
            offset = i - 1;
            return true;
        }
    }
    return false;
}

// Gives the number of occurrences, not a yes or no. For "a" in "banana" with start 1 and count 4,
// the text is "anan" and the answer is 2.
uint32_t ZVStringSubstringContainsChar(ZVStringRef string, uint32_t start, uint32_t count, codepoint_t character,
                                       ZVStringCompareOptions options)
{
    ZVRange range;
    Text text = ClampedText(string, start, count, range);
    uint32_t occurrences = 0;
    uint32_t position = 0;
    uint32_t index;
    while (position < text.count && FirstCharIn(text.Sub(position, text.count - position), character, options, index))
    {
        occurrences++;
        // One unit past the match. In "anan" the positions go from 0 to 1 and then to 3, where
        // only "n" is left and the loop ends.
        position += index + 1;
    }
    return occurrences;
}

bool ZVStringWildcardMatch(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                           ZVStringCompareOptions options)
{
    // Clamped all the same, so a range past the end cannot read outside the text.
    ZVRange range;
    Text text = ClampedText(string, start, count, range);
    Text p = TextOf(pattern);
    // Every pair of storages goes to the Unicode matcher, two native texts included; there is no
    // native shortcut for patterns.
    return ZVUnicodeWildcardMatch(text.chars, text.count, text.native, p.chars, p.count, p.native, options);
}

bool ZVUnicodeIsLetterOrDigit(codepoint_t codepoint)
{
    return ZVUnicodeIsAlphabetic(codepoint) || ZVUnicodeIsDigit(codepoint);
}

// ---- Range mapping ----------------------------------------------------------------------

static inline bool IsHighSurrogate(unichar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
// The walks below take two units as one code point only when a high half is followed directly by a
// low half. A half standing alone is stepped over as one code point, so they get through malformed
// text as well.
static inline bool IsLowSurrogate(unichar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Native text, and UTF-16 text known to be simple and uncombined, count code points and
// characters as code units.
static bool UnitsAreCharacters(ZVStringRef text)
{
    // Both flags are needed: without a surrogate pair a code point is one unit, but a base with a
    // combining mark would still be one character of several units.
    return ZVStringStorageIsNative(text) ||
           (ZVStringHasFlag(text, kZVStringFlagSimple) && ZVStringHasFlag(text, kZVStringFlagUncombined));
}

static bool InsideText(uint32_t length, uint32_t start, uint32_t count)
{
    // Added in 64 bits, as start UINT32_MAX with count 1 would wrap to 0 in 32 bits and seem to
    // fit. An empty range right at the end counts as inside.
    return uint64_t(start) + count <= length;
}

// Code units to code points; the range must lie inside the text.
static bool MapCodepoints(ZVStringRef text, uint32_t start, uint32_t count, ZVRange &range)
{
    uint32_t length = ZVStringStorageLength(text);
    // This check also makes start + count below free of overflow and keeps the walk within the
    // units.
    if (!InsideText(length, start, count))
        return false;
    if (UnitsAreCharacters(text))
    {
        range = ZVRange{start, count};
        return true;
    }
    const unichar_t *units = ZVStringStorageChars(text);
    uint32_t end = start + count;
    uint32_t before = 0, inside = 0;
    // For "a", a surrogate pair and "b", 4 units in all, start 1 and count 2 give {1, 1}. A pair
    // is placed by its first half: with start 2, inside the pair, the pair counts as before and
    // the result is {2, 1}.
    for (uint32_t i = 0; i < end;)
    {
        if (i < start)
            before++;
        else
            inside++;
        // The bound is the length of the text, not end, so a pair that the range cuts in two is
        // still seen as one code point.
        i += (IsHighSurrogate(units[i]) && i + 1 < length && IsLowSurrogate(units[i + 1])) ? 2 : 1;
    }
    // Only a walk over the whole text has already cost as much as finding the facts; with them
    // recorded, a later call may take the short way above.
    if (end == length)
        ZVStringCheckFacts(text);
    range = ZVRange{before, inside};
    return true;
}

// Code points to code units, clamped to the text.
static bool UnmapCodepoints(ZVStringRef text, uint32_t start, uint32_t count, ZVRange &range)
{
    uint32_t length = ZVStringStorageLength(text);
    // The facts are found first, because the short way depends on flags that say nothing until the
    // text has been checked.
    if (!ZVStringStorageIsNative(text) && !ZVStringHasFlag(text, kZVStringFlagChecked))
        ZVStringCheckFacts(text);
    // The simple flag is enough here, unlike for characters: combining marks are code points of
    // their own and do not disturb the count.
    if (UnitsAreCharacters(text) || ZVStringHasFlag(text, kZVStringFlagSimple))
    {
        range = ZVStringClampRange(length, start, count);
        return true;
    }
    // The reverse of the walk in MapCodepoints. For "a", a surrogate pair and "b", start 1 and
    // count 1 step to unit 1 and then over both halves, giving {1, 2}. Past the end the walk stops
    // at length and the range is empty.
    const unichar_t *units = ZVStringStorageChars(text);
    uint32_t i = 0;
    for (uint32_t n = 0; n < start && i < length; n++)
        i += (IsHighSurrogate(units[i]) && i + 1 < length && IsLowSurrogate(units[i + 1])) ? 2 : 1;
    uint32_t first = i;
    for (uint32_t n = 0; n < count && i < length; n++)
        i += (IsHighSurrogate(units[i]) && i + 1 < length && IsLowSurrogate(units[i + 1])) ? 2 : 1;
    range = ZVRange{first, i - first};
    return true;
}

// Segments of a break iterator to code units: the boundary `start` boundaries in, and the one
// `count` further.
static bool UnmapBoundaries(ZVStringRef string, ZVLocaleRef locale, ZVBreakIteratorType kind, uint32_t start,
                            uint32_t count, ZVRange &range)
{
    uint32_t length = ZVStringGetLength(string);
    ZVBreakIteratorRef iterator;
    if (!ZVLocaleGetBreakIterator(locale, kind, iterator))
        return false;
    // From here on the iterator belongs to this function, so each way out has to release it.
    if (!ZVBreakIteratorSetText(iterator, string))
    {
        ZVBreakIteratorRelease(iterator);
        return false;
    }
    // ICU counts in int32; larger steps than the text has units reach past the end anyway.
    int32_t step = start > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(start);
    // A step of 0 is answered without the iterator, since the first segment begins at unit 0. With
    // sentence boundaries at 0, 4 and 8, start 1 and count 1 give first 4 and end 8, so {4, 4}.
    int32_t first = step == 0 ? 0 : ZVBreakIteratorAdvance(iterator, step);
    // A negative answer means there are not that many boundaries. That is still a success, with an
    // empty range at the end of the text.
    if (first < 0)
    {
        range = ZVRange{length, 0};
        ZVBreakIteratorRelease(iterator);
        return true;
    }
    step = count > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(count);
    // Counted on from where the first step left the iterator, so the two calls must stay in this
    // order. A count of 0 gives an empty range at first.
    int32_t end = step == 0 ? first : ZVBreakIteratorAdvance(iterator, step);
    if (end < 0)
        end = int32_t(length);
    ZVBreakIteratorRelease(iterator);
    range = ZVRange{uint32_t(first), uint32_t(end - first)};
    return true;
}

// Code units to segments: boundaries below start, and boundaries from start below its end.
static bool MapBoundaries(ZVStringRef string, ZVLocaleRef locale, ZVBreakIteratorType kind, uint32_t start,
                          uint32_t count, ZVRange &range)
{
    uint32_t length = ZVStringGetLength(string);
    // Unlike UnmapBoundaries, which cuts to the text, this refuses a range that reaches outside
    // it.
    if (!InsideText(length, start, count))
        return false;
    ZVBreakIteratorRef iterator;
    if (!ZVLocaleGetBreakIterator(locale, kind, iterator))
        return false;
    if (!ZVBreakIteratorSetText(iterator, string))
    {
        ZVBreakIteratorRelease(iterator);
        return false;
    }
    // Each segment is counted by where it begins. With boundaries at 0, 4 and 8 in 8 units, start
    // 4 and count 4 give {1, 1}, while start 5 and count 3 give {2, 0}: the segment cut by start
    // counts as before.
    uint32_t before = 0, inside = 0;
    for (uint32_t p = 0; p < start && p < length; p++)
        if (ZVBreakIteratorIsBoundary(iterator, int32_t(p)))
            before++;
    for (uint32_t p = start; p < start + count && p < length; p++)
        if (ZVBreakIteratorIsBoundary(iterator, int32_t(p)))
            inside++;
    ZVBreakIteratorRelease(iterator);
    range = ZVRange{before, inside};
    return true;
}

// Translates code units into code points or characters; ZVStringUnmapRange goes the other way. An
// unknown unit gives false and leaves range alone.
bool ZVStringMapRange(ZVStringRef string, ZVStringRangeUnit unit, uint32_t start, uint32_t count, ZVRange &range)
{
    ZVStringRef text = ZVStringResolve(string);
    switch (unit)
    {
    case kZVStringRangeUnitCodeunit:
        // Passed through as given, neither checked nor clamped, so a caller that goes on to index
        // the text must bound it first.
        range = ZVRange{start, count};
        return true;
    case kZVStringRangeUnitCodepoint:
        return MapCodepoints(text, start, count, range);
    case kZVStringRangeUnitCharacter:
        // Has to come before the flag test: on text not yet checked the flags would not be set,
        // and plain text would take the much slower way through a break iterator.
        ZVStringCheckFacts(text);
        if (UnitsAreCharacters(text))
        {
            range = ZVStringClampRange(ZVStringStorageLength(text), start, count);
            return true;
        }
        // The call has no locale argument, so the default one decides where characters break. The
        // unresolved string is handed on, as the iterator functions take any string.
        return MapBoundaries(string, ZVDefaultLocale, kZVBreakIteratorTypeCharacter, start, count, range);
    default:
        return false;
    }
}

bool ZVStringUnmapRange(ZVStringRef string, ZVStringRangeUnit unit, uint32_t start, uint32_t count, ZVRange &range)
{
    ZVStringRef text = ZVStringResolve(string);
    switch (unit)
    {
    case kZVStringRangeUnitCodeunit:
        range = ZVRange{start, count};
        return true;
    case kZVStringRangeUnitCodepoint:
        // Code points past the end are cut to the text here, where the mapping in the other
        // direction fails.
        return UnmapCodepoints(text, start, count, range);
    case kZVStringRangeUnitCharacter:
        ZVStringCheckFacts(text);
        if (UnitsAreCharacters(text))
        {
            range = ZVStringClampRange(ZVStringStorageLength(text), start, count);
            return true;
        }
        return UnmapBoundaries(string, ZVDefaultLocale, kZVBreakIteratorTypeCharacter, start, count, range);
    default:
        return false;
    }
}

// Gives the units from the start of first_word to the end of the last word wanted, with whatever
// stands between them. With words at 0 to 3, 4 to 7 and 8 to 13, first_word 1 and word_count 2
// give {4, 9}.
bool ZVStringUnmapWordRange(ZVStringRef string, ZVLocaleRef locale, uint32_t first_word, uint32_t word_count,
                            ZVRange &range)
{
    uint32_t length = ZVStringGetLength(string);
    ZVBreakIteratorRef iterator;
    if (!ZVLocaleGetBreakIterator(locale, kZVBreakIteratorTypeWord, iterator))
        return false;
    if (!ZVBreakIteratorSetText(iterator, string))
    {
        ZVBreakIteratorRelease(iterator);
        return false;
    }
    ZVRange word{0, 0};
    uint32_t index = 0;
    bool started = false;
    uint32_t start = length, end = length;
    while (ZVBreakIteratorNextWordRange(string, iterator, word))
    {
        if (index == first_word)
        {
            started = true;
            start = word.offset;
        }
        // The end moves on with every word taken, so when the text runs out before word_count is
        // reached, the range stops at the last word there is.
        if (started)
            end = word.offset + word.length;
        // A word_count of 0 switches this stop off, and the range then runs on to the last word of
        // the text.
        if (started && word_count != 0 && index - first_word + 1 >= word_count)
            break;
        index++;
    }
    ZVBreakIteratorRelease(iterator);
    // Too few words to reach first_word is no failure: the answer is an empty range at the end of
    // the text.
    range = started ? ZVRange{start, end - start} : ZVRange{length, 0};
    return true;
}

// Counts the words that end at or before start, then those that end at or before the end of the
// range. With words at 0 to 3, 4 to 7 and 8 to 13, start 4 and count 3 give {1, 1}.
bool ZVStringMapWordRange(ZVStringRef string, ZVLocaleRef locale, uint32_t start, uint32_t count, ZVRange &range)
{
    uint32_t length = ZVStringGetLength(string);
    if (!InsideText(length, start, count))
        return false;
    ZVBreakIteratorRef iterator;
    if (!ZVLocaleGetBreakIterator(locale, kZVBreakIteratorTypeWord, iterator))
        return false;
    if (!ZVBreakIteratorSetText(iterator, string))
    {
        ZVBreakIteratorRelease(iterator);
        return false;
    }
    uint32_t end = start + count;
    uint32_t before = 0, inside = 0;
    ZVRange word{0, 0};
    while (ZVBreakIteratorNextWordRange(string, iterator, word))
    {
        // The end of a word decides where it counts, unlike the segments of MapBoundaries. A word
        // cut by start is inside, but one cut by the end of the range is not counted: start 4 and
        // count 2 give {1, 0}. Words come in order, so the first one past the end can stop the
        // loop.
        uint32_t word_end = word.offset + word.length;
        if (word_end <= start)
            before++;
        else if (word_end <= end)
            inside++;
        else
            break;
    }
    ZVBreakIteratorRelease(iterator);
    range = ZVRange{before, inside};
    return true;
}

// Sentences lie end to end, so the plain boundary walk serves; words have gaps between them and
// need the loop of ZVStringUnmapWordRange.
bool ZVStringUnmapSentenceRange(ZVStringRef string, ZVLocaleRef locale, uint32_t start, uint32_t count,
                                ZVRange &range)
{
    return UnmapBoundaries(string, locale, kZVBreakIteratorTypeSentence, start, count, range);
}

// A sentence that began before start counts as before, and one that merely begins inside the range
// counts in full, by the rule of MapBoundaries.
bool ZVStringMapSentenceRange(ZVStringRef string, ZVLocaleRef locale, uint32_t start, uint32_t count, ZVRange &range)
{
    return MapBoundaries(string, locale, kZVBreakIteratorTypeSentence, start, count, range);
}
