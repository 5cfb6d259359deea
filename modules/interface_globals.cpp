// The Interface module's global properties with accessors of their own, and the choose command.

#include "modules/interface_globals.h"

#include "foundation/foundation.h"
#include "host/engine.h"
#include "objects/property_table.h"
#include "script/object_services.h"
#include "script/property_types.h"
#include "script/support.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "syntax/core_statements.h"

#include <cstdio>

namespace
{

constexpr uint32_t kPropertyEditBackground = 25;
constexpr int32_t kExecErrorDashes = 233;
constexpr int32_t kExecErrorNoMenubar = 455;

} // namespace

ZVRectangle ZVWindowBoundingRect = {0, 0, 0, 0};

void ZVInterfaceExecChooseTool(ZVExecContext &ctxt, ZVStringRef tool, int32_t tool_id)
{
    ZVChooseTool(ctxt, tool, ZVPaintTool(tool_id));
}

void ZVInterfaceGetTool(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    char text[40];
    snprintf(text, sizeof(text), "%s tool", ZVPaintToolName(ZVTool));
    if (!ZVStringCreateWithCString(text, r_value))
        ctxt.status = kZVExecStatusError;
}

void ZVInterfaceSetTool(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    ZVChooseTool(ctxt, value, kZVToolUndefined);
}

void ZVInterfaceGetPaintCompression(ZVExecContext &, void *, int32_t &r_value) { r_value = ZVPaintCompression; }
void ZVInterfaceSetPaintCompression(ZVExecContext &, void *, int32_t value) { ZVPaintCompression = uint16_t(value); }

// The dashes are kept as the engine setting's text, the lengths joined by commas.
void ZVInterfaceGetDashes(ZVExecContext &ctxt, void *, uint32_t &r_count, int32_t *&r_elements)
{
    r_count = 0;
    r_elements = nullptr;
    if (ZVDashes == nullptr || ZVStringIsEmpty(ZVDashes))
        return;
    if (!ZVSplitIntegerList(ZVDashes, ',', r_count, r_elements))
        ctxt.status = kZVExecStatusError;
}

void ZVInterfaceSetDashes(ZVExecContext &ctxt, void *, uint32_t count, int32_t *elements)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        if (elements[i] < 0 || elements[i] > 255)
        {
            ZVExecContextLegacyThrow(ctxt, kExecErrorDashes);
            return;
        }
        sum += uint32_t(elements[i]);
    }
    ZVStringRef text = nullptr;
    if (sum == 0)
        text = ZVValueRetain(ZVEmptyString);
    else if (!ZVFormatIntegerList(elements, count, ',', text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVValueRelease(ZVDashes);
    ZVDashes = text;
}

void ZVInterfaceGetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle &r_value)
{
    r_value = ZVWindowBoundingRect;
}

void ZVInterfaceSetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle value) { ZVWindowBoundingRect = value; }

void ZVInterfaceGetEditBackground(ZVExecContext &ctxt, void *, bool &r_value)
{
    r_value = false;
    if (ZVDefaultStack != nullptr)
        ZVObjectGetPropertyBool(ZVDefaultStack, ctxt, kPropertyEditBackground, r_value);
}

void ZVInterfaceSetEditBackground(ZVExecContext &ctxt, void *, bool value)
{
    if (ZVDefaultStack != nullptr)
        ZVObjectSetPropertyBool(ZVDefaultStack, ctxt, kPropertyEditBackground, value);
}

void ZVInterfaceGetDefaultMenubar(ZVExecContext &, void *, ZVNameRef &r_value)
{
    ZVGroup *group = ZVDefaultMenubarGroup;
    r_value = ZVValueRetain(group != nullptr && group->name != nullptr ? group->name : ZVEmptyName);
}

void ZVInterfaceSetDefaultMenubar(ZVExecContext &ctxt, void *, ZVNameRef value)
{
    ZVObject *group = ZVDefaultStack != nullptr && value != nullptr
                          ? ZVStackFindControlByName(ZVDefaultStack, kZVObjectTypeGroup, value)
                          : nullptr;
    if (group == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorNoMenubar);
        return;
    }
    ZVDefaultMenubarGroup = static_cast<ZVGroup *>(group);
    ZVDisplayUpdateMenubar(false);
}
