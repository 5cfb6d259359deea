// Data values: immutable or mutable byte buffers. A mutable value may be an indirect
// (copy-on-write) view of an immutable source, so copying a large buffer costs nothing until one
// side changes.
#pragma once

#include "foundation/types.h"

struct __ZVData : __ZVValue
{
    union
    {
        uint32_t count;   // direct
        ZVDataRef source; // indirect: the immutable data shown, one reference held
    };
    uint8_t *bytes;
    uint32_t capacity; // 0 when unset (immutable data, or mutable data that has not grown)
};

enum : uint32_t
{
    kZVDataFlagIsMutable = 1u << 0,
    kZVDataFlagIsIndirect = 1u << 1,
};

// The shared empty data; readers borrow it.
extern ZVDataRef ZVEmptyData;

bool ZVDataCreateWithBytes(const uint8_t *bytes, uint32_t count, ZVDataRef &data);
// Takes over a buffer from the library's memory functions; on failure it stays the caller's.
bool ZVDataCreateWithBytesAndRelease(uint8_t *buffer, uint32_t count, ZVDataRef &data);
bool ZVDataCreateWithNativeText(ZVStringRef string, ZVDataRef &data);
bool ZVDataCreateMutable(uint32_t count, ZVDataRef &data);
bool ZVDataCopyRange(ZVDataRef data, uint32_t start, uint32_t count, ZVDataRef &range);
bool ZVDataCopyRangeAndRelease(ZVDataRef data, uint32_t start, uint32_t count, ZVDataRef &range);

bool ZVDataIsMutable(ZVDataRef data);
bool ZVDataIsEmpty(ZVDataRef data);
uint32_t ZVDataGetByteCount(ZVDataRef data);
// Borrowed; valid until the value changes.
const uint8_t *ZVDataGetBytePointer(ZVDataRef data);
uint8_t ZVDataGetByteAtIndex(ZVDataRef data, uint32_t index);

bool ZVDataIsEqualTo(ZVDataRef a, ZVDataRef b);
int32_t ZVDataCompareTo(ZVDataRef a, ZVDataRef b);

bool ZVDataCopy(ZVDataRef data, ZVDataRef &copy);
bool ZVDataCopyAndRelease(ZVDataRef data, ZVDataRef &copy);
bool ZVDataMutableCopy(ZVDataRef data, ZVDataRef &copy);
bool ZVDataMutableCopyAndRelease(ZVDataRef data, ZVDataRef &copy);

// Editing of mutable data; on failure the bytes are as they were.
bool ZVDataAppendBytes(ZVDataRef data, const uint8_t *bytes, uint32_t count);
bool ZVDataAppendByte(ZVDataRef data, uint8_t byte);
bool ZVDataPrependBytes(ZVDataRef data, const uint8_t *bytes, uint32_t count);
bool ZVDataPrependByte(ZVDataRef data, uint8_t byte);
bool ZVDataInsertBytes(ZVDataRef data, uint32_t index, const uint8_t *bytes, uint32_t count);
bool ZVDataRemoveRange(ZVDataRef data, uint32_t start, uint32_t count);
bool ZVDataReplaceRangeWithBytes(ZVDataRef data, uint32_t start, uint32_t count, const uint8_t *bytes, uint32_t byte_count);
bool ZVDataPad(ZVDataRef data, uint8_t byte, uint32_t count);
bool ZVDataAppend(ZVDataRef data, ZVDataRef source);
bool ZVDataPrepend(ZVDataRef data, ZVDataRef source);
bool ZVDataInsert(ZVDataRef data, uint32_t index, ZVDataRef source);
bool ZVDataReplaceRange(ZVDataRef data, uint32_t start, uint32_t count, ZVDataRef source);
