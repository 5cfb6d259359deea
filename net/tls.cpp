// The TLS side of sockets. One context and one session per socket, made at the first handshake
// step: a client's trusts the authorities; an accepted connection's also holds the server's
// certificate and key. Once a client's handshake completes, the peer's name (sent as SNI too,
// unless it is an address) is checked against the certificate's DNS names, then its common name.
// Each socket keeps its own verification text, so one socket's failure is never reported by
// another.
#include "net/tls.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "foundation/foundation.h"
#include "net/openssl.h"
#include "net/socket.h"
#include "platform/event_loop.h"

ZVStringRef ZVSslCertificates = nullptr;
ZVStringRef ZVSslServerCertificate = nullptr;
ZVStringRef ZVSslServerKey = nullptr;

enum : uint16_t
{
    kTlsHandshakeDone = 1u << 1,
    kTlsReadWantsWrite = 1u << 3,
    kTlsWriteWantsRead = 1u << 4,
    kTlsHandshakeWantsWrite = 1u << 5,
};

struct ZVTlsSession
{
    SSL_CTX *context = nullptr;
    SSL *ssl = nullptr;
    uint16_t flags = 0;
    char error[1200] = {}; // the verification failure, for this socket only
};

namespace
{
constexpr int kVerifyDepth = 9;
constexpr int kSessionSlot = 0;

// The four lines that describe a certificate the chain check refused.
int VerifyCallback(int accepted, X509_STORE_CTX *store)
{
    if (accepted)
        return 1;
    SSL *ssl = static_cast<SSL *>(ZVSSL.X509_STORE_CTX_get_ex_data(store, ZVSSL.SSL_get_ex_data_X509_STORE_CTX_idx()));
    ZVTlsSession *session = ssl != nullptr ? static_cast<ZVTlsSession *>(ZVSSL.SSL_get_ex_data(ssl, kSessionSlot)) : nullptr;
    if (session == nullptr)
        return 0;
    X509 *certificate = ZVSSL.X509_STORE_CTX_get_current_cert(store);
    char issuer[256] = "", subject[256] = "";
    if (certificate != nullptr)
    {
        ZVSSL.X509_NAME_oneline(ZVSSL.X509_get_issuer_name(certificate), issuer, sizeof issuer);
        ZVSSL.X509_NAME_oneline(ZVSSL.X509_get_subject_name(certificate), subject, sizeof subject);
    }
    int error = ZVSSL.X509_STORE_CTX_get_error(store);
    snprintf(session->error, sizeof session->error,
             "-Error with certificate at depth: %i\n  issuer   = %s\n  subject  = %s\n  err %i:%s\n",
             ZVSSL.X509_STORE_CTX_get_error_depth(store), issuer, subject, error,
             ZVSSL.X509_verify_cert_error_string(error));
    return 0;
}

// Whether the text is an IPv4 or IPv6 address.
bool IsAddress(const char *text)
{
    unsigned char address[16];
    return inet_pton(AF_INET, text, address) == 1 || inet_pton(AF_INET6, text, address) == 1;
}

// One label of a certificate name against one of the host, each with its dot: bytes compare
// exactly, and where `wildcard` allows, a "*" matches any run of the host's bytes, even none.
bool LabelMatches(const char *pattern, size_t pattern_length, const char *host, size_t host_length, bool wildcard)
{
    for (size_t i = 0; i < pattern_length; i++)
    {
        if (wildcard && pattern[i] == '*')
        {
            for (size_t split = 0; split <= host_length; split++)
                if (LabelMatches(pattern + i + 1, pattern_length - i - 1, host + split, host_length - split, true))
                    return true;
            return false;
        }
        if (host_length == 0 || pattern[i] != *host)
            return false;
        host++;
        host_length--;
    }
    return host_length == 0;
}

size_t LabelLength(const char *text, size_t length)
{
    const char *dot = static_cast<const char *>(memchr(text, '.', length));
    return dot != nullptr ? size_t(dot - text) + 1 : length;
}

// A certificate name (not NUL-terminated) against the host, label by label from the left; both
// must run out of labels together. A wildcard counts only in the first label of a name with two
// labels after it, and never for an address, so that no certificate speaks for a whole domain
// or a range of addresses.
bool HostMatches(const char *name, size_t name_length, const char *host)
{
    size_t host_length = strlen(host);
    const char *first_dot = static_cast<const char *>(memchr(name, '.', name_length));
    bool wildcard = first_dot != nullptr && !IsAddress(host) &&
                    memchr(first_dot + 1, '.', name_length - size_t(first_dot + 1 - name)) != nullptr;
    while (name_length > 0 && host_length > 0)
    {
        size_t name_label = LabelLength(name, name_length), host_label = LabelLength(host, host_length);
        if (!LabelMatches(name, name_label, host, host_label, wildcard))
            return false;
        wildcard = false;
        name += name_label;
        name_length -= name_label;
        host += host_label;
        host_length -= host_label;
    }
    return name_length == 0 && host_length == 0;
}

bool AsnTextMatches(const ASN1_STRING *text, const char *host)
{
    int length = ZVSSL.ASN1_STRING_length(text);
    return length > 0 && HostMatches(reinterpret_cast<const char *>(ZVSSL.ASN1_STRING_get0_data(text)),
                                     size_t(length), host);
}

// The peer's certificate against the host: its DNS names, in every alternative-name extension,
// and when none matches its common name. A match answers the chain's verification result;
// anything else (no certificate, no host, no matching name) application verification failure.
int CheckPeerHost(SSL *ssl, const char *host)
{
    X509 *certificate = host != nullptr && host[0] != '\0' ? ZVSSL.SSL_get1_peer_certificate(ssl) : nullptr;
    if (certificate == nullptr)
        return X509_V_ERR_APPLICATION_VERIFICATION;
    bool matched = false;
    int extension = -1;
    while (!matched)
    {
        void *found = ZVSSL.X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, &extension);
        if (found == nullptr)
            break;
        const OPENSSL_STACK *names = static_cast<const OPENSSL_STACK *>(found);
        for (int i = 0; !matched && i < ZVSSL.OPENSSL_sk_num(names); i++)
        {
            const GENERAL_NAME *name = static_cast<const GENERAL_NAME *>(ZVSSL.OPENSSL_sk_value(names, i));
            matched = name != nullptr && name->type == GEN_DNS && AsnTextMatches(name->d.dNSName, host);
        }
        ZVSSL.GENERAL_NAMES_free(static_cast<GENERAL_NAMES *>(found));
    }
    if (!matched)
    {
        const X509_NAME *subject = ZVSSL.X509_get_subject_name(certificate);
        int entry = ZVSSL.X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
        matched = entry >= 0 &&
                  AsnTextMatches(ZVSSL.X509_NAME_ENTRY_get_data(ZVSSL.X509_NAME_get_entry(subject, entry)), host);
    }
    ZVSSL.X509_free(certificate);
    return matched ? int(ZVSSL.SSL_get_verify_result(ssl)) : X509_V_ERR_APPLICATION_VERIFICATION;
}

void MakeAbsolute(std::string &path)
{
    if (path.empty() || path[0] == '/')
        return;
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr)
        path = std::string(here) + "/" + path;
}

bool EndsWithPem(const char *name)
{
    size_t length = strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".pem") == 0;
}

bool LoadPath(SSL_CTX *context, const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return ZVSSL.SSL_CTX_load_verify_locations(context, path.c_str(), nullptr) == 1;
    DIR *folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    bool ok = true;
    while (dirent *entry = readdir(folder))
    {
        std::string item = path + "/" + entry->d_name;
        if (!EndsWithPem(entry->d_name) || stat(item.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (ZVSSL.SSL_CTX_load_verify_locations(context, item.c_str(), nullptr) != 1)
        {
            ok = false;
            break;
        }
    }
    closedir(folder);
    return ok;
}

// The setting's files and folders, or the system's store; false with the text in r_error.
bool LoadAuthorities(SSL_CTX *context, char (&r_error)[1200])
{
    char *setting = nullptr;
    if (ZVSslCertificates == nullptr || ZVStringIsEmpty(ZVSslCertificates) ||
        !ZVStringConvertToUTF8String(ZVSslCertificates, setting))
    {
        if (ZVSSL.SSL_CTX_set_default_verify_paths(context) == 1)
            return true;
        snprintf(r_error, sizeof r_error, "Error loading default CAs");
        return false;
    }
    bool ok = true;
    for (char *line = setting; ok && line != nullptr;)
    {
        char *end = strchr(line, '\n');
        std::string path = end != nullptr ? std::string(line, end) : std::string(line);
        line = end != nullptr ? end + 1 : nullptr;
        if (path.empty())
            continue;
        MakeAbsolute(path);
        if (!LoadPath(context, path))
        {
            snprintf(r_error, sizeof r_error, "Error loading CA file and/or directory %s", path.c_str());
            ok = false;
        }
    }
    ZVMemoryDeallocate(setting);
    return ok;
}

// The setting's text as an absolute path; empty when unset.
bool SettingPath(ZVStringRef setting, std::string &r_path)
{
    r_path.clear();
    if (setting == nullptr || ZVStringIsEmpty(setting))
        return true;
    char *text = nullptr;
    if (!ZVStringConvertToUTF8String(setting, text))
        return false;
    r_path = text;
    ZVMemoryDeallocate(text);
    MakeAbsolute(r_path);
    return true;
}

// A locked key would make the library ask on the terminal; it gets no passphrase instead.
int NoPassphrase(char *, int, int, void *) { return 0; }

// The server's certificate chain and key into the context; false with the text in r_error.
bool LoadServerIdentity(SSL_CTX *context, char *r_error, size_t size)
{
    std::string certificate, key;
    if (!SettingPath(ZVSslServerCertificate, certificate) || !SettingPath(ZVSslServerKey, key))
    {
        snprintf(r_error, size, "Out of memory");
        return false;
    }
    if (certificate.empty())
    {
        snprintf(r_error, size, "no server certificate is set");
        return false;
    }
    if (key.empty())
        key = certificate;
    ZVSSL.SSL_CTX_set_default_passwd_cb(context, NoPassphrase);
    // The library's reason follows for a file that is there: a key of another certificate, a
    // locked key.
    char reason[300] = "";
    if (access(certificate.c_str(), R_OK) != 0)
    {
        snprintf(r_error, size, "Error loading server certificate %s", certificate.c_str());
        return false;
    }
    if (access(key.c_str(), R_OK) != 0)
    {
        snprintf(r_error, size, "Error loading server key %s", key.c_str());
        return false;
    }
    if (ZVSSL.SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1)
    {
        ZVOpenSSLTakeErrorSuffix(reason, sizeof reason);
        snprintf(r_error, size, "Error loading server certificate %s%s", certificate.c_str(), reason);
        return false;
    }
    if (ZVSSL.SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        ZVSSL.SSL_CTX_check_private_key(context) != 1)
    {
        ZVOpenSSLTakeErrorSuffix(reason, sizeof reason);
        snprintf(r_error, size, "Error loading server key %s%s", key.c_str(), reason);
        return false;
    }
    return true;
}

// The name checked: the verification host, else the socket's name up to its port or suffix.
bool PeerName(const ZVSocket *socket, std::string &r_name)
{
    ZVNameRef source = socket->verification_host != nullptr && !ZVStringIsEmpty(ZVNameGetString(socket->verification_host))
                           ? socket->verification_host
                           : socket->name;
    char *text = nullptr;
    if (!ZVStringConvertToUTF8String(ZVNameGetString(source), text))
        return false;
    r_name = text;
    ZVMemoryDeallocate(text);
    size_t cut = r_name.find(':');
    if (cut == std::string::npos)
        cut = r_name.find('|');
    if (cut != std::string::npos)
        r_name.erase(cut);
    return true;
}

// A server's session: its identity, and with verification a client certificate that chains to
// the trusted authorities is required. A client certificate names a person or a program, not
// the address it connects from, so no name of it is checked.
bool StartServerSession(ZVSocket *socket, ZVTlsSession *session)
{
    if (!LoadServerIdentity(session->context, session->error, sizeof session->error))
        return false;
    if (socket->verify && !LoadAuthorities(session->context, session->error))
        return false;
    ZVSSL.SSL_CTX_set_verify(session->context,
                             socket->verify ? SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT : SSL_VERIFY_NONE,
                             VerifyCallback);
    ZVSSL.SSL_CTX_set_verify_depth(session->context, kVerifyDepth);
    session->ssl = ZVSSL.SSL_new(session->context);
    if (session->ssl == nullptr || ZVSSL.SSL_set_fd(session->ssl, socket->handle) != 1)
        return false;
    ZVSSL.SSL_set_ex_data(session->ssl, kSessionSlot, session);
    ZVSSL.SSL_set_accept_state(session->ssl);
    ZVSSL.SSL_ctrl(session->ssl, SSL_CTRL_MODE, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER,
                   nullptr);
    return true;
}

bool StartSession(ZVSocket *socket, ZVTlsSession *session)
{
    session->context = ZVSSL.SSL_CTX_new(socket->tls_server ? ZVSSL.TLS_server_method() : ZVSSL.TLS_client_method());
    if (session->context == nullptr)
        return false;
    if (socket->tls_server)
        return StartServerSession(socket, session);
    if (!LoadAuthorities(session->context, session->error))
        return false;
    ZVSSL.SSL_CTX_set_verify(session->context, socket->verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, VerifyCallback);
    ZVSSL.SSL_CTX_set_verify_depth(session->context, kVerifyDepth);
    session->ssl = ZVSSL.SSL_new(session->context);
    if (session->ssl == nullptr || ZVSSL.SSL_set_fd(session->ssl, socket->handle) != 1)
        return false;
    ZVSSL.SSL_set_ex_data(session->ssl, kSessionSlot, session);
    ZVSSL.SSL_set_connect_state(session->ssl);
    // A write that must wait is retried with the same bytes from the request, which may move.
    ZVSSL.SSL_ctrl(session->ssl, SSL_CTRL_MODE, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER,
                   nullptr);
    std::string name;
    if (!PeerName(socket, name))
        return false;
    if (!IsAddress(name.c_str()))
        ZVSSL.SSL_ctrl(session->ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, name.data());
    return true;
}

// The socket's error text for a failed TLS call: the verification text, else the library's.
void SetFailure(ZVSocket *socket)
{
    ZVTlsSession *session = socket->tls;
    char text[1200] = "";
    if (session != nullptr && session->error[0] != '\0')
        snprintf(text, sizeof text, "%s", session->error);
    else if (unsigned long code = ZVSSL.ERR_get_error(); code != 0)
        ZVSSL.ERR_error_string_n(code, text, 256);
    else
        snprintf(text, sizeof text, "TLS connection failed");
    ZVSSL.ERR_clear_error();
    ZVSocketSetError(socket, text);
}
// Runs the handshake on when it is still pending: false with errno EAGAIN while it waits, or
// EPROTO when it failed.
bool ReadyForData(ZVSocket *socket)
{
    if (!ZVSocketTlsPending(socket))
        return true;
    bool ok = ZVSocketTlsConnect(socket);
    if (ok && !ZVSocketTlsPending(socket))
        return true;
    errno = ok ? EAGAIN : EPROTO;
    return false;
}
} // namespace

void ZVSocketSecure(ZVSocket *socket, bool verify, ZVNameRef host)
{
    if (socket->secure)
        return;
    socket->secure = true;
    socket->verify = verify;
    ZVValueRelease(socket->verification_host);
    socket->verification_host = verify && host != nullptr ? ZVValueRetain(host) : nullptr;
    ZVSocketUpdateEvents(socket);
}

bool ZVSocketTlsPending(const ZVSocket *socket)
{
    return socket->secure && (socket->tls == nullptr || (socket->tls->flags & kTlsHandshakeDone) == 0);
}

bool ZVSocketTlsConnect(ZVSocket *socket)
{
    if (!ZVOpenSSLLoad())
    {
        ZVSocketSetError(socket, "cannot load SSL library");
        return false;
    }
    if (socket->tls == nullptr)
    {
        socket->tls = new (std::nothrow) ZVTlsSession();
        if (socket->tls == nullptr)
        {
            ZVSocketSetError(socket, "Out of memory");
            return false;
        }
        ZVSSL.ERR_clear_error();
        if (!StartSession(socket, socket->tls))
        {
            SetFailure(socket);
            return false;
        }
    }
    ZVTlsSession *session = socket->tls;
    if ((session->flags & kTlsHandshakeDone) != 0)
        return true;
    session->flags &= ~kTlsHandshakeWantsWrite;
    int result = socket->tls_server ? ZVSSL.SSL_accept(session->ssl) : ZVSSL.SSL_connect(session->ssl);
    if (result == 1)
    {
        std::string name;
        if (!socket->tls_server && socket->verify)
        {
            int answer = PeerName(socket, name) ? CheckPeerHost(session->ssl, name.c_str())
                                                : X509_V_ERR_APPLICATION_VERIFICATION;
            if (answer != X509_V_OK)
            {
                snprintf(session->error, sizeof session->error, "%s", ZVSSL.X509_verify_cert_error_string(answer));
                SetFailure(socket);
                return false;
            }
        }
        session->flags |= kTlsHandshakeDone;
        return true;
    }
    int error = ZVSSL.SSL_get_error(session->ssl, result);
    if (error == SSL_ERROR_WANT_READ)
        return true;
    if (error == SSL_ERROR_WANT_WRITE)
    {
        session->flags |= kTlsHandshakeWantsWrite;
        return true;
    }
    SetFailure(socket);
    return false;
}

int64_t ZVSocketReceiveBytes(ZVSocket *socket, uint8_t *buffer, uint32_t size)
{
    if (!socket->secure)
        return ZVPlatformSocketReceive(socket->handle, buffer, size);
    if (!ReadyForData(socket))
        return -1;
    ZVTlsSession *session = socket->tls;
    session->flags &= ~kTlsReadWantsWrite;
    int got = ZVSSL.SSL_read(session->ssl, buffer, int(size));
    if (got > 0)
        return got;
    int error = ZVSSL.SSL_get_error(session->ssl, got);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
    {
        if (error == SSL_ERROR_WANT_WRITE)
            session->flags |= kTlsReadWantsWrite;
        errno = EAGAIN;
        return -1;
    }
    // The end of the stream, with or without the peer's close notify.
    if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && ZVSSL.ERR_peek_error() == 0 && got == 0))
        return 0;
    SetFailure(socket);
    errno = EPROTO;
    return -1;
}

int64_t ZVSocketSendBytes(ZVSocket *socket, const uint8_t *bytes, uint32_t length)
{
    if (!socket->secure)
        return ZVPlatformSocketSend(socket->handle, bytes, length);
    if (!ReadyForData(socket))
        return -1;
    ZVTlsSession *session = socket->tls;
    session->flags &= ~kTlsWriteWantsRead;
    if (length == 0)
        return 0;
    int sent = ZVSSL.SSL_write(session->ssl, bytes, int(length));
    if (sent > 0)
        return sent;
    int error = ZVSSL.SSL_get_error(session->ssl, sent);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
    {
        if (error == SSL_ERROR_WANT_READ)
            session->flags |= kTlsWriteWantsRead;
        errno = EAGAIN;
        return -1;
    }
    SetFailure(socket);
    errno = EPROTO;
    return -1;
}

uint32_t ZVSocketTlsConditions(const ZVSocket *socket)
{
    if (!socket->secure || !socket->connected)
        return 0;
    const ZVTlsSession *session = socket->tls;
    // Not started yet: the client speaks first.
    if (session == nullptr)
        return socket->tls_server ? kZVEventLoopReadable : kZVEventLoopWritable;
    uint32_t conditions = 0;
    if ((session->flags & kTlsHandshakeDone) == 0)
        conditions |= (session->flags & kTlsHandshakeWantsWrite) != 0 ? kZVEventLoopWritable : kZVEventLoopReadable;
    if ((session->flags & kTlsReadWantsWrite) != 0)
        conditions |= kZVEventLoopWritable;
    if ((session->flags & kTlsWriteWantsRead) != 0)
        conditions |= kZVEventLoopReadable;
    return conditions;
}

void ZVSocketTlsShutdown(ZVSocket *socket)
{
    ZVTlsSession *session = socket->tls;
    if (session == nullptr)
        return;
    if (session->ssl != nullptr)
    {
        if ((session->flags & kTlsHandshakeDone) != 0)
            ZVSSL.SSL_shutdown(session->ssl);
        ZVSSL.SSL_free(session->ssl);
    }
    if (session->context != nullptr)
        ZVSSL.SSL_CTX_free(session->context);
    ZVSSL.ERR_clear_error();
    delete session;
    socket->tls = nullptr;
}

bool ZVTlsServerReady(char *r_error, size_t size)
{
    if (!ZVOpenSSLLoad())
    {
        snprintf(r_error, size, "cannot load SSL library");
        return false;
    }
    SSL_CTX *context = ZVSSL.SSL_CTX_new(ZVSSL.TLS_server_method());
    if (context == nullptr)
    {
        snprintf(r_error, size, "Out of memory");
        return false;
    }
    bool ready = LoadServerIdentity(context, r_error, size);
    ZVSSL.SSL_CTX_free(context);
    ZVSSL.ERR_clear_error();
    return ready;
}
