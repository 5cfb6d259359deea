// The table through which the script core reaches the graphics layer and the redraw, with the
// defaults that stand in until they install their own.
#include "script/screen_host.h"

#include "system/service_tables.h"

namespace
{
void DefaultNothing() {}

bool DefaultTrue() { return true; }
void DefaultSaveLockScreen(uint32_t &r_record) { r_record = 0; }
void DefaultRestoreLockScreen(uint32_t) {}

const ZVGraphicsServices kDefaultGraphicsServices = {
    DefaultTrue, DefaultNothing, DefaultNothing, DefaultSaveLockScreen, DefaultRestoreLockScreen, DefaultNothing,
};

ZVGraphicsServices s_graphics_services = kDefaultGraphicsServices;
} // namespace

void ZVGraphicsServicesInstall(const ZVGraphicsServices *services)
{
    ZVServicesInstallOrDefault(s_graphics_services, services, kDefaultGraphicsServices);
}
const ZVGraphicsServices &ZVGraphicsServicesGet() { return s_graphics_services; }

bool ZVGfxInitialize() { return s_graphics_services.initialize(); }
void ZVGfxFinalize() { s_graphics_services.finalize(); }
void ZVRedrawUpdateScreen() { s_graphics_services.update_screen(); }
void ZVRedrawSaveLockScreen(uint32_t &r_record) { s_graphics_services.save_lock_screen(r_record); }
void ZVRedrawRestoreLockScreen(uint32_t counter) { s_graphics_services.restore_lock_screen(counter); }
void ZVRedrawResetLockScreen() { s_graphics_services.reset_lock_screen(); }
