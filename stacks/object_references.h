// The object steps of references in scripts ("card 2 of stack "Main"", "button id 12",
// "field "Notes" of background 1", "this card", "the target"): the chunk evaluation hands each
// step to these lookups (script/chunk_eval.h).
#pragma once

#include "foundation/types.h"
#include "objects/object.h"
#include "script/chunk_eval.h"
#include "script/text_chunks.h"

class ZVStack;
class ZVCard;

// The chunk evaluation's object lookups: stacks, backgrounds, cards, groups, controls, clips.
class ZVStackChunkLookups final : public ZVChunkLookupHost
{
public:
    bool StackByName(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVNameRef name) override;
    bool StackById(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, uint32_t id) override;
    bool ObjectByOrdinal(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVChunkType type,
                         int32_t qualifier, ZVChunkType ordinal, bool marked) override;
    bool ObjectById(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVChunkType type,
                    int32_t qualifier, uint32_t id, bool whole_stack) override;
    bool ObjectByName(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVChunkType type,
                      int32_t qualifier, ZVNameRef name, bool marked) override;
    ZVScriptObject *DefaultStack() override;
    ZVScriptObject *StackOf(ZVScriptObject *object) override;
    ZVScriptObject *CurrentCard(ZVScriptObject *stack) override;
    void CountObjects(ZVScriptObject *container, ZVChunkType type, int32_t qualifier, uint32_t &r_count) override;
};

// The roots of references that the stacks hold: the target, the template objects, the top and
// the mouse stack, and the default stack's current card for "the focusedObject"; false (the
// evaluation then reports 92) when the engine holds no such object.
bool ZVStackRootObject(ZVChunkKind kind, uint32_t function, ZVObject *&r_object, uint32_t &r_part);

// What "the owner of" the object names (ZVScriptObject::getowner for the stacks' classes): a
// control's card or group, a card's stack, a substack's main stack; a main stack has none.
bool ZVObjectReferenceOwner(ZVObject *object, uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part);

// The card a chunk selector names: 10 this, 11-20 first to tenth, 21 last, 22 next, 23
// previous, 24 middle, 25 any (none among no cards), 27 by id, 28 by name or number ("window"
// is this card); only for type 45. Counting and walking see only the cards that pass the
// stack's navigation filters. A stack without cards first gets one.
ZVCard *ZVStackFindCard(ZVStack *stack, ZVChunkType selector, ZVStringRef value, ZVObjectType type);
// The audio (42) or video (43) clip a selector names; next and previous name none.
ZVObject *ZVStackFindClip(ZVStack *stack, ZVChunkType selector, ZVStringRef value, ZVObjectType type);
// A stack loaded, through the dispatcher, from the stack file a text holds (its native bytes);
// none when it does not load.
ZVStack *ZVStackLoadFromText(ZVStringRef text);
