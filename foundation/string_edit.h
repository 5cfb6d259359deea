// Editing of mutable strings (append, prepend, insert, replace, remove, find and replace),
// case mapping, normalised copies and division of strings. Every edit resolves an indirect
// string first and keeps the text native as long as everything written has a native form.
// All operations fail only when memory runs out; ranges are clamped and indices clamped to
// the length.
#pragma once

#include "foundation/types.h"

// Append at the end.
bool ZVStringAppendNativeChars(ZVStringRef string, const char_t *chars, uint32_t count);
bool ZVStringAppendNativeChar(ZVStringRef string, char_t character);
bool ZVStringAppendChars(ZVStringRef string, const unichar_t *units, uint32_t count);
bool ZVStringAppendChar(ZVStringRef string, unichar_t unit);
bool ZVStringAppend(ZVStringRef string, ZVStringRef other);
bool ZVStringAppendSubstring(ZVStringRef string, ZVStringRef other, uint32_t start, uint32_t count);

// Prepend at index 0.
bool ZVStringPrependNativeChars(ZVStringRef string, const char_t *chars, uint32_t count);
bool ZVStringPrependNativeChar(ZVStringRef string, char_t character);
bool ZVStringPrependChars(ZVStringRef string, const unichar_t *units, uint32_t count);
bool ZVStringPrependChar(ZVStringRef string, unichar_t unit);
bool ZVStringPrepend(ZVStringRef string, ZVStringRef other);
bool ZVStringPrependSubstring(ZVStringRef string, ZVStringRef other, uint32_t start, uint32_t count);

// Insert at an index.
bool ZVStringInsertNativeChars(ZVStringRef string, uint32_t index, const char_t *chars, uint32_t count);
bool ZVStringInsertNativeChar(ZVStringRef string, uint32_t index, char_t character);
bool ZVStringInsertChars(ZVStringRef string, uint32_t index, const unichar_t *units, uint32_t count);
bool ZVStringInsertChar(ZVStringRef string, uint32_t index, unichar_t unit);
bool ZVStringInsert(ZVStringRef string, uint32_t index, ZVStringRef other);
bool ZVStringInsertSubstring(ZVStringRef string, uint32_t index, ZVStringRef other, uint32_t start,
                             uint32_t count);

// Replace a range.
bool ZVStringReplaceRangeWithNativeChars(ZVStringRef string, uint32_t start, uint32_t count, const char_t *chars,
                                         uint32_t char_count);
bool ZVStringReplaceRangeWithChars(ZVStringRef string, uint32_t start, uint32_t count, const unichar_t *units,
                                   uint32_t unit_count);
bool ZVStringReplaceRange(ZVStringRef string, uint32_t start, uint32_t count, ZVStringRef other);

// Other edits.
bool ZVStringRemoveRange(ZVStringRef string, uint32_t start, uint32_t count);
bool ZVStringKeepRange(ZVStringRef string, uint32_t start, uint32_t count);
// Inserts `count` copies of the other string's UTF-16 units; both strings hold UTF-16 text.
bool ZVStringInsertRepeated(ZVStringRef string, uint32_t index, uint32_t count, ZVStringRef other);
// Replaces every occurrence under the options; an empty pattern changes nothing.
bool ZVStringFindAndReplace(ZVStringRef string, ZVStringRef pattern, ZVStringRef replacement,
                            ZVStringCompareOptions options);
bool ZVStringReplaceChar(ZVStringRef string, codepoint_t from, codepoint_t to, ZVStringCompareOptions options);

// Case mapping in place.
bool ZVStringLowercase(ZVStringRef string, ZVLocaleRef locale);
bool ZVStringUppercase(ZVStringRef string, ZVLocaleRef locale);
// Nothing for options 0 and 1; the folded form of the text for options 2 and 3.
bool ZVStringFold(ZVStringRef string, ZVStringCompareOptions options);

// Normalised copies (new immutable strings).
bool ZVStringNormalizedCopyNFC(ZVStringRef string, ZVStringRef &copy);
bool ZVStringNormalizedCopyNFKC(ZVStringRef string, ZVStringRef &copy);
bool ZVStringNormalizedCopyNFD(ZVStringRef string, ZVStringRef &copy);
bool ZVStringNormalizedCopyNFKD(ZVStringRef string, ZVStringRef &copy);

// Division. The unit at the index (the character found) belongs to neither part.
bool ZVStringDivideAtIndex(ZVStringRef string, uint32_t index, ZVStringRef &head, ZVStringRef &tail);
bool ZVStringDivideAtChar(ZVStringRef string, codepoint_t character, ZVStringCompareOptions options,
                          ZVStringRef &head, ZVStringRef &tail);
// Elements between element delimiters, stored under 1, 2, ... or, with a key delimiter (not
// nullptr), as key and value; the result is immutable.
bool ZVStringSplit(ZVStringRef string, ZVStringRef element_delimiter, ZVStringRef key_delimiter,
                   ZVStringCompareOptions options, ZVArrayRef &array);
// The ranges of the items separated by the character, in a new array the caller frees with
// ZVMemoryDeallocate.
bool ZVStringSplitIntoRanges(ZVStringRef string, codepoint_t delimiter, ZVStringCompareOptions options,
                             ZVRange *&ranges, uint32_t &count);
