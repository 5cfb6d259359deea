// The Filters module: base64, gzip members, URL form encoding, the Mac Roman and Latin-1 byte
// tables, binaryEncode and binaryDecode, UTF-16 text conversion and the digests. Inputs are
// script data: every length read from them (gzip header fields, trailers) is checked against
// what remains, and decompression trusts the deflate stream and its CRC, never the trailer.
#include "modules/filters.h"

#include <cmath>
#include <cstring>
#include <sys/random.h>

#include <unicode/ucnv.h>
#include <zlib.h>

#include "foundation/foundation.h"
#include "system/digest.h"
#include "script/conversions.h"

// ---- Small helpers -------------------------------------------------------------------------------

// A growing byte array handed over to a data value at the end.
struct ByteBuffer
{
    // Owned by this object until TakeData or TakeNativeString hands it on. It stays null until the
    // first Reserve that asks for more than 0 bytes. Bytes from count up to capacity are
    // uninitialised.
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    ~ByteBuffer() { ZVMemoryDeallocate(bytes); }

    // Makes room for needed bytes in total, not needed more. Capacity at least doubles, so a run
    // of small appends costs few reallocations: with a capacity of 64, asking for 65 gives 128,
    // while asking for 300 gives 300. Any growth may move the block, so a pointer into bytes must
    // not be kept across a call.
    bool Reserve(uint64_t needed)
    {
        if (needed <= capacity)
            return true;
        // Sizes above this ceiling are refused before they are narrowed to 32 bits. The ceiling
        // also keeps count + n within uint32_t in Append and Pad once Reserve has agreed.
        if (needed > 0xFFFFFFF0u)
            return false;
        uint64_t grown = capacity < 64 ? 64 : uint64_t(capacity) * 2;
        if (grown < needed)
            grown = needed;
        if (grown > 0xFFFFFFF0u)
            grown = 0xFFFFFFF0u;
        uint8_t *resized;
        if (bytes == nullptr ? !ZVMemoryAllocate(size_t(grown), resized)
                             : !ZVMemoryReallocate(bytes, size_t(grown), resized))
            return false;
        // The members change only after the allocation has succeeded, so a failed call leaves
        // count and capacity as they were.
        bytes = resized;
        capacity = uint32_t(grown);
        return true;
    }
    // The sum is formed in 64 bits, so that a count near the 32-bit limit is refused by Reserve
    // and does not wrap to a small number. The source must not lie inside this buffer, because
    // Reserve may move it before the copy.
    bool Append(const uint8_t *data, uint32_t n)
    {
        if (!Reserve(uint64_t(count) + n))
            return false;
        // With n of 0 the source may be null, and so may bytes, neither of which memcpy accepts.
        if (n != 0)
            memcpy(bytes + count, data, n);
        count += n;
        return true;
    }
    bool AppendByte(uint8_t byte) { return Append(&byte, 1); }
    bool Pad(uint8_t byte, uint32_t n)
    {
        if (!Reserve(uint64_t(count) + n))
            return false;
        memset(bytes + count, byte, n);
        count += n;
        return true;
    }
    // Hands the bytes to a new data value without copying them here. On success the members are
    // cleared, so the destructor has nothing to free and the buffer can be filled again. On
    // failure the bytes still belong to this object and the destructor frees them.
    bool TakeData(ZVDataRef &r_data)
    {
        // An empty result shares the constant empty value. A block that was reserved but never
        // filled stays here and goes with the destructor.
        if (count == 0)
        {
            r_data = ZVValueRetain(ZVEmptyData);
            return true;
        }
        if (!ZVDataCreateWithBytesAndRelease(bytes, count, r_data))
            return false;
        bytes = nullptr;
        count = capacity = 0;
        return true;
    }
    // The same handover as TakeData, for bytes that are to be read as native characters.
    bool TakeNativeString(ZVStringRef &r_string)
    {
        if (count == 0)
        {
            r_string = ZVValueRetain(ZVEmptyString);
            return true;
        }
        if (!ZVStringCreateWithNativeCharsAndRelease(bytes, count, r_string))
            return false;
        bytes = nullptr;
        count = capacity = 0;
        return true;
    }
};

static void SetError(ZVExecContext &ctxt) { ZVExecContextSetStatus(ctxt, kZVExecStatusError); }

// On success the caller owns r_bytes and has to free it with ZVMemoryDeallocate on every way out,
// failures included.
static bool NativeBytesOf(ZVStringRef text, char_t *&r_bytes, uint32_t &r_count)
{
    return ZVStringConvertToNativeBuffer(text, r_bytes, r_count);
}

// ---- Mac Roman and Latin-1 -------------------------------------------------------------------------

// Mac OS Roman 0x80-0xFF, with 0xDB taken as the currency sign.
static constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The bytes one set lacks, paired with the other's: Latin-1 byte, Mac byte.
static constexpr uint8_t kUnmatchedPairs[][2] = {
    {0x0E, 0xAD}, {0x0F, 0xB0}, {0x10, 0xB2}, {0x11, 0xB3}, {0x12, 0xB6}, {0x13, 0xB7}, {0x14, 0xB8},
    {0x15, 0xB9}, {0x16, 0xBA}, {0x17, 0xBD}, {0x18, 0xC3}, {0x19, 0xC5}, {0x1B, 0xC6}, {0x1C, 0xD7},
    {0x1D, 0xDA}, {0x1E, 0xDE}, {0x1F, 0xDF}, {0x8A, 0x01}, {0x9A, 0x02}, {0xA6, 0x03}, {0xAD, 0x04},
    {0xB2, 0x05}, {0xB3, 0x06}, {0xB9, 0x07}, {0xBC, 0x0B}, {0xBD, 0x0C}, {0xBE, 0x0E}, {0xD0, 0x0F},
    {0xD7, 0x10}, {0xDD, 0x11}, {0xDE, 0x12}, {0xF0, 0x13}, {0xFD, 0x14}, {0xFE, 0x15}, {0x80, 0xF0},
    {0x81, 0xF5}, {0x8D, 0xF9}, {0x8E, 0xFA}, {0x8F, 0xFB}, {0x90, 0xFD}, {0x9D, 0xFE}, {0x9E, 0xFF},
};

// Windows-1252 0x80-0x9F (the five unassigned bytes as themselves).
static constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built by the compiler: a table made at start-up cost every run its loops, though few use it.
struct CharsetTables
{
    // Both tables have an entry for each of the 256 byte values, so any byte can index them
    // without a range check.
    uint8_t iso_to_mac[256]{};
    uint8_t mac_to_iso[256]{};
    // Fills both tables in three layers, each overwriting the one before: every byte as itself,
    // then the characters both sets share, then the listed pairs. The order matters, since a pair
    // has to replace the identity entry that the first loop left for its bytes.
    constexpr CharsetTables()
    {
        for (int i = 0; i < 256; i++)
            iso_to_mac[i] = mac_to_iso[i] = uint8_t(i);
        for (int l = 0x80; l < 256; l++)
        {
            // The two sets are matched through Unicode. Latin-1 byte 0xC4 is U+00C4, which stands
            // first in the Mac table, so 0xC4 and 0x80 are mapped to each other.
            uint16_t u = l < 0xA0 ? kWindows1252High[l - 0x80] : uint16_t(l);
            for (int m = 0x80; m < 256; m++)
                if (kMacRomanHigh[m - 0x80] == u)
                {
                    iso_to_mac[l] = uint8_t(m);
                    mac_to_iso[m] = uint8_t(l);
                }
        }
        for (const auto &pair : kUnmatchedPairs)
        {
            iso_to_mac[pair[0]] = pair[1];
            mac_to_iso[pair[1]] = pair[0];
        }
    }
};

static constexpr CharsetTables kCharsetTables;

// The pointer leads to 256 bytes of static storage, which the caller must not free.
const uint8_t *ZVIsoToMacTable() { return kCharsetTables.iso_to_mac; }
const uint8_t *ZVMacToIsoTable() { return kCharsetTables.mac_to_iso; }

// ---- Base64 ----------------------------------------------------------------------------------

static const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes the input three bytes at a time as one 24-bit number and writes it as four 6-bit digits,
// with "=" for the digits that a short last group cannot fill. The single byte 0x4D gives the
// digits 19 and 16 and so "TQ==".
bool ZVBase64Encode(const uint8_t *bytes, uint32_t count, ZVStringRef &r_text)
{
    ByteBuffer out;
    uint64_t groups = (uint64_t(count) + 2) / 3;
    // Covers the whole output: four characters a group, a line feed for every 72 characters and
    // one to spare. For 54 bytes that is 72 + 1 + 1 = 74, of which 73 are used. The appends in the
    // loop ignore their results because of this, so a change to the output format has to change
    // this sum too. It also refuses counts so large that i += 3 could wrap.
    if (!out.Reserve(groups * 4 + groups * 4 / 72 + 1))
        return false;
    uint32_t line = 0;
    for (uint32_t i = 0; i < count; i += 3)
    {
        // The last group may hold one or two bytes. The bytes it lacks count as zero bits in v and
        // must not be read from the input.
        uint32_t n = count - i < 3 ? count - i : 3;
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (n > 1)
            v |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            v |= bytes[i + 2];
        uint8_t group[4] = {uint8_t(kBase64Alphabet[(v >> 18) & 63]), uint8_t(kBase64Alphabet[(v >> 12) & 63]),
                            uint8_t(n > 1 ? kBase64Alphabet[(v >> 6) & 63] : '='),
                            uint8_t(n > 2 ? kBase64Alphabet[v & 63] : '=')};
        out.Append(group, 4);
        line += 4;
        // A line feed closes every 72 characters, the last line too when it is complete.
        if (line == 72)
        {
            out.AppendByte('\n');
            line = 0;
        }
    }
    return out.TakeNativeString(r_text);
}

// Gives the 6-bit value of a base64 digit, or -1 for any other character, "=" included.
static int Base64Value(char_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Collects 6-bit digits in value until four make three bytes. The text may be wrapped or spaced in
// any way, since characters outside the alphabet are passed over. It fails only when memory runs
// out or the text cannot be converted, not on malformed base64.
bool ZVBase64Decode(ZVStringRef text, ZVDataRef &r_data)
{
    char_t *chars;
    uint32_t length;
    if (!NativeBytesOf(text, chars, length))
        return false;
    ByteBuffer out;
    // Upper bound of the output, three bytes for every four characters and three for an unfinished
    // group, so the appends below need no check of their own.
    bool ok = out.Reserve(uint64_t(length) / 4 * 3 + 3);
    uint32_t value = 0, have = 0;
    // Runs one step past the last character, so that a text without "=" has its last group
    // finished by the same code as a padded one.
    for (uint32_t i = 0; ok && i <= length; i++)
    {
        bool end = i == length || chars[i] == '=';
        if (!end)
        {
            int v = Base64Value(chars[i]);
            // Line feeds, spaces and other foreign characters do not count towards the group of
            // four.
            if (v < 0)
                continue;
            value = (value << 6) | uint32_t(v);
            if (++have == 4)
            {
                uint8_t group[3] = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
                out.Append(group, 3);
                value = have = 0;
            }
            continue;
        }
        // "=" or the end pads the group in hand, and decoding stops after it.
        if (have >= 2)
        {
            // Moves the digits up to where they would stand in a full group. "TQ==" has two
            // digits, so value is 0x4D0, and shifted by 12 bits it is 0x4D0000, whose first byte
            // is 0x4D. Two digits give one byte and three give two. A single digit holds only 6
            // bits and is dropped.
            value <<= 6 * (4 - have);
            uint8_t group[3] = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
            out.Append(group, have - 1);
        }
        break;
    }
    // Reached on success and on failure alike, as the loop is left by break and not by return.
    ZVMemoryDeallocate(chars);
    return ok && out.TakeData(r_data);
}

// ---- gzip ------------------------------------------------------------------------------------

static const uint8_t kGzipHeader[10] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};

// Writes the low byte first on any host, as gzip wants its trailer and the "i" and "I" directives
// their numbers.
static void PutLittle32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
static uint32_t GetLittle32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Builds the gzip member in one block: the 10 header bytes, the raw deflate stream, then 8 trailer
// bytes with the CRC and the length of the input. The block is sized once and never grows.
bool ZVGzipCompress(const uint8_t *bytes, uint32_t count, ZVDataRef &r_data)
{
    // Room for the deflate stream alone, with a margin for input that does not compress. The 18
    // taken off here are the 10 header and 8 trailer bytes, which the allocation adds again. An
    // empty input gets 12 bytes of room in a block of 30.
    uint64_t room = uint64_t(count) + 30 + (uint64_t(count) + 30) / 999 - 18;
    if (room + 18 > 0xFFFFFFF0u)
        return false;
    uint8_t *buffer;
    if (!ZVMemoryAllocate(size_t(room + 18), buffer))
        return false;
    memcpy(buffer, kGzipHeader, 10);
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // Negative window bits make zlib write a bare deflate stream without a wrapper of its own,
    // which is why the header and trailer are written by hand.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    stream.next_in = const_cast<uint8_t *>(bytes);
    stream.avail_in = count;
    stream.next_out = buffer + 10;
    stream.avail_out = uInt(room);
    // A single call with Z_FINISH has to complete the stream. Any result but Z_STREAM_END, such as
    // the output running out of room, counts as failure.
    int result = deflate(&stream, Z_FINISH);
    uint32_t written = uint32_t(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    // Both trailer fields describe the uncompressed input, and ZVGzipDecompress checks its output
    // against them.
    PutLittle32(buffer + 10 + written, uint32_t(crc32(0, bytes, count)));
    PutLittle32(buffer + 14 + written, count);
    // A failed creation leaves the buffer with this function, so it is freed here.
    if (!ZVDataCreateWithBytesAndRelease(buffer, written + 18, r_data))
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    return true;
}

// Wants the two magic bytes, method 8 (deflate) and none of the three reserved flag bits, which
// would announce fields that cannot be skipped. The count is tested first, so shorter input is
// never indexed.
bool ZVGzipHeaderIsValid(const uint8_t *bytes, uint32_t count)
{
    return count >= 10 && bytes[0] == 0x1f && bytes[1] == 0x8b && bytes[2] == 8 && bytes[3] < 32;
}

// Passes a zero-terminated header field; false when it runs off the end.
static bool SkipZeroTerminated(const uint8_t *bytes, uint32_t count, uint32_t &x_offset)
{
    while (x_offset < count && bytes[x_offset] != 0)
        x_offset++;
    if (x_offset >= count)
        return false;
    // Steps over the zero itself, so that the offset stands on the next field.
    x_offset++;
    return true;
}

// Walks the optional header fields, inflates the body and accepts the output only when the trailer
// agrees. Throughout the walk offset stays at or below count, so count - offset cannot wrap. Each
// step tests what remains before it moves on, and a new field has to keep to that.
bool ZVGzipDecompress(const uint8_t *bytes, uint32_t count, ZVDataRef &r_data)
{
    if (!ZVGzipHeaderIsValid(bytes, count))
        return false;
    uint8_t flags = bytes[3];
    uint32_t offset = 10;
    // The optional fields stand in a fixed order: the extra field with its length, the name, the
    // comment, the header CRC. They have to be passed in that order, since each one is found only
    // from the end of the one before.
    if (flags & 4)
    {
        if (count - offset < 2)
            return false;
        uint32_t extra = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8;
        offset += 2;
        if (count - offset < extra)
            return false;
        offset += extra;
    }
    if ((flags & 8) && !SkipZeroTerminated(bytes, count, offset))
        return false;
    if ((flags & 16) && !SkipZeroTerminated(bytes, count, offset))
        return false;
    // The two bytes of the header CRC are passed over without being compared.
    if (flags & 2)
    {
        if (count - offset < 2)
            return false;
        offset += 2;
    }
    // Less than a trailer's length left means that the member was cut short. The test also keeps
    // the subtraction for body from wrapping.
    if (count - offset < 8)
        return false;

    // The trailer's size is only a hint for the first allocation; the output is what the deflate
    // stream holds, which can be at most 1032 times its length.
    uint32_t body = count - offset - 8;
    // The multiplication is done in 64 bits. A body of 100 bytes gives a limit of 103264.
    uint64_t limit = uint64_t(body) * 1032 + 64;
    if (limit > 0xFFFFFFF0u)
        limit = 0xFFFFFFF0u;
    // Taken from the last four bytes of the input, which are the length field only when nothing
    // follows the member.
    uint32_t hint = GetLittle32(bytes + count - 4);
    ByteBuffer out;
    // A hint of 0 or one above the limit is set aside for the size of the body, or 256 when that
    // is larger. The first request is therefore never 0, and inflate starts with a real buffer.
    if (!out.Reserve(hint != 0 && hint <= limit ? hint : (body < 256 ? 256 : body)))
        return false;

    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // As in compression, negative window bits mean a bare deflate stream. The header has been
    // passed already, and the trailer is checked below.
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    stream.next_in = const_cast<uint8_t *>(bytes + offset);
    // Includes the trailer. Inflate stops by itself at the end of the stream, and total_in then
    // tells where the trailer begins.
    stream.avail_in = count - offset;
    int result = Z_OK;
    for (;;)
    {
        if (out.count == out.capacity)
        {
            // Asking for one byte more than the capacity makes Reserve double it. Leaving the loop
            // here keeps result at Z_OK, which the test after the loop treats as failure.
            if (out.capacity >= limit || !out.Reserve(uint64_t(out.capacity) + 1))
                break;
        }
        stream.next_out = out.bytes + out.count;
        stream.avail_out = out.capacity - out.count;
        uint32_t before = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        // What inflate wrote is the drop in avail_out. The pointers are set afresh on each round
        // because Reserve may have moved the buffer.
        out.count += before - stream.avail_out;
        if (result != Z_OK)
            break;
        if (stream.avail_in == 0 && stream.avail_out != 0)
            break; // input used up before the stream ended
    }
    uint32_t consumed = uint32_t(stream.total_in);
    inflateEnd(&stream);
    // Only a complete stream followed by its trailer counts, with the CRC and length matching.
    if (result != Z_STREAM_END || count - offset - consumed < 8)
        return false;
    // Found from the consumed length and not from the end of the input, so bytes after the member
    // do not disturb the check.
    const uint8_t *trailer = bytes + offset + consumed;
    if (GetLittle32(trailer) != uint32_t(crc32(0, out.bytes, out.count)) || GetLittle32(trailer + 4) != out.count)
        return false;
    return out.TakeData(r_data);
}

// ---- URL encoding ------------------------------------------------------------------------------

bool ZVUrlEncode(ZVStringRef text, ZVStringRef &r_text)
{
    char_t *chars;
    uint32_t length;
    if (!NativeBytesOf(text, chars, length))
        return false;
    ByteBuffer out;
    // Only a first guess: an escape turns one character into three and a line feed into six. Every
    // append below therefore has its result checked.
    bool ok = out.Reserve(length);
    static const char kHex[] = "0123456789ABCDEF";
    for (uint32_t i = 0; ok && i < length; i++)
    {
        char_t c = chars[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_')
            ok = out.AppendByte(c);
        else if (c == ' ')
            ok = out.AppendByte('+');
        else if (c == '\n')
            ok = out.Append(reinterpret_cast<const uint8_t *>("%0D%0A"), 6);
        else
        {
            // Two upper-case hex digits, high one first: "/" is 0x2F and becomes "%2F". A carriage
            // return in the text takes this way too and becomes "%0D".
            uint8_t escape[3] = {'%', uint8_t(kHex[c >> 4]), uint8_t(kHex[c & 15])};
            ok = out.Append(escape, 3);
        }
    }
    ZVMemoryDeallocate(chars);
    return ok && out.TakeNativeString(r_text);
}

// The callers take a negative value to mean that the character is no hex digit.
static int HexValue(char_t c) { return ZVNumberHexDigitValue(c); }

bool ZVUrlDecode(ZVStringRef text, ZVStringRef &r_text)
{
    char_t *chars;
    uint32_t length;
    if (!NativeBytesOf(text, chars, length))
        return false;
    ByteBuffer out;
    // Enough for the whole result, because no branch below writes more bytes than it takes
    // characters.
    bool ok = out.Reserve(length);
    for (uint32_t i = 0; ok && i < length; i++)
    {
        char_t c = chars[i];
        // A "%" without two characters after it is kept as it stands.
        if (c == '%' && length - i > 2)
        {
            int high = HexValue(chars[i + 1]), low = HexValue(chars[i + 2]);
            // A character that is no hex digit counts as 0, so "%4G" decodes to 0x40, which is
            // "@".
            uint8_t byte = uint8_t((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
            i += 2;
            // An escaped carriage return is dropped. "%0D%0A", which ZVUrlEncode writes for a line
            // feed, thus comes back as a single line feed.
            if (byte != '\r')
                ok = out.AppendByte(byte);
        }
        else if (c == '+')
            ok = out.AppendByte(' ');
        else if (c == '\r')
        {
            // An unescaped CR LF counts as one line end, and a CR alone gives a line feed as well.
            if (i + 1 < length && chars[i + 1] == '\n')
                i++;
            ok = out.AppendByte('\n');
        }
        else
            ok = out.AppendByte(c);
    }
    ZVMemoryDeallocate(chars);
    return ok && out.TakeNativeString(r_text);
}

// ---- Module routines -----------------------------------------------------------------------------

void ZVFiltersEvalBase64Encode(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef &r_result)
{
    if (!ZVBase64Encode(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), r_result))
        SetError(ctxt);
}

void ZVFiltersEvalBase64Decode(ZVExecContext &ctxt, ZVStringRef text, ZVDataRef &r_result)
{
    if (!ZVBase64Decode(text, r_result))
        SetError(ctxt);
}

void ZVFiltersEvalCompress(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result)
{
    if (!ZVGzipCompress(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), r_result))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorCompress);
}

void ZVFiltersEvalDecompress(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result)
{
    const uint8_t *bytes = ZVDataGetBytePointer(data);
    uint32_t count = ZVDataGetByteCount(data);
    // The header is tested here first only to tell input that is not gzip from a damaged member,
    // since each has its own error. ZVGzipDecompress tests it again for its other callers.
    if (!ZVGzipHeaderIsValid(bytes, count))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorDecompressNotGzip);
    else if (!ZVGzipDecompress(bytes, count, r_result))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorDecompressFailed);
}

// Replaces each byte by its entry in a 256-byte table, so the result is as long as the input.
static void MapBytes(ZVExecContext &ctxt, ZVDataRef data, const uint8_t *table, ZVDataRef &r_result)
{
    uint32_t count = ZVDataGetByteCount(data);
    const uint8_t *bytes = ZVDataGetBytePointer(data);
    ByteBuffer out;
    if (!out.Reserve(count))
        return SetError(ctxt);
    for (uint32_t i = 0; i < count; i++)
        out.bytes[i] = table[bytes[i]];
    // The loop writes straight into the reserved space, so the count has to be set by hand before
    // the handover. Without it TakeData would return empty data.
    out.count = count;
    if (!out.TakeData(r_result))
        SetError(ctxt);
}

void ZVFiltersEvalIsoToMac(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result)
{
    MapBytes(ctxt, data, kCharsetTables.iso_to_mac, r_result);
}

void ZVFiltersEvalMacToIso(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result)
{
    MapBytes(ctxt, data, kCharsetTables.mac_to_iso, r_result);
}

void ZVFiltersEvalUrlEncode(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result)
{
    if (!ZVUrlEncode(text, r_result))
        SetError(ctxt);
}

void ZVFiltersEvalUrlDecode(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result)
{
    if (!ZVUrlDecode(text, r_result))
        SetError(ctxt);
}

void ZVFiltersEvalMD5Digest(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result)
{
    // The result is the 16 raw digest bytes, not their hex text.
    uint8_t digest[16];
    ZVMD5Digest(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), digest);
    if (!ZVDataCreateWithBytes(digest, 16, r_result))
        SetError(ctxt);
}

void ZVFiltersEvalSHA1Digest(ZVExecContext &ctxt, ZVDataRef data, ZVDataRef &r_result)
{
    // The context must go through Init, Update and Final in this order, and the digest is filled
    // only by Final. The result is its 20 raw bytes.
    ZVSHA1Context context;
    ZVSHA1Init(&context);
    ZVSHA1Update(&context, ZVDataGetBytePointer(data), ZVDataGetByteCount(data));
    uint8_t digest[20];
    ZVSHA1Final(&context, digest);
    if (!ZVDataCreateWithBytes(digest, 20, r_result))
        SetError(ctxt);
}

// ---- Unicode conversion ------------------------------------------------------------------------

void ZVFiltersEvalUniEncodeDefault(ZVExecContext &ctxt, ZVStringRef text, ZVDataRef &r_result)
{
    if (!ZVStringEncodeToData(text, kZVStringEncodingUTF16, false, r_result))
        SetError(ctxt);
}

void ZVFiltersEvalUniDecodeDefault(ZVExecContext &ctxt, ZVDataRef data, ZVStringRef &r_result)
{
    if (!ZVStringDecodeData(data, kZVStringEncodingUTF16, false, r_result))
        SetError(ctxt);
}

// The character sets of the language names scripts give.
struct LanguageCharset
{
    const char *language;
    const char *charset;
};
static const LanguageCharset kLanguageCharsets[] = {
    {"ANSI", "windows-1252"},       {"English", "windows-1252"},   {"Western", "windows-1252"},
    {"French", "windows-1252"},     {"German", "windows-1252"},    {"Spanish", "windows-1252"},
    {"Italian", "windows-1252"},    {"Roman", "macintosh"},        {"Japanese", "Shift_JIS"},
    {"SimpleChinese", "GBK"},       {"Chinese", "Big5"},           {"Korean", "EUC-KR"},
    {"Russian", "windows-1251"},    {"Cyrillic", "windows-1251"},  {"Greek", "windows-1253"},
    {"Turkish", "windows-1254"},    {"Hebrew", "windows-1255"},    {"Arabic", "windows-1256"},
    {"Baltic", "windows-1257"},     {"Vietnamese", "windows-1258"}, {"Thai", "windows-874"},
    {"Polish", "windows-1250"},     {"CentralEuropean", "windows-1250"}, {"UTF8", "UTF-8"},
    {"Unicode", "UTF-16LE"},        {"w", "UTF-16LE"},
};

// Looks the name up without regard to case and returns a static string, or null for a null or
// unlisted name, which both callers turn into an error.
static const char *CharsetOfLanguage(ZVNameRef language)
{
    ZVStringRef name = language != nullptr ? ZVNameGetString(language) : nullptr;
    if (name == nullptr)
        return nullptr;
    for (const LanguageCharset &entry : kLanguageCharsets)
        if (ZVStringIsEqualToCString(name, entry.language, kZVStringOptionCompareCaseless))
            return entry.charset;
    return nullptr;
}

// Converts between the named charset and UTF-16 in host order.
static bool ConvertCharset(const char *from, const char *to, ZVDataRef data, ZVDataRef &r_result)
{
    UErrorCode status = U_ZERO_ERROR;
    uint32_t count = ZVDataGetByteCount(data);
    const char *source = reinterpret_cast<const char *>(ZVDataGetBytePointer(data));
    // The first pass has no target and only measures. ICU then reports the length needed together
    // with a buffer overflow status, so that status is expected here and is let through.
    int32_t needed = ucnv_convert(to, from, nullptr, 0, source, int32_t(count), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    ByteBuffer out;
    // The spare bytes leave room for the terminator that ICU adds when it fits. It is not counted
    // in written.
    if (!out.Reserve(uint64_t(needed) + 4))
        return false;
    // Has to be reset, because ICU functions return at once when they are handed a failed status.
    status = U_ZERO_ERROR;
    int32_t written = ucnv_convert(to, from, reinterpret_cast<char *>(out.bytes), int32_t(out.capacity), source,
                                   int32_t(count), &status);
    if (U_FAILURE(status))
        return false;
    // ICU wrote into the buffer directly, so the count is set here for TakeData.
    out.count = uint32_t(written);
    return out.TakeData(r_result);
}

// From the language's charset to UTF-16. ZVFiltersEvalUniDecode is the same with the two charsets
// exchanged.
void ZVFiltersEvalUniEncode(ZVExecContext &ctxt, ZVDataRef data, ZVNameRef language, ZVDataRef &r_result)
{
    const char *charset = CharsetOfLanguage(language);
    if (charset == nullptr || !ConvertCharset(charset, "UTF-16LE", data, r_result))
        SetError(ctxt);
}

void ZVFiltersEvalUniDecode(ZVExecContext &ctxt, ZVDataRef data, ZVNameRef language, ZVDataRef &r_result)
{
    const char *charset = CharsetOfLanguage(language);
    if (charset == nullptr || !ConvertCharset("UTF-16LE", charset, data, r_result))
        SetError(ctxt);
}

bool ZVSystemRandomBytes(uint32_t count, ZVDataRef &r_data)
{
    ByteBuffer out;
    if (!out.Reserve(count))
        return false;
    // getrandom may deliver fewer bytes than asked for, so the loop goes on from where it stopped.
    // A result of 0 or less gives up, and the partly filled buffer is freed. A count of 0 skips
    // the loop and gives empty data.
    while (out.count < count)
    {
        ssize_t got = getrandom(out.bytes + out.count, count - out.count, 0);
        if (got <= 0)
            return false;
        out.count += uint32_t(got);
    }
    return out.TakeData(r_data);
}

// ---- Binary formats ------------------------------------------------------------------------------

struct BinaryDirective
{
    char_t letter;
    // Set to native unless a "u" or "U" is followed by a known name in braces.
    ZVStringEncoding encoding;
    // True for "*". The count is then 1 and says nothing, so star has to be looked at first.
    bool star;
    uint32_t count; // 1 when no count was written
};

// Reads one directive (a letter and its count) from the format; false at its end.
static bool BinaryFormatNext(const char_t *format, uint32_t length, uint32_t &x_pos, BinaryDirective &r_directive)
{
    // Blanks are passed only before a letter, not between it and its count. In "a 3" the "a" gets
    // a count of 1, and "3" is read as the next letter, which the callers reject.
    while (x_pos < length && (format[x_pos] == ' ' || format[x_pos] == '\t'))
        x_pos++;
    if (x_pos >= length)
        return false;
    r_directive.letter = format[x_pos++];
    r_directive.encoding = kZVStringEncodingNative;
    if ((r_directive.letter == 'u' || r_directive.letter == 'U') && x_pos < length && format[x_pos] == '{')
    {
        // Without a closing brace the name runs to the end of the format, and nothing is left to
        // read after this directive.
        uint32_t close = x_pos + 1;
        while (close < length && format[close] != '}')
            close++;
        char name[32];
        // At most 31 characters of the name are looked at, which leaves room for the closing zero.
        uint32_t n = close - x_pos - 1 < sizeof name - 1 ? close - x_pos - 1 : sizeof name - 1;
        uint32_t k = 0;
        // Dashes and underscores are dropped and letters lowered, so "UTF-16LE" and "utf_16le"
        // both become "utf16le". A name that is not in the table leaves the encoding native and
        // raises no error.
        for (uint32_t i = 0; i < n; i++)
            if (format[x_pos + 1 + i] != '-' && format[x_pos + 1 + i] != '_')
                name[k++] = char(ZVNativeLowercaseChar(format[x_pos + 1 + i]));
        name[k] = 0;
        static const struct { const char *name; ZVStringEncoding encoding; } kNames[] = {
            {"ascii", kZVStringEncodingASCII},     {"native", kZVStringEncodingNative},
            {"utf8", kZVStringEncodingUTF8},       {"utf16", kZVStringEncodingUTF16},
            {"utf16le", kZVStringEncodingUTF16LE}, {"utf16be", kZVStringEncodingUTF16BE},
            {"utf32", kZVStringEncodingUTF32},     {"utf32le", kZVStringEncodingUTF32LE},
            {"utf32be", kZVStringEncodingUTF32BE}, {"iso88591", kZVStringEncodingNative},
        };
        r_directive.encoding = kZVStringEncodingNative;
        for (const auto &entry : kNames)
            if (strcmp(entry.name, name) == 0)
                r_directive.encoding = entry.encoding;
        x_pos = close < length ? close + 1 : length;
    }
    r_directive.star = false;
    r_directive.count = 1;
    if (x_pos < length && format[x_pos] == '*')
    {
        r_directive.star = true;
        x_pos++;
    }
    else if (x_pos < length && format[x_pos] >= '0' && format[x_pos] <= '9')
    {
        uint64_t n = 0;
        while (x_pos < length && format[x_pos] >= '0' && format[x_pos] <= '9')
        {
            n = n * 10 + (format[x_pos++] - '0');
            // Clamped after every digit, so that n cannot overflow however many digits follow.
            if (n > 0x7FFFFFFF)
                n = 0x7FFFFFFF;
        }
        r_directive.count = uint32_t(n);
    }
    return true;
}

// The test for 0 is needed because strchr also finds the terminating zero of the list.
static bool IsNumericLetter(char_t c) { return c != 0 && strchr("cCsSiInmNMfd", c) != nullptr; }

// Must agree with the sizes that EncodeNumber writes and MakeNumber reads. The default stands for
// i, I, N, M and f.
static uint32_t NumericSize(char_t c)
{
    switch (c)
    {
    case 'c': case 'C': return 1;
    case 's': case 'S': case 'n': case 'm': return 2;
    case 'd': return 8;
    default: return 4;
    }
}

// The low bits of the number truncated toward zero (saturated to 64 bits first).
static uint64_t TruncatedBits(double x)
{
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are settled before the cast. -1.9 becomes -1, and 1e30 becomes INT64_MAX.
    if (std::isnan(x))
        return 0;
    double t = std::trunc(x);
    if (t >= 9.2233720368547758e18)
        return uint64_t(INT64_MAX);
    if (t <= -9.2233720368547758e18)
        return uint64_t(INT64_MIN);
    return uint64_t(int64_t(t));
}

// Integers keep only their low bits, so signed and unsigned letters write the same bytes, and 300
// under "c" becomes 0x2C. For 258 "i" writes 02 01 00 00 and "N" writes 00 00 01 02. The real
// letters skip the truncation and copy the value in the host's byte order.
static bool EncodeNumber(char_t letter, double x, ByteBuffer &out)
{
    uint8_t b[8];
    uint64_t v = TruncatedBits(x);
    switch (letter)
    {
    case 'c': case 'C': b[0] = uint8_t(v); return out.Append(b, 1);
    case 's': case 'S': b[0] = uint8_t(v), b[1] = uint8_t(v >> 8); return out.Append(b, 2);
    case 'n': case 'm': b[0] = uint8_t(v >> 8), b[1] = uint8_t(v); return out.Append(b, 2);
    case 'i': case 'I': PutLittle32(b, uint32_t(v)); return out.Append(b, 4);
    case 'N': case 'M':
        b[0] = uint8_t(v >> 24), b[1] = uint8_t(v >> 16), b[2] = uint8_t(v >> 8), b[3] = uint8_t(v);
        return out.Append(b, 4);
    case 'f': { float f = float(x); memcpy(b, &f, 4); return out.Append(b, 4); }
    default: memcpy(b, &x, 8); return out.Append(b, 8);
    }
}

// The encoded text cut back to whole characters within limit bytes.
static uint32_t WholeCharacterLength(const uint8_t *bytes, uint32_t count, uint32_t limit, ZVStringEncoding encoding)
{
    if (count <= limit)
        return count;
    uint32_t n = limit;
    switch (encoding)
    {
    case kZVStringEncodingUTF8:
        // Here limit is below count, so bytes[n] exists. It is the first byte that would be cut
        // off. If it continues a character, the cut moves back to that character's start: C3 A9
        // with a limit of 1 gives 0.
        while (n > 0 && (bytes[n] & 0xC0) == 0x80)
            n--;
        return n;
    case kZVStringEncodingUTF16:
    case kZVStringEncodingUTF16LE:
    case kZVStringEncodingUTF16BE:
    {
        // An odd limit loses its last byte, as half a code unit cannot stand.
        n &= ~1u;
        if (n >= 2)
        {
            // Plain UTF-16 is read as little-endian here.
            bool le = encoding != kZVStringEncodingUTF16BE;
            uint16_t unit = le ? uint16_t(bytes[n - 2] | bytes[n - 1] << 8) : uint16_t(bytes[n - 2] << 8 | bytes[n - 1]);
            if (unit >= 0xD800 && unit < 0xDC00)
                n -= 2; // a high surrogate whose partner is cut off
        }
        return n;
    }
    case kZVStringEncodingUTF32:
    case kZVStringEncodingUTF32LE:
    case kZVStringEncodingUTF32BE:
        return n & ~3u;
    default:
        return n;
    }
}

// Writes one text field for "u" or "U". The count is a width in bytes, not in characters: longer
// text is cut at a whole character and shorter text is filled up. With a star the text goes out
// whole and without filling.
static bool EncodeText(ZVExecContext &ctxt, const BinaryDirective &directive, ZVStringRef text, ByteBuffer &out)
{
    uint8_t *bytes;
    uint32_t count;
    if (!ZVStringEncode(text, directive.encoding, false, bytes, count))
        return false;
    bool ok;
    if (directive.star)
        ok = out.Append(bytes, count);
    else
    {
        uint32_t kept = WholeCharacterLength(bytes, count, directive.count, directive.encoding);
        ok = out.Append(bytes, kept);
        uint32_t missing = directive.count - kept;
        // Only "U" fills with spaces. "A" as U{utf16le}5 gives 41 00, one space 20 00, and then a
        // zero byte for the one place that no whole space fits.
        if (ok && directive.letter == 'U' && missing != 0)
        {
            // Padded first with whole encoded spaces, then zero bytes.
            uint8_t *space;
            uint32_t space_count;
            if (ZVStringEncode(ZVStringConstant(" "), directive.encoding, false, space, space_count))
            {
                while (ok && space_count != 0 && missing >= space_count)
                {
                    ok = out.Append(space, space_count);
                    missing -= space_count;
                }
                ZVMemoryDeallocate(space);
            }
        }
        // Fills what is left with zeros: the whole gap for "u", the remainder for "U".
        if (ok)
            ok = out.Pad(0, missing);
    }
    ZVMemoryDeallocate(bytes);
    return ok;
}

// Works through the format one directive at a time, taking arguments from the left through next
// and adding to out. A numeric directive takes as many arguments as its count says, the others
// take one. r_result is set only when the whole format went through.
void ZVFiltersEvalBinaryEncode(ZVExecContext &ctxt, ZVStringRef format, const ZVValueRef *arguments, uint32_t count,
                               ZVDataRef &r_result)
{
    char_t *chars;
    uint32_t length;
    if (!NativeBytesOf(format, chars, length))
        return SetError(ctxt);
    ByteBuffer out;
    uint32_t pos = 0, next = 0;
    BinaryDirective directive;
    bool ok = true;
    while (ok && BinaryFormatNext(chars, length, pos, directive))
    {
        bool numeric = IsNumericLetter(directive.letter);
        bool text = directive.letter != 0 && strchr("aAbBhHuUx", directive.letter) != nullptr;
        if (!numeric && !text)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryEncodeValue);
            ok = false;
            break;
        }
        // Applies to every directive, so "x" and a count of 0 use up an argument too.
        if (next >= count)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryEncodeNoValue);
            ok = false;
            break;
        }
        if (!directive.star && directive.count == 0)
        {
            next++;
            continue;
        }
        if (numeric)
        {
            // A star means a single number here, not all the arguments that are left.
            uint32_t repeat = directive.star ? 1 : directive.count;
            for (uint32_t r = 0; ok && r < repeat; r++)
            {
                // Tested again for each number, since the check above vouches only for the first.
                // "c3" needs three arguments.
                if (next >= count)
                {
                    ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryEncodeNoValue);
                    ok = false;
                    break;
                }
                double x;
                if (!ZVExecContextConvertToDoubleValue(ctxt, arguments[next], x))
                {
                    ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryEncodeValue, arguments[next]);
                    ok = false;
                    break;
                }
                next++;
                if (!EncodeNumber(directive.letter, x, out))
                {
                    SetError(ctxt);
                    ok = false;
                }
            }
            continue;
        }
        ZVStringRef value;
        if (!ZVExecContextConvertToString(ctxt, arguments[next++], value))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryEncodeValue);
            ok = false;
            break;
        }
        uint32_t value_length = ZVStringGetLength(value);
        // From here on value is owned. A break inside a case leaves only the switch, so the
        // release below is reached on errors as well, and ok then ends the loop. A return in here
        // would leak value and chars.
        switch (directive.letter)
        {
        case 'a':
        case 'A':
        {
            char_t *native;
            uint32_t native_count;
            if (!NativeBytesOf(value, native, native_count))
            {
                ok = false;
                break;
            }
            // Longer text is cut to the count. Shorter text is filled up to it with zeros for "a"
            // and spaces for "A".
            uint32_t n = directive.star || native_count < directive.count ? native_count : directive.count;
            ok = out.Append(native, n) && (directive.star || out.Pad(directive.letter == 'a' ? 0 : ' ', directive.count - n));
            ZVMemoryDeallocate(native);
            if (!ok)
                SetError(ctxt);
            break;
        }
        case 'b':
        case 'B':
        case 'h':
        case 'H':
        {
            bool bits = directive.letter == 'b' || directive.letter == 'B';
            bool high_first = directive.letter == 'B' || directive.letter == 'H';
            uint32_t units = directive.star ? value_length : directive.count;
            uint32_t per_byte = bits ? 8 : 2;
            // Rounded up to whole bytes: 10 binary digits take 2 bytes, 3 hex digits also take 2.
            uint64_t byte_count = (uint64_t(units) + per_byte - 1) / per_byte;
            // An offset and not a pointer, because Pad may move the buffer.
            uint32_t base = out.count;
            // The bytes start as zeros, so the loop only has to set bits. Digits missing at the
            // end of a short value thus count as 0.
            if (!out.Pad(0, uint32_t(byte_count > 0xFFFFFFF0u ? 0xFFFFFFF0u : byte_count)))
            {
                SetError(ctxt);
                ok = false;
                break;
            }
            for (uint32_t k = 0; k < units && k < value_length; k++)
            {
                unichar_t c = ZVStringGetCharAtIndex(value, k);
                // The test against 256 comes before the narrowing, so that a wider character is
                // not mistaken for the digit that shares its low byte.
                int v = bits ? (c == '0' ? 0 : c == '1' ? 1 : -1) : (c < 256 ? HexValue(char_t(c)) : -1);
                if (v < 0)
                {
                    ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryEncodeValue);
                    ok = false;
                    break;
                }
                uint32_t index = k / per_byte, within = k % per_byte;
                // Upper-case letters fill a byte from the top, lower-case ones from the bottom.
                // "101" gives 0xA0 under "B" and 0x05 under "b", and "1F" gives 0x1F under "H" and
                // 0xF1 under "h".
                uint32_t shift = bits ? (high_first ? 7 - within : within) : (high_first ? 4 * (1 - within) : 4 * within);
                out.bytes[base + index] |= uint8_t(v << shift);
            }
            break;
        }
        case 'u':
        case 'U':
            if (!EncodeText(ctxt, directive, value, out))
            {
                SetError(ctxt);
                ok = false;
            }
            break;
        case 'x':
            // The argument's text is not written. With a star its length sets the number of zero
            // bytes.
            if (!out.Pad(0, directive.star ? value_length : directive.count))
            {
                SetError(ctxt);
                ok = false;
            }
            break;
        }
        ZVValueRelease(value);
    }
    ZVMemoryDeallocate(chars);
    if (ok && !out.TakeData(r_result))
        SetError(ctxt);
}

// Reads one number of NumericSize bytes, which the caller has checked to be there. The casts
// decide the sign: FF FF is -1 under "s" and 65535 under "S". r_value is written only on success.
static bool MakeNumber(char_t letter, const uint8_t *p, ZVValueRef &r_value)
{
    ZVNumberRef number;
    bool ok;
    switch (letter)
    {
    case 'c': ok = ZVNumberCreateWithInteger(int8_t(p[0]), number); break;
    case 'C': ok = ZVNumberCreateWithInteger(p[0], number); break;
    case 's': ok = ZVNumberCreateWithInteger(int16_t(p[0] | p[1] << 8), number); break;
    case 'S': ok = ZVNumberCreateWithInteger(uint16_t(p[0] | p[1] << 8), number); break;
    case 'n': ok = ZVNumberCreateWithInteger(int16_t(p[0] << 8 | p[1]), number); break;
    case 'm': ok = ZVNumberCreateWithInteger(uint16_t(p[0] << 8 | p[1]), number); break;
    case 'i': ok = ZVNumberCreateWithInteger(int32_t(GetLittle32(p)), number); break;
    case 'I': ok = ZVNumberCreateWithUnsignedInteger(GetLittle32(p), number); break;
    case 'N':
    case 'M':
    {
        uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        ok = letter == 'N' ? ZVNumberCreateWithInteger(int32_t(v), number) : ZVNumberCreateWithUnsignedInteger(v, number);
        break;
    }
    // Copied with memcpy because the number may stand at any offset in the data, aligned or not.
    case 'f': { float f; memcpy(&f, p, 4); ok = ZVNumberCreateWithReal(f, number); break; }
    default: { double d; memcpy(&d, p, 8); ok = ZVNumberCreateWithReal(d, number); break; }
    }
    if (ok)
        r_value = reinterpret_cast<ZVValueRef>(number);
    return ok;
}

// The reverse of the digit loop in ZVFiltersEvalBinaryEncode, with the same shifts, so the two
// have to change together. 0x1F reads as "1f" with the high digit first and as "f1" otherwise. The
// caller makes sure that p holds enough bytes for all units.
static bool MakeBitText(const uint8_t *p, uint32_t units, bool bits, bool high_first, ZVValueRef &r_value)
{
    ByteBuffer out;
    if (!out.Reserve(units))
        return false;
    static const char kHex[] = "0123456789abcdef";
    uint32_t per_byte = bits ? 8 : 2;
    for (uint32_t k = 0; k < units; k++)
    {
        uint32_t index = k / per_byte, within = k % per_byte;
        uint32_t shift = bits ? (high_first ? 7 - within : within) : (high_first ? 4 * (1 - within) : 4 * within);
        uint32_t v = (p[index] >> shift) & (bits ? 1 : 15);
        out.bytes[out.count++] = uint8_t(bits ? '0' + v : kHex[v]);
    }
    ZVStringRef text;
    if (!out.TakeNativeString(text))
        return false;
    r_value = reinterpret_cast<ZVValueRef>(text);
    return true;
}

// Three positions move independently: pos in the format, at in the data, next in the slots. A slot
// may be passed over without a value, so r_decoded can be less than the number of slots used. It
// is written only when no error was raised.
void ZVFiltersEvalBinaryDecode(ZVExecContext &ctxt, ZVStringRef format, ZVDataRef data, ZVValueRef *r_slots,
                               uint32_t count, int32_t &r_decoded)
{
    uint32_t size = ZVDataGetByteCount(data);
    const uint8_t *bytes = ZVDataGetBytePointer(data);
    if (size == 0)
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryDecodeData);
    char_t *chars;
    uint32_t length;
    if (!NativeBytesOf(format, chars, length))
        return SetError(ctxt);
    uint32_t pos = 0, at = 0, next = 0;
    int32_t decoded = 0;
    BinaryDirective directive;
    bool ok = true;
    // Running out of data ends the loop without an error, even with directives left, and their
    // slots are not touched.
    while (ok && at < size && BinaryFormatNext(chars, length, pos, directive))
    {
        uint32_t remaining = size - at;
        if (directive.letter == 'x')
        {
            // The skip stops at the end of the data, and a star skips nothing.
            uint32_t skip = directive.star ? 0 : (directive.count < remaining ? directive.count : remaining);
            at += skip;
            // Its variable, when one is left, is emptied and counts as decoded.
            if (next < count)
            {
                r_slots[next++] = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
                decoded++;
            }
            continue;
        }
        bool numeric = IsNumericLetter(directive.letter);
        if (!numeric && (directive.letter == 0 || strchr("aAbBhHuU", directive.letter) == nullptr))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryDecodeBadFormat);
            ok = false;
            break;
        }
        if (next >= count)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryDecodeNoVariable);
            ok = false;
            break;
        }
        // A count of 0 passes over its slot, reads nothing and does not count as decoded.
        if (!directive.star && directive.count == 0)
        {
            next++;
            continue;
        }
        if (numeric)
        {
            uint32_t repeat = directive.star ? 1 : directive.count;
            // Tested before the first number is read, so that a directive with too few slots fills
            // none of them.
            if (repeat > count - next)
            {
                ZVExecContextLegacyThrow(ctxt, kZVExecErrorBinaryDecodeData);
                ok = false;
                break;
            }
            uint32_t width = NumericSize(directive.letter);
            bool ended = false;
            for (uint32_t r = 0; r < repeat; r++)
            {
                if (size - at < width)
                {
                    // Too few bytes for a whole number end the decoding without an error. "i3" on
                    // 10 bytes fills two slots, leaves 2 bytes unread and reports 2.
                    ended = true;
                    break;
                }
                if (!MakeNumber(directive.letter, bytes + at, r_slots[next]))
                {
                    SetError(ctxt);
                    ok = false;
                    break;
                }
                next++, decoded++, at += width;
            }
            // Leaves the outer loop, so no later directive gets to read the bytes left over.
            if (ended)
                break;
            continue;
        }
        // Stays null when a case finds too few bytes for its field, and the code after the switch
        // tells that from an error by ok.
        ZVValueRef value = nullptr;
        uint32_t used = 0;
        switch (directive.letter)
        {
        case 'a':
        case 'A':
        {
            uint32_t n = directive.star ? remaining : directive.count;
            if (n > remaining)
                break;
            // What is stripped shortens the text but not the field: used is still n, so the next
            // directive starts behind the padding.
            uint32_t kept = n;
            if (directive.letter == 'A')
                while (kept > 0 && (bytes[at + kept - 1] == 0 || bytes[at + kept - 1] == ' '))
                    kept--;
            ZVStringRef text;
            if (ZVStringCreateWithNativeChars(bytes + at, kept, text))
                value = reinterpret_cast<ZVValueRef>(text);
            else
                ok = false;
            used = n;
            break;
        }
        case 'b':
        case 'B':
        case 'h':
        case 'H':
        {
            bool bits = directive.letter == 'b' || directive.letter == 'B';
            uint32_t per_byte = bits ? 8 : 2;
            uint64_t units = directive.star ? uint64_t(remaining) * per_byte : directive.count;
            // Bytes that hold the digits, rounded up: 10 binary digits need 2 bytes, and the 6
            // spare bits are skipped with them.
            uint64_t needed = (units + per_byte - 1) / per_byte;
            if (needed > remaining)
                break;
            if (!MakeBitText(bytes + at, uint32_t(units), bits, directive.letter == 'B' || directive.letter == 'H', value))
                ok = false;
            used = uint32_t(needed);
            break;
        }
        case 'u':
        case 'U':
        {
            // Unlike "a" and "A", a field longer than the data is cut to what remains and still
            // decoded.
            uint32_t n = directive.star ? remaining : (directive.count < remaining ? directive.count : remaining);
            uint32_t kept = n;
            if (directive.letter == 'U')
            {
                uint8_t *space;
                uint32_t space_count;
                if (ZVStringEncode(ZVStringConstant(" "), directive.encoding, false, space, space_count) && space_count != 0)
                {
                    const uint8_t *field = bytes + at;
                    // Tells whether one encoded space ends just before the given offset in the
                    // field. The length test comes first, so nothing before the field is read.
                    auto space_ends_at = [&](uint32_t end) {
                        return end >= space_count && memcmp(field + end - space_count, space, space_count) == 0;
                    };
                    // Zero padding shorter than one encoded space goes with the spaces before it;
                    // an encoded space may itself end in a zero byte, so whole spaces come first.
                    for (uint32_t tail = 0; tail < space_count && tail <= n; tail++)
                    {
                        // Undoes the padding of EncodeText. In 41 00 20 00 00 no space ends at 5,
                        // but one ends at 4 with a zero byte after it, so kept becomes 4 and then
                        // 2, which leaves "A". If no space is found, kept stays n and the zeros
                        // remain in the text.
                        if (tail != 0 && field[n - tail] != 0)
                            break;
                        if (space_ends_at(n - tail))
                        {
                            kept = n - tail;
                            break;
                        }
                    }
                    while (space_ends_at(kept))
                        kept -= space_count;
                    ZVMemoryDeallocate(space);
                }
            }
            ZVStringRef text;
            if (ZVStringCreateWithBytes(bytes + at, kept, directive.encoding, false, text))
                value = reinterpret_cast<ZVValueRef>(text);
            else
                ok = false;
            used = n;
            break;
        }
        }
        // Gathers the failures of all the cases above, which set only ok.
        if (!ok)
        {
            SetError(ctxt);
            break;
        }
        if (value == nullptr)
        {
            // Too few bytes: the variable is passed over, the position stays.
            next++;
            continue;
        }
        // The slot takes over the reference made in the switch. Position and count move only now,
        // after the value is complete.
        r_slots[next++] = value;
        decoded++;
        at += used;
    }
    ZVMemoryDeallocate(chars);
    if (ok)
        r_decoded = decoded;
}
