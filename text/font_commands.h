// The script commands that start and stop using font files (font_commands.cpp): the start and
// stop statements call them; the display loads and unloads the files.
#pragma once

#include "foundation/types.h"

struct ZVExecContext;

// The result is "can't load font file" or "can't unload font file" when the file is refused.
void ZVTextExecStartUsingFont(ZVExecContext &ctxt, ZVStringRef path, bool globally);
void ZVTextExecStopUsingFont(ZVExecContext &ctxt, ZVStringRef path);
