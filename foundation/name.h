// Unique names: one record per exact text, compared by identity. Names whose texts are equal
// when case and canonical form are ignored form a caseless group and share a group key (the
// group's first-created name), so a caseless comparison of two names compares their keys.
#pragma once

#include "foundation/types.h"

// The name of the empty string; creating a name of any empty string gives it.
extern ZVNameRef ZVEmptyName;

bool ZVNameInitialize(void);
void ZVNameFinalize(void);

bool ZVNameCreate(ZVStringRef string, ZVNameRef &r_name);
bool ZVNameCreateAndRelease(ZVStringRef string, ZVNameRef &r_name);
// ZVNameCreate for a caller that has the text's caseless hash (ZVStringHash, options 2) already.
bool __ZVNameCreateWithHash(ZVStringRef string, uint32_t hash, ZVNameRef &r_name);
bool ZVNameCreateWithNativeChars(const char_t *chars, uint32_t count, ZVNameRef &r_name);
bool ZVNameCreateWithChars(const unichar_t *chars, uint32_t count, ZVNameRef &r_name);
// The name of a whole number's decimal text ("-" before a negative one).
bool ZVNameCreateWithInteger(int32_t number, ZVNameRef &r_name);
// The name of a C-string literal; never released by the caller, lives to the end of the program
// (and stays the name of its text across a finalise and a later initialise).
ZVNameRef ZVNameLookupCString(const char *cstring);
// A name to make with its text.
struct ZVNameConstantRow
{
    ZVNameRef *name;
    const char *text;
};
// Gives each row that holds none yet the name of its native text, with one reference for the
// caller. The new names are made at once, in one block; like those of ZVNameLookupCString, they
// live to the end of the program and stay the names of their texts across a finalise and a
// later initialise. False (and nothing made) when memory runs out.
bool ZVNameCreateConstants(const ZVNameConstantRow *rows, uint32_t count);
// The key of the string's caseless group, or nullptr; creates nothing.
ZVNameRef ZVNameFind(ZVStringRef string);
// The name of exactly the text (borrowed), or nullptr; creates nothing.
ZVNameRef ZVNameFindWithNativeChars(const char_t *chars, uint32_t count);

ZVNameRef ZVNameGetKey(ZVNameRef name);
ZVStringRef ZVNameGetString(ZVNameRef name);
bool ZVNameIsEmpty(ZVNameRef name);
bool ZVNameIsIdentical(ZVNameRef a, ZVNameRef b);
bool ZVNameIsEqualToCaseless(ZVNameRef a, ZVNameRef b);

// Value operations for the value core's dispatch.
uint32_t __ZVNameHash(ZVNameRef name);
bool __ZVNameCopyDescription(ZVNameRef name, ZVStringRef &r_string);
// Starts fetching what the name's release reads (its text and its bucket), for a walk that
// releases many names.
void __ZVNamePrefetch(ZVNameRef name);
// Teardown when the last reference goes: unlinks the name and releases its string and key.
void __ZVNameDestroy(ZVNameRef name);

// The table's size, for tests and diagnostics.
uint32_t __ZVNameTableGetCapacity(void);
uint32_t __ZVNameTableGetGroupCount(void);
