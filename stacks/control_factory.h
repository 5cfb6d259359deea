// What the engine core needs of the control classes: the constructors of the template objects,
// the tooltip, the default text font and the list of players. The controls fill the table when
// they start; until then no control can be made (the constructors answer none) and the tooltip
// operations do nothing.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVObject;

struct ZVControlServices
{
    ZVObject *(*button_construct)();
    ZVObject *(*graphic_construct)();
    ZVObject *(*scrollbar_construct)();
    ZVObject *(*player_construct)();
    ZVObject *(*eps_construct)();
    // The tooltip object, named "Tool Tip".
    ZVObject *(*tooltip_construct)();
    // Hides the tooltip and cancels its pending show message.
    void (*tooltip_clear)(ZVObject *tooltip);
    // Deletes an object made by one of the constructors.
    void (*object_delete)(ZVObject *object);
    // Tells a player that the tool changed.
    void (*player_tool_changed)(ZVObject *player, uint32_t argument);
    // The pointer moved over the card to the point: the tooltip follows it.
    void (*tooltip_set_target)(ZVObject *card, int16_t x, int16_t y);
    // A creation tool was pressed on the card at the point: the tool's control is made there and
    // sized by the drag that follows. False when the tool makes no control.
    bool (*create_with_tool)(ZVObject *card, uint32_t tool, int16_t x, int16_t y);
    // The card closes or goes: a tip shown over it closes and forgets it.
    void (*tooltip_card_closing)(ZVObject *card);
    // The pointer is over a control with the tip text (none: it left the control): the tooltip
    // takes the text, or drops it.
    void (*tooltip_set_text)(ZVStringRef text);
    // The embedded scrollbars of fields: the range from 0 to the end with the thumb's position
    // and size (also the page) and the line increment, without a message or a redraw; the thumb
    // moved alone (redrawn when it moved); the thumb's position; the border width, the bar
    // growing or shrinking across by the change on each side.
    void (*scrollbar_configure)(ZVObject *scrollbar, double position, double size, double line, double end);
    void (*scrollbar_set_thumb)(ZVObject *scrollbar, double position);
    double (*scrollbar_get_thumb)(ZVObject *scrollbar);
    void (*scrollbar_set_border_width)(ZVObject *scrollbar, uint8_t width);
};

// Installs a layer's table: every entry it leaves empty keeps its default. None restores all
// defaults.
void ZVControlServicesInstall(const ZVControlServices *services);

ZVObject *ZVButtonConstruct();
ZVObject *ZVGraphicConstruct();
ZVObject *ZVScrollbarConstruct();
ZVObject *ZVPlayerConstruct();
ZVObject *ZVEPSConstruct();
ZVObject *ZVTooltipConstruct();
void ZVTooltipClear(ZVObject *tooltip);
// Deletes a control made above; none is ignored.
void ZVControlDelete(ZVObject *object);

// The default font name and size that the controls read (the system start sets them).
struct ZVTextFont
{
    ZVStringRef name; // owned; none until set
    uint16_t size;
};
extern ZVTextFont ZVDefaultTextFont;

// The engine's players, each told of a tool change with argument 0.
extern ZVObject **ZVPlayerList;
extern uint32_t ZVPlayerCount;
void ZVPlayerListToolChanged();
void ZVTooltipFollowPointer(ZVObject *card, int16_t x, int16_t y);
bool ZVControlCreateWithTool(ZVObject *card, uint32_t tool, int16_t x, int16_t y);
void ZVTooltipCardClosing(ZVObject *card);
void ZVControlTooltipSetText(ZVStringRef text);
void ZVEmbeddedScrollbarConfigure(ZVObject *scrollbar, double position, double size, double line, double end);
void ZVEmbeddedScrollbarSetThumb(ZVObject *scrollbar, double position);
// 0 without the control layer.
double ZVEmbeddedScrollbarGetThumb(ZVObject *scrollbar);
void ZVEmbeddedScrollbarSetBorderWidth(ZVObject *scrollbar, uint8_t width);
