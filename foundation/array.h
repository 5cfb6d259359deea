// Associative arrays from names to values: open-addressing hash tables with linear probing
// over the shared capacity tables, looked up with or without regard to the case of the key,
// with immutable, mutable and indirect (copy-on-write) forms and operations on paths of keys
// into nested arrays. Iteration runs in slot order, which is neither insertion nor sorted. The
// keys 1, 2, 3 ... stored in order are held as a run of values until a walk or another key needs
// the table, which then comes out as those stores would have built it.
#pragma once

#include "foundation/types.h"

// The shared empty immutable array; readers borrow it.
extern ZVArrayRef ZVEmptyArray;

// Library steps (from the library's initialise and finalise).
bool ZVArrayInitialize();
void ZVArrayFinalize();
// The kind's teardown, called when the last reference goes.
void __ZVArrayDestroy(ZVArrayRef array);
// The number of slots of the table that holds the elements, for tests and diagnostics.
uint32_t __ZVArrayGetCapacity(ZVArrayRef array);

bool ZVArrayCreateMutable(ZVArrayRef &array);
// An immutable array of the pairs; a key given twice keeps the later value.
bool ZVArrayCreateWithKeysAndValues(bool case_sensitive, const ZVNameRef *keys, const ZVValueRef *values,
                                    uint32_t count, ZVArrayRef &array);

uint32_t ZVArrayGetCount(ZVArrayRef array);
bool ZVArrayIsEmpty(ZVArrayRef array);
bool ZVArrayIsMutable(ZVArrayRef array);

// The name of the string (as ZVNameCreate makes it) for a key of the array: the array's slot for
// the text is fetched meanwhile, so that reading the array and the name table overlap.
bool ZVArrayCreateKeyName(ZVArrayRef array, ZVStringRef string, ZVNameRef &r_name);

// Fetched values are borrowed.
bool ZVArrayFetchElement(ZVArrayRef array, bool case_sensitive, ZVNameRef key, ZVValueRef &value);
bool ZVArrayFetchElementWithIndex(ZVArrayRef array, int32_t index, ZVValueRef &value);
bool ZVArrayFetchElementOnPath(ZVArrayRef array, bool case_sensitive, const ZVNameRef *keys, uint32_t key_count,
                               ZVValueRef &value);
// The caseless hash of a text key, for the forms below; the array's slot for it (when an array is
// given) is fetched meanwhile, so that what the caller does before its lookup overlaps the read.
uint32_t ZVArrayPrefetchText(ZVArrayRef array, ZVStringRef key);
// The element of the key that is the text (of that hash), found as the text's name would find it,
// without naming it.
bool ZVArrayFetchElementWithText(ZVArrayRef array, bool case_sensitive, ZVStringRef key, uint32_t hash,
                                 ZVValueRef &value);
// The same for a key given as native characters, which need no text made to find their element.
uint32_t ZVArrayPrefetchNativeChars(ZVArrayRef array, const char_t *chars, uint32_t count);
bool ZVArrayFetchElementWithNativeChars(ZVArrayRef array, bool case_sensitive, const char_t *chars, uint32_t count,
                                        uint32_t hash, ZVValueRef &value);

// The values (borrowed) of an array that holds exactly the keys 1 to count, stored in that order
// and not walked since: the value of key k at k - 1. False for any other array.
bool ZVArrayFetchRun(ZVArrayRef array, const ZVValueRef *&values, uint32_t &count);

// The first live slot at or after the position; the position moves past it. Borrowed key and
// value.
bool ZVArrayIterate(ZVArrayRef array, uintptr_t &position, ZVNameRef &key, ZVValueRef &value);
typedef bool (*ZVArrayApplyCallback)(void *context, ZVArrayRef array, ZVNameRef key, ZVValueRef value);
bool ZVArrayApply(ZVArrayRef array, ZVArrayApplyCallback callback, void *context);

// Same count, and every key of a holds the very same value record in b.
bool ZVArrayIsEqualTo(ZVArrayRef a, ZVArrayRef b);

// Changes of a mutable array; the stored value is retained.
bool ZVArrayStoreElement(ZVArrayRef array, bool case_sensitive, ZVNameRef key, ZVValueRef value);
bool ZVArrayStoreElementWithIndex(ZVArrayRef array, int32_t index, ZVValueRef value);
// The store of the text's name, which keeps the text (an immutable copy) as the key of a new
// element until a walk over the keys names it.
bool ZVArrayStoreElementWithText(ZVArrayRef array, bool case_sensitive, ZVStringRef key, uint32_t hash,
                                 ZVValueRef value);
// The store of the native characters' name: a new element keeps their text, made then; an element
// the array holds takes the value without it.
bool ZVArrayStoreElementWithNativeChars(ZVArrayRef array, bool case_sensitive, const char_t *chars, uint32_t count,
                                        uint32_t hash, ZVValueRef value);
bool ZVArrayStoreElementOnPath(ZVArrayRef array, bool case_sensitive, const ZVNameRef *keys, uint32_t key_count,
                               ZVValueRef value);
bool ZVArrayRemoveElement(ZVArrayRef array, bool case_sensitive, ZVNameRef key);
bool ZVArrayRemoveElementOnPath(ZVArrayRef array, bool case_sensitive, const ZVNameRef *keys, uint32_t key_count);

// Copies; the AndRelease forms consume the caller's reference on every path.
bool ZVArrayCopy(ZVArrayRef array, ZVArrayRef &copy);
bool ZVArrayCopyAndRelease(ZVArrayRef array, ZVArrayRef &copy);
bool ZVArrayMutableCopy(ZVArrayRef array, ZVArrayRef &copy);
bool ZVArrayMutableCopyAndRelease(ZVArrayRef array, ZVArrayRef &copy);

template <typename T> inline bool ZVArrayStoreElement(ZVArrayRef array, bool case_sensitive, ZVNameRef key, T *value)
{
    return ZVArrayStoreElement(array, case_sensitive, key, reinterpret_cast<ZVValueRef>(value));
}
template <typename T>
inline bool ZVArrayStoreElementOnPath(ZVArrayRef array, bool case_sensitive, const ZVNameRef *keys, uint32_t key_count,
                                      T *value)
{
    return ZVArrayStoreElementOnPath(array, case_sensitive, keys, key_count, reinterpret_cast<ZVValueRef>(value));
}
template <typename T> inline bool ZVArrayStoreElementWithIndex(ZVArrayRef array, int32_t index, T *value)
{
    return ZVArrayStoreElementWithIndex(array, index, reinterpret_cast<ZVValueRef>(value));
}
