// Doubles of what the object model asks of stacks and cards (objects/stack_object_services.h),
// for tests whose stacks are stand-ins or whose real stacks play a part they do not have.
#pragma once

#include "objects/stack_object_services.h"

namespace stackhosts
{
// As if there were no stack layer: ids 0, nothing found or made, no window, mark or file, an
// error for a record, every control on the card part. Tests derive to answer for their stand-ins.
class Nothing : public ZVObjectStackHost
{
public:
    uint32_t NewId(ZVStack *) override { return 0; }
    void DropFromIdCache(ZVStack *, ZVObject *) override {}
    ZVObject *FindObjectById(ZVStack *, ZVObjectType, uint32_t) override { return nullptr; }
    ZVCard *FindCardById(ZVStack *, uint32_t) override { return nullptr; }
    ZVWindowRef GetWindow(ZVStack *) override { return nullptr; }
    bool HasParentScriptMark(ZVStack *) override { return false; }
    void SetParentScriptMark(ZVStack *, bool) override {}
    bool IsMainStack(ZVStack *) override { return false; }
    bool GetOwnFileName(ZVStack *, ZVStringRef &) override { return false; }
    ZVStack *GetSubstacks(ZVStack *) override { return nullptr; }
    ZVObject *GetClips(ZVStack *, ZVObjectType) override { return nullptr; }
    bool IsEditingBackground(ZVStack *) override { return false; }
    void ReplaceIdOnCards(ZVStack *, uint32_t, uint32_t) override {}
    ZVIOStatus LoadRecord(ZVStack *, ZVStreamHandle *, uint32_t) override { return kZVIOStatusError; }
    ZVObjectType GetCardPart(ZVObject *) override { return kZVObjectTypeCard; }
    bool MoveToLayer(ZVCard *, ZVObject *, uint32_t) override { return false; }
    ZVObject *GetMouseControl(ZVCard *) override { return nullptr; }
    bool HandleAccelerator(uint32_t) override { return false; }
    ZVObject *NewChild(uint8_t) override { return nullptr; }
};

// Every question goes to the implementation it was made over; tests derive to change one answer.
class Forwarding : public ZVObjectStackHost
{
public:
    explicit Forwarding(ZVObjectStackHost &real) : real_(real) {}
    uint32_t NewId(ZVStack *stack) override { return real_.NewId(stack); }
    void DropFromIdCache(ZVStack *stack, ZVObject *object) override { real_.DropFromIdCache(stack, object); }
    ZVObject *FindObjectById(ZVStack *stack, ZVObjectType type, uint32_t id) override
    {
        return real_.FindObjectById(stack, type, id);
    }
    ZVCard *FindCardById(ZVStack *stack, uint32_t id) override { return real_.FindCardById(stack, id); }
    ZVWindowRef GetWindow(ZVStack *stack) override { return real_.GetWindow(stack); }
    bool HasParentScriptMark(ZVStack *stack) override { return real_.HasParentScriptMark(stack); }
    void SetParentScriptMark(ZVStack *stack, bool mark) override { real_.SetParentScriptMark(stack, mark); }
    bool IsMainStack(ZVStack *stack) override { return real_.IsMainStack(stack); }
    bool GetOwnFileName(ZVStack *stack, ZVStringRef &r_file_name) override
    {
        return real_.GetOwnFileName(stack, r_file_name);
    }
    ZVStack *GetSubstacks(ZVStack *stack) override { return real_.GetSubstacks(stack); }
    ZVObject *GetClips(ZVStack *stack, ZVObjectType type) override { return real_.GetClips(stack, type); }
    bool IsEditingBackground(ZVStack *stack) override { return real_.IsEditingBackground(stack); }
    void ReplaceIdOnCards(ZVStack *stack, uint32_t old_id, uint32_t new_id) override
    {
        real_.ReplaceIdOnCards(stack, old_id, new_id);
    }
    ZVIOStatus LoadRecord(ZVStack *stack, ZVStreamHandle *stream, uint32_t version) override
    {
        return real_.LoadRecord(stack, stream, version);
    }
    ZVObjectType GetCardPart(ZVObject *control) override { return real_.GetCardPart(control); }
    bool MoveToLayer(ZVCard *card, ZVObject *control, uint32_t layer) override
    {
        return real_.MoveToLayer(card, control, layer);
    }
    ZVObject *GetMouseControl(ZVCard *card) override { return real_.GetMouseControl(card); }
    bool HandleAccelerator(uint32_t key) override { return real_.HandleAccelerator(key); }
    ZVObject *NewChild(uint8_t tag) override { return real_.NewChild(tag); }

private:
    ZVObjectStackHost &real_;
};

// The real stacks, each standing for one of the dispatcher's main stacks (in descriptions, for
// example), for tests that make stacks without a dispatcher.
class AllMainStacks final : public Forwarding
{
public:
    explicit AllMainStacks(ZVObjectStackHost &real) : Forwarding(real) {}
    bool IsMainStack(ZVStack *) override { return true; }
};
} // namespace stackhosts
