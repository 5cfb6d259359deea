// Unicode services of the value library over ICU: character properties under the engine's own
// property numbering, normalisation and case mapping of UTF-16 text, comparison, search, hashing
// and wildcard matching of native or UTF-16 text under a comparison option, and the static
// character-class tables that text layout reads.
#pragma once

#include "foundation/types.h"

struct __ZVLocale;
typedef __ZVLocale *ZVLocaleRef;

// The engine's numbering of character properties: 0-56 binary, 57-78 enumerated, 79 the
// general-category mask, 80 the numeric value, 81-86 code-point mappings, 87-94 strings.
typedef uint32_t ZVUnicodeProperty;
enum : ZVUnicodeProperty
{
    kZVUnicodePropertyAlphabetic = 0,
    kZVUnicodePropertyGraphemeBase = 10,
    kZVUnicodePropertyIDContinue = 15,
    kZVUnicodePropertyIDStart = 16,
    kZVUnicodePropertyLowercase = 22,
    kZVUnicodePropertyUppercase = 30,
    kZVUnicodePropertyWhiteSpace = 31,
    kZVUnicodePropertyPOSIXAlnum = 44,
    kZVUnicodePropertyPOSIXBlank = 45,
    kZVUnicodePropertyPOSIXGraph = 46,
    kZVUnicodePropertyPOSIXPrint = 47,
    kZVUnicodePropertyPOSIXXDigit = 48,

    kZVUnicodePropertyBidiClass = 57,
    kZVUnicodePropertyBlock = 58,
    kZVUnicodePropertyCanonicalCombiningClass = 59,
    kZVUnicodePropertyDecompositionType = 60,
    kZVUnicodePropertyEastAsianWidth = 61,
    kZVUnicodePropertyGeneralCategory = 62,
    kZVUnicodePropertyJoiningGroup = 63,
    kZVUnicodePropertyJoiningType = 64,
    kZVUnicodePropertyLineBreak = 65,
    kZVUnicodePropertyNumericType = 66,
    kZVUnicodePropertyScript = 67,
    kZVUnicodePropertyHangulSyllableType = 68,
    kZVUnicodePropertyNFDQuickCheck = 69,
    kZVUnicodePropertyNFKDQuickCheck = 70,
    kZVUnicodePropertyNFCQuickCheck = 71,
    kZVUnicodePropertyNFKCQuickCheck = 72,
    kZVUnicodePropertyLeadCanonicalCombiningClass = 73,
    kZVUnicodePropertyTrailCanonicalCombiningClass = 74,
    kZVUnicodePropertyGraphemeClusterBreak = 75,
    kZVUnicodePropertySentenceBreak = 76,
    kZVUnicodePropertyWordBreak = 77,
    kZVUnicodePropertyBidiPairedBracketType = 78,

    kZVUnicodePropertyGeneralCategoryMask = 79,
    kZVUnicodePropertyNumericValue = 80,

    kZVUnicodePropertyBidiMirroringGlyph = 81,
    kZVUnicodePropertySimpleCaseFolding = 82,
    kZVUnicodePropertySimpleLowercaseMapping = 83,
    kZVUnicodePropertySimpleTitlecaseMapping = 84,
    kZVUnicodePropertySimpleUppercaseMapping = 85,
    kZVUnicodePropertyBidiPairedBracket = 86,

    kZVUnicodePropertyAge = 87,
    kZVUnicodePropertyCaseFolding = 88,
    kZVUnicodePropertyISOComment = 89,
    kZVUnicodePropertyLowercaseMapping = 90,
    kZVUnicodePropertyName = 91,
    kZVUnicodePropertyTitlecaseMapping = 92,
    kZVUnicodePropertyUnicode1Name = 93,
    kZVUnicodePropertyUppercaseMapping = 94,

    kZVUnicodePropertyCount = 95,
};

// Element kinds of ZVUnicodeGetPropertyValues.
typedef uint32_t ZVUnicodePropertyValueKind;
enum : ZVUnicodePropertyValueKind
{
    kZVUnicodePropertyValuesBinary = 0,    // uint8_t, 0 or 1
    kZVUnicodePropertyValuesInteger8 = 1,  // uint8_t
    kZVUnicodePropertyValuesInteger16 = 2, // uint16_t
    kZVUnicodePropertyValuesInteger32 = 3, // int32_t
    kZVUnicodePropertyValuesFloat = 4,     // float
    kZVUnicodePropertyValuesDouble = 5,    // double
    kZVUnicodePropertyValuesMapping = 6,   // int32_t
};

// Word-break classes of the layout table.
enum : uint32_t
{
    kZVUnicodeWordBreakOther = 0,
    kZVUnicodeWordBreakKatakana = 1,
    kZVUnicodeWordBreakALetter = 2,
    kZVUnicodeWordBreakMidLetter = 3,
    kZVUnicodeWordBreakMidNum = 4,
    kZVUnicodeWordBreakMidNumLet = 5,
    kZVUnicodeWordBreakNumeric = 6,
    kZVUnicodeWordBreakExtendNumLet = 7,
};

// Line-break restriction classes of the layout table.
enum : uint32_t
{
    kZVUnicodeLineBreakNone = 0,
    kZVUnicodeLineBreakNotBefore = 1, // closing punctuation, ! and ?, controls, combining marks
    kZVUnicodeLineBreakNotAfter = 2,  // opening punctuation and quotation marks
    kZVUnicodeLineBreakGlue = 3,      // no-break spaces, joiners
};

// Library steps: nothing to set up; finalising frees the string-property result.
bool ZVUnicodeInitialize(void);
void ZVUnicodeFinalize(void);

// Surrogates.
codepoint_t ZVUnicodeSurrogatesToCodepoint(unichar_t high, unichar_t low);
bool ZVUnicodeCodepointToSurrogates(codepoint_t codepoint, unichar_t *r_units);

// Character tests.
bool ZVUnicodeIsAlphabetic(codepoint_t c);
bool ZVUnicodeIsLowercase(codepoint_t c);
bool ZVUnicodeIsUppercase(codepoint_t c);
bool ZVUnicodeIsTitlecase(codepoint_t c);
bool ZVUnicodeIsWhitespace(codepoint_t c);
bool ZVUnicodeIsPunctuation(codepoint_t c);
bool ZVUnicodeIsDigit(codepoint_t c);
bool ZVUnicodeIsHexDigit(codepoint_t c);
bool ZVUnicodeIsAlphanumeric(codepoint_t c);
bool ZVUnicodeIsBlank(codepoint_t c);
bool ZVUnicodeIsControl(codepoint_t c);
bool ZVUnicodeIsGraphic(codepoint_t c);
bool ZVUnicodeIsPrintable(codepoint_t c);
bool ZVUnicodeIsIdentifierStart(codepoint_t c);
bool ZVUnicodeIsIdentifierContinue(codepoint_t c);

// Property queries by engine property id.
bool ZVUnicodeHasBinaryProperty(codepoint_t c, ZVUnicodeProperty property);
int32_t ZVUnicodeGetIntProperty(codepoint_t c, ZVUnicodeProperty property);
double ZVUnicodeGetNumericValue(codepoint_t c, ZVUnicodeProperty property);
int32_t ZVUnicodeGetCodepointMapping(codepoint_t c, ZVUnicodeProperty property);
const char *ZVUnicodeGetPropertyValueName(ZVUnicodeProperty property, int32_t value);
// The shared, NUL-terminated result buffer (replaced by the next query), or nullptr.
const unichar_t *ZVUnicodeGetStringProperty(codepoint_t c, ZVUnicodeProperty property);
// Writes count elements of the kind's width into r_values (both units of a pair get the value).
bool ZVUnicodeGetPropertyValues(const unichar_t *chars, uint32_t count, ZVUnicodeProperty property,
                                ZVUnicodePropertyValueKind kind, void *r_values);

// Normalisation quick checks and normalisation; results are new arrays of exactly the result's
// length, freed by the caller with ZVMemoryDeallocate.
bool ZVUnicodeIsNormalizedNFC(const unichar_t *chars, uint32_t count);
bool ZVUnicodeIsNormalizedNFKC(const unichar_t *chars, uint32_t count);
bool ZVUnicodeIsNormalizedNFD(const unichar_t *chars, uint32_t count);
bool ZVUnicodeIsNormalizedNFKD(const unichar_t *chars, uint32_t count);
bool ZVUnicodeNormalizeNFC(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);
bool ZVUnicodeNormalizeNFKC(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);
bool ZVUnicodeNormalizeNFD(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);
bool ZVUnicodeNormalizeNFKD(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);

// Case mapping; results are new arrays with a terminating 0 beyond the count.
bool ZVUnicodeLowercase(ZVLocaleRef locale, const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);
bool ZVUnicodeUppercase(ZVLocaleRef locale, const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);
bool ZVUnicodeTitlecase(ZVLocaleRef locale, const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);
bool ZVUnicodeSimpleUppercase(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);

// Comparison and search. Each text is {chars, count, native}: native chars are Windows-1252
// bytes, otherwise UTF-16 units; positions are counted in the operand's own units.
int32_t ZVUnicodeCompare(const void *a, uint32_t a_count, bool a_native,
                         const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options);
bool ZVUnicodeFirstIndexOfChar(const void *text, uint32_t count, bool native, codepoint_t c,
                               ZVStringCompareOptions options, uint32_t &r_index);
bool ZVUnicodeLastIndexOfChar(const void *text, uint32_t count, bool native, codepoint_t c,
                              ZVStringCompareOptions options, uint32_t &r_index);
void ZVUnicodeSharedPrefix(const void *a, uint32_t a_count, bool a_native,
                           const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options,
                           uint32_t &r_a_length, uint32_t &r_b_length);
void ZVUnicodeSharedSuffix(const void *a, uint32_t a_count, bool a_native,
                           const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options,
                           uint32_t &r_a_length, uint32_t &r_b_length);
bool ZVUnicodeBeginsWith(const void *a, uint32_t a_count, bool a_native,
                         const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options);
bool ZVUnicodeEndsWith(const void *a, uint32_t a_count, bool a_native,
                       const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options);
bool ZVUnicodeFind(const void *text, uint32_t text_count, bool text_native,
                   const void *pattern, uint32_t pattern_count, bool pattern_native,
                   ZVStringCompareOptions options, ZVRange &r_range);
bool ZVUnicodeFirstIndexOf(const void *text, uint32_t text_count, bool text_native,
                           const void *pattern, uint32_t pattern_count, bool pattern_native,
                           ZVStringCompareOptions options, uint32_t &r_offset);
bool ZVUnicodeLastIndexOf(const void *text, uint32_t text_count, bool text_native,
                          const void *pattern, uint32_t pattern_count, bool pattern_native,
                          ZVStringCompareOptions options, uint32_t &r_offset);
bool ZVUnicodeContains(const void *text, uint32_t text_count, bool text_native,
                       const void *pattern, uint32_t pattern_count, bool pattern_native,
                       ZVStringCompareOptions options);
uint32_t ZVUnicodeHash(const unichar_t *chars, uint32_t count, ZVStringCompareOptions options);
// "*", "?", "[…]" and "[!…]"; no escape character.
bool ZVUnicodeWildcardMatch(const void *text, uint32_t text_count, bool text_native,
                            const void *pattern, uint32_t pattern_count, bool pattern_native,
                            ZVStringCompareOptions options);

// Layout character classes.
bool ZVUnicodeIsCombining(codepoint_t c);
bool ZVUnicodeIsBreakableIdeograph(codepoint_t c);
uint32_t ZVUnicodeGetLineBreakRestriction(codepoint_t c);
uint32_t ZVUnicodeGetWordBreakClass(codepoint_t c);
// Whether a word boundary lies between b and c, with a before b and d after c.
bool ZVUnicodeIsWordBoundary(codepoint_t a, codepoint_t b, codepoint_t c, codepoint_t d);

// A zeroed UTF-16 buffer owned by the holder (wide-character buffers of the system layer).
class ZVUnicodeBuffer
{
public:
    ZVUnicodeBuffer() = default;
    ~ZVUnicodeBuffer();
    ZVUnicodeBuffer(const ZVUnicodeBuffer &) = delete;
    ZVUnicodeBuffer &operator=(const ZVUnicodeBuffer &) = delete;

    // Replaces the buffer by count zeroed units; false when memory is exhausted.
    bool Allocate(uint32_t count);
    unichar_t *Chars() const { return m_chars; }
    uint32_t Count() const { return m_count; }

private:
    unichar_t *m_chars = nullptr;
    uint32_t m_count = 0;
};
