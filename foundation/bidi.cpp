// The bidirectional algorithm: embedding levels of a UTF-16 paragraph (explicit levels, then the
// weak, neutral and implicit rules over each level run), and the first-strong-direction scan.
// Each level run is resolved as a sequence of its own, with its start and end types taken from
// the higher of its level and the paragraph level; runs are not joined across isolates, bracket
// pairs are not resolved, and trailing white space (rule L1) and reordering are left to layout.

#include "foundation/bidi.h"

#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"

// Bidi_Class values in ICU's numbering.
enum : uint8_t
{
    L = 0, R = 1, EN = 2, ES = 3, ET = 4, AN = 5, CS = 6, B = 7, S = 8, WS = 9, ON = 10,
    LRE = 11, LRO = 12, AL = 13, RLE = 14, RLO = 15, PDF = 16, NSM = 17, BN = 18,
    FSI = 19, LRI = 20, RLI = 21, PDI = 22,
};

// Entries above the bottom one that the directional status stack holds.
static const uint32_t kMaxDepth = 125;

uint8_t ZVBidiGetFirstStrongDirection(const unichar_t *chars, uint32_t count, uint32_t start)
{
    uint32_t depth = 0;
    for (uint32_t i = start; i < count;)
    {
        codepoint_t c = chars[i];
        uint32_t size = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            c = ZVUnicodeSurrogatesToCodepoint(chars[i], chars[i + 1]);
            size = 2;
        }
        int32_t type = ZVUnicodeGetIntProperty(c, kZVUnicodePropertyBidiClass);
        if (type == LRI || type == RLI)
            depth += 1;
        else if (type == PDI)
        {
            if (depth > 0)
                depth -= 1;
        }
        else if (depth == 0)
        {
            if (type == L)
                return 0;
            if (type == R || type == AL)
                return 1;
        }
        i += size;
    }
    return 0;
}

// The UTF-16 text of a string without changing its storage: native text is widened into a
// buffer the caller frees (r_owned), UTF-16 text is read in place.
static bool GetUnits(ZVStringRef string, const unichar_t *&r_chars, uint32_t &r_count, unichar_t *&r_owned)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t count = ZVStringStorageLength(text);
    r_owned = nullptr;
    if (!ZVStringStorageIsNative(text))
    {
        r_chars = ZVStringStorageChars(text);
        r_count = count;
        return true;
    }
    unichar_t *units;
    if (!ZVMemoryNewArray(count, units))
        return false;
    ZVNativeCharsToUnicode(ZVStringStorageNative(text), count, units);
    r_chars = units;
    r_count = count;
    r_owned = units;
    return true;
}

uint8_t ZVStringGetFirstStrongDirection(ZVStringRef string, uint32_t start)
{
    ZVStringRef text = ZVStringResolve(string);
    // Native text holds no right-to-left character.
    if (ZVStringStorageIsNative(text))
        return 0;
    return ZVBidiGetFirstStrongDirection(ZVStringStorageChars(text), ZVStringStorageLength(text), start);
}

namespace
{

struct StatusEntry
{
    uint8_t level;
    int32_t override_status; // 0 none, 1 left to right, 2 right to left
    uint8_t isolate;
};

enum : int32_t { kOverrideNone = 0, kOverrideLeftToRight = 1, kOverrideRightToLeft = 2 };

// One level run, resolved as a sequence. Units of class BN are skipped by every rule: they are
// neither changed nor seen as neighbours.
class Sequence
{
public:
    Sequence(uint8_t *classes, uint8_t *levels, uint32_t start, uint32_t end, uint8_t sos, uint8_t eos)
        : m_classes(classes), m_levels(levels), m_start(start), m_end(end), m_sos(sos), m_eos(eos)
    {
    }

    void Resolve()
    {
        ResolveWeak();
        ResolveNeutral();
        ResolveImplicit();
    }

private:
    uint32_t Next(uint32_t i) const
    {
        for (i++; i < m_end && m_classes[i] == BN; i++)
            ;
        return i;
    }
    uint32_t First() const { return m_classes[m_start] == BN ? Next(m_start) : m_start; }

    static bool IsNeutral(uint8_t t)
    {
        return t == B || t == S || t == WS || t == ON || t == LRI || t == RLI || t == FSI || t == PDI;
    }
    static bool IsIsolateControl(uint8_t t) { return t == LRI || t == RLI || t == FSI || t == PDI; }

    void ResolveWeak()
    {
        uint8_t *c = m_classes;

        // W1: NSM takes the class before it (ON after an isolate control).
        uint8_t previous = m_sos;
        for (uint32_t i = First(); i < m_end; i = Next(i))
        {
            if (c[i] == NSM)
                c[i] = IsIsolateControl(previous) ? uint8_t(ON) : previous;
            previous = c[i];
        }

        // W2: EN after AL is AN. W3: AL is R.
        uint8_t strong = m_sos;
        for (uint32_t i = First(); i < m_end; i = Next(i))
        {
            if (c[i] == L || c[i] == R || c[i] == AL)
                strong = c[i];
            else if (c[i] == EN && strong == AL)
                c[i] = AN;
        }
        for (uint32_t i = First(); i < m_end; i = Next(i))
            if (c[i] == AL)
                c[i] = R;

        // W4: a single separator between two numbers of one kind joins them.
        previous = m_sos;
        for (uint32_t i = First(); i < m_end; i = Next(i))
        {
            uint32_t n = Next(i);
            uint8_t following = n < m_end ? c[n] : m_eos;
            if (c[i] == ES && previous == EN && following == EN)
                c[i] = EN;
            else if (c[i] == CS && previous == EN && following == EN)
                c[i] = EN;
            else if (c[i] == CS && previous == AN && following == AN)
                c[i] = AN;
            previous = c[i];
        }

        // W5: terminators next to European numbers are European numbers.
        for (uint32_t i = First(); i < m_end;)
        {
            if (c[i] != ET)
            {
                i = Next(i);
                continue;
            }
            uint32_t run_start = i;
            uint32_t run_end = i;
            while (run_end < m_end && (c[run_end] == ET || c[run_end] == BN))
                run_end++;
            // run_end is the first unit after the run that is neither ET nor BN.
            bool before_en = false;
            for (uint32_t j = run_start; j > m_start;)
            {
                j--;
                if (c[j] == BN)
                    continue;
                before_en = c[j] == EN;
                break;
            }
            bool after_en = run_end < m_end && c[run_end] == EN;
            if (before_en || after_en)
                for (uint32_t j = run_start; j < run_end; j++)
                    if (c[j] == ET)
                        c[j] = EN;
            i = run_end;
        }

        // W6: remaining separators and terminators are neutral.
        for (uint32_t i = First(); i < m_end; i = Next(i))
            if (c[i] == ES || c[i] == ET || c[i] == CS)
                c[i] = ON;

        // W7: EN after a left-to-right strong class is L.
        strong = m_sos;
        for (uint32_t i = First(); i < m_end; i = Next(i))
        {
            if (c[i] == L || c[i] == R)
                strong = c[i];
            else if (c[i] == EN && strong == L)
                c[i] = L;
        }
    }

    // The direction a class gives its neutral neighbours: numbers count as R.
    static uint8_t StrongDirection(uint8_t t) { return t == L ? L : R; }

    void ResolveNeutral()
    {
        uint8_t *c = m_classes;
        uint8_t embedding = (m_levels[m_start] & 1) ? R : L;
        uint8_t before = m_sos;
        for (uint32_t i = First(); i < m_end;)
        {
            if (!IsNeutral(c[i]))
            {
                before = StrongDirection(c[i]);
                i = Next(i);
                continue;
            }
            uint32_t run_end = i;
            while (run_end < m_end && (IsNeutral(c[run_end]) || c[run_end] == BN))
                run_end++;
            uint8_t after = run_end < m_end ? StrongDirection(c[run_end]) : m_eos;
            // N1 when both sides agree, N2 (the embedding direction) otherwise.
            uint8_t resolved = before == after ? before : embedding;
            for (uint32_t j = i; j < run_end; j++)
                if (c[j] != BN)
                    c[j] = resolved;
            i = run_end;
        }
    }

    void ResolveImplicit()
    {
        for (uint32_t i = First(); i < m_end; i = Next(i))
        {
            uint8_t t = m_classes[i];
            if ((m_levels[i] & 1) == 0)
            {
                if (t == R)
                    m_levels[i] += 1;
                else if (t == AN || t == EN)
                    m_levels[i] += 2;
            }
            else if (t == L || t == EN || t == AN)
                m_levels[i] += 1;
        }
    }

    uint8_t *m_classes;
    uint8_t *m_levels;
    uint32_t m_start, m_end;
    uint8_t m_sos, m_eos;
};

} // namespace

static inline uint8_t LeastOddAbove(uint8_t level) { return uint8_t((level + 1) | 1); }
static inline uint8_t LeastEvenAbove(uint8_t level) { return uint8_t((level + 2) & ~1); }

// Explicit levels and directions (embeddings, overrides, isolates).
static void ResolveExplicit(const unichar_t *chars, uint32_t count, uint8_t paragraph_level, uint8_t *classes,
                            uint8_t *levels)
{
    StatusEntry stack[kMaxDepth + 1];
    uint32_t depth = 0;
    stack[0] = StatusEntry{paragraph_level, kOverrideNone, 0};
    uint32_t overflow_isolates = 0, overflow_embeddings = 0, valid_isolates = 0;

    for (uint32_t i = 0; i < count; i++)
    {
        uint8_t t = classes[i];
        switch (t)
        {
        case RLE:
        case LRE:
        case RLO:
        case LRO:
        {
            uint8_t level = (t == RLE || t == RLO) ? LeastOddAbove(stack[depth].level) : LeastEvenAbove(stack[depth].level);
            if (depth < kMaxDepth && overflow_isolates == 0 && overflow_embeddings == 0)
            {
                int32_t override_status = t == RLO ? kOverrideRightToLeft : t == LRO ? kOverrideLeftToRight : kOverrideNone;
                stack[++depth] = StatusEntry{level, override_status, 0};
            }
            else if (overflow_isolates == 0)
                overflow_embeddings += 1;
            classes[i] = BN;
            levels[i] = stack[depth].level;
            break;
        }
        case RLI:
        case LRI:
        case FSI:
        {
            levels[i] = stack[depth].level;
            bool rtl = t == RLI;
            if (t == FSI)
                rtl = ZVBidiGetFirstStrongDirection(chars, count, i) != 0;
            if (depth < kMaxDepth && overflow_isolates == 0 && overflow_embeddings == 0)
            {
                uint8_t level = rtl ? LeastOddAbove(stack[depth].level) : LeastEvenAbove(stack[depth].level);
                stack[++depth] = StatusEntry{level, kOverrideNone, 1};
                valid_isolates += 1;
            }
            else
                overflow_isolates += 1;
            break;
        }
        case PDI:
            if (overflow_isolates > 0)
                overflow_isolates -= 1;
            else if (valid_isolates > 0)
            {
                overflow_embeddings = 0;
                while (!stack[depth].isolate)
                    depth -= 1;
                depth -= 1;
                valid_isolates -= 1;
            }
            levels[i] = stack[depth].level;
            break;
        case PDF:
            if (overflow_isolates > 0)
                ;
            else if (overflow_embeddings > 0)
                overflow_embeddings -= 1;
            else if (!stack[depth].isolate && depth > 0)
                depth -= 1;
            classes[i] = BN;
            levels[i] = stack[depth].level;
            break;
        case B:
            levels[i] = 0;
            break;
        case BN:
            levels[i] = stack[depth].level;
            break;
        default:
            levels[i] = stack[depth].level;
            if (stack[depth].override_status == kOverrideLeftToRight)
                classes[i] = L;
            else if (stack[depth].override_status == kOverrideRightToLeft)
                classes[i] = R;
            break;
        }
    }
}

bool ZVBidiResolveLevelsForChars(const unichar_t *chars, uint32_t count, int32_t paragraph_level,
                                 uint8_t *&r_levels, uint32_t &r_count)
{
    uint8_t p;
    if (paragraph_level == 0 || paragraph_level == 1)
        p = uint8_t(paragraph_level);
    else
        p = ZVBidiGetFirstStrongDirection(chars, count, 0);

    uint8_t *levels;
    if (!ZVMemoryNewArray(count, levels))
        return false;
    uint8_t *classes;
    if (!ZVMemoryNewArray(count, classes))
    {
        ZVMemoryDeleteArray(levels);
        return false;
    }
    if (!ZVUnicodeGetPropertyValues(chars, count, kZVUnicodePropertyBidiClass, kZVUnicodePropertyValuesInteger8, classes))
    {
        // Bidi classes are below 23, so this cannot happen; every unit is then left to right.
        for (uint32_t i = 0; i < count; i++)
            classes[i] = L;
    }

    ResolveExplicit(chars, count, p, classes, levels);

    for (uint32_t start = 0; start < count;)
    {
        uint32_t end = start + 1;
        while (end < count && levels[end] == levels[start])
            end++;
        uint8_t edge = uint8_t((levels[start] > p ? levels[start] : p) & 1);
        Sequence(classes, levels, start, end, edge, edge).Resolve();
        start = end;
    }
    // The implicit rules raised levels in place; runs were cut before, from the explicit levels.

    ZVMemoryDeleteArray(classes);
    r_levels = levels;
    r_count = count;
    return true;
}

bool ZVBidiNeedsLevels(ZVStringRef string)
{
    ZVStringRef text = ZVStringResolve(string);
    if (ZVStringStorageIsNative(text))
        return false;
    const unichar_t *chars = ZVStringStorageChars(text);
    uint32_t count = ZVStringStorageLength(text);
    for (uint32_t i = 0; i < count; i++)
    {
        codepoint_t c = chars[i];
        if (c < 0x0590)
            continue;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            c = ZVUnicodeSurrogatesToCodepoint(chars[i], chars[i + 1]);
            i++;
        }
        int32_t type = ZVUnicodeGetIntProperty(c, kZVUnicodePropertyBidiClass);
        if (type == R || type == AL || type == AN || (type >= LRE && type <= PDI && type != NSM && type != BN))
            return true;
    }
    return false;
}

bool ZVBidiResolveLevels(ZVStringRef string, int32_t paragraph_level, uint8_t *&r_levels, uint32_t &r_count)
{
    const unichar_t *chars;
    uint32_t count;
    unichar_t *owned;
    if (!GetUnits(string, chars, count, owned))
        return false;
    bool ok = ZVBidiResolveLevelsForChars(chars, count, paragraph_level, r_levels, r_count);
    ZVMemoryDeleteArray(owned);
    return ok;
}
