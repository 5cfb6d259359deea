// Two lists the system interface keeps for modules this build has only in part: the DNS servers
// of the Network module and the alternate script languages of the Scripting module.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"

// "Network.DNSServers": the name servers the system uses, one a line.
void ZVNetworkEvalDNSServers(ZVExecContext &ctxt, ZVStringRef &r_list);
// "Scripting.AlternateLanguages": the languages "do ... as" can run, one a line.
void ZVScriptingEvalAlternateLanguages(ZVExecContext &ctxt, ZVStringRef &r_list);
