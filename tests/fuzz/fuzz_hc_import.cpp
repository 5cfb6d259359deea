// Reads arbitrary bytes as a HyperCard stack (bare, BinHex or MacBinary, as the bytes say) and
// converts what was read into an engine stack made of the control templates, which is then saved
// as a stack file. Nothing may crash, hang, leak or take memory out of proportion to the input.

#include "controls/controls_install.h"
#include "engine/engine.h"
#include "engine/wiring.h"
#include "foundation/foundation.h"
#include "images/image_control.h"
#include "images/image_layer.h"
#include "modules/global_properties.h"
#include "modules/hc_import.h"
#include "objects/object.h"
#include "objects/object_services_install.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"
#include "stacks/audio_clip.h"
#include "controls/button/button.h"
#include "controls/scrollbar/scrollbar.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "system/mode_hooks.h"
#include "system/settings.h"
#include "system/stream.h"
#include "text/field.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        if (!ZVFoundationInitialize() || !ZVErrorListsInitialize())
            abort();
        ZVEngineWire();
        ZVObjectModelInstallServices();
        ZVControlsInitialize();
        ZVImagesInitialize();
        ZVGroupsInitialize();
        ZVAudioClipsInitialize();
        ZVFieldsInitialize();
        ZVTemplateButton = ZVButtonNew();
        ZVTemplateField = new ZVField();
        ZVTemplateScrollbar = ZVScrollbarNew();
        ZVTemplateImage = ZVImageConstruct();
        ZVTemplateGroup = new ZVGroup();
        ZVStackFileVersion = 7000;
        started = true;
    }
    if (size > (1u << 20))
        return 0;
    ZVStack *stack = new ZVStack();
    if (ZVHcImportStack(ZVEmptyString, data, uint32_t(size), stack))
    {
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        if (out != nullptr)
        {
            ZVStackFileWrite(stack, out);
            ZVStreamRelease(out);
        }
    }
    ZVObjectDelete(stack);
    ZVHcLogSet(ZVEmptyString);
    return 0;
}
