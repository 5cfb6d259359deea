// The netpbm, XBM, XPM and X window dump codecs. Numbers read from text are whole tokens of
// digits that must fit their fields; sizes are checked before anything is allocated for them.
#include "images/pixmap_codecs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/display_colors.h"
#include "foundation/foundation.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"

namespace
{
// Decodes netpbm, XBM, XPM and X window dump streams into bitmaps, and encodes bitmaps as binary
// PPM images or PBM masks. ReadFrames makes sure the header has been read, creates a bitmap of
// that size and passes it to ReadPixels. The header step creates the buffered reader and leaves
// format details in the decoder; the pixel step continues from that same reader position, so it
// depends on the header step having succeeded just before it. The encoders work out their total
// size first and report it once everything is written.
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Decimal digits only, within limit.
bool ParseNumber(const char *text, uint32_t length, uint64_t limit, uint32_t &r_value)
{
    if (length == 0)
        return false;
    uint64_t value = 0;
    for (uint32_t i = 0; i < length; i++)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + uint32_t(text[i] - '0');
        // Tested after each digit, so value never grows far enough to overflow 64 bits, however
        // long the token. With limit 65535, "65536" passes at 6553 and fails on its last digit.
        // Limits must fit 32 bits because the result is narrowed below.
        if (value > limit)
            return false;
    }
    r_value = uint32_t(value);
    return true;
}

bool Write(ZVStreamHandle *stream, const void *bytes, uint32_t count)
{
    // An empty write succeeds without touching the stream.
    return count == 0 || ZVStreamWrite(bytes, 1, count, stream) == kZVStreamStatusNormal;
}
} // namespace

ZVTextImageDecoder::~ZVTextImageDecoder() { ZVMemoryDelete(reader); }

bool ZVTextImageDecoder::StartReading()
{
    if (!ZVMemoryNew(reader))
        return false;
    reader->stream = stream;
    return true;
}

bool ZVTextImageDecoder::ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    if (!ZVImageDecoderEnsureHeader(this))
        return false;
    // Every one of these forms spends at least one bit of input on a pixel: a header that
    // promises more pixels than that is refused before the bitmap is made.
    int64_t length = ZVStreamGetLength(stream);
    // A stream of 100 bytes allows 800 pixels, so 40 by 20 passes and 40 by 21 is refused. A
    // negative length skips the test.
    if (length >= 0 && uint64_t(width) * height > uint64_t(length) * 8)
        return false;
    ZVImageBitmap *bitmap = nullptr;
    // The bitmap is handed on below after a failure too, so it needs its null start for the case
    // where creation fails.
    bool read = ZVImageBitmapCreate(width, height, bitmap) && ReadPixels(bitmap);
    return ZVImageFramesMakeSingle(read, bitmap, r_frames, r_count);
}

// ---- netpbm -------------------------------------------------------------------------------------

namespace
{
// The next token: white space skipped, a "#" comment removed to the end of its line.
bool NextToken(ZVByteReader &reader, char *token, uint32_t &r_length)
{
    uint32_t length = 0;
    uint8_t c;
    // Peek leaves the white space that ends a token unread. ReadPixels relies on this for the
    // binary kinds, where exactly one byte separates the last header number from the samples.
    while (reader.Peek(c))
    {
        if (c == '#')
        {
            // A comment directly after a token also ends it: "12#note", a line feed and "34" give
            // 12 and then 34.
            while (reader.Next(c) && c != '\n' && c != '\r')
                ;
            if (length > 0)
                break;
            continue;
        }
        if (IsSpace(c))
        {
            if (length > 0)
                break;
            reader.Next(c);
            continue;
        }
        // 256 is the size of the callers' token arrays. A longer token is a failure, and no
        // closing zero is added, so callers must go by the length.
        if (length == 256)
            return false;
        token[length++] = char(c);
        reader.Next(c);
    }
    // The end of the data closes a token as well, so a last number needs no white space after it.
    r_length = length;
    return length > 0;
}

bool NextNumber(ZVByteReader &reader, uint64_t limit, uint32_t &r_value)
{
    char token[256];
    uint32_t length;
    return NextToken(reader, token, length) && ParseNumber(token, length, limit, r_value);
}
} // namespace

bool ZVNetPBMDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                                 ZVStringRef &r_name, uint32_t &r_frame_count)
{
    char token[256];
    uint32_t length, w, h, top = 1;
    if (!StartReading() || !NextToken(*reader, token, length) || length != 2 || token[0] != 'P' || token[1] < '1' ||
        token[1] > '6')
        return false;
    // Kinds 1 to 3 hold their samples as text, 4 to 6 as binary. Within each group the order is
    // bitmap, gray, colour.
    kind = uint8_t(token[1] - '0');
    if (!NextNumber(*reader, UINT32_MAX, w) || !NextNumber(*reader, UINT32_MAX, h))
        return false;
    // The bitmap kinds carry no maximum in their header, so top stays 1 for them. Zero is refused
    // because ReadPixels divides by the maximum.
    if (kind != 1 && kind != 4 && (!NextNumber(*reader, 65535, top) || top == 0))
        return false;
    if (!ZVImageBitmapSizeIsAcceptable(w, h))
        return false;
    maximum = int32_t(top);
    r_width = w, r_height = h, r_hot_x = r_hot_y = 0;
    r_name = ZVValueRetain(ZVEmptyString);
    r_frame_count = 1;
    return true;
}

bool ZVNetPBMDecoder::ReadPixels(ZVImageBitmap *bitmap)
{
    uint32_t channels = kind == 3 || kind == 6 ? 3 : 1;
    // A maximum of 256 or more needs two bytes per sample. Kind 1 gets a whole byte per pixel
    // because its samples arrive as text numbers; only kind 4 is packed.
    uint32_t bits = kind == 4 ? 1 : kind == 1 || maximum < 256 ? 8 : 16;
    bool binary = kind >= 4;
    uint8_t skipped;
    // Takes the one white space byte that NextToken left after the header. The text kinds need no
    // such step, as NextToken skips white space itself.
    if (binary && !reader->Next(skipped))
        return false;
    uint64_t samples = uint64_t(bitmap->width) * channels;
    // Binary rows end on a whole byte: a kind 4 row 10 pixels wide takes (10 + 7) >> 3 = 2 bytes.
    uint64_t row_bytes = binary ? (bits * samples + 7) >> 3 : samples * (bits / 8);
    uint8_t *row = nullptr, *values = nullptr;
    // Both pointers start null, so the shared clean-up below also serves when an allocation fails
    // or is never tried. The size test keeps the later narrowing to 32 bits exact.
    bool done = row_bytes <= UINT32_MAX && ZVMemoryAllocate(size_t(row_bytes), row) &&
                ZVMemoryAllocate(size_t(samples), values);
    for (uint32_t y = 0; y < bitmap->height && done; y++)
    {
        if (binary)
            done = reader->Read(row, uint32_t(row_bytes));
        else
            for (uint64_t i = 0; i < samples && done; i++)
            {
                uint32_t value;
                done = NextNumber(*reader, uint32_t(maximum), value);
                // Text samples are stored high byte first, as the binary kinds have them, so one
                // scaling loop serves both.
                if (bits == 16)
                    row[2 * i] = uint8_t(value >> 8), row[2 * i + 1] = uint8_t(value);
                else
                    row[i] = uint8_t(value);
            }
        if (!done)
            break;
        if (kind == 4)
            ZVUnpackBits(row, uint32_t(samples), 1, true, values);
        // Samples scaled to 0-255; in the bitmap kinds 1 is black.
        for (uint64_t i = 0; i < samples; i++)
        {
            uint32_t sample = kind == 4 ? values[i] : bits == 16 ? uint32_t(row[2 * i]) << 8 | row[2 * i + 1] : row[i];
            // Swapped before scaling: with a maximum of 1, a stored 1 becomes 0 and a stored 0
            // becomes 255.
            if (kind == 1 || kind == 4)
                sample = sample == 0 ? 1 : 0;
            // Binary samples can exceed the stated maximum and are held at 255; text samples above
            // it have already failed in NextNumber. With maximum 1023, a sample of 512 gives 512 *
            // 255 / 1023 = 127. The largest product, 65535 * 255, fits 32 bits.
            values[i] = uint8_t(sample > uint32_t(maximum) ? 255 : sample * 255 / uint32_t(maximum));
        }
        ZVPixelRowConvert(channels == 3 ? kZVPixelRowFromRGB : kZVPixelRowFromGray, values, ZVImageBitmapRow(bitmap, y),
                          bitmap->width);
    }
    ZVMemoryDeallocate(row);
    ZVMemoryDeallocate(values);
    return done;
}

bool ZVNetPBMDecode(ZVStreamHandle *stream, ZVImageBitmap *&r_bitmap)
{
    ZVNetPBMDecoder decoder(stream);
    return ZVImageDecoderTakeFirstBitmap(&decoder, r_bitmap);
}

bool ZVPPMEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    char header[64];
    uint32_t length = uint32_t(snprintf(header, sizeof(header), "P6\n%u %u\n255\n", bitmap->width, bitmap->height));
    // Rows have no padding, so the size is known before writing. A 10 by 4 image has a 12-byte
    // header and 120 bytes of samples, 132 in all.
    uint64_t total = length + uint64_t(bitmap->width) * 3 * bitmap->height;
    uint8_t *row;
    if (total > UINT32_MAX || !ZVMemoryAllocate(size_t(bitmap->width) * 3, row))
        return false;
    bool written = Write(stream, header, length);
    for (uint32_t y = 0; y < bitmap->height && written; y++)
    {
        ZVPixelRowConvert(kZVPixelRowToRGB, ZVImageBitmapRow(bitmap, y), row, bitmap->width);
        written = Write(stream, row, bitmap->width * 3);
    }
    ZVMemoryDeallocate(row);
    // The count is set on complete success only; after a failed write the stream may already hold
    // part of the image.
    if (written)
        r_bytes_written = uint32_t(total);
    return written;
}

bool ZVPBMEncodeMask(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    char header[64];
    uint32_t length = uint32_t(snprintf(header, sizeof(header), "P4\n%u %u\n", bitmap->width, bitmap->height));
    // Each mask row starts on a new byte, so 10 pixels take 2 bytes.
    uint32_t row_bytes = (bitmap->width + 7) / 8;
    uint64_t total = length + uint64_t(row_bytes) * bitmap->height;
    uint8_t *mask;
    if (total > UINT32_MAX || !ZVMemoryAllocate(size_t(row_bytes) * bitmap->height, mask))
        return false;
    ZVImageBitmapMaskFromAlpha(bitmap, mask, row_bytes, 0);
    // The mask is built whole and written in one call. Total less the header length is its size,
    // and the check above guarantees that it fits 32 bits.
    bool written = Write(stream, header, length) && Write(stream, mask, uint32_t(total - length));
    ZVMemoryDeallocate(mask);
    if (written)
        r_bytes_written = uint32_t(total);
    return written;
}

// ---- XBM ----------------------------------------------------------------------------------------

namespace
{
// Endings of XBM define names. No entry is the ending of another, so their order does not affect
// the match. The XBM header acts on codes 1 to 4; the others still count as known, and can fix the
// image name, but their values are ignored.
const struct
{
    const char *suffix;
    uint32_t code;
} kDefineSuffixes[] = {{"_width", 1}, {"_height", 2}, {"_x_hot", 3}, {"_y_hot", 4},
                       {"_format", 5}, {"_ncolors", 6}, {"_chars_per_pixel", 7}};

// "#define NAME VALUE": the name cut before a known suffix, with its code (0 for none).
bool ParseDefine(char *line, char *&r_name, uint32_t &r_name_length, uint32_t &r_code, int32_t &r_value)
{
    if (strncmp(line, "#define ", 8) != 0)
        return false;
    char *p = line + 8;
    while (*p == ' ' || *p == '\t')
        p++;
    char *name = p;
    while (*p != 0 && *p != ' ' && *p != '\t')
        p++;
    uint32_t length = uint32_t(p - name);
    while (*p == ' ' || *p == '\t')
        p++;
    char *end = p;
    while (*end != 0 && *end != ' ' && *end != '\t')
        end++;
    // Used as 0 or 1 below to step over the sign. For "-1" the number parsed is the one character
    // after it; a missing value or a lone sign has length 0 and fails.
    bool negative = *p == '-';
    uint32_t value;
    // The INT32_MAX limit lets the value be negated without overflow.
    if (!ParseNumber(p + negative, uint32_t(end - p - negative), INT32_MAX, value))
        return false;
    r_code = 0;
    for (const auto &entry : kDefineSuffixes)
    {
        uint32_t n = uint32_t(strlen(entry.suffix));
        // The name must be longer than the suffix, so "_width" alone gets code 0, while
        // "cursor_width" gives "cursor" with code 1.
        if (length > n && memcmp(name + length - n, entry.suffix, n) == 0)
        {
            r_code = entry.code;
            length -= n;
            break;
        }
    }
    // The name points into the caller's line and has no closing zero at the cut; it must be used
    // or copied before the next line is read.
    r_name = name;
    r_name_length = length;
    r_value = negative ? -int32_t(value) : int32_t(value);
    return true;
}

int HexDigit(char c) { return ZVNumberHexDigitValue(uint8_t(c)); }
} // namespace

bool ZVXBMDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                              ZVStringRef &r_name, uint32_t &r_frame_count)
{
    if (!StartReading())
        return false;
    char name[128];
    uint32_t name_length = 0, length;
    bool named = false, has_width = false, has_height = false;
    int32_t w = 0, h = 0, hot_x = 0, hot_y = 0;
    for (;;)
    {
        if (!reader->ReadLine(line, sizeof(line), length))
            return false;
        // The first line that is not a define ends the loop and stays in line, where the array
        // opening is looked for next.
        if (line[0] != '#')
            break;
        char *define;
        uint32_t define_length, code;
        int32_t value;
        if (!ParseDefine(line, define, define_length, code, value))
            return false;
        if (code == 0)
            continue;
        // The first define with a known suffix fixes the image name. Known defines with another
        // prefix are then passed over, and the name also has to match the array's.
        if (!named)
        {
            memcpy(name, define, define_length);
            name_length = define_length;
            named = true;
        }
        else if (define_length != name_length || memcmp(define, name, name_length) != 0)
            continue;
        // A size also sets a centred hot spot: width 16 gives 8. A hot spot define replaces it
        // when it comes after the size define.
        if (code == 1)
            w = value, hot_x = value / 2, has_width = true;
        else if (code == 2)
            h = value, hot_y = value / 2, has_height = true;
        else if (code == 3)
            hot_x = value;
        else if (code == 4)
            hot_y = value;
    }
    if (!named || !has_width || !has_height || w <= 0 || h <= 0 || !ZVImageBitmapSizeIsAcceptable(uint32_t(w), uint32_t(h)))
        return false;
    char opening[160];
    memcpy(opening, name, name_length);
    // Copying the name brought no closing zero; strcpy adds one, which strstr needs. The match is
    // exact, spacing included.
    strcpy(opening + name_length, "_bits[] = {");
    const char *found = strstr(line, opening);
    if (found == nullptr)
        return false;
    // Line and at outlive this call: ReadPixels starts just after the brace, since the first
    // numbers may stand on the same line.
    at = uint32_t(found - line) + uint32_t(strlen(opening));
    ZVStringRef text;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(name), name_length, text))
        return false;
    r_width = uint32_t(w), r_height = uint32_t(h), r_hot_x = hot_x, r_hot_y = hot_y;
    r_name = text;
    r_frame_count = 1;
    return true;
}

bool ZVXBMDecoder::ReadPixels(ZVImageBitmap *bitmap)
{
    uint32_t row_bytes = (bitmap->width + 7) / 8;
    uint8_t *row, *bits;
    if (!ZVMemoryAllocate(row_bytes, row))
        return false;
    if (!ZVMemoryAllocate(bitmap->width, bits))
    {
        ZVMemoryDeallocate(row);
        return false;
    }
    bool done = true;
    for (uint32_t y = 0; y < bitmap->height && done; y++)
    {
        for (uint32_t i = 0; i < row_bytes && done; i++)
        {
            // The next hexadecimal number, reading lines until one is found.
            for (;;)
            {
                // Picks up where the previous number ended, so numbers may be spread over lines in
                // any grouping, independent of the pixel rows.
                const char *p = line + at;
                while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
                    p++;
                if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
                    p += 2;
                uint32_t value = 0, digits = 0;
                // The mask keeps the value within 16 bits however many digits follow. One byte is
                // stored per number, so 0x1234 contributes 0x34.
                for (; HexDigit(*p) >= 0; p++, digits++)
                    value = (value << 4 | uint32_t(HexDigit(*p))) & 0xFFFF;
                if (digits > 0)
                {
                    row[i] = uint8_t(value);
                    // Steps over the character that ended the number, usually a comma. At the end
                    // of the line it stays on the closing zero, so the next scan does not run past
                    // the text.
                    at = uint32_t(p - line) + (*p != 0 ? 1 : 0);
                    break;
                }
                uint32_t length;
                // No number was found at this place: the rest of the line is dropped and the scan
                // restarts on a new one. Running out of lines before the rows are full fails the
                // image.
                at = 0;
                if (!reader->ReadLine(line, sizeof(line), length))
                {
                    done = false;
                    break;
                }
            }
        }
        if (!done)
            break;
        // The lowest bit is the leftmost pixel, so a byte of 0x05 sets pixels 0 and 2. Padding
        // bits in the last byte are dropped because count is the width.
        ZVUnpackBits(row, bitmap->width, 1, false, bits);
        uint32_t *out = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            out[x] = bits[x] ? 0xFFFFFFFF : 0xFF000000;
    }
    ZVMemoryDeallocate(row);
    ZVMemoryDeallocate(bits);
    return done;
}

// ---- XPM ----------------------------------------------------------------------------------------

namespace
{
// Buffer size for an XPM line, closing zero included, so the text is at most 2047 characters. The
// value buffers in ParseColorLine use the same size and depend on it.
constexpr uint32_t kXPMLineSize = 2048;

// The text between the first and the last double quote.
bool Quoted(const char *line, const char *&r_start, uint32_t &r_length)
{
    const char *first = strchr(line, '"'), *last = strrchr(line, '"');
    // A single quote mark makes both pointers equal and is refused; an empty pair is accepted with
    // length 0.
    if (first == nullptr || last == first)
        return false;
    r_start = first + 1;
    r_length = uint32_t(last - first - 1);
    return true;
}

// The rank of a colour key word, or -1.
int KeyRank(const char *word, uint32_t length)
{
    // Ordered from least to most preferred, as the index is the rank: "c" wins over all the
    // others.
    static const char *const kKeys[] = {"s", "m", "g4", "g", "c"};
    for (int i = 0; i < 5; i++)
        if (strlen(kKeys[i]) == length && memcmp(kKeys[i], word, length) == 0)
            return i;
    return -1;
}

bool ParseColor(const char *value, uint32_t length, uint32_t &r_pixel)
{
    // Takes six hexadecimal digits as they stand, so "#FF8000" becomes 0xFFFF8000. A bad digit
    // fails at once, without trying the text as a colour name.
    if (length == 7 && value[0] == '#')
    {
        uint32_t rgb = 0;
        for (uint32_t i = 1; i < 7; i++)
        {
            int digit = HexDigit(value[i]);
            if (digit < 0)
                return false;
            rgb = rgb << 4 | uint32_t(digit);
        }
        r_pixel = 0xFF000000 | rgb;
        return true;
    }
    ZVStringRef text;
    ZVColor colour;
    // The name lookup goes before the "none" test, so a known colour name wins. If the string
    // cannot be made, the text can still match "none".
    if (ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(value), length, text))
    {
        bool known = ZVDisplayParseColorName(text, colour);
        ZVValueRelease(text);
        if (known)
        {
            // The high byte of each component is kept, so 0x8000 becomes 0x80.
            r_pixel = ZVPixelCompose(255, uint8_t(colour.red >> 8), uint8_t(colour.green >> 8), uint8_t(colour.blue >> 8));
            return true;
        }
    }
    // "None", or any beginning of it.
    if (length > 0 && length <= 4 && strncasecmp(value, "none", length) == 0)
    {
        // A zero pixel is fully transparent. ReadPixels recognises transparency by this value,
        // which the opaque results above cannot equal.
        r_pixel = 0;
        return true;
    }
    return false;
}

bool IsSeparator(char c) { return c == '\t' || c == ' ' || c == '"' || c == ','; }

// The colour of a colour line after its key: the value of the highest-ranked key word.
bool ParseColorLine(const char *text, uint32_t length, uint32_t &r_pixel)
{
    int best = -1;
    char value[kXPMLineSize];
    uint32_t best_length = 0;
    char best_value[kXPMLineSize];
    uint32_t i = 0;
    int rank = -1;
    uint32_t value_length = 0;
    auto Finish = [&]() {
        // Keeps the value just ended unless a higher-ranked one is held. In "c red m white" the
        // "m" value ranks 1 against 4 and is dropped; for a repeated key the later value wins.
        if (rank >= 0 && rank >= best && value_length > 0)
        {
            best = rank;
            memcpy(best_value, value, value_length);
            best_length = value_length;
        }
    };
    while (i < length)
    {
        while (i < length && IsSeparator(text[i]))
            i++;
        uint32_t start = i;
        while (i < length && !IsSeparator(text[i]))
            i++;
        if (i == start)
            break;
        int key = KeyRank(text + start, i - start);
        // A key word directly after another key is taken as that key's value. In "s c c red" the
        // first "c" is the value of "s" and the second opens the colour.
        if (key >= 0 && (rank < 0 || value_length > 0))
        {
            Finish();
            rank = key;
            value_length = 0;
        }
        else if (rank >= 0)
        {
            // A value runs over its tokens, joined by spaces.
            if (value_length > 0)
                value[value_length++] = ' ';
            // The joined value cannot outgrow the line: each added space stands for at least one
            // separator in the text. "c light blue" gives "light blue".
            memcpy(value + value_length, text + start, i - start);
            value_length += i - start;
        }
    }
    // No further key follows the last value, so it has to be closed here.
    Finish();
    return best >= 0 && ParseColor(best_value, best_length, r_pixel);
}
} // namespace

ZVXPMDecoder::~ZVXPMDecoder()
{
    ZVMemoryDeallocate(line);
    ZVMemoryDeallocate(keys);
    ZVMemoryDeleteArray(colours);
    ZVMemoryDeleteArray(sorted);
}

bool ZVXPMDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                              ZVStringRef &r_name, uint32_t &r_frame_count)
{
    uint32_t length;
    if (!StartReading() || !ZVMemoryAllocate(kXPMLineSize, line) || !reader->ReadLine(line, kXPMLineSize, length))
        return false;
    // Only the C-array form is read.
    if (strncmp(line, "/* XPM", 6) != 0 || strstr(line + 6, " */") == nullptr)
        return false;
    if (!reader->ReadLine(line, kXPMLineSize, length) || strncmp(line, "static", 6) != 0 || strstr(line, "char") == nullptr)
        return false;
    int w = 0, h = 0, count = 0, cpp = 0;
    for (bool comment = false;;)
    {
        if (!reader->ReadLine(line, kXPMLineSize, length))
            return false;
        if (comment || strncmp(line, "/*", 2) == 0)
        {
            comment = strstr(line + (comment ? 0 : 2), "*/") == nullptr;
            continue;
        }
        char tail;
        // Four numbers are enough; the fifth conversion takes whatever character follows, so a
        // closing quote or further values are tolerated and not used.
        if (sscanf(line, "\"%d %d %d %d%c", &w, &h, &count, &cpp, &tail) < 4)
            return false;
        break;
    }
    // A row of keys must fit the line buffer: with 2 characters per pixel, width 1023 passes and
    // 1024 is refused. This also keeps the product in ReadPixels within 32 bits.
    if (w <= 0 || h <= 0 || count <= 0 || cpp <= 0 || uint64_t(cpp) * uint32_t(w) >= kXPMLineSize ||
        !ZVImageBitmapSizeIsAcceptable(uint32_t(w), uint32_t(h)) || count > (1 << 24))
        return false;
    chars_per_pixel = uint32_t(cpp);
    colour_count = 0;
    for (int i = 0; i < count; i++)
    {
        const char *text;
        do
            if (!reader->ReadLine(line, kXPMLineSize, length))
                return false;
        while (strncmp(line, "/*", 2) == 0);
        uint32_t pixel;
        // The key is cut off by position before the rest is split into words, because a key may
        // itself contain spaces or commas.
        if (!Quoted(line, text, length) || length < chars_per_pixel ||
            !ParseColorLine(text + chars_per_pixel, length - chars_per_pixel, pixel))
            return false;
        // The tables grow as colour lines arrive, so a false count cannot make a large allocation.
        uint32_t slots = colour_count;
        // True at 0 and at powers of two. At 16 colours the tables are given room for 32, and no
        // further resize is needed until 32 are held.
        if ((colour_count & (colour_count - 1)) == 0)
        {
            uint32_t room = colour_count == 0 ? 16 : colour_count * 2;
            if (!ZVMemoryReallocate(keys, size_t(room) * chars_per_pixel, keys) ||
                !ZVMemoryResizeArray(room, colours, slots))
                return false;
        }
        // Keys lie end to end at a fixed width without closing zeros, so they are compared with
        // memcmp and a length.
        memcpy(keys + size_t(colour_count) * chars_per_pixel, text, chars_per_pixel);
        colours[colour_count++] = pixel;
    }
    if (!ZVMemoryNewArray(colour_count, sorted))
        return false;
    for (uint32_t i = 0; i < colour_count; i++)
        sorted[i] = i;
    // Sorts indexes and leaves keys and colours in file order, so one index serves both tables.
    // The stable sort keeps equal keys in file order, and the lower bound search then finds the
    // first definition of a repeated key.
    std::stable_sort(sorted, sorted + colour_count, [this](uint32_t a, uint32_t b) {
        return memcmp(keys + size_t(a) * chars_per_pixel, keys + size_t(b) * chars_per_pixel, chars_per_pixel) < 0;
    });
    r_width = uint32_t(w), r_height = uint32_t(h), r_hot_x = r_hot_y = 0;
    r_name = ZVValueRetain(ZVEmptyString);
    r_frame_count = 1;
    return true;
}

bool ZVXPMDecoder::ReadPixels(ZVImageBitmap *bitmap)
{
    // Rows may be longer than this, the extra characters being ignored; a shorter row fails the
    // image.
    uint32_t needed = chars_per_pixel * bitmap->width;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        const char *text;
        uint32_t length;
        do
            if (!reader->ReadLine(line, kXPMLineSize, length))
                return false;
        while (strncmp(line, "/*", 2) == 0);
        if (!Quoted(line, text, length) || length < needed)
            return false;
        uint32_t *out = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            const uint8_t *key = reinterpret_cast<const uint8_t *>(text) + size_t(x) * chars_per_pixel;
            // The comparison must order keys exactly as the sort in ReadHeader does, or the binary
            // search would miss entries.
            const uint32_t *found = std::lower_bound(sorted, sorted + colour_count, key, [this](uint32_t entry, const uint8_t *k) {
                return memcmp(keys + size_t(entry) * chars_per_pixel, k, chars_per_pixel) < 0;
            });
            // The search returns the first key not below the wanted one, which may be the end or a
            // different key, so both are tested. An unknown key becomes opaque black.
            bool known = found != sorted + colour_count &&
                         memcmp(keys + size_t(*found) * chars_per_pixel, key, chars_per_pixel) == 0;
            out[x] = known ? colours[*found] : 0xFF000000;
            // The flag is raised when a transparent pixel occurs in the image, not when such a
            // colour is merely defined.
            if (known && out[x] == 0)
                bitmap->has_transparency = true;
        }
    }
    return true;
}

// ---- X window dump ------------------------------------------------------------------------------

namespace
{
// Positions of the header's 32-bit words, used as indexes into header. The order is the file's, so
// an entry cannot be moved or removed without shifting those after it.
enum
{
    kHeaderSize, kFileVersion, kPixmapFormat, kPixmapDepth, kPixmapWidth, kPixmapHeight, kXOffset, kByteOrder,
    kBitmapUnit, kBitmapBitOrder, kBitmapPad, kBitsPerPixel, kBytesPerLine, kVisualClass, kRedMask, kGreenMask,
    kBlueMask, kBitsPerRGB, kColourMapEntries, kColourCount,
};

// Counts set bits, which equals the channel's width as long as the bits of the mask are adjacent.
uint32_t MaskWidth(uint32_t mask)
{
    uint32_t bits = 0;
    for (; mask != 0; mask >>= 1)
        bits += mask & 1;
    return bits;
}

uint8_t MaskChannel(uint32_t value, uint32_t mask)
{
    // Also keeps the loop below finite, since it searches for a set bit.
    if (mask == 0)
        return 0;
    uint32_t shift = 0;
    while ((mask & (1u << shift)) == 0)
        shift++;
    uint32_t width = MaskWidth(mask), v = (value & mask) >> shift;
    // Scales the channel to 8 bits by shifting. With mask 0xF800 the width is 5, so a full channel
    // of 31 becomes 31 << 3 = 248; a 10-bit channel loses its two lowest bits.
    return uint8_t(width >= 8 ? v >> (width - 8) : v << (8 - width));
}
} // namespace

bool ZVXWDDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                              ZVStringRef &r_name, uint32_t &r_frame_count)
{
    uint8_t bytes[100];
    if (!StartReading() || !reader->Read(bytes, 100))
        return false;
    // The header words are always stored high byte first; the byte order field applies to the
    // pixels alone.
    for (uint32_t i = 0; i < 25; i++)
        header[i] = uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 | uint32_t(bytes[4 * i + 2]) << 8 |
                    bytes[4 * i + 3];
    // A header size below 100 wraps round to a huge number, 99 giving 4294967295, so the upper
    // limit below refuses it as well.
    uint32_t name_length = header[kHeaderSize] - 100;
    if (header[kFileVersion] != 7 || header[kColourCount] > 256 || name_length > 256)
        return false;
    // The depths accepted here are those ReadPixels can decode. The row test lets it index a row
    // without further checks: 10 pixels of 24 bits need at least 30 bytes per line.
    uint32_t w = header[kPixmapWidth], h = header[kPixmapHeight], bits = header[kBitsPerPixel];
    // Rows must hold the pixels they are said to hold.
    if (!ZVImageBitmapSizeIsAcceptable(w, h) || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        uint64_t(header[kBytesPerLine]) * 8 < uint64_t(w) * bits)
        return false;
    // The rows are stored as they are, so a file shorter than its rows cannot hold them; this
    // also keeps a row buffer within the file's size.
    int64_t length = ZVStreamGetLength(stream);
    if (length >= 0 && uint64_t(header[kBytesPerLine]) * h > uint64_t(length))
        return false;
    char name[257];
    // Reading the name also moves the reader to the colour table, where ReadPixels expects it.
    if (!reader->Read(name, name_length))
        return false;
    name[name_length] = 0;
    ZVStringRef text;
    // The stored name may contain zero bytes, so the text ends at the first of them.
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(name), uint32_t(strlen(name)), text))
        return false;
    r_width = w, r_height = h, r_hot_x = r_hot_y = 0;
    r_name = text;
    r_frame_count = 1;
    return true;
}

bool ZVXWDDecoder::ReadPixels(ZVImageBitmap *bitmap)
{
    // Indexes past the colour table are opaque black.
    uint32_t table[256];
    std::fill(table, table + 256, 0xFF000000u);
    // The entries are read at every depth, even where masks give the colours, because the rows
    // come after them. The count is at most 256 by the header check, so table cannot overflow.
    for (uint32_t i = 0; i < header[kColourCount]; i++)
    {
        uint8_t entry[12];
        if (!reader->Read(entry, 12))
            return false;
        // Each component is 16 bits wide with its high byte first; bytes 4, 6 and 8 are those high
        // bytes. Entries go in by position, and the number at the start of an entry is not
        // consulted.
        table[i] = ZVPixelCompose(255, entry[4], entry[6], entry[8]);
    }
    uint32_t bits = header[kBitsPerPixel], line_bytes = header[kBytesPerLine];
    bool little = header[kByteOrder] == 0;
    uint8_t *row;
    if (!ZVMemoryAllocate(line_bytes, row))
        return false;
    bool done = true;
    for (uint32_t y = 0; y < bitmap->height && done; y++)
    {
        // Takes the whole stored line, padding included, so that the next read begins at a row
        // start.
        done = reader->Read(row, line_bytes);
        uint32_t *out = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width && done; x++)
        {
            uint32_t value = 0, bytes = bits / 8;
            // The continue statements go on to the next pixel, so the mask code below runs for 16,
            // 24 and 32 bits only.
            switch (bits)
            {
            case 1:
                // The highest bit is the leftmost pixel. One-bit images do not use the colour
                // table.
                out[x] = row[x / 8] & (0x80 >> (x % 8)) ? 0xFFFFFFFF : 0xFF000000;
                continue;
            case 4:
                // Even pixels take the low half of the byte: 0x21 gives index 1 and then index 2.
                out[x] = table[x % 2 == 0 ? row[x / 2] & 15 : row[x / 2] >> 4];
                continue;
            case 8:
                out[x] = table[row[x]];
                continue;
            }
            // Wider pixels follow the file's byte order.
            const uint8_t *p = row + size_t(x) * bytes;
            // Builds the value from its lowest byte up. Bytes 0x34 0x12 in a little-endian file
            // and 0x12 0x34 in a big-endian one both give 0x1234.
            for (uint32_t i = 0; i < bytes; i++)
                value |= uint32_t(p[little ? i : bytes - 1 - i]) << (8 * i);
            out[x] = ZVPixelCompose(255, MaskChannel(value, header[kRedMask]), MaskChannel(value, header[kGreenMask]),
                                    MaskChannel(value, header[kBlueMask]));
        }
    }
    ZVMemoryDeallocate(row);
    return done;
}
