// The recording print context: marks carved from the page's blocks, copy-on-write stroke and
// fill records, groups for layers, and the replay of marks onto another drawing context for the
// back end's raster fallback.
#include "graphics/print_context.h"

#include <cstring>
#include <initializer_list>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "graphics/screen_context.h"
#include "script/utilities.h"

// Drawing calls become mark records in zeroed memory carved from a chain of blocks, which the
// destructor frees together. The marks form a tree: each new one is appended to the group on top
// of the group stack, and the root group holds the page. Marks point at the current stroke, fill
// and background records, and a setter that finds its record in use starts another. RenderPage
// walks the root's children and gives each to the back end, or replays it through RenderMarkOnto
// into a raster. A failed allocation sets m_failed and drops the mark, and recording goes on.
struct ZVPrintContext::Block
{
    // The chain runs from newest to oldest. Only the newest block is carved from, so room left in
    // older ones stays unused.
    Block *previous;
    uint8_t *next_free;
    size_t left;
};

namespace
{
const size_t kBlockSize = 4096;
// Marks hold pointers and doubles, so every piece starts at a multiple of 8.
const size_t kAlignment = 8;

// Rounds up to a multiple of unit: 13 with unit 8 gives (13 + 7) / 8 · 8 = 16.
size_t RoundUp(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

bool IsEmpty(const ZVRectangle &rect) { return rect.width == 0 || rect.height == 0; }

// Lets the colour setters skip a call that changes nothing, so that marks go on sharing one
// record.
bool SameRgb(const ZVColor &a, const ZVColor &b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
} // namespace

// Supplies the areas of layers with effects: NeededArea while recording, ComputeClip when such a
// layer is rasterised.
ZVWired<ZVPrintEffects> ZVThePrintEffects("the print effects");

// ---- Page storage and states --------------------------------------------------------------------

void *ZVPrintContext::Allocate(size_t size)
{
    // An empty request still takes 8 bytes, because callers read a null result as failure. That is
    // how empty point lists and zero-length data can be recorded.
    size = RoundUp(size == 0 ? kAlignment : size, kAlignment);
    if (m_blocks == nullptr || m_blocks->left < size)
    {
        size_t header = RoundUp(sizeof(Block), kAlignment);
        size_t total;
        // The second test leaves room for the rounding below, which can add up to 4095 bytes and
        // must not wrap.
        if (__builtin_add_overflow(size, header, &total) || total > SIZE_MAX - kBlockSize)
        {
            m_failed = true;
            return nullptr;
        }
        // A request larger than a block gets one of its own size: on a 64-bit build with a 24-byte
        // header, 5000 bytes need 5024 and take 8192, and the rest serves later requests.
        total = RoundUp(total, kBlockSize);
        Block *block = nullptr;
        if (!ZVMemoryAllocate(total, block))
        {
            m_failed = true;
            return nullptr;
        }
        block->previous = m_blocks;
        block->next_free = reinterpret_cast<uint8_t *>(block) + header;
        block->left = total - header;
        m_blocks = block;
    }
    void *bytes = m_blocks->next_free;
    m_blocks->next_free += size;
    m_blocks->left -= size;
    // The callers depend on this zeroing: a mark's sibling links, stroke, fill and background
    // pointers, and a record's pattern, gradient and dashes, count as absent until something sets
    // them.
    memset(bytes, 0, size);
    return bytes;
}

// The copy lives as long as the page. With size 0 the source is never read and may be null, yet
// the result is still non-null.
void *ZVPrintContext::Copy(const void *bytes, size_t size)
{
    void *copy = Allocate(size);
    if (copy != nullptr && size != 0)
        memcpy(copy, bytes, size);
    return copy;
}

ZVPrintStrokeState *ZVPrintContext::NewStrokeState()
{
    ZVPrintStrokeState *state = static_cast<ZVPrintStrokeState *>(Allocate(sizeof(ZVPrintStrokeState)));
    if (state == nullptr)
        return nullptr;
    state->style = kZVLineStyleSolid;
    state->width = 0;
    state->cap = kZVLineCapButt;
    state->join = kZVLineJoinBevel;
    state->miter_limit = 10.0;
    // The new record becomes current and counts as unused, so setters change it in place until a
    // mark takes it.
    m_stroke = state;
    m_stroke_in_use = 0;
    return state;
}

ZVPrintFillState *ZVPrintContext::NewFillState(bool background)
{
    ZVPrintFillState *state = static_cast<ZVPrintFillState *>(Allocate(sizeof(ZVPrintFillState)));
    if (state == nullptr)
        return nullptr;
    state->style = kZVFillStyleSolid;
    state->color = background ? ZVDrawingGetColors().white : ZVDrawingGetColors().black;
    if (background)
    {
        // Fill and background records are chained, because each may hold a pattern that the
        // destructor must release. Stroke records own nothing outside the blocks and need no
        // chain.
        state->previous = m_background;
        m_background = state;
        m_background_in_use = 0;
    }
    else
    {
        state->previous = m_fill;
        m_fill = state;
        m_fill_in_use = 0;
    }
    return state;
}

// A record may be changed only while no mark points at it; afterwards a change would restyle marks
// already recorded. Returns null when a new record cannot be allocated.
ZVPrintStrokeState *ZVPrintContext::WritableStroke()
{
    if (m_stroke != nullptr && m_stroke_in_use == 0)
        return m_stroke;
    return NewStrokeState();
}

// Follows the same rule as WritableStroke. SetFillStyle can therefore be handed a record that
// already holds a pattern.
ZVPrintFillState *ZVPrintContext::WritableFill()
{
    if (m_fill != nullptr && m_fill_in_use == 0)
        return m_fill;
    return NewFillState(false);
}

ZVPrintFillState *ZVPrintContext::WritableBackground()
{
    if (m_background != nullptr && m_background_in_use == 0)
        return m_background;
    return NewFillState(true);
}

// Allocates a mark of the given full size, whose head is the common ZVPrintMark that callers cast
// from. The stroke and fill records are made first, so a failure returns null before anything is
// linked into the tree. Callers must fill in their own fields afterwards, since the mark is
// already part of the page.
ZVPrintMark *ZVPrintContext::NewMark(ZVPrintMarkKind kind, size_t size, bool stroke, bool fill)
{
    // With no setter called yet there is no record, so one with the default values is made; a mark
    // that asks for a stroke always has one, and replay relies on that to tell outlines from
    // fills.
    if (stroke && m_stroke == nullptr && NewStrokeState() == nullptr)
        return nullptr;
    if (fill && m_fill == nullptr && NewFillState(false) == nullptr)
        return nullptr;
    ZVPrintMark *mark = static_cast<ZVPrintMark *>(Allocate(size));
    if (mark == nullptr)
        return nullptr;
    mark->kind = kind;
    // The clip is copied into the mark, so later clip changes do not affect it.
    mark->clip = m_clip;
    if (stroke)
    {
        mark->stroke = m_stroke;
        // From here on the record is frozen, and the next change of line style goes to a new one.
        m_stroke_in_use = 1;
    }
    if (fill)
    {
        mark->fill = m_fill;
        m_fill_in_use = 1;
    }
    // Appending at the tail keeps the children in drawing order, which replay follows. The root
    // group is made while the stack is still empty, so it is linked to no parent.
    if (m_groups != nullptr)
    {
        ZVPrintGroupMark *group = m_groups->group;
        mark->previous = group->last_child;
        if (group->last_child != nullptr)
            group->last_child->next = mark;
        else
            group->first_child = mark;
        group->last_child = mark;
    }
    return mark;
}

// ---- Construction -------------------------------------------------------------------------------

ZVPrintContext::ZVPrintContext(const ZVRectangle &page) : m_clip(page)
{
    // An isolated layer always asks for a real group. Opened with the page as the clip, this one
    // becomes the root under which all later marks hang.
    BeginLayer(true);
    if (m_groups != nullptr)
        m_root = m_groups->group;
    else
        m_failed = true;
}

ZVPrintContext::~ZVPrintContext()
{
    // The stack entries are allocated one by one, outside the blocks. At least the root's entry is
    // usually left, because EndLayer never removes it.
    while (m_groups != nullptr)
    {
        GroupEntry *entry = m_groups;
        m_groups = entry->enclosing;
        ZVMemoryDelete(entry);
    }
    // Patterns and images are released before the blocks go, since the records that name them live
    // inside those blocks.
    for (ZVPrintFillState *chain : {m_fill, m_background})
        for (ZVPrintFillState *state = chain; state != nullptr; state = state->previous)
            if (state->pattern != nullptr)
                ZVTheDrawingPatterns.Get().Release(state->pattern);
    // Each image mark holds one reference, taken in DrawImage.
    for (ZVPrintImageMark *image = m_images; image != nullptr; image = image->next_image)
        ZVGfxImageRelease(image->descriptor.image);
    ZVMemoryDeallocate(m_clips);
    while (m_blocks != nullptr)
    {
        // The link is read before the block that holds it is freed.
        Block *block = m_blocks;
        m_blocks = block->previous;
        ZVMemoryDeallocate(block);
    }
}

// ---- Groups -------------------------------------------------------------------------------------

void ZVPrintContext::PushGroup(ZVPrintGroupMark *group)
{
    void *block = nullptr;
    // When no entry can be made, the enclosing group counts one more nested layer instead. The
    // matching EndLayer then takes that count off rather than closing the enclosing group too
    // early.
    if (!ZVMemoryNew(sizeof(GroupEntry), block))
    {
        m_failed = true;
        if (m_groups != nullptr)
            m_groups->nesting += 1;
        return;
    }
    GroupEntry *entry = static_cast<GroupEntry *>(block);
    entry->enclosing = m_groups;
    entry->nesting = 0;
    entry->group = group;
    m_groups = entry;
}

ZVPrintGroupMark *ZVPrintContext::BeginGroup()
{
    ZVPrintGroupMark *group =
        reinterpret_cast<ZVPrintGroupMark *>(NewMark(kZVPrintMarkGroup, sizeof(ZVPrintGroupMark), false, false));
    // The layer is only counted, as in PushGroup, so the caller's EndLayer still balances; its
    // contents go into the enclosing group.
    if (group == nullptr)
    {
        if (m_groups != nullptr)
            m_groups->nesting += 1;
        return nullptr;
    }
    // The group keeps the ink and opacity in force when it opens, and replay applies them to the
    // layer as a whole.
    group->opacity = m_opacity;
    group->ink = m_ink;
    PushGroup(group);
    // PushGroup reports nothing, so the top of the stack shows whether it worked. If it did not,
    // the group mark stays in the tree without children.
    return m_groups != nullptr && m_groups->group == group ? group : nullptr;
}

void ZVPrintContext::BeginLayer(bool isolated)
{
    // At full opacity with a source-over ink, inside a group without effects, a layer that need
    // not be isolated looks the same as its contents drawn directly, so no group is recorded.
    if (!isolated && m_groups != nullptr && m_opacity == 255 &&
        (m_ink == kZVInkSrcCopy || m_ink == kZVInkBlendSrcOver) && m_groups->group->effects == nullptr)
    {
        // Two such layers raise the count to 2; two EndLayer calls bring it back to 0, and only a
        // third would close the group itself.
        m_groups->nesting += 1;
        return;
    }
    BeginGroup();
}

bool ZVPrintContext::BeginLayerWithEffects(const ZVObjectBitmapEffects &effects, const ZVRectangle &rect)
{
    ZVRectangle area = ZVThePrintEffects.Get().NeededArea(&effects, rect, m_clip);
    // False means no layer was opened and no EndLayer may follow.
    if (IsEmpty(area))
        return false;
    ZVPrintGroupMark *group = BeginGroup();
    if (group != nullptr)
    {
        // Only the address is kept, so the effects must stay alive until the page has been
        // rendered.
        group->effects = &effects;
        group->effects_rect = rect;
        // Set after the group mark has taken its own clip: the group keeps the outer clip, while
        // its children get the area that the effects need as input.
        m_clip = area;
    }
    // True even when the group could not be made, because BeginGroup has then counted the layer
    // and an EndLayer is still due.
    return true;
}

void ZVPrintContext::EndLayer()
{
    if (m_groups == nullptr)
        return;
    // Layers that were only counted end first, innermost before outermost, before the group
    // holding them can close.
    if (m_groups->nesting > 0)
    {
        m_groups->nesting -= 1;
        return;
    }
    // The root group stays until the page ends.
    if (m_groups->enclosing == nullptr)
        return;
    // Only the stack entry goes; the group mark and its children stay in the tree.
    GroupEntry *entry = m_groups;
    m_groups = entry->enclosing;
    ZVMemoryDelete(entry);
}

ZVDrawingContextKind ZVPrintContext::GetKind() { return kZVDrawingContextKindPrint; }

bool ZVPrintContext::ChangeOpaque(bool) { return false; }

void ZVPrintContext::Reserved1() {}

// ---- Clip and simple state ----------------------------------------------------------------------

void ZVPrintContext::Save()
{
    if (m_clip_count == m_clip_capacity)
    {
        // The resize works on local copies, so a failure leaves the members describing the old,
        // still valid stack.
        uint32_t capacity = m_clip_capacity;
        void *clips = m_clips;
        if (!ZVMemoryResizeArray(capacity + 1, sizeof(ZVRectangle), clips, capacity))
        {
            m_failed = true;
            return;
        }
        m_clips = static_cast<ZVRectangle *>(clips);
        m_clip_capacity = capacity;
    }
    m_clips[m_clip_count++] = m_clip;
}

void ZVPrintContext::Restore()
{
    // A Restore without a saved clip leaves the current one alone.
    if (m_clip_count > 0)
        m_clip = m_clips[--m_clip_count];
}

void ZVPrintContext::ClipToRect(const ZVRectangle &rect) { m_clip = ZVRectangleIntersect(m_clip, rect); }

// Replaces the clip outright and may widen it, where ClipToRect can only narrow it.
void ZVPrintContext::SetClip(const ZVRectangle &rect) { m_clip = rect; }

ZVRectangle ZVPrintContext::GetClip() { return m_clip; }

void ZVPrintContext::ResetClip()
{
    // Goes back to the clip under which the current group was opened; directly under the root that
    // is the whole page.
    if (m_groups != nullptr)
        m_clip = m_groups->group->header.clip;
}

void ZVPrintContext::SetOrigin(int16_t, int16_t) {}

void ZVPrintContext::ClearOrigin() {}

// Nothing is recorded, because replay turns antialiasing on only for marks with a gradient.
void ZVPrintContext::SetAntialiased(bool) {}

// Marks hold neither ink nor opacity. Both take effect through the next group opened, which is why
// DrawImage and DrawTheme wrap their marks in layers.
void ZVPrintContext::SetInk(ZVInk ink) { m_ink = ink; }

ZVInk ZVPrintContext::GetInk() { return m_ink; }

void ZVPrintContext::SetOpacity(uint8_t opacity) { m_opacity = opacity; }

uint8_t ZVPrintContext::GetOpacity() { return m_opacity; }

void ZVPrintContext::SetForeground(const ZVColor &color)
{
    // An unchanged colour must not start a record, or a run of equally coloured marks would use
    // one each.
    if (m_fill != nullptr && SameRgb(m_fill->color, color))
        return;
    ZVPrintFillState *state = WritableFill();
    if (state != nullptr)
        state->color = color;
}

void ZVPrintContext::SetBackground(const ZVColor &color)
{
    if (m_background != nullptr && SameRgb(m_background->color, color))
        return;
    ZVPrintFillState *state = WritableBackground();
    if (state != nullptr)
        state->color = color;
}

void ZVPrintContext::SetDashes(uint16_t phase, const uint8_t *lengths, uint16_t count)
{
    ZVPrintStrokeState *state = WritableStroke();
    if (state == nullptr)
        return;
    uint8_t *copy = nullptr;
    if (count != 0)
    {
        // The lengths are copied because marks refer to them long after the call. If the copy
        // fails the line becomes solid, so the count never exceeds what dashes points at.
        copy = static_cast<uint8_t *>(Copy(lengths, count));
        if (copy == nullptr)
            count = 0;
    }
    state->dash_phase = phase;
    state->dash_count = count;
    state->dashes = copy;
}

void ZVPrintContext::SetFillStyle(int16_t style, ZVPatternRef pattern, int16_t x, int16_t y)
{
    // A pattern style without a pattern is turned into plain solid, offsets included, so that the
    // comparison below recognises it as the default.
    if (style == kZVFillStylePattern && pattern == nullptr)
    {
        style = kZVFillStyleSolid;
        x = 0;
        y = 0;
    }
    int16_t old_style, old_x, old_y;
    ZVPatternRef old_pattern;
    GetFillStyle(old_style, old_pattern, old_x, old_y);
    if (old_style == style && old_pattern == pattern && old_x == x && old_y == y)
        return;
    ZVPrintFillState *state = WritableFill();
    if (state == nullptr)
        return;
    // The new pattern is retained before the old one is released, so a pattern that appears on
    // both sides is never freed in between.
    if (pattern != nullptr)
        pattern = ZVTheDrawingPatterns.Get().Retain(pattern);
    // Set only when the record is reused in place, since a fresh one starts zeroed.
    if (state->pattern != nullptr)
        ZVTheDrawingPatterns.Get().Release(state->pattern);
    state->style = style;
    state->pattern = pattern;
    state->pattern_x = x;
    state->pattern_y = y;
}

void ZVPrintContext::GetFillStyle(int16_t &r_style, ZVPatternRef &r_pattern, int16_t &r_x, int16_t &r_y)
{
    // Reports what a new record would start with, so asking for the defaults before any drawing
    // creates nothing. The pattern handed out is not retained for the caller.
    if (m_fill == nullptr)
    {
        r_style = kZVFillStyleSolid;
        r_pattern = nullptr;
        r_x = r_y = 0;
        return;
    }
    r_style = m_fill->style;
    r_pattern = m_fill->pattern;
    r_x = m_fill->pattern_x;
    r_y = m_fill->pattern_y;
}

void ZVPrintContext::SetLineStyle(uint16_t width, int16_t style, int16_t cap, int16_t join)
{
    uint16_t old_width;
    int16_t old_style, old_cap, old_join;
    GetLineStyle(old_width, old_style, old_cap, old_join);
    // Reading back through GetLineStyle makes the comparison work even when there is no record
    // yet.
    if (old_width == width && old_style == style && old_cap == cap && old_join == join)
        return;
    ZVPrintStrokeState *state = WritableStroke();
    if (state == nullptr)
        return;
    // Stored signed and cast back on reading, which keeps the whole unsigned range: 40000 is held
    // as −25536 and read as 40000.
    state->width = int16_t(width);
    state->style = style;
    state->cap = cap;
    state->join = join;
}

void ZVPrintContext::GetLineStyle(uint16_t &r_width, int16_t &r_style, int16_t &r_cap, int16_t &r_join)
{
    if (m_stroke == nullptr)
    {
        r_width = 0;
        r_style = kZVLineStyleSolid;
        r_cap = kZVLineCapButt;
        r_join = kZVLineJoinBevel;
        return;
    }
    r_width = uint16_t(m_stroke->width);
    r_style = m_stroke->style;
    r_cap = m_stroke->cap;
    r_join = m_stroke->join;
}

void ZVPrintContext::SetMiterLimit(double limit)
{
    ZVPrintStrokeState *state = WritableStroke();
    if (state != nullptr)
        state->miter_limit = limit;
}

double ZVPrintContext::GetMiterLimit() { return m_stroke != nullptr ? m_stroke->miter_limit : 0.0; }

void ZVPrintContext::SetGradient(const ZVGradientFill *gradient)
{
    // Gradients are compared by address and stored as a bare pointer, so the gradient must outlive
    // the marks that use it.
    if (m_fill != nullptr && m_fill->gradient == gradient)
        return;
    ZVPrintFillState *state = WritableFill();
    if (state != nullptr)
        state->gradient = gradient;
}

// ---- Recording ----------------------------------------------------------------------------------

void ZVPrintContext::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    // Outlines ask for a fill record as well, because the colour of the line is kept there.
    ZVPrintLineMark *mark =
        reinterpret_cast<ZVPrintLineMark *>(NewMark(kZVPrintMarkLine, sizeof(ZVPrintLineMark), true, true));
    if (mark == nullptr)
        return;
    mark->x1 = x1;
    mark->y1 = y1;
    mark->x2 = x2;
    mark->y2 = y2;
}

void ZVPrintContext::DrawLines(const ZVPoint *points, uint16_t count, bool closed)
{
    // The points are copied before the mark is made, so no mark in the tree is left without its
    // points. If the mark then fails, the copy simply stays in its block until the page ends.
    ZVPoint *copy = static_cast<ZVPoint *>(Copy(points, size_t(count) * sizeof(ZVPoint)));
    if (copy == nullptr)
        return;
    ZVPrintPointsMark *mark =
        reinterpret_cast<ZVPrintPointsMark *>(NewMark(kZVPrintMarkPoints, sizeof(ZVPrintPointsMark), true, true));
    if (mark == nullptr)
        return;
    mark->points = copy;
    mark->count = count;
    mark->closed = closed ? 1 : 0;
}

void ZVPrintContext::DrawSegments(const ZVLineSegment *segments, uint16_t count)
{
    // Each segment becomes a line mark of its own, all of them sharing the same stroke and fill
    // records.
    for (uint16_t i = 0; i < count; i++)
        DrawLine(segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

void ZVPrintContext::DrawText(float x, int32_t y, ZVStringRef text, ZVFont *font, bool opaque, bool chunked,
                              bool right_to_left)
{
    DrawTextRange(x, y, text, 0, ZVStringGetLength(text), font, opaque, chunked, right_to_left);
}

void ZVPrintContext::DrawTextRange(float x, int32_t y, ZVStringRef text, uint32_t start, uint32_t length,
                                   ZVFont *font, bool opaque, bool, bool)
{
    if (ZVStringIsEmpty(text) || length == 0)
        return;
    uint32_t total = ZVStringGetLength(text);
    if (start >= total)
        return;
    // Subtracting avoids the overflow that start + length could have. In a text of 10 characters,
    // start 7 and length 5 leave 3.
    if (length > total - start)
        length = total - start;
    // The mark holds its length in 16 bits, so a longer run is cut at 65535 characters.
    if (length > UINT16_MAX)
        length = UINT16_MAX;
    // The characters are kept in the form the string has, and is_unicode tells replay how to build
    // a string from them again. No terminator is stored; the length does that job.
    bool is_unicode = !ZVStringIsNative(text);
    void *copy = Allocate(is_unicode ? length * sizeof(unichar_t) : length * sizeof(char_t));
    if (copy == nullptr)
        return;
    if (is_unicode)
        ZVStringGetChars(text, start, length, static_cast<unichar_t *>(copy));
    else
        ZVStringGetNativeChars(text, start, length, static_cast<char_t *>(copy));
    ZVPrintTextMark *mark =
        reinterpret_cast<ZVPrintTextMark *>(NewMark(kZVPrintMarkText, sizeof(ZVPrintTextMark), false, true));
    if (mark == nullptr)
        return;
    // The pointer doubles as the opaque flag in replay. Opaque text drawn before any background
    // was set is therefore recorded as transparent.
    if (opaque && m_background != nullptr)
    {
        mark->background = m_background;
        m_background_in_use = 1;
    }
    // The font is kept as a plain pointer with no reference taken, so it must remain valid until
    // the page is rendered.
    mark->font = font;
    // The cast drops the fraction: 12.7 is stored as 12.
    mark->x = int16_t(x);
    mark->y = int16_t(y);
    mark->text = copy;
    mark->length = uint16_t(length);
    mark->is_unicode = is_unicode ? 1 : 0;
}

// Shared recorder for rectangles, round rectangles and arcs; arguments that a kind has no use for
// are passed as 0 and ignored. A stroke record marks the shape as an outline, and the fill record
// always supplies the colour.
void ZVPrintContext::RecordRectangle(ZVPrintMarkKind kind, const ZVRectangle &rect, bool stroke, bool thick,
                                     uint16_t corner, uint16_t start, uint16_t span, uint8_t sector)
{
    // The size must match the type the mark is cast to below; anything other than the two
    // rectangle kinds is an arc.
    size_t size = kind == kZVPrintMarkRectangle        ? sizeof(ZVPrintRectangleMark)
                  : kind == kZVPrintMarkRoundRectangle ? sizeof(ZVPrintRoundRectangleMark)
                                                       : sizeof(ZVPrintArcMark);
    int16_t width = 0;
    // Only a thick shape stores the line width. Replay of an outline reads any nonzero width as a
    // request to draw inside the rectangle.
    if (thick)
    {
        uint16_t line_width;
        int16_t style, cap, join;
        GetLineStyle(line_width, style, cap, join);
        width = int16_t(line_width);
    }
    ZVPrintMark *mark = NewMark(kind, size, stroke, true);
    if (mark == nullptr)
        return;
    if (kind == kZVPrintMarkRectangle)
    {
        ZVPrintRectangleMark *r = reinterpret_cast<ZVPrintRectangleMark *>(mark);
        r->rect = rect;
        r->width = width;
    }
    else if (kind == kZVPrintMarkRoundRectangle)
    {
        ZVPrintRoundRectangleMark *r = reinterpret_cast<ZVPrintRoundRectangleMark *>(mark);
        r->rect = rect;
        r->corner = corner;
        r->width = width;
    }
    else
    {
        ZVPrintArcMark *a = reinterpret_cast<ZVPrintArcMark *>(mark);
        a->rect = rect;
        a->start = start;
        a->span = span;
        a->is_sector = sector;
        a->width = width;
    }
}

void ZVPrintContext::StrokeRect(const ZVRectangle &rect, bool inside)
{
    RecordRectangle(kZVPrintMarkRectangle, rect, true, inside, 0, 0, 0, 0);
}

void ZVPrintContext::FillRect(const ZVRectangle &rect, bool inset)
{
    RecordRectangle(kZVPrintMarkRectangle, rect, false, inset, 0, 0, 0, 0);
}

void ZVPrintContext::FillRects(const ZVRectangle *rects, uint16_t count)
{
    for (uint16_t i = 0; i < count; i++)
        RecordRectangle(kZVPrintMarkRectangle, rects[i], false, false, 0, 0, 0, 0);
}

// Uses the same mark kind as DrawLines but without a stroke record, and that absence is what makes
// replay fill it.
void ZVPrintContext::FillPolygon(const ZVPoint *points, uint16_t count)
{
    ZVPoint *copy = static_cast<ZVPoint *>(Copy(points, size_t(count) * sizeof(ZVPoint)));
    if (copy == nullptr)
        return;
    ZVPrintPointsMark *mark =
        reinterpret_cast<ZVPrintPointsMark *>(NewMark(kZVPrintMarkPoints, sizeof(ZVPrintPointsMark), false, true));
    if (mark == nullptr)
        return;
    mark->points = copy;
    mark->count = count;
    mark->closed = 1;
}

void ZVPrintContext::StrokeRoundRect(const ZVRectangle &rect, uint16_t corner, bool inside)
{
    RecordRectangle(kZVPrintMarkRoundRectangle, rect, true, inside, corner, 0, 0, 0);
}

void ZVPrintContext::FillRoundRect(const ZVRectangle &rect, uint16_t corner, bool inset)
{
    RecordRectangle(kZVPrintMarkRoundRectangle, rect, false, inset, corner, 0, 0, 0);
}

void ZVPrintContext::StrokeArc(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside)
{
    RecordRectangle(kZVPrintMarkArc, rect, true, inside, 0, start, span, 0);
}

// Differs from StrokeArc only in the sector flag, which makes replay choose StrokeSector.
void ZVPrintContext::StrokeSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside)
{
    RecordRectangle(kZVPrintMarkArc, rect, true, inside, 0, start, span, 1);
}

void ZVPrintContext::FillSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inset)
{
    RecordRectangle(kZVPrintMarkArc, rect, false, inset, 0, start, span, 1);
}

void ZVPrintContext::RecordPath(ZVShapePath *path, bool stroke, bool even_odd)
{
    if (path == nullptr || path->commands == nullptr)
        return;
    // Neither array carries a length, so the commands are counted up to their terminator and the
    // points follow from them: move, line, cubic and close make 4 commands and 1 + 1 + 3 = 5
    // points, so 5 command bytes and 40 bytes of coordinates are copied.
    uint32_t command_count = 0, point_count = 0;
    for (const uint8_t *command = path->commands; *command != kZVShapePathEnd; command++)
    {
        command_count += 1;
        switch (*command)
        {
        case kZVShapePathMoveTo:
        case kZVShapePathLineTo:
            point_count += 1;
            break;
        case kZVShapePathCubicTo:
            point_count += 3;
            break;
        case kZVShapePathQuadraticTo:
            point_count += 2;
            break;
        default:
            break;
        }
    }
    // The stored commands end in their terminator, so the rebuilt path is whole.
    uint8_t *commands = static_cast<uint8_t *>(Copy(path->commands, command_count + 1));
    int32_t *points = static_cast<int32_t *>(Copy(path->points, size_t(point_count) * 2 * sizeof(int32_t)));
    // Both copies must succeed before a mark is made. A path without points still passes, as an
    // empty copy is not null.
    if (commands == nullptr || points == nullptr)
        return;
    ZVPrintPathMark *mark =
        reinterpret_cast<ZVPrintPathMark *>(NewMark(kZVPrintMarkPath, sizeof(ZVPrintPathMark), stroke, true));
    if (mark == nullptr)
        return;
    mark->command_count = command_count;
    mark->commands = commands;
    mark->point_count = point_count;
    mark->points = points;
    mark->even_odd = even_odd ? 1 : 0;
}

void ZVPrintContext::StrokePath(ZVShapePath *path) { RecordPath(path, true, false); }

void ZVPrintContext::FillPath(ZVShapePath *path, bool even_odd) { RecordPath(path, false, even_odd); }

void ZVPrintContext::DrawMetafile(const void *bytes, uint32_t length, bool, const ZVRectangle &bounds,
                                  const ZVRectangle &visible)
{
    // The caller's bytes need not outlive the call, so the page always keeps a copy.
    const void *copy = Copy(bytes, length);
    if (copy == nullptr)
        return;
    ZVPrintMetafileMark *mark = reinterpret_cast<ZVPrintMetafileMark *>(
        NewMark(kZVPrintMarkMetafile, sizeof(ZVPrintMetafileMark), false, false));
    if (mark == nullptr)
        return;
    mark->copied = 1;
    mark->bytes = copy;
    mark->length = length;
    mark->visible = visible;
    mark->bounds = bounds;
}

void ZVPrintContext::Reserved2(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                               uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                               uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t)
{
}

void ZVPrintContext::DrawImage(const ZVImageDescriptor &image, int16_t sx, int16_t sy, uint16_t width,
                               uint16_t height, int16_t dx, int16_t dy)
{
    if (image.image == nullptr)
        return;
    // Only an opaque image with the plain copy ink at full opacity can stand alone. Any other
    // needs a group to carry the ink and opacity, which an image mark has no place for.
    bool wrapped = !(ZVGfxImageIsOpaque(image.image) && m_ink == kZVInkSrcCopy && m_opacity == 255);
    if (wrapped)
        BeginLayer(true);
    ZVRectangle saved = m_clip;
    // Narrowed after the layer opens, so that only the image mark gets the tighter clip; the
    // caller's clip is put back below even when the mark fails.
    m_clip = ZVRectangleIntersect(m_clip, ZVRectangleMake(dx, dy, width, height));
    ZVPrintImageMark *mark =
        reinterpret_cast<ZVPrintImageMark *>(NewMark(kZVPrintMarkImage, sizeof(ZVPrintImageMark), false, false));
    if (mark != nullptr)
    {
        mark->descriptor = image;
        // The mark takes its own reference, so the caller may release the image at once.
        mark->descriptor.image = ZVGfxImageRetain(image.image);
        mark->sx = sx;
        mark->sy = sy;
        mark->width = width;
        mark->height = height;
        mark->dx = dx;
        mark->dy = dy;
        // Image marks are also chained apart from the tree, which lets the destructor release them
        // without walking the groups.
        mark->next_image = m_images;
        m_images = mark;
    }
    m_clip = saved;
    if (wrapped)
        EndLayer();
}

void ZVPrintContext::MarkLink(ZVStringRef link, const ZVRectangle &rect)
{
    const char *native = ZVStringGetNativeCString(link);
    if (native == nullptr)
        native = "";
    // The terminator is copied too, since the mark stores no length.
    char *copy = static_cast<char *>(Copy(native, strlen(native) + 1));
    if (copy == nullptr)
        return;
    ZVPrintLinkMark *mark =
        reinterpret_cast<ZVPrintLinkMark *>(NewMark(kZVPrintMarkLink, sizeof(ZVPrintLinkMark), false, false));
    if (mark == nullptr)
        return;
    mark->link = copy;
    mark->rect = rect;
}

void ZVPrintContext::Reserved3(uintptr_t, uintptr_t, uintptr_t) {}

bool ZVPrintContext::DrawTheme(uint32_t kind, const ZVThemePartInfo &part)
{
    size_t part_size = ZVTheThemePainter.Get().PartSize();
    // The painter may use a part larger than the common structure. That many bytes are read from
    // the caller's part, so it must really be of the painter's full size.
    if (part_size < sizeof(ZVThemePartInfo))
        part_size = sizeof(ZVThemePartInfo);
    // The layer carries the current ink and opacity, and it is ended below whether or not the mark
    // could be made.
    BeginLayer(true);
    // The part lies directly behind the mark in the same piece of memory; rounding the mark's size
    // keeps the part aligned to 8 bytes.
    size_t header = RoundUp(sizeof(ZVPrintThemeMark), kAlignment);
    ZVPrintThemeMark *mark =
        reinterpret_cast<ZVPrintThemeMark *>(NewMark(kZVPrintMarkTheme, header + part_size, false, false));
    if (mark != nullptr)
    {
        mark->kind = kind;
        mark->part = reinterpret_cast<ZVThemePartInfo *>(reinterpret_cast<uint8_t *>(mark) + header);
        memcpy(mark->part, &part, part_size);
    }
    EndLayer();
    return mark != nullptr;
}

bool ZVPrintContext::LockGraphics(ZVGfxContext *&r_context)
{
    // Keeps the clip so that UnlockGraphics can place the bitmap where it was when the lock was
    // taken, whatever the clip becomes in between.
    Save();
    ZVGfxContext *context = nullptr;
    if (m_clip.width == 0 || m_clip.height == 0 ||
        !ZVGfxContextCreate(m_clip.width, m_clip.height, true, context))
    {
        // No unlock follows a failed lock, so the save is undone here.
        Restore();
        return false;
    }
    // The bitmap covers only the clip, so page coordinates are shifted to its corner: with the
    // clip at (100, 50), page point (110, 60) lands on pixel (10, 10).
    ZVGfxContextTranslateCTM(context, -float(m_clip.x), -float(m_clip.y));
    r_context = context;
    return true;
}

void ZVPrintContext::UnlockGraphics(ZVGfxContext *context)
{
    // Comes first, for two reasons: it balances the lock even when there is no context, and the
    // drawing below reads its position and size from the restored clip.
    Restore();
    if (context == nullptr)
        return;
    ZVGfxImage *image = nullptr;
    // The image must be taken before the context is released.
    ZVGfxContextCopyImage(context, image);
    ZVGfxContextRelease(context);
    if (image == nullptr)
    {
        m_failed = true;
        return;
    }
    ZVImageDescriptor descriptor;
    memset(&descriptor, 0, sizeof(descriptor));
    descriptor.filter = 0;
    descriptor.x_scale = 1.0f;
    descriptor.y_scale = 1.0f;
    descriptor.image = image;
    // Recorded like any other image, so the ink and opacity current at unlock time apply to
    // everything drawn during the lock.
    DrawImage(descriptor, 0, 0, m_clip.width, m_clip.height, m_clip.x, m_clip.y);
    // DrawImage has retained the image if it made a mark, so this drops only the reference from
    // the copy.
    ZVGfxImageRelease(image);
}

uintptr_t ZVPrintContext::Reserved4() { return 0; }

void ZVPrintContext::Reserved5(uintptr_t) {}

int16_t ZVPrintContext::GetDepth() { return 32; }

const ZVColor &ZVPrintContext::GetBlack() { return ZVDrawingGetColors().black; }

const ZVColor &ZVPrintContext::GetWhite() { return ZVDrawingGetColors().white; }

const ZVColor &ZVPrintContext::GetGray() { return ZVDrawingGetColors().gray; }

const ZVColor &ZVPrintContext::GetBackgroundColor()
{
    return GetDepth() == 32 ? ZVDrawingGetColors().background : ZVDrawingGetColors().white;
}

// ---- Replay -------------------------------------------------------------------------------------

bool ZVPrintContext::RenderMarkOnto(ZVDrawingContext &target, ZVPrintMark *mark, ZVPrintMark *stop,
                                    const ZVRectangle &clip)
{
    // Clips are intersected on the way down, so a child never draws outside its group or the area
    // the caller asked for.
    ZVRectangle effective = ZVRectangleIntersect(mark->clip, clip);
    // False also comes back for the stop mark when nothing of it is visible, so a caller that must
    // end there has to compare the mark itself as well.
    if (IsEmpty(effective))
        return false;
    // The stop mark is not drawn; true travels up through the groups and ends their loops. With a
    // null stop the whole mark is drawn and the result is false.
    if (mark == stop)
        return true;
    if (mark->kind == kZVPrintMarkGroup)
    {
        ZVPrintGroupMark *group = reinterpret_cast<ZVPrintGroupMark *>(mark);
        // Set before the layer opens, because they govern how the finished layer is blended.
        target.SetOpacity(group->opacity);
        target.SetInk(group->ink);
        target.SetClip(effective);
        if (group->effects == nullptr)
            target.BeginLayer(true);
        else if (!target.BeginLayerWithEffects(*group->effects, group->effects_rect))
            return false;
        // Inside the layer the children draw plainly; otherwise the group's opacity and ink would
        // apply twice, to each child and to the layer.
        target.SetOpacity(255);
        target.SetInk(kZVInkSrcCopy);
        bool reached = false;
        // The loop ends early once the stop mark is reached, but EndLayer still runs, so what came
        // before it in the group shows up in the backdrop.
        for (ZVPrintMark *child = group->first_child; child != nullptr && !reached; child = child->next)
            reached = RenderMarkOnto(target, child, stop, effective);
        target.EndLayer();
        return reached;
    }

    if (mark->stroke != nullptr)
    {
        ZVPrintStrokeState *stroke = mark->stroke;
        if (stroke->dash_count != 0)
            target.SetDashes(stroke->dash_phase, stroke->dashes, stroke->dash_count);
        target.SetLineStyle(uint16_t(stroke->width), stroke->style, stroke->cap, stroke->join);
        target.SetMiterLimit(stroke->miter_limit);
    }
    if (mark->fill != nullptr)
    {
        target.SetForeground(mark->fill->color);
        target.SetFillStyle(mark->fill->style, mark->fill->pattern, mark->fill->pattern_x, mark->fill->pattern_y);
        target.SetGradient(mark->fill->gradient);
    }
    // Decided for each mark, as the recording keeps no antialiasing setting.
    target.SetAntialiased(mark->fill != nullptr && mark->fill->gradient != nullptr);
    target.SetClip(effective);

    bool stroked = mark->stroke != nullptr;
    switch (mark->kind)
    {
    case kZVPrintMarkLine:
    {
        ZVPrintLineMark *line = reinterpret_cast<ZVPrintLineMark *>(mark);
        target.DrawLine(line->x1, line->y1, line->x2, line->y2);
        break;
    }
    case kZVPrintMarkPoints:
    {
        ZVPrintPointsMark *points = reinterpret_cast<ZVPrintPointsMark *>(mark);
        if (stroked)
            target.DrawLines(points->points, points->count, false);
        else
            target.FillPolygon(points->points, points->count);
        break;
    }
    case kZVPrintMarkText:
    {
        ZVPrintTextMark *text = reinterpret_cast<ZVPrintTextMark *>(mark);
        if (text->background != nullptr)
            target.SetBackground(text->background->color);
        // The target takes a string, so one is built from the stored characters and released after
        // drawing. If it cannot be built, this text is skipped and the replay goes on.
        ZVStringRef string = nullptr;
        bool made = text->is_unicode != 0
                        ? ZVStringCreateWithChars(static_cast<const unichar_t *>(text->text), text->length, string)
                        : ZVStringCreateWithNativeChars(static_cast<const char_t *>(text->text), text->length,
                                                        string);
        if (made)
        {
            target.DrawText(text->x, text->y, string, text->font, text->background != nullptr, true, false);
            ZVValueRelease(string);
        }
        break;
    }
    case kZVPrintMarkRectangle:
    {
        ZVPrintRectangleMark *r = reinterpret_cast<ZVPrintRectangleMark *>(mark);
        if (stroked)
            target.StrokeRect(r->rect, r->width != 0);
        else
            target.FillRect(r->rect, false);
        break;
    }
    case kZVPrintMarkRoundRectangle:
    {
        ZVPrintRoundRectangleMark *r = reinterpret_cast<ZVPrintRoundRectangleMark *>(mark);
        if (stroked)
            target.StrokeRoundRect(r->rect, r->corner, r->width != 0);
        else
            target.FillRoundRect(r->rect, r->corner, false);
        break;
    }
    case kZVPrintMarkArc:
    {
        ZVPrintArcMark *a = reinterpret_cast<ZVPrintArcMark *>(mark);
        // A fill is a sector whatever the flag says; the flag only separates the two outlines.
        if (!stroked)
            target.FillSector(a->rect, a->start, a->span, false);
        else if ((a->is_sector & 1) != 0)
            target.StrokeSector(a->rect, a->start, a->span, a->width != 0);
        else
            target.StrokeArc(a->rect, a->start, a->span, a->width != 0);
        break;
    }
    case kZVPrintMarkImage:
    {
        ZVPrintImageMark *image = reinterpret_cast<ZVPrintImageMark *>(mark);
        target.DrawImage(image->descriptor, image->sx, image->sy, image->width, image->height, image->dx,
                         image->dy);
        break;
    }
    case kZVPrintMarkMetafile:
    {
        ZVPrintMetafileMark *metafile = reinterpret_cast<ZVPrintMetafileMark *>(mark);
        target.DrawMetafile(metafile->bytes, metafile->length, false, metafile->bounds, metafile->visible);
        break;
    }
    case kZVPrintMarkTheme:
    {
        ZVPrintThemeMark *theme = reinterpret_cast<ZVPrintThemeMark *>(mark);
        target.DrawTheme(theme->kind, *theme->part);
        break;
    }
    case kZVPrintMarkPath:
    {
        ZVPrintPathMark *path = reinterpret_cast<ZVPrintPathMark *>(mark);
        // A temporary path that borrows the mark's arrays for the length of the call. It needs no
        // count, because the stored commands include their terminator.
        ZVShapePath shape = {1, path->commands, path->points};
        if (stroked)
            target.StrokePath(&shape);
        else
            target.FillPath(&shape, path->even_odd != 0);
        break;
    }
    // Link marks end up here, as they have nothing to draw.
    default:
        break;
    }
    return false;
}

void ZVPrintContext::RenderPage()
{
    if (m_root == nullptr)
        return;
    // The choice between back end and raster is made once for each direct child of the root, so a
    // group sent to the raster goes there whole.
    for (ZVPrintMark *mark = m_root->first_child; mark != nullptr; mark = mark->next)
    {
        if (CanRenderMark(mark))
        {
            RenderMark(mark);
            continue;
        }
        ZVRectangle area = mark->clip;
        if (mark->kind == kZVPrintMarkGroup)
        {
            ZVPrintGroupMark *group = reinterpret_cast<ZVPrintGroupMark *>(mark);
            // Effects can change the area a layer covers, so the raster is sized from them rather
            // than from the group's clip.
            if (group->effects != nullptr)
                area = ZVThePrintEffects.Get().ComputeClip(group->effects, group->effects_rect);
        }
        if (IsEmpty(area))
            continue;
        ZVGfxContext *raster = nullptr;
        uintptr_t word = 0;
        if (BeginRasterFallback(area, raster))
        {
            ZVGraphicsContext screen(raster);
            screen.Reserved1();
            // First pass: the mark alone on an empty raster, after which Reserved4 yields the word
            // passed to EndRasterFallback.
            RenderMarkOnto(screen, mark, nullptr, area);
            word = screen.Reserved4();
            screen.Reserved5(0);
            // That pass was for the word alone: the raster is cleared so the mark shows once.
            screen.SetInk(kZVInkBlendClear);
            screen.SetOpacity(255);
            screen.SetClip(area);
            screen.FillRect(area, false);
            screen.SetInk(kZVInkSrcCopy);
            screen.SetOpacity(255);
            screen.ResetClip();
            // Second pass: everything recorded before the mark is replayed as its backdrop, cut to
            // the area. If the third of three marks needs the raster, the first two are drawn here
            // and the loop ends at the third. The comparison with mark covers the case where its
            // clip is empty and RenderMarkOnto answers false.
            for (ZVPrintMark *child = m_root->first_child; child != nullptr; child = child->next)
                if (RenderMarkOnto(screen, child, mark, area) || child == mark)
                    break;
            // The stop mark itself draws on top of its backdrop.
            screen.SetInk(kZVInkSrcCopy);
            // Groups in the backdrop set their own ink and opacity on the screen, so both are put
            // back before the mark is drawn.
            screen.SetOpacity(255);
            RenderMarkOnto(screen, mark, nullptr, area);
        }
        // Called even when the raster could not be started; the word is then still 0.
        EndRasterFallback(word);
    }
}
