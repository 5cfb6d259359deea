// What the script core asks of the script modules, which are built above it: whether a key
// names a type the clipboard data or the drag data holds (the Pasteboard module's), and a value
// put into the message-box variable "msg" shown (the message box's). Two concerns, two
// interfaces; the modules implement them (modules/pasteboard_script_host.h,
// modules/message_box_script_host.h).
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"

struct ZVExecContext;

class ZVTransferKeysHost
{
public:
    virtual void EvalIsAmongTheKeysOfTheClipboardData(ZVExecContext &ctxt, ZVNameRef key, bool &r_result) = 0;
    virtual void EvalIsAmongTheKeysOfTheDragData(ZVExecContext &ctxt, ZVNameRef key, bool &r_result) = 0;

protected:
    ~ZVTransferKeysHost() = default;
};

extern ZVWired<ZVTransferKeysHost> ZVTheTransferKeysHost;

class ZVMessageBoxHost
{
public:
    virtual void Show(ZVValueRef value) = 0;

protected:
    ~ZVMessageBoxHost() = default;
};

extern ZVWired<ZVMessageBoxHost> ZVTheMessageBoxHost;
