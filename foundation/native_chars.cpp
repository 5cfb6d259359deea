// The native character set (Windows-1252) and the UTF-8 converter. The tables below were made
// from Python's cp1252 codec and unicodedata's canonical decompositions; the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 code points of
// the same value, so every byte has a Unicode form and back.
#include "foundation/native_chars.h"

#include <cstdio>
#include <cstring>

#include "foundation/memory.h"

// Bytes 0x80-0x9F; the rest of the bytes are their own code points.
static constexpr unichar_t kNativeHighToUnicode[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// {byte << 24 | code point}, sorted by code point: every code point of 0x80-0x9F that is not
// its own byte value, plus the five C1 code points.
static const uint32_t kUnicodeToNative[32] = {
    0x81000081, 0x8D00008D, 0x8F00008F, 0x90000090, 0x9D00009D, 0x8C000152,
    0x9C000153, 0x8A000160, 0x9A000161, 0x9F000178, 0x8E00017D, 0x9E00017E,
    0x83000192, 0x880002C6, 0x980002DC, 0x96002013, 0x97002014, 0x91002018,
    0x92002019, 0x8200201A, 0x9300201C, 0x9400201D, 0x8400201E, 0x86002020,
    0x87002021, 0x95002022, 0x85002026, 0x89002030, 0x8B002039, 0x9B00203A,
    0x800020AC, 0x99002122,
};

// {byte << 24 | base << 16 | mark}, sorted by (base, mark): the native letters whose canonical
// decomposition is one base letter and one combining mark.
static const uint32_t kNativeComposition[58] = {
    0xC0410300, 0xC1410301, 0xC2410302, 0xC3410303, 0xC4410308, 0xC541030A,
    0xC7430327, 0xC8450300, 0xC9450301, 0xCA450302, 0xCB450308, 0xCC490300,
    0xCD490301, 0xCE490302, 0xCF490308, 0xD14E0303, 0xD24F0300, 0xD34F0301,
    0xD44F0302, 0xD54F0303, 0xD64F0308, 0x8A53030C, 0xD9550300, 0xDA550301,
    0xDB550302, 0xDC550308, 0xDD590301, 0x9F590308, 0x8E5A030C, 0xE0610300,
    0xE1610301, 0xE2610302, 0xE3610303, 0xE4610308, 0xE561030A, 0xE7630327,
    0xE8650300, 0xE9650301, 0xEA650302, 0xEB650308, 0xEC690300, 0xED690301,
    0xEE690302, 0xEF690308, 0xF16E0303, 0xF26F0300, 0xF36F0301, 0xF46F0302,
    0xF56F0303, 0xF66F0308, 0x9A73030C, 0xF9750300, 0xFA750301, 0xFB750302,
    0xFC750308, 0xFD790301, 0xFF790308, 0x9E7A030C,
};

// The lower-case table maps A-Z, 0xC0-0xD6, 0xD8-0xDE, 0x8A, 0x8C, 0x8E and 0x9F to their
// small letters; the upper-case table is its inverse. ß, µ, × and ÷ have no partner.
struct CaseTables
{
    char_t lower[256];
    char_t upper[256];
};

static constexpr CaseTables MakeCaseTables()
{
    CaseTables t{};
    for (int c = 0; c < 256; c++)
        t.lower[c] = t.upper[c] = char_t(c);
    auto pair = [&t](int capital, int small) {
        t.lower[capital] = char_t(small);
        t.upper[small] = char_t(capital);
    };
    for (int c = 'A'; c <= 'Z'; c++)
        pair(c, c + 0x20);
    for (int c = 0xC0; c <= 0xDE; c++)
        if (c != 0xD7)
            pair(c, c + 0x20);
    pair(0x8A, 0x9A);
    pair(0x8C, 0x9C);
    pair(0x8E, 0x9E);
    pair(0x9F, 0xFF);
    return t;
}

static constexpr CaseTables kCase = MakeCaseTables();

// ---- Conversion -------------------------------------------------------------------------

unichar_t ZVNativeCharToUnicode(char_t c)
{
    if (c >= 0x80 && c < 0xA0)
        return kNativeHighToUnicode[c - 0x80];
    return c;
}

uint32_t ZVNativeCharsToUnicode(const char_t *chars, uint32_t count, unichar_t *units)
{
    for (uint32_t i = 0; i < count; i++)
        units[i] = ZVNativeCharToUnicode(chars[i]);
    return count;
}

bool ZVCharTableLookUp(const uint32_t *table, uint32_t count, uint32_t key, uint8_t &r_char)
{
    uint32_t low = 0, high = count;
    while (low < high)
    {
        uint32_t mid = (low + high) / 2;
        uint32_t entry = table[mid] & 0xFFFFFFu;
        if (entry == key)
        {
            r_char = uint8_t(table[mid] >> 24);
            return true;
        }
        if (entry < key)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

bool ZVUnicodeCharToNative(unichar_t unit, char_t &c)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
    {
        c = char_t(unit);
        return true;
    }
    return ZVCharTableLookUp(kUnicodeToNative, 32, unit, c);
}

char_t ZVUnicodeCharToNativeOrQuestion(unichar_t unit)
{
    char_t c;
    return ZVUnicodeCharToNative(unit, c) ? c : char_t('?');
}

bool ZVUnicodeCharsToNative(const unichar_t *units, uint32_t count, char_t *chars, uint32_t &written, char_t replacement)
{
    bool exact = true;
    for (uint32_t i = 0; i < count; i++)
    {
        char_t c;
        if (!ZVUnicodeCharToNative(units[i], c))
        {
            c = replacement;
            exact = false;
        }
        chars[i] = c;
    }
    written = count;
    return exact;
}

bool ZVUnicodeCharToNativeSpecial(codepoint_t codepoint, char_t &c)
{
    // The 27 characters above U+00FF; the C1 code points are not among them.
    if (codepoint <= 0xFF)
        return false;
    return ZVCharTableLookUp(kUnicodeToNative, 32, codepoint, c);
}

bool ZVNativeCompose(codepoint_t base, codepoint_t mark, char_t &c)
{
    if (base > 0xFF || mark > 0xFFFF)
        return false;
    return ZVCharTableLookUp(kNativeComposition, sizeof(kNativeComposition) / sizeof(kNativeComposition[0]),
                             base << 16 | mark, c);
}

// ---- Case and comparison ----------------------------------------------------------------

char_t ZVNativeLowercaseChar(char_t c) { return kCase.lower[c]; }
char_t ZVNativeUppercaseChar(char_t c) { return kCase.upper[c]; }

void ZVNativeLowercaseChars(char_t *chars, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        chars[i] = kCase.lower[chars[i]];
}

void ZVNativeUppercaseChars(char_t *chars, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        chars[i] = kCase.upper[chars[i]];
}

// The difference of two counts, kept within int32 so its sign survives.
static int32_t CountDifference(uint32_t a, uint32_t b)
{
    int64_t d = int64_t(a) - int64_t(b);
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : int32_t(d);
}

template <bool kCaseless> static inline char_t Fold(char_t c) { return kCaseless ? kCase.lower[c] : c; }

template <bool kCaseless> static int32_t Compare(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    uint32_t n = a_count < b_count ? a_count : b_count;
    for (uint32_t i = 0; i < n; i++)
    {
        char_t x = Fold<kCaseless>(a[i]), y = Fold<kCaseless>(b[i]);
        if (x != y)
            return int32_t(x) - int32_t(y);
    }
    return CountDifference(a_count, b_count);
}

template <bool kCaseless> static uint32_t SharedPrefix(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    uint32_t n = a_count < b_count ? a_count : b_count;
    uint32_t i = 0;
    while (i < n && Fold<kCaseless>(a[i]) == Fold<kCaseless>(b[i]))
        i++;
    return i;
}

template <bool kCaseless> static uint32_t SharedSuffix(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    uint32_t n = a_count < b_count ? a_count : b_count;
    uint32_t i = 0;
    while (i < n && Fold<kCaseless>(a[a_count - 1 - i]) == Fold<kCaseless>(b[b_count - 1 - i]))
        i++;
    return i;
}

int32_t ZVNativeCompare(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    return Compare<false>(a, a_count, b, b_count);
}

bool ZVNativeIsAscii(const char_t *chars, uint32_t count)
{
    uint64_t high = 0;
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        uint64_t word;
        memcpy(&word, chars + i, 8);
        high |= word;
    }
    for (; i < count; i++)
        high |= chars[i];
    return (high & 0x8080808080808080u) == 0;
}

bool ZVNativeIsEqual(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    return a_count == b_count && (a == b || a_count == 0 || memcmp(a, b, a_count) == 0);
}

uint32_t ZVNativeSharedPrefix(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    return SharedPrefix<false>(a, a_count, b, b_count);
}

uint32_t ZVNativeSharedSuffix(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    return SharedSuffix<false>(a, a_count, b, b_count);
}

int32_t ZVNativeCompareCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    return Compare<true>(a, a_count, b, b_count);
}

bool ZVNativeIsEqualCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    if (a_count != b_count)
        return false;
    if (a == b || a_count == 0)
        return true;
    // Equal texts are most often the very same characters.
    return memcmp(a, b, a_count) == 0 || SharedPrefix<true>(a, a_count, b, b_count) == a_count;
}

uint32_t ZVNativeSharedPrefixCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    return SharedPrefix<true>(a, a_count, b, b_count);
}

uint32_t ZVNativeSharedSuffixCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count)
{
    return SharedSuffix<true>(a, a_count, b, b_count);
}

// Caseless native search folds the pattern once and compares through the lower-case table,
// skipping ahead by the folded character under the pattern's last position (Horspool).
void ZVNativeCaselessFinderInit(ZVNativeCaselessFinder &finder, const char_t *pattern, uint32_t count)
{
    const char_t *lower = kCase.lower;
    finder.lower = lower;
    finder.count = count;
    finder.folded = nullptr;
    if (count == 0 || count > sizeof finder.pattern)
        return;
    for (uint32_t i = 0; i < count; i++)
        finder.pattern[i] = lower[pattern[i]];
    finder.folded = finder.pattern;
    // The skip of each text byte, through its folded form; 0 for the bytes that fold to the
    // pattern's last character, where a match is tried.
    uint32_t folded_shift[256];
    for (uint32_t c = 0; c < 256; c++)
        folded_shift[c] = count;
    for (uint32_t i = 0; i + 1 < count; i++)
        folded_shift[finder.pattern[i]] = count - 1 - i;
    for (uint32_t c = 0; c < 256; c++)
        finder.shift[c] = lower[c] == finder.pattern[count - 1] ? 0 : folded_shift[lower[c]];
    finder.end_shift = folded_shift[finder.pattern[count - 1]];
}

bool ZVNativeCaselessFinderFind(const ZVNativeCaselessFinder &finder, const char_t *text, uint32_t count,
                                const char_t *pattern, uint32_t from, uint32_t &offset)
{
    uint32_t m = finder.count;
    if (m == 0 || m > count)
        return false;
    uint32_t last = count - m;
    const char_t *lower = finder.lower;
    if (finder.folded == nullptr)
    {
        // A pattern too long to fold in place: position by position.
        char_t first = lower[pattern[0]];
        for (uint32_t p = from; p <= last; p++)
            if (lower[text[p]] == first && ZVNativeSharedPrefixCaseless(text + p, m, pattern, m) == m)
            {
                offset = p;
                return true;
            }
        return false;
    }
    const char_t *folded = finder.folded;
    const uint32_t *shift = finder.shift;
    for (uint32_t p = from; p <= last;)
    {
        uint32_t s = shift[text[p + m - 1]];
        if (s != 0)
        {
            p += s;
            continue;
        }
        uint32_t k = 0;
        while (k + 1 < m && lower[text[p + k]] == folded[k])
            k++;
        if (k + 1 == m)
        {
            offset = p;
            return true;
        }
        p += finder.end_shift;
    }
    return false;
}

// Whether the finder was made from a pattern that folds as this one does: then it is the finder
// this pattern makes.
static bool FinderFits(const ZVNativeCaselessFinder &finder, const char_t *pattern, uint32_t count)
{
    if (finder.folded == nullptr || finder.count != count)
        return false;
    const char_t *lower = kCase.lower;
    for (uint32_t i = 0; i < count; i++)
        if (lower[pattern[i]] != finder.pattern[i])
            return false;
    return true;
}

bool ZVNativeFindCaseless(const char_t *text, uint32_t count, const char_t *pattern, uint32_t pattern_count,
                          uint32_t from, uint32_t &offset)
{
    // The last pattern's finder serves again: a loop of searches for one pattern, each of which
    // scans only a little way, would otherwise spend most of its time making skip tables.
    static thread_local ZVNativeCaselessFinder t_finder = {};
    if (!FinderFits(t_finder, pattern, pattern_count))
        ZVNativeCaselessFinderInit(t_finder, pattern, pattern_count);
    return ZVNativeCaselessFinderFind(t_finder, text, count, pattern, from, offset);
}

// The unit each character hashes as, with and without regard to case (every name is hashed so).
struct HashUnitTables
{
    unichar_t exact[256];
    unichar_t caseless[256];
};

static constexpr HashUnitTables MakeHashUnitTables()
{
    HashUnitTables t{};
    auto unicode = [](int c) { return c >= 0x80 && c < 0xA0 ? kNativeHighToUnicode[c - 0x80] : unichar_t(c); };
    for (int c = 0; c < 256; c++)
    {
        t.exact[c] = unicode(c);
        unichar_t u = unicode(kCase.lower[c]);
        t.caseless[c] = u == 0x00B5 ? 0x03BC : u;
    }
    return t;
}

static constexpr HashUnitTables kHashUnits = MakeHashUnitTables();

unichar_t ZVNativeHashUnit(char_t c, bool caseless) { return caseless ? kHashUnits.caseless[c] : kHashUnits.exact[c]; }

uint32_t ZVNativeHash(const char_t *chars, uint32_t count, ZVStringCompareOptions options)
{
    bool caseless = options == kZVStringOptionCompareFolded || options == kZVStringOptionCompareCaseless;
    const unichar_t *units = caseless ? kHashUnits.caseless : kHashUnits.exact;
    uint32_t h = 0x811C9DC5u;
    for (uint32_t i = 0; i < count; i++)
    {
        unichar_t c = units[chars[i]];
        // A unit below 256 xors a zero high byte: one multiplication by the square does for two.
        if (c < 0x100)
            h = (h ^ c) * (16777619u * 16777619u);
        else
            h = ((h ^ (c & 0xFFu)) * 16777619u ^ (c >> 8)) * 16777619u;
    }
    return h;
}

// ---- UTF-8 ------------------------------------------------------------------------------

uint32_t ZVUTF8Decode(const uint8_t *bytes, uint32_t count, unichar_t *units, uint32_t capacity)
{
    uint32_t produced = 0;
    uint32_t i = 0;
    while (i < count)
    {
        uint8_t lead = bytes[i];
        uint32_t trail;
        codepoint_t cp;
        if (lead < 0x80)
        {
            trail = 0;
            cp = lead;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            trail = 1;
            cp = lead & 0x1F;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            trail = 2;
            cp = lead & 0x0F;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            trail = 3;
            cp = lead & 0x07;
        }
        else
        {
            // A stray continuation byte or an impossible lead: dropped.
            i++;
            continue;
        }

        bool whole = trail <= count - i - 1;
        for (uint32_t k = 1; whole && k <= trail; k++)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                whole = false;
            else
                cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        if (!whole)
        {
            // The lead byte alone is dropped; what follows is decoded afresh.
            i++;
            continue;
        }

        uint32_t needed = cp > 0xFFFF ? 2 : 1;
        if (capacity != 0)
        {
            if (needed > capacity - produced)
                break;
            if (needed == 1)
                units[produced] = unichar_t(cp);
            else
            {
                units[produced] = unichar_t(((cp - 0x10000) >> 10) + 0xD800);
                units[produced + 1] = unichar_t(((cp - 0x10000) & 0x3FF) | 0xDC00);
            }
        }
        produced += needed;
        i += trail + 1;
    }
    return produced;
}

uint32_t ZVUTF8Encode(const unichar_t *units, uint32_t count, uint8_t *bytes, uint32_t capacity)
{
    uint32_t produced = 0;
    uint32_t i = 0;
    while (i < count)
    {
        codepoint_t cp = units[i];
        uint32_t consumed = 1;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            consumed = 2;
        }

        uint8_t encoded[4];
        uint32_t length;
        if (cp < 0x80)
        {
            encoded[0] = uint8_t(cp);
            length = 1;
        }
        else if (cp < 0x800)
        {
            encoded[0] = uint8_t(0xC0 | (cp >> 6));
            encoded[1] = uint8_t(0x80 | (cp & 0x3F));
            length = 2;
        }
        else if (cp < 0x10000)
        {
            encoded[0] = uint8_t(0xE0 | (cp >> 12));
            encoded[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
            encoded[2] = uint8_t(0x80 | (cp & 0x3F));
            length = 3;
        }
        else
        {
            encoded[0] = uint8_t(0xF0 | (cp >> 18));
            encoded[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
            encoded[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
            encoded[3] = uint8_t(0x80 | (cp & 0x3F));
            length = 4;
        }

        if (capacity != 0)
        {
            if (length > capacity - produced)
                break;
            memcpy(bytes + produced, encoded, length);
        }
        produced += length;
        i += consumed;
    }
    return produced;
}

// ---- Buffers ----------------------------------------------------------------------------

bool ZVNativeCStringFormatV(char *&buffer, uint32_t &length, const char *format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int needed = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0)
        return false;

    char *b;
    if (!ZVMemoryAllocate(size_t(needed) + 1, b))
        return false;
    vsnprintf(b, size_t(needed) + 1, format, args);
    buffer = b;
    length = uint32_t(needed);
    return true;
}

bool ZVNativeBufferAllocate(size_t size, char_t *&buffer) { return ZVMemoryAllocate(size, buffer); }
