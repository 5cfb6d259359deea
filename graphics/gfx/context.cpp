// The drawing context: a Cairo context over a 32-bit bitmap, a stack of drawing states, the
// current path and one sticky valid flag (once an operation fails, everything does nothing).
//
// Cairo's own errors are sticky too and would silence all later drawing, so nothing that Cairo
// refuses reaches it: the canvas keeps the matrix itself and hands Cairo only invertible ones,
// and restores never outnumber saves. Cairo's IN, OUT, DEST_IN and DEST_ATOP change pixels
// outside the shape drawn; every draw here touches only what its shape covers, as callers of
// such a layer expect. Those modes, stippled fills and translucent patterns are therefore
// composited in steps: the shape's coverage is drawn into an alpha group, the mode's result over
// the old pixels into a second group, and the second is copied through the first onto the pixels.
// The older inks and multiply take the same steps, their result made by the engine's own pixel
// blends from the old pixels and the source painted alone.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"
#include "graphics/pixel/pixel.h"

#include <cmath>
#include <cstring>

namespace
{
// ---- The canvas ---------------------------------------------------------------------------------

bool CanvasInit(ZVGfxCanvas &r_canvas, const ZVGfxBitmap &bitmap)
{
    // cairo_create never returns null: for a surface it cannot draw on it returns a context in an
    // error state. So the status is tested rather than the pointer, and the failed context still
    // has to be destroyed.
    cairo_t *cairo = cairo_create(bitmap.surface);
    if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cairo);
        return false;
    }
    // The canvas is written only after Cairo has accepted the surface, so a failed call leaves the
    // caller's record as it was.
    r_canvas = {};
    r_canvas.cairo = cairo;
    // The canvas takes its own share of the bitmap, which CanvasFinalize drops. The caller keeps
    // its share and must still destroy it, as ContextCreateOwning does.
    r_canvas.bitmap = ZVGfxBitmapShare(bitmap);
    // A new Cairo context also starts with the identity matrix, so the canvas's record and Cairo
    // agree from the first draw.
    r_canvas.level = {ZVGfxTransformMakeIdentity(), false};
    return true;
}

// Destroys the Cairo context before giving up the bitmap whose surface it draws on. Save levels
// still on the stack go with the array. The record ends zeroed, so it holds no pointers to what
// was freed.
void CanvasFinalize(ZVGfxCanvas &x_canvas)
{
    if (x_canvas.cairo != nullptr)
        cairo_destroy(x_canvas.cairo);
    ZVGfxBitmapDestroy(x_canvas.bitmap);
    ZVMemoryDeleteArray(x_canvas.saved);
    x_canvas = {};
}

// Pushes the matrix record and Cairo's own state together, so that both stacks have the same
// depth. False means the array could not grow; nothing was pushed on either stack then, because
// the growth comes first.
bool CanvasSave(ZVGfxCanvas &canvas)
{
    if (canvas.saved_count == canvas.saved_capacity)
    {
        // The capacity goes 0, 8, 16, 32 and so on. A local copy is resized, so the canvas's count
        // changes only once the new array exists.
        uint32_t capacity = canvas.saved_capacity;
        if (!ZVMemoryResizeArray(capacity < 8 ? 8 : capacity * 2, canvas.saved, capacity))
            return false;
        canvas.saved_capacity = capacity;
    }
    canvas.saved[canvas.saved_count++] = canvas.level;
    cairo_save(canvas.cairo);
    return true;
}

// Pops both stacks, or does nothing when no save is left. An unmatched cairo_restore would put the
// Cairo context into a permanent error state.
void CanvasRestore(ZVGfxCanvas &canvas)
{
    if (canvas.saved_count == 0)
        return;
    canvas.level = canvas.saved[--canvas.saved_count];
    cairo_restore(canvas.cairo);
}

// Records the matrix in full but passes it to Cairo only when it can be inverted. After a scale by
// (0, 1), for instance, level.matrix holds the singular matrix while Cairo keeps its previous one.
// Code that draws or clips in user space must therefore test level.degenerate before relying on
// Cairo's matrix.
void CanvasSetMatrix(ZVGfxCanvas &canvas, const ZVGfxAffineTransform &matrix)
{
    canvas.level.matrix = matrix;
    canvas.level.degenerate = !ZVGfxTransformIsInvertible(matrix);
    if (!canvas.level.degenerate)
    {
        cairo_matrix_t m = ZVGfxTransformToCairoMatrix(matrix);
        cairo_set_matrix(canvas.cairo, &m);
    }
}

// Clips with a path built by the caller in device space, keeping the canvas matrix.
void ClipInDeviceSpace(ZVGfxCanvas &canvas, void (*build)(cairo_t *, const void *), const void *data)
{
    // The matrix is put back by hand and not with cairo_save and cairo_restore, because the
    // restore would also undo the clip made here.
    cairo_t *cairo = canvas.cairo;
    cairo_matrix_t saved;
    cairo_get_matrix(cairo, &saved);
    cairo_identity_matrix(cairo);
    cairo_new_path(cairo);
    build(cairo, data);
    // Without antialiasing the clip keeps or drops whole pixels. This setting and the fill rule
    // stay set in Cairo afterwards, so later drawing sets the ones it depends on for itself.
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cairo);
    cairo_set_matrix(cairo, &saved);
}

// Adds nothing to the new path. Clipping to an empty path leaves an empty clip, which is how
// ClipToNothing gets its result.
void BuildNothing(cairo_t *, const void *) {}

// Under a singular matrix every shape is empty, so a clip leaves nothing.
void ClipToNothing(ZVGfxCanvas &canvas) { ClipInDeviceSpace(canvas, BuildNothing, nullptr); }

// The canvas of the innermost open layer. The answer changes when a layer is opened or closed, so
// a reference is good only within one operation.
ZVGfxCanvas &CanvasOf(ZVGfxContext *context) { return context->layer->canvas; }

// The gate of the public operations that draw or change state: a null context or one that has
// already failed turns them into no-ops. Once valid is false nothing here sets it back to true,
// since the setters of valid run only behind this test.
bool Usable(ZVGfxContext *context) { return context != nullptr && context->valid; }

// ---- States -------------------------------------------------------------------------------------

const ZVGfxContextState kDefaultState = {
    1.0f, kZVGfxBlendModeSourceOver, 0, false, 0xFF000000, 0, 0, nullptr, nullptr, 0, 0xFF000000,
    0,    0,                         0, 0,     0,          nullptr, nullptr, nullptr, 0, false, nullptr,
};

// Drops the state's reference on each shared record but leaves the pointers in place, so the state
// must not be used afterwards. StateDestroy deletes it straight away.
void StateReleaseRecords(ZVGfxContextState *state)
{
    ZVGfxPatternRelease(state->fill_pattern);
    ZVGfxGradientRelease(state->fill_gradient);
    ZVGfxPatternRelease(state->stroke_pattern);
    ZVGfxGradientRelease(state->stroke_gradient);
    ZVGfxDashesRelease(state->dashes);
}

// Makes a copy that shares the patterns, gradients and dashes with the original. The struct
// assignment copies bare pointers, so each record must be retained once more, or destroying one
// state would free what the other still uses. r_copy is written only on success.
bool StateCopy(const ZVGfxContextState *state, ZVGfxContextState *&r_copy)
{
    ZVGfxContextState *copy;
    if (!ZVMemoryNew(copy))
        return false;
    *copy = *state;
    ZVGfxPatternRetain(copy->fill_pattern);
    ZVGfxGradientRetain(copy->fill_gradient);
    ZVGfxPatternRetain(copy->stroke_pattern);
    ZVGfxGradientRetain(copy->stroke_gradient);
    ZVGfxDashesRetain(copy->dashes);
    // The mark belongs to the state that was copied and the link to its place in the stack. The
    // copy starts without either, and the caller links it, as ZVGfxContextSave does.
    copy->layer_start = false;
    copy->previous = nullptr;
    r_copy = copy;
    return true;
}

void StateDestroy(ZVGfxContextState *state)
{
    StateReleaseRecords(state);
    ZVMemoryDelete(state);
}

float Clamp01(float value) { return value < 0 ? 0 : value > 1 ? 1 : value; }

// ---- Paints -------------------------------------------------------------------------------------

// What a fill, stroke or image draws with.
struct Paint
{
    cairo_pattern_t *source; // owned
    double alpha;            // scales a pattern, gradient or image; a colour carries its own
    // Set for a plain colour, whose own alpha lies in the source pattern. The alpha field is then
    // 1 and is not applied a second time.
    bool solid;
    // Asks Composite to thin the coverage to every other pixel. PaintSetSource sets it only for
    // plain colours, so patterns and gradients are not stippled.
    bool stipple;
    bool antialias;
    cairo_operator_t op;
    bool bounded;      // the operator leaves pixels outside the shape alone
    int32_t procedure; // the engine's own pixel blend of a legacy mode, or −1
    // The device pixels the draw may touch (within the clip): gradients are painted and groups
    // made over these only.
    ZVGfxIntegerRectangle area;
};

// Drops the paint's reference to its source and clears the pointer. A source can be null here,
// either because none was made or because a gradient had nothing to show.
void PaintFinalize(Paint &x_paint)
{
    if (x_paint.source != nullptr)
        cairo_pattern_destroy(x_paint.source);
    x_paint.source = nullptr;
}

// Makes a source from an 0xAARRGGBB colour that is not premultiplied, which is the form Cairo
// expects here. 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 / 255, about 0.5.
cairo_pattern_t *SolidSource(uint32_t color)
{
    return cairo_pattern_create_rgba(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                     (color & 0xFF) / 255.0, (color >> 24) / 255.0);
}

// Works out how a blend mode is carried out: by a Cairo operator, or by an index into the engine's
// pixel blends. A mode for which no transfer record is found draws as source-over.
void PaintSetBlendMode(Paint &paint, ZVGfxBlendMode mode)
{
    paint.op = CAIRO_OPERATOR_OVER;
    paint.procedure = -1;
    ZVGfxXfermode *xfermode = ZVGfxBlendModeGetXfermode(mode);
    if (xfermode != nullptr)
    {
        paint.op = xfermode->op;
        if (xfermode->legacy)
            paint.procedure = xfermode->procedure;
    }
    // The lookup hands over a reference, so it is dropped here once the operator and procedure
    // have been copied out.
    ZVGfxXfermodeRelease(xfermode);
    // These four operators also change pixels where the shape has no coverage, and a legacy mode
    // has no Cairo operator that gives its result. In both cases Composite has to take the route
    // through groups.
    paint.bounded = paint.procedure < 0 && paint.op != CAIRO_OPERATOR_IN && paint.op != CAIRO_OPERATOR_OUT &&
                    paint.op != CAIRO_OPERATOR_DEST_IN && paint.op != CAIRO_OPERATOR_DEST_ATOP;
}

// The device pixels the canvas may draw into: its clip's extents, rounded outward.
ZVGfxIntegerRectangle DeviceClipBounds(ZVGfxCanvas &canvas)
{
    // cairo_clip_extents answers in user space, so the matrix is set to identity for the question
    // and put back after it.
    cairo_t *cairo = canvas.cairo;
    cairo_matrix_t saved;
    cairo_get_matrix(cairo, &saved);
    cairo_identity_matrix(cairo);
    double x1, y1, x2, y2;
    cairo_clip_extents(cairo, &x1, &y1, &x2, &y2);
    cairo_set_matrix(cairo, &saved);
    // Rounding down at the start and up at the end keeps partly covered pixels. Extents from 0.25
    // to 10.5 give left 0 and width 11. An empty clip gives a width and height of 0.
    int32_t left = int32_t(floor(x1)), top = int32_t(floor(y1));
    return {left, top, int32_t(ceil(x2)) - left, int32_t(ceil(y2)) - top};
}

// The device pixels a shape within the rectangle may touch: the rectangle widened by margin,
// mapped through the matrix and widened by a pixel for antialiasing, within the clip.
ZVGfxIntegerRectangle DrawArea(ZVGfxCanvas &canvas, const ZVGfxAffineTransform &matrix, const ZVGfxRectangle &user,
                               float margin)
{
    // With no margin and the identity matrix, a rectangle at (10, 10) of 20 by 20 comes out at (9,
    // 9) and 22 by 22, cut to the clip. The result may be larger than the shape needs but must not
    // be smaller, since pixels outside it are lost from gradients and groups.
    ZVGfxIntegerRectangle clip = DeviceClipBounds(canvas);
    ZVGfxRectangle widened = {user.x - margin, user.y - margin, user.width + 2 * margin, user.height + 2 * margin};
    ZVGfxRectangle device = ZVGfxRectangleApplyTransform(widened, matrix);
    // A rectangle given with a negative size is turned round first, because the rounding below
    // takes x and y as the smaller edges.
    if (device.width < 0)
        device.x += device.width, device.width = -device.width;
    if (device.height < 0)
        device.y += device.height, device.height = -device.height;
    // Beyond Cairo's coordinate range (or not a number) the clip is the only bound.
    const float kFar = 1 << 23;
    // The test is written as a negated "all within range" because comparisons with a NaN are
    // false, so a NaN ends up here too. It also keeps the conversions to int32_t below within
    // range.
    if (!(fabsf(device.x) < kFar && fabsf(device.y) < kFar && device.width < kFar && device.height < kFar))
        return clip;
    int32_t left = int32_t(floorf(device.x)) - 1, top = int32_t(floorf(device.y)) - 1;
    int32_t right = int32_t(ceilf(device.x + device.width)) + 1, bottom = int32_t(ceilf(device.y + device.height)) + 1;
    return ZVGfxIntegerRectangleIntersect({left, top, right - left, bottom - top}, clip);
}

// The source of one side (fill or stroke), its colour's alpha scaling any shader.
bool PaintSetSource(ZVGfxContext *context, Paint &paint, uint32_t color, ZVGfxPattern *pattern,
                    ZVGfxGradient *gradient, ZVGfxPaintStyle style)
{
    // A gradient takes precedence over a pattern, and a pattern over the colour. The setters clear
    // both before setting one, so at most one is present. False means that a source could not be
    // made, and the caller then marks the context as failed.
    ZVGfxCanvas &canvas = CanvasOf(context);
    paint.alpha = (color >> 24) / 255.0;
    if (gradient != nullptr)
    {
        // The gradient is rendered beforehand into a bitmap that covers just the device pixels of
        // the paint's area, under the canvas's matrix. The area must therefore be set before this
        // function is called.
        ZVGfxIntegerRectangle bounds = paint.area;
        ZVGfxBitmap bitmap;
        if (!ZVGfxGradientRender(gradient, canvas.level.matrix, bounds, bitmap))
            return false;
        // This counts as success with a null source. Composite returns at once for such a paint
        // and the context stays valid.
        if (bitmap.surface == nullptr)
            return true; // nothing to draw
        paint.source = cairo_pattern_create_for_surface(bitmap.surface);
        // The Cairo pattern holds its own reference to the surface, so the local bitmap can go
        // now.
        ZVGfxBitmapDestroy(bitmap);
        // A pattern matrix leads from user space to the pattern's pixels: first through the
        // canvas's matrix to the device, then back by the area's corner. With an area at (9, 9),
        // device pixel (12, 10) reads bitmap pixel (3, 1). The mapping is one to one, so the
        // nearest filter returns the rendered pixels unchanged.
        cairo_matrix_t ctm = ZVGfxTransformToCairoMatrix(canvas.level.matrix), offset, matrix;
        cairo_matrix_init_translate(&offset, -bounds.x, -bounds.y);
        cairo_matrix_multiply(&matrix, &ctm, &offset);
        cairo_pattern_set_matrix(paint.source, &matrix);
        cairo_pattern_set_filter(paint.source, CAIRO_FILTER_NEAREST);
        return cairo_pattern_status(paint.source) == CAIRO_STATUS_SUCCESS;
    }
    if (pattern != nullptr)
    {
        paint.source = ZVGfxPatternCreateShader(pattern);
        if (paint.source == nullptr)
            return false;
        // The pattern image's whole way to the device: its own transform first, then the canvas's.
        ZVGfxAffineTransform total = ZVGfxTransformConcat(
            canvas.level.matrix, {pattern->a, pattern->b, pattern->c, pattern->d, pattern->tx, pattern->ty});
        // When the image is only moved, and not scaled, turned or skewed, nearest sampling keeps
        // its pixels sharp. Otherwise the filter set by the shader stays.
        bool translation = total.a == 1 && total.b == 0 && total.c == 0 && total.d == 1;
        if (translation)
            cairo_pattern_set_filter(paint.source, CAIRO_FILTER_NEAREST);
        return true;
    }
    paint.source = SolidSource(color);
    paint.solid = true;
    // The colour's alpha is already in the source. Left in paint.alpha as well it would count
    // twice, turning an alpha of 0.5 into 0.25.
    paint.alpha = 1;
    paint.stipple = style == 1;
    return cairo_pattern_status(paint.source) == CAIRO_STATUS_SUCCESS;
}

// The fill's paint, or the stroke's, for a shape that touches the area's device pixels.
bool MakePaint(ZVGfxContext *context, bool stroke, const ZVGfxIntegerRectangle &area, Paint &r_paint)
{
    // Gathers the state's settings into a paint. The area and blend mode are set before the
    // source, because a gradient is rendered over that area. r_paint is written only on success,
    // when the caller must finalize it; after a failure there is nothing to release.
    ZVGfxContextState *state = context->state;
    Paint paint = {};
    paint.area = area;
    paint.antialias = state->antialias;
    PaintSetBlendMode(paint, state->blend_mode);
    bool made = stroke ? PaintSetSource(context, paint, state->stroke_color, state->stroke_pattern,
                                        state->stroke_gradient, state->stroke_paint_style)
                       : PaintSetSource(context, paint, state->fill_color, state->fill_pattern, state->fill_gradient,
                                        state->fill_paint_style);
    if (!made)
    {
        PaintFinalize(paint);
        return false;
    }
    r_paint = paint;
    return true;
}

// ---- Compositing --------------------------------------------------------------------------------

// Draws a shape with the current source and operator: fills, strokes or masks.
typedef void (*ShapeDraw)(cairo_t *cairo, const void *shape);

// Keeps the covered pixels whose device column plus row is odd, at full coverage.
void Stipple(cairo_surface_t *coverage)
{
    // Cairo must finish its pending drawing before the bytes are read directly, and must be told
    // of the change afterwards with cairo_surface_mark_dirty.
    cairo_surface_flush(coverage);
    uint8_t *pixels = cairo_image_surface_get_data(coverage);
    // Cairo gives no data for a surface that is not an image surface. The coverage then stays as
    // drawn, without the stipple.
    if (pixels == nullptr)
        return;
    int width = cairo_image_surface_get_width(coverage), height = cairo_image_surface_get_height(coverage);
    int stride = cairo_image_surface_get_stride(coverage);
    double ox, oy;
    cairo_surface_get_device_offset(coverage, &ox, &oy);
    // A group's surface starts at the corner of the clipped area, and its device offset is the
    // negative of that corner. Adding it back ties the checkerboard to device pixels, so
    // neighbouring fills line up. For a group at (9, 9), pixel (0, 0) has the sum 18 and is
    // cleared, while pixel (1, 0) has 19 and is kept.
    int64_t dx = -int64_t(ox), dy = -int64_t(oy);
    for (int y = 0; y < height; y++)
    {
        uint8_t *row = pixels + size_t(y) * stride;
        for (int x = 0; x < width; x++)
            row[x] = row[x] != 0 && ((x + dx + y + dy) & 1) != 0 ? 255 : 0;
    }
    cairo_surface_mark_dirty(coverage);
}

// Blends the source group's pixels into the destination group's with the engine's pixel function;
// both groups were made under the same clip, so they cover the same device pixels.
void BlendPixels(cairo_surface_t *destination, cairo_pattern_t *source_group, int32_t procedure)
{
    // cairo_pattern_get_surface lends the surface without adding a reference, so it is not
    // destroyed here. If the two groups turn out not to be image surfaces of the same size and
    // offset, the destination is left alone, which means the old pixels show.
    cairo_surface_t *source = nullptr;
    if (cairo_pattern_get_surface(source_group, &source) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(destination) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    int width = cairo_image_surface_get_width(destination), height = cairo_image_surface_get_height(destination);
    double dx, dy, sx, sy;
    cairo_surface_get_device_offset(destination, &dx, &dy);
    cairo_surface_get_device_offset(source, &sx, &sy);
    if (width != cairo_image_surface_get_width(source) || height != cairo_image_surface_get_height(source) ||
        dx != sx || dy != sy)
        return;
    cairo_surface_flush(destination);
    cairo_surface_flush(source);
    // The index must not be negative. Composite calls this only when it has painted a separate
    // source, and it does so only for a procedure of 0 or more.
    ZVPixelBlendFunction blend = ZVPixelBlendTable[procedure];
    uint8_t *d_row = cairo_image_surface_get_data(destination);
    const uint8_t *s_row = cairo_image_surface_get_data(source);
    int d_stride = cairo_image_surface_get_stride(destination), s_stride = cairo_image_surface_get_stride(source);
    for (int y = 0; y < height; y++, d_row += d_stride, s_row += s_stride)
    {
        // Both groups were pushed with colour and alpha, so their pixels are 32-bit words. The
        // blend receives the old pixel first and the source pixel second, and its result replaces
        // the old one.
        uint32_t *d = reinterpret_cast<uint32_t *>(d_row);
        const uint32_t *s = reinterpret_cast<const uint32_t *>(s_row);
        for (int x = 0; x < width; x++)
            d[x] = blend(d[x], s[x]);
    }
    cairo_surface_mark_dirty(destination);
}

// Puts a shape on the canvas with a paint, in one Cairo call when the operator allows it and
// through groups otherwise. The draw function must only build its shape and fill, stroke or mask
// with the source and operator already set, because on the second route it runs with opaque black
// to record coverage.
void Composite(ZVGfxCanvas &canvas, const Paint &paint, ShapeDraw draw, const void *shape)
{
    // Cairo still holds an earlier matrix while the canvas's own is singular, so drawing now would
    // put the shape in the wrong place.
    if (canvas.level.degenerate || paint.source == nullptr)
        return;
    cairo_t *cairo = canvas.cairo;
    // The restore at either exit undoes the operator, the source, the extra clip and any matrix a
    // draw function changes, as DrawStroke does for hairlines.
    cairo_save(cairo);
    cairo_set_antialias(cairo, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // cairo_fill and cairo_stroke have no alpha argument, so a pattern, gradient or image with an
    // alpha below 1 cannot go this way. A plain colour can, since it carries its alpha itself.
    if (paint.bounded && !paint.stipple && (paint.solid || paint.alpha >= 1))
    {
        cairo_set_operator(cairo, paint.op);
        cairo_set_source(cairo, paint.source);
        draw(cairo, shape);
        cairo_restore(cairo);
        return;
    }

    // The groups cover only the pixels the shape may touch.
    ZVGfxIntegerRectangle area = paint.area;
    // The area is in device pixels, so it is clipped under the identity matrix. The canvas's
    // matrix comes back before the shape is drawn.
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    cairo_identity_matrix(cairo);
    cairo_new_path(cairo);
    cairo_rectangle(cairo, area.x, area.y, area.width, area.height);
    cairo_clip(cairo);
    cairo_set_matrix(cairo, &matrix);

    // The coverage of the shape.
    cairo_surface_t *target = cairo_get_group_target(cairo);
    // Pushing a group also saves Cairo's state and popping restores it. Operators and sources set
    // inside a group are therefore gone afterwards, and each step below sets its own. The target
    // had to be fetched before this push, as it would otherwise be the group itself.
    cairo_push_group_with_content(cairo, CAIRO_CONTENT_ALPHA);
    cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cairo, 0, 0, 0, 1);
    draw(cairo, shape);
    // The thinning works on finished coverage, so it treats fills, strokes and masks alike. It has
    // to happen before the group is popped, while its surface is still the current target.
    if (paint.stipple)
        Stipple(cairo_get_group_target(cairo));
    cairo_pattern_t *coverage = cairo_pop_group(cairo);

    // A legacy mode's source, painted alone, for the engine's pixel blend.
    cairo_pattern_t *source = nullptr;
    if (paint.procedure >= 0)
    {
        cairo_push_group_with_content(cairo, CAIRO_CONTENT_COLOR_ALPHA);
        cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(cairo, paint.source);
        // The source covers the whole area here and not just the shape. Its limits come from the
        // coverage in the last step.
        cairo_paint_with_alpha(cairo, paint.solid ? 1 : paint.alpha);
        source = cairo_pop_group(cairo);
    }

    // The mode's result over the old pixels, everywhere in the clip.
    cairo_push_group_with_content(cairo, CAIRO_CONTENT_COLOR_ALPHA);
    // Copies the old pixels into the group one to one, which needs the identity matrix. The inner
    // restore brings back the canvas's matrix, under which the paint's own source has to be
    // placed.
    cairo_save(cairo);
    cairo_identity_matrix(cairo);
    cairo_set_source_surface(cairo, target, 0, 0);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo);
    cairo_restore(cairo);
    if (source != nullptr)
        BlendPixels(cairo_get_group_target(cairo), source, paint.procedure);
    else
    {
        // An operator such as IN may change everything it reaches here, since this is a scratch
        // copy. The mask below decides which of its pixels are used.
        cairo_set_operator(cairo, paint.op);
        cairo_set_source(cairo, paint.source);
        cairo_paint_with_alpha(cairo, paint.solid ? 1 : paint.alpha);
    }
    cairo_pattern_t *result = cairo_pop_group(cairo);
    if (source != nullptr)
        cairo_pattern_destroy(source);

    // The result where the shape covers, the old pixels elsewhere.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cairo, result);
    // With the SOURCE operator the mask mixes by coverage: full coverage takes the result, none
    // keeps the old pixel, and a half-covered edge pixel gets about half of each.
    cairo_mask(cairo, coverage);
    cairo_pattern_destroy(result);
    cairo_pattern_destroy(coverage);
    cairo_restore(cairo);
}

// The shape passed is the context itself, for its path and fill rule. cairo_fill uses up Cairo's
// path only, so context->path can still be stroked afterwards.
void DrawFill(cairo_t *cairo, const void *shape)
{
    const ZVGfxContext *context = static_cast<const ZVGfxContext *>(shape);
    cairo_new_path(cairo);
    ZVGfxPathAppendToCairo(context->path, cairo);
    cairo_set_fill_rule(cairo, context->state->fill_rule == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo);
}

// Cairo refuses (for good) a dash array with a negative length or with no length at all.
bool DashesUsable(const ZVGfxDashes *dashes)
{
    // Lengths {4, 2} are usable; {0, 0}, {4, -1} and an empty array are not. An infinite or NaN
    // length or phase is refused as well.
    bool any = false;
    for (uint32_t i = 0; i < dashes->count; i++)
    {
        if (!std::isfinite(dashes->lengths[i]) || dashes->lengths[i] < 0)
            return false;
        any = any || dashes->lengths[i] > 0;
    }
    return any && std::isfinite(dashes->phase);
}

// Strokes the context's path with the state's line settings. Cairo fixes the points when they are
// appended but shapes the pen from the matrix in force at cairo_stroke, and the hairline case
// depends on this order.
void DrawStroke(cairo_t *cairo, const void *shape)
{
    const ZVGfxContext *context = static_cast<const ZVGfxContext *>(shape);
    const ZVGfxContextState *state = context->state;
    // The index is the graphics layer's own join number: 0 bevel, 1 round, 2 miter. The joins in
    // graphics/drawing_context.h are numbered differently (0 round, 1 miter, 2 bevel), and its
    // caps start at 1, so those values have to be converted before they arrive here.
    static const cairo_line_join_t kJoins[3] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_MITER};
    static const cairo_line_cap_t kCaps[3] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    cairo_new_path(cairo);
    ZVGfxPathAppendToCairo(context->path, cairo);
    // A style outside 0 to 2 would read past the table, so it falls back to entry 0, a bevel join
    // or a butt cap.
    cairo_set_line_join(cairo, kJoins[state->join_style >= 0 && state->join_style <= 2 ? state->join_style : 0]);
    cairo_set_line_cap(cairo, kCaps[state->cap_style >= 0 && state->cap_style <= 2 ? state->cap_style : 0]);
    double miter_limit = std::isfinite(state->miter_limit) && state->miter_limit > 0 ? state->miter_limit : 0;
    if (state->dashes != nullptr && state->dashes->count > 0)
    {
        // Unsmoothed, Cairo's general stroker closes one-pixel gaps; its exact one for lines
        // along the axes needs mitred joins with a limit of at least √2.
        if (!state->antialias && miter_limit < M_SQRT2)
            miter_limit = M_SQRT2;
        // Cairo takes doubles, so the lengths are copied to a fixed array. Only the first 64 are
        // used, and the dash pattern repeats from there.
        double lengths[64];
        uint32_t count = state->dashes->count < 64 ? state->dashes->count : 64;
        for (uint32_t i = 0; i < count; i++)
            lengths[i] = state->dashes->lengths[i];
        cairo_set_dash(cairo, lengths, int(count), state->dashes->phase);
    }
    cairo_set_miter_limit(cairo, miter_limit);
    // A smoothed width of exactly 1 is drawn at 1.01, while any other positive finite width goes
    // through unchanged. Zero, negative, infinite and NaN widths become hairlines below; the
    // negated comparison is what catches the NaN.
    float width = state->stroke_width;
    if (width == 1.0f && state->antialias)
        width = 1.01f;
    if (!(width > 0) || !std::isfinite(width))
    {
        // A hairline is one device pixel wide whatever the matrix; the path already lies in
        // device space once appended.
        cairo_identity_matrix(cairo);
        // The width now counts in device pixels. So do any dash lengths, because Cairo reads them
        // under the matrix in force at the stroke.
        width = 1;
    }
    cairo_set_line_width(cairo, width);
    cairo_stroke(cairo);
}

// False means that the paint could not be made, which the caller turns into an invalid context. A
// fill that shows nothing, for instance under a singular matrix, still returns true. No margin is
// needed, since a fill stays within its path's bounds.
bool Fill(ZVGfxContext *context)
{
    ZVGfxCanvas &canvas = CanvasOf(context);
    Paint paint;
    if (!MakePaint(context, false, DrawArea(canvas, canvas.level.matrix, ZVGfxPathGetBounds(context->path), 0), paint))
        return false;
    Composite(canvas, paint, DrawFill, context);
    PaintFinalize(paint);
    return true;
}

bool Stroke(ZVGfxContext *context)
{
    // Unusable dashes are caught before Cairo sees them. The stroke then fails and invalidates
    // this context, but Cairo's own state stays free of errors.
    ZVGfxDashes *dashes = context->state->dashes;
    if (dashes != nullptr && dashes->count > 0 && !DashesUsable(dashes))
        return false;
    // Half the width reaches past the path, further at miters (and by √2 at square caps).
    const ZVGfxContextState *state = context->state;
    // Width 4 with a miter limit of 10 gives a margin of 20, and with a limit of 1 it gives 3. The
    // floor of 1.5 covers square caps, which need about 1.41 half-widths. A hairline needs none
    // beyond the pixel that DrawArea adds.
    float margin = state->stroke_width > 0 ? state->stroke_width / 2 * fmaxf(1.5f, state->miter_limit) : 0;
    ZVGfxCanvas &canvas = CanvasOf(context);
    Paint paint;
    if (!MakePaint(context, true, DrawArea(canvas, canvas.level.matrix, ZVGfxPathGetBounds(context->path), margin), paint))
        return false;
    Composite(canvas, paint, DrawStroke, context);
    PaintFinalize(paint);
    return true;
}

// ---- The current path ---------------------------------------------------------------------------

bool EnsurePath(ZVGfxContext *context)
{
    // Creates the current path on first use, so callers need not begin one explicitly. If that
    // fails the context becomes invalid and the answer is false.
    if (context->path == nullptr && !ZVGfxPathCreate(context->path))
        context->valid = false;
    return context->valid;
}

// Runs a path operation on the current path (made first when there is none); the context's
// validity follows the path's.
template <typename Build> void BuildPath(ZVGfxContext *context, Build build)
{
    if (!Usable(context) || !EnsurePath(context))
        return;
    // The path stores the coordinates as they are given. The matrix is applied when the path is
    // drawn or clipped with, so changing it in between moves the whole path, unlike in Cairo
    // itself.
    build(context->path);
    context->valid = ZVGfxPathIsValid(context->path);
}

// Ends the current path. The null pointer is what lets the next path operation start a new one.
void ReleasePath(ZVGfxContext *context)
{
    ZVGfxPathRelease(context->path);
    context->path = nullptr;
}

// ---- Images -------------------------------------------------------------------------------------

struct ImageShape
{
    // Borrowed for the length of one draw; DrawImagePart holds the reference.
    cairo_pattern_t *image; // the image placed in user space
    ZVGfxRectangle destination;
    bool mask;                // an 8-bit image: the paint shows through its alpha
};

// A full-colour image is already the paint's source, so filling its rectangle draws it. For a
// mask, the fill's paint is the source and the image supplies the coverage.
void DrawImageShape(cairo_t *cairo, const void *shape)
{
    const ImageShape *image = static_cast<const ImageShape *>(shape);
    cairo_new_path(cairo);
    cairo_rectangle(cairo, image->destination.x, image->destination.y, image->destination.width,
                    image->destination.height);
    if (!image->mask)
    {
        cairo_fill(cairo);
        return;
    }
    cairo_save(cairo);
    // cairo_mask paints everywhere within the clip, and the image's edge pixels repeat beyond its
    // bounds. Without this clip the edges would smear across the canvas.
    cairo_clip(cairo);
    cairo_mask(cairo, image->image);
    cairo_restore(cairo);
}

// One image draw: the source rectangle of the image onto the destination rectangle.
bool DrawImagePart(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxRectangle &source,
                   const ZVGfxRectangle &destination, ZVGfxFilterQuality quality)
{
    // Draws one rectangle of an image and works out its filter and edges from the total scale. An
    // 8-bit image takes its colour from the fill, while another image brings its own and is scaled
    // by the state's opacity. False comes only from a fill paint that could not be made.
    ZVGfxCanvas &canvas = CanvasOf(context);
    ZVGfxContextState *state = context->state;
    bool mask = image->bitmap.alpha8;
    ZVGfxIntegerRectangle area = DrawArea(canvas, canvas.level.matrix, destination, 0);
    Paint paint = {};
    if (mask)
    {
        if (!MakePaint(context, false, area, paint))
            return false;
    }
    else
    {
        PaintSetBlendMode(paint, state->blend_mode);
        // The opacity is cut down to a whole 8-bit step: 0.5 becomes 127 / 255, just under a half.
        paint.alpha = int32_t(state->opacity * 255) / 255.0;
        paint.area = area;
    }
    // An empty part draws nothing and still succeeds. Nine-part drawing regularly produces such
    // parts, and an empty source has no scale onto its destination.
    if (source.width == 0 || source.height == 0 || destination.width == 0 || destination.height == 0)
    {
        PaintFinalize(paint);
        return true;
    }

    ZVGfxAffineTransform placement = ZVGfxTransformMakeRectToRect(source, destination);
    ZVGfxAffineTransform total = ZVGfxTransformConcat(canvas.level.matrix, placement);
    // The image counts as exact when it is upright and either unscaled or scaled so little that
    // its size in pixels rounds to the same number. A 100-pixel width scaled by 1.004 is 100.4,
    // which rounds to 100, so nearest sampling is used. A mirrored image rounds to a negative size
    // and does not qualify.
    bool exact = total.b == 0 && total.c == 0 &&
                 ((total.a == 1 && total.d == 1) ||
                  (roundf(total.a * source.width) == roundf(source.width) &&
                   roundf(total.d * source.height) == roundf(source.height)));
    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
    bool antialias = false;
    // A quality outside 0 to 3 is drawn with the nearest filter and hard edges, like an exact
    // image. From 2 upward the edges of the rectangle are smoothed too.
    if (!exact && quality >= 0 && quality <= 3)
    {
        filter = ZVGfxFilterForQuality(quality);
        antialias = quality >= 2;
    }
    // A mask keeps the antialiasing that MakePaint took from the state.
    if (!mask)
        paint.antialias = antialias;

    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(image->bitmap.surface);
    // Cairo would refuse a singular pattern matrix, so such a placement ends here. It draws
    // nothing, and the context stays valid.
    if (!ZVGfxTransformIsInvertible(placement) || cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS)
    {
        cairo_pattern_destroy(pattern);
        PaintFinalize(paint);
        return true;
    }
    cairo_matrix_t matrix = ZVGfxTransformToCairoMatrix(placement);
    // The placement leads from the image to user space, but Cairo wants the way back. For a
    // 10-pixel image stretched over 20 to 40, user position 30 reads image position 5.
    cairo_matrix_invert(&matrix);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, filter);
    // Samples beyond the image's edge repeat the edge rather than fading to transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    ImageShape shape = {pattern, destination, mask};
    if (!mask)
    {
        paint.source = pattern;
        // The paint gets a reference of its own. PaintFinalize and the destroy call below each
        // drop one.
        cairo_pattern_reference(pattern);
    }
    Composite(canvas, paint, DrawImageShape, &shape);
    cairo_pattern_destroy(pattern);
    PaintFinalize(paint);
    return true;
}

// Three spans along one axis: the fixed ends and the stretched middle; the ends shrink in
// proportion when the destination is shorter than both together.
void NineSpans(float size, float first, float last, float position, float extent, float r_from[4], float r_to[4])
{
    // Size 30 with the centre from 10 to 20, placed at 100 over an extent of 60, gives source cuts
    // 0, 10, 20, 30 and destination cuts 100, 110, 150, 160. The ends keep their 10 units and the
    // middle grows from 10 to 40.
    r_from[0] = 0, r_from[1] = first, r_from[2] = last, r_from[3] = size;
    float head = first, tail = size - last;
    // With an extent of only 10 in that example, the two ends need 20 and are halved: the cuts
    // become 100, 105, 105, 110 and the middle vanishes. The second condition prevents a division
    // by zero when both ends are empty and the extent is negative.
    if (head + tail > extent && head + tail > 0)
    {
        float scale = extent / (head + tail);
        head *= scale, tail *= scale;
    }
    r_to[0] = position, r_to[1] = position + head, r_to[2] = position + extent - tail, r_to[3] = position + extent;
}
} // namespace

// ---- Creation and lifetime ----------------------------------------------------------------------

namespace
{
// Builds a context with one layer and a copy of the default state. On failure it takes down what
// was built and leaves r_context alone. The bitmap stays the caller's in either case.
bool ContextCreateWithBitmap(const ZVGfxBitmap &bitmap, ZVGfxContext *&r_context)
{
    ZVGfxContext *context;
    if (!ZVMemoryNew(context))
        return false;
    if (!ZVMemoryNew(context->layer) || !CanvasInit(context->layer->canvas, bitmap) ||
        !StateCopy(&kDefaultState, context->state))
    {
        if (context->layer != nullptr)
            CanvasFinalize(context->layer->canvas);
        ZVMemoryDelete(context->layer);
        ZVMemoryDelete(context);
        return false;
    }
    context->valid = true;
    // This one reference is the caller's, to be given up with ZVGfxContextRelease.
    context->references = 1;
    r_context = context;
    return true;
}

// For callers that made the bitmap just for this context. The canvas has its own share by now, so
// the caller's is dropped whether or not the context was made.
bool ContextCreateOwning(ZVGfxBitmap &bitmap, ZVGfxContext *&r_context)
{
    bool made = ContextCreateWithBitmap(bitmap, r_context);
    ZVGfxBitmapDestroy(bitmap);
    return made;
}
} // namespace

bool ZVGfxContextCreate(uint32_t width, uint32_t height, bool has_alpha, ZVGfxContext *&r_context)
{
    ZVGfxBitmap bitmap;
    if (!ZVGfxBitmapCreate(width, height, !has_alpha, false, bitmap))
        return false;
    return ContextCreateOwning(bitmap, r_context);
}

bool ZVGfxContextCreateWithRaster(const ZVGfxRaster &raster, ZVGfxContext *&r_context)
{
    // A raster that holds coverage alone has no colour channels to draw into, so it is refused
    // before a bitmap is made.
    if (raster.format == kZVGfxRasterFormatA8)
        return false;
    ZVGfxBitmap bitmap;
    if (!ZVGfxRasterToBitmap(raster, kZVGfxRasterModeWrap, bitmap))
        return false;
    return ContextCreateOwning(bitmap, r_context);
}

bool ZVGfxContextCreateWithPixels(uint32_t width, uint32_t height, uint32_t stride, void *pixels, bool has_alpha,
                                  ZVGfxContext *&r_context)
{
    ZVGfxRaster raster = {has_alpha ? kZVGfxRasterFormatPremultipliedARGB : kZVGfxRasterFormatXRGB, width, height,
                          stride, pixels};
    return ZVGfxContextCreateWithRaster(raster, r_context);
}

ZVGfxContext *ZVGfxContextRetain(ZVGfxContext *context) { return ZVGfxRecordRetain(context); }

// Only the last reference goes past the first test. Saves and layers still open are unwound as
// well, so an unbalanced caller does not leak them; pixels of an open layer are discarded and not
// composited into the layer below.
void ZVGfxContextRelease(ZVGfxContext *context)
{
    if (!ZVGfxRecordDropReference(context))
        return;
    while (context->state != nullptr)
    {
        ZVGfxContextState *previous = context->state->previous;
        StateDestroy(context->state);
        context->state = previous;
    }
    while (context->layer != nullptr)
    {
        ZVGfxLayer *enclosing = context->layer->enclosing;
        // Completes Cairo's pending drawing, so that the pixel memory holds the final result
        // before the canvas lets go of it.
        cairo_surface_flush(context->layer->canvas.bitmap.surface);
        CanvasFinalize(context->layer->canvas);
        ZVMemoryDelete(context->layer);
        context->layer = enclosing;
    }
    ZVGfxPathRelease(context->path);
    ZVMemoryDelete(context);
}

bool ZVGfxContextIsValid(ZVGfxContext *context) { return Usable(context); }

// ---- State setters ------------------------------------------------------------------------------

namespace
{
// Stores one value in the current state, and does nothing on a null or failed context. Saved
// states further down keep their values, which is how a restore brings them back.
template <typename T> void SetField(ZVGfxContext *context, T ZVGfxContextState::*field, T value)
{
    if (Usable(context))
        context->state->*field = value;
}
} // namespace

void ZVGfxContextSetOpacity(ZVGfxContext *context, float opacity) { SetField(context, &ZVGfxContextState::opacity, Clamp01(opacity)); }

// The mode is stored unchecked and is interpreted at each draw by PaintSetBlendMode.
void ZVGfxContextSetBlendMode(ZVGfxContext *context, ZVGfxBlendMode mode) { SetField(context, &ZVGfxContextState::blend_mode, mode); }

void ZVGfxContextSetFlatness(ZVGfxContext *context, float flatness) { SetField(context, &ZVGfxContextState::flatness, flatness); }

void ZVGfxContextSetShouldAntialias(ZVGfxContext *context, bool antialias) { SetField(context, &ZVGfxContextState::antialias, antialias); }

void ZVGfxContextSetFillRule(ZVGfxContext *context, ZVGfxFillRule rule) { SetField(context, &ZVGfxContextState::fill_rule, rule); }

void ZVGfxContextSetFillOpacity(ZVGfxContext *context, float opacity) { SetField(context, &ZVGfxContextState::fill_opacity, Clamp01(opacity)); }

void ZVGfxContextSetStrokeOpacity(ZVGfxContext *context, float opacity) { SetField(context, &ZVGfxContextState::stroke_opacity, Clamp01(opacity)); }

// Any width is accepted here. DrawStroke decides what zero, negative and non-finite values mean.
void ZVGfxContextSetStrokeWidth(ZVGfxContext *context, float width) { SetField(context, &ZVGfxContextState::stroke_width, width); }

void ZVGfxContextSetStrokeMiterLimit(ZVGfxContext *context, float limit) { SetField(context, &ZVGfxContextState::miter_limit, limit); }

void ZVGfxContextSetStrokeJoinStyle(ZVGfxContext *context, ZVGfxJoinStyle join) { SetField(context, &ZVGfxContextState::join_style, join); }

void ZVGfxContextSetStrokeCapStyle(ZVGfxContext *context, ZVGfxCapStyle cap) { SetField(context, &ZVGfxContextState::cap_style, cap); }

namespace
{
// The fill (or stroke) side's paint sources.
struct Side
{
    // These pointers reach into one state record. Save and Restore change which state is current,
    // so a Side is made afresh for each call and not kept.
    uint32_t *color;
    ZVGfxPattern **pattern;
    ZVGfxGradient **gradient;
    ZVGfxPaintStyle *style;
};

Side FillSide(ZVGfxContextState *s) { return {&s->fill_color, &s->fill_pattern, &s->fill_gradient, &s->fill_paint_style}; }
Side StrokeSide(ZVGfxContextState *s)
{
    return {&s->stroke_color, &s->stroke_pattern, &s->stroke_gradient, &s->stroke_paint_style};
}

// Releases the side's pattern and gradient and clears the pointers. Left in place, they would be
// released again when the state is destroyed.
void ClearSources(const Side &side)
{
    ZVGfxPatternRelease(*side.pattern);
    ZVGfxGradientRelease(*side.gradient);
    *side.pattern = nullptr;
    *side.gradient = nullptr;
}

void SetColor(ZVGfxContext *context, const Side &side, float r, float g, float b, float a)
{
    if (!Usable(context))
        return;
    // A leftover pattern or gradient would take precedence over the new colour in PaintSetSource.
    // The paint style is not touched, so a stippled side stays stippled in its new colour.
    ClearSources(side);
    *side.color = ZVGfxColorMake(Clamp01(r), Clamp01(g), Clamp01(b), Clamp01(a));
}

void SetPattern(ZVGfxContext *context, const Side &side, ZVGfxImage *image, const ZVGfxAffineTransform &t,
                ZVGfxFilterQuality quality)
{
    if (!Usable(context))
        return;
    // The old source goes even when the new image is not valid. The side then paints with its
    // colour again and the context stays valid; only a failed creation invalidates it. The colour
    // itself is kept, and its alpha goes on to scale the pattern.
    ClearSources(side);
    if (ZVGfxImageIsValid(image))
        context->valid = ZVGfxPatternCreate(image, t.a, t.b, t.c, t.d, t.tx, t.ty, quality, *side.pattern);
}

void SetGradient(ZVGfxContext *context, const Side &side, ZVGfxGradientKind kind, const float *offsets,
                 const uint32_t *colors, uint32_t count, bool mirror, bool wrap, int32_t repeat,
                 const ZVGfxAffineTransform &f, ZVGfxFilterQuality quality)
{
    if (!Usable(context))
        return;
    ClearSources(side);
    // Null offsets or colours simply remove the gradient and bring the side back to its colour.
    // With both present, a failed creation invalidates the context.
    if (offsets != nullptr && colors != nullptr)
        context->valid = ZVGfxGradientCreate(kind, offsets, colors, count, mirror, wrap, repeat, f.a, f.b, f.c, f.d,
                                             f.tx, f.ty, quality, *side.gradient);
}

void SetStyle(ZVGfxContext *context, const Side &side, ZVGfxPaintStyle style)
{
    if (!Usable(context))
        return;
    // Choosing a style also returns the side to its plain colour, since the style has an effect
    // only there. Set the style before a pattern or gradient, not after it, or the source is lost.
    ClearSources(side);
    *side.style = style;
}
} // namespace

void ZVGfxContextSetFillRGBAColor(ZVGfxContext *context, float red, float green, float blue, float alpha)
{
    // The test has to come before FillSide, which needs the context's state. SetColor's own test
    // would come too late for a null context.
    if (Usable(context))
        SetColor(context, FillSide(context->state), red, green, blue, alpha);
}

void ZVGfxContextSetStrokeRGBAColor(ZVGfxContext *context, float red, float green, float blue, float alpha)
{
    if (Usable(context))
        SetColor(context, StrokeSide(context->state), red, green, blue, alpha);
}

void ZVGfxContextSetFillPattern(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxAffineTransform &transform,
                                ZVGfxFilterQuality quality)
{
    if (Usable(context))
        SetPattern(context, FillSide(context->state), image, transform, quality);
}

void ZVGfxContextSetStrokePattern(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxAffineTransform &transform,
                                  ZVGfxFilterQuality quality)
{
    if (Usable(context))
        SetPattern(context, StrokeSide(context->state), image, transform, quality);
}

void ZVGfxContextSetFillGradient(ZVGfxContext *context, ZVGfxGradientKind kind, const float *offsets,
                                 const uint32_t *colors, uint32_t count, bool mirror, bool wrap, int32_t repeat,
                                 const ZVGfxAffineTransform &frame, ZVGfxFilterQuality quality)
{
    if (Usable(context))
        SetGradient(context, FillSide(context->state), kind, offsets, colors, count, mirror, wrap, repeat, frame,
                    quality);
}

void ZVGfxContextSetStrokeGradient(ZVGfxContext *context, ZVGfxGradientKind kind, const float *offsets,
                                   const uint32_t *colors, uint32_t count, bool mirror, bool wrap, int32_t repeat,
                                   const ZVGfxAffineTransform &frame, ZVGfxFilterQuality quality)
{
    if (Usable(context))
        SetGradient(context, StrokeSide(context->state), kind, offsets, colors, count, mirror, wrap, repeat, frame,
                    quality);
}

void ZVGfxContextSetFillPaintStyle(ZVGfxContext *context, ZVGfxPaintStyle style)
{
    if (Usable(context))
        SetStyle(context, FillSide(context->state), style);
}

void ZVGfxContextSetStrokePaintStyle(ZVGfxContext *context, ZVGfxPaintStyle style)
{
    if (Usable(context))
        SetStyle(context, StrokeSide(context->state), style);
}

void ZVGfxContextSetStrokeDashes(ZVGfxContext *context, float phase, const float *lengths, uint32_t count)
{
    if (!Usable(context))
        return;
    // The old dashes are dropped first, and the pointer is cleared so that a failed creation
    // leaves none behind. A count of 0 then means a solid line, while a count without lengths
    // invalidates the context.
    ZVGfxDashesRelease(context->state->dashes);
    context->state->dashes = nullptr;
    if (count != 0)
        context->valid = lengths != nullptr && ZVGfxDashesCreate(phase, lengths, count, context->state->dashes);
}

// ---- Save and restore ---------------------------------------------------------------------------

void ZVGfxContextSave(ZVGfxContext *context)
{
    // Pushes two stacks in step: the drawing states and the canvas's matrix and clip. The copy
    // becomes the current state and the old one waits below it. The current path belongs to the
    // context and is not saved, so a path under construction carries on across a save.
    if (!Usable(context))
        return;
    ZVGfxContextState *copy;
    if (!StateCopy(context->state, copy))
    {
        context->valid = false;
        return;
    }
    if (!CanvasSave(CanvasOf(context)))
    {
        // The canvas could not be saved, so the copy is thrown away. Linking it would leave the
        // state stack one deeper than the canvas's.
        StateDestroy(copy);
        context->valid = false;
        return;
    }
    copy->previous = context->state;
    context->state = copy;
}

void ZVGfxContextRestore(ZVGfxContext *context)
{
    if (!Usable(context))
        return;
    ZVGfxContextState *previous = context->state->previous;
    // The bottom state has nothing beneath it, so this restore has no matching save. That is
    // treated as a failure of the context and not ignored.
    if (previous == nullptr)
    {
        context->valid = false;
        return;
    }
    // When the state below is marked as a layer's start, the current state is the layer's first
    // and stays. Restores inside a layer thus cannot unwind the states saved before it. The canvas
    // is still restored, which does nothing once its own stack is empty.
    if (!previous->layer_start)
    {
        StateDestroy(context->state);
        context->state = previous;
    }
    CanvasRestore(CanvasOf(context));
}

// ---- Transforms ---------------------------------------------------------------------------------

void ZVGfxContextConcatCTM(ZVGfxContext *context, const ZVGfxAffineTransform &transform)
{
    if (!Usable(context))
        return;
    ZVGfxCanvas &canvas = CanvasOf(context);
    // The new transform acts on points before those already in place. After a translation by 10
    // and then a scale by 2, x = 3 goes to 6 and then to 16. Once the matrix is singular, further
    // transforms leave it so; a reset, a set or a restore brings drawing back.
    CanvasSetMatrix(canvas, ZVGfxTransformConcat(canvas.level.matrix, transform));
}

void ZVGfxContextTranslateCTM(ZVGfxContext *context, float dx, float dy)
{
    ZVGfxContextConcatCTM(context, ZVGfxTransformMakeTranslation(dx, dy));
}

void ZVGfxContextScaleCTM(ZVGfxContext *context, float sx, float sy)
{
    ZVGfxContextConcatCTM(context, ZVGfxTransformMakeScale(sx, sy));
}

void ZVGfxContextRotateCTM(ZVGfxContext *context, float degrees)
{
    ZVGfxContextConcatCTM(context, ZVGfxTransformMakeRotation(degrees));
}

void ZVGfxContextResetCTM(ZVGfxContext *context)
{
    if (Usable(context))
        CanvasSetMatrix(CanvasOf(context), ZVGfxTransformMakeIdentity());
}

void ZVGfxContextSetCTM(ZVGfxContext *context, const ZVGfxAffineTransform &transform)
{
    if (Usable(context))
        CanvasSetMatrix(CanvasOf(context), transform);
}

ZVGfxAffineTransform ZVGfxContextGetDeviceTransform(ZVGfxContext *context)
{
    if (context == nullptr)
        return ZVGfxTransformMakeIdentity();
    // Read from the canvas and not from Cairo, which does not have the matrix while it is
    // singular. This also answers for a context that has failed.
    return CanvasOf(context).level.matrix;
}

// ---- Clipping -----------------------------------------------------------------------------------

namespace
{
void ClipRect(ZVGfxContext *context, const ZVGfxRectangle &r, bool replace)
{
    ZVGfxCanvas &canvas = CanvasOf(context);
    cairo_t *cairo = canvas.cairo;
    // Removes the clips made so far, including those from before the last save. A later restore
    // brings back the clip saved with that level.
    if (replace)
        cairo_reset_clip(cairo);
    if (canvas.level.degenerate)
    {
        // This comes after the reset, so that replacing the clip under a singular matrix also
        // leaves an empty clip and not an unlimited one.
        ClipToNothing(canvas);
        return;
    }
    cairo_new_path(cairo);
    cairo_rectangle(cairo, r.x, r.y, r.width, r.height);
    // With antialiasing, an edge that falls inside a pixel lets that pixel through in part.
    // Without it, the pixel is either in or out.
    cairo_set_antialias(cairo, context->state->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cairo);
}

void BuildRegion(cairo_t *cairo, const void *region)
{
    ZVGfxRegionAppendToCairo(const_cast<ZVGfxRegion *>(static_cast<const ZVGfxRegion *>(region)), cairo);
}
} // namespace

void ZVGfxContextClipToRect(ZVGfxContext *context, const ZVGfxRectangle &rectangle)
{
    if (Usable(context))
        ClipRect(context, rectangle, false);
}

void ZVGfxContextSetClipToRect(ZVGfxContext *context, const ZVGfxRectangle &rectangle)
{
    if (Usable(context))
        ClipRect(context, rectangle, true);
}

void ZVGfxContextClipToDeviceRegion(ZVGfxContext *context, ZVGfxRegion *region)
{
    if (Usable(context) && region != nullptr)
        ClipInDeviceSpace(CanvasOf(context), BuildRegion, region);
}

void ZVGfxContextSetClipToDeviceRegion(ZVGfxContext *context, ZVGfxRegion *region)
{
    if (!Usable(context) || region == nullptr)
        return;
    // The reset must come first, since cairo_clip can only narrow the clip that is in force.
    cairo_reset_clip(CanvasOf(context).cairo);
    ClipInDeviceSpace(CanvasOf(context), BuildRegion, region);
}

void ZVGfxContextClipToRegion(ZVGfxContext *context, ZVGfxRegion *region)
{
    if (!Usable(context) || region == nullptr)
        return;
    ZVGfxCanvas &canvas = CanvasOf(context);
    // Under the identity matrix, user and device coordinates are the same, so the region is used
    // directly and no copy is allocated.
    if (ZVGfxTransformIsIdentity(canvas.level.matrix))
    {
        ClipInDeviceSpace(canvas, BuildRegion, region);
        return;
    }
    ZVGfxRegion *mapped;
    if (!ZVGfxRegionCopyWithTransform(region, canvas.level.matrix, mapped))
    {
        context->valid = false;
        return;
    }
    ClipInDeviceSpace(canvas, BuildRegion, mapped);
    // Cairo has taken the rectangles into its clip by now, so the mapped copy is no longer needed.
    ZVGfxRegionDestroy(mapped);
}

void ZVGfxContextClip(ZVGfxContext *context)
{
    // Without a current path the clip stays as it is; it does not become empty.
    if (!Usable(context) || context->path == nullptr)
        return;
    ZVGfxCanvas &canvas = CanvasOf(context);
    if (canvas.level.degenerate)
        ClipToNothing(canvas);
    else
    {
        cairo_t *cairo = canvas.cairo;
        cairo_new_path(cairo);
        ZVGfxPathAppendToCairo(context->path, cairo);
        cairo_set_fill_rule(cairo,
                            context->state->fill_rule == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cairo, context->state->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_clip(cairo);
    }
    // The path is used up by clipping, as it is by filling and stroking. To clip to a path and
    // also draw it, copy it first or build it again.
    ReleasePath(context);
}

ZVGfxRectangle ZVGfxContextGetDeviceClipBounds(ZVGfxContext *context)
{
    if (context == nullptr)
        return {0, 0, 0, 0};
    ZVGfxIntegerRectangle bounds = DeviceClipBounds(CanvasOf(context));
    ZVGfxRectangle result;
    ZVIntegerRectangleToFloat(result, bounds);
    return result;
}

ZVGfxRectangle ZVGfxContextGetClipBounds(ZVGfxContext *context)
{
    if (context == nullptr)
        return {0, 0, 0, 0};
    ZVGfxCanvas &canvas = CanvasOf(context);
    // A singular matrix has no inverse to bring the device bounds back with. No user-space shape
    // can show under it, so the empty rectangle fits.
    if (canvas.level.degenerate)
        return {0, 0, 0, 0};
    // Under a scale of 2, device bounds from 0 to 100 come back as 0 to 50. The bounds were
    // rounded outward to whole device pixels first, so they may be slightly larger than the clip.
    return ZVGfxRectangleApplyTransform(ZVGfxContextGetDeviceClipBounds(context),
                                        ZVGfxTransformInvert(canvas.level.matrix));
}

// ---- The current path ---------------------------------------------------------------------------

void ZVGfxContextBeginPath(ZVGfxContext *context)
{
    if (!Usable(context))
        return;
    // Beginning while a path is still open is an error that invalidates the context. The path has
    // to be filled, stroked or clipped with first. The other path operations create a missing path
    // themselves, so this call is optional.
    if (context->path != nullptr)
    {
        context->valid = false;
        return;
    }
    EnsurePath(context);
}

void ZVGfxContextMoveTo(ZVGfxContext *context, float x, float y)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathMoveTo(path, x, y); });
}

void ZVGfxContextLineTo(ZVGfxContext *context, float x, float y)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathLineTo(path, x, y); });
}

void ZVGfxContextQuadraticTo(ZVGfxContext *context, float cx, float cy, float x, float y)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathQuadraticTo(path, cx, cy, x, y); });
}

void ZVGfxContextCubicTo(ZVGfxContext *context, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathCubicTo(path, c1x, c1y, c2x, c2y, x, y); });
}

void ZVGfxContextCloseSubpath(ZVGfxContext *context)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathCloseSubpath(path); });
}

void ZVGfxContextAddLine(ZVGfxContext *context, float x1, float y1, float x2, float y2)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddLine(path, x1, y1, x2, y2); });
}

void ZVGfxContextAddRectangle(ZVGfxContext *context, const ZVGfxRectangle &r)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddRectangle(path, r.x, r.y, r.width, r.height); });
}

void ZVGfxContextAddRoundedRectangle(ZVGfxContext *context, const ZVGfxRectangle &r, float rx, float ry)
{
    BuildPath(context,
              [&](ZVGfxPath *path) { ZVGfxPathAddRoundedRectangle(path, r.x, r.y, r.width, r.height, rx, ry); });
}

void ZVGfxContextAddEllipse(ZVGfxContext *context, float cx, float cy, float width, float height)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddEllipse(path, cx, cy, width, height); });
}

void ZVGfxContextAddArc(ZVGfxContext *context, float cx, float cy, float width, float height, float start, float end)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddArc(path, cx, cy, width, height, start, end); });
}

void ZVGfxContextAddSegment(ZVGfxContext *context, float cx, float cy, float width, float height, float start,
                            float end)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddSegment(path, cx, cy, width, height, start, end); });
}

void ZVGfxContextAddSector(ZVGfxContext *context, float cx, float cy, float width, float height, float start,
                           float end)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddSector(path, cx, cy, width, height, start, end); });
}

void ZVGfxContextAddPolygon(ZVGfxContext *context, const ZVGfxPoint *points, uint32_t count)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddPolygon(path, points, count); });
}

void ZVGfxContextAddPolyline(ZVGfxContext *context, const ZVGfxPoint *points, uint32_t count)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddPolyline(path, points, count); });
}

void ZVGfxContextAddDot(ZVGfxContext *context, float x, float y)
{
    // A dot is a square of a quarter unit with its corner at the point: (5, 5) covers 5 to 5.25 in
    // both directions. It has an area, so it can be filled as well as stroked.
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddRectangle(path, x, y, 0.25f, 0.25f); });
}

void ZVGfxContextAddPath(ZVGfxContext *context, ZVGfxPath *other)
{
    BuildPath(context, [&](ZVGfxPath *path) { ZVGfxPathAddPath(path, other); });
}

void ZVGfxContextCopyPath(ZVGfxContext *context, ZVGfxPath *&r_path)
{
    // Without a current path r_path is not written, and the context stays valid. Callers should
    // therefore set it to null beforehand to tell whether they received a path.
    if (!Usable(context) || context->path == nullptr)
        return;
    ZVGfxPath *copy;
    context->valid = ZVGfxPathCopy(context->path, copy);
    // The context does not keep the copy, so releasing it is up to the caller. The current path
    // stays open for further drawing.
    if (context->valid)
        r_path = copy;
}

// ---- Filling and stroking -----------------------------------------------------------------------

void ZVGfxContextFill(ZVGfxContext *context)
{
    if (!Usable(context) || context->path == nullptr)
        return;
    // The path is released only after success. After a failure it stays with the context, which is
    // no longer usable, until ZVGfxContextRelease frees it.
    context->valid = Fill(context);
    if (context->valid)
        ReleasePath(context);
}

void ZVGfxContextStroke(ZVGfxContext *context)
{
    if (!Usable(context) || context->path == nullptr)
        return;
    context->valid = Stroke(context);
    if (context->valid)
        ReleasePath(context);
}

void ZVGfxContextFillAndStroke(ZVGfxContext *context)
{
    if (!Usable(context) || context->path == nullptr)
        return;
    // Both draw the same path, which is why it is released only at the end. The stroke comes
    // second and covers the inner half of its width over the fill. When the fill fails, the stroke
    // is not tried.
    context->valid = Fill(context) && Stroke(context);
    if (context->valid)
        ReleasePath(context);
}

namespace
{
// A mask's coverage as an 8-bit bitmap: 1-bit rows are expanded (leftmost pixel in the top
// bit), 32-bit coverage is averaged over the colour channels.
bool MaskToBitmap(const ZVGfxMask &mask, ZVGfxBitmap &r_bitmap)
{
    // The subtraction is done in 64 bits, because the difference of two extreme 32-bit edges would
    // overflow.
    int64_t width = int64_t(mask.right) - mask.left, height = int64_t(mask.bottom) - mask.top;
    // Reversed edges and sides above 32767 are refused. Null pixels are accepted only for an empty
    // mask, where the loops below read nothing.
    if (width < 0 || height < 0 || width > 32767 || height > 32767 || (mask.pixels == nullptr && width * height > 0))
        return false;
    ZVGfxBitmap bitmap;
    if (!ZVGfxBitmapCreate(uint32_t(width), uint32_t(height), false, true, bitmap))
        return false;
    cairo_surface_flush(bitmap.surface);
    const uint8_t *pixels = static_cast<const uint8_t *>(mask.pixels);
    for (int64_t y = 0; y < height; y++)
    {
        // The mask and the bitmap each have their own distance between rows, so both row starts
        // are computed anew for each line.
        const uint8_t *from = pixels + size_t(y) * mask.row_bytes;
        uint8_t *to = bitmap.pixels + size_t(y) * bitmap.stride;
        // In the 1-bit format, x = 10 reads byte 1 and tests bit 0x80 >> 2, which is 0x20. A set
        // bit becomes 255 and a clear one 0.
        for (int64_t x = 0; x < width; x++)
            if (mask.format == kZVGfxMaskFormat1Bit)
                to[x] = (from[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
            else if (mask.format == kZVGfxMaskFormat8Bit)
                to[x] = from[x];
            else
            {
                const uint8_t *word = from + 4 * x;
                uint32_t pixel;
                // Copied byte by byte because the mask's rows need not be aligned for a 32-bit
                // read.
                memcpy(&pixel, word, 4);
                // Channels of 255, 128 and 0 give 383 / 3, cut down to 127. The top byte of the
                // word is ignored.
                to[x] = uint8_t((((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3);
            }
    }
    cairo_surface_mark_dirty(bitmap.surface);
    r_bitmap = bitmap;
    return true;
}

void DrawDeviceMask(cairo_t *cairo, const void *shape)
{
    cairo_identity_matrix(cairo);
    // The shape pointer is the coverage pattern itself and not a record that holds one. The casts
    // remove the const that ShapeDraw's signature adds.
    cairo_mask(cairo, static_cast<cairo_pattern_t *>(const_cast<void *>(shape)));
}

// A draw at device pixels, which the canvas's matrix does not affect, even when it is singular.
void CompositeInDeviceSpace(ZVGfxCanvas &canvas, const Paint &paint, ShapeDraw draw, const void *shape)
{
    // Composite refuses to draw while the flag is set, so it is lifted for this draw and put back
    // after it. Cairo's matrix is identity meanwhile, so the paint's source and area are taken in
    // device pixels too.
    bool degenerate = canvas.level.degenerate;
    canvas.level.degenerate = false;
    cairo_save(canvas.cairo);
    cairo_identity_matrix(canvas.cairo);
    Composite(canvas, paint, draw, shape);
    cairo_restore(canvas.cairo);
    canvas.level.degenerate = degenerate;
}

void DrawDeviceRectangle(cairo_t *cairo, const void *shape)
{
    const ZVGfxIntegerRectangle *r = static_cast<const ZVGfxIntegerRectangle *>(shape);
    cairo_identity_matrix(cairo);
    cairo_new_path(cairo);
    cairo_rectangle(cairo, r->x, r->y, r->width, r->height);
    cairo_fill(cairo);
}

// Composites a source placed in device space over the rectangle.
void CompositeDeviceSource(ZVGfxCanvas &canvas, cairo_pattern_t *source, const ZVGfxIntegerRectangle &rectangle,
                           uint32_t alpha, ZVGfxBlendMode mode)
{
    // The zeroed paint leaves antialiasing off, which suits edges on whole pixels. The source is
    // only borrowed: the paint is not finalized here, and the caller destroys the pattern.
    Paint paint = {};
    PaintSetBlendMode(paint, mode);
    paint.source = source;
    // Values above 255 count as 255, and 128 gives about 0.5. The paint is not marked solid, so
    // anything below full alpha goes through Composite's groups.
    paint.alpha = (alpha > 255 ? 255 : alpha) / 255.0;
    paint.area = ZVGfxIntegerRectangleIntersect(rectangle, DeviceClipBounds(canvas));
    CompositeInDeviceSpace(canvas, paint, DrawDeviceRectangle, &rectangle);
}
} // namespace

void ZVGfxCanvasDrawSprite(ZVGfxCanvas &canvas, const ZVGfxBitmap &bitmap, int32_t x, int32_t y, uint32_t alpha,
                           ZVGfxBlendMode mode)
{
    // The bitmap may have been drawn to by another canvas, so pending drawing is completed before
    // it serves as a source.
    cairo_surface_flush(bitmap.surface);
    cairo_pattern_t *source = cairo_pattern_create_for_surface(bitmap.surface);
    cairo_matrix_t matrix;
    // The pattern matrix leads from the device to the bitmap, hence the minus signs: device pixel
    // (x, y) reads bitmap pixel (0, 0).
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(source, &matrix);
    cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
    ZVGfxIntegerRectangle rectangle = {x, y, int32_t(bitmap.width), int32_t(bitmap.height)};
    CompositeDeviceSource(canvas, source, rectangle, alpha, mode);
    cairo_pattern_destroy(source);
}

void ZVGfxCanvasBeginGroup(ZVGfxCanvas &canvas)
{
    cairo_save(canvas.cairo);
    cairo_identity_matrix(canvas.cairo);
    cairo_push_group_with_content(canvas.cairo, CAIRO_CONTENT_COLOR_ALPHA);
    cairo_restore(canvas.cairo);
}

void ZVGfxCanvasEndGroup(ZVGfxCanvas &canvas, uint32_t alpha, ZVGfxBlendMode mode)
{
    cairo_t *cairo = canvas.cairo;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    cairo_identity_matrix(cairo);
    cairo_pattern_t *group = cairo_pop_group(cairo);
    cairo_set_matrix(cairo, &matrix);
    CompositeDeviceSource(canvas, group, DeviceClipBounds(canvas), alpha, mode);
    cairo_pattern_destroy(group);
}

// The helpers above sit in an unnamed namespace and cannot be called from other source files.
// These functions pass calls on to them unchanged and add no checks.
bool ZVGfxCanvasInit(ZVGfxCanvas &r_canvas, const ZVGfxBitmap &bitmap) { return CanvasInit(r_canvas, bitmap); }
void ZVGfxCanvasFinalize(ZVGfxCanvas &x_canvas) { CanvasFinalize(x_canvas); }
bool ZVGfxCanvasSave(ZVGfxCanvas &canvas) { return CanvasSave(canvas); }
void ZVGfxCanvasSetMatrix(ZVGfxCanvas &canvas, const ZVGfxAffineTransform &matrix) { CanvasSetMatrix(canvas, matrix); }
ZVGfxIntegerRectangle ZVGfxCanvasGetDeviceClipBounds(ZVGfxCanvas &canvas) { return DeviceClipBounds(canvas); }
bool ZVGfxContextStateCopy(const ZVGfxContextState *state, ZVGfxContextState *&r_copy) { return StateCopy(state, r_copy); }
void ZVGfxContextStateDestroy(ZVGfxContextState *state) { StateDestroy(state); }

void ZVGfxCanvasCopyClip(ZVGfxCanvas &canvas, ZVGfxCanvas &from, int32_t dx, int32_t dy)
{
    // Cairo exposes a clip only as rectangles; a clip it cannot give so (an antialiased path)
    // is represented by its bounds, since the layer's pixels are composited back through the
    // enclosing clip anyway.
    cairo_t *source = from.cairo;
    cairo_matrix_t saved;
    // Cairo reports the clip's rectangles in user space. Under the identity matrix they come out
    // as device pixels, ready to be shifted by (dx, dy).
    cairo_get_matrix(source, &saved);
    cairo_identity_matrix(source);
    cairo_rectangle_list_t *list = cairo_copy_clip_rectangle_list(source);
    cairo_set_matrix(source, &saved);
    cairo_t *cairo = canvas.cairo;
    cairo_get_matrix(cairo, &saved);
    cairo_identity_matrix(cairo);
    cairo_new_path(cairo);
    if (list->status == CAIRO_STATUS_SUCCESS)
    {
        // For a layer whose corner lies at (40, 20) of the source canvas, dx is -40 and dy is -20,
        // so a rectangle at x = 50 lands at 10. An empty clip gives no rectangles, and the empty
        // path then clips everything away here too.
        for (int i = 0; i < list->num_rectangles; i++)
        {
            const cairo_rectangle_t &r = list->rectangles[i];
            cairo_rectangle(cairo, r.x + dx, r.y + dy, r.width, r.height);
        }
    }
    else
    {
        ZVGfxIntegerRectangle r = DeviceClipBounds(from);
        cairo_rectangle(cairo, r.x + dx, r.y + dy, r.width, r.height);
    }
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cairo);
    cairo_set_matrix(cairo, &saved);
    // The list has to be given back even when its status is an error.
    cairo_rectangle_list_destroy(list);
}

void ZVGfxContextFillMask(ZVGfxContext *context, const ZVGfxMask &mask, float x, float y)
{
    if (!Usable(context))
        return;
    // Under a singular matrix nothing is drawn, masks included.
    if (CanvasOf(context).level.degenerate)
        return;
    // Only the fill's colour is used here. A fill pattern, a gradient or the stippled style has no
    // effect on a mask drawn this way.
    ZVGfxContextState *state = context->state;
    if (!ZVGfxCanvasFillDeviceMask(CanvasOf(context), mask, x, y, state->fill_color, state->blend_mode,
                                   state->antialias))
        context->valid = false;
}

bool ZVGfxCanvasFillDeviceMask(ZVGfxCanvas &canvas, const ZVGfxMask &mask, float x, float y, uint32_t color,
                               ZVGfxBlendMode mode, bool antialias)
{
    ZVGfxBitmap bitmap;
    // False means that the mask was refused or its bitmap could not be allocated. Nothing has been
    // drawn or left allocated by then.
    if (!MaskToBitmap(mask, bitmap))
        return false;
    Paint paint = {};
    paint.antialias = antialias;
    PaintSetBlendMode(paint, mode);
    // The sums are made in double and rounded to float once, which keeps a fractional offset more
    // precise next to large coordinates.
    ZVGfxRectangle device = {float(mask.left + double(x)), float(mask.top + double(y)), float(bitmap.width),
                             float(bitmap.height)};
    paint.area = DrawArea(canvas, ZVGfxTransformMakeIdentity(), device, 0);
    paint.source = SolidSource(color);
    paint.solid = true;
    paint.alpha = 1;
    cairo_pattern_t *coverage = cairo_pattern_create_for_surface(bitmap.surface);
    cairo_matrix_t matrix;
    // Places the bitmap's first pixel at (left + x, top + y): a left edge of 3 and an x of 10 put
    // it at 13. The signs are reversed because a pattern matrix leads from the device to the
    // image.
    cairo_matrix_init_translate(&matrix, -(double(mask.left) + x), -(double(mask.top) + y));
    cairo_pattern_set_matrix(coverage, &matrix);
    cairo_pattern_set_filter(coverage, CAIRO_FILTER_NEAREST);
    CompositeInDeviceSpace(canvas, paint, DrawDeviceMask, coverage);
    cairo_pattern_destroy(coverage);
    PaintFinalize(paint);
    ZVGfxBitmapDestroy(bitmap);
    return true;
}

// ---- Images -------------------------------------------------------------------------------------

void ZVGfxContextDrawImage(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxRectangle &destination,
                           ZVGfxFilterQuality quality)
{
    // An image that is not valid is skipped quietly and does not spoil the context for later
    // drawing.
    if (!Usable(context) || !ZVGfxImageIsValid(image))
        return;
    ZVGfxRectangle source = {0, 0, float(image->bitmap.width), float(image->bitmap.height)};
    context->valid = DrawImagePart(context, image, source, destination, quality);
}

void ZVGfxContextDrawSubImage(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxRectangle &source,
                              const ZVGfxRectangle &destination, ZVGfxFilterQuality quality)
{
    if (!Usable(context) || !ZVGfxImageIsValid(image))
        return;
    context->valid = DrawImagePart(context, image, source, destination, quality);
}

void ZVGfxContextDrawImageWithCenter(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxRectangle &center,
                                     const ZVGfxRectangle &destination, ZVGfxFilterQuality quality)
{
    if (!Usable(context) || !ZVGfxImageIsValid(image))
        return;
    // The centre made integral inward, and kept inside the image.
    float width = float(image->bitmap.width), height = float(image->bitmap.height);
    // On a 30-pixel width, a centre from 9.4 to 20.6 becomes 10 to 20, so partly covered columns
    // go to the fixed ends.
    float left = fminf(fmaxf(ceilf(center.x), 0), width), top = fminf(fmaxf(ceilf(center.y), 0), height);
    // The right edge is held at or beyond the left one. A centre from 10.2 to 10.8 contains no
    // whole pixel: both edges become 11 and the middle part is empty.
    float right = fminf(fmaxf(floorf(center.x + center.width), left), width);
    float bottom = fminf(fmaxf(floorf(center.y + center.height), top), height);
    float from_x[4], to_x[4], from_y[4], to_y[4];
    NineSpans(width, left, right, destination.x, destination.width, from_x, to_x);
    NineSpans(height, top, bottom, destination.y, destination.height, from_y, to_y);
    bool ok = true;
    // Draws up to nine parts, row by row, and stops at the first failure. Empty parts are passed
    // over by DrawImagePart. Neighbouring parts share the same cut values, so their rectangles
    // meet exactly.
    for (int row = 0; row < 3 && ok; row++)
        for (int column = 0; column < 3 && ok; column++)
        {
            ZVGfxRectangle source = {from_x[column], from_y[row], from_x[column + 1] - from_x[column],
                                     from_y[row + 1] - from_y[row]};
            ZVGfxRectangle target = {to_x[column], to_y[row], to_x[column + 1] - to_x[column],
                                     to_y[row + 1] - to_y[row]};
            ok = DrawImagePart(context, image, source, target, quality);
        }
    context->valid = ok;
}

void ZVGfxContextDrawRaster(ZVGfxContext *context, const ZVGfxRaster &raster, const ZVGfxRectangle &destination,
                            ZVGfxFilterQuality quality)
{
    if (!Usable(context))
        return;
    ZVGfxImage *image;
    // The image is made without copying the raster, so the raster's pixels must stay in place
    // until this call returns.
    if (!ZVGfxImageCreateWithRasterNoCopy(raster, image))
    {
        context->valid = false;
        return;
    }
    // This call updates the context's validity itself. The temporary image is released afterwards
    // whether or not the draw succeeded.
    ZVGfxContextDrawImage(context, image, destination, quality);
    ZVGfxImageRelease(image);
}

void ZVGfxContextCopyImage(ZVGfxContext *context, ZVGfxImage *&r_image)
{
    if (!Usable(context))
        return;
    ZVGfxCanvas &canvas = CanvasOf(context);
    // Cairo's pending drawing must reach the bitmap before an image is made from it. Inside an
    // open layer this is the layer's own bitmap, so what was drawn before the layer began is not
    // in the image.
    cairo_surface_flush(canvas.bitmap.surface);
    ZVGfxImage *image;
    context->valid = ZVGfxImageCreateWithBitmap(canvas.bitmap, image);
    // r_image is written only on success, and the new image is then the caller's to release.
    if (context->valid)
        r_image = image;
}
