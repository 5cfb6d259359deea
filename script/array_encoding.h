// The binary encodings of arrays and printer settings: the nested array stream (the old
// "arrayencode" format and the array-valued custom properties of stack files), the flat string
// array of stack files (string-valued custom properties and the array form of variables), and
// the checksummed "QDCT" tagged record that carries printer settings.
//
// Every integer of the array encodings is big-endian. The encoders write into a growable byte
// buffer and the decoders read from a bounded view, so stored data from outside is checked
// against what remains at every length it carries; the object model's streams hand their bytes
// through these.
#pragma once

#include "foundation/types.h"

// Error codes of the array routines.
enum : int32_t
{
    kZVArrayEncodingOk = 0,
    kZVArrayEncodingMalformed = 2, // malformed data, a value that cannot be made or written
    kZVArrayEncodingEndOfData = 3, // the stream ran out
};

// Nesting deeper than this is refused when reading, so hostile data cannot exhaust the stack.
constexpr uint32_t kZVArrayEncodingMaximumDepth = 256;

// A growable output buffer (big-endian writers).
struct ZVArrayOutputStream
{
    uint8_t *bytes = nullptr; // owned, from ZVMemoryAllocate
    uint32_t length = 0;
    uint32_t capacity = 0;
};

void ZVArrayOutputStreamDestroy(ZVArrayOutputStream &stream);
bool ZVArrayOutputStreamWriteBytes(ZVArrayOutputStream &stream, const void *bytes, uint32_t count);
bool ZVArrayOutputStreamWriteUInt8(ZVArrayOutputStream &stream, uint8_t value);
bool ZVArrayOutputStreamWriteUInt16(ZVArrayOutputStream &stream, uint16_t value);
bool ZVArrayOutputStreamWriteUInt32(ZVArrayOutputStream &stream, uint32_t value);

// A bounded view of input bytes; reads never pass the end.
struct ZVArrayInputStream
{
    const uint8_t *bytes = nullptr; // not owned
    uint32_t length = 0;
    uint32_t position = 0;
};

inline uint32_t ZVArrayInputStreamRemaining(const ZVArrayInputStream &stream)
{
    return stream.length - stream.position;
}
bool ZVArrayInputStreamReadBytes(ZVArrayInputStream &stream, uint32_t count, const uint8_t *&r_bytes);
bool ZVArrayInputStreamReadUInt8(ZVArrayInputStream &stream, uint8_t &r_value);
bool ZVArrayInputStreamReadUInt16(ZVArrayInputStream &stream, uint16_t &r_value);
bool ZVArrayInputStreamReadUInt32(ZVArrayInputStream &stream, uint32_t &r_value);

// ---- The nested array stream ----------------------------------------------------------------

// Writes an array block: the element count, the entries, a 0 byte. With arrays_only only the
// array-valued elements get entries (the count still holds every element); nested blocks hold
// every element. A key that holds a NUL cannot be written (2).
int32_t ZVArrayWriteToStream(ZVArrayRef array, bool arrays_only, ZVArrayOutputStream &stream);
// The byte size ZVArrayWriteToStream would write; 0 when arrays_only is asked and no element is
// an array, and 0 when the size would not fit 32 bits.
uint32_t ZVArrayEncodedSize(ZVArrayRef array, bool arrays_only);
// Reads an array block's entries into the mutable array; what was stored before an error stays.
int32_t ZVArrayReadFromStream(ZVArrayRef array, ZVArrayInputStream &stream);
// Whether some element is an array (the arrays-only block has something to write).
bool ZVArrayHasArrayElement(ZVArrayRef array);

// ---- The flat string array ------------------------------------------------------------------

// Header bit 30: every value has a 4-byte length prefix (else 2-byte).
constexpr uint32_t kZVFlatArrayLongValues = 1u << 30;
constexpr uint32_t kZVFlatArrayCountMask = (1u << 30) - 1;
// A key's 1-byte prefix counts its NUL, so a key holds at most this many characters.
constexpr uint32_t kZVFlatArrayMaximumKeyLength = 254;

// Writes the non-array elements with their values as text. A key longer than 254 characters
// fails the write (2) rather than being cut.
int32_t ZVArrayWriteFlat(ZVArrayRef array, ZVArrayOutputStream &stream);
// Reads a flat array into the mutable array, stopping at the first error.
int32_t ZVArrayReadFlat(ZVArrayRef array, ZVArrayInputStream &stream);

// ---- The tagged record ----------------------------------------------------------------------

struct ZVRecordEntry
{
    uint32_t tag;
    uint8_t *data; // owned private copy
    uint32_t length;
    ZVRecordEntry *next;
};

struct ZVRecord
{
    ZVRecordEntry *entries = nullptr; // the most recently added tag first
};

// The four characters of a tag read big-endian: ZVRecordTag("NMEA").
constexpr uint32_t ZVRecordTag(const char (&chars)[5])
{
    return (uint32_t(uint8_t(chars[0])) << 24) | (uint32_t(uint8_t(chars[1])) << 16) |
           (uint32_t(uint8_t(chars[2])) << 8) | uint32_t(uint8_t(chars[3]));
}

// Replaces the data of an existing tag, or links a new entry in front. False when memory runs
// out (the record is unchanged).
bool ZVRecordSet(ZVRecord &record, uint32_t tag, const void *bytes, uint32_t length);
// The entry's data (borrowed) and length.
bool ZVRecordGet(const ZVRecord &record, uint32_t tag, const uint8_t *&r_bytes, uint32_t &r_length);
void ZVRecordClear(ZVRecord &record);
// The whole record as a new block (ZVMemoryAllocate; the caller frees it). False when the block
// cannot be made or would not fit 32 bits.
bool ZVRecordSerialize(const ZVRecord &record, uint8_t *&r_block, uint32_t &r_size);
// Reads a serialised record into the list; false on any malformation (entries read before it stay).
bool ZVRecordParse(ZVRecord &record, const uint8_t *block, uint32_t size);
// The record's checksum over the bytes: Adler-32 sums kept in 32-bit words, reduced lazily.
uint32_t ZVRecordChecksum(const uint8_t *bytes, uint32_t count);
