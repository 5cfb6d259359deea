// The engine-wide flags the parsers read, as global properties.
#include "script/module_services.h"

void ZVEngineGetExplicitVariables(ZVExecContext &, bool &r_value) { r_value = ZVExplicitVariables == 1; }
void ZVEngineSetExplicitVariables(ZVExecContext &, bool value) { ZVExplicitVariables = value ? 1 : 0; }
void ZVEngineGetPreserveVariables(ZVExecContext &, bool &r_value) { r_value = ZVPreserveVariables == 1; }
void ZVEngineSetPreserveVariables(ZVExecContext &, bool value) { ZVPreserveVariables = value ? 1 : 0; }
