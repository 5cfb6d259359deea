// The remaining system services behind the system interface: start-up and close of the
// platform, the clock with its millisecond base, the abort-check timer, sleeps, version and
// identity answers, the environment, code modules, text conversion between the engine's
// charsets and UTF-16, launching documents and URLs through the desktop's handler, the name
// servers, and the multimedia command strings (absent here).
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"

// The standard streams, opened at start-up.
extern ZVStreamHandle *ZVStandardInput;
extern ZVStreamHandle *ZVStandardOutput;
extern ZVStreamHandle *ZVStandardError;
// The "httpproxy" setting, from the environment's proxy variables; null when none. Owned.
extern ZVStringRef ZVHttpProxy;
// The Windows version the engine reports, major × 256 + minor.
extern uint32_t ZVWindowsVersion;
// The last time the clock computed through its base; the socket code reads it.
extern double ZVLastSocketTime;
// Set by the abort-check timer, read and cleared by the display's abort-key check.
extern std::atomic<uint8_t> ZVAbortKeyCheckFlag;
// True when the engine runs without a user interface ("-ui"): no abort-check timer then.
extern bool ZVNoUserInterface;

// The version text and number the engine reports: "NT 10.0".
enum : uint32_t
{
    kZVWindowsVersionMajor = 10,
    kZVWindowsVersionMinor = 0,
};

// The ANSI code page of an engine charset (0 for unknown charsets: Western).
uint32_t ZVCharsetCodePage(uint8_t charset);

// Whether the abort-check timer runs.
bool ZVServicesAlarmIsRunning();

// Starts the sockets layer once for the process; here there is nothing to start, so it
// clears the result and the error number and answers true.
bool ZVWinSocketsInitialise();
