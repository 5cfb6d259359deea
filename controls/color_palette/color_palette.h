// The colour palette: a control that shows a grid of the display's fixed palette colours and
// lets the user pick one in the browse tool. The palette loads, keeps and saves its record
// (tag 17: the common record and the custom property sets; the picked colour is not stored).
#pragma once

#include <cstdint>

#include "stacks/control.h"

class ZVColorPalette : public ZVControl
{
public:
    uint32_t color = 0; // the pixel value of the picked palette colour
    // The class section of the extended block a file gave, written back as it came.
    ZVDataRef keptsection = nullptr;

    ZVColorPalette() = default;
    // A copy starts with no colour picked.
    ZVColorPalette(const ZVColorPalette &source);
    ~ZVColorPalette() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void destroy() override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    bool mousemove(int16_t x, int16_t y) override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    bool count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter) override;
};

// The grid's columns and rows at a display depth.
void ZVColorPaletteGrid(uint16_t depth, uint32_t &r_columns, uint32_t &r_rows);

inline ZVColorPalette *ZVObjectAsColorPalette(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeColorPalette ? static_cast<ZVColorPalette *>(object)
                                                                               : nullptr;
}

// The class's start: its record tag and its copies.
void ZVColorPalettesInitialize();
