// The stack layer's side of what the object model asks of it (objects/stack_object_services.h):
// stacks and cards by their own members, the dispatcher's main stacks, the open stacks'
// accelerators and the classes of a stack record's children. Defined in stacks/stack_services.cpp.
#pragma once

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
