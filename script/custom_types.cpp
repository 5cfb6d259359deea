// The named colour, backdrop and stack-file version types: their text forms and the custom type
// records through which the property conversions reach them.

#include "script/custom_types.h"

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/color_host.h"

#include <cstdio>

// ---- Named colours ----------------------------------------------------------------------------

void ZVColorPropertyParse(ZVExecContext &ctxt, ZVStringRef text, ZVNamedColor &r_color)
{
    // An empty name is still a name: ZVColorPropertyFormat tests for null alone, so this setting
    // reads back as empty text and not as three numbers. The old name is overwritten without a
    // release, so r_color must own none on entry.
    if (ZVStringIsEmpty(text))
    {
        r_color.name = ZVValueRetain(ZVEmptyString);
        return;
    }
    // The host works on local copies, so a text it refuses leaves r_color untouched.
    ZVColor color = r_color.color;
    ZVStringRef name = nullptr;
    if (!ZVTheColorHost.Get().ParseColorWithName(text, color, name))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadColor);
        return;
    }
    color.flags = kZVColorFlagsAll;
    r_color.color = color;
    // The reference passes to r_color as it is, with no further retain. A name still null here
    // marks the colour as given by numbers.
    r_color.name = name;
}

bool ZVColorPropertyFormat(ZVExecContext &ctxt, const ZVNamedColor &color, ZVStringRef &r_text)
{
    if (color.name != nullptr)
    {
        // The caller gets a reference of its own and may release it whatever becomes of the
        // colour.
        r_text = ZVValueRetain(color.name);
        return true;
    }
    // The shift keeps the high byte of each channel: 65535 gives 255, and both 0x8000 and 0x80FF
    // give 128, so the text can't restore the low bytes.
    if (!ZVStringFormat(r_text, "%d,%d,%d", color.color.red >> 8, color.color.green >> 8, color.color.blue >> 8))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

void ZVColorPropertyFree(ZVExecContext &, ZVNamedColor &color)
{
    ZVValueRelease(color.name);
    // With the name nulled, a second free finds no old reference to release again.
    color.name = nullptr;
}

bool ZVColorPropertyIsEqual(const ZVNamedColor &a, const ZVNamedColor &b)
{
    // Once a has a name the numbers don't count: "Red" equals "red", but "red" differs from an
    // unnamed colour with the same channels.
    if (a.name != nullptr)
        return b.name != nullptr && ZVStringIsEqualTo(a.name, b.name, kZVStringOptionCompareFolded);
    // Whole channels are compared, so 0x8000 and 0x80FF differ although both print as 128. The
    // flags play no part.
    return b.name == nullptr && a.color.red == b.color.red && a.color.green == b.color.green &&
           a.color.blue == b.color.blue;
}

// ---- Backdrops --------------------------------------------------------------------------------

void ZVBackdropPropertyParse(ZVExecContext &ctxt, ZVStringRef text, ZVBackdrop &r_backdrop)
{
    if (ZVStringIsEmpty(text) || ZVStringIsEqualToCString(text, "none", kZVStringOptionCompareFolded))
    {
        // Just the kind is written; the union keeps its old bytes, so it may be read only after a
        // look at the kind.
        r_backdrop.kind = kZVBackdropKindNone;
        return;
    }
    uint32_t pattern;
    // Numbers are tried before colours, so a bare number is a pattern id here and doesn't reach
    // the colour parser as a palette index. A failed conversion must leave no error in ctxt,
    // because the check after the colour parse reads the same context.
    if (ZVExecContextConvertToUnsignedInteger(ctxt, text, pattern))
    {
        if (pattern == 0)
            r_backdrop.kind = kZVBackdropKindNone;
        else
        {
            r_backdrop.kind = kZVBackdropKindPattern;
            r_backdrop.pattern = pattern;
        }
        return;
    }
    // Parsing into a local keeps a failed colour from overwriting the union, where a pattern id
    // may be stored. On error the local still has a null name, so nothing needs freeing.
    ZVNamedColor color = {};
    ZVColorPropertyParse(ctxt, text, color);
    if (ZVExecContextHasError(ctxt))
        return;
    r_backdrop.kind = kZVBackdropKindColor;
    // The copy takes over the local's name reference, which is why the local isn't freed.
    r_backdrop.color = color;
}

bool ZVBackdropPropertyFormat(ZVExecContext &ctxt, const ZVBackdrop &backdrop, ZVStringRef &r_text)
{
    // A case that succeeds returns at once; leaving the switch means that the text could not be
    // made or the kind is unknown.
    switch (backdrop.kind)
    {
    case kZVBackdropKindNone:
        if (ZVStringCreateWithCString("none", r_text))
            return true;
        break;
    case kZVBackdropKindColor:
        return ZVColorPropertyFormat(ctxt, backdrop.color, r_text);
    case kZVBackdropKindPattern:
        if (ZVStringFormat(r_text, "%u", backdrop.pattern))
            return true;
        break;
    default:
        break;
    }
    ctxt.status = kZVExecStatusError;
    return false;
}

void ZVBackdropPropertyFree(ZVExecContext &ctxt, ZVBackdrop &backdrop)
{
    // Only a colour owns a reference. For a pattern the same bytes hold an id, which must not be
    // released as if it were a name pointer.
    if (backdrop.kind == kZVBackdropKindColor)
        ZVColorPropertyFree(ctxt, backdrop.color);
}

// ---- Stack-file versions ------------------------------------------------------------------------

void ZVStackFileVersionParse(ZVExecContext &ctxt, ZVStringRef text, uint32_t &r_version)
{
    const char *chars = ZVStringGetNativeCString(text);
    int major = 0, minor = 0, patch = 0;
    // Two numbers are the least accepted: "7" fails, while "7.0" passes with patch left at 0.
    if (chars == nullptr || sscanf(chars, "%d.%d.%d", &major, &minor, &patch) < 2)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadStackFileVersion);
        return;
    }
    // Computed in 64 bits so that huge components cannot wrap into the accepted range.
    int64_t version = int64_t(major) * 1000 + int64_t(minor) * 100 + int64_t(patch) * 10;
    // "2.4" gives 2400 and "6.9.9" gives 6990, both accepted; "2.3.9" gives 2390 and "7.1" gives
    // 7100, both refused.
    if (!((version >= kZVStackFileVersionMinimum && version <= kZVStackFileVersionMaximumBelow7) ||
          version == kZVStackFileVersion7))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorBadStackFileVersion);
        return;
    }
    // The range check has limited the value to 2400 to 7000, so the cast loses nothing.
    r_version = uint32_t(version);
}

bool ZVStackFileVersionFormat(ZVExecContext &ctxt, uint32_t version, ZVStringRef &r_text)
{
    // 5550 prints as "5.5.5", 5500 as "5.5" and 7000 as "7.0". The units digit isn't printed, so
    // 6998 gives "6.9.9", which parses back as 6990.
    bool made = version % 100 != 0
                    ? ZVStringFormat(r_text, "%d.%d.%d", version / 1000, (version % 1000) / 100, (version % 100) / 10)
                    : ZVStringFormat(r_text, "%d.%d", version / 1000, (version % 1000) / 100);
    if (!made)
        ctxt.status = kZVExecStatusError;
    return made;
}

// A version is a plain number that owns nothing; the empty function fills the free slot of its
// record.
void ZVStackFileVersionFree(ZVExecContext &, uint32_t &) {}

// ---- The type records ---------------------------------------------------------------------------

namespace
{

// The adapters from here on give the typed functions the untyped signature of the record. The
// buffer must hold the type that the record's size was taken from.
void NamedColorParse(ZVExecContext &ctxt, ZVStringRef text, void *buffer)
{
    ZVColorPropertyParse(ctxt, text, *static_cast<ZVNamedColor *>(buffer));
}
void NamedColorFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    // The bool result is dropped, so a failure reaches the caller through ctxt.status alone.
    ZVColorPropertyFormat(ctxt, *static_cast<ZVNamedColor *>(buffer), r_text);
}
void NamedColorFree(ZVExecContext &ctxt, void *buffer) { ZVColorPropertyFree(ctxt, *static_cast<ZVNamedColor *>(buffer)); }

void BackdropParse(ZVExecContext &ctxt, ZVStringRef text, void *buffer)
{
    ZVBackdropPropertyParse(ctxt, text, *static_cast<ZVBackdrop *>(buffer));
}
void BackdropFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    ZVBackdropPropertyFormat(ctxt, *static_cast<ZVBackdrop *>(buffer), r_text);
}
void BackdropFree(ZVExecContext &ctxt, void *buffer) { ZVBackdropPropertyFree(ctxt, *static_cast<ZVBackdrop *>(buffer)); }

void VersionParse(ZVExecContext &ctxt, ZVStringRef text, void *buffer)
{
    ZVStackFileVersionParse(ctxt, text, *static_cast<uint32_t *>(buffer));
}
void VersionFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    ZVStackFileVersionFormat(ctxt, *static_cast<uint32_t *>(buffer), r_text);
}
void VersionFree(ZVExecContext &ctxt, void *buffer) { ZVStackFileVersionFree(ctxt, *static_cast<uint32_t *>(buffer)); }

} // namespace

// The size and the three functions must agree on one type, since the void pointers hide a mismatch
// from the compiler.
const ZVExecCustomTypeInfo ZVNamedColorTypeInfo = {"Interface.NamedColor", sizeof(ZVNamedColor), NamedColorParse,
                                                   NamedColorFormat, NamedColorFree};
const ZVExecCustomTypeInfo ZVBackdropTypeInfo = {"Interface.Backdrop", sizeof(ZVBackdrop), BackdropParse,
                                                 BackdropFormat, BackdropFree};
const ZVExecCustomTypeInfo ZVStackFileVersionTypeInfo = {"Interface.StackFileVersion", sizeof(uint32_t),
                                                         VersionParse, VersionFormat, VersionFree};
