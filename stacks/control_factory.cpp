// The control classes' entries as the engine core calls them, with defaults for a build that has
// no controls yet.
#include "stacks/control_factory.h"

ZVTextFont ZVDefaultTextFont = {nullptr, 0};
ZVObject **ZVPlayerList = nullptr;
uint32_t ZVPlayerCount = 0;

namespace
{
ZVObject *DefaultConstruct() { return nullptr; }
void DefaultObjectOperation(ZVObject *) {}
void DefaultToolChanged(ZVObject *, uint32_t) {}
void DefaultFollow(ZVObject *, int16_t, int16_t) {}
bool DefaultCreate(ZVObject *, uint32_t, int16_t, int16_t) { return false; }
void DefaultCardClosing(ZVObject *) {}
void DefaultSetText(ZVStringRef) {}
void DefaultConfigure(ZVObject *, double, double, double, double) {}
void DefaultSetThumb(ZVObject *, double) {}
double DefaultGetThumb(ZVObject *) { return 0; }
void DefaultSetBorderWidth(ZVObject *, uint8_t) {}

const ZVControlServices kDefaults = {
    DefaultConstruct, DefaultConstruct,       DefaultConstruct,       DefaultConstruct,   DefaultConstruct,
    DefaultConstruct, DefaultObjectOperation, DefaultObjectOperation, DefaultToolChanged, DefaultFollow,
    DefaultCreate,    DefaultCardClosing,     DefaultSetText,         DefaultConfigure,   DefaultSetThumb,
    DefaultGetThumb,  DefaultSetBorderWidth,
};
ZVControlServices s_services = kDefaults;
} // namespace

void ZVControlServicesInstall(const ZVControlServices *services)
{
    s_services = kDefaults;
    if (services == nullptr)
        return;
#define ZV_TAKE(field) if (services->field != nullptr) s_services.field = services->field
    ZV_TAKE(button_construct);
    ZV_TAKE(graphic_construct);
    ZV_TAKE(scrollbar_construct);
    ZV_TAKE(player_construct);
    ZV_TAKE(eps_construct);
    ZV_TAKE(tooltip_construct);
    ZV_TAKE(tooltip_clear);
    ZV_TAKE(object_delete);
    ZV_TAKE(player_tool_changed);
    ZV_TAKE(tooltip_set_target);
    ZV_TAKE(create_with_tool);
    ZV_TAKE(tooltip_card_closing);
    ZV_TAKE(tooltip_set_text);
    ZV_TAKE(scrollbar_configure);
    ZV_TAKE(scrollbar_set_thumb);
    ZV_TAKE(scrollbar_get_thumb);
    ZV_TAKE(scrollbar_set_border_width);
#undef ZV_TAKE
}

ZVObject *ZVButtonConstruct() { return s_services.button_construct(); }
ZVObject *ZVGraphicConstruct() { return s_services.graphic_construct(); }
ZVObject *ZVScrollbarConstruct() { return s_services.scrollbar_construct(); }
ZVObject *ZVPlayerConstruct() { return s_services.player_construct(); }
ZVObject *ZVEPSConstruct() { return s_services.eps_construct(); }
ZVObject *ZVTooltipConstruct() { return s_services.tooltip_construct(); }
void ZVTooltipClear(ZVObject *tooltip)
{
    if (tooltip != nullptr)
        s_services.tooltip_clear(tooltip);
}
void ZVControlDelete(ZVObject *object)
{
    if (object != nullptr)
        s_services.object_delete(object);
}

void ZVTooltipFollowPointer(ZVObject *card, int16_t x, int16_t y) { s_services.tooltip_set_target(card, x, y); }
bool ZVControlCreateWithTool(ZVObject *card, uint32_t tool, int16_t x, int16_t y)
{
    return s_services.create_with_tool(card, tool, x, y);
}

void ZVTooltipCardClosing(ZVObject *card) { s_services.tooltip_card_closing(card); }
void ZVControlTooltipSetText(ZVStringRef text) { s_services.tooltip_set_text(text); }

void ZVPlayerListToolChanged()
{
    for (uint32_t i = 0; i < ZVPlayerCount; i++)
        s_services.player_tool_changed(ZVPlayerList[i], 0);
}

void ZVEmbeddedScrollbarConfigure(ZVObject *scrollbar, double position, double size, double line, double end)
{
    if (scrollbar != nullptr)
        s_services.scrollbar_configure(scrollbar, position, size, line, end);
}
void ZVEmbeddedScrollbarSetThumb(ZVObject *scrollbar, double position)
{
    if (scrollbar != nullptr)
        s_services.scrollbar_set_thumb(scrollbar, position);
}
double ZVEmbeddedScrollbarGetThumb(ZVObject *scrollbar)
{
    return scrollbar != nullptr ? s_services.scrollbar_get_thumb(scrollbar) : 0;
}
void ZVEmbeddedScrollbarSetBorderWidth(ZVObject *scrollbar, uint8_t width)
{
    if (scrollbar != nullptr)
        s_services.scrollbar_set_border_width(scrollbar, width);
}
