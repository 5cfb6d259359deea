// The table through which the script core reaches the display, with the defaults that stand in
// until the display installs its own: no windows, nothing pending, colours as three integers.
#include "script/display_host.h"

#include "foundation/foundation.h"
#include "platform/clock.h"
#include "system/service_tables.h"
#include "script/parameter.h"

namespace
{
void DefaultNothing() {}
void DefaultFlag(bool) {}

// With no windows there is nothing to dispatch: the wait only lets the time pass.
bool DefaultWait(double seconds, bool, bool)
{
    if (seconds > 0)
        ZVPlatformSleep(seconds >= 86400.0 ? uint64_t(86400000) : uint64_t(seconds * 1000.0));
    return false;
}
bool DefaultCheckAbortKey() { return false; }
bool DefaultHasFeature(uint32_t) { return false; }
uint32_t DefaultGetPendingMessageCount() { return 0; }
void DefaultObjectMessage(ZVObject *, ZVNameRef) {}
void DefaultDelayMessage(ZVObject *, ZVNameRef, uint32_t) {}
bool DefaultSendInTime(ZVObject *, ZVNameRef, double, ZVParameter *parameters)
{
    ZVParameterDeleteChain(parameters);
    return false;
}
void DefaultCancelMessageId(uint32_t) {}
bool DefaultEmptyList(ZVStringRef &r_list)
{
    r_list = ZVValueRetain(ZVEmptyString);
    return true;
}
bool DefaultFalse() { return false; }

// Reads one decimal channel 0-255 at the position, after optional blanks.
bool ReadChannel(ZVStringRef text, uint32_t &x_index, uint16_t &r_channel)
{
    uint32_t length = ZVStringGetLength(text);
    while (x_index < length && (ZVStringGetCharAtIndex(text, x_index) == ' ' ||
                                ZVStringGetCharAtIndex(text, x_index) == '\t'))
        x_index++;
    uint32_t value = 0, digits = 0;
    while (x_index < length)
    {
        unichar_t unit = ZVStringGetCharAtIndex(text, x_index);
        if (unit < '0' || unit > '9')
            break;
        value = value * 10 + (unit - '0');
        if (value > 255)
            return false;
        digits++;
        x_index++;
    }
    while (x_index < length && (ZVStringGetCharAtIndex(text, x_index) == ' ' ||
                                ZVStringGetCharAtIndex(text, x_index) == '\t'))
        x_index++;
    if (digits == 0)
        return false;
    r_channel = uint16_t(value * 257);
    return true;
}

// The three-integer form; the colour table and the colour names are the display's own.
bool DefaultParseColor(ZVStringRef text, ZVColor &r_color)
{
    uint32_t index = 0, length = ZVStringGetLength(text);
    uint16_t channels[3];
    for (int i = 0; i < 3; i++)
    {
        if (i > 0)
        {
            if (index >= length || ZVStringGetCharAtIndex(text, index) != ',')
                return false;
            index++;
        }
        if (!ReadChannel(text, index, channels[i]))
            return false;
    }
    if (index != length)
        return false;
    r_color.red = channels[0];
    r_color.green = channels[1];
    r_color.blue = channels[2];
    return true;
}
bool DefaultParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name)
{
    if (!DefaultParseColor(text, r_color))
        return false;
    r_name = nullptr;
    return true;
}

const ZVDisplayServices kDefaultDisplayServices = {
    DefaultWait,
    DefaultNothing,
    DefaultCheckAbortKey,
    DefaultHasFeature,
    DefaultFlag,
    DefaultGetPendingMessageCount,
    DefaultObjectMessage,
    DefaultDelayMessage,
    DefaultFlag,
    DefaultFalse,
    DefaultNothing,
    DefaultParseColor,
    DefaultParseColorWithName,
    DefaultSendInTime,
    DefaultCancelMessageId,
    DefaultEmptyList,
    DefaultEmptyList,
    DefaultEmptyList,
};

ZVDisplayServices s_display_services = kDefaultDisplayServices;
} // namespace

void ZVDisplayServicesInstall(const ZVDisplayServices *services)
{
    ZVServicesInstallOrDefault(s_display_services, services, kDefaultDisplayServices);
}
const ZVDisplayServices &ZVDisplayServicesGet() { return s_display_services; }

bool ZVDisplayWait(double seconds, bool dispatch, bool any_event)
{
    return s_display_services.wait(seconds, dispatch, any_event);
}
void ZVDisplayPing() { s_display_services.ping(); }
bool ZVDisplayCheckAbortKey() { return s_display_services.check_abort_key(); }
bool ZVDisplayHasFeature(uint32_t feature) { return s_display_services.has_feature(feature); }
void ZVDisplayUpdateMenubar(bool force) { s_display_services.update_menubar(force); }
uint32_t ZVDisplayGetPendingMessageCount() { return s_display_services.get_pending_message_count(); }
void ZVDisplayCancelMessage(ZVObject *object, ZVNameRef message) { s_display_services.cancel_message(object, message); }
void ZVDisplayDelayMessage(ZVObject *object, ZVNameRef message, uint32_t milliseconds)
{
    s_display_services.delay_message(object, message, milliseconds);
}
void ZVDisplayFreezeMessages(bool frozen) { s_display_services.freeze_messages(frozen); }
bool ZVDisplayMessagesFrozen() { return s_display_services.messages_frozen(); }
void ZVDisplayDeliverSignals() { s_display_services.deliver_signals(); }
bool ZVDisplaySendMessageInTime(ZVObject *object, ZVNameRef message, double seconds, ZVParameter *parameters)
{
    return s_display_services.send_in_time(object, message, seconds, parameters);
}
void ZVDisplayCancelMessageId(uint32_t id) { s_display_services.cancel_message_id(id); }
bool ZVDisplayListPendingMessages(ZVStringRef &r_list) { return s_display_services.list_pending_messages(r_list); }
bool ZVDisplayListMovingObjects(ZVStringRef &r_list) { return s_display_services.list_moving_objects(r_list); }
bool ZVDisplayListColorNames(ZVStringRef &r_list) { return s_display_services.list_color_names(r_list); }
bool ZVDisplayParseColor(ZVStringRef text, ZVColor &r_color) { return s_display_services.parse_color(text, r_color); }
bool ZVDisplayParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name)
{
    return s_display_services.parse_color_with_name(text, r_color, r_name);
}
