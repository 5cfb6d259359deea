// Locales and break iterators over ICU. A locale record makes its ICU locale when first asked
// (making one canonicalises the identifier, which a run that asks a locale nothing need not
// do), caches its identifier strings on first request, and creates each kind of ICU break
// iterator at most once (they are costly to make); break-iterator handles borrow the locale's
// iterator and own the text last given to it. Collation makes a collator per call.

#include "foundation/locale.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <new>

#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"
#include "foundation/value.h"

struct __ZVLocale
{
    int32_t references;
    // The identifier it was made with (kEnglishUS, or the record's own copy), and the ICU locale
    // of it, made in place when first needed.
    const char *identifier;
    bool made;
    alignas(icu::Locale) unsigned char storage[sizeof(icu::Locale)];
    // Empty until first asked (an empty code is therefore recomputed on every request).
    ZVStringRef name;
    ZVStringRef language;
    ZVStringRef country;
    ZVStringRef script;
    icu::BreakIterator *iterators[kZVBreakIteratorTypeCount];
    // The text each iterator was last given (owned by the handle that gave it).
    const icu::UnicodeString *texts[kZVBreakIteratorTypeCount];
};

struct __ZVBreakIterator
{
    icu::BreakIterator *iterator; // the locale's
    icu::UnicodeString *text;     // the handle's own, last set on the iterator
    const icu::UnicodeString **current; // the locale's record of the iterator's text
};

ZVLocaleRef ZVDefaultLocale = nullptr;

// ---- Locale records -----------------------------------------------------------------------

static const char kEnglishUS[] = "en_US";

// ICU makes a locale it cannot parse a bogus one, without failing; it needs no memory of its
// own for an identifier of the usual length.
static icu::Locale &Icu(ZVLocaleRef locale)
{
    if (!locale->made)
    {
        new (locale->storage) icu::Locale(locale->identifier);
        locale->made = true;
    }
    return *std::launder(reinterpret_cast<icu::Locale *>(locale->storage));
}

// Takes the identifier: the record keeps it (and frees it unless it is kEnglishUS).
static bool CreateWithIdentifier(const char *identifier, ZVLocaleRef &r_locale)
{
    ZVLocaleRef locale;
    if (!ZVMemoryNew(locale))
    {
        if (identifier != kEnglishUS)
            ZVMemoryDeallocate(const_cast<char *>(identifier));
        return false;
    }
    locale->identifier = identifier;
    locale->references = 1;
    locale->name = ZVValueRetain(ZVEmptyString);
    locale->language = ZVValueRetain(ZVEmptyString);
    locale->country = ZVValueRetain(ZVEmptyString);
    locale->script = ZVValueRetain(ZVEmptyString);
    r_locale = locale;
    return true;
}

bool ZVLocaleCreateWithName(ZVStringRef name, ZVLocaleRef &r_locale)
{
    if (ZVStringIsEqualToCString(name, kEnglishUS, kZVStringOptionCompareExact))
        return CreateWithIdentifier(kEnglishUS, r_locale);
    char *identifier;
    if (!ZVStringConvertToCString(name, identifier))
        return false;
    return CreateWithIdentifier(identifier, r_locale);
}

bool ZVLocaleCreateWithWindowsLocale(uint32_t windows_locale, ZVLocaleRef &r_locale)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getLocaleForLCID(windows_locale, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    if (length < 0)
        return false;
    char *buffer;
    if (!ZVMemoryAllocate(size_t(length) + 1, buffer))
        return false;
    status = U_ZERO_ERROR;
    length = uloc_getLocaleForLCID(windows_locale, buffer, length + 1, &status);
    if (U_FAILURE(status) || length < 0)
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    ZVStringRef name;
    bool ok = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(buffer), uint32_t(length), name);
    ZVMemoryDeallocate(buffer);
    if (!ok)
        return false;
    ok = ZVLocaleCreateWithName(name, r_locale);
    ZVValueRelease(name);
    return ok;
}

ZVLocaleRef ZVLocaleRetain(ZVLocaleRef locale)
{
    locale->references += 1;
    return locale;
}

void ZVLocaleRelease(ZVLocaleRef locale)
{
    if (locale == nullptr || --locale->references > 0)
        return;
    if (locale->made)
        std::launder(reinterpret_cast<icu::Locale *>(locale->storage))->~Locale();
    if (locale->identifier != kEnglishUS)
        ZVMemoryDeallocate(const_cast<char *>(locale->identifier));
    ZVValueRelease(locale->name);
    ZVValueRelease(locale->language);
    ZVValueRelease(locale->country);
    ZVValueRelease(locale->script);
    for (icu::BreakIterator *iterator : locale->iterators)
        delete iterator;
    ZVMemoryDelete(locale);
}

// The cached string of the slot, made from ICU's code when the cache is still empty. When the
// string cannot be made the empty cache is returned and the next request tries again.
static ZVStringRef GetCached(ZVStringRef &x_slot, const char *code)
{
    if (!ZVStringIsEmpty(x_slot))
        return x_slot;
    ZVStringRef string;
    if (!ZVStringCreateWithCString(code, string))
        return x_slot;
    ZVValueRelease(x_slot);
    x_slot = string;
    return string;
}

ZVStringRef ZVLocaleGetName(ZVLocaleRef locale) { return GetCached(locale->name, Icu(locale).getName()); }
ZVStringRef ZVLocaleGetLanguage(ZVLocaleRef locale) { return GetCached(locale->language, Icu(locale).getLanguage()); }
ZVStringRef ZVLocaleGetCountry(ZVLocaleRef locale) { return GetCached(locale->country, Icu(locale).getCountry()); }
ZVStringRef ZVLocaleGetScript(ZVLocaleRef locale) { return GetCached(locale->script, Icu(locale).getScript()); }

bool ZVLocaleCopyDisplayName(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string)
{
    icu::UnicodeString text;
    Icu(locale).getDisplayName(Icu(display_locale), text);
    return ZVStringCreateWithUnicodeString(text, r_string);
}

bool ZVLocaleCopyDisplayLanguage(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string)
{
    icu::UnicodeString text;
    Icu(locale).getDisplayLanguage(Icu(display_locale), text);
    return ZVStringCreateWithUnicodeString(text, r_string);
}

bool ZVLocaleCopyDisplayCountry(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string)
{
    icu::UnicodeString text;
    Icu(locale).getDisplayCountry(Icu(display_locale), text);
    return ZVStringCreateWithUnicodeString(text, r_string);
}

bool ZVLocaleCopyDisplayScript(ZVLocaleRef locale, ZVLocaleRef display_locale, ZVStringRef &r_string)
{
    icu::UnicodeString text;
    Icu(locale).getDisplayScript(Icu(display_locale), text);
    return ZVStringCreateWithUnicodeString(text, r_string);
}

uint32_t ZVLocaleGetLineOrientation(ZVLocaleRef locale)
{
    UErrorCode status = U_ZERO_ERROR;
    return uint32_t(uloc_getLineOrientation(Icu(locale).getName(), &status));
}

uint32_t ZVLocaleGetCharacterOrientation(ZVLocaleRef locale)
{
    UErrorCode status = U_ZERO_ERROR;
    return uint32_t(uloc_getCharacterOrientation(Icu(locale).getName(), &status));
}

const icu::Locale &ZVLocaleGetICULocale(ZVLocaleRef locale) { return Icu(locale); }

// ---- Default locale -----------------------------------------------------------------------

// ICU opens its data when first asked for it, so a run that never converts, breaks or collates
// text never reads its tables.
bool ZVLocaleInitialize(void)
{
    return ZVLocaleCreateWithName(ZVStringConstant("en_US"), ZVDefaultLocale);
}

void ZVLocaleFinalize(void)
{
    ZVLocaleRelease(ZVDefaultLocale);
    ZVDefaultLocale = nullptr;
}

// ---- Break iterators ----------------------------------------------------------------------

static icu::BreakIterator *CreateIterator(ZVBreakIteratorType kind, const icu::Locale &locale, UErrorCode &status)
{
    switch (kind)
    {
    case kZVBreakIteratorTypeCharacter:
        return icu::BreakIterator::createCharacterInstance(locale, status);
    case kZVBreakIteratorTypeWord:
        return icu::BreakIterator::createWordInstance(locale, status);
    case kZVBreakIteratorTypeLine:
        return icu::BreakIterator::createLineInstance(locale, status);
    case kZVBreakIteratorTypeSentence:
        return icu::BreakIterator::createSentenceInstance(locale, status);
    case kZVBreakIteratorTypeTitle:
        return icu::BreakIterator::createTitleInstance(locale, status);
    default:
        return nullptr;
    }
}

bool ZVLocaleGetBreakIterator(ZVLocaleRef locale, ZVBreakIteratorType kind, ZVBreakIteratorRef &r_iterator)
{
    if (kind >= kZVBreakIteratorTypeCount)
        return false;
    if (locale->iterators[kind] == nullptr)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::BreakIterator *iterator = CreateIterator(kind, Icu(locale), status);
        if (U_FAILURE(status) || iterator == nullptr)
        {
            delete iterator;
            return false;
        }
        locale->iterators[kind] = iterator;
    }
    ZVBreakIteratorRef handle;
    if (!ZVMemoryNew(handle))
        return false;
    handle->iterator = locale->iterators[kind];
    handle->current = &locale->texts[kind];
    r_iterator = handle;
    return true;
}

bool ZVBreakIteratorSetText(ZVBreakIteratorRef iterator, ZVStringRef string)
{
    icu::UnicodeString *text = new icu::UnicodeString();
    if (text == nullptr)
        return ZVErrorReport(kZVErrorOutOfMemory);
    ZVStringToUnicodeString(string, *text);
    // The iterator moves to the new text before the old one is freed.
    iterator->iterator->setText(*text);
    *iterator->current = text;
    delete iterator->text;
    iterator->text = text;
    return true;
}

void ZVBreakIteratorRelease(ZVBreakIteratorRef iterator)
{
    if (iterator == nullptr)
        return;
    if (iterator->text != nullptr)
    {
        // The shared ICU iterator keeps a reference to the text it was given; when that is this
        // handle's, it is given an empty text so that it never reads freed memory.
        static const icu::UnicodeString kNoText;
        if (*iterator->current == iterator->text)
        {
            iterator->iterator->setText(kNoText);
            *iterator->current = &kNoText;
        }
        delete iterator->text;
    }
    ZVMemoryDelete(iterator);
}

int32_t ZVBreakIteratorNext(ZVBreakIteratorRef iterator) { return iterator->iterator->next(); }
int32_t ZVBreakIteratorAdvance(ZVBreakIteratorRef iterator, int32_t count) { return iterator->iterator->next(count); }
bool ZVBreakIteratorIsBoundary(ZVBreakIteratorRef iterator, int32_t offset) { return iterator->iterator->isBoundary(offset); }
int32_t ZVBreakIteratorPreceding(ZVBreakIteratorRef iterator, int32_t offset) { return iterator->iterator->preceding(offset); }
int32_t ZVBreakIteratorFollowing(ZVBreakIteratorRef iterator, int32_t offset) { return iterator->iterator->following(offset); }

// Whether the units [start, end) of the text hold a letter or a digit.
static bool SegmentHoldsWord(ZVStringRef string, uint32_t start, uint32_t end)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t length = ZVStringStorageLength(text);
    if (end > length)
        end = length;
    if (ZVStringStorageIsNative(text))
    {
        const char_t *native = ZVStringStorageNative(text);
        for (uint32_t i = start; i < end; i++)
        {
            codepoint_t c = ZVNativeCharToUnicode(native[i]);
            if (ZVUnicodeIsAlphabetic(c) || ZVUnicodeIsDigit(c))
                return true;
        }
        return false;
    }
    const unichar_t *chars = ZVStringStorageChars(text);
    for (uint32_t i = start; i < end;)
    {
        codepoint_t c = chars[i];
        uint32_t size = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            c = ZVUnicodeSurrogatesToCodepoint(chars[i], chars[i + 1]);
            size = 2;
        }
        if (ZVUnicodeIsAlphabetic(c) || ZVUnicodeIsDigit(c))
            return true;
        i += size;
    }
    return false;
}

bool ZVBreakIteratorNextWordRange(ZVStringRef string, ZVBreakIteratorRef iterator, ZVRange &x_range)
{
    uint32_t start = x_range.offset + x_range.length;
    for (;;)
    {
        int32_t boundary = ZVBreakIteratorNext(iterator);
        if (boundary == icu::BreakIterator::DONE)
            return false;
        uint32_t b = uint32_t(boundary);
        if (start < b && SegmentHoldsWord(string, start, b))
        {
            x_range = ZVRangeMake(start, b - start);
            return true;
        }
        start = b;
    }
}

// ---- Strings and ICU strings --------------------------------------------------------------

bool ZVStringCreateWithUnicodeString(const icu::UnicodeString &unicode_string, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(unicode_string.getBuffer()),
                                   uint32_t(unicode_string.length()), r_string);
}

bool ZVStringToUnicodeString(ZVStringRef string, icu::UnicodeString &r_unicode_string)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t length = ZVStringStorageLength(text);
    if (!ZVStringStorageIsNative(text))
    {
        r_unicode_string.setTo(reinterpret_cast<const UChar *>(ZVStringStorageChars(text)), int32_t(length));
        return true;
    }
    // Native text is widened as it is copied; the string keeps its storage.
    r_unicode_string.remove();
    UChar *buffer = r_unicode_string.getBuffer(int32_t(length));
    if (buffer == nullptr)
        return true;
    const char_t *native = ZVStringStorageNative(text);
    for (uint32_t i = 0; i < length; i++)
        buffer[i] = ZVNativeCharToUnicode(native[i]);
    r_unicode_string.releaseBuffer(int32_t(length));
    return true;
}

// ---- Collation ----------------------------------------------------------------------------

ZVCollateOptions ZVCollateOptionsForCompareOptions(ZVStringCompareOptions options)
{
    switch (options)
    {
    case kZVStringOptionCompareExact:
        return kZVCollateStrengthIdentical;
    case kZVStringOptionCompareNonliteral:
        return kZVCollateStrengthIdentical | kZVCollateNormalize;
    case kZVStringOptionCompareCaseless:
        return kZVCollateStrengthTertiary;
    default:
        return kZVCollateStrengthSecondary | kZVCollateNormalize;
    }
}

static void ConfigureCollator(icu::Collator *collator, ZVCollateOptions options)
{
    UErrorCode status = U_ZERO_ERROR;
    switch (options & kZVCollateStrengthMask)
    {
    case kZVCollateStrengthPrimary:
        collator->setStrength(icu::Collator::PRIMARY);
        break;
    case kZVCollateStrengthSecondary:
        collator->setStrength(icu::Collator::SECONDARY);
        break;
    case kZVCollateStrengthTertiary:
        collator->setStrength(icu::Collator::TERTIARY);
        break;
    case kZVCollateStrengthQuaternary:
        collator->setStrength(icu::Collator::QUATERNARY);
        break;
    case kZVCollateStrengthIdentical:
        collator->setStrength(icu::Collator::IDENTICAL);
        break;
    default:
        break;
    }
    collator->setAttribute(UCOL_NORMALIZATION_MODE, (options & kZVCollateNormalize) != 0 ? UCOL_ON : UCOL_OFF, status);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, (options & kZVCollateNumeric) != 0 ? UCOL_ON : UCOL_OFF, status);
    collator->setAttribute(UCOL_ALTERNATE_HANDLING,
                           (options & kZVCollateIgnorePunctuation) != 0 ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, status);
}

int32_t ZVCollateCompare(ZVLocaleRef locale, ZVCollateOptions options, const unichar_t *a, uint32_t a_count,
                         const unichar_t *b, uint32_t b_count)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator *collator = icu::Collator::createInstance(Icu(locale), status);
    if (collator == nullptr)
    {
        status = U_ZERO_ERROR;
        collator = icu::Collator::createInstance(status);
        if (collator == nullptr)
            return 0;
    }
    ConfigureCollator(collator, options);
    status = U_ZERO_ERROR;
    UCollationResult result = collator->compare(reinterpret_cast<const UChar *>(a), int32_t(a_count),
                                                reinterpret_cast<const UChar *>(b), int32_t(b_count), status);
    delete collator;
    return int32_t(result);
}

bool ZVCollateCreateSortKey(ZVLocaleRef locale, ZVCollateOptions options, const unichar_t *chars, uint32_t count,
                            uint8_t *&r_key, uint32_t &r_key_length)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator *collator = icu::Collator::createInstance(Icu(locale), status);
    if (collator == nullptr || U_FAILURE(status))
    {
        delete collator;
        return false;
    }
    ConfigureCollator(collator, options);
    const UChar *text = reinterpret_cast<const UChar *>(chars);
    int32_t length = collator->getSortKey(text, int32_t(count), nullptr, 0);
    uint8_t *key;
    if (length <= 0 || !ZVMemoryAllocate(size_t(length), key))
    {
        delete collator;
        return false;
    }
    int32_t written = collator->getSortKey(text, int32_t(count), key, length);
    delete collator;
    if (written != length)
    {
        ZVMemoryDeallocate(key);
        return false;
    }
    r_key = key;
    r_key_length = uint32_t(length);
    return true;
}

// ---- Value slots --------------------------------------------------------------------------

void ZVValueAssignRetained(ZVValueRef &x_slot, ZVValueRef value)
{
    if (value != nullptr)
        ZVValueRetain(value);
    ZVValueRelease(x_slot);
    x_slot = value;
}
