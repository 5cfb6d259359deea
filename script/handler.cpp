// Handlers: parsing a handler's header and body, the names a handler declares (locals,
// parameters, globals, constants) and how parsers find them, running a handler with its
// parameters bound and a fresh frame of locals per call, and the "value" and "do" texts that
// run with the handler's names visible.

#include "script/handler.h"

#include "foundation/foundation.h"
#include "script/expression.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/module_services.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/statement.h"
#include "script/syntax_services.h"
#include "script/variable.h"
#include "script/screen_host.h"
#include "script/display_host.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

bool ZVHandlerPassed = false;

namespace
{

// The command token of the statement that outputs server-page literal text (it has no word).
constexpr int32_t kEchoStatementToken = 34;

void AddParseError(uint16_t code, const ZVScriptPoint &sp)
{
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
}

// Grows an array of records by one; false (array unchanged) when memory runs out or the
// 16-bit count is full.
template <typename T> bool Append(T *&x_array, uint16_t &x_count, const T &element)
{
    if (x_count == UINT16_MAX)
        return false;
    uint32_t count = x_count;
    if (!ZVMemoryResizeArray(count + 1, x_array, count))
        return false;
    x_array[x_count] = element;
    x_count = uint16_t(count);
    return true;
}

bool NameStartsWithDollar(ZVNameRef name)
{
    ZVStringRef string = ZVNameGetString(name);
    return ZVStringGetLength(string) > 1 && ZVStringGetCharAtIndex(string, 0) == '$';
}

// A copy that a declaration may keep (none stays none).
bool CopyValue(ZVValueRef value, ZVValueRef &r_copy)
{
    if (value == nullptr)
    {
        r_copy = nullptr;
        return true;
    }
    return ZVValueCopy(value, r_copy);
}

// The word at the script point is a function word of the factor table.
bool IsFunctionWord(ZVScriptPoint &sp)
{
    const ZVKeywordEntry *row;
    return ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal &&
           row->token_class == kZVTokenClassFunction;
}

// Consumes the line end after a statement; the line must end there.
ZVParseStatus SkipStatementEnd(ZVScriptPoint &sp)
{
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status == kZVParseStatusEndOfLine)
        return ZVScriptPointSkipLine(sp) == kZVParseStatusNormal ? kZVParseStatusNormal : kZVParseStatusEndOfScript;
    if (status == kZVParseStatusEndOfScript)
        return kZVParseStatusEndOfScript;
    return kZVParseStatusError;
}

// Forgets the declared locals from the index on.
void ForgetLocalsFrom(ZVHandler *handler, uint16_t count)
{
    while (handler->local_count > count)
    {
        handler->local_count--;
        ZVValueRelease(handler->locals[handler->local_count].name);
        ZVValueRelease(handler->locals[handler->local_count].initial);
    }
}

} // namespace

// ---- Records ----------------------------------------------------------------------------------

ZVHandler::ZVHandler(ZVHandlerKind p_kind, bool p_private)
    : is_property(p_kind == kZVHandlerKindGetProp || p_kind == kZVHandlerKindSetProp ? 1 : 0),
      is_private(p_private ? 1 : 0), kind(p_kind)
{
}

ZVHandler::~ZVHandler()
{
    ZVStatementListDelete(statements);
    delete it;
    for (uint16_t i = 0; i < local_count; i++)
    {
        ZVValueRelease(locals[i].name);
        ZVValueRelease(locals[i].initial);
    }
    for (uint16_t i = 0; i < parameter_count; i++)
        ZVValueRelease(parameters[i].name);
    for (uint16_t i = 0; i < constant_count; i++)
    {
        ZVValueRelease(constants[i].name);
        ZVValueRelease(constants[i].value);
    }
    ZVMemoryDeleteArray(locals);
    ZVMemoryDeleteArray(parameters);
    ZVMemoryDeleteArray(constants);
    ZVMemoryDeleteArray(globals);
    ZVValueRelease(name);
}

ZVNameRef ZVHandlerGetName(ZVHandler *handler) { return handler->name; }

// ---- Names ------------------------------------------------------------------------------------

ZVParseStatus ZVHandlerFindVariable(ZVHandler *handler, ZVNameRef name, ZVVariableReference *&r_reference)
{
    for (uint16_t i = 0; i < handler->local_count; i++)
        if (ZVNameIsEqualToCaseless(handler->locals[i].name, name))
        {
            r_reference = ZVVariableCreateLocalReference(handler, i, false);
            return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    for (uint16_t i = 0; i < handler->parameter_count; i++)
        if (ZVNameIsEqualToCaseless(handler->parameters[i].name, name))
        {
            r_reference = ZVVariableCreateLocalReference(handler, i, true);
            return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    for (uint16_t i = 0; i < handler->global_count; i++)
        if (ZVNameIsEqualToCaseless(handler->globals[i]->name, name))
        {
            r_reference = ZVVariableCreateReference(handler->globals[i]);
            return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    if (NameStartsWithDollar(name))
    {
        ZVVariable *global;
        if (!ZVVariableEnsureGlobal(name, global))
            return kZVParseStatusError;
        r_reference = ZVVariableCreateReference(global);
        return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }
    if (handler->handler_list != nullptr)
        return ZVHandlerlistFindVariable(handler->handler_list, name, true, r_reference);
    return kZVParseStatusNoMatch;
}

bool ZVHandlerNewLocal(ZVHandler *handler, ZVNameRef name, ZVValueRef initial, ZVVariableReference *&r_reference)
{
    ZVValueRef initial_copy;
    if (!CopyValue(initial, initial_copy))
        return false;
    ZVExecValue held = {};
    ZVExecValueSetValue(held, initial_copy);
    ZVHandlerLocal local = {ZVValueRetain(name), initial_copy, uint8_t(held.type)};
    if (!Append(handler->locals, handler->local_count, local))
    {
        ZVValueRelease(local.name);
        ZVValueRelease(local.initial);
        return false;
    }
    uint16_t index = uint16_t(handler->local_count - 1);
    // A local declared while the handler runs (by "local" in a "do" text) exists at once.
    if (handler->executing > 0 && handler->variable_count == index)
    {
        // The call's slot array moves from its stack to the heap before it grows.
        if (handler->variables_in_frame)
        {
            ZVVariable **slots;
            if (!ZVMemoryNewArray(handler->variable_count, slots))
                return false;
            std::copy(handler->variables, handler->variables + handler->variable_count, slots);
            handler->variables = slots;
            handler->variables_in_frame = 0;
        }
        ZVVariable *variable;
        if (!ZVVariableCreateLocal(name, initial, variable))
            return false;
        if (!Append(handler->variables, handler->variable_count, variable))
        {
            ZVVariableDelete(variable);
            return false;
        }
    }
    r_reference = ZVVariableCreateLocalReference(handler, index, false);
    return r_reference != nullptr;
}

ZVParseStatus ZVHandlerFindConstant(ZVHandler *handler, ZVNameRef name, ZVExpression *&r_literal)
{
    for (uint16_t i = 0; i < handler->constant_count; i++)
        if (ZVNameIsEqualToCaseless(handler->constants[i].name, name))
        {
            r_literal = new ZVStringLiteral(ZVValueRetain(handler->constants[i].value));
            return kZVParseStatusNormal;
        }
    if (handler->handler_list != nullptr)
        return ZVHandlerlistFindConstant(handler->handler_list, name, r_literal);
    return kZVParseStatusNoMatch;
}

bool ZVHandlerAddConstant(ZVHandler *handler, ZVNameRef name, ZVValueRef value)
{
    ZVValueRef copy;
    if (!CopyValue(value != nullptr ? value : reinterpret_cast<ZVValueRef>(ZVEmptyString), copy))
        return false;
    ZVHandlerConstant constant = {ZVValueRetain(name), copy};
    if (Append(handler->constants, handler->constant_count, constant))
        return true;
    ZVValueRelease(constant.name);
    ZVValueRelease(constant.value);
    return false;
}

bool ZVHandlerAddGlobal(ZVHandler *handler, ZVNameRef name)
{
    ZVVariable *global;
    if (!ZVVariableEnsureGlobal(name, global))
        return false;
    for (uint16_t i = 0; i < handler->global_count; i++)
        if (handler->globals[i] == global)
            return true;
    return Append(handler->globals, handler->global_count, global);
}

bool ZVHandlerAddParameter(ZVHandler *handler, ZVScriptPoint &sp)
{
    ZVCharClass type;
    const ZVKeywordEntry *row;
    const ZVScriptConstant *constant;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassIdentifier ||
        ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal ||
        ZVScriptPointLookupConstant(sp, constant) == kZVParseStatusNormal)
    {
        AddParseError(kZVParseErrorHandlerBadParameter, sp);
        return false;
    }
    ZVStringRef token = ZVScriptPointGetTokenString(sp);
    uint8_t flags = 0;
    ZVNameRef name;
    if (ZVStringGetLength(token) > 1 && ZVStringGetCharAtIndex(token, 0) == '@')
    {
        flags = kZVHandlerParameterByReference;
        ZVStringRef rest;
        if (!ZVStringCopySubstring(token, 1, UINT32_MAX, rest) || !ZVNameCreateAndRelease(rest, name))
            return false;
    }
    else
        name = ZVValueRetain(ZVScriptPointGetTokenName(sp));
    for (uint16_t i = 0; i < handler->parameter_count; i++)
        if (ZVNameIsEqualToCaseless(handler->parameters[i].name, name))
        {
            ZVValueRelease(name);
            AddParseError(kZVParseErrorHandlerDuplicateParameter, sp);
            return false;
        }
    ZVHandlerParameterInfo parameter = {name, flags};
    if (Append(handler->parameters, handler->parameter_count, parameter))
    {
        if (flags & kZVHandlerParameterByReference)
            handler->has_reference_parameter = 1;
        return true;
    }
    ZVValueRelease(name);
    return false;
}

ZVVariableReference *ZVHandlerGetItReference(ZVHandler *handler) { return handler != nullptr ? handler->it : nullptr; }

// ---- Parsing ----------------------------------------------------------------------------------

namespace
{

ZVParseStatus ParseHeader(ZVHandler *handler, ZVScriptPoint &sp, bool is_property)
{
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        AddParseError(kZVParseErrorHandlerNoName, sp);
        return kZVParseStatusError;
    }
    const ZVKeywordEntry *row;
    if (type != kZVCharClassIdentifier || ZVScriptPointLookup(sp, kZVKeywordTableCommand, row) == kZVParseStatusNormal ||
        IsFunctionWord(sp))
    {
        AddParseError(kZVParseErrorHandlerBadName, sp);
        return kZVParseStatusError;
    }
    handler->name = ZVValueRetain(ZVScriptPointGetTokenName(sp));

    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (is_property && status == kZVParseStatusNormal && type == kZVCharClassLeftBracket)
    {
        if (!ZVHandlerAddParameter(handler, sp))
            return kZVParseStatusError;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassRightBracket)
        {
            AddParseError(kZVParseErrorHandlerBadParameter, sp);
            return kZVParseStatusError;
        }
        handler->has_key_parameter = 1;
        status = ZVScriptPointNext(sp, type);
    }

    // The parameters up to the end of the line.
    while (status == kZVParseStatusNormal)
    {
        if (type != kZVCharClassComma)
        {
            ZVScriptPointBackup(sp);
            if (!ZVHandlerAddParameter(handler, sp))
                return kZVParseStatusError;
        }
        status = ZVScriptPointNext(sp, type);
    }
    if (status == kZVParseStatusError)
        return kZVParseStatusError;

    // "it": a parameter of that name, else a local of the handler's own.
    for (uint16_t i = 0; i < handler->parameter_count; i++)
        if (ZVStringIsEqualToCString(ZVNameGetString(handler->parameters[i].name), "it",
                                     kZVStringOptionCompareFolded))
            handler->it = ZVVariableCreateLocalReference(handler, i, true);
    if (handler->it == nullptr &&
        !ZVHandlerNewLocal(handler, ZVNameLookupCString("it"), reinterpret_cast<ZVValueRef>(ZVEmptyString),
                           handler->it))
        return kZVParseStatusError;

    if (status == kZVParseStatusEndOfScript || ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
    {
        AddParseError(kZVParseErrorHandlerBadHeader, sp);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// Makes the statement a line begins with: a command's statement, or a call of a user handler.
// 0 with the code to report, or 1.
ZVParseStatus MakeStatement(ZVScriptPoint &sp, ZVCharClass type, uint16_t &r_error, ZVStatement *&r_statement)
{
    if (type == kZVCharClassLiteral)
    {
        // Literal text of a server page is output as it stands; its statement reads the
        // current token.
        r_statement = ZVTheSyntaxFactory.Get().NewStatement(kEchoStatementToken);
        return r_statement != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }
    if (type != kZVCharClassIdentifier)
    {
        r_error = kZVParseErrorHandlerBadCommand;
        return kZVParseStatusError;
    }
    const ZVKeywordEntry *row;
    if (ZVScriptPointLookup(sp, kZVKeywordTableCommand, row) == kZVParseStatusNormal)
    {
        if (row->token_class != kZVTokenClassCommand)
        {
            r_error = kZVParseErrorHandlerStructureWord;
            return kZVParseStatusError;
        }
        r_statement = ZVTheSyntaxFactory.Get().NewStatement(row->token_id);
    }
    else
        r_statement = new ZVHandlerCallStatement(ZVScriptPointGetTokenName(sp));
    return r_statement != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
}

} // namespace

ZVParseStatus ZVHandlerParse(ZVHandler *handler, ZVScriptPoint &sp, bool is_property)
{
    handler->first_line = sp.line;
    handler->handler_list = sp.handlers;
    if (ParseHeader(handler, sp, is_property) != kZVParseStatusNormal)
        return kZVParseStatusError;

    // Names in the body resolve against this handler.
    ZVHandler *outer = sp.handler;
    sp.handler = handler;
    ZVStatement *last = nullptr;
    ZVParseStatus result = kZVParseStatusError;
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusError)
            break;
        if (status == kZVParseStatusEndOfScript)
        {
            AddParseError(kZVParseErrorHandlerBadCommand, sp);
            break;
        }
        if (status == kZVParseStatusEndOfLine)
        {
            if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
            {
                AddParseError(kZVParseErrorHandlerBadLineEnd, sp);
                break;
            }
            continue;
        }

        const ZVKeywordEntry *row;
        if (type == kZVCharClassIdentifier &&
            ZVScriptPointLookup(sp, kZVKeywordTableCommand, row) == kZVParseStatusNormal &&
            row->token_class == kZVTokenClassEnd)
        {
            if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassIdentifier)
            {
                AddParseError(kZVParseErrorHandlerEndNoName, sp);
                break;
            }
            if (!ZVNameIsEqualToCaseless(ZVScriptPointGetTokenName(sp), handler->name))
            {
                AddParseError(kZVParseErrorHandlerEndName, sp);
                break;
            }
            handler->end_line = sp.line;
            ZVScriptPointSkipLine(sp);
            result = kZVParseStatusNormal;
            break;
        }

        uint16_t error = kZVParseErrorHandlerBadStatement;
        ZVStatement *statement = nullptr;
        if (MakeStatement(sp, type, error, statement) != kZVParseStatusNormal)
        {
            AddParseError(error, sp);
            break;
        }
        if (statement->parse(sp) != kZVParseStatusNormal)
        {
            delete statement;
            AddParseError(kZVParseErrorHandlerBadStatement, sp);
            break;
        }
        ZVStatementListAppend(handler->statements, last, statement);
        ZVParseStatus end = SkipStatementEnd(sp);
        if (end == kZVParseStatusError)
        {
            AddParseError(kZVParseErrorHandlerBadLineEnd, sp);
            break;
        }
    }
    sp.handler = outer;
    return result;
}

// ---- The running frame ----------------------------------------------------------------------------

ZVVariable *ZVHandlerGetLocalVariable(ZVHandler *handler, uint16_t index)
{
    if (handler == nullptr || index >= handler->variable_count)
        return nullptr;
    return handler->variables[index];
}

ZVContainer *ZVHandlerGetParameterContainer(ZVHandler *handler, uint16_t index)
{
    if (handler == nullptr || index >= handler->parameter_container_count)
        return nullptr;
    return handler->parameter_containers[index];
}

namespace
{

// The running state a recursive call saves and restores: the handler's block of its seven fields,
// copied whole.
struct Frame
{
    ZVVariable **variables;
    ZVContainer **parameter_containers;
    uint8_t *parameter_borrowed;
    uint16_t passed_count;
    uint16_t parameter_container_count;
    uint16_t variable_count;
    uint8_t variables_in_frame;
};
static_assert(std::is_standard_layout_v<ZVHandler>);
constexpr size_t kFrameAt = offsetof(ZVHandler, variables);
static_assert(offsetof(ZVHandler, parameter_containers) - kFrameAt == offsetof(Frame, parameter_containers) &&
                  offsetof(ZVHandler, parameter_borrowed) - kFrameAt == offsetof(Frame, parameter_borrowed) &&
                  offsetof(ZVHandler, passed_count) - kFrameAt == offsetof(Frame, passed_count) &&
                  offsetof(ZVHandler, parameter_container_count) - kFrameAt ==
                      offsetof(Frame, parameter_container_count) &&
                  offsetof(ZVHandler, variable_count) - kFrameAt == offsetof(Frame, variable_count) &&
                  offsetof(ZVHandler, variables_in_frame) - kFrameAt == offsetof(Frame, variables_in_frame) &&
                  kFrameAt + sizeof(Frame) <= offsetof(ZVHandler, globals),
              "the handler's running fields stand as a Frame does");

inline void GetFrame(const ZVHandler *handler, Frame &r_frame)
{
    std::memcpy(&r_frame, reinterpret_cast<const char *>(handler) + kFrameAt, sizeof(Frame));
}
inline void SetFrame(ZVHandler *handler, const Frame &frame)
{
    std::memcpy(reinterpret_cast<char *>(handler) + kFrameAt, &frame, sizeof(Frame));
}

// A call of few parameters keeps their containers and marks on the stack; the first value
// parameters and declared locals keep their records there too, so that a small call makes no
// heap block for its frame. Kept small: every level of a recursion carries them.
constexpr uint32_t kInlineParameters = 8;
constexpr uint32_t kInlineValueParameters = 4;
constexpr uint32_t kInlineLocals = 4;

// How a parameter's container is held (the parameter_borrowed marks).
enum : uint8_t
{
    kParameterOwned = 0,    // container and variable made for the call
    kParameterCallers = 1,  // the caller's container
    kParameterOverCaller = 2, // a container record made here over the caller's variable
    kParameterInFrame = 3,  // container and variable records in the running frame
};

// The slot array of a call's locals is on its stack up to kFrameSlots, else on the heap; a "do"
// text that declares a local moves it to the heap first (ZVHandlerNewLocal).
constexpr uint32_t kFrameSlots = 8;

// Records on the stack are emptied, not freed.
bool InFrame(const ZVVariable *variable, const ZVVariable *frame, uint32_t count)
{
    return variable >= frame && variable < frame + count;
}

// A record of the frame borrows its name from the handler, which outlives the call.
void InitVariable(ZVVariable &variable, ZVNameRef name)
{
    variable.name = name;
    variable.value.type = kZVExecValueTagNone;
    variable.value.valueref_value = nullptr;
    variable.next = nullptr;
    variable.flags = 0;
}

// Drops what a record of the frame holds as the frame goes: only a value form holds a reference,
// released in place (mostly a shared value whose count only goes down here).
inline void DropVariable(ZVVariable &variable)
{
    ZVExecValueTag tag = variable.value.type;
    if (tag == kZVExecValueTagNone || ZVExecValueIsValueTag(tag))
        ZVValueReleaseInPlace(variable.value.valueref_value);
}

// What ZVVariableCreateLocal makes, in a record of the frame. The handler's initial value is
// already an immutable copy (ZVHandlerNewLocal), so the record shares it.
void InitLocal(ZVVariable &variable, const ZVHandlerLocal &local)
{
    InitVariable(variable, local.name);
    if (local.initial == nullptr)
    {
        ZVExecValueSetValue(variable.value, reinterpret_cast<ZVValueRef>(ZVValueRetain(local.name)));
        variable.flags |= kZVVariableFlagUnset;
        return;
    }
    variable.value.valueref_value = ZVValueRetain(local.initial);
    variable.value.type = ZVExecValueTag(local.initial_tag);
}

// Releases the call's parameters: containers over the caller's variables only as records, the
// caller's own not at all, records of the frame emptied (their containers have no keys).
void DeleteParameters(ZVContainer **containers, uint8_t *borrowed, uint16_t count, bool on_heap)
{
    for (uint16_t i = 0; i < count; i++)
    {
        ZVContainer *container = containers[i];
        if (container == nullptr)
            continue;
        switch (borrowed[i])
        {
        case kParameterInFrame:
            DropVariable(*container->variable);
            break;
        case kParameterOwned:
        {
            ZVVariable *variable = container->variable;
            ZVContainerRelease(container);
            ZVVariableDelete(variable);
            break;
        }
        case kParameterOverCaller:
            ZVContainerRelease(container);
            break;
        default:
            break;
        }
    }
    if (!on_heap)
        return;
    ZVMemoryDeleteArray(containers);
    ZVMemoryDeleteArray(borrowed);
}

void DeleteVariables(ZVVariable **variables, uint16_t count, const ZVVariable *frame, uint32_t frame_count)
{
    for (uint16_t i = 0; i < count; i++)
    {
        if (variables[i] == nullptr)
            continue;
        if (InFrame(variables[i], frame, frame_count))
            DropVariable(*variables[i]);
        else
            ZVVariableDelete(variables[i]);
    }
}

// The plain value (a number) of the argument's container without keys, or the one it holds
// itself, which is copied as it stands (the usual argument); none for anything else.
inline const ZVExecValue *PlainArgument(ZVParameter *argument)
{
    if (argument == nullptr || argument->variable != nullptr)
        return nullptr;
    ZVContainer *held = argument->container;
    if (held == nullptr)
        return ZVExecValueIsPlainTag(argument->value.type) ? &argument->value : nullptr;
    if (held->key_count != 0)
        return nullptr;
    ZVExecValueTag tag = held->variable->value.type;
    return ZVExecValueIsPlainTag(tag) ? &held->variable->value : nullptr;
}

// The argument's value (or empty) into the variable, which is empty.
bool CopyArgument(ZVExecContext &ctxt, ZVParameter *argument, ZVVariable *variable)
{
    if (argument == nullptr)
        return true;
    if (const ZVExecValue *plain = PlainArgument(argument))
    {
        variable->value = *plain;
        return true;
    }
    ZVExecValue value = {};
    // A container without keys answers its variable's value.
    ZVContainer *container = argument->container;
    if (argument->variable == nullptr && container != nullptr && container->key_count == 0)
    {
        if (!ZVVariableCopyExecValue(container->variable, ctxt, value))
            return false;
    }
    else if (!ZVParameterCopyExecValue(argument, ctxt, value))
        return false;
    variable->value = value;
    return true;
}

// A new variable holding the argument's value (or empty), as an owned container.
bool MakeValueParameter(ZVExecContext &ctxt, ZVNameRef name, ZVParameter *argument, ZVContainer *&r_container)
{
    ZVVariable *variable;
    if (!(name != nullptr ? ZVVariableCreateWithName(name, variable) : ZVVariableCreate(variable)))
        return false;
    if (!CopyArgument(ctxt, argument, variable))
    {
        ZVVariableDelete(variable);
        return false;
    }
    if (!ZVContainerCreate(variable, r_container))
    {
        ZVVariableDelete(variable);
        return false;
    }
    return true;
}

// The same in records of the frame; the usual argument is copied here, inline.
inline __attribute__((always_inline)) bool MakeValueParameterInFrame(ZVExecContext &ctxt, ZVNameRef name,
                                                                     ZVParameter *argument, ZVVariable &variable,
                                                                     ZVContainer &container)
{
    InitVariable(variable, name);
    if (const ZVExecValue *plain = PlainArgument(argument))
        variable.value = *plain;
    else if (!CopyArgument(ctxt, argument, &variable))
        return false;
    container.variable = &variable;
    container.keys = nullptr;
    container.key_count = 0;
    container.case_sensitive = 0;
    return true;
}

// The caller's variable the argument names: a container it already holds is borrowed; one made
// here from its variable or expression is owned.
bool MakeReferenceParameter(ZVExecContext &ctxt, ZVParameter *argument, ZVContainer *&r_container, uint8_t &r_borrowed)
{
    if (argument->container != nullptr)
    {
        r_container = argument->container;
        r_borrowed = kParameterCallers;
        return true;
    }
    r_borrowed = kParameterCallers;
    if (argument->variable == nullptr && argument->expression == nullptr)
        return false;
    ZVExecContext probe;
    ZVExecContextCopy(probe, ctxt);
    bool made;
    if (argument->variable != nullptr)
        made = ZVContainerCreate(argument->variable, r_container);
    else
        made = ZVParameterEvalContainer(argument, probe, r_container) && !ZVExecContextHasError(probe);
    ZVExecContextDestroy(probe);
    if (!made)
        return false;
    // The container is this call's, its variable the caller's: only the record is released.
    r_borrowed = kParameterOverCaller;
    return true;
}

// After a statement that did not end normally, or left the abort flag set: under the debugger a
// failing statement may run again until it succeeds. Answers whether the body ends, with the
// handler's status in r_result.
[[gnu::noinline]] bool StatementEndsBody(ZVHandler *handler, ZVExecContext &ctxt, ZVStatement *statement,
                                         ZVExecStatus status, ZVExecStatus &r_result)
{
    if (status == kZVExecStatusError || status == kZVExecStatusNextRepeat || status == kZVExecStatusExitRepeat)
    {
        while (ZVDebugIsActive() && ZVExecTryDepth == 0 && !ZVLockErrorDialogs &&
               ZVDebugTraceError(ctxt, statement->line, statement->column, kZVExecErrorHandlerStatementFailed))
        {
            ctxt.status = kZVExecStatusNormal;
            statement->exec(ctxt);
            status = ctxt.status;
            if (status == kZVExecStatusNormal || !ZVDebugTraceFlag)
                break;
        }
    }
    if (status == kZVExecStatusNormal)
        return ZVExecAbort;
    if (status == kZVExecStatusError || status == kZVExecStatusNextRepeat || status == kZVExecStatusExitRepeat)
    {
        ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorHandlerStatementFailed, statement->line, statement->column,
                       handler->name);
        r_result = ZVExecAbort ? kZVExecStatusNormal : kZVExecStatusError;
    }
    else if (status == kZVExecStatusExitHandler || status == kZVExecStatusExitSwitch || status == kZVExecStatusReturn)
        r_result = kZVExecStatusNormal;
    else
        r_result = status;
    return true;
}

// A parameter could not be bound: the error stands at the handler's header.
[[gnu::noinline]] ZVExecStatus BadParameters(ZVHandler *handler, ZVExecContext &ctxt)
{
    uint16_t line = handler->first_line > 0 ? uint16_t(handler->first_line - 1) : 0;
    ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorHandlerBadParameters, line, 1, handler->name);
    ctxt.status = kZVExecStatusError;
    return kZVExecStatusError;
}

// The body, with the frame in place (framed: its locals were made): the handler counted as
// running, the debugger told where it starts and ends, each statement run at its position.
// Answers the handler's status, which starts as the given one.
inline __attribute__((always_inline)) ZVExecStatus RunBody(ZVHandler *handler, ZVExecContext &ctxt, bool framed,
                                                           ZVExecStatus result)
{
    handler->executing++;
    if (handler->handler_list != nullptr)
        handler->handler_list->in_use++;
    // The debugger is told where the handler starts; it may abort the run there.
    if (framed && ZVDebugIsActive() && handler->statements != nullptr) [[unlikely]]
    {
        ZVDebugStatementHook(ctxt, handler->first_line, 0);
        if (ZVExecAbort)
            framed = false;
    }
    for (ZVStatement *statement = handler->statements; framed && statement != nullptr; statement = statement->next)
    {
        if (ZVDebugIsActive()) [[unlikely]]
            ZVDebugStatementHook(ctxt, statement->line, statement->column);
        ctxt.line = statement->line;
        ctxt.column = statement->column;
        ctxt.status = kZVExecStatusNormal;
        statement->exec(ctxt);
        if (ZVScreenUpdatePending) [[unlikely]]
            ZVTheScreenHost.Get().UpdateScreen();
        ZVExecStatus status = ctxt.status;
        // The usual outcomes first: the body goes on, or a return ends it (and the call is normal).
        if (status == kZVExecStatusNormal && !ZVExecAbort) [[likely]]
            continue;
        if (status == kZVExecStatusReturn) [[likely]]
            break;
        if (StatementEndsBody(handler, ctxt, statement, status, result))
            break;
    }
    // A function's value is what it leaves in the result: one that ends without a return gives
    // empty, not what the last handler called left there.
    if (ctxt.status != kZVExecStatusReturn && handler->kind == kZVHandlerKindFunction && framed &&
        result == kZVExecStatusNormal) [[unlikely]]
        ZVExecContextClearResult(ctxt);
    if (framed && ZVDebugIsActive() && !ZVExecAbort) [[unlikely]]
        ZVDebugStatementHook(ctxt, handler->end_line, 0);
    handler->executing--;
    if (handler->handler_list != nullptr)
        handler->handler_list->in_use--;

    return result;
}

// The frame's locals go; so do locals a "do" text declared while the handler ran.
inline __attribute__((always_inline)) void DropLocals(ZVHandler *handler, uint16_t declared_locals,
                                                      ZVVariable *frame_locals)
{
    bool usual_frame =
        handler->variables_in_frame && handler->variable_count == declared_locals && declared_locals <= kInlineLocals;
    if (usual_frame) [[likely]]
    {
        // The usual frame: the declared locals, each in a record of the frame.
        for (uint16_t i = 0; i < declared_locals; i++)
            DropVariable(frame_locals[i]);
    }
    else
    {
        DeleteVariables(handler->variables, handler->variable_count, frame_locals, kInlineLocals);
        if (!handler->variables_in_frame)
            ZVMemoryDeleteArray(handler->variables);
    }
}

// Any call: a property handler's key part, parameters by reference, and arguments or declared
// locals beyond the frame's records.
[[gnu::noinline]] ZVExecStatus ExecAnyCall(ZVHandler *handler, ZVExecContext &ctxt, ZVParameter *parameters)
{
    // A property handler without a key parameter does not bind the property's key part.
    ZVParameter *first = parameters;
    if (handler->is_property && !handler->has_key_parameter && first != nullptr) [[unlikely]]
        first = first->next;
    uint32_t passed = 0;
    for (ZVParameter *p = first; p != nullptr; p = p->next)
        passed++;
    uint32_t count = passed > handler->parameter_count ? passed : handler->parameter_count;
    if (count > UINT16_MAX) [[unlikely]]
        count = UINT16_MAX;

    ZVContainer *inline_containers[kInlineParameters];
    uint8_t inline_borrowed[kInlineParameters];
    ZVVariable frame_parameters[kInlineValueParameters];
    ZVContainer frame_containers[kInlineValueParameters];
    bool on_heap = count > kInlineParameters;
    ZVContainer **containers = on_heap ? nullptr : inline_containers;
    uint8_t *borrowed = on_heap ? nullptr : inline_borrowed;
    ZVParameter *argument = first;
    uint32_t in_frame = 0;
    bool all_in_frame = !on_heap; // then the parameters are the frame's records, and nothing else
    if (!on_heap)
    {
        std::fill(inline_containers, inline_containers + kInlineParameters, nullptr);
        std::fill(inline_borrowed, inline_borrowed + kInlineParameters, uint8_t(0));
    }
    bool bound = !on_heap || (ZVMemoryNewArray(count, containers) && ZVMemoryNewArray(count, borrowed));
    for (uint32_t i = 0; bound && i < count; i++)
    {
        bool by_reference =
            i < handler->parameter_count && (handler->parameters[i].flags & kZVHandlerParameterByReference) != 0;
        ZVNameRef name = i < handler->parameter_count ? handler->parameters[i].name : nullptr;
        if (by_reference)
            bound = argument != nullptr && MakeReferenceParameter(ctxt, argument, containers[i], borrowed[i]);
        else if (in_frame < kInlineValueParameters)
        {
            bound = MakeValueParameterInFrame(ctxt, name, argument, frame_parameters[in_frame],
                                              frame_containers[in_frame]);
            if (bound)
            {
                containers[i] = &frame_containers[in_frame++];
                borrowed[i] = kParameterInFrame;
            }
        }
        else
            bound = MakeValueParameter(ctxt, name, argument, containers[i]);
        all_in_frame = all_in_frame && borrowed[i] == kParameterInFrame;
        if (argument != nullptr)
            argument = argument->next;
    }
    if (!bound) [[unlikely]]
    {
        if (containers != nullptr && borrowed != nullptr)
        {
            DeleteParameters(containers, borrowed, uint16_t(count), on_heap);
        }
        else if (on_heap)
        {
            ZVMemoryDeleteArray(containers);
            ZVMemoryDeleteArray(borrowed);
        }
        return BadParameters(handler, ctxt);
    }

    Frame saved;
    GetFrame(handler, saved);
    uint16_t declared_locals = handler->local_count;
    handler->parameter_containers = containers;
    handler->parameter_borrowed = borrowed;
    handler->parameter_container_count = uint16_t(count);
    handler->passed_count = uint16_t(passed > UINT16_MAX ? UINT16_MAX : passed);
    handler->variables = nullptr;
    handler->variable_count = 0;

    ZVExecStatus result = kZVExecStatusNormal;
    ZVVariable frame_locals[kInlineLocals];
    ZVVariable *frame_slots[kFrameSlots];
    ZVVariable **slots = frame_slots;
    bool framed = declared_locals <= kFrameSlots || ZVMemoryNewArray(declared_locals, slots);
    handler->variables = declared_locals == 0 ? nullptr : slots;
    handler->variables_in_frame = declared_locals > 0 && slots == frame_slots ? 1 : 0;
    for (uint16_t i = 0; framed && i < declared_locals; i++)
    {
        const ZVHandlerLocal &local = handler->locals[i];
        if (i < kInlineLocals)
        {
            InitLocal(frame_locals[i], local);
            slots[i] = &frame_locals[i];
        }
        else
            framed = ZVVariableCreateLocal(local.name, local.initial, slots[i]);
        if (framed)
            handler->variable_count = uint16_t(i + 1);
    }
    if (!framed) [[unlikely]]
    {
        ctxt.status = kZVExecStatusError;
        result = kZVExecStatusError;
    }

    result = RunBody(handler, ctxt, framed, result);
    DropLocals(handler, declared_locals, frame_locals);
    if (all_in_frame)
        for (uint32_t i = 0; i < in_frame; i++)
            DropVariable(frame_parameters[i]);
    else
        DeleteParameters(containers, borrowed, uint16_t(count), on_heap);
    ForgetLocalsFrom(handler, declared_locals);
    SetFrame(handler, saved);

    if (result == kZVExecStatusPass) [[unlikely]]
        ZVHandlerPassed = true;
    ctxt.status = result;
    return result;
}

} // namespace

ZVExecStatus ZVHandlerExec(ZVHandler *handler, ZVExecContext &ctxt, ZVParameter *parameters)
{
    uint32_t passed = 0;
    for (ZVParameter *p = parameters; p != nullptr; p = p->next)
        passed++;
    uint32_t count = passed > handler->parameter_count ? passed : handler->parameter_count;
    uint16_t declared_locals = handler->local_count;
    if (handler->is_property || handler->has_reference_parameter || count > kInlineValueParameters ||
        declared_locals > kInlineLocals) [[unlikely]]
        return ExecAnyCall(handler, ctxt, parameters);

    // The usual call: every parameter by value and every declared local in records of the frame,
    // bound in straight code; the caller's running fields are kept as one block.
    ZVVariable frame_parameters[kInlineValueParameters];
    ZVContainer frame_containers[kInlineValueParameters];
    ZVContainer *containers[kInlineValueParameters];
    uint8_t borrowed[kInlineValueParameters];
    ZVParameter *argument = parameters;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVNameRef name = i < handler->parameter_count ? handler->parameters[i].name : nullptr;
        if (!MakeValueParameterInFrame(ctxt, name, argument, frame_parameters[i], frame_containers[i])) [[unlikely]]
        {
            for (uint32_t j = 0; j < i; j++)
                DropVariable(frame_parameters[j]);
            return BadParameters(handler, ctxt);
        }
        containers[i] = &frame_containers[i];
        borrowed[i] = kParameterInFrame;
        if (argument != nullptr)
            argument = argument->next;
    }
    ZVVariable frame_locals[kInlineLocals];
    ZVVariable *slots[kFrameSlots];
    for (uint16_t i = 0; i < declared_locals; i++)
    {
        InitLocal(frame_locals[i], handler->locals[i]);
        slots[i] = &frame_locals[i];
    }
    Frame saved;
    GetFrame(handler, saved);
    handler->variables = declared_locals == 0 ? nullptr : slots;
    handler->parameter_containers = containers;
    handler->parameter_borrowed = borrowed;
    handler->passed_count = uint16_t(passed);
    handler->parameter_container_count = uint16_t(count);
    handler->variable_count = declared_locals;
    handler->variables_in_frame = declared_locals > 0 ? 1 : 0;

    ZVExecStatus result = RunBody(handler, ctxt, true, kZVExecStatusNormal);
    DropLocals(handler, declared_locals, frame_locals);
    for (uint32_t i = 0; i < count; i++)
        DropVariable(frame_parameters[i]);
    ForgetLocalsFrom(handler, declared_locals);
    SetFrame(handler, saved);

    if (result == kZVExecStatusPass) [[unlikely]]
        ZVHandlerPassed = true;
    ctxt.status = result;
    return result;
}

// ---- "value" and "do" ---------------------------------------------------------------------------

bool ZVHandlerEvalExpressionAsExecValue(ZVHandler *handler, ZVExecContext &ctxt, ZVStringRef text,
                                        ZVExecValue &r_value)
{
    if (handler == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVScriptPoint sp;
    if (!ZVScriptPointConstruct(sp, ctxt.object, handler->handler_list, handler, text))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVExpression *expression = nullptr;
    ZVCharClass type;
    if (ZVScriptPointParseExpression(sp, false, true, expression) != kZVParseStatusNormal ||
        ZVScriptPointNext(sp, type) != kZVParseStatusEndOfScript)
    {
        // The parse errors say what was wrong; the caller adds its own code.
        delete expression;
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVExecValue value = {};
    ctxt.status = kZVExecStatusNormal;
    expression->eval(ctxt, value);
    delete expression;
    if (ZVExecContextHasError(ctxt))
    {
        ZVExecValueFree(value);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorValueFailed);
        return false;
    }
    r_value = value;
    return true;
}

bool ZVHandlerEvalExpression(ZVHandler *handler, ZVExecContext &ctxt, ZVStringRef text, ZVValueRef &r_value)
{
    ZVExecValue value = {};
    if (!ZVHandlerEvalExpressionAsExecValue(handler, ctxt, text, value))
        return false;
    return ZVExecValueToValue(ctxt, value.type, &value, r_value);
}

void ZVHandlerDoScript(ZVHandler *handler, ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column)
{
    if (handler == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVScriptPoint sp;
    if (!ZVScriptPointConstruct(sp, ctxt.object, handler->handler_list, handler, text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    sp.line = line > 0 ? uint16_t(line - 1) : 0;

    // Names a "do" text uses need no declaration, whatever the script's own setting.
    uint16_t declared_locals = handler->local_count;
    uint8_t explicit_variables = ZVExplicitVariables;
    ZVExplicitVariables = 0;
    ZVStatement *first = nullptr, *last = nullptr;
    bool parsed = true;
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusEndOfScript)
            break;
        if (status == kZVParseStatusError)
        {
            ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorDoBadStatement, line, column, text);
            parsed = false;
            break;
        }
        if (status == kZVParseStatusEndOfLine)
        {
            if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
                break;
            continue;
        }
        ZVStatement *statement = nullptr;
        const ZVKeywordEntry *row;
        if (type != kZVCharClassIdentifier)
        {
            ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorDoBadToken, line, column, ZVScriptPointGetTokenString(sp));
            parsed = false;
            break;
        }
        if (ZVScriptPointLookup(sp, kZVKeywordTableCommand, row) == kZVParseStatusNormal)
        {
            if (row->token_class != kZVTokenClassCommand)
            {
                ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorDoStructureWord, line, column,
                               ZVScriptPointGetTokenString(sp));
                parsed = false;
                break;
            }
            statement = ZVTheSyntaxFactory.Get().NewStatement(row->token_id);
        }
        else
            statement = new ZVHandlerCallStatement(ZVScriptPointGetTokenName(sp));
        if (statement == nullptr || statement->parse(sp) != kZVParseStatusNormal)
        {
            delete statement;
            ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorDoBadStatement, line, column, text);
            parsed = false;
            break;
        }
        ZVStatementListAppend(first, last, statement);
        if (SkipStatementEnd(sp) == kZVParseStatusError)
        {
            ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorDoBadLineEnd, line, column, nullptr);
            parsed = false;
            break;
        }
    }
    ZVExplicitVariables = explicit_variables;
    if (!parsed)
    {
        if (handler->executing == 0)
            ForgetLocalsFrom(handler, declared_locals);
        ZVStatementListDelete(first);
        ctxt.status = kZVExecStatusError;
        return;
    }

    ZVExecContext inner;
    ZVExecContextCopy(inner, ctxt);
    ZVExecStatus status = kZVExecStatusNormal;
    for (ZVStatement *statement = first; statement != nullptr; statement = statement->next)
    {
        inner.line = statement->line;
        inner.column = statement->column;
        inner.status = kZVExecStatusNormal;
        statement->exec(inner);
        status = inner.status;
        if (status != kZVExecStatusNormal || ZVExecAbort)
            break;
    }
    ZVExecContextDestroy(inner);
    ZVStatementListDelete(first);
    // Locals a text declares outside a running call would otherwise become the handler's own.
    if (handler->executing == 0)
        ForgetLocalsFrom(handler, declared_locals);
    if (status == kZVExecStatusError)
    {
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorDoStatementFailed, line, column);
        ctxt.status = kZVExecStatusError;
        return;
    }
    if (status == kZVExecStatusNormal && ZVTheDisplayHost.Get().CheckAbortKey())
    {
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorDoAbort, line, column);
        ctxt.status = kZVExecStatusError;
        return;
    }
    ctxt.status = status;
}

// ---- Descriptions -------------------------------------------------------------------------------

namespace
{

template <typename GetName>
bool JoinNames(uint32_t count, GetName get_name, ZVStringRef &r_names)
{
    ZVListRef list;
    if (!ZVListCreateMutable(',', list))
        return false;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVNameRef name = get_name(i);
        if (name != nullptr && !ZVListAppend(list, reinterpret_cast<ZVValueRef>(ZVNameGetString(name))))
        {
            ZVValueRelease(list);
            return false;
        }
    }
    if (ZVListCopyAsStringAndRelease(list, r_names))
        return true;
    ZVValueRelease(list);
    return false;
}

} // namespace

bool ZVHandlerGetParameterNames(ZVHandler *handler, ZVStringRef &r_names)
{
    return JoinNames(handler->parameter_count, [&](uint32_t i) { return handler->parameters[i].name; }, r_names);
}

bool ZVHandlerGetLocalNames(ZVHandler *handler, ZVStringRef &r_names)
{
    return JoinNames(handler->local_count, [&](uint32_t i) { return handler->locals[i].name; }, r_names);
}

bool ZVHandlerGetGlobalNames(ZVHandler *handler, ZVStringRef &r_names)
{
    return JoinNames(handler->global_count, [&](uint32_t i) { return handler->globals[i]->name; }, r_names);
}

bool ZVHandlerGetVariableNames(ZVHandler *handler, bool with_globals, ZVStringRef &r_names)
{
    ZVStringRef parts[4] = {nullptr, nullptr, nullptr, nullptr};
    ZVHandlerlist *list = handler->handler_list;
    bool made = ZVHandlerGetParameterNames(handler, parts[0]) && ZVHandlerGetLocalNames(handler, parts[1]) &&
                (list != nullptr ? ZVHandlerlistGetLocalNames(list, parts[2])
                                 : (parts[2] = ZVValueRetain(ZVEmptyString)) != nullptr);
    if (made && with_globals)
    {
        // The handler's globals, then the script's globals that are not among them.
        uint32_t script_count = list != nullptr ? list->global_count : 0;
        made = JoinNames(
            handler->global_count + script_count,
            [&](uint32_t i) -> ZVNameRef {
                if (i < handler->global_count)
                    return handler->globals[i]->name;
                ZVVariable *global = list->globals[i - handler->global_count];
                for (uint16_t j = 0; j < handler->global_count; j++)
                    if (handler->globals[j] == global)
                        return nullptr;
                return global->name;
            },
            parts[3]);
    }
    else if (made)
        parts[3] = ZVValueRetain(ZVEmptyString);
    if (made)
        made = ZVStringFormat(r_names, "%@\n%@\n%@\n%@", parts[0], parts[1], parts[2], parts[3]);
    for (ZVStringRef part : parts)
        ZVValueRelease(part);
    return made;
}

bool ZVHandlerGetParameter(ZVHandler *handler, ZVExecContext &ctxt, uint32_t index, ZVValueRef &r_value)
{
    if (index == 0)
    {
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVNameGetString(handler->name)));
        return true;
    }
    if (index > handler->parameter_container_count)
    {
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        return true;
    }
    return ZVContainerEval(handler->parameter_containers[index - 1], ctxt, r_value);
}

uint32_t ZVHandlerGetLineCount(ZVHandler *handler) { return ZVStatementListLineCount(handler->statements); }
