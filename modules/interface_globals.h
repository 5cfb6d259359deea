// The Interface module's global properties kept here: the tool, the paint compression, the
// dashes of the paint tools, the window bounding rectangle, the default stack's background
// editing and the default menu bar. Each has the global property table's accessor form.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

// "tool": the current tool as "<name> tool"; setting chooses a tool by name (error 61).
void ZVInterfaceGetTool(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVInterfaceSetTool(ZVExecContext &ctxt, void *, ZVStringRef value);

// "paintcompression": the format of painted images ("gif" 4, "jpeg" 5, "rle" 6, "png" 7).
void ZVInterfaceGetPaintCompression(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVInterfaceSetPaintCompression(ZVExecContext &ctxt, void *, int32_t value);

// "dashes": the dash and gap lengths, each 0 to 255 (else error 233 and nothing changes); lengths
// that sum to 0 are no dashes.
void ZVInterfaceGetDashes(ZVExecContext &ctxt, void *, uint32_t &r_count, int32_t *&r_elements);
void ZVInterfaceSetDashes(ZVExecContext &ctxt, void *, uint32_t count, int32_t *elements);

// "windowboundingrect": the rectangle windows are kept inside when zoomed (empty: the screen).
extern ZVRectangle ZVWindowBoundingRect;
void ZVInterfaceGetWindowBoundingRect(ZVExecContext &ctxt, void *, ZVRectangle &r_value);
void ZVInterfaceSetWindowBoundingRect(ZVExecContext &ctxt, void *, ZVRectangle value);

// "editbackground": the default stack's property of that name; false without a default stack.
void ZVInterfaceGetEditBackground(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetEditBackground(ZVExecContext &ctxt, void *, bool value);

// "defaultmenubar": the group of the default stack with that name (error 455 when there is
// none); reads the group's name, empty without one.
void ZVInterfaceGetDefaultMenubar(ZVExecContext &ctxt, void *, ZVNameRef &r_value);
void ZVInterfaceSetDefaultMenubar(ZVExecContext &ctxt, void *, ZVNameRef value);

// ---- Settings kept within their limits ----------------------------------------------------------
// Each stores into the engine setting of its name; the comment gives what the setter does first.

// At least 3, at most the display's number of points.
void ZVInterfaceGetPolySides(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetPolySides(ZVExecContext &ctxt, void *, uint32_t value);
// Modulo 360, and modulo 361 (360 stays 360).
void ZVInterfaceGetStartAngle(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVInterfaceSetStartAngle(ZVExecContext &ctxt, void *, int32_t value);
void ZVInterfaceGetArcAngle(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVInterfaceSetArcAngle(ZVExecContext &ctxt, void *, int32_t value);
// At most 100.
void ZVInterfaceGetJpegQuality(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetJpegQuality(ZVExecContext &ctxt, void *, uint32_t value);
// At least 2.
void ZVInterfaceGetSlices(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetSlices(ZVExecContext &ctxt, void *, uint32_t value);
// Below 2 becomes 1.
void ZVInterfaceGetGridSize(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetGridSize(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetBlinkRate(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetBlinkRate(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetRepeatRate(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetRepeatRate(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetSyncRate(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetSyncRate(ZVExecContext &ctxt, void *, uint32_t value);
// The built-in patterns 0 to 163 are image ids 136 to 299; other values are image ids.
void ZVInterfaceGetBrushPattern(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetBrushPattern(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetPenPattern(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetPenPattern(ZVExecContext &ctxt, void *, uint32_t value);
// The built-in tool shapes 1 to 35 are image ids 101 to 135; another id must name an image
// (error 445).
void ZVInterfaceGetBrush(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetBrush(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetEraser(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetEraser(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetSpray(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetSpray(ZVExecContext &ctxt, void *, uint32_t value);
// Stored, and every stack redrawn.
void ZVInterfaceGetLinkColor(ZVExecContext &ctxt, void *, void *r_value);
void ZVInterfaceSetLinkColor(ZVExecContext &ctxt, void *, void *value);
void ZVInterfaceGetLinkHiliteColor(ZVExecContext &ctxt, void *, void *r_value);
void ZVInterfaceSetLinkHiliteColor(ZVExecContext &ctxt, void *, void *value);
void ZVInterfaceGetLinkVisitedColor(ZVExecContext &ctxt, void *, void *r_value);
void ZVInterfaceSetLinkVisitedColor(ZVExecContext &ctxt, void *, void *value);
void ZVInterfaceGetUnderlineLinks(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetUnderlineLinks(ZVExecContext &ctxt, void *, bool value);
void ZVInterfaceGetShowInvisibles(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetShowInvisibles(ZVExecContext &ctxt, void *, bool value);
void ZVInterfaceGetProportionalThumbs(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetProportionalThumbs(ZVExecContext &ctxt, void *, bool value);
// Turning the lock off shows the cursor of the script's stack again; the menu lock updates the
// menu bar; the error-dialog lock remembers the object that set it.
void ZVInterfaceGetLockCursor(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetLockCursor(ZVExecContext &ctxt, void *, bool value);
void ZVInterfaceGetLockMenus(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetLockMenus(ZVExecContext &ctxt, void *, bool value);
void ZVInterfaceGetLockErrorDialogs(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetLockErrorDialogs(ZVExecContext &ctxt, void *, bool value);

// ---- Cursors, the look, the pointer, icons, the backdrop and pixel scaling ------------------------

// 0 to 28 the built-in cursors, 29 and up an image's id (29 without such an image is built-in
// cursor 1; any other missing image is error 451). The busy cursor (6) set as "cursor" steps
// through 16 to 23.
void ZVInterfaceGetCursor(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetCursor(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetDefaultCursor(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetDefaultCursor(ZVExecContext &ctxt, void *, uint32_t value);
// "Appearance Manager" 1 (the platform theme: 1 while a theme is active), "Motif" 2,
// "Macintosh" 4, "Windows 95" 5; every stack is redrawn when it changes.
void ZVInterfaceGetLookAndFeel(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVInterfaceSetLookAndFeel(ZVExecContext &ctxt, void *, int32_t value);
// The pointer in screen coordinates.
void ZVInterfaceGetScreenMouseLoc(ZVExecContext &ctxt, void *, ZVPoint &r_value);
void ZVInterfaceSetScreenMouseLoc(ZVExecContext &ctxt, void *, ZVPoint value);
void ZVInterfaceGetIcon(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetIcon(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetIconMenu(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVInterfaceSetIconMenu(ZVExecContext &ctxt, void *, ZVStringRef value);
// The status icon (an image id, 0 none), its tooltip and its menu; each change configures the
// display's status icon with all three.
void ZVInterfaceGetStatusIcon(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVInterfaceSetStatusIcon(ZVExecContext &ctxt, void *, uint32_t value);
void ZVInterfaceGetStatusIconToolTip(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVInterfaceSetStatusIconToolTip(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVInterfaceGetStatusIconMenu(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVInterfaceSetStatusIconMenu(ZVExecContext &ctxt, void *, ZVStringRef value);
// "none", a pattern's image id or a colour; the display's backdrop shows while one is set.
void ZVInterfaceGetBackdrop(ZVExecContext &ctxt, void *, void *r_value);
void ZVInterfaceSetBackdrop(ZVExecContext &ctxt, void *, void *value);
// Stored and handed to the display: raising one of the engine's windows brings all forward.
void ZVInterfaceGetRaiseWindows(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetRaiseWindows(ZVExecContext &ctxt, void *, bool value);
// Above 0 (else error 831); kept while pixel scaling is on.
void ZVInterfaceGetPixelScale(ZVExecContext &ctxt, void *, double &r_value);
void ZVInterfaceSetPixelScale(ZVExecContext &ctxt, void *, double value);
void ZVInterfaceGetSystemPixelScale(ZVExecContext &ctxt, void *, double &r_value);
void ZVInterfaceGetUsePixelScaling(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetUsePixelScaling(ZVExecContext &ctxt, void *, bool value);
void ZVInterfaceGetScreenPixelScale(ZVExecContext &ctxt, void *, double &r_value);
void ZVInterfaceGetScreenPixelScales(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
// Gives the cursors, the icon and the backdrop made for these properties back to the display
// (engine shut-down, before the display goes).
void ZVInterfaceReleaseDisplayResources();
// Releases the texts and the backdrop colour kept here (engine shut-down).
void ZVInterfaceFinalizeGlobals();

// "choose": the tool by name, or by the tool word's id.
extern const ZVExecMethodInfo kZVInterfaceChooseToolMethod; // "Interface.ChooseTool"
void ZVInterfaceExecChooseTool(ZVExecContext &ctxt, ZVStringRef tool, int32_t tool_id);
