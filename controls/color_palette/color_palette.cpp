// The colour palette: its grid of the display's fixed palette colours, picking a colour with a
// click of the browse tool, its copies and its stack-file record (the tag 17, the control record
// and the custom property sets).
#include "controls/color_palette/color_palette.h"

#include "foundation/foundation.h"
#include "display/display.h"
#include "display/image_display.h"
#include "graphics/drawing_context.h"
#include "objects/object_appearance.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/stack_host.h"
#include "stacks/control_draw.h"
#include "stacks/control_tracking.h"
#include "stacks/redraw.h"
#include "system/settings.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

namespace
{
// Shows the palette as a grid and lets a press choose a cell. draw and mousedown both take the
// grid's size from the display's depth and number the cells row by row, so an index means the same
// colour in both. mousemove stores the pointer's position, which mousedown then uses, and the
// button-down bit in state pairs a press with its release. The extended section travels from
// loadextended to saveextended through keptsection.
constexpr uint8_t kTagColorPalette = 17;
constexpr uint32_t kStateButtonDown = 0x20;
// With one or more of these bits set, mousemove leaves the move to ZVControl.
constexpr uint32_t kStateEditing = 0x80 | 0xF00;

// Asks the host for the tool of the control's stack. A control without an owner or a stack falls
// back to the global ZVTool; the owner is tested before getstack is called.
uint32_t ToolOf(ZVControl *control)
{
    ZVStack *stack = control->owner != nullptr ? control->getstack() : nullptr;
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : ZVTool;
}

// Without a display the depth counts as 32, which gives the 16 by 16 grid.
void Grid(uint32_t &r_columns, uint32_t &r_rows)
{
    ZVColorPaletteGrid(ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetDepth() : 32, r_columns, r_rows);
}

ZVObject *NewColorPalette() { return new ZVColorPalette(); }
ZVObject *CopyColorPalette(ZVObject *source)
{
    ZVColorPalette *palette = ZVObjectAsColorPalette(source);
    return palette != nullptr ? new ZVColorPalette(*palette) : nullptr;
}
} // namespace

// The copy takes its own reference to the kept section, because destroy releases one for each
// palette.
ZVColorPalette::ZVColorPalette(const ZVColorPalette &source)
    : ZVControl(source), keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
}

ZVColorPalette::~ZVColorPalette()
{
    if (!destroyed)
        ZVColorPalette::destroy();
}

// The destroyed test and the null left in keptsection keep the section from being released twice,
// since both the destructor and outside callers can come here.
void ZVColorPalette::destroy()
{
    if (destroyed)
        return;
    ZVValueRelease(keptsection);
    keptsection = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVColorPalette::gettype() { return kZVObjectTypeColorPalette; }
const char *ZVColorPalette::gettypename() { return "colorPalette"; }

ZVControl *ZVColorPalette::clone(bool attach, int16_t placement, bool invisible)
{
    ZVColorPalette *copy = new ZVColorPalette(*this);
    // The copy must not carry the source's id, so it starts at 0. Without attach it is returned
    // with no parent given to it here.
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// Writes the tag first; load starts after it, at the control record.
uint32_t ZVColorPalette::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    ZVIOStatus status = ZVIOWriteUInt8(kTagColorPalette, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVColorPalette::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedKeptBlock(this, stream, part_id, keptsection);
}

uint32_t ZVColorPalette::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVIOStatus(ZVControlLoad(this, stream, version));
    if (status != kZVIOStatusNormal)
        return status;
    return ZVObjectLoadPropSets(this, stream, version);
}

uint32_t ZVColorPalette::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedKeepBlock(this, stream, version, length, keptsection);
}

// The listed depths give one cell for each possible value: depth 4 has 16 cells and depth 6 has
// 64. Other depths, such as 8 or 24, get 256 cells.
void ZVColorPaletteGrid(uint16_t depth, uint32_t &r_columns, uint32_t &r_rows)
{
    switch (depth)
    {
    case 1: r_columns = 2, r_rows = 1; break;
    case 2: r_columns = 2, r_rows = 2; break;
    case 4: r_columns = 4, r_rows = 4; break;
    case 6: r_columns = 8, r_rows = 8; break;
    default: r_columns = 16, r_rows = 16; break;
    }
}

// When ZVControlDrawBegin returns false nothing is drawn and ZVControlDrawEnd is not called.
void ZVColorPalette::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    uint32_t columns, rows;
    Grid(columns, rows);
    ZVRectangle content = ZVRectangleInset(rect, borderwidth);
    int32_t width = content.width, height = content.height;
    context->SetFillStyle(0, nullptr, 0, 0);
    for (uint32_t r = 0; r < rows; r++)
        for (uint32_t c = 0; c < columns; c++)
        {
            // Each edge is scaled from the full width, and a cell's size is the next edge less its
            // own, so rounding leaves no gaps. With a width of 100 and 16 columns, column 0 covers
            // 0 to 6 and column 3 covers 18 to 25, one pixel wider.
            int32_t left = int32_t(c) * width / int32_t(columns), top = int32_t(r) * height / int32_t(rows);
            ZVRectangle cell = {int16_t(content.x + left), int16_t(content.y + top),
                                uint16_t((int32_t(c) + 1) * width / int32_t(columns) - left),
                                uint16_t((int32_t(r) + 1) * height / int32_t(rows) - top)};
            ZVColor entry = ZVDisplayGetPaletteColor(r * columns + c);
            context->SetForeground(entry);
            context->FillRect(cell, false);
            // The picked colour is known by its pixel value, not its cell, so several cells with
            // the same value are all marked.
            if (entry.pixel == color)
                ZVObjectDraw3DBorder(this, context, cell, 2, borderwidth);
        }
    if ((flags & kZVObjectFlagShowBorder) != 0)
    {
        if ((flags & kZVObjectFlagThreeD) != 0)
            ZVObjectDraw3DBorder(this, context, rect, 2, borderwidth);
        else
            ZVObjectDrawBorder(this, context, rect, borderwidth);
    }
    ZVControlDrawEnd(this, context, isolated);
}

bool ZVColorPalette::mousemove(int16_t x, int16_t y)
{
    if ((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles)
        return false;
    if ((state & kStateEditing) != 0)
        return ZVControl::mousemove(x, y);
    // The position is stored before the test of the rectangle, so it is current even for a move
    // outside. Such a move is still claimed while the button is down.
    mx = x, my = y;
    if (!ZVRectangleContainsPoint(rect, x, y))
        return (state & kStateButtonDown) != 0;
    uint32_t tool = ToolOf(this);
    return tool == kZVToolBrowse || tool == kZVToolPointer;
}

// A second press before the release is refused. The down bit is set before the tool is looked at,
// so mouseup has it to clear whichever way this returns.
bool ZVColorPalette::mousedown(uint16_t button)
{
    if ((state & kStateButtonDown) != 0)
        return false;
    state |= kStateButtonDown;
    if (button != 1)
    {
        ZVControlSendWithNumbers(this, "mouseDown", button, INT32_MIN);
        return true;
    }
    uint32_t tool = ToolOf(this);
    if (tool == kZVToolPointer)
    {
        ZVControlUpdateSelection(this, true);
        return true;
    }
    if (tool != kZVToolBrowse)
        return false;
    uint32_t columns, rows;
    Grid(columns, rows);
    // Guards the divisions below against an empty rectangle.
    if (rect.width != 0 && rect.height != 0)
    {
        // In a rectangle 160 wide with 16 columns, a press 25 pixels in gives 25 * 16 / 160,
        // column 2; in row 1 that is entry 18. A press at the far edge gives column 16, which the
        // range test refuses, and the colour stays.
        int32_t row = (my - rect.y) * int32_t(rows) / rect.height, column = (mx - rect.x) * int32_t(columns) / rect.width;
        if (row >= 0 && column >= 0 && uint32_t(row) < rows && uint32_t(column) < columns)
            color = ZVDisplayGetPaletteColor(uint32_t(row) * columns + uint32_t(column)).pixel;
    }
    // The colour is set before the message goes out, so a handler of mouseDown finds the new pick
    // in place.
    ZVControlRedraw(this);
    ZVControlSendWithNumbers(this, "mouseDown", 1, INT32_MIN);
    return true;
}

bool ZVColorPalette::mouseup(uint16_t button, bool released)
{
    if ((state & kStateButtonDown) == 0)
        return false;
    state &= ~kStateButtonDown;
    if (button != 1)
    {
        ZVControlSendWithNumbers(this, "mouseUp", button, INT32_MIN);
        return true;
    }
    // The tool is asked for again, so the one current at the release decides, even if it changed
    // since the press.
    uint32_t tool = ToolOf(this);
    if (tool == kZVToolBrowse)
        ZVControlSendWithNumbers(this, "mouseUp", 1, INT32_MIN);
    else if (tool == kZVToolPointer)
        ZVControlEndEdit(this, true, released);
    else
        return false;
    return true;
}

// The palette is counted before it is compared with stop, so the stop object is included in the
// count. A true result tells the caller that stop was reached.
bool ZVColorPalette::count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter)
{
    if (type == kZVObjectTypeColorPalette || type == 48)
        x_counter++;
    return stop == this;
}

void ZVColorPalettesInitialize()
{
    ZVStackRegisterChildConstructor(kTagColorPalette, NewColorPalette);
    ZVStackRegisterChildCopier(kZVObjectTypeColorPalette, CopyColorPalette);
}
