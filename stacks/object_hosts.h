// The stack layer's side of what the object model asks of it: stacks and cards by their own
// members, the dispatcher's main stacks, the open stacks' accelerators and the classes of a stack
// record's children (objects/stack_object_services.h, defined in stacks/stack_services.cpp); the
// controls the selection copies, moves and groups (objects/selection.h, defined in
// stacks/control_properties.cpp); the redraws that follow a property change
// (objects/property_redraw.h, defined in stacks/redraw.cpp).
#pragma once

#include "objects/property_redraw.h"
#include "objects/selection.h"
#include "objects/stack_object_services.h"

class ZVStackLayerObjectHost final : public ZVObjectStackHost
{
public:
    uint32_t NewId(ZVStack *stack) override;
    void DropFromIdCache(ZVStack *stack, ZVObject *object) override;
    ZVObject *FindObjectById(ZVStack *stack, ZVObjectType type, uint32_t id) override;
    ZVCard *FindCardById(ZVStack *stack, uint32_t id) override;
    ZVWindowRef GetWindow(ZVStack *stack) override;
    bool HasParentScriptMark(ZVStack *stack) override;
    void SetParentScriptMark(ZVStack *stack, bool mark) override;
    bool IsMainStack(ZVStack *stack) override;
    bool GetOwnFileName(ZVStack *stack, ZVStringRef &r_file_name) override;
    ZVStack *GetSubstacks(ZVStack *stack) override;
    ZVObject *GetClips(ZVStack *stack, ZVObjectType type) override;
    bool IsEditingBackground(ZVStack *stack) override;
    void ReplaceIdOnCards(ZVStack *stack, uint32_t old_id, uint32_t new_id) override;
    ZVIOStatus LoadRecord(ZVStack *stack, ZVStreamHandle *stream, uint32_t version) override;
    ZVObjectType GetCardPart(ZVObject *control) override;
    bool MoveToLayer(ZVCard *card, ZVObject *control, uint32_t layer) override;
    ZVObject *GetMouseControl(ZVCard *card) override;
    bool HandleAccelerator(uint32_t key) override;
    ZVObject *NewChild(uint8_t tag) override;
};

class ZVStackLayerSelectionHost final : public ZVSelectionControlHost
{
public:
    ZVObject *CopyControl(ZVObject *control) override;
    ZVObject *GroupControls(ZVObject *owner, ZVObject **controls, uint32_t count) override;
    void MoveControl(ZVObject *control, const ZVRectangle &rect) override;
    void RedrawStack(ZVStack *stack) override;
    void SnapToGrid(int16_t &x_x, int16_t &x_y) override;
    void DropTextSelection() override;
    void CloseStack(ZVStack *stack) override;
};

class ZVStackLayerRedrawHost final : public ZVObjectRedrawHost
{
public:
    void RedrawAll(ZVObject *control) override;
    void RedrawBorder(ZVObject *control, uint16_t width) override;
    void SetRect(ZVObject *control, const ZVRectangle &rect) override;
    void UpdateRect(ZVObject *control, const ZVRectangle &rect) override;
    void InvalidateStackRect(ZVObject *object, const ZVRectangle &rect) override;
};
