// The implementations of what the system files need from the floors above, as they are wired.
#include "system/system_externals.h"

ZVWired<ZVSystemScriptHost> ZVTheSystemScriptHost("the system floor's script host");
ZVWired<ZVSystemUrlEncoder> ZVTheSystemUrlEncoder("the system floor's URL encoder");
ZVWired<ZVSystemLanguages> ZVTheSystemLanguages("the system floor's other languages");
