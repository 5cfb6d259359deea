// One parsed handler: an "on", "command", "function", "getprop", "setprop", "before" or
// "after" block with its name, kind, declared parameters, locals, globals and constants and
// the statement list of its body. While it runs it holds the call's parameter and local
// variables; a recursive call saves and restores them. It also evaluates a text as an
// expression ("value") and runs a text as statements ("do") with its names visible.
#pragma once

#include "foundation/types.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/scanner.h"

class ZVHandlerlist;
class ZVStatement;
class ZVExpression;
class ZVVariableReference;
struct ZVVariable;
struct ZVContainer;
struct ZVParameter;

// The token id of the handler keyword, also the handler array index plus 1.
typedef uint8_t ZVHandlerKind;
enum : ZVHandlerKind
{
    kZVHandlerKindMessage = 1, // "on" and "command"
    kZVHandlerKindFunction = 2,
    kZVHandlerKindGetProp = 3,
    kZVHandlerKindSetProp = 4,
    kZVHandlerKindBefore = 5,
    kZVHandlerKindAfter = 6,
    kZVHandlerKindCount = 6,
};
// The token id of "private" in the handler table; not a kind.
constexpr int32_t kZVHandlerTokenPrivate = 7;

// Parse errors of handlers and handler lists.
enum : uint16_t
{
    kZVParseErrorScriptBadToken = 163,
    kZVParseErrorScriptBadLineEnd = 164,
    kZVParseErrorHandlerBad = 165,
    kZVParseErrorHandlerBadStatement = 166,
    kZVParseErrorHandlerEndName = 167,
    kZVParseErrorHandlerBadLineEnd = 168,
    kZVParseErrorHandlerBadName = 169,
    kZVParseErrorHandlerBadParameter = 170,
    kZVParseErrorHandlerBadHeader = 171,
    kZVParseErrorScriptBadDeclaration = 172,
    kZVParseErrorHandlerBadCommand = 173,
    kZVParseErrorHandlerEndNoName = 174,
    kZVParseErrorHandlerNoName = 175,
    kZVParseErrorHandlerStructureWord = 176,
    kZVParseErrorHandlerDuplicateParameter = 493,
};

// Execution errors of handlers, "value" and "do".
enum : uint16_t
{
    kZVExecErrorDoAbort = 160,
    kZVExecErrorDoBadStatement = 161,
    kZVExecErrorDoStatementFailed = 162,
    kZVExecErrorDoBadLineEnd = 165,
    kZVExecErrorDoBadToken = 166,
    kZVExecErrorDoStructureWord = 167,
    kZVExecErrorHandlerStatementFailed = 241,
    kZVExecErrorHandlerBadParameters = 242,
    kZVExecErrorValueFailed = 820,
};

struct ZVHandlerLocal
{
    ZVNameRef name;     // owned
    ZVValueRef initial; // owned; none: declared without a value
    uint8_t initial_tag; // the exec value tag the initial value is held under
};

struct ZVHandlerParameterInfo
{
    ZVNameRef name; // owned
    uint8_t flags;  // bit 0: passed by reference
};

enum : uint8_t { kZVHandlerParameterByReference = 1 };

struct ZVHandlerConstant
{
    ZVNameRef name;   // owned
    ZVValueRef value; // owned
};

class ZVHandler
{
public:
    ZVHandlerlist *handler_list = nullptr; // not owned
    ZVStatement *statements = nullptr;     // the body, owned

    // The running call: its local variables (owned) and parameters (containers; owned unless
    // they are the caller's, passed by reference), present only while the handler runs. These
    // seven fields stand together, so that a recursive call saves and restores them as one block.
    ZVVariable **variables = nullptr;
    ZVContainer **parameter_containers = nullptr;
    uint8_t *parameter_borrowed = nullptr; // per parameter container: 1 when it is the caller's
    uint16_t passed_count = 0;             // parameters passed in the running call
    uint16_t parameter_container_count = 0;
    uint16_t variable_count = 0;    // local variables of the running call
    uint8_t variables_in_frame = 0; // the running call's slot array is on its stack, not the heap

    ZVVariable **globals = nullptr; // not owned

    ZVHandlerLocal *locals = nullptr;
    ZVHandlerParameterInfo *parameters = nullptr;
    ZVHandlerConstant *constants = nullptr;

    uint16_t global_count = 0;
    uint16_t local_count = 0;     // declared locals
    uint16_t parameter_count = 0; // declared parameters
    uint16_t constant_count = 0;

    uint16_t executing = 0; // calls of this handler that are active
    uint16_t first_line = 0;
    uint16_t end_line = 0;
    // Reported with execution error 728 after the handler failed, when not 0.
    uint16_t error_code = 0;

    ZVNameRef name = nullptr; // owned

    uint8_t is_property = 0;
    uint8_t has_key_parameter = 0;
    uint8_t is_private = 0;
    uint8_t has_reference_parameter = 0; // a declared parameter is passed by reference
    ZVHandlerKind kind = kZVHandlerKindMessage;

    ZVVariableReference *it = nullptr; // owned: how statements reach "it"

    ZVHandler(ZVHandlerKind p_kind, bool p_private);
    ~ZVHandler();
    ZVHandler(const ZVHandler &) = delete;
    ZVHandler &operator=(const ZVHandler &) = delete;
};

// ---- Parsing ----------------------------------------------------------------------------------

// The script point stands after the handler keyword. Reads the name (and, for a property
// handler, an optional "[key]"), the parameters, and the body up to its "end".
ZVParseStatus ZVHandlerParse(ZVHandler *handler, ZVScriptPoint &sp, bool is_property);

// ---- Names -------------------------------------------------------------------------------------
// ZVHandlerFindVariable, ZVHandlerNewLocal, ZVHandlerFindConstant and the running frame's
// ZVHandlerGetLocalVariable and ZVHandlerGetParameterContainer are declared with the variables
// (script/variable.h).

// Appends a declared constant (the value is copied).
bool ZVHandlerAddConstant(ZVHandler *handler, ZVNameRef name, ZVValueRef value);
// Declares the name as a global of the handler (the global is found or made); nothing when it
// is already declared here.
bool ZVHandlerAddGlobal(ZVHandler *handler, ZVNameRef name);
// Reads one parameter name at the script point and declares it ("@name" by reference): 170 for
// a token that cannot be a parameter, 493 for a second parameter of the same name.
bool ZVHandlerAddParameter(ZVHandler *handler, ZVScriptPoint &sp);

// The reference of the handler's "it" (none when the handler has none).
ZVVariableReference *ZVHandlerGetItReference(ZVHandler *handler);

// ---- Running -----------------------------------------------------------------------------------

// Binds the parameter chain, runs the body and answers the status.
ZVExecStatus ZVHandlerExec(ZVHandler *handler, ZVExecContext &ctxt, ZVParameter *parameters);

// "value": the text as one expression (commas allowed) in the handler's names. A parse failure
// leaves status 0 (the parse errors are in the parse-error list); an evaluation failure adds
// 820. ZVHandlerEvalExpression (value form) is declared with the variables.
bool ZVHandlerEvalExpressionAsExecValue(ZVHandler *handler, ZVExecContext &ctxt, ZVStringRef text,
                                        ZVExecValue &r_value);
// "do": the text as statements, run in the handler; the status is left in the context.
void ZVHandlerDoScript(ZVHandler *handler, ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column);

// ---- Descriptions --------------------------------------------------------------------------------

// The names joined by ",".
bool ZVHandlerGetParameterNames(ZVHandler *handler, ZVStringRef &r_names);
bool ZVHandlerGetLocalNames(ZVHandler *handler, ZVStringRef &r_names);
bool ZVHandlerGetGlobalNames(ZVHandler *handler, ZVStringRef &r_names);
// Four lines: parameters, locals, script locals and (with_globals) the globals visible to the
// handler.
bool ZVHandlerGetVariableNames(ZVHandler *handler, bool with_globals, ZVStringRef &r_names);
// The n-th parameter's value of the running call: 0 the handler's name; beyond the last
// parameter the empty string.
bool ZVHandlerGetParameter(ZVHandler *handler, ZVExecContext &ctxt, uint32_t index, ZVValueRef &r_value);
inline uint16_t ZVHandlerGetPassedCount(const ZVHandler *handler) { return handler->passed_count; }
// The sum of the body's statement line counts.
uint32_t ZVHandlerGetLineCount(ZVHandler *handler);

// Set when a handler answers pass; the message path reads and clears it.
extern bool ZVHandlerPassed;
