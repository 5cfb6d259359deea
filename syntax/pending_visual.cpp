// Weak stand-ins for the record routines of syntax/visual_effect.h until the drawing layer
// defines its own: the argument pairs and the effect record are plain data and are made here in
// full. The queue is the Interface module's (modules/interface_effects.cpp).

#include <new>

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "syntax/visual_effect.h"

// Builds and frees the records that describe a visual effect. Argument pairs are made first, and
// the effect record then retains their keys and values for itself, so the caller still has to free
// the pairs it passed in. Both free functions leave an empty record behind.
__attribute__((weak)) void ZVInterfaceEvalVisualEffectArgument(ZVExecContext &ctxt, ZVStringRef value, ZVStringRef key,
                                                              bool id, ZVVisualEffectPair &r_pair)
{
    r_pair.key = ZVValueRetain(key);
    // With id set, the value "12" becomes "id 12"; if the formatting fails, the plain value is
    // retained instead.
    if (!id || !ZVStringFormat(r_pair.value, "id %@", value))
        r_pair.value = ZVValueRetain(value);
}

__attribute__((weak)) void ZVVisualEffectPairFree(ZVVisualEffectPair &x_pair)
{
    ZVValueRelease(x_pair.key);
    ZVValueRelease(x_pair.value);
    x_pair = ZVVisualEffectPair{};
}

__attribute__((weak)) void ZVInterfaceEvalVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                                      const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind,
                                                      uint32_t direction, uint32_t speed, uint32_t image,
                                                      ZVVisualEffectRecord &r_record)
{
    // Reset without a release, so r_record must own nothing on entry.
    r_record = ZVVisualEffectRecord{};
    r_record.name = ZVValueRetain(name);
    r_record.sound = sound != nullptr ? ZVValueRetain(sound) : nullptr;
    // If the allocation fails, count stays 0 beside the null array, so the record has no pairs and
    // the loop in ZVVisualEffectRecordFree does not run.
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

__attribute__((weak)) void ZVVisualEffectRecordFree(ZVVisualEffectRecord &x_record)
{
    ZVValueRelease(x_record.name);
    ZVValueRelease(x_record.sound);
    for (uint32_t i = 0; i < x_record.count; i++)
        ZVVisualEffectPairFree(x_record.pairs[i]);
    delete[] x_record.pairs;
    x_record = ZVVisualEffectRecord{};
}
