// Reads arbitrary bytes as a pickle, as the clipboard may hand any program's data to the
// engine. Whatever is read is pickled again in both formats and read back. Nothing may crash,
// hang, leak or take memory out of proportion to the input.

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "engine/wiring.h"
#include "system/mode_hooks.h"
#include "objects/object.h"
#include "objects/object_pickle.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"
#include "stacks/stack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace
{

void DeleteRing(ZVObject *ring)
{
    while (ring != nullptr)
        ZVObjectDelete(ZVDLListRemove(ring, ring));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        if (!ZVFoundationInitialize() || !ZVErrorListsInitialize())
            abort();
        ZVEngineWire();
        ZVObjectModelInstallServices();
        ZVStacksInstallServices();
        ZVStackFileVersion = 7000;
        started = true;
    }
    if (size > (1u << 20))
        return 0;
    ZVObject *ring = ZVObjectUnpickleBytes(data, uint32_t(size), nullptr);
    if (ring == nullptr)
        return 0;
    for (bool older : {false, true})
    {
        ZVPickleContext *context = ZVPickleContextCreate(older);
        ZVObject *object = ring;
        do
        {
            ZVObjectPickle(context, object, 0);
            object = ZVDLListNext(object);
        } while (object != ring);
        ZVDataRef again = nullptr;
        if (ZVPickleContextFinish(context, again))
            DeleteRing(ZVObjectUnpickle(again, nullptr));
        ZVValueRelease(again);
    }
    DeleteRing(ring);
    return 0;
}
