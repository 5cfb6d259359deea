// TLS on stream sockets, over OpenSSL opened at run time (net/openssl.h). A secure client socket
// runs its handshake at its first send or receive once connected, checks the peer's certificate
// chain against the trusted authorities and its name against the verification host (or the
// socket's own host) unless the script turned verification off, and then sends and receives
// through the session. A connection accepted by a secure listener runs the server's side with
// the server certificate and key of the settings below, and with verification asks the client
// for a certificate that chains to the trusted authorities. Failures become the socket's error
// text, which the close reports with "socketError".
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVSocket;
struct ZVTlsSession;

// The trusted authorities: paths of certificate files or folders of ".pem" files, one per line;
// empty for the system's store.
extern ZVStringRef ZVSslCertificates; // owned; none when unset
// What a secure listener shows its clients: the path of a PEM file with its certificate chain
// (its own certificate first), and of the PEM file with its private key (the certificate's file
// when empty). A key locked with a passphrase is refused rather than prompted for.
extern ZVStringRef ZVSslServerCertificate; // owned; none when unset
extern ZVStringRef ZVSslServerKey;         // owned; none when unset

// Whether a secure listener can serve with the settings as they are: false with the reason
// (the library missing, no certificate set, a file that does not load, a key that does not
// match) in the buffer.
bool ZVTlsServerReady(char *r_error, size_t size);

// Marks an open socket secure, the handshake to run at its next send or receive; nothing when it
// is secure already. The host, when verification is on and one is given, is the name checked.
void ZVSocketSecure(ZVSocket *socket, bool verify, ZVNameRef host);
// True while a secure socket has not finished its handshake.
bool ZVSocketTlsPending(const ZVSocket *socket);
// Runs the handshake as far as the network allows: false (with the socket's error text set) when
// it failed, true when it completed or must wait.
bool ZVSocketTlsConnect(ZVSocket *socket);
// Send and receive for any stream socket: a byte count, 0 at the end of the stream, or -1 with
// errno EAGAIN to try again when the network is ready, or another errno (for TLS, EPROTO with
// the socket's error text set).
int64_t ZVSocketReceiveBytes(ZVSocket *socket, uint8_t *buffer, uint32_t size);
int64_t ZVSocketSendBytes(ZVSocket *socket, const uint8_t *bytes, uint32_t length);
// The event-loop conditions the session waits for beyond the socket's own.
uint32_t ZVSocketTlsConditions(const ZVSocket *socket);
// Ends the session (close notify when the handshake completed) and frees it.
void ZVSocketTlsShutdown(ZVSocket *socket);

// The most plain bytes one TLS record holds: a secure read asks for at least this many, so a
// record is never left half in the session while the network has nothing more to say.
constexpr uint32_t kZVTlsRecordSize = 16384;
