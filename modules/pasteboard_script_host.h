// The clipboard and drag data's keys as the script core asks them (script/module_host.h).
// Defined in modules/pasteboard.cpp; engine/wiring.cpp wires it.
#pragma once

#include "script/module_host.h"

class ZVPasteboardScriptHost final : public ZVTransferKeysHost
{
public:
    void EvalIsAmongTheKeysOfTheClipboardData(ZVExecContext &ctxt, ZVNameRef key, bool &r_result) override;
    void EvalIsAmongTheKeysOfTheDragData(ZVExecContext &ctxt, ZVNameRef key, bool &r_result) override;
};
