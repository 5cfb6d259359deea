// Importing an EPS file and reading its header comments. The file is kept as text and never
// interpreted: a binary file's PostScript section is cut out of it, a preview section is
// dropped, and the bounding box and the offsets of the "%%Page:" comments are read with a search
// that ignores case.
//
// Lengths are 32-bit: a file too long for them is refused rather than wrapped into a short
// buffer, and a binary header's section must lie within the file that was read.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "controls/eps/eps.h"
#include "foundation/foundation.h"
#include "objects/object.h"
#include "system/stream.h"

namespace
{
constexpr uint8_t kBinaryMark = 0xC5;
constexpr uint32_t kBinaryHeaderSize = 12; // mark, then section offset at 4 and length at 8
constexpr const char kBeginPreview[] = "\n%%BeginPreview:";
constexpr const char kEndPreview[] = "\n%%EndPreview";
constexpr const char kBoundingBox[] = "\n%%BoundingBox:";
constexpr const char kPage[] = "\n%%Page:";
constexpr uint16_t kDefaultPageWidth = 612, kDefaultPageHeight = 792;

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The first occurrence of the pattern at or after from, ignoring case.
bool Find(const char *text, uint32_t length, const char *pattern, uint32_t from, uint32_t &r_offset)
{
    uint32_t n = uint32_t(strlen(pattern));
    for (uint32_t i = from; n <= length && i <= length - n; i++)
    {
        uint32_t k = 0;
        while (k < n && Lower(text[i + k]) == Lower(pattern[k]))
            k++;
        if (k == n)
        {
            r_offset = i;
            return true;
        }
    }
    return false;
}

uint32_t ReadLE32(const char *bytes)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Truncates toward zero into 16 bits, through the 32-bit range.
int32_t Truncate(double value)
{
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return int32_t(value);
}

// Four numbers after the colon; false when any does not convert.
bool ReadBox(const char *start, double (&r_box)[4])
{
    const char *p = start;
    for (double &value : r_box)
    {
        char *end = nullptr;
        value = strtod(p, &end);
        if (end == p)
            return false;
        p = end;
    }
    return true;
}
} // namespace

bool ZVEPSParseHeader(ZVEPS *eps)
{
    eps->tx = eps->ty = 0;
    eps->ex = kDefaultPageWidth;
    eps->ey = kDefaultPageHeight;
    if (eps->postscript == nullptr)
        return true;
    uint32_t size = eps->size;
    if (size >= kBinaryHeaderSize && uint8_t(eps->postscript[0]) == kBinaryMark)
    {
        uint32_t offset = ReadLE32(eps->postscript + 4), length = ReadLE32(eps->postscript + 8);
        if (offset > size || length > size - offset)
            return false;
        char *section = nullptr;
        if (!ZVMemoryAllocate(size_t(length) + 1, reinterpret_cast<void *&>(section)))
            return false;
        memcpy(section, eps->postscript + offset, length);
        section[length] = 0;
        ZVMemoryDeallocate(eps->postscript);
        eps->postscript = section;
        eps->size = length;
    }
    char *text = eps->postscript;
    uint32_t length = uint32_t(strnlen(text, eps->size));
    uint32_t begin, end;
    if (Find(text, length, kBeginPreview, 0, begin) && Find(text, length, kEndPreview, 0, end) && end > begin)
    {
        uint32_t cut = end + uint32_t(strlen(kEndPreview)) - begin;
        memmove(text + begin, text + begin + cut, eps->size - begin - cut);
        eps->size -= cut;
        text[eps->size] = 0;
        length -= cut;
    }
    uint32_t box;
    if (Find(text, length, kBoundingBox, 0, box))
    {
        uint32_t later;
        if (box + 23 <= length && strncmp(text + box + 16, "(atend)", 7) == 0 &&
            Find(text, length, kBoundingBox, box + 24, later))
            box = later;
        double values[4];
        if (ReadBox(text + box + strlen(kBoundingBox), values))
        {
            eps->tx = int16_t(Truncate(values[0]));
            eps->ty = int16_t(Truncate(values[1]));
            eps->ex = uint16_t(Truncate(values[2] - values[0]));
            eps->ey = uint16_t(Truncate(values[3] - values[1]));
        }
    }
    ZVMemoryDeleteArray(eps->pageindex);
    eps->pageindex = nullptr;
    eps->pagecount = 0;
    uint32_t at = 0, found;
    while (eps->pagecount < UINT16_MAX && Find(text, length, kPage, at, found))
    {
        uint32_t count = eps->pagecount;
        void *block = eps->pageindex;
        if (!ZVMemoryResizeArray(count + 1, sizeof(uint32_t), block, count))
            break;
        eps->pageindex = static_cast<uint32_t *>(block);
        eps->pageindex[eps->pagecount++] = found + 1;
        at = found + 1;
    }
    return true;
}

bool ZVEPSImport(ZVEPS *eps, ZVStringRef path, ZVStreamHandle *stream)
{
    int64_t length = ZVStreamGetLength(stream);
    if (length < 0 || length >= int64_t(UINT32_MAX))
        return false;
    char *text = nullptr;
    if (!ZVMemoryAllocate(size_t(length) + 1, reinterpret_cast<void *&>(text)))
        return false;
    if (length > 0 && ZVStreamReadExact(text, uint32_t(length), stream) != kZVStreamStatusNormal)
    {
        ZVMemoryDeallocate(text);
        return false;
    }
    text[length] = 0;
    ZVMemoryDeallocate(eps->postscript);
    eps->postscript = text;
    eps->size = uint32_t(length);
    uint32_t slash;
    ZVStringRef name = nullptr;
    bool named = ZVStringLastIndexOfChar(path, '/', UINT32_MAX, kZVStringOptionCompareExact, slash)
                     ? ZVStringCopySubstring(path, slash + 1, ZVStringGetLength(path) - slash - 1, name)
                     : ZVStringCopy(path, name);
    if (named)
    {
        ZVNameRef object_name;
        if (ZVNameCreate(name, object_name))
        {
            ZVObjectSetName(eps, object_name);
            ZVValueRelease(object_name);
        }
        ZVValueRelease(name);
    }
    if (!ZVEPSParseHeader(eps))
        return false;
    // The object may be a copy of one made before the display was there.
    ZVEPSComputePointsPerPixel();
    ZVEPSSizeFromScales(eps);
    return true;
}
