// Other languages run in the display's script environment (the scripting host's own before the
// display opens). A script that does not compile or does not run to its end answers empty.
#include "net/alternate_languages.h"

#include "foundation/foundation.h"
#include "display/display.h"
#include "net/script_host.h"

bool ZVNetAlternateLanguages::Run(ZVStringRef language, const char *script, size_t length, bool &r_found,
                                char *&r_answer)
{
    ZVScriptEnvironment *environment = ZVDisplayCreateScriptEnvironment(language);
    r_found = environment != nullptr;
    if (environment == nullptr)
        return false;
    bool ran = environment->Run(script, length, r_answer);
    environment->Release();
    if (!ran)
        ran = ZVMemoryAllocateCopy("", 1, r_answer);
    return ran;
}

const char *ZVNetAlternateLanguages::List() { return kZVScriptLanguages; }
