// What an object does with its script: parsing it into its handler list on demand (remembering
// a failed parse and the frequent messages it handles), finding handlers, running a text as a
// command through the "on message" wrapper, evaluating a text as an expression through the
// "on eval" wrapper, reporting script errors through "errorDialog", the message-watch notices
// and the direct send of externals.
#pragma once

#include "foundation/wired.h"
#include "objects/object.h"
#include "script/handler.h"

// "the target": the object a message was sent to, or none.
extern ZVObject *ZVTarget;
// The global property "messagemessages": message-watch notices are sent while set.
extern bool ZVMessageMessages;

// Stores the text (a new reference); nothing is parsed.
bool ZVObjectSetScriptText(ZVObject *object, ZVStringRef text);
// Parses when needed; false when the script does not parse (now or last time).
bool ZVObjectParseScript(ZVObject *object, bool report, bool force);
// Parses on demand without reporting; none when the script does not parse.
ZVHandler *ZVObjectLookupHandler(ZVObject *object, ZVHandlerKind kind, ZVNameRef name);
// Whether the object or a parent script along its chain handles the message; only handler
// lists already parsed are asked.
bool ZVObjectHasHandlerInChain(ZVObject *object, ZVNameRef name);
// Runs the text as the body of a message handler in the object's context; errors are swallowed.
bool ZVObjectRunMessage(ZVObject *object, ZVStringRef text);
// Evaluates the text as one expression in the object's context. On failure the value is
// "Error parsing expression\n" and the status 0. "the result" is left as it was.
void ZVObjectEvalExpression(ZVObject *object, ZVExecContext &ctxt, ZVStringRef text, ZVValueRef &r_value);
// Queues "errorDialog" with the pending errors and clears both lists.
void ZVObjectReportScriptError(ZVObject *object);
void ZVObjectNotifyMessageHandled(ZVObject *object, ZVHandlerKind kind, ZVNameRef message, bool handled);
// The front scripts first, then the object's handle.
ZVExecStatus ZVObjectSendDirect(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters);
// Sets one property from a string through the object property path in a fresh context; true
// unless the context ends in failure (0, 10 or 11).
bool ZVObjectSetPropertyValue(ZVObject *object, uint32_t property_id, ZVStringRef value);
// Runs one handler of the object (or of a parent script through the use) in a fresh context.
ZVExecStatus ZVObjectRunHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters,
                                ZVParentScriptUse *use);

// The kind words of notices, by kind 0 to 7.
const char *ZVHandlerKindGetWord(uint32_t kind);

// Where an uncaught error's "errorDialog" (a message with two values) waits for the event loop,
// so that it runs from there and not inside the handler that failed: the engine's display queue
// while the engine is open.
class ZVErrorDialogQueue
{
public:
    virtual void Queue(ZVObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second) = 0;

protected:
    ~ZVErrorDialogQueue() = default;
};
extern ZVWired<ZVErrorDialogQueue> ZVTheErrorDialogQueue;
