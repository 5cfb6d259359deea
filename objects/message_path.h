// The message path: sending a message to an object (the guards, the default stack and the target
// for the duration, the front scripts, the object's handle operation, the report of an error
// nobody caught) and the base handle operation every object shares (its script parsed on first
// use, the parent scripts' "before" handlers, its own handler, the parent scripts' handler, their
// "after" handlers, then its owner). The dispatcher ends the path (objects/dispatcher.h).
//
// Statuses: 10 when the guards stop a message or nothing handles it, 8 when a handler passed it
// and nothing further on handled it (a pass followed by "not handled" stays a pass), 0 on error,
// otherwise the handler's status.
//
// The script core sends through an object's sendmessage (ZVObjectSend here) and asks its
// virtual handle, whose base is ZVObjectBaseHandle.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "objects/object.h"
#include "script/error_list.h"

class ZVHandler;
struct ZVParameter;
struct ZVParentScriptUse;

// The execution errors raised along the path.
enum : uint16_t
{
    kZVExecErrorHandlerObject = 353,
    kZVExecErrorHandlerNumber = 728,
};

// The line printed for an uncaught error without a user interface (command name, line, column).
extern const char kZVScriptErrorLineFormat[];
// The line printed for a script that does not parse without a user interface (command name,
// line, column, the object's long id).
extern const char kZVScriptParseErrorLineFormat[];

// ---- Sending ----------------------------------------------------------------------------------

// Sends the message to the object. change_default: the object is the target and its stack the
// default stack while it runs. sent_by_script: a script's "send" (a disabled object still gets it,
// no "errorDialog", the result is left as the handlers set it). force: a disabled object gets it
// even in the browse tool.
ZVExecStatus ZVObjectSend(ZVObject *object, ZVNameRef message, ZVParameter *parameters, bool change_default,
                          bool sent_by_script, bool force);
// The engine notifications with values or numbers (change default, not by script, no force).
ZVExecStatus ZVObjectSendWithValue(ZVObject *object, ZVNameRef message, ZVValueRef value);
ZVExecStatus ZVObjectMessageWithTwoValues(ZVObject *object, ZVNameRef message, ZVValueRef first, ZVValueRef second);
ZVExecStatus ZVObjectMessageWithThreeValues(ZVObject *object, ZVNameRef message, ZVValueRef first, ZVValueRef second,
                                            ZVValueRef third);
ZVExecStatus ZVObjectMessageWithFourValues(ZVObject *object, ZVNameRef message, ZVValueRef first, ZVValueRef second,
                                           ZVValueRef third, ZVValueRef fourth);
ZVExecStatus ZVObjectMessageWithNumber(ZVObject *object, ZVNameRef message, double first);
ZVExecStatus ZVObjectMessageWithTwoNumbers(ZVObject *object, ZVNameRef message, double first, double second);
ZVExecStatus ZVObjectMessageWithThreeNumbers(ZVObject *object, ZVNameRef message, double first, double second,
                                             double third);
ZVExecStatus ZVObjectMessageWithFourNumbers(ZVObject *object, ZVNameRef message, double first, double second,
                                            double third, double fourth);
// "help"; afterwards the previous tool is the current tool again and the stack's cursor is
// recomputed, whether or not the message got through.
ZVExecStatus ZVObjectHelp(ZVObject *object);
// Sends the message (no parameters) only when the object or a parent script along its chain has
// one of the handled-message bits of the mask; 1 without sending otherwise.
ZVExecStatus ZVObjectMessageIfHandled(ZVObject *object, uint8_t mask, ZVNameRef message);

// ---- Handling on an object --------------------------------------------------------------------

// The base handle operation: the object's own chain, then, with a passing object, its owner.
ZVExecStatus ZVObjectBaseHandle(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                                ZVObject *pass_from);
// Everything inside the object (no owners): before handlers, own handler, parent scripts' handler,
// after handlers.
ZVExecStatus ZVObjectRunHandlers(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters);
// One kind of handler through the object's parent-script chain; 10 when none has it.
ZVExecStatus ZVObjectRunParentScriptHandlers(ZVObject *object, uint32_t kind, ZVNameRef message,
                                             ZVParameter *parameters);
// Runs a handler of the object's own script (the recursion guard, the message watch, the in-use
// count, the trace stack, error 728 or 353 on failure).
ZVExecStatus ZVObjectExecuteOwnHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters);
// Runs a handler of a parent script on behalf of the object, with the use's script locals.
ZVExecStatus ZVObjectExecuteParentScriptHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters,
                                                ZVParentScriptUse *use);

// Whether the message watch ("messagemessages") is on.
bool ZVMessageWatchIsOn();

// ---- Front and back scripts -------------------------------------------------------------------

// The one set of script rings (ZVFrontScripts, ZVBackScripts of objects/object.h). Inserting puts
// the object at the head (a previous entry of it is marked removed first); false when the ring
// already holds limit live entries. Removing only marks entries: a walk in progress keeps its
// place, and the main loop frees marked entries later.
bool ZVScriptRingInsert(bool front, ZVObject *object, uint32_t limit);
void ZVScriptRingRemove(bool front, ZVObject *object);
void ZVScriptRingRemoveAll(bool front);
// The live entries, head first, at most capacity of them.
uint32_t ZVScriptRingList(bool front, ZVObject **r_objects, uint32_t capacity);
// Offers the request to each live entry of the ring with no passing object: the first status
// other than 8 and 10 wins, else 8 when one passed, else 10.
ZVExecStatus ZVScriptRingHandle(bool front, uint32_t kind, ZVNameRef message, ZVParameter *parameters);
// Offers a message to the front scripts; 10 when none takes it, 8 when one passed it.
ZVExecStatus ZVFrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters);
// The front or back scripts as the script functions list them: the live objects' long ids, one
// a line.
bool ZVScriptRingGetLongIds(bool front, ZVStringRef &r_list);
