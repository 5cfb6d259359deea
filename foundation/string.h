// Strings: the text value of the whole engine. A string keeps its text either as native
// (Windows-1252) bytes or as UTF-16 units and prefers the native form: text made from UTF-16
// units that all have a native form is stored natively. Callers never choose the storage.
//
// Strings are immutable unless created mutable. Copying an immutable string retains it; copying
// a mutable string hands its buffer to a new immutable string and leaves the mutable one as an
// indirect (copy-on-write) view of it, made direct again at its next change.
//
// Lengths, indices and counts are 32-bit code units (bytes for native text, 16-bit units for
// UTF-16 text). Creators and copies return success and a new reference through the out
// argument, which is left alone on failure. The forms named "AndRelease" consume the caller's
// reference (or buffer, where they say so) on every path.
#pragma once

#include "foundation/types.h"

// Shared constants, made by ZVStringInitialize; readers borrow them.
extern ZVStringRef ZVEmptyString;
extern ZVStringRef ZVTrueString;    // "true"
extern ZVStringRef ZVFalseString;   // "false"
extern ZVStringRef ZVMixedString;   // "mixed"
extern ZVStringRef ZVCommaString;   // ","
extern ZVStringRef ZVNewlineString; // "\n"
extern ZVStringRef ZVTabString;     // "\t"

// Library steps, called by the library's own initialise and finalise.
bool ZVStringInitialize();
void ZVStringFinalize();

// Creation. Every creator asked for zero units gives ZVEmptyString, retained.
// From UTF-16 units: native storage when every unit has a native form, else UTF-16.
bool ZVStringCreateWithChars(const unichar_t *chars, uint32_t count, ZVStringRef &string);
// As above, then frees the caller's buffer (only on success).
bool ZVStringCreateWithCharsAndRelease(unichar_t *chars, uint32_t count, ZVStringRef &string);
// NUL-terminated UTF-16.
bool ZVStringCreateWithWString(const unichar_t *wstring, ZVStringRef &string);
bool ZVStringCreateWithWStringAndRelease(unichar_t *wstring, ZVStringRef &string);
bool ZVStringCreateWithNativeChars(const char_t *chars, uint32_t count, ZVStringRef &string);
// Gives a string that only its one holder refers to (an immutable native string, neither
// interned nor indirect) these native characters in place of its text, as if a new string had
// replaced it; false, nothing changed, when it cannot (the holder then makes a new one).
bool ZVStringReplaceSoleNativeText(ZVStringRef string, const char_t *chars, uint32_t count);
// The same for a few UTF-16 units (at most 16), given to a sole immutable string of either
// storage, which then holds them as ZVStringCreateWithChars would (natively when every unit has a
// native form).
bool ZVStringReplaceSoleText(ZVStringRef string, const unichar_t *chars, uint32_t count);
// Adopts the caller's heap buffer (from the library's memory functions), resized to count + 1
// bytes and terminated; a count of 0 frees it. On failure the buffer stays the caller's.
bool ZVStringCreateWithNativeCharsAndRelease(char_t *chars, uint32_t count, ZVStringRef &string);
// Native C text; a null pointer gives the empty string.
bool ZVStringCreateWithCString(const char *cstring, ZVStringRef &string);
// As above, then frees the C string (only on success).
bool ZVStringCreateWithCStringAndRelease(char *cstring, ZVStringRef &string);
// The interned string of the native C text: repeated calls give the same record, which lives to
// the end of the program and is never released by the caller. Nothing when memory runs out.
ZVStringRef ZVStringConstant(const char *cstring);
// Empty mutable strings, native or UTF-16, with room for the given units.
bool ZVStringCreateMutable(uint32_t capacity, ZVStringRef &string);
bool ZVStringCreateMutableUnicode(uint32_t capacity, ZVStringRef &string);

// Copies.
// The immutable copy: the string itself when immutable, the target of an indirect string, or
// the text of a direct mutable string moved into a new immutable string.
bool ZVStringCopy(ZVStringRef string, ZVStringRef &copy);
// As ZVStringCopy for native text, with the copy's bytes and length, for a read of its text in
// one call; false, with nothing done, where the text is UTF-16 or memory runs out.
bool ZVStringCopyNative(ZVStringRef string, ZVStringRef &copy, const char_t *&native, uint32_t &length);
// As ZVStringCopy; a mutable string held only by the caller is frozen in place.
bool ZVStringCopyAndRelease(ZVStringRef string, ZVStringRef &copy);
// A new mutable string, indirect to the immutable text of the string.
bool ZVStringMutableCopy(ZVStringRef string, ZVStringRef &copy);
// As ZVStringMutableCopy; a string held only by the caller becomes mutable in place.
bool ZVStringMutableCopyAndRelease(ZVStringRef string, ZVStringRef &copy);
// An immutable copy in native storage (characters without a native form become "?").
bool ZVStringNativeCopy(ZVStringRef string, ZVStringRef &copy);
// An immutable copy of the clamped range, stored natively when the range's text allows.
bool ZVStringCopySubstring(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef &copy);
bool ZVStringCopySubstringAndRelease(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef &copy);
// A new direct mutable string of the clamped range, in the storage of the source.
bool ZVStringMutableCopySubstring(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef &copy);
bool ZVStringMutableCopySubstringAndRelease(ZVStringRef string, uint32_t start, uint32_t count,
                                            ZVStringRef &copy);

// Accessors; all read through the indirect form.
uint32_t ZVStringGetLength(ZVStringRef string);
// Neither checks the index.
unichar_t ZVStringGetCharAtIndex(ZVStringRef string, uint32_t index);
char_t ZVStringGetNativeCharAtIndex(ZVStringRef string, uint32_t index); // "?" without native form
// Copy up to count units from start, stopping at the end of the text; answer how many.
uint32_t ZVStringGetChars(ZVStringRef string, uint32_t start, uint32_t count, unichar_t *buffer);
uint32_t ZVStringGetNativeChars(ZVStringRef string, uint32_t start, uint32_t count, char_t *buffer);
// The code point at a code-point index (a surrogate pair joined); 0 past the end.
codepoint_t ZVStringGetCodepointAtIndex(ZVStringRef string, uint32_t index);
bool ZVStringIsSurrogatePairAt(ZVStringRef string, uint32_t index);
// 1 unit below U+10000, else a surrogate pair; answers the number of units written.
uint32_t ZVUnicodeCodepointToUTF16(codepoint_t codepoint, unichar_t *units);

bool ZVStringIsNative(ZVStringRef string);
bool ZVStringIsMutable(ZVStringRef string);

// Up to kZVStringWatchLimit immutable strings may be watched by a cache that keeps facts about
// their text by the string's address without holding it: the forget routine runs with the string
// (and its watch ends) before the string goes away or becomes mutable. A watch beyond the limit
// ends the oldest one; watching a watched string again only changes its routine; a mutable
// string is not watched. The script core runs on one thread, which is the only one to watch.
constexpr uint32_t kZVStringWatchLimit = 8;
void ZVStringWatch(ZVStringRef string, void (*forget)(ZVStringRef));
bool ZVStringIsSimple(ZVStringRef string);     // no surrogate pair (as far as known)
bool ZVStringIsUncombined(ZVStringRef string); // no combining character (as far as known)
// Whether each code unit is one character: native text, or UTF-16 text with no surrogate pair and
// no unit that joins a cluster, which is walked once to know when it was not walked before.
bool ZVStringUnitsAreCharacters(ZVStringRef string);
bool ZVStringCanBeNative(ZVStringRef string);  // every character has a native form
bool ZVStringIsEmpty(ZVStringRef string);      // true for no string as well

// The native text copied into the caller's room: its length, or UINT32_MAX (nothing copied)
// when the storage is UTF-16 or the text longer than room. The string is read as it stands.
uint32_t ZVStringCopyNativeChars(ZVStringRef string, char_t *r_chars, uint32_t room);
// Pointers into the text, valid until the string changes or dies.
// The native bytes, or nothing when the storage is UTF-16.
const char_t *ZVStringGetNativeCharPointer(ZVStringRef string);
// The same read where the text stands (an indirect string's in its target, which stays shared),
// with its length: for a look that must not copy a shared text.
const char_t *ZVStringPeekNativeChars(ZVStringRef string, uint32_t &r_length);
// The UTF-16 units (native storage is converted to UTF-16, keeping the text); nothing when
// memory runs out.
const unichar_t *ZVStringGetCharPointer(ZVStringRef string);
// The native C text: characters without a native form are "?". A mutable string is converted
// in place; an immutable string keeps its text and gives a native rendering that lives with it.
// Nothing for no string or when memory runs out.
const char *ZVStringGetNativeCString(ZVStringRef string);
// The length of that native text (0 when it cannot be made).
uint32_t ZVStringNativize(ZVStringRef string);
// Its bytes and length; nothing when it cannot be made.
const char_t *ZVStringNativizeAndGetChars(ZVStringRef string, uint32_t &length);

// False only for UTF-16 text that may hold non-native characters and starts right to left.
bool ZVStringResolvesLeftToRight(ZVStringRef string);

// A parsed number kept with an immutable string; fails for a mutable string.
bool ZVStringSetCachedNumber(ZVStringRef string, double number);
bool ZVStringGetCachedNumber(ZVStringRef string, double &number);

// Conversions out: each makes a new buffer (one terminating zero unit after the text) that the
// caller frees with ZVMemoryDeallocate. The text is taken per code unit.
bool ZVStringConvertToUTF16(ZVStringRef string, unichar_t *&units, uint32_t &count);
bool ZVStringConvertToWString(ZVStringRef string, unichar_t *&units);
bool ZVStringConvertToNativeBuffer(ZVStringRef string, char_t *&bytes, uint32_t &count); // "?" for non-native
bool ZVStringConvertToCString(ZVStringRef string, char *&bytes);
bool ZVStringConvertToUTF8(ZVStringRef string, char *&bytes, uint32_t &count);
bool ZVStringConvertToUTF8String(ZVStringRef string, char *&bytes);
// The native conversions of the NFC-normalised text.
bool ZVStringNormalizedConvertToNativeBuffer(ZVStringRef string, char_t *&bytes, uint32_t &count);
bool ZVStringNormalizedConvertToCString(ZVStringRef string, char *&bytes);
