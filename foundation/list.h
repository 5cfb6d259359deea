// List builders: values that accumulate text items separated by a delimiter, so that the engine
// can build line lists and item lists for script results without writing separators itself.
// A list is empty exactly while it has no text; an empty first item makes it non-empty.
#pragma once

#include "foundation/types.h"

// The shared empty list, delimiter "\n"; made at initialise and never released.
extern ZVListRef ZVEmptyList;

bool ZVListInitialize();
void ZVListFinalize();

// A new empty list whose delimiter is the one native character given.
bool ZVListCreateMutable(char_t delimiter, ZVListRef &r_list);
// A new empty list that retains the given string as its delimiter.
bool ZVListCreateMutableWithDelimiter(ZVStringRef delimiter, ZVListRef &r_list);

// Each appends one item, preceded by the delimiter unless the list was empty. An item that is
// refused (ZVListAppend of a number, data, array, set, null or custom value) or that cannot be
// made leaves the list as it was: no delimiter is written for it.
bool ZVListAppend(ZVListRef list, ZVValueRef value);
bool ZVListAppendNativeChars(ZVListRef list, const char_t *chars, uint32_t count);
bool ZVListAppendFormat(ZVListRef list, const char *format, ...);
// The clamped range {start, count} of the string's text as one item.
bool ZVListAppendSubstring(ZVListRef list, ZVStringRef string, uint32_t start, uint32_t count);

bool ZVListIsEmpty(ZVListRef list);

// An immutable copy of the text (the empty string for an empty list).
bool ZVListCopyAsString(ZVListRef list, ZVStringRef &r_string);
// The same, then releases the list (on success only).
bool ZVListCopyAsStringAndRelease(ZVListRef list, ZVStringRef &r_string);

// A new list sharing the delimiter and holding a copy of the text.
bool ZVListCopy(ZVListRef list, ZVListRef &r_list);
// A list held only by the caller is handed back itself; otherwise ZVListCopy and the caller's
// reference is released.
bool ZVListCopyAndRelease(ZVListRef list, ZVListRef &r_list);

// The kind's operations, reached through the value core's dispatch (ZVValueHash, ZVValueIsEqualTo,
// ZVValueDestroy). Lists have no description.
uint32_t __ZVListHash(ZVListRef list);
bool __ZVListIsEqualTo(ZVListRef list, ZVListRef other);
void __ZVListDestroy(ZVListRef list);
