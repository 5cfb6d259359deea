// The value core: creation from per-kind free lists, retain and release, the kind-dispatched
// hash, equality, description and copy, the table of unique (interned) values, the shared
// constants null, true and false, the library's error hook, and the library's initialise and
// finalise steps. Every kind's own file builds on ZVValueCreate and supplies the teardown and
// value operations declared at the end of this header.
#pragma once

#include "foundation/types.h"

// ---- Library ----------------------------------------------------------------------------

// Initialise may be nested; only the outermost finalise tears the library down.
bool ZVFoundationInitialize();
void ZVFoundationFinalize();

// The steps ZVFoundationInitialize and ZVFoundationFinalize run, in that order; each kind's
// file defines its own pair.
bool ZVValueInitialize();
void ZVValueFinalize();
bool ZVStringInitialize();
void ZVStringFinalize();
bool ZVNameInitialize();
void ZVNameFinalize();
bool ZVArrayInitialize();
void ZVArrayFinalize();
bool ZVListInitialize();
void ZVListFinalize();
bool ZVSetInitialize();
void ZVSetFinalize();
bool ZVDataInitialize();
void ZVDataFinalize();
bool ZVLocaleInitialize();
void ZVLocaleFinalize();

// ---- Error hook -------------------------------------------------------------------------

enum : uint32_t
{
    kZVErrorNone = 0,
    kZVErrorOutOfMemory = 1,
};

typedef void (*ZVFoundationErrorHandler)(uint32_t code);

// Calls the handler (if any) with the code and records it as the last error.
void ZVErrorRecord(uint32_t code);
// The same, returning false so that a failing path can end with `return ZVErrorReport(...)`;
// inline so that the compiler sees the result on every such path.
inline bool ZVErrorReport(uint32_t code)
{
    ZVErrorRecord(code);
    return false;
}
// The last error code, which is reset to 0.
uint32_t ZVErrorFetch();
bool ZVErrorIsPending();
void ZVErrorSetHandler(ZVFoundationErrorHandler handler);

// ---- Hashes -----------------------------------------------------------------------------

uint32_t ZVHashInteger(int32_t i);
// An integral double hashes like the int32 of the same value.
uint32_t ZVHashDouble(double x);
// ELF (PJW) hash.
uint32_t ZVHashBytes(const void *bytes, size_t count);

// Capacities and growth thresholds of the open-addressing tables (unique values, arrays).
enum : uint32_t { kZVHashTableCapacityCount = 40 };
extern const uint32_t ZVHashTableCapacities[kZVHashTableCapacityCount];
extern const uint32_t ZVHashTableThresholds[kZVHashTableCapacityCount];

// ---- Values -----------------------------------------------------------------------------

// Borrowed references to the library's constants, valid between initialise and finalise.
extern ZVNullRef ZVNull;
extern ZVBooleanRef ZVTrue;
extern ZVBooleanRef ZVFalse;

// The descriptor a custom value points to.
struct ZVValueCustomTypeInfo
{
    uint32_t flags; // bit 0: values are unique as they stand
    void (*destroy)(ZVValueRef value);
    bool (*copy)(ZVValueRef value, bool consume, ZVValueRef &copy);
    bool (*equal)(ZVValueRef a, ZVValueRef b);
    uint32_t (*hash)(ZVValueRef value);
    bool (*describe)(ZVValueRef value, ZVStringRef &description);
};

enum : uint32_t { kZVValueCustomTypeInfoFlagUnique = 1u << 0 };

// A custom value: the header, its type, then payload_size bytes of the type's own.
struct __ZVCustomValue : __ZVValue
{
    const ZVValueCustomTypeInfo *type_info;
};

inline void *ZVValueCustomGetPayload(ZVCustomValueRef value) { return value + 1; }

// A zeroed record of record_size bytes (header included) with one reference.
bool ZVValueCreate(ZVValueTypeCode code, size_t record_size, ZVValueRef &value);
template <typename T> inline bool ZVValueCreate(ZVValueTypeCode code, T *&value)
{
    ZVValueRef v;
    if (!ZVValueCreate(code, sizeof(T), v))
        return false;
    value = reinterpret_cast<T *>(v);
    return true;
}

bool ZVValueCreateCustom(const ZVValueCustomTypeInfo *type_info, size_t payload_size, ZVCustomValueRef &value);

inline ZVValueTypeCode ZVValueGetTypeCode(ZVValueRef value) { return value->flags >> kZVValueFlagTypeCodeShift; }
template <typename T> inline ZVValueTypeCode ZVValueGetTypeCode(T *value) { return ZVValueGetTypeCode(reinterpret_cast<ZVValueRef>(value)); }

inline ZVValueRef ZVValueRetain(ZVValueRef value)
{
    value->references += 1;
    return value;
}
template <typename T> inline T *ZVValueRetain(T *value)
{
    ZVValueRetain(reinterpret_cast<ZVValueRef>(value));
    return value;
}

// Runs the teardown of a value whose count reached 0 (ZVValueRelease calls it).
void ZVValueDestroy(ZVValueRef value);
// ZVValueRelease inline, for the paths that release values whose counts mostly only go down there
// (shared delimiters, a frame's values, a chunk's hold on its variable's text).
inline void ZVValueReleaseInPlace(ZVValueRef value)
{
    if (value != nullptr && --value->references == 0) [[unlikely]]
        ZVValueDestroy(value);
}

uint32_t ZVValueHash(ZVValueRef value);
bool ZVValueIsEqualTo(ZVValueRef a, ZVValueRef b);
bool ZVValueCopyDescription(ZVValueRef value, ZVStringRef &description);
template <typename T> inline uint32_t ZVValueHash(T *value) { return ZVValueHash(reinterpret_cast<ZVValueRef>(value)); }
template <typename T, typename U> inline bool ZVValueIsEqualTo(T *a, U *b)
{
    return ZVValueIsEqualTo(reinterpret_cast<ZVValueRef>(a), reinterpret_cast<ZVValueRef>(b));
}
template <typename T> inline bool ZVValueCopyDescription(T *value, ZVStringRef &description)
{
    return ZVValueCopyDescription(reinterpret_cast<ZVValueRef>(value), description);
}

// Immutable copies; the AndRelease form consumes the caller's reference on every path.
bool ZVValueCopy(ZVValueRef value, ZVValueRef &copy);
bool ZVValueCopyAndRelease(ZVValueRef value, ZVValueRef &copy);
bool ZVValueCopyWithRelease(ZVValueRef value, bool consume, ZVValueRef &copy);

bool ZVValueIsUnique(ZVValueRef value);
template <typename T> inline bool ZVValueIsUnique(T *value) { return ZVValueIsUnique(reinterpret_cast<ZVValueRef>(value)); }

// The unique value equal to the given one, with a reference for the caller. The AndRelease
// form consumes the caller's reference only when it succeeds.
bool ZVValueInter(ZVValueRef value, ZVValueRef &unique);
bool ZVValueInterAndRelease(ZVValueRef value, ZVValueRef &unique);
template <typename T> inline bool ZVValueInter(T *value, T *&unique)
{
    ZVValueRef u;
    if (!ZVValueInter(reinterpret_cast<ZVValueRef>(value), u))
        return false;
    unique = reinterpret_cast<T *>(u);
    return true;
}
template <typename T> inline bool ZVValueInterAndRelease(T *value, T *&unique)
{
    ZVValueRef u;
    if (!ZVValueInterAndRelease(reinterpret_cast<ZVValueRef>(value), u))
        return false;
    unique = reinterpret_cast<T *>(u);
    return true;
}

// For tests and diagnostics: records pooled for a kind, and the unique table's size.
uint32_t __ZVValuePoolGetCount(ZVValueTypeCode code);
uint32_t __ZVValueUniqueTableGetCapacity();
uint32_t __ZVValueUniqueTableGetCount();

// ---- Kind operations that the value core dispatches to ------------------------------------
// Each kind's file defines its own. A teardown frees what the record owns (not the record,
// which the core returns to its free list or frees).

void __ZVNameDestroy(ZVNameRef name);
uint32_t __ZVNameHash(ZVNameRef name);                                     // the stored caseless hash
bool __ZVNameCopyDescription(ZVNameRef name, ZVStringRef &description);    // a copy of its string

void __ZVStringDestroy(ZVStringRef string);

void __ZVDataDestroy(ZVDataRef data);

void __ZVArrayDestroy(ZVArrayRef array);

void __ZVListDestroy(ZVListRef list);
uint32_t __ZVListHash(ZVListRef list);
bool __ZVListIsEqualTo(ZVListRef a, ZVListRef b);

void __ZVSetDestroy(ZVSetRef set);
uint32_t __ZVSetHash(ZVSetRef set);
bool __ZVSetIsEqualTo(ZVSetRef a, ZVSetRef b);
bool __ZVSetCopyDescription(ZVSetRef set, ZVStringRef &description);
