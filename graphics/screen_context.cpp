// The screen drawing context over one graphics-layer context. Strokes are placed on pixel
// centres (half-pixel offsets) and rectangles shrink by the stroke inset, so that a one-pixel
// outline covers exactly one row of pixels; arcs and rounded corners are built from Bézier
// curves in half-pixel integer units, which keeps their pixels the same at every call.
#include "graphics/screen_context.h"

#include <algorithm>
#include <cmath>

#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// Ink → blend mode, by ink value.
const ZVGfxBlendMode kInkModes[kZVInkCount] = {
    28, 29, 30, kZVGfxBlendModeSourceOver, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    // srcBic and notSrcBic draw plain.
    kZVGfxBlendModeSourceOver, kZVGfxBlendModeSourceOver,
    44, 45, 46, 47, 48, 49, 50, 51,
    kZVGfxBlendModeClear, 52, 53, kZVGfxBlendModeSourceOver, kZVGfxBlendModeDestinationOver,
    kZVGfxBlendModeSourceIn, kZVGfxBlendModeDestinationIn, kZVGfxBlendModeSourceOut, kZVGfxBlendModeDestinationOut,
    kZVGfxBlendModeSourceAtop, kZVGfxBlendModeDestinationAtop, kZVGfxBlendModeXor, kZVGfxBlendModePlus,
    kZVGfxBlendModeMultiply, kZVGfxBlendModeScreen, kZVGfxBlendModeOverlay, kZVGfxBlendModeDarken,
    kZVGfxBlendModeLighten, kZVGfxBlendModeColorDodge, kZVGfxBlendModeColorBurn, kZVGfxBlendModeHardLight,
    kZVGfxBlendModeSoftLight, kZVGfxBlendModeDifference, kZVGfxBlendModeExclusion,
};

// An effect's 4-bit blend code → blend mode.
const ZVGfxBlendMode kEffectModes[16] = {
    kZVGfxBlendModeSourceOver, kZVGfxBlendModeMultiply,  kZVGfxBlendModeScreen,    kZVGfxBlendModeOverlay,
    kZVGfxBlendModeDarken,     kZVGfxBlendModeLighten,   kZVGfxBlendModeColorDodge, kZVGfxBlendModeColorBurn,
    kZVGfxBlendModeHardLight,  kZVGfxBlendModeSoftLight, kZVGfxBlendModeDifference, kZVGfxBlendModeExclusion,
    kZVGfxBlendModeHue,        kZVGfxBlendModeSaturation, kZVGfxBlendModeColor,    kZVGfxBlendModeLuminosity,
};

// Engine caps 1-3 and joins 0-2 in the graphics layer's numbering.
const ZVGfxCapStyle kCaps[3] = {0, 1, 2};   // butt, round, square
// Joins index this table directly, while caps start at 1 and need one subtracted before the lookup
// in kCaps; SetLineStyle checks both ranges first.
const ZVGfxJoinStyle kJoins[3] = {1, 2, 0}; // round, miter, bevel

// The control length of a quarter of a circle of radius r, as a fraction 36195 / 65536.
constexpr int32_t kQuarterControl = 36195;

constexpr double kPi = 3.14159265358979323846;

// Rounds toward zero, not down: -1.5 becomes -1.
float Trunc(double value) { return float(std::trunc(value)); }

ZVGfxRectangle ToFloat(const ZVRectangle &rect)
{
    return ZVGfxRectangle{float(rect.x), float(rect.y), float(rect.width), float(rect.height)};
}

// An effect packs its settings in one word: blend code in bits 0-3, size in bits 7-14, spread in
// bits 15-22 and, for shadows, the angle from bit 23 up. A size of 5 is stored as 5 << 7 = 640.
uint32_t EffectSize(uint32_t parameters) { return (parameters >> 7) & 0xff; }
uint32_t EffectSpread(uint32_t parameters) { return (parameters >> 15) & 0xff; }

// Offsets from the angle (bits 23-31) and the distance, y growing downward.
void EffectOffset(const ZVBitmapEffect &effect, float &r_x, float &r_y)
{
    // The angle is in whole degrees and the distance takes the low 15 bits of its field. Adding
    // 0.5 before the floor rounds to whole pixels: angle 90 with distance 4 gives (0, 4), a shift
    // straight down.
    double angle = double(effect.parameters >> 23) * kPi / 180.0;
    double distance = double(effect.distance & 0x7fff);
    r_x = float(std::floor(std::cos(angle) * distance + 0.5));
    r_y = float(std::floor(std::sin(angle) * distance + 0.5));
}
} // namespace

ZVGfxBlendMode ZVInkGetBlendMode(uint32_t ink)
{
    // An ink value past the end of the table falls back to plain drawing instead of reading
    // outside it.
    return ink < kZVInkCount ? kInkModes[ink] : kZVGfxBlendModeSourceOver;
}

// The mask keeps the index within the 16 entries, so callers can pass an effect's whole parameters
// word without picking out the blend code first.
ZVGfxBlendMode ZVBitmapEffectGetGfxBlendMode(uint32_t code) { return kEffectModes[code & 0x0f]; }

void ZVBitmapEffectsToGfx(const ZVObjectBitmapEffects &effects, ZVGfxBitmapEffects &r_effects)
{
    // Everything is reset first, so an effect whose flag is clear leaves no old settings behind.
    // The five blocks below are independent: each tests one flag, then fills its own part and sets
    // the matching layer flag.
    r_effects = ZVGfxBitmapEffects{};
    const ZVBitmapEffect *e = effects.effects;
    if ((effects.flags & kZVBitmapEffectFlagColorOverlay) != 0)
    {
        const ZVBitmapEffect &overlay = e[kZVBitmapEffectKindColorOverlay];
        r_effects.flags |= kZVGfxBitmapEffectColorOverlay;
        r_effects.color_overlay.color = overlay.color;
        r_effects.color_overlay.blend_mode = ZVBitmapEffectGetGfxBlendMode(overlay.parameters);
    }
    if ((effects.flags & kZVBitmapEffectFlagInnerGlow) != 0)
    {
        const ZVBitmapEffect &glow = e[kZVBitmapEffectKindInnerGlow];
        r_effects.flags |= kZVGfxBitmapEffectInnerGlow;
        r_effects.inner_glow.color = glow.color;
        r_effects.inner_glow.blend_mode = ZVBitmapEffectGetGfxBlendMode(glow.parameters);
        r_effects.inner_glow.size = float(EffectSize(glow.parameters));
        // The stored 0-255 spread becomes a fraction from 0 to 1; 51 gives 0.2. The size above
        // stays a plain number.
        r_effects.inner_glow.spread = float(EffectSpread(glow.parameters)) / 255.0f;
        // Bit 31 set means from the centre; the layer's bit means from the edges.
        r_effects.inner_glow.source = (glow.parameters >> 31) != 0 ? 0 : 1;
    }
    if ((effects.flags & kZVBitmapEffectFlagInnerShadow) != 0)
    {
        const ZVBitmapEffect &shadow = e[kZVBitmapEffectKindInnerShadow];
        r_effects.flags |= kZVGfxBitmapEffectInnerShadow;
        r_effects.inner_shadow.color = shadow.color;
        r_effects.inner_shadow.blend_mode = ZVBitmapEffectGetGfxBlendMode(shadow.parameters);
        r_effects.inner_shadow.size = float(EffectSize(shadow.parameters));
        r_effects.inner_shadow.spread = float(EffectSpread(shadow.parameters)) / 255.0f;
        EffectOffset(shadow, r_effects.inner_shadow.x_offset, r_effects.inner_shadow.y_offset);
    }
    if ((effects.flags & kZVBitmapEffectFlagOuterGlow) != 0)
    {
        const ZVBitmapEffect &glow = e[kZVBitmapEffectKindOuterGlow];
        r_effects.flags |= kZVGfxBitmapEffectOuterGlow;
        r_effects.outer_glow.color = glow.color;
        r_effects.outer_glow.blend_mode = ZVBitmapEffectGetGfxBlendMode(glow.parameters);
        r_effects.outer_glow.size = float(EffectSize(glow.parameters));
        r_effects.outer_glow.spread = float(EffectSpread(glow.parameters)) / 255.0f;
    }
    if ((effects.flags & kZVBitmapEffectFlagDropShadow) != 0)
    {
        const ZVBitmapEffect &shadow = e[kZVBitmapEffectKindDropShadow];
        r_effects.flags |= kZVGfxBitmapEffectDropShadow;
        r_effects.drop_shadow.color = shadow.color;
        r_effects.drop_shadow.blend_mode = ZVBitmapEffectGetGfxBlendMode(shadow.parameters);
        r_effects.drop_shadow.size = float(EffectSize(shadow.parameters));
        r_effects.drop_shadow.spread = float(EffectSpread(shadow.parameters)) / 255.0f;
        EffectOffset(shadow, r_effects.drop_shadow.x_offset, r_effects.drop_shadow.y_offset);
        // Only the lowest bit of the stored knockout value counts.
        r_effects.drop_shadow.knockout = shadow.knockout & 1;
    }
}

// ---- Construction -------------------------------------------------------------------------------

ZVGraphicsContext::ZVGraphicsContext(uint32_t width, uint32_t height, bool has_alpha)
{
    // The member is assigned only when creation succeeds. Initialize still runs after a failure,
    // because it sets the background colour before it looks at the context.
    ZVGfxContext *context = nullptr;
    if (ZVGfxContextCreate(width, height, has_alpha, context))
        m_context = context;
    Initialize();
}

ZVGraphicsContext::ZVGraphicsContext(uint32_t width, uint32_t height, uint32_t stride, void *pixels, bool has_alpha)
{
    ZVGfxContext *context = nullptr;
    if (ZVGfxContextCreateWithPixels(width, height, stride, pixels, has_alpha, context))
        m_context = context;
    Initialize();
}

// Takes its own reference to a context that already exists; the destructor's release balances it,
// so the caller keeps responsibility for its own reference.
ZVGraphicsContext::ZVGraphicsContext(ZVGfxContext *context) : m_context(ZVGfxContextRetain(context)) { Initialize(); }

ZVGraphicsContext::~ZVGraphicsContext()
{
    // The pattern reference was taken by SetFillStyle and is given back here if no later call has
    // replaced it.
    if (m_pattern != nullptr)
        ZVTheDrawingPatterns.Get().Release(m_pattern);
    ZVGfxContextRelease(m_context);
    ZVMemoryDeleteArray(m_dash_lengths);
}

void ZVGraphicsContext::Initialize()
{
    m_background = ZVDrawingGetColors().black;
    if (m_context == nullptr)
        return;
    // A device transform that is not integral cannot land edges on whole pixels: smooth them.
    ZVGfxAffineTransform device = ZVGfxContextGetDeviceTransform(m_context);
    // All six parts are tested: a scale of 2 or a shift of 3 leaves smoothing under the caller's
    // control, while a scale of 1.5 or a shift of 0.5 forces it on for the life of this object.
    const float parts[6] = {device.a, device.b, device.c, device.d, device.tx, device.ty};
    for (float part : parts)
        if (part != std::floor(part))
            m_antialias_forced = true;
    if (m_antialias_forced)
        ZVGfxContextSetShouldAntialias(m_context, true);
    ZVGfxContextSetFlatness(m_context, 0.0625f);
}

// ---- Layers, state and clip ---------------------------------------------------------------------

void ZVGraphicsContext::BeginLayer(bool isolated) { ZVGfxContextBeginLayer(m_context, isolated); }

bool ZVGraphicsContext::BeginLayerWithEffects(const ZVObjectBitmapEffects &effects, const ZVRectangle &rect)
{
    // The engine's packed effects are unpacked into a local structure in the layer's own form. The
    // layer opened here is closed by EndLayer, the same call that closes one from BeginLayer.
    ZVGfxBitmapEffects layer_effects;
    ZVBitmapEffectsToGfx(effects, layer_effects);
    ZVGfxContextBeginLayerWithEffects(m_context, ToFloat(rect), layer_effects);
    return true;
}

void ZVGraphicsContext::EndLayer() { ZVGfxContextEndLayer(m_context); }

ZVDrawingContextKind ZVGraphicsContext::GetKind() { return kZVDrawingContextKindScreen; }

ZVDrawingContextKind ZVSnapshotContext::GetKind() { return kZVDrawingContextKindSnapshot; }

bool ZVGraphicsContext::ChangeOpaque(bool) { return true; }

void ZVGraphicsContext::Reserved1() {}

void ZVGraphicsContext::Save() { ZVGfxContextSave(m_context); }

void ZVGraphicsContext::Restore() { ZVGfxContextRestore(m_context); }

// The rectangle is passed on as it stands, without the snapping to device pixels that SetClip
// does.
void ZVGraphicsContext::ClipToRect(const ZVRectangle &rect) { ZVGfxContextClipToRect(m_context, ToFloat(rect)); }

void ZVGraphicsContext::SetClip(const ZVRectangle &rect)
{
    if (m_context == nullptr)
        return;
    // Whole device pixels, so that the clip's edges never cut a pixel in part.
    ZVGfxAffineTransform device = ZVGfxContextGetDeviceTransform(m_context);
    // The rectangle is mapped to device space, grown outward to whole pixels, then mapped back. At
    // a scale of 1.5, a span from 1 to 4 maps to 1.5 to 6, grows to 1 to 6, and returns as about
    // 0.67 to 4. The way back needs a device transform that can be inverted.
    ZVGfxRectangle mapped = ZVGfxRectangleApplyTransform(ToFloat(rect), device);
    float left = std::floor(mapped.x), top = std::floor(mapped.y);
    float right = std::ceil(mapped.x + mapped.width), bottom = std::ceil(mapped.y + mapped.height);
    ZVGfxRectangle whole = {left, top, right - left, bottom - top};
    ZVGfxContextSetClipToRect(m_context, ZVGfxRectangleApplyTransform(whole, ZVGfxTransformInvert(device)));
}

ZVRectangle ZVGraphicsContext::GetClip()
{
    if (m_context == nullptr)
        return ZVRectangle{0, 0, 0, 0};
    ZVGfxIntegerRectangle bounds = ZVGfxRectangleGetIntegerBounds(ZVGfxContextGetClipBounds(m_context));
    // Held to card coordinates a 16-bit rectangle can say, so a far clip never wraps round.
    int64_t left = std::clamp<int64_t>(bounds.x, INT16_MIN, INT16_MAX);
    int64_t top = std::clamp<int64_t>(bounds.y, INT16_MIN, INT16_MAX);
    // Using left as the lower limit keeps the width from going negative, even for a clip wholly
    // beyond the range. The widest result runs from -32768 to 32767, whose width of 65535 just
    // fits the unsigned 16-bit field; top and bottom work the same way.
    int64_t right = std::clamp<int64_t>(int64_t(bounds.x) + bounds.width, left, INT16_MAX);
    int64_t bottom = std::clamp<int64_t>(int64_t(bounds.y) + bounds.height, top, INT16_MAX);
    return ZVRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// The clip stays as it was; a caller that wants a different one has to give it through SetClip.
void ZVGraphicsContext::ResetClip() {}

// The shift is negated so that the given point moves to the corner: after SetOrigin(10, 20),
// something drawn at (10, 20) appears at (0, 0). It is applied on top of the current transform, so
// calls add up until ClearOrigin resets it.
void ZVGraphicsContext::SetOrigin(int16_t x, int16_t y) { ZVGfxContextTranslateCTM(m_context, -float(x), -float(y)); }

// This resets the whole current transform, not just the shift made by SetOrigin.
void ZVGraphicsContext::ClearOrigin() { ZVGfxContextResetCTM(m_context); }

void ZVGraphicsContext::SetAntialiased(bool antialiased)
{
    // When the constructor found a fractional device transform, smoothing stays on and the
    // caller's choice is ignored.
    if (!m_antialias_forced)
        ZVGfxContextSetShouldAntialias(m_context, antialiased);
}

// ---- Paint --------------------------------------------------------------------------------------

void ZVGraphicsContext::SetInk(ZVInk ink)
{
    // The ink is kept as given, because several inks share one blend mode and GetInk could not
    // work it out from the context.
    m_ink = ink;
    ZVGfxContextSetBlendMode(m_context, ZVInkGetBlendMode(ink));
}

ZVInk ZVGraphicsContext::GetInk() { return m_ink; }

void ZVGraphicsContext::SetOpacity(uint8_t opacity)
{
    // The byte is kept beside the fraction sent to the layer, so GetOpacity returns exactly what
    // was set: 128 goes out as about 0.502 and is still read back as 128.
    m_opacity = opacity;
    ZVGfxContextSetOpacity(m_context, float(opacity) / 255.0f);
}

uint8_t ZVGraphicsContext::GetOpacity() { return m_opacity; }

void ZVGraphicsContext::SetForeground(const ZVColor &color)
{
    // Only the high byte of each 16-bit channel is used: 0x80FF gives 0x80, or 128 / 255. Fill and
    // stroke get the same colour with alpha 1, since transparency is set separately through
    // SetOpacity.
    float red = float(color.red >> 8) / 255.0f, green = float(color.green >> 8) / 255.0f;
    float blue = float(color.blue >> 8) / 255.0f;
    ZVGfxContextSetFillRGBAColor(m_context, red, green, blue, 1.0f);
    ZVGfxContextSetStrokeRGBAColor(m_context, red, green, blue, 1.0f);
}

// This is only stored; the context is not touched. DrawTextRange uses it to fill the box behind
// opaque text.
void ZVGraphicsContext::SetBackground(const ZVColor &color) { m_background = color; }

// With lengths 1, 1 and phase 0, a line starting at x = 0.5 begins half way through its first
// dash, so that dash ends at 1.0 and the gap runs from 1.0 to 2.0.
void ZVGraphicsContext::ApplyDashes()
{
    // Strokes run through pixel centres: half a pixel into the pattern puts the dash ends on
    // pixel edges, so one-pixel dots fall on whole pixels.
    ZVGfxContextSetStrokeDashes(m_context, m_dash_phase + 0.5f, m_dash_lengths, m_dash_count);
}

void ZVGraphicsContext::SetDashes(uint16_t phase, const uint8_t *lengths, uint16_t count)
{
    // The old array goes first, and the pointer and count are cleared with it. An empty list or a
    // failed allocation then leaves no pattern at all, not a count without an array behind it.
    ZVMemoryDeleteArray(m_dash_lengths);
    m_dash_lengths = nullptr;
    m_dash_count = 0;
    m_dash_phase = float(phase);
    if (count != 0 && lengths != nullptr && ZVMemoryNewArray(count, m_dash_lengths))
    {
        // A zero length would stop the dash walk; a hundredth of a pixel draws a dot's cap.
        for (uint32_t i = 0; i < count; i++)
            m_dash_lengths[i] = lengths[i] == 0 ? 0.01f : float(lengths[i]);
        // The count is set once the array is filled, so it is nonzero only when there are lengths
        // to go with it.
        m_dash_count = count;
    }
    // With another line style the pattern is just remembered; SetLineStyle applies it when the
    // style becomes dashed.
    if (m_line_style == kZVLineStyleDashed)
        ApplyDashes();
}

void ZVGraphicsContext::SetFillStyle(int16_t style, ZVPatternRef pattern, int16_t x, int16_t y)
{
    if (m_pattern != nullptr)
        ZVTheDrawingPatterns.Get().Release(m_pattern);
    m_pattern = nullptr;
    // The style is recorded even when it asks for a pattern and none is given. That case falls
    // through to the end of the method and gets the unstippled paint style.
    m_fill_style = style;
    if (style == kZVFillStylePattern && pattern != nullptr)
    {
        ZVDrawingPatterns &patterns = ZVTheDrawingPatterns.Get();
        ZVGfxImage *image = nullptr;
        ZVGfxAffineTransform transform;
        ZVGfxFilterQuality filter = 0;
        // Lock is given the device transform along with the pattern and fills in the image,
        // transform and filter to paint with. Without a context, identity is used.
        ZVGfxAffineTransform device =
            m_context != nullptr ? ZVGfxContextGetDeviceTransform(m_context) : ZVGfxTransformMakeIdentity();
        // A pattern is never stippled, whatever style came before it.
        ZVGfxContextSetFillPaintStyle(m_context, 0);
        ZVGfxContextSetStrokePaintStyle(m_context, 0);
        if (patterns.Lock(pattern, device, image, transform, filter))
        {
            // The pattern's own transform is combined with a move to x, y, so its tiles line up
            // with the given origin. Fill and stroke receive the same placement and match where
            // they meet.
            ZVGfxAffineTransform placed = ZVGfxTransformConcat(ZVGfxTransformMakeTranslation(x, y), transform);
            ZVGfxContextSetFillPattern(m_context, image, placed, filter);
            ZVGfxContextSetStrokePattern(m_context, image, placed, filter);
            patterns.Unlock(pattern, image);
        }
        // The reference is taken whether or not the lock succeeded, so GetFillStyle reports the
        // requested pattern in both cases. The next SetFillStyle or the destructor releases it.
        m_pattern = patterns.Retain(pattern);
        m_pattern_x = x;
        m_pattern_y = y;
        return;
    }
    // Both stippled styles select paint style 1 and everything else selects 0, for fills and
    // strokes alike.
    ZVGfxPaintStyle paint = style == kZVFillStyleStippled || style == kZVFillStyleOpaqueStippled ? 1 : 0;
    ZVGfxContextSetFillPaintStyle(m_context, paint);
    ZVGfxContextSetStrokePaintStyle(m_context, paint);
}

void ZVGraphicsContext::GetFillStyle(int16_t &r_style, ZVPatternRef &r_pattern, int16_t &r_x, int16_t &r_y)
{
    // The pattern is handed out without an extra reference: it is held only until the next
    // SetFillStyle or the destructor, so a caller that needs it longer must retain it. The x and y
    // are those of the last pattern set and are not cleared by other styles.
    r_style = m_fill_style;
    r_pattern = m_pattern;
    r_x = int16_t(m_pattern_x);
    r_y = int16_t(m_pattern_y);
}

void ZVGraphicsContext::SetLineStyle(uint16_t width, int16_t style, int16_t cap, int16_t join)
{
    // The flag bits are removed before anything else, so the range test below sees the bare cap
    // number and GetLineStyle returns the cap without them.
    cap = int16_t(cap & ~kZVLineCapFlagMask);
    m_line_width = width;
    m_line_style = style;
    m_cap = cap;
    m_join = join;
    ZVGfxContextSetStrokeWidth(m_context, float(width));
    // A cap outside 1-3 is recorded in the member but leaves the layer's cap as it was; the join
    // below follows the same rule with its range 0-2.
    if (cap >= kZVLineCapButt && cap <= kZVLineCapSquare)
        ZVGfxContextSetStrokeCapStyle(m_context, kCaps[cap - 1]);
    // Solid clears the layer's dashes but keeps the stored lengths, so a later switch to dashed
    // brings them back through ApplyDashes. Any other style leaves the layer's dashes as they are.
    if (style == kZVLineStyleSolid)
        ZVGfxContextSetStrokeDashes(m_context, 0.0f, nullptr, 0);
    else if (style == kZVLineStyleDashed)
        ApplyDashes();
    if (join >= kZVLineJoinRound && join <= kZVLineJoinBevel)
        ZVGfxContextSetStrokeJoinStyle(m_context, kJoins[join]);
}

void ZVGraphicsContext::GetLineStyle(uint16_t &r_width, int16_t &r_style, int16_t &r_cap, int16_t &r_join)
{
    r_width = m_line_width;
    r_style = m_line_style;
    r_cap = m_cap;
    r_join = m_join;
}

void ZVGraphicsContext::SetMiterLimit(double limit)
{
    // The double is kept so that GetMiterLimit returns the exact value, not one rounded by the
    // conversion to float.
    m_miter_limit = limit;
    ZVGfxContextSetStrokeMiterLimit(m_context, float(limit));
}

double ZVGraphicsContext::GetMiterLimit() { return m_miter_limit; }

void ZVGraphicsContext::SetGradient(const ZVGradientFill *gradient)
{
    // A missing gradient, one without stops or ramp, or one of kind none leaves the current paint
    // unchanged.
    if (gradient == nullptr || gradient->stop_count == 0 || gradient->ramp == nullptr)
        return;
    uint32_t kind = gradient->flags & kZVGradientFillKindMask;
    if (kind == kZVGradientFillKindNone)
        return;
    // Kinds 4 to 9 map to the layer's 1 to 6 by subtracting 3, so 6 becomes 3; any other kind is
    // drawn as linear.
    ZVGfxGradientKind gfx_kind = kind >= 4 && kind <= 9 ? ZVGfxGradientKind(kind - 3) : kZVGfxGradientKindLinear;
    float *offsets = nullptr;
    uint32_t *colors = nullptr;
    uint32_t count = gradient->stop_count;
    // If the first allocation fails, the second is not tried. If only the second fails, the
    // offsets are freed here and the paint keeps its earlier setting.
    if (!ZVMemoryNewArray(count, offsets) || !ZVMemoryNewArray(count, colors))
    {
        ZVMemoryDeleteArray(offsets);
        return;
    }
    for (uint32_t i = 0; i < count; i++)
    {
        // Stop offsets are 16-bit fractions of the ramp: 0 is the start, 65535 is exactly 1.0, and
        // 32768 is just over one half.
        offsets[i] = float(gradient->ramp[i].offset / 65535.0);
        colors[i] = gradient->ramp[i].color;
    }
    bool mirror = (gradient->flags & kZVGradientFillMirror) != 0;
    bool wrap = (gradient->flags & kZVGradientFillWrap) != 0;
    uint32_t quality = (gradient->flags & kZVGradientFillQualityMask) >> kZVGradientFillQualityShift;
    // Quality 1 selects layer filter 2; every other quality value selects filter 0.
    ZVGfxFilterQuality filter = quality == 1 ? 2 : 0;
    // The frame: the primary axis in a, b, the secondary in c, d, the origin in tx, ty.
    ZVGfxAffineTransform frame = {float(gradient->primary_x - gradient->origin_x),
                                  float(gradient->primary_y - gradient->origin_y),
                                  float(gradient->secondary_x - gradient->origin_x),
                                  float(gradient->secondary_y - gradient->origin_y),
                                  float(gradient->origin_x),
                                  float(gradient->origin_y)};
    // The frame holds differences from the origin, not end points: origin (10, 10), primary (110,
    // 10) and secondary (10, 60) give {100, 0, 0, 50, 10, 10}. The same gradient is set for fill
    // and stroke, so an outline and its interior share one run of colour.
    ZVGfxContextSetFillGradient(m_context, gfx_kind, offsets, colors, count, mirror, wrap, gradient->repeat, frame,
                                filter);
    ZVGfxContextSetStrokeGradient(m_context, gfx_kind, offsets, colors, count, mirror, wrap, gradient->repeat, frame,
                                  filter);
    ZVMemoryDeleteArray(offsets);
    ZVMemoryDeleteArray(colors);
}

// ---- Lines and shapes ---------------------------------------------------------------------------

ZVGfxRectangle ZVGraphicsContext::Inset(const ZVRectangle &rect, float e) const
{
    // The inset comes off both sides, and a size that would go negative becomes zero: a width of 3
    // with an inset of 2 gives 0, not -1. The position still moves in by the full inset.
    float width = float(rect.width) - 2 * e, height = float(rect.height) - 2 * e;
    return ZVGfxRectangle{float(rect.x) + e, float(rect.y) + e, width < 0 ? 0 : width, height < 0 ? 0 : height};
}

float ZVGraphicsContext::StrokeInset(bool inside) const
{
    // A stroke extends half its width to either side of its path. A line of width 1 drawn inside a
    // rectangle from 0 to 10 runs along 0.5 and 9.5 and so covers up to the edges exactly. Width 0
    // is moved to pixel centres whatever the caller asks.
    if (m_line_width == 0)
        return 0.5f;
    return inside ? float(m_line_width) / 2 : 0.0f;
}

float ZVGraphicsContext::FillInset(bool inset) const
{
    // An inset fill stops at the centre line of a stroke drawn inside the same rectangle, so the
    // two meet without a gap. Unlike StrokeInset, a width of 0 has no effect here unless an inset
    // is asked for.
    if (!inset)
        return 0.0f;
    return m_line_width == 0 ? 0.5f : float(m_line_width) / 2;
}

void ZVGraphicsContext::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    ZVGfxContextBeginPath(m_context);
    // Both ends move to pixel centres, so a horizontal line of width 1 at y = 5 runs along 5.5 and
    // covers the row from 5 to 6.
    ZVGfxContextAddLine(m_context, x1 + 0.5f, y1 + 0.5f, x2 + 0.5f, y2 + 0.5f);
    ZVGfxContextStroke(m_context);
}

void ZVGraphicsContext::DrawLines(const ZVPoint *points, uint16_t count, bool closed)
{
    if (count == 0 || points == nullptr)
        return;
    if (count == 1)
    {
        // A single point has no direction to stroke, so it is added as a dot with fixed join, cap
        // and miter settings. The save and restore keep those from replacing the caller's line
        // style.
        ZVGfxContextSave(m_context);
        ZVGfxContextSetStrokeJoinStyle(m_context, 2); // miter
        ZVGfxContextSetStrokeCapStyle(m_context, 0);  // butt
        ZVGfxContextSetStrokeMiterLimit(m_context, 4.0f);
        ZVGfxContextBeginPath(m_context);
        ZVGfxContextAddDot(m_context, points[0].x + 0.5f, points[0].y + 0.5f);
        ZVGfxContextStroke(m_context);
        ZVGfxContextRestore(m_context);
        return;
    }
    ZVGfxPoint *centred = nullptr;
    if (!ZVMemoryNewArray(count, centred))
        return;
    // The points are copied because the caller's array is const and holds whole coordinates, while
    // the path needs centres. If the copy cannot be allocated, nothing is drawn.
    for (uint32_t i = 0; i < count; i++)
        centred[i] = ZVGfxPoint{points[i].x + 0.5f, points[i].y + 0.5f};
    ZVGfxContextBeginPath(m_context);
    if (closed)
        ZVGfxContextAddPolygon(m_context, centred, count);
    else
        ZVGfxContextAddPolyline(m_context, centred, count);
    ZVGfxContextStroke(m_context);
    ZVMemoryDeleteArray(centred);
}

void ZVGraphicsContext::DrawSegments(const ZVLineSegment *segments, uint16_t count)
{
    if (segments == nullptr)
        return;
    ZVGfxContextBeginPath(m_context);
    for (uint32_t i = 0; i < count; i++)
    {
        // Each segment starts with its own move, so consecutive segments are not joined, and one
        // stroke call draws them all. Coordinates go in as given, without the half-pixel shift
        // that DrawLine adds.
        ZVGfxContextMoveTo(m_context, segments[i].x1, segments[i].y1);
        ZVGfxContextLineTo(m_context, segments[i].x2, segments[i].y2);
    }
    ZVGfxContextStroke(m_context);
}

void ZVGraphicsContext::StrokeRect(const ZVRectangle &rect, bool inside)
{
    ZVGfxContextBeginPath(m_context);
    ZVGfxContextAddRectangle(m_context, Inset(rect, StrokeInset(inside)));
    ZVGfxContextStroke(m_context);
}

void ZVGraphicsContext::FillRect(const ZVRectangle &rect, bool inset)
{
    ZVGfxContextBeginPath(m_context);
    ZVGfxContextAddRectangle(m_context, Inset(rect, FillInset(inset)));
    ZVGfxContextFill(m_context);
}

void ZVGraphicsContext::FillRects(const ZVRectangle *rects, uint16_t count)
{
    if (rects == nullptr)
        return;
    ZVGfxContextBeginPath(m_context);
    // All rectangles go into one path and are filled by a single call. They keep their full size,
    // with no inset for the line width.
    for (uint32_t i = 0; i < count; i++)
        ZVGfxContextAddRectangle(m_context, ToFloat(rects[i]));
    ZVGfxContextFill(m_context);
}

void ZVGraphicsContext::FillPolygon(const ZVPoint *points, uint16_t count)
{
    if (points == nullptr || count == 0)
        return;
    ZVGfxPoint *moved = nullptr;
    if (!ZVMemoryNewArray(count, moved))
        return;
    // A quarter pixel in: edges on whole coordinates then fill the pixels whose centres they hold.
    for (uint32_t i = 0; i < count; i++)
        moved[i] = ZVGfxPoint{points[i].x + 0.25f, points[i].y + 0.25f};
    ZVGfxContextBeginPath(m_context);
    ZVGfxContextAddPolygon(m_context, moved, count);
    ZVGfxContextFill(m_context);
    ZVMemoryDeleteArray(moved);
}

void ZVGraphicsContext::AddRoundRectPath(const ZVGfxRectangle &rect, float radius)
{
    // From here on, coordinates are integers in half pixels, so the 0.5 inset of a thin stroke is
    // held exactly as 1. Finer fractions are cut off toward zero.
    int32_t x = int32_t(Trunc(2.0 * rect.x)), y = int32_t(Trunc(2.0 * rect.y));
    int32_t w = int32_t(Trunc(2.0 * rect.width)), h = int32_t(Trunc(2.0 * rect.height));
    int32_t d = int32_t(Trunc(2.0 * radius));
    // The radius is limited on each axis separately to half the side. For a width of 10 and radius
    // 8, w is 20 and d is 16, so rx is 10; a taller side can keep the full 16, which makes the
    // corner elliptical.
    int32_t rx = d < w / 2 ? d : w / 2, ry = d < h / 2 ? d : h / 2;
    // The control length is cut to a whole half pixel: for rx 16 it is 16 * 36195 / 65536 = 8.
    int32_t kx = rx * kQuarterControl / 65536, ky = ry * kQuarterControl / 65536;
    int32_t right = x + w, bottom = y + h;
    auto half = [](int32_t value) { return float(value) * 0.5f; };
    ZVGfxContext *c = m_context;
    ZVGfxContextBeginPath(c);
    // The path starts on the top edge, just before the top right corner, and runs clockwise on the
    // screen: a curve for each corner with a line along each side. Closing the subpath draws the
    // top edge.
    ZVGfxContextMoveTo(c, half(right - rx), half(y));
    ZVGfxContextCubicTo(c, half(right - rx + kx), half(y), half(right), half(y + ry - ky), half(right), half(y + ry));
    ZVGfxContextLineTo(c, half(right), half(bottom - ry));
    ZVGfxContextCubicTo(c, half(right), half(bottom - ry + ky), half(right - rx + kx), half(bottom), half(right - rx),
                        half(bottom));
    ZVGfxContextLineTo(c, half(x + rx), half(bottom));
    ZVGfxContextCubicTo(c, half(x + rx - kx), half(bottom), half(x), half(bottom - ry + ky), half(x),
                        half(bottom - ry));
    ZVGfxContextLineTo(c, half(x), half(y + ry));
    ZVGfxContextCubicTo(c, half(x), half(y + ry - ky), half(x + rx - kx), half(y), half(x + rx), half(y));
    ZVGfxContextCloseSubpath(c);
}

void ZVGraphicsContext::StrokeRoundRect(const ZVRectangle &rect, uint16_t corner, bool inside)
{
    // The corner value is a diameter, so 16 gives a radius of 8. The path builder also begins a
    // new path, which is why there is no separate begin call here.
    AddRoundRectPath(Inset(rect, StrokeInset(inside)), float(corner) / 2);
    ZVGfxContextStroke(m_context);
}

void ZVGraphicsContext::FillRoundRect(const ZVRectangle &rect, uint16_t corner, bool inset)
{
    AddRoundRectPath(Inset(rect, FillInset(inset)), float(corner) / 2);
    ZVGfxContextFill(m_context);
}

bool ZVGraphicsContext::AddArcPath(const ZVGfxRectangle &rect, uint16_t start, uint16_t span, bool sector)
{
    // False means that no path was begun, so callers must not stroke or fill: the context could
    // still hold an earlier path.
    if (rect.width == 0 || rect.height == 0 || span == 0)
        return false;
    // Angles are whole degrees. A span over 360 is cut to one full turn, and the start is reduced
    // to 0-359.
    uint32_t remaining = span > 360 ? 360 : span;
    uint32_t a = start % 360;
    // The centre and radii are in half pixels, so the rectangle's width is itself the horizontal
    // radius. For x = 0.5 and width 9, cx is 10 and rx is 9, meaning a centre at 5 and a radius of
    // 4.5 pixels.
    double cx = Trunc(2.0 * rect.x + rect.width), cy = Trunc(2.0 * rect.y + rect.height);
    double rx = Trunc(rect.width), ry = Trunc(rect.height);
    auto half = [](double value) { return float(std::trunc(value)) * 0.5f; };
    ZVGfxContextBeginPath(m_context);
    bool first = true;
    while (remaining > 0)
    {
        // Each piece ends at the next quarter boundary or at the end of the span, because one
        // cubic curve follows an ellipse closely only over a limited angle. Start 30 with span 100
        // gives 30-90, then 90-130.
        uint32_t piece = 90 - a % 90;
        if (piece > remaining)
            piece = remaining;
        uint32_t b = a + piece;
        double lx, ly;
        if (piece == 90)
        {
            // A full quarter uses the same ratio and cut-off as the rounded corners, so equal
            // radii give equal curves: a radius of 20 half pixels has a control length of 11.
            lx = double(int32_t(rx) * kQuarterControl / 65536);
            ly = double(int32_t(ry) * kQuarterControl / 65536);
        }
        else
        {
            // Shorter pieces use the usual length of 4/3 * tan(angle / 4) times the radius;
            // dividing by 720 covers both the quarter angle and the change to radians. For 60
            // degrees and a radius of 20 this gives 7.
            double t = std::tan(double(piece) * kPi / 720.0);
            lx = std::trunc(t * 4 * rx / 3);
            ly = std::trunc(t * 4 * ry / 3);
        }
        double ra = double(a) * kPi / 180.0, rb = double(b) * kPi / 180.0;
        if (first)
        {
            // Only the first piece moves the pen; the others continue from where the last one
            // ended, which keeps the arc a single subpath. Angle 0 points right, and subtracting
            // the sine makes angles grow counterclockwise on a screen whose y runs downward.
            ZVGfxContextMoveTo(m_context, half(cx + rx * std::cos(ra)), half(cy - ry * std::sin(ra)));
            first = false;
        }
        // The control points lie on the tangents at the two ends, forward from the start angle and
        // back from the end angle, so neighbouring pieces meet smoothly. Every coordinate is cut
        // to a half pixel.
        ZVGfxContextCubicTo(m_context, half(cx + rx * std::cos(ra) - lx * std::sin(ra)),
                            half(cy - ry * std::sin(ra) - ly * std::cos(ra)),
                            half(cx + rx * std::cos(rb) + lx * std::sin(rb)),
                            half(cy - ry * std::sin(rb) + ly * std::cos(rb)), half(cx + rx * std::cos(rb)),
                            half(cy - ry * std::sin(rb)));
        a = b;
        remaining -= piece;
    }
    // A sector is closed through the centre, which adds the two straight sides. An open arc is
    // closed only for a full turn, so that its ends join instead of getting caps.
    if (sector)
    {
        ZVGfxContextLineTo(m_context, half(cx), half(cy));
        ZVGfxContextCloseSubpath(m_context);
    }
    else if (span >= 360)
        ZVGfxContextCloseSubpath(m_context);
    return true;
}

void ZVGraphicsContext::StrokeArc(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside)
{
    // The arc is left open: a span of 90 strokes just the curve, while StrokeSector also draws the
    // two radii.
    if (AddArcPath(Inset(rect, StrokeInset(inside)), start, span, false))
        ZVGfxContextStroke(m_context);
}

void ZVGraphicsContext::StrokeSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside)
{
    if (AddArcPath(Inset(rect, StrokeInset(inside)), start, span, true))
        ZVGfxContextStroke(m_context);
}

void ZVGraphicsContext::FillSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inset)
{
    // With the inset, the filled sector uses the same rectangle as StrokeSector drawn inside with
    // a nonzero line width, so the fill reaches the centre line of the outline.
    if (AddArcPath(Inset(rect, FillInset(inset)), start, span, true))
        ZVGfxContextFill(m_context);
}

// ---- Shape paths --------------------------------------------------------------------------------

bool ZVGraphicsContext::AddShapePath(ZVShapePath *shape)
{
    if (shape == nullptr || shape->commands == nullptr || m_context == nullptr)
        return false;
    // The shape is collected in a separate path, so the context's current path is replaced only
    // after every command has been read.
    ZVGfxPath *path = nullptr;
    if (!ZVGfxPathCreate(path))
        return false;
    // This pointer moves in step with the commands: 2 values for a move or line, 6 for a cubic, 4
    // for a quadratic and none for a close. The points array must hold as many as the commands
    // use, and the command list must finish with kZVShapePathEnd.
    const int32_t *p = shape->points;
    // Stored values are pixels × 256; the builders work in halves, so shift by 7 and halve.
    auto coord = [](int32_t value) { return float(value >> 7) * 0.5f; };
    // Coordinates round down to a half pixel: 384 is 1.5 pixels and stays 1.5, and 400 also gives
    // 3 halves, or 1.5.
    for (const uint8_t *command = shape->commands; *command != kZVShapePathEnd; command++)
    {
        switch (*command)
        {
        case kZVShapePathMoveTo:
            ZVGfxPathMoveTo(path, coord(p[0]), coord(p[1]));
            p += 2;
            break;
        case kZVShapePathLineTo:
            ZVGfxPathLineTo(path, coord(p[0]), coord(p[1]));
            p += 2;
            break;
        case kZVShapePathCubicTo:
            ZVGfxPathCubicTo(path, coord(p[0]), coord(p[1]), coord(p[2]), coord(p[3]), coord(p[4]), coord(p[5]));
            p += 6;
            break;
        case kZVShapePathQuadraticTo:
            ZVGfxPathQuadraticTo(path, coord(p[0]), coord(p[1]), coord(p[2]), coord(p[3]));
            p += 4;
            break;
        case kZVShapePathClose:
            ZVGfxPathCloseSubpath(path);
            break;
        default:
            // An unknown command cannot say how many points it takes: stop there.
            ZVGfxPathRelease(path);
            return false;
        }
    }
    ZVGfxContextBeginPath(m_context);
    ZVGfxContextAddPath(m_context, path);
    ZVGfxPathRelease(path);
    return true;
}

void ZVGraphicsContext::StrokePath(ZVShapePath *path)
{
    if (AddShapePath(path))
        ZVGfxContextStroke(m_context);
}

void ZVGraphicsContext::FillPath(ZVShapePath *path, bool even_odd)
{
    if (!AddShapePath(path))
        return;
    // The even-odd rule is set between a save and a restore, so later fills keep the rule they
    // had. Without the flag, the context's current rule applies.
    ZVGfxContextSave(m_context);
    if (even_odd)
        ZVGfxContextSetFillRule(m_context, 1);
    ZVGfxContextFill(m_context);
    ZVGfxContextRestore(m_context);
}

// ---- Text ---------------------------------------------------------------------------------------

void ZVGraphicsContext::DrawText(float x, int32_t y, ZVStringRef text, ZVFont *font, bool opaque, bool chunked,
                                 bool right_to_left)
{
    DrawTextRange(x, y, text, 0, ZVStringGetLength(text), font, opaque, chunked, right_to_left);
}

void ZVGraphicsContext::DrawTextRange(float x, int32_t y, ZVStringRef text, uint32_t start, uint32_t length,
                                      ZVFont *font, bool opaque, bool chunked, bool right_to_left)
{
    if (m_context == nullptr || text == nullptr || font == nullptr)
        return;
    ZVDrawingFonts &fonts = ZVTheDrawingFonts.Get();
    if (opaque)
    {
        // The width is measured with the device transform, and the box is drawn before the text so
        // that it lies behind.
        int32_t width = fonts.MeasureRange(font, text, start, length, ZVGfxContextGetDeviceTransform(m_context));
        int32_t ascent = fonts.GetAscent(font), descent = fonts.GetDescent(font);
        ZVGfxContextSave(m_context);
        // SetForeground changes both the fill and stroke colours, so it sits inside the save and
        // restore; the text below is then drawn in the caller's colour.
        SetForeground(m_background);
        // The y value is the baseline: with y = 100, ascent 12 and descent 4, the box starts at 88
        // and is 16 high. Its left edge drops the fraction of x, while the text itself keeps it.
        FillRect(ZVRectangle{int16_t(std::trunc(x)), int16_t(y - ascent), uint16_t(width < 0 ? 0 : width),
                             uint16_t(ascent + descent)},
                 false);
        ZVGfxContextRestore(m_context);
    }
    fonts.DrawRange(m_context, x, y, text, start, length, font, right_to_left, chunked);
}

// ---- Images -------------------------------------------------------------------------------------

void ZVGraphicsContext::DrawImage(const ZVImageDescriptor &descriptor, int16_t sx, int16_t sy, uint16_t width,
                                  uint16_t height, int16_t dx, int16_t dy)
{
    ZVGfxImage *image = descriptor.image;
    if (m_context == nullptr || image == nullptr)
        return;
    // This is where the image's top left corner falls, chosen so that source point (sx, sy) lands
    // on (dx, dy): sx = 10 and dx = 50 put the corner at 40.
    float ox = float(dx - sx), oy = float(dy - sy);
    float image_w = float(ZVGfxImageGetWidth(image)), image_h = float(ZVGfxImageGetHeight(image));
    // A scale of 0 counts as not set and is treated as 1, which also avoids dividing by zero
    // below.
    float s = descriptor.x_scale == 0 ? 1.0f : descriptor.x_scale;
    float t = descriptor.y_scale == 0 ? 1.0f : descriptor.y_scale;
    bool has_transform = (descriptor.flags & kZVImageDescriptorHasTransform) != 0;
    const ZVGfxAffineTransform &m = descriptor.transform;
    // Nine-part drawing needs upright cells, so an image whose transform rotates or skews is drawn
    // whole even if it has a centre rectangle.
    bool nine_part = (descriptor.flags & kZVImageDescriptorHasCenter) != 0 && (!has_transform || (m.b == 0 && m.c == 0));
    ZVGfxContextSave(m_context);
    if (!nine_part)
    {
        // The clip cuts away the parts of the image before the source point and beyond the
        // requested size. It is set before the transforms below so that it stays in the caller's
        // coordinates. With a source point of (0, 0) there is no clip, and the width and height
        // have no effect.
        if (sx != 0 || sy != 0)
            ZVGfxContextClipToRect(m_context, ZVGfxRectangle{float(dx), float(dy), float(width), float(height)});
        // The transform is wrapped in a move to the image's corner and back, so it turns or scales
        // about that corner and not about the drawing origin.
        if (has_transform)
            ZVGfxContextConcatCTM(m_context,
                                  ZVGfxTransformConcat(ZVGfxTransformMakeTranslation(ox, oy),
                                                       ZVGfxTransformConcat(m, ZVGfxTransformMakeTranslation(-ox, -oy))));
        // An image with more pixels than its nominal size is shrunk about its corner: 200 pixels
        // at a scale of 2 cover 100 units.
        if (s != 1 || t != 1)
        {
            ZVGfxContextTranslateCTM(m_context, ox, oy);
            ZVGfxContextScaleCTM(m_context, 1 / s, 1 / t);
            ZVGfxContextTranslateCTM(m_context, -ox, -oy);
        }
        ZVGfxContextDrawImage(m_context, image, ZVGfxRectangle{ox, oy, image_w, image_h}, descriptor.filter);
        ZVGfxContextRestore(m_context);
        return;
    }

    ZVGfxRectangle center = descriptor.center;
    if (s != 1 || t != 1)
    {
        ZVGfxContextTranslateCTM(m_context, ox, oy);
        ZVGfxContextScaleCTM(m_context, 1 / s, 1 / t);
        ZVGfxContextTranslateCTM(m_context, -ox, -oy);
        // The centre is given in nominal units, but the cells are cut in image pixels, so it grows
        // by the scale: an x of 10 at scale 2 becomes 20.
        center = ZVGfxRectangle{center.x * s, center.y * t, center.width * s, center.height * t};
    }
    ZVGfxIntegerRectangle whole = ZVGfxRectangleGetIntegerBounds(center);
    float cx = float(whole.x), cy = float(whole.y), cw = float(whole.width), ch = float(whole.height);
    float a = has_transform ? m.a : 1.0f, d = has_transform ? m.d : 1.0f;
    // The borders are what the centre leaves on each side, and none goes below zero when the
    // centre reaches past the image.
    float left = cx > 0 ? cx : 0, top = cy > 0 ? cy : 0;
    float right = image_w - (cx + cw) > 0 ? image_w - (cx + cw) : 0;
    float bottom = image_h - (cy + ch) > 0 ? image_h - (cy + ch) : 0;
    // The transform's scale stretches the whole image while the borders keep their size: a 30-wide
    // image with its centre from 10 to 20, stretched by 3, is 90 wide, with borders of 10 and a
    // middle of 70.
    float dest_w = image_w * a, dest_h = image_h * d;
    // The stretched centre lands on whole device pixels, so that the nine cells meet without seams.
    ZVGfxAffineTransform device = ZVGfxContextGetDeviceTransform(m_context);
    ZVGfxRectangle g = {ox + left, oy + top, dest_w - left - right, dest_h - top - bottom};
    ZVGfxRectangle mapped = ZVGfxRectangleApplyTransform(g, device);
    // The middle is grown to whole device pixels and mapped back, as in SetClip; the borders give
    // up the difference, since the outer edges stay where they are.
    float gl = std::floor(mapped.x), gt = std::floor(mapped.y);
    float gr = std::ceil(mapped.x + mapped.width), gb = std::ceil(mapped.y + mapped.height);
    g = ZVGfxRectangleApplyTransform(ZVGfxRectangle{gl, gt, gr - gl, gb - gt}, ZVGfxTransformInvert(device));
    // Four edges on each axis bound three cells. Neighbouring cells read the same edge value, so
    // they meet exactly, and the corner cells are copied at about their own size while the middle
    // ones stretch.
    const float source_x[4] = {0, cx, cx + cw, image_w};
    const float source_y[4] = {0, cy, cy + ch, image_h};
    const float dest_x[4] = {ox, g.x, g.x + g.width, ox + dest_w};
    const float dest_y[4] = {oy, g.y, g.y + g.height, oy + dest_h};
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            ZVGfxContextDrawSubImage(m_context, image,
                                     ZVGfxRectangle{source_x[column], source_y[row],
                                                    source_x[column + 1] - source_x[column],
                                                    source_y[row + 1] - source_y[row]},
                                     ZVGfxRectangle{dest_x[column], dest_y[row], dest_x[column + 1] - dest_x[column],
                                                    dest_y[row + 1] - dest_y[row]},
                                     descriptor.filter);
    ZVGfxContextRestore(m_context);
}

// ---- Themes, direct drawing and the display -----------------------------------------------------

bool ZVGraphicsContext::DrawTheme(uint32_t kind, const ZVThemePartInfo &part)
{
    // Without a context nothing is painted, and false tells the caller so; otherwise the answer is
    // the theme painter's own.
    if (m_context == nullptr)
        return false;
    return ZVTheThemePainter.Get().DrawPart(m_context, kind, part);
}

bool ZVGraphicsContext::LockGraphics(ZVGfxContext *&r_context)
{
    // The state is saved before the context is handed out, so whatever the borrower changes is
    // undone by the restore in UnlockGraphics. Each lock therefore needs one unlock, given the
    // same context and in nested order.
    ZVGfxContextSave(m_context);
    r_context = m_context;
    return true;
}

void ZVGraphicsContext::UnlockGraphics(ZVGfxContext *context) { ZVGfxContextRestore(context); }

// Draws nothing on a screen context, and so reports no result to the caller.
void ZVGraphicsContext::DrawMetafile(const void *, uint32_t, bool, const ZVRectangle &, const ZVRectangle &) {}

void ZVGraphicsContext::Reserved2(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                  uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                  uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t)
{
}

// Links leave no mark on a screen context.
void ZVGraphicsContext::MarkLink(ZVStringRef, const ZVRectangle &) {}

void ZVGraphicsContext::Reserved3(uintptr_t, uintptr_t, uintptr_t) {}

uintptr_t ZVGraphicsContext::Reserved4() { return 0; }

void ZVGraphicsContext::Reserved5(uintptr_t) {}

// The depth is the same for every context, with or without alpha.
int16_t ZVGraphicsContext::GetDepth() { return 32; }

// This getter and the three below return references to the shared drawing colours, not copies.
const ZVColor &ZVGraphicsContext::GetBlack() { return ZVDrawingGetColors().black; }

const ZVColor &ZVGraphicsContext::GetWhite() { return ZVDrawingGetColors().white; }

const ZVColor &ZVGraphicsContext::GetGray() { return ZVDrawingGetColors().gray; }

// This is the shared background colour, not the one stored by SetBackground, which DrawTextRange
// reads from the member directly.
const ZVColor &ZVGraphicsContext::GetBackgroundColor() { return ZVDrawingGetColors().background; }
