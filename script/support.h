// Engine support routines: everyday work on C strings, character views, values, node lists and
// flat byte buffers; UTF-8 to UTF-16 and back; splitting text into lines. The line-ending
// conversions of text files are the system floor's (system/text_files.h).
//
// Routines marked (C) allocate with the engine's operators (free with ZVGlobalDelete); those
// marked (F) with the foundation allocator (free with ZVMemoryDeallocate) and answer false
// when it fails.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/types.h"
#include "script/utilities.h"

// ---- C strings (NUL-terminated native text; none is nullptr) -----------------------------------

uint32_t ZVCStringLength(const char *s);
bool ZVCStringIsEqual(const char *a, const char *b);
bool ZVCStringIsEqualCaseless(const char *a, const char *b);
bool ZVCStringIsEqualN(const char *a, const char *b, uint32_t n);
bool ZVCStringIsEqualNCaseless(const char *a, const char *b, uint32_t n);
// None-safe: the same pointer is equal, one none is unequal.
bool ZVCStringEqual(const char *a, const char *b);
bool ZVCStringEqualN(const char *a, const char *b, uint32_t n);
bool ZVCStringBeginsWith(const char *s, const char *prefix);
bool ZVCStringEndsWith(const char *s, const char *suffix);
int ZVCStringCompareCaseless(const char *a, const char *b);
int ZVCharsCompareCaseless(const char *a, const char *b, uint32_t n);
bool ZVCStringFindChar(const char *s, char c, uint32_t &r_offset);
bool ZVCStringFind(const char *s, const char *t, uint32_t &r_offset);
bool ZVCStringFindLast(const char *s, const char *t, uint32_t &r_offset);
bool ZVCStringContains(const char *s, const char *t);
char *ZVCStringDuplicate(const char *s);                 // (C)
void *ZVMemoryDuplicate(const void *bytes, size_t n);   // (C); none when allocation fails
// (C): a new block of new_count elements holding the smaller count of the old ones; the old
// block is freed. False, block unchanged, when allocation fails.
bool ZVReallocArray(void *&x_block, uint32_t old_count, uint32_t new_count, size_t element_size);
void ZVFreeThunk(void *block);
bool ZVCStringCopyChecked(const char *s, char *&r_copy);                 // (F)
bool ZVCStringCopyN(const char *bytes, uint32_t n, char *&r_copy);       // (F)
bool ZVCStringFormat(char *&r_string, const char *format, ...) __attribute__((format(printf, 2, 3))); // (F)
bool ZVCStringAppendFormat(char *&x_string, const char *format, ...) __attribute__((format(printf, 2, 3))); // (F)
// (F): 'a,b,' gives 'a', 'b' and ''; none gives no pieces. Free with ZVCStringSplitFree.
bool ZVCStringSplit(const char *s, char delimiter, char **&r_pieces, uint32_t &r_count);
void ZVCStringSplitFree(char **pieces, uint32_t count);

// ---- Views ---------------------------------------------------------------------------------------

void ZVOldStringSet(ZVOldString &r_view, const char *s);
bool ZVOldStringSetCString(ZVOldString &r_view, const char *s);
char *ZVOldStringCopyCString(ZVOldString view); // (C)
bool ZVOldStringIsEqualCaseless(ZVOldString a, ZVOldString b);
// Moves the view's start to the first c (a byte, or a 16-bit unit when utf16); false with the
// view unchanged when absent.
bool ZVOldStringFindChar(ZVOldString &x_view, uint16_t c, bool utf16);
// The lines of the view (units are bytes, or 16-bit units when utf16); a final LF adds no empty
// line. The array (C) replaces the caller's, which is freed first. False, with no lines, when
// there are more than 65535 lines or memory runs out.
bool ZVOldStringSplitLines(ZVOldString view, ZVOldString *&x_lines, uint16_t &r_count, bool utf16);
// The string is made native in place and viewed; the view lives as long as the string.
bool ZVOldStringFromString(ZVOldString &r_view, ZVStringRef string);
void ZVOldStringFromData(ZVOldString &r_view, ZVDataRef data);
bool ZVStringCreateFromOldString(ZVOldString view, ZVStringRef &r_string);
bool ZVNameCreateWithCString(const char *s, ZVNameRef &r_name);
bool ZVNameCreateWithOldString(ZVOldString view, ZVNameRef &r_name);
// The existing name of the text (borrowed), or none.
ZVNameRef ZVNameFindWithCString(const char *s);

// ---- Values --------------------------------------------------------------------------------------

// Null and arrays give the empty string, booleans "true" and "false", numbers their text under
// the default number format, names their string, strings themselves, data its bytes as native
// text, lists their text. Any other kind fails and leaves the output alone.
bool ZVValueToString(ZVValueRef value, ZVStringRef &r_string);
bool ZVValueIsEmpty(ZVValueRef value);
bool ZVValueIsArray(ZVValueRef value);
bool ZVValueAssign(ZVValueRef value, ZVValueRef &r_slot);
void ZVValueReleaseThunk(ZVValueRef value);
char_t ZVNameGetCharAtIndex(ZVNameRef name, uint32_t index);
// The same value; else with caseless options caseless equality of the names.
bool ZVNameIsEqualTo(ZVNameRef a, ZVNameRef b, ZVStringCompareOptions options);
bool ZVNameIsEqualToCString(ZVNameRef name, const char *s, ZVStringCompareOptions options);
bool ZVListAppendCString(ZVListRef list, const char *s);
bool ZVListAppendInteger(ZVListRef list, int32_t n);
bool ZVListAppendUnsigned(ZVListRef list, uint32_t n);
bool ZVArrayListKeys(ZVArrayRef array, char delimiter, ZVStringRef &r_string);
// Every key a decimal integer without leading zeros, and the keys exactly 1 to the count.
bool ZVArrayIsSequence(ZVArrayRef array);
// ZVArrayHasArrayElement is script/array_encoding.h's.
// Appends the text as a literal of the language: quotes and line ends become constants joined
// with "&", so that no part of it is read as code.
bool ZVEngineAppendQuotedLiteral(ZVStringRef out, ZVStringRef text);
inline int32_t ZVMinInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t ZVMaxInt(int32_t a, int32_t b) { return a > b ? a : b; }

// ---- Node lists (each node starts with the pointer to the next) ----------------------------------

struct ZVNode
{
    ZVNode *next;
};
void ZVNodeListAppend(ZVNode *&x_list, ZVNode *node);
// The list must not be empty.
ZVNode *ZVLinkedListPopFront(ZVNode *&x_list);
// Answers the old head, or the node itself when the list was empty.
ZVNode *ZVNodeListPush(ZVNode *&x_list, ZVNode *node);

// ---- Flat buffers (32-bit numbers in little-endian order) ----------------------------------------

// Both fail, position unchanged, when the buffer is too short.
bool ZVBufferReadUInt32(const uint8_t *buffer, uint32_t length, uint32_t &x_position, uint32_t &r_value);
// A uint32 count and that many bytes: with no block one of the count's size is made (F),
// otherwise the given size must be at least the count.
bool ZVBufferReadBlock(const uint8_t *buffer, uint32_t length, uint32_t &x_position, uint8_t *&x_block,
                       uint32_t &x_size);
// Append, growing the block to exactly what is needed (F).
bool ZVBufferWriteBytes(uint8_t *&x_block, uint32_t &x_capacity, uint32_t &x_position, const void *bytes,
                        uint32_t n);
bool ZVBufferWriteBlock(uint8_t *&x_block, uint32_t &x_capacity, uint32_t &x_position, const void *bytes,
                        uint32_t n);

// ---- UTF-8 ----------------------------------------------------------------------

// Answer the bytes written, or with no output the bytes needed; stop before what would not fit.
// The decoder skips malformed input, overlong forms, encoded surrogates and values above
// 0x10FFFF.
uint32_t ZVUtf8ToUtf16(const uint8_t *bytes, uint32_t byte_count, unichar_t *r_units, uint32_t capacity);
uint32_t ZVUtf16ToUtf8(const unichar_t *units, uint32_t byte_count, uint8_t *r_bytes, uint32_t capacity);

// ---- Tools ---------------------------------------------------------------------------------------

struct ZVExecContext;

// Tool codes; ZVTool (engine/engine.h, the "tool" global property) is the current tool.
typedef uint16_t ZVPaintTool;
enum : ZVPaintTool
{
    kZVToolUndefined = 0,
    kZVToolBrowse = 1,
    kZVToolBrush = 2,
    kZVToolBucket = 3,
    kZVToolButton = 4,
    kZVToolCurve = 5,
    kZVToolDropper = 6,
    kZVToolEraser = 7,
    kZVToolField = 8,
    kZVToolGraphic = 9,
    kZVToolHelp = 10,
    kZVToolImage = 11,
    kZVToolLasso = 12,
    kZVToolLine = 13,
    kZVToolOval = 14,
    kZVToolPencil = 15,
    kZVToolPointer = 16,
    kZVToolPolygon = 17,
    kZVToolRectangle = 18,
    kZVToolRegularPolygon = 19,
    kZVToolRoundRect = 20,
    kZVToolScrollbar = 21,
    kZVToolPlayer = 22,
    kZVToolBrowser = 23,
    kZVToolSelect = 24,
    kZVToolSpray = 25,
    kZVToolText = 26,
    kZVToolLast = 26,
};
// The execution error of a tool name that names no tool.
enum : uint16_t { kZVExecErrorChooseToolName = 61 };

extern ZVPaintTool ZVPreviousTool;

// The table text of a tool ("regular polygon", ...); "undefined" for a code beyond the table.
const char *ZVPaintToolName(ZVPaintTool tool);
// Chooses the tool given by its code, or with code 0 by the first three characters of its name
// (compared exactly); error 61 when the name chooses none.
void ZVChooseTool(ZVExecContext &ctxt, ZVStringRef name, ZVPaintTool tool);
