// Strings: the record and its storage (native bytes or UTF-16 units), creation, the copy forms
// with their copy-on-write (indirect) states, substrings, accessors, the conversions out to
// buffers, the cached facts about the text and the cached number, and the shared constants.
//
// Immutable strings may be shared by any number of holders (and entered in the unique-value
// table), so nothing here changes the text of an immutable string in place: the native
// rendering of an immutable UTF-16 string is a second buffer that lives with it.
#include "foundation/string_private.h"

#include <atomic>
#include <cstring>
#include <unicode/uchar.h>

#include "foundation/bidi.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/placement.h"
#include "foundation/string_edit.h"
#include "foundation/unicode.h"
#include "foundation/value.h"

// Keeps text as a reference-counted record whose buffer is read as native bytes or as UTF-16 units
// according to one flag; buffer, native and chars name the same pointer. Creation tries native
// storage first and falls back to UTF-16 when some unit has no native form. Copying a mutable
// string moves its text into an immutable target that both then share, and ZVStringMakeDirect
// gives the mutable string a buffer of its own again before a change. Readers therefore go through
// ZVStringResolve, while the storage steps that edit a buffer expect a string already made direct.
// The shared constants exist between ZVStringInitialize and ZVStringFinalize, whereas strings from
// ZVStringConstant outlive both.
ZVStringRef ZVEmptyString = nullptr;
ZVStringRef ZVTrueString = nullptr;
ZVStringRef ZVFalseString = nullptr;
ZVStringRef ZVMixedString = nullptr;
ZVStringRef ZVCommaString = nullptr;
ZVStringRef ZVNewlineString = nullptr;
ZVStringRef ZVTabString = nullptr;

namespace
{

// The longest text: its terminator's index still fits 32 bits.
constexpr uint32_t kMaximumLength = UINT32_MAX - 1;

// Held by the table of ZVStringConstant strings, which keeps them to the end of the program.
constexpr ZVStringFlags kFlagConstant = 1u << 8;

// Flags that describe the storage and text (what moves with a buffer).
constexpr ZVStringFlags kStorageFlags = kZVStringFlagUnicode | kZVStringFlagSimple | kZVStringFlagChecked |
                                        kZVStringFlagUncombined | kZVStringFlagCanBeNative;

// The terminated empty UTF-16 text that ZVStringGetCharPointer hands out for an empty immutable
// native string, so that the string need not change its storage.
const unichar_t kNoUnits[1] = {0};

// A growing array that owns one reference to each string in it. AddConstant is where strings
// enter, and ZVStringFinalize leaves the array alone.
ZVStringRef *s_constants = nullptr;
uint32_t s_constant_count = 0;
uint32_t s_constant_capacity = 0;

// A text too long for 32-bit lengths is reported with the same error as exhausted memory. The
// report's result is handed on so that a caller can return it directly.
bool ReportTooLong()
{
    return ZVErrorReport(kZVErrorOutOfMemory);
}

// Bytes per unit of the storage. Buffer arithmetic multiplies by it after widening to size_t, so
// that a long UTF-16 text does not overflow 32 bits.
inline size_t UnitSize(bool unicode) { return unicode ? sizeof(unichar_t) : sizeof(char_t); }

// A pair is a high surrogate directly followed by a low one. The loops below test both halves and
// the end of the text, so a lone surrogate counts as one character of one unit.
inline bool IsHighSurrogate(unichar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(unichar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// {start, count} clamped to a text of the given length; start + count saturates.
inline void ClampRange(uint32_t length, uint32_t start, uint32_t count, uint32_t &r_start, uint32_t &r_count)
{
    // With length 10, start 8 and count UINT32_MAX the sum saturates, end becomes 10 and the
    // result is {8, 2}; with start 12 the result is {10, 0}. The inputs are passed by value, so
    // callers may name the same variables as inputs and results.
    uint32_t end;
    if (__builtin_add_overflow(start, count, &end))
        end = UINT32_MAX;
    r_start = start < length ? start : length;
    end = end < length ? end : length;
    r_count = end > r_start ? end - r_start : 0;
}

bool CreateRecord(ZVStringRef &r_string)
{
    return ZVValueCreate(kZVValueTypeCodeString, r_string);
}

bool RetainEmpty(ZVStringRef &r_string)
{
    // The usual path costs no allocation: every empty immutable text shares the one constant, and
    // the caller gets a reference of its own to release.
    if (ZVEmptyString != nullptr)
    {
        r_string = ZVValueRetain(ZVEmptyString);
        return true;
    }
    // Only before initialise: a private empty string.
    ZVStringRef string;
    if (!CreateRecord(string))
        return false;
    // Even an empty string owns a buffer, so code that reads the storage needs no special case for
    // a null pointer.
    if (!ZVMemoryNew(1, string->buffer))
    {
        ZVValueRelease(string);
        return false;
    }
    string->flags |= kZVStringFlagFacts;
    r_string = string;
    return true;
}

// A new immutable native string that takes a terminated buffer of length + 1 bytes.
bool CreateNativeWithBuffer(char_t *buffer, uint32_t length, ZVStringRef &r_string)
{
    ZVStringRef string;
    // On failure the buffer still belongs to the caller, which has to free it. On success the
    // string frees it when destroyed.
    if (!CreateRecord(string))
        return false;
    string->native = buffer;
    string->length = length;
    string->flags |= kZVStringFlagFacts;
    r_string = string;
    return true;
}

// Converts units to native bytes in a new terminated buffer when every unit has a native form.
// r_buffer is nullptr (and the result true) when some unit has none.
bool TryNativeFromUnits(const unichar_t *units, uint32_t count, char_t *&r_buffer)
{
    char_t *buffer;
    // False is kept for exhausted memory. A unit without a native form is an ordinary outcome,
    // told by the null buffer, so callers have to test both the result and the pointer.
    if (!ZVMemoryAllocate(size_t(count) + 1, buffer))
        return false;
    for (uint32_t i = 0; i < count; i++)
    {
        if (!ZVUnicodeCharToNative(units[i], buffer[i]))
        {
            ZVMemoryDeallocate(buffer);
            r_buffer = nullptr;
            return true;
        }
    }
    buffer[count] = 0;
    r_buffer = buffer;
    return true;
}

// The lossy native form of UTF-16 text in a new terminated buffer: one for one when every unit
// has a native form; otherwise the NFC form walked by characters, where a one-unit character
// with a native form keeps it, CR LF stays two bytes and any other character becomes "?".
bool NativeRenderingOfUnits(const unichar_t *units, uint32_t count, char_t *&r_buffer, uint32_t &r_length)
{
    char_t *buffer;
    if (!TryNativeFromUnits(units, count, buffer))
        return false;
    // The common case: nothing is lost and each byte stands for the unit at the same index, so the
    // length is unchanged.
    if (buffer != nullptr)
    {
        r_buffer = buffer;
        r_length = count;
        return true;
    }

    unichar_t *nfc;
    uint32_t nfc_count;
    // Normalizing first lets a base letter and its accent become one unit that may have a native
    // form, where a walk over the original text would see two units and write "?".
    if (!ZVUnicodeNormalizeNFC(units, count, nfc, nfc_count))
        return false;
    // Composition often leaves only native characters (e and a combining acute make e-acute).
    if (!TryNativeFromUnits(nfc, nfc_count, buffer))
    {
        ZVMemoryDeallocate(nfc);
        return false;
    }
    if (buffer != nullptr)
    {
        ZVMemoryDeallocate(nfc);
        r_buffer = buffer;
        r_length = nfc_count;
        return true;
    }
    // Every character is at least one unit, so the result is never longer than the NFC text.
    if (!ZVMemoryAllocate(size_t(nfc_count) + 1, buffer))
    {
        ZVMemoryDeallocate(nfc);
        return false;
    }

    uint32_t length = 0;
    // Takes the character in units [from, to) and writes at most to - from bytes, which is why the
    // buffer cannot overflow. A pair such as D83D DE00 gives one "?", and so does x followed by a
    // combining acute, because no single unit stands for them.
    auto emit = [&](uint32_t from, uint32_t to) {
        char_t c;
        if (to - from == 1 && ZVUnicodeCharToNative(nfc[from], c))
            buffer[length++] = c;
        else if (to - from == 2 && nfc[from] == 13 && nfc[from + 1] == 10)
        {
            buffer[length++] = 13;
            buffer[length++] = 10;
        }
        else
            buffer[length++] = '?';
    };

    // The walk by break iterator counts only when it reaches the very end of the text; otherwise
    // the simpler walk below starts over from the first unit.
    bool walked = false;
    ZVStringRef text = nullptr;
    ZVBreakIteratorRef iterator = nullptr;
    // The library's locale is made after the strings; before it exists (or after it is gone)
    // characters are code points with the combining marks that follow them.
    if (ZVDefaultLocale != nullptr && ZVStringCreateWithChars(nfc, nfc_count, text) &&
        ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeCharacter, iterator) &&
        ZVBreakIteratorSetText(iterator, text))
    {
        uint32_t from = 0;
        // The iterator answers the next boundary, and a value of zero or less ends the loop. The
        // upper bound keeps emit inside the NFC text.
        for (int32_t to = ZVBreakIteratorNext(iterator); to > 0 && uint32_t(to) <= nfc_count;
             to = ZVBreakIteratorNext(iterator))
        {
            emit(from, uint32_t(to));
            from = uint32_t(to);
        }
        // When the boundaries stop short of the end, the bytes already written are dropped by
        // setting the length back to 0, so the second walk does not append to a partial result.
        walked = from == nfc_count;
        if (!walked)
            length = 0;
    }
    // Reached on every outcome of the condition above, including those where iterator or text was
    // not made and is still null.
    ZVBreakIteratorRelease(iterator);
    ZVValueRelease(text);
    if (!walked)
    {
        uint32_t from = 0;
        while (from < nfc_count)
        {
            uint32_t to = from + 1;
            // A surrogate pair is taken whole, so it becomes one "?" rather than two.
            if (IsHighSurrogate(nfc[from]) && to < nfc_count && IsLowSurrogate(nfc[to]))
                to++;
            // Marks with a non-zero combining class are drawn into the character before them. The
            // mark may itself be a surrogate pair, in which case next has already moved past both
            // of its units.
            while (to < nfc_count)
            {
                uint32_t next = to + 1;
                codepoint_t c = nfc[to];
                if (IsHighSurrogate(nfc[to]) && next < nfc_count && IsLowSurrogate(nfc[next]))
                    c = ZVUnicodeSurrogatesToCodepoint(nfc[to], nfc[next++]);
                if (ZVUnicodeGetIntProperty(c, kZVUnicodePropertyCanonicalCombiningClass) == 0)
                    break;
                to = next;
            }
            // Line feed has combining class 0, so the mark loop stops before it and CR LF has to
            // be joined here. The test to == from + 1 makes sure that the CR carries no marks.
            if (nfc[from] == 13 && to == from + 1 && to < nfc_count && nfc[to] == 10)
                to++;
            emit(from, to);
            from = to;
        }
    }
    ZVMemoryDeallocate(nfc);
    buffer[length] = 0;
    r_buffer = buffer;
    r_length = length;
    return true;
}

// Makes an empty direct string indirect to the empty constant.
bool MakeIndirectToEmpty(ZVStringRef string)
{
    ZVStringRef empty;
    if (!RetainEmpty(empty))
        return false;
    // The reference to the empty string is taken before the buffer is freed, so a failure above
    // leaves the string as it was.
    ZVMemoryDeallocate(string->buffer);
    string->buffer = nullptr;
    string->capacity = 0;
    string->target = empty;
    string->flags |= kZVStringFlagIndirect;
    return true;
}

// Moves a direct mutable string's text into a new immutable string and makes the mutable string
// indirect to it. Fails with nothing changed (but perhaps a smaller buffer).
bool MoveTextIntoTarget(ZVStringRef string)
{
    if (string->length == 0)
        return MakeIndirectToEmpty(string);
    // The target is to be shared and not edited, so the spare room kept for appending is given
    // back first. This also sets the capacity to 0, which the new target relies on.
    if (!ZVStringShrink(string))
        return false;
    ZVStringRef target;
    if (!CreateRecord(target))
        return false;
    // The flags that describe the buffer travel with it. The mutable string keeps its own copies
    // and its old length, which are stale from now on; ZVStringResolve leads readers to the
    // target, and ZVStringMakeDirect overwrites them.
    target->flags |= string->flags & kStorageFlags;
    target->length = string->length;
    target->buffer = string->buffer;
    // The buffer must have one owner: left here, it would be a second pointer to memory that the
    // target frees.
    string->buffer = nullptr;
    string->capacity = 0;
    string->target = target;
    string->flags |= kZVStringFlagIndirect;
    return true;
}

bool AddConstant(ZVStringRef string)
{
    // The starting value is doubled before it is used, so the first allocation has room for 128
    // strings, the next for 256, and so on.
    if (s_constant_count == s_constant_capacity)
    {
        uint32_t capacity = s_constant_capacity == 0 ? 64 : s_constant_capacity;
        if (!ZVMemoryCheckedAdd(capacity, capacity, capacity))
            return ReportTooLong();
        ZVStringRef *constants;
        if (!ZVMemoryReallocate(s_constants, size_t(capacity) * sizeof(ZVStringRef), constants))
            return false;
        s_constants = constants;
        s_constant_capacity = capacity;
    }
    // The array takes over the caller's reference without retaining. The flag marks that this has
    // happened, so ZVStringConstant does not enter the same string twice.
    s_constants[s_constant_count++] = string;
    string->flags |= kFlagConstant;
    return true;
}

} // namespace

// ---- Library steps ------------------------------------------------------------------------

bool ZVStringInitialize()
{
    // A repeated call adds a reference to the empty string. On the first call RetainEmpty finds
    // the global still null and so builds the string that is stored in that same global.
    if (ZVEmptyString != nullptr)
        ZVValueRetain(ZVEmptyString);
    else if (!RetainEmpty(ZVEmptyString))
        return false;

    // Pairs each global with its text, so that creation is one loop.
    struct Constant
    {
        ZVStringRef *slot;
        const char *text;
    };
    static const Constant kConstants[] = {
        {&ZVTrueString, "true"},  {&ZVFalseString, "false"},  {&ZVMixedString, "mixed"},
        {&ZVCommaString, ","},    {&ZVNewlineString, "\n"}, {&ZVTabString, "\t"},
    };
    for (const Constant &constant : kConstants)
        if (!ZVStringCreateWithCString(constant.text, *constant.slot))
            return false;
    return true;
}

void ZVStringFinalize()
{
    // Strings from ZVStringConstant stay: callers keep them (often in statics) to the end of
    // the program, across a finalise and a later initialise.
    ZVStringRef *slots[] = {&ZVTabString,   &ZVNewlineString, &ZVCommaString, &ZVMixedString,
                            &ZVFalseString, &ZVTrueString,    &ZVEmptyString};
    // Each release drops the library's own reference. A mutable string that is indirect to the
    // empty constant holds a reference of its own, so its text survives the loss of the global.
    for (ZVStringRef *slot : slots)
    {
        ZVValueRelease(*slot);
        *slot = nullptr;
    }
}

void __ZVStringDestroy(ZVStringRef string)
{
    // Comes before the buffers are freed, so that a watcher can drop what it derived from this
    // string while the string is still whole.
    ZVStringForgetIfWatched(string);
    // An indirect string owns a reference to its target and no buffer; a direct one owns its
    // buffer and perhaps a native rendering.
    if ((string->flags & kZVStringFlagIndirect) != 0)
        ZVValueRelease(string->target);
    else
    {
        ZVMemoryDeallocate(string->buffer);
        ZVMemoryDeallocate(string->rendering);
    }
}

// ---- Creation -----------------------------------------------------------------------------

bool ZVStringCreateWithChars(const unichar_t *chars, uint32_t count, ZVStringRef &r_string)
{
    if (count == 0)
        return RetainEmpty(r_string);
    if (count > kMaximumLength)
        return ReportTooLong();

    char_t *native;
    // Storage is chosen by content: text whose units all have native forms becomes native at one
    // byte a unit, and equal texts created here therefore get the same kind of storage.
    if (!TryNativeFromUnits(chars, count, native))
        return false;
    if (native != nullptr)
    {
        if (CreateNativeWithBuffer(native, count, r_string))
            return true;
        ZVMemoryDeallocate(native);
        return false;
    }

    unichar_t *units;
    if (!ZVMemoryAllocate((size_t(count) + 1) * sizeof(unichar_t), units))
        return false;
    // The units are copied, so the caller's array may be freed or changed as soon as this returns.
    memcpy(units, chars, size_t(count) * sizeof(unichar_t));
    units[count] = 0;
    ZVStringRef string;
    if (!CreateRecord(string))
    {
        ZVMemoryDeallocate(units);
        return false;
    }
    // Some unit has no native form: can-be-native stays clear; the other facts are unknown.
    string->chars = units;
    string->length = count;
    string->flags |= kZVStringFlagUnicode;
    r_string = string;
    return true;
}

bool ZVStringCreateWithCharsAndRelease(unichar_t *chars, uint32_t count, ZVStringRef &r_string)
{
    // The array is freed only after success; on failure it still belongs to the caller. The string
    // holds its own copy, never this array.
    if (!ZVStringCreateWithChars(chars, count, r_string))
        return false;
    ZVMemoryDeallocate(chars);
    return true;
}

// A null pointer counts as the empty text. A length that does not fit is answered as UINT32_MAX,
// which is above kMaximumLength and so makes the creation that follows fail instead of cutting the
// text short.
static uint32_t WStringLength(const unichar_t *wstring)
{
    size_t length = 0;
    if (wstring != nullptr)
        while (wstring[length] != 0)
            length++;
    return length > kMaximumLength ? UINT32_MAX : uint32_t(length);
}

bool ZVStringCreateWithWString(const unichar_t *wstring, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(wstring, WStringLength(wstring), r_string);
}

bool ZVStringCreateWithWStringAndRelease(unichar_t *wstring, ZVStringRef &r_string)
{
    return ZVStringCreateWithCharsAndRelease(wstring, WStringLength(wstring), r_string);
}

bool ZVStringCreateWithNativeChars(const char_t *chars, uint32_t count, ZVStringRef &r_string)
{
    if (count == 0)
        return RetainEmpty(r_string);
    if (count > kMaximumLength)
        return ReportTooLong();
    char_t *buffer;
    if (!ZVMemoryAllocateSmall(size_t(count) + 1, buffer))
        return false;
    memcpy(buffer, chars, count);
    buffer[count] = 0;
    if (CreateNativeWithBuffer(buffer, count, r_string))
        return true;
    ZVMemoryDeallocate(buffer);
    return false;
}

bool ZVStringReplaceSoleNativeText(ZVStringRef string, const char_t *chars, uint32_t count)
{
    const ZVStringFlags kept = kZVStringFlagMutable | kZVStringFlagIndirect | kZVStringFlagUnicode;
    // Rewriting an immutable string is allowed only when nobody else can notice: one reference, no
    // entry in the unique table, and not the shared empty constant. Any other case returns false
    // with the string untouched.
    if (string->references != 1 || (string->flags & (kept | kZVValueFlagInterned)) != 0 || count == 0 ||
        count > kMaximumLength || string == ZVEmptyString)
        return false;
    // A larger text, or one much smaller, gets a buffer of its size (a small block stays put).
    if (count > string->length || count + 64 < string->length)
    {
        char_t *buffer;
        if (!ZVMemoryReallocate(string->native, size_t(count) + 1, buffer))
            return false;
        string->native = buffer;
    }
    // Comes after the last step that can fail and before the old bytes are overwritten, so
    // watchers are told only of a change that does happen.
    ZVStringForgetIfWatched(string);
    // A character of a walk, most often: one byte is written without the call.
    if (count == 1)
        string->native[0] = chars[0];
    else
        memcpy(string->native, chars, count);
    string->native[count] = 0;
    string->length = count;
    // Zero means that no spare room is recorded; ZVStringMakeRoom then reallocates before it
    // inserts.
    string->capacity = 0;
    ZVStringNoteNativeChange(string);
    return true;
}

// Replaces the text of a solely held string and may switch its storage between native and UTF-16.
// False leaves the text as it was, for the conditions below, for more than 16 units or when memory
// is exhausted.
bool ZVStringReplaceSoleText(ZVStringRef string, const unichar_t *chars, uint32_t count)
{
    const ZVStringFlags kept = kZVStringFlagMutable | kZVStringFlagIndirect;
    if (string->references != 1 || (string->flags & (kept | kZVValueFlagInterned)) != 0 || count == 0 ||
        count > kMaximumLength || string == ZVEmptyString)
        return false;
    // Short text only (a character, a cluster): its native form is tried on the stack.
    char_t native[16];
    if (count > sizeof native)
        return false;
    bool is_native = true;
    // Units below 0x80 are their own native byte and skip the conversion call. The loop stops at
    // the first unit without a native form.
    for (uint32_t i = 0; is_native && i < count; i++)
    {
        native[i] = char_t(chars[i]);
        is_native = chars[i] < 0x80 || ZVUnicodeCharToNative(chars[i], native[i]);
    }
    // Native to native needs no change of storage, so the simpler function does it.
    if (is_native && ZVStringStorageIsNative(string))
        return ZVStringReplaceSoleNativeText(string, native, count);
    // The buffer holds at least the old text; a walk going from UTF-16 characters to native
    // ones keeps it rather than resizing it at every change of storage.
    size_t size = is_native ? size_t(count) + 1 : (size_t(count) + 1) * sizeof(unichar_t);
    // Sizes are compared in bytes because the unit size may change. Going from one UTF-16 unit to
    // one native byte, 4 bytes are held and 2 are needed, so the buffer stays.
    size_t held = (size_t(string->length) + 1) * (ZVStringStorageIsNative(string) ? 1 : sizeof(unichar_t));
    void *buffer = string->buffer;
    if ((size > held || size + 64 < held) && !ZVMemoryReallocate(string->buffer, size, buffer))
        return false;
    ZVStringForgetIfWatched(string);
    // A UTF-16 text may have kept a native rendering of itself.
    ZVMemoryDeallocate(string->rendering);
    string->rendering = nullptr;
    string->rendering_length = 0;
    // Storing the buffer comes before the writes below, which reach it through native or chars.
    string->buffer = buffer;
    string->length = count;
    string->capacity = 0;
    if (is_native)
    {
        memcpy(string->native, native, count);
        string->native[count] = 0;
        ZVStringClearFlags(string, kZVStringFlagUnicode);
        ZVStringNoteNativeChange(string);
    }
    else
    {
        memcpy(string->chars, chars, size_t(count) * sizeof(unichar_t));
        string->chars[count] = 0;
        ZVStringSetFlags(string, kZVStringFlagUnicode);
        ZVStringNoteUnicodeChange(string);
    }
    return true;
}

bool ZVStringCreateWithNativeCharsAndRelease(char_t *chars, uint32_t count, ZVStringRef &r_string)
{
    if (count == 0)
    {
        // No buffer is adopted for an empty text: the shared constant is used and the caller's
        // memory is freed, so ownership ends as it does on the other successful paths.
        if (!RetainEmpty(r_string))
            return false;
        ZVMemoryDeallocate(chars);
        return true;
    }
    if (count > kMaximumLength)
        return ReportTooLong();
    // The record first, so that a failure leaves the caller's buffer where it was.
    ZVStringRef string;
    if (!CreateRecord(string))
        return false;
    char_t *buffer;
    // Fits the buffer to the text and makes room for the terminator, so the caller may pass an
    // array without one. The block may move, and the caller's pointer is not to be used after
    // success.
    if (!ZVMemoryReallocate(chars, size_t(count) + 1, buffer))
    {
        ZVValueRelease(string);
        return false;
    }
    buffer[count] = 0;
    string->native = buffer;
    string->length = count;
    string->flags |= kZVStringFlagFacts;
    r_string = string;
    return true;
}

// Follows the same rule as WStringLength: null gives 0, and an unrepresentable length gives a
// value that creation refuses.
static uint32_t CStringLength(const char *cstring)
{
    size_t length = cstring != nullptr ? strlen(cstring) : 0;
    return length > kMaximumLength ? UINT32_MAX : uint32_t(length);
}

bool ZVStringCreateWithCString(const char *cstring, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(cstring), CStringLength(cstring), r_string);
}

bool ZVStringCreateWithCStringAndRelease(char *cstring, ZVStringRef &r_string)
{
    if (!ZVStringCreateWithCString(cstring, r_string))
        return false;
    ZVMemoryDeallocate(cstring);
    return true;
}

// Returns a borrowed string that the caller must not release, or null on failure. Interning makes
// equal texts the same object, so two calls with the same text give the same pointer.
ZVStringRef ZVStringConstant(const char *cstring)
{
    ZVStringRef string, unique;
    if (!ZVStringCreateWithCString(cstring, string))
        return nullptr;
    if (!ZVValueInterAndRelease(string, unique))
    {
        ZVValueRelease(string);
        return nullptr;
    }
    // The table keeps one reference to each constant; further calls hand out borrowed ones.
    if ((unique->flags & kFlagConstant) != 0)
    {
        ZVValueRelease(unique);
        return unique;
    }
    if (!AddConstant(unique))
    {
        ZVValueRelease(unique);
        return nullptr;
    }
    return unique;
}

static bool CreateMutable(uint32_t capacity, bool unicode, ZVStringRef &r_string)
{
    uint32_t allocation;
    if (!ZVMemoryCheckedAdd(capacity, 64, allocation))
        return ReportTooLong();
    // Rounding down after adding 64 leaves more than the asked capacity, in whole blocks of 64
    // units. A capacity of 0 gives 64 units and one of 100 gives 128; the recorded capacity is one
    // less, for the terminator.
    allocation &= ~63u;
    ZVStringRef string;
    if (!CreateRecord(string))
        return false;
    // Only the terminator needs to be written.
    if (!ZVMemoryAllocateSmall(size_t(allocation) * UnitSize(unicode), string->buffer))
    {
        ZVValueRelease(string);
        return false;
    }
    memset(string->buffer, 0, UnitSize(unicode));
    string->capacity = allocation - 1;
    string->flags |= kZVStringFlagMutable | kZVStringFlagFacts | (unicode ? ZVStringFlags(kZVStringFlagUnicode) : 0u);
    r_string = string;
    return true;
}

bool ZVStringCreateMutable(uint32_t capacity, ZVStringRef &r_string)
{
    return CreateMutable(capacity, false, r_string);
}

bool ZVStringCreateMutableUnicode(uint32_t capacity, ZVStringRef &r_string)
{
    return CreateMutable(capacity, true, r_string);
}

// ---- Copies -------------------------------------------------------------------------------

bool ZVStringCopy(ZVStringRef string, ZVStringRef &r_copy)
{
    // An immutable string is its own copy, so only the reference count changes.
    if ((string->flags & kZVStringFlagMutable) == 0)
    {
        r_copy = ZVValueRetain(string);
        return true;
    }
    // The first copy of a mutable string moves the text out into a target; a second copy made
    // before any change just retains that same target. No characters are copied in either case.
    if ((string->flags & kZVStringFlagIndirect) == 0 && !MoveTextIntoTarget(string))
        return false;
    r_copy = ZVValueRetain(string->target);
    return true;
}

bool ZVStringCopyNative(ZVStringRef string, ZVStringRef &r_copy, const char_t *&r_native, uint32_t &r_length)
{
    // Asks before copying, so a UTF-16 string is refused without being made indirect. The bytes
    // returned belong to the copy and last as long as its reference is held.
    if (!ZVStringStorageIsNative(ZVStringResolve(string)) || !ZVStringCopy(string, r_copy))
        return false;
    ZVStringRef text = ZVStringResolve(r_copy);
    r_native = ZVStringStorageNative(text);
    r_length = ZVStringStorageLength(text);
    return true;
}

bool ZVStringCopyAndRelease(ZVStringRef string, ZVStringRef &r_copy)
{
    if ((string->flags & kZVStringFlagMutable) == 0)
    {
        r_copy = string;
        return true;
    }
    // With a single reference no other holder can see the string turn immutable, so no second
    // record is needed. An indirect string goes on to ZVStringCopy instead, which hands out its
    // target.
    if ((string->flags & kZVStringFlagIndirect) == 0 && string->references == 1)
    {
        // Held only by the caller: freeze in place, giving back room only when there is much.
        if (string->capacity > string->length + 64 && !ZVStringShrink(string))
        {
            ZVValueRelease(string);
            return false;
        }
        string->flags &= ~kZVStringFlagMutable;
        r_copy = string;
        return true;
    }
    bool copied = ZVStringCopy(string, r_copy);
    ZVValueRelease(string);
    return copied;
}

bool ZVStringMutableCopy(ZVStringRef string, ZVStringRef &r_copy)
{
    // The new record is made before the source is touched, so a failure here does not leave a
    // mutable source indirect for nothing.
    ZVStringRef copy = nullptr;
    if (!CreateRecord(copy))
        return false;
    ZVStringRef target;
    if (!ZVStringCopy(string, target))
    {
        ZVValueRelease(copy);
        return false;
    }
    // The copy starts without a buffer and shares the target's text; the characters are duplicated
    // later, by ZVStringMakeDirect, and only if the copy needs its own buffer.
    copy->target = target;
    copy->flags |= kZVStringFlagMutable | kZVStringFlagIndirect;
    r_copy = copy;
    return true;
}

bool ZVStringMutableCopyAndRelease(ZVStringRef string, ZVStringRef &r_copy)
{
    // An interned string held once still has its entry in the unique table, which must keep
    // seeing the same text.
    if (string->references == 1 && (string->flags & kZVValueFlagInterned) == 0)
    {
        // Turning immutable into mutable ends what was promised about fixed text: watchers are
        // told, and the rendering and the cached number, which edits would make stale, are
        // dropped.
        if ((string->flags & kZVStringFlagMutable) == 0)
        {
            ZVStringForgetIfWatched(string);
            ZVMemoryDeallocate(string->rendering);
            string->rendering = nullptr;
            string->rendering_length = 0;
            string->flags &= ~kZVStringFlagCachedNumber;
            string->flags |= kZVStringFlagMutable;
        }
        r_copy = string;
        return true;
    }
    bool copied = ZVStringMutableCopy(string, r_copy);
    ZVValueRelease(string);
    return copied;
}

bool ZVStringNativeCopy(ZVStringRef string, ZVStringRef &r_copy)
{
    if (ZVStringStorageIsNative(ZVStringResolve(string)))
        return ZVStringCopy(string, r_copy);
    ZVStringRef copy = nullptr;
    if (!ZVStringMutableCopy(string, copy))
        return false;
    // The copy must own its buffer before conversion, because the conversion frees the old units,
    // and they still belong to the source. The conversion may be lossy and may change the length.
    if (!ZVStringMakeDirect(copy) || !ZVStringConvertStorageToNative(copy))
    {
        ZVValueRelease(copy);
        return false;
    }
    return ZVStringCopyAndRelease(copy, r_copy);
}

bool ZVStringCopySubstring(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef &r_copy)
{
    ZVStringRef text = ZVStringResolve(string);
    // A count beyond the length, such as UINT32_MAX for "to the end", asks for the whole text from
    // 0 and shares it instead of duplicating it.
    if (start == 0 && count > text->length)
        return ZVStringCopy(string, r_copy);
    ClampRange(text->length, start, count, start, count);
    // The substring of UTF-16 text goes through ZVStringCreateWithChars, so it becomes native when
    // the part left out held the only units without a native form.
    if (ZVStringStorageIsNative(text))
        return ZVStringCreateWithNativeChars(text->native + start, count, r_copy);
    return ZVStringCreateWithChars(text->chars + start, count, r_copy);
}

bool ZVStringCopySubstringAndRelease(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef &r_copy)
{
    // The source's reference is dropped whether or not the copy succeeded. The substring holds its
    // own data or its own reference, so it does not depend on the source.
    bool copied = ZVStringCopySubstring(string, start, count, r_copy);
    ZVValueRelease(string);
    return copied;
}

bool ZVStringMutableCopySubstring(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef &r_copy)
{
    ZVStringRef text = ZVStringResolve(string);
    ClampRange(text->length, start, count, start, count);
    bool unicode = !ZVStringStorageIsNative(text);
    // Room for the text and its terminator by the growth rule (count <= kMaximumLength).
    ZVStringRef copy = nullptr;
    // The copy takes the storage of the source, even when this part of a UTF-16 text would fit
    // native bytes, so the units can be copied as they stand.
    if (!CreateMutable(count + 1, unicode, copy))
        return false;
    size_t unit = UnitSize(unicode);
    memcpy(copy->buffer, static_cast<const char *>(text->buffer) + size_t(start) * unit, size_t(count) * unit);
    copy->length = count;
    if (unicode)
    {
        // A part of the text keeps what is known of the whole.
        copy->flags &= ~kZVStringFlagFacts;
        copy->flags |= text->flags & kZVStringFlagFacts;
    }
    r_copy = copy;
    return true;
}

bool ZVStringMutableCopySubstringAndRelease(ZVStringRef string, uint32_t start, uint32_t count,
                                            ZVStringRef &r_copy)
{
    bool copied = ZVStringMutableCopySubstring(string, start, count, r_copy);
    ZVValueRelease(string);
    return copied;
}

// ---- Storage steps ------------------------------------------------------------------------

// ---- Watching -------------------------------------------------------------------------------

// The watched strings, oldest first: a watch beyond the limit ends the oldest one.
static ZVStringRef s_watched[kZVStringWatchLimit];
// Runs parallel to s_watched: entry i is the function to call when the watch on string i ends, and
// the two arrays are always shifted together.
static void (*s_forget[kZVStringWatchLimit])(ZVStringRef);
static uint32_t s_watch_count = 0;

// Ends the watch on a string and calls its function once. A string that is not in the list merely
// has its flag cleared.
void ZVStringEndWatch(ZVStringRef string)
{
    string->flags &= ~kZVStringFlagWatched;
    for (uint32_t i = 0; i < s_watch_count; i++)
    {
        if (s_watched[i] != string)
            continue;
        // The function is saved and the entry removed before the call, so the list is already
        // consistent if the called function starts or ends another watch.
        void (*forget)(ZVStringRef) = s_forget[i];
        for (uint32_t k = i + 1; k < s_watch_count; k++)
        {
            s_watched[k - 1] = s_watched[k];
            s_forget[k - 1] = s_forget[k];
        }
        s_watch_count--;
        if (forget != nullptr)
            forget(string);
        return;
    }
}

void ZVStringWatch(ZVStringRef string, void (*forget)(ZVStringRef))
{
    // A mutable string is not watched, since its text may change at any edit.
    if (string == nullptr || (string->flags & kZVStringFlagMutable) != 0)
        return;
    // Watching again replaces the function without calling the old one, and the string keeps its
    // place in the order of age.
    if ((string->flags & kZVStringFlagWatched) != 0)
    {
        for (uint32_t i = 0; i < s_watch_count; i++)
            if (s_watched[i] == string)
                s_forget[i] = forget;
        return;
    }
    // Removing the oldest entry calls its function and shifts the others down, which leaves the
    // last place free for the new one.
    if (s_watch_count == kZVStringWatchLimit)
        ZVStringEndWatch(s_watched[0]);
    s_watched[s_watch_count] = string;
    s_forget[s_watch_count] = forget;
    s_watch_count++;
    string->flags |= kZVStringFlagWatched;
}

bool ZVStringMakeDirect(ZVStringRef string)
{
    if ((string->flags & kZVStringFlagIndirect) == 0)
        return true;
    ZVStringRef target = string->target;
    // The flags are read before the target can be released, because they describe the buffer that
    // is about to be taken or copied.
    ZVStringFlags moved = target->flags & kStorageFlags;
    // An interned target keeps its text: its entry in the unique table is found by it.
    if (target->references == 1 && (target->flags & kZVValueFlagInterned) == 0 && target != ZVEmptyString)
    {
        // The string holds the target's only reference, so the buffer can be taken without
        // copying. The target's pointer is cleared, or the release below would free the buffer now
        // in use here.
        string->buffer = target->buffer;
        string->length = target->length;
        string->capacity = target->capacity;
        target->buffer = nullptr;
        target->length = 0;
    }
    else
    {
        size_t bytes = (size_t(target->length) + 1) * UnitSize((moved & kZVStringFlagUnicode) != 0);
        void *buffer;
        // The target has other holders or must keep its text, so it is duplicated with its
        // terminator. A failure returns before any field changes and the string stays indirect.
        if (!ZVMemoryAllocateCopy(target->buffer, bytes, buffer))
            return false;
        string->buffer = buffer;
        string->length = target->length;
        string->capacity = 0;
    }
    // The stale storage flags are replaced by those of the buffer now held. A cached number stays
    // behind with the target, since this string is about to be open to edits.
    string->flags = (string->flags & ~(kStorageFlags | kZVStringFlagIndirect | kZVStringFlagCachedNumber)) | moved;
    ZVValueRelease(target);
    return true;
}

// Opens a gap of count units at index in a direct string, with an index past the end meaning the
// end. The gap holds leftover units that the caller must fill, and the flags about the text are
// left for the caller to bring up to date.
bool ZVStringMakeRoom(ZVStringRef string, uint32_t index, uint32_t count)
{
    if (count == 0)
        return true;
    uint32_t length = string->length;
    if (index > length)
        index = length;
    uint32_t new_length;
    if (!ZVMemoryCheckedAdd(length, count, new_length) || new_length > kMaximumLength)
        return ReportTooLong();
    size_t unit = UnitSize(!ZVStringStorageIsNative(string));
    if (string->capacity == 0 || string->capacity < new_length)
    {
        // At least 64 units more, and half as much again for a long text, so that appending
        // piece by piece reallocates a logarithmic number of times rather than once per 64 units.
        uint32_t extra = new_length / 2 > 64 ? new_length / 2 : 64;
        uint32_t allocation;
        if (!ZVMemoryCheckedAdd(new_length, extra, allocation))
        {
            // Near the 32-bit limit the half as much again may not fit although the text does, so
            // the smaller step is tried before giving up.
            if (!ZVMemoryCheckedAdd(new_length, 64, allocation))
                return ReportTooLong();
        }
        allocation &= ~63u;
        void *buffer;
        if (!ZVMemoryReallocateText(string->buffer, size_t(allocation) * unit, buffer))
            return false;
        string->buffer = buffer;
        string->capacity = allocation - 1;
    }
    char *bytes = static_cast<char *>(string->buffer);
    // The one unit added to the tail's length is the terminator, which moves along with it. The
    // ranges may overlap, hence memmove.
    memmove(bytes + (size_t(index) + count) * unit, bytes + size_t(index) * unit, (size_t(length - index) + 1) * unit);
    string->length = new_length;
    return true;
}

void ZVStringRemoveUnits(ZVStringRef string, uint32_t index, uint32_t count)
{
    uint32_t length = string->length;
    if (index > length)
        index = length;
    // With length 10, index 8 and count 5 only 2 units are removed. Subtracting from the length,
    // rather than adding index and count, cannot overflow.
    if (count > length - index)
        count = length - index;
    if (count == 0)
        return;
    size_t unit = UnitSize(!ZVStringStorageIsNative(string));
    char *bytes = static_cast<char *>(string->buffer);
    // Moves the tail and its terminator down over the gap. The buffer keeps its size, so this step
    // cannot fail.
    memmove(bytes + size_t(index) * unit, bytes + (size_t(index) + count) * unit,
            (size_t(length - index - count) + 1) * unit);
    string->length = length - count;
}

bool ZVStringShrink(ZVStringRef string)
{
    size_t bytes = (size_t(string->length) + 1) * UnitSize(!ZVStringStorageIsNative(string));
    void *buffer;
    if (!ZVMemoryReallocate(string->buffer, bytes, buffer))
        return false;
    string->buffer = buffer;
    string->capacity = 0;
    return true;
}

// Takes ownership of the buffer and frees the old one. The storage flag is not touched, so the
// caller must see that it matches the kind of units in the new buffer.
void ZVStringAdoptBuffer(ZVStringRef string, void *buffer, uint32_t length, uint32_t capacity)
{
    ZVMemoryDeallocate(string->buffer);
    string->buffer = buffer;
    string->length = length;
    string->capacity = capacity;
}

bool ZVStringConvertStorageToUnicode(ZVStringRef string)
{
    if (!ZVStringStorageIsNative(string))
        return true;
    // The capacity is counted in units, so allocating the same number of wider units keeps the
    // recorded capacity true without changing it.
    uint32_t room = string->capacity != 0 ? string->capacity : string->length;
    unichar_t *units;
    if (!ZVMemoryAllocate((size_t(room) + 1) * sizeof(unichar_t), units))
        return false;
    // Each native byte becomes exactly one unit, so the length and all indices into the text stay
    // valid.
    ZVNativeCharsToUnicode(string->native, string->length, units);
    units[string->length] = 0;
    if ((string->flags & kZVStringFlagMutable) != 0)
        ZVMemoryDeallocate(string->native);
    else
    {
        // Other holders may still read the native bytes: they stay as the native rendering.
        ZVMemoryDeallocate(string->rendering);
        string->rendering = string->native;
        string->rendering_length = string->length;
    }
    string->chars = units;
    string->flags &= ~(kZVStringFlagChecked | kZVStringFlagCachedNumber);
    string->flags |= kZVStringFlagUnicode | kZVStringFlagFacts;
    return true;
}

bool ZVStringConvertStorageToNative(ZVStringRef string)
{
    if (ZVStringStorageIsNative(string))
        return true;
    char_t *buffer;
    uint32_t length;
    // The rendering is built completely before the old units are freed, so exhausted memory leaves
    // the string unchanged.
    if (!NativeRenderingOfUnits(string->chars, string->length, buffer, length))
        return false;
    ZVMemoryDeallocate(string->chars);
    ZVMemoryDeallocate(string->rendering);
    string->rendering = nullptr;
    string->rendering_length = 0;
    // The length may be smaller than before, because a composed character or one written as "?"
    // can stand for several units. Indices taken earlier may no longer fit.
    string->native = buffer;
    string->length = length;
    string->capacity = 0;
    string->flags &= ~(kZVStringFlagUnicode | kZVStringFlagChecked | kZVStringFlagCachedNumber);
    string->flags |= kZVStringFlagFacts;
    return true;
}

// Whether the character may join the one before or after it in a grapheme cluster (the break
// classes Extend, ZWJ, SpacingMark, Prepend, L, V and T), or has a non-zero combining class.
static bool LooksUpJoinsCluster(codepoint_t c)
{
    switch (ZVUnicodeGetIntProperty(c, kZVUnicodePropertyGraphemeClusterBreak))
    {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
    case U_GCB_PREPEND:
    case U_GCB_L:
    case U_GCB_V:
    case U_GCB_T:
        return true;
    default:
        return ZVUnicodeGetIntProperty(c, kZVUnicodePropertyCanonicalCombiningClass) != 0;
    }
}

// The units of the basic plane whose answer is known, and those among them that join a cluster:
// a text's walk asks of each unit, and an answer takes two property look-ups.
ZV_LARGE_ZERO_STATIC static std::atomic<uint64_t> s_cluster_known[65536 / 64];
ZV_LARGE_ZERO_STATIC static std::atomic<uint64_t> s_cluster_joins[65536 / 64];

static bool JoinsCluster(codepoint_t c)
{
    // The tables cover U+0000 to U+FFFF, one bit for each value in 1024 words; larger code points
    // are looked up each time.
    if (c > 0xFFFF)
        return LooksUpJoinsCluster(c);
    uint64_t bit = uint64_t(1) << (c & 63);
    // The acquire here pairs with the release that sets the known bit. A thread that sees the bit
    // known therefore also sees the answer stored before it.
    if ((s_cluster_known[c >> 6].load(std::memory_order_acquire) & bit) != 0)
        return (s_cluster_joins[c >> 6].load(std::memory_order_relaxed) & bit) != 0;
    bool joins = LooksUpJoinsCluster(c);
    // The answer must be stored before the known bit, or another thread could read a missing join
    // as a settled no. Two threads that look up the same character set the same bits, which does
    // no harm.
    if (joins)
        s_cluster_joins[c >> 6].fetch_or(bit, std::memory_order_relaxed);
    s_cluster_known[c >> 6].fetch_or(bit, std::memory_order_release);
    return joins;
}

void ZVStringCheckFacts(ZVStringRef string)
{
    ZVStringRef text = ZVStringResolve(string);
    ZVStringFlags flags = text->flags;
    // Nothing is left to learn for native text, for text already checked, or when both facts are
    // already known to hold.
    if ((flags & kZVStringFlagUnicode) == 0 || (flags & kZVStringFlagChecked) != 0 ||
        (flags & (kZVStringFlagSimple | kZVStringFlagUncombined)) == (kZVStringFlagSimple | kZVStringFlagUncombined))
        return;
    const unichar_t *units = text->chars;
    uint32_t length = text->length;
    bool pair = false, combined = false;
    for (uint32_t i = 0; i < length; i++)
    {
        // The two halves of a pair are judged as one code point. Flag letters, which join in twos,
        // lie outside the basic plane, so they show up as pairs and keep the simple fact from
        // being set.
        codepoint_t c = units[i];
        if (IsHighSurrogate(units[i]) && i + 1 < length && IsLowSurrogate(units[i + 1]))
        {
            pair = true;
            c = ZVUnicodeSurrogatesToCodepoint(units[i], units[i + 1]);
            i++;
        }
        // Characters count as code units only where no two units make one grapheme cluster:
        // besides marks of a non-zero class, joiners, spacing marks, prepended signs, conjoining
        // jamo and CR LF clear the fact. Native-range characters below U+0300 join nothing.
        if (c >= 0x300 ? JoinsCluster(c) : c == 13 && i + 1 < length && units[i + 1] == 10)
            combined = true;
    }
    if (!pair)
        flags |= kZVStringFlagSimple;
    if (combined)
        flags &= ~kZVStringFlagUncombined;
    else
        flags |= kZVStringFlagUncombined;
    // The flags are written once, with the checked mark included, so a text with a pair or a
    // joined character is not scanned again by the next question.
    text->flags = flags | kZVStringFlagChecked;
}

// ---- Accessors ----------------------------------------------------------------------------

uint32_t ZVStringGetLength(ZVStringRef string)
{
    return ZVStringResolve(string)->length;
}

unichar_t ZVStringGetCharAtIndex(ZVStringRef string, uint32_t index)
{
    ZVStringRef text = ZVStringResolve(string);
    // The index counts units and must be below the length; it is not checked here.
    return ZVStringStorageIsNative(text) ? ZVNativeCharToUnicode(text->native[index]) : text->chars[index];
}

char_t ZVStringGetNativeCharAtIndex(ZVStringRef string, uint32_t index)
{
    ZVStringRef text = ZVStringResolve(string);
    return ZVStringStorageIsNative(text) ? text->native[index] : ZVUnicodeCharToNativeOrQuestion(text->chars[index]);
}

uint32_t ZVStringGetChars(ZVStringRef string, uint32_t start, uint32_t count, unichar_t *buffer)
{
    ZVStringRef text = ZVStringResolve(string);
    // Returns the number of units actually written, which is less than asked when the range runs
    // past the end. No terminator is added.
    ClampRange(text->length, start, count, start, count);
    if (ZVStringStorageIsNative(text))
        ZVNativeCharsToUnicode(text->native + start, count, buffer);
    else if (count != 0)
        memcpy(buffer, text->chars + start, size_t(count) * sizeof(unichar_t));
    return count;
}

uint32_t ZVStringGetNativeChars(ZVStringRef string, uint32_t start, uint32_t count, char_t *buffer)
{
    ZVStringRef text = ZVStringResolve(string);
    ClampRange(text->length, start, count, start, count);
    if (ZVStringStorageIsNative(text))
    {
        if (count != 0)
            memcpy(buffer, text->native + start, count);
    }
    else
    {
        uint32_t written;
        ZVUnicodeCharsToNative(text->chars + start, count, buffer, written, '?');
    }
    // The answer is the number of units in the clamped range; ZVStringConvertToNativeBuffer sizes
    // its buffer and places its terminator by the same count.
    return count;
}

codepoint_t ZVStringGetCodepointAtIndex(ZVStringRef string, uint32_t index)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t length = text->length;
    if (ZVStringStorageIsNative(text))
        return index < length ? ZVNativeCharToUnicode(text->native[index]) : 0;
    ZVStringCheckFacts(text);
    const unichar_t *units = text->chars;
    uint32_t offset = index;
    // Without pairs the index is the offset; otherwise the text is walked from its start, so the
    // cost grows with the index. In D83D DE00 0041, index 1 leads to offset 2, the letter A.
    if ((text->flags & kZVStringFlagSimple) == 0)
    {
        offset = 0;
        for (uint32_t n = 0; n < index && offset < length; n++)
            offset += IsHighSurrogate(units[offset]) && offset + 1 < length && IsLowSurrogate(units[offset + 1]) ? 2 : 1;
    }
    if (offset >= length)
        return 0;
    if (IsHighSurrogate(units[offset]) && offset + 1 < length && IsLowSurrogate(units[offset + 1]))
        return ZVUnicodeSurrogatesToCodepoint(units[offset], units[offset + 1]);
    return units[offset];
}

bool ZVStringIsSurrogatePairAt(ZVStringRef string, uint32_t index)
{
    ZVStringRef text = ZVStringResolve(string);
    // The test index < length comes first, so the subtraction cannot wrap.
    return !ZVStringStorageIsNative(text) && index < text->length && text->length - index >= 2 &&
           IsHighSurrogate(text->chars[index]) && IsLowSurrogate(text->chars[index + 1]);
}

uint32_t ZVUnicodeCodepointToUTF16(codepoint_t codepoint, unichar_t *units)
{
    if (codepoint < 0x10000)
    {
        units[0] = unichar_t(codepoint);
        return 1;
    }
    // The subtraction wraps in 16 bits, which amounts to adding 0xD7C0. For U+1F600 the shift
    // gives 0x7D and the result is 0xD83D, and the low ten bits, 0x200, give 0xDE00.
    units[0] = unichar_t((codepoint >> 10) - 10304);
    units[1] = unichar_t((codepoint & 0x3FF) | 0xDC00);
    return 2;
}

bool ZVStringIsNative(ZVStringRef string) { return ZVStringStorageIsNative(ZVStringResolve(string)); }
bool ZVStringIsMutable(ZVStringRef string) { return (string->flags & kZVStringFlagMutable) != 0; }
// Reads the flag as it stands, without scanning. False for a UTF-16 text may mean that the fact is
// not known yet; ZVStringUnitsAreCharacters runs the check first.
bool ZVStringIsSimple(ZVStringRef string) { return (ZVStringResolve(string)->flags & kZVStringFlagSimple) != 0; }
bool ZVStringIsUncombined(ZVStringRef string)
{
    return (ZVStringResolve(string)->flags & kZVStringFlagUncombined) != 0;
}

bool ZVStringUnitsAreCharacters(ZVStringRef string)
{
    ZVStringRef text = ZVStringResolve(string);
    if (ZVStringStorageIsNative(text))
        return true;
    ZVStringCheckFacts(text);
    return (text->flags & (kZVStringFlagSimple | kZVStringFlagUncombined)) ==
           (kZVStringFlagSimple | kZVStringFlagUncombined);
}

bool ZVStringCanBeNative(ZVStringRef string)
{
    ZVStringRef text = ZVStringResolve(string);
    return ZVStringStorageIsNative(text) || (text->flags & kZVStringFlagCanBeNative) != 0;
}

bool ZVStringIsEmpty(ZVStringRef string)
{
    return string == nullptr || ZVStringResolve(string)->length == 0;
}

uint32_t ZVStringCopyNativeChars(ZVStringRef string, char_t *r_chars, uint32_t room)
{
    uint32_t length;
    // UINT32_MAX marks failure and cannot be taken for a length, since kMaximumLength is one less.
    // The string is not converted: UTF-16 storage is refused even if the text could be native.
    const char_t *native = ZVStringPeekNativeChars(string, length);
    if (native == nullptr || length > room)
        return UINT32_MAX;
    ZVStringCopyNativeUnits(r_chars, native, length);
    return length;
}

const char_t *ZVStringGetNativeCharPointer(ZVStringRef string)
{
    // May give a mutable string its own buffer but does not convert it; null means UTF-16 storage
    // or exhausted memory.
    if (!ZVStringMakeDirect(string))
        return nullptr;
    return ZVStringStorageIsNative(string) ? string->native : nullptr;
}

const char_t *ZVStringPeekNativeChars(ZVStringRef string, uint32_t &r_length)
{
    // Unlike ZVStringGetNativeCharPointer this changes nothing, so the bytes may belong to the
    // target of an indirect string. When null is returned, r_length is not set.
    ZVStringRef text = ZVStringResolve(string);
    if (!ZVStringStorageIsNative(text))
        return nullptr;
    r_length = ZVStringStorageLength(text);
    return ZVStringStorageNative(text);
}

const unichar_t *ZVStringGetCharPointer(ZVStringRef string)
{
    // An empty immutable string (the shared empty constant above all) stays native.
    if ((string->flags & kZVStringFlagMutable) == 0 && string->length == 0 && ZVStringStorageIsNative(string))
        return kNoUnits;
    // An immutable string also switches to UTF-16 here, and its former bytes become its rendering,
    // so native pointers handed out earlier stay valid.
    if (!ZVStringMakeDirect(string) || !ZVStringConvertStorageToUnicode(string))
        return nullptr;
    return string->chars;
}

const char_t *ZVStringNativizeAndGetChars(ZVStringRef string, uint32_t &r_length)
{
    if (string == nullptr)
        return nullptr;
    // For a mutable string the conversion is permanent: characters without a native form are
    // replaced by "?" in the string itself.
    if ((string->flags & kZVStringFlagMutable) != 0)
    {
        // The caller's own string changes in place.
        if (!ZVStringMakeDirect(string) || !ZVStringConvertStorageToNative(string))
            return nullptr;
        r_length = string->length;
        return string->native;
    }
    if (ZVStringStorageIsNative(string))
    {
        r_length = string->length;
        return string->native;
    }
    // The rendering is made on the first request and kept with the string, so the pointer lasts as
    // long as the string and later calls cost nothing. The UTF-16 text itself is unchanged.
    if (string->rendering == nullptr &&
        !NativeRenderingOfUnits(string->chars, string->length, string->rendering, string->rendering_length))
        return nullptr;
    r_length = string->rendering_length;
    return string->rendering;
}

const char *ZVStringGetNativeCString(ZVStringRef string)
{
    uint32_t length;
    return reinterpret_cast<const char *>(ZVStringNativizeAndGetChars(string, length));
}

uint32_t ZVStringNativize(ZVStringRef string)
{
    uint32_t length;
    // Zero can mean a null string, an empty text or a failure; the three are not told apart.
    return ZVStringNativizeAndGetChars(string, length) != nullptr ? length : 0;
}

bool ZVStringResolvesLeftToRight(ZVStringRef string)
{
    ZVStringRef text = ZVStringResolve(string);
    // Text that is native, or known to fit native bytes, is answered as left to right without
    // looking at its characters.
    if (ZVStringStorageIsNative(text) || (text->flags & kZVStringFlagCanBeNative) != 0)
        return true;
    return ZVStringGetFirstStrongDirection(string, 0) != 1;
}

bool ZVStringSetCachedNumber(ZVStringRef string, double number)
{
    // A mutable string is refused because an edit would leave the number describing an older text.
    if ((string->flags & kZVStringFlagMutable) != 0)
        return false;
    string->number = number;
    string->flags |= kZVStringFlagCachedNumber;
    return true;
}

bool ZVStringGetCachedNumber(ZVStringRef string, double &r_number)
{
    // Resolving first lets a mutable string that still shares its target use the number kept
    // there.
    ZVStringRef text = ZVStringResolve(string);
    if ((text->flags & kZVStringFlagCachedNumber) == 0)
        return false;
    r_number = text->number;
    return true;
}

// ---- Conversions out ----------------------------------------------------------------------

bool ZVStringConvertToUTF16(ZVStringRef string, unichar_t *&r_units, uint32_t &r_count)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t length = text->length;
    unichar_t *units;
    // The result is a terminated copy that the caller must free; the string's own storage does not
    // change.
    if (!ZVMemoryAllocate((size_t(length) + 1) * sizeof(unichar_t), units))
        return false;
    if (ZVStringStorageIsNative(text))
        ZVNativeCharsToUnicode(text->native, length, units);
    else
        memcpy(units, text->chars, size_t(length) * sizeof(unichar_t));
    units[length] = 0;
    r_units = units;
    r_count = length;
    return true;
}

bool ZVStringConvertToWString(ZVStringRef string, unichar_t *&r_units)
{
    uint32_t count;
    // The count is dropped, so a text that itself contains a zero unit will look shorter to a
    // reader that stops at the terminator.
    return ZVStringConvertToUTF16(string, r_units, count);
}

bool ZVStringConvertToNativeBuffer(ZVStringRef string, char_t *&r_bytes, uint32_t &r_count)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t length = text->length;
    char_t *bytes;
    if (!ZVMemoryAllocate(size_t(length) + 1, bytes))
        return false;
    ZVStringGetNativeChars(text, 0, length, bytes);
    bytes[length] = 0;
    r_bytes = bytes;
    r_count = length;
    return true;
}

bool ZVStringConvertToCString(ZVStringRef string, char *&r_bytes)
{
    char_t *bytes;
    uint32_t count;
    if (!ZVStringConvertToNativeBuffer(string, bytes, count))
        return false;
    r_bytes = reinterpret_cast<char *>(bytes);
    return true;
}

bool ZVStringConvertToUTF8(ZVStringRef string, char *&r_bytes, uint32_t &r_count)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t length = text->length;
    // A unit takes at most 3 bytes (a pair 4 for its two units): the count must fit 32 bits.
    if (uint64_t(length) * 3 >= UINT32_MAX)
        return ReportTooLong();
    const unichar_t *units = text->chars;
    unichar_t *converted = nullptr;
    // ASCII bytes are already UTF-8, so the text is copied directly without going through UTF-16.
    if (ZVStringStorageIsNative(text) && ZVNativeIsAscii(text->native, length))
    {
        char *bytes;
        if (!ZVMemoryAllocate(size_t(length) + 1, bytes))
            return false;
        if (length != 0)
            memcpy(bytes, text->native, length);
        bytes[length] = 0;
        r_bytes = bytes;
        r_count = length;
        return true;
    }
    if (ZVStringStorageIsNative(text))
    {
        // Native bytes above the ASCII range need two or more bytes in UTF-8, so they pass through
        // a temporary UTF-16 copy that is freed on each path after this point.
        uint32_t count;
        if (!ZVStringConvertToUTF16(text, converted, count))
            return false;
        units = converted;
    }
    // The first call has no output and measures; the second writes into a buffer of exactly that
    // size, with one more byte for the terminator.
    uint32_t count = ZVUTF8Encode(units, length, nullptr, 0);
    uint8_t *bytes;
    if (!ZVMemoryAllocate(size_t(count) + 1, bytes))
    {
        ZVMemoryDeallocate(converted);
        return false;
    }
    memset(bytes, 0, size_t(count) + 1);
    ZVUTF8Encode(units, length, bytes, count);
    ZVMemoryDeallocate(converted);
    r_bytes = reinterpret_cast<char *>(bytes);
    r_count = count;
    return true;
}

bool ZVStringConvertToUTF8String(ZVStringRef string, char *&r_bytes)
{
    uint32_t count;
    return ZVStringConvertToUTF8(string, r_bytes, count);
}

bool ZVStringNormalizedConvertToNativeBuffer(ZVStringRef string, char_t *&r_bytes, uint32_t &r_count)
{
    ZVStringRef normalized;
    // Composing first lets e followed by a combining acute reach the native buffer as one byte for
    // e-acute instead of as two separate units.
    if (!ZVStringNormalizedCopyNFC(string, normalized))
        return false;
    bool converted = ZVStringConvertToNativeBuffer(normalized, r_bytes, r_count);
    ZVValueRelease(normalized);
    return converted;
}

bool ZVStringNormalizedConvertToCString(ZVStringRef string, char *&r_bytes)
{
    char_t *bytes;
    uint32_t count;
    if (!ZVStringNormalizedConvertToNativeBuffer(string, bytes, count))
        return false;
    r_bytes = reinterpret_cast<char *>(bytes);
    return true;
}
