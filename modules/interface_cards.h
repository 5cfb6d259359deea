// The Interface module's card history routines (interface_cards.cpp): the card push list
// behind "push card" and "pop card", and the lock on recording visited cards.
#pragma once

#include "foundation/types.h"

class ZVObject;
struct ZVExecContext;

void ZVInterfaceExecLockRecent(ZVExecContext &ctxt);
void ZVInterfaceExecUnlockRecent(ZVExecContext &ctxt);
void ZVInterfaceExecPushCard(ZVExecContext &ctxt, ZVObject *card);
void ZVInterfaceExecPushRecentCard(ZVExecContext &ctxt);
void ZVInterfaceExecPushCurrentCard(ZVExecContext &ctxt);
void ZVInterfaceExecPop(ZVExecContext &ctxt, ZVValueRef &r_value);
void ZVInterfaceExecPopToLast(ZVExecContext &ctxt);
