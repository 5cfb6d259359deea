// The bitmap effects of a control: drop shadow, inner shadow, outer glow, inner glow and colour
// overlay, kept in one record (ZVObjectBitmapEffects of the drawing context) owned by the
// control (none without effects). Each effect is a
// colour word, a packed parameters word, a distance and a knockout bit; the stack file stores
// the present effects in a stream of its own order and bit layout, and scripts reach them as the
// properties "dropshadow" ... "coloroverlay" with their keys.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "graphics/drawing_context.h"
#include "graphics/print_context.h"
#include "system/stream.h"
#include "objects/stack_file_stream.h"
#include "script/exec_context.h"
#include "script/exec_value.h"

class ZVControl;

// Execution errors of the effect properties.
enum : uint16_t
{
    kZVExecErrorEffectUnknownKey = 686,
    kZVExecErrorEffectKeyNotApplicable = 687,
};

// The id of "dropshadow"; the five effect properties follow in kind order.
constexpr uint32_t kZVPropertyDropShadow = 649;

// Field access of the parameters word.
uint32_t ZVBitmapEffectGetBlendMode(const ZVBitmapEffect &effect);
uint32_t ZVBitmapEffectGetFilter(const ZVBitmapEffect &effect);
uint32_t ZVBitmapEffectGetSize(const ZVBitmapEffect &effect);
uint32_t ZVBitmapEffectGetSpread(const ZVBitmapEffect &effect);
uint32_t ZVBitmapEffectGetAngle(const ZVBitmapEffect &effect);
uint32_t ZVBitmapEffectGetRange(const ZVBitmapEffect &effect);
uint32_t ZVBitmapEffectGetSource(const ZVBitmapEffect &effect);
// The shadow's offset: cos and sin of the angle times the distance, rounded, y down.
void ZVBitmapEffectGetOffset(const ZVBitmapEffect &effect, int32_t &r_dx, int32_t &r_dy);

// A new record with the same contents (none for none); false when memory runs out.
bool ZVBitmapEffectsCopy(const ZVObjectBitmapEffects *source, ZVObjectBitmapEffects *&r_copy);
void ZVBitmapEffectsFree(ZVObjectBitmapEffects *effects);
bool ZVBitmapEffectsHas(const ZVObjectBitmapEffects *effects, ZVBitmapEffectKind kind);

// The stream: its length, writing it, and reading one (a new record). A length that does not
// cover the blocks the flags announce fails the read, so the next object's bytes are never
// taken as effects; a longer one is skipped past.
uint32_t ZVBitmapEffectsStreamSize(const ZVObjectBitmapEffects *effects);
bool ZVBitmapEffectsWriteBytes(const ZVObjectBitmapEffects *effects, uint8_t *r_bytes, uint32_t capacity);
bool ZVBitmapEffectsReadBytes(const uint8_t *bytes, uint32_t available, ZVObjectBitmapEffects *&r_effects,
                              uint32_t &r_consumed);
ZVIOStatus ZVBitmapEffectsWrite(const ZVObjectBitmapEffects *effects, ZVStreamHandle *stream);
ZVIOStatus ZVBitmapEffectsRead(ZVStreamHandle *stream, ZVObjectBitmapEffects *&r_effects);

// Nothing of the effects reaches outside the control (no drop shadow, no outer glow).
bool ZVBitmapEffectsStayInside(const ZVObjectBitmapEffects *effects);
// The area the effects can touch around the rectangle.
ZVRectangle ZVBitmapEffectsComputeClip(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect);
// The part of the content needed to draw what the effects show within the clip.
ZVRectangle ZVBitmapEffectsNeededArea(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect,
                                      const ZVRectangle &clip);

// The print context's bitmap effects (graphics/print_context.h): the two areas above.
class ZVControlPrintEffects final : public ZVPrintEffects
{
public:
    ZVRectangle NeededArea(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect,
                           const ZVRectangle &clip) override;
    ZVRectangle ComputeClip(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect) override;
};

// The property bodies: get by kind with a key (none or the empty name: the whole effect as an
// array); set answers in r_changed whether something changed. Errors 686 and 687 for keys.
bool ZVBitmapEffectsGetProperty(ZVExecContext &ctxt, ZVObjectBitmapEffects *effects, ZVBitmapEffectKind kind,
                                ZVNameRef key, ZVExecValue &r_value);
bool ZVBitmapEffectsSetProperty(ZVExecContext &ctxt, ZVObjectBitmapEffects *&x_effects, ZVBitmapEffectKind kind,
                                ZVNameRef key, const ZVExecValue &value, bool &r_changed);
