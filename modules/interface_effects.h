// The Interface module's visual effects (interface_effects.cpp): the effect record the visual
// effect statement makes, the queue of pending effects that the next card change, an unlock
// with an effect, or the hide or show it belongs to takes, and the hide, show, lock screen and
// unlock screen routines. An effect is the visual effect statement of the clause; a point or
// rectangle is optional (nothing when absent).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"
#include "stacks/card_change.h"

class ZVObject;
class ZVStatement;
struct ZVExecContext;

// The words of the visual effect table, by number.
enum : uint32_t
{
    kZVVisualEffectWord = 1,
    kZVVisualDirectionFirst = 3,
    kZVVisualDirectionLast = 13,
    kZVVisualSpeedVery = 29,
    kZVVisualSpeedVerySlow = 30,
    kZVVisualSpeedSlow = 31,
    kZVVisualSpeedNormal = 32,
    kZVVisualSpeedFast = 33,
    kZVVisualSpeedVeryFast = 34,
    kZVVisualImageBlack = 37,
    kZVVisualImageCard = 38,
    kZVVisualImageWhite = 41,
    kZVVisualWith = 42,
    kZVVisualSound = 43,
};

// An argument as the effect record holds it, and the record.
struct ZVVisualEffectPair
{
    ZVStringRef key = nullptr;   // owned
    ZVStringRef value = nullptr; // owned
};
struct ZVVisualEffectRecord
{
    ZVStringRef name = nullptr;  // owned
    ZVStringRef sound = nullptr; // owned; none without one
    ZVVisualEffectPair *pairs = nullptr; // owned
    uint32_t count = 0;
    uint32_t kind = 0, direction = 0, speed = kZVVisualSpeedNormal, image = kZVVisualImageCard;
};

// The pair (key, value); the value is "id <value>" with the id flag.
void ZVInterfaceEvalVisualEffectArgument(ZVExecContext &ctxt, ZVStringRef value, ZVStringRef key, bool id,
                                         ZVVisualEffectPair &r_pair);
void ZVVisualEffectPairFree(ZVVisualEffectPair &x_pair);
// A record holding retained copies of everything.
void ZVInterfaceEvalVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                 const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind, uint32_t direction,
                                 uint32_t speed, uint32_t image, ZVVisualEffectRecord &r_record);
void ZVVisualEffectRecordFree(ZVVisualEffectRecord &x_record);
// Appends the effect to the queue of pending visual effects, which the next card change takes.
void ZVInterfaceExecVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                 const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind, uint32_t direction,
                                 uint32_t speed, uint32_t image);
// The queue, oldest first; clearing it drops the effects unplayed.
uint32_t ZVVisualEffectQueueCount();
const ZVVisualEffectRecord *ZVVisualEffectQueueAt(uint32_t index);
void ZVVisualEffectQueueClear();
// The queue as the card change and the unlock of the screen play it.
class ZVInterfaceEffectQueue final : public ZVCardChangeEffects
{
public:
    bool Queued() override;
    void Clear() override;
    bool Run(ZVStack *stack) override;
    void Snapshot(ZVStack *stack) override;
};

void ZVInterfaceExecHideObjectWithEffect(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStatement *effect);
void ZVInterfaceExecShowObjectWithEffect(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint *at,
                                         ZVStatement *effect);
void ZVInterfaceExecLockScreen(ZVExecContext &ctxt);
void ZVInterfaceExecLockScreenForEffect(ZVExecContext &ctxt, ZVRectangle *rectangle);
void ZVInterfaceExecUnlockScreen(ZVExecContext &ctxt);
void ZVInterfaceExecUnlockScreenWithEffect(ZVExecContext &ctxt, ZVStatement *effect);
