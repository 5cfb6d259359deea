// Text blocks: each covers a range of its paragraph's text with one set of character
// attributes (font, colours, shift, link, image source, metadata), and is stored after the
// paragraph's text with its font as an index of the logical font table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/types.h"
#include "system/stream.h"
#include "foundation/dllist.h"
#include "script/exec_value.h"
#include "text/font.h"

class ZVParagraph;
class ZVObject;
class ZVObjectVisitor;
struct ZVSegment;

enum : uint32_t
{
    kZVBlockFlagHasFontBlock = 0x8,        // stored only
    kZVBlockFlagForeColor = 0x4000,
    kZVBlockFlagMetadata = 0x8000,
    kZVBlockFlagShift = 0x10000,
    kZVBlockFlagBackColor = 0x20000,
    kZVBlockFlagForeColorName = 0x40000,   // stored only
    kZVBlockFlagManySegments = 0x80000,    // written below 7000, ignored when read
    kZVBlockFlagBackColorName = 0x100000,  // stored only
    kZVBlockFlagLink = 0x200000,
    kZVBlockFlagImageSource = 0x400000,
    kZVBlockFlagFlagged = 0x800000,
    kZVBlockFlagFontName = 0x1000000,
    kZVBlockFlagTextSize = 0x2000000,
    kZVBlockFlagTextStyle = 0x4000000,
    kZVBlockFlagLinkHilited = 0x8000000,
    kZVBlockFlagVisited = 0x10000000,
    kZVBlockFlagUnicode = 0x20000000,
    kZVBlockFlagFontAttrs = kZVBlockFlagFontName | kZVBlockFlagTextSize | kZVBlockFlagTextStyle,
    kZVBlockAttrFlags = 0x763C000,
    // In memory only: whether its paragraph opened it, and its bidi level (bits 4-10).
    kZVBlockFlagOpened = 0x1,
    kZVBlockBidiLevelShift = 4,
    kZVBlockBidiLevelMask = 0x7F0,
    kZVBlockMemoryFlags = kZVBlockFlagOpened | kZVBlockBidiLevelMask,
};

// A record may be shared by the blocks that hold the same attributes (a styled text of a million
// runs holds a few distinct ones): holders counts them, and a block changes its record only when
// it is the one holder. A record of an image source is never shared (its image is per block).
struct ZVBlockAttrs
{
    ZVColor *fore_color; // owned
    ZVColor *back_color; // owned
    ZVStringRef link;     // unique values, one reference each
    ZVStringRef image_source;
    ZVStringRef metadata;
    ZVObject *image; // resolved image, not owned
    int16_t image_x, image_y;
    uint32_t holders;
    ZVNameRef font_name; // held
    int16_t text_size;
    ZVTextStyle text_style;
    int16_t text_shift;
    uint8_t interned; // in the table of shared records, where others may find it
};

// A block's character attributes as plain values, each with a presence bit.
struct ZVCharacterStyle
{
    enum : uint8_t
    {
        kForeColor = 0x1,
        kBackColor = 0x2,
        kLink = 0x4,
        kImageSource = 0x8,
        kMetadata = 0x10,
        kFontName = 0x20,
        kTextStyle = 0x40,
        kTextSize = 0x80,
    };
    enum : uint8_t
    {
        kTextShift = 0x1,
    };
    uint8_t has_1 = 0, has_2 = 0;
    uint32_t fore_color = 0, back_color = 0;
    ZVStringRef link = nullptr, image_source = nullptr, metadata = nullptr;
    ZVNameRef font_name = nullptr;
    ZVTextStyle text_style = 0;
    uint16_t text_size = 0;
    int16_t text_shift = 0;
};

// A styled text holds one block per run, so a block holds only its links, its record, its
// place, its range and its measured width: 48 bytes, a small block of the library's allocator,
// which keeps no header beside each. Its font is its paragraph's, or the one its paragraph keeps
// for its record's font attributes; its x is found from its segment. Blocks link into their
// paragraph's ring themselves, with no table of virtual functions, and one word holds the
// paragraph or, while the block is laid out, its segment (whose line knows the paragraph).
class ZVBlock
{
public:
    ZVBlock *next = this;
    ZVBlock *prev = this;
    ZVBlockAttrs *attrs = nullptr;
    uint32_t flags = kZVBlockFlagUnicode;
    int32_t start = 0;
    int32_t length = 0;
    float width = 0;

    ZVBlock() = default;
    // A copy starts as a ring of one, not opened.
    ZVBlock(const ZVBlock &source);
    ZVBlock &operator=(const ZVBlock &) = delete;
    // Unlinks the block from its ring.
    ~ZVBlock();

    // None when out of memory.
    static void *operator new(size_t size, const std::nothrow_t &) noexcept;
    static void operator delete(void *pointer) noexcept;

    ZVBlock *next_block() { return next; }
    ZVBlock *prev_block() { return prev; }

    ZVParagraph *paragraph() const;
    ZVSegment *segment() const
    {
        return (place & 1) != 0 ? reinterpret_cast<ZVSegment *>(place & ~uintptr_t(1)) : nullptr;
    }
    // Leaves the segment it was laid out in.
    void set_paragraph(ZVParagraph *paragraph) { place = reinterpret_cast<uintptr_t>(paragraph); }
    // A segment of a line of the block's paragraph, or none.
    void set_segment(ZVSegment *segment);

    bool opened() const { return (flags & kZVBlockFlagOpened) != 0; }
    uint8_t bidi_level() const { return uint8_t((flags & kZVBlockBidiLevelMask) >> kZVBlockBidiLevelShift); }
    // Levels run to 126 (the deepest embedding and one).
    void set_bidi_level(uint8_t level)
    {
        flags = (flags & ~uint32_t(kZVBlockBidiLevelMask)) | (uint32_t(level & 0x7F) << kZVBlockBidiLevelShift);
    }
    bool right_to_left() const { return (flags & (1u << kZVBlockBidiLevelShift)) != 0; }

private:
    uintptr_t place = 0; // the paragraph, or the segment with the low bit set
};

// The ring operations of foundation/dllist.h on blocks.
inline void ZVDLListSpliceRings(ZVBlock *head, ZVBlock *other) { ZVRingSplice(head, other); }
inline void ZVDLListAppendTo(ZVBlock *node, ZVBlock *&x_head) { ZVRingAppendTo(node, x_head); }
inline void ZVDLListInsertTo(ZVBlock *node, ZVBlock *&x_head) { ZVRingInsertTo(node, x_head); }
inline void ZVDLListAppend(ZVBlock *node, ZVBlock *other) { ZVRingSplice(node->next, other); }
inline void ZVDLListSplice(ZVBlock *node, ZVBlock *other) { ZVRingSplice(node, other); }
inline ZVBlock *ZVDLListRemove(ZVBlock *node, ZVBlock *&x_head) { return ZVRingRemove(node, x_head); }

ZVBlock *ZVBlockCreate();
ZVBlock *ZVBlockCopy(const ZVBlock *source);

// Opening packs the block's colours and has its width measured again; closing lets its image go.
void ZVBlockOpen(ZVBlock *block);
void ZVBlockClose(ZVBlock *block);
// The font the block is drawn in: none unless it and its paragraph are open.
ZVFont *ZVBlockGetFont(ZVBlock *block);
// A font found for a block's font attributes (which it sets, its name, size and style), held,
// with those attributes.
struct ZVBlockFont
{
    ZVFont *font;
    ZVNameRef name; // held
    uint32_t mask;  // 0: none
    uint16_t size;
    ZVTextStyle style;
};
// The fonts an open paragraph keeps for the font attributes of its blocks: the first one found,
// and a table of the others.
struct ZVBlockFontTable;
struct ZVBlockFonts
{
    ZVBlockFont first;
    ZVBlockFontTable *more;
};
void ZVBlockFontsClear(ZVBlockFonts &x_fonts);

void ZVBlockSetRange(ZVBlock *block, int32_t start, int32_t length);
void ZVBlockMoveRange(ZVBlock *block, int32_t start_delta, int32_t length_delta);
// Splits at the paragraph index: the block keeps [start, index), a copy after it the rest.
ZVBlock *ZVBlockSplit(ZVBlock *block, int32_t index);
codepoint_t ZVBlockGetCodepointAt(ZVBlock *block, int32_t offset);

// The font name (a new reference, or none), size and style: the source's or the paragraph
// owner's inherited attributes, replaced by those the block sets.
void ZVBlockGetFontAttrs(ZVBlock *block, ZVObject *source, ZVNameRef &r_name, uint16_t &r_size, uint16_t &r_style);
bool ZVBlockGetFontName(ZVBlock *block, ZVNameRef &r_name);
bool ZVBlockGetTextSize(ZVBlock *block, uint16_t &r_size);
bool ZVBlockGetTextStyle(ZVBlock *block, ZVTextStyle &r_style);
bool ZVBlockSetFontName(ZVBlock *block, ZVNameRef name); // none clears
bool ZVBlockSetTextSize(ZVBlock *block, uint16_t size);  // 0 clears
bool ZVBlockSetTextStyle(ZVBlock *block, bool set, ZVTextStyle style);
bool ZVBlockGetShift(ZVBlock *block, int16_t &r_shift);
bool ZVBlockSetShift(ZVBlock *block, int16_t shift);
bool ZVBlockGetForeColor(ZVBlock *block, ZVColor *&r_color);
bool ZVBlockGetBackColor(ZVBlock *block, ZVColor *&r_color);
bool ZVBlockSetForeColor(ZVBlock *block, const ZVColor *color);
bool ZVBlockSetBackColor(ZVBlock *block, const ZVColor *color);
ZVStringRef ZVBlockGetLink(ZVBlock *block);
ZVStringRef ZVBlockGetImageSource(ZVBlock *block);
ZVStringRef ZVBlockGetMetadata(ZVBlock *block);
// None or empty clears.
bool ZVBlockSetLink(ZVBlock *block, ZVStringRef link);
bool ZVBlockSetImageSource(ZVBlock *block, ZVStringRef source);
bool ZVBlockSetMetadata(ZVBlock *block, ZVStringRef metadata);
void ZVBlockSetLinkHilite(ZVBlock *block, bool on);
void ZVBlockFreeStrings(ZVBlock *block);
void ZVBlockFreeAttrs(ZVBlock *block);
void ZVBlockExportStyle(ZVBlock *block, ZVCharacterStyle &r_style);
bool ZVBlockImportStyle(ZVBlock *block, const ZVCharacterStyle &style);
bool ZVBlockEqualAttrs(ZVBlock *block, ZVBlock *other, bool ignore_link_state);
// Once a block's attributes are set: shares the record of another block with the same ones,
// if any, else offers its own to the blocks that follow.
void ZVBlockShareAttrs(ZVBlock *block);

// The stored form, in the version the stack file is written in (ZVStackFileVersion).
uint32_t ZVBlockSave(ZVBlock *block, ZVStreamHandle *stream, uint32_t part_id);
// After the tag; length-prefixed for tag 27. The range is left as stored (the paragraph
// converts it).
uint32_t ZVBlockLoad(ZVBlock *block, ZVStreamHandle *stream, uint32_t version, bool length_prefixed);
uint32_t ZVBlockGetAttrRecordSize(ZVBlock *block);
bool ZVBlockVisit(ZVBlock *block, ZVObjectVisitor *visitor);
uint32_t ZVStringGetStoredSize(ZVStringRef string);
