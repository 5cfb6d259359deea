// Proxy auto-configuration: the proxy script runs in a JavaScript environment of its own, kept
// until the next script replaces it, with two functions of the engine ("__dnsResolve" and
// "__myIpAddress"); the proxy for a URL is the answer of the script's "__FindProxyForURL".
#include "modules/network.h"

#include <cstring>

#include "display/display.h"
#include "foundation/foundation.h"
#include "modules/engine_names.h"
#include "net/resolve.h"
#include "net/script_host.h"
#include "platform/socket.h"

namespace
{
ZVScriptEnvironment *s_proxy_environment = nullptr;

char *CopyText(const char *text)
{
    char *copy = nullptr;
    if (!ZVMemoryAllocateCopy(text, strlen(text) + 1, copy))
        return nullptr;
    return copy;
}

// The host's address, IPv4 first; nothing for another number of arguments, a host that does not
// resolve, or while network access is denied (resolving is network access).
char *DnsResolve(const char *const *arguments, uint32_t count)
{
    if (count != 1 || arguments[0][0] == '\0' || !ZVEngineSecurityAllows(kZVSecurityNetwork))
        return nullptr;
    ZVPlatformSocketAddress addresses[16];
    uint32_t found = 0;
    bool aborted = false;
    if (!ZVResolveHostSync(arguments[0], addresses, 16, found, aborted) || found == 0)
        return nullptr;
    uint32_t pick = 0;
    while (pick < found && ZVPlatformSocketAddressIsIPv6(addresses[pick]))
        pick += 1;
    char text[64];
    if (!ZVPlatformSocketAddressToText(addresses[pick < found ? pick : 0], text))
        return nullptr;
    return CopyText(text);
}

// The address of the first interface that is up, not loopback and IPv4.
char *MyIpAddress(const char *const *, uint32_t count)
{
    char text[64];
    if (count != 0 || !ZVPlatformGetLocalInterfaceAddress(text))
        return nullptr;
    return CopyText(text);
}

void ReleaseProxyEnvironment()
{
    if (s_proxy_environment != nullptr)
        s_proxy_environment->Release();
    s_proxy_environment = nullptr;
}

bool NativeText(ZVStringRef string, char *&r_text)
{
    return ZVStringConvertToUTF8String(string, r_text);
}
} // namespace

void ZVNetworkEvalHTTPProxyForURLWithPAC(ZVExecContext &ctxt, ZVStringRef url, ZVStringRef host, ZVStringRef script,
                                         ZVStringRef &r_proxy)
{
    ReleaseProxyEnvironment();
    if (!ZVStringIsEmpty(script))
    {
        ZVStringRef language = nullptr;
        ZVScriptEnvironment *environment = nullptr;
        if (ZVStringCreateWithCString("javascript", language))
            environment = ZVDisplayCreateScriptEnvironment(language);
        ZVValueRelease(language);
        char *text = nullptr, *answer = nullptr;
        bool kept = environment != nullptr && environment->DefineHandler("__dnsResolve", DnsResolve) &&
                    environment->DefineHandler("__myIpAddress", MyIpAddress) && NativeText(script, text) &&
                    environment->Run(text, strlen(text), answer);
        ZVMemoryDeallocate(text);
        ZVMemoryDeallocate(answer);
        if (kept)
        {
            // A script replaced while this one ran has gone; this one is the newest.
            ReleaseProxyEnvironment();
            s_proxy_environment = environment;
        }
        else if (environment != nullptr)
            environment->Release();
    }
    ZVNetworkEvalHTTPProxyForURL(ctxt, url, host, r_proxy);
}

void ZVNetworkEvalHTTPProxyForURL(ZVExecContext &ctxt, ZVStringRef url, ZVStringRef host, ZVStringRef &r_proxy)
{
    r_proxy = nullptr;
    char *answer = nullptr;
    if (ZVScriptEnvironment *environment = s_proxy_environment)
    {
        char *texts[2] = {nullptr, nullptr};
        if (NativeText(url, texts[0]) && NativeText(host, texts[1]))
        {
            // The lookups the script makes let the engine's wait run, where another script
            // may replace this one: the call keeps its environment alive.
            environment->Retain();
            answer = environment->Call("__FindProxyForURL", texts, 2);
            environment->Release();
        }
        ZVMemoryDeallocate(texts[0]);
        ZVMemoryDeallocate(texts[1]);
    }
    bool made = answer != nullptr ? ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(answer),
                                                            uint32_t(strlen(answer)), kZVStringEncodingUTF8, false, r_proxy)
                                  : false;
    ZVMemoryDeallocate(answer);
    if (!made)
        r_proxy = ZVValueRetain(ZVEmptyString);
}
