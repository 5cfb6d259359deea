// Stack-file stream primitives: the routines every record of a stack file is read and written
// with (big-endian integers, raw reals, colour records, length-prefixed byte strings in the
// native, UTF-16, UTF-8 and compact forms, names, value trees), the two buffered object streams
// that frame the extended blocks and class sections, and the common object record that begins
// every class record.
//
// Everything read here comes from outside: each length, count and nesting depth is checked
// against what the stream still holds before anything is allocated for it.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"
#include "script/exec_value.h"

class ZVObject;

// The result of every primitive and record reader or writer. Callers stop at the first
// non-zero status and hand it up unchanged.
typedef uint32_t ZVIOStatus;
enum : ZVIOStatus
{
    kZVIOStatusNormal = 0,
    kZVIOStatusError = 2,
    kZVIOStatusEOF = 3,
};

// Format versions of the stack file the records depend on.
enum : uint32_t
{
    kZVStackFileVersion1001 = 1001,
    kZVStackFileVersion1300 = 1300,
    kZVStackFileVersion2300 = 2300,
    kZVStackFileVersion2700 = 2700,
    kZVStackFileVersion5500 = 5500,
    kZVStackFileVersion7000 = 7000,
};

// When set (at start, on this little-endian host) every 16- and 32-bit integer is byte-swapped
// on its way to and from the stream, so stack files are big-endian. Readers of little-endian
// formats clear it for the duration of such fields.
extern bool ZVIOByteSwap;
// Set by the stack-file reader when the file's 8-bit strings are Mac OS Roman; native strings
// read with translation are then mapped to the native set.
extern bool ZVIOMacCharset;
// Nesting deeper than this in a value tree is refused when reading.
constexpr uint32_t kZVIOMaximumValueDepth = 256;

// ---- Integers, reals, colours -------------------------------------------------------------------

// Reads exactly count bytes (2 when fewer arrive); writes size * count bytes.
ZVIOStatus ZVIORead(void *buffer, uint32_t count, ZVStreamHandle *stream);
ZVIOStatus ZVIOWrite(const void *buffer, uint32_t size, uint32_t count, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadUInt8(uint8_t &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadInt8(int8_t &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadUInt16(uint16_t &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadInt16(int16_t &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadUInt32(uint32_t &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadInt32(int32_t &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteUInt8(uint8_t value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteInt8(int8_t value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteUInt16(uint16_t value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteInt16(int16_t value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteUInt32(uint32_t value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteInt32(int32_t value, ZVStreamHandle *stream);
// Host order, never swapped.
ZVIOStatus ZVIOReadFloat32(float &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadFloat64(double &r_value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteFloat32(float value, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteFloat64(double value, ZVStreamHandle *stream);
// Swap in memory when the byte-order flag is set; return the value.
uint16_t ZVSwapInt16InPlace(uint16_t *value);
uint32_t ZVSwapInt32InPlace(uint32_t *value);
// Three big-endian u16: red, green, blue (the pixel and flags are left alone on read).
ZVIOStatus ZVIOReadColor(ZVColor &r_color, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteColor(const ZVColor &color, ZVStreamHandle *stream);

// ---- Byte strings and the string forms ----------------------------------------------------------

// A byte string with a 1-, 2- or 4-byte prefix. With counts_nul the prefix counts a final NUL
// that follows the bytes; the buffer (ZVMemoryAllocate, the caller frees it) is then
// NUL-terminated and the length excludes the NUL. A 0 prefix gives no buffer and length 0. A
// prefix larger than what the stream holds fails (2) before anything is allocated.
ZVIOStatus ZVIOReadBytes(char *&r_buffer, uint32_t &r_length, ZVStreamHandle *stream, uint32_t prefix_size,
                         bool counts_nul, bool translate);
// Writes a byte string. A string that does not fit its prefix is not cut: the write fails (2)
// and the result says "string too long for the stack file format".
ZVIOStatus ZVIOWriteBytes(const void *bytes, uint32_t length, ZVStreamHandle *stream, uint32_t prefix_size,
                          bool add_nul);
extern const char kZVIOErrorStringTooLong[];
// Native strings with a NUL (none writes the empty string); read translated or raw.
ZVIOStatus ZVIOReadCString(char *&r_string, ZVStreamHandle *stream, uint32_t prefix_size);
ZVIOStatus ZVIOReadCStringRaw(char *&r_string, ZVStreamHandle *stream, uint32_t prefix_size);
ZVIOStatus ZVIOWriteCString(const char *string, ZVStreamHandle *stream, uint32_t prefix_size);
// UTF-8 bytes with a NUL, never translated.
ZVIOStatus ZVIOReadUTF8CString(ZVStringRef &r_string, ZVStreamHandle *stream, uint32_t prefix_size);
ZVIOStatus ZVIOWriteUTF8CString(ZVStringRef string, ZVStreamHandle *stream, uint32_t prefix_size);
// The native form, or with unicode the UTF-16 (big-endian units) form.
ZVIOStatus ZVIOReadStringRef(ZVStringRef &r_string, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size);
ZVIOStatus ZVIOWriteStringRef(ZVStringRef string, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size);
// The compact form when compact (format 7000), else the native form with the prefix.
ZVIOStatus ZVIOReadStringRefNew(ZVStringRef &r_string, ZVStreamHandle *stream, bool compact, uint32_t prefix_size = 2);
ZVIOStatus ZVIOWriteStringRefNew(ZVStringRef string, ZVStreamHandle *stream, bool compact, uint32_t prefix_size = 2);
// The same forms made unique names (none writes the empty name).
ZVIOStatus ZVIOReadNameRef(ZVNameRef &r_name, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size);
ZVIOStatus ZVIOWriteNameRef(ZVNameRef name, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size);
ZVIOStatus ZVIOReadNameRefNew(ZVNameRef &r_name, ZVStreamHandle *stream, bool compact, uint32_t prefix_size = 2);
ZVIOStatus ZVIOWriteNameRefNew(ZVNameRef name, ZVStreamHandle *stream, bool compact, uint32_t prefix_size = 2);
// Below 0x4000 one big-endian u16; else (0x8000 | (length & 0x7FFF)) and (length >> 15).
ZVIOStatus ZVIOReadCompactLength(uint32_t &r_length, ZVStreamHandle *stream);
ZVIOStatus ZVIOWriteCompactLength(uint32_t length, ZVStreamHandle *stream);

// ---- Value trees --------------------------------------------------------------------------------

// A tagged value tree (custom properties). Nothing, booleans, numbers, names, strings, data and
// arrays only; any other kind fails (2).
ZVIOStatus ZVIOWriteValue(ZVValueRef value, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadValue(ZVValueRef &r_value, ZVStreamHandle *stream);

// ---- Lines, the rest, character sets ------------------------------------------------------------

// Reads a line of at most capacity - 1 bytes into buffer, NUL-terminated: it ends at the first
// line feed that follows a byte other than a line feed (leading line feeds stay in the text),
// and the stream is left just after that line feed. Without one, the text is everything read
// (never cut by a byte) and the stream stays at the end of what was read.
ZVIOStatus ZVIOReadLine(char *buffer, uint32_t capacity, ZVStreamHandle *stream);
ZVIOStatus ZVIOReadRemainingData(ZVStreamHandle *stream, ZVDataRef &r_data);
void ZVCharsetFromMacRoman(uint8_t *buffer, uint32_t length);
void ZVCharsetToMacRoman(uint8_t *buffer, uint32_t length);
// ZVFileEncodingToTextEncoding (the encoding that decodes a stream with a byte-order mark) is
// declared in system/stream.h.

// The bytes a stream holds after its position, when it knows its length; false otherwise.
bool ZVIOGetRemaining(ZVStreamHandle *stream, uint64_t &r_remaining);

// ---- Object streams -----------------------------------------------------------------------------

// The buffered reader of a block whose length is known: it takes no byte of the file stream
// beyond the block. It is a stream itself, so class sections can be read with the primitives
// above, but its own forms (below) are always big-endian.
class ZVObjectInputStream : public ZVStreamHandle
{
public:
    ZVObjectInputStream(ZVStreamHandle *stream, uint32_t length);
    ~ZVObjectInputStream() override;
    // Fills the buffer from the file stream; 3 when the block has no more bytes.
    virtual ZVIOStatus fill();

    void Close() override;
    bool IsEOF() override;
    bool Read(void *buffer, uint32_t count, uint32_t &r_read) override;
    bool Write(const void *buffer, uint32_t count) override;
    bool Seek(int64_t offset, int32_t origin) override;
    bool Truncate() override;
    bool Sync() override;
    bool Flush() override;
    bool PutBack(char byte) override;
    int64_t Tell() override;
    void *GetNativeHandle() override;
    int64_t GetLength() override;
    bool TakeBuffer(void *&r_buffer, uint32_t &r_length) override;

    ZVStreamHandle *source; // not owned
    uint8_t *buffer = nullptr;
    uint32_t mark = 0, position = 0, end = 0;
    uint32_t remaining;   // bytes of the block not yet taken from the source
    uint32_t length;      // the whole block
    uint32_t consumed = 0; // bytes of the block dropped before the buffer's front
};

// Gathers a block before it goes to the file stream; the owner flushes before deleting.
class ZVObjectOutputStream : public ZVStreamHandle
{
public:
    explicit ZVObjectOutputStream(ZVStreamHandle *stream);
    ~ZVObjectOutputStream() override;
    // Writes the buffered bytes to the file stream and empties the buffer.
    virtual ZVIOStatus flush();

    void Close() override;
    bool IsEOF() override;
    bool Read(void *buffer, uint32_t count, uint32_t &r_read) override;
    bool Write(const void *buffer, uint32_t count) override;
    bool Seek(int64_t offset, int32_t origin) override;
    bool Truncate() override;
    bool Sync() override;
    bool Flush() override;
    bool PutBack(char byte) override;
    int64_t Tell() override;
    void *GetNativeHandle() override;
    int64_t GetLength() override;
    bool TakeBuffer(void *&r_buffer, uint32_t &r_length) override;

    ZVStreamHandle *target; // not owned
    uint8_t *buffer = nullptr;
    uint32_t fillcount = 0;
    uint64_t written = 0; // bytes handed to the target so far
    bool failed = false;
};

constexpr uint32_t kZVObjectStreamBufferSize = 16384;

// New streams (nullptr when out of memory); delete them with delete.
bool ZVObjectInputStreamConstruct(ZVStreamHandle *stream, uint32_t length, ZVObjectInputStream *&r_input);
bool ZVObjectOutputStreamConstruct(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output);
// The mode hooks' object streams: an input stream over the rest of the stream.
bool ZVObjectModeCreateInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input);
bool ZVObjectModeCreateOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output);

// Copies (or with no buffer skips) count bytes; 3 when the block ends first.
ZVIOStatus ZVObjectInputStreamRead(ZVObjectInputStream *input, void *buffer, uint32_t count);
void ZVObjectInputStreamMark(ZVObjectInputStream *input);
// Moves to mark + n (2 when that lies before the current position).
ZVIOStatus ZVObjectInputStreamSkip(ZVObjectInputStream *input, uint32_t count);
// Drops the rest of the block, leaving the file stream just after it.
ZVIOStatus ZVObjectInputStreamSkipRest(ZVObjectInputStream *input);
// Bytes of the block not yet read.
uint32_t ZVObjectInputStreamRemaining(ZVObjectInputStream *input);
ZVIOStatus ZVObjectInputStreamReadU8(ZVObjectInputStream *input, uint8_t &r_value);
ZVIOStatus ZVObjectInputStreamReadU16(ZVObjectInputStream *input, uint16_t &r_value);
ZVIOStatus ZVObjectInputStreamReadU32(ZVObjectInputStream *input, uint32_t &r_value);
ZVIOStatus ZVObjectInputStreamReadS16(ZVObjectInputStream *input, int16_t &r_value);
ZVIOStatus ZVObjectInputStreamReadInt32(ZVObjectInputStream *input, int32_t &r_value);
ZVIOStatus ZVObjectInputStreamReadUInt64(ZVObjectInputStream *input, uint64_t &r_value);
ZVIOStatus ZVObjectInputStreamReadColor(ZVObjectInputStream *input, ZVColor &r_color);
// Compact: u32 byte count and UTF-8; else native characters and a 0 byte.
ZVIOStatus ZVObjectInputStreamReadStringRef(ZVObjectInputStream *input, ZVStringRef &r_string, bool compact);
ZVIOStatus ZVObjectInputStreamReadNameRef(ZVObjectInputStream *input, ZVNameRef &r_name, bool compact);
// Native characters and a 0 byte, translated when the character-set flag is set.
ZVIOStatus ZVObjectInputStreamReadNativeString(ZVObjectInputStream *input, ZVStringRef &r_string);
ZVIOStatus ZVObjectInputStreamReadTag(ZVObjectInputStream *input, uint32_t &r_tag, uint32_t &r_length,
                                      uint32_t &r_header_size);

ZVIOStatus ZVObjectOutputStreamWrite(ZVObjectOutputStream *output, const void *bytes, uint32_t count);
ZVIOStatus ZVObjectOutputStreamWriteU8(ZVObjectOutputStream *output, uint8_t value);
ZVIOStatus ZVObjectOutputStreamWriteU16(ZVObjectOutputStream *output, uint16_t value);
ZVIOStatus ZVObjectOutputStreamWriteU32(ZVObjectOutputStream *output, uint32_t value);
ZVIOStatus ZVObjectOutputStreamWriteUInt64(ZVObjectOutputStream *output, uint64_t value);
ZVIOStatus ZVObjectOutputStreamWriteColor(ZVObjectOutputStream *output, const ZVColor &color);
ZVIOStatus ZVObjectOutputStreamWriteStringRef(ZVObjectOutputStream *output, ZVStringRef string, bool compact);
ZVIOStatus ZVObjectOutputStreamWriteNameRef(ZVObjectOutputStream *output, ZVNameRef name, bool compact);
// Short form (one u32) when tag <= 255 and length < 0x800000, else two u32.
ZVIOStatus ZVObjectOutputStreamWriteTag(ZVObjectOutputStream *output, uint32_t tag, uint32_t length);
// UTF-8 bytes plus 4 with compact, native characters plus 1 without.
uint32_t ZVObjectStreamStringSize(ZVStringRef string, bool compact);

// ---- The common object record -------------------------------------------------------------------

// Added to the left and top of every rectangle written; the file writer sets them to 0 and a
// scrolled group adds its offsets while it writes its children.
extern int16_t ZVObjectSaveOffsetX;
extern int16_t ZVObjectSaveOffsetY;
// Set by a record reader whenever it met a parent-script reference; the stack-file reader
// clears it before a load and resolves the references after it.
extern bool ZVObjectLoadedParentScript;

// The common record of the object for the current ZVStackFileVersion (the id is written 0 when
// part_id is not 0; force_extended counts only from format 2700).
ZVIOStatus ZVObjectSave(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id, bool force_extended);
// Reads it back into a freshly constructed object, from data of the given version.
ZVIOStatus ZVObjectLoad(ZVObject *object, ZVStreamHandle *stream, uint32_t version);
// The base part of the extended block; the class's saveextended writes its own section, then
// calls this. The stream handed to saveextended / loadextended is an object stream.
ZVIOStatus ZVObjectSaveExtended(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id);
ZVIOStatus ZVObjectLoadExtended(ZVObject *object, ZVStreamHandle *stream, uint32_t version, uint32_t length);
// The saveextended / loadextended of classes without a section of their own.
ZVIOStatus ZVObjectSaveExtendedEmptyBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id);
ZVIOStatus ZVObjectLoadExtendedSkipBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t version, uint32_t length);
// The same for classes whose own section this engine does not read yet: the section a file
// gave (its tag word included) is kept whole, none for the empty one, and written back as it was.
ZVIOStatus ZVObjectLoadExtendedKeepBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t version, uint32_t length,
                                         ZVDataRef &x_kept);
ZVIOStatus ZVObjectSaveExtendedKeptBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id, ZVDataRef kept);
// The font-table index that the last ZVObjectLoad of a stack read (a stack applies it itself);
// false when the record had no font block.
bool ZVObjectLoadGetFontIndex(uint16_t &r_index);
