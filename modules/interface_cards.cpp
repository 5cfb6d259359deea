// The Interface module's card history routines: the card push list behind "push card" and
// "pop card", and the lock on recording visited cards. The rings themselves are the stacks
// layer's (stacks/card_ring.h).
#include "modules/interface_cards.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_names.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_ring.h"
#include "stacks/stack.h"

namespace
{
// Nothing was pushed and no stack is open to give its card: "no such card".
const int32_t kErrorNoCard = 88;
} // namespace

void ZVInterfaceExecLockRecent(ZVExecContext &) { ZVLockRecent = true; }
void ZVInterfaceExecUnlockRecent(ZVExecContext &) { ZVLockRecent = false; }

void ZVInterfaceExecPushCard(ZVExecContext &, ZVObject *card)
{
    if (card != nullptr && card->gettype() == kZVObjectTypeCard)
        ZVCardRingPush(ZVPushedCards, static_cast<ZVCard *>(card));
}

void ZVInterfaceExecPushRecentCard(ZVExecContext &) { ZVCardRingPush(ZVPushedCards, ZVRecentCardsFindItem(-1)); }

void ZVInterfaceExecPushCurrentCard(ZVExecContext &)
{
    if (ZVDefaultStack != nullptr)
        ZVCardRingPush(ZVPushedCards, ZVDefaultStack->curcard);
}

void ZVInterfaceExecPop(ZVExecContext &ctxt, ZVValueRef &r_value)
{
    ZVCard *card = ZVCardRingPop(ZVPushedCards);
    ZVStringRef id = nullptr;
    if (card == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoCard);
        return;
    }
    if (!ZVObjectBuildNameOfKind(card, kZVObjectNameKindLongId, id))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    r_value = reinterpret_cast<ZVValueRef>(id);
}

void ZVInterfaceExecPopToLast(ZVExecContext &ctxt)
{
    ZVCard *card = ZVCardRingPop(ZVPushedCards);
    ZVStack *stack = card != nullptr ? static_cast<ZVStack *>(card->owner) : nullptr;
    if (stack == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoCard);
        return;
    }
    ZVDefaultStack = stack;
    if (!ZVStackGoCard(stack, card, true))
        ctxt.status = kZVExecStatusError;
}
