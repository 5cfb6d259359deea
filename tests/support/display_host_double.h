// Stand-ins for the display and its colours that answer as the implementation wired before
// them (the engine's: without an open display, as the display without windows), except where a
// test overrides a method. A test derives for the answers it needs and wires the stand-in for
// its scope.
#pragma once

#include "platform/clock.h"
#include "script/color_host.h"
#include "script/display_host.h"
#include "support/wired_scope.h"

class DisplayHostDouble : public ZVDisplayHost
{
public:
    bool Wait(double seconds, bool dispatch, bool any_event) override
    {
        return base_.Wait(seconds, dispatch, any_event);
    }
    bool CheckAbortKey() override { return base_.CheckAbortKey(); }
    void UpdateMenubar(bool force) override { base_.UpdateMenubar(force); }
    uint32_t GetPendingMessageCount() override { return base_.GetPendingMessageCount(); }
    void CancelMessage(ZVScriptObject *object, ZVNameRef message) override { base_.CancelMessage(object, message); }
    void DelayMessage(ZVScriptObject *object, ZVNameRef message, uint32_t milliseconds) override
    {
        base_.DelayMessage(object, message, milliseconds);
    }
    bool SendMessageInTime(ZVScriptObject *object, ZVNameRef message, double seconds, ZVParameter *parameters) override
    {
        return base_.SendMessageInTime(object, message, seconds, parameters);
    }
    void CancelMessageId(uint32_t id) override { base_.CancelMessageId(id); }
    bool ListPendingMessages(ZVStringRef &r_list) override { return base_.ListPendingMessages(r_list); }
    bool ListMovingObjects(ZVStringRef &r_list) override { return base_.ListMovingObjects(r_list); }
    void FreezeMessages(bool frozen) override { base_.FreezeMessages(frozen); }
    bool MessagesFrozen() override { return base_.MessagesFrozen(); }
    void DeliverSignals() override { base_.DeliverSignals(); }

private:
    ZVDisplayHost &base_ = ZVTheDisplayHost.Get();
};

// The display as a world without the system interface sees it: a wait only lets the time pass,
// for the display without windows keeps its time by the system interface's clock.
class ClocklessDisplayHostDouble : public DisplayHostDouble
{
public:
    bool Wait(double seconds, bool, bool) override
    {
        if (seconds > 0)
            ZVPlatformSleep(seconds >= 86400.0 ? uint64_t(86400000) : uint64_t(seconds * 1000.0));
        return false;
    }
};

class ColorHostDouble : public ZVColorHost
{
public:
    bool ParseColor(ZVStringRef text, ZVColor &r_color) override { return base_.ParseColor(text, r_color); }
    bool ParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name) override
    {
        return base_.ParseColorWithName(text, r_color, r_name);
    }
    bool ListColorNames(ZVStringRef &r_list) override { return base_.ListColorNames(r_list); }

private:
    ZVColorHost &base_ = ZVTheColorHost.Get();
};
