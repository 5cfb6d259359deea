// The secure mode bits and their silent tests.
#include "system/secure_mode.h"

// Keeps the set of forbidden facilities and answers each test by masking one bit of it: with the
// flags at 2, ZVSecureModeCanAccessNetwork is false and the other tests here stay true.
uint32_t ZVSecureModeFlags = 0;

static bool Allowed(uint32_t bit)
{
    return (ZVSecureModeFlags & bit) == 0;
}

bool ZVSecureModeCanAccessDisk() { return Allowed(kZVSecureModeDisk); }
bool ZVSecureModeCanAccessNetwork() { return Allowed(kZVSecureModeNetwork); }
bool ZVSecureModeCanPrint() { return Allowed(kZVSecureModePrinting); }
bool ZVSecureModeCanUseAppleScript() { return Allowed(kZVSecureModeAppleScript); }
bool ZVSecureModeCanDoAlternate() { return Allowed(kZVSecureModeDoAlternate); }
bool ZVSecureModeCanLoadExternal() { return Allowed(kZVSecureModeExternal); }
