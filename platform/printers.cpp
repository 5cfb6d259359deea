// The printer list over CUPS. The print system's library (and the many it brings) is opened
// the first time the list is asked for, not at start-up, so a run that never prints never loads
// it. A machine without a print server, or without the library, has no destinations: the list
// is empty, not an error.
#include "platform/printers.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace
{
struct CupsFunctions
{
    decltype(&::cupsGetDests) get_dests;
    decltype(&::cupsFreeDests) free_dests;
};

// The entries, or false when the library or one of them is missing; tried once.
bool LoadCups(CupsFunctions &r_functions)
{
    static bool s_tried = false;
    static CupsFunctions s_functions = {};
    if (!s_tried)
    {
        s_tried = true;
        void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        CupsFunctions found = {};
        if (library != nullptr)
        {
            found.get_dests = reinterpret_cast<decltype(&::cupsGetDests)>(dlsym(library, "cupsGetDests"));
            found.free_dests = reinterpret_cast<decltype(&::cupsFreeDests)>(dlsym(library, "cupsFreeDests"));
        }
        if (found.get_dests != nullptr && found.free_dests != nullptr)
            s_functions = found;
        else if (library != nullptr)
            dlclose(library);
    }
    r_functions = s_functions;
    return s_functions.get_dests != nullptr;
}
} // namespace

bool ZVPlatformPrintersList(char *&r_names)
{
    CupsFunctions cups;
    cups_dest_t *dests = nullptr;
    int count = LoadCups(cups) ? cups.get_dests(&dests) : 0;
    size_t size = 1;
    for (int i = 0; i < count; i++)
        size += strlen(dests[i].name) + 1;
    char *names = static_cast<char *>(malloc(size));
    if (names == nullptr)
    {
        if (dests != nullptr)
            cups.free_dests(count, dests);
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
    if (dests != nullptr)
        cups.free_dests(count, dests);
    r_names = names;
    return true;
}
