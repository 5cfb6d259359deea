// Engine support routines: C strings, views, values, node lists, flat buffers, line endings and
// the UTF-8 codecs.
#include "script/support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/stack_host.h"

// ---- C strings --------------------------------------------------------------------------------

static inline char Lower(char c)
{
    // Folds ASCII letters alone: 'A' (65) becomes 'a' (97), while accented native characters pass
    // through unchanged and so differ in their two cases.
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

uint32_t ZVCStringLength(const char *s)
{
    // None counts as length 0, which lets the view, name and list routines pass an absent string
    // on without testing it first.
    return s == nullptr ? 0 : uint32_t(strlen(s));
}

bool ZVCStringIsEqual(const char *a, const char *b)
{
    return strcmp(a, b) == 0;
}

bool ZVCStringIsEqualCaseless(const char *a, const char *b)
{
    return ZVCStringCompareCaseless(a, b) == 0;
}

bool ZVCStringIsEqualN(const char *a, const char *b, uint32_t n)
{
    return strncmp(a, b, n) == 0;
}

bool ZVCStringIsEqualNCaseless(const char *a, const char *b, uint32_t n)
{
    // Neither string needs a terminator within the first n characters, since the loop reads no
    // further than n.
    for (uint32_t i = 0; i < n; i++)
    {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
        // Both strings end here, because the folded characters have just matched. Going on would
        // read past the terminators.
        if (a[i] == '\0')
            return true;
    }
    return true;
}

bool ZVCStringEqual(const char *a, const char *b)
{
    // Settles both the same pointer and two nones, so the next test only has to catch exactly one
    // none before strcmp runs.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return strcmp(a, b) == 0;
}

bool ZVCStringEqualN(const char *a, const char *b, uint32_t n)
{
    if (a == nullptr && b == nullptr)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return strncmp(a, b, n) == 0;
}

bool ZVCStringBeginsWith(const char *s, const char *prefix)
{
    size_t length = strlen(prefix);
    // The length test comes first so that memcmp stays inside s. An empty prefix matches every
    // string.
    return strlen(s) >= length && memcmp(s, prefix, length) == 0;
}

bool ZVCStringEndsWith(const char *s, const char *suffix)
{
    size_t length = strlen(s), suffix_length = strlen(suffix);
    return length >= suffix_length && memcmp(s + length - suffix_length, suffix, suffix_length) == 0;
}

int ZVCStringCompareCaseless(const char *a, const char *b)
{
    for (;; a++, b++)
    {
        // The cast to uint8_t makes bytes from 0x80 up sort after ASCII, whether or not char is
        // signed on the platform.
        int d = int(uint8_t(Lower(*a))) - int(uint8_t(Lower(*b)));
        // With d equal to 0 and a at its terminator, b is at its terminator too, so this one test
        // also covers the end of b. "ab" against "abc" ends with 0 - 'c', a negative answer.
        if (d != 0 || *a == '\0')
            return d;
    }
}

int ZVCharsCompareCaseless(const char *a, const char *b, uint32_t n)
{
    // Unlike ZVCStringCompareCaseless this does not stop at a NUL: all n characters count, as
    // views with an explicit length require.
    for (uint32_t i = 0; i < n; i++)
    {
        int d = int(uint8_t(Lower(a[i]))) - int(uint8_t(Lower(b[i])));
        if (d != 0)
            return d;
    }
    return 0;
}

bool ZVCStringFindChar(const char *s, char c, uint32_t &r_offset)
{
    if (s == nullptr)
        return false;
    const char *found = strchr(s, c);
    if (found == nullptr)
        return false;
    // The offset is written on success only; a caller must not read it after false.
    r_offset = uint32_t(found - s);
    return true;
}

bool ZVCStringFind(const char *s, const char *t, uint32_t &r_offset)
{
    if (s == nullptr || t == nullptr)
        return false;
    const char *found = strstr(s, t);
    if (found == nullptr)
        return false;
    r_offset = uint32_t(found - s);
    return true;
}

bool ZVCStringFindLast(const char *s, const char *t, uint32_t &r_offset)
{
    if (s == nullptr || t == nullptr)
        return false;
    const char *last = nullptr;
    // Each search restarts one character after the last match, so overlapping matches count: "aa"
    // in "aaa" is found at 0, then at 1, and 1 is the answer. An empty t matches at every position
    // up to the terminator, where the test on *p stops the loop before p + 1 would leave the
    // string.
    for (const char *p = strstr(s, t); p != nullptr; p = *p == '\0' ? nullptr : strstr(p + 1, t))
        last = p;
    if (last == nullptr)
        return false;
    r_offset = uint32_t(last - s);
    return true;
}

bool ZVCStringContains(const char *s, const char *t)
{
    uint32_t offset;
    return ZVCStringFind(s, t, offset);
}

char *ZVCStringDuplicate(const char *s)
{
    // None gives none, so a caller that may pass none cannot tell that case from a failed
    // allocation by the result alone.
    if (s == nullptr)
        return nullptr;
    return static_cast<char *>(ZVMemoryDuplicate(s, strlen(s) + 1));
}

void *ZVMemoryDuplicate(const void *bytes, size_t n)
{
    // Zero bytes still get a one-byte block, which keeps a none result meaning failure and nothing
    // else.
    void *copy = ZVGlobalNewArray(n == 0 ? 1 : n);
    if (copy != nullptr && n != 0)
        memcpy(copy, bytes, n);
    return copy;
}

bool ZVReallocArray(void *&x_block, uint32_t old_count, uint32_t new_count, size_t element_size)
{
    // Refuses a byte count that would wrap in size_t; a wrapped product would allocate a small
    // block and let the copy below run over its end.
    if (element_size != 0 && new_count > SIZE_MAX / element_size)
        return false;
    void *block = ZVGlobalNewArray(new_count * element_size == 0 ? 1 : new_count * element_size);
    if (block == nullptr)
        return false;
    // When the array grows, the elements past the old count are left uninitialised for the caller
    // to fill.
    uint32_t kept = old_count < new_count ? old_count : new_count;
    if (x_block != nullptr && kept != 0)
        memcpy(block, x_block, kept * element_size);
    // The old block is freed after the copy, and no earlier than the new one exists, so a failure
    // above leaves the caller's array usable.
    ZVGlobalDeleteArray(x_block);
    x_block = block;
    return true;
}

void ZVFreeThunk(void *block)
{
    // Uses the foundation deallocator, so it fits blocks marked (F) in the header and not those
    // marked (C).
    ZVMemoryDeallocate(block);
}

bool ZVCStringCopyChecked(const char *s, char *&r_copy)
{
    // None is copied as none and counts as success; false therefore means that the allocation
    // failed.
    if (s == nullptr)
    {
        r_copy = nullptr;
        return true;
    }
    return ZVCStringCopyN(s, uint32_t(strlen(s)), r_copy);
}

bool ZVCStringCopyN(const char *bytes, uint32_t n, char *&r_copy)
{
    // Building in a local keeps r_copy untouched when the allocation fails. The bytes need no
    // terminator of their own, as one is added after the n copied.
    char *copy;
    if (!ZVMemoryAllocate(size_t(n) + 1, copy))
        return false;
    if (n != 0)
        memcpy(copy, bytes, n);
    copy[n] = '\0';
    r_copy = copy;
    return true;
}

// printf output into a new foundation block of exactly the needed size, after a prefix.
static bool FormatAfter(const char *prefix, char *&r_string, const char *format, va_list args)
{
    // The arguments are walked twice, once to measure and once to write. A va_list cannot be
    // reused after vsnprintf has consumed it, so the measuring pass gets its own copy.
    va_list measure;
    va_copy(measure, args);
    int needed = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0)
        return false;
    size_t prefix_length = prefix != nullptr ? strlen(prefix) : 0;
    char *text;
    // The needed size from vsnprintf leaves out the terminator, hence the extra byte. Prefix "ab"
    // with "%d" and 12 takes 2 + 2 + 1 = 5 bytes.
    if (!ZVMemoryAllocate(prefix_length + size_t(needed) + 1, text))
        return false;
    if (prefix_length != 0)
        memcpy(text, prefix, prefix_length);
    vsnprintf(text + prefix_length, size_t(needed) + 1, format, args);
    r_string = text;
    return true;
}

bool ZVCStringFormat(char *&r_string, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    bool done = FormatAfter(nullptr, r_string, format, args);
    va_end(args);
    return done;
}

bool ZVCStringAppendFormat(char *&x_string, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *joined;
    bool done = FormatAfter(x_string, joined, format, args);
    va_end(args);
    if (!done)
        return false;
    // Freed after the new text is complete: the prefix is copied from the old string, and a format
    // argument may point into it as well. On failure the old string stays with the caller.
    ZVMemoryDeallocate(x_string);
    x_string = joined;
    return true;
}

void ZVCStringSplitFree(char **pieces, uint32_t count)
{
    // The none test sits in the loop condition so that the pieces of an absent array are not
    // touched.
    for (uint32_t i = 0; pieces != nullptr && i < count; i++)
        ZVMemoryDeallocate(pieces[i]);
    ZVMemoryDeallocate(pieces);
}

bool ZVCStringSplit(const char *s, char delimiter, char **&r_pieces, uint32_t &r_count)
{
    if (s == nullptr)
    {
        r_pieces = nullptr;
        r_count = 0;
        return true;
    }
    // There is one piece more than there are delimiters, so an empty string yields a single empty
    // piece, and adjacent delimiters yield empty pieces between them.
    uint32_t count = 1;
    for (const char *p = s; *p != '\0'; p++)
        if (*p == delimiter)
            count++;
    char **pieces;
    if (!ZVMemoryNewArray(count, pieces))
        return false;
    const char *start = s;
    for (uint32_t i = 0; i < count; i++)
    {
        // The last piece has no delimiter after it and runs to the terminator. The counting pass
        // above guarantees that this happens at i == count - 1 and not sooner.
        const char *end = strchr(start, delimiter);
        if (end == nullptr)
            end = start + strlen(start);
        if (!ZVCStringCopyN(start, uint32_t(end - start), pieces[i]))
        {
            // Only the first i entries have been filled; the rest of the array is uninitialised
            // and must not be freed.
            ZVCStringSplitFree(pieces, i);
            return false;
        }
        // After the last piece this points one past the terminator, which is harmless because the
        // loop ends before start is read again.
        start = end + 1;
    }
    r_pieces = pieces;
    r_count = count;
    return true;
}

// ---- Views ------------------------------------------------------------------------------------

void ZVOldStringSet(ZVOldString &r_view, const char *s)
{
    // The view borrows the characters and copies nothing, so it must not be used after s is freed
    // or changed.
    r_view.chars = s;
    r_view.length = ZVCStringLength(s);
}

bool ZVOldStringSetCString(ZVOldString &r_view, const char *s)
{
    ZVOldStringSet(r_view, s);
    return true;
}

char *ZVOldStringCopyCString(ZVOldString view)
{
    // A view carries no terminator, so room for one is added. NUL bytes inside the view are copied
    // too, and a C string reader will stop at the first of them.
    char *copy = static_cast<char *>(ZVGlobalNewArray(size_t(view.length) + 1));
    if (copy == nullptr)
        return nullptr;
    if (view.length != 0)
        memcpy(copy, view.chars, view.length);
    copy[view.length] = '\0';
    return copy;
}

bool ZVOldStringIsEqualCaseless(ZVOldString a, ZVOldString b)
{
    // The equal lengths are checked first, because the comparison reads a.length characters from
    // both views.
    return a.length == b.length && ZVCharsCompareCaseless(a.chars, b.chars, a.length) == 0;
}

static inline uint16_t UnitAt(const char *chars, uint32_t index)
{
    uint16_t unit;
    // Copying the two bytes avoids a misaligned read, since a view may start at an odd address.
    // The unit is taken in the machine's byte order.
    memcpy(&unit, chars + 2 * size_t(index), 2);
    return unit;
}

bool ZVOldStringFindChar(ZVOldString &x_view, uint16_t c, bool utf16)
{
    if (utf16)
    {
        // Lengths are in bytes and i counts units, so a match at unit 3 moves the start by 6 bytes
        // and shortens the length by 6. An odd last byte is not searched.
        for (uint32_t i = 0; i < x_view.length / 2; i++)
            if (UnitAt(x_view.chars, i) == c)
            {
                x_view.chars += 2 * i;
                x_view.length -= 2 * i;
                return true;
            }
        return false;
    }
    const char *found = x_view.length != 0 ? static_cast<const char *>(memchr(x_view.chars, c & 0xFF, x_view.length))
                                           : nullptr;
    // A character above 0xFF cannot occur in byte text. The search used its low byte alone, so
    // without this test 0x141 would match 'A' (0x41).
    if (c > 0xFF || found == nullptr)
        return false;
    x_view.length -= uint32_t(found - x_view.chars);
    x_view.chars = found;
    return true;
}

bool ZVOldStringSplitLines(ZVOldString view, ZVOldString *&x_lines, uint16_t &r_count, bool utf16)
{
    // The old array goes before anything else is checked, so that each later return, failed or
    // not, leaves the caller with either no lines or a fresh array. The view must not lie inside
    // that array.
    ZVGlobalDeleteArray(x_lines);
    x_lines = nullptr;
    r_count = 0;
    uint32_t unit_size = utf16 ? 2 : 1;
    uint32_t units = view.length / unit_size;
    if (view.chars == nullptr || units == 0)
        return true;
    auto is_lf = [&](uint32_t i) { return utf16 ? UnitAt(view.chars, i) == '\n' : view.chars[i] == '\n'; };
    uint32_t count = 1;
    // Stops one unit short of the end so that a final LF opens no further line: "a\nb\n" has 4
    // units, the LF at 1 is counted and the one at 3 is not, giving 2 lines.
    for (uint32_t i = 0; i + 1 < units; i++)
        if (is_lf(i))
            count++;
    // The count is 16 bits wide: a longer text is refused rather than cut.
    if (count > 65535)
        return false;
    ZVOldString *lines = static_cast<ZVOldString *>(ZVGlobalNewArray(sizeof(ZVOldString) * count));
    if (lines == nullptr)
        return false;
    uint32_t line = 0, start = 0;
    for (uint32_t i = 0; i < units && line + 1 < count; i++)
        if (is_lf(i))
        {
            lines[line].chars = view.chars + start * unit_size;
            lines[line].length = (i - start) * unit_size;
            line++;
            start = i + 1;
        }
    uint32_t end = units;
    // The test on start keeps the trim within the last line. For "a\n\n" the end moves from 3 to
    // 2, equal to start, and the second line is empty. A CR before an LF stays part of its line.
    if (end > start && is_lf(end - 1))
        end--;
    lines[line].chars = view.chars + start * unit_size;
    lines[line].length = (end - start) * unit_size;
    x_lines = lines;
    r_count = uint16_t(count);
    return true;
}

bool ZVOldStringFromString(ZVOldString &r_view, ZVStringRef string)
{
    uint32_t length;
    const char_t *chars = ZVStringNativizeAndGetChars(string, length);
    if (chars == nullptr)
        return false;
    r_view.chars = reinterpret_cast<const char *>(chars);
    r_view.length = length;
    return true;
}

void ZVOldStringFromData(ZVOldString &r_view, ZVDataRef data)
{
    // The view borrows the data's bytes, so the data must outlive it.
    r_view.chars = reinterpret_cast<const char *>(ZVDataGetBytePointer(data));
    r_view.length = ZVDataGetByteCount(data);
}

bool ZVStringCreateFromOldString(ZVOldString view, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(view.chars), view.length, r_string);
}

bool ZVNameCreateWithCString(const char *s, ZVNameRef &r_name)
{
    return ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(s), ZVCStringLength(s), r_name);
}

bool ZVNameCreateWithOldString(ZVOldString view, ZVNameRef &r_name)
{
    return ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(view.chars), view.length, r_name);
}

ZVNameRef ZVNameFindWithCString(const char *s)
{
    ZVStringRef string;
    // None is looked up as the empty string. The temporary string serves the lookup alone and is
    // released whichever way the lookup ends.
    if (!ZVStringCreateWithCString(s != nullptr ? s : "", string))
        return nullptr;
    ZVNameRef name = ZVNameFind(string);
    ZVValueRelease(string);
    return name;
}

// ---- Values -----------------------------------------------------------------------------------

bool ZVValueToString(ZVValueRef value, ZVStringRef &r_string)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeArray:
        // Results that already exist are retained so that every successful path hands over a
        // reference the caller must release, just as for a newly created string.
        r_string = ZVValueRetain(ZVEmptyString);
        return true;
    case kZVValueTypeCodeBoolean:
        return ZVStringCreateWithCString(value == reinterpret_cast<ZVValueRef>(ZVTrue) ? "true" : "false", r_string);
    case kZVValueTypeCodeNumber:
        return ZVStringFormatNumber(ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value)), 8, 6, 0, r_string);
    case kZVValueTypeCodeName:
        r_string = ZVValueRetain(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
        return true;
    case kZVValueTypeCodeString:
        r_string = ZVValueRetain(reinterpret_cast<ZVStringRef>(value));
        return true;
    case kZVValueTypeCodeData:
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        return ZVStringCreateWithNativeChars(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), r_string);
    }
    case kZVValueTypeCodeList:
        return ZVListCopyAsString(reinterpret_cast<ZVListRef>(value), r_string);
    default:
        // Sets and custom values have no text: answering true would hand back an unwritten
        // output.
        return false;
    }
}

bool ZVValueIsEmpty(ZVValueRef value)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return true;
    case kZVValueTypeCodeName:
        return ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(value));
    case kZVValueTypeCodeString:
        return ZVStringGetLength(reinterpret_cast<ZVStringRef>(value)) == 0;
    case kZVValueTypeCodeData:
        return ZVDataGetByteCount(reinterpret_cast<ZVDataRef>(value)) == 0;
    case kZVValueTypeCodeArray:
        return ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value));
    case kZVValueTypeCodeList:
        return ZVListIsEmpty(reinterpret_cast<ZVListRef>(value));
    // Numbers and booleans land here with the other kinds: zero and false are values, not
    // emptiness.
    default:
        return false;
    }
}

bool ZVValueIsArray(ZVValueRef value)
{
    return ZVValueGetTypeCode(value) == kZVValueTypeCodeArray;
}

bool ZVValueAssign(ZVValueRef value, ZVValueRef &r_slot)
{
    // The slot gains a reference of its own. Whatever it held before is not released, so it is
    // treated as a plain output.
    r_slot = ZVValueRetain(value);
    return true;
}

void ZVValueReleaseThunk(ZVValueRef value)
{
    ZVValueRelease(value);
}

char_t ZVNameGetCharAtIndex(ZVNameRef name, uint32_t index)
{
    return ZVStringGetNativeCharAtIndex(ZVNameGetString(name), index);
}

bool ZVNameIsEqualTo(ZVNameRef a, ZVNameRef b, ZVStringCompareOptions options)
{
    if (a == b)
        return true;
    if (options == kZVStringOptionCompareFolded)
        return ZVNameIsEqualToCaseless(a, b);
    return false;
}

bool ZVNameIsEqualToCString(ZVNameRef name, const char *s, ZVStringCompareOptions options)
{
    ZVStringRef other;
    if (!ZVStringCreateWithCString(s, other))
        return false;
    bool equal = ZVStringIsEqualTo(ZVNameGetString(name), other, options);
    ZVValueRelease(other);
    return equal;
}

bool ZVListAppendCString(ZVListRef list, const char *s)
{
    return ZVListAppendNativeChars(list, reinterpret_cast<const char_t *>(s), ZVCStringLength(s));
}

bool ZVListAppendInteger(ZVListRef list, int32_t n)
{
    return ZVListAppendFormat(list, "%d", n);
}

bool ZVListAppendUnsigned(ZVListRef list, uint32_t n)
{
    return ZVListAppendFormat(list, "%u", n);
}

bool ZVArrayListKeys(ZVArrayRef array, char delimiter, ZVStringRef &r_string)
{
    ZVListRef list;
    if (!ZVListCreateMutable(char_t(delimiter), list))
        return false;
    // The iteration cursor must start at 0 and is advanced by ZVArrayIterate. The keys come out in
    // the order of that iteration, with no sorting.
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef element;
    while (ZVArrayIterate(array, position, key, element))
        if (!ZVListAppend(list, reinterpret_cast<ZVValueRef>(key)))
        {
            ZVValueRelease(list);
            return false;
        }
    return ZVListCopyAsStringAndRelease(list, r_string);
}

bool ZVArrayIsSequence(ZVArrayRef array)
{
    uint32_t count = ZVArrayGetCount(array);
    // Each key 1 to count once: a seen flag per index.
    uint8_t *seen;
    // One byte more than the count makes seen[count] a valid index, leaves slot 0 unused and keeps
    // the size above zero for an empty array, which is answered as a sequence.
    if (!ZVMemoryAllocate(size_t(count) + 1, seen))
        return false;
    memset(seen, 0, size_t(count) + 1);
    bool sequence = true;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef element;
    while (sequence && ZVArrayIterate(array, position, key, element))
    {
        const char *text = ZVStringGetNativeCString(ZVNameGetString(key));
        // Rejects "01", which strtol would read as 1. A lone "0" passes here and is refused below
        // by the lower bound of 1.
        if (text == nullptr || text[0] == '\0' || (text[0] == '0' && text[1] != '\0'))
        {
            sequence = false;
            break;
        }
        char *end;
        // strtol reports overflow through errno and does not clear it on success, so an old error
        // would otherwise reject a good key.
        errno = 0;
        long index = strtol(text, &end, 10);
        // The range tests must precede seen[index], which they keep inside the block. With count
        // keys, all in range and none repeated, every index is used: for two keys, 1 and 3 fail
        // because 3 exceeds the count.
        if (*end != '\0' || errno != 0 || index < 1 || uint64_t(index) > count || seen[index])
            sequence = false;
        else
            seen[index] = 1;
    }
    ZVMemoryDeallocate(seen);
    return sequence;
}

bool ZVEngineAppendQuotedLiteral(ZVStringRef out, ZVStringRef text)
{
    uint32_t length = ZVStringGetLength(text);
    bool ok = ZVStringAppendNativeChar(out, '"');
    for (uint32_t i = 0; ok && i < length; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, i);
        const char *constant = nullptr;
        // Each constant closes the literal, joins the constant and opens a new literal, so a"b
        // becomes "a" & quote & "b". The quotes written before and after the loop complete the
        // outer pair.
        if (c == '"')
            constant = "\" & quote & \"";
        else if (c == '\n')
            constant = "\" & lf & \"";
        else if (c == '\r')
            constant = "\" & numToChar(13) & \"";
        if (constant != nullptr)
            ok = ZVStringAppendNativeChars(out, reinterpret_cast<const char_t *>(constant),
                                           uint32_t(strlen(constant)));
        else
            ok = ZVStringAppendChar(out, c);
    }
    return ok && ZVStringAppendNativeChar(out, '"');
}

// ---- Node lists -------------------------------------------------------------------------------

void ZVNodeListAppend(ZVNode *&x_list, ZVNode *node)
{
    // Cuts off anything linked after the node, so this appends one node and not a chain. The walk
    // from the head makes each append linear in the list's length.
    node->next = nullptr;
    if (x_list == nullptr)
    {
        x_list = node;
        return;
    }
    ZVNode *last = x_list;
    while (last->next != nullptr)
        last = last->next;
    last->next = node;
}

ZVNode *ZVLinkedListPopFront(ZVNode *&x_list)
{
    ZVNode *head = x_list;
    x_list = head->next;
    // Detaches the node, so its new owner cannot reach the remaining list through it.
    head->next = nullptr;
    return head;
}

ZVNode *ZVNodeListPush(ZVNode *&x_list, ZVNode *node)
{
    ZVNode *old = x_list;
    node->next = old;
    x_list = node;
    return old != nullptr ? old : node;
}

// ---- Flat buffers -----------------------------------------------------------------------------

bool ZVBufferReadUInt32(const uint8_t *buffer, uint32_t length, uint32_t &x_position, uint32_t &r_value)
{
    // Testing the position first keeps the subtraction from wrapping, and subtracting rather than
    // adding 4 to the position avoids an overflow near the 32-bit limit.
    if (x_position > length || length - x_position < 4)
        return false;
    const uint8_t *p = buffer + x_position;
    // Assembled byte by byte, so neither alignment nor the machine's byte order matters: 00 01 00
    // 00 reads as 256.
    r_value = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    x_position += 4;
    return true;
}

bool ZVBufferReadBlock(const uint8_t *buffer, uint32_t length, uint32_t &x_position, uint8_t *&x_block,
                       uint32_t &x_size)
{
    // Works on a copy so that a count read without its bytes does not move the caller's position.
    uint32_t position = x_position;
    uint32_t count;
    if (!ZVBufferReadUInt32(buffer, length, position, count) || length - position < count)
        return false;
    // An empty block succeeds without allocating, so x_block may still be none afterwards.
    if (count == 0)
    {
        x_size = 0;
        x_position = position;
        return true;
    }
    if (x_block == nullptr)
    {
        if (!ZVMemoryAllocate(count, x_block))
            return false;
    }
    else if (x_size < count)
        return false;
    memcpy(x_block, buffer + position, count);
    // On entry with a block given, x_size is its capacity; on return it is the number of bytes
    // read. A caller that reuses the block must restore the capacity itself.
    x_size = count;
    x_position = position + count;
    return true;
}

bool ZVBufferWriteBytes(uint8_t *&x_block, uint32_t &x_capacity, uint32_t &x_position, const void *bytes,
                        uint32_t n)
{
    // Keeps the sum below from wrapping to a small number, which would skip the growth and write
    // outside the block.
    if (n > UINT32_MAX - x_position)
        return false;
    uint32_t needed = x_position + n;
    if (needed > x_capacity)
    {
        uint8_t *block;
        if (!ZVMemoryReallocate(x_block, needed, block))
            return false;
        // Pointer and capacity change together, and only after the reallocation succeeded. Other
        // pointers into the old block must not be used from here on.
        x_block = block;
        x_capacity = needed;
    }
    if (n != 0)
        memcpy(x_block + x_position, bytes, n);
    x_position = needed;
    return true;
}

bool ZVBufferWriteBlock(uint8_t *&x_block, uint32_t &x_capacity, uint32_t &x_position, const void *bytes,
                        uint32_t n)
{
    // Count and bytes are checked together before the first write, so a length that would overflow
    // leaves no lone count behind. The first test also keeps UINT32_MAX - 4 - n from wrapping.
    if (n > UINT32_MAX - 4 || x_position > UINT32_MAX - 4 - n)
        return false;
    uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    return ZVBufferWriteBytes(x_block, x_capacity, x_position, count, 4) &&
           ZVBufferWriteBytes(x_block, x_capacity, x_position, bytes, n);
}

// ---- UTF-8 ------------------------------------------------------------------------------------

uint32_t ZVUtf8ToUtf16(const uint8_t *bytes, uint32_t byte_count, unichar_t *r_units, uint32_t capacity)
{
    uint32_t written = 0;
    uint32_t i = 0;
    while (i < byte_count)
    {
        uint8_t lead = bytes[i];
        uint32_t extra, value, minimum;
        if (lead < 0x80)
            extra = 0, value = lead, minimum = 0;
        else if ((lead & 0xE0) == 0xC0)
            extra = 1, value = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, value = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, value = lead & 0x07, minimum = 0x10000;
        else
        {
            i++;
            continue;
        }
        // Catches a sequence cut off by the end of the input before its missing bytes are read. As
        // i is below byte_count, the subtraction cannot wrap.
        bool valid = byte_count - i - 1 >= extra;
        for (uint32_t k = 1; valid && k <= extra; k++)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, encoded surrogates and values beyond Unicode are refused: each is
        // another spelling of text that checks elsewhere may have let through.
        if (valid && (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF))
            valid = false;
        if (!valid)
        {
            // Skips the lead byte alone, so that a valid character right behind it survives: E2 41
            // still yields 'A'.
            i++;
            continue;
        }
        uint32_t size = value > 0xFFFF ? 4 : 2;
        if (r_units != nullptr)
        {
            // Capacity and written are both in bytes, so a surrogate pair needs 4 and is written
            // whole or not at all. The check before every write keeps written from exceeding
            // capacity.
            if (capacity - written < size)
                break;
            unichar_t *out = r_units + written / 2;
            if (value > 0xFFFF)
            {
                // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step.
                // 0x1F600 gives 0xD7C0 + 0x7D = 0xD83D and then 0xDC00 + 0x200 = 0xDE00.
                out[0] = unichar_t(0xD7C0 + (value >> 10));
                out[1] = unichar_t(0xDC00 + (value & 0x3FF));
            }
            else
                out[0] = unichar_t(value);
        }
        written += size;
        i += extra + 1;
    }
    return written;
}

uint32_t ZVUtf16ToUtf8(const unichar_t *units, uint32_t byte_count, uint8_t *r_bytes, uint32_t capacity)
{
    uint32_t count = byte_count / 2;
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t value = units[i];
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            // Rejoins a pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i then passes over the second unit.
            value = 0x10000 + ((value - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            i++;
        }
        // Each character is built here first, so its size is known before any output is touched,
        // and the same path serves the measuring call without an output.
        uint8_t out[4];
        uint32_t size;
        if (value < 0x80)
            out[0] = uint8_t(value), size = 1;
        else if (value < 0x800)
        {
            out[0] = uint8_t(0xC0 | (value >> 6));
            out[1] = uint8_t(0x80 | (value & 0x3F));
            size = 2;
        }
        else if (value < 0x10000)
        {
            out[0] = uint8_t(0xE0 | (value >> 12));
            out[1] = uint8_t(0x80 | ((value >> 6) & 0x3F));
            out[2] = uint8_t(0x80 | (value & 0x3F));
            size = 3;
        }
        else
        {
            out[0] = uint8_t(0xF0 | (value >> 18));
            out[1] = uint8_t(0x80 | ((value >> 12) & 0x3F));
            out[2] = uint8_t(0x80 | ((value >> 6) & 0x3F));
            out[3] = uint8_t(0x80 | (value & 0x3F));
            size = 4;
        }
        if (r_bytes != nullptr)
        {
            if (capacity - written < size)
                break;
            memcpy(r_bytes + written, out, size);
        }
        written += size;
    }
    return written;
}

// ---- Tools ------------------------------------------------------------------------------------

ZVPaintTool ZVPreviousTool = kZVToolBrowse;

// Indexed by tool code, so the order must follow the enum in the header. ZVChooseTool compares
// three bytes of each entry, which means no name may be shorter than that.
static const char *const kToolNames[kZVToolLast + 1] = {
    "undefined", "browse",  "brush",   "bucket",          "button",  "curve",           "dropper",
    "eraser",    "field",   "graphic", "help",            "image",   "lasso",           "line",
    "oval",      "pencil",  "pointer", "polygon",         "rectangle", "regular polygon", "rounded rectangle",
    "scrollbar", "player",  "browser", "select",          "spray",   "text",
};

const char *ZVPaintToolName(ZVPaintTool tool)
{
    return tool <= kZVToolLast ? kToolNames[tool] : kToolNames[0];
}

void ZVChooseTool(ZVExecContext &ctxt, ZVStringRef name, ZVPaintTool tool)
{
    ZVPreviousTool = ZVTool;
    if (tool == kZVToolUndefined)
    {
        char_t prefix[3];
        // Fewer than three characters cannot choose a tool, and the length test keeps the prefix
        // fully filled before it is compared.
        if (name == nullptr || ZVStringGetLength(name) < 3 || ZVStringGetNativeChars(name, 0, 3, prefix) != 3)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorChooseToolName);
            return;
        }
        // "browser" is never reached by name: its first three letters choose "browse".
        bool found = false;
        for (ZVPaintTool code = 0; code <= kZVToolLast && !found; code++)
            if (memcmp(prefix, kToolNames[code], 3) == 0)
            {
                tool = code;
                found = true;
            }
        if (!found)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorChooseToolName);
            return;
        }
    }
    // Choosing the current tool again changes nothing: undo and the selection are kept and no
    // message is sent.
    if (tool > kZVToolLast || tool == ZVTool)
        return;
    // Set before the host calls and the message below, so a handler of newTool already sees the
    // new tool.
    ZVTool = tool;
    ZVSelectionHost &selection = ZVTheSelectionHost.Get();
    selection.ClearUndo();
    // The pointer keeps the selection; every other tool drops it.
    if (tool != kZVToolPointer)
        selection.ClearSelection(true);
    if (ctxt.object != nullptr)
    {
        ZVStack *stack = ctxt.object->getstack();
        if (stack != nullptr)
            ZVTheStackHost.Get().UpdateCursor(stack, true);
    }
    ZVStringRef tool_name;
    // The message carries the full table name, not the caller's text: choosing by "rec" sends
    // "rectangle".
    if (ctxt.object != nullptr && ZVStringCreateWithCString(kToolNames[tool], tool_name))
    {
        ctxt.object->sendmessagewithvalue(ZVNameLookupCString("newTool"), reinterpret_cast<ZVValueRef>(tool_name));
        ZVValueRelease(tool_name);
    }
}
