// Secure mode: one process-wide bit set of facilities that scripts may not use, and the silent
// tests every guarded operation calls: each answers whether the facility is allowed. The
// checking tests, which also add the facility's execution error, are the script core's
// (script/secure_mode_checks.h).
#pragma once

#include <cstdint>

enum : uint32_t
{
    kZVSecureModeDisk = 1 << 0,
    kZVSecureModeNetwork = 1 << 1,
    kZVSecureModeProcess = 1 << 2,
    kZVSecureModeRegistryRead = 1 << 3,
    kZVSecureModeRegistryWrite = 1 << 4,
    kZVSecureModePrinting = 1 << 5,
    kZVSecureModePrivacy = 1 << 6,
    kZVSecureModeAppleScript = 1 << 7,
    kZVSecureModeDoAlternate = 1 << 8,
    kZVSecureModeExternal = 1 << 9,
    kZVSecureModeAll = 1023,
};

// A set bit forbids its facility; 0 at start.
extern uint32_t ZVSecureModeFlags;

bool ZVSecureModeCanAccessDisk();
bool ZVSecureModeCanAccessNetwork();
bool ZVSecureModeCanPrint();
bool ZVSecureModeCanUseAppleScript();
bool ZVSecureModeCanDoAlternate();
bool ZVSecureModeCanLoadExternal();
