// The object steps of references in scripts ("card 2 of stack "Main"", "button id 12",
// "field "Notes" of background 1", "this card", "the target"): the chunk evaluation hands each
// step to these lookups, which the stack layer fills in the script core's table.
#pragma once

// Fills the chunk evaluation's object lookups (stacks, backgrounds, cards, groups, controls,
// clips, the roots that name an object and the owner).
void ZVObjectReferencesInstall();

#include "foundation/types.h"
#include "objects/object.h"
#include "script/text_chunks.h"

class ZVStack;
class ZVCard;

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
