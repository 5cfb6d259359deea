// Editing a background on its own (the stack shows a temporary card with only the group's
// controls) and ungrouping. Going to another card, closing, saving and setting "editBackground"
// to false end the editing.
#pragma once

class ZVStack;
class ZVGroup;

// Only for an open stack; a background already edited is ended first.
void ZVStackStartEditingBackground(ZVStack *stack, ZVGroup *group);
void ZVStackStopEditingBackground(ZVStack *stack);
bool ZVStackIsEditingBackground(ZVStack *stack);
// Dissolves the group on the stack's current card into its controls; false when the group is
// not on that card. The group is kept among the removed groups.
bool ZVStackUngroup(ZVStack *stack, ZVGroup *group);
// The group the last ungroup dissolved, taken off the removed groups when it is the stack's
// (the group command takes it up again); none otherwise.
ZVGroup *ZVStackTakeRemovedGroup(ZVStack *stack);
// The stack's removed groups are deleted with it.
void ZVStackDeleteRemovedGroups(ZVStack *stack);
