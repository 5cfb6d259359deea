// Locales and break iterators over ICU: the locale record with its lazily cached identifier
// strings and one cached ICU break iterator per kind, the library's default locale ("en_US"),
// break-iterator handles that cut strings into characters, words, lines and sentences,
// conversion between library strings and ICU strings, and collation.
#pragma once

#include "foundation/types.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Locale;
class UnicodeString;
U_NAMESPACE_END

struct __ZVLocale;
typedef __ZVLocale *ZVLocaleRef;
struct __ZVBreakIterator;
typedef __ZVBreakIterator *ZVBreakIteratorRef;

typedef uint32_t ZVBreakIteratorType;
enum : ZVBreakIteratorType
{
    kZVBreakIteratorTypeCharacter = 0,
    kZVBreakIteratorTypeWord = 1,
    kZVBreakIteratorTypeLine = 2,
    kZVBreakIteratorTypeSentence = 3,
    kZVBreakIteratorTypeTitle = 4,
    kZVBreakIteratorTypeCount = 5,
};

// Bits 0-3 strength, then normalisation, numeric collation and ignorable punctuation.
typedef uint32_t ZVCollateOptions;
enum : ZVCollateOptions
{
    kZVCollateStrengthMask = 0x0F,
    kZVCollateStrengthPrimary = 1,
    kZVCollateStrengthSecondary = 2,
    kZVCollateStrengthTertiary = 3,
    kZVCollateStrengthQuaternary = 4,
    kZVCollateStrengthIdentical = 15,
    kZVCollateNormalize = 0x10,
    kZVCollateNumeric = 0x20,
    kZVCollateIgnorePunctuation = 0x40,
};

// Layout orientations (ICU's ULayoutType).
enum : uint32_t
{
    kZVLocaleOrientationLeftToRight = 0,
    kZVLocaleOrientationRightToLeft = 1,
    kZVLocaleOrientationTopToBottom = 2,
    kZVLocaleOrientationBottomToTop = 3,
    kZVLocaleOrientationUnknown = 4,
};

// The library's default locale, borrowed by readers.
extern ZVLocaleRef ZVDefaultLocale;

bool ZVLocaleInitialize(void);
void ZVLocaleFinalize(void);

bool ZVLocaleCreateWithName(ZVStringRef name, ZVLocaleRef &r_locale);
bool ZVLocaleCreateWithWindowsLocale(uint32_t windows_locale, ZVLocaleRef &r_locale);
ZVLocaleRef ZVLocaleRetain(ZVLocaleRef locale);
void ZVLocaleRelease(ZVLocaleRef locale);

// Borrowed, cached strings.
ZVStringRef ZVLocaleGetName(ZVLocaleRef locale);
ZVStringRef ZVLocaleGetLanguage(ZVLocaleRef locale);
ZVStringRef ZVLocaleGetCountry(ZVLocaleRef locale);
ZVStringRef ZVLocaleGetScript(ZVLocaleRef locale);

// New strings in the language of the display locale.
bool ZVLocaleCopyDisplayName(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string);
bool ZVLocaleCopyDisplayLanguage(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string);
bool ZVLocaleCopyDisplayCountry(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string);
bool ZVLocaleCopyDisplayScript(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string);

uint32_t ZVLocaleGetLineOrientation(ZVLocaleRef locale);
uint32_t ZVLocaleGetCharacterOrientation(ZVLocaleRef locale);

const icu::Locale &ZVLocaleGetICULocale(ZVLocaleRef locale);

// Break iterators: get, set text, query, release. Handles of one locale and kind share one ICU
// iterator, so giving text to one repositions the others.
bool ZVLocaleGetBreakIterator(ZVLocaleRef locale, ZVBreakIteratorType kind, ZVBreakIteratorRef &r_iterator);
bool ZVBreakIteratorSetText(ZVBreakIteratorRef iterator, ZVStringRef string);
void ZVBreakIteratorRelease(ZVBreakIteratorRef iterator);
int32_t ZVBreakIteratorNext(ZVBreakIteratorRef iterator);
int32_t ZVBreakIteratorAdvance(ZVBreakIteratorRef iterator, int32_t count);
bool ZVBreakIteratorIsBoundary(ZVBreakIteratorRef iterator, int32_t offset);
int32_t ZVBreakIteratorPreceding(ZVBreakIteratorRef iterator, int32_t offset);
int32_t ZVBreakIteratorFollowing(ZVBreakIteratorRef iterator, int32_t offset);
// The next segment after x_range that holds a letter or digit; false at the end of the text.
bool ZVBreakIteratorNextWordRange(ZVStringRef string, ZVBreakIteratorRef iterator, ZVRange &x_range);

// Strings to and from ICU strings.
bool ZVStringCreateWithUnicodeString(const icu::UnicodeString &unicode_string, ZVStringRef &r_string);
bool ZVStringToUnicodeString(ZVStringRef string, icu::UnicodeString &r_unicode_string);

// Collation.
ZVCollateOptions ZVCollateOptionsForCompareOptions(ZVStringCompareOptions options);
int32_t ZVCollateCompare(ZVLocaleRef locale, ZVCollateOptions options, const unichar_t *a, uint32_t a_count,
                         const unichar_t *b, uint32_t b_count);
// The sort key in a new buffer, freed by the caller with ZVMemoryDeallocate.
bool ZVCollateCreateSortKey(ZVLocaleRef locale, ZVCollateOptions options, const unichar_t *chars, uint32_t count,
                            uint8_t *&r_key, uint32_t &r_key_length);

// Retains value, releases what the slot held and stores value in it.
void ZVValueAssignRetained(ZVValueRef &x_slot, ZVValueRef value);
template <typename T> inline void ZVValueAssignRetained(T *&x_slot, T *value)
{
    ZVValueRef slot = reinterpret_cast<ZVValueRef>(x_slot);
    ZVValueAssignRetained(slot, reinterpret_cast<ZVValueRef>(value));
    x_slot = reinterpret_cast<T *>(slot);
}
