// The Text module: font names, the sizes and styles of a family, and the font files in use.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

class ZVObject;

// The screen's font families, one a line; "printer" (any case) asks for the printer's, which
// here are the same.
void ZVTextEvalFontNames(ZVExecContext &ctxt, ZVStringRef target, ZVStringRef &r_result);
// The point sizes ("0" for a scalable family) and the style names of the family the name gives
// before its first comma.
void ZVTextEvalFontSizes(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef &r_result);
void ZVTextEvalFontStyles(ZVExecContext &ctxt, ZVStringRef name, uint32_t size, ZVStringRef &r_result);
// The language name of the character set the display says the family (before its first comma)
// is for; empty for a number the language table does not have.
void ZVTextEvalFontLanguage(ZVExecContext &ctxt, ZVStringRef name, ZVNameRef &r_language);
// The text measured in the object's font: mode empty or "width" gives the width, "size"
// "width,height", "bounds" "left,top,right,bottom" with top minus the ascent (modes in any case);
// another mode fails.
void ZVTextMeasureText(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef text, ZVStringRef mode,
                       ZVStringRef &r_result);
// The "zvencrypt" function: it always fails, giving no value.
void ZVSecurityEvalEncrypt(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef &r_result);
// The paths of the font files in use, newest first.
void ZVEngineGetFontfilesInUse(ZVExecContext &ctxt, uint32_t &r_count, ZVStringRef *&r_paths);
