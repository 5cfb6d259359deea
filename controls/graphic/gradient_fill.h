// A graphic's gradient records: a kind, quality, mirror, wrap and repeat, three points in card
// coordinates (origin, primary and secondary) and a ramp of up to 255 stops. Scripts reach a
// record through nine keys, one at a time or all together as an array; the record is made on
// the first set and removed by setting the whole gradient to empty. The stored form is 15
// bytes and 6 per stop.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/drawing_context.h"
#include "script/exec_context.h"
#include "script/exec_value.h"

class ZVObjectOutputStream;
class ZVObjectInputStream;

enum ZVGradientFillKey : uint8_t
{
    kZVGradientFillKeyType = 0,
    kZVGradientFillKeyRamp = 1,
    kZVGradientFillKeyFrom = 2,
    kZVGradientFillKeyTo = 3,
    kZVGradientFillKeyVia = 4,
    kZVGradientFillKeyQuality = 5,
    kZVGradientFillKeyMirror = 6,
    kZVGradientFillKeyRepeat = 7,
    kZVGradientFillKeyWrap = 8,
};

// A linear black-to-white gradient across the middle of the rectangle; none without memory.
ZVGradientFill *ZVGradientFillCreate(const ZVRectangle &rect);
// A copy without the resize cache; none for none.
ZVGradientFill *ZVGradientFillCopy(const ZVGradientFill *gradient);
// Frees the record and empties the place.
void ZVGradientFillDestroy(ZVGradientFill *&x_gradient);
void ZVGradientFillUnsetCache(ZVGradientFill *gradient);

// The key of the name, compared without regard to case; none of the nine adds error 664.
bool ZVGradientFillLookupKey(ZVNameRef name, ZVGradientFillKey &r_key);
// One key (the empty string without a record) or all nine as an array (the empty array).
bool ZVGradientFillGetProperty(ZVExecContext &ctxt, const ZVGradientFill *gradient, ZVGradientFillKey key,
                               ZVExecValue &r_value);
bool ZVGradientFillGetArray(ZVExecContext &ctxt, const ZVGradientFill *gradient, ZVExecValue &r_value);
// Change one key or several; the place may get a new record or lose its record. The changed
// flag says the graphic should redraw. The value is borrowed.
bool ZVGradientFillSetProperty(ZVExecContext &ctxt, ZVGradientFill *&x_place, ZVGradientFillKey key,
                               ZVValueRef value, const ZVRectangle &rect, bool &r_changed);
bool ZVGradientFillSetArray(ZVExecContext &ctxt, ZVGradientFill *&x_place, const ZVExecValue &value,
                            const ZVRectangle &rect, bool &r_changed);

// One "offset,red,green,blue[,alpha]" line per stop.
std::string ZVGradientFillRampToText(const ZVGradientStop *ramp, uint32_t count);
// Replaces the ramp with the stops read (at most 255, sorted by offset); false when a number
// cannot be read (the stops read before it are kept).
bool ZVGradientFillRampFromText(ZVGradientFill *gradient, const std::string &text);

uint32_t ZVGradientFillMeasure(const ZVGradientFill *gradient);
uint32_t ZVGradientFillSave(const ZVGradientFill *gradient, ZVObjectOutputStream *output);
uint32_t ZVGradientFillLoad(ZVGradientFill *gradient, ZVObjectInputStream *input);
