// The script view of a graphic's gradients, one key at a time ("the fillGradient["ramp"] of
// graphic 1"): the kind, the ramp text, the three points, the quality, mirror, repeat and wrap.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "controls/graphic/graphic.h"
#include "foundation/foundation.h"
#include "objects/property_redraw.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/property_types.h"

namespace
{
constexpr int32_t kErrorBadWord = 854;
constexpr int32_t kErrorBadRamp = 661;

const char *const kKeys[] = {"type", "ramp", "from", "to", "via", "quality", "mirror", "repeat", "wrap"};
struct Word
{
    const char *word;
    uint32_t value;
};
const Word kKinds[] = {{"linear", 3}, {"radial", 4}, {"conical", 5}, {"diamond", 6}, {"spiral", 7},
                       {"xy", 8},     {"sqrtxy", 9}, {"none", 0},    {"0", 0}};
const Word kQualities[] = {{"normal", 0}, {"good", 1}};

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
    for (size_t i = 0; i < n; i++)
        if (tolower(uint8_t(a[i])) != tolower(uint8_t(b[i])))
            return false;
    return true;
}

int32_t KeyOf(void *target)
{
    ZVNameRef index = static_cast<ZVPropertyTarget *>(target)->index;
    std::string key = index != nullptr ? Text(ZVNameGetString(index)) : std::string();
    for (int32_t i = 0; i < 9; i++)
        if (Caseless(key, kKeys[i]))
            return i;
    return -1;
}

// Skips white space, reads a number, skips white space and one comma with the space after it.
bool Scan(const char *&x_p, double &r_value)
{
    while (isspace(uint8_t(*x_p)))
        x_p++;
    char *end = nullptr;
    const char *start = x_p;
    if ((start[0] == '0' && (start[1] == 'x' || start[1] == 'X')))
        r_value = double(strtol(start, &end, 16));
    else
        r_value = strtod(start, &end);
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

int32_t Byte(double v) { return v < 0 ? 0 : v > 255 ? 255 : int32_t(v); }
} // namespace

std::string ZVGradientFillRampToText(const ZVGradientStop *ramp, uint32_t count)
{
    std::string text;
    for (uint32_t k = 0; k < count; k++)
    {
        uint32_t c = ramp[k].color;
        char line[96];
        double offset = ramp[k].offset * 1.5259021896696422e-05 + 4.999999873689376e-06;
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
    while (stops.size() < 255)
    {
        while (isspace(uint8_t(*p)))
            p++;
        if (*p == 0)
            break;
        double offset = 0, r = 0, gr = 0, b = 0, a = 255;
        if (!Scan(p, offset) || !Scan(p, r) || !Scan(p, gr) || !Scan(p, b))
        {
            ok = false;
            break;
        }
        if (*p != 0 && p[-1] != '\n' && *p != '\n' && !Scan(p, a))
        {
            ok = false;
            break;
        }
        offset = std::clamp(offset, 0.0, 1.0);
        uint32_t color = uint32_t(Byte(a)) << 24 | uint32_t(Byte(r)) << 16 | uint32_t(Byte(gr)) << 8 | uint32_t(Byte(b));
        stops.push_back({uint32_t((offset + 4.999999873689376e-06) * 65535), color, 0, 0});
        while (*p != 0 && !isdigit(uint8_t(*p)) && *p != '-' && *p != '+')
            p++;
    }
    std::stable_sort(stops.begin(), stops.end(), [](const ZVGradientStop &x, const ZVGradientStop &y) { return x.offset < y.offset; });
    ZVGradientStop *ramp = stops.empty() ? nullptr : new (std::nothrow) ZVGradientStop[stops.size()];
    if (!stops.empty() && ramp == nullptr)
        return false;
    std::copy(stops.begin(), stops.end(), ramp);
    delete[] g->ramp;
    g->ramp = ramp;
    g->stop_count = uint8_t(stops.size());
    return ok;
}

// The element's text; empty without a gradient.
template <bool Stroke> void ZVGraphicGetGradientElement(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVGraphic *graphic = static_cast<ZVGraphic *>(static_cast<ZVPropertyTarget *>(target)->object);
    const ZVGradientFill *g = Stroke ? graphic->strokegradient : graphic->fillgradient;
    int32_t key = KeyOf(target);
    std::string text;
    if (g != nullptr)
        switch (key)
        {
        case 0:
            for (const Word &w : kKinds)
                if (w.value == (g->flags & kZVGradientFillKindMask))
                {
                    text = w.word;
                    break;
                }
            break;
        case 1: text = ZVGradientFillRampToText(g->ramp, g->stop_count); break;
        case 2: text = std::to_string(g->origin_x) + "," + std::to_string(g->origin_y); break;
        case 3: text = std::to_string(g->primary_x) + "," + std::to_string(g->primary_y); break;
        case 4: text = std::to_string(g->secondary_x) + "," + std::to_string(g->secondary_y); break;
        case 5: text = kQualities[(g->flags & kZVGradientFillQualityMask) >> 4 & 1].word; break;
        case 6: text = (g->flags & kZVGradientFillMirror) != 0 ? "true" : "false"; break;
        case 7: text = std::to_string(g->repeat); break;
        case 8: text = (g->flags & kZVGradientFillWrap) != 0 ? "true" : "false"; break;
        default: break;
        }
    if (!ZVStringCreateWithCString(text.c_str(), r_value))
        ctxt.status = kZVExecStatusError;
}

template <bool Stroke> void ZVGraphicSetGradientElement(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVGraphic *graphic = static_cast<ZVGraphic *>(static_cast<ZVPropertyTarget *>(target)->object);
    ZVGradientFill *&slot = Stroke ? graphic->strokegradient : graphic->fillgradient;
    int32_t key = KeyOf(target);
    if (key < 0)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVGradientFill *g = slot;
    bool made = g == nullptr;
    if (made && (g = ZVGradientFillCreate(graphic->rect)) == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    std::string text = Text(value);
    auto fail = [&](int32_t code) {
        ZVExecContextLegacyThrow(ctxt, code);
        ctxt.status = kZVExecStatusError;
    };
    auto word = [&](const Word *words, size_t n, uint32_t mask, uint32_t shift) {
        for (size_t i = 0; i < n; i++)
            if (Caseless(text, words[i].word))
            {
                g->flags = (g->flags & ~mask) | (words[i].value << shift);
                return;
            }
        fail(kErrorBadWord);
    };
    switch (key)
    {
    case 0: word(kKinds, sizeof kKinds / sizeof kKinds[0], kZVGradientFillKindMask, 0); break;
    case 1:
        if (!ZVGradientFillRampFromText(g, text))
        {
            fail(kErrorBadRamp);
            if (made)
            {
                delete[] g->ramp;
                delete g;
                return;
            }
        }
        break;
    case 2:
    case 3:
    case 4:
    {
        int16_t x = 0, y = 0;
        if (!ZVStringToPoint(value, x, y))
        {
            ctxt.status = kZVExecStatusError;
            g->old_origin_x = g->old_origin_y = kZVGraphicBreak;
            break;
        }
        int16_t *px = key == 2 ? &g->origin_x : key == 3 ? &g->primary_x : &g->secondary_x;
        px[0] = x;
        px[1] = y;
        break;
    }
    case 5: word(kQualities, 2, kZVGradientFillQualityMask, 4); break;
    case 6:
    case 8:
    {
        bool on = false;
        if (!ZVStringToBoolean(value, on))
        {
            ctxt.status = kZVExecStatusError;
            break;
        }
        uint32_t bit = key == 6 ? kZVGradientFillMirror : kZVGradientFillWrap;
        g->flags = on ? g->flags | bit : g->flags & ~bit;
        break;
    }
    case 7:
    {
        double n = 0;
        if (!ZVStringToReal(value, n, false))
        {
            ctxt.status = kZVExecStatusError;
            break;
        }
        g->repeat = uint8_t(n >= 255 ? 255 : n < 1 ? 1 : n);
        break;
    }
    default: break;
    }
    slot = g;
    // A gradient takes the place of the role's colour.
    ZVObjectSetColorSlot(graphic, Stroke ? kZVColorSlotFore : kZVColorSlotBack, nullptr, nullptr);
    ZVObjectRedrawIfOpenControl(graphic);
}

template void ZVGraphicGetGradientElement<false>(ZVExecContext &, void *, ZVStringRef &);
template void ZVGraphicGetGradientElement<true>(ZVExecContext &, void *, ZVStringRef &);
template void ZVGraphicSetGradientElement<false>(ZVExecContext &, void *, ZVStringRef);
template void ZVGraphicSetGradientElement<true>(ZVExecContext &, void *, ZVStringRef);
