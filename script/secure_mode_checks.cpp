// The secure-mode checks that record their facility's execution error.
#include "script/secure_mode_checks.h"

#include "script/error_list.h"

static bool Check(uint32_t bit, uint16_t code, uint16_t line, uint16_t column)
{
    if ((ZVSecureModeFlags & bit) == 0)
        return true;
    ZVErrorListAddCode(ZVExecutionErrorList, code, line, column);
    return false;
}

bool ZVSecureModeCheckDiskAccess(uint16_t line, uint16_t column) { return Check(kZVSecureModeDisk, 679, line, column); }
bool ZVSecureModeCheckNetworkAccess(uint16_t line, uint16_t column) { return Check(kZVSecureModeNetwork, 680, line, column); }
bool ZVSecureModeCheckProcessAccess(uint16_t line, uint16_t column) { return Check(kZVSecureModeProcess, 681, line, column); }
bool ZVSecureModeCheckPrinting(uint16_t line, uint16_t column) { return Check(kZVSecureModePrinting, 684, line, column); }
bool ZVSecureModeCheckPrivacy(uint16_t line, uint16_t column) { return Check(kZVSecureModePrivacy, 685, line, column); }
bool ZVSecureModeCheckAppleScript(uint16_t line, uint16_t column) { return Check(kZVSecureModeAppleScript, 696, line, column); }
bool ZVSecureModeCheckDoAlternate(uint16_t line, uint16_t column) { return Check(kZVSecureModeDoAlternate, 697, line, column); }
