// Unicode text operations: character properties through ICU under the engine's own property
// numbering, normalisation and case mapping of UTF-16 text, comparison, search, hashing and
// wildcard matching of native or UTF-16 text through code-point iterator chains (so folding and
// normalisation happen on the fly), and the static layout tables that text layout reads.

#include "foundation/unicode.h"

#include <cmath>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>

#include "foundation/codepoint_iterator.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/native_chars.h"


// ---- Surrogates ---------------------------------------------------------------------------

codepoint_t ZVUnicodeSurrogatesToCodepoint(unichar_t high, unichar_t low)
{
    // Adding 64 to the high unit's ten bits before the shift adds 0x10000 to the result. D83D
    // DE00: 0x3D + 0x40 = 0x7D, shifted to 0x1F400, with the low bits 0x200 gives U+1F600. The
    // units are masked, not checked, so the caller must have established that they are a pair.
    return (((high & 0x3FFu) + 64u) << 10) | (low & 0x3FFu);
}

// Returns true when two units were written and false when one was, so a caller advances by two or
// one on the result. r_units needs room for two units unless the code point is known to be below
// 0x10000; nothing is terminated.
bool ZVUnicodeCodepointToSurrogates(codepoint_t codepoint, unichar_t *r_units)
{
    if (codepoint < 0x10000)
    {
        r_units[0] = unichar_t(codepoint);
        return false;
    }
    r_units[0] = unichar_t(0xD800 | (((codepoint - 0x10000) >> 10) & 0x3FF));
    // The low half needs no subtraction, since 0x10000 has its low ten bits clear. U+1F600 gives
    // 0xD800 | 0x3D = D83D and 0xDC00 | 0x200 = DE00.
    r_units[1] = unichar_t(0xDC00 | (codepoint & 0x3FF));
    return true;
}

// ---- Properties ---------------------------------------------------------------------------

// Engine property id to ICU property.
static const UProperty kPropertyMap[kZVUnicodePropertyCount] = {
    // 0-56: binary properties, the same numbers.
    UProperty(0), UProperty(1), UProperty(2), UProperty(3), UProperty(4), UProperty(5), UProperty(6),
    UProperty(7), UProperty(8), UProperty(9), UProperty(10), UProperty(11), UProperty(12), UProperty(13),
    UProperty(14), UProperty(15), UProperty(16), UProperty(17), UProperty(18), UProperty(19), UProperty(20),
    UProperty(21), UProperty(22), UProperty(23), UProperty(24), UProperty(25), UProperty(26), UProperty(27),
    UProperty(28), UProperty(29), UProperty(30), UProperty(31), UProperty(32), UProperty(33), UProperty(34),
    UProperty(35), UProperty(36), UProperty(37), UProperty(38), UProperty(39), UProperty(40), UProperty(41),
    UProperty(42), UProperty(43), UProperty(44), UProperty(45), UProperty(46), UProperty(47), UProperty(48),
    UProperty(49), UProperty(50), UProperty(51), UProperty(52), UProperty(53), UProperty(54), UProperty(55),
    UProperty(56),
    // 57-78: enumerated properties from UCHAR_BIDI_CLASS on.
    UProperty(0x1000), UProperty(0x1001), UProperty(0x1002), UProperty(0x1003), UProperty(0x1004),
    UProperty(0x1005), UProperty(0x1006), UProperty(0x1007), UProperty(0x1008), UProperty(0x1009),
    UProperty(0x100A), UProperty(0x100B), UProperty(0x100C), UProperty(0x100D), UProperty(0x100E),
    UProperty(0x100F), UProperty(0x1010), UProperty(0x1011), UProperty(0x1012), UProperty(0x1013),
    UProperty(0x1014), UProperty(0x1015),
    UCHAR_GENERAL_CATEGORY_MASK,    // 79
    UCHAR_NUMERIC_VALUE,            // 80
    UCHAR_BIDI_MIRRORING_GLYPH,     // 81
    UCHAR_SIMPLE_CASE_FOLDING,      // 82
    UCHAR_SIMPLE_LOWERCASE_MAPPING, // 83
    UCHAR_SIMPLE_TITLECASE_MAPPING, // 84
    UCHAR_SIMPLE_UPPERCASE_MAPPING, // 85
    UCHAR_BIDI_PAIRED_BRACKET,      // 86
    UCHAR_AGE,                      // 87
    UCHAR_CASE_FOLDING,             // 88
    UCHAR_ISO_COMMENT,              // 89
    UCHAR_LOWERCASE_MAPPING,        // 90
    UCHAR_NAME,                     // 91
    UCHAR_TITLECASE_MAPPING,        // 92
    UCHAR_UNICODE_1_NAME,           // 93
    UCHAR_UPPERCASE_MAPPING,        // 94
};

// An id outside the table becomes ICU's invalid property, which the ICU queries answer with false,
// 0 or a null name, so the callers below need no range check of their own. The table is indexed by
// the engine's id, so its order must follow the engine's numbering exactly.
static UProperty MapProperty(ZVUnicodeProperty property)
{
    return property < kZVUnicodePropertyCount ? kPropertyMap[property] : UCHAR_INVALID_CODE;
}

static bool HasBinary(codepoint_t c, UProperty property) { return u_hasBinaryProperty(UChar32(c), property) != 0; }

bool ZVUnicodeIsAlphabetic(codepoint_t c) { return HasBinary(c, UCHAR_ALPHABETIC); }
bool ZVUnicodeIsLowercase(codepoint_t c) { return HasBinary(c, UCHAR_LOWERCASE); }
bool ZVUnicodeIsUppercase(codepoint_t c) { return HasBinary(c, UCHAR_UPPERCASE); }
// Titlecase here is the general category Lt, the digraph letters such as U+01C5; an ordinary
// capital letter is not one.
bool ZVUnicodeIsTitlecase(codepoint_t c) { return u_charType(UChar32(c)) == U_TITLECASE_LETTER; }
bool ZVUnicodeIsWhitespace(codepoint_t c) { return HasBinary(c, UCHAR_WHITE_SPACE); }
// The category becomes a single bit that is tested against the union of the punctuation
// categories. "_" and "-" pass; "+" and "$" are symbols and do not.
bool ZVUnicodeIsPunctuation(codepoint_t c) { return (U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK) != 0; }
// Decimal digits of every script pass, so a true result does not allow c - '0'. Superscripts,
// fractions and Roman numerals have other categories and fail.
bool ZVUnicodeIsDigit(codepoint_t c) { return u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER; }
// ICU's POSIX class takes decimal digits of other scripts and the fullwidth forms as well as 0-9,
// A-F and a-f, so parsing code cannot assume ASCII after this test.
bool ZVUnicodeIsHexDigit(codepoint_t c) { return HasBinary(c, UCHAR_POSIX_XDIGIT); }
bool ZVUnicodeIsAlphanumeric(codepoint_t c) { return HasBinary(c, UCHAR_POSIX_ALNUM); }
// Tab and the space separators pass; line feed and carriage return do not, although
// ZVUnicodeIsWhitespace accepts them.
bool ZVUnicodeIsBlank(codepoint_t c) { return HasBinary(c, UCHAR_POSIX_BLANK); }
// Category Cc alone. Format characters such as U+200D are category Cf and give false.
bool ZVUnicodeIsControl(codepoint_t c) { return u_charType(UChar32(c)) == U_CONTROL_CHAR; }
bool ZVUnicodeIsGraphic(codepoint_t c) { return HasBinary(c, UCHAR_POSIX_GRAPH); }
bool ZVUnicodeIsPrintable(codepoint_t c) { return HasBinary(c, UCHAR_POSIX_PRINT); }
bool ZVUnicodeIsIdentifierStart(codepoint_t c) { return HasBinary(c, UCHAR_ID_START); }
bool ZVUnicodeIsIdentifierContinue(codepoint_t c) { return HasBinary(c, UCHAR_ID_CONTINUE); }

bool ZVUnicodeHasBinaryProperty(codepoint_t c, ZVUnicodeProperty property)
{
    return u_hasBinaryProperty(UChar32(c), MapProperty(property)) != 0;
}

// ICU also answers binary properties here, as 0 or 1. An unknown property gives 0, which cannot be
// told from a real value of 0.
int32_t ZVUnicodeGetIntProperty(codepoint_t c, ZVUnicodeProperty property)
{
    return u_getIntPropertyValue(UChar32(c), MapProperty(property));
}

// NaN means that the property asked for is not the numeric value. A character that merely has no
// numeric value gives ICU's U_NO_NUMERIC_VALUE, a large negative number, so a caller has to test
// for both. U+00BD gives 0.5.
double ZVUnicodeGetNumericValue(codepoint_t c, ZVUnicodeProperty property)
{
    if (property != kZVUnicodePropertyNumericValue)
        return NAN;
    return u_getNumericValue(UChar32(c));
}

// One code point to one code point, without a locale. A character that has no such mapping comes
// back unchanged: U+00DF stays itself in uppercase, where the full mapping of
// ZVUnicodeGetStringProperty gives "SS". The result -1, never a code point, marks a property that
// is not a mapping of this kind.
int32_t ZVUnicodeGetCodepointMapping(codepoint_t c, ZVUnicodeProperty property)
{
    UChar32 u = UChar32(c);
    switch (property)
    {
    case kZVUnicodePropertyBidiMirroringGlyph:
        return u_charMirror(u);
    case kZVUnicodePropertySimpleCaseFolding:
        return u_foldCase(u, U_FOLD_CASE_DEFAULT);
    case kZVUnicodePropertySimpleLowercaseMapping:
        return u_tolower(u);
    case kZVUnicodePropertySimpleTitlecaseMapping:
        return u_totitle(u);
    case kZVUnicodePropertySimpleUppercaseMapping:
        return u_toupper(u);
    case kZVUnicodePropertyBidiPairedBracket:
        return u_getBidiPairedBracket(u);
    default:
        return -1;
    }
}

// The name is ICU's own static text and must not be freed; it is null when the property or the
// value has no long name.
const char *ZVUnicodeGetPropertyValueName(ZVUnicodeProperty property, int32_t value)
{
    return u_getPropertyValueName(MapProperty(property), value, U_LONG_PROPERTY_NAME);
}

// The library's default locale, or ICU's root locale before the library is initialised (never
// the process's own locale, which would make case mapping depend on the environment).
static const icu::Locale &DefaultLocale()
{
    return ZVDefaultLocale != nullptr ? ZVLocaleGetICULocale(ZVDefaultLocale) : icu::Locale::getRoot();
}

// The result of the last string-property query, replaced by the next one.
static unichar_t *s_string_property = nullptr;

// Stores count units, terminated, as the new shared result.
static const unichar_t *SetStringProperty(const unichar_t *units, uint32_t count)
{
    unichar_t *buffer;
    // The old result must already be gone, because the pointer is overwritten below without being
    // freed; ZVUnicodeGetStringProperty frees it on entry. Its callers pass at most 255 units, so
    // the size cannot overflow. On failure the shared result stays null.
    if (!ZVMemoryAllocate((count + 1) * sizeof(unichar_t), buffer))
        return nullptr;
    for (uint32_t i = 0; i < count; i++)
        buffer[i] = units[i];
    // The count is not handed back, so this zero is the caller's way to find the end.
    buffer[count] = 0;
    s_string_property = buffer;
    return buffer;
}

bool ZVUnicodeInitialize(void) { return true; }

// Frees the last string-property result, so a pointer still held from ZVUnicodeGetStringProperty
// is dead after this. Clearing the variable lets the module be used or finalised again without a
// second free.
void ZVUnicodeFinalize(void)
{
    ZVMemoryDeallocate(s_string_property);
    s_string_property = nullptr;
}

// The returned text belongs to this module and lives until the next call, for whatever character
// or property, or until ZVUnicodeFinalize. Callers copy what they want to keep and must not
// overlap calls, since all share the one result. Null means a property not handled here or no
// memory; a character without a name gives an empty text instead.
const unichar_t *ZVUnicodeGetStringProperty(codepoint_t c, ZVUnicodeProperty property)
{
    // Released before the switch, so even a query that ends in the default case invalidates the
    // previous result.
    ZVMemoryDeallocate(s_string_property);
    s_string_property = nullptr;

    switch (property)
    {
    case kZVUnicodePropertyCaseFolding:
    case kZVUnicodePropertyLowercaseMapping:
    case kZVUnicodePropertyUppercaseMapping:
    {
        // A string is mapped rather than a code point because full mappings can grow: U+00DF in
        // uppercase becomes the two units "SS".
        icu::UnicodeString text = icu::UnicodeString(UChar32(c));
        // Folding takes no locale, so folded texts compare alike everywhere. Lower and upper case
        // follow the default locale: under a Turkish one, "i" becomes U+0130.
        if (property == kZVUnicodePropertyCaseFolding)
            text.foldCase();
        else if (property == kZVUnicodePropertyLowercaseMapping)
            text.toLower(DefaultLocale());
        else
            text.toUpper(DefaultLocale());
        // A full mapping of one code point is a few units; 16 is the room kept for it.
        int32_t length = text.length() < 16 ? text.length() : 16;
        // The buffer belongs to the local string, so the copy has to be made before the block
        // ends.
        return SetStringProperty(reinterpret_cast<const unichar_t *>(text.getBuffer()), uint32_t(length));
    }
    case kZVUnicodePropertyName:
    case kZVUnicodePropertyUnicode1Name:
    {
        char name[256];
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_charName(UChar32(c), property == kZVUnicodePropertyName ? U_UNICODE_CHAR_NAME : U_UNICODE_10_CHAR_NAME,
                                    name, int32_t(sizeof(name)), &status);
        // A name too long for the buffer is an ICU failure as well, so it becomes an empty text
        // and not a truncated one.
        if (U_FAILURE(status) || length < 0)
            length = 0;
        // A name of exactly 256 characters would fill the buffer unterminated, which ICU reports
        // as a warning and not a failure; the limit drops its last character.
        if (length > 255)
            length = 255;
        unichar_t units[256];
        // ICU's names are plain ASCII, so each byte widens directly to a UTF-16 unit. The cast
        // through uint8_t keeps a signed char from being sign-extended.
        for (int32_t i = 0; i < length; i++)
            units[i] = uint8_t(name[i]);
        return SetStringProperty(units, uint32_t(length));
    }
    default:
        return nullptr;
    }
}

// One value of the property for a code point, as the element kind reads it.
static bool StoreValue(codepoint_t c, ZVUnicodeProperty property, ZVUnicodePropertyValueKind kind, void *values,
                       uint32_t index)
{
    // The kind decides both the element size used for the index and the query that is made. values
    // must therefore be an array of that element type with room for index; nothing here can check
    // it.
    switch (kind)
    {
    case kZVUnicodePropertyValuesBinary:
        static_cast<uint8_t *>(values)[index] = ZVUnicodeHasBinaryProperty(c, property) ? 1 : 0;
        return true;
    case kZVUnicodePropertyValuesInteger8:
    {
        int32_t v = ZVUnicodeGetIntProperty(c, property);
        // A value that does not fit is refused, not cut down. The general category mask of a digit
        // is 1 << 9 = 512: it fails here, while the 16-bit kind can hold it.
        if (v < 0 || v > 0xFF)
            return false;
        static_cast<uint8_t *>(values)[index] = uint8_t(v);
        return true;
    }
    case kZVUnicodePropertyValuesInteger16:
    {
        int32_t v = ZVUnicodeGetIntProperty(c, property);
        if (v < 0 || v > 0xFFFF)
            return false;
        static_cast<uint16_t *>(values)[index] = uint16_t(v);
        return true;
    }
    case kZVUnicodePropertyValuesInteger32:
        static_cast<int32_t *>(values)[index] = ZVUnicodeGetIntProperty(c, property);
        return true;
    case kZVUnicodePropertyValuesFloat:
        // The NaN given for a property other than the numeric value survives the conversion to
        // float, so both floating kinds report it alike.
        static_cast<float *>(values)[index] = float(ZVUnicodeGetNumericValue(c, property));
        return true;
    case kZVUnicodePropertyValuesDouble:
        static_cast<double *>(values)[index] = ZVUnicodeGetNumericValue(c, property);
        return true;
    case kZVUnicodePropertyValuesMapping:
        static_cast<int32_t *>(values)[index] = ZVUnicodeGetCodepointMapping(c, property);
        return true;
    default:
        return false;
    }
}

// r_values gets one element per UTF-16 unit, not per character, so it needs count elements and can
// be indexed by text offset. A false result, for an unknown kind or a value too large for the
// element, leaves the elements before the failing one written. With count 0 nothing is written and
// the result is true, whatever the kind.
bool ZVUnicodeGetPropertyValues(const unichar_t *chars, uint32_t count, ZVUnicodeProperty property,
                                ZVUnicodePropertyValueKind kind, void *r_values)
{
    for (uint32_t i = 0; i < count;)
    {
        codepoint_t c = chars[i];
        uint32_t size = 1;
        // A high unit is joined only with a low unit that lies inside the range. A lone surrogate,
        // or a pair cut by the end of the range, is looked up as a code point of its own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            c = ZVUnicodeSurrogatesToCodepoint(chars[i], chars[i + 1]);
            size = 2;
        }
        // Both units of a pair get the same value: a pair at index 4 fills elements 4 and 5, which
        // keeps later elements aligned with their units.
        for (uint32_t j = 0; j < size; j++)
            if (!StoreValue(c, property, kind, r_values, i + j))
                return false;
        i += size;
    }
    return true;
}

// ---- Normalisation ------------------------------------------------------------------------

typedef const icu::Normalizer2 *(*NormalizerGetter)(UErrorCode &);

// An ICU failure is reported as "not normalised", which at worst costs a caller a normalisation it
// could have skipped.
static bool IsNormalized(NormalizerGetter get, const unichar_t *chars, uint32_t count)
{
    UErrorCode status = U_ZERO_ERROR;
    // The instance is ICU's shared one and must not be deleted.
    const icu::Normalizer2 *normalizer = get(status);
    if (U_FAILURE(status))
        return false;
    // This constructor aliases the caller's units without copying them; its first argument says
    // that they need not be terminated. The units must stay unchanged while the string is in use.
    icu::UnicodeString text(false, reinterpret_cast<const UChar *>(chars), int32_t(count));
    UBool result = normalizer->isNormalized(text, status);
    return U_SUCCESS(status) && result;
}

// Copies an ICU string into a new array of exactly its length (plus the terminator when asked).
static bool CopyOut(const icu::UnicodeString &text, bool terminate, unichar_t *&r_chars, uint32_t &r_count)
{
    uint32_t length = uint32_t(text.length());
    unichar_t *chars;
    // The outputs are written only after the allocation succeeds, so on failure the caller's
    // pointer and count are untouched. On success the caller owns the array.
    if (!ZVMemoryAllocate((length + (terminate ? 1 : 0)) * sizeof(unichar_t), chars))
        return false;
    const UChar *buffer = text.getBuffer();
    for (uint32_t i = 0; i < length; i++)
        chars[i] = buffer[i];
    if (terminate)
        chars[length] = 0;
    r_chars = chars;
    // The count leaves the terminator out, even when one was written.
    r_count = length;
    return true;
}

// Yields a new array that the caller owns and that has no terminator, so r_count is the sole mark
// of its end. The case mappings further down do terminate theirs.
static bool Normalize(NormalizerGetter get, const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    // ICU lengths are signed 32-bit; a greater count would turn negative in the cast below.
    if (count > uint32_t(INT32_MAX))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *normalizer = get(status);
    if (U_FAILURE(status))
        return false;
    icu::UnicodeString text(false, reinterpret_cast<const UChar *>(chars), int32_t(count));
    icu::UnicodeString result = normalizer->normalize(text, status);
    // A bogus string is how ICU's string class marks a failed allocation, so it is tested as well
    // as the status.
    if (U_FAILURE(status) || result.isBogus())
        return false;
    return CopyOut(result, false, r_chars, r_count);
}

// The four checks and the four conversions below differ in the ICU instance alone. C forms compose
// and D forms decompose; the K forms also replace compatibility characters, so they lose
// distinctions the text had.
bool ZVUnicodeIsNormalizedNFC(const unichar_t *chars, uint32_t count) { return IsNormalized(icu::Normalizer2::getNFCInstance, chars, count); }
bool ZVUnicodeIsNormalizedNFKC(const unichar_t *chars, uint32_t count) { return IsNormalized(icu::Normalizer2::getNFKCInstance, chars, count); }
bool ZVUnicodeIsNormalizedNFD(const unichar_t *chars, uint32_t count) { return IsNormalized(icu::Normalizer2::getNFDInstance, chars, count); }
bool ZVUnicodeIsNormalizedNFKD(const unichar_t *chars, uint32_t count) { return IsNormalized(icu::Normalizer2::getNFKDInstance, chars, count); }

// "e" followed by U+0301 becomes the single unit U+00E9, so r_count can be less than count.
bool ZVUnicodeNormalizeNFC(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    return Normalize(icu::Normalizer2::getNFCInstance, chars, count, r_chars, r_count);
}
// The ligature U+FB01 becomes "fi", and nothing in the result tells that it was ever a ligature;
// keep the original where the text must be restored.
bool ZVUnicodeNormalizeNFKC(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    return Normalize(icu::Normalizer2::getNFKCInstance, chars, count, r_chars, r_count);
}
// The inverse of the NFC example: U+00E9 becomes two units, so offsets into the source do not hold
// in the result.
bool ZVUnicodeNormalizeNFD(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    return Normalize(icu::Normalizer2::getNFDInstance, chars, count, r_chars, r_count);
}
bool ZVUnicodeNormalizeNFKD(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    return Normalize(icu::Normalizer2::getNFKDInstance, chars, count, r_chars, r_count);
}

// ---- Case mapping -------------------------------------------------------------------------

enum CaseMapping { kLower, kUpper, kTitle };

// The shared body of the three full case mappings. A null locale means the library default. The
// result is new, terminated and owned by the caller, and its length can differ from count.
static bool MapCase(CaseMapping mapping, ZVLocaleRef locale, const unichar_t *chars, uint32_t count,
                    unichar_t *&r_chars, uint32_t &r_count)
{
    if (count > uint32_t(INT32_MAX))
        return false;
    // This constructor copies the units, unlike the aliasing one used for normalisation, because
    // the mapping below changes the string in place.
    icu::UnicodeString text(reinterpret_cast<const UChar *>(chars), int32_t(count));
    const icu::Locale &icu_locale = locale != nullptr ? ZVLocaleGetICULocale(locale) : DefaultLocale();
    if (mapping == kLower)
        text.toLower(icu_locale);
    else if (mapping == kUpper)
        text.toUpper(icu_locale);
    else
        text.toTitle(nullptr, icu_locale);
    // The mappings have no status argument; a bogus string is their sign of failure.
    if (text.isBogus())
        return false;
    return CopyOut(text, true, r_chars, r_count);
}

bool ZVUnicodeLowercase(ZVLocaleRef locale, const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    return MapCase(kLower, locale, chars, count, r_chars, r_count);
}
bool ZVUnicodeUppercase(ZVLocaleRef locale, const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    return MapCase(kUpper, locale, chars, count, r_chars, r_count);
}
bool ZVUnicodeTitlecase(ZVLocaleRef locale, const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    return MapCase(kTitle, locale, chars, count, r_chars, r_count);
}

// Unlike ZVUnicodeUppercase this uses no locale and keeps the number of code points: U+00DF stays
// U+00DF. That suits callers that need a result independent of the language.
bool ZVUnicodeSimpleUppercase(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count)
{
    // Each code point maps to one code point, so the result is at most one unit longer per unit.
    size_t size;
    // Room for two units for each source unit and one for the terminator, so 3 units reserve 7.
    // The loop can then write without checking, and the multiplication by the unit size is checked
    // because the count comes from the caller.
    if (!ZVMemoryCheckedMultiply(size_t(count) * 2 + 1, sizeof(unichar_t), size))
        return false;
    unichar_t *result;
    if (!ZVMemoryAllocate(size, result))
        return false;
    uint32_t length = 0;
    ZVUTF16CodepointIterator it(chars, count, false);
    while (it.HasMore())
    {
        codepoint_t c = codepoint_t(u_toupper(UChar32(it.GetCodepoint())));
        // The helper writes one or two units at the end of the result and says which, so length
        // stays a count of units.
        if (ZVUnicodeCodepointToSurrogates(c, result + length))
            length += 2;
        else
            length += 1;
        it.Advance();
    }
    // length cannot exceed count * 2, so the terminator always has its place. The array is usually
    // larger than the text and is handed over without being shrunk.
    result[length] = 0;
    r_chars = result;
    r_count = length;
    return true;
}

// ---- Comparison and search ----------------------------------------------------------------

static inline ZVStringEncoding StorageOf(bool native) { return native ? kZVStringEncodingNative : kZVStringEncodingUTF16; }

// The offset counts units: 3 moves 3 bytes in native text and 6 in UTF-16, so a wrong native flag
// gives a wrong address as well as a wrong decoding.
static inline const void *UnitsFrom(const void *chars, bool native, uint32_t offset)
{
    if (native)
        return static_cast<const char_t *>(chars) + offset;
    return static_cast<const unichar_t *>(chars) + offset;
}

// Both kinds widen to 32 bits so that units of differently stored texts can be compared. That is
// meaningful just for values that mean the same in both, such as the control characters it is used
// for below.
static inline uint32_t UnitAt(const void *chars, bool native, uint32_t index)
{
    if (native)
        return static_cast<const char_t *>(chars)[index];
    return static_cast<const unichar_t *>(chars)[index];
}

// Orders by code point: negative, 0 or positive, where the size of a non-zero result carries no
// promise. Supplementary characters sort after U+FFFF, although their surrogate units are smaller
// numbers than U+FF5E.
int32_t ZVUnicodeCompare(const void *a, uint32_t a_count, bool a_native,
                         const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options)
{
    // Two native texts compared without folding: native text is never normalised, so the code
    // points are the characters' own, one per unit.
    if (a_native && b_native && options != kZVStringOptionCompareFolded && options != kZVStringOptionCompareCaseless)
    {
        const char_t *na = static_cast<const char_t *>(a), *nb = static_cast<const char_t *>(b);
        uint32_t common = a_count < b_count ? a_count : b_count;
        for (uint32_t i = 0; i < common; i++)
            if (na[i] != nb[i])
            {
                // Equal bytes need no conversion, but unequal ones must be ordered by code point.
                // Byte 0x80 is U+20AC and 0xE9 is U+00E9, so the first is the greater by 0x1FC3
                // although its byte is smaller. Converting keeps this path in agreement with the
                // iterator path below.
                codepoint_t ca = ZVNativeCharToUnicode(na[i]), cb = ZVNativeCharToUnicode(nb[i]);
                if (ca != cb)
                    return int32_t(ca) - int32_t(cb);
            }
        // One text is a prefix of the other here, and the shorter sorts first: "ab" against "abc"
        // gives -1.
        return a_count == b_count ? 0 : a_count > b_count ? 1 : -1;
    }
    // Each operand is decoded from its own storage, so native and UTF-16 texts compare without
    // either being converted first.
    ZVCodepointChain ia(a, a_count, StorageOf(a_native), options, false);
    ZVCodepointChain ib(b, b_count, StorageOf(b_native), options, false);
    while (ia->HasMore() && ib->HasMore())
    {
        codepoint_t ca = ia->GetCodepoint();
        codepoint_t cb = ib->GetCodepoint();
        // Code points stay below 0x110000, so the signed difference cannot overflow.
        if (ca != cb)
            return int32_t(ca) - int32_t(cb);
        ia->Advance();
        ib->Advance();
    }
    // What is left in the iterators decides, not the unit counts, because storage and folding can
    // make equal texts differ in length.
    if (ia->HasMore())
        return 1;
    if (ib->HasMore())
        return -1;
    return 0;
}

// c is compared as given with code points the options have already changed, so a caller that folds
// must pass the folded character: with a caseless option "a" is found and "A" is not. r_index is
// in units of the text and stays unwritten when the result is false.
bool ZVUnicodeFirstIndexOfChar(const void *text, uint32_t count, bool native, codepoint_t c,
                               ZVStringCompareOptions options, uint32_t &r_index)
{
    ZVCodepointChain it(text, count, StorageOf(native), options, false);
    while (it->HasMore())
    {
        if (it->GetCodepoint() == c)
        {
            r_index = it.GetPosition();
            return true;
        }
        it->Advance();
    }
    return false;
}

bool ZVUnicodeLastIndexOfChar(const void *text, uint32_t count, bool native, codepoint_t c,
                              ZVStringCompareOptions options, uint32_t &r_index)
{
    // The last argument makes the chain walk from the end, so the first hit is the last
    // occurrence.
    ZVCodepointChain it(text, count, StorageOf(native), options, true);
    while (it->HasMore())
    {
        if (it->GetCodepoint() == c)
        {
            // The position counts units passed from the end. In "abcda" the last "a" is met at
            // position 0, giving 5 - 0 - 1 = 4.
            r_index = count - it.GetPosition() - 1;
            return true;
        }
        it->Advance();
    }
    return false;
}

// The lengths, in each operand's units, of what the two chains share from where they start.
static void SharedLengths(const void *a, uint32_t a_count, bool a_native, const void *b, uint32_t b_count, bool b_native,
                          ZVStringCompareOptions options, bool backward, uint32_t &r_a_length, uint32_t &r_b_length)
{
    // An empty operand shares nothing, and the answer is given without building the iterators.
    if (a_count == 0 || b_count == 0)
    {
        r_a_length = 0;
        r_b_length = 0;
        return;
    }
    ZVCodepointChain ia(a, a_count, StorageOf(a_native), options, backward);
    ZVCodepointChain ib(b, b_count, StorageOf(b_native), options, backward);
    // Both iterators must have a code point left before either is read. They move in step and stop
    // at the first difference, leaving each position at the length shared so far: "abcd" and
    // "abxy" give 2 and 2.
    while (ia->HasMore() && ib->HasMore() && ia->GetCodepoint() == ib->GetCodepoint())
    {
        ia->Advance();
        ib->Advance();
    }
    // Two lengths are needed because the same code points can take different numbers of units in
    // the two operands.
    r_a_length = ia.GetPosition();
    r_b_length = ib.GetPosition();
}

void ZVUnicodeSharedPrefix(const void *a, uint32_t a_count, bool a_native,
                           const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options,
                           uint32_t &r_a_length, uint32_t &r_b_length)
{
    SharedLengths(a, a_count, a_native, b, b_count, b_native, options, false, r_a_length, r_b_length);
}

void ZVUnicodeSharedSuffix(const void *a, uint32_t a_count, bool a_native,
                           const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options,
                           uint32_t &r_a_length, uint32_t &r_b_length)
{
    SharedLengths(a, a_count, a_native, b, b_count, b_native, options, true, r_a_length, r_b_length);
}

// True when the shared prefix uses up the whole of b. An empty b therefore always matches, even an
// empty a, while the searches below report an empty pattern as not found.
bool ZVUnicodeBeginsWith(const void *a, uint32_t a_count, bool a_native,
                         const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options)
{
    uint32_t a_length, b_length;
    ZVUnicodeSharedPrefix(a, a_count, a_native, b, b_count, b_native, options, a_length, b_length);
    return b_length == b_count;
}

bool ZVUnicodeEndsWith(const void *a, uint32_t a_count, bool a_native,
                       const void *b, uint32_t b_count, bool b_native, ZVStringCompareOptions options)
{
    uint32_t a_length, b_length;
    ZVUnicodeSharedSuffix(a, a_count, a_native, b, b_count, b_native, options, a_length, b_length);
    // As for the prefix test: an empty b gives 0 == 0 and so true.
    return b_length == b_count;
}

// Gives the first match as a range of the text, whose length can differ from pattern_count when
// the options normalise or fold. It compares afresh at each offset, so the cost can reach the
// product of the lengths; ZVUnicodeFirstIndexOf filters its candidates first but yields no length.
// r_range is written on success alone.
bool ZVUnicodeFind(const void *text, uint32_t text_count, bool text_native,
                   const void *pattern, uint32_t pattern_count, bool pattern_native,
                   ZVStringCompareOptions options, ZVRange &r_range)
{
    if (text_count == 0 || pattern_count == 0)
        return false;
    for (uint32_t i = 0; i < text_count; i++)
    {
        uint32_t text_length, pattern_length;
        ZVUnicodeSharedPrefix(UnitsFrom(text, text_native, i), text_count - i, text_native, pattern, pattern_count,
                              pattern_native, options, text_length, pattern_length);
        if (pattern_length == pattern_count)
        {
            // "cat" in "say cat" stops at i = 4 with text_length 3, giving {4, 3}.
            r_range = ZVRangeMake(i, text_length);
            return true;
        }
    }
    return false;
}

// A one-unit pattern below 16 is a control character, which no option changes: a plain scan of
// the units finds it (the delimiter searches of chunk expressions).
static bool IsControlPattern(const void *pattern, uint32_t pattern_count, bool pattern_native)
{
    // The count is tested first, so an empty pattern is never read. Below 16 a character has the
    // same value in native and UTF-16 storage, which lets the plain scans compare units of
    // different widths.
    return pattern_count == 1 && UnitAt(pattern, pattern_native, 0) < 16;
}

// Finds candidates by the pattern's first code point and compares the rest just there. r_offset is
// in units of the text, written when the result is true; an empty text or pattern is never a
// match.
bool ZVUnicodeFirstIndexOf(const void *text, uint32_t text_count, bool text_native,
                           const void *pattern, uint32_t pattern_count, bool pattern_native,
                           ZVStringCompareOptions options, uint32_t &r_offset)
{
    if (text_count == 0 || pattern_count == 0)
        return false;
    if (IsControlPattern(pattern, pattern_count, pattern_native))
    {
        uint32_t unit = UnitAt(pattern, pattern_native, 0);
        for (uint32_t i = 0; i < text_count; i++)
            if (UnitAt(text, text_native, i) == unit)
            {
                r_offset = i;
                return true;
            }
        return false;
    }

    codepoint_t first;
    {
        ZVCodepointChain ip(pattern, pattern_count, StorageOf(pattern_native), options, false);
        // The count is known to be non-zero, but what counts here is whether the chain yields a
        // code point; without one there is nothing to look for.
        if (!ip->HasMore())
            return false;
        first = ip->GetCodepoint();
    }
    ZVCodepointChain it(text, text_count, StorageOf(text_native), options, false);
    while (it->HasMore())
    {
        if (it->GetCodepoint() == first)
        {
            // The comparison builds chains of its own from this offset and leaves the scanning
            // iterator where it is. After a failure the scan goes on at the next code point, so
            // overlapping starts are not missed: "aab" in "aaab" fails at 0 and matches at 1.
            uint32_t g = it.GetPosition();
            uint32_t text_length, pattern_length;
            ZVUnicodeSharedPrefix(UnitsFrom(text, text_native, g), text_count - g, text_native, pattern,
                                  pattern_count, pattern_native, options, text_length, pattern_length);
            if (pattern_length == pattern_count)
            {
                r_offset = g;
                return true;
            }
        }
        it->Advance();
    }
    return false;
}

// The mirror of ZVUnicodeFirstIndexOf: it scans backward for the pattern's last code point and
// compares suffixes, but still returns the offset where the match starts.
bool ZVUnicodeLastIndexOf(const void *text, uint32_t text_count, bool text_native,
                          const void *pattern, uint32_t pattern_count, bool pattern_native,
                          ZVStringCompareOptions options, uint32_t &r_offset)
{
    if (text_count == 0 || pattern_count == 0)
        return false;
    if (IsControlPattern(pattern, pattern_count, pattern_native))
    {
        uint32_t unit = UnitAt(pattern, pattern_native, 0);
        // i runs from the count down to 1 and the unit read is i - 1, because an unsigned index
        // could not go below 0 to end the loop.
        for (uint32_t i = text_count; i > 0; i--)
            if (UnitAt(text, text_native, i - 1) == unit)
            {
                r_offset = i - 1;
                return true;
            }
        return false;
    }

    codepoint_t last;
    {
        ZVCodepointChain ip(pattern, pattern_count, StorageOf(pattern_native), options, true);
        if (!ip->HasMore())
            return false;
        last = ip->GetCodepoint();
    }
    ZVCodepointChain it(text, text_count, StorageOf(text_native), options, true);
    while (it->HasMore())
    {
        if (it->GetCodepoint() == last)
        {
            // The text up to and including this code point.
            uint32_t end = text_count - it.GetPosition();
            uint32_t text_length, pattern_length;
            ZVUnicodeSharedSuffix(text, end, text_native, pattern, pattern_count, pattern_native, options, text_length,
                                  pattern_length);
            if (pattern_length == pattern_count)
            {
                // The start lies back by the length matched in the text, not by pattern_count,
                // since the two can differ. For "ab" in "abcab" the end is 5 and the length 2,
                // giving 3.
                r_offset = end - text_length;
                return true;
            }
        }
        it->Advance();
    }
    return false;
}

// Follows ZVUnicodeFirstIndexOf in every case, so an empty pattern is not contained in anything,
// although ZVUnicodeBeginsWith accepts one.
bool ZVUnicodeContains(const void *text, uint32_t text_count, bool text_native,
                       const void *pattern, uint32_t pattern_count, bool pattern_native,
                       ZVStringCompareOptions options)
{
    uint32_t offset;
    return ZVUnicodeFirstIndexOf(text, text_count, text_native, pattern, pattern_count, pattern_native, options, offset);
}

// Hashes the code points that the options produce, so texts that compare equal under some options
// hash equal under the same options. A table must use one set of options for both.
uint32_t ZVUnicodeHash(const unichar_t *chars, uint32_t count, ZVStringCompareOptions options)
{
    uint32_t h = 0x811C9DC5u;
    ZVCodepointChain it(chars, count, kZVStringEncodingUTF16, options, false);
    while (it->HasMore())
    {
        codepoint_t c = it->GetCodepoint();
        // Two rounds of xor and multiply: the low byte of the code point, then the next one, with
        // unsigned wrapping. Higher bits take no part, so U+F600 and U+1F600 hash alike; equal
        // hashes still need a comparison.
        h = ((h ^ (c & 0xFF)) * 16777619u ^ ((c >> 8) & 0xFF)) * 16777619u;
        it->Advance();
    }
    return h;
}

// ---- Wildcard matching --------------------------------------------------------------------

// The code points of a chain, in a buffer that starts on the stack and moves to the heap when
// the text is long.
class CodepointBuffer
{
public:
    // The local array is part of the object, so the pointer is freed only once Grow has moved the
    // points to the heap.
    ~CodepointBuffer()
    {
        if (m_points != m_local)
            ZVMemoryDeallocate(m_points);
    }

    // Appends to what is already held, so a buffer is filled once for each text. False means that
    // memory ran out, with the points read so far still in place.
    bool Fill(const void *chars, uint32_t count, bool native, ZVStringCompareOptions options)
    {
        ZVCodepointChain it(chars, count, StorageOf(native), options, false);
        while (it->HasMore())
        {
            // Growth comes before the write, which keeps m_count within the capacity at the store
            // below.
            if (m_count == m_capacity && !Grow())
                return false;
            m_points[m_count++] = it->GetCodepoint();
            it->Advance();
        }
        return true;
    }

    // The pointer is good until the next Fill, which may move the points, or the end of the
    // object.
    const codepoint_t *Points() const { return m_points; }
    uint32_t Count() const { return m_count; }

private:
    // Doubles the room: 128, 256, 512 and so on, so the copying stays proportional to the length
    // of the text.
    bool Grow()
    {
        uint32_t capacity;
        // Refuses when twice the capacity no longer fits 32 bits, instead of wrapping to a small
        // buffer.
        if (!ZVMemoryCheckedAdd(m_capacity, m_capacity, capacity))
            return false;
        codepoint_t *points;
        // The new array is obtained before the old one is touched, so after a failure the buffer
        // still holds its points and the destructor frees the right memory.
        if (!ZVMemoryAllocate(size_t(capacity) * sizeof(codepoint_t), points))
            return false;
        for (uint32_t i = 0; i < m_count; i++)
            points[i] = m_points[i];
        if (m_points != m_local)
            ZVMemoryDeallocate(m_points);
        m_points = points;
        m_capacity = capacity;
        return true;
    }

    // 128 code points take 512 bytes, and ZVUnicodeWildcardMatch keeps two such buffers on the
    // stack.
    codepoint_t m_local[128];
    // Points into the object itself until the first growth, so an object must stay where it was
    // made: a copy would refer to the other's array.
    codepoint_t *m_points = m_local;
    uint32_t m_count = 0;
    uint32_t m_capacity = 128;
};

// Failed and malformed are kept apart because a failed class lets an earlier "*" try further on,
// while a class without its "]" ends the whole match as false.
enum ClassMatch { kClassMatched, kClassFailed, kClassMalformed };

// Matches t against the class opened by the "[" at p[start]; on a match, r_end is the index
// after its "]".
static ClassMatch MatchClass(const codepoint_t *p, uint32_t p_count, uint32_t start, codepoint_t t, uint32_t &r_end)
{
    uint32_t i = start + 1;
    bool negated = false;
    // "!" negates only directly after the "["; anywhere later it is an ordinary member.
    if (i < p_count && p[i] == '!')
    {
        negated = true;
        i++;
    }
    bool found = false;
    bool first = true;
    for (;;)
    {
        // The pattern ended before a closing "]", as in "[abc".
        if (i >= p_count)
            return kClassMalformed;
        codepoint_t member = p[i];
        // A "]" in the first place, also after "!", is a member and not the end: "[]a]" matches
        // "]" or "a", and "[]" is malformed.
        if (member == ']' && !first)
            break;
        first = false;
        // A range needs an upper end that is not the closing "]". In "[a-]" the test fails, so "a"
        // and "-" are taken as two single members.
        if (i + 2 < p_count && p[i + 1] == '-' && p[i + 2] != ']')
        {
            // Both ends belong to the range, and a reversed one such as "z-a" matches nothing. The
            // loop goes on after a hit because the closing "]" still has to be found.
            if (member <= t && t <= p[i + 2])
                found = true;
            i += 3;
        }
        else
        {
            if (member == t)
                found = true;
            i += 1;
        }
    }
    r_end = i + 1;
    // The comparison works as an exclusive or: for "[!abc]" and "d", found is false and negated is
    // true, so the class matches.
    return found != negated ? kClassMatched : kClassFailed;
}

// Every pattern element but "*" takes exactly one code point of the text, so on a mismatch only
// the last "*" needs to take one more code point: the match runs in time proportional to the
// product of the lengths, however many stars the pattern holds.
static bool MatchWildcard(const codepoint_t *t, uint32_t t_count, const codepoint_t *p, uint32_t p_count)
{
    // ti and pi walk the text and the pattern; star_pi and star_ti record where to resume after
    // the latest star. Earlier stars can be forgotten, since giving them more text cannot help
    // once a later star was reached.
    uint32_t ti = 0, pi = 0;
    bool have_star = false;
    uint32_t star_pi = 0, star_ti = 0;
    while (ti < t_count)
    {
        if (pi < p_count && p[pi] == '*')
        {
            while (pi < p_count && p[pi] == '*')
                pi++;
            // A star at the end takes whatever text is left, so no more comparing is needed.
            if (pi == p_count)
                return true;
            have_star = true;
            // The star takes nothing at first: the rest of the pattern is tried at the current
            // text position, and each later mismatch lengthens the star by one.
            star_pi = pi;
            star_ti = ti;
            continue;
        }
        bool matched = false;
        uint32_t next_pi = pi + 1;
        // With the pattern used up and text remaining, matched stays false and the star, if there
        // is one, is lengthened.
        if (pi < p_count)
        {
            codepoint_t c = p[pi];
            if (c == '?')
                matched = true;
            else if (c == '[')
            {
                // next_pi is moved past the class's "]"; for the other elements it keeps the
                // default of one step.
                ClassMatch result = MatchClass(p, p_count, pi, t[ti], next_pi);
                if (result == kClassMalformed)
                    return false;
                matched = result == kClassMatched;
            }
            else
                matched = c == t[ti];
        }
        if (matched)
        {
            ti++;
            pi = next_pi;
            continue;
        }
        if (!have_star)
            return false;
        // "a*bd" on "abcbd": the star resumes at text 1, "b" matches but "d" meets "c", so the
        // resume point moves to 2, then to 3, where "bd" fits to the end.
        star_ti++;
        ti = star_ti;
        pi = star_pi;
    }
    // The text is used up, so what remains of the pattern must be stars, each taking nothing. This
    // is also how "*" matches an empty text and an empty pattern matches just an empty text.
    while (pi < p_count && p[pi] == '*')
        pi++;
    return pi == p_count;
}

// Must cover the whole text; a pattern for a part of it needs stars around it. Both sides are
// expanded to code points first, so "?" takes a full surrogate pair and class ranges see folded
// values when the options fold. Running out of memory gives false, the same as no match.
bool ZVUnicodeWildcardMatch(const void *text, uint32_t text_count, bool text_native,
                            const void *pattern, uint32_t pattern_count, bool pattern_native,
                            ZVStringCompareOptions options)
{
    CodepointBuffer t, p;
    if (!t.Fill(text, text_count, text_native, options) || !p.Fill(pattern, pattern_count, pattern_native, options))
        return false;
    return MatchWildcard(t.Points(), t.Count(), p.Points(), p.Count());
}

// ---- Layout tables ------------------------------------------------------------------------

// Combining marks: start in the low 24 bits, count in the high 8 bits (start <= c <= start + count).
static const uint32_t kCombiningMarks[] = {
0x4F000300, 0x20000350, 0x04000483, 0x2D000591, 0x010005BF, 0x020005C1, 0x020005C4, 0x010005C7,
0x06000610, 0x1400064B, 0x01000670, 0x070006D6, 0x060006DF, 0x020006E7, 0x040006EA, 0x01000711,
0x1B000730, 0x090007EB, 0x0100093C, 0x0100094D, 0x04000951, 0x010009BC, 0x010009CD, 0x01000A3C,
0x01000A4D, 0x01000ABC, 0x01000ACD, 0x01000B3C, 0x01000B4D, 0x01000BCD, 0x01000C4D, 0x02000C55,
0x01000CBC, 0x01000CCD, 0x01000D4D, 0x01000DCA, 0x03000E38, 0x04000E48, 0x02000EB8, 0x04000EC8,
0x02000F18, 0x01000F35, 0x01000F37, 0x01000F39, 0x02000F71, 0x01000F74, 0x04000F7A, 0x01000F80,
0x03000F82, 0x02000F86, 0x01000FC6, 0x01001037, 0x01001039, 0x0100135F, 0x01001714, 0x01001734,
0x010017D2, 0x010017DD, 0x010018A9, 0x03001939, 0x02001A17, 0x01001B34, 0x01001B44, 0x09001B6B,
0x0B001DC0, 0x02001DFE, 0x0D0020D0, 0x010020E1, 0x0B0020E5, 0x0600302A, 0x02003099, 0x0100A806,
0x0100FB1E, 0x0400FE20, 0x01010A0D, 0x01010A0F, 0x03010A38, 0x01010A3F, 0x0501D165, 0x0601D16D,
0x0801D17B, 0x0701D185, 0x0401D1AA, 0x0301D242
};

// Scripts written without spaces that layout may break between: first << 16 | last.
static const uint32_t kBreakableIdeographs[] = {
0x0E010E3A, 0x0E400E4E, 0x0E810E82, 0x0E840E84, 0x0E870E88, 0x0E8A0E8A, 0x0E8D0E8D, 0x0E940E97,
0x0E990E9F, 0x0EA10EA3, 0x0EA50EA5, 0x0EA70EA7, 0x0EAA0EAB, 0x0EAD0EB9, 0x0EBB0EBD, 0x0EC00EC4,
0x0EC60EC6, 0x0EC80ECD, 0x0EDC0EDD, 0x10001021, 0x10231027, 0x1029102A, 0x102C1032, 0x10361039,
0x10501059, 0x11001159, 0x115F11A2, 0x11A811F9, 0x178017D3, 0x17D717D7, 0x17DC17DD, 0x1950196D,
0x19701974, 0x198019A9, 0x19B019C9, 0x19DE19DF, 0x2E802E99, 0x2E9B2EF3, 0x2F002FD5, 0x2FF02FFB,
0x30003000, 0x30033004, 0x30063007, 0x30123013, 0x30203029, 0x3030303A, 0x303D303F, 0x30423042,
0x30443044, 0x30463046, 0x30483048, 0x304A3062, 0x30643082, 0x30843084, 0x30863086, 0x3088308D,
0x308F3094, 0x309F309F, 0x30A230A2, 0x30A430A4, 0x30A630A6, 0x30A830A8, 0x30AA30C2, 0x30C430E2,
0x30E430E4, 0x30E630E6, 0x30E830ED, 0x30EF30F4, 0x30F730FA, 0x30FF30FF, 0x3105312C, 0x3131318E,
0x319031B7, 0x31C031CF, 0x3200321E, 0x32203243, 0x325032FE, 0x33004DB5, 0x4E009FBB, 0xA000A014,
0xA016A48C, 0xA490A4C6, 0xAC00D7A3, 0xF900FA2D, 0xFA30FA6A, 0xFA70FAD9, 0xFE30FE34, 0xFE45FE46,
0xFE49FE4F, 0xFE51FE51, 0xFE58FE58, 0xFE5FFE66, 0xFE68FE68, 0xFE6BFE6B, 0xFF02FF03, 0xFF06FF07,
0xFF0AFF0B, 0xFF0DFF0D, 0xFF0FFF19, 0xFF1CFF1E, 0xFF20FF3A, 0xFF3CFF3C, 0xFF3EFF5A, 0xFF5CFF5C,
0xFF5EFF5E, 0xFFE2FFE4
};

// Line-break restrictions (start << 16 | count << 2 | class) and word-break classes
// (start << 16 | count << 3 | class).
#include "foundation/tables/layout_tables.inc"

// The entry of a table of {start, count} entries that holds c, or nullptr.
template <size_t N, typename Start, typename Count>
static const uint32_t *FindRange(const uint32_t (&table)[N], codepoint_t c, Start start_of, Count count_of)
{
    // A binary search over the half-open span from low to high, so the table must be ascending
    // without overlaps. The two functions unpack an entry, which lets tables of different layouts
    // share the search. The count is added to the start inclusively: an entry with count 0 covers
    // one code point.
    size_t low = 0, high = N;
    while (low < high)
    {
        size_t mid = (low + high) / 2;
        uint32_t start = start_of(table[mid]);
        if (c < start)
            high = mid;
        else if (c > start + count_of(table[mid]))
            low = mid + 1;
        else
            return &table[mid];
    }
    return nullptr;
}

bool ZVUnicodeIsCombining(codepoint_t c)
{
    // The entry 0x4F000300 unpacks to start 0x300 and count 0x4F, covering U+0300 to U+034F. The
    // 24-bit start leaves room for marks beyond U+FFFF.
    return FindRange(kCombiningMarks, c, [](uint32_t e) { return e & 0xFFFFFF; }, [](uint32_t e) { return e >> 24; }) != nullptr;
}

bool ZVUnicodeIsBreakableIdeograph(codepoint_t c)
{
    // These entries store the last code point, so it is turned into a distance for the search:
    // 0x4E009FBB gives start 0x4E00 and 0x51BB. Both ends have 16 bits, so supplementary
    // characters are never found.
    return FindRange(kBreakableIdeographs, c, [](uint32_t e) { return e >> 16; },
                     [](uint32_t e) { return (e & 0xFFFF) - (e >> 16); }) != nullptr;
}

uint32_t ZVUnicodeGetLineBreakRestriction(codepoint_t c)
{
    // Sixteen bits of start and two of class leave fourteen for the count, hence the mask 0x3FFF.
    // An entry with other field widths would need the shift and both masks changed together.
    const uint32_t *entry = FindRange(kLineBreakRestrictions, c, [](uint32_t e) { return e >> 16; },
                                      [](uint32_t e) { return (e >> 2) & 0x3FFF; });
    return entry != nullptr ? *entry & 3 : kZVUnicodeLineBreakNone;
}

uint32_t ZVUnicodeGetWordBreakClass(codepoint_t c)
{
    // The class takes three bits here, leaving thirteen for the count, so the shift and mask
    // differ from those of the line-break table.
    const uint32_t *entry = FindRange(kWordBreakClasses, c, [](uint32_t e) { return e >> 16; },
                                      [](uint32_t e) { return (e >> 3) & 0x1FFF; });
    return entry != nullptr ? *entry & 7 : kZVUnicodeWordBreakOther;
}

// Tells whether a word boundary lies between b and c; a and d are the characters before and after
// them, needed where one punctuation character joins two letters or digits. Each rule names a
// place that must not be split, and what no rule keeps together is a boundary.
bool ZVUnicodeIsWordBoundary(codepoint_t a, codepoint_t b, codepoint_t c, codepoint_t d)
{
    uint32_t wa = ZVUnicodeGetWordBreakClass(a);
    uint32_t wb = ZVUnicodeGetWordBreakClass(b);
    uint32_t wc = ZVUnicodeGetWordBreakClass(c);
    uint32_t wd = ZVUnicodeGetWordBreakClass(d);
    if (wb == kZVUnicodeWordBreakKatakana && (wc == kZVUnicodeWordBreakKatakana || wc == kZVUnicodeWordBreakExtendNumLet))
        return false;
    if (wb == kZVUnicodeWordBreakALetter)
    {
        if (wc == kZVUnicodeWordBreakALetter || wc == kZVUnicodeWordBreakNumeric || wc == kZVUnicodeWordBreakExtendNumLet)
            return false;
        // A letter, a joining character and a letter form one word. This rule keeps the place
        // before the joining character, looking ahead to d; the matching rule near the end keeps
        // the place after it, looking back to a. Both are needed, or the word would split on one
        // side.
        if ((wc == kZVUnicodeWordBreakMidLetter || wc == kZVUnicodeWordBreakMidNumLet) && wd == kZVUnicodeWordBreakALetter)
            return false;
    }
    if (wb == kZVUnicodeWordBreakNumeric)
    {
        if (wc == kZVUnicodeWordBreakALetter || wc == kZVUnicodeWordBreakNumeric || wc == kZVUnicodeWordBreakExtendNumLet)
            return false;
        // The same for digits, with MidNum in place of MidLetter. MidNumLet joins in both cases,
        // but the characters on its two sides must be of the same class.
        if ((wc == kZVUnicodeWordBreakMidNum || wc == kZVUnicodeWordBreakMidNumLet) && wd == kZVUnicodeWordBreakNumeric)
            return false;
    }
    // ExtendNumLet holds to letters, digits, Katakana and itself on either side; the rules above
    // cover it as c, this one as b.
    if (wb == kZVUnicodeWordBreakExtendNumLet &&
        (wc == kZVUnicodeWordBreakKatakana || wc == kZVUnicodeWordBreakExtendNumLet || wc == kZVUnicodeWordBreakALetter ||
         wc == kZVUnicodeWordBreakNumeric))
        return false;
    // Here b is the joining character, so a decides: without a letter before it, the place between
    // b and c is a boundary.
    if (wc == kZVUnicodeWordBreakALetter && (wb == kZVUnicodeWordBreakMidLetter || wb == kZVUnicodeWordBreakMidNumLet) &&
        wa == kZVUnicodeWordBreakALetter)
        return false;
    if (wc == kZVUnicodeWordBreakNumeric && (wb == kZVUnicodeWordBreakMidNum || wb == kZVUnicodeWordBreakMidNumLet) &&
        wa == kZVUnicodeWordBreakNumeric)
        return false;
    return true;
}

// ---- Buffer holder ------------------------------------------------------------------------

ZVUnicodeBuffer::~ZVUnicodeBuffer() { ZVMemoryDeleteArray(m_chars); }

// Replaces the array without carrying over its contents, so pointers taken from the old one are
// dead after a success.
bool ZVUnicodeBuffer::Allocate(uint32_t count)
{
    unichar_t *chars;
    // The new array is made before the old one is deleted, so a failure leaves the previous array
    // and count usable.
    if (!ZVMemoryNewArray(count, chars))
        return false;
    ZVMemoryDeleteArray(m_chars);
    m_chars = chars;
    m_count = count;
    return true;
}
