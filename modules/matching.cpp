// Wildcards and regular expressions for filter, matchText, matchChunk and replaceText. Patterns
// compile once into a cache of 20, ordered by the time of compilation; matching runs under a
// match limit and a heap limit, so a pattern that backtracks exponentially fails (with the
// last-error text) instead of hanging the engine.
#include "modules/matching.h"

// PCRE2 needs the unit width defined before pcre2.h is included; 16 makes the unsuffixed pcre2_
// names mean the 16-bit library, which matches the UTF-16 units passed to it below.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "script/conversions.h"

// Bounds of one match: backtracking steps and heap in KiB.
static const uint32_t kMatchLimit = 10000000;
static const uint32_t kHeapLimit = 65536;

static const char *const kErrorTexts[] = {
    "",
    "internal error",
    "invalid repeat counts in {}",
    "pattern error",
    "? * + invalid",
    "unbalanced {}",
    "unbalanced []",
    "collation error - not relevant",
    "bad class",
    "bad escape sequence",
    "empty expression",
    "unbalanced ()",
    "bad range inside []",
    "expression too big",
    "failed to get memory",
    "bad back reference",
    "bad argument",
    "match failed",
};

// The result points into static storage and must not be freed. The bound 17 is the last index of
// kErrorTexts, so a text added there needs this test changed as well.
const char *ZVRegexErrorText(int32_t index)
{
    if (index < 0 || index > 17)
        return "unknown error code";
    return kErrorTexts[index];
}

// PCRE2's compile errors 101-124 in order, as its POSIX wrapper maps them.
static const int8_t kCompileErrors[] = {
    0,
    kZVRegexErrorBadEscape, kZVRegexErrorBadEscape, kZVRegexErrorBadEscape, kZVRegexErrorBadRepeatCounts,
    kZVRegexErrorBadRepeatCounts, kZVRegexErrorUnbalancedBracket, kZVRegexErrorBadClass, kZVRegexErrorBadRange,
    kZVRegexErrorBadRepeat, kZVRegexErrorInternal, kZVRegexErrorPattern, kZVRegexErrorPattern,
    kZVRegexErrorPattern, kZVRegexErrorUnbalancedParenthesis, kZVRegexErrorBadBackReference,
    kZVRegexErrorBadArgument, kZVRegexErrorBadArgument, kZVRegexErrorUnbalancedParenthesis,
    kZVRegexErrorTooBig, kZVRegexErrorTooBig, kZVRegexErrorNoMemory, kZVRegexErrorUnbalancedParenthesis,
    kZVRegexErrorInternal,
};
// The few later codes it maps apart from "pattern error".
static const int16_t kCompileErrorsSparse[][2] = {
    {30, kZVRegexErrorBadClass},   {32, kZVRegexErrorBadArgument}, {37, kZVRegexErrorBadEscape},
    {56, kZVRegexErrorBadArgument}, {92, kZVRegexErrorBadArgument}, {99, kZVRegexErrorBadEscape},
};

// Codes from 100 up lose their base and index the dense table, then the sparse one: 114 becomes 14
// and gives the unbalanced parenthesis error, while 130 becomes 30, lies past the dense table and
// is found as a bad class. Whatever neither table holds is a plain pattern error.
int32_t ZVRegexErrorIndexForCompileError(int32_t pcre2_error)
{
    // PCRE2 reports malformed UTF in the pattern, such as a lone surrogate, with negative codes,
    // which would otherwise index in front of the table.
    if (pcre2_error < 100)
        return kZVRegexErrorPattern;
    int32_t code = pcre2_error - 100;
    if (code < int32_t(sizeof kCompileErrors / sizeof kCompileErrors[0]))
        return kCompileErrors[code];
    for (const auto &entry : kCompileErrorsSparse)
        if (entry[0] == code)
            return entry[1];
    return kZVRegexErrorPattern;
}

// ---- Last error and cache ----------------------------------------------------------------------

static ZVStringRef sLastError = nullptr;
// Slot 0 holds the newest pattern and unused slots are null. The cache owns its entries, so
// pointers handed out by ZVRegexFindCompiled are borrowed.
static ZVCompiledPattern *sCache[kZVRegexCacheSize];
static pcre2_match_context *sMatchContext = nullptr;

// The new string is made before the old one is released, so when memory runs out the earlier error
// text stays in place.
static void SetLastErrorCString(const char *text)
{
    ZVStringRef string;
    if (!ZVStringCreateWithCString(text, string))
        return;
    ZVValueRelease(sLastError);
    sLastError = string;
}

// A compiled pattern with an offset of 0 or more gets the offset added to the text; with a null
// pattern or the offset -1 that ZVRegexCompile stores, the plain text is used.
void ZVRegexSetError(int32_t index, ZVCompiledPattern *compiled)
{
    if (compiled != nullptr && compiled->error_offset >= 0)
    {
        ZVStringRef string;
        if (!ZVStringFormat(string, "%s%s%-6d", ZVRegexErrorText(index), " at offset", compiled->error_offset))
            return;
        ZVValueRelease(sLastError);
        sLastError = string;
        return;
    }
    SetLastErrorCString(ZVRegexErrorText(index));
}

// The caller gets a borrowed reference that the next recorded error or ZVRegexCacheClear may
// release, so whoever keeps it must retain it, as RegexMatcher::prepare does.
ZVStringRef ZVRegexGetLastError() { return sLastError != nullptr ? sLastError : ZVEmptyString; }

// Undoes what ZVRegexCompile built: the PCRE2 code, the retained pattern string and the record
// itself. Null is accepted, so cache slots can be passed without checking whether they are filled.
void ZVRegexFree(ZVCompiledPattern *compiled)
{
    if (compiled == nullptr)
        return;
    pcre2_code_free(static_cast<pcre2_code *>(compiled->code));
    ZVValueRelease(compiled->pattern);
    ZVMemoryDelete(compiled);
}

// Every pattern obtained from ZVRegexFindCompiled dangles after this call, so none may still be in
// use. Slots and last error go back to null, which lets the cache fill again afterwards; the
// shared match context is kept.
void ZVRegexCacheClear()
{
    for (uint32_t i = 0; i < kZVRegexCacheSize; i++)
    {
        ZVRegexFree(sCache[i]);
        sCache[i] = nullptr;
    }
    ZVValueRelease(sLastError);
    sLastError = nullptr;
}

ZVCompiledPattern *__ZVRegexCacheGetSlot(uint32_t slot) { return slot < kZVRegexCacheSize ? sCache[slot] : nullptr; }

// Compiles without touching the cache. The caller owns the result and frees it with ZVRegexFree;
// null means failure, with the reason stored as the last error.
ZVCompiledPattern *ZVRegexCompile(ZVStringRef pattern, bool caseless)
{
    unichar_t *units;
    uint32_t count;
    if (!ZVStringConvertToUTF16(pattern, units, count))
    {
        SetLastErrorCString(ZVRegexErrorText(kZVRegexErrorNoMemory));
        return nullptr;
    }
    int error;
    PCRE2_SIZE offset;
    // UTF mode, with lone surrogates in the text matched rather than refused.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (caseless ? PCRE2_CASELESS : 0);
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(units), count, options, &error, &offset, nullptr);
    // The compiled code does not refer back to the pattern text, so the units can go before the
    // result is even looked at, which covers the success and the failure path with one call.
    ZVMemoryDeallocate(units);
    if (code == nullptr)
    {
        SetLastErrorCString(ZVRegexErrorText(ZVRegexErrorIndexForCompileError(error)));
        return nullptr;
    }
    ZVCompiledPattern *compiled;
    if (!ZVMemoryNew(compiled))
    {
        pcre2_code_free(code);
        SetLastErrorCString(ZVRegexErrorText(kZVRegexErrorNoMemory));
        return nullptr;
    }
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    compiled->code = code;
    compiled->capture_count = int32_t(captures);
    // Marks that there is no offset to report, which ZVRegexSetError tests for.
    compiled->error_offset = -1;
    compiled->pattern = ZVValueRetain(pattern);
    compiled->caseless = caseless;
    // -1 stands for a group that took no part in a match, so a pattern that has not run yet reads
    // as having no groups set.
    for (ZVRegexPair &pair : compiled->pairs)
        pair.start = pair.end = -1;
    return compiled;
}

// The result belongs to the cache and must not be freed by the caller. It stays valid until enough
// later compilations push it out of the last slot or the cache is cleared, so it should be used at
// once and not stored for long. Null means the pattern did not compile and the last error says
// why.
ZVCompiledPattern *ZVRegexFindCompiled(ZVStringRef pattern, bool case_sensitive)
{
    bool caseless = !case_sensitive;
    for (uint32_t i = 0; i < kZVRegexCacheSize; i++)
    {
        ZVCompiledPattern *entry = sCache[i];
        if (entry != nullptr && entry->caseless == caseless &&
            ZVStringIsEqualTo(entry->pattern, pattern,
                              case_sensitive ? kZVStringOptionCompareExact : kZVStringOptionCompareFolded))
            return entry;
    }
    // Compiling comes before any slot is changed, so a bad pattern leaves the cache as it was.
    ZVCompiledPattern *compiled = ZVRegexCompile(pattern, caseless);
    if (compiled == nullptr)
        return nullptr;
    // Newest first; a hit never moves its entry.
    ZVRegexFree(sCache[kZVRegexCacheSize - 1]);
    // The oldest entry has just been freed, and this shift overwrites its slot. Moving all but the
    // last pointer up by one leaves slot 0 a stale duplicate until the next line replaces it.
    memmove(&sCache[1], &sCache[0], sizeof sCache[0] * (kZVRegexCacheSize - 1));
    sCache[0] = compiled;
    return compiled;
}

// The pattern handed out is the cache's own, with the same lifetime as a result of
// ZVRegexFindCompiled.
bool ZVStringsCompileRegex(ZVStringRef pattern, bool case_sensitive, ZVCompiledPattern *&r_compiled)
{
    r_compiled = ZVRegexFindCompiled(pattern, case_sensitive);
    return r_compiled != nullptr;
}

// Turns a negative PCRE2 match result into an error index. An ordinary non-match has an index of
// its own, so callers of ZVRegexExecVector can tell it from a real failure.
static int32_t ErrorIndexOfMatchFailure(int result)
{
    switch (result)
    {
    case PCRE2_ERROR_NOMATCH:
        return kZVRegexErrorMatchFailed;
    case PCRE2_ERROR_NOMEMORY:
        return kZVRegexErrorNoMemory;
    case PCRE2_ERROR_NULL:
    case PCRE2_ERROR_BADOPTION:
    case PCRE2_ERROR_BADMAGIC:
        return kZVRegexErrorBadArgument;
    default:
        // Also the match and heap limits.
        return kZVRegexErrorInternal;
    }
}

// Runs the pattern; the result is PCRE2's, with the offsets in match data.
static int RunMatch(ZVCompiledPattern *compiled, const unichar_t *units, uint32_t length, uint32_t options,
                    pcre2_match_data *&r_data)
{
    // Callers free the match data on every failure, so it is set before the first one.
    r_data = nullptr;
    // One context carrying both limits is made on the first match and shared by all later ones. If
    // creation fails the pointer stays null and the next match tries again.
    if (sMatchContext == nullptr)
    {
        sMatchContext = pcre2_match_context_create(nullptr);
        if (sMatchContext == nullptr)
            return PCRE2_ERROR_NOMEMORY;
        pcre2_set_match_limit(sMatchContext, kMatchLimit);
        pcre2_set_heap_limit(sMatchContext, kHeapLimit);
    }
    pcre2_code *code = static_cast<pcre2_code *>(compiled->code);
    // The match data is sized by the fixed pair count and not by the pattern's groups. A pattern
    // with more groups still matches, but PCRE2 then returns 0 instead of the number of pairs,
    // which both callers handle.
    r_data = pcre2_match_data_create(kZVRegexPairCount, nullptr);
    if (r_data == nullptr)
        return PCRE2_ERROR_NOMEMORY;
    // PCRE2 can reject a null subject even when its length is 0, so empty text is given a valid
    // address to point at.
    static const unichar_t kEmpty[1] = {0};
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(units != nullptr ? units : kEmpty), length, 0, options,
                       r_data, sMatchContext);
}

// Matches against the given range as if it were the whole text: "^" fits at its start, and the
// offsets stored in compiled->pairs count from start, so callers add it back. Without a match the
// pairs keep their earlier values and must not be read. A plain non-match leaves the last error
// alone.
bool ZVRegexExec(ZVCompiledPattern *compiled, ZVStringRef text, uint32_t start, uint32_t length)
{
    const unichar_t *units = ZVStringGetCharPointer(text);
    uint32_t total = ZVStringGetLength(text);
    if (units == nullptr && total != 0)
    {
        ZVRegexSetError(kZVRegexErrorNoMemory, nullptr);
        return false;
    }
    // The start is clamped first so that total - start cannot wrap below zero; the length is then
    // cut to what remains, which makes an oversized length mean "to the end".
    if (start > total)
        start = total;
    if (length > total - start)
        length = total - start;
    pcre2_match_data *data;
    int result = RunMatch(compiled, units != nullptr ? units + start : nullptr, length, 0, data);
    if (result < 0)
    {
        pcre2_match_data_free(data);
        if (result != PCRE2_ERROR_NOMATCH)
            ZVRegexSetError(ErrorIndexOfMatchFailure(result), nullptr);
        return false;
    }
    // A result of 0 says that the match succeeded but had more groups than the vector can hold, so
    // all the pairs were filled. A positive result is one more than the highest group that was
    // set.
    uint32_t found = result == 0 ? kZVRegexPairCount : uint32_t(result);
    PCRE2_SIZE *vector = pcre2_get_ovector_pointer(data);
    for (uint32_t i = 0; i < kZVRegexPairCount; i++)
    {
        // Pairs at or past found were not part of this match, and a group inside the range can
        // still be unset, as the first one is when "(a)|(b)" matches "b". Both become -1.
        bool set = i < found && vector[2 * i] != PCRE2_UNSET;
        compiled->pairs[i].start = set ? int32_t(vector[2 * i]) : -1;
        compiled->pairs[i].end = set ? int32_t(vector[2 * i + 1]) : -1;
    }
    pcre2_match_data_free(data);
    return true;
}

// Returns 0 for a match and otherwise an error index, leaving vector untouched. Unlike ZVRegexExec
// it changes neither compiled->pairs nor the last error. The vector must have room for 2 *
// pair_count numbers.
int32_t ZVRegexExecVector(ZVCompiledPattern *compiled, const unichar_t *text, uint32_t length, uint32_t pair_count,
                          int32_t *vector, uint32_t flags)
{
    uint32_t options = ((flags & kZVRegexFlagNotAtStart) ? PCRE2_NOTBOL : 0) |
                       ((flags & kZVRegexFlagNotAtEnd) ? PCRE2_NOTEOL : 0);
    pcre2_match_data *data;
    int result = RunMatch(compiled, text, length, options, data);
    if (result < 0)
    {
        pcre2_match_data_free(data);
        return ErrorIndexOfMatchFailure(result);
    }
    uint32_t found = result == 0 ? kZVRegexPairCount : uint32_t(result);
    PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
    for (uint32_t i = 0; i < pair_count; i++)
    {
        // A caller may ask for more pairs than the match data holds; the second test keeps the
        // read inside PCRE2's vector, and the surplus pairs are set to -1.
        bool set = i < found && i < kZVRegexPairCount && ovector[2 * i] != PCRE2_UNSET;
        vector[2 * i] = set ? int32_t(ovector[2 * i]) : -1;
        vector[2 * i + 1] = set ? int32_t(ovector[2 * i + 1]) : -1;
    }
    pcre2_match_data_free(data);
    return 0;
}

// ---- Wildcards --------------------------------------------------------------------------------

static bool CharsEqual(char_t a, char_t b, bool case_sensitive)
{
    // Identical characters are settled first, so the lowercase lookups run only for differing ones
    // when case is ignored.
    return a == b || (!case_sensitive && ZVNativeLowercaseChar(a) == ZVNativeLowercaseChar(b));
}

// The class at pattern[p] ("[" already passed) against c; r_end is just after its "]". False
// for an unterminated class (r_end then 0).
static bool MatchClass(const char_t *pattern, uint32_t length, uint32_t p, char_t c, uint32_t &r_end, bool &r_in)
{
    bool negate = p < length && pattern[p] == '!';
    if (negate)
        p++;
    // A "]" in the first place, after any "!", is an ordinary member, so "[]a]" accepts "]" or
    // "a". Remembering this place lets the loop tell it from the closing one.
    uint32_t first = p;
    bool in = false;
    while (p < length && (pattern[p] != ']' || p == first))
    {
        // A "-" makes a range only when a character other than "]" follows it, so "[a-]" accepts
        // "a" or "-". Both ends of a range belong to it.
        if (p + 2 < length && pattern[p + 1] == '-' && pattern[p + 2] != ']')
        {
            if (c >= pattern[p] && c <= pattern[p + 2])
                in = true;
            p += 3;
            continue;
        }
        if (pattern[p] == c)
            in = true;
        p++;
    }
    if (p >= length)
        return false;
    r_end = p + 1;
    // Negation flips the outcome: for "[!a-c]" the character "d" leaves in false and gives true,
    // while "b" gives false.
    r_in = in != negate;
    return true;
}

// Walks text and pattern together and recurses only after a run of stars. With text "abcbd" and
// pattern "a*bd", the star first tries the "b" at index 1, where "d" fails against "c", then the
// "b" at index 3, where the rest fits. The pattern must cover the text to its very end.
static bool WildcardFrom(const char_t *text, uint32_t t, uint32_t text_length, const char_t *pattern, uint32_t p,
                         uint32_t pattern_length, bool case_sensitive)
{
    while (p < pattern_length)
    {
        char_t pc = pattern[p];
        // Once the text is used up, only stars can still match, since each of them accepts
        // nothing. Leaving here also guarantees that text[t] is in range for all the tests below.
        if (t >= text_length)
        {
            for (; p < pattern_length; p++)
                if (pattern[p] != '*')
                    return false;
            return true;
        }
        if (pc == '*')
        {
            // Neighbouring stars mean the same as one, and skipping them together saves a level of
            // recursion for each. A star that ends the pattern accepts whatever text is left.
            while (p < pattern_length && pattern[p] == '*')
                p++;
            if (p == pattern_length)
                return true;
            char_t next = pattern[p];
            for (uint32_t k = t; k <= text_length; k++)
            {
                // When a literal follows the star, places where it does not fit are passed over
                // without a recursive call. "?" and "[" have no single character to look for, so
                // they are tried everywhere.
                if (k < text_length && next != '?' && next != '[' && !CharsEqual(text[k], next, case_sensitive))
                    continue;
                if (k == text_length && next != '*')
                    break;
                if (WildcardFrom(text, k, text_length, pattern, p, pattern_length, case_sensitive))
                    return true;
            }
            return false;
        }
        if (pc == '?')
        {
            t++, p++;
            continue;
        }
        if (pc == '[')
        {
            uint32_t end;
            bool in;
            // MatchClass sets end and in only when it finds the closing bracket, so in is read
            // only after it returned true. An unterminated class makes the match fail.
            if (!MatchClass(pattern, pattern_length, p + 1, text[t], end, in) || !in)
                return false;
            t++, p = end;
            continue;
        }
        if (!CharsEqual(text[t], pc, case_sensitive))
            return false;
        t++, p++;
    }
    // The pattern has ended, so text left over means no match: "ab" does not match "abc".
    return t == text_length;
}

bool ZVWildcardMatchNative(const char_t *text, uint32_t text_length, const char_t *pattern, uint32_t pattern_length,
                           bool case_sensitive)
{
    return WildcardFrom(text, 0, text_length, pattern, 0, pattern_length, case_sensitive);
}

// ---- Matchers ------------------------------------------------------------------------------------

namespace {

// Matches one range of the subject against a wildcard, on the native characters directly where
// both strings allow it and through ZVStringWildcardMatch otherwise.
class WildcardMatcher : public ZVPatternMatcher
{
public:
    // The inherited constructor does not set this; ZVWildcardMatcherCreate must do so before match
    // is called.
    bool native;
    using ZVPatternMatcher::ZVPatternMatcher;
    // Wildcards need no compilation, so this cannot fail; a malformed class shows up only as a
    // failed match.
    bool prepare(ZVStringRef &r_error) override { return true; }
    bool match(uint32_t start, uint32_t count) override
    {
        if (native)
        {
            const char_t *text = ZVStringGetNativeCharPointer(subject);
            const char_t *chars = ZVStringGetNativeCharPointer(pattern);
            uint32_t length = ZVStringGetLength(subject);
            if (start > length)
                start = length;
            if (count > length - start)
                count = length - start;
            return ZVWildcardMatchNative(text + start, count, chars, ZVStringGetLength(pattern),
                                         options == kZVStringOptionCompareExact ||
                                             options == kZVStringOptionCompareNonliteral);
        }
        return ZVStringWildcardMatch(subject, start, count, pattern, options);
    }
};

// Runs a cached pattern over ranges of the subject. prepare must succeed before match is called,
// because it supplies the compiled pattern.
class RegexMatcher : public ZVPatternMatcher
{
public:
    ZVCompiledPattern *compiled = nullptr; // the cache's
    using ZVPatternMatcher::ZVPatternMatcher;
    bool prepare(ZVStringRef &r_error) override
    {
        compiled = ZVRegexFindCompiled(pattern, options == kZVStringOptionCompareExact ||
                                                    options == kZVStringOptionCompareNonliteral);
        if (compiled == nullptr)
        {
            // Retained because the last error is only borrowed and may be replaced; the caller of
            // prepare releases it.
            r_error = ZVValueRetain(ZVRegexGetLastError());
            return false;
        }
        return true;
    }
    bool match(uint32_t start, uint32_t count) override
    {
        // For these options the range is normalized to NFC first, as ZVRegexMatcherCreate did with
        // the pattern, so that composed and decomposed forms of a character compare alike. The
        // offsets then refer to the temporary copy, which does no harm as only the yes or no is
        // used.
        if (options == kZVStringOptionCompareNonliteral || options == kZVStringOptionCompareFolded)
        {
            ZVStringRef range, normal;
            if (!ZVStringCopySubstring(subject, start, count, range))
                return false;
            bool made = ZVStringNormalizedCopyNFC(range, normal);
            ZVValueRelease(range);
            if (!made)
                return false;
            bool found = ZVRegexExec(compiled, normal, 0, ZVStringGetLength(normal));
            ZVValueRelease(normal);
            return found;
        }
        return ZVRegexExec(compiled, subject, start, count);
    }
};

} // namespace

// The fast path is chosen once for the matcher's life: both strings must be native and give access
// to their characters. Null is returned when there is no memory.
ZVPatternMatcher *ZVWildcardMatcherCreate(ZVStringRef pattern, ZVStringRef subject, ZVStringCompareOptions options)
{
    WildcardMatcher *matcher = new (std::nothrow) WildcardMatcher(pattern, subject, options);
    if (matcher != nullptr)
        matcher->native = ZVStringIsNative(pattern) && ZVStringIsNative(subject) &&
                          ZVStringGetNativeCharPointer(pattern) != nullptr &&
                          ZVStringGetNativeCharPointer(subject) != nullptr;
    return matcher;
}

ZVPatternMatcher *ZVRegexMatcherCreate(ZVStringRef pattern, ZVStringRef subject, ZVStringCompareOptions options)
{
    ZVStringRef normal;
    if (!ZVStringNormalizedCopyNFC(pattern, normal))
        return nullptr;
    RegexMatcher *matcher = new (std::nothrow) RegexMatcher(normal, subject, options);
    ZVValueRelease(normal);
    return matcher;
}

// ---- Filter ------------------------------------------------------------------------------------

bool ZVStringFilterChunks(ZVExecContext &ctxt, ZVStringRef source, bool without, ZVStringRef delimiter,
                          ZVPatternMatcher *matcher, ZVStringRef &r_result)
{
    uint32_t length = ZVStringGetLength(source);
    // Empty text has no chunks to test, so the result is empty whatever the pattern or the without
    // flag.
    if (length == 0)
    {
        r_result = ZVValueRetain(ZVEmptyString);
        return true;
    }
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    ZVStringRef out;
    if (!ZVStringCreateMutable(0, out))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorFilterNoMemory);
        r_result = ZVValueRetain(ZVEmptyString);
        return false;
    }
    bool ok = true, any = false;
    uint32_t start = 0;
    for (;;)
    {
        ZVRange found;
        // An empty delimiter is never searched for, which makes the whole source a single chunk.
        bool more = ZVStringGetLength(delimiter) != 0 &&
                    ZVStringFind(source, start, UINT32_MAX, delimiter, options, found);
        uint32_t end = more ? found.offset : length;
        // Keeps matching chunks, or the others when without is set: "a,b,c" without "b" gives
        // "a,c".
        if (matcher->match(start, end - start) != without)
        {
            // The delimiter goes in front of every kept chunk but the first. The any flag decides
            // this, not the length of the output, because a first kept chunk may be empty and
            // still needs a delimiter after it.
            if (any)
                ok = ok && ZVStringAppend(out, delimiter);
            ok = ok && ZVStringAppendSubstring(out, source, start, end - start);
            any = true;
        }
        // The last chunk is handled before this exit, so text ending in a delimiter also has an
        // empty final chunk tested.
        if (!more || !ok)
            break;
        start = found.offset + found.length;
    }
    if (!ok || !ZVStringCopyAndRelease(out, r_result))
    {
        // With ok still true, the failure came from ZVStringCopyAndRelease, which is taken to have
        // consumed out, so the pointer is cleared to avoid a second release.
        if (ok)
            out = nullptr;
        ZVValueRelease(out);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorFilterNoMemory);
        r_result = ZVValueRetain(ZVEmptyString);
        return false;
    }
    return true;
}

// Owns the matcher for a single run and deletes it on each path. On true the caller owns r_result;
// on false an execution error has been added and r_result holds nothing to release.
static bool Filter(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without, bool lines, bool regex,
                   ZVStringRef &r_result)
{
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    ZVPatternMatcher *matcher = regex ? ZVRegexMatcherCreate(pattern, source, options)
                                      : ZVWildcardMatcherCreate(pattern, source, options);
    if (matcher == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorFilterNoMemory);
        return false;
    }
    ZVStringRef error = nullptr;
    if (!matcher->prepare(error))
    {
        ZVValueRelease(error);
        delete matcher;
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorMatchPattern);
        return false;
    }
    bool ok = ZVStringFilterChunks(ctxt, source, without, lines ? ctxt.line_delimiter : ctxt.item_delimiter, matcher,
                                   r_result);
    delete matcher;
    if (!ok)
    {
        // ZVStringFilterChunks hands back a retained empty string on failure, which has to be
        // released here.
        ZVValueRelease(r_result);
        r_result = nullptr;
    }
    return ok;
}

void ZVStringsExecFilterWildcard(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without,
                                 bool lines, ZVStringRef &r_result)
{
    Filter(ctxt, source, pattern, without, lines, false, r_result);
}

void ZVStringsExecFilterRegex(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without, bool lines,
                              ZVStringRef &r_result)
{
    Filter(ctxt, source, pattern, without, lines, true, r_result);
}

static void FilterIntoIt(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without, bool lines,
                         bool regex)
{
    ZVStringRef result;
    // On failure result was not given a string, so it must not be released, and the earlier value
    // of it is kept.
    if (!Filter(ctxt, source, pattern, without, lines, regex, result))
        return;
    ZVExecContextSetIt(ctxt, result);
    ZVValueRelease(result);
}

void ZVStringsExecFilterWildcardIntoIt(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without,
                                       bool lines)
{
    FilterIntoIt(ctxt, source, pattern, without, lines, false);
}

void ZVStringsExecFilterRegexIntoIt(ZVExecContext &ctxt, ZVStringRef source, ZVStringRef pattern, bool without,
                                    bool lines)
{
    FilterIntoIt(ctxt, source, pattern, without, lines, true);
}

// ---- matchText, matchChunk, replaceText ----------------------------------------------------------

static void ReleaseSlots(ZVValueRef *slots, uint32_t made)
{
    // Clearing each slot keeps the caller from releasing or reading a value that is already gone.
    for (uint32_t i = 0; i < made; i++)
    {
        ZVValueRelease(slots[i]);
        slots[i] = nullptr;
    }
}

// Fills every slot even when nothing matches, using empty strings. In chunk mode slots go in twos,
// the first and last character counted from 1: the pair 2 to 5 gives "3" and "5". If a value
// cannot be made, the slots filled so far are released and r_result is not set.
static void Match(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef pattern, ZVValueRef *r_slots, uint32_t count,
                  bool chunk, bool &r_result)
{
    ZVCompiledPattern *compiled = ZVRegexFindCompiled(pattern, true);
    if (compiled == nullptr)
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorMatchPattern);
    bool matched = ZVRegexExec(compiled, text, 0, ZVStringGetLength(text));
    uint32_t made = 0;
    for (uint32_t k = 0; k < count; k++)
    {
        // Variable k takes pair k + 1 (chunk: pair k / 2 + 1), wrapping after pair 49 to pair 0.
        uint32_t pair = (chunk ? k / 2 + 1 : k + 1) % kZVRegexPairCount;
        ZVStringRef value;
        bool ok;
        const ZVRegexPair &p = compiled->pairs[pair];
        // The test of matched comes first because the pairs still hold an earlier match after a
        // failure. In chunk mode a start without a slot for its end stays empty: with three slots,
        // the third does.
        bool present = matched && p.start >= 0 && (chunk ? k + 1 < count || k % 2 == 1 : true);
        if (!present)
            ok = (value = ZVValueRetain(ZVEmptyString)) != nullptr;
        else if (chunk)
            ok = ZVStringFormat(value, "%d", k % 2 == 0 ? p.start + 1 : p.end);
        else
            ok = ZVStringCopySubstring(text, uint32_t(p.start), uint32_t(p.end - p.start), value);
        if (!ok)
        {
            ReleaseSlots(r_slots, made);
            return ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        }
        r_slots[k] = reinterpret_cast<ZVValueRef>(value);
        made++;
    }
    r_result = matched;
}

void ZVStringsEvalMatchText(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef pattern, ZVValueRef *r_slots,
                            uint32_t count, bool &r_result)
{
    Match(ctxt, text, pattern, r_slots, count, false, r_result);
}

void ZVStringsEvalMatchChunk(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef pattern, ZVValueRef *r_slots,
                             uint32_t count, bool &r_result)
{
    Match(ctxt, text, pattern, r_slots, count, true, r_result);
}

// Copies the text between matches and puts the replacement, taken literally, in place of each
// match. With "b" replaced by "X" in "abcabc", the first match ends at 2, the next search runs
// over "cabc", and the result is "aXcaXc".
void ZVStringsEvalReplaceText(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef pattern, ZVStringRef replacement,
                              ZVStringRef &r_result)
{
    ZVCompiledPattern *compiled = ZVRegexFindCompiled(pattern, true);
    if (compiled == nullptr)
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorReplaceTextPattern);
    // Each search sees the remaining text as a text of its own, so "^" would fit again after each
    // replacement: "^a" on "aaa" would replace all three. A pattern starting with "^" therefore
    // stops after one.
    bool first_only = ZVStringGetLength(pattern) != 0 && ZVStringGetCharAtIndex(pattern, 0) == '^';
    uint32_t length = ZVStringGetLength(text);
    ZVStringRef out;
    if (!ZVStringCreateMutable(0, out))
        return ZVExecContextSetStatus(ctxt, kZVExecStatusError);
    bool ok = true;
    uint32_t position = 0;
    while (ok && position < length)
    {
        if (!ZVRegexExec(compiled, text, position, length - position))
            break;
        uint32_t start = position + uint32_t(compiled->pairs[0].start);
        uint32_t end = position + uint32_t(compiled->pairs[0].end);
        // An empty match at the current position would not move it forward, and the loop would
        // never end, so an empty match finishes the replacing.
        if (end == start)
            break;
        ok = ZVStringAppendSubstring(out, text, position, start - position) && ZVStringAppend(out, replacement);
        position = end;
        if (first_only)
            break;
    }
    // Adds what follows the last match, or the entire text if nothing matched.
    ok = ok && ZVStringAppendSubstring(out, text, position, length - position);
    if (!ok || !ZVStringCopyAndRelease(out, r_result))
    {
        // Only a failure before ZVStringCopyAndRelease leaves out to be released here.
        if (!ok)
            ZVValueRelease(out);
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
    }
}
