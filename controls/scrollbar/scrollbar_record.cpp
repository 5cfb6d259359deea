// The scrollbar's property table and its stack-file record (tag 15): the values scaled into
// 16 bits of the range, then the range texts and the number format when not the default.
#include <cmath>

#include "stacks/control_properties.h"
#include "controls/scrollbar/scrollbar.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "objects/stack_file_stream.h"
#include "objects/startup_tables.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/property_types.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"

namespace
{
// Serves a scrollbar's properties to scripts and moves its state to and from a stack file. Scripts
// reach the getters and setters through kRows, and a setter that changes something ends in
// Changed, which marks the values for saving and refreshes an open scrollbar. The save and load
// methods run through the same blocks in the same order, with two flags deciding whether the value
// and range blocks exist. Style, range, thumb size and increments depend on one another, so some
// setters adjust more than one field.
constexpr uint8_t kTagScrollbar = 15;
constexpr int32_t kErrorScrollbarValue = 354;

const ZVExecEnumTypeElementInfo kOrientation[] = {{"vertical", 0, 0}, {"horizontal", 1, 0}};
const ZVExecEnumTypeInfo kOrientationTypeInfo = {"Interface.ScrollbarOrientation", 2, kOrientation};

// Neither cast is checked at run time, so the accessors may only be given a target whose object
// really is a scrollbar.
ZVScrollbar *Of(void *target) { return static_cast<ZVScrollbar *>(static_cast<ZVPropertyTarget *>(target)->object); }

// What every setter ends with.
void Changed(ZVScrollbar *s)
{
    // Without this flag save leaves out the whole value block, so a setter that skipped it would
    // lose its change on the next load.
    s->flags |= kZVScrollbarFlagSaveValues;
    // A closed scrollbar has nothing on screen to refresh. The thickness is worked out before the
    // redraw so that the drawing uses the new figure.
    if (s->opened != 0)
    {
        ZVScrollbarComputeThickness(s);
        ZVScrollbarRedraw(s);
    }
}

// Gives an increment the direction of the range, whatever sign the script passed. With start 100
// and end 0, a value of 5 becomes -5; save then multiplies it by a negative scale and gets a
// positive number that fits its unsigned field. Equal bounds count as descending.
double Signed(ZVScrollbar *s, double value)
{
    return s->endvalue > s->startvalue ? std::fabs(value) : -std::fabs(value);
}

void GetStyle(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVScrollbar *s = Of(target);
    // Scale is tested first, so it wins if both flags are set; with neither set the style is 0.
    r_value = (s->flags & kZVScrollbarFlagScale) != 0 ? 1 : (s->flags & kZVScrollbarFlagProgress) != 0 ? 2 : 0;
}
void SetStyle(ZVExecContext &, void *target, int32_t value)
{
    ZVScrollbar *s = Of(target);
    // Both style flags go first, because the styles exclude each other and style 0 is stored as
    // the absence of both.
    s->flags &= ~uint32_t(kZVScrollbarFlagScale | kZVScrollbarFlagProgress);
    if (value == 1)
        s->flags |= kZVScrollbarFlagScale;
    else
    {
        if (value == 2)
            s->flags |= kZVScrollbarFlagProgress;
        // The value display belongs to the scale style alone, so leaving that style switches it
        // off. SetShowValue keeps the same rule from its side.
        s->flags &= ~kZVScrollbarFlagShowValue;
    }
    Changed(s);
}

void GetThumbSize(ZVExecContext &, void *target, double &r_value) { r_value = Of(target)->thumbsize; }
void SetThumbSize(ZVExecContext &, void *target, double value)
{
    ZVScrollbar *s = Of(target);
    if (value != s->thumbsize)
    {
        s->thumbsize = value;
        // The position is applied again once the new size is stored, so that it is judged against
        // the new thumb.
        ZVScrollbarSetValue(s, s->thumbpos, "scrollbarDrag");
        // A new thumb size replaces both increments: 8192 gives a page of 8192 and a line of 512.
        // A script that wants its own increments has to set them after the size. Setting the same
        // size again leaves them alone.
        s->pageinc = value;
        s->lineinc = value / 16;
    }
    Changed(s);
}

void GetThumbPos(ZVExecContext &, void *target, double &r_value)
{
    // Reads the position through its formatted text, so a script gets the number as the number
    // format presents it. The raw position is used if that text does not parse as a number.
    ZVStringRef text = ZVScrollbarFormatPosition(Of(target));
    if (!ZVStringToReal(text, r_value, false))
        r_value = Of(target)->thumbpos;
    ZVValueRelease(text);
}
void SetThumbPos(ZVExecContext &, void *target, double value)
{
    ZVScrollbar *s = Of(target);
    ZVScrollbarSetValue(s, value, "scrollbarDrag");
    Changed(s);
}

void GetLineInc(ZVExecContext &, void *target, double &r_value) { r_value = Of(target)->lineinc; }
void SetLineInc(ZVExecContext &, void *target, double value)
{
    ZVScrollbar *s = Of(target);
    s->lineinc = Signed(s, value);
    Changed(s);
}
void GetPageInc(ZVExecContext &, void *target, double &r_value) { r_value = Of(target)->pageinc; }
void SetPageInc(ZVExecContext &, void *target, double value)
{
    ZVScrollbar *s = Of(target);
    s->pageinc = Signed(s, value);
    Changed(s);
}

void GetOrientation(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = ZVScrollbarIsHorizontal(Of(target)) ? 1 : 0;
}

void GetNumberFormat(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVScrollbar *s = Of(target);
    if (!ZVNumberFormatBuild(s->nfwidth, s->nfdigits, s->nfmindigits, r_value))
        ctxt.status = kZVExecStatusError;
}
void SetNumberFormat(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVScrollbar *s = Of(target);
    uint16_t width = 0, digits = 0, minimum = 0;
    ZVNumberFormatScan(value, width, digits, minimum);
    // An unchanged format returns before Changed, which avoids a redraw and leaves the save flag
    // as it was.
    if (width == s->nfwidth && digits == s->nfdigits && minimum == s->nfmindigits)
        return;
    s->nfwidth = width;
    s->nfdigits = digits;
    s->nfmindigits = minimum;
    // The same flag guards the three format fields in the record, so a new format has to raise it
    // even if the range was not touched.
    s->flags |= kZVScrollbarFlagHasRange;
    Changed(s);
}

// Puts both bounds back together and drops their texts; null texts stand for the default range and
// read back as empty. It does not redraw, which is left to the caller.
void RestoreDefaultRange(ZVScrollbar *s)
{
    s->startvalue = 0;
    s->endvalue = kZVScrollbarDefaultEnd;
    ZVValueRelease(s->startstring);
    ZVValueRelease(s->endstring);
    s->startstring = s->endstring = nullptr;
    s->flags &= ~kZVScrollbarFlagHasRange;
}

template <bool End> void GetRangeText(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef text = End ? Of(target)->endstring : Of(target)->startstring;
    // The caller receives its own reference and must release it, also when the text is the shared
    // empty string.
    r_value = ZVValueRetain(text != nullptr ? text : ZVEmptyString);
}
template <bool End> void SetRangeText(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVScrollbar *s = Of(target);
    // An empty text for either end resets both ends, not just the one being set.
    if (ZVStringIsEmpty(value))
        RestoreDefaultRange(s);
    else
    {
        double number = 0;
        if (!ZVStringToReal(value, number, false))
        {
            // The error leaves before anything is stored, so a text that is not a number changes
            // neither the bounds nor the texts.
            ZVExecContextLegacyThrow(ctxt, kErrorScrollbarValue);
            ctxt.status = kZVExecStatusError;
            return;
        }
        (End ? s->endvalue : s->startvalue) = number;
        ZVStringRef &slot = End ? s->endstring : s->startstring;
        ZVValueRelease(slot);
        // The text is kept as it was given beside the parsed number, so "010" reads back as "010"
        // while the bound is 10.
        slot = ZVValueRetain(value);
        // Bounds that amount to the default range are stored as the default, without texts,
        // however they were written.
        if (s->startvalue == 0 && s->endvalue == kZVScrollbarDefaultEnd)
            RestoreDefaultRange(s);
        else
            s->flags |= kZVScrollbarFlagHasRange;
    }
    // The bounds may have moved past the thumb, so the current position is applied again against
    // the new range.
    ZVScrollbarSetValue(s, s->thumbpos, "scrollbarDrag");
    Changed(s);
}

void GetShowValue(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (Of(target)->flags & kZVScrollbarFlagShowValue) != 0;
}
void SetShowValue(ZVExecContext &, void *target, bool value)
{
    ZVScrollbar *s = Of(target);
    // Asking for the value display outside the scale style counts as asking for it to be off,
    // without an error.
    bool on = value && (s->flags & kZVScrollbarFlagScale) != 0;
    if (on == ((s->flags & kZVScrollbarFlagShowValue) != 0))
        return;
    s->flags = on ? s->flags | kZVScrollbarFlagShowValue : s->flags & ~kZVScrollbarFlagShowValue;
    Changed(s);
}

// The cast drops each accessor's signature, so the compiler no longer checks that a row's type
// number and its functions agree. Check both by hand when adding a row.
#define ZV_ROW(id, type, info, get, set) \
    {id, false, type, info, ZVPropertyAccessorCast(get), ZVPropertyAccessorCast(set), false, false, 0}
// Orientation has no setter and so is written out without the macro: it follows from the scrollbar
// itself and cannot be assigned.
const ZVPropertyInfo kRows[] = {
    ZV_ROW(453, 22, &ZVScrollbarStyleTypeInfo, GetStyle, SetStyle),
    ZV_ROW(535, 9, nullptr, GetThumbSize, SetThumbSize),
    ZV_ROW(536, 9, nullptr, GetThumbPos, SetThumbPos),
    ZV_ROW(537, 9, nullptr, GetLineInc, SetLineInc),
    ZV_ROW(538, 9, nullptr, GetPageInc, SetPageInc),
    {539, false, 22, &kOrientationTypeInfo, ZVPropertyAccessorCast(GetOrientation), nullptr, false, false, 0},
    ZV_ROW(17, 11, nullptr, GetNumberFormat, SetNumberFormat),
    ZV_ROW(540, 11, nullptr, GetRangeText<false>, SetRangeText<false>),
    ZV_ROW(541, 11, nullptr, GetRangeText<true>, SetRangeText<true>),
    ZV_ROW(542, 1, nullptr, GetShowValue, SetShowValue),
};
#undef ZV_ROW
const ZVPropertyTable kTable = {&ZVControlPropertyTable, sizeof kRows / sizeof kRows[0], kRows};

ZVIOStatus WriteText(ZVStringRef text, ZVStreamHandle *stream)
{
    // A missing text is written as an empty one, and ReadText turns empty back into null, so the
    // default survives the round trip.
    ZVStringRef string = text != nullptr ? text : ZVEmptyString;
    // Writing follows the global file version, while ReadText follows the version passed to load;
    // the threshold must stay the same in both.
    if (ZVStackFileVersion >= kZVStackFileVersion7000)
        return ZVIOWriteStringRefNew(string, stream, true);
    return ZVIOWriteStringRef(string, stream, false, 2);
}
ZVIOStatus ReadText(ZVStringRef &r_text, ZVStreamHandle *stream, uint32_t version)
{
    ZVStringRef read = nullptr;
    ZVIOStatus status = version >= kZVStackFileVersion7000 ? ZVIOReadStringRefNew(read, stream, true)
                                                           : ZVIOReadStringRef(read, stream, false, 2);
    if (status != kZVIOStatusNormal)
        return status;
    // The old text is released only after a successful read, so a failure leaves it in place. The
    // reference just read is handed over without another retain; an empty one is released instead.
    ZVValueRelease(r_text);
    r_text = ZVStringIsEmpty(read) ? nullptr : read;
    if (r_text == nullptr)
        ZVValueRelease(read);
    return kZVIOStatusNormal;
}

// Scaled into 16 bits, truncated toward zero; out-of-range values saturate.
uint16_t Scaled(double value, double k)
{
    double x = std::trunc(value * k);
    return x <= 0 ? 0 : x >= 65535 ? 65535 : uint16_t(x);
}

// The constructor and copier for the stack loader and the object copier; a source that does not
// convert to a scrollbar copies to null.
ZVObject *NewScrollbar() { return new ZVScrollbar(); }
ZVObject *CopyScrollbar(ZVObject *source)
{
    ZVScrollbar *s = ZVObjectAsScrollbar(source);
    return s != nullptr ? new ZVScrollbar(*s) : nullptr;
}
} // namespace

const ZVPropertyInfo *ZVScrollbar::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

uint32_t ZVScrollbar::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // The tag is written here but not read in load, which starts at the control part. After that,
    // the first failing write stops the later ones and its status is returned.
    ZVIOStatus status = ZVIOWriteUInt8(kTagScrollbar, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    if (status == kZVIOStatusNormal && (flags & kZVScrollbarFlagSaveValues) != 0)
    {
        double range = endvalue - startvalue;
        // An empty range would divide by zero, so its scale is 0 and four zeros are stored.
        double k = range == 0 ? 0 : 65535.0 / range;
        // The position is stored as a distance from the start, the other three as plain lengths.
        // With a range of 0 to 100 the scale is 655.35, so position 50 is stored as 32767. The
        // order must match the one in load.
        const double values[4] = {thumbpos - startvalue, thumbsize, lineinc, pageinc};
        for (double v : values)
            if (status == kZVIOStatusNormal)
                status = ZVIOWriteUInt16(Scaled(v, k), stream);
        if (status == kZVIOStatusNormal && (flags & kZVScrollbarFlagHasRange) != 0)
        {
            status = WriteText(startstring, stream);
            if (status == kZVIOStatusNormal)
                status = WriteText(endstring, stream);
            for (uint16_t n : {nfwidth, nfdigits, nfmindigits})
                if (status == kZVIOStatusNormal)
                    status = ZVIOWriteUInt16(n, stream);
        }
    }
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVScrollbar::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVIOStatus(ZVControlLoad(this, stream, version));
    if (status != kZVIOStatusNormal)
        return status;
    // The flags come from the control part read just above, so that call has to be first.
    if ((flags & kZVScrollbarFlagSaveValues) != 0)
    {
        uint16_t stored[4] = {0, 0, 0, 0};
        for (uint16_t &v : stored)
            if ((status = ZVIOReadUInt16(v, stream)) != kZVIOStatusNormal)
                return status;
        // The stored 16-bit numbers stand as they are unless range data follows, in which case
        // they are scaled back below.
        thumbpos = stored[0];
        thumbsize = stored[1];
        lineinc = stored[2];
        pageinc = stored[3];
        if ((flags & kZVScrollbarFlagHasRange) != 0)
        {
            if ((status = ReadText(startstring, stream, version)) != kZVIOStatusNormal ||
                (status = ReadText(endstring, stream, version)) != kZVIOStatusNormal)
                return status;
            for (uint16_t *n : {&nfwidth, &nfdigits, &nfmindigits})
                if ((status = ZVIOReadUInt16(*n, stream)) != kZVIOStatusNormal)
                    return status;
            startvalue = endvalue = 0;
            if (startstring != nullptr && !ZVStringToReal(startstring, startvalue, false))
                startvalue = 0;
            if (endstring != nullptr && !ZVStringToReal(endstring, endvalue, false))
                endvalue = 0;
            // Undoes the scaling in save. For 0 to 100, a stored 32767 comes back as about
            // 49.9992, so a value can lose a little in the round trip. In a descending range the
            // factor is negative, which gives the increments their sign back.
            double f = (endvalue - startvalue) / 65535.0;
            thumbpos = startvalue + f * thumbpos;
            thumbsize *= f;
            lineinc *= f;
            pageinc *= f;
        }
    }
    if (version <= 2000 && (flags & kZVObjectFlagTraversalOn) != 0)
    {
        // For these file versions the rectangle shrinks by 2 on every side, or by 6 when the
        // scrollbar is wider than tall and shows its value. In the latter case 100 by 20 becomes
        // 88 by 8. Sizes that would fall below zero become 0, since the fields are unsigned.
        int32_t by = 2 + (rect.width > rect.height && (flags & kZVScrollbarFlagShowValue) != 0 ? 4 : 0);
        int32_t w = int32_t(rect.width) - 2 * by, h = int32_t(rect.height) - 2 * by;
        rect = {int16_t(rect.x + by), int16_t(rect.y + by), uint16_t(w < 0 ? 0 : w), uint16_t(h < 0 ? 0 : h)};
    }
    return ZVObjectLoadPropSets(this, stream, version);
}

void ZVScrollbarsInitialize()
{
    // The constructor is looked up by the record's tag, the copier by the object type, so the two
    // keys are not interchangeable.
    ZVPropertyTableRegister(&kTable);
    ZVStackRegisterChildConstructor(kTagScrollbar, NewScrollbar);
    ZVStackRegisterChildCopier(kZVObjectTypeScrollbar, CopyScrollbar);
}
