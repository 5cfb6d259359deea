// What the display asks of the network layer: environments for scripts in other languages
// (net/script_host.h), and the wait's sweep of the sockets on each pass (net/socket_table.h).
#pragma once

#include "foundation/wired.h"

class ZVScriptEnvironment;

class ZVScriptLanguages
{
public:
    // A new environment for the language (its name as UTF-8), or none.
    virtual ZVScriptEnvironment *CreateEnvironment(const char *language) = 0;

protected:
    ~ZVScriptLanguages() = default;
};
extern ZVWired<ZVScriptLanguages> ZVTheScriptLanguages;

class ZVSocketSweep
{
public:
    // Sweeps the sockets at the time; answers the earlier of next and their next deadline.
    virtual double Sweep(double now, double next) = 0;

protected:
    ~ZVSocketSweep() = default;
};
extern ZVWired<ZVSocketSweep> ZVTheSocketSweep;
