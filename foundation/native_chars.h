// The native character set, Windows-1252: its tables to and from Unicode, its case tables, the
// byte-wise comparison, prefix, suffix and hash primitives that string operations use when both
// sides are native, and the UTF-8 encoder and decoder used by the string encodings.
#pragma once

#include <cstdarg>

#include "foundation/types.h"

unichar_t ZVNativeCharToUnicode(char_t c);
// Converts count bytes into units (room for count); returns count.
uint32_t ZVNativeCharsToUnicode(const char_t *chars, uint32_t count, unichar_t *units);

// False when the unit has no native form.
bool ZVUnicodeCharToNative(unichar_t unit, char_t &c);
char_t ZVUnicodeCharToNativeOrQuestion(unichar_t unit);
// Writes count bytes (the replacement byte for units without a native form) and stores count;
// true when no replacement was needed.
bool ZVUnicodeCharsToNative(const unichar_t *units, uint32_t count, char_t *chars, uint32_t &written, char_t replacement);
// Only the 27 characters above U+00FF that Windows-1252 places in 0x80-0x9F.
bool ZVUnicodeCharToNativeSpecial(codepoint_t codepoint, char_t &c);
// The native letter whose decomposition is base followed by mark.
// Binary search of a table of {byte << 24 | key}, sorted by key; the answer is the byte.
bool ZVCharTableLookUp(const uint32_t *table, uint32_t count, uint32_t key, uint8_t &r_char);
bool ZVNativeCompose(codepoint_t base, codepoint_t mark, char_t &c);

char_t ZVNativeLowercaseChar(char_t c);
char_t ZVNativeUppercaseChar(char_t c);
void ZVNativeLowercaseChars(char_t *chars, uint32_t count);
void ZVNativeUppercaseChars(char_t *chars, uint32_t count);

// Whether every byte is below 0x80: such text reads alike as ASCII, UTF-8 and native text.
bool ZVNativeIsAscii(const char_t *chars, uint32_t count);

int32_t ZVNativeCompare(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
bool ZVNativeIsEqual(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
uint32_t ZVNativeSharedPrefix(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
uint32_t ZVNativeSharedSuffix(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
int32_t ZVNativeCompareCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
bool ZVNativeIsEqualCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
uint32_t ZVNativeSharedPrefixCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
uint32_t ZVNativeSharedSuffixCaseless(const char_t *a, uint32_t a_count, const char_t *b, uint32_t b_count);
// Caseless search of native text: the first position at or after from where the pattern matches
// through the lower-case table. A finder folds its pattern once for many searches; the pattern
// it was made from is passed again to each search (it is read only when longer than the finder
// holds).
struct ZVNativeCaselessFinder
{
    const char_t *lower;
    const char_t *folded; // the folded pattern, or none when it is too long to hold
    uint32_t count;
    uint32_t shift[256]; // by text byte; 0 where the byte folds to the pattern's last character
    uint32_t end_shift;  // after a failed try
    char_t pattern[256];
};
void ZVNativeCaselessFinderInit(ZVNativeCaselessFinder &finder, const char_t *pattern, uint32_t count);
bool ZVNativeCaselessFinderFind(const ZVNativeCaselessFinder &finder, const char_t *text, uint32_t count,
                                const char_t *pattern, uint32_t from, uint32_t &offset);
bool ZVNativeFindCaseless(const char_t *text, uint32_t count, const char_t *pattern, uint32_t pattern_count,
                          uint32_t from, uint32_t &offset);

// FNV-1a over each byte's UTF-16 unit (lower-cased for options 2 and 3), so that native and
// UTF-16 text of the same characters hash alike.
uint32_t ZVNativeHash(const char_t *chars, uint32_t count, ZVStringCompareOptions options);
// The UTF-16 unit a native character hashes as: its own, or when caseless its lower-case
// partner's, the micro sign hashing as the Greek mu that Unicode folding makes of it.
unichar_t ZVNativeHashUnit(char_t c, bool caseless);

// A capacity of 0 only counts. Results are the units (bytes) produced, or needed.
uint32_t ZVUTF8Decode(const uint8_t *bytes, uint32_t count, unichar_t *units, uint32_t capacity);
uint32_t ZVUTF8Encode(const unichar_t *units, uint32_t count, uint8_t *bytes, uint32_t capacity);

// A buffer of length + 1 bytes, from the library's memory functions, holding the formatted text.
bool ZVNativeCStringFormatV(char *&buffer, uint32_t &length, const char *format, va_list args);
bool ZVNativeBufferAllocate(size_t size, char_t *&buffer);
