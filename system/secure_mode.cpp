// The secure mode bits and their tests.
#include "system/secure_mode.h"

#include "script/error_list.h"

uint32_t ZVSecureModeFlags = 0;

static bool Allowed(uint32_t bit)
{
    return (ZVSecureModeFlags & bit) == 0;
}

static bool Check(uint32_t bit, uint16_t code, uint16_t line, uint16_t column)
{
    if (Allowed(bit))
        return true;
    ZVErrorListAddCode(ZVExecutionErrorList, code, line, column);
    return false;
}

bool ZVSecureModeCanAccessDisk() { return Allowed(kZVSecureModeDisk); }
bool ZVSecureModeCanAccessNetwork() { return Allowed(kZVSecureModeNetwork); }
bool ZVSecureModeCanPrint() { return Allowed(kZVSecureModePrinting); }
bool ZVSecureModeCanUseAppleScript() { return Allowed(kZVSecureModeAppleScript); }
bool ZVSecureModeCanDoAlternate() { return Allowed(kZVSecureModeDoAlternate); }
bool ZVSecureModeCanLoadExternal() { return Allowed(kZVSecureModeExternal); }

bool ZVSecureModeCheckDiskAccess(uint16_t line, uint16_t column) { return Check(kZVSecureModeDisk, 679, line, column); }
bool ZVSecureModeCheckNetworkAccess(uint16_t line, uint16_t column) { return Check(kZVSecureModeNetwork, 680, line, column); }
bool ZVSecureModeCheckProcessAccess(uint16_t line, uint16_t column) { return Check(kZVSecureModeProcess, 681, line, column); }
bool ZVSecureModeCheckPrinting(uint16_t line, uint16_t column) { return Check(kZVSecureModePrinting, 684, line, column); }
bool ZVSecureModeCheckPrivacy(uint16_t line, uint16_t column) { return Check(kZVSecureModePrivacy, 685, line, column); }
bool ZVSecureModeCheckAppleScript(uint16_t line, uint16_t column) { return Check(kZVSecureModeAppleScript, 696, line, column); }
bool ZVSecureModeCheckDoAlternate(uint16_t line, uint16_t column) { return Check(kZVSecureModeDoAlternate, 697, line, column); }
