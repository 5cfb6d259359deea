// The Interface module's card sort, card marks and the showing of cards in turn
// (interface_marks.cpp): "sort cards", "mark card", "mark cards where", "mark cards by finding"
// and "mark all cards" (and their "unmark" forms), "show cards". The forms without a stack work
// on the default stack.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/syntax_services.h"
#include "text/field_script.h"

class ZVChunk;
class ZVExpression;
class ZVObject;
class ZVStack;
struct ZVExecContext;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVInterfaceMarkMethod;             // "Interface.Mark"
extern const ZVExecMethodInfo kZVInterfaceSortCardsOfStackMethod; // "Interface.SortCardsOfStack"

void ZVInterfaceExecMarkCard(ZVExecContext &ctxt, ZVObject *card, uint32_t part);
void ZVInterfaceExecUnmarkCard(ZVExecContext &ctxt, ZVObject *card, uint32_t part);
void ZVInterfaceExecMarkCardsWhere(ZVExecContext &ctxt, ZVExpression *condition);
void ZVInterfaceExecUnmarkCardsWhere(ZVExecContext &ctxt, ZVExpression *condition);
void ZVInterfaceExecMarkAllCards(ZVExecContext &ctxt);
void ZVInterfaceExecUnmarkAllCards(ZVExecContext &ctxt);
void ZVInterfaceExecMarkCardsByFinding(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *field);
void ZVInterfaceExecUnmarkCardsByFinding(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *field);
void ZVInterfaceExecSortCardsOfStack(ZVExecContext &ctxt, ZVStack *stack, bool ascending, int32_t type,
                                     ZVExpression *key, bool marked);
void ZVInterfaceExecShowAllCards(ZVExecContext &ctxt);
void ZVInterfaceExecShowMarkedCards(ZVExecContext &ctxt);
void ZVInterfaceExecShowCards(ZVExecContext &ctxt, uint32_t count);
