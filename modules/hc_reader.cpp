// The HyperCard stack reader: finds the stack's data fork (bare, inside BinHex 4.0 text or
// inside a MacBinary file) and its resource fork, walks the data fork's blocks into the
// importer's records and the resource fork's icons, cursors and sounds.
//
// Every read goes through a View: a window on bytes that answers false for anything outside it,
// so an offset, length or count from the file that runs past its block, part or fork ends the
// import as a failure rather than a read past the data. Integers are big-endian.
#include "modules/hc_import.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "objects/stack_file_stream.h"

namespace
{

// The text of the import log, null until a first message or a script sets it. One reference is
// held here; ZVHcLog releases the old text when it puts a longer one in its place.
ZVStringRef s_log = nullptr;

struct View
{
    // The window does not own these bytes: the file or the expanded BinHex buffer has to outlive
    // the views cut from it.
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;

    // Compares by subtraction, because offset + count could wrap: offset 0xFFFFFFF0 with count
    // 0x20 would add up to 0x10 and seem to fit. A count of 0 is accepted up to and including
    // offset == length.
    bool Has(uint32_t offset, uint32_t count) const { return offset <= length && count <= length - offset; }
    bool U8(uint32_t offset, uint8_t &r_value) const
    {
        // On failure the result keeps its old value, here and in the other readers, so a caller
        // that ignores the answer still sees what it initialised.
        if (!Has(offset, 1))
            return false;
        r_value = bytes[offset];
        return true;
    }
    bool U16(uint32_t offset, uint16_t &r_value) const
    {
        if (!Has(offset, 2))
            return false;
        r_value = uint16_t((bytes[offset] << 8) | bytes[offset + 1]);
        return true;
    }
    bool I16(uint32_t offset, int16_t &r_value) const
    {
        uint16_t value;
        if (!U16(offset, value))
            return false;
        r_value = int16_t(value);
        return true;
    }
    bool U32(uint32_t offset, uint32_t &r_value) const
    {
        if (!Has(offset, 4))
            return false;
        // The bytes are widened before the shift; a byte of 0x80 or more shifted by 24 as a plain
        // int would run into the sign bit.
        r_value = (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
                  (uint32_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
        return true;
    }
    bool Sub(uint32_t offset, uint32_t count, View &r_view) const
    {
        if (!Has(offset, count))
            return false;
        // The new window shares the memory of this one, and its offsets count from its own start.
        // Since Has passed, it cannot reach beyond its parent.
        r_view.bytes = bytes + offset;
        r_view.length = count;
        return true;
    }
    // A NUL-terminated string that must end inside the view; r_end is the offset after its NUL.
    bool CString(uint32_t offset, std::string &r_text, uint32_t &r_end) const
    {
        // Has to come before the search, as length - offset would wrap for an offset past the end.
        if (offset >= length)
            return false;
        const void *nul = memchr(bytes + offset, 0, length - offset);
        if (nul == nullptr)
            return false;
        uint32_t count = uint32_t(static_cast<const uint8_t *>(nul) - (bytes + offset));
        r_text.assign(reinterpret_cast<const char *>(bytes + offset), count);
        // An empty string is valid and moves on by one byte. "ABC" at offset 30 gives 34, which is
        // where ReadPart looks for the script after the name.
        r_end = offset + count + 1;
        return true;
    }
};

// Packs four characters in the file's byte order, so "STAK" becomes 0x5354414B and compares
// directly with a word read by U32. The array parameter rejects at compile time a literal that is
// not four characters long.
uint32_t Type(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint8_t(code[3]);
}

// Mac Roman to native text with CR made a line feed; scripts also spell out the operators
// HyperTalk writes as single characters, and its line continuation mark as "\".
std::string NativeText(const std::string &mac, bool script)
{
    std::string out;
    out.reserve(mac.size());
    for (unsigned char c : mac)
    {
        // The script marks are tested as Mac Roman codes, so this has to happen before the
        // character set conversion. Outside scripts one byte in gives one byte out, which keeps
        // style run offsets valid; a script can grow, as 0xB2 turns into two characters.
        if (c == '\r')
            out += '\n';
        else if (script && c == 0xAD)
            out += "<>";
        else if (script && c == 0xB2)
            out += "<=";
        else if (script && c == 0xB3)
            out += ">=";
        else if (script && c == 0xC2)
            out += '\\';
        else
        {
            uint8_t native = c;
            ZVCharsetFromMacRoman(&native, 1);
            out += char(native);
        }
    }
    return out;
}

// Answers false so that a reader can log and give up in one return statement, or at the end of an
// || chain as the LIST case does. The message goes through "%s", so a percent sign in it is not
// taken for a format.
bool Fail(const char *message)
{
    ZVHcLog("%s", message);
    return false;
}

// Keeps the running maximum of the part, card, background and bitmap ids, from which new ids are
// later given out.
void Raise(ZVHcImporter &importer, uint32_t id)
{
    if (id > importer.maxid)
        importer.maxid = id;
}

// ---- Wrappers -------------------------------------------------------------------------------------

constexpr uint32_t kHeadLength = 2048;
// The mark has to lie wholly within this many leading bytes; text ahead of it, such as a mail
// header, may not be longer.
constexpr uint32_t kBinHexMarkWindow = 255;
// The place of a character in this string is its six-bit value: "!" is 0 and "r", the last, is 63.
// The order is therefore part of the format.
const char kBinHexAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// The BinHex text after the mark: the six-bit characters between the next ":" and the closing
// one (line ends skipped), then the run-length expansion. Expansion stops once the header's
// forks are complete, so a run cannot grow the output past what the file says it holds.
bool DecodeBinHex(const View &file, std::vector<uint8_t> &r_bytes, View &r_data, View &r_resource, std::string &r_name)
{
    const uint8_t *mark = static_cast<const uint8_t *>(
        memmem(file.bytes, file.length < kBinHexMarkWindow ? file.length : kBinHexMarkWindow, "BinHex", 6));
    if (mark == nullptr)
        return Fail("Error: no BinHex header");
    // Steps over the six letters of the mark; the rest of that line is passed over in the search
    // for the colon.
    uint32_t position = uint32_t(mark - file.bytes) + 6;
    while (position < file.length && file.bytes[position] != ':')
        position++;
    if (position >= file.length)
        return Fail("Error: BinHex data does not start");
    position++;
    // A reverse table from character to value. Real values end at 63, so 0xFF can mark the
    // characters that do not belong to the alphabet.
    uint8_t values[256];
    memset(values, 0xFF, sizeof values);
    for (uint32_t i = 0; kBinHexAlphabet[i] != 0; i++)
        values[uint8_t(kBinHexAlphabet[i])] = uint8_t(i);
    std::vector<uint8_t> raw;
    uint32_t bits = 0, count = 0;
    bool closed = false;
    for (; position < file.length; position++)
    {
        uint8_t c = file.bytes[position];
        if (c == '\r' || c == '\n')
            continue;
        if (c == ':')
        {
            closed = true;
            break;
        }
        // Anything but a line end, the closing colon or an alphabet character ends the import, a
        // space or tab included.
        if (values[c] == 0xFF)
            return Fail("Error: bad character in BinHex data");
        // Six bits go in at the bottom and a byte comes out as soon as eight are waiting. The
        // values 2 and 16 make 000010 010000: the upper eight bits give 0x09 and four bits stay
        // for the next byte. Bits already written drop out through the cast to uint8_t, and fewer
        // than eight left at the closing colon are discarded.
        bits = (bits << 6) | values[c];
        count += 6;
        if (count >= 8)
        {
            count -= 8;
            raw.push_back(uint8_t(bits >> count));
        }
    }
    if (!closed)
        return Fail("Error: BinHex data does not end");
    // Run-length expansion: 0x90 n repeats the previous byte until n of it were written; 0x90 0
    // is a literal 0x90.
    std::vector<uint8_t> &out = r_bytes;
    out.clear();
    // Stands for "not known yet" until the expanded bytes hold the whole header; from then on it
    // is the size at which the expansion stops.
    uint64_t needed = UINT64_MAX;
    uint8_t previous = 0;
    for (size_t i = 0; i < raw.size() && out.size() < needed; i++)
    {
        uint8_t c = raw[i];
        if (c != 0x90)
        {
            out.push_back(c);
            previous = c;
        }
        else
        {
            if (i + 1 >= raw.size())
                return Fail("Error: BinHex run without its count");
            // The count includes the byte already written, so the loop below starts at 1: 41 90 04
            // expands to four bytes of 41, and a count of 1 adds nothing.
            uint8_t n = raw[++i];
            if (n == 0)
            {
                out.push_back(0x90);
                // A literal 0x90 can itself be repeated: 90 00 90 03 gives three bytes of 90. The
                // zero count is tested before the empty output, so such a literal may also open
                // the data.
                previous = 0x90;
            }
            else if (out.empty())
                return Fail("Error: BinHex run without a byte to repeat");
            else
                for (uint32_t k = 1; k < n && out.size() < needed; k++)
                    out.push_back(previous);
        }
        // The header is the name's length byte, the name and 21 more bytes, its checksum included.
        // With a name of 7 characters it is complete at 29 bytes; a data fork of 1000 and a
        // resource fork of 500 then make 29 + 1000 + 2 + 500 = 1531 bytes needed, the 2 being the
        // checksum between the forks. The sum is taken in 64 bits because two 32-bit lengths could
        // wrap.
        if (needed == UINT64_MAX && !out.empty() && out.size() >= uint64_t(out[0]) + 22)
        {
            View header = {out.data(), uint32_t(out.size())};
            uint32_t data_length = 0, resource_length = 0;
            header.U32(out[0] + 12u, data_length);
            header.U32(out[0] + 16u, resource_length);
            needed = uint64_t(out[0]) + 22 + data_length + 2 + resource_length;
        }
    }
    // Views on the output are built only now for the forks, since a growing vector may move its
    // bytes. They point into r_bytes, which the caller has to keep unchanged while it uses them.
    View header = {out.data(), uint32_t(out.size())};
    uint8_t name_length = 0;
    uint32_t type = 0, data_length = 0, resource_length = 0;
    if (!header.U8(0, name_length) || !header.U32(name_length + 2u, type) || !header.U32(name_length + 12u, data_length) ||
        !header.U32(name_length + 16u, resource_length))
        return Fail("Error: BinHex header is incomplete");
    if (type != Type("STAK"))
        return Fail("Error: file type is not STAK");
    uint32_t start = name_length + 22u;
    if (!header.Sub(start, data_length, r_data))
        return Fail("Error: BinHex data fork is incomplete");
    // The data fork was found to fit first, so start + data_length is known to lie inside the
    // output. Without a resource fork the view stays empty, and the caller skips the resources.
    if (resource_length != 0 && !header.Sub(start + data_length + 2, resource_length, r_resource))
        return Fail("Error: BinHex resource fork is incomplete");
    r_name.assign(reinterpret_cast<const char *>(out.data() + 1), name_length);
    return true;
}

bool ReadMacBinary(const View &file, View &r_data, View &r_resource, std::string &r_name)
{
    uint32_t type = 0, data_length = 0, resource_length = 0;
    uint8_t name_length = 0;
    // The answer can be ignored: when the read fails, type stays 0 and the comparison refuses the
    // file.
    file.U32(65, type);
    if (type != Type("STAK"))
        return Fail("Error: file type is not STAK");
    // The name starts at byte 2, and with at most 63 characters it ends before the file type at
    // 65.
    if (!file.U8(1, name_length) || name_length > 63 || !file.U32(83, data_length) || !file.U32(87, resource_length))
        return Fail("Error: bad MacBinary header");
    if (!file.Sub(128, data_length, r_data))
        return Fail("Error: MacBinary data fork is incomplete");
    // The resource fork starts on a multiple of 128 after the data fork: 1000 bytes of data take
    // up 1024, so it starts at 1152. The 64-bit value is compared with the file length before it
    // is narrowed, as a data length near 4 GB would otherwise wrap to a small offset.
    uint64_t resource_start = 128 + (uint64_t(data_length) + 127) / 128 * 128;
    if (resource_length != 0 &&
        (resource_start > file.length || !file.Sub(uint32_t(resource_start), resource_length, r_resource)))
        return Fail("Error: MacBinary resource fork is incomplete");
    r_name.assign(reinterpret_cast<const char *>(file.bytes + 2), name_length);
    return true;
}

// ---- Blocks ---------------------------------------------------------------------------------------

// Format 1 offset, format 2 offset.
uint32_t At(const ZVHcImporter &importer, uint32_t one, uint32_t two) { return importer.format == 2 ? two : one; }

// Maps the file's style word to the engine's bits: 0x0100 turns the base 0x55 into 0x57, and three
// other bits each add one of their own, so 0x0300 gives 0x0157. Bits not tested here are dropped.
uint16_t ConvertStyle(uint16_t word)
{
    // 0xFFFF has to be caught first, or it would pass all the bit tests and come out as 0x5157
    // instead of plain.
    if (word == 0xFFFF)
        return kZVHcStylePlain;
    uint16_t style = (word & 0x0100) != 0 ? 0x57 : 0x55;
    if ((word & 0x0200) != 0)
        style |= 0x0100;
    if ((word & 0x0400) != 0)
        style |= 0x1000;
    if ((word & 0x8000) != 0)
        style |= 0x4000;
    return style;
}

// Sets importer.format, which At uses to pick the field offsets of the later blocks. Blocks met
// before this one are read with the format 1 layout, the importer's default.
bool ReadStak(ZVHcImporter &importer, const View &block)
{
    uint8_t format = 0;
    uint16_t height = 0, width = 0;
    uint32_t end = 0;
    std::string script;
    if (!block.U8(108, format) || !block.U16(440, height) || !block.U16(442, width) || !block.CString(1536, script, end))
        return Fail("Error: bad STAK block");
    if (format > 2)
        return Fail("Error: stack format is newer than this importer reads");
    importer.format = format == 2 ? 2 : 1;
    // A format 1 stack gets 512 x 342 whatever its size words hold, and so does a format 2 stack
    // with a zero in either of them.
    if (importer.format == 1 || width == 0 || height == 0)
        width = 512, height = 342;
    importer.width = width;
    importer.height = height;
    importer.script = NativeText(script, true);
    return true;
}

bool ReadFontTable(ZVHcImporter &importer, const View &block)
{
    uint16_t count = 0;
    if (!block.U16(18, count))
        return Fail("Error: bad FTBL block");
    // An entry is a two-byte id and a NUL-terminated name. An empty table is valid; an entry that
    // leaves the block ends the import.
    uint32_t position = 24;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVHcFont font;
        uint32_t end = 0;
        if (!block.I16(position, font.id) || !block.CString(position + 2, font.name, end))
            return Fail("Error: bad FTBL block");
        font.name = NativeText(font.name, false);
        importer.fonts.push_back(font);
        // Entries are padded to an even length. An entry at 24 with a six-letter name ends at 33,
        // so the next one starts at 34.
        position = end + ((end - position) & 1);
    }
    return true;
}

bool ReadStyleTable(ZVHcImporter &importer, const View &block)
{
    uint16_t count = 0;
    // The whole table is checked at once, which is why the reads in the loop ignore their answers.
    // Even 65535 entries of 24 bytes stay far below the 32-bit limit.
    if (!block.U16(18, count) || !block.Has(26, uint32_t(count) * 24))
        return Fail("Error: bad STBL block");
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t at = 26 + i * 24;
        ZVHcStyle style;
        uint16_t word = 0;
        block.I16(at, style.id);
        block.I16(at + 10, style.font);
        block.U16(at + 12, word);
        block.U16(at + 14, style.size);
        // Goes through the same mapping as the parts' own style words, so runs and whole parts use
        // the same engine bits.
        style.style = ConvertStyle(word);
        importer.styles.push_back(style);
    }
    return true;
}

// One part; false when it does not fit its size or its block.
bool ReadPart(const View &part, uint8_t type, ZVHcPart &r_part)
{
    uint8_t first = 0, second = 0;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    uint16_t alignment = 0;
    uint32_t end = 0;
    // Offsets count from the part's size word; the type at 4 was already read by ReadCard. After
    // 30 fixed bytes come the name and then the script, which starts where the name ended. Passing
    // end as both start and result works because the start is taken by value.
    if (!part.U16(2, r_part.id) || !part.U8(5, first) || !part.I16(6, top) || !part.I16(8, left) ||
        !part.I16(10, bottom) || !part.I16(12, right) || !part.U8(14, second) || !part.U8(15, r_part.style) ||
        !part.I16(16, r_part.titlewidth) || !part.I16(18, r_part.icon) || !part.U16(20, alignment) ||
        !part.I16(22, r_part.font) || !part.U16(24, r_part.size) || !part.U16(26, r_part.rawstyle) ||
        !part.I16(28, r_part.textheight) || !part.CString(30, r_part.name, end) || !part.CString(end, r_part.script, end))
        return false;
    r_part.type = type;
    r_part.left = left;
    r_part.top = top;
    // The edges are turned into sizes with both ends counted: left 10 and right 109 give a width
    // of 100.
    r_part.width = int16_t(right - left + 1);
    r_part.height = int16_t(bottom - top + 1);
    r_part.flags = uint16_t((first << 8) | second);
    // Keeps the low byte of the 16-bit word, so 0xFFFF becomes 0xFF.
    r_part.align = uint8_t(alignment);
    r_part.textstyle = ConvertStyle(r_part.rawstyle);
    r_part.name = NativeText(r_part.name, false);
    r_part.script = NativeText(r_part.script, true);
    return true;
}

// Card and background blocks: the header, the parts, the contents records, the name and script.
bool ReadCard(ZVHcImporter &importer, const View &block, uint32_t id, bool card)
{
    // Filled locally and added to the importer at the very end, so a block that fails halfway
    // leaves no partial card or background behind.
    ZVHcCardRecord record;
    record.id = id;
    int16_t parts = 0, contents = 0;
    uint32_t first = 0;
    bool read = block.U32(At(importer, 12, 16), record.bitmap) && block.U8(At(importer, 18, 20), record.flags);
    if (card)
    {
        // The && chain stops at the first read that fails, and the test below then refuses the
        // block. A background has no background id of its own, so its counts and its first part
        // sit four bytes earlier.
        read = read && block.U32(At(importer, 32, 36), record.background) && block.I16(At(importer, 36, 40), parts) &&
               block.I16(At(importer, 44, 48), contents);
        first = At(importer, 50, 54);
    }
    else
    {
        read = read && block.I16(At(importer, 32, 36), parts) && block.I16(At(importer, 40, 44), contents);
        first = At(importer, 46, 50);
    }
    if (!read || parts < 0 || contents < 0)
        return Fail(card ? "Error: bad CARD block" : "Error: bad BKGD block");
    // From here on position runs through the block without a break: parts, contents, then the name
    // and script. A wrong step in one section would shift everything after it.
    uint32_t position = first;
    for (int32_t i = 0; i < parts; i++)
    {
        uint16_t size = 0;
        uint8_t type = 0;
        View part;
        // Five bytes are the least that hold the size word, id and type. The part gets a view of
        // its own size, so its strings cannot run on into the next part.
        if (!block.U16(position, size) || size < 5 || !block.Sub(position, size, part) || !part.U8(4, type))
            return Fail("Error: part does not fit its block");
        if (type == 1 || type == 2)
        {
            ZVHcPart item;
            if (!ReadPart(part, type, item))
                return Fail("Error: part does not fit its size");
            Raise(importer, item.id);
            record.parts.push_back(item);
        }
        else
            ZVHcLog(card ? "Error: Unknown object type %x" : "Error: bad object type %x", type);
        // Moves by the size the file states, not by what ReadPart consumed, so parts of an unknown
        // type are passed over and the import goes on.
        position += size;
    }
    for (int32_t i = 0; i < contents; i++)
    {
        int16_t part = 0;
        ZVHcContents item;
        if (!block.I16(position, part))
            return Fail("Error: contents do not fit their block");
        // The sign tells the owner: 3 is part 3 of the card itself and -3 is part 3 of its
        // background. Widening before the negation lets -32768 become 32768, which still fits the
        // unsigned field.
        item.background = part < 0;
        item.part = uint16_t(part < 0 ? -int32_t(part) : part);
        if (importer.format == 1)
        {
            uint32_t end = 0;
            if (!block.CString(position + 2, item.text, end))
                return Fail("Error: contents do not fit their block");
            // Two bytes of part number, the text and its NUL: "Hi" at 100 leads to 105. The size
            // has to be taken before NativeText replaces the text.
            position += uint32_t(item.text.size()) + 3;
        }
        else
        {
            uint16_t length = 0;
            View data;
            if (!block.U16(position + 2, length) || !block.Sub(position + 4, length, data))
                return Fail("Error: contents do not fit their block");
            // In format 2 one byte stands before plain text. If its high bit is set, it is instead
            // the start of a style run table, and the text follows that table.
            uint32_t text_start = 1;
            if (length > 0 && (data.bytes[0] & 0x80) != 0)
            {
                uint16_t table = 0;
                if (!data.U16(0, table))
                    return Fail("Error: contents do not fit their block");
                // The low 15 bits are the table's size, its own two bytes included. 0x800A means
                // 10: runs at 2 and 6, text from 10.
                table &= 0x7FFF;
                if (table < 2 || table > length)
                    return Fail("Error: style runs do not fit their contents");
                // No answer needs checking in the loop, because table was found to be no larger
                // than the record.
                for (uint32_t at = 2; at + 4 <= table; at += 4)
                {
                    ZVHcRun run;
                    data.U16(at, run.offset);
                    data.U16(at + 2, run.style);
                    item.runs.push_back(run);
                }
                text_start = table;
            }
            // A record of length 0 or 1 has no text and keeps an empty string. Otherwise the text
            // ends at its first NUL, or at the end of the record when there is none.
            if (text_start < length)
            {
                const char *text = reinterpret_cast<const char *>(data.bytes + text_start);
                uint32_t count = length - text_start;
                const void *nul = memchr(text, 0, count);
                if (nul != nullptr)
                    count = uint32_t(static_cast<const char *>(nul) - text);
                item.text.assign(text, count);
            }
            // Records are padded to an even length, the four leading bytes not counted in it:
            // length 7 moves on by 4 + 8 = 12.
            position += 4 + ((uint32_t(length) + 1) & ~1u);
        }
        // Converted without the script spellings, so the text keeps its length and the run offsets
        // above still point at the same characters.
        item.text = NativeText(item.text, false);
        record.contents.push_back(item);
    }
    uint32_t end = 0;
    if (!block.CString(position, record.name, end) || !block.CString(end, record.script, end))
        return Fail(card ? "Error: bad CARD block" : "Error: bad BKGD block");
    record.name = NativeText(record.name, false);
    record.script = NativeText(record.script, true);
    Raise(importer, id);
    (card ? importer.cards : importer.backgrounds).push_back(std::move(record));
    return true;
}

// Takes the edges in the file's order, top first, and gives left, top, width, height. Left 40 and
// right 100 become x 32 and width 96, since the 68 pixels from 32 to 100 are rounded up. Edges in
// reverse order give a size of 0, which Decode treats as no picture.
void RoundRect(int16_t top, int16_t left, int16_t bottom, int16_t right, int32_t (&r_rect)[4])
{
    // Division truncates towards zero, so a negative left needs its own form to round down: -5
    // gives -32, where the first form would give 0.
    int32_t x = left >= 0 ? left / 32 * 32 : -((-left + 31) / 32 * 32);
    int32_t width = int32_t(right) - x;
    if (width < 0)
        width = 0;
    int32_t height = int32_t(bottom) - top;
    r_rect[0] = x;
    r_rect[1] = top;
    r_rect[2] = (width + 31) / 32 * 32;
    r_rect[3] = height > 0 ? height : 0;
}

// The decoder's rows of a picture; pictures too large to hold are logged and left undecoded
// (false).
bool Decode(ZVHcImporter &importer, const int32_t (&rect)[4], const View &data, std::vector<uint8_t> &r_rows)
{
    // A picture without area counts as success with no rows, so it is not marked as refused.
    if (rect[2] == 0 || rect[3] == 0)
        return true;
    // The rows with their spare ones, one bit a pixel; the converted picture holds 32 bits a pixel.
    if (uint64_t(rect[2]) * uint64_t(rect[3] + 64) > kZVHcMaximumPicturePixels)
    {
        // The product is taken in 64 bits. 512 x 342 counts as 512 x 406 = 207872 pixels and
        // passes; 4096 x 4096 counts as 4096 x 4160 and is refused.
        ZVHcLog("Error: picture of %d x %d is too large", rect[2], rect[3]);
        return false;
    }
    // The pattern store is passed by reference and lives in the importer, so pictures have to be
    // decoded in file order, the mask before its image.
    ZVHcDecodeBitmap(uint32_t(rect[2]), data.bytes, data.length, uint32_t(rect[3]), importer.patterns, r_rows);
    return true;
}

// Reads the two rectangles and the mask's length, then splits the remaining bytes into mask and
// image. A malformed block ends the import, while a picture that is merely too large is recorded
// as refused and the import goes on.
bool ReadBitmap(ZVHcImporter &importer, const View &block, uint32_t id)
{
    int16_t mask[4], image[4];
    uint32_t mask_length = 0;
    uint32_t mask_at = At(importer, 28, 32), image_at = At(importer, 36, 40);
    uint32_t data_at = At(importer, 60, 64);
    for (uint32_t i = 0; i < 4; i++)
        if (!block.I16(mask_at + 2 * i, mask[i]) || !block.I16(image_at + 2 * i, image[i]))
            return Fail("Error: bad BMAP block");
    View mask_data, image_data;
    // The order of the tests matters: once the mask is known to fit, data_at + mask_length cannot
    // exceed the block length, and the subtraction for the image's share cannot wrap.
    if (!block.U32(At(importer, 52, 56), mask_length) || !block.Sub(data_at, mask_length, mask_data) ||
        !block.Sub(data_at + mask_length, block.length - data_at - mask_length, image_data))
        return Fail("Error: bad BMAP block");
    ZVHcBitmapRecord record;
    record.id = id;
    RoundRect(mask[0], mask[1], mask[2], mask[3], record.mask);
    RoundRect(image[0], image[1], image[2], image[3], record.image);
    // A mask length of 0 means there is no mask data, so the mask rows stay empty even if the mask
    // rectangle has an area.
    if (mask_length != 0 && !Decode(importer, record.mask, mask_data, record.maskrows))
        record.refused = true;
    if (!Decode(importer, record.image, image_data, record.imagerows))
        record.refused = true;
    Raise(importer, id);
    importer.bitmaps.push_back(std::move(record));
    return true;
}

// Goes from block to block by the size word at the head of each and succeeds only at a TAIL block.
// Records read before a failure stay in the importer, so its contents count only when the answer
// is true.
bool WalkBlocks(ZVHcImporter &importer, const View &fork, bool binhex)
{
    uint32_t position = 0;
    while (true)
    {
        uint32_t size = 0, type = 0, id = 0;
        if (!fork.U32(position, size) || !fork.U32(position + 4, type) || !fork.U32(position + 8, id))
            return Fail("Error: stack ends before its TAIL block");
        // For this type word the stored size is ignored and 512 bytes are taken. It matches none
        // of the types below, so the block is logged and passed over, or ends the import of a
        // BinHex file.
        if (type == 0xFFFF5354u)
            size = 512;
        View block;
        // At least 12 bytes means that position moves forward on each turn, so the loop ends; the
        // fit test keeps position + size within the fork.
        if (size < 12 || !fork.Sub(position, size, block))
            return Fail("Error: block does not fit the file");
        // The readers fill the importer directly. Pages are copied out whole, because the fork's
        // bytes may belong to a buffer that goes away when ZVHcStackImport returns.
        bool read = true;
        if (type == Type("STAK"))
            read = ReadStak(importer, block);
        else if (type == Type("LIST"))
            read = block.U16(At(importer, 24, 28), importer.entrysize) || Fail("Error: bad LIST block");
        else if (type == Type("PAGE"))
            importer.pages.emplace_back(block.bytes, block.bytes + block.length);
        else if (type == Type("FTBL"))
            read = ReadFontTable(importer, block);
        else if (type == Type("STBL"))
            read = ReadStyleTable(importer, block);
        else if (type == Type("BKGD") || type == Type("CARD"))
            read = ReadCard(importer, block, id, type == Type("CARD"));
        else if (type == Type("BMAP"))
            read = ReadBitmap(importer, block, id);
        else if (type == Type("TAIL"))
            return true;
        else if (type != Type("MAST") && type != Type("PRNT") && type != Type("PRST") && type != Type("PRFT") &&
                 type != Type("FREE"))
        {
            // In a bare or MacBinary file an unknown block is skipped by its size; in a BinHex
            // file it ends the import.
            ZVHcLog("Error: unknown section type -> %x", type);
            if (binhex)
                return false;
        }
        if (!read)
            return false;
        position += size;
    }
}

// ---- The resource fork ----------------------------------------------------------------------------

bool ReadSound(const View &data, ZVHcSoundRecord &r_sound)
{
    // A false answer from here does not fail the import: ReadResources logs the sound as not
    // converted and goes on.
    uint16_t format = 0;
    uint32_t header = 0, count = 0, rate = 0;
    uint8_t encoding = 1, note = 60;
    if (!data.U16(0, format))
        return false;
    if (format == 1)
    {
        uint32_t word = 0;
        uint16_t whole = 0;
        // Format 1 takes the rate, encoding and note from fixed places, those they have in a sound
        // header at offset 20 (8, 20 and 21 bytes into it). The header offset itself is the low
        // half of the word at 16 and serves below to find the count and samples. An encoding other
        // than 0 is not converted.
        if (!data.U8(40, encoding) || encoding != 0 || !data.U32(16, word) || !data.U16(28, whole) || !data.U8(41, note))
            return false;
        header = word & 0xFFFF;
        rate = whole;
    }
    else
    {
        uint16_t whole = 0;
        // The offset is compared with the length before anything is added to it, since a value
        // such as 0xFFFFFFFA plus 20 would wrap round to the start of the data.
        if (!data.U32(10, header) || header > data.length || !data.U8(header + 20, encoding) || encoding != 0 ||
            !data.U16(header + 8, whole) || !data.U8(header + 21, note))
            return false;
        rate = whole;
    }
    // The sample count is the sound header's length word in both formats.
    View samples;
    // The samples follow the 22-byte header. Their count is checked against the data before the
    // vector is sized by it, so a false count cannot ask for a huge allocation.
    if (!data.U32(header + 4, count) || !data.Sub(header + 22, count, samples))
        return false;
    // Folds the base note into the rate, one factor of the twelfth root of 2 for each semitone
    // from note 60. A rate of 22254 with note 72 becomes 11127; 44100 with note 48 would be about
    // 88200 and is held at 65535.
    double converted = rate / pow(1.05946309434, int32_t(note) - 60);
    r_sound.rate = converted >= 65535 ? 65535 : uint32_t(converted);
    r_sound.samples.resize(count);
    // Turns unsigned samples centred on 128 into signed ones: 128 becomes 0, 255 becomes 127 and 0
    // becomes -128.
    for (uint32_t i = 0; i < count; i++)
        r_sound.samples[i] = uint8_t(samples.bytes[i] - 128);
    return true;
}

bool ReadResources(ZVHcImporter &importer, const View &fork)
{
    uint32_t data_offset = 0, map_offset = 0, data_length = 0, map_length = 0;
    View data, map;
    uint16_t types_at = 0, names_at = 0, type_count = 0;
    // The fork opens with the offsets and lengths of its data and its map. The type list and name
    // list offsets count from the start of the map.
    if (!fork.U32(0, data_offset) || !fork.U32(4, map_offset) || !fork.U32(8, data_length) ||
        !fork.U32(12, map_length) || !fork.Sub(data_offset, data_length, data) || !fork.Sub(map_offset, map_length, map) ||
        !map.U16(24, types_at) || !map.U16(26, names_at) || !map.U16(types_at, type_count))
        return Fail("Error: bad resource fork");
    // Stays empty when the name list offset lies past the map. Resources without a name can still
    // be read then; one with a name fails below.
    View names;
    if (names_at <= map.length)
        map.Sub(names_at, map.length - names_at, names);
    // Each resource has a reference of its own in the map: more references than the map can
    // hold means the type list points into the same ones again and again.
    uint32_t references = 0;
    // The stored count is one less than the number of types, hence the <=, and 0xFFFF stands for
    // an empty list. The reference counts in the inner loop work the same way.
    for (uint32_t t = 0; t <= type_count && type_count != 0xFFFF; t++)
    {
        uint32_t entry = types_at + 2u + t * 8u, type = 0;
        uint16_t count = 0, refs_at = 0;
        if (!map.U32(entry, type) || !map.U16(entry + 4, count) || !map.U16(entry + 6, refs_at))
            return Fail("Error: bad resource map");
        for (uint32_t r = 0; r <= count && count != 0xFFFF; r++)
        {
            // A reference takes 12 bytes, so a map of 1200 bytes allows 100 of them over all types
            // together. This bounds the work even if the counts are false.
            if (++references > map.length / 12)
                return Fail("Error: bad resource map");
            // The reference list offset counts from the start of the type list, not from the start
            // of the map.
            uint32_t ref = types_at + uint32_t(refs_at) + r * 12u, offset = 0, length = 0;
            int16_t id = 0;
            uint16_t name_at = 0;
            View bytes;
            // The upper byte of the offset word holds attributes and is masked off. At that offset
            // in the data stands the resource's length, with its bytes right after it.
            if (!map.I16(ref, id) || !map.U16(ref + 2, name_at) || !map.U32(ref + 4, offset) ||
                !data.U32(offset & 0xFFFFFF, length) || !data.Sub((offset & 0xFFFFFF) + 4, length, bytes))
                return Fail("Error: bad resource map");
            std::string name;
            uint8_t name_length = 0;
            // 0xFFFF marks a resource without a name, which keeps an empty string. Otherwise the
            // offset leads to a length byte followed by that many characters.
            if (name_at != 0xFFFF)
            {
                if (!names.U8(name_at, name_length) || !names.Has(name_at + 1u, name_length))
                    return Fail("Error: bad resource name");
                name = NativeText(std::string(reinterpret_cast<const char *>(names.bytes + name_at + 1), name_length),
                                  false);
            }
            // Stays false for an unknown type, for an icon or cursor that is too short and for a
            // sound ReadSound refuses; all of these end in the one log line below.
            bool converted = false;
            if (type == Type("ICON") && bytes.length >= 128)
            {
                ZVHcIconRecord icon;
                icon.id = id;
                icon.name = name;
                memcpy(icon.bits, bytes.bytes, 128);
                importer.icons.push_back(icon);
                converted = true;
            }
            else if (type == Type("CURS") && bytes.length >= 68)
            {
                ZVHcIconRecord cursor;
                cursor.id = id;
                cursor.name = name;
                // A cursor is 32 bytes of image, 32 of mask and 4 of hot spot, the 68 tested
                // above. The image fills just the first 32 of the record's 128 bytes, and the hot
                // spot is stored with the vertical value first.
                memcpy(cursor.bits, bytes.bytes, 32);
                memcpy(cursor.mask, bytes.bytes + 32, 32);
                bytes.I16(64, cursor.hoty);
                bytes.I16(66, cursor.hotx);
                importer.cursors.push_back(cursor);
                converted = true;
            }
            else if (type == Type("snd "))
            {
                ZVHcSoundRecord sound;
                sound.id = id;
                sound.name = name;
                if (ReadSound(bytes, sound))
                {
                    importer.sounds.push_back(std::move(sound));
                    converted = true;
                }
            }
            if (!converted)
            {
                // Takes the type word apart into its four characters again for the message, the
                // reverse of Type.
                char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
                ZVHcLog("Not converting %4.4s id %5d \"%s\"", code, id, name.c_str());
            }
        }
    }
    return true;
}

} // namespace

void ZVHcLog(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    int count = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (count < 0)
        return;
    // vsnprintf answers the length the full message would have had, so a long one is cut here: 600
    // becomes 511, the characters the buffer really holds.
    uint32_t length = uint32_t(count) < sizeof buffer ? uint32_t(count) : uint32_t(sizeof buffer - 1);
    ZVStringRef line = nullptr, joined = nullptr;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(buffer), length, line))
        return;
    // A first message becomes the log as it is; a later one is joined to the old text. The old
    // text is read here, so it can be released only afterwards, and if no new string is made it
    // stays in place.
    bool made = s_log == nullptr || ZVStringIsEmpty(s_log) ? ZVStringCopy(line, joined)
                                                          : ZVStringFormat(joined, "%@\n%@", s_log, line);
    ZVValueRelease(line);
    if (made)
    {
        ZVValueRelease(s_log);
        s_log = joined;
    }
}

// Hands out the held string without adding a reference, and an empty one while there is no log, so
// a caller does not have to expect null.
ZVStringRef ZVHcLogGet() { return s_log != nullptr ? s_log : ZVEmptyString; }

// Later messages are appended to whatever text is set here; after an empty text the next message
// starts the log afresh without a line feed.
void ZVHcLogSet(ZVStringRef text) { ZVValueAssignRetained(s_log, text); }

bool ZVHcStackImport(ZVHcImporter &importer, const uint8_t *bytes, uint32_t length)
{
    View file = {bytes, length};
    // Has to come first, as the tests below read bytes 4 to 7, 74 and 82 directly and not through
    // the view.
    if (length < kHeadLength)
        return Fail("Error: file is too short for a stack");
    View data, resource;
    // Holds the expanded BinHex data that data and resource then point into, so it has to live
    // until both forks have been read.
    std::vector<uint8_t> decoded;
    bool binhex = false;
    // A bare stack starts with its first block, whose type follows the four-byte size. It has no
    // resource fork here, so it brings no icons, cursors or sounds, and its name stays empty.
    if (memcmp(bytes + 4, "STAK", 4) == 0)
        data = file;
    else if (bytes[0] != 0 || bytes[74] != 0 || bytes[82] != 0)
    {
        // A MacBinary header has zeros at 0, 74 and 82. Text does not, so a file with another
        // value at one of them is tried as BinHex.
        binhex = true;
        if (!DecodeBinHex(file, decoded, data, resource, importer.name))
            return false;
    }
    else if (!ReadMacBinary(file, data, resource, importer.name))
        return false;
    // Both wrappers give the name in Mac Roman, so it is converted once here, before the forks are
    // read.
    importer.name = NativeText(importer.name, false);
    if (!WalkBlocks(importer, data, binhex))
        return false;
    // An empty view means there is no resource fork, which is no error. A damaged one fails the
    // import even though the data fork was read in full.
    if (resource.length != 0 && !ReadResources(importer, resource))
        return false;
    return true;
}
