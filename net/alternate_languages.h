// The languages other than the engine's own that scripts may run ("do ... as", the
// alternateLanguages), as the system floor asks for them (system/system_externals.h): they run
// in the display's script environments, which the scripting host makes.
#pragma once

#include "system/system_externals.h"

class ZVNetAlternateLanguages final : public ZVSystemLanguages
{
public:
    bool Run(ZVStringRef language, const char *script, size_t length, bool &r_found, char *&r_answer) override;
    const char *List() override;
};
