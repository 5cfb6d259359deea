// The Network module's sockets, URLs and host names for scripts: open, accept, read, write and
// close sockets by name, load, unload and post URLs, the list of open sockets, the host-name and
// address functions, and the socket settings.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "modules/files_read_write.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

class ZVVariableReference;

// Opens a client socket for the object whose handler runs, after the permission and name checks;
// the plain, datagram and secure forms of open share it.
void ZVNetworkOpenSocketWorker(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, bool datagram, bool secure,
                               bool verify, ZVNameRef host);

// The socket commands, by the socket's name.
extern const ZVExecMethodInfo kZVNetworkAcceptConnectionsOnPortMethod;         // "Network.AcceptConnectionsOnPort"
extern const ZVExecMethodInfo kZVNetworkAcceptDatagramConnectionsOnPortMethod; // "Network.AcceptDatagramConnectionsOnPort"
extern const ZVExecMethodInfo kZVNetworkAcceptSecureConnectionsOnPortMethod;   // "Network.AcceptSecureConnectionsOnPort"
void ZVNetworkExecCloseSocket(ZVExecContext &ctxt, ZVNameRef name);
void ZVNetworkExecOpenSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host);
void ZVNetworkExecOpenDatagramSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host);
void ZVNetworkExecOpenSecureSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host,
                                   bool verify);
void ZVNetworkExecAcceptConnectionsOnPort(ZVExecContext &ctxt, uint16_t port, ZVNameRef message);
void ZVNetworkExecAcceptDatagramConnectionsOnPort(ZVExecContext &ctxt, uint16_t port, ZVNameRef message);
void ZVNetworkExecAcceptSecureConnectionsOnPort(ZVExecContext &ctxt, uint16_t port, ZVNameRef message, bool verify);
void ZVNetworkExecReadFromSocketFor(ZVExecContext &ctxt, ZVNameRef name, uint32_t count, ZVStreamUnit unit,
                                    ZVNameRef message);
void ZVNetworkExecReadFromSocketUntil(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef sentinel, ZVNameRef message);
void ZVNetworkExecWriteToSocket(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, ZVNameRef message);

// The URL commands: each sends its message ("loadURL", "unloadURL", "postURL"); when no handler
// takes it, the application mode's hook does the work.
extern const ZVExecMethodInfo kZVNetworkLoadUrlMethod;   // "Network.LoadUrl"
extern const ZVExecMethodInfo kZVNetworkUnloadUrlMethod; // "Network.UnloadUrl"
extern const ZVExecMethodInfo kZVNetworkPostToUrlMethod; // "Network.PostToUrl"
void ZVNetworkExecLoadUrl(ZVExecContext &ctxt, ZVStringRef url, ZVNameRef message);
void ZVNetworkExecUnloadUrl(ZVExecContext &ctxt, ZVStringRef url);
void ZVNetworkExecPostToUrl(ZVExecContext &ctxt, ZVValueRef data, ZVStringRef url);

// Functions.
void ZVNetworkEvalOpenSockets(ZVExecContext &ctxt, ZVStringRef &r_list);
void ZVNetworkEvalHostName(ZVExecContext &ctxt, ZVStringRef &r_name);
void ZVNetworkEvalHostAddress(ZVExecContext &ctxt, ZVNameRef socket, ZVStringRef &r_address);
void ZVNetworkEvalPeerAddress(ZVExecContext &ctxt, ZVNameRef socket, ZVStringRef &r_address);
void ZVNetworkEvalHostAddressToName(ZVExecContext &ctxt, ZVStringRef address, ZVStringRef &r_name);
// Every address of the host, one a line; with a message (not empty) the lookup runs in the
// background and the message gets the host and the list, and the value is empty.
void ZVNetworkEvalHostNameToAddress(ZVExecContext &ctxt, ZVStringRef host, ZVNameRef message,
                                    ZVStringRef &r_addresses);

// A return with a URL result: the value becomes the result, the URL result (in the second form
// a variable's value) the engine's URL result.
extern const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultMethod;        // "Network.ReturnValueAndUrlResult"
extern const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultFromVarMethod; // "Network.ReturnValueAndUrlResultFromVar"
void ZVNetworkExecReturnValueAndUrlResult(ZVExecContext &ctxt, ZVValueRef value, ZVValueRef url_result);
void ZVNetworkExecReturnValueAndUrlResultFromVar(ZVExecContext &ctxt, ZVValueRef value,
                                                 ZVVariableReference *url_result);

// The URL functions: each sends its message and answers the result it leaves.
void ZVNetworkEvalUrlStatus(ZVExecContext &ctxt, ZVStringRef url, ZVStringRef &r_status);
void ZVNetworkEvalCachedUrls(ZVExecContext &ctxt, ZVStringRef &r_list);

// The global properties' accessors, as the property table names them.
void ZVNetworkGetFtpProxy(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVNetworkSetFtpProxy(ZVExecContext &ctxt, void *, ZVStringRef value);
// The trusted certificate authorities of secure sockets, one path per line (net/tls.h).
void ZVSecurityGetSslCertificates(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVSecuritySetSslCertificates(ZVExecContext &ctxt, void *, ZVStringRef value);
// Proxy auto-configuration: the proxy for the URL and host by the last proxy script given (the
// script, when given, replaces it first); empty without one or when it gives none.
void ZVNetworkEvalHTTPProxyForURLWithPAC(ZVExecContext &ctxt, ZVStringRef url, ZVStringRef host, ZVStringRef script,
                                         ZVStringRef &r_proxy);
void ZVNetworkEvalHTTPProxyForURL(ZVExecContext &ctxt, ZVStringRef url, ZVStringRef host, ZVStringRef &r_proxy);
// The server certificate and key files of secure listeners.
void ZVSecurityGetSslServerCertificate(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVSecuritySetSslServerCertificate(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVSecurityGetSslServerKey(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVSecuritySetSslServerKey(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVNetworkGetSocketTimeoutInterval(ZVExecContext &ctxt, void *, double &r_value);
void ZVNetworkSetSocketTimeoutInterval(ZVExecContext &ctxt, void *, double value);
void ZVNetworkGetDefaultNetworkInterface(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVNetworkSetDefaultNetworkInterface(ZVExecContext &ctxt, void *, ZVStringRef value);
void ZVNetworkGetAllowDatagramBroadcasts(ZVExecContext &ctxt, void *, bool &r_value);
void ZVNetworkSetAllowDatagramBroadcasts(ZVExecContext &ctxt, void *, bool value);
void ZVNetworkGetNetworkInterfaces(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
