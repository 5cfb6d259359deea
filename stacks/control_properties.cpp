// The control property table and its bodies, and the control part of the stack-file record.
// The object record keeps the bitmap-effects stream and the layer-mode byte as the file gave
// them; a control turns the stream into its effects record after the read (a stream whose length
// does not cover its blocks fails the read) and writes the record back into it before a save.
#include "stacks/control_properties.h"

#include <cmath>
#include <new>

#include "stacks/control.h"
#include "stacks/control_effects.h"
#include "stacks/card_tooltip.h"
#include "stacks/control_tracking.h"
#include "stacks/object_hosts.h"
#include "stacks/card.h"
#include "foundation/foundation.h"
#include "objects/property_redraw.h"
#include "objects/selection.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"
#include "script/number_format.h"
#include "script/property_types.h"

namespace
{
// The casts are unchecked: the target must be a ZVPropertyTarget whose object is a ZVControl. A
// row whose getter or setter calls this therefore belongs only in a table used for controls.
ZVControl *ControlOf(void *target)
{
    return static_cast<ZVControl *>(static_cast<ZVPropertyTarget *>(target)->object);
}
// The key inside an array property, such as one field of an effect. It is none when the property
// is addressed as a whole.
ZVNameRef KeyOf(void *target) { return static_cast<ZVPropertyTarget *>(target)->index; }

// ---- Margins ----

void MarginsParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    ZVMargins &margins = *static_cast<ZVMargins *>(r_buffer);
    // Cleared first, so a text that fails to parse leaves default margins in the buffer and not a
    // half-filled record.
    margins = ZVMargins();
    double number;
    if (ZVStringToDouble(text, number))
    {
        // Halves round upwards: 2.5 gives 3 and -2.5 gives -2. The range is tested after rounding,
        // so 32767.5 becomes 32768 and is refused. A number out of range goes straight to the
        // error and is not tried as a list.
        double rounded = std::floor(number + 0.5);
        if (rounded >= -32768 && rounded <= 32767)
        {
            margins.kind = kZVMarginsOne;
            // Only the left field carries the value for the single kind, and MarginsFormat reads
            // only that field back. Code that takes a parsed record must look at the kind before
            // it uses the other three.
            margins.left = int16_t(rounded);
            return;
        }
    }
    else
    {
        uint32_t count = 0;
        int32_t *items = nullptr;
        if (ZVSplitIntegerList(text, ',', count, items))
        {
            // The count is settled before any item is read: with a count other than four the loop
            // below never starts, so it cannot index past a shorter list.
            bool fits = count == 4;
            for (uint32_t i = 0; fits && i < 4; i++)
                fits = items[i] >= -32768 && items[i] <= 32767;
            // The order is left, top, right, bottom, the same as in MarginsFormat. All four were
            // range-checked first because the narrowing would otherwise wrap: 40000 would turn
            // into -25536.
            if (fits)
                margins = {kZVMarginsFour, int16_t(items[0]), int16_t(items[1]), int16_t(items[2]), int16_t(items[3])};
            // Freed before the result is acted on, so the accepted and the refused list both
            // release the array.
            ZVMemoryDeleteArray(items);
            if (fits)
                return;
        }
    }
    // Reached by a number out of range, a list that does not split, a list without exactly four
    // items and an item that does not fit. All of them give the same error.
    ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorBadMargins, 0, 0);
    ctxt.status = kZVExecStatusError;
}

void MarginsFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const ZVMargins &margins = *static_cast<ZVMargins *>(buffer);
    bool made = margins.kind == kZVMarginsFour
                    ? ZVStringFormat(r_text, "%d,%d,%d,%d", margins.left, margins.top, margins.right, margins.bottom)
                    : ZVStringFormat(r_text, "%d", margins.left);
    if (!made)
        ctxt.status = kZVExecStatusError;
}

// ZVMargins holds plain numbers and MarginsParse leaves nothing allocated in it, so there is
// nothing to release.
void MarginsFree(ZVExecContext &, void *) {}

// The field is a template argument, so each margin row of the table gets its own plain function
// without a switch on the property number.
template <int16_t ZVControl::*Field> void GetMargin(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = ControlOf(target)->*Field;
}
// Writes go through the control's setter and not into the field, unlike the reads above, so
// whatever a control class does when a margin changes still happens.
template <void (ZVControl::*Setter)(int16_t)> void SetMargin(ZVExecContext &, void *target, int32_t value)
{
    (ControlOf(target)->*Setter)(int16_t(value));
}
void SetMargins(ZVExecContext &, void *target, void *buffer)
{
    ControlOf(target)->setmargins(*static_cast<ZVMargins *>(buffer));
}

// ---- Effects ----

template <ZVBitmapEffectKind Kind> void GetEffect(ZVExecContext &ctxt, void *target, ZVExecValue &r_value)
{
    // Kind is the property number minus 649, so the row for 651 must use GetEffect<2>. Each effect
    // has two rows with the same bodies, one for access by element and one for the whole; the key
    // tells the two apart.
    ZVBitmapEffectsGetProperty(ctxt, ControlOf(target)->bitmapeffects, Kind, KeyOf(target), r_value);
}

template <ZVBitmapEffectKind Kind> void SetEffect(ZVExecContext &ctxt, void *target, ZVExecValue value)
{
    ZVControl *control = ControlOf(target);
    // Taken before the change because effects can reach outside the control. When a drop shadow is
    // removed, the new effective rectangle no longer covers the pixels it occupied, and they would
    // stay on screen.
    ZVRectangle old_effective = control->geteffectiverect();
    bool changed = false;
    // The record pointer is passed by reference, so the call can make a record for a control that
    // had none or put another in its place. A refused key or an unchanged value skips both the
    // layer update and the redraw.
    if (ZVBitmapEffectsSetProperty(ctxt, control->bitmapeffects, Kind, KeyOf(target), value, changed) && changed)
    {
        // Effects decide whether a control counts as an opaque rectangle or an unadorned group, so
        // the stored layer kind has to be computed again.
        control->layerattrschanged = 1;
        ZVControlRedrawWithOldRect(control, old_effective);
    }
    // The setter owns the value it is given and releases it on failure as well as on success.
    ZVExecValueFree(value);
}

constexpr ZVPropertyAccessor A(auto function) { return ZVPropertyAccessorCast(function); }

// "container" is a known word here, yet ZVControlSetLayerMode refuses it with an error of its own,
// so a script can name the mode but not set it.
const ZVExecEnumTypeElementInfo kLayerModeWords[] = {
    {"static", kZVLayerModeStatic, 0},
    {"dynamic", kZVLayerModeDynamic, 0},
    {"scrolling", kZVLayerModeScrolling, 0},
    {"container", kZVLayerModeContainer, 0},
};
} // namespace

const ZVExecCustomTypeInfo ZVMarginsTypeInfo = {"Interface.Margins", sizeof(ZVMargins), MarginsParse, MarginsFormat,
                                                MarginsFree};
// The 4 is the number of words in kLayerModeWords and must change together with that array.
const ZVExecEnumTypeInfo ZVLayerModeTypeInfo = {"Interface.LayerMode", 4, kLayerModeWords};

// {property, effective, type, type info, getter, setter, has effective, element, selector}
const ZVPropertyInfo ZVControlPropertyRows[] = {
    {485, false, kZVPropertyTypeInt16, nullptr, A(GetMargin<&ZVControl::leftmargin>),
     A(SetMargin<&ZVControl::setleftmargin>), false, false, 0},
    {486, false, kZVPropertyTypeInt16, nullptr, A(GetMargin<&ZVControl::rightmargin>),
     A(SetMargin<&ZVControl::setrightmargin>), false, false, 0},
    {487, false, kZVPropertyTypeInt16, nullptr, A(GetMargin<&ZVControl::topmargin>),
     A(SetMargin<&ZVControl::settopmargin>), false, false, 0},
    {488, false, kZVPropertyTypeInt16, nullptr, A(GetMargin<&ZVControl::bottommargin>),
     A(SetMargin<&ZVControl::setbottommargin>), false, false, 0},
    {484, false, kZVPropertyTypeCustom, &ZVMarginsTypeInfo, A(ZVControlGetMargins), A(SetMargins), false, false, 0},
    {363, false, kZVPropertyTypeString, nullptr, A(ZVControlGetToolTip), A(ZVControlSetToolTip), false, false, 0},
    {364, false, kZVPropertyTypeData, nullptr, A(ZVControlGetUnicodeToolTip), A(ZVControlSetUnicodeToolTip), false,
     false, 0},
    {618, false, kZVPropertyTypeEnum, &ZVLayerModeTypeInfo, A(ZVControlGetLayerMode), A(ZVControlSetLayerMode), true,
     false, 0},
    {618, true, kZVPropertyTypeEnum, &ZVLayerModeTypeInfo, A(ZVControlGetEffectiveLayerMode), nullptr, true, false, 0},
    {649, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<0>), A(SetEffect<0>), false, true, 0},
    {649, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<0>), A(SetEffect<0>), false, false, 0},
    {651, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<2>), A(SetEffect<2>), false, true, 0},
    {651, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<2>), A(SetEffect<2>), false, false, 0},
    {652, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<3>), A(SetEffect<3>), false, true, 0},
    {652, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<3>), A(SetEffect<3>), false, false, 0},
    {653, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<4>), A(SetEffect<4>), false, true, 0},
    {653, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<4>), A(SetEffect<4>), false, false, 0},
    {650, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<1>), A(SetEffect<1>), false, true, 0},
    {650, false, kZVPropertyTypeExecValue, nullptr, A(GetEffect<1>), A(SetEffect<1>), false, false, 0},
};
// Derived from the array, so adding a row needs no second edit.
const uint32_t ZVControlPropertyRowCount = sizeof ZVControlPropertyRows / sizeof ZVControlPropertyRows[0];
const ZVPropertyTable ZVControlPropertyTable = {&ZVObjectPropertyTableHeader, ZVControlPropertyRowCount,
                                                ZVControlPropertyRows};

// Gives the control's own rows only; the object rows are linked through the header in
// ZVControlPropertyTable.
const ZVPropertyInfo *ZVControl::getpropertytable(uint32_t &r_count)
{
    r_count = ZVControlPropertyRowCount;
    return ZVControlPropertyRows;
}

// ---- Bodies ---------------------------------------------------------------------------------------

void ZVControlGetMargins(ZVExecContext &, void *target, void *r_margins)
{
    ZVControl *c = ControlOf(target);
    ZVMargins &margins = *static_cast<ZVMargins *>(r_margins);
    // Four equal margins collapse to the single form: 8 on every side reads as "8", while left 8,
    // top 4, right 8, bottom 4 reads as "8,4,8,4". Setting four equal numbers therefore reads back
    // as one.
    if (c->leftmargin == c->rightmargin && c->leftmargin == c->topmargin && c->leftmargin == c->bottommargin)
        margins = {kZVMarginsOne, c->leftmargin, c->leftmargin, c->leftmargin, c->leftmargin};
    else
        margins = {kZVMarginsFour, c->leftmargin, c->topmargin, c->rightmargin, c->bottommargin};
}

void ZVControlGetToolTip(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef tooltip = ControlOf(target)->tooltip;
    // The caller receives a reference of its own to release. A control without a tooltip answers
    // the empty string, never none.
    r_value = ZVValueRetain(tooltip != nullptr ? tooltip : ZVEmptyString);
}

void ZVControlSetToolTip(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVControl *control = ControlOf(target);
    ZVStringRef text = value != nullptr ? value : ZVEmptyString;
    ZVStringRef current = control->tooltip != nullptr ? control->tooltip : ZVEmptyString;
    // None and empty count as equal, so clearing an absent tooltip changes nothing. The comparison
    // is exact, so a change of case alone is still stored.
    if (ZVStringIsEqualTo(current, text, kZVStringOptionCompareExact))
        return;
    ZVValueRelease(control->tooltip);
    control->tooltip = ZVValueRetain(text);
    // A tooltip object already at work for the control under the mouse gets the new text at once,
    // since it would otherwise keep the old one.
    if (ZVMouseControl == control && ZVCardTooltipCurrent != nullptr)
        ZVCardTooltipCurrent->TakeText(text);
}

void ZVControlGetUnicodeToolTip(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVStringRef tooltip = ControlOf(target)->tooltip;
    if (!ZVStringEncodeToData(tooltip != nullptr ? tooltip : ZVEmptyString, kZVStringEncodingUTF16, false, r_value))
        ctxt.status = kZVExecStatusError;
}

void ZVControlSetUnicodeToolTip(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef text = nullptr;
    // Decoding comes before the control is touched, so data that cannot be decoded leaves the old
    // tooltip in place.
    if (!ZVStringDecodeData(value != nullptr ? value : ZVEmptyData, kZVStringEncodingUTF16, false, text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVControl *control = ControlOf(target);
    ZVValueRelease(control->tooltip);
    // The decoded string's reference moves to the control, which is why it is not retained again.
    control->tooltip = text;
}

void ZVControlGetLayerMode(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = ControlOf(target)->layermodebits & 7;
}

void ZVControlSetLayerMode(ZVExecContext &ctxt, void *target, int32_t value)
{
    ZVControl *control = ControlOf(target);
    if (value == kZVLayerModeContainer)
    {
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorLayerModeContainer, 0, 0);
        ctxt.status = kZVExecStatusError;
        return;
    }
    // Returning here keeps a repeated setting from invalidating the layer kind and redrawing the
    // control.
    if ((control->layermodebits & 7) == uint32_t(value))
        return;
    control->layerattrschanged = 1;
    // Only bits 0-2 change. With a word of 10 (mode 2, kind 1), setting mode 1 gives 9: the kind
    // in bits 3-5 stays until ZVControlComputeLayerKind commits a new one.
    control->layermodebits = uint16_t((control->layermodebits & ~7u) | (uint32_t(value) & 7));
    // The separate byte is the form the object record keeps, so it has to follow the bits.
    control->layermode = uint8_t(value & 7);
    ZVObjectRedrawIfOpen(control);
}

// The renderer keeps the mode it really uses in bits 3-5; before it has laid the control out,
// a mode that needs a layer of its own falls back to static when effects reach outside.
void ZVControlGetEffectiveLayerMode(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVControl *control = ControlOf(target);
    if (control->layerid != 0)
        r_value = (control->layermodebits >> 3) & 7;
    else
        r_value = control->layermodebits & 7;
}

void ZVControlSetHScroll(ZVExecContext &ctxt, ZVControl *control, int32_t value, int32_t current)
{
    // A closed control ignores the request without raising an error.
    if (control->opened == 0)
        return;
    // The control scrolls by a difference, not to a position: value 120 with current 100 scrolls
    // by 20. The caller must pass the present position, or the control lands elsewhere.
    if (!control->hscroll(value - current, true))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    control->resetscrollbars(true);
}

void ZVControlSetVScroll(ZVExecContext &ctxt, ZVControl *control, int32_t value, int32_t current)
{
    if (control->opened == 0)
        return;
    if (!control->vscroll(value - current, true))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // Runs only after a successful scroll, so the scrollbars are not reset for a move that failed.
    control->resetscrollbars(true);
}

void ZVObjectRedrawIfOpen(ZVObject *object)
{
    if (object->opened != 0)
        ZVObjectRedrawIfOpenControl(object);
}

ZVRectangle ZVRectangleFloorF(const ZVFloatRectangle &r)
{
    // Each number is floored by itself, the size included, so the right edge is not preserved: x
    // 1.5 with width 2.5 ends at 4, but becomes x 1 with width 2 and ends at 3.
    return {int16_t(std::floor(r.x)), int16_t(std::floor(r.y)), uint16_t(std::floor(r.width)),
            uint16_t(std::floor(r.height))};
}
ZVRectangle ZVRectangleCeilF(const ZVFloatRectangle &r)
{
    // Position and size are both rounded up, so the origin can move inwards: x 1.5 with width 2.5
    // becomes x 2 with width 3. The result need not enclose the input.
    return {int16_t(std::ceil(r.x)), int16_t(std::ceil(r.y)), uint16_t(std::ceil(r.width)),
            uint16_t(std::ceil(r.height))};
}
ZVRectangle ZVRectangleScaleFloor(const ZVRectangle &r, float factor)
{
    // An example: x 5 and width 11 at factor 0.5 give x 2 and width 5; ZVRectangleScaleCeil gives
    // 3 and 6.
    return ZVRectangleFloorF({r.x * factor, r.y * factor, r.width * factor, r.height * factor});
}
ZVRectangle ZVRectangleScaleCeil(const ZVRectangle &r, float factor)
{
    return ZVRectangleCeilF({r.x * factor, r.y * factor, r.width * factor, r.height * factor});
}

// ---- The control part of the record ---------------------------------------------------------------

uint32_t ZVControlSave(ZVControl *control, ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // The stream exists in the control only while a save or load is running; between them
    // bitmapeffects is the one that counts. A leftover stream is dropped so that it cannot be
    // saved in place of the current effects.
    ZVValueRelease(control->effects);
    control->effects = nullptr;
    if (control->bitmapeffects != nullptr && control->bitmapeffects->flags != 0)
    {
        uint32_t size = ZVBitmapEffectsStreamSize(control->bitmapeffects);
        uint8_t bytes[64];
        // The size is tested before anything is written, so a stream longer than the buffer fails
        // the save and does not run past it.
        if (size > sizeof bytes || !ZVBitmapEffectsWriteBytes(control->bitmapeffects, bytes, size) ||
            !ZVDataCreateWithBytes(bytes, size, control->effects))
            return kZVIOStatusError;
    }
    // Taken afresh from the bits, which are what the layer code reads, so the saved byte matches
    // the mode in use.
    control->layermode = uint8_t(control->layermodebits & 7);
    ZVIOStatus status = ZVObjectSave(control, stream, part_id, force_extended);
    // Dropped whether or not the save succeeded, hence the status is kept and returned afterwards.
    ZVValueRelease(control->effects);
    control->effects = nullptr;
    return status;
}

uint32_t ZVControlLoad(ZVControl *control, ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVObjectLoad(control, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    if (control->effects != nullptr)
    {
        ZVObjectBitmapEffects *effects = nullptr;
        uint32_t consumed = 0;
        bool read = ZVBitmapEffectsReadBytes(ZVDataGetBytePointer(control->effects),
                                             ZVDataGetByteCount(control->effects), effects, consumed);
        // Released before the result is examined, so a malformed stream does not stay behind in
        // the control either.
        ZVValueRelease(control->effects);
        control->effects = nullptr;
        if (!read)
            return kZVIOStatusEOF;
        // The old record is freed only after the new one was read completely; a failed read leaves
        // the control's earlier effects untouched.
        ZVBitmapEffectsFree(control->bitmapeffects);
        control->bitmapeffects = effects;
        control->layerattrschanged = 1;
    }
    // A zero byte changes neither the mode bits nor the changed mark. Otherwise only the low three
    // bits count: a byte of 10 sets mode 2.
    if (control->layermode != 0)
    {
        control->layermodebits = uint16_t((control->layermodebits & ~7u) | (control->layermode & 7));
        control->layermode = uint8_t(control->layermode & 7);
        control->layerattrschanged = 1;
    }
    return kZVIOStatusNormal;
}

ZVObject *ZVStackLayerSelectionHost::CopyControl(ZVObject *object)
{
    // An object that is not a control gives no copy, so the caller must expect none.
    ZVControl *control = ZVObjectAsControl(object);
    return control != nullptr ? control->clone(true, kZVPlacementNone, false) : nullptr;
}
void ZVStackLayerSelectionHost::MoveControl(ZVObject *object, const ZVRectangle &rect)
{
    // Controls move through the layer call, while any other object simply has its rectangle
    // replaced.
    if (ZVControl *control = ZVObjectAsControl(object))
        ZVControlLayerSetRect(control, rect, false);
    else
        object->rect = rect;
}
void ZVStackLayerSelectionHost::SnapToGrid(int16_t &x_x, int16_t &x_y) { ZVControlSnapToGrid(x_x, x_y); }
// Grouping the selection makes no group here, and selecting, redrawing the selection or deleting
// a stack from it leaves the text selection, the stack's window and the open stacks as they are.
ZVObject *ZVStackLayerSelectionHost::GroupControls(ZVObject *, ZVObject **, uint32_t) { return nullptr; }
void ZVStackLayerSelectionHost::RedrawStack(ZVStack *) {}
void ZVStackLayerSelectionHost::DropTextSelection() {}
void ZVStackLayerSelectionHost::CloseStack(ZVStack *) {}

void ZVControlBaseInitialize()
{
    // The table is handed over by address; it and its rows are constants with static lifetime, so
    // the pointer stays valid.
    ZVPropertyTableRegister(&ZVControlPropertyTable);
}
