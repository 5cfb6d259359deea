// The Scripting module: text in an alternate language runs through the system interface's
// scripting host, unless secure mode denies it; the inter-program messages belong to other
// platforms' extension of the system interface, which this one lacks, so they answer
// "not supported".
#include "modules/scripting.h"

#include "foundation/foundation.h"
#include "system/system.h"
#include "modules/engine_names.h"
#include "script/exec_context.h"

const ZVExecMethodInfo kZVScriptingDoAsAlternateLanguageMethod = {"Scripting.DoAsAlternateLanguage", 2};
const ZVExecMethodInfo kZVScriptingSendToProgramMethod = {"Scripting.SendToProgram", 4};
const ZVExecMethodInfo kZVScriptingReplyMethod = {"Scripting.Reply", 2};
const ZVExecMethodInfo kZVScriptingReplyErrorMethod = {"Scripting.ReplyError", 1};
const ZVExecMethodInfo kZVScriptingRequestAppleEventMethod = {"Scripting.RequestAppleEvent", 2};
const ZVExecMethodInfo kZVScriptingRequestFromProgramMethod = {"Scripting.RequestFromProgram", 2};

namespace
{
enum : int32_t
{
    kErrorBadReplyType = 529,
};

// The answer of the missing extension: "it" empty where the command fills it.
void NotSupported(ZVExecContext *ctxt_for_it)
{
    if (ctxt_for_it != nullptr)
        ZVExecContextSetIt(*ctxt_for_it, ZVEmptyString);
    ZVResultSetCString("not supported");
}
} // namespace

void ZVScriptingExecDoAsAlternateLanguage(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef language)
{
    if (!ZVEngineSecurityCheck(ctxt, kZVSecurityDoAlternate))
        return;
    if (ZVSystemObject == nullptr)
        ZVResultSetCString("alternate language not found");
    else
        ZVSystemDoAlternateLanguage(text, language);
}

void ZVScriptingExecSendToProgram(ZVExecContext &ctxt, ZVStringRef message, ZVStringRef program,
                                  ZVStringRef event_type, bool reply)
{
    if (event_type != nullptr && !ZVStringIsEmpty(event_type) && ZVStringGetLength(event_type) != 8)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorBadReplyType);
        return;
    }
    if (!ZVEngineSecurityCheck(ctxt, kZVSecurityProcess))
        return;
    NotSupported(nullptr);
}

void ZVScriptingExecReply(ZVExecContext &, ZVStringRef, ZVStringRef) { NotSupported(nullptr); }
void ZVScriptingExecReplyError(ZVExecContext &, ZVStringRef) { NotSupported(nullptr); }
void ZVScriptingExecRequestAppleEvent(ZVExecContext &ctxt, uint32_t, ZVStringRef) { NotSupported(&ctxt); }
void ZVScriptingExecRequestFromProgram(ZVExecContext &ctxt, ZVStringRef, ZVStringRef) { NotSupported(&ctxt); }
