// Serial ports over termios: opening a port for this process alone, and reading and setting
// its line settings. Ports are raw (no line editing, no translation of bytes), and reads return
// at once with what has arrived.
#pragma once

#include <cstdint>

#include "platform/file.h"

struct ZVPlatformSerialSettings
{
    uint32_t baud;      // a standard rate, 50 to 4000000
    char parity;        // 'N' none, 'E' even, 'O' odd, 'M' mark, 'S' space
    uint8_t data_bits;  // 5 to 8
    uint8_t stop_bits;  // 1 or 2
};

// Opens the device for reading and writing, exclusively (EBUSY when another has it open
// through this layer), without making it the controlling terminal, and puts it in raw mode.
bool ZVPlatformSerialOpen(const char *path, ZVPlatformHandle &r_handle);
bool ZVPlatformSerialGetSettings(ZVPlatformHandle handle, ZVPlatformSerialSettings &r_settings);
// EINVAL for a setting the port cannot take; nothing is changed then.
bool ZVPlatformSerialSetSettings(ZVPlatformHandle handle, const ZVPlatformSerialSettings &settings);
