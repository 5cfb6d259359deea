// The encrypt and decrypt commands' routines of the Security module: they turn the script's
// strings into bytes, run the cipher or RSA (modules/security.h), and put the output into "it"
// or the failure into the result. Kept apart from the ciphers so that a program may supply
// routines of its own for the commands and still use the ciphers.
#include "modules/security_commands.h"

#include <cstring>

#include "modules/security.h"
#include "modules/strings_module.h"
#include "net/openssl.h"
#include "net/socket.h"
#include "net/socket_table.h"
#include "net/tls.h"

namespace
{
// Script text as native bytes in a buffer of our own, wiped before it is freed when it held a
// secret.
struct NativeBytes
{
    // Owned by this struct once take succeeds; null means nothing was taken, and the destructor
    // then has nothing to wipe or free.
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    // Set at construction, before any bytes arrive, so that the destructor wipes the buffer on
    // early returns as well.
    bool secret = false;

    explicit NativeBytes(bool p_secret = false) : secret(p_secret) {}
    // Copying is barred because two owners of one buffer would both free it.
    NativeBytes(const NativeBytes &) = delete;
    NativeBytes &operator=(const NativeBytes &) = delete;
    ~NativeBytes()
    {
        if (bytes == nullptr)
            return;
        // explicit_bzero rather than memset: a plain clear just before the memory is freed may be
        // dropped by the optimiser.
        if (secret)
            explicit_bzero(bytes, length);
        ZVMemoryDeallocate(bytes);
    }

    // None stays empty.
    bool take(ZVStringRef string)
    {
        // A null string counts as success and leaves null bytes with length 0. The key-mode
        // commands depend on this, since they pass no salt.
        if (string == nullptr)
            return true;
        return ZVStringConvertToNativeBuffer(string, bytes, length);
    }
    // Gives "" in place of null, so that a missing cipher name or passphrase is still a C string.
    const char *text() const { return bytes != nullptr ? reinterpret_cast<const char *>(bytes) : ""; }
};

} // namespace

namespace
{
// Puts the cipher's output into "it", or its failure into the result.
void ExecCipher(ZVExecContext &ctxt, bool decrypt, ZVStringRef data, ZVNameRef cipher, ZVStringRef secret,
                bool password_mode, ZVStringRef salt, ZVStringRef iv, uint32_t key_bits)
{
    // Five locals whose destructors free their buffers on whichever return is taken; key is wiped
    // first.
    NativeBytes input, name, key(true), salt_bytes, iv_bytes;
    // The first failed conversion stops the rest; buffers taken up to then are freed on return.
    if (!input.take(data) || !name.take(ZVNameGetString(cipher)) || !key.take(secret) || !salt_bytes.take(salt) ||
        !iv_bytes.take(iv))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        return;
    }
    // Filled by position, so the order must follow the fields of ZVCipherRequest. It borrows the
    // buffers above and may not outlive them.
    ZVCipherRequest request = {decrypt, name.text(), input.bytes, input.length, key.bytes, key.length, password_mode,
                               key_bits, salt_bytes.bytes, salt_bytes.length, iv_bytes.bytes, iv_bytes.length};
    uint8_t *output;
    uint32_t length;
    ZVCipherError error;
    // output and length have a meaning only when this is true, and error only when it is false.
    if (ZVCipherEncryptDecrypt(request, output, length, error))
    {
        ZVStringRef result;
        // On success the new string takes over the output buffer. On failure the buffer is still
        // ours, hence the deallocation below.
        if (!ZVStringCreateWithNativeCharsAndRelease(output, length, result))
        {
            ZVMemoryDeallocate(output);
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
            return;
        }
        ZVExecContextSetIt(ctxt, result);
        ZVValueRelease(result);
        return;
    }
    // Running out of memory is thrown as a script error. The other failures below do not throw:
    // "it" becomes empty and the reason goes into the result.
    if (error == kZVCipherErrorNoMemory)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        return;
    }
    ZVExecContextSetIt(ctxt, ZVEmptyString);
    // Asked before the error is looked at, because kZVCipherErrorNone covers both a library that
    // did not open and an operation that failed inside OpenSSL.
    if (!ZVOpenSSLLoad())
        ZVResultSetCString(kZVSecurityLibraryNotFound);
    else if (error == kZVCipherErrorUnknownCipher)
        ZVResultSetCString("invalid cipher name");
    else if (error == kZVCipherErrorKeyLength)
        ZVResultSetCString("invalid keystring for specified keysize");
    else
    {
        char suffix[256];
        // Reached with kZVCipherErrorNone and the library open, so the reason comes from OpenSSL's
        // own error.
        ZVOpenSSLTakeErrorSuffix(suffix, sizeof suffix);
        ZVResultSetCString(suffix);
    }
}
} // namespace

void ZVSecurityExecBlockEncryptWithPassword(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher,
                                            ZVStringRef password, ZVStringRef salt, ZVStringRef iv,
                                            uint32_t key_length)
{
    // The first flag picks encryption and the second password mode, in which the secret is a
    // password used with the salt.
    ExecCipher(ctxt, false, data, cipher, password, true, salt, iv, key_length);
}

void ZVSecurityExecBlockDecryptWithPassword(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher,
                                            ZVStringRef password, ZVStringRef salt, ZVStringRef iv,
                                            uint32_t key_length)
{
    ExecCipher(ctxt, true, data, cipher, password, true, salt, iv, key_length);
}

void ZVSecurityExecBlockEncryptWithKey(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher, ZVStringRef key,
                                       ZVStringRef iv, uint32_t key_length)
{
    // Key mode: the secret is the key itself, so there is no salt to pass.
    ExecCipher(ctxt, false, data, cipher, key, false, nullptr, iv, key_length);
}

void ZVSecurityExecBlockDecryptWithKey(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher, ZVStringRef key,
                                       ZVStringRef iv, uint32_t key_length)
{
    ExecCipher(ctxt, true, data, cipher, key, false, nullptr, iv, key_length);
}

namespace
{
// Shared by both RSA commands. It follows ExecCipher's pattern, with the error text coming ready
// made from ZVRsaEncryptDecrypt.
void ExecRsa(ZVExecContext &ctxt, bool encrypt, ZVStringRef data, bool is_public, ZVStringRef key,
             ZVStringRef passphrase)
{
    NativeBytes message, pem(true), pass(true);
    if (!message.take(data) || !pem.take(key) || !pass.take(passphrase))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        return;
    }
    uint8_t *output;
    uint32_t length = 0;
    bool no_memory;
    char error[320];
    // The key is read either as a public or as a private PEM key; kZVPemCertificate is not asked
    // for here.
    if (!ZVRsaEncryptDecrypt(encrypt, is_public ? kZVPemPublicKey : kZVPemPrivateKey, message.bytes, message.length,
                             pem.bytes, pem.length, pass.text(), output, length, no_memory,
                error))
    {
        if (no_memory)
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        else
        {
            ZVExecContextSetIt(ctxt, ZVEmptyString);
            ZVResultSetCString(error);
        }
        return;
    }
    ZVStringRef result;
    // Copies the output instead of handing the buffer over as ExecCipher does, so that the buffer
    // can be wiped and freed here.
    bool made = ZVStringCreateWithNativeChars(output, length, result);
    // After a decryption the buffer holds the plain message, so it is wiped, but only once the
    // copy has been made.
    if (!encrypt)
        explicit_bzero(output, length);
    ZVMemoryDeallocate(output);
    // Tested after the deallocation, so that the buffer is freed whether or not the string was
    // made.
    if (!made)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        return;
    }
    ZVExecContextSetIt(ctxt, result);
    ZVValueRelease(result);
}
} // namespace

void ZVSecurityExecRsaEncrypt(ZVExecContext &ctxt, ZVStringRef data, bool is_public, ZVStringRef key,
                              ZVStringRef passphrase)
{
    ExecRsa(ctxt, true, data, is_public, key, passphrase);
}

void ZVSecurityExecRsaDecrypt(ZVExecContext &ctxt, ZVStringRef data, bool is_public, ZVStringRef key,
                              ZVStringRef passphrase)
{
    ExecRsa(ctxt, false, data, is_public, key, passphrase);
}


// The handshake runs at the socket's next send or receive.
void ZVSecurityExecSecureSocket(ZVExecContext &ctxt, ZVNameRef socket, bool verify, ZVNameRef host)
{
    uint32_t index;
    if (!ZVFindSocket(socket, index))
    {
        ZVResultSetCString("socket is not open");
        return;
    }
    // Cleared before the check of the socket's kind, so that the result is empty unless the
    // refusal below fills it.
    ZVExecContextClearResult(ctxt);
    ZVSocket *open = ZVSockets[index];
    // TLS runs on client stream sockets only; a listener has no certificate to offer.
    if (open->listening || open->datagram)
    {
        ZVResultSetCString("secure sockets are not available");
        return;
    }
    ZVSocketSecure(open, verify, host);
}
