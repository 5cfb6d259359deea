// Button drawing through the drawing context in the engine's own looks: the fill and border by
// style and state, the default ring, label lines with their mnemonic underline and accelerator
// text, the check and radio marks, the pressed offset, embossed disabled text, the dotted focus
// rectangle, the cascade arrow and the tab strip. Colours are chosen by colour index; drawing
// reversed swaps the back and hilite colours.
#include <string>
#include <vector>

#include "controls/button/button.h"
#include "stacks/control_draw.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_appearance.h"
#include "stacks/menu_stack.h"
#include "display/theme.h"
#include "stacks/stack.h"

namespace
{
bool IsHilited(ZVButton *button) { return (button->state & kZVButtonStateHilited) != 0; }
bool IsArmed(ZVButton *button) { return (button->state & kZVButtonStateArmed) != 0; }
// Answers true when at least one of the given bits is set, so a mask of several flags reads as
// "any of these", not "all of these".
bool Has(ZVButton *button, uint32_t bits) { return (button->flags & bits) != 0; }

// The last argument of ZVObjectSetForeground is fixed at false here. The fill and the label in
// ZVButtonDraw call that function directly, because for the menu-item look they pass true.
void Color(ZVButton *button, ZVDrawingContext *context, uint32_t index, bool reversed)
{
    ZVObjectSetForeground(button, context, index, reversed, false);
}

// A positive amount shrinks the rectangle on all four sides and a negative one grows it, which is
// how the default ring is placed outside the face. A 20 by 10 rectangle at (5, 5) inset by -1
// becomes 22 by 12 at (4, 4).
ZVRectangle Inset(const ZVRectangle &r, int32_t by)
{
    // The new size is worked out signed so that a rectangle too small for the inset can be caught:
    // 10 by 4 inset by 3 gives 4 by -2, and the height becomes 0. Cast straight to uint16_t, the
    // -2 would turn into 65534.
    int32_t w = int32_t(r.width) - 2 * by, h = int32_t(r.height) - 2 * by;
    return {int16_t(r.x + by), int16_t(r.y + by), uint16_t(w < 0 ? 0 : w), uint16_t(h < 0 ? 0 : h)};
}

// Splits at each newline and keeps empty pieces: "a\n\nb" gives three lines, and a trailing
// newline gives a last empty one. The result holds at least one line even for empty text, which
// lets ZVButtonDraw read lines[0] without a test.
std::vector<std::u16string> LabelLines(ZVStringRef label)
{
    std::vector<std::u16string> lines;
    std::u16string text = ZVMenuTextOf(label);
    size_t start = 0;
    for (;;)
    {
        size_t end = text.find(u'\n', start);
        lines.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The current theme draws the widget with the button's theme state, leaving the hole (when
// given) unpainted; false when there is no theme or it has no such widget.
bool ThemeDraw(ZVButton *button, ZVDrawingContext *context, ZVThemeWidgetType type, const ZVRectangle &rect,
               int32_t more_state, const ZVRectangle *hole = nullptr)
{
    if (ZVCurrentTheme == nullptr || !ZVCurrentTheme->IsSupported(type))
        return false;
    ZVWidgetInfo info = {};
    info.type = uint32_t(type);
    button->getwidgetinfo(info);
    // The state is what getwidgetinfo reports for the button with the caller's extra bits added,
    // such as the default-button state. The hole is passed as a pointer to the caller's rectangle,
    // and the data kind beside it says whether there is one, so the two have to be chosen
    // together.
    ZVThemeWidget widget = {type, int32_t(info.state) | more_state, 0, kZVThemePartNone,
                            hole != nullptr ? kZVThemeDataRectangle : kZVThemeDataNone, hole, 0};
    return ZVCurrentTheme->DrawWidget(context, widget, rect);
}

// A button with a back colour or pattern of its own keeps it under the theme's frame.
bool HasOwnBack(ZVButton *button)
{
    return ZVObjectGetColorSlot(button, kZVColorSlotBack) != nullptr ||
           ZVObjectGetPatternSlot(button, kZVColorSlotBack) != nullptr;
}

// A pulldown button in its stack's menu-bar group.
bool InMenuBar(ZVButton *button)
{
    ZVStack *stack = button->getstack();
    ZVObject *group = button->owner;
    // The null tests stand before the uses they guard: the stack before its menubar name, and the
    // group before its type and name. The name comparison ignores case, and another menu style or
    // menu mode inside the same group does not count.
    return stack != nullptr && stack->menubar != nullptr && group != nullptr && group->gettype() == kZVObjectTypeGroup &&
           group->name != nullptr && ZVNameIsEqualToCaseless(group->name, stack->menubar) &&
           ZVButtonGetStyle(button) == kZVButtonStyleMenu && button->menumode == kZVButtonMenuPulldown;
}

// An item of a built menu, or a pulldown of the menu bar, drawn by the theme's menu drawing;
// false when the theme draws no menus.
bool ThemeDrawMenuEntry(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r)
{
    // ZVCurrentTheme is used here without a test, unlike in ThemeDraw, so the caller has to know
    // that a theme is set. ZVButtonDraw calls this inside its own theme branch. A nonzero
    // entrykind is handled first, so a built menu entry does not reach the menu-bar test.
    bool disabled = Has(button, kZVObjectFlagDisabled);
    bool highlighted = IsArmed(button) || (button->state & kZVControlStateFocused) != 0;
    if (button->entrykind != 0)
    {
        uint8_t style = ZVButtonGetStyle(button);
        ZVThemeMenuItem item = {};
        // Entry kind 2 is a separator. It is not shown pressed even while armed or focused, and
        // ZVButtonDraw skips the label for the same kind.
        item.separator = button->entrykind == 2;
        item.pressed = highlighted && !item.separator;
        item.disabled = disabled;
        // The mark tells the theme which kind of sign belongs to the item: 1 for a check box, 2
        // for a radio button, 0 for none. Whether that sign is on travels separately in hilited.
        item.mark = style == kZVButtonStyleCheckbox ? 1 : style == kZVButtonStyleRadio ? 2 : 0;
        item.hilited = IsHilited(button);
        item.cascade = style == kZVButtonStyleMenu && button->menumode == kZVButtonMenuCascade;
        return ZVCurrentTheme->DrawMenuItem(context, r, item);
    }
    if (InMenuBar(button))
        return ZVCurrentTheme->DrawMenuBarItem(context, r, (button->state & kZVButtonStateMenuOpen) != 0,
                                               button->hovering || highlighted, disabled);
    return false;
}

// The themed mark of a check box or radio button: 13 by 13 left of the label.
bool ThemeDrawMark(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r, ZVThemeWidgetType type)
{
    // An autoArm button has no box of its own. Answering false sends ZVButtonDraw on to
    // DrawCheckMark or DrawRadioMark, which outside "Motif" then draw just the tick or the dot.
    if (Has(button, kZVButtonFlagAutoArm))
        return false;
    // The box is centred on the height and lowered by one: with r.y 20 and a height of 23 the top
    // is 20 + 5 + 1 = 26. DrawCheckMark uses the same formula, so themed and unthemed boxes stand
    // in the same place and the label position suits both.
    ZVRectangle box = {int16_t(r.x + button->leftmargin - 2), int16_t(r.y + (int32_t(r.height) - 13) / 2 + 1), 13, 13};
    return ThemeDraw(button, context, type, box, 0);
}

// Shared by the "Macintosh" check box and radio button as their fill while pressed inside, and
// used for one shading line of the tick. MacDrawTabs holds a constant of its own with the same
// values, so a change of tone has to be made in both places.
const ZVColor kZVPressedGray = {0x707070, 0x7070, 0x7070, 0x7070, 0};

// A check box's or radio button's box: the button's own back colour (or pattern) when it has one,
// else the display gray while pressed inside, else white.
void SetBoxColor(ZVButton *button, ZVDrawingContext *context)
{
    // The button's own back is asked for first, so a box with such a colour or pattern looks the
    // same whether or not the button is pressed inside.
    if (HasOwnBack(button))
        Color(button, context, kZVColorSlotBack, false);
    else if (ZVButtonIsPressedInside(button))
        context->SetForeground(context->GetGray());
    else
        context->SetForeground(context->GetWhite());
}

// Each look has its own way out. "Motif" shows the state by bevel and fill and has no tick.
// "Macintosh" without autoArm draws its box and tick and returns. What remains, including
// "Macintosh" with autoArm, runs through the sunken box and the polygon tick at the end.
void DrawCheckMark(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r, bool menu_item_look)
{
    int16_t x = int16_t(r.x + button->leftmargin - 2);
    int16_t y = int16_t(r.y + (int32_t(r.height) - 13) / 2 + 1);
    bool auto_arm = Has(button, kZVButtonFlagAutoArm), disabled = Has(button, kZVObjectFlagDisabled);
    if (ZVLookAndFeel == kZVLookAndFeelMotif)
    {
        // The "Motif" box sits two pixels right of and one above the common position. It is 13
        // wide with a border of 2 on each side, which leaves the 9 by 9 interior filled below.
        ZVRectangle box = {int16_t(x + 2), int16_t(y - 1), 13, 13};
        if (Has(button, kZVObjectFlagThreeD))
            ZVObjectDraw3DBorder(button, context, box, IsHilited(button) ? kZVBevelSunken : kZVBevelRaised, 2);
        else
            ZVObjectDrawBorder(button, context, box, 2);
        // Hilited, the interior is asked for reversed and so takes the hilite colour. Together
        // with the sunken bevel that is the whole sign that the box is on.
        Color(button, context, kZVColorSlotBack, IsHilited(button));
        context->FillRect({int16_t(box.x + 2), int16_t(box.y + 2), 9, 9}, false);
        return;
    }
    if (ZVLookAndFeel == kZVLookAndFeelMacintosh && !auto_arm)
    {
        // The outline is 12 by 12 and the face inside it 10 by 10; u and v are the corner of that
        // face, from which the tick's points are counted.
        ZVRectangle box = {x, y, 12, 12}, inner = Inset(box, 1);
        int16_t u = inner.x, v = inner.y;
        // A disabled "Macintosh" box is a gray outline of the inner rectangle and nothing more:
        // the return comes before the fill and the tick, so the hilited state does not show.
        if (disabled)
        {
            context->SetForeground(context->GetGray());
            context->StrokeRect(inner, true);
            return;
        }
        bool pressed = ZVButtonIsPressedInside(button);
        if (pressed)
            context->SetForeground(kZVPressedGray);
        else
            Color(button, context, kZVColorSlotBack, false);
        context->FillRect(inner, false);
        ZVObjectDraw3DBorder(button, context, inner, pressed ? kZVBevelSunken : kZVBevelRaised, 1);
        if (IsHilited(button))
        {
            // The tick is one open path: down from (1, 4) to (4, 7), up to (11, 0), then back one
            // pixel inside itself through (10, 0) and (4, 6) to (2, 4). The two parallel runs give
            // the stroke its thickness without a wider line.
            ZVPoint mark[6] = {{int16_t(u + 1), int16_t(v + 4)}, {int16_t(u + 4), int16_t(v + 7)}, {int16_t(u + 11), v},
                               {int16_t(u + 10), v}, {int16_t(u + 4), int16_t(v + 6)}, {int16_t(u + 2), int16_t(v + 4)}};
            context->SetForeground(context->GetBlack());
            context->DrawLines(mark, 6, false);
            ZVPoint shade[4] = {{int16_t(u + 2), int16_t(v + 6)}, {int16_t(u + 4), int16_t(v + 8)}, {int16_t(u + 5), int16_t(v + 8)},
                                {int16_t(u + 12), int16_t(v + 1)}};
            Color(button, context, kZVColorSlotShadow, false);
            context->DrawLines(shade, 4, false);
            context->SetForeground(kZVPressedGray);
            context->DrawLine(int16_t(u + 4), int16_t(v + 8), int16_t(u + 11), int16_t(v + 1));
        }
        // The black outline comes last because the tick and its shade reach past the 10-pixel
        // face: u + 11 is x + 12. Stroked earlier, the outline would be broken where they cross
        // it.
        context->SetForeground(context->GetBlack());
        context->StrokeRect(box, true);
        return;
    }
    ZVRectangle box = {x, y, 13, 13};
    if (!auto_arm)
    {
        ZVObjectDraw3DBorder(button, context, box, kZVBevelSunken, 2);
        // A disabled box gets its bevel but no fill, so what ZVButtonDraw painted behind the
        // button shows inside it. The tick below is still drawn when the button is hilited.
        if (!disabled)
        {
            SetBoxColor(button, context);
            context->FillRect({int16_t(x + 2), int16_t(y + 2), 9, 9}, false);
        }
    }
    if (!IsHilited(button))
        return;
    int16_t u = int16_t(x + 2), v = int16_t(y + 2);
    // Three points along the top of the tick and the same three shifted down by 3, walked in the
    // opposite direction: (1, 3), (3, 5), (8, 0), then (8, 3), (3, 8), (1, 6). That makes an even
    // stroke, 3 high, inside the 9 by 9 interior.
    ZVPoint check[6] = {{int16_t(u + 1), int16_t(v + 3)}, {int16_t(u + 3), int16_t(v + 5)}, {int16_t(u + 8), v},
                        {int16_t(u + 8), int16_t(v + 3)}, {int16_t(u + 3), int16_t(v + 8)}, {int16_t(u + 1), int16_t(v + 6)}};
    context->SetForeground(menu_item_look && IsArmed(button) ? context->GetWhite() : context->GetBlack());
    context->FillPolygon(check, 6);
}

// Draws an open path through offsets counted from (b, c); with b 20 and c 50 the offset {0, 3}
// lands on (20, 53). The local array holds 12 points, so count must not be larger; the callers
// pass 12 and 10.
void DrawArc(ZVDrawingContext *context, int16_t b, int16_t c, const int8_t (*points)[2], uint16_t count)
{
    ZVPoint p[12];
    for (uint16_t i = 0; i < count; i++)
        p[i] = {int16_t(b + points[i][0]), int16_t(c + points[i][1])};
    context->DrawLines(p, count, false);
}

// The "Macintosh" radio pictures, 16 x 16 round (b + 4, c): a disc outlined in black, white or
// in the pressed gray, with a black dot when on.
void DrawMacRadio(ZVButton *button, ZVDrawingContext *context, int16_t b, int16_t c)
{
    ZVRectangle circle = {int16_t(b + 4 - 6), int16_t(c - 6), 12, 12};
    // Only the pressed state is looked at here. A back colour of the button's own does not tint
    // this disc, unlike the disc of the other radio picture, which goes through SetBoxColor.
    if (ZVButtonIsPressedInside(button))
        context->SetForeground(kZVPressedGray);
    else
        context->SetForeground(context->GetWhite());
    context->FillSector(circle, 0, 360, false);
    context->SetForeground(context->GetBlack());
    context->StrokeArc(circle, 0, 360, true);
    // No colour is set for the dot: it relies on the black left by the outline just above. The dot
    // is the same circle at half the radius, 3 instead of 6, round the same centre.
    if (IsHilited(button))
        context->FillSector({int16_t(b + 4 - 3), int16_t(c - 3), 6, 6}, 0, 360, false);
}

// The picture hangs on b, the left margin, and c, the middle row of the rectangle. "Motif" draws a
// diamond and an enabled "Macintosh" button a disc. The rest, a disabled "Macintosh" button
// included, goes through the two rings below. With autoArm and outside "Motif" just the dot is
// left.
void DrawRadioMark(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r, bool menu_item_look)
{
    int16_t b = int16_t(r.x + button->leftmargin), c = int16_t(r.y + r.height / 2);
    bool auto_arm = Has(button, kZVButtonFlagAutoArm), disabled = Has(button, kZVObjectFlagDisabled);
    if (ZVLookAndFeel == kZVLookAndFeelMotif)
    {
        bool hilited = IsHilited(button);
        // The diamond is filled first and the two bands are laid over its rim. Each band runs
        // along the outer edge from one side corner to the other and returns along an inner edge,
        // so filling it leaves the middle of the diamond visible.
        ZVPoint diamond[4] = {{b, int16_t(c - 1)}, {int16_t(b + 6), int16_t(c - 6)}, {int16_t(b + 12), int16_t(c - 1)}, {int16_t(b + 6), int16_t(c + 5)}};
        ZVPoint upper[6] = {{b, int16_t(c - 1)}, {int16_t(b + 6), int16_t(c - 6)}, {int16_t(b + 12), int16_t(c - 1)},
                            {int16_t(b + 9), int16_t(c - 1)}, {int16_t(b + 6), int16_t(c - 3)}, {int16_t(b + 3), int16_t(c - 1)}};
        ZVPoint lower[6] = {{int16_t(b + 12), int16_t(c - 1)}, {int16_t(b + 6), int16_t(c + 5)}, {b, int16_t(c - 1)},
                            {int16_t(b + 3), int16_t(c - 1)}, {int16_t(b + 6), int16_t(c + 2)}, {int16_t(b + 9), int16_t(c - 1)}};
        Color(button, context, kZVColorSlotBack, hilited);
        context->FillPolygon(diamond, 4);
        bool threed = Has(button, kZVObjectFlagThreeD);
        // With threeD the upper and lower bands take the two bevel colours, asked for reversed
        // while hilited. Without it both bands use the border colour and are not reversed, so the
        // state shows in the fill alone.
        Color(button, context, threed ? kZVColorSlotTop : kZVColorSlotBorder, hilited && threed);
        context->FillPolygon(upper, 6);
        Color(button, context, threed ? kZVColorSlotBottom : kZVColorSlotBorder, hilited && threed);
        context->FillPolygon(lower, 6);
        return;
    }
    if (ZVLookAndFeel == kZVLookAndFeelMacintosh && !auto_arm && !disabled)
    {
        DrawMacRadio(button, context, b, c);
        return;
    }
    if (!auto_arm)
    {
        static const int8_t kOuterUpper[12][2] = {{0, 3}, {0, 2}, {-1, 1}, {-1, -2}, {0, -3}, {0, -4},
                                                  {1, -5}, {2, -5}, {3, -6}, {6, -6}, {7, -5}, {8, -5}};
        static const int8_t kOuterLower[12][2] = {{1, 4}, {2, 4}, {3, 5}, {6, 5}, {7, 4}, {8, 4},
                                                  {9, 3}, {9, 2}, {10, 1}, {10, -2}, {9, -3}, {9, -4}};
        static const int8_t kInnerUpper[10][2] = {{1, 2}, {0, 1}, {0, -2}, {1, -3}, {1, -4},
                                                  {2, -4}, {3, -5}, {6, -5}, {7, -4}, {8, -4}};
        // This path also serves a disabled "Macintosh" button, which gets both halves of the outer
        // ring in gray and then returns. The inner ring, the disc and the dot are left out, so it
        // looks the same hilited or not.
        bool mac_disabled = ZVLookAndFeel == kZVLookAndFeelMacintosh && disabled;
        if (mac_disabled)
            context->SetForeground(context->GetGray());
        else
            Color(button, context, kZVColorSlotBottom, false);
        // The upper half takes the bottom bevel colour and the lower half the top one, the
        // opposite of a raised edge, which makes the ring look sunken.
        DrawArc(context, b, c, kOuterUpper, 12);
        if (!mac_disabled)
            Color(button, context, kZVColorSlotTop, false);
        DrawArc(context, b, c, kOuterLower, 12);
        if (mac_disabled)
            return;
        context->SetForeground(context->GetBlack());
        DrawArc(context, b, c, kInnerUpper, 10);
        if (!disabled)
        {
            ZVPoint disc[8] = {{int16_t(b + 1), int16_t(c + 1)}, {int16_t(b + 1), int16_t(c - 2)}, {int16_t(b + 3), int16_t(c - 4)},
                               {int16_t(b + 6), int16_t(c - 4)}, {int16_t(b + 8), int16_t(c - 2)}, {int16_t(b + 8), int16_t(c + 1)},
                               {int16_t(b + 6), int16_t(c + 3)}, {int16_t(b + 3), int16_t(c + 3)}};
            // The disc is filled and then traced through the same points in the same colour, so
            // that its edge is covered as well as its inside. A disabled button leaves this out
            // and keeps the background inside the rings.
            SetBoxColor(button, context);
            context->FillPolygon(disc, 8);
            context->DrawLines(disc, 8, true);
        }
    }
    if (!IsHilited(button))
        return;
    // The first match decides. A hilite colour of the button's own wins even over the disabled
    // state, then comes the bottom bevel colour for disabled, white for an armed menu item, and
    // black for the rest.
    if (ZVObjectGetColorSlot(button, kZVColorSlotHilite) != nullptr)
        Color(button, context, kZVColorSlotHilite, false);
    else if (disabled)
        Color(button, context, kZVColorSlotBottom, false);
    else if (menu_item_look && IsArmed(button))
        context->SetForeground(context->GetWhite());
    else
        context->SetForeground(context->GetBlack());
    // Two crossing bars, 4 by 2 and 2 by 4, make a 4 by 4 dot with its corners missing, which
    // reads as round at this size.
    ZVRectangle dot[2] = {{int16_t(b + 3), int16_t(c - 1), 4, 2}, {int16_t(b + 4), int16_t(c - 2), 2, 4}};
    context->FillRects(dot, 2);
}

// The cascade arrow at the right of the rectangle: in "Motif" a bevelled triangle, filled in the
// hilite colour while armed or focused, its edges drawn border-width times growing outward; in
// the other looks a filled triangle in the current colour.
void DrawCascadeArrow(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r)
{
    int32_t right = r.x + r.width, h = r.height, mid = r.y + h / 2;
    if (ZVLookAndFeel != kZVLookAndFeelMotif)
    {
        // No colour is set, so the arrow takes the one the last label line was drawn in: gray for
        // a disabled "Macintosh" item, for example. For that reason ZVButtonDraw calls this after
        // its label loop.
        ZVPoint arrow[3] = {{int16_t(right - 9), int16_t(mid)}, {int16_t(right - 13), int16_t(mid + 4)}, {int16_t(right - 13), int16_t(mid - 4)}};
        context->FillPolygon(arrow, 3);
    }
    else
    {
        // All measures follow from the height. With a right edge of 100, a height of 20 and mid at
        // 10, the tip is at 100 - 5 - 1 = 94, the back at 100 - 5 - 10 + 2 = 87, and the back edge
        // runs from 7 to 13.
        int32_t tip_x = right - h / 4 - 1, back_x = right - h / 4 - h / 2 + 2;
        int32_t upper_y = mid - h / 4 + 2, lower_y = mid + h / 4 - 2;
        bool active = IsArmed(button) || (button->state & kZVControlStateFocused) != 0;
        if (active)
        {
            ZVPoint arrow[3] = {{int16_t(tip_x), int16_t(mid)}, {int16_t(back_x), int16_t(upper_y)}, {int16_t(back_x), int16_t(lower_y)}};
            Color(button, context, kZVColorSlotHilite, false);
            context->FillPolygon(arrow, 3);
        }
        // Each pass draws the triangle one pixel larger on every side: after the tip at 94 and the
        // back at 87 the next pass uses 95 and 86. The first two edges keep the top colour; the
        // lower edge, closing the triangle, takes the bottom colour. A border width of 0 draws no
        // edges.
        for (uint32_t pass = 0; pass < button->borderwidth; pass++)
        {
            ZVPoint edge[3] = {{int16_t(tip_x), int16_t(mid)}, {int16_t(back_x), int16_t(upper_y)}, {int16_t(back_x), int16_t(lower_y)}};
            Color(button, context, kZVColorSlotTop, active);
            context->DrawLines(edge, 3, false);
            Color(button, context, kZVColorSlotBottom, active);
            context->DrawLine(int16_t(tip_x), int16_t(mid), int16_t(back_x), int16_t(lower_y));
            tip_x++;
            back_x--;
            upper_y--;
            lower_y++;
        }
    }
    if (Has(button, kZVObjectFlagShowBorder) && button->borderwidth != 0)
        ZVObjectDraw3DBorder(button, context, r, kZVBevelRaised, button->borderwidth);
}

// The "Macintosh" push-button frame: a rounded outline (gray when disabled) with a highlight
// along the top and left inside it (the hilite colour while hilited) and a shade along the
// bottom and right.
void DrawMacFrame(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r)
{
    // The right and bottom values are the last pixels inside, hence the - 1. For an 80 by 20
    // button at (0, 0) they are 79 and 19, and the highlight runs from (1, 16) up to (1, 3), round
    // the corner through (2, 2) and (3, 1), and on to (76, 1).
    int16_t x = r.x, y = r.y, right = int16_t(r.x + r.width - 1), bottom = int16_t(r.y + r.height - 1);
    ZVPoint light[5] = {{int16_t(x + 1), int16_t(bottom - 3)}, {int16_t(x + 1), int16_t(y + 3)}, {int16_t(x + 2), int16_t(y + 2)},
                        {int16_t(x + 3), int16_t(y + 1)}, {int16_t(right - 3), int16_t(y + 1)}};
    ZVPoint shade[5] = {{int16_t(x + 3), int16_t(bottom - 1)}, {int16_t(right - 3), int16_t(bottom - 1)}, {int16_t(right - 2), int16_t(bottom - 2)},
                        {int16_t(right - 1), int16_t(bottom - 3)}, {int16_t(right - 1), int16_t(y + 3)}};
    Color(button, context, IsHilited(button) ? kZVColorSlotHilite : kZVColorSlotTop, false);
    context->DrawLines(light, 5, false);
    Color(button, context, kZVColorSlotBottom, false);
    context->DrawLines(shade, 5, false);
    // The outline is stroked after the highlight and the shade so that it lies over their ends at
    // the corners. The disabled state changes this colour only.
    context->SetForeground(Has(button, kZVObjectFlagDisabled) ? context->GetGray() : context->GetBlack());
    context->StrokeRoundRect(r, 8, true);
}

// The "Macintosh" double-arrow box: an up and a down arrow one above the other in a box.
void DrawDoubleArrowBox(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &box)
{
    // The arrow size is a fifth of the box height but at least 2. A box 18 high at (0, 0) gives
    // size 3 and a centre of (9, 9): the upper arrow has its base at 7 and its tip at 4, the lower
    // one its base at 11 and its tip at 14.
    int32_t cx = box.x + box.width / 2, cy = box.y + box.height / 2, a = box.height / 5 > 2 ? box.height / 5 : 2;
    context->SetForeground(Has(button, kZVObjectFlagDisabled) ? context->GetGray() : context->GetBlack());
    ZVPoint up[3] = {{int16_t(cx - a), int16_t(cy - 2)}, {int16_t(cx), int16_t(cy - 2 - a)}, {int16_t(cx + a), int16_t(cy - 2)}};
    ZVPoint down[3] = {{int16_t(cx - a), int16_t(cy + 2)}, {int16_t(cx), int16_t(cy + 2 + a)}, {int16_t(cx + a), int16_t(cy + 2)}};
    context->FillPolygon(up, 3);
    context->FillPolygon(down, 3);
}

// The option arrow box on the rectangle: "Motif" the right part filled with the back colour and
// a down arrow in it inside a sunken bevel; "Macintosh" an outlined box with the double-arrow
// box; "Windows 95" a down-arrow button as wide as the inner height at the right inside a
// sunken bevel.
void DrawOptionArrow(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r)
{
    // There are two ways in: DrawOptionFrame, for option buttons outside "Motif" and "Macintosh",
    // and ZVButtonDraw, for a combobox with an open field. The branches for those two looks
    // therefore serve the combobox.
    int32_t bw = button->borderwidth;
    if (ZVLookAndFeel == kZVLookAndFeelMotif)
    {
        ZVRectangle part = {int16_t(r.x + r.width - r.height), r.y, r.height, r.height};
        Color(button, context, kZVColorSlotBack, false);
        context->FillRect(part, false);
        // The arrow keeps 3 pixels of air inside the border on each side: a height of 24 with a
        // border of 2 gives 24 - 4 - 6 = 14, placed 5 in from each edge of the square. A button
        // too low for an arrow gets none, since a negative size must not reach the unsigned cast.
        int32_t size = int32_t(r.height) - 2 * bw - 6;
        if (size > 0)
            ZVControlDrawArrow(button, context, int16_t(part.x + (int32_t(part.width) - size) / 2),
                               int16_t(r.y + (int32_t(r.height) - size) / 2), uint16_t(size), kZVArrowDown, false, IsHilited(button));
        // The bevel follows the fill because the filled square covers the right end of the border.
        ZVObjectDraw3DBorder(button, context, r, kZVBevelSunken, uint32_t(bw));
    }
    else if (ZVLookAndFeel == kZVLookAndFeelMacintosh)
    {
        context->SetForeground(context->GetBlack());
        context->StrokeRect(r, true);
        DrawDoubleArrowBox(button, context, {int16_t(r.x + r.width - r.height), r.y, r.height, r.height});
    }
    else
    {
        // The arrow button fills the height inside the border: 22 high with a border of 2 gives an
        // 18-pixel square whose right side ends 2 before the edge. With no height left it is
        // skipped and the bevel alone is drawn.
        int32_t inner = int32_t(r.height) - 2 * bw;
        if (inner > 0)
            ZVControlDrawArrow(button, context, int16_t(r.x + r.width - bw - inner), int16_t(r.y + bw), uint16_t(inner),
                               kZVArrowDown, true, IsHilited(button));
        ZVObjectDraw3DBorder(button, context, r, kZVBevelSunken, uint32_t(bw));
    }
}

// The option button's frame in the engine's looks; answers the rectangle its label is laid out in.
ZVRectangle DrawOptionFrame(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r)
{
    // The frame is drawn and the space it takes at the right is cut off the returned rectangle.
    // ZVButtonDraw reads that rectangle only for a centred label outside "Motif"; other alignments
    // make room for the indicator by fixed amounts of their own.
    int32_t bw = button->borderwidth;
    bool threed = Has(button, kZVObjectFlagThreeD);
    ZVRectangle label = r;
    auto narrow = [&](int32_t by) { label.width = uint16_t(int32_t(label.width) > by ? int32_t(label.width) - by : 0); };
    if (ZVLookAndFeel == kZVLookAndFeelMotif)
    {
        // The small bar is 12 by 8 and ends 4 pixels before the border: on a 100-wide button at 0
        // with a border of 2 it starts at 82 and ends at 94.
        ZVRectangle indicator = {int16_t(r.x + r.width - 6 - bw - 12 + 2), int16_t(r.y + (int32_t(r.height) - 8) / 2), 12, 8};
        if (threed)
            ZVObjectDraw3DBorder(button, context, indicator, kZVBevelRaised, 2);
        else
            ZVObjectDrawBorder(button, context, indicator, 2);
        if (threed)
            ZVObjectDraw3DBorder(button, context, r, kZVBevelRaised, uint32_t(bw));
        else
            ZVObjectDrawBorder(button, context, r, uint32_t(bw));
        narrow(bw + 25);
    }
    else if (ZVLookAndFeel == kZVLookAndFeelMacintosh)
    {
        ZVRectangle inner = Inset(r, 1);
        // A square as high as the inside is kept at the right for the double arrow and the rest
        // becomes the bevelled part. A 100 by 22 button has an inside of 98 by 20, so the part is
        // 78 wide. A button narrower than it is high has a part of width 0.
        ZVRectangle part = {inner.x, inner.y, uint16_t(inner.width > inner.height ? inner.width - inner.height : 0), inner.height};
        if (!Has(button, kZVObjectFlagDisabled))
            ZVObjectDraw3DBorder(button, context, part, (button->state & kZVButtonStateMenuOpen) != 0 ? kZVBevelSunken : kZVBevelRaised, 1);
        context->SetForeground(Has(button, kZVObjectFlagDisabled) ? context->GetGray() : context->GetBlack());
        context->StrokeRoundRect(r, 6, true);
        DrawDoubleArrowBox(button, context, {int16_t(part.x + part.width), inner.y, inner.height, inner.height});
        narrow(r.height);
    }
    else
    {
        DrawOptionArrow(button, context, r);
        // The label starts 4 in from the left and loses the arrow's square as well as those 4 from
        // its width. For a 100 by 22 button at 0 it runs from 4 to 78, just where the square at
        // the right begins.
        label.x = int16_t(label.x + 4);
        narrow(int32_t(r.height) + 4);
    }
    return label;
}

// A tab's name as shown, without the "(" that disables it; a disabled strip disables every tab.
std::u16string TabName(ZVButton *button, uint32_t index, bool strip_disabled, bool &r_disabled)
{
    // Only the first "(" is taken off, so "((A" is shown as "(A" and is disabled. The empty test
    // has to come before name[0], and a name that is just "(" becomes an empty, disabled tab.
    std::u16string name = ZVMenuTextOf(button->tabs[index]);
    bool marked = !name.empty() && name[0] == u'(';
    if (marked)
        name.erase(0, 1);
    r_disabled = strip_disabled || marked;
    return name;
}

// The tab strip drawn by the theme: each tab its own element, the selected one the full row
// high and the others lowered, the pressed and the hovered tab marked, and the pane below the
// row drawn first when the theme asks for it, else as the selected tab is reached (at the end
// when none is), so that the selected tab stands over its edge.
void ThemeDrawTabs(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r, ZVFont *font)
{
    int32_t ascent = ZVButtonFontAscent(button);
    int32_t th = ascent + 10, lowered = ZVCurrentTheme->GetMetric(3), inset = ZVCurrentTheme->GetMetric(2);
    bool strip_disabled = Has(button, kZVObjectFlagDisabled);
    ZVThemeWidget pane = {kZVThemeWidgetTabPane, strip_disabled ? kZVThemeStateDisabled : 0, 0, kZVThemePartNone, kZVThemeDataNone, nullptr, 0};
    ZVRectangle pane_rect = {r.x, int16_t(r.y + th), r.width, uint16_t(r.height > th ? r.height - th : 0)};
    bool pane_drawn = false;
    if (ZVCurrentTheme->HasFeature(3))
    {
        ZVCurrentTheme->DrawWidget(context, pane, pane_rect);
        pane_drawn = true;
    }
    int32_t pressed = ZVButtonShownPressedTab(button);
    // The hovered tab is not kept in the button, so it counts only while this button is the one
    // hovered. Otherwise -1 is used, which matches no index.
    int32_t hovered = button->hovering ? ZVButtonHoverTab : -1;
    int32_t x = ZVButtonTabsStart(button);
    for (uint32_t i = 0; i < button->ntabs; i++)
    {
        bool disabled;
        std::u16string name = TabName(button, i, strip_disabled, disabled);
        // The selected tab is counted from 1 in menuhistory, so tab i is selected when i + 1
        // equals it, and 0 selects none.
        bool selected = i + 1 == button->menuhistory;
        if (selected && !pane_drawn)
        {
            ZVCurrentTheme->DrawWidget(context, pane, pane_rect);
            pane_drawn = true;
        }
        int32_t width = int32_t(ZVButtonTabWidth(button, i));
        int32_t state = (disabled ? kZVThemeStateDisabled : 0) | (selected ? kZVThemeStateHilited : 0);
        if (!disabled && int32_t(i) == pressed)
            state |= kZVThemeStatePressed | kZVThemeStateHover;
        else if (!disabled && int32_t(i) == hovered)
            state |= kZVThemeStateHover;
        // The ends of the strip are marked for the theme; a strip with a single tab carries both
        // marks at once.
        ZVThemeWidget tab = {kZVThemeWidgetTabItem, state,
                             (i == 0 ? kZVThemeAttributeTabFirst : 0) | (i + 1 == button->ntabs ? kZVThemeAttributeTabLast : 0),
                             kZVThemePartNone, kZVThemeDataNone, nullptr, 0};
        // A tab that is not selected starts lower but ends on the same row, because its height is
        // taken from its own top down to r.y + th. With th at 24 and a lowering of 2, the selected
        // tab is 24 high and the others 22, and all of them meet the pane.
        int32_t top = r.y + (selected ? 0 : lowered);
        ZVCurrentTheme->DrawWidget(context, tab, {int16_t(x), int16_t(top), uint16_t(width), uint16_t(r.y + th - top)});
        ZVStringRef shown = ZVMenuStringOf(name);
        context->SetForeground(disabled ? context->GetGray() : context->GetBlack());
        context->DrawText(float(x + inset), r.y + ascent + 4 + (selected ? 0 : 2), shown, font, false, false, false);
        ZVValueRelease(shown);
        x += width;
    }
    if (!pane_drawn)
        ZVCurrentTheme->DrawWidget(context, pane, pane_rect);
}

// The text colour of a disabled tab: "Motif" colour 0 stippled, "Macintosh" the display gray;
// in the other looks the text is embossed (drawn at +1, +1 in colour 4 first, then colour 5).
void DrawTabText(ZVButton *button, ZVDrawingContext *context, int32_t x, int32_t baseline, ZVStringRef text,
                 ZVFont *font, bool disabled)
{
    if (!disabled)
        Color(button, context, kZVColorSlotFore, false);
    else if (ZVLookAndFeel == kZVLookAndFeelMotif)
    {
        Color(button, context, kZVColorSlotFore, false);
        context->SetFillStyle(kZVFillStyleStippled, nullptr, 0, 0);
    }
    else if (ZVLookAndFeel == kZVLookAndFeelMacintosh)
        context->SetForeground(context->GetGray());
    else
    {
        // The light copy is drawn first and one pixel down and right, so that the darker text
        // drawn at the end lies over it and only a rim of light remains.
        Color(button, context, kZVColorSlotTop, false);
        context->DrawText(float(x + 1), baseline + 1, text, font, false, false, false);
        Color(button, context, kZVColorSlotBottom, false);
    }
    context->DrawText(float(x), baseline, text, font, false, false, false);
    // The stipple set for a disabled "Motif" tab stays in the context until it is changed, so the
    // fill goes back to solid here; otherwise the next tab's face would be stippled too.
    context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
}

// Whether the button has a shadow colour or pattern of its own.
bool HasOwnShadow(ZVButton *button)
{
    return ZVObjectGetColorSlot(button, kZVColorSlotShadow) != nullptr ||
           ZVObjectGetPatternSlot(button, kZVColorSlotShadow) != nullptr;
}

// The "Macintosh" tab strip: trapezoid tabs ascent + 8 high, the selected one in the back colour
// and open onto the pane, the pressed one in the pressed gray, the others in the shadow colour,
// each outlined in black; then the pane's black frame below the row.
void MacDrawTabs(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r, ZVFont *font)
{
    static const ZVColor kPressedGray = {0x707070, 0x7070, 0x7070, 0x7070, 0};
    int32_t ascent = ZVButtonFontAscent(button);
    // The slanted sides take a third of the height each, and the tab's width is the text plus two
    // of them plus 9. With an ascent of 12, h is 20 and slope 6; a text 40 wide gives a tab of 40
    // + 13 + 9 = 62, with the text starting 11 in.
    int32_t h = ascent + 8, slope = h / 3, t = r.y, bottom = t + h;
    bool strip_disabled = Has(button, kZVObjectFlagDisabled);
    int32_t pressed = ZVButtonShownPressedTab(button);
    int32_t x = r.x + 2, selected_x = -1, selected_w = 0;
    for (uint32_t i = 0; i < button->ntabs; i++)
    {
        bool disabled;
        std::u16string name = TabName(button, i, strip_disabled, disabled);
        ZVStringRef shown = ZVMenuStringOf(name);
        int32_t k = int32_t(ZVButtonTextWidth(button, shown));
        int32_t w = k + (2 * h) / 3 + 9;
        bool selected = i + 1 == button->menuhistory;
        ZVPoint outline[8] = {{int16_t(x), int16_t(bottom)},
                              {int16_t(x + slope - 2), int16_t(t + 3)},
                              {int16_t(x + slope - 1), int16_t(t + 1)},
                              {int16_t(x + slope + 1), int16_t(t)},
                              {int16_t(x + w - slope - 1), int16_t(t)},
                              {int16_t(x + w - slope + 1), int16_t(t + 1)},
                              {int16_t(x + w - slope + 2), int16_t(t + 3)},
                              {int16_t(x + w), int16_t(bottom)}};
        if (selected)
            Color(button, context, kZVColorSlotBack, false);
        else if (int32_t(i) == pressed && !disabled)
            context->SetForeground(kPressedGray);
        else
            Color(button, context, kZVColorSlotShadow, false);
        context->FillPolygon(outline, 8);
        context->SetForeground(context->GetBlack());
        // The path is left open along the bottom. For the selected tab it stays so, joining the
        // tab to the pane, while the other tabs get their bottom line drawn separately below.
        context->DrawLines(outline, 8, false);
        if (selected)
        {
            selected_x = x;
            selected_w = w;
        }
        else
            context->DrawLine(int16_t(x), int16_t(bottom), int16_t(x + w), int16_t(bottom));
        DrawTabText(button, context, x + (w - k) / 2, t + ascent + 3, shown, font, disabled);
        ZVValueRelease(shown);
        x += w;
    }
    int16_t l = r.x, right = int16_t(r.x + r.width - 1), b = int16_t(r.y + r.height - 1);
    context->SetForeground(context->GetBlack());
    // When no tab is selected, selected_x keeps its -1 and the line under the row runs the whole
    // width. Otherwise it is drawn in two pieces with a gap as wide as the selected tab.
    if (selected_x < 0)
        context->DrawLine(l, int16_t(bottom), right, int16_t(bottom));
    else
    {
        context->DrawLine(l, int16_t(bottom), int16_t(selected_x), int16_t(bottom));
        context->DrawLine(int16_t(selected_x + selected_w), int16_t(bottom), right, int16_t(bottom));
    }
    ZVPoint frame[4] = {{l, int16_t(bottom)}, {l, b}, {right, b}, {right, int16_t(bottom)}};
    context->DrawLines(frame, 4, false);
}

// The tab strip in the "Windows 95" and "Motif" looks: the selected tab raised over the others,
// each tab's right edge left out where the selected tab stands beside it, then the panel's edge.
void DrawTabs(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &r, ZVFont *font)
{
    // The tabs are split from the label on first use. This has to stay ahead of the branches
    // below, since the themed and the "Macintosh" strips read the same tabs and ntabs without
    // splitting them.
    if (button->ntabs == 0)
        ZVButtonSplitTabs(button);
    if (ZVButtonThemedTabs())
    {
        ThemeDrawTabs(button, context, r, font);
        return;
    }
    if (ZVLookAndFeel == kZVLookAndFeelMacintosh)
    {
        MacDrawTabs(button, context, r, font);
        return;
    }
    int32_t ascent = ZVButtonFontAscent(button);
    int16_t th = int16_t(ascent + 10), t = r.y;
    int16_t x = int16_t(r.x + 2), selected_x = x;
    uint32_t selected_k = 0;
    bool strip_disabled = Has(button, kZVObjectFlagDisabled), own_shadow = HasOwnShadow(button);
    for (uint32_t i = 0; i < button->ntabs; i++)
    {
        bool disabled;
        std::u16string name = TabName(button, i, strip_disabled, disabled);
        ZVStringRef shown = ZVMenuStringOf(name);
        int16_t k = int16_t(ZVButtonTextWidth(button, shown));
        bool selected = i + 1 == button->menuhistory;
        // The test for i > 0 matters when nothing is selected: menuhistory is then 0, and tab 0
        // would otherwise be taken for the one right after the selected tab.
        bool after_selected = i > 0 && i == button->menuhistory, before_selected = i + 2 == button->menuhistory;
        if (selected)
        {
            selected_x = x;
            selected_k = uint32_t(k);
            Color(button, context, kZVColorSlotBack, false);
            // The selected tab is wider than the step to the next one. At x 2 with a text of 40
            // the next tab starts at 54, while the black right edge here stands at 56. The fill
            // also runs below the row, so the tab and the panel look like one surface.
            context->FillRect({int16_t(x + 1), int16_t(t + 1), uint16_t(k + 16), uint16_t(th + 2)}, false);
            ZVPoint top[4] = {{x, int16_t(t + th)}, {x, int16_t(t + 2)}, {int16_t(x + 2), t}, {int16_t(x + k + 12), t}};
            Color(button, context, kZVColorSlotTop, false);
            context->DrawLines(top, 4, false);
            Color(button, context, kZVColorSlotBottom, false);
            context->DrawLine(int16_t(x + k + 13), int16_t(t + 2), int16_t(x + k + 13), int16_t(t + th));
            ZVPoint outer[3] = {{int16_t(x + k + 13), int16_t(t + 1)}, {int16_t(x + k + 14), int16_t(t + 2)}, {int16_t(x + k + 14), int16_t(t + th)}};
            context->SetForeground(context->GetBlack());
            context->DrawLines(outer, 3, false);
        }
        else
        {
            Color(button, context, own_shadow ? kZVColorSlotShadow : kZVColorSlotBack, false);
            context->FillRect({int16_t(x + 3), int16_t(t + 2), uint16_t(k + 7), uint16_t(th - 3)}, false);
            // Beside the selected tab the left edge starts below the selected tab's black edge.
            ZVPoint top[4] = {{int16_t(x + 2), int16_t(t + th - 1)}, {int16_t(x + 2), int16_t(t + 4)}, {int16_t(x + 4), int16_t(t + 2)}, {int16_t(x + k + 11), int16_t(t + 2)}};
            ZVPoint after[3] = {{int16_t(x + 3), int16_t(t + 3)}, {int16_t(x + 4), int16_t(t + 2)}, {int16_t(x + k + 11), int16_t(t + 2)}};
            Color(button, context, kZVColorSlotTop, false);
            // Right of the selected tab the left edge is dropped. It would stand at x + 2, which
            // is 56 when the selected tab began at 2 with a text of 40, exactly the column of that
            // tab's black edge, and this tab is painted later.
            if (after_selected)
                context->DrawLines(after, 3, false);
            else
                context->DrawLines(top, 4, false);
            // Left of the selected tab the right edge is dropped: its column, x + k + 12, is the x
            // where the selected tab begins and draws its own light left edge.
            if (!before_selected)
            {
                Color(button, context, kZVColorSlotBottom, false);
                context->DrawLine(int16_t(x + k + 12), int16_t(t + 4), int16_t(x + k + 12), int16_t(t + th - 1));
                ZVPoint outer[3] = {{int16_t(x + k + 12), int16_t(t + 3)}, {int16_t(x + k + 13), int16_t(t + 4)}, {int16_t(x + k + 13), int16_t(t + th - 1)}};
                context->SetForeground(context->GetBlack());
                context->DrawLines(outer, 3, false);
            }
        }
        DrawTabText(button, context, x + 8, t + ascent + 4 + (selected ? 0 : 2), shown, font, disabled);
        ZVValueRelease(shown);
        // The step is 12 more than the text, less than a tab's drawn width, so neighbours overlap
        // by design and the edge rules above depend on this number.
        x = int16_t(x + k + 12);
    }
    int16_t p = int16_t(t + th), l = r.x, right = int16_t(r.x + r.width), b = int16_t(r.y + r.height);
    Color(button, context, kZVColorSlotTop, false);
    ZVPoint left_edge[3] = {{int16_t(l + 2), int16_t(b - 2)}, {int16_t(l + 2), p}, {selected_x, p}};
    context->DrawLines(left_edge, 3, false);
    // The panel's top edge is drawn in two parts and left open under the selected tab. For a
    // selected tab at 2 with a text of 40 the first part stops at 2 and the second starts at 57,
    // one past the tab's black edge.
    context->DrawLine(int16_t(selected_x + selected_k + 15), p, int16_t(right - 2), p);
    Color(button, context, kZVColorSlotBottom, false);
    ZVPoint bottom[3] = {{int16_t(l + 2), int16_t(b - 2)}, {int16_t(right - 2), int16_t(b - 2)}, {int16_t(right - 2), int16_t(p + 1)}};
    context->DrawLines(bottom, 3, false);
    context->SetForeground(context->GetBlack());
    ZVPoint outer[3] = {{int16_t(l + 1), int16_t(b - 1)}, {int16_t(right - 1), int16_t(b - 1)}, {int16_t(right - 1), int16_t(p + 1)}};
    context->DrawLines(outer, 3, false);
}
} // namespace

// The measured box is taken relative to the baseline, with y pointing down, so its top is the
// negated ascent and the remainder of its height is the descent. A box with y -12 and height 15
// gives an ascent of 12 and a descent of 3. The width is not used.
void ZVButtonFontMetrics(ZVButton *button, int32_t &r_ascent, int32_t &r_descent)
{
    ZVRectangle box = ZVObjectMeasureText(button, ZVEmptyString);
    r_ascent = -box.y;
    r_descent = int32_t(box.height) + box.y;
}

int32_t ZVButtonFontAscent(ZVButton *button)
{
    int32_t ascent, descent;
    ZVButtonFontMetrics(button, ascent, descent);
    return ascent;
}

uint32_t ZVButtonTextWidth(ZVButton *button, ZVStringRef text)
{
    // A null text has no width and does not reach the measuring call.
    if (text == nullptr)
        return 0;
    return uint32_t(ZVObjectMeasureText(button, text).width);
}

void ZVButton::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    // When the begin call answers false nothing is drawn and the matching end call is not made;
    // every other path reaches ZVControlDrawEnd exactly once.
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    // In the Motif look a focused button's focus frame lies outside its face.
    if (ZVLookAndFeel == kZVLookAndFeelMotif && (state & kZVControlStateFocused) != 0 &&
        ((flags & kZVObjectFlagShowBorder) != 0 || (flags & kZVButtonFlagAutoArm) == 0) &&
        (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0 && !ZVButtonIsTabStrip(this))
        ZVControlDrawFocusFrame(this, context, dirty);
    ZVButtonDraw(this, context, dirty);
    ZVControlDrawEnd(this, context, isolated);
}

// Works in layers, each over the last: the rectangle is cut down to the face, the theme gets the
// first chance, then come fill, default ring, border, label, focus rectangle and mark. What the
// theme has drawn is recorded in themed and menu_themed, and the later steps leave out their own
// version accordingly.
void ZVButtonDraw(ZVButton *button, ZVDrawingContext *context, const ZVRectangle &dirty)
{
    ZVRectangle r = button->rect;
    if (button->labelwidth != 0)
    {
        // The width kept for the name comes off the left side, so everything below works on the
        // remaining face. A button narrower than that is left with width 0 instead of wrapping
        // round.
        r.x = int16_t(r.x + button->labelwidth);
        r.width = uint16_t(r.width > button->labelwidth ? r.width - button->labelwidth : 0);
    }
    // The sign of the offset says on which side room is left for the shadow. With 4 a 100-wide
    // face shrinks to 96 and keeps its corner; with -4 it also becomes 96 wide but moves 4 right
    // and 4 down.
    int32_t s = Has(button, kZVObjectFlagShadow) ? button->shadowoffset : 0;
    if (s > 0)
    {
        r.width = uint16_t(r.width > s ? r.width - s : 0);
        r.height = uint16_t(r.height > s ? r.height - s : 0);
    }
    else if (s < 0)
    {
        r.x = int16_t(r.x - s);
        r.y = int16_t(r.y - s);
        r.width = uint16_t(r.width > -s ? r.width + s : 0);
        r.height = uint16_t(r.height > -s ? r.height + s : 0);
    }
    uint8_t style = ZVButtonGetStyle(button);
    bool marks = (style == kZVButtonStyleCheckbox || style == kZVButtonStyleRadio) && !Has(button, kZVButtonFlagShowIcon);
    bool threed = Has(button, kZVObjectFlagThreeD);
    // Means "neither of the other two looks", not a comparison with one value. The small shift of
    // an option button's label further down does compare with kZVLookAndFeelWindows95 itself.
    bool win95 = ZVLookAndFeel != kZVLookAndFeelMotif && ZVLookAndFeel != kZVLookAndFeelMacintosh;
    // Check boxes and radio buttons count as pressable faces only when they show an icon; without
    // one their mark carries the state. Being pressed moves the label by one pixel and keeps the
    // fill from being reversed.
    bool pressed = win95 && threed && IsHilited(button) &&
                   (style == kZVButtonStyleStandard ||
                    ((style == kZVButtonStyleCheckbox || style == kZVButtonStyleRadio) && Has(button, kZVButtonFlagShowIcon)));
    int16_t offset = pressed ? 1 : 0;
    uint8_t borderwidth = button->borderwidth;
    bool menu_item_look = IsArmed(button) && Has(button, kZVButtonFlagAutoArm) && !Has(button, kZVObjectFlagShowBorder);

    // Under a theme: a standard threeD, bordered, opaque button without shadow or autoArm is the
    // theme's push button; option and combobox buttons are its drop-down and combo boxes.
    bool themed = false, menu_themed = false;
    if (ZVCurrentTheme != nullptr)
    {
        // A rectangle button is the theme's bevel button where it has one.
        if ((style == kZVButtonStyleStandard || style == kZVButtonStyleRectangle) && threed &&
            Has(button, kZVObjectFlagShowBorder) && Has(button, kZVObjectFlagOpaque) && !Has(button, kZVObjectFlagShadow) &&
            !Has(button, kZVButtonFlagAutoArm))
        {
            ZVThemeWidgetType type = style == kZVButtonStyleStandard ? kZVThemeWidgetPushButton : kZVThemeWidgetBevelButton;
            // The theme's face is the native background; a button's own back replaces it
            // inside the frame.
            int32_t more = (button->state & kZVButtonStateDefaultRing) != 0 ? kZVThemeStateDefault : 0;
            // The inside of the border is handed to the theme as a hole and painted with the
            // button's own back right after. If the theme does not draw the widget, themed stays
            // false and the ordinary fill and border below take over.
            ZVRectangle face = Inset(r, borderwidth);
            bool own_back = HasOwnBack(button);
            themed = ThemeDraw(button, context, type, r, more, own_back ? &face : nullptr);
            // Hilited it is drawn pressed, which keeps the back colour.
            if (themed && own_back)
            {
                ZVObjectSetForeground(button, context, kZVColorSlotBack, false, false);
                context->FillRect(face, false);
            }
        }
        else if (style == kZVButtonStyleMenu && button->menumode == kZVButtonMenuOption)
            themed = ThemeDraw(button, context, kZVThemeWidgetComboBox, r, 0);
        else if (style == kZVButtonStyleMenu && button->menumode == kZVButtonMenuCombobox)
            themed = ThemeDraw(button, context, kZVThemeWidgetComboText, r, 0);
        // Tried only when no widget was drawn. The result is kept apart from themed because a menu
        // entry's mark and cascade arrow belong to the theme's drawing, whereas a themed push
        // button or option button still goes through the later steps for its label.
        menu_themed = !themed && ThemeDrawMenuEntry(button, context, r);
        themed = themed || menu_themed;
        // The theme's picture already shows the pressed state, so the label is not shifted as
        // well; the offset is worked out again from the cleared value.
        if (themed)
            pressed = false;
        offset = pressed ? 1 : 0;
    }
    // Without a theme the "Macintosh" look draws a standard button's frame itself, and its
    // background unless the button has one of its own.
    bool mac_frame = ZVCurrentTheme == nullptr && ZVLookAndFeel == kZVLookAndFeelMacintosh &&
                     style == kZVButtonStyleStandard && threed && Has(button, kZVObjectFlagShowBorder) &&
                     Has(button, kZVObjectFlagOpaque) && !Has(button, kZVObjectFlagShadow) && !Has(button, kZVButtonFlagAutoArm);
    bool mac_back = mac_frame && !HasOwnBack(button);
    bool option = style == kZVButtonStyleMenu && button->menumode == kZVButtonMenuOption;
    bool option_like = style == kZVButtonStyleMenu &&
                       (button->menumode == kZVButtonMenuOption || button->menumode == kZVButtonMenuCombobox);
    // Without a theme, "Macintosh" option and combobox buttons are popup boxes; outside "Motif"
    // they take the menu-item look.
    bool popup_look = option_like && !themed && ZVLookAndFeel == kZVLookAndFeelMacintosh;
    bool option_item_look = option_like && !themed && !popup_look && ZVLookAndFeel != kZVLookAndFeelMotif;
    bool menu_open = (button->state & kZVButtonStateMenuOpen) != 0;
    // While the menu is open the focus no longer reverses the item, so the button does not look
    // like a chosen entry beneath its own menu.
    bool focused_item = option_item_look && (button->state & kZVControlStateFocused) != 0 && !menu_open;
    // A combobox draws its arrow box and leaves the rest to its field.
    if (!themed && button->combofield != nullptr && button->combofield->opened != 0)
    {
        // Without a theme an open field ends the drawing here, before fill, border, label and
        // focus. A themed combobox passes this point and has its field drawn in the label step
        // instead.
        DrawOptionArrow(button, context, r);
        button->combofield->draw(context, dirty, false, false);
        return;
    }

    // The fill.
    if (Has(button, kZVObjectFlagOpaque) && !themed)
    {
        ZVRectangle fill = r;
        // A round-rectangle border is a thick line along the edge, so the fill goes in by half its
        // width only. Other bordered styles go in by the whole width, and a tab strip not at all,
        // since it paints its own part further down.
        if (style == kZVButtonStyleRoundRect && Has(button, kZVObjectFlagShowBorder))
            fill = Inset(r, borderwidth / 2);
        else if (Has(button, kZVObjectFlagShowBorder) && !ZVButtonIsTabStrip(button))
            fill = Inset(r, borderwidth);
        // The fill is reversed for a hilited, armed or menu-like button, but not when the sunken
        // face or a check or radio mark already shows the state. A focused item and an open popup
        // are added afterwards and so escape both exceptions.
        bool reversed = ((IsHilited(button) && Has(button, kZVButtonFlagHiliteFill)) ||
                         (IsArmed(button) && Has(button, kZVButtonFlagArmFill)) || menu_item_look) &&
                        !pressed && !marks;
        reversed = reversed || focused_item || (popup_look && menu_open);
        ZVObjectSetForeground(button, context, kZVColorSlotBack, reversed, menu_item_look || (option_item_look && !popup_look));
        if (style == kZVButtonStyleRoundRect)
            context->FillRoundRect(fill, 15, false);
        else if (style == kZVButtonStyleOval)
            context->FillSector(fill, 0, 360, false);
        else if (mac_back)
        {
            // This replaces the colour set before the branches. Hilited, the button's own hilite
            // colour or pattern is used if it has one, else the display gray.
            if (IsHilited(button) && (ZVObjectGetColorSlot(button, kZVColorSlotHilite) != nullptr ||
                                      ZVObjectGetPatternSlot(button, kZVColorSlotHilite) != nullptr))
                Color(button, context, kZVColorSlotHilite, false);
            else if (IsHilited(button))
                context->SetForeground(context->GetGray());
            else
                Color(button, context, kZVColorSlotBack, false);
            context->FillRoundRect(Inset(r, 1), 8, false);
        }
        else if (ZVButtonIsTabStrip(button))
        {
            // The theme's pane is the panel's background.
            int32_t top = ZVButtonThemedTabs() ? int32_t(r.height) : ZVButtonFontAscent(button) + 7;
            // Under themed tabs top equals the full height, so the painted height is 0 and the
            // theme's pane is left alone. Otherwise an ascent of 12 starts the panel 19 below the
            // top, a little above the end of the tab row, and the tabs are drawn over it later.
            context->FillRect({r.x, int16_t(r.y + top), r.width, uint16_t(r.height > top ? r.height - top : 0)}, false);
        }
        else
            context->FillRect(fill, false);
    }
    // The default ring.
    if ((button->state & kZVButtonStateDefaultRing) != 0 && !themed)
    {
        context->SetForeground(context->GetBlack());
        context->SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
        ZVRectangle ring = Inset(r, -1);
        if (ZVLookAndFeel == kZVLookAndFeelMotif)
            ZVObjectDraw3DBorder(button, context, Inset(r, -4), kZVBevelSunken, borderwidth / 2u);
        else if (ZVLookAndFeel == kZVLookAndFeelMacintosh)
        {
            context->SetLineStyle(2, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
            context->StrokeRoundRect(Inset(r, -3), 12, true);
            context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
        }
        else
            context->StrokeRect(ring, true);
    }
    // The border by style.
    ZVRectangle label_rect = r;
    bool hilite_border = IsHilited(button) && Has(button, kZVButtonFlagHiliteBorder);
    // Focus counts like being armed for this border, so a button reached by keyboard shows it too.
    bool arm_border = (IsArmed(button) || (button->state & kZVControlStateFocused) != 0) && Has(button, kZVButtonFlagArmBorder);
    if (themed)
    {
    }
    else if (style == kZVButtonStyleRoundRect)
    {
        if (borderwidth != 0 && Has(button, kZVObjectFlagShowBorder))
        {
            Color(button, context, kZVColorSlotFore, false);
            // The line is one thinner than the border width but at least 1. It is set back to 0
            // after the stroke, because the context keeps it for whatever is drawn next.
            context->SetLineStyle(uint16_t(borderwidth > 1 ? borderwidth - 1 : 1), kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
            context->StrokeRoundRect(r, 15, true);
            context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
        }
    }
    else if (style == kZVButtonStyleOval)
    {
        if (hilite_border || Has(button, kZVObjectFlagShowBorder) || arm_border)
        {
            Color(button, context, kZVColorSlotFore, false);
            context->StrokeArc(r, 0, 360, true);
        }
    }
    else if (ZVButtonIsTabStrip(button))
        DrawTabs(button, context, r, button->font);
    else if (option)
        label_rect = DrawOptionFrame(button, context, r);
    else if (style == kZVButtonStyleMenu)
    {
        // In "Motif" a menu button without a border gains a raised one while armed, which makes
        // the entry under the pointer stand out.
        bool armed_bare = IsArmed(button) && !Has(button, kZVObjectFlagShowBorder) && ZVLookAndFeel == kZVLookAndFeelMotif;
        if ((Has(button, kZVObjectFlagShowBorder) || armed_bare) && borderwidth != 0)
            ZVObjectDraw3DBorder(button, context, r, kZVBevelRaised, borderwidth);
    }
    else
    {
        // The room for the shadow was taken off the rectangle above for all styles, but this
        // branch is where the shadow is painted. It comes before the frame so that the frame lies
        // over it.
        if (Has(button, kZVObjectFlagShadow))
            ZVObjectDrawShadow(button, context, r, button->shadowoffset);
        if (mac_frame)
            DrawMacFrame(button, context, r);
        else if (threed)
        {
            // A hilited button that shows it in the border is sunken, the others raised. A button
            // no higher than its border width is also drawn sunken, so one 2 high with a border of
            // 2 reads as a groove.
            if (hilite_border)
                ZVObjectDraw3DBorder(button, context, r, kZVBevelSunken, borderwidth);
            else if (Has(button, kZVObjectFlagShowBorder) || (ZVLookAndFeel == kZVLookAndFeelMotif && arm_border))
                ZVObjectDraw3DBorder(button, context, r, borderwidth >= r.height ? kZVBevelSunken : kZVBevelRaised, borderwidth);
        }
        else if (hilite_border || Has(button, kZVObjectFlagShowBorder) || arm_border)
            ZVObjectDrawBorder(button, context, r, borderwidth);
    }
    // The label; the first line's place for the focus rectangle.
    ZVStringRef label = ZVButtonGetLabel(button);
    // These remember where the first line was put, so that the focus rectangle further down can be
    // drawn round the text of a check box or radio button.
    int32_t label_lines = 0, first_x = 0, first_width = 0, first_baseline = 0;
    int32_t ascent = 0, descent = 0;
    ZVButtonFontMetrics(button, ascent, descent);
    // A combobox shows its field in place of the label.
    if (button->combofield != nullptr && button->combofield->opened != 0)
        button->combofield->draw(context, dirty, false, false);
    else if (Has(button, kZVButtonFlagShowName) && !ZVStringIsEmpty(label) && button->entrykind != 2 &&
             !ZVButtonIsTabStrip(button))
    {
        std::vector<std::u16string> lines = LabelLines(label);
        int32_t lh = ZVObjectGetLineHeight(button);
        int32_t n = int32_t(lines.size());
        label_lines = n;
        int32_t cy = r.y + button->topmargin + (int32_t(r.height) - button->topmargin - button->bottommargin) / 2;
        int32_t cx = r.x + button->leftmargin + (int32_t(r.width) - button->leftmargin - button->rightmargin) / 2;
        int32_t baseline = ascent + descent + cy - lh * n / 2 - 2;
        if (n == 1)
            baseline = cy + (ascent - descent) / 2;
        first_baseline = baseline + offset;
        int32_t left = r.x + borderwidth + button->leftmargin - 2;
        context->Save();
        // The clip is the whole button, not the face, because the name shown in the label width
        // stands to the left of the face. The clip lasts until the restore at the end of this
        // block.
        context->ClipToRect(button->rect);
        bool disabled = Has(button, kZVObjectFlagDisabled);
        // The text may be reversed only where the fill was: the button must be opaque, and a
        // standard button outside "Motif" and "Macintosh" keeps its normal text.
        bool reversed_text = ((IsHilited(button) && Has(button, kZVButtonFlagHiliteFill)) || (IsArmed(button) && Has(button, kZVButtonFlagArmFill))) &&
                             Has(button, kZVObjectFlagOpaque) && (!win95 || style != kZVButtonStyleStandard);
        for (int32_t i = 0; i < n; i++)
        {
            ZVStringRef line = ZVMenuStringOf(lines[size_t(i)]);
            int32_t width = int32_t(ZVButtonTextWidth(button, line));
            int32_t x;
            // Centring has two forms. Unthemed option buttons outside "Motif" centre in the
            // rectangle left by DrawOptionFrame; other option and combobox buttons centre in the
            // face and move 12 left for the arrow. Left-aligned text beside a mark starts past it:
            // with a border of 2 and a left margin of 4 the box covers 2 to 14 and the text begins
            // at 21.
            bool centred_in_label = option && !themed && ZVLookAndFeel != kZVLookAndFeelMotif;
            if (Has(button, kZVButtonFlagAlignCenter) && centred_in_label)
                x = label_rect.x + (int32_t(label_rect.width) - width) / 2;
            else if (Has(button, kZVButtonFlagAlignCenter))
                x = cx - width / 2 - (option_like ? 12 : 0);
            else if (Has(button, kZVButtonFlagAlignRight))
                x = r.x + int32_t(r.width) - borderwidth - width - button->rightmargin + 2 - (option ? 24 : 0);
            else
                x = left + (marks ? button->leftmargin + 13 : 0);
            if (option && ZVLookAndFeel != kZVLookAndFeelWindows95)
                x += 2;
            int32_t y = baseline + i * lh;
            if (i == 0)
            {
                first_x = x + offset;
                first_width = width;
            }
            if (menu_themed)
                context->SetForeground(disabled ? context->GetGray() : context->GetBlack());
            // The theme draws a disabled frame flat; its label is the display gray, as in menus.
            else if (disabled && themed)
                context->SetForeground(context->GetGray());
            else if (disabled && win95)
            {
                // The embossed copy goes one pixel right and down in the top colour, then the
                // colour changes for the normal drawing below, which covers all but its rim.
                Color(button, context, kZVColorSlotTop, false);
                context->DrawText(float(x + 1 + offset), y + 1 + offset, line, button->font, false, false, false);
                Color(button, context, kZVColorSlotBottom, false);
            }
            else if (disabled && ZVLookAndFeel == kZVLookAndFeelMacintosh)
                context->SetForeground(context->GetGray());
            else if (disabled)
            {
                Color(button, context, kZVColorSlotFore, false);
                context->SetFillStyle(kZVFillStyleStippled, nullptr, 0, 0);
            }
            else if (menu_item_look || focused_item || (mac_back && IsHilited(button)))
                ZVObjectSetForeground(button, context, kZVColorSlotBack, false, true);
            else
                Color(button, context, kZVColorSlotFore, reversed_text);
            context->DrawText(float(x + offset), y + offset, line, button->font, false, false, false);
            // Undoes the stipple of a disabled "Motif" label before the underline, the accelerator
            // and the later lines are drawn.
            context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
            if (ZVLookAndFeel != kZVLookAndFeelMacintosh && button->mnemonic != 0 && i == 0 &&
                button->mnemonic <= lines[0].size())
            {
                // The mnemonic is a position counted from 1 in the first line, 0 meaning none.
                // With 3 in "Save" the text before it is "Sa" and the underlined letter is "v";
                // the line runs 2 below the baseline from the width of the first part. A position
                // past the end of the line was ruled out above.
                ZVStringRef before = ZVMenuStringOf(lines[0].substr(0, button->mnemonic - 1u));
                ZVStringRef mark = ZVMenuStringOf(lines[0].substr(button->mnemonic - 1u, 1));
                int32_t ux = x + offset + int32_t(ZVButtonTextWidth(button, before));
                int32_t uw = int32_t(ZVButtonTextWidth(button, mark));
                context->DrawLine(int16_t(ux), int16_t(y + offset + 2), int16_t(ux + uw), int16_t(y + offset + 2));
                ZVValueRelease(before);
                ZVValueRelease(mark);
            }
            // The accelerator belongs to the first line only. It ends at the right margin, shares
            // that line's baseline and colour, and moves with the label when pressed.
            if (i == 0 && !ZVStringIsEmpty(button->acceltext))
            {
                int32_t aw = int32_t(ZVButtonTextWidth(button, button->acceltext));
                int32_t ax = r.x + int32_t(r.width) - button->rightmargin - aw;
                context->DrawText(float(ax + offset), y + offset, button->acceltext, button->font, false, false, false);
            }
            ZVValueRelease(line);
        }
        if (style == kZVButtonStyleMenu && button->menumode == kZVButtonMenuCascade && !menu_themed)
            DrawCascadeArrow(button, context, r);
        // A label width shows the button's name in front of the working rectangle.
        if (button->labelwidth != 0 && button->name != nullptr)
            context->DrawText(float(button->rect.x + button->leftmargin), first_baseline - offset, ZVNameGetString(button->name),
                              button->font, false, false, false);
        context->Restore();
    }
    // The focus rectangle, dotted; a face the theme drew takes the theme's focus ring instead.
    bool focus = win95 && (button->state & kZVControlStateFocused) != 0 && !Has(button, kZVButtonFlagAutoArm) && !menu_item_look;
    // The theme is asked only for a face it drew as a widget, not for a menu entry. If it answers
    // false, the dotted rectangle is drawn after all.
    if (focus && themed && !menu_themed && ZVCurrentTheme->DrawFocusBorder(context, r))
        focus = false;
    if (focus)
    {
        static const uint8_t kDots[] = {1, 1};
        context->SetForeground(context->GetBlack());
        context->SetDashes(0, kDots, 2);
        context->SetLineStyle(1, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
        context->SetInk(10); // reverse: inverts what lies below, so a second drawing removes it
        // Around the text of a one-line check box or radio button, else inside the face.
        if ((style == kZVButtonStyleCheckbox || style == kZVButtonStyleRadio) && label_lines == 1)
            context->StrokeRect({int16_t(first_x - 1), int16_t(first_baseline - ascent), uint16_t(first_width + 2),
                                 uint16_t(ascent + descent)}, true);
        else
            context->StrokeRect(Inset(r, 3), true);
        // Ink and line style go back to normal here because the marks drawn next use the same
        // context and would otherwise be inverted and dashed.
        context->SetInk(kZVInkSrcCopy);
        context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    }
    // Check and radio marks.
    if (menu_themed)
    {
    }
    else if (marks && ThemeDrawMark(button, context, r,
                               style == kZVButtonStyleCheckbox ? kZVThemeWidgetCheckBox : kZVThemeWidgetRadioButton))
    {
    }
    else if (marks && (IsHilited(button) || !Has(button, kZVButtonFlagShowHilite)))
    {
        // Reached when the theme drew no mark. A button with kZVButtonFlagShowHilite gets a mark
        // only while hilited; without that flag the box or ring is drawn in both states and the
        // called function adds the tick or dot.
        if (style == kZVButtonStyleCheckbox)
            DrawCheckMark(button, context, r, menu_item_look);
        else
            DrawRadioMark(button, context, r, menu_item_look);
    }
    // Pairs with ZVButtonGetLabel above. The early return for an open combobox field comes before
    // the label is fetched, so it has nothing to release.
    ZVValueRelease(label);
}
