// The Interface module's global properties with accessors of their own, and the choose command.

#include "modules/interface_globals.h"
#include "modules/interface_effects.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/property_table.h"
#include "script/object_services.h"
#include "script/property_types.h"
#include "script/support.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "display/display.h"
#include "display/theme.h"
#include "foundation/string_edit.h"
#include "stacks/redraw.h"
#include "system/mode_hooks.h"
#include "graphics/image_bitmap.h"
#include "images/builtin_pictures.h"
#include "images/image_control.h"
#include "images/image_cursor.h"
#include "graphics/pattern_cache.h"
#include "objects/object_appearance.h"
#include "script/conversions.h"
#include "script/custom_types.h"
#include "script/error_list.h"
#include "script/handler_call.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "text/field.h"

#include <cstdio>
#include <initializer_list>

namespace
{

// Gives scripts read and write access to engine-wide interface settings, and carries out the
// choose command. Simple getters copy an engine global, while many setters first clamp, wrap, map
// or check the value and then refresh the cursor, menu bar, display or stacks that depend on it.
// Rejected values are reported through the execution context. Settings such as the icons,
// backdrop, default cursor number and pixel scale live in file-level variables, next to the
// cursors and patterns made for them. Those resources must be given back while the display still
// exists, and finalizing then resets the file-level state for another engine run.
constexpr uint32_t kPropertyEditBackground = 25;
constexpr int32_t kExecErrorDashes = 233;
constexpr int32_t kExecErrorNoMenubar = 455;

} // namespace

// Starts as an all-zero rectangle, and the setter stores whatever rectangle it is given without
// checking it.
ZVRectangle ZVWindowBoundingRect = {0, 0, 0, 0};

const ZVExecMethodInfo kZVInterfaceChooseToolMethod = {"Interface.ChooseTool", 2};

void ZVInterfaceExecChooseTool(ZVExecContext &ctxt, ZVStringRef tool, int32_t tool_id)
{
    // Both the name and the id are passed on, whereas setting the tool property passes a name with
    // kZVToolUndefined, so there the name alone has to decide.
    ZVChooseTool(ctxt, tool, ZVPaintTool(tool_id));
}

void ZVInterfaceGetTool(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    // snprintf cuts the text to the buffer, so the tool's name and the suffix " tool" together
    // keep at most 39 characters.
    char text[40];
    snprintf(text, sizeof(text), "%s tool", ZVPaintToolName(ZVTool));
    if (!ZVStringCreateWithCString(text, r_value))
        ctxt.status = kZVExecStatusError;
}

void ZVInterfaceSetTool(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZVChooseTool(ctxt, value, kZVToolUndefined);
}

void ZVInterfaceGetPaintCompression(ZVExecContext &, void *, int32_t &r_value) { r_value = ZVPaintCompression; }
void ZVInterfaceSetPaintCompression(ZVExecContext &, void *, int32_t value) { ZVPaintCompression = uint16_t(value); }

// The dashes are kept as the engine setting's text, the lengths joined by commas.
void ZVInterfaceGetDashes(ZVExecContext &ctxt, void *, uint32_t &r_count, int32_t *&r_elements)
{
    // The outputs are cleared first because the early return below leaves them as they are, and
    // the caller must then see a count of 0 and no elements.
    r_count = 0;
    r_elements = nullptr;
    if (ZVDashes == nullptr || ZVStringIsEmpty(ZVDashes))
        return;
    if (!ZVSplitIntegerList(ZVDashes, ',', r_count, r_elements))
        ctxt.status = kZVExecStatusError;
}

void ZVInterfaceSetDashes(ZVExecContext &ctxt, void *, uint32_t count, int32_t *elements)
{
    // The sum tells whether at least one length is above 0. A list such as 0,0 sums to 0, as does
    // an empty list, and both are stored as empty text, which the getter reads back as no dashes.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        // Each length is checked before ZVDashes is touched, so a list such as 4,300 throws at its
        // second element and the former dashes stay in force.
        if (elements[i] < 0 || elements[i] > 255)
        {
            ZVExecContextLegacyThrow(ctxt, kExecErrorDashes);
            return;
        }
        sum += uint32_t(elements[i]);
    }
    ZVStringRef text = nullptr;
    if (sum == 0)
        text = ZVValueRetain(ZVEmptyString);
    else if (!ZVFormatIntegerList(elements, count, ',', text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The old text is released only once the new one exists, so a failed format above leaves the
    // setting intact. The reference held by text passes to ZVDashes.
    ZVValueRelease(ZVDashes);
    ZVDashes = text;
}

void ZVInterfaceGetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle &r_value)
{
    r_value = ZVWindowBoundingRect;
}

void ZVInterfaceSetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle value) { ZVWindowBoundingRect = value; }

void ZVInterfaceGetEditBackground(ZVExecContext &ctxt, void *, bool &r_value)
{
    // This is the answer when there is no default stack to ask.
    r_value = false;
    if (ZVDefaultStack != nullptr)
        ZVObjectGetPropertyBool(ZVDefaultStack, ctxt, kPropertyEditBackground, r_value);
}

void ZVInterfaceSetEditBackground(ZVExecContext &ctxt, void *, bool value)
{
    // Without a default stack the value is dropped and no error is raised.
    if (ZVDefaultStack != nullptr)
        ZVObjectSetPropertyBool(ZVDefaultStack, ctxt, kPropertyEditBackground, value);
}

void ZVInterfaceGetDefaultMenubar(ZVExecContext &, void *, ZVNameRef &r_value)
{
    ZVGroup *group = ZVDefaultMenubarGroup;
    // The caller receives a reference of its own to release. A missing group and a group without a
    // name both read as the empty name, never as null.
    r_value = ZVValueRetain(group != nullptr && group->name != nullptr ? group->name : ZVEmptyName);
}

void ZVInterfaceSetDefaultMenubar(ZVExecContext &ctxt, void *, ZVNameRef value)
{
    // The name is searched only in the default stack and only among groups. A missing stack, a
    // null name and an unknown name all end in the same error, and the current menu bar group is
    // kept.
    ZVObject *group = ZVDefaultStack != nullptr && value != nullptr
                          ? ZVStackFindControlByName(ZVDefaultStack, kZVObjectTypeGroup, value)
                          : nullptr;
    if (group == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorNoMenubar);
        return;
    }
    ZVDefaultMenubarGroup = static_cast<ZVGroup *>(group);
    // The display host reads the change only when told to, so the group is assigned before this
    // call.
    ZVTheDisplayHost.Get().UpdateMenubar(false);
}

// ---- Settings kept within their limits ----------------------------------------------------------

namespace
{

enum : int32_t
{
    kExecErrorToolImage = 445,
    kExecErrorBrushPattern = 447,
    kExecErrorCursor = 451,
    kExecErrorPenPattern = 459,
    kExecErrorPixelScale = 831,
};

// Stored ids fall into bands: tool shapes lie above 100 and below 136, and built-in patterns run
// from 136 to 299. The getters use these limits to turn a stored id back into the script's number,
// so changing one constant moves both directions of the mapping.
constexpr uint32_t kPatternOffset = 136;
constexpr uint32_t kBuiltinPatternLast = 299;
constexpr uint32_t kToolShapeOffset = 100;
// This is also the highest index used on ZVBuiltinCursors; numbers above it are treated as image
// ids.
constexpr uint32_t kBuiltinCursorLast = 28;
constexpr uint32_t kBusyCursor = 6;
// The step counter, 0 to 7, is added to this, giving the frames 16 to 23.
constexpr uint32_t kBusyCursorFirstFrame = 16;

// Both bounds must fit in 16 bits, since the cast would drop the higher bits of a larger one. With
// bounds 2 and 65535, 0 becomes 2 and 70000 becomes 65535.
uint16_t Clamp16(uint32_t value, uint32_t low, uint32_t high)
{
    return uint16_t(value < low ? low : value > high ? high : value);
}

// A rate below 2 ms is 1.
uint16_t Rate(uint32_t value) { return Clamp16(value < 2 ? 1 : value, 1, 65535); }

// The value modulo the base, never negative.
uint16_t Modulo(int32_t value, int32_t base) { return uint16_t(((value % base) + base) % base); }

// The image an id names from the script's object.
ZVObject *ImageById(ZVExecContext &ctxt, uint32_t id)
{
    // The lookup starts at the object whose script is running, or at the default stack when the
    // context has none. With neither, the result is null, the same as for an id that names no
    // image.
    ZVObject *from =
        ctxt.object != nullptr ? ZVObjectFrom(ctxt.object) : static_cast<ZVObject *>(ZVDefaultStack);
    return from != nullptr ? ZVObjectResolveImageById(from, id) : nullptr;
}

void PatternGet(uint16_t stored, uint32_t &r_value)
{
    // Undoes the shift made by PatternSet for ids in the built-in band: a stored 141 reads as 5,
    // while 500 lies outside the band and reads as 500.
    r_value = stored >= kPatternOffset && stored <= kBuiltinPatternLast ? stored - kPatternOffset : stored;
}

// The patterns made for the brush and the pen, held in the pattern cache.
ZVPatternRef s_brush_pattern = nullptr, s_pen_pattern = nullptr;

// The pattern is made from the image of the id before anything changes; 0 is no pattern.
void PatternSet(ZVExecContext &ctxt, uint16_t &stored, ZVPatternRef &held, uint32_t value, int32_t error)
{
    // Small numbers are shifted into the built-in band: 5 becomes id 141 and 163 becomes 299. For
    // 164 the sum would be 300, past the band, so 164 is taken as an image id as it stands.
    uint32_t id = value + kPatternOffset <= kBuiltinPatternLast ? value + kPatternOffset : value;
    ZVPatternRef made = nullptr;
    // Script value 0 maps to id 136, which skips the cache and leaves made null. The check below
    // exempts this id, so a null pattern is an error for other ids but not for this one.
    if (id != kPatternOffset && id <= 65535)
    {
        ZVObject *from =
            ctxt.object != nullptr ? ZVObjectFrom(ctxt.object) : static_cast<ZVObject *>(ZVDefaultStack);
        made = ZVThePatternCache.Get().Acquire(id, from);
    }
    if (id > 65535 || (made == nullptr && id != kPatternOffset))
    {
        ZVExecContextLegacyThrow(ctxt, error);
        return;
    }
    // The new pattern is already held at this point, and the error path has returned, so a failed
    // request leaves both the old pattern and its stored id in place. The id and the held pattern
    // must change together.
    ZVPatternCacheRelease(held);
    held = made;
    stored = uint16_t(id);
}

void ToolGet(uint16_t stored, uint32_t &r_value)
{
    // Shape ids read back as the script's small numbers, so a stored 101 reads as 1. Ids from 136
    // up are returned unchanged.
    r_value = stored < kPatternOffset && stored > kToolShapeOffset ? stored - kToolShapeOffset : stored;
}

// The id must name an image, or one of the shapes the engine carries.
void ToolSet(ZVExecContext &ctxt, uint16_t &stored, uint32_t value)
{
    uint32_t id = value < kPatternOffset ? value + kToolShapeOffset : value;
    // An image with the id is looked for first and the engine's own shapes second. The 65535 limit
    // comes from the 16-bit field the id is stored in.
    if (id > 65535 || (ImageById(ctxt, id) == nullptr && !ZVBuiltinShapeExists(id)))
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorToolImage);
        return;
    }
    stored = uint16_t(id);
    // The cursor is refreshed after the new id is stored, on the stack of the running script's
    // object or else on the default stack.
    ZVTheStackHost.Get().UpdateCursor(ctxt.object != nullptr ? ctxt.object->getstack() : ZVDefaultStack, true);
}

void ColorGet(const ZVEngineColor &stored, void *r_value)
{
    // The caller must pass a ZVNamedColor. Its name is overwritten without being released, and the
    // new name, when there is one, comes with a reference the caller owns.
    ZVNamedColor &color = *static_cast<ZVNamedColor *>(r_value);
    color.name = stored.name != nullptr ? ZVValueRetain(stored.name) : nullptr;
    color.color = ZVColor{0, stored.red, stored.green, stored.blue, kZVColorFlagsAll};
}

void ColorSet(ZVEngineColor &stored, const void *value)
{
    const ZVNamedColor &color = *static_cast<const ZVNamedColor *>(value);
    ZVValueRelease(stored.name);
    // An empty name is stored as null, so the getter reports such a colour by its components
    // alone.
    stored.name = color.name != nullptr && !ZVStringIsEmpty(color.name) ? ZVValueRetain(color.name) : nullptr;
    stored.red = color.color.red;
    stored.green = color.color.green;
    stored.blue = color.color.blue;
    ZVRedrawDirtyAllStacks();
}

void FlagSet(bool &stored, bool value)
{
    // The redraw follows even when the value is the same as before, as no comparison is made.
    stored = value;
    ZVRedrawDirtyAllStacks();
}

// These hold the values behind the default cursor number, the icons, the backdrop and pixel
// scaling. ZVInterfaceFinalizeGlobals puts them back to their starting state.
uint32_t s_default_cursor = 0;
uint32_t s_busy_step = 0;
uint32_t s_icon = 0;
uint32_t s_status_icon = 0;
ZVStringRef s_icon_menu = nullptr;
ZVStringRef s_status_icon_menu = nullptr;
ZVStringRef s_status_icon_tooltip = nullptr;
ZVBackdrop s_backdrop = {};
double s_pixel_scale = 1.0;
int8_t s_use_pixel_scaling = -1; // -1: the platform's choice, not yet asked

// A cursor number that can be shown: built-in, or an image's id (29 alone falls back to 1).
bool ResolveCursor(ZVExecContext &ctxt, uint32_t &x_value)
{
    // May rewrite the caller's number, so callers must use x_value afterwards and not the number
    // they were given. An existing image with id 29 is accepted here, before the fallback to
    // cursor 1 is considered.
    if (x_value <= kBuiltinCursorLast || ImageById(ctxt, x_value) != nullptr)
        return true;
    if (x_value == kBuiltinCursorLast + 1)
    {
        x_value = 1;
        return true;
    }
    ZVExecContextLegacyThrow(ctxt, kExecErrorCursor);
    return false;
}

// A text that was never set reads as the empty string, and the caller gets its own reference in
// either case.
void Text(ZVStringRef stored, ZVStringRef &r_value) { r_value = ZVValueRetain(stored != nullptr ? stored : ZVEmptyString); }

void SetText(ZVStringRef &stored, ZVStringRef value)
{
    // Retaining before releasing matters when the new value is the very string already stored,
    // which could otherwise be destroyed before it is kept.
    ZVStringRef copy = ZVValueRetain(value != nullptr ? value : ZVEmptyString);
    ZVValueRelease(stored);
    stored = copy;
}

// The display shows the status icon's picture (none removes the icon), its menu and tooltip.
void ConfigureStatusIcon(ZVExecContext &ctxt)
{
    // The id, menu and tooltip are already stored by the setters, so without a display nothing is
    // lost; there is just nothing to configure.
    if (ZVDisplayCurrent == nullptr)
        return;
    // Stays null when the icon id is 0, which is how the display is told to remove the icon.
    ZVImageBitmap *picture = nullptr;
    if (s_status_icon != 0)
        ZVImageMakeIconBitmap(ZVObjectAsImage(ImageById(ctxt, s_status_icon)), picture);
    ZVDisplayCurrent->ConfigureStatusIcon(picture, s_status_icon_menu != nullptr ? s_status_icon_menu : ZVEmptyString,
                                          s_status_icon_tooltip != nullptr ? s_status_icon_tooltip : ZVEmptyString);
    // The bitmap was made for this one call and is owned here, so it is freed once the display has
    // been configured.
    if (picture != nullptr)
        ZVImageBitmapFree(picture);
}

bool UsingPixelScaling()
{
    // The platform is asked on first use and the answer is kept. A script that sets the property
    // first replaces the -1, so the platform is then not asked at all.
    if (s_use_pixel_scaling < 0)
        s_use_pixel_scaling = ZVModeUsePixelScale() ? 1 : 0;
    return s_use_pixel_scaling != 0;
}

} // namespace

void ZVInterfaceGetPolySides(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVPolySides; }
void ZVInterfaceSetPolySides(ZVExecContext &, void *, uint32_t value)
{
    // A display that draws no polygons (one point at most) sets no upper limit.
    uint32_t limit = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetMaxPoints() : 65535;
    // With a display limit of 1, the upper bound becomes 65535 instead of falling below the
    // minimum of 3. A value of 2 is raised to 3.
    ZVPolySides = Clamp16(value, 3, limit >= 3 ? limit : 65535);
}

void ZVInterfaceGetStartAngle(ZVExecContext &, void *, int32_t &r_value) { r_value = ZVStartAngle; }
// Negative angles wrap round the circle, so -90 is stored as 270 and 360 as 0.
void ZVInterfaceSetStartAngle(ZVExecContext &, void *, int32_t value) { ZVStartAngle = Modulo(value, 360); }
void ZVInterfaceGetArcAngle(ZVExecContext &, void *, int32_t &r_value) { r_value = ZVArcAngle; }
// The base of 361 keeps a full circle apart from an empty arc: 360 is stored as 360, while 361
// becomes 0.
void ZVInterfaceSetArcAngle(ZVExecContext &, void *, int32_t value) { ZVArcAngle = Modulo(value, 361); }

void ZVInterfaceGetJpegQuality(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVJpegQuality; }
void ZVInterfaceSetJpegQuality(ZVExecContext &, void *, uint32_t value) { ZVJpegQuality = Clamp16(value, 0, 100); }
void ZVInterfaceGetSlices(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVSlices; }
void ZVInterfaceSetSlices(ZVExecContext &, void *, uint32_t value) { ZVSlices = Clamp16(value, 2, 65535); }
void ZVInterfaceGetGridSize(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVGridSize; }
void ZVInterfaceSetGridSize(ZVExecContext &, void *, uint32_t value) { ZVGridSize = Rate(value); }
void ZVInterfaceGetBlinkRate(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVBlinkRate; }
void ZVInterfaceSetBlinkRate(ZVExecContext &, void *, uint32_t value) { ZVBlinkRate = Rate(value); }
void ZVInterfaceGetRepeatRate(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVRepeatRate; }
void ZVInterfaceSetRepeatRate(ZVExecContext &, void *, uint32_t value) { ZVRepeatRate = Rate(value); }
void ZVInterfaceGetSyncRate(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVSyncRate; }
void ZVInterfaceSetSyncRate(ZVExecContext &, void *, uint32_t value) { ZVSyncRate = Rate(value); }

void ZVInterfaceGetBrushPattern(ZVExecContext &, void *, uint32_t &r_value) { PatternGet(ZVBrushPattern, r_value); }
void ZVInterfaceSetBrushPattern(ZVExecContext &ctxt, void *, uint32_t value)
{
    PatternSet(ctxt, ZVBrushPattern, s_brush_pattern, value, kExecErrorBrushPattern);
}
void ZVInterfaceGetPenPattern(ZVExecContext &, void *, uint32_t &r_value) { PatternGet(ZVPenPattern, r_value); }
void ZVInterfaceSetPenPattern(ZVExecContext &ctxt, void *, uint32_t value)
{
    PatternSet(ctxt, ZVPenPattern, s_pen_pattern, value, kExecErrorPenPattern);
}

void ZVInterfaceGetBrush(ZVExecContext &, void *, uint32_t &r_value) { ToolGet(ZVBrush, r_value); }
void ZVInterfaceSetBrush(ZVExecContext &ctxt, void *, uint32_t value) { ToolSet(ctxt, ZVBrush, value); }
void ZVInterfaceGetEraser(ZVExecContext &, void *, uint32_t &r_value) { ToolGet(ZVEraser, r_value); }
void ZVInterfaceSetEraser(ZVExecContext &ctxt, void *, uint32_t value) { ToolSet(ctxt, ZVEraser, value); }
void ZVInterfaceGetSpray(ZVExecContext &, void *, uint32_t &r_value) { ToolGet(ZVSpray, r_value); }
void ZVInterfaceSetSpray(ZVExecContext &ctxt, void *, uint32_t value) { ToolSet(ctxt, ZVSpray, value); }

void ZVInterfaceGetLinkColor(ZVExecContext &, void *, void *r_value) { ColorGet(ZVLinkColor, r_value); }
void ZVInterfaceSetLinkColor(ZVExecContext &, void *, void *value) { ColorSet(ZVLinkColor, value); }
void ZVInterfaceGetLinkHiliteColor(ZVExecContext &, void *, void *r_value) { ColorGet(ZVLinkHiliteColor, r_value); }
void ZVInterfaceSetLinkHiliteColor(ZVExecContext &, void *, void *value) { ColorSet(ZVLinkHiliteColor, value); }
void ZVInterfaceGetLinkVisitedColor(ZVExecContext &, void *, void *r_value) { ColorGet(ZVLinkVisitedColor, r_value); }
void ZVInterfaceSetLinkVisitedColor(ZVExecContext &, void *, void *value) { ColorSet(ZVLinkVisitedColor, value); }
void ZVInterfaceGetUnderlineLinks(ZVExecContext &, void *, bool &r_value) { r_value = ZVUnderlineLinks; }
void ZVInterfaceSetUnderlineLinks(ZVExecContext &, void *, bool value) { FlagSet(ZVUnderlineLinks, value); }
void ZVInterfaceGetShowInvisibles(ZVExecContext &, void *, bool &r_value) { r_value = ZVShowInvisibles; }
void ZVInterfaceSetShowInvisibles(ZVExecContext &, void *, bool value) { FlagSet(ZVShowInvisibles, value); }
void ZVInterfaceGetProportionalThumbs(ZVExecContext &, void *, bool &r_value) { r_value = ZVProportionalThumbs; }
void ZVInterfaceSetProportionalThumbs(ZVExecContext &, void *, bool value)
{
    // The native theme of kind 7 sizes thumbs itself.
    if (ZVCurrentTheme != nullptr && ZVCurrentTheme->GetKind() == 7)
        return;
    // Reached only when the theme does not size the thumbs itself; otherwise the request is
    // ignored without an error and the stored value stays.
    FlagSet(ZVProportionalThumbs, value);
}

void ZVInterfaceGetLockCursor(ZVExecContext &, void *, bool &r_value) { r_value = ZVLockCursor; }
void ZVInterfaceSetLockCursor(ZVExecContext &ctxt, void *, bool value)
{
    ZVLockCursor = value;
    // Turning the lock on changes no cursor by itself. Turning it off needs the refresh, which
    // must come after the flag is cleared.
    if (!value)
        ZVTheStackHost.Get().UpdateCursor(ctxt.object != nullptr ? ctxt.object->getstack() : ZVDefaultStack, true);
}
void ZVInterfaceGetLockMenus(ZVExecContext &, void *, bool &r_value) { r_value = ZVLockMenus; }
void ZVInterfaceSetLockMenus(ZVExecContext &, void *, bool value)
{
    ZVLockMenus = value;
    ZVTheDisplayHost.Get().UpdateMenubar(false);
}
void ZVInterfaceGetLockErrorDialogs(ZVExecContext &, void *, bool &r_value) { r_value = ZVLockErrorDialogs; }
void ZVInterfaceSetLockErrorDialogs(ZVExecContext &ctxt, void *, bool value)
{
    ZVLockErrorDialogs = value;
    // The object is recorded whether the lock is turned on or off, so it is the object of the
    // latest setting.
    ZVErrorObject = ctxt.object;
}

// ---- Cursors, the look, the pointer, icons, the backdrop and pixel scaling ------------------------

namespace
{
// The cursors made from images for "cursor" (0) and "defaultcursor" (1); a new one replaces the
// old, which the display frees once the windows show the new one.
ZVCursor *s_image_cursors[2] = {nullptr, nullptr};

ZVCursor *MakeImageCursor(ZVExecContext &ctxt, uint32_t value)
{
    // Built-in numbers need no cursor object and give null. Callers run ResolveCursor first, so a
    // larger number has already been found to name an image.
    return value > kBuiltinCursorLast ? ZVImageMakeCursor(ZVObjectAsImage(ImageById(ctxt, value))) : nullptr;
}

void ReplaceImageCursor(uint32_t role, ZVCursor *cursor)
{
    // The slot gets the new cursor before the old one is freed, so it never points at a freed
    // cursor. Freeing goes through the display, which is why this has to run while the display
    // exists.
    ZVCursor *old = s_image_cursors[role];
    s_image_cursors[role] = cursor;
    if (old != nullptr && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->FreeCursor(old);
}
} // namespace

void ZVInterfaceGetCursor(ZVExecContext &, void *, uint32_t &r_value) { r_value = ZVScriptCursor; }
void ZVInterfaceSetCursor(ZVExecContext &ctxt, void *, uint32_t value)
{
    // A rejected number returns before anything changes. An accepted 29 without an image arrives
    // below as 1.
    if (!ResolveCursor(ctxt, value))
        return;
    ZVCursor *image_cursor = MakeImageCursor(ctxt, value);
    // The busy cursor turns: each setting shows the next of its eight frames.
    if (value == kBusyCursor)
    {
        // The frame number replaces 6, so reading the property gives 16 after the first setting,
        // 17 after the second, and 16 again after the ninth.
        value = kBusyCursorFirstFrame + s_busy_step;
        s_busy_step = (s_busy_step + 1) % 8;
    }
    ZVScriptCursor = value;
    ZVScriptImageCursor = image_cursor;
    // The windows are switched to the new cursor before ReplaceImageCursor frees the old one; the
    // other order would free a cursor still on show. The stack under the mouse is preferred, with
    // the default stack as fallback.
    ZVTheStackHost.Get().UpdateCursor(ZVMouseStack != nullptr ? ZVMouseStack : ZVDefaultStack, true);
    ReplaceImageCursor(0, image_cursor);
}

void ZVInterfaceGetDefaultCursor(ZVExecContext &, void *, uint32_t &r_value) { r_value = s_default_cursor; }
void ZVInterfaceSetDefaultCursor(ZVExecContext &ctxt, void *, uint32_t value)
{
    if (!ResolveCursor(ctxt, value))
        return;
    ZVCursor *image_cursor = MakeImageCursor(ctxt, value);
    // The number is kept separately because ZVScriptDefaultCursor holds only a cursor pointer,
    // from which the getter could not recover it.
    s_default_cursor = value;
    // The comparison also guards the array index. Unlike the cursor property, 6 is stored here as
    // it is and does not step through the busy frames.
    ZVScriptDefaultCursor = value <= kBuiltinCursorLast ? ZVBuiltinCursors[value] : image_cursor;
    ZVTheStackHost.Get().UpdateCursor(ZVMouseStack != nullptr ? ZVMouseStack : ZVDefaultStack, true);
    // As with the cursor property, the old image cursor is freed only after the update above. Slot
    // 1 keeps it apart from the script cursor in slot 0.
    ReplaceImageCursor(1, image_cursor);
}

void ZVInterfaceGetLookAndFeel(ZVExecContext &, void *, int32_t &r_value)
{
    // An active theme takes precedence over the stored look, so the value read can differ from
    // ZVLookAndFeel.
    r_value = ZVCurrentTheme != nullptr ? 1 : ZVLookAndFeel;
}

void ZVInterfaceSetLookAndFeel(ZVExecContext &, void *, int32_t value)
{
    // The theme and look are noted before the change so that the end of the function can tell
    // whether either moved; setting the current look again causes no redraw.
    ZVTheme *theme = ZVCurrentTheme;
    uint16_t look = ZVLookAndFeel;
    // The field with the focus gives it up while the look changes.
    ZVField *focused = ZVFocusedField;
    if (focused != nullptr)
        focused->focusout();
    ZVThemeSetLookAndFeel(uint16_t(value));
    // The field gets the focus back only if nothing else took it in the meantime.
    if (focused != nullptr && ZVFocusedField == nullptr)
        focused->focusin();
    if (theme != ZVCurrentTheme || look != ZVLookAndFeel)
        ZVRedrawDirtyAllStacks();
}

void ZVInterfaceGetScreenMouseLoc(ZVExecContext &, void *, ZVPoint &r_value)
{
    // Without a display the pointer is reported at 0,0.
    int16_t x = 0, y = 0;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->QueryMouse(x, y);
    r_value = ZVPoint{x, y};
}

void ZVInterfaceSetScreenMouseLoc(ZVExecContext &, void *, ZVPoint value)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetMouse(value);
}

namespace
{
// The picture of the image the id names from the script's object, for an icon; none for 0 or
// an id that names no image.
ZVImageBitmap *IconPicture(ZVExecContext &ctxt, uint32_t id)
{
    ZVImageBitmap *bitmap = nullptr;
    // The caller owns the returned bitmap and must free it.
    if (id == 0 || !ZVImageMakeIconBitmap(ZVObjectAsImage(ImageById(ctxt, id)), bitmap))
        return nullptr;
    return bitmap;
}

ZVPatternRef s_backdrop_pattern = nullptr;
} // namespace

void ZVInterfaceGetIcon(ZVExecContext &, void *, uint32_t &r_value) { r_value = s_icon; }
void ZVInterfaceSetIcon(ZVExecContext &ctxt, void *, uint32_t value)
{
    // The id is stored before the picture is made, so it reads back as given even when it names no
    // image; the display then receives a null picture.
    s_icon = value;
    if (ZVDisplayCurrent == nullptr)
        return;
    ZVImageBitmap *picture = IconPicture(ctxt, value);
    ZVDisplayCurrent->SetApplicationIcon(picture);
    if (picture != nullptr)
        ZVImageBitmapFree(picture);
}
void ZVInterfaceGetIconMenu(ZVExecContext &, void *, ZVStringRef &r_value) { Text(s_icon_menu, r_value); }
void ZVInterfaceSetIconMenu(ZVExecContext &, void *, ZVStringRef value) { SetText(s_icon_menu, value); }

void ZVInterfaceGetStatusIcon(ZVExecContext &, void *, uint32_t &r_value) { r_value = s_status_icon; }
void ZVInterfaceSetStatusIcon(ZVExecContext &ctxt, void *, uint32_t value)
{
    // Setting the same id again does not rebuild the picture. The tooltip and menu setters have no
    // such check and reconfigure the icon on each call.
    if (value == s_status_icon)
        return;
    s_status_icon = value;
    ConfigureStatusIcon(ctxt);
}
void ZVInterfaceGetStatusIconToolTip(ZVExecContext &, void *, ZVStringRef &r_value)
{
    Text(s_status_icon_tooltip, r_value);
}
void ZVInterfaceSetStatusIconToolTip(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    SetText(s_status_icon_tooltip, value);
    ConfigureStatusIcon(ctxt);
}
void ZVInterfaceGetStatusIconMenu(ZVExecContext &, void *, ZVStringRef &r_value) { Text(s_status_icon_menu, r_value); }
void ZVInterfaceSetStatusIconMenu(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    SetText(s_status_icon_menu, value);
    ConfigureStatusIcon(ctxt);
}

void ZVInterfaceGetBackdrop(ZVExecContext &, void *, void *r_value)
{
    ZVBackdrop &backdrop = *static_cast<ZVBackdrop *>(r_value);
    // The plain copy shares the stored colour name without counting it, so the name is retained
    // below to give the caller a reference of its own.
    backdrop = s_backdrop;
    if (backdrop.kind == kZVBackdropKindColor && backdrop.color.name != nullptr)
        ZVValueRetain(backdrop.color.name);
}

void ZVInterfaceSetBackdrop(ZVExecContext &ctxt, void *, void *value)
{
    const ZVBackdrop &given = *static_cast<const ZVBackdrop *>(value);
    // An unchanged backdrop returns early. Patterns are compared by id and colours by their red,
    // green and blue values, while the colour's name is left out of the comparison.
    if (given.kind == s_backdrop.kind &&
        (given.kind == kZVBackdropKindNone ||
         (given.kind == kZVBackdropKindPattern && given.pattern == s_backdrop.pattern) ||
         (given.kind == kZVBackdropKindColor && given.color.color.red == s_backdrop.color.color.red &&
          given.color.color.green == s_backdrop.color.color.green &&
          given.color.color.blue == s_backdrop.color.color.blue)))
        return;
    // The name is owned only while the kind is a colour, so each release or retain of it is
    // guarded by that kind.
    if (s_backdrop.kind == kZVBackdropKindColor)
        ZVValueRelease(s_backdrop.color.name);
    s_backdrop = given;
    if (s_backdrop.kind == kZVBackdropKindColor && s_backdrop.color.name != nullptr)
        ZVValueRetain(s_backdrop.color.name);
    ZVPatternCacheRelease(s_backdrop_pattern);
    s_backdrop_pattern = nullptr;
    if (ZVDisplayCurrent == nullptr)
        return;
    if (s_backdrop.kind == kZVBackdropKindNone)
    {
        ZVDisplayCurrent->DisableBackdrop(false);
        ZVDisplayCurrent->ConfigureBackdrop(ZVColor{0, 0, 0, 0, 0}, nullptr);
        return;
    }
    if (s_backdrop.kind == kZVBackdropKindPattern)
    {
        ZVObject *from =
            ctxt.object != nullptr ? ZVObjectFrom(ctxt.object) : static_cast<ZVObject *>(ZVDefaultStack);
        // The stored backdrop keeps just the pattern's id, which the getter returns; the pattern
        // acquired here is held separately, so that it can be released on its own.
        s_backdrop_pattern = from != nullptr ? ZVThePatternCache.Get().Acquire(s_backdrop.pattern, from) : nullptr;
    }
    ZVColor color = s_backdrop.kind == kZVBackdropKindColor ? s_backdrop.color.color : ZVColor{0, 0, 0, 0, 0};
    // The colour or pattern is configured before the backdrop is enabled, so it comes up with its
    // new content.
    ZVDisplayCurrent->ConfigureBackdrop(color, s_backdrop_pattern);
    ZVDisplayCurrent->EnableBackdrop(false);
}

void ZVInterfaceGetRaiseWindows(ZVExecContext &, void *, bool &r_value) { r_value = ZVRaiseWindows; }
void ZVInterfaceSetRaiseWindows(ZVExecContext &, void *, bool value)
{
    ZVRaiseWindows = value;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->raisewindows = value;
}

void ZVInterfaceReleaseDisplayResources()
{
    // The engine's pointers are cleared before the cursors behind them are freed, so neither is
    // left pointing at a freed cursor. ZVScriptDefaultCursor may instead hold a built-in cursor,
    // which does not match the slot and is left alone.
    if (ZVScriptImageCursor == s_image_cursors[0])
        ZVScriptImageCursor = nullptr;
    if (ZVScriptDefaultCursor == s_image_cursors[1])
        ZVScriptDefaultCursor = nullptr;
    ReplaceImageCursor(0, nullptr);
    ReplaceImageCursor(1, nullptr);
    if (ZVDisplayCurrent != nullptr)
    {
        if (s_icon != 0)
            ZVDisplayCurrent->SetApplicationIcon(nullptr);
        if (s_backdrop.kind != kZVBackdropKindNone)
        {
            ZVDisplayCurrent->DisableBackdrop(false);
            ZVDisplayCurrent->ConfigureBackdrop(ZVColor{0, 0, 0, 0, 0}, nullptr);
        }
    }
    // The display has dropped the backdrop by now, so the pattern can go. Clearing this pointer
    // and the cursor slots lets the function run a second time without freeing them twice.
    ZVPatternCacheRelease(s_backdrop_pattern);
    s_backdrop_pattern = nullptr;
}

void ZVInterfaceGetPixelScale(ZVExecContext &, void *, double &r_value) { r_value = s_pixel_scale; }
void ZVInterfaceSetPixelScale(ZVExecContext &ctxt, void *, double value)
{
    // Written as a negation so that NaN is refused too, since a comparison with NaN is false. The
    // check comes before the scaling test, so a bad value raises the error even while scaling is
    // off.
    if (!(value > 0))
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorPixelScale);
        return;
    }
    // With scaling off, a valid value is ignored without an error and the scale stays as it was.
    if (UsingPixelScaling())
        s_pixel_scale = value;
}

void ZVInterfaceGetSystemPixelScale(ZVExecContext &, void *, double &r_value)
{
    // A failed query and a reported scale that is not above 0 both give 1, so callers can rely on
    // a positive number.
    if (!ZVDisplayGetMaxPixelScale(r_value) || !(r_value > 0))
        r_value = 1;
}

void ZVInterfaceGetUsePixelScaling(ZVExecContext &, void *, bool &r_value) { r_value = UsingPixelScaling(); }
void ZVInterfaceSetUsePixelScaling(ZVExecContext &ctxt, void *, bool value)
{
    s_use_pixel_scaling = value ? 1 : 0;
    // Switching scaling on replaces any scale set earlier with the system's, and switching it off
    // returns to 1. A script that wants its own scale must therefore set it after this property.
    if (value)
        ZVInterfaceGetSystemPixelScale(ctxt, nullptr, s_pixel_scale);
    else
        s_pixel_scale = 1;
}

void ZVInterfaceGetScreenPixelScale(ZVExecContext &, void *, double &r_value)
{
    const ZVDisplayInfo *screens = nullptr;
    // The scale is that of the first screen in the list, or 1 when no screens are reported.
    r_value = ZVDisplayGetScreens(screens, false) > 0 ? screens[0].scale : 1;
}

void ZVInterfaceGetScreenPixelScales(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    const ZVDisplayInfo *screens = nullptr;
    uint32_t count = ZVDisplayGetScreens(screens, false);
    ZVStringRef list = nullptr;
    bool ok = ZVStringCreateMutable(0, list);
    // Runs at least once, so with no screens the result is the single entry 1 and not an empty
    // list.
    for (uint32_t i = 0; ok && i < (count > 0 ? count : 1); i++)
    {
        double scale = count > 0 ? screens[i].scale : 1;
        ZVStringRef number = nullptr;
        // A newline goes before each number but the first, so two screens at 2 and 1 give two
        // lines with no trailing newline. The chain stops at the first failure, which also ends
        // the loop.
        ok = ZVExecContextFormatReal(ctxt, scale, number) &&
             (i == 0 || ZVStringAppendNativeChar(list, '\n')) && ZVStringAppend(list, number);
        ZVValueRelease(number);
    }
    // On failure the partial list is released, and the caller gets null with an error status
    // instead of a shortened list.
    if (!ok || !ZVStringCopyAndRelease(list, r_value))
    {
        ZVValueRelease(list);
        r_value = nullptr;
        ctxt.status = kZVExecStatusError;
    }
}

void ZVInterfaceFinalizeGlobals()
{
    // Each pointer is cleared after its release, so a later read gives the empty string and a
    // later setting does not release the old text again.
    for (ZVStringRef *text : {&s_icon_menu, &s_status_icon_menu, &s_status_icon_tooltip})
    {
        ZVValueRelease(*text);
        *text = nullptr;
    }
    // The name must be released before the structure is reset, which would lose the only pointer
    // to it.
    if (s_backdrop.kind == kZVBackdropKindColor)
        ZVValueRelease(s_backdrop.color.name);
    s_backdrop = {};
    ZVPatternCacheRelease(s_brush_pattern);
    ZVPatternCacheRelease(s_pen_pattern);
    s_brush_pattern = s_pen_pattern = nullptr;
    // Effects queued by "visual effect" that nothing played go with the engine.
    ZVVisualEffectQueueClear();
    ZVInterfaceReleaseDisplayResources();
    // The next engine starts from the first busy frame and the platform's pixel scaling.
    s_default_cursor = s_busy_step = s_icon = s_status_icon = 0;
    s_pixel_scale = 1.0;
    // Returning to -1 makes the next use ask the platform again, instead of keeping this run's
    // answer or a script's setting.
    s_use_pixel_scaling = -1;
}
