// The printers the print system (CUPS) knows: local queues and those of connected servers.
#pragma once

#include <cstdint>

// The printers' names, one line each (newline between them), NUL-terminated; the caller frees
// it with free(). False when the list cannot be read; no print system gives an empty list.
bool ZVPlatformPrintersList(char *&r_names);
