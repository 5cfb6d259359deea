// The printer list over CUPS. A machine without a print server has no destinations: the list
// is empty, not an error.
#include "platform/printers.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>

bool ZVPlatformPrintersList(char *&r_names)
{
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests(&dests);
    size_t size = 1;
    for (int i = 0; i < count; i++)
        size += strlen(dests[i].name) + 1;
    char *names = static_cast<char *>(malloc(size));
    if (names == nullptr)
    {
        cupsFreeDests(count, dests);
        return false;
    }
    char *at = names;
    for (int i = 0; i < count; i++)
    {
        if (i > 0)
            *at++ = '\n';
        size_t length = strlen(dests[i].name);
        memcpy(at, dests[i].name, length);
        at += length;
    }
    *at = '\0';
    cupsFreeDests(count, dests);
    r_names = names;
    return true;
}
