// The Security module's ciphers and keys. Symmetric ciphers run by OpenSSL cipher name, with a
// key of the cipher's own length or with a password turned into key and IV by EVP_BytesToKey
// (MD5, one round, 8 bytes of salt) and output that starts "Salted__" and the salt, as the
// command-line tool writes it. RSA takes PEM keys and PKCS #1 v1.5 padding. Failures are texts
// in the result; keys and passwords are wiped from every buffer of ours once used.
#include "modules/security.h"

#include <cstdio>
#include <cstring>

#include "modules/filters.h"
#include "modules/network.h"
#include "modules/strings_module.h"
#include "net/openssl.h"
#include "net/tls.h"

// Encrypts, decrypts and lists ciphers, and keeps the certificate and key strings of secure
// sockets for the script. OpenSSL is reached through the ZVSSL function table, so each routine
// that uses it calls ZVOpenSSLLoad first and gives up when that fails. The cipher and RSA routines
// share one ownership pattern: they allocate the output themselves, free it on failure and hand it
// to the caller on success, while small holder structs release the OpenSSL objects. The setting
// accessors at the end only exchange references with globals.
const char kZVSecurityLibraryNotFound[] = "ssl library not found";

namespace
{
constexpr int32_t kExecErrorSecurityLibraryMissing = 720;
// Caps the key size a request may ask for and also sizes the key buffer, so the two stay in step
// when this changes.
constexpr uint32_t kMaxKeyBits = 2048;
// The marker "Salted__" is also 8 bytes long, which is why 2 * kSaltLength stands for marker plus
// salt throughout.
constexpr uint32_t kSaltLength = 8;
const char kSaltHeader[] = "Salted__";

// Wipes a fixed buffer however the function leaves.
template <size_t N> struct WipedBuffer
{
    uint8_t bytes[N] = {};
    // explicit_bzero is used because a plain memset on a buffer about to die may be optimised
    // away.
    ~WipedBuffer() { explicit_bzero(bytes, N); }
};

// The cipher context, freed on every path.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = nullptr;
    ~CipherContext()
    {
        if (ctx != nullptr)
            ZVSSL.EVP_CIPHER_CTX_free(ctx);
    }
};

// The salt and the start of the cipher text for password mode.
bool PasswordSalt(const ZVCipherRequest &request, const uint8_t *&io_input, uint32_t &io_length,
                  uint8_t (&r_salt)[kSaltLength])
{
    // Zeroed first so that a short salt is padded: 3 given bytes leave the last 5 at zero. Longer
    // salts are cut to 8 bytes.
    memset(r_salt, 0, kSaltLength);
    bool given = request.salt != nullptr && request.salt_length > 0;
    if (given)
        memcpy(r_salt, request.salt, request.salt_length < kSaltLength ? request.salt_length : kSaltLength);
    // The header is skipped only when the whole of it is there; a shorter input that happens to
    // start with the marker is cipher text like any other.
    if (request.decrypt && io_length >= 2 * kSaltLength && memcmp(io_input, kSaltHeader, kSaltLength) == 0)
    {
        // A salt given by the caller wins over the one in the input, but the 16 header bytes are
        // skipped either way. An input of 48 bytes with the header leaves 32 bytes of cipher text.
        if (!given)
            memcpy(r_salt, io_input + kSaltLength, kSaltLength);
        io_input += 2 * kSaltLength;
        io_length -= 2 * kSaltLength;
        return true;
    }
    return given || ZVSSL.RAND_bytes(r_salt, kSaltLength) == 1;
}
} // namespace

// Returns false on every failure, but r_error stays kZVCipherErrorNone when the library is
// missing, the key size is over the limit or an OpenSSL call fails. Callers must therefore test
// the return value, not r_error. On success r_output is a new block that the caller owns.
bool ZVCipherEncryptDecrypt(const ZVCipherRequest &request, uint8_t *&r_output, uint32_t &r_length,
                            ZVCipherError &r_error)
{
    r_error = kZVCipherErrorNone;
    r_output = nullptr;
    r_length = 0;
    if (!ZVOpenSSLLoad() || request.key_bits > kMaxKeyBits)
        return false;
    const EVP_CIPHER *cipher = ZVSSL.EVP_get_cipherbyname(request.cipher);
    if (cipher == nullptr)
    {
        r_error = kZVCipherErrorUnknownCipher;
        return false;
    }
    int encrypt = request.decrypt ? 0 : 1;
    CipherContext context;
    context.ctx = ZVSSL.EVP_CIPHER_CTX_new();
    // The context is set up in two steps. This first call binds only the cipher and direction,
    // because the key length has to be settled before a key is supplied.
    if (context.ctx == nullptr || ZVSSL.EVP_CipherInit_ex(context.ctx, cipher, nullptr, nullptr, nullptr, encrypt) != 1)
        return false;
    // Zero keeps the cipher's default length. Otherwise 128 bits become 16 bytes, and OpenSSL
    // refuses a length that the cipher cannot take.
    if (request.key_bits != 0 && ZVSSL.EVP_CIPHER_CTX_set_key_length(context.ctx, int(request.key_bits / 8)) != 1)
        return false;

    // Sized for the longest key a script may ask for, so a variable-length cipher's key always
    // fits, and for the longest IV any cipher has.
    WipedBuffer<kMaxKeyBits / 8 + EVP_MAX_KEY_LENGTH> key;
    WipedBuffer<EVP_MAX_IV_LENGTH> iv;
    // Read back from the context rather than the cipher, so it reflects a length set just above.
    // The check that follows keeps both key and IV within their buffers.
    int key_length = ZVSSL.EVP_CIPHER_CTX_get_key_length(context.ctx);
    if (key_length <= 0 || size_t(key_length) > sizeof key.bytes || ZVSSL.EVP_CIPHER_get_iv_length(cipher) > EVP_MAX_IV_LENGTH)
        return false;

    const uint8_t *input = request.input;
    uint32_t input_length = request.input_length;
    uint8_t salt[kSaltLength];
    if (request.password_mode)
    {
        if (!PasswordSalt(request, input, input_length, salt) ||
            ZVSSL.EVP_BytesToKey(cipher, ZVSSL.EVP_md5(), salt, request.secret, int(request.secret_length), 1,
                                 key.bytes, iv.bytes) <= 0)
            return false;
    }
    else
    {
        // A raw key is neither padded nor cut: it must have exactly the length in force. That also
        // bounds the copy below, since key_length has already been checked against the buffer.
        if (request.secret_length != uint32_t(key_length))
        {
            r_error = kZVCipherErrorKeyLength;
            return false;
        }
        memcpy(key.bytes, request.secret, request.secret_length);
    }
    // An explicit IV replaces the one derived from a password, so the buffer is cleared first to
    // keep derived bytes from showing behind a short IV. Ten given bytes for a 16-byte IV leave
    // six zeros, and bytes beyond the buffer are dropped.
    if (request.iv != nullptr && request.iv_length > 0)
    {
        memset(iv.bytes, 0, sizeof iv.bytes);
        memcpy(iv.bytes, request.iv, request.iv_length < sizeof iv.bytes ? request.iv_length : sizeof iv.bytes);
    }
    // The second step: a null cipher keeps the one already bound, along with its key length, and
    // adds key and IV.
    if (ZVSSL.EVP_CipherInit_ex(context.ctx, nullptr, nullptr, key.bytes, iv.bytes, encrypt) != 1)
        return false;

    int block = ZVSSL.EVP_CIPHER_get_block_size(cipher);
    // Keeps the allocation size and the int lengths passed to OpenSSL from overflowing. With a
    // 16-byte block the largest input accepted is 2147483647 - 16 - 16 - 2 = 2147483613 bytes.
    if (input_length > uint32_t(INT32_MAX) - uint32_t(block) - 2 * kSaltLength - 2)
    {
        r_error = kZVCipherErrorNoMemory;
        return false;
    }
    void *buffer;
    // Leaves room for the salt header, one block of padding and the terminator. Encrypting 20
    // bytes with a password and a padded 16-byte block cipher allocates 54 bytes and fills 16 + 32
    // = 48.
    if (!ZVMemoryAllocate(size_t(block) + input_length + 2 * kSaltLength + 2, buffer))
    {
        r_error = kZVCipherErrorNoMemory;
        return false;
    }
    uint8_t *output = static_cast<uint8_t *>(buffer);
    int written = 0;
    // Only password encryption writes the header; a later decryption with the same password finds
    // its salt there. The cipher text then starts at offset 16.
    if (encrypt && request.password_mode)
    {
        memcpy(output, kSaltHeader, kSaltLength);
        memcpy(output + kSaltLength, salt, kSaltLength);
        written = 2 * kSaltLength;
    }
    int update = 0, final = 0;
    // Empty input skips the update and leaves its count at 0, but the final call still runs, so a
    // padded block cipher turns nothing into one block of padding. When decrypting, bad padding
    // shows up as a failure of the final call.
    if ((input_length > 0 &&
         ZVSSL.EVP_CipherUpdate(context.ctx, output + written, &update, input, int(input_length)) != 1) ||
        ZVSSL.EVP_CipherFinal_ex(context.ctx, output + written + update, &final) != 1)
    {
        ZVMemoryDeallocate(output);
        return false;
    }
    r_length = uint32_t(written + update + final);
    // The terminator lies in the spare bytes and is not counted in r_length.
    output[r_length] = 0;
    r_output = output;
    return true;
}

// ---- RSA ----------------------------------------------------------------------------------------

namespace
{
// Returns a key that the caller must free, or null when the PEM text cannot be read as the given
// kind.
EVP_PKEY *ReadPemKey(const uint8_t *pem, uint32_t length, ZVPemKeyKind kind, const char *passphrase)
{
    // The BIO reads the caller's bytes in place without copying them, so pem must stay valid until
    // BIO_free below.
    BIO *bio = ZVSSL.BIO_new_mem_buf(pem, int(length));
    if (bio == nullptr)
        return nullptr;
    // The passphrase is always given, so the library never prompts on a terminal.
    void *pass = const_cast<char *>(passphrase != nullptr ? passphrase : "");
    EVP_PKEY *key = nullptr;
    if (kind == kZVPemPublicKey)
        key = ZVSSL.PEM_read_bio_PUBKEY(bio, nullptr, nullptr, pass);
    else if (kind == kZVPemCertificate)
    {
        X509 *certificate = ZVSSL.PEM_read_bio_X509_AUX(bio, nullptr, nullptr, pass);
        if (certificate != nullptr)
        {
            // X509_get_pubkey hands out its own reference, so the key outlives the certificate
            // freed next.
            key = ZVSSL.X509_get_pubkey(certificate);
            ZVSSL.X509_free(certificate);
        }
    }
    else
        key = ZVSSL.PEM_read_bio_PrivateKey(bio, nullptr, nullptr, pass);
    ZVSSL.BIO_free(bio);
    return key;
}

// Frees the key and its context on every return; either may still be null when an early step
// failed.
struct KeyHolder
{
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *ctx = nullptr;
    ~KeyHolder()
    {
        if (ctx != nullptr)
            ZVSSL.EVP_PKEY_CTX_free(ctx);
        if (key != nullptr)
            ZVSSL.EVP_PKEY_free(key);
    }
};

} // namespace

// The key kind chooses the operation as well as the PEM format. Encrypting with a private key is
// an RSA signature over the bare message, which decrypting with the public key or certificate
// recovers; encrypting with the public side is undone with the private key.
bool ZVRsaEncryptDecrypt(bool encrypt, ZVPemKeyKind kind, const uint8_t *message, uint32_t message_length,
                         const uint8_t *pem, uint32_t pem_length, const char *passphrase, uint8_t *&r_output,
                         uint32_t &r_length, bool &r_no_memory, char (&r_error)[320])
{
    r_output = nullptr;
    r_no_memory = false;
    if (!ZVOpenSSLLoad())
    {
        snprintf(r_error, sizeof r_error, "error: ssl library initialization failed");
        return false;
    }
    // Empties OpenSSL's error queue, so that errors left by earlier calls do not end up in the
    // suffix built below.
    ZVSSL.ERR_clear_error();
    KeyHolder holder;
    const char *failure = nullptr;
    holder.key = ReadPemKey(pem, pem_length, kind, passphrase);
    // The modulus size in bytes. A 2048-bit key gives 256, so encryption accepts at most 244 bytes
    // and decryption needs exactly 256.
    int size = holder.key != nullptr ? ZVSSL.EVP_PKEY_get_size(holder.key) : 0;
    void *buffer = nullptr;
    if (holder.key == nullptr)
        failure = "error: invalid key";
    else if (ZVSSL.EVP_PKEY_get_base_id(holder.key) != EVP_PKEY_RSA)
        failure = "error: not an RSA key";
    else if (!ZVMemoryAllocate(size_t(size), buffer))
    {
        // Reported through the flag alone: r_error is not written on this path, and the holder
        // frees the key.
        r_no_memory = true;
        return false;
    }
    // PKCS #1 v1.5 leaves 11 bytes of every block to the padding, and the message must be
    // shorter than what is left.
    else if (encrypt && int64_t(message_length) >= int64_t(size) - 11)
        failure = "error: message too large";
    else if (!encrypt && message_length != uint32_t(size))
        failure = "error: invalid message size";
    else
    {
        holder.ctx = ZVSSL.EVP_PKEY_CTX_new(holder.key, nullptr);
        // Goes in as the buffer's capacity and comes back as the number of bytes produced, which
        // is shorter than the modulus after a decryption.
        size_t written = size_t(size);
        bool is_private = kind == kZVPemPrivateKey;
        uint8_t *out = static_cast<uint8_t *>(buffer);
        int ok = 0;
        if (holder.ctx != nullptr)
        {
            // Each branch must run init, then padding, then the operation, since the padding can
            // only be set on an initialised context. The && chain stops at the first step that
            // fails.
            if (encrypt && is_private)
                ok = ZVSSL.EVP_PKEY_sign_init(holder.ctx) == 1 &&
                     ZVSSL.EVP_PKEY_CTX_set_rsa_padding(holder.ctx, RSA_PKCS1_PADDING) > 0 &&
                     ZVSSL.EVP_PKEY_sign(holder.ctx, out, &written, message, message_length) == 1;
            else if (encrypt)
                ok = ZVSSL.EVP_PKEY_encrypt_init(holder.ctx) == 1 &&
                     ZVSSL.EVP_PKEY_CTX_set_rsa_padding(holder.ctx, RSA_PKCS1_PADDING) > 0 &&
                     ZVSSL.EVP_PKEY_encrypt(holder.ctx, out, &written, message, message_length) == 1;
            else if (is_private)
                ok = ZVSSL.EVP_PKEY_decrypt_init(holder.ctx) == 1 &&
                     ZVSSL.EVP_PKEY_CTX_set_rsa_padding(holder.ctx, RSA_PKCS1_PADDING) > 0 &&
                     ZVSSL.EVP_PKEY_decrypt(holder.ctx, out, &written, message, message_length) == 1;
            else
                ok = ZVSSL.EVP_PKEY_verify_recover_init(holder.ctx) == 1 &&
                     ZVSSL.EVP_PKEY_CTX_set_rsa_padding(holder.ctx, RSA_PKCS1_PADDING) > 0 &&
                     ZVSSL.EVP_PKEY_verify_recover(holder.ctx, out, &written, message, message_length) == 1;
        }
        if (ok)
        {
            // Ownership of the buffer passes to the caller here, which is why the success path
            // returns before the release below.
            r_output = out;
            r_length = uint32_t(written);
            return true;
        }
        failure = "error: SSL operation failed";
    }
    // The buffer is still null when the key was unreadable or not RSA; the later failures have one
    // to release.
    if (buffer != nullptr)
        ZVMemoryDeallocate(buffer);
    // The longest failure text here is 27 characters, so with a full 255-character suffix the
    // message still fits in the 320 bytes of r_error.
    char suffix[256];
    ZVOpenSSLTakeErrorSuffix(suffix, sizeof suffix);
    snprintf(r_error, sizeof r_error, "%s%s", failure, suffix);
    return false;
}

// ---- the cipher list ----------------------------------------------------------------------------

namespace
{
// Carries the list through OpenSSL's untyped callback argument, together with a flag for a failed
// append.
struct NameListing
{
    ZVListRef list;
    bool failed;
};

// Called once for each registered cipher name. The walk cannot be stopped from here, so after a
// failed append the remaining calls just return.
void ListCipherName(const OBJ_NAME *entry, void *context)
{
    NameListing &listing = *static_cast<NameListing *>(context);
    // Only names starting with a lower-case letter are listed, since OpenSSL also registers
    // upper-case spellings of the same ciphers.
    if (listing.failed || entry->name == nullptr || entry->name[0] < 'a' || entry->name[0] > 'z')
        return;
    const EVP_CIPHER *cipher = ZVSSL.EVP_get_cipherbyname(entry->name);
    // The length is turned from bytes into bits, so a 32-byte key gives "aes-256-cbc,256". A name
    // that does not resolve to a cipher is listed alone.
    bool appended = cipher != nullptr
                        ? ZVListAppendFormat(listing.list, "%s,%d", entry->name, ZVSSL.EVP_CIPHER_get_key_length(cipher) * 8)
                        : ZVListAppendFormat(listing.list, "%s", entry->name);
    listing.failed = !appended;
}
} // namespace

// A missing library throws a script error, whereas a failing generator puts a text in the result
// and returns empty data, so the script carries on.
void ZVSecurityEvalRandomBytes(ZVExecContext &ctxt, uint32_t count, ZVDataRef &r_data)
{
    r_data = nullptr;
    if (!ZVOpenSSLLoad())
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorSecurityLibraryMissing);
        return;
    }
    // Cleared before the attempt, so that an error text in the result afterwards comes from this
    // call.
    ZVExecContextClearResult(ctxt);
    if (ZVSystemRandomBytes(count, r_data))
        return;
    ZVResultSetCString("error: could not get random bytes");
    if (!ZVDataCreateWithBytes(nullptr, 0, r_data))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
}

// Unlike the random bytes, a missing library does not throw here: the script gets an empty list
// and a text in the result.
void ZVSecurityEvalCipherNames(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    r_list = nullptr;
    if (!ZVOpenSSLLoad())
    {
        ZVResultSetCString(kZVSecurityLibraryNotFound);
        r_list = ZVValueRetain(ZVEmptyString);
        return;
    }
    NameListing listing = {nullptr, false};
    if (!ZVListCreateMutable('\n', listing.list))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
        return;
    }
    // The walk finishes before this returns, so passing the address of the local listing is fine.
    ZVSSL.OBJ_NAME_do_all_sorted(OBJ_NAME_TYPE_CIPHER_METH, ListCipherName, &listing);
    if (!ZVListCopyAsStringAndRelease(listing.list, r_list))
    {
        ZVValueRelease(listing.list);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutOfMemory);
    }
}

// ---- the trusted authorities of secure sockets ------------------------------------------------

namespace
{
// The caller receives its own reference and must release it. An unset value reads as the empty
// string, never as null.
void GetSetting(ZVStringRef setting, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(setting != nullptr ? setting : ZVEmptyString);
}
// The new value is retained before the old one is released, because both may be the same string
// and releasing first could destroy it.
void SetSetting(ZVStringRef &setting, ZVStringRef value)
{
    ZVStringRef copy = ZVValueRetain(value != nullptr ? value : ZVEmptyString);
    ZVValueRelease(setting);
    setting = copy;
}
} // namespace

// These accessors only store and return the string; nothing is parsed or loaded at this point.
void ZVSecurityGetSslCertificates(ZVExecContext &, void *, ZVStringRef &r_value) { GetSetting(ZVSslCertificates, r_value); }
void ZVSecuritySetSslCertificates(ZVExecContext &, void *, ZVStringRef value) { SetSetting(ZVSslCertificates, value); }

// ---- what secure listeners show their clients ------------------------------------------------------

void ZVSecurityGetSslServerCertificate(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetSetting(ZVSslServerCertificate, r_value);
}
void ZVSecuritySetSslServerCertificate(ZVExecContext &, void *, ZVStringRef value)
{
    SetSetting(ZVSslServerCertificate, value);
}
void ZVSecurityGetSslServerKey(ZVExecContext &, void *, ZVStringRef &r_value) { GetSetting(ZVSslServerKey, r_value); }
void ZVSecuritySetSslServerKey(ZVExecContext &, void *, ZVStringRef value) { SetSetting(ZVSslServerKey, value); }
