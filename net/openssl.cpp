// Opens OpenSSL 3 with dlopen and fills the entry table. The table stays all-null until every
// entry is found, so a partial library is never half used.
#include "net/openssl.h"

#include <dlfcn.h>
#include <sys/random.h>

#include <cstdio>
#include <cstring>

#include "system/settings.h"

ZVOpenSSLFunctions ZVSSL = {};

namespace
{
enum class LoadState { untried, loaded, failed };
LoadState s_state = LoadState::untried;
const char kCryptoName[] = "libcrypto.so.3";
const char kSslName[] = "libssl.so.3";

// The generator seeds itself from the system; the engine's random seed and twelve bytes of the
// system's random source are mixed in as well, adding to what it has.
void MixInSeed(const ZVOpenSSLFunctions &table)
{
    uint8_t seed[16] = {};
    memcpy(seed, &ZVRandomSeed, sizeof ZVRandomSeed);
    size_t got = 4;
    while (got < sizeof seed)
    {
        ssize_t n = getrandom(seed + got, sizeof seed - got, 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    table.RAND_seed(seed, int(got));
    table.OPENSSL_cleanse(seed, sizeof seed);
}
} // namespace

bool ZVOpenSSLLoad()
{
    if (s_state != LoadState::untried)
        return s_state == LoadState::loaded;
    s_state = LoadState::failed;
    void *crypto = dlopen(kCryptoName, RTLD_NOW | RTLD_LOCAL);
    if (crypto == nullptr)
        return false;
    void *ssl = dlopen(kSslName, RTLD_NOW | RTLD_LOCAL);
    if (ssl == nullptr)
    {
        dlclose(crypto);
        return false;
    }
    ZVOpenSSLFunctions table = {};
    bool found = true;
#define ZV_OPENSSL_LOOKUP(name)                                                                     \
    table.name = reinterpret_cast<decltype(&::name)>(dlsym(crypto, #name));                        \
    found = found && table.name != nullptr;
    ZV_OPENSSL_CRYPTO_FUNCTIONS(ZV_OPENSSL_LOOKUP)
#undef ZV_OPENSSL_LOOKUP
#define ZV_OPENSSL_LOOKUP(name)                                                                     \
    table.name = reinterpret_cast<decltype(&::name)>(dlsym(ssl, #name));                           \
    found = found && table.name != nullptr;
    ZV_OPENSSL_SSL_FUNCTIONS(ZV_OPENSSL_LOOKUP)
#undef ZV_OPENSSL_LOOKUP
    if (!found)
    {
        dlclose(ssl);
        dlclose(crypto);
        return false;
    }
    // The cipher names are registered here, so the list holds them before any cipher is used.
    if (table.OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr) != 1)
    {
        dlclose(ssl);
        dlclose(crypto);
        return false;
    }
    MixInSeed(table);
    ZVSSL = table;
    s_state = LoadState::loaded;
    return true;
}

void ZVOpenSSLTakeErrorSuffix(char *buffer, size_t size)
{
    buffer[0] = '\0';
    if (s_state != LoadState::loaded)
        return;
    unsigned long code = ZVSSL.ERR_get_error();
    const char *reason = code != 0 ? ZVSSL.ERR_reason_error_string(code) : nullptr;
    if (code != 0)
        snprintf(buffer, size, " (SSL error: %s)", reason != nullptr ? reason : "unknown error");
    ZVSSL.ERR_clear_error();
}
