// The message box as the script core asks it to show "msg" (script/module_host.h). Defined in
// modules/message_box.cpp; engine/wiring.cpp wires it.
#pragma once

#include "script/module_host.h"

class ZVMessageBoxScriptHost final : public ZVMessageBoxHost
{
public:
    void Show(ZVValueRef value) override;
};
