// The control classes fill the table through which the stack layer makes controls and drives the
// tooltip, and each class registers its own property table and record hooks.
#include "controls/controls_install.h"

#include <new>

#include "controls/button/button.h"
#include "controls/color_palette/color_palette.h"
#include "controls/eps/eps.h"
#include "controls/graphic/graphic.h"
#include "controls/magnifier/magnifier.h"
#include "controls/player/player.h"
#include "controls/scrollbar/scrollbar.h"
#include "controls/tooltip/tooltip.h"
#include "stacks/card.h"
#include "stacks/control.h"
#include "stacks/control_factory.h"
#include "stacks/control_tracking.h"

namespace
{
ZVObject *NewTooltip() { return new (std::nothrow) ZVTooltipWindow(); }
void ClearTooltip(ZVObject *)
{
    if (ZVTooltipObject != nullptr)
        ZVTooltipClearText(ZVTooltipObject);
}
void DeleteControl(ZVObject *object) { ZVObjectDelete(object); }
// The embedded scrollbars; any other object is left alone.
void ConfigureScrollbar(ZVObject *object, double position, double size, double line, double end)
{
    if (ZVScrollbar *bar = ZVObjectAsScrollbar(object))
        ZVScrollbarConfigure(bar, position, size, line, end);
}
void SetScrollbarThumb(ZVObject *object, double position)
{
    if (ZVScrollbar *bar = ZVObjectAsScrollbar(object))
        ZVScrollbarSetThumbPos(bar, position);
}
double GetScrollbarThumb(ZVObject *object)
{
    ZVScrollbar *bar = ZVObjectAsScrollbar(object);
    return bar != nullptr ? ZVScrollbarGetThumbPos(bar) : 0;
}
void SetScrollbarBorderWidth(ZVObject *object, uint8_t width)
{
    if (ZVScrollbar *bar = ZVObjectAsScrollbar(object))
        ZVScrollbarSetBorderWidth(bar, width);
}
void FollowPointer(ZVObject *card, int16_t x, int16_t y)
{
    if (ZVTooltipObject != nullptr && card != nullptr && card->gettype() == kZVObjectTypeCard)
        ZVTooltipSetTarget(ZVTooltipObject, x, y, static_cast<ZVCard *>(card));
}
void CardClosing(ZVObject *card)
{
    if (ZVTooltipObject != nullptr && ZVTooltipForgetTarget(ZVTooltipObject, card) == card)
        ZVTooltipClose(ZVTooltipObject);
}
void SetTooltipText(ZVStringRef text)
{
    if (ZVTooltipObject == nullptr)
        return;
    if (text != nullptr)
        ZVTooltipSetText(ZVTooltipObject, text);
    else
        ZVTooltipClearText(ZVTooltipObject);
}
} // namespace

void ZVControlsInitialize()
{
    ZVControlBaseInitialize();
    ZVControlServices services = {};
    services.tooltip_construct = NewTooltip;
    services.tooltip_clear = ClearTooltip;
    services.object_delete = DeleteControl;
    services.tooltip_set_target = FollowPointer;
    services.create_with_tool = ZVControlCreateForTool;
    services.button_construct = ZVButtonNew;
    services.tooltip_card_closing = CardClosing;
    services.tooltip_set_text = SetTooltipText;
    services.scrollbar_construct = ZVScrollbarNew;
    services.graphic_construct = ZVGraphicNew;
    services.eps_construct = ZVEPSNew;
    services.player_construct = ZVPlayerNew;
    services.scrollbar_configure = ConfigureScrollbar;
    services.scrollbar_set_thumb = SetScrollbarThumb;
    services.scrollbar_get_thumb = GetScrollbarThumb;
    services.scrollbar_set_border_width = SetScrollbarBorderWidth;
    ZVControlServicesInstall(&services);
    ZVButtonsInitialize();
    ZVScrollbarsInitialize();
    ZVGraphicsInitialize();
    ZVPlayersInitialize();
    ZVEPSInitialize();
    ZVColorPalettesInitialize();
    ZVMagnifiersInitialize();
}
