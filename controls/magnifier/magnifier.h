// The magnifier: a window onto the image being edited magnified with the paint tools. The
// magnifier loads, keeps and saves its record (tag 16: the common record alone; no custom
// property sets follow it); showing the magnified view and passing the mouse to the image are
// still to come.
#pragma once

#include <cstdint>

#include "stacks/control.h"

class ZVMagnifier : public ZVControl
{
public:
    uint8_t cursorset = 0; // the stack's cursor was set to the tool's since the mouse entered
    // The class section of the extended block a file gave, written back as it came.
    ZVDataRef keptsection = nullptr;

    ZVMagnifier() = default;
    ZVMagnifier(const ZVMagnifier &source);
    ~ZVMagnifier() override;

    // The type name is the object base's ("control").
    ZVObjectType gettype() override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void destroy() override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
};

inline ZVMagnifier *ZVObjectAsMagnifier(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeMagnifier ? static_cast<ZVMagnifier *>(object)
                                                                            : nullptr;
}

// The class's start: its record tag and its copies.
void ZVMagnifiersInitialize();
