// Editing of mutable strings, case mapping, normalised copies and division. Every write goes
// through one routine that replaces a range of a direct mutable string by native or UTF-16
// units: text stays native while everything written into it has a native form, and the whole
// string moves to UTF-16 storage the first time a unit without one arrives.

#include "foundation/string_edit.h"

#include <cstring>

#include "foundation/array.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/native_chars.h"
#include "foundation/string_compare.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"

// Folded and caseless comparison take the same branch wherever this test is used: single-byte
// replacement, the native finder, folding and the keys of a split.
static inline bool IsCaseless(ZVStringCompareOptions options)
{
    return options == kZVStringOptionCompareFolded || options == kZVStringOptionCompareCaseless;
}

// Only mutable strings are edited: an immutable one may be shared.
static bool PrepareForChange(ZVStringRef string)
{
    // A null or immutable string is refused with false before anything is touched, so callers can
    // pass that result straight on.
    if (string == nullptr || !ZVStringHasFlag(string, kZVStringFlagMutable))
        return false;
    // From here on the string's own buffer and length may be read and written. The callers rely on
    // this order: they take lengths, offsets and buffer pointers after this call, not before it.
    return ZVStringMakeDirect(string);
}

// Stops at the first unit without a native form. An empty run counts as native, so a pure removal
// does not move a native string to UTF-16.
static inline bool AllNative(const unichar_t *units, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        char_t c;
        if (!ZVUnicodeCharToNative(units[i], c))
            return false;
    }
    return true;
}

// Replaces the clamped range [start, start + count) of a direct mutable string by n units,
// native bytes or UTF-16. The source must not lie in the string's own buffer.
static bool WriteUnits(ZVStringRef string, uint32_t start, uint32_t count, const void *source, uint32_t n,
                       bool source_native)
{
    // A start of UINT32_MAX is clamped to the end of the text, which is how the appends reach this
    // routine, and a count of UINT32_MAX takes the rest of the text.
    ZVRange range = ZVStringClampRange(ZVStringStorageLength(string), start, count);
    const unichar_t *units = static_cast<const unichar_t *>(source);
    const char_t *chars = static_cast<const char_t *>(source);

    // The storage is settled before room is made, because the gap and the target pointer below are
    // counted in units of the final storage. The range computed above stays valid across the
    // conversion, since a native byte becomes one UTF-16 unit.
    if (ZVStringStorageIsNative(string) && !source_native && !AllNative(units, n))
    {
        if (!ZVStringConvertStorageToUnicode(string))
            return false;
    }

    // The tail is shifted so that the range becomes exactly n units long. Replacing 2 units at
    // offset 3 by 5 opens a gap of 3 at offset 5, and the text is then written to 3 up to 8.
    // Replacing 5 units at offset 3 by 2 removes 3 units at offset 5.
    if (n > range.length)
    {
        if (!ZVStringMakeRoom(string, range.offset + range.length, n - range.length))
            return false;
    }
    else if (n < range.length)
        ZVStringRemoveUnits(string, range.offset + n, range.length - n);

    if (ZVStringStorageIsNative(string))
    {
        // The target is taken after room was made, because making room can move the buffer.
        char_t *target = string->native + range.offset;
        if (source_native)
            memcpy(target, chars, n);
        else
        {
            uint32_t written;
            // The '?' substitute is not reached here: UTF-16 units arrive in native storage just
            // when AllNative has accepted them. The written count is not needed, as such a unit
            // gives one byte.
            ZVUnicodeCharsToNative(units, n, target, written, '?');
        }
        ZVStringNoteNativeChange(string);
    }
    else
    {
        unichar_t *target = string->chars + range.offset;
        if (source_native)
        {
            ZVNativeCharsToUnicode(chars, n, target);
            // When the new text is shorter than the range, units have also left the string, so the
            // removal is noted besides the native text that came in.
            if (range.length > n)
                ZVStringNoteUnicodeRemoval(string);
            ZVStringNoteNativeIntoUnicode(string);
        }
        else if (n == 0)
            ZVStringNoteUnicodeRemoval(string);
        else
        {
            memcpy(target, units, size_t(n) * sizeof(unichar_t));
            ZVStringNoteUnicodeChange(string);
        }
    }
    return true;
}

// The entry for raw units. It meets the two conditions of WriteUnits: the string is made direct
// and mutable, and a source inside the string's own buffer is replaced by a temporary copy.
static bool Replace(ZVStringRef string, uint32_t start, uint32_t count, const void *source, uint32_t n,
                    bool source_native)
{
    if (!PrepareForChange(string))
        return false;
    // Units taken from the string's own buffer would move when it grows: write a copy.
    size_t unit = ZVStringStorageIsNative(string) ? 1 : sizeof(unichar_t);
    const char *buffer = static_cast<const char *>(string->buffer);
    const char *from = static_cast<const char *>(source);
    // The size in bytes of the buffer to test against, with its terminator. The larger of capacity
    // and length is used because the capacity may be below the length. With UTF-16 storage,
    // capacity 10 and length 4 this gives (10 + 1) * 2 = 22 bytes.
    size_t held = (size_t(string->capacity > string->length ? string->capacity : string->length) + 1) * unit;
    if (n != 0 && buffer != nullptr && from >= buffer && from < buffer + held)
    {
        void *copy;
        // The copy is sized by the unit of the source, not by that of the string's storage, as the
        // two may differ.
        if (!ZVMemoryAllocateCopy(source, size_t(n) * (source_native ? 1 : sizeof(unichar_t)), copy))
            return false;
        bool written = WriteUnits(string, start, count, copy, n, source_native);
        ZVMemoryDeallocate(copy);
        return written;
    }
    return WriteUnits(string, start, count, source, n, source_native);
}

// Writes the clamped range of another string; a string written into itself is copied first.
static bool ReplaceWithString(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef other,
                              uint32_t other_start, uint32_t other_count)
{
    // This must come before the test for a self-write: once direct, the string resolves to itself,
    // so another string that refers to it is recognised by comparing pointers.
    if (!PrepareForChange(string))
        return false;
    ZVStringRef source = other;
    bool copied = false;
    if (ZVStringResolve(other) == string)
    {
        // The copy holds just the wanted part, so the range is reset below to cover the whole
        // copy; applying the old start again would skip text twice.
        if (!ZVStringCopySubstring(other, other_start, other_count, source))
            return false;
        copied = true;
        other_start = 0;
        other_count = UINT32_MAX;
        // Copying a direct mutable string leaves it indirect: it owns its text again below.
        if (!ZVStringMakeDirect(string))
        {
            ZVValueRelease(source);
            return false;
        }
    }
    // The text is resolved after the string was made direct again, so the pointer passed on
    // belongs to the source and not to the buffer being edited.
    ZVStringRef text = ZVStringResolve(source);
    ZVRange range = ZVStringClampRange(ZVStringStorageLength(text), other_start, other_count);
    bool written;
    if (ZVStringStorageIsNative(text))
        written = WriteUnits(string, start, count, ZVStringStorageNative(text) + range.offset, range.length, true);
    else
        written = WriteUnits(string, start, count, ZVStringStorageChars(text) + range.offset, range.length, false);
    // The reference is dropped after the write, since the units were read from the copy's storage
    // until then.
    if (copied)
        ZVValueRelease(source);
    return written;
}

// ---- The family of writes ---------------------------------------------------------------

// The usual append: native text onto a direct native mutable string whose buffer has room, from
// outside that buffer, is copied in place. False when the general path must do it.
static inline bool AppendInPlace(ZVStringRef string, const char_t *chars, uint32_t count)
{
    // Checking that the capacity is not below the length comes before the subtraction, which would
    // otherwise wrap around. The flag test demands mutable and rules out indirect and UTF-16 in
    // one comparison. An empty append is left to the general path, which still answers false for
    // an immutable string.
    if (string == nullptr || count == 0 || string->capacity == 0 ||
        (string->flags & (kZVStringFlagMutable | kZVStringFlagIndirect | kZVStringFlagUnicode)) != kZVStringFlagMutable ||
        string->capacity < string->length || string->capacity - string->length < count)
        return false;
    char_t *end = string->native + string->length;
    // The source is compared against the whole buffer up to the terminator slot, not just the used
    // part. An overlapping source is refused here and copied by Replace.
    if (chars + count > string->native && chars <= string->native + string->capacity)
        return false;
    ZVStringCopyNativeUnits(end, chars, count);
    // The capacity does not count the terminator, so this write fits even when the buffer is
    // filled. With capacity 15 and length 12, 3 bytes go to 12 up to 14 and the terminator to 15;
    // 4 bytes would take the general path.
    end[count] = 0;
    string->length += count;
    ZVStringNoteNativeChange(string);
    return true;
}

bool ZVStringAppendNativeChars(ZVStringRef string, const char_t *chars, uint32_t count)
{
    // False from the quick path means that nothing was written, so the general path can start
    // afresh; its result is the one reported.
    return AppendInPlace(string, chars, count) || Replace(string, UINT32_MAX, 0, chars, count, true);
}
// The address of the by-value parameter serves as a one-unit source. It need only live until the
// call returns, because the unit is copied into the string.
bool ZVStringAppendNativeChar(ZVStringRef string, char_t character) { return ZVStringAppendNativeChars(string, &character, 1); }
bool ZVStringAppendChars(ZVStringRef string, const unichar_t *units, uint32_t count)
{
    return Replace(string, UINT32_MAX, 0, units, count, false);
}
bool ZVStringAppendChar(ZVStringRef string, unichar_t unit) { return ZVStringAppendChars(string, &unit, 1); }
bool ZVStringAppend(ZVStringRef string, ZVStringRef other)
{
    ZVStringRef text = other != nullptr ? ZVStringResolve(other) : nullptr;
    // Appending a string to itself is kept off the quick path, as its text must first be copied by
    // ReplaceWithString. A UTF-16 source goes the same way, since it may need a change of storage.
    if (text != nullptr && text != string && ZVStringStorageIsNative(text) &&
        AppendInPlace(string, ZVStringStorageNative(text), ZVStringStorageLength(text)))
        return true;
    return ReplaceWithString(string, UINT32_MAX, 0, other, 0, UINT32_MAX);
}
bool ZVStringAppendSubstring(ZVStringRef string, ZVStringRef other, uint32_t start, uint32_t count)
{
    return ReplaceWithString(string, UINT32_MAX, 0, other, start, count);
}

// Start 0 with count 0 replaces nothing and shifts the whole text up. There is no quick path as
// there is for an append.
bool ZVStringPrependNativeChars(ZVStringRef string, const char_t *chars, uint32_t count)
{
    return Replace(string, 0, 0, chars, count, true);
}
bool ZVStringPrependNativeChar(ZVStringRef string, char_t character) { return ZVStringPrependNativeChars(string, &character, 1); }
bool ZVStringPrependChars(ZVStringRef string, const unichar_t *units, uint32_t count)
{
    return Replace(string, 0, 0, units, count, false);
}
bool ZVStringPrependChar(ZVStringRef string, unichar_t unit) { return ZVStringPrependChars(string, &unit, 1); }
bool ZVStringPrepend(ZVStringRef string, ZVStringRef other) { return ReplaceWithString(string, 0, 0, other, 0, UINT32_MAX); }
bool ZVStringPrependSubstring(ZVStringRef string, ZVStringRef other, uint32_t start, uint32_t count)
{
    return ReplaceWithString(string, 0, 0, other, start, count);
}

// An index beyond the end is clamped, so such an insertion acts as an append instead of failing.
bool ZVStringInsertNativeChars(ZVStringRef string, uint32_t index, const char_t *chars, uint32_t count)
{
    return Replace(string, index, 0, chars, count, true);
}
bool ZVStringInsertNativeChar(ZVStringRef string, uint32_t index, char_t character)
{
    return ZVStringInsertNativeChars(string, index, &character, 1);
}
bool ZVStringInsertChars(ZVStringRef string, uint32_t index, const unichar_t *units, uint32_t count)
{
    return Replace(string, index, 0, units, count, false);
}
bool ZVStringInsertChar(ZVStringRef string, uint32_t index, unichar_t unit) { return ZVStringInsertChars(string, index, &unit, 1); }
bool ZVStringInsert(ZVStringRef string, uint32_t index, ZVStringRef other)
{
    return ReplaceWithString(string, index, 0, other, 0, UINT32_MAX);
}
bool ZVStringInsertSubstring(ZVStringRef string, uint32_t index, ZVStringRef other, uint32_t start, uint32_t count)
{
    return ReplaceWithString(string, index, 0, other, start, count);
}

bool ZVStringReplaceRangeWithNativeChars(ZVStringRef string, uint32_t start, uint32_t count, const char_t *chars,
                                         uint32_t char_count)
{
    return Replace(string, start, count, chars, char_count, true);
}
bool ZVStringReplaceRangeWithChars(ZVStringRef string, uint32_t start, uint32_t count, const unichar_t *units,
                                   uint32_t unit_count)
{
    return Replace(string, start, count, units, unit_count, false);
}
bool ZVStringReplaceRange(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef other)
{
    return ReplaceWithString(string, start, count, other, 0, UINT32_MAX);
}

// ---- Other edits ------------------------------------------------------------------------

bool ZVStringRemoveRange(ZVStringRef string, uint32_t start, uint32_t count)
{
    // A range that lies outside the text is clamped to nothing and the call still succeeds; false
    // means that the string could not be made ready for a change. Removing the last unit without a
    // native form does not bring the storage back to native.
    if (!PrepareForChange(string))
        return false;
    ZVRange range = ZVStringClampRange(ZVStringStorageLength(string), start, count);
    ZVStringRemoveUnits(string, range.offset, range.length);
    if (ZVStringStorageIsNative(string))
        ZVStringNoteNativeChange(string);
    else
        ZVStringNoteUnicodeRemoval(string);
    return true;
}

bool ZVStringKeepRange(ZVStringRef string, uint32_t start, uint32_t count)
{
    if (!PrepareForChange(string))
        return false;
    ZVRange range = ZVStringClampRange(ZVStringStorageLength(string), start, count);
    uint32_t end = range.offset + range.length;
    // The tail goes first, because removing the head would shift the end offset. Keeping 4 units
    // from 3 of a text of 10 removes 3 units at 7, leaving 7, and then 3 units at 0, leaving 4.
    ZVStringRemoveUnits(string, end, ZVStringStorageLength(string) - end);
    ZVStringRemoveUnits(string, 0, range.offset);
    if (ZVStringStorageIsNative(string))
        ZVStringNoteNativeChange(string);
    else
        ZVStringNoteUnicodeRemoval(string);
    return true;
}

// Builds the repeated text in one buffer and inserts it with a single write, so the tail of the
// string moves once and the storage is decided once, however large the count is.
bool ZVStringInsertRepeated(ZVStringRef string, uint32_t index, uint32_t count, ZVStringRef other)
{
    if (!PrepareForChange(string))
        return false;
    ZVStringRef source;
    // The copy is taken before the edit so that the source stays the same when the string is
    // inserted into itself.
    if (!ZVStringCopy(other, source))
        return false;
    // A copy of the string itself left it indirect.
    if (!ZVStringMakeDirect(string))
    {
        ZVValueRelease(source);
        return false;
    }
    ZVStringRef text = ZVStringResolve(source);
    uint32_t length = ZVStringStorageLength(text);
    bool native = ZVStringStorageIsNative(text);
    size_t unit = native ? 1 : sizeof(unichar_t);
    uint32_t total;
    // The product is formed in 64 bits so that an overflow can be seen: 70000 units repeated 70000
    // times are 4900000000, above the 4294967295 a length can hold.
    if (uint64_t(length) * count > UINT32_MAX)
    {
        ZVValueRelease(source);
        return ZVErrorReport(kZVErrorOutOfMemory);
    }
    total = length * count;
    void *buffer;
    if (!ZVMemoryAllocate(size_t(total) * unit, buffer))
    {
        ZVValueRelease(source);
        return false;
    }
    // Copies raw bytes, so the offsets are scaled by the unit of the source's storage; the native
    // flag passed on below tells WriteUnits how to read them.
    for (uint32_t i = 0; i < count; i++)
        memcpy(static_cast<char *>(buffer) + size_t(i) * length * unit, text->buffer, size_t(length) * unit);
    // WriteUnits can be called directly here: the string is already direct and the buffer is a
    // separate allocation.
    bool written = WriteUnits(string, index, 0, buffer, total, native);
    ZVMemoryDeallocate(buffer);
    ZVValueRelease(source);
    return written;
}

// ---- Find and replace -------------------------------------------------------------------

namespace
{
// The new text of a replacement, grown by doubling from 4096 units.
struct Builder
{
    void *buffer = nullptr;
    uint32_t length = 0;
    uint32_t allocated = 0; // units
    size_t unit = 1;

    ~Builder() { ZVMemoryDeallocate(buffer); }

    bool Reserve(uint32_t more)
    {
        // One unit more than the text is asked for, so that Adopt has room for the terminator.
        // From an empty builder, 5000 units need 5001 and the size doubles from 4096 to 8192. Even
        // a request for 0 units allocates a first buffer.
        uint64_t needed = uint64_t(length) + more + 1;
        if (needed > UINT32_MAX)
            return ZVErrorReport(kZVErrorOutOfMemory);
        if (needed <= allocated)
            return true;
        uint64_t size = allocated == 0 ? 4096 : allocated;
        while (size < needed)
            size *= 2;
        // Doubling is done in 64 bits and may pass the 32-bit limit. The cut size is still enough,
        // because needed was checked against the same limit above.
        if (size > UINT32_MAX)
            size = UINT32_MAX;
        void *grown;
        // The result goes to a separate variable, so on failure the member still points to the old
        // buffer and the destructor can free it.
        if (!ZVMemoryReallocateText(buffer, size_t(size) * unit, grown))
            return false;
        buffer = grown;
        allocated = uint32_t(size);
        return true;
    }

    bool AppendSame(const void *units, uint32_t count)
    {
        if (!Reserve(count))
            return false;
        memcpy(static_cast<char *>(buffer) + size_t(length) * unit, units, size_t(count) * unit);
        length += count;
        return true;
    }

    // Native bytes into a UTF-16 builder.
    bool AppendNativeAsUnits(const char_t *chars, uint32_t count)
    {
        if (!Reserve(count))
            return false;
        ZVNativeCharsToUnicode(chars, count, static_cast<unichar_t *>(buffer) + length);
        length += count;
        return true;
    }

    // Hands the terminated buffer to the string.
    void Adopt(ZVStringRef string)
    {
        if (unit == 1)
            static_cast<char_t *>(buffer)[length] = 0;
        else
            static_cast<unichar_t *>(buffer)[length] = 0;
        // The capacity given to the string leaves out the terminator slot. At least one append,
        // even an empty one, must have come before, because the terminator is written into the
        // buffer.
        ZVStringAdoptBuffer(string, buffer, length, allocated - 1);
        // Ownership has passed to the string; clearing the pointer keeps the destructor from
        // freeing the string's text.
        buffer = nullptr;
    }
};
} // namespace

// Both native: one byte by another in place, or a rebuilt text.
static bool ReplaceNative(ZVStringRef string, ZVStringRef pattern, ZVStringRef replacement,
                          ZVStringCompareOptions options)
{
    ZVStringRef p = ZVStringResolve(pattern), r = ZVStringResolve(replacement);
    uint32_t length = ZVStringStorageLength(string);
    // With one byte on both sides the length cannot change, so no second buffer is needed. For a
    // caseless search both the pattern byte and the text byte are lowered, while the replacement
    // byte is written as given.
    if (ZVStringStorageLength(p) == 1 && ZVStringStorageLength(r) == 1)
    {
        bool caseless = IsCaseless(options);
        char_t from = ZVStringStorageNative(p)[0], to = ZVStringStorageNative(r)[0];
        if (caseless)
            from = ZVNativeLowercaseChar(from);
        char_t *chars = string->native;
        for (uint32_t i = 0; i < length; i++)
            if ((caseless ? ZVNativeLowercaseChar(chars[i]) : chars[i]) == from)
                chars[i] = to;
        ZVStringNoteNativeChange(string);
        return true;
    }

    Builder builder;
    uint32_t position = 0;
    ZVRange match;
    bool changed = false;
    // A caseless pattern is folded once for the whole text rather than on every search.
    bool caseless = IsCaseless(options);
    ZVNativeCaselessFinder finder;
    if (caseless)
        ZVNativeCaselessFinderInit(finder, ZVStringStorageNative(p), ZVStringStorageLength(p));
    // Gives both ways of searching one form: true with the match set, or false at the end. A
    // caseless native match is as long as the pattern, since bytes are compared one to one.
    auto find = [&](uint32_t from) {
        if (!caseless)
            return ZVStringFind(string, from, UINT32_MAX, pattern, options, match);
        uint32_t offset;
        if (!ZVNativeCaselessFinderFind(finder, string->native, length, ZVStringStorageNative(p), from, offset))
            return false;
        match = ZVRange{offset, ZVStringStorageLength(p)};
        return true;
    };
    // Searches the old text, which stays unchanged until Adopt, so inserted text is not searched
    // again and replacing "a" by "aa" ends. With "a-b-c", pattern "-" and replacement ", ", the
    // first pass adds "a, " and moves to 2, the second adds "b, " and moves to 4, and the tail "c"
    // completes "a, b, c".
    while (position < length && find(position))
    {
        if (!builder.AppendSame(string->native + position, match.offset - position) ||
            !builder.AppendSame(ZVStringStorageNative(r), ZVStringStorageLength(r)))
            return false;
        position = match.offset + (match.length != 0 ? match.length : 1);
        changed = true;
    }
    // Without a match the string keeps its buffer, and the builder has not allocated one.
    if (!changed)
        return true;
    // This append runs even when the last match ended the text. If the whole text was replaced by
    // nothing, it is what gives the builder a buffer for the terminator.
    if (!builder.AppendSame(string->native + position, length - position))
        return false;
    builder.Adopt(string);
    ZVStringNoteNativeChange(string);
    return true;
}

// In UTF-16 storage: each match is replaced, and the search continues after the text the match
// covered (which under normalisation may be longer than the pattern, so no stray combining
// marks of a match remain).
static bool ReplaceUnicode(ZVStringRef string, ZVStringRef pattern, ZVStringRef replacement,
                           ZVStringCompareOptions options)
{
    // A native string comes here when the pattern or the replacement cannot be handled in native
    // form. Converting first lets the offsets of the search and the builder both count UTF-16
    // units.
    if (!ZVStringConvertStorageToUnicode(string))
        return false;
    uint32_t length = ZVStringStorageLength(string);
    if (length == 0)
        return true;
    ZVStringRef r = ZVStringResolve(replacement);
    Builder builder;
    builder.unit = sizeof(unichar_t);
    uint32_t position = 0;
    ZVRange match;
    bool changed = false;
    while (position < length && ZVStringFind(string, position, UINT32_MAX, pattern, options, match))
    {
        if (!builder.AppendSame(string->chars + position, match.offset - position))
            return false;
        // The replacement keeps its own storage and is widened while it is appended, so a native
        // replacement needs no converted copy.
        bool appended = ZVStringStorageIsNative(r)
                            ? builder.AppendNativeAsUnits(ZVStringStorageNative(r), ZVStringStorageLength(r))
                            : builder.AppendSame(ZVStringStorageChars(r), ZVStringStorageLength(r));
        if (!appended)
            return false;
        // Advances by the length the search reported, not by the pattern's length, as the two may
        // differ.
        position = match.offset + (match.length != 0 ? match.length : 1);
        changed = true;
    }
    if (!changed)
        return true;
    if (!builder.AppendSame(string->chars + position, length - position))
        return false;
    builder.Adopt(string);
    ZVStringNoteUnicodeChange(string);
    return true;
}

bool ZVStringFindAndReplace(ZVStringRef string, ZVStringRef pattern, ZVStringRef replacement,
                            ZVStringCompareOptions options)
{
    if (!PrepareForChange(string))
        return false;
    // An empty pattern matches nowhere: nothing to replace.
    if (pattern == nullptr || ZVStringGetLength(pattern) == 0)
        return true;
    if (replacement == nullptr)
        replacement = ZVEmptyString;

    // Pattern and replacement are read while the string's text is rebuilt: the string itself
    // is read through an immutable copy.
    ZVStringRef p = nullptr, r = nullptr;
    // Making the string direct comes last, because copying it, when it is itself the pattern or
    // the replacement, leaves it indirect. If a step fails, the later ones are skipped and their
    // variables stay null.
    bool ok = ZVStringCopy(pattern, p) && ZVStringCopy(replacement, r) && ZVStringMakeDirect(string);
    if (ok)
    {
        bool pattern_native = ZVStringStorageIsNative(ZVStringResolve(p));
        bool replacement_native = ZVStringStorageIsNative(ZVStringResolve(r));
        uint32_t offset;
        // Chooses the cheapest path that keeps native text native where it can. A pattern that
        // cannot match native text ends in success with nothing changed. A replacement without a
        // native form is first tested by a plain search, so that a string without a match is not
        // converted to UTF-16.
        if (!ZVStringStorageIsNative(string))
            ok = ReplaceUnicode(string, p, r, options);
        else if (!pattern_native)
            ok = ZVStringCannotMatchNative(p, options) || ReplaceUnicode(string, p, r, options);
        else if (replacement_native)
            ok = ReplaceNative(string, p, r, options);
        else if (ZVStringFirstIndexOf(string, p, 0, options, offset))
            ok = ReplaceUnicode(string, p, r, options);
    }
    ZVValueRelease(p);
    ZVValueRelease(r);
    return ok;
}

bool ZVStringReplaceChar(ZVStringRef string, codepoint_t from, codepoint_t to, ZVStringCompareOptions options)
{
    if (!PrepareForChange(string))
        return false;
    char_t native_from, native_to;
    // In place works when one unit replaces one unit, so both codepoints must fit in 16 bits.
    // Comparing other than exactly is left to the search in ZVStringFindAndReplace.
    bool in_place = from <= 0xFFFF && to <= 0xFFFF && options == kZVStringOptionCompareExact;
    // In native storage both characters also need a native form. If one has none, the general path
    // decides whether the string must change its storage.
    if (in_place && ZVStringStorageIsNative(string))
        in_place = ZVUnicodeCharToNative(unichar_t(from), native_from) && ZVUnicodeCharToNative(unichar_t(to), native_to);
    if (in_place)
    {
        uint32_t length = ZVStringStorageLength(string);
        if (ZVStringStorageIsNative(string))
        {
            for (uint32_t i = 0; i < length; i++)
                if (string->native[i] == native_from)
                    string->native[i] = native_to;
            ZVStringNoteNativeChange(string);
        }
        else
        {
            for (uint32_t i = 0; i < length; i++)
                if (string->chars[i] == from)
                    string->chars[i] = unichar_t(to);
            ZVStringNoteUnicodeChange(string);
        }
        return true;
    }

    // A codepoint above 0xFFFF becomes two units: U+1F600 gives D83D DE00. The strings built here
    // can therefore have different lengths, which the rebuilding path allows for.
    unichar_t from_units[2], to_units[2];
    uint32_t from_count = ZVUnicodeCodepointToUTF16(from, from_units);
    uint32_t to_count = ZVUnicodeCodepointToUTF16(to, to_units);
    ZVStringRef pattern = nullptr, replacement = nullptr;
    bool ok = ZVStringCreateWithChars(from_units, from_count, pattern) &&
              ZVStringCreateWithChars(to_units, to_count, replacement) &&
              ZVStringFindAndReplace(string, pattern, replacement, options);
    ZVValueRelease(pattern);
    ZVValueRelease(replacement);
    return ok;
}

// ---- Case mapping -----------------------------------------------------------------------

typedef bool (*CaseMapper)(__ZVLocale *locale, const unichar_t *chars, uint32_t count, unichar_t *&r_chars,
                           uint32_t &r_count);

// Replaces a UTF-16 string's text by a mapped copy of it (its length may differ).
static void AdoptMapped(ZVStringRef string, unichar_t *units, uint32_t count)
{
    // Takes over the units without copying them, so the caller must not free them afterwards. The
    // capacity equals the length, leaving no spare units.
    ZVStringAdoptBuffer(string, units, count, count);
    ZVStringNoteNativeIntoUnicode(string);
}

// Native text is mapped in its own buffer, byte by byte, and the locale is not consulted. UTF-16
// text goes through the locale's mapper into a new buffer, because the result can be longer than
// the source.
static bool MapCase(ZVStringRef string, ZVLocaleRef locale, bool upper)
{
    if (!PrepareForChange(string))
        return false;
    uint32_t length = ZVStringStorageLength(string);
    if (ZVStringStorageIsNative(string))
    {
        if (upper)
            ZVNativeUppercaseChars(string->native, length);
        else
            ZVNativeLowercaseChars(string->native, length);
        ZVStringNoteNativeChange(string);
        return true;
    }
    CaseMapper mapper = upper ? ZVUnicodeUppercase : ZVUnicodeLowercase;
    if (locale == nullptr)
        locale = ZVDefaultLocale;
    unichar_t *units;
    uint32_t count;
    // If the mapper fails, the string still has its old text, as nothing is adopted before
    // success.
    if (!mapper(locale, string->chars, length, units, count))
        return false;
    AdoptMapped(string, units, count);
    return true;
}

bool ZVStringLowercase(ZVStringRef string, ZVLocaleRef locale) { return MapCase(string, locale, false); }

bool ZVStringUppercase(ZVStringRef string, ZVLocaleRef locale) { return MapCase(string, locale, true); }

// Folding maps every character through its simple lower-case mapping, the mapping the native
// lower-case table gives, so a text folds to the same text in either storage.
bool ZVStringFold(ZVStringRef string, ZVStringCompareOptions options)
{
    // Returns before the check for mutability, so asking for a fold under another option succeeds
    // even on a string that may not be edited.
    if (!IsCaseless(options))
        return true;
    if (!PrepareForChange(string))
        return false;
    uint32_t length = ZVStringStorageLength(string);
    if (ZVStringStorageIsNative(string))
    {
        ZVNativeLowercaseChars(string->native, length);
        ZVStringNoteNativeChange(string);
        return true;
    }
    // A supplementary character's mapping is supplementary too, but the count is kept exact.
    unichar_t *units;
    // Room for two units per source unit plus the terminator; the capacity passed on adoption is
    // the same size without the terminator.
    if (!ZVMemoryAllocate((size_t(length) * 2 + 1) * sizeof(unichar_t), units))
        return false;
    const unichar_t *chars = string->chars;
    uint32_t count = 0;
    for (uint32_t i = 0; i < length;)
    {
        codepoint_t c = chars[i];
        uint32_t step = 1;
        // The bounds test comes before the next unit is read, so a high surrogate at the very end
        // is treated as a character of its own. The pair D801 DC00 is read as U+10400, maps to
        // U+10428 and is written back as D801 DC28, with a step of 2.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            c = ZVUnicodeSurrogatesToCodepoint(chars[i], chars[i + 1]);
            step = 2;
        }
        int32_t mapped = ZVUnicodeGetCodepointMapping(c, kZVUnicodePropertySimpleLowercaseMapping);
        // A negative result means there is no mapping, and the character is written unchanged.
        count += ZVUnicodeCodepointToUTF16(mapped >= 0 ? codepoint_t(mapped) : c, units + count);
        i += step;
    }
    units[count] = 0;
    ZVStringAdoptBuffer(string, units, count, length * 2);
    ZVStringNoteNativeIntoUnicode(string);
    return true;
}

// ---- Normalised copies ------------------------------------------------------------------

typedef bool (*Normalizer)(const unichar_t *chars, uint32_t count, unichar_t *&r_chars, uint32_t &r_count);

// The UTF-16 units of a string's text: its own, or a mapped copy of native text (which then
// must be freed). The string itself is left in its storage.
static bool UnitsOf(ZVStringRef string, const unichar_t *&units, uint32_t &count, unichar_t *&owned)
{
    ZVStringRef text = ZVStringResolve(string);
    count = ZVStringStorageLength(text);
    owned = nullptr;
    if (!ZVStringStorageIsNative(text))
    {
        units = ZVStringStorageChars(text);
        return true;
    }
    // The extra unit also keeps the request above zero for an empty text.
    if (!ZVMemoryAllocate((size_t(count) + 1) * sizeof(unichar_t), owned))
        return false;
    ZVNativeCharsToUnicode(ZVStringStorageNative(text), count, owned);
    units = owned;
    return true;
}

static bool NormalizedCopy(ZVStringRef string, Normalizer normalize, ZVStringRef &copy)
{
    const unichar_t *units;
    uint32_t count;
    unichar_t *owned;
    if (!UnitsOf(string, units, count, owned))
        return false;
    // Empty text does not reach the normaliser. The mapped buffer of an empty native string must
    // still be freed here.
    if (count == 0)
    {
        ZVMemoryDeallocate(owned);
        copy = ZVValueRetain(ZVEmptyString);
        return true;
    }
    unichar_t *normalized;
    uint32_t normalized_count;
    bool ok = normalize(units, count, normalized, normalized_count);
    // Freed before the result is checked, so the failure path has nothing left to release; the
    // normalised text is in a buffer of its own.
    ZVMemoryDeallocate(owned);
    if (!ok)
        return false;
    ok = ZVStringCreateWithChars(normalized, normalized_count, copy);
    ZVMemoryDeallocate(normalized);
    return ok;
}

// Native text is already composed.
bool ZVStringNormalizedCopyNFC(ZVStringRef string, ZVStringRef &copy)
{
    if (ZVStringStorageIsNative(ZVStringResolve(string)))
        return ZVStringCopy(string, copy);
    return NormalizedCopy(string, ZVUnicodeNormalizeNFC, copy);
}

bool ZVStringNormalizedCopyNFKC(ZVStringRef string, ZVStringRef &copy)
{
    // Unlike NFC there is no shortcut for native text: being composed does not say that a
    // character has no compatibility mapping.
    return NormalizedCopy(string, ZVUnicodeNormalizeNFKC, copy);
}

bool ZVStringNormalizedCopyNFD(ZVStringRef string, ZVStringRef &copy)
{
    // Native text takes the full path as well, because decomposing can lengthen it: a single "é"
    // becomes "e" and a combining accent.
    return NormalizedCopy(string, ZVUnicodeNormalizeNFD, copy);
}

bool ZVStringNormalizedCopyNFKD(ZVStringRef string, ZVStringRef &copy)
{
    return NormalizedCopy(string, ZVUnicodeNormalizeNFKD, copy);
}

// ---- Division ---------------------------------------------------------------------------

// Head before the index, tail after the `skip` units at it.
static bool Divide(ZVStringRef string, uint32_t index, uint32_t skip, ZVStringRef &head, ZVStringRef &tail)
{
    uint32_t length = ZVStringGetLength(string);
    uint32_t at = index < length ? index : length;
    // Compares with the remaining length instead of adding first, so a large skip cannot wrap
    // around. With length 5, index 4 and skip 2 the tail starts at 5 and is empty.
    uint32_t after = skip > length - at ? length : at + skip;
    ZVStringRef h, t;
    if (!ZVStringCopySubstring(string, 0, at, h))
        return false;
    if (!ZVStringCopySubstring(string, after, UINT32_MAX, t))
    {
        ZVValueRelease(h);
        return false;
    }
    // The results are stored once both copies exist, so after a failure the caller's variables are
    // as they were.
    head = h;
    tail = t;
    return true;
}

bool ZVStringDivideAtIndex(ZVStringRef string, uint32_t index, ZVStringRef &head, ZVStringRef &tail)
{
    // The unit at the index belongs to neither part: "a=b" divided at 1 gives "a" and "b". An
    // index at or past the end gives the whole text and an empty tail.
    return Divide(string, index, 1, head, tail);
}

bool ZVStringDivideAtChar(ZVStringRef string, codepoint_t character, ZVStringCompareOptions options,
                          ZVStringRef &head, ZVStringRef &tail)
{
    uint32_t offset;
    // Divides at the first match, so "k=v=w" at '=' gives "k" and "v=w".
    if (ZVStringFirstIndexOfCharInRange(string, character, 0, UINT32_MAX, options, offset))
    {
        // A supplementary character found in UTF-16 text covers both units of its pair.
        uint32_t skip = character > 0xFFFF && ZVStringIsSurrogatePairAt(string, offset) ? 2 : 1;
        return Divide(string, offset, skip, head, tail);
    }
    // Without a match the whole text becomes the head and the tail is empty; this counts as
    // success.
    ZVStringRef h;
    if (!ZVStringCopy(string, h))
        return false;
    head = h;
    tail = ZVValueRetain(ZVEmptyString);
    return true;
}

// Stores one element of a split: under its index, or divided at the key delimiter into a key
// and a value.
static bool StoreSplitElement(ZVArrayRef array, ZVStringRef string, uint32_t start, uint32_t count, int32_t index,
                              ZVStringRef key_delimiter, ZVStringCompareOptions options)
{
    // These defaults stand when a key delimiter is given but not found: the whole element becomes
    // the key and the value is empty.
    uint32_t value_start = start + count, value_count = 0;
    uint32_t key_count = count;
    ZVRange match;
    if (key_delimiter != nullptr && ZVStringFind(string, start, count, key_delimiter, options, match))
    {
        // The match offset counts from the start of the string, not of the element. For the
        // element "a=1" at start 4 with count 3, '=' is found at 5: the key is 1 unit at 4 and the
        // value is 4 + 3 - 6 = 1 unit at 6.
        key_count = match.offset - start;
        value_start = match.offset + match.length;
        value_count = start + count - value_start;
    }
    else if (key_delimiter == nullptr)
    {
        value_start = start;
        value_count = count;
    }

    ZVStringRef value;
    if (!ZVStringCopySubstring(string, value_start, value_count, value))
        return false;
    bool stored;
    if (key_delimiter == nullptr)
        stored = ZVArrayStoreElementWithIndex(array, index, value);
    else
    {
        ZVStringRef key_text = nullptr;
        ZVNameRef key = nullptr;
        // The key is made into a name before it is stored, and the flag passed to the array is
        // false for the caseless options. The index plays no part here.
        stored = ZVStringCopySubstring(string, start, key_count, key_text) && ZVNameCreate(key_text, key) &&
                 ZVArrayStoreElement(array, !IsCaseless(options), key, value);
        ZVValueRelease(key_text);
        ZVValueRelease(key);
    }
    // Drops this function's own reference whether or not the element was stored.
    ZVValueRelease(value);
    return stored;
}

bool ZVStringSplit(ZVStringRef string, ZVStringRef element_delimiter, ZVStringRef key_delimiter,
                   ZVStringCompareOptions options, ZVArrayRef &array)
{
    uint32_t length = ZVStringGetLength(string);
    if (length == 0)
    {
        array = ZVValueRetain(ZVEmptyArray);
        return true;
    }
    ZVArrayRef elements;
    if (!ZVArrayCreateMutable(elements))
        return false;
    uint32_t position = 0;
    int32_t index = 1;
    // Delimiters next to each other give empty elements, but the loop ends once the text is used
    // up, so a delimiter at the end adds none: "a,,b," gives "a", "" and "b" under the indices 1,
    // 2 and 3.
    while (position < length)
    {
        ZVRange match;
        uint32_t end, next;
        if (ZVStringFind(string, position, UINT32_MAX, element_delimiter, options, match))
        {
            end = match.offset;
            next = match.offset + (match.length != 0 ? match.length : 1);
        }
        else
            end = next = length;
        if (!StoreSplitElement(elements, string, position, end - position, index, key_delimiter, options))
        {
            ZVValueRelease(elements);
            return false;
        }
        position = next;
        index++;
    }
    // Hands over the mutable array, so it is not released here as it is on the failure path.
    return ZVArrayCopyAndRelease(elements, array);
}

// Gives offsets into the string instead of copies; the caller receives the array and must free it.
// An empty string gives one empty range, unlike ZVStringSplit, which gives an empty array.
bool ZVStringSplitIntoRanges(ZVStringRef string, codepoint_t delimiter, ZVStringCompareOptions options,
                             ZVRange *&ranges, uint32_t &count)
{
    uint32_t length = ZVStringGetLength(string);
    // The units to step over after a match: a supplementary delimiter covers two units in UTF-16
    // text.
    uint32_t width = delimiter > 0xFFFF && !ZVStringIsNative(string) ? 2 : 1;
    // Items: one more than the delimiters, less a last one that would be empty.
    uint32_t items = ZVStringSubstringContainsChar(string, 0, UINT32_MAX, delimiter, options) + 1;
    ZVRange *result;
    if (!ZVMemoryNewArray(items, result))
        return false;
    uint32_t n = 0, position = 0;
    // For "a,b," there are 2 delimiters and room for 3 ranges. The passes store {0, 1} and {2, 1},
    // the position reaches 4, the length, and the loop stops with n = 2. The count returned is
    // therefore n and not the number allocated.
    while (n < items)
    {
        uint32_t offset;
        if (position < length && ZVStringFirstIndexOfChar(string, delimiter, position, options, offset))
        {
            result[n++] = ZVRange{position, offset - position};
            position = offset + width;
            if (position >= length)
                break;
        }
        else
        {
            result[n++] = ZVRange{position, length - position};
            break;
        }
    }
    ranges = result;
    count = n;
    return true;
}
