// Reading, writing and seeking the open files and drivers of the open-files table and the
// standard streams, and reading, writing and killing the child processes of the process table.
// Text is read one character at a time in the entry's encoding (a file's bytes come from blocks
// read ahead), so that a count of characters or lines stops exactly there and the line ends can
// be turned into LF; what is read grows with the data, so a large count from a script allocates
// nothing up front.

#include "modules/files_read_write.h"

#include "foundation/foundation.h"
#include "system/process.h"
#include "system/stream.h"
#include "system/system.h"
#include "modules/engine_exec.h"
#include "modules/files_open.h"
#include "script/error_list.h"
#include "script/conversions.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "script/display_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// The units of the read and write commands.
enum : uint32_t
{
    kUnitByte = 1,
    kUnitInt1 = 5,
    kUnitInt2 = 6,
    kUnitInt4 = 7,
    kUnitInt8 = 8,
    kUnitItem = 9,
    kUnitLine = 10,
    kUnitReal4 = 12,
    kUnitReal8 = 13,
    kUnitWord = 16,
    kUnitUInt1 = 18,
    kUnitUInt2 = 19,
    kUnitUInt4 = 20,
    kUnitUInt8 = 21,
};

enum : uint32_t
{
    kEncodingNative = 1,
    kEncodingBinary = 9,
};

// How a read ended: the result is empty, "error reading file", "eof" or "timed out".
enum : uint32_t
{
    kReadDone = 0,
    kReadFailed = 2,
    kReadEnded = 3,
    kReadTimedOut = 4,
};

enum : int32_t
{
    kWriteNotANumber = 222,
    kReadWaitAborted = 470,
    kKillWaitAborted = 538,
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

// A stream being read with its time-out: a read that finds nothing waiting (a pipe, the
// standard input) waits a quarter of a second at a time until the time is used up.
//
// An open file that has a length and can seek is read ahead in blocks (of a page at first,
// doubling up to 64 KB, so that a short read asks for little), and what the read did not take is
// given back by seeking back when it ends: the file stands just past what was read, for the next
// read or write. Pipes, processes, the standard input and devices are read as asked, since what
// was read past the end of a read could not go back, and a block asked of a pipe would wait for
// more than is there.
struct Source
{
    ZVExecContext &ctxt;
    ZVStreamHandle *stream;
    double remaining; // seconds
    uint32_t status = kReadDone;
    int32_t process = -1;   // the process table entry read from; its exit ends the read
    bool available = false; // take what is waiting and never wait

    // The block read ahead: its bytes from ahead_at to ahead_length are not taken yet.
    static constexpr uint32_t kAheadFirst = 4096, kAheadMost = 65536;
    // Bytes taken are kept before a new block so that a character (at most 8 bytes) can go back.
    static constexpr uint32_t kAheadKept = 8;
    uint8_t *ahead = nullptr;
    uint32_t ahead_at = 0, ahead_length = 0, ahead_ask = kAheadFirst;
    ZVStreamStatus ahead_status = kZVStreamStatusNormal; // how the last block's read ended

    ~Source() { StopReadingAhead(); }

    // Reads ahead from here on, asking first for that many bytes, when the stream has a length
    // and can seek back (pipes and devices have no length); else, or without the memory, reads as
    // asked.
    void StartReadingAhead(uint32_t first)
    {
        if (first == 0 || ZVStreamGetLength(stream) <= 0 || ZVStreamSeekRelative(stream, 0) != kZVStreamStatusNormal)
            return;
        ahead_ask = first < kAheadMost ? first : kAheadMost;
        ZVMemoryAllocate(kAheadKept + kAheadMost, ahead);
    }

    // Gives back what was read ahead and not taken; false when the stream cannot go back to
    // where the read ended.
    bool StopReadingAhead()
    {
        if (ahead == nullptr)
            return true;
        uint32_t unread = ahead_length - ahead_at;
        ZVMemoryDeallocate(ahead);
        ahead = nullptr;
        return unread == 0 || ZVStreamSeekRelative(stream, -int64_t(unread)) == kZVStreamStatusNormal;
    }

    // As ZVStreamRead: what arrived, with the status of the stream's read that ended short.
    ZVStreamStatus Take(uint8_t *buffer, uint32_t count, uint32_t &r_arrived)
    {
        if (ahead == nullptr)
            return ZVStreamRead(buffer, count, stream, r_arrived);
        r_arrived = 0;
        for (;;)
        {
            uint32_t n = count - r_arrived < ahead_length - ahead_at ? count - r_arrived : ahead_length - ahead_at;
            memcpy(buffer + r_arrived, ahead + ahead_at, n);
            ahead_at += n;
            r_arrived += n;
            if (r_arrived == count)
                return kZVStreamStatusNormal;
            if (ahead_status != kZVStreamStatusNormal)
                return ahead_status;
            uint32_t kept = ahead_at < kAheadKept ? ahead_at : kAheadKept, got = 0;
            memmove(ahead, ahead + ahead_at - kept, kept);
            ahead_status = ZVStreamRead(ahead + kept, ahead_ask, stream, got);
            ahead_at = kept;
            ahead_length = kept + got;
            ahead_ask = ahead_ask < kAheadMost / 2 ? ahead_ask * 2 : kAheadMost;
            if (got == 0)
                return ahead_status;
        }
    }

    // Puts back the bytes of the character just read, so that a lone CR's follower is read again.
    void Unread(const uint8_t *bytes, uint32_t length)
    {
        if (ahead != nullptr)
            ahead_at -= length;
        else if (length == 1)
            ZVStreamPutBack(char(bytes[0]), stream);
        else
            ZVStreamSeekRelative(stream, -int64_t(length));
    }

    // Reads count bytes; false when fewer came (r_got counts them), with the status saying why.
    // Without waiting, a read that finds nothing stops there and leaves the status alone.
    bool Read(uint8_t *buffer, uint32_t count, uint32_t &r_got, bool wait = true)
    {
        r_got = 0;
        while (r_got < count)
        {
            uint32_t arrived = 0;
            ZVStreamStatus read = Take(buffer + r_got, count - r_got, arrived);
            r_got += arrived;
            if (r_got == count)
                break;
            if (!wait)
                return false;
            bool ended = read != kZVStreamStatusNormal;
            if (process >= 0)
            {
                // A process ends the read once it has exited and its output is all read.
                ZVSystemCheckProcesses();
                ended = ZVProcessTable[process].process_id == 0 && arrived == 0;
            }
            if (ended)
            {
                status = kReadEnded;
                return false;
            }
            if (available)
                return false;
            if (arrived > 0)
                continue;
            remaining -= 0.25;
            if (remaining < 0)
            {
                status = kReadTimedOut;
                return false;
            }
            if (ZVTheDisplayHost.Get().Wait(0.25, false, false))
            {
                ZVExecContextLegacyThrow(ctxt, kReadWaitAborted);
                status = kReadFailed;
                return false;
            }
        }
        return true;
    }
};

// One character of the stream: its bytes and its first unit's value; false when none came (a
// character cut short by the end is kept).
bool ReadChar(Source &source, uint32_t encoding, uint8_t (&r_bytes)[8], uint32_t &r_length, uint32_t &r_value,
              bool wait = true)
{
    uint32_t width = UnitWidth(encoding), read = 0;
    if (!source.Read(r_bytes, width, read, wait))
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
        source.Read(r_bytes + r_length, more, read, wait);
        r_length += read;
    }
    return true;
}

void LineFeed(uint32_t encoding, uint8_t (&r_bytes)[8], uint32_t &r_length)
{
    r_length = UnitWidth(encoding);
    memset(r_bytes, 0, sizeof r_bytes);
    r_bytes[BigEndian(encoding) ? r_length - 1 : 0] = 10;
}

// Whether a unit counted in a read for a count ends here: lines end at LF, items at a comma,
// words where a space follows a character that is not one.
bool EndsUnit(uint32_t unit, uint32_t value, bool &x_in_word)
{
    switch (unit)
    {
    case kUnitLine:
        return value == 10;
    case kUnitItem:
        return value == ',';
    case kUnitWord:
    {
        bool space = value <= 0x10FFFF && ZVScriptGetCharClass(codepoint_t(value)) == kZVCharClassSpace;
        bool ends = space && x_in_word;
        x_in_word = !space;
        return ends;
    }
    default:
        return true;
    }
}

// Reads for a count of units, or (count_mode false) until the sentinel's bytes end what was read
// (no sentinel: to the end); the source's status tells how it ended.
void ReadInto(Source &source, uint32_t encoding, bool count_mode, uint32_t count, uint32_t unit,
              const uint8_t *sentinel, uint32_t sentinel_length, Buffer &r_buffer)
{
    bool text = encoding != kEncodingBinary;
    uint32_t done = 0;
    bool in_word = false;
    if (count_mode && count == 0)
        return;
    for (;;)
    {
        uint8_t bytes[8];
        uint32_t length = 0, value = 0;
        if (unit == kUnitByte || !text)
        {
            if (!source.Read(bytes, 1, length))
                return;
            value = bytes[0];
        }
        else if (!ReadChar(source, encoding, bytes, length, value))
            return;
        if (text && unit != kUnitByte && value == 13)
        {
            // The LF of a CR LF is taken when it is already there; anything else goes back.
            uint8_t next[8];
            uint32_t next_length = 0, next_value = 0;
            if (ReadChar(source, encoding, next, next_length, next_value, false) && next_value != 10)
                source.Unread(next, next_length);
            LineFeed(encoding, bytes, length);
            value = 10;
        }
        if (!r_buffer.Append(bytes, length))
        {
            source.status = kReadFailed;
            return;
        }
        if (source.status != kReadDone)
            return;
        if (count_mode)
        {
            if (EndsUnit(unit, value, in_word) && ++done == count)
                return;
        }
        else if (sentinel_length != 0 && r_buffer.length >= sentinel_length &&
                 memcmp(r_buffer.bytes + r_buffer.length - sentinel_length, sentinel, sentinel_length) == 0)
            return;
    }
}

// The numeric units: bytes per unit, and how a value reads. Every number is read in the machine's
// byte order (least significant byte first), whatever order write gives the integers.
struct NumberUnit
{
    uint32_t unit;
    uint32_t width;
    bool is_signed;
    bool real;
};
const NumberUnit kNumberUnits[] = {
    {kUnitInt1, 1, true, false},   {kUnitInt2, 2, true, false},   {kUnitInt4, 4, true, false},
    {kUnitInt8, 8, true, false},   {kUnitReal4, 4, true, true},   {kUnitReal8, 8, true, true},
    {kUnitUInt1, 1, false, false}, {kUnitUInt2, 2, false, false}, {kUnitUInt4, 4, false, false},
    {kUnitUInt8, 8, false, false},
};

const NumberUnit *FindNumberUnit(uint32_t unit)
{
    for (const NumberUnit &row : kNumberUnits)
        if (row.unit == unit)
            return &row;
    return nullptr;
}

// Reads count numbers in one block and gives them as a comma-separated list of decimals.
bool ReadNumbers(Source &source, const NumberUnit &number, uint32_t count, ZVStringRef &r_text)
{
    if (uint64_t(count) * number.width > UINT32_MAX)
        count = UINT32_MAX / number.width;
    Buffer block, text;
    // Read in pieces, so that a huge count allocates only what the stream holds.
    uint8_t chunk[4096];
    uint32_t wanted = count * number.width;
    while (block.length < wanted)
    {
        uint32_t ask = wanted - block.length < sizeof chunk ? wanted - block.length : uint32_t(sizeof chunk);
        uint32_t got = 0;
        bool all = source.Read(chunk, ask, got);
        if (!block.Append(chunk, got))
            return false;
        if (!all)
            break;
    }
    for (uint32_t at = 0; at + number.width <= block.length; at += number.width)
    {
        const uint8_t *p = block.bytes + at;
        char formatted[64];
        if (number.real)
        {
            if (number.width == 4)
            {
                float f;
                memcpy(&f, p, 4);
                snprintf(formatted, sizeof formatted, "%f", double(f));
            }
            else
            {
                double d;
                memcpy(&d, p, 8);
                snprintf(formatted, sizeof formatted, "%lf", d);
            }
        }
        else
        {
            uint64_t bits = 0;
            for (uint32_t i = number.width; i-- > 0;)
                bits = bits << 8 | p[i];
            uint32_t spare = 64 - 8 * number.width;
            if (number.is_signed)
                snprintf(formatted, sizeof formatted, "%lld", (long long)(int64_t(bits << spare) >> spare));
            else
                snprintf(formatted, sizeof formatted, "%llu", (unsigned long long)bits);
        }
        if ((at != 0 && !text.Append(reinterpret_cast<const uint8_t *>(","), 1)) ||
            !text.Append(reinterpret_cast<const uint8_t *>(formatted), uint32_t(strlen(formatted))))
            return false;
    }
    return ZVStringCreateWithNativeChars(text.bytes, text.length, r_text);
}

// What a read asks for: a count of units, or (count_mode false) the text that ends it.
struct ReadRequest
{
    bool count_mode;
    uint32_t count;
    uint32_t unit;
    ZVStringRef sentinel;
    double timeout;
    uint32_t timeout_unit;
    int32_t process = -1; // the process table entry of the stream
    bool read_ahead = false; // an open file, read ahead where it can seek
};

// The first block a read ahead asks for: a page; for a count of bytes or characters, about what
// the count takes (one more, for the LF after a CR); none, so that the file is read as asked, for
// a count so small that this takes fewer system calls, and for numbers, which are read in blocks.
uint32_t ReadAheadFirst(const ReadRequest &request, uint32_t encoding)
{
    if (!request.count_mode)
        return Source::kAheadFirst;
    if (FindNumberUnit(request.unit) != nullptr)
        return 0;
    if (request.unit > kZVStreamUnitCodeunit) // lines, items, words
        return Source::kAheadFirst;
    if (request.count < 8)
        return 0;
    uint64_t bytes = (uint64_t(request.count) + 1) * UnitWidth(encoding);
    return bytes < Source::kAheadFirst ? uint32_t(bytes) : Source::kAheadFirst;
}

void SetReadResult(ZVExecContext &ctxt, uint32_t status)
{
    static const char *const kTexts[] = {nullptr, nullptr, "error reading file", "eof", "timed out"};
    if (status == kReadDone)
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString(kTexts[status]);
}

// Reads and sets "it" and the result ("eof" when the end came first, "timed out" when the time
// ran out; what was read goes into "it" either way). False when it found the end or failed.
bool ReadStream(ZVExecContext &ctxt, ZVStreamHandle *stream, uint32_t encoding, const ReadRequest &request)
{
    bool count_mode = request.count_mode;
    uint32_t count = request.count, unit = request.unit;
    ZVStringRef sentinel = request.sentinel;
    Source source{ctxt, stream, ZVEngineDelayToSeconds(request.timeout, request.timeout_unit)};
    source.process = request.process;
    if (request.read_ahead)
        source.StartReadingAhead(ReadAheadFirst(request, encoding));
    const NumberUnit *number = count_mode ? FindNumberUnit(unit) : nullptr;
    if (number != nullptr)
    {
        // Numbers are read from bytes: text in a wider encoding has none to give.
        ZVStringRef text = nullptr;
        if ((encoding != kEncodingNative && encoding != kEncodingBinary) ||
            !ReadNumbers(source, *number, count, text))
        {
            ZVResultSetCString("error reading file");
            return false;
        }
        if (ZVExecContextHasError(ctxt))
        {
            ZVValueRelease(text);
            return false;
        }
        if (!source.StopReadingAhead())
            source.status = kReadFailed;
        ZVExecContextSetIt(ctxt, reinterpret_cast<ZVValueRef>(text));
        ZVValueRelease(text);
        SetReadResult(ctxt, source.status);
        return source.status != kReadEnded;
    }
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
            return false;
        }
    }
    // From a process, no sentinel means whatever has arrived (binary: also the eof sentinel).
    source.available = request.process >= 0 && !count_mode &&
                       (sentinel == nullptr || ZVStringGetLength(sentinel) == 0 || encoding == kEncodingBinary) &&
                       to_end;
    Buffer buffer;
    ReadInto(source, encoding, count_mode, count, unit, sentinel_bytes, sentinel_length, buffer);
    ZVMemoryDeallocate(sentinel_bytes);
    if (!source.StopReadingAhead())
        source.status = kReadFailed;
    if (ZVExecContextHasError(ctxt))
        return false;
    if (source.status == kReadFailed)
    {
        ZVResultSetCString("error reading file");
        return false;
    }
    ZVValueRef value = nullptr;
    if (encoding == kEncodingBinary)
    {
        ZVDataRef data;
        if (!ZVDataCreateWithBytes(buffer.bytes, buffer.length, data))
        {
            ZVResultSetCString("error reading file");
            return false;
        }
        value = reinterpret_cast<ZVValueRef>(data);
    }
    else
    {
        ZVStringRef string;
        if (!ZVStringCreateWithBytes(buffer.bytes, buffer.length, StringEncoding(encoding), false, string))
        {
            ZVResultSetCString("error reading file");
            return false;
        }
        value = reinterpret_cast<ZVValueRef>(string);
    }
    ZVExecContextSetIt(ctxt, value);
    ZVValueRelease(value);
    // Reading to the end ends there however it went; so does taking what a binary process has.
    bool ends = !count_mode && to_end && (!source.available || encoding == kEncodingBinary);
    uint32_t status = ends && source.status == kReadDone ? kReadEnded : source.status;
    SetReadResult(ctxt, status);
    return status != kReadEnded;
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

void ReadFile(ZVExecContext &ctxt, ZVNameRef name, Move move, int64_t position, ReadRequest request)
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
    request.read_ahead = true;
    ReadStream(ctxt, entry->read_stream, entry->encoding, request);
}

// The comma-separated numbers of the text as binary values of the unit: integers most
// significant byte first (eight-byte ones as the whole 64-bit value), reals in the machine's
// order. False (error 222 thrown) at the first piece that is not a number.
bool EncodeNumbers(ZVExecContext &ctxt, ZVStringRef data, const NumberUnit &number, Buffer &r_bytes)
{
    uint32_t length = ZVStringGetLength(data), start = 0;
    for (;;)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(data, end) != ',')
            end++;
        ZVStringRef piece = nullptr;
        double value = 0;
        bool read = ZVStringCopySubstring(data, start, end - start, piece) &&
                    ZVExecContextConvertToDoubleValue(ctxt, reinterpret_cast<ZVValueRef>(piece), value);
        ZVValueRelease(piece);
        if (!read || !(value > -9.3e18 && value < 1.85e19))
        {
            if (!ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, kWriteNotANumber);
            return false;
        }
        uint8_t bytes[8];
        if (number.real && number.width == 4)
        {
            float f = float(value);
            memcpy(bytes, &f, 4);
        }
        else if (number.real)
            memcpy(bytes, &value, 8);
        else
        {
            uint64_t bits = value < 0 ? uint64_t(int64_t(value)) : uint64_t(value);
            for (uint32_t i = 0; i < number.width; i++)
                bytes[i] = uint8_t(bits >> 8 * (number.width - 1 - i));
        }
        if (!r_bytes.Append(bytes, number.width))
            return false;
        if (end == length)
            return true;
        start = end + 1;
    }
}

// Writes the text, or for a numeric unit its numbers as binary values.
void WriteStream(ZVExecContext &ctxt, ZVStreamHandle *stream, uint32_t encoding, ZVStringRef data, uint32_t unit,
                 const char *failure = "error writing file")
{
    if (ZVStringGetLength(data) == 0)
    {
        ZVExecContextClearResult(ctxt);
        return;
    }
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    Buffer numbers;
    if (const NumberUnit *number = FindNumberUnit(unit))
    {
        if (!EncodeNumbers(ctxt, data, *number, numbers))
        {
            if (!ZVExecContextHasError(ctxt))
                ZVResultSetCString(failure);
            return;
        }
        bytes = numbers.bytes;
        length = numbers.length;
        numbers.bytes = nullptr;
    }
    else
    {
        ZVStringEncoding as = encoding == kEncodingBinary ? kZVStringEncodingNative : StringEncoding(encoding);
        if (!ZVStringEncode(data, as, false, bytes, length))
        {
            ZVResultSetCString(failure);
            return;
        }
    }
    bool ok = length == 0 || ZVStreamWrite(bytes, 1, length, stream) == kZVStreamStatusNormal;
    ZVMemoryDeallocate(bytes);
    if (ok && ZVStreamFlush(stream) != kZVStreamStatusNormal)
        ok = false;
    if (!ok)
        ZVResultSetCString(failure);
    else
        ZVExecContextClearResult(ctxt);
}

void WriteFile(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit, Move move, int64_t position)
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
    WriteStream(ctxt, entry->write_stream, entry->encoding, data, unit);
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
    ReadFile(ctxt, name, Move::kNone, 0, {true, count, unit, nullptr, timeout, timeout_unit});
}

void ZVFilesExecReadFromFileOrDriverAtFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, int64_t position,
                                          uint32_t count, uint32_t unit, double timeout, uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromStart, position, {true, count, unit, nullptr, timeout, timeout_unit});
}

void ZVFilesExecReadFromFileOrDriverAtEndFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name,
                                             int64_t position, uint32_t count, uint32_t unit, double timeout,
                                             uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromEnd, position, {true, count, unit, nullptr, timeout, timeout_unit});
}

void ZVFilesExecReadFromFileOrDriverUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, ZVStringRef sentinel,
                                          double timeout, uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kNone, 0, {false, 0, 2, sentinel, timeout, timeout_unit});
}

void ZVFilesExecReadFromFileOrDriverAtUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, int64_t position,
                                            ZVStringRef sentinel, double timeout, uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromStart, position, {false, 0, 2, sentinel, timeout, timeout_unit});
}

void ZVFilesExecReadFromFileOrDriverAtEndUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name,
                                               int64_t position, ZVStringRef sentinel, double timeout,
                                               uint32_t timeout_unit)
{
    ReadFile(ctxt, name, Move::kFromEnd, position, {false, 0, 2, sentinel, timeout, timeout_unit});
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
    ReadStream(ctxt, stream, kEncodingNative, {true, count, unit, nullptr, timeout, timeout_unit});
}

void ZVFilesExecReadFromStdinUntil(ZVExecContext &ctxt, ZVStringRef sentinel, double timeout, uint32_t timeout_unit)
{
    ZVStreamHandle *stream = StandardStream(0);
    if (stream == nullptr)
    {
        ZVResultSetCString("error reading file");
        return;
    }
    ReadStream(ctxt, stream, kEncodingNative, {false, 0, 2, sentinel, timeout, timeout_unit});
}

void ZVFilesExecWriteToFileOrDriver(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit)
{
    WriteFile(ctxt, name, data, unit, Move::kNone, 0);
}

void ZVFilesExecWriteToFileOrDriverAt(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit,
                                      int64_t position)
{
    WriteFile(ctxt, name, data, unit, Move::kFromStart, position);
}

void ZVFilesExecWriteToFileOrDriverAtEnd(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit)
{
    WriteFile(ctxt, name, data, unit, Move::kFromEnd, 0);
}

void ZVFilesExecWriteToStdout(ZVExecContext &ctxt, ZVStringRef data, uint32_t unit)
{
    ZVStreamHandle *stream = StandardStream(1);
    if (stream == nullptr)
        ZVResultSetCString("error writing file");
    else
        WriteStream(ctxt, stream, kEncodingNative, data, unit);
}

void ZVFilesExecWriteToStderr(ZVExecContext &ctxt, ZVStringRef data, uint32_t unit)
{
    ZVStreamHandle *stream = StandardStream(2);
    if (stream == nullptr)
        ZVResultSetCString("error writing file");
    else
        WriteStream(ctxt, stream, kEncodingNative, data, unit);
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

// ---- processes ----

namespace
{

// The index of the process entry of the name, after ended entries are removed; -1 without one.
int32_t ProcessIndex(ZVNameRef name)
{
    ZVProcessTableReap();
    return ZVProcessTableFind(name);
}

void ReadProcess(ZVExecContext &ctxt, ZVNameRef name, ReadRequest request)
{
    int32_t index = ProcessIndex(name);
    const ZVProcessEntry *entry = index >= 0 ? &ZVProcessTable[index] : nullptr;
    if (entry == nullptr || entry->input == nullptr || (entry->mode != 3 && entry->mode != 5))
    {
        ZVResultSetCString("process is not open for read");
        return;
    }
    request.process = index;
    // Once an ended process's output is all read, its entry goes.
    if (!ReadStream(ctxt, entry->input, entry->encoding, request) && ZVProcessTable[index].process_id == 0)
    {
        ZVSystemCloseProcess(uint16_t(index));
        ZVProcessTableReap();
    }
}

// The signal of the kill command: a number as its absolute value, "xfsz" 1, any other name 15.
int32_t KillSignal(ZVStringRef signal)
{
    char *text = nullptr;
    if (signal == nullptr || ZVStringGetLength(signal) == 0 || !ZVStringConvertToCString(signal, text))
        return 15;
    char *end = nullptr;
    long number = strtol(text, &end, 10);
    bool numeric = end != text && *end == '\0';
    ZVMemoryDeallocate(text);
    if (numeric)
        return number < 0 ? (number < -INT32_MAX ? INT32_MAX : int32_t(-number)) : (number > INT32_MAX ? INT32_MAX : int32_t(number));
    return ZVStringIsEqualToCString(signal, "xfsz", kZVStringOptionCompareCaseless) ? 1 : 15;
}

} // namespace

void ZVFilesExecReadFromProcessFor(ZVExecContext &ctxt, ZVNameRef name, uint32_t count, ZVStreamUnit unit,
                                   double timeout, uint32_t timeout_unit)
{
    ReadProcess(ctxt, name, {true, count, unit, nullptr, timeout, timeout_unit});
}

void ZVFilesExecReadFromProcessUntil(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef sentinel, double timeout,
                                     uint32_t timeout_unit)
{
    ReadProcess(ctxt, name, {false, 0, 2, sentinel, timeout, timeout_unit});
}

void ZVFilesExecWriteToProcess(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, ZVStreamUnit unit)
{
    int32_t index = ProcessIndex(name);
    ZVProcessEntry *entry = index >= 0 ? &ZVProcessTable[index] : nullptr;
    if (entry == nullptr || entry->output == nullptr || entry->mode == 1 || entry->mode == 3)
    {
        ZVResultSetCString("process is not open for write");
        return;
    }
    // In text, the end-of-transmission character ends the process's input after what precedes it.
    uint32_t length = ZVStringGetLength(data), end = length;
    if (entry->encoding != kEncodingBinary && FindNumberUnit(unit) == nullptr)
        for (uint32_t i = 0; i < length && end == length; i++)
            if (ZVStringGetCharAtIndex(data, i) == 4)
                end = i;
    ZVStringRef text = data;
    if (end < length && !ZVStringCopySubstring(data, 0, end, text))
    {
        ZVResultSetCString("error writing to process");
        return;
    }
    WriteStream(ctxt, entry->output, entry->encoding, text, unit, "error writing to process");
    if (text != data)
        ZVValueRelease(text);
    if (end < length)
    {
        ZVProcessTableCloseOutput(uint16_t(index));
        ZVProcessTable[index].mode = ZVProcessTable[index].mode == 5 ? 3 : 1;
    }
}

void ZVFilesExecKillProcess(ZVExecContext &ctxt, ZVStringRef process, ZVStringRef signal)
{
    if (!ZVExecContextEnsureProcessAllowed(ctxt) || ZVSystemObject == nullptr)
        return;
    ZVExecContextClearResult(ctxt);
    int32_t number = KillSignal(signal);
    ZVNameRef name = nullptr;
    if (!ZVNameCreate(process != nullptr ? process : ZVEmptyString, name))
    {
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    int32_t index = ProcessIndex(name);
    ZVValueRelease(name);
    if (index < 0)
    {
        // Only the engine's own children can be killed: the system's kill looks the id up in
        // the process table and leaves any other process alone.
        char *text = nullptr;
        if (process == nullptr || !ZVStringConvertToCString(process, text))
            return;
        char *end = nullptr;
        unsigned long id = strtoul(text, &end, 10);
        bool numeric = end != text && *end == '\0' && text[0] != '-';
        ZVMemoryDeallocate(text);
        if (numeric && id != 0 && id <= INT32_MAX && id != ZVSystemGetProcessId())
            ZVSystemKillProcess(int32_t(id), number);
        return;
    }
    bool ends = number == 15 || number == 9;
    if (ends)
        ZVSystemCloseProcess(uint16_t(index));
    ZVSystemKillProcess(int32_t(ZVProcessTable[index].process_id), number);
    if (!ends)
        return;
    for (int32_t wait = 0; wait < 19 && ZVProcessTable[index].process_id != 0; wait++)
    {
        if (ZVTheDisplayHost.Get().Wait(0.05, false, false))
        {
            ZVExecContextLegacyThrow(ctxt, kKillWaitAborted);
            return;
        }
        ZVSystemCheckProcesses();
    }
    if (ZVProcessTable[index].process_id != 0)
        ZVResultSetCString("process didn't die");
    ZVProcessTableReap();
}
