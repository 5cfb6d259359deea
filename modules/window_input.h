// The modules' window input client (display/window_client.h): the engine's drag over its
// windows and from them (modules/drag_drop.cpp), and the input method's composition in the
// focused field (modules/input_method.cpp).
#pragma once

#include "display/window_client.h"

class ZVModuleWindowInput final : public ZVWindowInputClient
{
public:
    void Press() override;
    void DragStart(ZVWindowRef window) override;
    void DragEnter(ZVWindowRef window, ZVPasteboard *pasteboard) override;
    uint32_t DragMove(ZVWindowRef window, ZVPoint point, uint16_t modifiers) override;
    void DragLeave(ZVWindowRef window) override;
    uint32_t Drop(ZVWindowRef window) override;
    void Composition(ZVWindowRef window, ZVStringRef text, int32_t cursor) override;
    // The image object's compressed data.
    bool DragImage(void *image, ZVDataRef &r_data) override;
};
