// A test's double wired over an interface's implementation for the test's lifetime: the
// implementation that was wired before comes back when the scope ends.
#pragma once

#include "foundation/wired.h"

template <class Interface> class ZVWiredScope
{
public:
    ZVWiredScope(ZVWired<Interface> &wired, Interface *replacement) : wired_(wired), previous_(wired.Current())
    {
        wired_.Wire(replacement);
    }
    ~ZVWiredScope() { wired_.Wire(previous_); }
    ZVWiredScope(const ZVWiredScope &) = delete;
    ZVWiredScope &operator=(const ZVWiredScope &) = delete;

private:
    ZVWired<Interface> &wired_;
    Interface *previous_;
};
