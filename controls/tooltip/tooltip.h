// The tooltip window: one engine-wide stack named "Tool Tip" with one card. The card tells it
// where the pointer moves, the control the pointer enters gives it its text, and after the
// "tooltipdelay" it opens beside the pointer, sized to the text, drawing one line per line. It
// closes when the text is cleared or replaced, when the card under it closes, and 5 seconds
// after the last pointer move while it is open. "internal" shows it, "internal2" closes it.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/settings.h"
#include "stacks/card_tooltip.h"
#include "stacks/stack.h"

class ZVDrawingContext;
struct ZVPlatformTextFont;

// (The engine's pointer to it is ZVTooltip of system/settings.h, made by engine open.) Its card
// holds one internal control of its own that draws the tip, so that the window is drawn by the
// redraw like any card. While it exists it is the cards' tooltip (stacks/card_tooltip.h).
class ZVTooltipWindow : public ZVStack, public ZVCardTooltip
{
public:
    ZVObject *face = nullptr; // the control on the card that draws the tip; owned by the stack
    ZVStringRef text = nullptr; // owned; the empty string when none
    int16_t pointerx = 0, pointery = 0;
    ZVCard *target = nullptr; // borrowed
    // The font of the open tip and its measured size.
    ZVPlatformTextFont *font = nullptr;
    uint16_t tipwidth = 0, tipheight = 0, lineheight = 0, ascent = 0;

    ZVTooltipWindow();
    ~ZVTooltipWindow() override;
    void close() override;
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    void destroy() override;
    // Draws the tip into the context over (0, 0, width, height).
    void drawtip(ZVDrawingContext *context);

    void FollowPointer(ZVCard *card, int16_t x, int16_t y) override;
    void CardClosing(ZVCard *card) override;
    void TakeText(ZVStringRef text) override;
};

// A new tooltip window, the engine's one; none when memory runs out.
ZVObject *ZVTooltipNew();

// The state bit of a tip that was shown for its text.
enum : uint32_t
{
    kZVTooltipStateShown = 0x8000,
    kZVTooltipStateWaitForDelay = 0x400000,
};

// The window mode a tip opens in.
constexpr int32_t kZVTooltipWindowMode = 14;
// The stay time of an open tip after the last pointer move.
constexpr uint32_t kZVTooltipStayTime = 5000;

// The one tooltip window while it exists; none without one.
extern ZVTooltipWindow *ZVTooltipObject;

void ZVTooltipSetTarget(ZVTooltipWindow *tooltip, int16_t x, int16_t y, ZVCard *card);
ZVCard *ZVTooltipForgetTarget(ZVTooltipWindow *tooltip, ZVObject *object);
void ZVTooltipSetText(ZVTooltipWindow *tooltip, ZVStringRef text);
void ZVTooltipClearText(ZVTooltipWindow *tooltip);
void ZVTooltipClose(ZVTooltipWindow *tooltip);
void ZVTooltipShow(ZVTooltipWindow *tooltip);
// The theme's extra height of a tip (0 without a theme).
uint16_t ZVTooltipExtraHeight();
// The size a tip of the text takes with the line height: the widest line's width + 8, and
// line height + 3 per line plus the theme's extra.
void ZVTooltipMeasure(ZVStringRef text, uint16_t line_height, uint32_t (*measure)(ZVStringRef line, void *data),
                      void *data, uint16_t extra, uint16_t &r_width, uint16_t &r_height);
