// What the script core asks of the display, which is built above it: a table of function
// pointers that the display fills when it opens. Until then, and for every entry it leaves
// empty, a default answers: the wait only lets the time pass, there is no abort key and no
// pending message, and colours are read in their three-integer form.
#pragma once

#include "foundation/types.h"
#include "script/exec_value.h"

class ZVObject;
struct ZVParameter;

// Features HasFeature is asked about.
enum : uint32_t
{
    kZVDisplayFeatureFileDialogs = 1,
    kZVDisplayFeatureColorDialog = 2,
    kZVDisplayFeaturePrintDialog = 3,
};

struct ZVDisplayServices
{
    bool (*wait)(double seconds, bool dispatch, bool any_event); // true when aborted
    void (*ping)();
    bool (*check_abort_key)();
    bool (*has_feature)(uint32_t feature);
    void (*update_menubar)(bool force);
    uint32_t (*get_pending_message_count)();
    void (*cancel_message)(ZVObject *object, ZVNameRef message);
    void (*delay_message)(ZVObject *object, ZVNameRef message, uint32_t milliseconds);
    void (*freeze_messages)(bool frozen);
    bool (*messages_frozen)();
    void (*deliver_signals)();
    bool (*parse_color)(ZVStringRef text, ZVColor &r_color);
    // The name receives the text when it is a colour.
    bool (*parse_color_with_name)(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name);
    // A message with its parameters (taken over), due in the seconds from now; its id goes to the
    // result. False (parameters freed) when the queue is full or there is no display.
    bool (*send_in_time)(ZVObject *object, ZVNameRef message, double seconds, ZVParameter *parameters);
    // Removes the pending message with the id; unknown ids are ignored.
    void (*cancel_message_id)(uint32_t id);
    // One line per scheduled script message: id, fire time, name, long id of the target.
    bool (*list_pending_messages)(ZVStringRef &r_list);
    // The long ids of the objects moving along a path, one per line.
    bool (*list_moving_objects)(ZVStringRef &r_list);
    // Every colour name, one per line.
    bool (*list_color_names)(ZVStringRef &r_list);
};

void ZVDisplayServicesInstall(const ZVDisplayServices *services);
const ZVDisplayServices &ZVDisplayServicesGet();

// The display without a user interface waits by sleeping and dispatches nothing.
bool ZVDisplayWait(double seconds, bool dispatch, bool any_event);
void ZVDisplayPing();
bool ZVDisplayCheckAbortKey();
bool ZVDisplayHasFeature(uint32_t feature);
void ZVDisplayUpdateMenubar(bool force);
uint32_t ZVDisplayGetPendingMessageCount();
void ZVDisplayCancelMessage(ZVObject *object, ZVNameRef message);
void ZVDisplayDelayMessage(ZVObject *object, ZVNameRef message, uint32_t milliseconds);
void ZVDisplayFreezeMessages(bool frozen);
bool ZVDisplayMessagesFrozen();
void ZVDisplayDeliverSignals();
bool ZVDisplaySendMessageInTime(ZVObject *object, ZVNameRef message, double seconds, ZVParameter *parameters);
void ZVDisplayCancelMessageId(uint32_t id);
bool ZVDisplayListPendingMessages(ZVStringRef &r_list);
bool ZVDisplayListMovingObjects(ZVStringRef &r_list);
bool ZVDisplayListColorNames(ZVStringRef &r_list);
// Three integers 0-255 separated by commas (stored * 257 in the 16-bit channels); the display,
// once installed, also knows its colour table and colour names. False leaves the colour as it was.
bool ZVDisplayParseColor(ZVStringRef text, ZVColor &r_color);
bool ZVDisplayParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name);
