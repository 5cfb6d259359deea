// The colour palette: a control that shows a grid of the display's fixed palette colours and
// lets the user pick one in the browse tool. The palette loads, keeps and saves its record
// (tag 17: the common record and the custom property sets; the picked colour is not stored);
// drawing the grid and picking are still to come.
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
};

inline ZVColorPalette *ZVObjectAsColorPalette(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeColorPalette ? static_cast<ZVColorPalette *>(object)
                                                                               : nullptr;
}

// The class's start: its record tag and its copies.
void ZVColorPalettesInitialize();
