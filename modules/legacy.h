// The Legacy module: the old commands, functions and global properties older scripts still use.
// Most properties are plain kept values or answer fixed values; setting the fixed ones is ignored.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

class ZVObject;
class ZVStack;

// Whether the colormap is locked (lock colormap / unlock colormap).
extern bool ZVLegacyColormapLocked;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVLegacyDoMenuMethod;      // "Legacy.DoMenu"
extern const ZVExecMethodInfo kZVLegacyDoInBrowserMethod; // "Legacy.DoInBrowser"

void ZVLegacyExecDoMenu(ZVExecContext &ctxt, ZVStringRef item);
void ZVLegacyExecDoInBrowser(ZVExecContext &ctxt, ZVStringRef text);
void ZVLegacyExecLockColormap(ZVExecContext &ctxt);
void ZVLegacyExecUnlockColormap(ZVExecContext &ctxt);
void ZVLegacyExecCompactStack(ZVExecContext &ctxt, ZVStack *stack);
// Imports an EPS file as a new object on the current card of the default stack (disk access
// 679, a stack that cannot be modified 264, a file that does not open 262, nor read 263).
void ZVLegacyExecImportEps(ZVExecContext &ctxt, ZVStringRef file);
// Converts a HyperCard stack file into a new open stack (a file that does not open 262, one the
// importer rejects 263, nothing opened).
void ZVLegacyExecImportHypercardStack(ZVExecContext &ctxt, ZVStringRef file);

void ZVLegacyEvalHeapSpace(ZVExecContext &ctxt, int32_t &r_bytes);
void ZVLegacyEvalStackSpace(ZVExecContext &ctxt, int32_t &r_bytes);
void ZVLegacyEvalMenus(ZVExecContext &ctxt, ZVStringRef &r_list);
void ZVLegacyEvalMenuObject(ZVExecContext &ctxt, ZVStringRef &r_name);
void ZVLegacyEvalScreenType(ZVExecContext &ctxt, ZVNameRef &r_type);
// The first hilited button of the family on the card (the stack's current card), as
// "card button n" or "bkgnd button n" by its number in that part; empty when none. Another kind
// of object is execution error 527.
void ZVLegacyEvalSelectedButtonOf(ZVExecContext &ctxt, int32_t family, ZVObject *object, bool background,
                                  ZVStringRef &r_button);
// The same on the current card of the default stack.
void ZVLegacyEvalSelectedButton(ZVExecContext &ctxt, int32_t family, bool background, ZVStringRef &r_button);
// The object's formatted height.
void ZVLegacyEvalTextHeightSum(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVExecValue &r_value);

// The Multimedia module's sound routines that this build has (modules/legacy_media.cpp): the
// playing audio clip's name, or "done", and stopping what plays.
void ZVMultimediaEvalSound(ZVExecContext &ctxt, ZVStringRef &r_sound);
void ZVMultimediaExecStopPlaying(ZVExecContext &ctxt);
void ZVMultimediaExecStopPlayingObject(ZVExecContext &ctxt, ZVObject *object);

// Global properties, in the global property table's accessor form.
void ZVLegacyGetTmbRuntimeBehaviour(ZVExecContext &ctxt, void *, uint32_t &r_value);
void ZVLegacySetTmbRuntimeBehaviour(ZVExecContext &ctxt, void *, uint32_t value);
void ZVLegacyGetHcImportStat(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVLegacySetHcImportStat(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVLegacyGetStackFiles(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVLegacySetStackFiles(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVLegacyGetMenuBar(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVLegacySetMenuBar(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVLegacyGetEditMenus(ZVExecContext &ctxt, void *, bool &r_value);
void ZVLegacySetEditMenus(ZVExecContext &ctxt, void *, bool value);
void ZVLegacyGetBufferMode(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVLegacySetBufferMode(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVLegacyGetMultiEffect(ZVExecContext &ctxt, void *, bool &r_value);
void ZVLegacySetMultiEffect(ZVExecContext &ctxt, void *, bool value);
void ZVLegacyGetColormap(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVLegacySetColormap(ZVExecContext &ctxt, void *, ZVStringRef value);
// The text attributes without an object (and their print forms): empty; setting is ignored.
void ZVLegacyGetTextAttribute(ZVExecContext &ctxt, void *, ZVValueRef &r_value);
void ZVLegacySetTextAttribute(ZVExecContext &ctxt, void *, ZVValueRef value);
