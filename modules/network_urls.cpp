// The Network module's URL commands and functions that the engine does not carry out itself:
// each sends its message ("loadURL", "unloadURL", "postURL", "getURLStatus", "getCachedURLs")
// along the message path of the object whose handler runs, where a library script does the work
// and leaves its answer in the result and the URL result; this build's mode has no transfer of
// its own to fall back on. Also the FTP proxy setting and the return form with a URL result.
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "objects/message_path.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "modules/network.h"
#include "net/socket.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/utilities.h"
#include "script/variable.h"

namespace
{
uint16_t s_ftp_proxy_port = 80;

// Sends the message with up to two values to the running handler's object; an error of the
// handler is the statement's error.
ZVExecStatus Send(ZVExecContext &ctxt, const char *message, ZVValueRef first, ZVValueRef second,
                  bool change_default)
{
    ZVParameter *parameters = nullptr;
    if (!ZVSocketMakeParameters(first, second, nullptr, parameters))
        return kZVExecStatusError;
    ZVExecStatus status =
        ctxt.object != nullptr
            ? ctxt.object->sendmessage(ZVNameLookupCString(message), parameters, change_default, true, false)
            : kZVExecStatusNotHandled;
    ZVParameterDeleteChain(parameters);
    if (status == kZVExecStatusError)
        ctxt.status = kZVExecStatusError;
    return status;
}

bool Unhandled(ZVExecStatus status) { return status == kZVExecStatusPass || status == kZVExecStatusNotHandled; }

bool IsUrl(ZVStringRef url)
{
    char_t *chars = nullptr;
    uint32_t length = 0;
    if (!ZVStringConvertToNativeBuffer(url, chars, length))
        return false;
    bool is_url = ZVOldStringIsUrl(ZVOldString{reinterpret_cast<const char *>(chars), length});
    ZVMemoryDeallocate(chars);
    return is_url;
}

// The result after a message, as the function's value.
void ResultAsValue(ZVExecContext &ctxt, ZVStringRef &r_value)
{
    ZVValueRef value = nullptr;
    if (ZVresult == nullptr || !ZVVariableCopyValue(ZVresult, ctxt, value) ||
        !ZVExecContextConvertToString(ctxt, value, r_value))
        r_value = ZVValueRetain(ZVEmptyString);
    ZVValueRelease(value);
}
} // namespace

const ZVExecMethodInfo kZVNetworkLoadUrlMethod = {"Network.LoadUrl", 2};
const ZVExecMethodInfo kZVNetworkUnloadUrlMethod = {"Network.UnloadUrl", 1};
const ZVExecMethodInfo kZVNetworkPostToUrlMethod = {"Network.PostToUrl", 2};

void ZVNetworkExecLoadUrl(ZVExecContext &ctxt, ZVStringRef url, ZVNameRef message)
{
    ZVStringRef name = message != nullptr ? ZVNameGetString(message) : ZVEmptyString;
    if (Unhandled(Send(ctxt, "loadURL", reinterpret_cast<ZVValueRef>(url), reinterpret_cast<ZVValueRef>(name), true)))
        ZVModeLoadUrl(url, name);
}

void ZVNetworkExecUnloadUrl(ZVExecContext &ctxt, ZVStringRef url)
{
    if (Unhandled(Send(ctxt, "unloadURL", reinterpret_cast<ZVValueRef>(url), nullptr, false)))
        ZVModeUnloadUrl(url);
}

void ZVNetworkExecPostToUrl(ZVExecContext &ctxt, ZVValueRef data, ZVStringRef url)
{
    if (!IsUrl(url))
    {
        ZVStringRef text = nullptr;
        if (ZVStringFormat(text, "invalid URL: %@", url))
            ZVResultSetValue(text);
        ZVValueRelease(text);
        return;
    }
    if (Unhandled(Send(ctxt, "postURL", data, reinterpret_cast<ZVValueRef>(url), false)))
        ZVModePostUrl(data, url);
    ZVValueRef answer = nullptr;
    if (ZVurlresult != nullptr && ZVVariableCopyValue(ZVurlresult, ctxt, answer))
        ZVExecContextSetIt(ctxt, answer);
    ZVValueRelease(answer);
}

void ZVNetworkEvalUrlStatus(ZVExecContext &ctxt, ZVStringRef url, ZVStringRef &r_status)
{
    Send(ctxt, "getURLStatus", reinterpret_cast<ZVValueRef>(url), nullptr, false);
    ResultAsValue(ctxt, r_status);
}

void ZVNetworkEvalCachedUrls(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    Send(ctxt, "getCachedURLs", nullptr, nullptr, false);
    ResultAsValue(ctxt, r_list);
}

const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultMethod = {"Network.ReturnValueAndUrlResult", 2};
const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultFromVarMethod = {"Network.ReturnValueAndUrlResultFromVar", 2};

void ZVNetworkExecReturnValueAndUrlResult(ZVExecContext &ctxt, ZVValueRef value, ZVValueRef url_result)
{
    ZVResultSetValue(value);
    // Before engine open there is no URL result to set.
    if (ZVurlresult != nullptr && !ZVVariableSetValue(ZVurlresult, url_result))
        ctxt.status = kZVExecStatusError;
}

void ZVNetworkExecReturnValueAndUrlResultFromVar(ZVExecContext &ctxt, ZVValueRef value, ZVVariableReference *url_result)
{
    ZVValueRef url = nullptr;
    if (!ZVExecContextEvalExprKind1(ctxt, url_result, 0, url))
        return;
    ZVNetworkExecReturnValueAndUrlResult(ctxt, value, url);
    ZVValueRelease(url);
}

// The host and port joined by a colon; empty without a host.
void ZVNetworkGetFtpProxy(ZVExecContext &ctxt, void *, ZVStringRef &r_value)
{
    if (ZVFtpProxy == nullptr || ZVStringIsEmpty(ZVFtpProxy))
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVStringFormat(r_value, "%@:%d", ZVFtpProxy, int(s_ftp_proxy_port)))
        ctxt.status = kZVExecStatusError;
}

// The host is the text before the first colon; no port part gives 80, and a port that is not a
// number up to 65535 keeps the port there was.
void ZVNetworkSetFtpProxy(ZVExecContext &ctxt, void *, ZVStringRef value)
{
    char *text = nullptr;
    if (!ZVStringConvertToCString(value != nullptr ? value : ZVEmptyString, text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    char *colon = strchr(text, ':');
    if (colon == nullptr)
        s_ftp_proxy_port = 80;
    else
    {
        *colon = '\0';
        char *end = nullptr;
        long port = strtol(colon + 1, &end, 10);
        if (end != colon + 1 && *end == '\0' && port >= 0 && port <= 65535)
            s_ftp_proxy_port = uint16_t(port);
    }
    ZVStringRef host = nullptr;
    if (ZVStringCreateWithCString(text, host))
    {
        ZVValueRelease(ZVFtpProxy);
        ZVFtpProxy = host;
    }
    ZVMemoryDeallocate(text);
}
