// What the script core and the floors above ask of the display, which is built above the
// script core: waiting in its event loop, the abort key, the menu bar, the messages it holds
// for later and the moves it runs. The display implements it (display/display_script_host.h);
// every floor asks it the same way, so that a test's stand-in answers for every caller.
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"

class ZVScriptObject;
struct ZVParameter;

class ZVDisplayHost
{
public:
    // Runs the event loop for the seconds (dispatching events when asked, returning at any
    // event when asked); true when the wait was aborted or the engine is quitting.
    virtual bool Wait(double seconds, bool dispatch, bool any_event) = 0;
    virtual bool CheckAbortKey() = 0;
    virtual void UpdateMenubar(bool force) = 0;

    virtual uint32_t GetPendingMessageCount() = 0;
    // Removes the object's pending messages of the name (none: all of them, and its move ends).
    virtual void CancelMessage(ZVScriptObject *object, ZVNameRef message) = 0;
    // The message to the object again in the milliseconds, in place of one pending.
    virtual void DelayMessage(ZVScriptObject *object, ZVNameRef message, uint32_t milliseconds) = 0;
    // A message with its parameters (taken over), due in the seconds from now; its id goes to the
    // result. False (parameters freed) when the queue is full or there is no display.
    virtual bool SendMessageInTime(ZVScriptObject *object, ZVNameRef message, double seconds,
                                   ZVParameter *parameters) = 0;
    // Removes the pending message with the id; unknown ids are ignored.
    virtual void CancelMessageId(uint32_t id) = 0;
    // One line per scheduled script message: id, fire time, name, long id of the target.
    virtual bool ListPendingMessages(ZVStringRef &r_list) = 0;
    // The long ids of the objects moving along a path, one per line.
    virtual bool ListMovingObjects(ZVStringRef &r_list) = 0;
    // Moves stand still while frozen.
    virtual void FreezeMessages(bool frozen) = 0;
    virtual bool MessagesFrozen() = 0;
    // Sends the signals counted since the last pass to the default card.
    virtual void DeliverSignals() = 0;

protected:
    ~ZVDisplayHost() = default;
};

extern ZVWired<ZVDisplayHost> ZVTheDisplayHost;
