// The magnifier: a window onto the image being edited magnified with the paint tools. It draws
// that image's magnified view and passes its mouse to it, as the magnified view the image is.
// Its record is tag 16 and the common record alone; no custom property sets follow.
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
    void open() override;
    void close() override;
    bool focusnext(bool top) override;
    bool focusprevious(bool bottom) override;
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    bool mousemove(int16_t x, int16_t y) override;
    void mouseleave() override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
};

inline ZVMagnifier *ZVObjectAsMagnifier(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeMagnifier ? static_cast<ZVMagnifier *>(object)
                                                                            : nullptr;
}

// The class's start: its record tag and its copies.
void ZVMagnifiersInitialize();

// What the magnifier asks of the image it magnifies (the image class above derives from it).
// Positions and the dirty rectangle are in the magnifier's own coordinates (from its top left,
// which the draw is given on the card).
class ZVMagnifiedView
{
public:
    virtual void DrawMagnified(ZVDrawingContext *context, const ZVRectangle &dirty, int16_t left, int16_t top) = 0;
    virtual bool MagnifiedMouseMove(int16_t x, int16_t y) = 0;
    virtual bool MagnifiedMouseDown(uint16_t button) = 0;
    virtual bool MagnifiedMouseUp(uint16_t button, bool released) = 0;
    virtual bool MagnifiedDoubleDown(uint16_t button) = 0;
    virtual bool MagnifiedDoubleUp(uint16_t button) = 0;
    // The image leaves its magnified state, is redrawn and stops being the one magnified.
    virtual void EndMagnified() = 0;
    // The stack the image is on, whose tool's cursor the magnifier shows.
    virtual ZVStack *MagnifiedStack() = 0;

protected:
    ~ZVMagnifiedView() = default;
};

// The open magnifier (the last one opened), and the image being magnified (set by the image).
extern ZVMagnifier *ZVMagnifierCurrent;
extern ZVMagnifiedView *ZVMagnifiedImage;
