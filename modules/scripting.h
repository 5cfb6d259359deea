// The Scripting module: "do" in an alternate language, and the messages to and from other
// programs (send to program, reply, request), which this platform does not have.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/syntax_services.h"

struct ZVExecContext;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVScriptingDoAsAlternateLanguageMethod; // "Scripting.DoAsAlternateLanguage"
extern const ZVExecMethodInfo kZVScriptingSendToProgramMethod;         // "Scripting.SendToProgram"
extern const ZVExecMethodInfo kZVScriptingReplyMethod;                 // "Scripting.Reply"
extern const ZVExecMethodInfo kZVScriptingReplyErrorMethod;            // "Scripting.ReplyError"
extern const ZVExecMethodInfo kZVScriptingRequestAppleEventMethod;     // "Scripting.RequestAppleEvent"
extern const ZVExecMethodInfo kZVScriptingRequestFromProgramMethod;    // "Scripting.RequestFromProgram"

void ZVScriptingExecDoAsAlternateLanguage(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef language);
void ZVScriptingExecSendToProgram(ZVExecContext &ctxt, ZVStringRef message, ZVStringRef program,
                                  ZVStringRef event_type, bool reply);
void ZVScriptingExecReply(ZVExecContext &ctxt, ZVStringRef data, ZVStringRef keyword);
void ZVScriptingExecReplyError(ZVExecContext &ctxt, ZVStringRef data);
void ZVScriptingExecRequestAppleEvent(ZVExecContext &ctxt, uint32_t part, ZVStringRef keyword);
void ZVScriptingExecRequestFromProgram(ZVExecContext &ctxt, ZVStringRef data, ZVStringRef program);
