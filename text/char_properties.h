// Character and paragraph properties over a range of a field's text: the walks that turn a
// range (code units of one card's text, each paragraph end counting one) into visits of its
// paragraphs or its text blocks, the gets that answer "mixed" where the visited values differ,
// the sets that split blocks at the range's ends and lay out and redraw what changed, and the
// per-paragraph and per-block operations the walks and the importers call.
#pragma once

#include <cstdint>

#include "script/exec_context.h"
#include "script/module_services.h"
#include "script/property_types.h"
#include "text/paragraph.h"

class ZVField;

// A value read from one paragraph or block. Strings and lists are borrowed from the record
// they were read from. Two values are equal when every part is.
struct ZVTextPropValue
{
    bool has = false; // the paragraph or block has an own value
    int32_t number = 0;
    ZVStringRef string = nullptr;
    ZVColor color = {};
    uint32_t count = 0;
    const uint16_t *tabs = nullptr;
    const int32_t *codes = nullptr;
};
bool ZVTextPropValueIsEqual(const ZVTextPropValue &a, const ZVTextPropValue &b);
// Same count and the same numbers in order.
bool ZVTabListsEqual(const uint16_t *a, uint32_t a_count, const uint16_t *b, uint32_t b_count);

// A set operation reports false when the statement fails (the context's status says whether
// with a message); a get fills the value of one paragraph (its own or, with effective, the
// value it is laid out with) or of one block (its own).
typedef bool (*ZVParagraphPropSetter)(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
typedef void (*ZVParagraphPropGetter)(ZVParagraph *paragraph, ZVField *field, bool effective,
                                      ZVTextPropValue &r_value);
typedef bool (*ZVBlockPropSetter)(ZVBlock *block, ZVExecContext &ctxt, const void *value);
typedef void (*ZVBlockPropGetter)(ZVBlock *block, const void *key, ZVTextPropValue &r_value);

// ---- Range walks ----------------------------------------------------------------------------

// Sets each paragraph of [start, end) on the card; a forced set lays out and redraws the whole
// field keeping its scroll and selection, a light one reflows and redraws what changed. A
// failing paragraph stops the walk at once: those before it keep their change.
bool ZVFieldSetParagraphRange(ZVField *field, ZVExecContext &ctxt, uint32_t card_id, int32_t start, int32_t end,
                              bool force, ZVParagraphPropSetter operation, const void *value);
// Sets each block of [start, end), splitting the blocks at the range's ends.
bool ZVFieldSetBlockRange(ZVField *field, ZVExecContext &ctxt, uint32_t card_id, int32_t start, int32_t end,
                          bool force, ZVBlockPropSetter operation, const void *value);
// The value of the paragraphs of the range; r_mixed when one differs from the first.
void ZVFieldGetParagraphRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, bool effective,
                              ZVParagraphPropGetter getter, bool &r_mixed, ZVTextPropValue &r_value);
// The value of the blocks of the range. A default stands for a block without own value; the
// answer is the first block's own value, else the default, else none. With only_first, the
// block holding the start alone is read. The key goes to each getter (a style kind).
void ZVFieldGetBlockRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVBlockPropGetter getter,
                          const void *key, const ZVTextPropValue *default_value, bool only_first, bool &r_mixed,
                          ZVTextPropValue &r_value);
// Splits and sets the blocks of one paragraph between two offsets without layout or redraw;
// the caller lays out.
bool ZVParagraphSetBlockRange(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                              ZVBlockPropSetter operation, const void *value);

// ---- Per-paragraph operations (value: the row's setter argument) ------------------------------

bool ZVParagraphPropSetTextAlign(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // int32_t * or none
bool ZVParagraphPropSetListStyle(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // int32_t *
bool ZVParagraphPropSetListDepth(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // uint32_t * or none
bool ZVParagraphPropSetListIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // int32_t * or none
bool ZVParagraphPropSetListIndex(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // uint32_t * or none
bool ZVParagraphPropSetFirstIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetLeftIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetRightIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetSpaceAbove(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // uint32_t *
bool ZVParagraphPropSetSpaceBelow(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
// A ZVTextPropValue with the stops (count 0 clears).
bool ZVParagraphPropSetTabStops(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetTabAlign(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetBorderWidth(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // uint32_t *
bool ZVParagraphPropSetPadding(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
// A ZVColor *, none clearing.
bool ZVParagraphPropSetBackColor(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetBorderColor(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetHGrid(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // uint8_t * or none
bool ZVParagraphPropSetVGrid(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetDontWrap(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value);
bool ZVParagraphPropSetHidden(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // uint8_t *
bool ZVParagraphPropSetMetadata(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value); // ZVStringRef

// ---- Per-block operations -------------------------------------------------------------------

bool ZVBlockPropSetTextFont(ZVBlock *block, ZVExecContext &ctxt, const void *value);  // ZVStringRef, empty clears
bool ZVBlockPropSetTextSize(ZVBlock *block, ZVExecContext &ctxt, const void *value);  // uint32_t * or none
bool ZVBlockPropSetTextStyle(ZVBlock *block, ZVExecContext &ctxt, const void *value); // uint16_t *, 0 clears
bool ZVBlockPropSetTextShift(ZVBlock *block, ZVExecContext &ctxt, const void *value); // int32_t * or none
bool ZVBlockPropSetForeColor(ZVBlock *block, ZVExecContext &ctxt, const void *value); // ZVColor * or none
bool ZVBlockPropSetBackColor(ZVBlock *block, ZVExecContext &ctxt, const void *value);
bool ZVBlockPropSetLinkText(ZVBlock *block, ZVExecContext &ctxt, const void *value);   // ZVStringRef
bool ZVBlockPropSetImageSource(ZVBlock *block, ZVExecContext &ctxt, const void *value);
bool ZVBlockPropSetMetadata(ZVBlock *block, ZVExecContext &ctxt, const void *value);
bool ZVBlockPropSetFlagged(ZVBlock *block, ZVExecContext &ctxt, const void *value); // uint8_t *
// One style kind on or off; a block without own style first takes the default style.
struct ZVBlockStyleKindValue
{
    uint32_t kind;
    bool on;
    uint16_t default_style;
};
bool ZVBlockPropSetStyleKind(ZVBlock *block, ZVExecContext &ctxt, const void *value);

// Range setters within one paragraph for the stack importer.
bool ZVParagraphSetRangeTextStyle(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                  uint16_t style);
bool ZVParagraphSetRangeTextFont(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                 ZVStringRef font);
bool ZVParagraphSetRangeTextSize(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                 uint16_t size);
bool ZVParagraphSetRangeForeColor(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                  const ZVColor *color);

// ---- The chunk rows -------------------------------------------------------------------------

// What the chunk rows' accessors receive as their target.
struct ZVFieldChunkTarget
{
    ZVField *field;
    uint32_t card_id;
    int32_t start, end; // code units of the card's text
    ZVNameRef index;    // the textStyle element, or none
};

// The character (level 1) and paragraph (level 2) rows; a whole-line chunk looks in the
// paragraph rows first, any other in the character rows, each falling back to the other.
bool ZVFieldFindChunkRow(uint32_t property, bool has_index, bool effective, bool whole_line,
                         const ZVPropertyInfo *&r_row);
// The rows of each level (the text rows of level 1 are the chunk file's own).
extern const ZVPropertyInfo ZVFieldParagraphRows[];
extern const uint32_t ZVFieldParagraphRowCount;
extern const ZVPropertyInfo ZVFieldCharacterStyleRows[];
extern const uint32_t ZVFieldCharacterStyleRowCount;

// "Interface.ListStyle": the empty name 0, "disc" 1 ... "skip" 9.
extern const ZVExecEnumTypeInfo ZVListStyleTypeInfo;
// The flagged runs of [start, end) of the card's text as 1-based character positions counted
// from the range's start; a set clears the range's flags and flags each pair, clipped to it.
struct ZVFieldRanges;
bool ZVFieldGetFlaggedRanges(ZVExecContext &ctxt, ZVField *field, uint32_t card_id, int32_t start, int32_t end,
                             ZVFieldRanges &r_value);
bool ZVFieldSetFlaggedRanges(ZVExecContext &ctxt, ZVField *field, uint32_t card_id, int32_t start, int32_t end,
                             const ZVFieldRanges &value);

// "Interface.FieldTabAlignments" (codes 0 left to 3 justify, commas) and "Interface.FieldRanges"
// (pairs of 1-based character positions, one "first,last" a line).
extern const ZVExecCustomTypeInfo ZVFieldTabAlignmentsTypeInfo;
extern const ZVExecCustomTypeInfo ZVFieldRangesTypeInfo;
