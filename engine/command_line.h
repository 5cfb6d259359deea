// The engine's command-line options. Arguments 1 onward are read against the option table;
// options compare exactly, an option that takes a value consumes the next argument, and every
// other argument becomes the next "$n" variable. A refused option prints its line, with the
// program name, on the standard error stream and stops the reading.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// What the options set. The display name, visual id and the shared-memory and font-rendering
// flags are kept but read by nothing on this platform.
struct ZVCommandLineOptions
{
    char *display_name; // malloc'd; none until given
    uint32_t visual_id;
    bool shared_memory_off;
    bool shared_memory_on;
    bool font_rendering_off;
};
extern ZVCommandLineOptions ZVCommandLine;

// Clears the options (engine defaults).
void ZVCommandLineReset();
// Reads arguments 1 to argc-1. Each plain argument goes to add_argument. False after printing
// the error line of a refused option, or when add_argument fails.
typedef bool (*ZVCommandLineArgumentSink)(ZVStringRef argument);
bool ZVCommandLineRead(const char *program_name, int argc, ZVStringRef *argv, ZVCommandLineArgumentSink add_argument);
