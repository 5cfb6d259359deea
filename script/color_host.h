// What the script core and the floors above ask of the display's colours: colour text read as
// scripts write it, and the list of colour names. The display implements it
// (display/display_color_host.h); every floor asks it the same way, so that a test's stand-in
// answers for every caller.
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/exec_value.h"

class ZVColorHost
{
public:
    // Three integers 0-255 separated by commas (stored * 257 in the 16-bit channels), an index
    // into the palette of colour text, a "#" hex form or a colour name. False leaves the colour
    // as it was.
    virtual bool ParseColor(ZVStringRef text, ZVColor &r_color) = 0;
    // The same; the name receives the text when it is a colour.
    virtual bool ParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name) = 0;
    // Every colour name, one per line.
    virtual bool ListColorNames(ZVStringRef &r_list) = 0;

protected:
    ~ZVColorHost() = default;
};

extern ZVWired<ZVColorHost> ZVTheColorHost;
