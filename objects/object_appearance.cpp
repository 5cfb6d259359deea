// Object appearance: slot storage, inherited colours and fills, borders and fonts. Colour slots
// and pattern slots share one presence word (bits 0-7 colours, 8-15 patterns); the arrays hold
// only the slots that are set, in slot order, so a slot's position is the count of set bits
// below it. Owner walks stop at the dispatcher and, as a guard against a corrupt owner chain,
// after a fixed depth.
#include "objects/object_appearance.h"

#include "display/display.h"
#include "display/display_colors.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "script/custom_types.h"
#include "objects/dispatcher.h"
#include "objects/logical_font_table.h"
#include "objects/parent_scripts.h"
#include "objects/stack_object_services.h"

namespace
{
// Besides bounding the owner walks, this is the size of the seen array in FindAlongParentScripts
// and the recursion limit of ResolveFont, so raising it also costs call-stack space.
constexpr uint32_t kMaxOwnerDepth = 256;

// Without a dispatcher the comparison simply fails, because none is ruled out first; owner walks
// then run to the end of the chain.
bool IsDispatcher(ZVObject *object) { return object != nullptr && object == static_cast<ZVObject *>(ZVDispatcher); }

// The next owner on an inheritance walk: none at the dispatcher.
ZVObject *NextOwner(ZVObject *object)
{
    ZVObject *owner = object->owner;
    return IsDispatcher(owner) ? nullptr : owner;
}

// The mask keeps only the bits below index. With bits 1011 and index 3 the mask is 0111, two bits
// remain, and the entry of slot 3 sits at position 2.
uint32_t CountBitsBelow(uint32_t bits, uint32_t index) { return uint32_t(__builtin_popcount(bits & ((1u << index) - 1))); }

ZVColor MakeColor(uint8_t red, uint8_t green, uint8_t blue)
{
    // Multiplying by 257 repeats the byte in both halves of a 16-bit channel, so 255 becomes 65535
    // and 128 becomes 32896. The pixel starts at 0 and is only right once the colour is packed.
    ZVColor color = {0, uint16_t(red * 257), uint16_t(green * 257), uint16_t(blue * 257), kZVColorFlagsAll};
    ZVColorPack(color);
    return color;
}
} // namespace

// An object's font is a counted reference taken through this host: what Find or Retain gives must
// be handed back with Release, which ZVObjectReleaseFont does for the font an object holds.
ZVWired<ZVObjectFontHost> ZVTheObjectFontHost("the object font host");

// ---- Slot arrays ----------------------------------------------------------------------------

bool ZVObjectCountMaskBitsLow(ZVObject *object, uint32_t index, uint32_t &r_position)
{
    // The position is set even when the slot is not, and is then the place where its entry would
    // go; the insert function relies on that. With slotbits 0x0205 colours 0 and 2 are set, so
    // slot 1 answers false with position 1.
    r_position = CountBitsBelow(object->slotbits & 0xffu, index);
    return index < kZVColorSlotCount && (object->slotbits & (1u << index)) != 0;
}

// The same count over the upper byte. With slotbits 0x0205 the upper byte is 2, so pattern slot 1
// is set and stands at position 0.
bool ZVObjectCountMaskBitsHigh(ZVObject *object, uint32_t index, uint32_t &r_position)
{
    r_position = CountBitsBelow(uint32_t(object->slotbits) >> 8, index);
    return index < kZVColorSlotCount && (object->slotbits & (0x100u << index)) != 0;
}

// The slot must not be set yet, since a second entry for one bit would put the positions of all
// higher slots out of step. On success the caller gets a black, unnamed entry at r_position to
// fill in.
bool ZVObjectInsertColorSlot(ZVObject *object, uint32_t index, uint32_t &r_position)
{
    // The resizes work on local copies of the count. When either fails, colorcount and slotbits
    // still describe the old entries, and the object stays usable.
    uint32_t count = object->colorcount, names = object->colorcount;
    if (!ZVMemoryResizeArray(count + 1, object->colors, count) ||
        !ZVMemoryResizeArray(names + 1, object->colornames, names))
        return false;
    uint32_t position;
    ZVObjectCountMaskBitsLow(object, index, position);
    // Moving from the end down keeps each entry from being overwritten before it is copied. With
    // fore and hilite set, inserting back gives position 1 and hilite moves from 1 to 2.
    for (uint32_t i = object->colorcount; i > position; i--)
    {
        object->colors[i] = object->colors[i - 1];
        object->colornames[i] = object->colornames[i - 1];
    }
    object->colors[position] = ZVColor{0, 0, 0, 0, kZVColorFlagsAll};
    // After the shift this place may still hold the reference that now belongs to the entry above
    // it. Clearing it leaves each name with one owner.
    object->colornames[position] = nullptr;
    object->colorcount++;
    object->slotbits |= uint16_t(1u << index);
    r_position = position;
    return true;
}

// Index names the bit to clear and position the entry to drop, so both must describe the same
// slot, as ZVObjectCountMaskBitsLow reports them. A position past the end changes nothing, not
// even the bit.
void ZVObjectRemoveColorSlot(ZVObject *object, uint32_t index, uint32_t position)
{
    if (position >= object->colorcount)
        return;
    ZVValueRelease(object->colornames[position]);
    // The entries above close the gap while the arrays keep their size. The last place then holds
    // a stale copy beyond colorcount, which must not be read or released.
    for (uint32_t i = position + 1; i < object->colorcount; i++)
    {
        object->colors[i - 1] = object->colors[i];
        object->colornames[i - 1] = object->colornames[i];
    }
    object->colorcount--;
    object->slotbits &= uint16_t(~(1u << index));
}

// Works like the colour insert, but in the upper byte of the presence word and with a single
// array. The new entry has id 0 and no pattern loaded, and the caller fills it in.
bool ZVObjectInsertPatternSlot(ZVObject *object, uint32_t index, uint32_t &r_position)
{
    uint32_t count = object->patterncount;
    if (!ZVMemoryResizeArray(count + 1, object->patterns, count))
        return false;
    uint32_t position;
    ZVObjectCountMaskBitsHigh(object, index, position);
    for (uint32_t i = object->patterncount; i > position; i--)
        object->patterns[i] = object->patterns[i - 1];
    // The image member is not named here, so it starts false: the id counts as a stored pattern id
    // until someone marks it as an image.
    object->patterns[position] = ZVObjectPattern{0, nullptr};
    object->patterncount++;
    object->slotbits |= uint16_t(0x100u << index);
    r_position = position;
    return true;
}

void ZVObjectRemovePatternSlot(ZVObject *object, uint32_t index, uint32_t position)
{
    if (position >= object->patterncount)
        return;
    // The entry's hold on the cached pattern is given back before the shift overwrites it.
    ZVPatternCacheRelease(object->patterns[position].pattern);
    for (uint32_t i = position + 1; i < object->patterncount; i++)
        object->patterns[i - 1] = object->patterns[i];
    object->patterncount--;
    object->slotbits &= uint16_t(~(0x100u << index));
}

// ---- Standard colours -------------------------------------------------------------------------

ZVColor ZVStandardColors[kZVStandardColorCount] = {
    MakeColor(0, 0, 0),       MakeColor(255, 255, 255), MakeColor(128, 128, 128), MakeColor(224, 224, 224),
    MakeColor(0, 0, 128),     MakeColor(0, 0, 128),     MakeColor(0, 120, 215),
};

// Only the channels and flags are copied. The pixel keeps its former value, so the caller must
// pack the colour afterwards.
static void FromEngineColor(const ZVEngineColor &source, ZVColor &r_color)
{
    r_color.red = source.red;
    r_color.green = source.green;
    r_color.blue = source.blue;
    r_color.flags = kZVColorFlagsAll;
}

// Takes the display's colours where it reports any, then the engine's hilite and accent, which
// apply with or without a display table. Without a table the other five entries keep the values
// they had.
void ZVObjectRefreshSystemColors()
{
    const ZVColor *system = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetSystemColorTable() : nullptr;
    if (system != nullptr)
    {
        // The display's set: dark, light, muted, background, focus.
        static const uint32_t kTaken[5] = {kZVDrawColorDark, kZVDrawColorLight, kZVDrawColorMuted,
                                           kZVDrawColorBackground, kZVStandardColorFocus};
        // The order of kTaken must match the order of the display's table: entry 0 goes to the
        // dark colour and entry 4 to the focus colour.
        for (uint32_t i = 0; i < 5; i++)
            ZVStandardColors[kTaken[i]] = system[i];
    }
    FromEngineColor(ZVHiliteColor, ZVStandardColors[kZVStandardColorHilite]);
    FromEngineColor(ZVAccentColor, ZVStandardColors[kZVStandardColorAccent]);
    // Packing comes after all the assignments, because ZVObjectGetEffectivePixel returns the pixel
    // of these entries as it stands.
    for (ZVColor &color : ZVStandardColors)
        ZVColorPack(color);
    // The drawing contexts answer the same four colours.
    ZVDrawingSetColors(ZVDrawingColors{ZVStandardColors[kZVDrawColorDark], ZVStandardColors[kZVDrawColorLight],
                                       ZVStandardColors[kZVDrawColorMuted], ZVStandardColors[kZVDrawColorBackground]});
}

void ZVObjectGetStandardColor(ZVDrawingContext *context, uint32_t which, ZVColor &r_color)
{
    // Dark, and any value not listed, gives the context's black. The answer comes from the context
    // and not from ZVStandardColors.
    switch (which)
    {
    case kZVDrawColorLight:
        r_color = context->GetWhite();
        break;
    case kZVDrawColorMuted:
        r_color = context->GetGray();
        break;
    case kZVDrawColorBackground:
        r_color = context->GetBackgroundColor();
        break;
    default:
        r_color = context->GetBlack();
        break;
    }
}

uint16_t ZVObjectGetLookAndFeel()
{
    // A display that reports system colours overrides the look the engine was set to, so changing
    // ZVLookAndFeel has no effect while such a display is current.
    bool themed = ZVDisplayCurrent != nullptr && ZVDisplayCurrent->GetSystemColorTable() != nullptr;
    return themed ? 1 : ZVLookAndFeel;
}

// ---- Effective colours ------------------------------------------------------------------------

uint32_t ZVObjectGetEffectivePixel(ZVObject *object, uint32_t index)
{
    uint32_t depth = 0;
    // The object itself is asked first, then its owners, and the first one with a colour in the
    // slot decides. Patterns are passed over, so an object with only a pattern there yields its
    // owner's pixel.
    for (ZVObject *o = object; o != nullptr && !IsDispatcher(o) && depth < kMaxOwnerDepth; o = o->owner, depth++)
    {
        ZVColor *color = ZVObjectGetColorSlot(o, index);
        if (color == nullptr)
            continue;
        // The stored pixel is not relied on while the object is closed, so it is worked out again
        // from the channels before it is returned.
        if (o->opened == 0)
            ZVColorPack(*color);
        return color->pixel;
    }
    switch (index)
    {
    case kZVColorSlotBack:
        return ZVStandardColors[kZVDrawColorBackground].pixel;
    case kZVColorSlotHilite:
        return ZVStandardColors[kZVStandardColorHilite].pixel;
    case kZVColorSlotFocus:
        return ZVStandardColors[kZVStandardColorAccent].pixel;
    default:
        return 0;
    }
}

static bool IsOpaqueEnabled(ZVObject *object)
{
    return (object->flags & kZVObjectFlagOpaque) != 0 && (object->flags & kZVObjectFlagDisabled) == 0;
}

// What the context and the system give when no object decides.
static void DefaultColor(uint32_t index, bool reversed, ZVDrawingContext *context, ZVObject *target,
                         ZVColor &r_color)
{
    // Slots without a case of their own, such as border and shadow, stay dark whether reversed or
    // not. Reversing only swaps light and dark for the fore, top and bottom slots.
    uint32_t which = kZVDrawColorDark;
    switch (index)
    {
    case kZVColorSlotFore:
    case kZVColorSlotBottom:
        which = reversed ? kZVDrawColorLight : kZVDrawColorDark;
        break;
    case kZVColorSlotTop:
        which = reversed ? kZVDrawColorDark : kZVDrawColorLight;
        break;
    case kZVColorSlotBack:
        which = kZVDrawColorBackground;
        break;
    case kZVColorSlotHilite:
        // The declaration and the assignment are separate because later case labels jump past this
        // point, and C++ forbids jumping over an initialised variable in the same scope.
        bool button;
        button = target != nullptr && target->gettype() == kZVObjectTypeButton;
        r_color = ZVStandardColors[button ? kZVStandardColorAccent : kZVStandardColorHilite];
        return;
    case kZVColorSlotFocus:
        // The display's focus colour when it reports its system colours.
        r_color = ZVStandardColors[ZVDisplayCurrent != nullptr && ZVDisplayCurrent->GetSystemColorTable() != nullptr
                                       ? kZVStandardColorFocus
                                       : kZVStandardColorAccent];
        return;
    default:
        break;
    }
    // A context answers with its own colours, and the table serves callers that have none. Hilite
    // and focus returned earlier, so they come from the table in either case.
    if (context != nullptr)
        ZVObjectGetStandardColor(context, which, r_color);
    else
        r_color = ZVStandardColors[which];
}

bool ZVObjectGetEffectiveColor(ZVObject *object, uint32_t index, bool reversed, bool first_level, ZVColor &r_color,
                               ZVPatternRef &r_pattern, int16_t &r_origin_x, int16_t &r_origin_y,
                               ZVDrawingContext *context, ZVObject *target)
{
    // True means r_color holds the answer. False means a pattern decided, with its origin set;
    // r_pattern may still be none then, as patterns are loaded only while their object is open.
    // The pattern is borrowed, not retained for the caller.
    r_pattern = nullptr;
    uint32_t depth = 0;
    // Without a context, or on a one-bit one, the loop never runs: colours and patterns set on
    // objects are ignored there and DefaultColor answers alone.
    while (context != nullptr && context->GetDepth() > 1 && object != nullptr && !IsDispatcher(object) &&
           depth++ < kMaxOwnerDepth)
    {
        ZVColor *color = ZVObjectGetColorSlot(object, index);
        if (color != nullptr)
        {
            if (object->opened == 0)
                ZVColorPack(*color);
            r_color = *color;
            return true;
        }
        // A colour in the slot wins over a pattern, so the pattern is looked at only when no
        // colour was found on this same object.
        ZVObjectPattern *pattern = ZVObjectGetPatternSlot(object, index);
        if (pattern != nullptr)
        {
            r_pattern = pattern->pattern;
            // The origin belongs to the object that owns the pattern, not to the one being drawn.
            // Controls that inherit from one group at 10,10 all get 10,10, so their fills line up.
            bool stack = object->gettype() == kZVObjectTypeStack;
            r_origin_x = stack ? 0 : object->rect.x;
            r_origin_y = stack ? 0 : object->rect.y;
            return false;
        }
        // The gray applies only after the object's own colour and pattern were found missing. It
        // is tested at each level, so a disabled group also grays the text of its controls that
        // set no fore colour.
        if (index == kZVColorSlotFore && (object->flags & kZVObjectFlagDisabled) != 0)
        {
            r_color = context->GetGray();
            return true;
        }
        // First_level limits this rule to the object the caller asked about. An opaque, enabled
        // object without a back of its own is white outside the Motif look, while an opaque owner
        // reached later in the walk does not cut it short.
        if (ZVObjectGetLookAndFeel() != kZVLookAndFeelMotif && first_level && IsOpaqueEnabled(object))
        {
            if (index == kZVColorSlotBack)
            {
                r_color = context->GetWhite();
                return true;
            }
            // Slots other than back carry on at the owner with first_level off. Target is passed
            // along unchanged, so a button still gets the button's default hilite when the search
            // ends above it.
            ZVObject *owner = NextOwner(object);
            if (owner != nullptr)
                return ZVObjectGetEffectiveColor(owner, index, reversed, false, r_color, r_pattern, r_origin_x,
                                                 r_origin_y, context, target);
            break;
        }
        object = NextOwner(object);
        first_level = false;
    }
    DefaultColor(index, reversed, context, target, r_color);
    return true;
}

// Whether the object or an enclosing group draws into a layer of its own.
static bool DrawsInOwnLayer(ZVObject *object)
{
    // Only types above the card count, so the walk covers the control and its groups and ends at
    // the card. One nonzero layer mode on the way is enough.
    uint32_t depth = 0;
    for (ZVObject *o = object; o != nullptr && o->gettype() > kZVObjectTypeCard && depth < kMaxOwnerDepth;
         o = o->owner, depth++)
        if (o->layermode != 0)
            return true;
    return false;
}

void ZVObjectSetForeground(ZVObject *object, ZVDrawingContext *context, uint32_t index, bool reversed,
                           bool first_level)
{
    // The swap is done on the slot, and the lookup below is then told false. Passing reversed on
    // as well would undo it for the defaults: top becomes bottom, which is dark, and a second
    // reversal would make it light again.
    if (reversed)
    {
        if (index == kZVColorSlotBack)
            index = kZVColorSlotHilite;
        else if (index == kZVColorSlotTop)
            index = kZVColorSlotBottom;
        else if (index == kZVColorSlotBottom)
            index = kZVColorSlotTop;
    }
    ZVColor color;
    ZVPatternRef pattern;
    int16_t x = 0, y = 0;
    if (ZVObjectGetEffectiveColor(object, index, false, first_level, color, pattern, x, y, context, object))
    {
        if (context->GetDepth() == 1 && index != kZVColorSlotBack)
        {
            // Keep a colour apart from the object's own background on a one-bit context.
            uint32_t back_slot = (object->state & 0x40) != 0 && (object->flags & kZVObjectFlagOpaque) != 0
                                     ? kZVColorSlotHilite
                                     : kZVColorSlotBack;
            // Both lookups give context defaults at depth 1. If the colour and the background
            // share pixel 1, the lowest bit is flipped and the colour is drawn with pixel 0, so it
            // stays visible.
            ZVColor back;
            ZVPatternRef back_pattern;
            int16_t bx, by;
            if (ZVObjectGetEffectiveColor(object, back_slot, false, first_level, back, back_pattern, bx, by, context,
                                          object) &&
                back.pixel == color.pixel)
                color.pixel ^= 1;
        }
        context->SetForeground(color);
        context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
        return;
    }
    // A pattern slot decided but nothing is loaded for it. The fill becomes stippled without a
    // pattern, and the foreground colour of the context is left as it was.
    if (pattern == nullptr)
    {
        context->SetFillStyle(kZVFillStyleStippled, nullptr, 0, 0);
        return;
    }
    // An object in a layer of its own, or inside such a group, anchors the pattern at its own
    // corner. A control at 40,25 that inherits from a group at 10,10 then uses 40,25.
    if (object->gettype() > kZVObjectTypeCard && DrawsInOwnLayer(object))
    {
        x = object->rect.x;
        y = object->rect.y;
    }
    context->SetFillStyle(kZVFillStylePattern, pattern, x, y);
}

// ---- Borders ----------------------------------------------------------------------------------

void ZVObjectDrawShadow(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &rect, int32_t offset)
{
    if (offset == 0)
        return;
    ZVObjectSetForeground(object, context, kZVColorSlotShadow, false, false);
    int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    // Empty bands are dropped here because the size is cast to an unsigned 16-bit value, where a
    // negative width would turn into a very large one.
    auto band = [context](int32_t bx, int32_t by, int32_t bw, int32_t bh) {
        if (bw > 0 && bh > 0)
            context->FillRect(ZVRectangle{int16_t(bx), int16_t(by), uint16_t(bw), uint16_t(bh)}, false);
    };
    if (offset > 0)
    {
        // The bands lie inside rect, along its bottom and right edges. For a 100 by 50 rectangle
        // at 0,0 and offset 4 they are 96 by 4 at 4,46 and 4 by 46 at 96,4.
        band(x + offset, y + h - offset, w - offset, offset);
        band(x + w - offset, y + offset, offset, h - offset);
    }
    else
    {
        // A negative offset puts the shadow along the top and left edges. With offset -4 on the
        // same size the bands are 96 by 4 at 0,0 and 4 by 42 at 0,4.
        int32_t p = -offset;
        band(x, y, w - p, p);
        band(x, y + p, p, h - 2 * p);
    }
}

namespace
{
// The two six-point shapes of a bevel band: the top-left one with its corner at (cx, cy) and
// arms reaching (right, bottom); the bottom-right one with its corner at (cx, cy) and arms back
// to (left, top); both w wide.
void FillTopLeft(ZVDrawingContext *context, int32_t cx, int32_t cy, int32_t right, int32_t bottom, int32_t w)
{
    // Both arms end square, so this shape also covers the corners it shares with the bottom-right
    // one. It has to be filled first.
    ZVPoint points[6] = {{int16_t(cx), int16_t(cy)},         {int16_t(right), int16_t(cy)},
                         {int16_t(right), int16_t(cy + w)},  {int16_t(cx + w), int16_t(cy + w)},
                         {int16_t(cx + w), int16_t(bottom)}, {int16_t(cx), int16_t(bottom)}};
    context->FillPolygon(points, 6);
}

void FillBottomRight(ZVDrawingContext *context, int32_t cx, int32_t cy, int32_t left, int32_t top, int32_t w)
{
    // The arm ends are slanted. Filled over the top-left shape, they cut the two shared corners
    // along a diagonal and give the mitred joint of the bevel.
    ZVPoint points[6] = {{int16_t(cx), int16_t(cy)},           {int16_t(left), int16_t(cy)},
                         {int16_t(left + w), int16_t(cy - w)}, {int16_t(cx - w), int16_t(cy - w)},
                         {int16_t(cx - w), int16_t(top + w)},  {int16_t(cx), int16_t(top)}};
    context->FillPolygon(points, 6);
}

// The fill style is set along with the colour, because an earlier band may have left a pattern or
// stipple in the context.
void SetStandard(ZVDrawingContext *context, uint32_t which)
{
    ZVColor color;
    ZVObjectGetStandardColor(context, which, color);
    context->SetForeground(color);
    context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
}

// A field's inner band takes its owner's back.
void SetBackOfBevel(ZVObject *object, ZVDrawingContext *context)
{
    ZVObject *source = object->gettype() == kZVObjectTypeField && object->owner != nullptr ? object->owner : object;
    ZVObjectSetForeground(source, context, kZVColorSlotBack, false, false);
}
} // namespace

void ZVObjectDraw3DBorder(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &rect, uint32_t type,
                          uint32_t width)
{
    if (width == 0)
        return;
    uint16_t look = ZVObjectGetLookAndFeel();
    if (look < 1 || look > 5 || look == 3)
        return;
    // The band is capped by half the height and, for narrow controls, half the width.
    int32_t w = int32_t(width);
    // The width finally used decides the drawing path below. A requested width of 2 on a control 3
    // pixels high is cut to 1, and so takes the two-shape path and not the four bands.
    if (w > rect.height / 2)
        w = rect.height / 2;
    if (w > rect.width / 2)
        w = rect.width / 2;
    if (w <= 0)
        return;
    // The right and bottom values are the edges just past the last pixel, as the polygon helpers
    // expect.
    int32_t l = rect.x, t = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
    // Used by the two-shape path only; the four-band path below picks its colours from the type
    // itself.
    bool reversed = type == kZVBevelSunken || type == kZVBevelRaisedReversed;
    if (look == kZVLookAndFeelMotif || w != 2)
    {
        ZVObjectSetForeground(object, context, kZVColorSlotTop, reversed, false);
        FillTopLeft(context, l, t, r, b, w);
        ZVObjectSetForeground(object, context, kZVColorSlotBottom, reversed, false);
        FillBottomRight(context, r, b, l, t, w);
        return;
    }
    // Four one-pixel bands: outer top-left, inner top-left, inner bottom-right, outer bottom-right.
    switch (type)
    {
    case kZVBevelSunken:
        ZVObjectSetForeground(object, context, kZVColorSlotTop, true, false);
        break;
    case kZVBevelRaisedReversed:
        SetStandard(context, kZVDrawColorDark);
        break;
    default:
        if ((object->flags & kZVObjectFlagOpaque) != 0)
            SetStandard(context, kZVDrawColorMuted);
        else
            ZVObjectSetForeground(object, context, kZVColorSlotBack, false, false);
        break;
    }
    FillTopLeft(context, l + 1, t + 1, r, b, 1);
    switch (type)
    {
    case kZVBevelSunken:
        SetStandard(context, kZVDrawColorDark);
        break;
    case kZVBevelRaisedReversed:
        ZVObjectSetForeground(object, context, kZVColorSlotTop, true, false);
        break;
    default:
        ZVObjectSetForeground(object, context, kZVColorSlotTop, false, false);
        break;
    }
    FillTopLeft(context, l + 2, t + 2, r - 1, b - 1, 1);
    switch (type)
    {
    case kZVBevelSunken:
        // These looks keep the inner top-left colour for this band.
        if (look != kZVLookAndFeelAppearanceManager && look != kZVLookAndFeelMacintosh)
            SetBackOfBevel(object, context);
        break;
    case kZVBevelRaisedReversed:
        SetBackOfBevel(object, context);
        break;
    default:
        ZVObjectSetForeground(object, context, kZVColorSlotBottom, false, false);
        break;
    }
    FillBottomRight(context, r - 1, b - 1, l + 1, t + 1, 1);
    // The outermost bottom-right band closes the bevel: the top colour for sunken and reversed
    // types, and the context's black for a raised one.
    if (type == kZVBevelSunken || type == kZVBevelRaisedReversed)
        ZVObjectSetForeground(object, context, kZVColorSlotTop, false, false);
    else
        SetStandard(context, kZVDrawColorDark);
    FillBottomRight(context, r, b, l, t, 1);
}

void ZVObjectDrawBorder(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &rect, uint32_t width)
{
    if (width == 0)
        return;
    ZVObjectSetForeground(object, context, kZVColorSlotBorder, false, false);
    // The present line settings are read first, so that only the width changes for the stroke and
    // everything can be put back afterwards. Later drawing in the same context depends on that.
    uint16_t old_width;
    int16_t style, cap, join;
    context->GetLineStyle(old_width, style, cap, join);
    double old_miter = context->GetMiterLimit();
    context->SetLineStyle(uint16_t(width), style, cap, join);
    // A right-angled mitre is about 1.41 times the line width, so a limit of 2 keeps the
    // rectangle's corners sharp where the join is a mitre.
    context->SetMiterLimit(2.0);
    context->StrokeRect(rect, true);
    context->SetLineStyle(old_width, style, cap, join);
    context->SetMiterLimit(old_miter);
}

// ---- Fonts ------------------------------------------------------------------------------------

ZVNameRef ZVObjectGetTextFont(ZVObject *object)
{
    // The name comes back with a reference that the caller must release, which is why the two
    // functions below, needing only a number, release it themselves.
    ZVNameRef name;
    uint16_t size, style;
    ZVObjectGetInheritedFontAttrs(object, name, size, style);
    return name;
}

uint16_t ZVObjectGetTextSize(ZVObject *object)
{
    ZVNameRef name;
    uint16_t size, style;
    ZVObjectGetInheritedFontAttrs(object, name, size, style);
    ZVValueRelease(name);
    return size;
}

uint16_t ZVObjectGetInheritedTextStyle(ZVObject *object)
{
    ZVNameRef name;
    uint16_t size, style;
    ZVObjectGetInheritedFontAttrs(object, name, size, style);
    ZVValueRelease(name);
    return style;
}

uint16_t ZVObjectGetLineHeight(ZVObject *object)
{
    // A text height set on the object wins; 0 means none. Otherwise it is four thirds of the text
    // size, rounded down: size 12 gives 16, and size 14 gives 18.
    if (object->textheight != 0)
        return object->textheight;
    return uint16_t(4u * ZVObjectGetTextSize(object) / 3u);
}

void ZVObjectReleaseFont(ZVObject *object)
{
    if (object->font != nullptr)
        ZVTheObjectFontHost.Get().Release(object->font);
    object->font = nullptr;
}

// A stack whose own rule asks for the stack font flag (the text layer answers).
static bool StackWantsFlag(ZVObject *object)
{
    return object->gettype() == kZVObjectTypeStack && ZVTheObjectFontHost.Get().StackWantsFlag(object);
}

// Gives the object a font reference and replaces the one it held. A font is looked up when the
// object sets attributes, wants the stack flag or has no owner; otherwise it shares its owner's.
static void ResolveFont(ZVObject *object, uint32_t depth)
{
    if (object->gettype() == kZVObjectTypeImage)
        return;
    // An object that is its own owner, or that belongs to the dispatcher, counts as having none.
    // The self test also keeps the recursion from going round on one object.
    ZVObject *owner = object->owner != nullptr && object->owner != object && !IsDispatcher(object->owner)
                          ? object->owner
                          : nullptr;
    bool owner_resolved = false;
    // A closed owner holds no font, so one is resolved for it just for this call, and its owners
    // in turn. Owner_resolved records that the loan must be returned.
    if (owner != nullptr && owner->font == nullptr && owner->gettype() != kZVObjectTypeImage &&
        depth < kMaxOwnerDepth)
    {
        ResolveFont(owner, depth + 1);
        owner_resolved = owner->font != nullptr;
    }
    ZVObjectFontHost &fonts = ZVTheObjectFontHost.Get();
    ZVFont *previous = object->font;
    // An object with no owner to inherit from (a stack) takes the engine's default font.
    if ((object->fontattrflags & 0x7) != 0 || StackWantsFlag(object) || owner == nullptr)
    {
        ZVNameRef name;
        uint16_t size, style;
        ZVObjectGetInheritedFontAttrs(object, name, size, style);
        uint32_t extra = 0;
        // The stack flag travels down through the fonts: it is added when the owner's font carries
        // it, even if the object asks for a name or size of its own.
        if ((owner != nullptr && owner->font != nullptr && (fonts.GetFlags(owner->font) & kZVFontFlagFromStack) != 0) ||
            StackWantsFlag(object))
            extra = kZVFontFlagFromStack;
        object->font = fonts.Find(name, style, size, extra);
        // The cache keeps its own reference (a default name may have had no other).
        ZVValueRelease(name);
    }
    else
        object->font = owner != nullptr && owner->font != nullptr ? fonts.Retain(owner->font) : nullptr;
    // The old font is released only after the new one is held. If both are the same, its count
    // never drops to nothing in between.
    if (previous != nullptr)
        fonts.Release(previous);
    // This must come last, because the object above took its font, or the stack flag, from the
    // owner's borrowed one.
    if (owner_resolved)
        ZVObjectReleaseFont(owner);
}

// The object holds a reference afterwards. A caller that resolves a font for a closed object has
// to release it again, as ZVObjectMeasureText does.
void ZVObjectResolveFont(ZVObject *object) { ResolveFont(object, 0); }

bool ZVObjectBaseSetInheritedFont(ZVObject *object, ZVFont *font)
{
    // An object with a name, style or size of its own does not take the font handed down. It
    // resolves its own again, since the parts it does not set may have changed above it.
    if ((object->fontattrflags & 0x7) != 0)
    {
        ZVFont *before = object->font;
        // The extra reference keeps the old font alive during the change. Without it a new font
        // could be given the same address, and the comparison would report no change.
        if (before != nullptr)
            ZVTheObjectFontHost.Get().Retain(before);
        ZVObjectReleaseFont(object);
        ZVObjectResolveFont(object);
        bool changed = object->font != before;
        if (before != nullptr)
            ZVTheObjectFontHost.Get().Release(before);
        return changed;
    }
    if (font == object->font)
        return false;
    ZVObjectReleaseFont(object);
    object->font = font != nullptr ? ZVTheObjectFontHost.Get().Retain(font) : nullptr;
    return true;
}

bool ZVObjectSetFontAttrs(ZVObject *object, ZVNameRef name, uint16_t size, uint16_t style)
{
    return ZVObjectChangeFontAttrs(object, kZVObjectFontAttrName | kZVObjectFontAttrStyle | kZVObjectFontAttrSize,
                                   name, size, style);
}

bool ZVObjectChangeFontAttrs(ZVObject *object, uint32_t which, ZVNameRef name, uint16_t size, uint16_t style)
{
    // Zero does not mean that nothing changes: it drops the whole record and all three flags, so
    // the object inherits everything again. The Unicode bits of fontattrflags are kept.
    if (which == 0)
    {
        if (object->fontattrs != nullptr)
        {
            ZVValueRelease(object->fontattrs->name);
            ZVMemoryDelete(object->fontattrs);
            object->fontattrs = nullptr;
        }
        object->fontattrflags &= uint8_t(~0x7u);
        return true;
    }
    if (object->fontattrs == nullptr)
    {
        if (!ZVMemoryNew(object->fontattrs))
            return false;
    }
    ZVObjectFontAttrs *attrs = object->fontattrs;
    if ((which & kZVObjectFontAttrName) != 0)
    {
        ZVValueRelease(attrs->name);
        attrs->name = nullptr;
        // A missing or empty name counts as not set. Its flag goes down and the font name is
        // inherited again, just as a style or a size of 0 does below.
        bool set = name != nullptr && !ZVStringIsEmpty(ZVNameGetString(name));
        if (set)
            attrs->name = ZVValueRetain(name);
        object->fontattrflags = uint8_t(set ? object->fontattrflags | kZVObjectFontAttrName
                                            : object->fontattrflags & ~kZVObjectFontAttrName);
    }
    if ((which & kZVObjectFontAttrStyle) != 0)
    {
        attrs->style = style;
        object->fontattrflags = uint8_t(style != 0 ? object->fontattrflags | kZVObjectFontAttrStyle
                                                   : object->fontattrflags & ~kZVObjectFontAttrStyle);
    }
    if ((which & kZVObjectFontAttrSize) != 0)
    {
        attrs->size = size;
        object->fontattrflags = uint8_t(size != 0 ? object->fontattrflags | kZVObjectFontAttrSize
                                                  : object->fontattrflags & ~kZVObjectFontAttrSize);
    }
    return true;
}

ZVRectangle ZVObjectMeasureText(ZVObject *object, ZVStringRef text)
{
    // Only a closed object without a font gets one for the time of measuring. A font that is
    // already held is used and left in place.
    bool borrowed = object->opened == 0 && object->font == nullptr;
    if (borrowed)
        ZVObjectResolveFont(object);
    int32_t ascent = 0, descent = 0;
    uint32_t width = 0;
    if (object->font != nullptr)
    {
        ZVTheObjectFontHost.Get().GetMetrics(object->font, ascent, descent);
        // Empty text has no width but keeps the height of a line. With no font at all the whole
        // rectangle is zero.
        width = ZVStringIsEmpty(text) ? 0 : ZVTheObjectFontHost.Get().Measure(object->font, text);
    }
    if (borrowed)
        ZVObjectReleaseFont(object);
    // The rectangle is relative to the baseline, so its top is negative: an ascent of 12 and a
    // descent of 4 give y -12 and height 16.
    return ZVRectangle{0, int16_t(-ascent), uint16_t(width), uint16_t(ascent + descent)};
}

void ZVObjectDrawText(ZVObject *object, ZVDrawingContext *context, int16_t x, int16_t y, ZVStringRef text,
                      ZVFont *font)
{
    (void)object;
    if (font != nullptr)
        context->DrawText(float(x), y, text, font, false, false, ZVTheObjectFontHost.Get().IsRightToLeft(text));
}

// ---- Images by id or name ---------------------------------------------------------------------

namespace
{
// A name, when present, decides alone and the id is ignored; without one the id is what counts.
struct ImageQuery
{
    uint32_t id;
    ZVNameRef name;
};

class ImageFinder : public ZVObjectVisitor
{
public:
    explicit ImageFinder(const ImageQuery &query) : m_query(query) {}
    // Images need not visit themselves as images: every object of the image type is looked at.
    bool OnObject(ZVObject *object) override
    {
        if (object->gettype() != kZVObjectTypeImage)
            return true;
        if (m_query.name != nullptr ? ZVObjectHasName(object, m_query.name) : object->id == m_query.id)
        {
            found = object;
            // False ends the walk, so the first match in visiting order is the one kept.
            return false;
        }
        return true;
    }
    ZVObject *found = nullptr;

private:
    // Held by reference, so the query must outlive the finder; FindInStack keeps both within one
    // call.
    const ImageQuery &m_query;
};

// The stack class lies above the object base: a stack is handled as the object it is.
ZVObject *AsObject(ZVStack *stack) { return reinterpret_cast<ZVObject *>(stack); }
ZVStack *AsStack(ZVObject *object) { return reinterpret_cast<ZVStack *>(object); }

ZVObject *FindInStack(ZVStack *stack, const ImageQuery &query)
{
    if (stack == nullptr)
        return nullptr;
    // For an id the stack host is asked first, and its answer is taken only if it really is an
    // image. Otherwise the whole stack is walked, which is also the only way to search by name.
    if (query.name == nullptr)
    {
        ZVObject *image = ZVTheObjectStackHost.Get().FindObjectById(stack, kZVObjectTypeImage, query.id);
        if (image != nullptr && image->gettype() == kZVObjectTypeImage)
            return image;
    }
    ImageFinder finder(query);
    AsObject(stack)->visit(0, 0, &finder);
    return finder.found;
}

// Along one object's parent-script chain; a chain that comes back to an object seen before ends.
ZVObject *FindAlongParentScripts(ZVObject *object, const ImageQuery &query)
{
    // Searches the stack of each parent script in turn, not just the parent itself. The starting
    // object is not entered, so a chain leading back to it searches its stack once and ends when
    // the next parent repeats.
    ZVObject *seen[kMaxOwnerDepth];
    uint32_t count = 0;
    ZVParentScript *entry = ZVObjectGetParentScript(object);
    while (entry != nullptr && count < kMaxOwnerDepth)
    {
        ZVObject *parent = ZVParentScriptObject(entry);
        if (parent == nullptr)
            break;
        for (uint32_t i = 0; i < count; i++)
            if (seen[i] == parent)
                return nullptr;
        seen[count++] = parent;
        ZVObject *image = FindInStack(parent->getstack(), query);
        if (image != nullptr)
            return image;
        entry = ZVObjectGetParentScript(parent);
    }
    return nullptr;
}

ZVObject *ResolveImage(ZVObject *object, const ImageQuery &query)
{
    // The order decides which of several images with the same id or name is used: parent scripts
    // of the object and its owners up to the stack, then the stack itself, its main stack, and the
    // other open stacks.
    ZVStack *stack = object->getstack();
    uint32_t depth = 0;
    for (ZVObject *o = object; o != nullptr && !IsDispatcher(o) && depth < kMaxOwnerDepth; o = o->owner, depth++)
    {
        ZVObject *image = FindAlongParentScripts(o, query);
        if (image != nullptr)
            return image;
        // The stack's own parent scripts have been searched by now. Stopping here keeps those of
        // the main stack out of the search.
        if (o == AsObject(stack))
            break;
    }
    ZVObject *image = FindInStack(stack, query);
    if (image != nullptr)
        return image;
    // The main stack of a substack, then the open main stacks.
    ZVObject *main_stack = stack != nullptr ? AsObject(stack)->owner : nullptr;
    if (main_stack != nullptr && main_stack->gettype() == kZVObjectTypeStack)
    {
        image = FindInStack(AsStack(main_stack), query);
        if (image != nullptr)
            return image;
    }
    ZVDispatch *dispatcher = ZVDispatcher;
    if (dispatcher == nullptr || dispatcher->stacks == nullptr)
        return nullptr;
    ZVObject *head = AsObject(dispatcher->stacks);
    ZVObject *s = head;
    do
    {
        // The object's own stack was searched above and is skipped here. The ring has no end mark,
        // so the loop stops when it is back at the head.
        if (s != AsObject(stack))
        {
            image = FindInStack(AsStack(s), query);
            if (image != nullptr)
                return image;
        }
        s = ZVDLListNext(s);
    } while (s != head);
    return nullptr;
}
} // namespace

ZVObject *ZVObjectResolveImageById(ZVObject *object, uint32_t id) { return ResolveImage(object, ImageQuery{id, nullptr}); }

ZVObject *ZVObjectResolveImageByName(ZVObject *object, ZVNameRef name)
{
    // A missing name must stop here, because a query without a name is read as a search by id and
    // would look for image 0.
    return name != nullptr ? ResolveImage(object, ImageQuery{0, name}) : nullptr;
}
