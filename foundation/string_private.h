// The string record and the operations on it that the library's own string files share: the
// comparison, editing, encoding and formatting code read the text in place and change mutable
// strings through the storage steps below. Nothing outside foundation/ includes this file.
//
// A string is native (8-bit bytes) or UTF-16, immutable or mutable; a mutable string may be
// indirect, reading the text of an immutable target it holds one reference to. The text is
// always followed by one zero unit. Every change of a mutable string goes:
//   ZVStringMakeDirect, (ZVStringMakeRoom or a write in place), then the flag step of the change.
#pragma once

#include <cstring>

#include "foundation/string.h"
#include "foundation/value.h"

typedef uint32_t ZVStringFlags;
enum : ZVStringFlags
{
    kZVStringFlagIndirect = 1u << 0,     // mutable only: the text is the target's
    kZVStringFlagMutable = 1u << 1,
    kZVStringFlagUnicode = 1u << 2,      // UTF-16 storage; clear = native
    kZVStringFlagSimple = 1u << 3,       // no surrogate pair
    kZVStringFlagChecked = 1u << 4,      // a whole-text walk established Simple and Uncombined
    kZVStringFlagUncombined = 1u << 5,   // no non-zero canonical combining class
    kZVStringFlagCachedNumber = 1u << 6, // the record holds a parsed number (immutable only)
    kZVStringFlagCanBeNative = 1u << 7,  // every character has a native form
    kZVStringFlagWatched = 1u << 8,      // the watched string (see ZVStringWatch); immutable only
    kZVStringFlagFacts = kZVStringFlagSimple | kZVStringFlagUncombined | kZVStringFlagCanBeNative,
};

struct __ZVString : __ZVValue
{
    union
    {
        uint32_t length;    // code units, not counting the terminator
        ZVStringRef target; // when indirect
    };
    union
    {
        char_t *native;  // native storage
        unichar_t *chars; // UTF-16 storage
        void *buffer;
    };
    // Mutable strings: units the buffer holds before it must grow, not counting the terminator;
    // 0 = none recorded.
    uint32_t capacity;
    // Immutable UTF-16 strings only: the length and bytes of the native rendering that
    // ZVStringGetNativeCString made (none until asked). Immutable strings may be shared, so
    // their own storage is never converted lossily in place.
    uint32_t rendering_length;
    char_t *rendering;
    // With flag CachedNumber: the number parsed from the text. It is kept in the record rather
    // than after the text so that caching it never moves a buffer other holders may be reading.
    double number;
};

// The kind's teardown is __ZVStringDestroy (foundation/value.h): an indirect string releases its
// target, a direct one frees its buffers.

inline ZVStringFlags ZVStringGetFlags(ZVStringRef string) { return string->flags & kZVValueFlagKindMask; }
inline bool ZVStringHasFlag(ZVStringRef string, ZVStringFlags flag) { return (string->flags & flag) != 0; }
inline void ZVStringSetFlags(ZVStringRef string, ZVStringFlags set) { string->flags |= set; }
inline void ZVStringClearFlags(ZVStringRef string, ZVStringFlags clear) { string->flags &= ~clear; }

// The string that holds the text: the target of an indirect string, else the string itself.
inline ZVStringRef ZVStringResolve(ZVStringRef string)
{
    return (string->flags & kZVStringFlagIndirect) != 0 ? string->target : string;
}

// Copies count native units: a few at a time for the short texts joins and appends move (a
// library call costs more than such a copy), the library's copy beyond 16.
inline void ZVStringCopyNativeUnits(char_t *to, const char_t *from, uint32_t count)
{
    if (count >= 8 && count <= 16)
    {
        memcpy(to, from, 8);
        memcpy(to + count - 8, from + count - 8, 8);
    }
    else if (count >= 4 && count < 8)
    {
        memcpy(to, from, 4);
        memcpy(to + count - 4, from + count - 4, 4);
    }
    else if (count != 0 && count < 4)
    {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
    else if (count != 0)
        memcpy(to, from, count);
}

// Fast reads of a resolved string (the result of ZVStringResolve).
inline bool ZVStringStorageIsNative(ZVStringRef text) { return (text->flags & kZVStringFlagUnicode) == 0; }
inline uint32_t ZVStringStorageLength(ZVStringRef text) { return text->length; }
inline const char_t *ZVStringStorageNative(ZVStringRef text) { return text->native; }
inline const unichar_t *ZVStringStorageChars(ZVStringRef text) { return text->chars; }

// Ends the watch of a watched string before its text can change or it goes away.
void ZVStringEndWatch(ZVStringRef string);
inline void ZVStringForgetIfWatched(ZVStringRef string)
{
    if ((string->flags & kZVStringFlagWatched) != 0)
        ZVStringEndWatch(string);
}

// Makes an indirect mutable string own its text (taking the target's buffer when the target is
// held by nobody else, else copying it). Nothing for a direct string. False when memory runs out
// (the string stays indirect).
bool ZVStringMakeDirect(ZVStringRef string);

// Growth of a direct mutable string: makes room for count units at index (moving the units from
// index through the terminator up) and adds count to the length; the caller writes the units.
// Fails cleanly, changing nothing, when memory runs out or the length would not fit 32 bits.
bool ZVStringMakeRoom(ZVStringRef string, uint32_t index, uint32_t count);

// Removes count units at index of a direct mutable string (both inside the text); the buffer
// keeps its size.
void ZVStringRemoveUnits(ZVStringRef string, uint32_t index, uint32_t count);

// In-place storage conversions of a direct string. To UTF-16 keeps the text; to native is lossy
// (characters without a native form become "?"). Only mutable strings are converted to native
// in place. False when memory runs out (nothing changed).
bool ZVStringConvertStorageToUnicode(ZVStringRef string);
bool ZVStringConvertStorageToNative(ZVStringRef string);

// Reallocates a direct mutable string's buffer to length + 1 units and records no capacity.
bool ZVStringShrink(ZVStringRef string);

// Replaces a direct mutable string's buffer by one the caller allocated (length + 1 units or
// more, terminated), freeing the old one; the flags are the caller's to set.
void ZVStringAdoptBuffer(ZVStringRef string, void *buffer, uint32_t length, uint32_t capacity);

// Establishes the Simple and Uncombined facts of a UTF-16 string by one walk over its text
// (flag Checked); nothing for native text, text known simple and uncombined, or text already
// checked.
void ZVStringCheckFacts(ZVStringRef string);

// Flag steps after a change of a direct mutable string's text.
// Native text written into native storage (also removal from native storage and case changes).
inline void ZVStringNoteNativeChange(ZVStringRef string)
{
    ZVStringClearFlags(string, kZVStringFlagChecked | kZVStringFlagCachedNumber);
    ZVStringSetFlags(string, kZVStringFlagFacts);
}
// Native characters written into UTF-16 storage; case change of UTF-16 text.
inline void ZVStringNoteNativeIntoUnicode(ZVStringRef string)
{
    ZVStringClearFlags(string, kZVStringFlagChecked | kZVStringFlagCachedNumber);
}
// UTF-16 units written into UTF-16 storage.
inline void ZVStringNoteUnicodeChange(ZVStringRef string)
{
    ZVStringClearFlags(string, kZVStringFlagFacts | kZVStringFlagChecked | kZVStringFlagCachedNumber);
}
// A range removed from UTF-16 storage.
inline void ZVStringNoteUnicodeRemoval(ZVStringRef string)
{
    ZVStringClearFlags(string, kZVStringFlagSimple | kZVStringFlagUncombined | kZVStringFlagChecked |
                                   kZVStringFlagCachedNumber);
}
