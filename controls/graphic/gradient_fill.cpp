// A graphic's gradient records: made over the graphic's rectangle, copied and freed with it,
// read and set by scripts one key at a time ("the fillGradient["ramp"] of graphic 1") or as a
// whole array of the nine keys, and stored in the graphic's extended record.
#include "controls/graphic/gradient_fill.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "objects/stack_file_stream.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/property_types.h"
#include "script/support.h"

namespace
{
// Turns gradient records into script values and back, and into a compact stored form. Script reads
// go through KeyValue and script writes through ApplyKey, whether one key or a whole array is
// asked for, so the rules for a key live in one place each. The setters work on the caller's
// pointer: they make a record when there is none, and an empty array removes it. Kind, quality,
// mirror and wrap share one flags word, and the ramp is a separate array owned by the record whose
// length must agree with stop_count.
constexpr int32_t kErrorBadWord = 854;
constexpr int32_t kErrorBadRamp = 661;
constexpr int32_t kErrorBadKey = 664;
// Marks the remembered origin as not set; ZVGradientFillUnsetCache stores it in both coordinates.
constexpr int16_t kUnset = -32768;

// The position in this table is the numeric value of the key, as the casts from a loop index show.
// The order must stay that of ZVGradientFillKey, and the loops over it count to 9.
const char *const kKeys[] = {"type", "ramp", "from", "to", "via", "quality", "mirror", "repeat", "wrap"};
// A whole array is applied in this order, so the kind comes last.
const ZVGradientFillKey kArrayOrder[] = {kZVGradientFillKeyWrap,   kZVGradientFillKeyRepeat, kZVGradientFillKeyMirror,
                                         kZVGradientFillKeyQuality, kZVGradientFillKeyVia,   kZVGradientFillKeyTo,
                                         kZVGradientFillKeyFrom,   kZVGradientFillKeyRamp,   kZVGradientFillKeyType};
struct Word
{
    const char *word;
    uint32_t value;
};
// Two words share the value 0. Both are accepted from a script, but WordOf takes the first match,
// so a gradient set to "0" reads back as "none". The values must fit in four bits, which is the
// room the stored record has for them.
const Word kKinds[] = {{"linear", 3}, {"radial", 4}, {"conical", 5}, {"diamond", 6}, {"spiral", 7},
                       {"xy", 8},     {"sqrtxy", 9}, {"none", 0},    {"0", 0}};
const Word kQualities[] = {{"normal", 0}, {"good", 1}};

// A null string and a failed conversion both give an empty text; free accepts the null pointer
// left in that case.
std::string Text(ZVStringRef s)
{
    std::string out;
    char *bytes = nullptr;
    if (s != nullptr && ZVStringConvertToUTF8String(s, bytes))
        out = bytes;
    free(bytes);
    return out;
}

bool Caseless(const std::string &a, const char *b)
{
    size_t n = strlen(b);
    if (a.size() != n)
        return false;
    // The cast to an unsigned byte is needed because tolower is undefined for negative values,
    // which bytes of UTF-8 text can be where char is signed.
    for (size_t i = 0; i < n; i++)
        if (tolower(uint8_t(a[i])) != tolower(uint8_t(b[i])))
            return false;
    return true;
}

// Skips white space, reads a number, skips white space and one comma with the space after it.
// A line end after the number stays, so the next line's offset is never taken for an alpha.
bool Scan(const char *&x_p, double &r_value)
{
    while (isspace(uint8_t(*x_p)))
        x_p++;
    char *end = nullptr;
    const char *start = x_p;
    // A 0x prefix is read as a whole hexadecimal number, so "0xFF" gives 255; everything else is
    // read as a decimal with an optional fraction.
    if ((start[0] == '0' && (start[1] == 'x' || start[1] == 'X')))
        r_value = double(strtol(start, &end, 16));
    else
        r_value = strtod(start, &end);
    // Nothing converted: the result is false, and the caller must not use the value.
    if (end == start)
        return false;
    x_p = end;
    while (isspace(uint8_t(*x_p)) && *x_p != '\n')
        x_p++;
    if (*x_p == ',')
    {
        x_p++;
        while (isspace(uint8_t(*x_p)) && *x_p != '\n')
            x_p++;
    }
    return true;
}

// Limits a colour part to 0 to 255 and drops the fraction: -4 gives 0, 127.9 gives 127 and 300
// gives 255.
int32_t Byte(double v) { return v < 0 ? 0 : v > 255 ? 255 : int32_t(v); }

const char *WordOf(const Word *words, size_t count, uint32_t value)
{
    // A value that is not in the table gives an empty text rather than an error, so an unknown
    // stored kind can still be read by a script.
    for (size_t i = 0; i < count; i++)
        if (words[i].value == value)
            return words[i].word;
    return "";
}

bool MakeString(const std::string &text, ZVValueRef &r_value)
{
    ZVStringRef s = nullptr;
    if (!ZVStringCreateWithCString(text.c_str(), s))
        return false;
    r_value = reinterpret_cast<ZVValueRef>(s);
    return true;
}

std::string PointText(int16_t x, int16_t y)
{
    std::string text = std::to_string(x);
    text += ',';
    text += std::to_string(y);
    return text;
}

// The value of one key as a script sees it.
bool KeyValue(const ZVGradientFill *g, ZVGradientFillKey key, ZVValueRef &r_value)
{
    // Cleared first so that a caller can release the result even after a failure. On success the
    // caller receives one reference to let go of or pass on.
    r_value = nullptr;
    if (g == nullptr)
        return MakeString("", r_value);
    switch (key)
    {
    case kZVGradientFillKeyType:
        return MakeString(WordOf(kKinds, sizeof kKinds / sizeof kKinds[0], g->flags & kZVGradientFillKindMask), r_value);
    case kZVGradientFillKeyRamp: return MakeString(ZVGradientFillRampToText(g->ramp, g->stop_count), r_value);
    case kZVGradientFillKeyFrom: return MakeString(PointText(g->origin_x, g->origin_y), r_value);
    case kZVGradientFillKeyTo: return MakeString(PointText(g->primary_x, g->primary_y), r_value);
    case kZVGradientFillKeyVia: return MakeString(PointText(g->secondary_x, g->secondary_y), r_value);
    case kZVGradientFillKeyQuality:
        return MakeString(WordOf(kQualities, 2, (g->flags & kZVGradientFillQualityMask) >> kZVGradientFillQualityShift),
                          r_value);
    case kZVGradientFillKeyMirror:
    case kZVGradientFillKeyWrap:
    {
        uint32_t bit = key == kZVGradientFillKeyMirror ? kZVGradientFillMirror : kZVGradientFillWrap;
        // The two truth values are shared objects, so they are retained here to match the fresh
        // references the other keys return.
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain((g->flags & bit) != 0 ? ZVTrue : ZVFalse));
        return true;
    }
    case kZVGradientFillKeyRepeat:
        return ZVNumberCreateWithUnsignedInteger(g->repeat, reinterpret_cast<ZVNumberRef &>(r_value));
    }
    return false;
}

// Applies one key to the record; false (with the error recorded) when the value is refused.
bool ApplyKey(ZVExecContext &ctxt, ZVGradientFill *g, ZVGradientFillKey key, ZVValueRef value, bool &x_changed)
{
    // The changed flag is only ever raised here, never lowered, so that one flag can gather the
    // outcome of several keys in turn.
    ZVStringRef string = nullptr;
    if (!ZVExecContextConvertToString(ctxt, value, string))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    std::string text = Text(string);
    bool ok = true;
    auto word = [&](const Word *words, size_t n, uint32_t mask, uint32_t shift) {
        for (size_t i = 0; i < n; i++)
            if (Caseless(text, words[i].word))
            {
                // Only the bits under the mask are replaced, so setting the kind keeps quality,
                // mirror and wrap. An unknown word leaves the flags alone and records an error.
                uint32_t flags = (g->flags & ~mask) | (words[i].value << shift);
                x_changed = x_changed || flags != g->flags;
                g->flags = flags;
                return true;
            }
        ZVExecContextLegacyThrow(ctxt, kErrorBadWord);
        return false;
    };
    switch (key)
    {
    case kZVGradientFillKeyType: ok = word(kKinds, sizeof kKinds / sizeof kKinds[0], kZVGradientFillKindMask, 0); break;
    case kZVGradientFillKeyQuality: ok = word(kQualities, 2, kZVGradientFillQualityMask, kZVGradientFillQualityShift); break;
    case kZVGradientFillKeyRamp:
        // Raised before the text is read, because a malformed ramp text still replaces the stops
        // with those read up to the fault.
        x_changed = true;
        if (!ZVGradientFillRampFromText(g, text))
        {
            ZVExecContextLegacyThrow(ctxt, kErrorBadRamp);
            ok = false;
        }
        break;
    case kZVGradientFillKeyFrom:
    case kZVGradientFillKeyTo:
    case kZVGradientFillKeyVia:
    {
        x_changed = true;
        int16_t x = 0, y = 0;
        if (!ZVStringToPoint(string, x, y))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyBadPoint);
            // A refused point leaves the coordinates as they were, but the remembered origin is
            // dropped and the record still counts as changed.
            ZVGradientFillUnsetCache(g);
            ok = false;
            break;
        }
        int16_t *px = key == kZVGradientFillKeyFrom ? &g->origin_x : key == kZVGradientFillKeyTo ? &g->primary_x : &g->secondary_x;
        px[0] = x;
        px[1] = y;
        break;
    }
    case kZVGradientFillKeyMirror:
    case kZVGradientFillKeyWrap:
    {
        bool on = false;
        // A refused value sets only the status here; no error code is added, unlike for the other
        // keys.
        if (!ZVStringToBoolean(string, on))
        {
            ctxt.status = kZVExecStatusError;
            ok = false;
            break;
        }
        uint32_t bit = key == kZVGradientFillKeyMirror ? kZVGradientFillMirror : kZVGradientFillWrap;
        uint32_t flags = on ? g->flags | bit : g->flags & ~bit;
        x_changed = x_changed || flags != g->flags;
        g->flags = flags;
        break;
    }
    case kZVGradientFillKeyRepeat:
    {
        double n = 0;
        if (!ZVStringToReal(string, n, false))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
            ok = false;
            break;
        }
        // Read as an unsigned number: a negative one is a huge count and keeps to the maximum.
        uint8_t repeat = uint8_t(n < 0 || n >= 255 ? 255 : n < 1 ? 1 : n);
        x_changed = x_changed || repeat != g->repeat;
        g->repeat = repeat;
        break;
    }
    }
    // The cases leave through break and not return, so that the converted string is released on
    // success and refusal alike.
    ZVValueRelease(string);
    return ok;
}
} // namespace

// ---- The record ----------------------------------------------------------------------------------

ZVGradientFill *ZVGradientFillCreate(const ZVRectangle &r)
{
    ZVGradientFill *g = new (std::nothrow) ZVGradientFill();
    if (g == nullptr)
        return nullptr;
    *g = {};
    g->flags = kZVGradientFillKindLinear;
    g->repeat = 1;
    // The count is set only once the array exists, so a failed allocation leaves a usable record
    // without stops.
    g->ramp = new (std::nothrow) ZVGradientStop[2];
    if (g->ramp != nullptr)
    {
        g->stop_count = 2;
        // Colours hold alpha in the top byte, then red, green and blue: this is opaque black at
        // the start, followed by opaque white at the full offset of 65535.
        g->ramp[0] = {0, 0xFF000000u, 0, 0};
        g->ramp[1] = {65535, 0xFFFFFFFFu, 0, 0};
    }
    // The gradient starts in the middle and its two axes end at seven eighths of the width and
    // height. For an 80 by 40 rectangle at 0,0 that is origin 40,20, primary 70,20 and secondary
    // 40,35.
    g->origin_x = int16_t(r.x + (r.width >> 1));
    g->origin_y = int16_t(r.y + (r.height >> 1));
    g->primary_x = int16_t(r.x + (r.width * 7) / 8);
    g->primary_y = g->origin_y;
    g->secondary_x = g->origin_x;
    g->secondary_y = int16_t(r.y + (r.height * 7) / 8);
    ZVGradientFillUnsetCache(g);
    return g;
}

ZVGradientFill *ZVGradientFillCopy(const ZVGradientFill *from)
{
    if (from == nullptr)
        return nullptr;
    ZVGradientFill *to = new (std::nothrow) ZVGradientFill(*from);
    if (to == nullptr)
        return nullptr;
    // The member-wise copy has just taken over the source's array pointer. It must be dropped
    // before anything else, or both records would free the same stops.
    to->ramp = nullptr;
    if (from->stop_count != 0 && from->ramp != nullptr)
    {
        to->ramp = new (std::nothrow) ZVGradientStop[from->stop_count];
        if (to->ramp != nullptr)
            std::copy(from->ramp, from->ramp + from->stop_count, to->ramp);
    }
    // Covers both a source without stops and a failed allocation; the copy is then returned with
    // no stops instead of being given up.
    if (to->ramp == nullptr)
        to->stop_count = 0;
    ZVGradientFillUnsetCache(to);
    return to;
}

void ZVGradientFillDestroy(ZVGradientFill *&x_gradient)
{
    if (x_gradient == nullptr)
        return;
    delete[] x_gradient->ramp;
    delete x_gradient;
    // The caller's pointer is cleared through the reference, so a null there is the one sign that
    // there is no gradient.
    x_gradient = nullptr;
}

void ZVGradientFillUnsetCache(ZVGradientFill *g) { g->old_origin_x = g->old_origin_y = kUnset; }

// ---- The ramp text -----------------------------------------------------------------------------------

std::string ZVGradientFillRampToText(const ZVGradientStop *ramp, uint32_t count)
{
    std::string text;
    for (uint32_t k = 0; k < count; k++)
    {
        uint32_t c = ramp[k].color;
        char line[96];
        // The factor is 1 / 65535, and the added amount is just under half of the fifth decimal.
        // It makes up for the truncation on reading: 0.5 is stored as 32767, which is 0.499992,
        // and prints as 0.50000 again. Being under the half, it still prints offset 0 as 0.00000
        // and 65535 as 1.00000.
        double offset = ramp[k].offset * 1.5259021896696422e-05 + 4.999999873689376e-06;
        // An opaque stop leaves its alpha out, and the reader assumes 255 when there is none, so
        // the text survives a round trip.
        if ((c >> 24) == 255)
            snprintf(line, sizeof line, "%.5f,%d,%d,%d", offset, int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255));
        else
            snprintf(line, sizeof line, "%.5f,%d,%d,%d,%d", offset, int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255),
                     int(c >> 24));
        if (k != 0)
            text += '\n';
        text += line;
    }
    return text;
}

bool ZVGradientFillRampFromText(ZVGradientFill *g, const std::string &text)
{
    std::vector<ZVGradientStop> stops;
    const char *p = text.c_str();
    bool ok = true;
    // The count is kept in 8 bits, so reading stops after 255 entries and the rest of the text is
    // ignored without an error.
    while (stops.size() < 255)
    {
        while (isspace(uint8_t(*p)))
            p++;
        if (*p == 0)
            break;
        double offset = 0, r = 0, gr = 0, b = 0, a = 255;
        // The first four numbers are required. Scan skips line ends before a number, so an entry
        // may be spread over lines up to its blue part.
        if (!Scan(p, offset) || !Scan(p, r) || !Scan(p, gr) || !Scan(p, b))
        {
            ok = false;
            break;
        }
        // Alpha is looked for only when something is left on the same line. In "0,0,0,0" followed
        // by a line "1,255,255,255" the scan stands at the line end after the first blue, so alpha
        // stays 255 and the 1 begins the next stop.
        if (*p != 0 && p[-1] != '\n' && *p != '\n' && !Scan(p, a))
        {
            ok = false;
            break;
        }
        offset = std::clamp(offset, 0.0, 1.0);
        uint32_t color = uint32_t(Byte(a)) << 24 | uint32_t(Byte(r)) << 16 | uint32_t(Byte(gr)) << 8 | uint32_t(Byte(b));
        // An offset of 1.5 is first limited to 1, and 1.000005 * 65535 still truncates to 65535,
        // so the small addition never pushes the result past 16 bits.
        stops.push_back({uint32_t((offset + 4.999999873689376e-06) * 65535), color, 0, 0});
        while (*p != 0 && !isdigit(uint8_t(*p)) && *p != '-' && *p != '+')
            p++;
    }
    // The stable sort keeps stops at equal offsets in the order of the text, which matters where
    // two colours meet at one offset for a hard edge.
    std::stable_sort(stops.begin(), stops.end(), [](const ZVGradientStop &x, const ZVGradientStop &y) { return x.offset < y.offset; });
    // The loop above keeps at most 255; the bound is spelt out for the compiler.
    size_t count = std::min<size_t>(stops.size(), 255);
    ZVGradientStop *ramp = count == 0 ? nullptr : new (std::nothrow) ZVGradientStop[count];
    if (count != 0 && ramp == nullptr)
        return false;
    std::copy(stops.begin(), stops.begin() + count, ramp);
    // The old ramp goes only after the new one is allocated and filled, so running out of memory
    // leaves the record untouched. An empty text gives a null ramp with no stops and counts as
    // success.
    delete[] g->ramp;
    g->ramp = ramp;
    g->stop_count = uint8_t(count);
    return ok;
}

// ---- Scripts -------------------------------------------------------------------------------------

bool ZVGradientFillLookupKey(ZVNameRef name, ZVGradientFillKey &r_key)
{
    // A null name becomes an empty text, which matches no key and so ends in the error below, with
    // r_key left unset.
    std::string key = name != nullptr ? Text(ZVNameGetString(name)) : std::string();
    for (uint8_t i = 0; i < 9; i++)
        if (Caseless(key, kKeys[i]))
        {
            r_key = ZVGradientFillKey(i);
            return true;
        }
    ZVErrorListAdd(ZVExecutionErrorList, uint16_t(kErrorBadKey), 0, 0, name != nullptr ? ZVNameGetString(name) : nullptr);
    return false;
}

bool ZVGradientFillGetProperty(ZVExecContext &ctxt, const ZVGradientFill *g, ZVGradientFillKey key, ZVExecValue &r_value)
{
    ZVValueRef value = nullptr;
    if (!KeyValue(g, key, value))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVExecValueSetValue(r_value, value);
    return true;
}

bool ZVGradientFillGetArray(ZVExecContext &ctxt, const ZVGradientFill *g, ZVExecValue &r_value)
{
    if (g == nullptr)
    {
        // No gradient reads as an empty array, and ZVGradientFillSetArray takes an empty array as
        // removal, so the value can be put back as it was read.
        ZVExecValueSetValue(r_value, ZVValueRetain(ZVEmptyArray));
        return true;
    }
    ZVArrayRef array = nullptr;
    if (!ZVArrayCreateMutable(array))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    // Errors are held back while the array is built. The decrement after the loop must be reached
    // on success and failure alike, which is why the loop ends through ok and not by returning.
    ZVErrorSuppressionCount++;
    bool ok = true;
    for (uint8_t i = 0; i < 9 && ok; i++)
    {
        ZVValueRef element = nullptr;
        ok = KeyValue(g, ZVGradientFillKey(i), element) &&
             ZVArrayStoreElement(array, false, ZVNameLookupCString(kKeys[i]), element);
        ZVValueRelease(element);
    }
    ZVErrorSuppressionCount--;
    if (!ok)
    {
        ZVValueRelease(array);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVExecValueSetValue(r_value, array);
    return true;
}

bool ZVGradientFillSetProperty(ZVExecContext &ctxt, ZVGradientFill *&x_place, ZVGradientFillKey key, ZVValueRef value,
                               const ZVRectangle &rect, bool &r_changed)
{
    r_changed = false;
    ZVGradientFill *g = x_place;
    bool made = g == nullptr;
    if (made)
    {
        if ((g = ZVGradientFillCreate(rect)) == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        // Making the record is a change in itself, whatever becomes of the key.
        r_changed = true;
    }
    bool ok = ApplyKey(ctxt, g, key, value, r_changed);
    // A new record stays even when its key was refused, unless its ramp text was unreadable.
    if (made && !ok && key == kZVGradientFillKeyRamp)
    {
        // Only the local pointer is involved, because x_place has not been set yet, so the caller
        // still sees no gradient. A record that existed before is kept even when its ramp text is
        // refused.
        ZVGradientFillDestroy(g);
        r_changed = false;
        return false;
    }
    x_place = g;
    return ok;
}

bool ZVGradientFillSetArray(ZVExecContext &ctxt, ZVGradientFill *&x_place, const ZVExecValue &p_value,
                            const ZVRectangle &rect, bool &r_changed)
{
    r_changed = false;
    ZVExecValue copy;
    ZVValueRef value = nullptr;
    if (!ZVExecValueCopy(p_value, copy) || !ZVExecValueToValue(ctxt, copy.type, &copy, value))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    // A general value that is empty or not an array, such as a plain string, asks for removal. A
    // value of another exec type must convert to an array, or the call fails and the gradient
    // stays.
    bool general = p_value.type == kZVExecValueTagValueRef;
    ZVArrayRef array = nullptr;
    bool remove = false;
    if (general && (value == nullptr || ZVValueIsEmpty(value) || ZVValueGetTypeCode(value) != kZVValueTypeCodeArray))
        remove = true;
    else if (!ZVExecContextConvertToArray(ctxt, value, array, true))
    {
        ZVValueRelease(value);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    else
        remove = ZVArrayGetCount(array) == 0;
    // Released once for both remaining paths; from here on only the array is used.
    ZVValueRelease(value);
    if (remove)
    {
        ZVValueRelease(array);
        // Removing a gradient that is not there changes nothing.
        r_changed = x_place != nullptr;
        ZVGradientFillDestroy(x_place);
        return true;
    }
    ZVGradientFill *g = x_place;
    if (g == nullptr)
    {
        if ((g = ZVGradientFillCreate(rect)) == nullptr)
        {
            ZVValueRelease(array);
            ctxt.status = kZVExecStatusError;
            return false;
        }
        r_changed = true;
    }
    // A refused element leaves the others to be applied.
    ZVErrorSuppressionCount++;
    for (ZVGradientFillKey key : kArrayOrder)
    {
        ZVValueRef element = nullptr;
        // A key missing from the array leaves its field alone. An array holding only a type of
        // "radial" thus changes just the kind of an existing record, or gives a new one the
        // default ramp and points.
        if (!ZVArrayFetchElement(array, false, ZVNameLookupCString(kKeys[key]), element) || element == nullptr)
            continue;
        ApplyKey(ctxt, g, key, element, r_changed);
        // Clears the failure left by a refused key, so the next key starts from a normal status
        // and the whole call ends as a success.
        ctxt.status = kZVExecStatusNormal;
    }
    ZVErrorSuppressionCount--;
    ZVValueRelease(array);
    x_place = g;
    return true;
}

// ---- The stored record ---------------------------------------------------------------------------------

uint32_t ZVGradientFillMeasure(const ZVGradientFill *g) { return 15 + 6u * g->stop_count; }

uint32_t ZVGradientFillSave(const ZVGradientFill *g, ZVObjectOutputStream *output)
{
    uint32_t kind = g->flags & kZVGradientFillKindMask, quality = (g->flags & kZVGradientFillQualityMask) >> 4;
    // The kind takes the top four bits, quality the next two, then mirror and wrap one bit each.
    // Linear (3) with good quality (1) and mirror but no wrap gives 48 + 4 + 2 = 54.
    uint8_t head = uint8_t(kind << 4 | quality << 2 | ((g->flags & kZVGradientFillMirror) != 0 ? 2 : 0) |
                           ((g->flags & kZVGradientFillWrap) != 0 ? 1 : 0));
    ZVIOStatus status = ZVObjectOutputStreamWriteU8(output, head);
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteU8(output, g->repeat);
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteU8(output, g->stop_count);
    for (int16_t v : {g->origin_x, g->origin_y, g->primary_x, g->primary_y, g->secondary_x, g->secondary_y})
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU16(output, uint16_t(v));
    for (uint8_t k = 0; k < g->stop_count && status == kZVIOStatusNormal; k++)
    {
        // Stops made from text or loaded from a record have offsets of at most 65535, so the cut
        // to 16 bits loses nothing.
        status = ZVObjectOutputStreamWriteU16(output, uint16_t(g->ramp[k].offset));
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU32(output, g->ramp[k].color);
    }
    return status;
}

uint32_t ZVGradientFillLoad(ZVGradientFill *g, ZVObjectInputStream *input)
{
    uint8_t head = 0, repeat = 0, count = 0;
    ZVIOStatus status = ZVObjectInputStreamReadU8(input, head);
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamReadU8(input, repeat);
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamReadU8(input, count);
    for (int16_t *v : {&g->origin_x, &g->origin_y, &g->primary_x, &g->primary_y, &g->secondary_x, &g->secondary_y})
        if (status == kZVIOStatusNormal)
            status = ZVObjectInputStreamReadS16(input, *v);
    // The coordinates have been read straight into the record, but the old ramp is freed only once
    // the whole fixed part has arrived.
    if (status != kZVIOStatusNormal)
        return status;
    delete[] g->ramp;
    g->ramp = count != 0 ? new (std::nothrow) ZVGradientStop[count] : nullptr;
    // The count always matches the new array, even when the allocation failed, so the record can
    // be destroyed after an error.
    g->stop_count = g->ramp != nullptr ? count : 0;
    if (count != 0 && g->ramp == nullptr)
        return kZVIOStatusError;
    for (uint8_t k = 0; k < count; k++)
    {
        uint16_t offset = 0;
        uint32_t color = 0;
        if ((status = ZVObjectInputStreamReadU16(input, offset)) != kZVIOStatusNormal ||
            (status = ZVObjectInputStreamReadU32(input, color)) != kZVIOStatusNormal)
            return status;
        // The last two fields of a stop are not part of the stored form and start at zero, as they
        // do for stops made from text.
        g->ramp[k] = {offset, color, 0, 0};
    }
    // Repeat and flags are set last, so a stream that breaks off among the stops leaves their old
    // values in place. The head is unpacked as it was packed: 54 gives kind 3, quality 1, mirror
    // on and wrap off.
    g->repeat = repeat;
    g->flags = uint32_t(head >> 4) | uint32_t((head >> 2) & 3) << 4 | ((head & 2) != 0 ? uint32_t(kZVGradientFillMirror) : 0u) |
               ((head & 1) != 0 ? uint32_t(kZVGradientFillWrap) : 0u);
    return kZVIOStatusNormal;
}
