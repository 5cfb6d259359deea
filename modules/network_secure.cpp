// The secure socket form of open. Secure sockets need the security layer; until it is built the
// socket routines refuse them with a result that says so.
#include "modules/network.h"
#include "syntax/window_commands.h"

void ZVNetworkExecOpenSecureSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host, bool verify)
{
    ZVNetworkOpenSocketWorker(ctxt, name, message, false, true, verify, host);
}
