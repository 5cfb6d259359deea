// The Security module: ciphers by name (with a key, or a password and salt), RSA with PEM keys,
// and the list of ciphers, all over OpenSSL opened at run time (net/openssl.h).
#pragma once

#include <cstdint>

#include "foundation/foundation.h"
#include "script/exec_context.h"

enum ZVCipherError : int32_t
{
    kZVCipherErrorNone = 0,
    kZVCipherErrorUnknownCipher = 789,
    kZVCipherErrorKeyLength = 790,
    kZVCipherErrorNoMemory = 791,
};

struct ZVCipherRequest
{
    bool decrypt;
    const char *cipher;
    const uint8_t *input;
    uint32_t input_length;
    const uint8_t *secret; // the key, or the password in password mode
    uint32_t secret_length;
    bool password_mode;
    uint32_t key_bits; // 0 for the cipher's default
    const uint8_t *salt;
    uint32_t salt_length;
    const uint8_t *iv;
    uint32_t iv_length;
};

// The output in a buffer from ZVMemoryAllocate (a zero byte after its length), or false with
// r_error set (kZVCipherErrorNone when OpenSSL itself failed or could not start).
bool ZVCipherEncryptDecrypt(const ZVCipherRequest &request, uint8_t *&r_output, uint32_t &r_length,
                            ZVCipherError &r_error);

// The Security module's list of ciphers ("name,bits" lines) for "the cipherNames".
void ZVSecurityEvalCipherNames(ZVExecContext &ctxt, ZVStringRef &r_list);

// count bytes of the system's cryptographic random source, the result cleared; error 720 when
// the security library cannot be opened, and "error: could not get random bytes" in the result
// (with empty data) when the source gives none.
void ZVSecurityEvalRandomBytes(ZVExecContext &ctxt, uint32_t count, ZVDataRef &r_data);

// The result for every operation when OpenSSL cannot be opened.
extern const char kZVSecurityLibraryNotFound[];

enum ZVPemKeyKind
{
    kZVPemPublicKey = 0,
    kZVPemCertificate = 1, // a certificate whose public key is used
    kZVPemPrivateKey = 2,
};

// One RSA operation with PKCS #1 v1.5 padding and a PEM key (a private key may be locked with
// the passphrase): the output in a buffer from ZVMemoryAllocate, or false with the error text
// (and the library's reason) in r_error, or r_no_memory.
bool ZVRsaEncryptDecrypt(bool encrypt, ZVPemKeyKind kind, const uint8_t *message, uint32_t message_length,
                         const uint8_t *pem, uint32_t pem_length, const char *passphrase, uint8_t *&r_output,
                         uint32_t &r_length, bool &r_no_memory, char (&r_error)[320]);
