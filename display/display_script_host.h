// The display as the script core and the floors above ask it (script/display_host.h): each
// method asks the current display, and without one answers as the display without windows
// does before it opens. Defined in display/display_none.cpp; engine/wiring.cpp wires it.
#pragma once

#include "script/display_host.h"

class ZVDisplayScriptHost final : public ZVDisplayHost
{
public:
    bool Wait(double seconds, bool dispatch, bool any_event) override;
    bool CheckAbortKey() override;
    void UpdateMenubar(bool force) override;
    uint32_t GetPendingMessageCount() override;
    void CancelMessage(ZVScriptObject *object, ZVNameRef message) override;
    void DelayMessage(ZVScriptObject *object, ZVNameRef message, uint32_t milliseconds) override;
    bool SendMessageInTime(ZVScriptObject *object, ZVNameRef message, double seconds, ZVParameter *parameters) override;
    void CancelMessageId(uint32_t id) override;
    bool ListPendingMessages(ZVStringRef &r_list) override;
    bool ListMovingObjects(ZVStringRef &r_list) override;
    void FreezeMessages(bool frozen) override;
    bool MessagesFrozen() override;
    void DeliverSignals() override;
};
