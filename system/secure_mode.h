// Secure mode: one process-wide bit set of facilities that scripts may not use, and the tests
// every guarded operation calls. A silent test answers whether the facility is allowed; a
// checking test also adds the facility's execution error at the statement's position.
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

bool ZVSecureModeCheckDiskAccess(uint16_t line, uint16_t column);
bool ZVSecureModeCheckNetworkAccess(uint16_t line, uint16_t column);
bool ZVSecureModeCheckProcessAccess(uint16_t line, uint16_t column);
bool ZVSecureModeCheckPrinting(uint16_t line, uint16_t column);
bool ZVSecureModeCheckPrivacy(uint16_t line, uint16_t column);
bool ZVSecureModeCheckAppleScript(uint16_t line, uint16_t column);
bool ZVSecureModeCheckDoAlternate(uint16_t line, uint16_t column);
