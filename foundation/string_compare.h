// Comparison, search and range mapping of strings under the comparison options. Native text
// is compared and searched byte-wise through the native tables; the Unicode operations are used
// only when a UTF-16 operand could match. Offsets and counts are code units of the string;
// every range taken is clamped to the text (a count of UINT32_MAX reaches the end).
#pragma once

#include "foundation/types.h"

// Units of range mapping: code units, code points, characters (grapheme clusters).
typedef uint32_t ZVStringRangeUnit;
enum : ZVStringRangeUnit
{
    kZVStringRangeUnitCodeunit = 0,
    kZVStringRangeUnitCodepoint = 1,
    kZVStringRangeUnitCharacter = 2,
};

// Clamps {start, count} to a text of the given length.
ZVRange ZVStringClampRange(uint32_t length, uint32_t start, uint32_t count);

// True when a UTF-16 string can never equal native text under the options (native strings
// answer false).
bool ZVStringCannotMatchNative(ZVStringRef string, ZVStringCompareOptions options);

// Equality and ordering.
bool ZVStringIsEqualTo(ZVStringRef a, ZVStringRef b, ZVStringCompareOptions options);
bool ZVStringIsEqualToNativeChars(ZVStringRef string, const char_t *chars, uint32_t count,
                                  ZVStringCompareOptions options);
bool ZVStringIsEqualToCString(ZVStringRef string, const char *cstring, ZVStringCompareOptions options);
int32_t ZVStringCompareTo(ZVStringRef a, ZVStringRef b, ZVStringCompareOptions options);
bool ZVStringSubstringIsEqualTo(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef other,
                                ZVStringCompareOptions options);
bool ZVStringSubstringIsEqualToSubstring(ZVStringRef a, uint32_t a_start, uint32_t a_count, ZVStringRef b,
                                         uint32_t b_start, uint32_t b_count, ZVStringCompareOptions options);

// FNV-1a over the UTF-16 units after the options' folding, so texts equal under the options
// hash alike whatever their storage.
uint32_t ZVStringHash(ZVStringRef string, ZVStringCompareOptions options);

// Prefixes and suffixes.
bool ZVStringBeginsWith(ZVStringRef string, ZVStringRef prefix, ZVStringCompareOptions options);
bool ZVStringBeginsWithCString(ZVStringRef string, const char *prefix, ZVStringCompareOptions options);
bool ZVStringEndsWith(ZVStringRef string, ZVStringRef suffix, ZVStringCompareOptions options);
bool ZVStringEndsWithCString(ZVStringRef string, const char *suffix, ZVStringCompareOptions options);
// The matched length is the number of units of the range that the prefix (suffix) covered.
bool ZVStringSubstringBeginsWith(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef prefix,
                                 ZVStringCompareOptions options, uint32_t &matched_length);
bool ZVStringSubstringEndsWith(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef suffix,
                               ZVStringCompareOptions options, uint32_t &matched_length);

// Containment and search.
bool ZVStringContains(ZVStringRef string, ZVStringRef pattern, ZVStringCompareOptions options);
bool ZVStringSubstringContains(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                               ZVStringCompareOptions options);
bool ZVStringFirstIndexOf(ZVStringRef string, ZVStringRef pattern, uint32_t after,
                          ZVStringCompareOptions options, uint32_t &offset);
bool ZVStringLastIndexOf(ZVStringRef string, ZVStringRef pattern, uint32_t before,
                         ZVStringCompareOptions options, uint32_t &offset);
// The out range is {offset of the match, number of units it covers}.
bool ZVStringFind(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                  ZVStringCompareOptions options, ZVRange &range);
// Non-overlapping matches; an empty pattern counts 0.
uint32_t ZVStringCountOccurrences(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                                  ZVStringCompareOptions options);

// Single characters (a code point).
bool ZVStringFirstIndexOfChar(ZVStringRef string, codepoint_t character, uint32_t after,
                              ZVStringCompareOptions options, uint32_t &offset);
bool ZVStringFirstIndexOfCharInRange(ZVStringRef string, codepoint_t character, uint32_t start, uint32_t count,
                                     ZVStringCompareOptions options, uint32_t &offset);
bool ZVStringLastIndexOfChar(ZVStringRef string, codepoint_t character, uint32_t before,
                             ZVStringCompareOptions options, uint32_t &offset);
// The number of occurrences in the range (0: not contained).
uint32_t ZVStringSubstringContainsChar(ZVStringRef string, uint32_t start, uint32_t count, codepoint_t character,
                                       ZVStringCompareOptions options);

// "*", "?" and "[...]" ("[!...]" negated) against the range, which the caller keeps in the text.
bool ZVStringWildcardMatch(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef pattern,
                           ZVStringCompareOptions options);

// Alphabetic or a decimal digit: the letters of words.
bool ZVUnicodeIsLetterOrDigit(codepoint_t codepoint);

// Range mapping: code units to `unit` (map) and back (unmap).
bool ZVStringMapRange(ZVStringRef string, ZVStringRangeUnit unit, uint32_t start, uint32_t count, ZVRange &range);
bool ZVStringUnmapRange(ZVStringRef string, ZVStringRangeUnit unit, uint32_t start, uint32_t count,
                        ZVRange &range);
bool ZVStringUnmapWordRange(ZVStringRef string, ZVLocaleRef locale, uint32_t first_word, uint32_t word_count,
                            ZVRange &range);
bool ZVStringMapWordRange(ZVStringRef string, ZVLocaleRef locale, uint32_t start, uint32_t count,
                          ZVRange &range);
bool ZVStringUnmapSentenceRange(ZVStringRef string, ZVLocaleRef locale, uint32_t start, uint32_t count,
                                ZVRange &range);
bool ZVStringMapSentenceRange(ZVStringRef string, ZVLocaleRef locale, uint32_t start, uint32_t count,
                              ZVRange &range);
