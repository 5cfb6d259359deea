// Reading, writing and seeking the open files and drivers of the open-files table and the
// standard streams. Text is read one character at a time in the entry's encoding, so that a
// count of characters or lines stops exactly there and the line ends can be turned into LF;
// what is read grows with the data, so a large count from a script allocates nothing up front.

#include "modules/files_read_write.h"

#include "foundation/foundation.h"
#include "host/stream.h"
#include "modules/files_open.h"
#include "script/error_list.h"

#include <cstring>

namespace
{

enum : uint32_t
{
    kUnitByte = 1,
    kUnitLine = 10,
    kEncodingNative = 1,
    kEncodingBinary = 9,
};

enum : int32_t
{
    kSeekFailed = 522,
    kSeekNotOpen = 523,
};

// A growing byte buffer.
struct Buffer
{
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;

    ~Buffer() { ZVMemoryDeallocate(bytes); }
    bool Append(const uint8_t *p, uint32_t n)
    {
        if (n > UINT32_MAX - length)
            return false;
        if (length + n > capacity)
        {
            uint64_t wanted = capacity < 256 ? 256 : uint64_t(capacity) * 2;
            while (wanted < uint64_t(length) + n)
                wanted *= 2;
            if (wanted > UINT32_MAX)
                wanted = UINT32_MAX;
            uint8_t *resized;
            if (!ZVMemoryReallocate(bytes, size_t(wanted), resized))
                return false;
            bytes = resized;
            capacity = uint32_t(wanted);
        }
        memcpy(bytes + length, p, n);
        length += n;
        return true;
    }
};

ZVStringEncoding StringEncoding(uint32_t encoding)
{
    switch (encoding)
    {
    case 2: return kZVStringEncodingUTF8;
    case 3: return kZVStringEncodingUTF16;
    case 4: return kZVStringEncodingUTF16LE;
    case 5: return kZVStringEncodingUTF16BE;
    case 6: return kZVStringEncodingUTF32;
    case 7: return kZVStringEncodingUTF32LE;
    case 8: return kZVStringEncodingUTF32BE;
    default: return kZVStringEncodingNative;
    }
}

uint32_t UnitWidth(uint32_t encoding)
{
    if (encoding >= 3 && encoding <= 5)
        return 2;
    if (encoding >= 6 && encoding <= 8)
        return 4;
    return 1;
}

bool BigEndian(uint32_t encoding) { return encoding == 5 || encoding == 8; }

uint32_t UnitValue(const uint8_t *p, uint32_t width, bool big)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < width; i++)
        value |= uint32_t(p[big ? width - 1 - i : i]) << (8 * i);
    return value;
}

// One character of the stream: its bytes and its first unit's value; false at the end (a
// character cut short by the end is kept).
bool ReadChar(ZVStreamHandle *stream, uint32_t encoding, uint8_t (&r_bytes)[8], uint32_t &r_length,
              uint32_t &r_value)
{
    uint32_t width = UnitWidth(encoding), read = 0;
    ZVStreamRead(r_bytes, width, stream, read);
    if (read < width)
        return false;
    r_value = UnitValue(r_bytes, width, BigEndian(encoding));
    r_length = width;
    uint32_t more = 0;
    if (encoding == 2)
        more = r_value >= 0xF0 && r_value < 0xF8 ? 3 : r_value >= 0xE0 && r_value < 0xF0 ? 2 : r_value >= 0xC0 && r_value < 0xE0 ? 1 : 0;
    else if (width == 2 && r_value >= 0xD800 && r_value < 0xDC00)
        more = 2;
    if (more != 0)
    {
        ZVStreamRead(r_bytes + r_length, more, stream, read);
        r_length += read;
    }
    return true;
}

// Puts back what one character read, so that a lone CR's follower is read again.
void PutBack(ZVStreamHandle *stream, const uint8_t *bytes, uint32_t length)
{
    if (length == 1)
        ZVStreamPutBack(char(bytes[0]), stream);
    else
        ZVStreamSeekRelative(stream, -int64_t(length));
}

void LineFeed(uint32_t encoding, uint8_t (&r_bytes)[8], uint32_t &r_length)
{
    r_length = UnitWidth(encoding);
    memset(r_bytes, 0, sizeof r_bytes);
    r_bytes[BigEndian(encoding) ? r_length - 1 : 0] = 10;
}

// Reads for a count of units, or (count_mode false) until the sentinel's bytes end what was read
// (no sentinel: to the end). Answers whether the end came first.
bool ReadInto(ZVStreamHandle *stream, uint32_t encoding, bool count_mode, uint32_t count, uint32_t unit,
              const uint8_t *sentinel, uint32_t sentinel_length, Buffer &r_buffer, bool &r_ok)
{
    r_ok = true;
    bool text = encoding != kEncodingBinary;
    uint32_t done = 0;
    if (count_mode && count == 0)
        return false;
    for (;;)
    {
        uint8_t bytes[8];
        uint32_t length = 0, value = 0;
        if (unit == kUnitByte || !text)
        {
            uint32_t read = 0;
            ZVStreamRead(bytes, 1, stream, read);
            if (read == 0)
                return true;
            length = 1;
            value = bytes[0];
        }
        else if (!ReadChar(stream, encoding, bytes, length, value))
            return true;
        if (text && unit != kUnitByte && value == 13)
        {
            uint8_t next[8];
            uint32_t next_length = 0, next_value = 0;
            if (ReadChar(stream, encoding, next, next_length, next_value) && next_value != 10)
                PutBack(stream, next, next_length);
            LineFeed(encoding, bytes, length);
            value = 10;
        }
        if (!r_buffer.Append(bytes, length))
        {
            r_ok = false;
            return false;
        }
        if (count_mode)
        {
            if (unit != kUnitLine || value == 10)
                done++;
            if (done == count)
                return false;
        }
        else if (sentinel_length != 0 && r_buffer.length >= sentinel_length &&
                 memcmp(r_buffer.bytes + r_buffer.length - sentinel_length, sentinel, sentinel_length) == 0)
            return false;
    }
}

// Reads and sets "it" and the result: "eof" when the end came first.
void ReadStream(ZVExecContext &ctxt, ZVStreamHandle *stream, uint32_t encoding, bool count_mode, uint32_t count,
                uint32_t unit, ZVStringRef sentinel)
{
    uint8_t *sentinel_bytes = nullptr;
    uint32_t sentinel_length = 0;
    // The sentinel "eof" (the single character 4) reads everything.
    bool to_end = sentinel == nullptr || ZVStringGetLength(sentinel) == 0 ||
                  (ZVStringGetLength(sentinel) == 1 && ZVStringGetCharAtIndex(sentinel, 0) == 4);
    if (!count_mode && !to_end)
    {
        bool encoded = encoding == kEncodingBinary
                           ? ZVStringEncode(sentinel, kZVStringEncodingNative, false, sentinel_bytes, sentinel_length)
                           : ZVStringEncode(sentinel, StringEncoding(encoding), false, sentinel_bytes, sentinel_length);
        if (!encoded)
        {
            ZVResultSetCString("error reading file");
            return;
        }
    }
    Buffer buffer;
    bool ok = true;
    bool at_end = ReadInto(stream, encoding, count_mode, count, unit, sentinel_bytes, sentinel_length, buffer, ok);
    ZVMemoryDeallocate(sentinel_bytes);
    if (!ok)
    {
        ZVResultSetCString("error reading file");
        return;
    }
    ZVValueRef value = nullptr;
    if (encoding == kEncodingBinary)
    {
        ZVDataRef data;
        if (!ZVDataCreateWithBytes(buffer.bytes, buffer.length, data))
        {
            ZVResultSetCString("error reading file");
            return;
        }
        value = reinterpret_cast<ZVValueRef>(data);
    }
    else
    {
        ZVStringRef string;
        if (!ZVStringCreateWithBytes(buffer.bytes, buffer.length, StringEncoding(encoding), false, string))
        {
            ZVResultSetCString("error reading file");
            return;
        }
        value = reinterpret_cast<ZVValueRef>(string);
    }
    ZVExecContextSetIt(ctxt, value);
    ZVValueRelease(value);
    if (at_end || (!count_mode && to_end))
        ZVResultSetCString("eof");
    else
        ZVExecContextClearResult(ctxt);
}

// The entry of an open name in a mode that reads (read, update) or writes (append, write, update).
ZVOpenFileEntry *FindEntry(ZVNameRef name, bool for_write)
{
    uint32_t index;
    if (!ZVOpenFilesFind(ZVNameGetString(name), index))
        return nullptr;
    ZVOpenFileEntry *entry = ZVOpenFilesEntry(index);
    bool readable = entry->mode == 3 || entry->mode == 5;
    bool writable = entry->mode == 0 || entry->mode == 4 || entry->mode == 5;
    ZVStreamHandle *stream = for_write ? entry->write_stream : entry->read_stream;
    if (stream == nullptr || !(for_write ? writable : readable))
        return nullptr;
    return entry;
}

// How a read moves first.
enum class Move
{
    kNone,
    kFromStart,
    kFromEnd,
};

void ReadFile(ZVExecContext &ctxt, ZVNameRef name, Move move, int64_t position, bool count_mode, uint32_t count,
              uint32_t unit, ZVStringRef sentinel)
{
    ZVOpenFileEntry *entry = FindEntry(name, false);
    if (entry == nullptr)
    {
        ZVResultSetCString("file is not open for read");
        return;
    }
    ZVStreamStatus status = kZVStreamStatusNormal;
    if (move == Move::kFromStart)
        status = position < 0 ? kZVStreamStatusError : ZVStreamSeek(entry->read_stream, position);
    else if (move == Move::kFromEnd)
        status = ZVStreamSeekFromEnd(entry->read_stream, position);
    else if (entry->read_stream == entry->write_stream)
        ZVStreamFlush(entry->read_stream);
    if (status != kZVStreamStatusNormal)
    {
        ZVResultSetCString("error seeking in file");
        return;
    }
    ReadStream(ctxt, entry->read_stream, entry->encoding, count_mode, count, unit, sentinel);
}

void WriteStream(ZVExecContext &ctxt, ZVStreamHandle *stream, uint32_t encoding, ZVStringRef data)
{
    if (ZVStringGetLength(data) == 0)
    {
        ZVExecContextClearResult(ctxt);
        return;
    }
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    ZVStringEncoding as = encoding == kEncodingBinary ? kZVStringEncodingNative : StringEncoding(encoding);
    if (!ZVStringEncode(data, as, false, bytes, length))
    {
        ZVResultSetCString("error writing file");
        return;
    }
    bool ok = length == 0 || ZVStreamWrite(bytes, 1, length, stream) == kZVStreamStatusNormal;
    ZVMemoryDeallocate(bytes);
    if (ok && ZVStreamFlush(stream) != kZVStreamStatusNormal)
        ok = false;
    if (!ok)
        ZVResultSetCString("error writing file");
    else
        ZVExecContextClearResult(ctxt);
}

void WriteFile(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, Move move, int64_t position)
{
    ZVOpenFileEntry *entry = FindEntry(name, true);
    if (entry == nullptr)
    {
        ZVResultSetCString("file is not open for write");
        return;
    }
    ZVStreamStatus status = kZVStreamStatusNormal;
    if (move == Move::kFromStart)
        status = position < 0 ? ZVStreamSeekFromEnd(entry->write_stream, position)
                              : ZVStreamSeek(entry->write_stream, position);
    else if (move == Move::kFromEnd)
        status = ZVStreamSeekFromEnd(entry->write_stream, 0);
    if (status != kZVStreamStatusNormal)
    {
        ZVResultSetCString("error seeking in file");
        return;
    }
    WriteStream(ctxt, entry->write_stream, entry->encoding, data);
}

ZVStreamHandle *StandardStream(int32_t number)
{
    // Made once and kept: closing one would not close the process's descriptor anyway.
    static ZVStreamHandle *s_streams[3] = {};
    if (s_streams[number] == nullptr)
        s_streams[number] = ZVStandardStreamCreate(-10 - number);
    return s_streams[number];
}

ZVStreamHandle *SeekStream(ZVExecContext &ctxt, ZVNameRef name)
{
    uint32_t index;
    ZVOpenFileEntry *entry = ZVOpenFilesFind(ZVNameGetString(name), index) ? ZVOpenFilesEntry(index) : nullptr;
    ZVStreamHandle *stream = entry == nullptr ? nullptr : entry->read_stream != nullptr ? entry->read_stream : entry->write_stream;
    if (stream == nullptr)
        ZVExecContextLegacyThrow(ctxt, kSeekNotOpen);
    return stream;
}

void SeekDone(ZVExecContext &ctxt, ZVStreamStatus status)
{
    if (status != kZVStreamStatusNormal)
        ZVExecContextLegacyThrow(ctxt, kSeekFailed);
}

} // namespace

void ZVFilesExecReadFromFileOrDriverFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, uint32_t count,
                                        uint32_t unit, double timeout, uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kNone, 0, true, count, unit, nullptr);
}

void ZVFilesExecReadFromFileOrDriverAtFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, int64_t position,
                                          uint32_t count, uint32_t unit, double timeout, uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromStart, position, true, count, unit, nullptr);
}

void ZVFilesExecReadFromFileOrDriverAtEndFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name,
                                             int64_t position, uint32_t count, uint32_t unit, double timeout,
                                             uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromEnd, position, true, count, unit, nullptr);
}

void ZVFilesExecReadFromFileOrDriverUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, ZVStringRef sentinel,
                                          double timeout, uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kNone, 0, false, 0, 2, sentinel);
}

void ZVFilesExecReadFromFileOrDriverAtUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, int64_t position,
                                            ZVStringRef sentinel, double timeout, uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromStart, position, false, 0, 2, sentinel);
}

void ZVFilesExecReadFromFileOrDriverAtEndUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name,
                                               int64_t position, ZVStringRef sentinel, double timeout,
                                               uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromEnd, position, false, 0, 2, sentinel);
}

void ZVFilesExecReadFromStdinFor(ZVExecContext &ctxt, uint32_t count, uint32_t unit, double timeout,
                                 uint32_t timeout_unit)
{
    ZVStreamHandle *stream = StandardStream(0);
    if (stream == nullptr)
    {
        ZVResultSetCString("error reading file");
        return;
    }
    ReadStream(ctxt, stream, kEncodingNative, true, count, unit, nullptr);
}

void ZVFilesExecReadFromStdinUntil(ZVExecContext &ctxt, ZVStringRef sentinel, double timeout, uint32_t timeout_unit)
{
    ZVStreamHandle *stream = StandardStream(0);
    if (stream == nullptr)
    {
        ZVResultSetCString("error reading file");
        return;
    }
    ReadStream(ctxt, stream, kEncodingNative, false, 0, 2, sentinel);
}

void ZVFilesExecWriteToFileOrDriver(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit)
{
    WriteFile(ctxt, name, data, Move::kNone, 0);
}

void ZVFilesExecWriteToFileOrDriverAt(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit,
                                      int64_t position)
{
    WriteFile(ctxt, name, data, Move::kFromStart, position);
}

void ZVFilesExecWriteToFileOrDriverAtEnd(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit)
{
    WriteFile(ctxt, name, data, Move::kFromEnd, 0);
}

void ZVFilesExecWriteToStdout(ZVExecContext &ctxt, ZVStringRef data, uint32_t unit)
{
    ZVStreamHandle *stream = StandardStream(1);
    if (stream == nullptr)
        ZVResultSetCString("error writing file");
    else
        WriteStream(ctxt, stream, kEncodingNative, data);
}

void ZVFilesExecWriteToStderr(ZVExecContext &ctxt, ZVStringRef data, uint32_t unit)
{
    ZVStreamHandle *stream = StandardStream(2);
    if (stream == nullptr)
        ZVResultSetCString("error writing file");
    else
        WriteStream(ctxt, stream, kEncodingNative, data);
}

void ZVFilesExecSeekToEofInFile(ZVExecContext &ctxt, ZVNameRef name)
{
    if (ZVStreamHandle *stream = SeekStream(ctxt, name))
        SeekDone(ctxt, ZVStreamSeekFromEnd(stream, 0));
}

void ZVFilesExecSeekAbsoluteInFile(ZVExecContext &ctxt, int64_t position, ZVNameRef name)
{
    if (ZVStreamHandle *stream = SeekStream(ctxt, name))
        SeekDone(ctxt, position < 0 ? ZVStreamSeekFromEnd(stream, position) : ZVStreamSeek(stream, position));
}

void ZVFilesExecSeekRelativeInFile(ZVExecContext &ctxt, int64_t offset, ZVNameRef name)
{
    if (ZVStreamHandle *stream = SeekStream(ctxt, name))
        SeekDone(ctxt, ZVStreamSeekRelative(stream, offset));
}
