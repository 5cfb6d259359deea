// The display's colour text and colour names as the script core and the floors above ask them
// (script/color_host.h). Defined in display/display_colors.cpp; engine/wiring.cpp wires it.
#pragma once

#include "script/color_host.h"

class ZVDisplayColorHost final : public ZVColorHost
{
public:
    bool ParseColor(ZVStringRef text, ZVColor &r_color) override;
    bool ParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name) override;
    bool ListColorNames(ZVStringRef &r_list) override;
};
