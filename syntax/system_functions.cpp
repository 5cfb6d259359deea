// The system functions: hostNameToAddress, mciSendString, queryRegistry, setRegistry, the five
// resource functions, httpProxyForUrl and uuid. Each evaluates its operands in order and calls one
// routine of the Network, Multimedia, Files or Engine module. The registry and resource routines
// of the Files module are kept here, over the system interface, behind the security categories;
// MCI goes to the platform's, names and proxy configuration go to the Network module.
// Also the evaluations of the parameterless Engine rows: version, build, machine, the names lists.

#include "syntax/self_parsing_functions.h"

#include <cstring>
#include <new>

#include "foundation/data.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/value.h"
#include "system/mode_hooks.h"
#include "system/registry.h"
#include "system/system_interface.h"
#include "modules/engine_names.h"
#include "modules/network.h"
#include "script/compile.h"
#include "script/syntax_trace.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/variable.h"
#include "syntax/function_frame.h"

// ---- Parameterless Engine rows -------------------------------------------------------------------

namespace
{

// Adapter for the engine routines that hand back a string through a reference. A text that arrives
// together with an error status is released here and r_result stays untouched; a null text leaves
// r_result untouched as well. Otherwise the reference goes on to r_result, and this function does
// not release it afterwards.
void StringResult(ZVExecContext &ctxt, void (*routine)(ZVExecContext &, ZVStringRef &), ZVExecValue &r_result)
{
    ZVStringRef text = nullptr;
    routine(ctxt, text);
    if (text != nullptr && ZVExecStatusIsError(ctxt.status))
    {
        ZVValueRelease(text);
        return;
    }
    if (text != nullptr)
        ZVExecValueSetValue(r_result, text);
}

} // namespace

void ZVSystemEvalVersion(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalVersion, r_result);
}

// The number is written straight into int_value and the type tag is not set here, unlike in the
// function class below, which sets its tags itself. A caller must therefore already know that this
// row yields an integer. The environment, sysError and interrupt rows work in the same way with
// their own members.
void ZVSystemEvalBuildNumber(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ZVEngineEvalBuildNumber(ctxt, r_result.int_value);
}

void ZVSystemEvalEnvironment(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    ZVEngineEvalEnvironment(ctxt, r_result.nameref_value);
}

void ZVSystemEvalMachine(ZVExecContext &ctxt, ZVExecValue &r_result) { StringResult(ctxt, ZVEngineEvalMachine, r_result); }

void ZVSystemEvalSystemVersion(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalSystemVersion, r_result);
}

void ZVSystemEvalCommandNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalCommandNames, r_result);
}

void ZVSystemEvalConstantNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalConstantNames, r_result);
}

void ZVSystemEvalFunctionNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalFunctionNames, r_result);
}

void ZVSystemEvalPropertyNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalPropertyNames, r_result);
}

void ZVSystemEvalScriptLimits(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalScriptLimits, r_result);
}

void ZVSystemEvalSysError(ZVExecContext &ctxt, ZVExecValue &r_result) { ZVEngineEvalSysError(ctxt, r_result.uint_value); }

void ZVSystemEvalGlobalNames(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    StringResult(ctxt, ZVEngineEvalGlobalNames, r_result);
}

void ZVSystemEvalInterrupt(ZVExecContext &ctxt, ZVExecValue &r_result)
{
    // Starts as false, so a routine that leaves it alone yields 0; the value is stored as exactly
    // 1 or 0.
    bool interrupt = false;
    ZVEngineEvalInterrupt(ctxt, interrupt);
    r_result.bool_value = interrupt ? 1 : 0;
}

namespace
{

enum : int32_t
{
    // These ids must equal the tokens passed to ZVSystemFunctionCreate, which finds the table row
    // by comparing them. The five resource ids have no case of their own in eval and reach
    // Resource through its default branch, so a new id that is no resource function needs a case
    // there.
    kTokenCopyResource = 45,
    kTokenDeleteResource = 50,
    kTokenGetResource = 82,
    kTokenGetResources = 83,
    kTokenHostNameToAddress = 93,
    kTokenMciSendString = 118,
    kTokenQueryRegistry = 170,
    kTokenSetRegistry = 197,
    kTokenSetResource = 198,
    kTokenHttpProxyForUrl = 256,
    kTokenUuid = 263,
};

// Thrown for a refused read as well as for a refused write of the registry.
constexpr int32_t kExecErrorRegistryDenied = 682;
// Serves both as the code of a resource operand that fails to evaluate and as the error of
// setResource with neither an id nor a name.
constexpr int32_t kExecErrorResource = 509;

// ---- Files module: registry and resources -------------------------------------------------------

bool QueryRegistry(ZVStringRef key, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error)
{
    // There are two ways to fail: a false return is a failure of the call itself, while a true
    // return with a text in r_error is a registry error the script may read.
    // FilesEvalQueryRegistry treats the two differently.
    return ZVWindowsSystemQueryRegistry(key, r_value, r_type, r_error);
}

bool SetRegistry(ZVStringRef key, ZVValueRef value, uint32_t type, ZVStringRef &r_error)
{
    return ZVWindowsSystemSetRegistry(key, value, type, r_error);
}

// An error text goes to the result with an empty value; otherwise the result is cleared. The
// type, when asked for, is the value's type name, or empty with an error.
void FilesEvalQueryRegistry(ZVExecContext &ctxt, ZVStringRef key, ZVStringRef *r_type, ZVValueRef &r_value)
{
    // The permission is tested before the system is touched. On refusal the out values keep what
    // the caller put in them, which is why QueryRegistryValue starts them as null.
    if (!ZVEngineSecurityAllows(kZVSecurityRegistryRead))
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorRegistryDenied);
        return;
    }
    ZVValueRef value = nullptr;
    ZVStringRef type = nullptr, error = nullptr;
    // The call itself failed: whatever was handed out before the failure is released, and the
    // status is set directly, without an error code of its own.
    if (!QueryRegistry(key, value, type, error))
    {
        if (value != nullptr)
            ZVValueRelease(value);
        if (type != nullptr)
            ZVValueRelease(type);
        if (error != nullptr)
            ZVValueRelease(error);
        ctxt.status = kZVExecStatusError;
        return;
    }
    // A null or zero-length error text counts as success. A text with content does not stop the
    // script: it goes to the result, and value and type are replaced by empty strings.
    bool failed = error != nullptr && ZVStringGetLength(error) != 0;
    if (failed)
    {
        ZVResultSetValue(error);
        if (value != nullptr)
            ZVValueRelease(value);
        if (type != nullptr)
            ZVValueRelease(type);
        // The shared empty string is retained, because the caller releases or hands on the value
        // like any other and would otherwise drop a reference it does not hold.
        value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        type = ZVValueRetain(ZVEmptyString);
    }
    else
        ZVExecContextClearResult(ctxt);
    if (error != nullptr)
        ZVValueRelease(error);
    // Success without a value or a type becomes empty strings, so every path that ends without an
    // error status gives the caller non-null references.
    if (value == nullptr)
        value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
    if (type == nullptr)
        type = ZVValueRetain(ZVEmptyString);
    // The type belongs to the caller when it was asked for; otherwise this is the last holder and
    // must release it.
    if (r_type != nullptr)
        *r_type = type;
    else
        ZVValueRelease(type);
    r_value = value;
}

// Text types take the value as text, "none" takes nothing, every other type binary data.
void FilesEvalSetRegistry(ZVExecContext &ctxt, ZVStringRef key, ZVValueRef value, ZVStringRef type_name,
                          bool &r_result)
{
    if (!ZVEngineSecurityAllows(kZVSecurityRegistryWrite))
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorRegistryDenied);
        return;
    }
    // The type has to be known before the value is converted, because it decides between no data,
    // text and binary. Type 1, for example, takes the text branch, while type 3 falls through to
    // the binary one.
    uint32_t type = ZVRegistryTypeFromName(type_name);
    ZVValueRef converted = nullptr;
    bool ok;
    if (type == 0)
    {
        // The value given by the script is ignored for this type. An empty data object stands in
        // for it, so that the write and the release below need no special case.
        ZVDataRef empty = nullptr;
        ok = ZVDataCreateWithBytes(nullptr, 0, empty);
        converted = reinterpret_cast<ZVValueRef>(empty);
    }
    else if (type == 1 || type == 2 || type == 6 || type == 7)
    {
        ZVStringRef text = nullptr;
        ok = ZVExecContextConvertToString(ctxt, value, text);
        converted = reinterpret_cast<ZVValueRef>(text);
    }
    else
    {
        ZVDataRef data = nullptr;
        ok = ZVExecContextConvertToData(ctxt, value, data);
        converted = reinterpret_cast<ZVValueRef>(data);
    }
    // A failed conversion ends with an error status and nothing is written; r_result is left as
    // the caller set it.
    if (!ok)
    {
        if (converted != nullptr)
            ZVValueRelease(converted);
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVStringRef error = nullptr;
    bool written = SetRegistry(key, converted, type, error);
    ZVValueRelease(converted);
    // Both signs must agree: a true return that comes with an error text still counts as a failed
    // write.
    if (written && (error == nullptr || ZVStringGetLength(error) == 0))
    {
        ZVExecContextClearResult(ctxt);
        r_result = true;
    }
    else
    {
        // A failed write is no execution error. The function answers false, and the script finds
        // the reason in the result, which is "can't set" when the system gave no text.
        if (error != nullptr)
            ZVResultSetValue(error);
        else
            ZVResultSetCString("can't set");
        r_result = false;
    }
    if (error != nullptr)
        ZVValueRelease(error);
}

// This platform has no resource forks: after the disk check every resource routine answers
// "not supported" in the result, with an empty value.
void FilesEvalResource(ZVExecContext &ctxt, ZVStringRef &r_value)
{
    // On refusal r_value stays null, and Resource then returns without setting a value.
    if (!ZVEngineSecurityCheck(ctxt, kZVSecurityDisk))
        return;
    ZVResultSetCString("not supported");
    r_value = ZVValueRetain(ZVEmptyString);
}

// ---- The classes ---------------------------------------------------------------------------------

struct SystemInfo
{
    int32_t token;
    // The bounds for the number of arguments, passed to ZVFunctionParseArguments. The maximum must
    // not exceed kZVFunctionMaximumArguments, the size of the arrays that parse fills.
    uint32_t minimum;
    uint32_t maximum;
    // Combined with the parser's own "the" flag: the form without full parentheses syntax is
    // passed on as such just for the rows that set this.
    bool the_form;
    uint16_t parse_error;
    ZVExecMethodInfo method;      // with every parameter
    ZVExecMethodInfo short_method; // with the optional last one absent (or none)
};

// The number beside a full method name is the maximum of parameters plus one for the value
// returned: queryRegistry takes up to 2 and says 3. The uuid bounds of 0 to 7 are wider than what
// is valid, and parse narrows them to 0, 1 or 3. Expressions keep pointers to these rows, so the
// table must live as long as they do.
const SystemInfo kSystem[] = {
    {kTokenHostNameToAddress, 1, 2, true, 183, {"Network.HostNameToAddress", 3}, {nullptr, 0}},
    {kTokenMciSendString, 1, 1, false, 240, {"Multimedia.MCISendString", 2}, {nullptr, 0}},
    {kTokenQueryRegistry, 1, 2, true, 303, {"Files.QueryRegistryWithType", 3}, {"Files.QueryRegistry", 2}},
    {kTokenSetRegistry, 2, 3, false, 376, {"Files.SetRegistryWithType", 4}, {"Files.SetRegistryWithType", 4}},
    {kTokenCopyResource, 4, 5, false, 350, {"Files.CopyResourceWithNewId", 6}, {"Files.CopyResource", 5}},
    {kTokenDeleteResource, 3, 3, false, 350, {"Files.DeleteResource", 4}, {nullptr, 0}},
    {kTokenGetResource, 3, 3, false, 350, {"Files.GetResource", 4}, {nullptr, 0}},
    {kTokenGetResources, 1, 2, false, 350, {"Files.GetResourcesWithType", 3}, {"Files.GetResources", 2}},
    {kTokenSetResource, 6, 6, false, 350, {"Files.SetResource", 7}, {nullptr, 0}},
    {kTokenHttpProxyForUrl, 2, 3, false, 9, {"Network.HTTPProxyForURLWithPAC", 4}, {"Network.HTTPProxyForURL", 3}},
    {kTokenUuid, 0, 7, false, 524, {nullptr, 0}, {nullptr, 0}},
};

// One class serves all the rows: info selects the argument limits, the error code, the trace name
// and the branch of eval. The registry and resource branches go through the FilesEval functions
// above; the others call the network, system or engine routine directly.
class ZVSystemFunction : public ZVExpression
{
public:
    const SystemInfo *info;
    // A slot is null when its argument was not written, and the eval methods test for that to
    // recognise an absent optional argument.
    ZVExpression *arguments[kZVFunctionMaximumArguments] = {}; // owned, in the order written
    // Set as the last step of a successful parse. After a failed parse it is still 0, so the
    // destructor deletes nothing.
    uint32_t count = 0;

    explicit ZVSystemFunction(const SystemInfo *p_info) : info(p_info) {}
    ~ZVSystemFunction() override { ZVExpressionDeleteArray(arguments, count); }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        // "the mciSendString" and "the uuid" read no parameter.
        if (the && (info->token == kTokenMciSendString || info->token == kTokenUuid))
            return kZVParseStatusNormal;
        // The arguments are collected locally and moved into the members after the count has been
        // checked, so a rejected call never leaves the object owning expressions that were already
        // deleted.
        ZVExpression *parsed[kZVFunctionMaximumArguments];
        uint32_t parsed_count = 0;
        bool ok = ZVFunctionParseArguments(sp, the && info->the_form, info->minimum, info->maximum, parsed,
                                           parsed_count) == kZVParseStatusNormal;
        // uuid takes no parameter, a kind, or a kind with a namespace and a name.
        if (ok && info->token == kTokenUuid && parsed_count != 0 && parsed_count != 1 && parsed_count != 3)
        {
            // For example uuid("md5", "x") parses as 2 arguments, which fits the table's bounds
            // but no form of uuid; its expressions are freed here before the error is added.
            ZVExpressionDeleteArray(parsed, parsed_count);
            ok = false;
        }
        if (!ok)
        {
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, info->parse_error, sp);
            return kZVParseStatusError;
        }
        for (uint32_t i = 0; i < parsed_count; i++)
            arguments[i] = parsed[i];
        count = parsed_count;
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        // The value is reset first, so a branch that returns early on an error leaves a default
        // value rather than an old one.
        r_value = ZVExecValue{};
        switch (info->token)
        {
        case kTokenHostNameToAddress:
            return HostNameToAddress(ctxt, r_value);
        case kTokenMciSendString:
            return MciSendString(ctxt, r_value);
        case kTokenQueryRegistry:
            return QueryRegistryValue(ctxt, r_value);
        case kTokenSetRegistry:
            return SetRegistryValue(ctxt, r_value);
        case kTokenHttpProxyForUrl:
            return HttpProxyForUrl(ctxt, r_value);
        case kTokenUuid:
            return Uuid(ctxt, r_value);
        default:
            return Resource(ctxt, r_value);
        }
    }

    // uuid has no descriptor and keeps the base trace; hostNameToAddress traces the empty message
    // when none was written.
    void compile(ZVSyntaxTrace &trace) override
    {
        // This test comes before getmethodinfo, which for uuid would return a descriptor with a
        // null name.
        if (info->method.name == nullptr)
        {
            ZVExpression::compile(trace);
            return;
        }
        const ZVExecMethodInfo *method;
        getmethodinfo(method);
        ZVTraceBeginExpression(trace, line, column);
        for (uint32_t i = 0; i < count; i++)
            arguments[i]->compile(trace);
        uint32_t operands = count;
        // hostNameToAddress("a") has a count of 1; the empty operand raises the operands to 2, and
        // the method is traced with 3, the same number as in its table row.
        if (info->token == kTokenHostNameToAddress && count < 2)
            operands += ZVCompileOperands(trace, {ZVCompileOperand::kEmpty});
        // The count is worked out from the operands really traced plus one for the value, not
        // taken from the descriptor.
        ZVTraceEvalMethod(trace, ZVExecMethodInfo{method->name, int32_t(operands + 1)});
        ZVTraceEndExpression(trace);
    }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method)
    {
        // The full method is also used when a row has no short one. queryRegistry with 1 argument
        // gives "Files.QueryRegistry", with 2 it gives "Files.QueryRegistryWithType".
        bool all = count == info->maximum || info->short_method.name == nullptr;
        r_method = all ? &info->method : &info->short_method;
    }

private:
    // The first count arguments as strings; the first failure adds the code. The caller releases
    // what is handed out (ZVValueArrayRelease semantics, on a fixed array).
    bool Strings(ZVExecContext &ctxt, uint32_t first, uint32_t number, int32_t code, ZVStringRef *r_texts)
    {
        for (uint32_t i = 0; i < number; i++)
            r_texts[i] = nullptr;
        for (uint32_t i = 0; i < number; i++)
            if (!ZVExecContextEvalExpr(ctxt, arguments[first + i], code, r_texts[i]))
            {
                // Entries 0 to i - 1 were filled by this call and are released here, so after a
                // false return the caller has nothing to free.
                Release(r_texts, i);
                return false;
            }
        return true;
    }

    static void Release(ZVStringRef *texts, uint32_t number)
    {
        for (uint32_t i = 0; i < number; i++)
            if (texts[i] != nullptr)
                ZVValueRelease(texts[i]);
    }

    void NotAvailable(ZVExecContext &ctxt)
    {
        const ZVExecMethodInfo *method;
        getmethodinfo(method);
        ZVFunctionRoutineNotAvailable(ctxt, *method);
    }

    void HostNameToAddress(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVStringRef host = nullptr;
        if (!ZVExecContextEvalExpr(ctxt, arguments[0], 250, host))
            return;
        // Without a second argument the slot is null and the message becomes the empty name. The
        // host is evaluated first, so its error 250 comes before the message's 367.
        ZVNameRef message = nullptr;
        if (!ZVExecContextEvalOptionalExprKind4OrDefault(ctxt, arguments[1], ZVEmptyName, 367, message))
        {
            ZVValueRelease(host);
            return;
        }
        ZVStringRef addresses = nullptr;
        ZVNetworkEvalHostNameToAddress(ctxt, host, message, addresses);
        ZVValueRelease(message);
        ZVValueRelease(host);
        if (ZVExecStatusIsError(ctxt.status) || addresses == nullptr)
            return;
        // The reference moves into r_value, so it must not be released here. The type tag has to
        // go with it, since the reset in eval left the default one.
        r_value.stringref_value = addresses;
        r_value.type = kZVExecValueTagStringRef;
    }

    // The platform's MCI answers every command; a failure's text goes to the result and the
    // value is empty.
    void MciSendString(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVStringRef command = nullptr;
        // "the mciSendString" parses without an argument, so the slot can be null here although
        // the table asks for one; the error then comes when the function runs.
        if (arguments[0] == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, 307);
            return;
        }
        if (!ZVExecContextEvalExpr(ctxt, arguments[0], 307, command))
            return;
        ZVStringRef answer = nullptr;
        bool failed = false;
        // A false return means the call could not be made and throws error 1. With a true return,
        // failed tells whether answer is the reply or the text of an MCI error.
        bool ok = ZVWindowsSystemMCISendString(command, answer, failed);
        ZVValueRelease(command);
        if (!ok)
        {
            ZVExecContextLegacyThrow(ctxt, 1);
            return;
        }
        if (failed)
        {
            ZVResultSetValue(answer);
            ZVValueRelease(answer);
            answer = ZVValueRetain(ZVEmptyString);
        }
        else
            ZVExecContextClearResult(ctxt);
        r_value.stringref_value = answer;
        r_value.type = kZVExecValueTagStringRef;
    }

    void HttpProxyForUrl(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        // Three slots match the maximum in this function's table row and must grow with it.
        ZVStringRef texts[3] = {nullptr, nullptr, nullptr};
        if (!Strings(ctxt, 0, count, 0, texts))
            return;
        ZVStringRef proxy = nullptr;
        if (count == 3)
            ZVNetworkEvalHTTPProxyForURLWithPAC(ctxt, texts[0], texts[1], texts[2], proxy);
        else
            ZVNetworkEvalHTTPProxyForURL(ctxt, texts[0], texts[1], proxy);
        Release(texts, count);
        r_value.stringref_value = proxy;
        r_value.type = kZVExecValueTagStringRef;
    }

    void QueryRegistryValue(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVStringRef key = nullptr;
        if (!ZVExecContextEvalExpr(ctxt, arguments[0], 468, key))
            return;
        ZVContainer *container = nullptr;
        // The second argument is a place to store the type name, not a value to read, so it is
        // evaluated as a container; anything else throws 677.
        if (arguments[1] != nullptr && !arguments[1]->evalcontainer(ctxt, container))
        {
            ZVValueRelease(key);
            ZVExecContextLegacyThrow(ctxt, 677);
            return;
        }
        ZVValueRef value = nullptr;
        ZVStringRef type = nullptr;
        FilesEvalQueryRegistry(ctxt, key, container != nullptr ? &type : nullptr, value);
        ZVValueRelease(key);
        // The type is stored after the query has succeeded, so an error leaves the script's
        // container unchanged. A failed store discards the value too, and throws 677 unless an
        // error has already been recorded.
        bool ok = !ZVExecStatusIsError(ctxt.status);
        if (ok && container != nullptr)
            ok = ZVContainerStore(container, reinterpret_cast<ZVValueRef>(type));
        if (container != nullptr)
            ZVContainerRelease(container);
        if (type != nullptr)
            ZVValueRelease(type);
        if (!ok)
        {
            if (value != nullptr)
                ZVValueRelease(value);
            if (!ZVExecStatusIsError(ctxt.status))
                ZVExecContextLegacyThrow(ctxt, 677);
            return;
        }
        // Binary values come back as data, the rest as text.
        ZVExecValueSetValue(r_value, value);
    }

    void SetRegistryValue(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVStringRef key = nullptr, type = nullptr;
        ZVValueRef value = nullptr;
        if (!ZVExecContextEvalExpr(ctxt, arguments[0], 537, key))
            return;
        // The value is fetched without choosing text or data, because that choice depends on the
        // registry type, which FilesEvalSetRegistry works out. Each operand that fails must
        // release the ones evaluated before it.
        if (!ZVExecContextEvalExprKind1(ctxt, arguments[1], 537, value))
        {
            ZVValueRelease(key);
            return;
        }
        if (arguments[2] != nullptr && !ZVExecContextEvalExpr(ctxt, arguments[2], 537, type))
        {
            ZVValueRelease(key);
            ZVValueRelease(value);
            return;
        }
        bool result = false;
        FilesEvalSetRegistry(ctxt, key, value, type, result);
        ZVValueRelease(key);
        ZVValueRelease(value);
        if (type != nullptr)
            ZVValueRelease(type);
        if (ZVExecStatusIsError(ctxt.status))
            return;
        r_value.bool_value = result ? 1 : 0;
        r_value.type = kZVExecValueTagBool;
    }

    void Resource(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        ZVStringRef texts[kZVFunctionMaximumArguments];
        // The operands are evaluated even though FilesEvalResource takes none of them, so an error
        // inside an argument is still reported to the script.
        if (!Strings(ctxt, 0, count, kExecErrorResource, texts))
            return;
        // setResource needs an id or a name.
        bool ok = info->token != kTokenSetResource ||
                  ZVStringGetLength(texts[2]) != 0 || ZVStringGetLength(texts[3]) != 0;
        // Released after the check above has read the texts. That check looks at entries 2 and 3
        // for setResource alone, whose 6 arguments guarantee they are filled; getResources may
        // have filled just entry 0.
        Release(texts, count);
        if (!ok)
        {
            ZVExecContextLegacyThrow(ctxt, kExecErrorResource);
            return;
        }
        ZVStringRef value = nullptr;
        FilesEvalResource(ctxt, value);
        if (ZVExecStatusIsError(ctxt.status) || value == nullptr)
            return;
        r_value.stringref_value = value;
        r_value.type = kZVExecValueTagStringRef;
    }

    void Uuid(ZVExecContext &ctxt, ZVExecValue &r_value)
    {
        enum
        {
            kRandom,
            kMd5,
            kSha1
        } kind = kRandom;
        // With no argument the kind stays random. The word is compared without regard to case, and
        // an unknown one throws 785 before the number of arguments is judged.
        if (count >= 1)
        {
            ZVStringRef text = nullptr;
            if (!ZVExecContextEvalExpr(ctxt, arguments[0], 783, text))
                return;
            if (ZVStringIsEqualToCString(text, "random", kZVStringOptionCompareCaseless))
                kind = kRandom;
            else if (ZVStringIsEqualToCString(text, "md5", kZVStringOptionCompareCaseless))
                kind = kMd5;
            else if (ZVStringIsEqualToCString(text, "sha1", kZVStringOptionCompareCaseless))
                kind = kSha1;
            else
            {
                ZVValueRelease(text);
                ZVExecContextLegacyThrow(ctxt, 785);
                return;
            }
            ZVValueRelease(text);
        }
        // The random form takes no namespace and name; the name-based forms need both.
        if ((kind == kRandom) != (count < 3))
        {
            // Reached when form and count disagree: uuid("random", a, b) has a random kind with 3
            // arguments, and uuid("md5") a name-based kind with 1. uuid() and uuid("sha1", a, b)
            // pass.
            ZVExecContextLegacyThrow(ctxt, 784);
            return;
        }
        ZVStringRef result = nullptr;
        if (kind == kRandom)
            ZVEngineEvalRandomUuid(ctxt, result);
        else
        {
            ZVStringRef name_space = nullptr, name = nullptr;
            if (!ZVExecContextEvalExpr(ctxt, arguments[1], 786, name_space))
                return;
            if (!ZVExecContextEvalExpr(ctxt, arguments[2], 788, name))
            {
                ZVValueRelease(name_space);
                return;
            }
            if (kind == kMd5)
                ZVEngineEvalMd5Uuid(ctxt, name_space, name, result);
            else
                ZVEngineEvalSha1Uuid(ctxt, name_space, name, result);
            ZVValueRelease(name_space);
            ZVValueRelease(name);
        }
        // The three generators report failure through the context, so the status is checked once
        // here and a result that came with an error is released.
        if (ZVExecStatusIsError(ctxt.status))
        {
            if (result != nullptr)
                ZVValueRelease(result);
            return;
        }
        r_value.stringref_value = result;
        r_value.type = kZVExecValueTagStringRef;
    }
};

} // namespace

// Returns null both for a token that has no row and when the allocation fails. The caller owns the
// expression.
ZVExpression *ZVSystemFunctionCreate(int32_t token)
{
    for (const SystemInfo &info : kSystem)
        if (info.token == token)
            return new (std::nothrow) ZVSystemFunction(&info);
    return nullptr;
}
