// Engine utilities: the interpreter's global flags saved and reset around top-level runs, the
// engine's pseudo-random generator, the integer scanner under every text-to-number reading of
// the engine with its wrappers over character views, small numeric routines, the 16-bit
// rectangle and point-list arithmetic, the oval outline, and sorted range lists.
//
// Text here is native 8-bit text seen through a ZVOldString; character classes are those of
// the "C" locale (blanks are HT, LF, VT, FF, CR and space; bytes from 0x80 up have no class).
#pragma once

#include <array>
#include <cstdint>

#include "foundation/types.h"
#include "script/error_list.h"
#include "script/exec_value.h"

class ZVScriptObject;
class ZVStack;

// A view of native characters: neither owned nor NUL-terminated.
struct ZVOldString
{
    const char *chars;
    uint32_t length;
};

// ---- Interpreter state -------------------------------------------------------------------------

// Engine globals of the interpreter that are not kept elsewhere.
extern bool ZVBusyCursor;          // show the busy cursor
extern uint32_t ZVScriptCursor;    // the cursor a script chose, 0 for none
extern ZVScriptObject *ZVErrorLockObject; // remembered when a script locked the error dialogs
extern bool ZVInterrupt;           // the user asked to interrupt the running script
extern bool ZVSelectionRedraw;     // the selection must be redrawn when the run ends

struct ZVInterpreterState
{
    bool busy_cursor;
    uint32_t lock_screen;
    uint16_t error_suppression;
    ZVScriptObject *error_lock_object;
    bool lock_error_dialogs;
    bool lock_messages;
    bool messages_frozen;
    bool lock_recent;
    bool interrupt;
    uint16_t drag_speed;
    ZVScriptObject *dynamic_path_card;
    ZVScriptObject *error_object;
    bool abort;
};

// Unless the cursor is locked, sets or clears the busy cursor and refreshes the cursor of the
// given stack, else of the top stack, else of the default stack.
void ZVCursorSetBusy(ZVStack *stack, bool force);
void ZVCursorClearBusy(ZVStack *stack, bool force);
// After a top-level run; the full form also settles the cursor, the screen lock, the menus and
// the selection.
void ZVInterpreterResetState(bool full);
// Saving also clears the busy cursor.
void ZVInterpreterSaveState(ZVInterpreterState &r_state);
void ZVInterpreterRestoreState(const ZVInterpreterState &state);

// ---- Random numbers ----------------------------------------------------------------------------

// Seeds the generator from the clock and the process; once, at engine initialisation.
void ZVEngineUtilitiesInitialize();
// Reseeds from ZVRandomSeed (the "randomseed" global property).
void ZVRandomReseed();
// The next number in [0, 1) of the 48-bit linear congruential generator.
double ZVRandomNext();
// ZVRandomNext() * n truncated toward zero.
int32_t ZVRandomInteger(int32_t n);

// The sine table for the whole degrees 0 to 90: s = sin * 32767 and k = 32767 - cos * 32767,
// both truncated toward zero.
struct ZVSineEntry
{
    int16_t s;
    int16_t k;
};
extern const std::array<ZVSineEntry, 91> ZVSineTable;

// ---- Integer scanning and character views ------------------------------------------------------

// Reads one integer at the cursor, advancing the cursor and the remaining length. separator is
// '\0' for none. On failure answers 0 with r_done false and the cursor where it stopped.
int32_t ZVScanInteger(const char *&x_cursor, uint32_t &x_length, char separator, bool &r_done, bool rounding,
                      bool octal);

// The whole view is one number, integer or real.
bool ZVOldStringToReal(ZVOldString view, double &r_double, bool octal);
// One number at the front of the view, which is advanced past it and one following separator.
double ZVOldStringScanReal(ZVOldString &x_view, char separator, bool &r_done, bool octal);
// The whole view is one integer.
bool ZVOldStringToInteger(ZVOldString view, int32_t &r_integer);
// "x,y", rounded; nothing may follow.
bool ZVOldStringToIntegerPair(ZVOldString view, int16_t &r_first, int16_t &r_second);
// Four integers separated by ",", rounded; nothing may follow.
bool ZVOldStringToRectangle(ZVOldString view, int16_t &r_a, int16_t &r_b, int16_t &r_c, int16_t &r_d);
// The same pair reading over a string value's native text.
bool ZVValueToIntegerPair(ZVStringRef value, int32_t &r_first, int32_t &r_second);
// Exactly "true" or "false" in any case.
bool ZVOldStringToBoolean(ZVOldString view, bool &r_boolean);
// Writes the view lowered into a buffer of at least its length.
void ZVOldStringLowercaseCopy(char *r_buffer, ZVOldString view);
// The first offset of the needle in the haystack; exact compares bytes, otherwise letters
// compare without regard to case. False when either is empty or the needle is longer.
bool ZVOldStringFind(ZVOldString needle, ZVOldString haystack, uint32_t &r_offset, bool exact);
// The candidate is the object's name, or its type word followed by the name in double quotes.
bool ZVNameMatchesObjectName(ZVOldString candidate, uint32_t object_type, ZVOldString object_name);
// A scheme of letters, digits, '+', '.' and '-' (at least two, starting with a letter), a ':'
// and at least one character after it.
bool ZVOldStringIsUrl(ZVOldString view);

// ---- Numeric routines --------------------------------------------------------------------------

double ZVMathWrap(double a, double b);
// One step of the statistics function named by its name (any case, with its synonyms); the
// median stores the value at the index of the caller's values, which must hold index + 1.
void ZVStatisticAccumulate(const char *function, uint32_t index, double &x_accumulator, double value,
                           double mean_or_count, double *x_values);
double ZVFixedToReal(int32_t fixed);
// x * 65535 as ZVDoubleToStoredInt32 makes it, so that a value read with ZVFixedToReal is
// stored as the integer it was read from.
int32_t ZVRealToFixed(double x);
// A double made the integer a stored field holds: truncated toward zero, except that a value
// within rounding error of a whole number is that number (a value computed from a stored
// integer comes back to it); NaN 0, values beyond the int32 range the nearest end of it.
int32_t ZVDoubleToStoredInt32(double x);
// The C conversion of a double to int32 made total: truncated toward zero, NaN 0, values beyond
// the range the nearest end of it.
int32_t ZVDoubleToInt32Saturated(double x);
// A big-endian IEEE 754 80-bit extended real.
double ZVExtendedToDouble(const uint8_t bytes[10]);
void ZVMaskShiftAndWidth(uint32_t mask, uint16_t &r_shift, int16_t &r_width);

// ---- Geometry ----------------------------------------------------------------------------------

// The grid ("grid" and "gridsize") is the engine's ZVGrid and ZVGridSize.
ZVRectangle ZVRectangleMake(int16_t x, int16_t y, uint16_t width, uint16_t height);
bool ZVRectangleContainsPoint(ZVRectangle r, int32_t x, int32_t y);
bool ZVRectangleWithin(ZVRectangle a, ZVRectangle b);
ZVRectangle ZVRectangleFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
ZVRectangle ZVRectangleCenter(ZVRectangle outer, ZVRectangle inner);
ZVRectangle ZVRectangleMoveInside(ZVRectangle r, int32_t x, int32_t y, int32_t w, int32_t h);
ZVRectangle ZVRectangleClipTo(ZVRectangle r, int32_t x, int32_t y, int32_t w, int32_t h);
ZVRectangle ZVRectangleIntersect(ZVRectangle a, ZVRectangle b);
ZVRectangle ZVRectangleUnion(ZVRectangle a, ZVRectangle b);
ZVRectangle ZVRectangleInset(ZVRectangle r, int32_t n);
ZVRectangle ZVRectangleScale(ZVRectangle r, int32_t n);
ZVRectangle ZVRectangleOffset(ZVRectangle r, int32_t dx, int32_t dy);
// Forwards to the stack's mapping from card to screen coordinates.
ZVRectangle ZVRectangleToGlobal(ZVStack *stack, ZVRectangle r);
// Snaps to the grid when it is on; a grid size of 0 leaves the coordinate alone.
void ZVGridSnap(int16_t &x_coordinate);

void ZVPointsOffset(ZVPoint *points, uint32_t count, int32_t dx, int32_t dy);
double ZVPointSegmentDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
bool ZVPointsHitPolyline(const ZVPoint *points, uint32_t count, int32_t x, int32_t y, uint32_t width);
// Even-odd test; the list is not closed by the test.
bool ZVPointsContain(ZVPoint *points, uint32_t count, int32_t x, int32_t y);
// Reads "x,y" pairs from the text into the points (grown one at a time with ZVMemoryResizeArray;
// on entry the count is the capacity, on return the number of points). A pair that fails, and
// a blank line between pairs, add the separator point (-32768, -32768) and make the answer false.
bool ZVPointsParse(ZVPoint *&x_points, uint32_t &x_count, ZVStringRef text);
// The outline of an oval, rounded rectangle or arc: the caller's points (of ZVMemory) are
// replaced by a new block of 361. False only when memory runs out.
bool ZVOvalPoints(ZVPoint *&x_points, uint32_t &r_count, ZVRectangle bounds, uint32_t radius, uint32_t start,
                  uint32_t arc, uint32_t flags);

// ---- Language tables and encodings -------------------------------------------------------------

// Language codes: 0 ansi (and english, "*"), 1 roman, 2 japanese, 3 chinese, 4 korean, 5 arabic,
// 6 hebrew, 7 russian, 8 turkish, 9 bulgarian, 10 ukrainian, 11 polish, 12 greek,
// 13 simpleChinese, 14 thai, 15 vietnamese, 16 lithuanian, 17 unicode (and "w"), 18 utf8.
enum : uint8_t
{
    kZVLanguageAnsi = 0,
    kZVLanguageUnicode = 17,
    kZVLanguageUtf8 = 18,
};
// The name of a code (the first table row that has it), the empty name for others; borrowed.
ZVNameRef ZVLanguageName(uint8_t code);
// Names compare without regard to case; 0 for a name not in the table.
uint8_t ZVLanguageFromName(ZVNameRef name);
uint8_t ZVLanguageFromCharset(uint8_t charset);
// A name or string value as a language name.
uint8_t ZVLanguageFromValue(ZVValueRef value);
// Bytes of the language to UTF-16 units and back; counts and capacities in bytes. With no
// output the call only measures.
void ZVTextDecodeLanguage(const void *bytes, uint32_t byte_count, unichar_t *r_units, uint32_t capacity,
                          uint32_t &r_count, uint8_t language);
void ZVTextEncodeLanguage(const unichar_t *units, uint32_t byte_count, void *r_bytes, uint32_t capacity,
                          uint32_t &r_count, uint8_t language);
// The whole-value forms: data of the language to data of UTF-16 units, and back. False only
// when memory runs out.
bool ZVDataDecodeLanguage(ZVDataRef data, uint8_t language, ZVDataRef &r_data);
bool ZVDataEncodeLanguage(ZVDataRef data, uint8_t language, ZVDataRef &r_data);

// ---- Range lists -------------------------------------------------------------------------------

struct ZVRange32
{
    int32_t first;
    int32_t last;
};

// Merges [first, last] into the sorted list (of ZVMemory); false, list unchanged, when memory
// runs out.
bool ZVRangeListInclude(ZVRange32 *&x_ranges, uint32_t &x_count, int32_t first, int32_t last);
bool ZVRangeListContains(const ZVRange32 *ranges, uint32_t count, int32_t value);

// ---- Allocation --------------------------------------------------------------------------------

// The engine's allocation operators: the C allocator, a failure yields none.
void *ZVGlobalNew(size_t size);
void *ZVGlobalNewArray(size_t size);
void ZVGlobalDelete(void *pointer);
void ZVGlobalDeleteArray(void *pointer);
