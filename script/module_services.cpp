// The engine-wide flags the parsers read, the forwarders of the field operations the script
// core calls, and the module routines it runs, with their defaults until the text layer and
// the modules install their tables.

#include "script/module_services.h"

#include "system/service_tables.h"

void ZVEngineGetExplicitVariables(ZVExecContext &, bool &r_value) { r_value = ZVExplicitVariables == 1; }
void ZVEngineSetExplicitVariables(ZVExecContext &, bool value) { ZVExplicitVariables = value ? 1 : 0; }
void ZVEngineGetPreserveVariables(ZVExecContext &, bool &r_value) { r_value = ZVPreserveVariables == 1; }
void ZVEngineSetPreserveVariables(ZVExecContext &, bool value) { ZVPreserveVariables = value ? 1 : 0; }

namespace
{

bool DefaultSetTextRange(ZVObject *, ZVObject *, uint32_t, uint32_t, ZVStringRef, uint8_t) { return false; }
bool DefaultSetPlainText(ZVObject *, ZVObject *, ZVStringRef, uint8_t) { return false; }

constexpr ZVFieldServices kDefaultFieldServices = {DefaultSetTextRange, DefaultSetPlainText};

ZVFieldServices s_field_services = kDefaultFieldServices;

} // namespace

void ZVFieldServicesInstall(const ZVFieldServices *services)
{
    s_field_services = kDefaultFieldServices;
    if (services == nullptr)
        return;
    if (services->set_text_range != nullptr)
        s_field_services.set_text_range = services->set_text_range;
    if (services->set_plain_text != nullptr)
        s_field_services.set_plain_text = services->set_plain_text;
}

bool ZVFieldSetTextRange(ZVObject *field, ZVObject *card, uint32_t start, uint32_t end, ZVStringRef text,
                         uint8_t flag)
{
    return s_field_services.set_text_range(field, card, start, end, text, flag);
}

bool ZVFieldSetPlainText(ZVObject *field, ZVObject *card, ZVStringRef text, uint8_t formatted)
{
    return s_field_services.set_plain_text(field, card, text, formatted);
}

namespace
{

void DefaultNotAmongTheKeys(ZVExecContext &, ZVNameRef, bool &r_result) { r_result = false; }
void DefaultShowNothing(ZVValueRef) {}

constexpr ZVModuleServices kDefaultModuleServices = {DefaultNotAmongTheKeys, DefaultNotAmongTheKeys,
                                                     DefaultShowNothing};

ZVModuleServices s_module_services = kDefaultModuleServices;

} // namespace

void ZVModuleServicesInstall(const ZVModuleServices *services)
{
    ZVServicesInstallOrDefault(s_module_services, services, kDefaultModuleServices);
}

const ZVModuleServices &ZVModuleServicesGet() { return s_module_services; }
