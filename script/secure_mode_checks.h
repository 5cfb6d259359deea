// The checking tests of secure mode: each answers whether its facility is allowed and, when it
// is not, adds the facility's execution error at the given position. The bits and the silent
// tests are the system floor's (system/secure_mode.h); the errors are the script's.
#pragma once

#include <cstdint>

#include "system/secure_mode.h"

bool ZVSecureModeCheckDiskAccess(uint16_t line, uint16_t column);
bool ZVSecureModeCheckNetworkAccess(uint16_t line, uint16_t column);
bool ZVSecureModeCheckProcessAccess(uint16_t line, uint16_t column);
bool ZVSecureModeCheckPrinting(uint16_t line, uint16_t column);
bool ZVSecureModeCheckPrivacy(uint16_t line, uint16_t column);
bool ZVSecureModeCheckAppleScript(uint16_t line, uint16_t column);
bool ZVSecureModeCheckDoAlternate(uint16_t line, uint16_t column);
