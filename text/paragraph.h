// Paragraphs of field text: the text without its line break, the ring of blocks that carry
// its character attributes, the optional paragraph attributes, and the stored record. List
// numbering and labels live here too.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"
#include "objects/stack_file_stream.h"
#include "foundation/dllist.h"
#include "text/block.h"

class ZVObject;
class ZVObjectVisitor;
struct ZVLine;

// ---- Paragraph attributes -------------------------------------------------------------------

enum : uint32_t
{
    kZVParagraphAttrTextAlign = 0x1,
    kZVParagraphAttrListStyle = 0x2,
    kZVParagraphAttrFirstIndent = 0x4,
    kZVParagraphAttrLeftIndent = 0x8,
    kZVParagraphAttrRightIndent = 0x10,
    kZVParagraphAttrSpaceAbove = 0x20,
    kZVParagraphAttrSpaceBelow = 0x40,
    kZVParagraphAttrTabStops = 0x80,
    kZVParagraphAttrBackColor = 0x100,
    kZVParagraphAttrBorderWidth = 0x200,
    kZVParagraphAttrListIndent = 0x400,
    kZVParagraphAttrHGrid = 0x800,
    kZVParagraphAttrVGrid = 0x1000,
    kZVParagraphAttrBorderColor = 0x2000,
    kZVParagraphAttrDontWrap = 0x4000,
    kZVParagraphAttrPadding = 0x8000,
    kZVParagraphAttrHidden = 0x10000,
    kZVParagraphAttrMetadata = 0x20000,
    kZVParagraphAttrListIndex = 0x40000,
    kZVParagraphAttrTabAlignments = 0x80000,
    kZVParagraphAttrPresence = 0xFFFFF,
};

enum : uint8_t
{
    kZVParagraphSwitchVGrid = 0x1,
    kZVParagraphSwitchHGrid = 0x2,
    kZVParagraphSwitchDontWrap = 0x4,
    kZVParagraphSwitchHidden = 0x8,
};

// List styles: none, disc, circle, square, decimal, lower latin, upper latin, lower roman,
// upper roman, skip.
enum : uint32_t
{
    kZVListStyleNone = 0,
    kZVListStyleDisc,
    kZVListStyleCircle,
    kZVListStyleSquare,
    kZVListStyleDecimal,
    kZVListStyleLowerLatin,
    kZVListStyleUpperLatin,
    kZVListStyleLowerRoman,
    kZVListStyleUpperRoman,
    kZVListStyleSkip,
};

struct ZVParagraphAttrs
{
    uint32_t flags; // presence in bits 0-19; alignment 20-21, list style 22-25, depth 26-29
    uint8_t switches;
    uint8_t border_width;
    uint8_t padding;
    int16_t first_indent; // the list indent under its presence flag
    int16_t left_indent;
    int16_t right_indent;
    int16_t space_above;
    int16_t space_below;
    uint16_t tab_count;
    uint16_t *tabs; // owned
    uint16_t list_index;
    uint32_t background_color;
    uint32_t border_color;
    ZVStringRef metadata; // held
    uint16_t tab_alignment_count;
    int32_t *tab_alignments; // owned
};

// A paragraph's attributes as plain values, with presence bits.
struct ZVParagraphStyle
{
    uint8_t has_1 = 0, has_2 = 0, has_3 = 0;
    uint32_t packed = 0; // alignment 0-1, list style 2-5, depth 6-9
    uint8_t switches = 0;
    uint8_t border_width = 0, padding = 0;
    int16_t list_indent = 0, first_indent = 0, left_indent = 0, right_indent = 0, space_above = 0, space_below = 0;
    uint16_t tab_count = 0;
    const uint16_t *tabs = nullptr;
    uint32_t background_color = 0, border_color = 0;
    ZVStringRef metadata = nullptr;
    uint16_t list_index = 0;
};

// List numbering while exporting text.
struct ZVListCounter
{
    uint8_t active = 0;
    uint8_t styles[16] = {};
    int32_t counters[16] = {};
};

// ---- The paragraph --------------------------------------------------------------------------

constexpr int32_t kZVParagraphNoIndex = 0x7FFFFFFF;
constexpr uint32_t kZVParagraphMaximumLength = 0x7FFFFFFE;

class ZVParagraph : public ZVDLList
{
public:
    ZVObject *owner = nullptr;
    ZVStringRef text = nullptr; // mutable
    ZVBlock *blocks = nullptr;
    ZVSegment *segments = nullptr;
    ZVLine *lines = nullptr;
    int32_t caret = 0;
    int32_t selection_start = kZVParagraphNoIndex;
    int32_t selection_end = kZVParagraphNoIndex;
    int32_t anchor = kZVParagraphNoIndex;
    uint8_t movement = 0;
    uint8_t affinity = 1;
    uint16_t opened = 0;
    uint8_t state = 0;
    uint8_t dirty = 1;
    int8_t direction = -1; // 0 left to right, 1 right to left, -1 the field's
    ZVParagraphAttrs *attrs = nullptr;
    ZVFont *font = nullptr;                    // the field font, held while open
    ZVBlockFonts block_fonts = {};              // found while open, for blocks with font attributes

    ZVParagraph();
    ~ZVParagraph() override;

    ZVParagraph *next_paragraph() { return static_cast<ZVParagraph *>(next); }
    ZVParagraph *prev_paragraph() { return static_cast<ZVParagraph *>(prev); }
};

enum : uint8_t
{
    kZVParagraphStateFullLayout = 0x4,
};

// None when out of memory.
ZVParagraph *ZVParagraphCreate();
ZVParagraph *ZVParagraphCopy(ZVParagraph *source);
void ZVParagraphSetParent(ZVParagraph *paragraph, ZVObject *owner);
void ZVParagraphOpen(ZVParagraph *paragraph, ZVFont *field_font);
void ZVParagraphClose(ZVParagraph *paragraph);
bool ZVParagraphVisit(ZVParagraph *paragraph, uint32_t order, ZVObjectVisitor *visitor);
// Deletes every paragraph of a ring.
void ZVParagraphDeleteRing(ZVParagraph *&x_ring);

bool ZVParagraphGetText(ZVParagraph *paragraph, ZVStringRef &r_text);
bool ZVParagraphSetText(ZVParagraph *paragraph, ZVStringRef text);
bool ZVParagraphResetBlocks(ZVParagraph *paragraph);
// The block that holds the appended text; none when out of memory.
ZVBlock *ZVParagraphAppendText(ZVParagraph *paragraph, ZVStringRef text);
uint32_t ZVParagraphGetLength(ZVParagraph *paragraph);
ZVBlock *ZVParagraphGetBlockAt(ZVParagraph *paragraph, int32_t index, bool insert, bool use_affinity);
// As ZVParagraphGetBlockAt without inserting or affinity, looked for from a block that starts at
// or before the index, so that a walk along the paragraph need not start again from its head.
ZVBlock *ZVParagraphGetBlockAtFrom(ZVParagraph *paragraph, ZVBlock *from, int32_t index);
// Gives an open paragraph another field font; true when it differs (its blocks are measured again).
bool ZVParagraphSetFont(ZVParagraph *paragraph, ZVFont *field_font);
bool ZVParagraphRemoveEmptyBlocks(ZVParagraph *paragraph);
void ZVParagraphMergeBlocks(ZVParagraph *paragraph);
void ZVParagraphFreeBlocks(ZVParagraph *paragraph);
void ZVParagraphFreeLines(ZVParagraph *paragraph);
bool ZVParagraphHasManySegments(ZVParagraph *paragraph);
// Character and word boundaries of the default locale; the text's length or 0 when none.
int32_t ZVParagraphNextGrapheme(ZVParagraph *paragraph, int32_t index);
int32_t ZVParagraphPrevGrapheme(ZVParagraph *paragraph, int32_t index);
int32_t ZVParagraphNextWordBoundary(ZVParagraph *paragraph, int32_t index);
int32_t ZVParagraphPrevWordBoundary(ZVParagraph *paragraph, int32_t index);
// Gives the blocks of [start, end) the bidi level, splitting those that reach out of it.
bool ZVParagraphSetLevelRange(ZVParagraph *paragraph, int32_t start, int32_t end, uint8_t level);
// The same, with the range's block looked for from a block that starts at or before it.
bool ZVParagraphSetLevelRangeFrom(ZVParagraph *paragraph, ZVBlock *from, int32_t start, int32_t end, uint8_t level);
// The first and last blocks of the link the block is part of, with the link's start and end.
ZVBlock *ZVParagraphGetLinkStart(ZVParagraph *paragraph, ZVBlock *block, int32_t &r_start);
ZVBlock *ZVParagraphGetLinkEnd(ZVParagraph *paragraph, ZVBlock *block, int32_t &r_end);
bool ZVTextIsLineBreakChar(codepoint_t c);
// The index after the next U+000A or U+2029 from the index; false at the end of the string.
bool ZVTextFindParagraphEnd(ZVStringRef text, uint32_t index, uint32_t &r_after);

// The stored record: after the tag (26 with attributes), in the version being written.
uint32_t ZVParagraphLoad(ZVParagraph *paragraph, ZVStreamHandle *stream, uint32_t version, bool has_attrs);
uint32_t ZVParagraphSave(ZVParagraph *paragraph, ZVStreamHandle *stream, uint32_t part_id);
// Reads paragraph records (tags 12 and 26) while they come, appended to the ring with the
// owner; the first other byte is left unread.
uint32_t ZVParagraphLoadRing(ZVParagraph *&x_ring, ZVObject *owner, ZVStreamHandle *stream, uint32_t version);

// A list of tagged records ends at the first byte that is none of its tags (or at the end of
// the stream, tag 0); that byte is given back.
ZVIOStatus ZVTextReadNextTag(ZVStreamHandle *stream, uint8_t &r_tag);
ZVIOStatus ZVTextGiveTagBack(ZVIOStatus status, uint8_t tag, ZVStreamHandle *stream);
extern const char kZVParagraphErrorTooLong[];

// ---- Attributes of the paragraph ------------------------------------------------------------

bool ZVParagraphCopyAttrs(ZVParagraph *paragraph, ZVParagraph *source);
void ZVParagraphFreeAttrs(ZVParagraph *paragraph);
void ZVParagraphFreeAttrsIfEmpty(ZVParagraph *paragraph);
void ZVParagraphExportStyle(ZVParagraph *paragraph, ZVParagraphStyle &r_style);
bool ZVParagraphImportStyle(ZVParagraph *paragraph, const ZVParagraphStyle &style);
uint32_t ZVParagraphAttrsSize(ZVParagraph *paragraph);
uint32_t ZVParagraphSaveAttrs(ZVParagraph *paragraph, ZVStreamHandle *stream);
uint32_t ZVParagraphLoadAttrs(ZVParagraph *paragraph, ZVStreamHandle *stream, uint32_t version);

bool ZVParagraphSetTextAlign(ZVParagraph *paragraph, bool set, uint32_t align);
bool ZVParagraphSetListStyle(ZVParagraph *paragraph, uint32_t style);
bool ZVParagraphSetListDepth(ZVParagraph *paragraph, uint32_t depth);
bool ZVParagraphSetListIndex(ZVParagraph *paragraph, uint16_t index);
bool ZVParagraphSetMetadata(ZVParagraph *paragraph, ZVStringRef value);
// Sets (or with none clears) a 16-bit attribute: indents, spacing.
bool ZVParagraphSetInt16(ZVParagraph *paragraph, uint32_t presence, const int16_t *value);
bool ZVParagraphSetTabStops(ZVParagraph *paragraph, const uint16_t *tabs, uint16_t count);
bool ZVParagraphSetTabAlignments(ZVParagraph *paragraph, const int32_t *alignments, uint16_t count);
bool ZVParagraphAttrsSetPresence(ZVParagraph *paragraph, uint32_t presence, bool set);

uint32_t ZVParagraphGetTextAlign(ZVParagraph *paragraph);
uint32_t ZVParagraphGetListStyle(ZVParagraph *paragraph);
uint32_t ZVParagraphGetListDepth(ZVParagraph *paragraph);
uint16_t ZVParagraphGetListIndex(ZVParagraph *paragraph);
bool ZVParagraphIsHidden(ZVParagraph *paragraph);
ZVStringRef ZVParagraphGetMetadata(ZVParagraph *paragraph);

// The number of a list paragraph, counted back to the field's first paragraph.
int32_t ZVParagraphGetListNumber(ZVParagraph *paragraph, ZVParagraph *first);
bool ZVParagraphGetListLabel(ZVParagraph *paragraph, ZVParagraph *first, ZVStringRef &r_label);
bool ZVListFormatLabel(uint32_t style, int32_t number, ZVStringRef &r_label);
unichar_t ZVListBulletChar(uint32_t style, bool unicode);
int32_t ZVListCounterNext(uint32_t style, ZVListCounter &x_counter, uint32_t depth, uint16_t index);
