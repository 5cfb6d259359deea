// The Interface module's queue of pending visual effects: the visual effect statement (and the
// effect clauses of hide, show and unlock through it) appends an effect; the next card change
// takes them. Playing an effect needs the drawing layer, which this build does not have: until
// it fills the card change's effect entries, a change drops the queued effects as a change under
// a script's screen lock does.
#include <new>
#include <vector>

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "stacks/card_change.h"
#include "syntax/visual_effect.h"

namespace
{

std::vector<ZVVisualEffectRecord> s_queue;

bool EffectsQueued() { return !s_queue.empty(); }
bool PlayEffects(ZVStack *)
{
    ZVVisualEffectQueueClear();
    return false;
}

// Makes the card change ask this queue (again, after its services were reinstalled). The drawing
// layer, when it comes, keeps the queue itself and plays it.
void InstallIntoCardChange()
{
    ZVCardChangeServices services = ZVCardChangeServicesGet();
    if (services.effects_queued == EffectsQueued)
        return;
    services.effects_queued = EffectsQueued;
    services.clear_effects = ZVVisualEffectQueueClear;
    services.run_effects = PlayEffects;
    ZVCardChangeServicesInstall(&services);
}

} // namespace

void ZVInterfaceExecVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                 const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind, uint32_t direction,
                                 uint32_t speed, uint32_t image)
{
    ZVVisualEffectRecord record;
    ZVInterfaceEvalVisualEffect(ctxt, name, sound, pairs, count, kind, direction, speed, image, record);
    if (record.count != count)
    {
        ZVVisualEffectRecordFree(record);
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    InstallIntoCardChange();
    s_queue.push_back(record);
}

uint32_t ZVVisualEffectQueueCount() { return uint32_t(s_queue.size()); }

const ZVVisualEffectRecord *ZVVisualEffectQueueAt(uint32_t index)
{
    return index < s_queue.size() ? &s_queue[index] : nullptr;
}

void ZVVisualEffectQueueClear()
{
    for (ZVVisualEffectRecord &record : s_queue)
        ZVVisualEffectRecordFree(record);
    s_queue.clear();
}
