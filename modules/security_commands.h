// The Security module's routines of the encrypt, decrypt and secure commands
// (modules/security_commands.cpp): the ciphers and RSA put their output into "it" or the
// failure into the result; secure makes an open socket a TLS one.
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVExecContext;

// A key length of 0 takes the cipher's default.
void ZVSecurityExecBlockEncryptWithPassword(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher,
                                            ZVStringRef password, ZVStringRef salt, ZVStringRef iv,
                                            uint32_t key_length);
void ZVSecurityExecBlockDecryptWithPassword(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher,
                                            ZVStringRef password, ZVStringRef salt, ZVStringRef iv,
                                            uint32_t key_length);
void ZVSecurityExecBlockEncryptWithKey(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher, ZVStringRef key,
                                       ZVStringRef iv, uint32_t key_length);
void ZVSecurityExecBlockDecryptWithKey(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher, ZVStringRef key,
                                       ZVStringRef iv, uint32_t key_length);
void ZVSecurityExecRsaEncrypt(ZVExecContext &ctxt, ZVStringRef data, bool is_public, ZVStringRef key,
                              ZVStringRef passphrase);
void ZVSecurityExecRsaDecrypt(ZVExecContext &ctxt, ZVStringRef data, bool is_public, ZVStringRef key,
                              ZVStringRef passphrase);
void ZVSecurityExecSecureSocket(ZVExecContext &ctxt, ZVNameRef socket, bool verify, ZVNameRef host);
