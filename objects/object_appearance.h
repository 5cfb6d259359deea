// How an object looks: its colour and pattern slots, the colours and fills it inherits from its
// owners, its font attributes and resolved font, and the three borders every control draws the
// same way (drop shadow, bevel, plain border). Drawing goes through the drawing context
// (graphics/drawing_context.h), fonts through the text layer's font cache (ZVObjectFontHost).
#pragma once

#include <cstdint>

#include "display/theme.h"
#include "graphics/drawing_context.h"
#include "graphics/pattern_cache.h"
#include "objects/logical_font_table.h"
#include "objects/object.h"

// ---- The drawing context's colours ----------------------------------------------------------

// The four colours a drawing context gives, by use; also the first four of the standard colours.
enum : uint32_t
{
    kZVDrawColorDark = 0,       // the context's black
    kZVDrawColorLight = 1,      // white
    kZVDrawColorMuted = 2,      // gray
    kZVDrawColorBackground = 3, // the background colour
};

void ZVObjectGetStandardColor(ZVDrawingContext *context, uint32_t which, ZVColor &r_color);

// ---- Slot arrays ----------------------------------------------------------------------------

// position = the number of colour (pattern) slots set below index; true when the slot is set.
bool ZVObjectCountMaskBitsLow(ZVObject *object, uint32_t index, uint32_t &r_position);
bool ZVObjectCountMaskBitsHigh(ZVObject *object, uint32_t index, uint32_t &r_position);
// Makes room for a slot in slot order and sets its presence bit; the new colour is black with no
// name, the new pattern has id 0. False when memory runs out (nothing changed).
bool ZVObjectInsertColorSlot(ZVObject *object, uint32_t index, uint32_t &r_position);
void ZVObjectRemoveColorSlot(ZVObject *object, uint32_t index, uint32_t position);
bool ZVObjectInsertPatternSlot(ZVObject *object, uint32_t index, uint32_t &r_position);
void ZVObjectRemovePatternSlot(ZVObject *object, uint32_t index, uint32_t position);

// ---- Colours and fills ----------------------------------------------------------------------

// The engine's seven standard colours: the context's four (dark, light, muted, background) and
// the system hilite, accent and focus colours.
enum : uint32_t
{
    kZVStandardColorHilite = 4,
    kZVStandardColorAccent = 5,
    kZVStandardColorFocus = 6,
    kZVStandardColorCount = 7,
};
extern ZVColor ZVStandardColors[kZVStandardColorCount];
// Takes the display's system colour set when it has one (dark, light, muted, background and
// focus) and recomputes the device pixels of all seven; the hilite and accent colours come from
// the global properties. The drawing contexts then answer the first four. Run when the look and
// feel changes.
void ZVObjectRefreshSystemColors();
// The look-and-feel word scripts read: 1 while a system theme is in force.
uint16_t ZVObjectGetLookAndFeel();

// The device pixel of the slot from the object or its nearest owner that sets it.
uint32_t ZVObjectGetEffectivePixel(ZVObject *object, uint32_t index);
// True with a colour, false with a pattern (and its origin).
bool ZVObjectGetEffectiveColor(ZVObject *object, uint32_t index, bool reversed, bool first_level, ZVColor &r_color,
                               ZVPatternRef &r_pattern, int16_t &r_origin_x, int16_t &r_origin_y,
                               ZVDrawingContext *context, ZVObject *target);
// Chooses the object's colour or pattern for the slot and makes it the context's fill.
void ZVObjectSetForeground(ZVObject *object, ZVDrawingContext *context, uint32_t index, bool reversed,
                           bool first_level);

// ---- Borders --------------------------------------------------------------------------------

enum : uint32_t
{
    kZVBevelRaised = 1,
    kZVBevelSunken = 2,
    kZVBevelRaisedReversed = 3,
};
void ZVObjectDrawShadow(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &rect, int32_t offset);
void ZVObjectDraw3DBorder(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &rect, uint32_t type,
                          uint32_t width);
void ZVObjectDrawBorder(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &rect, uint32_t width);

// ---- Fonts ----------------------------------------------------------------------------------

// What objects ask of the text layer's font cache: fonts by name, style, size and the 0x20
// flag, counted references, widths and metrics.
class ZVObjectFontHost
{
public:
    // A counted font of the cache.
    virtual ZVFont *Find(ZVNameRef name, uint16_t style, uint16_t size, uint32_t extra_flags) = 0;
    // The font again (one more reference), and one reference less.
    virtual ZVFont *Retain(ZVFont *font) = 0;
    virtual void Release(ZVFont *font) = 0;
    virtual uint32_t GetFlags(ZVFont *font) = 0;
    virtual uint32_t Measure(ZVFont *font, ZVStringRef text) = 0;
    virtual void GetMetrics(ZVFont *font, int32_t &r_ascent, int32_t &r_descent) = 0;
    virtual bool IsRightToLeft(ZVStringRef text) = 0;
    // Whether a stack's own rule asks for the 0x20 font flag.
    virtual bool StackWantsFlag(ZVObject *stack) = 0;

protected:
    ~ZVObjectFontHost() = default;
};
extern ZVWired<ZVObjectFontHost> ZVTheObjectFontHost;

// The font flag a stack's own rule or an owner's font may carry down to the platform font.
constexpr uint32_t kZVFontFlagFromStack = 0x20;

// The attributes in force are ZVObjectGetInheritedFontAttrs (objects/logical_font_table.h); the
// font name here is a new reference, or none.
ZVNameRef ZVObjectGetTextFont(ZVObject *object);
uint16_t ZVObjectGetTextSize(ZVObject *object);
uint16_t ZVObjectGetInheritedTextStyle(ZVObject *object);
// textheight, or 4/3 of the inherited text size.
uint16_t ZVObjectGetLineHeight(ZVObject *object);
void ZVObjectResolveFont(ZVObject *object);
void ZVObjectReleaseFont(ZVObject *object);
// An empty name or a zero size or style clears that attribute. False when memory runs out.
bool ZVObjectSetFontAttrs(ZVObject *object, ZVNameRef name, uint16_t size, uint16_t style);
// which: 0 drops all own attributes; else the bits 1 name, 2 style, 4 size are set as above.
bool ZVObjectChangeFontAttrs(ZVObject *object, uint32_t which, ZVNameRef name, uint16_t size, uint16_t style);
// {0, -ascent, width, ascent + descent}.
ZVRectangle ZVObjectMeasureText(ZVObject *object, ZVStringRef text);
void ZVObjectDrawText(ZVObject *object, ZVDrawingContext *context, int16_t x, int16_t y, ZVStringRef text,
                      ZVFont *font);
// The base setinheritedfont: true when the object's font changed.
bool ZVObjectBaseSetInheritedFont(ZVObject *object, ZVFont *font);

// ---- Images by id or name -------------------------------------------------------------------

// Along the parent-script chains of the object and its owners (up to its stack), then the
// object's stack, the stacks it leads to and the open stacks. A cycle of parent scripts ends the
// walk of that chain.
ZVObject *ZVObjectResolveImageById(ZVObject *object, uint32_t id);
ZVObject *ZVObjectResolveImageByName(ZVObject *object, ZVNameRef name);
