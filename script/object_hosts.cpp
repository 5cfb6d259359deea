// The wiring of the object model's hosts (script/object_hosts.h).
#include "script/object_hosts.h"

ZVWired<ZVSelectionHost> ZVTheSelectionHost("the selection host");
ZVWired<ZVMessagePathHost> ZVTheMessagePathHost("the message path host");
ZVWired<ZVLibraryNameHost> ZVTheLibraryNameHost("the library name host");
ZVWired<ZVParentScriptHost> ZVTheParentScriptHost("the parent script host");
ZVWired<ZVWeakHandleHost> ZVTheWeakHandleHost("the weak handle host");
