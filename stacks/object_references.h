// The object steps of references in scripts ("card 2 of stack "Main"", "button id 12",
// "field "Notes" of background 1", "this card", "the target"): the chunk evaluation hands each
// step to these lookups, which the stack layer fills in the script core's table.
#pragma once

// Fills the chunk evaluation's object lookups (stacks, backgrounds, cards, groups, controls,
// clips, the roots that name an object and the owner).
void ZVObjectReferencesInstall();
