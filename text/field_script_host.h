// Fields as the script core and the modules ask them (script/field_host.h). Defined in
// text/field.cpp; engine/wiring.cpp wires it.
#pragma once

#include "script/field_host.h"

class ZVFieldScriptHost final : public ZVFieldHost
{
public:
    bool SetTextRange(ZVObject *field, ZVObject *card, uint32_t start, uint32_t end, ZVStringRef text) override;
    bool SetPlainText(ZVObject *field, ZVObject *card, ZVStringRef text) override;
};
