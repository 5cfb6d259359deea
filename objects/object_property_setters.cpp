// The base bodies of the property setters in the object's operation table. The object property
// table's rows (objects/object_properties.cpp) call them with the value as the script gave it;
// the bodies here change the object record (id, border, ink, opacity, shadow, name, colour, pixel
// and pattern slots, own text font, size, style and height, the rectangle) and ask for the
// redraw of an open control through the redraw host (objects/property_redraw.h).
#include "objects/object.h"

#include "foundation/foundation.h"
#include "foundation/string_compare.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "objects/property_redraw.h"
#include "objects/property_accessors.h"
#include "objects/property_table.h"
#include "objects/stack_object_services.h"
#include "objects/startup_tables.h"
#include "script/conversions.h"
#include "script/custom_types.h"
#include "script/stack_host.h"

// ---- Bodies that work on the record ----------------------------------------------------------

static bool ReadBool(ZVExecContext &ctxt, ZVValueRef value, bool &r_flag)
{
    uint8_t flag = 0;
    if (!ZVExecContextConvertToBool(ctxt, value, flag))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    r_flag = flag != 0;
    return true;
}

static bool ReadUInt(ZVExecContext &ctxt, ZVValueRef value, uint32_t &r_number)
{
    if (!ZVExecContextConvertToUnsignedInteger(ctxt, value, r_number))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    return true;
}

// Sets or clears the bits; an open control is redrawn when they changed.
static bool SetFlagFromValue(ZVObject *object, ZVExecContext &ctxt, ZVValueRef value, uint32_t bits)
{
    bool flag;
    if (!ReadBool(ctxt, value, flag))
        return false;
    if (ZVObjectChangeFlag(object, flag, bits))
        ZVObjectRedrawIfOpenControl(object);
    return true;
}

// Whether the object holds the keyboard focus.
static bool HasFocus(ZVObject *object) { return (object->state & kZVObjectStateFocused) != 0; }

// The card class lies above the object base: a card is handled as the object it is.
static ZVObject *AsObject(ZVCard *card) { return reinterpret_cast<ZVObject *>(card); }

// The card through which the object is seen gives up the focus.
static void CardFocusOut(ZVObject *object)
{
    ZVObject *card = AsObject(ZVObjectFindCard(object, 0));
    if (card != nullptr)
        card->focusout();
}

bool ZVObject::setshowborder(ZVExecContext &ctxt, ZVValueRef value)
{
    return SetFlagFromValue(this, ctxt, value, kZVObjectFlagShowBorder);
}
bool ZVObject::setopaque(ZVExecContext &ctxt, ZVValueRef value)
{
    return SetFlagFromValue(this, ctxt, value, kZVObjectFlagOpaque);
}
bool ZVObject::setthreed(ZVExecContext &ctxt, ZVValueRef value)
{
    return SetFlagFromValue(this, ctxt, value, kZVObjectFlagThreeD);
}
// A disabled object gives up the focus (enabling it does not give the focus back).
bool ZVObject::setdisabled(ZVExecContext &ctxt, ZVValueRef value)
{
    bool flag;
    if (!ReadBool(ctxt, value, flag))
        return false;
    bool changed = ZVObjectChangeFlag(this, flag, kZVObjectFlagDisabled);
    if (flag && HasFocus(this))
        CardFocusOut(this);
    if (changed)
        ZVObjectRedrawIfOpenControl(this);
    return true;
}
// Enabled is the disabled operation with the value inverted, so a class that overrides one
// overrides both.
bool ZVObject::setenabled(ZVExecContext &ctxt, ZVValueRef value)
{
    bool flag;
    if (!ReadBool(ctxt, value, flag))
        return false;
    return setdisabled(ctxt, reinterpret_cast<ZVValueRef>(flag ? ZVFalse : ZVTrue));
}

// A control's state bit that a visibility change clears.
constexpr uint32_t kControlStateVisibilityChanged = 0x40000000;

// The stack that holds the mouse, when the object is open and lives in it.
static ZVStack *MouseStackOf(ZVObject *object)
{
    return object->opened != 0 && ZVMouseStack != nullptr && object->getstack() == ZVMouseStack ? ZVMouseStack
                                                                                                 : nullptr;
}

static bool Contains(const ZVRectangle &rect, int16_t x, int16_t y)
{
    return x >= rect.x && y >= rect.y && int32_t(x) < int32_t(rect.x) + rect.width &&
           int32_t(y) < int32_t(rect.y) + rect.height;
}

// The control under the mouse on the mouse stack's current card, or none.
static ZVObject *MouseControl(ZVStack *stack)
{
    return stack != nullptr ? ZVTheObjectStackHost.Get().GetMouseControl(ZVTheStackHost.Get().GetCurrentCard(stack))
                            : nullptr;
}

// The mouse stack's card hears a move at the mouse position, so that enter and leave follow.
static void ReplayMouse(ZVStack *stack)
{
    ZVObject *card = stack != nullptr ? AsObject(ZVTheStackHost.Get().GetCurrentCard(stack)) : nullptr;
    if (card != nullptr)
        card->mousemove(ZVMouseX, ZVMouseY);
}

void ZVObjectSetVisible(ZVObject *object, uint32_t part_id, bool value, bool invisible)
{
    bool visible = invisible ? !value : value;
    bool changed = ZVObjectChangeFlag(object, visible, kZVObjectFlagVisible);
    ZVRectangle before = {};
    bool open_control = ZVObjectIsOpenControl(object);
    if (changed && open_control)
        before = object->getrect(true);
    if (!changed)
        return;
    bool replay = false;
    ZVStack *mouse_stack = MouseStackOf(object);
    if (mouse_stack != nullptr)
    {
        if (visible)
            replay = Contains(object->rect, ZVMouseX, ZVMouseY);
        else
        {
            // The object holds the mouse itself or, for a group, through one of its controls.
            uint32_t depth = 0;
            for (ZVObject *o = MouseControl(mouse_stack); o != nullptr && !replay && depth < 256;
                 o = o->owner, depth++)
            {
                if (o->gettype() <= kZVObjectTypeCard)
                    break;
                replay = o == object;
            }
        }
    }
    if (HasFocus(object))
    {
        ZVObject *card = AsObject(ZVObjectFindCard(object, part_id));
        if (card != nullptr)
            card->focusout();
    }
    if (object->gettype() >= kZVObjectTypeGroup)
        object->state &= ~kControlStateVisibilityChanged;
    if (object->owner != nullptr && object->owner->gettype() == kZVObjectTypeGroup)
        ZVObjectUpdateParentGroup(object);
    else
    {
        object->notepropertychanged(271);
        if (open_control)
            ZVTheObjectRedrawHost.Get().UpdateRect(object, before);
    }
    if (replay)
        ReplayMouse(mouse_stack);
}

static bool SetVisible(ZVObject *object, ZVExecContext &ctxt, ZVValueRef value, bool invisible)
{
    bool flag;
    if (!ReadBool(ctxt, value, flag))
        return false;
    ZVObjectSetVisible(object, 0, flag, invisible);
    return true;
}
bool ZVObject::setvisible(ZVExecContext &ctxt, ZVValueRef value) { return SetVisible(this, ctxt, value, false); }
bool ZVObject::setinvisible(ZVExecContext &ctxt, ZVValueRef value) { return SetVisible(this, ctxt, value, true); }

bool ZVObject::setcantselect(ZVExecContext &ctxt, ZVValueRef value)
{
    bool flag;
    if (!ReadBool(ctxt, value, flag))
        return false;
    ZVObjectSetMoreFlag(this, flag, kZVObjectMoreFlagCantSelect);
    ZVObjectRedrawIfOpenControl(this);
    return true;
}

bool ZVObject::setshowfocusborder(ZVExecContext &ctxt, ZVValueRef value)
{
    bool flag;
    if (!ReadBool(ctxt, value, flag))
        return false;
    uint16_t width = getfocusborderwidth();
    ZVObjectSetMoreFlag(this, !flag, kZVObjectMoreFlagNoFocusBorder);
    // The border's area is redrawn whether or not the flag changed.
    ZVObjectRedrawBorderIfOpenControl(this, width);
    return true;
}

// The stored width is a byte: a wider value is refused rather than cut to its low 8 bits.
bool ZVObject::setborderwidth(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t width;
    if (!ReadUInt(ctxt, value, width))
        return false;
    if (width > 0xFF)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return false;
    }
    borderwidth = uint8_t(width);
    ZVObjectRedrawIfOpenControl(this);
    return true;
}

bool ZVObject::setink(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t number;
    if (!ReadUInt(ctxt, value, number))
        return false;
    if (number > 255)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    if (ink != number)
    {
        ink = uint8_t(number);
        ZVObjectRedrawIfOpenControl(this);
    }
    return true;
}

// The record keeps the opacity: 100 less the level, 0 for a level above 100.
bool ZVObject::setblendlevel(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t level;
    if (!ReadUInt(ctxt, value, level))
        return false;
    uint8_t opacity = uint8_t(level <= 100 ? 100 - level : 0);
    if (opacity == blendlevel)
        return true;
    blendlevel = opacity;
    ZVObjectRedrawIfOpenControl(this);
    return true;
}

// A boolean turns the shadow on or off; a number turns it on with that offset (low 8 bits).
bool ZVObject::setshadow(ZVExecContext &ctxt, ZVValueRef value)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToString(ctxt, value, text))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    ZVShadowValue shadow = {};
    ZVShadowTypeInfo.parse(ctxt, text, &shadow);
    ZVValueRelease(text);
    if (ZVExecContextHasError(ctxt))
        return false;
    if (shadow.is_boolean)
    {
        if (ZVObjectChangeFlag(this, shadow.flag != 0, kZVObjectFlagShadow))
            ZVObjectRedrawIfOpenControl(this);
    }
    else
    {
        // The offset is a signed byte: a number outside it is refused, not cut.
        if (shadow.number < -128 || shadow.number > 127)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
            return false;
        }
        ZVObjectSetFlag(this, true, kZVObjectFlagShadow);
        shadowoffset = int8_t(shadow.number);
    }
    return true;
}

// Line feeds become "_" (a name is one line); a changed name is announced with "nameChanged".
bool ZVObject::setname(ZVExecContext &ctxt, ZVValueRef value)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToMutableString(ctxt, value, text))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    uint32_t length = ZVStringGetLength(text);
    for (uint32_t i = 0; i < length; i++)
        if (ZVStringGetCharAtIndex(text, i) == '\n' &&
            !ZVStringReplaceRangeWithNativeChars(text, i, 1, reinterpret_cast<const char_t *>("_"), 1))
        {
            ZVValueRelease(text);
            ctxt.status = kZVExecStatusError;
            return false;
        }
    ZVNameRef new_name = nullptr;
    if (!ZVNameCreateAndRelease(text, new_name))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVNameRef old_name = ZVValueRetain(name != nullptr ? name : ZVEmptyName);
    bool changed = !ZVNameIsIdentical(old_name, new_name);
    if (changed)
    {
        ZVObjectSetName(this, new_name);
        ZVNameRef message = ZVNameLookupCString("nameChanged");
        if (message != nullptr)
            ZVObjectMessageWithTwoValues(this, message, reinterpret_cast<ZVValueRef>(old_name),
                                         reinterpret_cast<ZVValueRef>(new_name));
    }
    ZVValueRelease(old_name);
    ZVValueRelease(new_name);
    ZVObjectRedrawIfOpenControl(this);
    return true;
}

// ---- Colour, pixel and pattern slots -----------------------------------------------------------

static bool ValueText(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef &r_text)
{
    if (!ZVExecContextConvertToString(ctxt, value, r_text))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    return true;
}

// Empty removes the slot's colour; otherwise the text is a colour (a name the display knows or
// "r,g,b"), which replaces a pattern of the slot.
static bool SetColorFromValue(ZVObject *object, ZVExecContext &ctxt, uint32_t slot, ZVValueRef value)
{
    ZVStringRef text = nullptr;
    if (!ValueText(ctxt, value, text))
        return false;
    bool done;
    if (ZVStringIsEmpty(text))
        done = ZVObjectSetColorSlot(object, slot, nullptr, nullptr);
    else
    {
        ZVNamedColor color = {nullptr, ZVColor{0, 0, 0, 0, 0}};
        ZVColorPropertyParse(ctxt, text, color);
        done = !ZVExecContextHasError(ctxt) &&
               ZVObjectSetColorSlot(object, slot, &color.color,
                                    color.name != nullptr && !ZVStringIsEmpty(color.name) ? color.name : nullptr);
        ZVColorPropertyFree(ctxt, color);
    }
    ZVValueRelease(text);
    if (!done && !ZVExecContextHasError(ctxt))
        ctxt.status = kZVExecStatusError;
    return done;
}

// Empty does nothing; a number 0xRRGGBB becomes the slot's colour, without a name.
static bool SetPixelFromValue(ZVObject *object, ZVExecContext &ctxt, uint32_t slot, ZVValueRef value)
{
    ZVStringRef text = nullptr;
    if (!ValueText(ctxt, value, text))
        return false;
    bool empty = ZVStringIsEmpty(text);
    ZVValueRelease(text);
    if (empty)
        return true;
    uint32_t pixel;
    if (!ReadUInt(ctxt, value, pixel))
        return false;
    ZVColor color = {pixel, uint16_t(((pixel >> 16) & 0xFF) * 257), uint16_t(((pixel >> 8) & 0xFF) * 257),
                     uint16_t((pixel & 0xFF) * 257), 7};
    // The slot keeps one of colour and pattern: a pattern there gives way to the colour.
    if (!ZVObjectSetColorSlot(object, slot, &color, nullptr))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVColor *stored = ZVObjectGetColorSlot(object, slot);
    if (stored != nullptr)
        stored->pixel = pixel;
    return true;
}

// Empty removes the slot's pattern; a number below 136 is a built-in pattern, stored plus 136,
// any other an image id stored as it is. The pattern replaces a colour of the slot.
static bool SetPatternFromValue(ZVObject *object, ZVExecContext &ctxt, uint32_t slot, ZVValueRef value)
{
    ZVStringRef text = nullptr;
    if (!ValueText(ctxt, value, text))
        return false;
    bool empty = ZVStringIsEmpty(text);
    ZVValueRelease(text);
    uint32_t number = 0;
    if (!empty && !ReadUInt(ctxt, value, number))
        return false;
    if (!(empty ? ZVObjectSetPatternSlot(object, slot, 0) : ZVObjectStorePatternNumber(object, slot, number)))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

bool ZVObjectStorePatternNumber(ZVObject *object, uint32_t slot, uint32_t number)
{
    bool image = number >= 136;
    if (!ZVObjectSetPatternSlot(object, slot, image ? number : number + 136))
        return false;
    ZVObjectGetPatternSlot(object, slot)->image = image;
    return true;
}

uint32_t ZVObjectPatternNumber(const ZVObjectPattern *pattern)
{
    uint32_t stored = pattern->id;
    if (pattern->image)
        return stored;
    return stored > 136 && stored < 300 ? stored - 136 : stored;
}

// Each setter then redraws an open control.
static bool Redrawn(ZVObject *object, bool done)
{
    if (done)
        ZVObjectRedrawIfOpenControl(object);
    return done;
}
#define ZV_SLOT_SETTERS(Slot, pixel, color, pattern)                                                     \
    bool ZVObject::set##pixel(ZVExecContext &ctxt, ZVValueRef value)                                    \
    {                                                                                                    \
        return Redrawn(this, SetPixelFromValue(this, ctxt, Slot, value));                                \
    }                                                                                                    \
    bool ZVObject::set##color(ZVExecContext &ctxt, ZVValueRef value)                                    \
    {                                                                                                    \
        return Redrawn(this, SetColorFromValue(this, ctxt, Slot, value));                                \
    }                                                                                                    \
    bool ZVObject::set##pattern(ZVExecContext &ctxt, ZVValueRef value)                                  \
    {                                                                                                    \
        return Redrawn(this, SetPatternFromValue(this, ctxt, Slot, value));                              \
    }
ZV_SLOT_SETTERS(kZVColorSlotFore, forepixel, forecolor, forepattern)
ZV_SLOT_SETTERS(kZVColorSlotBack, backpixel, backcolor, backpattern)
ZV_SLOT_SETTERS(kZVColorSlotHilite, hilitepixel, hilitecolor, hilitepattern)
ZV_SLOT_SETTERS(kZVColorSlotBorder, borderpixel, bordercolor, borderpattern)
ZV_SLOT_SETTERS(kZVColorSlotTop, toppixel, topcolor, toppattern)
ZV_SLOT_SETTERS(kZVColorSlotBottom, bottompixel, bottomcolor, bottompattern)
ZV_SLOT_SETTERS(kZVColorSlotShadow, shadowpixel, shadowcolor, shadowpattern)
ZV_SLOT_SETTERS(kZVColorSlotFocus, focuspixel, focuscolor, focuspattern)
#undef ZV_SLOT_SETTERS

// ---- Text attributes ---------------------------------------------------------------------------

// Empty or 0 gives no number (answered as 0).
static bool ReadOptionalUInt(ZVExecContext &ctxt, ZVValueRef value, uint32_t &r_number)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToString(ctxt, value, text))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    bool empty = ZVStringIsEmpty(text);
    ZVValueRelease(text);
    r_number = 0;
    return empty || ReadUInt(ctxt, value, r_number);
}

static bool IsSubstack(ZVObject *object)
{
    return object->gettype() == kZVObjectTypeStack && object->owner != nullptr && object->owner != object &&
           object->owner->gettype() == kZVObjectTypeStack;
}

// A closed substack (or one without a font) resolves its font for the change and releases it
// after, so that it recomputes its text like an open one. True when a font was resolved here.
static bool PrepareSubstack(ZVObject *object)
{
    if (!IsSubstack(object) || (object->opened != 0 && object->font != nullptr))
        return false;
    ZVObjectResolveFont(object);
    return true;
}

// After a change of the own font, size or style: a substack or an open object adopts its
// owner's resolved font and, when its font changed, recomputes its layout; an open control whose
// font changed is redrawn.
static void AdoptFont(ZVObject *object, bool prepared)
{
    bool changed = false;
    if (IsSubstack(object) || object->opened != 0)
    {
        changed = object->setinheritedfont(object->owner != nullptr ? object->owner->font : nullptr);
        if (changed)
            object->recompute();
    }
    if (prepared)
        ZVObjectReleaseFont(object);
    if (changed)
        ZVObjectRedrawIfOpenControl(object);
}

// Sets one own font attribute (which: the name, size or style bit) and lets the object adopt the
// font; false when memory ran out.
static bool ChangeFontAttr(ZVObject *object, ZVExecContext &ctxt, uint32_t which, ZVNameRef name, uint16_t size,
                           uint16_t style, bool drop_text_height)
{
    bool prepared = PrepareSubstack(object);
    if (!ZVObjectChangeFontAttrs(object, which, name, size, style))
    {
        if (prepared)
            ZVObjectReleaseFont(object);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    if (drop_text_height)
        object->textheight = 0;
    AdoptFont(object, prepared);
    return true;
}

// The text height is the line height of the object's text; 0 leaves it to the text size.
bool ZVObject::settextheight(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t height;
    if (!ReadOptionalUInt(ctxt, value, height))
        return false;
    bool prepared = PrepareSubstack(this);
    textheight = uint16_t(height > 0xFFFF ? 0xFFFF : height);
    recompute();
    if (prepared)
        ZVObjectReleaseFont(this);
    ZVObjectRedrawIfOpenControl(this);
    return true;
}

// A new text size always drops an explicit text height.
bool ZVObject::settextsize(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t size;
    if (!ReadOptionalUInt(ctxt, value, size))
        return false;
    return ChangeFontAttr(this, ctxt, kZVObjectFontAttrSize, nullptr, uint16_t(size > 0xFFFF ? 0xFFFF : size), 0,
                          true);
}

// The style as its word (what the property rows give) or its words (the text-style type); no
// style (empty or 0) clears the own style.
bool ZVObject::settextstyle(ZVExecContext &ctxt, ZVValueRef value)
{
    uint16_t style = 0;
    if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeNumber)
    {
        // The property rows hand over the style word itself.
        uint32_t word = 0;
        if (!ReadUInt(ctxt, value, word) || word > 0xFFFF)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
            return false;
        }
        style = uint16_t(word);
    }
    else
    {
        ZVStringRef text = nullptr;
        if (!ZVExecContextConvertToString(ctxt, value, text))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
            return false;
        }
        ZVTextStyleTypeInfo.parse(ctxt, text, &style);
        ZVValueRelease(text);
        if (ZVExecContextHasError(ctxt))
            return false;
    }
    return ChangeFontAttr(this, ctxt, kZVObjectFontAttrStyle, nullptr, 0, style, false);
}

// Only the text before a first comma names the font; empty clears the own font.
bool ZVObject::settextfont(ZVExecContext &ctxt, ZVValueRef value)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToString(ctxt, value, text))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    uint32_t comma;
    ZVNameRef font_name = nullptr;
    if ((ZVStringFirstIndexOfChar(text, ',', 0, kZVStringOptionCompareExact, comma) &&
         !ZVStringCopySubstringAndRelease(text, 0, comma, text)) ||
        !ZVNameCreateAndRelease(text, font_name))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    bool done = ChangeFontAttr(this, ctxt, kZVObjectFontAttrName, font_name, 0, 0, false);
    ZVValueRelease(font_name);
    return done;
}

// ---- The rectangle -----------------------------------------------------------------------------

void ZVObjectChangeRect(ZVObject *object, ZVExecContext &, bool effective, const ZVRectangle &rect)
{
    ZVRectangle target = rect;
    if (effective)
    {
        // Keep the margins the object draws around itself.
        ZVRectangle plain = object->getrect(false), shown = object->getrect(true);
        target.x = int16_t(target.x + (plain.x - shown.x));
        target.y = int16_t(target.y + (plain.y - shown.y));
        target.width = uint16_t(target.width + (plain.width - shown.width));
        target.height = uint16_t(target.height + (plain.height - shown.height));
    }
    const ZVRectangle now = object->rect;
    if (target.x == now.x && target.y == now.y && target.width == now.width && target.height == now.height)
        return;
    // A move in or out from under a resting mouse: the card's mouse move sends enter and leave.
    bool mouse_change = false;
    ZVStack *mouse_stack = MouseStackOf(object);
    if (mouse_stack != nullptr)
    {
        bool was_in = Contains(now, ZVMouseX, ZVMouseY), is_in = Contains(target, ZVMouseX, ZVMouseY);
        ZVObject *holder = MouseControl(mouse_stack);
        mouse_change = (was_in && !is_in && holder == object) || (!was_in && is_in && holder != object);
    }
    if (object->gettype() >= kZVObjectTypeGroup)
    {
        ZVTheObjectRedrawHost.Get().SetRect(object, target);
        ZVObjectUpdateParentGroup(object);
    }
    else
        object->applyrect(target);
    if (mouse_change)
        ReplayMouse(mouse_stack);
}

static bool SetRectFromValue(ZVObject *object, ZVExecContext &ctxt, ZVValueRef value, bool effective)
{
    ZVRectangle rect;
    if (!ZVExecContextConvertToRectangle(ctxt, value, rect))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    ZVObjectChangeRect(object, ctxt, effective, rect);
    return true;
}
bool ZVObject::setrect(ZVExecContext &ctxt, ZVValueRef value) { return SetRectFromValue(this, ctxt, value, false); }
bool ZVObject::seteffectiverect(ZVExecContext &ctxt, ZVValueRef value)
{
    return SetRectFromValue(this, ctxt, value, true);
}

// The centre stays unless the location is locked; a size of 1 or less becomes 1.
static bool SetExtent(ZVObject *object, ZVExecContext &ctxt, ZVValueRef value, bool effective, bool horizontal)
{
    uint32_t extent;
    if (!ReadUInt(ctxt, value, extent))
        return false;
    if (extent > 0xFFFF)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return false;
    }
    ZVRectangle rect = object->getrect(effective);
    uint16_t &size = horizontal ? rect.width : rect.height;
    int16_t &origin = horizontal ? rect.x : rect.y;
    if ((object->flags & kZVObjectFlagLockLocation) == 0)
        origin = int16_t(origin + ((int32_t(size) - int32_t(extent)) >> 1));
    size = uint16_t(extent <= 1 ? 1 : extent);
    ZVObjectChangeRect(object, ctxt, effective, rect);
    return true;
}
bool ZVObject::setwidth(ZVExecContext &ctxt, ZVValueRef value) { return SetExtent(this, ctxt, value, false, true); }
bool ZVObject::seteffectivewidth(ZVExecContext &ctxt, ZVValueRef value)
{
    return SetExtent(this, ctxt, value, true, true);
}
bool ZVObject::setheight(ZVExecContext &ctxt, ZVValueRef value) { return SetExtent(this, ctxt, value, false, false); }
bool ZVObject::seteffectiveheight(ZVExecContext &ctxt, ZVValueRef value)
{
    return SetExtent(this, ctxt, value, true, false);
}

// ---- The id ------------------------------------------------------------------------------------

enum : uint16_t
{
    kZVExecErrorIdInUse = 257,
    kZVExecErrorIdWhileEditingBackground = 710,
};

// A new id must be free in the stack; above the stack's counter it raises the counter. The
// card the object lies on follows the change, and "idChanged" tells the scripts.
bool ZVObject::setid(ZVExecContext &ctxt, ZVValueRef value)
{
    uint32_t new_id;
    if (!ReadUInt(ctxt, value, new_id))
        return false;
    ZVStack *stack = getstack();
    // The stack's own id is its id counter.
    ZVObject *counter = reinterpret_cast<ZVObject *>(stack);
    if (new_id == id || new_id == 0 || owner == nullptr || stack == nullptr || counter == this)
        return true;
    if (ZVTheObjectStackHost.Get().IsEditingBackground(stack))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorIdWhileEditingBackground);
        return false;
    }
    if (new_id > counter->id)
        counter->id = new_id;
    else if (ZVTheObjectStackHost.Get().FindObjectById(stack, kZVObjectTypeControl, new_id) != nullptr ||
             ZVTheObjectStackHost.Get().FindCardById(stack, new_id) != nullptr)
    {
        ZVExecContextThrowWithNumber(ctxt, kZVExecErrorIdInUse, new_id);
        return false;
    }
    uint32_t old_id = id;
    // Every card that refers to a control follows, not only the one it is open on: a closed
    // card's reference to the old id would otherwise lose the control.
    if (gettype() >= kZVObjectTypeGroup)
        ZVTheObjectStackHost.Get().ReplaceIdOnCards(stack, old_id, new_id);
    if ((cacheflags & kZVObjectCacheFlagInIdCache) != 0)
        ZVTheObjectStackHost.Get().DropFromIdCache(stack, this);
    id = new_id;
    ZVNameRef message = ZVNameLookupCString("idChanged");
    if (message != nullptr)
        ZVObjectMessageWithTwoNumbers(this, message, double(old_id), double(new_id));
    return true;
}
