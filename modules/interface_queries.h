// The Interface module's questions to the display: the screen, the mouse position, the modifier
// keys and the keys held down, the pending messages, the beep and its settings. Each asks the
// current display; without one (before engine open) the answers are those of a display that has
// nothing: depth 0, the mouse at 0,0, every key up, nothing pending.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

void ZVInterfaceEvalScreenDepth(ZVExecContext &ctxt, int32_t &r_depth);
// 2 to the power of the depth.
void ZVInterfaceEvalScreenColors(ZVExecContext &ctxt, double &r_colors);
void ZVInterfaceEvalScreenName(ZVExecContext &ctxt, ZVNameRef &r_name);
// "x,y": the centre of the first screen.
void ZVInterfaceEvalScreenLoc(ZVExecContext &ctxt, ZVStringRef &r_loc);
// "left,top,right,bottom" of the first screen (all screens one a line when plural), of its
// working area when asked; a display that lists no screens has one of its own size at 0,0.
void ZVInterfaceEvalScreenRect(ZVExecContext &ctxt, bool working, bool plural, bool effective, ZVStringRef &r_rects);
// The display's mouse position in the default stack's card coordinates.
void ZVInterfaceEvalMouseH(ZVExecContext &ctxt, int32_t &r_x);
void ZVInterfaceEvalMouseV(ZVExecContext &ctxt, int32_t &r_y);
void ZVInterfaceEvalMouseLoc(ZVExecContext &ctxt, ZVStringRef &r_loc);
// The colour of the screen pixel under the pointer; the background colour when the screen
// cannot be read.
void ZVInterfaceEvalMouseColor(ZVExecContext &ctxt, ZVColor &r_color);
// "down" or "up" from the display's modifier word (shift bit 0, control bit 1, which is also the
// command key here, alt bit 2, caps lock bit 7).
void ZVInterfaceEvalShiftKey(ZVExecContext &ctxt, ZVNameRef &r_state);
void ZVInterfaceEvalCommandKey(ZVExecContext &ctxt, ZVNameRef &r_state);
void ZVInterfaceEvalControlKey(ZVExecContext &ctxt, ZVNameRef &r_state);
void ZVInterfaceEvalOptionKey(ZVExecContext &ctxt, ZVNameRef &r_state);
void ZVInterfaceEvalCapsLockKey(ZVExecContext &ctxt, ZVNameRef &r_state);
// The keys held down, comma-separated.
void ZVInterfaceEvalKeysDown(ZVExecContext &ctxt, ZVStringRef &r_keys);
// The names of the dispatcher's main stacks, one a line.
void ZVInterfaceEvalMainStacks(ZVExecContext &ctxt, ZVStringRef &r_list);
// One line per open stack in window order, menus left out: their short names, or their file names.
void ZVInterfaceEvalOpenStacks(ZVExecContext &ctxt, ZVStringRef &r_list);
void ZVInterfaceEvalStacks(ZVExecContext &ctxt, ZVStringRef &r_list);
// "Engine.PendingMessages": one line per message sent in time and not yet delivered.
void ZVEngineEvalPendingMessages(ZVExecContext &ctxt, ZVStringRef &r_list);
// The long ids of the objects moving along a path, one a line.
void ZVInterfaceEvalMovingControls(ZVExecContext &ctxt, ZVStringRef &r_list);
// Every colour name the display knows, one a line.
void ZVInterfaceEvalColorNames(ZVExecContext &ctxt, ZVStringRef &r_list);
// "Legacy.ScreenVendor": the display's vendor name.
void ZVLegacyEvalScreenVendor(ZVExecContext &ctxt, ZVNameRef &r_name);

// The beep command: the display beeps count times.
extern const ZVExecMethodInfo kZVInterfaceBeepMethod; // "Interface.Beep"
void ZVInterfaceExecBeep(ZVExecContext &ctxt, uint32_t count);
// The beep settings are the display's beep attributes; the sound is "internal" or "system", and a
// sound the display refuses sets the status to error.
void ZVInterfaceGetBeepLoudness(ZVExecContext &ctxt, int32_t &r_value);
void ZVInterfaceSetBeepLoudness(ZVExecContext &ctxt, int32_t value);
void ZVInterfaceGetBeepPitch(ZVExecContext &ctxt, int32_t &r_value);
void ZVInterfaceSetBeepPitch(ZVExecContext &ctxt, int32_t value);
void ZVInterfaceGetBeepDuration(ZVExecContext &ctxt, int32_t &r_value);
void ZVInterfaceSetBeepDuration(ZVExecContext &ctxt, int32_t value);
void ZVInterfaceGetBeepSound(ZVExecContext &ctxt, ZVStringRef &r_value);
void ZVInterfaceSetBeepSound(ZVExecContext &ctxt, ZVStringRef value);
