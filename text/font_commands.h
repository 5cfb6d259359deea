// The script commands that start and stop using font files (font_commands.cpp): the start and
// stop statements call them; the display loads and unloads the files.
#pragma once

#include "foundation/types.h"
#include "text/font.h"

struct ZVExecContext;

// The font files the scripts use are loaded and unloaded by the current display.
class ZVDisplayFontFiles final : public ZVFontFileLoader
{
public:
    bool Load(ZVStringRef path, bool globally, void *&r_handle) override;
    bool Unload(ZVStringRef path, bool globally, void *handle) override;
};

// The result is "can't load font file" or "can't unload font file" when the file is refused.
void ZVTextExecStartUsingFont(ZVExecContext &ctxt, ZVStringRef path, bool globally);
void ZVTextExecStopUsingFont(ZVExecContext &ctxt, ZVStringRef path);
