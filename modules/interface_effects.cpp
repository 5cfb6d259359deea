// The Interface module's queue of pending visual effects and the commands that play them: the
// visual effect statement (and the effect clauses of hide, show and unlock through it) appends an
// effect; the next card change, an unlock with an effect, or the hide or show it belongs to takes
// them; the runner (visual_effects.cpp) plays them from the picture taken before the change.
#include "modules/interface_effects.h"

#include <new>
#include <vector>

#include "foundation/foundation.h"
#include "objects/property_table.h"
#include "script/exec_context.h"
#include "stacks/card_change.h"
#include "modules/interface_objects.h"
#include "modules/visual_effects.h"
#include "stacks/redraw.h"
#include "script/object_services.h"
#include "script/statement.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace
{

// Pending effects in the order they were queued. The queue owns the strings and pairs inside its
// records, and the record type has no destructor, so records must leave through
// ZVVisualEffectQueueClear, which frees them, or ZVVisualEffectQueueTake, which hands them over.
// Erasing one directly would leak its contents.
std::vector<ZVVisualEffectRecord> s_queue;

// Where the next effect plays: the rectangle given to "lock screen for visual effect"; empty
// for the whole card.
ZVRectangle s_effect_area = {0, 0, 0, 0};

} // namespace

bool ZVInterfaceEffectQueue::Queued() { return !s_queue.empty(); }

void ZVInterfaceEffectQueue::Clear() { ZVVisualEffectQueueClear(); }

// Plays the queue over the area recorded, else over the whole card.
bool ZVInterfaceEffectQueue::Run(ZVStack *stack)
{
    // The area is copied and reset before playing, so it applies to one run only and a later
    // effect falls back to the whole stack. With no area recorded and a stack of 400 by 300, the
    // effect plays over {0, 0, 400, 300}. A zero width or a zero height alone is enough to select
    // that fallback.
    ZVRectangle area = s_effect_area;
    s_effect_area = {0, 0, 0, 0};
    if (area.width == 0 || area.height == 0)
        area = {0, 0, stack->rect.width, stack->rect.height};
    return ZVStackEffectRun(stack, area);
}

void ZVInterfaceEffectQueue::Snapshot(ZVStack *stack) { ZVStackEffectSnapshot(stack); }

void ZVInterfaceExecVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                 const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind, uint32_t direction,
                                 uint32_t speed, uint32_t image)
{
    ZVVisualEffectRecord record;
    ZVInterfaceEvalVisualEffect(ctxt, name, sound, pairs, count, kind, direction, speed, image, record);
    // ZVInterfaceEvalVisualEffect has no return value. It leaves the record's count at 0 when the
    // pair array cannot be allocated, so a count that differs from the one asked for is the sign
    // of failure.
    if (record.count != count)
    {
        ZVVisualEffectRecordFree(record);
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    // A queued effect has no sound when its sound is empty.
    if (record.sound != nullptr && ZVStringIsEmpty(record.sound))
    {
        ZVValueRelease(record.sound);
        record.sound = nullptr;
    }
    // This copies the pointers without retaining anything. The queue becomes the owner, so the
    // local record must not be freed after this line.
    s_queue.push_back(record);
}

uint32_t ZVVisualEffectQueueCount() { return uint32_t(s_queue.size()); }

const ZVVisualEffectRecord *ZVVisualEffectQueueAt(uint32_t index)
{
    // The pointer leads into the vector's storage, so it holds only until the queue is next
    // appended to, cleared or taken. An index past the end gives null.
    return index < s_queue.size() ? &s_queue[index] : nullptr;
}

void ZVVisualEffectQueueClear()
{
    // The contents are freed first because clear() only discards the structs. The snapshot goes as
    // well, since it belongs to the effects being dropped.
    for (ZVVisualEffectRecord &record : s_queue)
        ZVVisualEffectRecordFree(record);
    s_queue.clear();
    ZVStackEffectDropSnapshot();
}

void ZVVisualEffectQueueTake(std::vector<ZVVisualEffectRecord> &r_effects)
{
    // Ownership of the records moves to the caller, who must pass each one to
    // ZVVisualEffectRecordFree. The snapshot stays, because the effects are still to be played
    // from it.
    r_effects.swap(s_queue);
    s_queue.clear();
}

// ---- The effect records ---------------------------------------------------------------------------

void ZVInterfaceEvalVisualEffectArgument(ZVExecContext &ctxt, ZVStringRef value, ZVStringRef key,
                                                              bool id, ZVVisualEffectPair &r_pair)
{
    // The old contents of r_pair are overwritten without a release, so it must own nothing on
    // entry. With the id flag a value of 1003 is stored as "id 1003". If formatting fails the key
    // is still held, so the caller frees the pair in that case too.
    r_pair.key = ZVValueRetain(key);
    if (!id)
    {
        r_pair.value = ZVValueRetain(value);
        return;
    }
    if (!ZVStringFormat(r_pair.value, "id %@", value))
    {
        r_pair.value = nullptr;
        ctxt.status = kZVExecStatusError;
    }
}

void ZVVisualEffectPairFree(ZVVisualEffectPair &x_pair)
{
    ZVValueRelease(x_pair.key);
    ZVValueRelease(x_pair.value);
    x_pair = ZVVisualEffectPair{};
}

void ZVInterfaceEvalVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                                      const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind,
                                                      uint32_t direction, uint32_t speed, uint32_t image,
                                                      ZVVisualEffectRecord &r_record)
{
    // The record is reset without freeing, so it must not own anything when passed in.
    r_record = ZVVisualEffectRecord{};
    r_record.name = ZVValueRetain(name);
    r_record.sound = ZVValueRetain(sound != nullptr ? sound : ZVEmptyString);
    // The nothrow form gives null when memory runs out. The count is then left at 0, which keeps
    // the loop in ZVVisualEffectRecordFree away from a null array.
    r_record.pairs = count > 0 ? new (std::nothrow) ZVVisualEffectPair[count] : nullptr;
    if (r_record.pairs != nullptr)
    {
        r_record.count = count;
        for (uint32_t i = 0; i < count; i++)
            r_record.pairs[i] = {ZVValueRetain(pairs[i].key), ZVValueRetain(pairs[i].value)};
    }
    r_record.kind = kind;
    r_record.direction = direction;
    r_record.speed = speed;
    r_record.image = image;
}

void ZVVisualEffectRecordFree(ZVVisualEffectRecord &x_record)
{
    ZVValueRelease(x_record.name);
    ZVValueRelease(x_record.sound);
    for (uint32_t i = 0; i < x_record.count; i++)
        ZVVisualEffectPairFree(x_record.pairs[i]);
    delete[] x_record.pairs;
    // Resetting the record clears its pointers and count, so no stale reference to the released
    // values is left behind.
    x_record = ZVVisualEffectRecord{};
}

// ---- Commands that play an effect -------------------------------------------------------------------

namespace
{

// The hide, show and unlock numbers are thrown when that command's effect clause fails. The
// aborted number is shared by hide and show, for an effect that was stopped while playing.
enum : int32_t
{
    kErrorEffectAborted = 240,
    kErrorHideEffect = 245,
    kErrorShowEffect = 543,
    kErrorUnlockEffect = 613,
};

enum : uint32_t
{
    kPropertyLocation = 257,
    kPropertyVisible = 271,
};

bool SetVisible(ZVExecContext &ctxt, ZVObject *object, uint32_t part, bool visible)
{
    ZVExecValue value = {};
    value.bool_value = visible ? 1 : 0;
    value.type = kZVExecValueTagBool;
    return ZVObjectWriteProperty(object, ctxt, part, kPropertyVisible, nullptr, false, value);
}

// Runs the effect clause, which queues its effect; false when it failed.
bool QueueEffect(ZVExecContext &ctxt, ZVStatement *effect)
{
    // A missing clause counts as a failure, so the caller throws its own error and does not go on
    // without an effect.
    if (effect == nullptr)
        return false;
    effect->exec(ctxt);
    return !ZVExecStatusIsError(ctxt.status);
}

// The visibility changes with the screen locked; the effect over the object then plays.
void ChangeWithEffect(ZVExecContext &ctxt, ZVObject *object, uint32_t part, bool visible)
{
    // The order matters from here on: the rectangle and the picture are taken before the
    // visibility changes, because the effect plays from the old appearance to the new one. The
    // lock covers just the property write and is released before the effect runs.
    ZVRectangle area = object != nullptr ? object->getrect(false) : ZVRectangle{0, 0, 0, 0};
    ZVStack *stack = object->getstack();
    if (stack != nullptr)
        ZVStackEffectSnapshot(stack);
    ZVRedrawLockScreen();
    bool ok = SetVisible(ctxt, object, part, visible);
    ZVRedrawUnlockScreen();
    bool aborted = false;
    if (stack != nullptr)
        aborted = ZVStackEffectRun(stack, area);
    else
        ZVVisualEffectQueueClear();
    // An aborted effect takes precedence over a failed property write, so only one of the two is
    // reported.
    if (aborted)
        ZVExecContextLegacyThrow(ctxt, kErrorEffectAborted);
    else if (!ok)
        ctxt.status = kZVExecStatusError;
}

} // namespace

void ZVInterfaceExecLockScreenForEffect(ZVExecContext &, ZVRectangle *rectangle)
{
    // The area and the picture are recorded by the outermost lock only. A nested lock would
    // otherwise replace the earlier picture with one taken partway through the changes. The lock
    // itself is still made each time, to pair with its own unlock.
    if (!ZVRedrawIsScreenLocked())
    {
        ZVCard *card = ZVDefaultStack != nullptr ? ZVDefaultStack->curcard : nullptr;
        s_effect_area = rectangle != nullptr ? *rectangle
                        : card != nullptr    ? card->getrect(false)
                                             : ZVRectangle{0, 0, 0, 0};
        if (ZVDefaultStack != nullptr)
            ZVStackEffectSnapshot(ZVDefaultStack);
    }
    ZVRedrawLockScreen();
}

void ZVInterfaceExecUnlockScreenWithEffect(ZVExecContext &ctxt, ZVStatement *effect)
{
    if (!QueueEffect(ctxt, effect))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorUnlockEffect);
        return;
    }
    // The unlock is not passed the effect but finds it in the queue, so QueueEffect has to come
    // first.
    ZVRedrawUnlockScreenWithEffect();
}

void ZVInterfaceExecHideObjectWithEffect(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStatement *effect)
{
    // On a locked screen the clause is not executed at all. Queueing its effect here would leave
    // it waiting for some later, unrelated card change.
    if (ZVRedrawIsScreenLocked())
    {
        if (!SetVisible(ctxt, object, part, false))
            ctxt.status = kZVExecStatusError;
        return;
    }
    if (!QueueEffect(ctxt, effect))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorHideEffect);
        return;
    }
    ChangeWithEffect(ctxt, object, part, false);
}

void ZVInterfaceExecShowObjectWithEffect(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint *at,
                                         ZVStatement *effect)
{
    if (ZVRedrawIsScreenLocked())
    {
        ZVInterfaceExecShowObject(ctxt, object, part, at);
        return;
    }
    // The move comes before ChangeWithEffect, so the rectangle read there is the one at the new
    // place. A failed move returns before the effect is queued, leaving nothing pending.
    if (at != nullptr)
    {
        ZVExecValue location = {};
        location.point_value = *at;
        location.type = kZVExecValueTagPoint;
        if (!ZVObjectWriteProperty(object, ctxt, part, kPropertyLocation, nullptr, false, location))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
    }
    if (!QueueEffect(ctxt, effect))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorShowEffect);
        return;
    }
    ChangeWithEffect(ctxt, object, part, true);
}
