// The secure socket form of open: a client socket whose TLS handshake runs once it connects.
#include "modules/network.h"

void ZVNetworkExecOpenSecureSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host, bool verify)
{
    ZVNetworkOpenSocketWorker(ctxt, name, message, false, true, verify, host);
}
