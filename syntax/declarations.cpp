// The declaration statements. A declaration inside a handler goes to the handler, one at script
// level to the handler list; a script local declared without a value is an ordinary empty
// variable of the script (the handler list makes it), visible to all of its handlers.

#include "syntax/declarations.h"

#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "foundation/value.h"
#include "script/expression.h"
#include "script/handler.h"
#include "script/handler_list.h"
#include "script/variable.h"
#include "syntax/statement_frame.h"

namespace
{

// The current token as a declarable name: an identifier that is neither a word of the factor
// table nor a built-in constant.
bool IsDeclarableName(ZVScriptPoint &sp, ZVCharClass type)
{
    if (type != kZVCharClassIdentifier)
        return false;
    const ZVKeywordEntry *row;
    if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal)
        return false;
    const ZVScriptConstant *constant;
    return ZVScriptPointLookupConstant(sp, constant) != kZVParseStatusNormal;
}

void AddError(ZVScriptPoint &sp, uint16_t code) { ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp); }

// After a name: 1 for another name, 3 for the end of the statement, 0 after an error.
ZVParseStatus NextName(ZVScriptPoint &sp, ZVCharClass &r_type)
{
    ZVParseStatus status = ZVScriptPointNext(sp, r_type);
    if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
        return kZVParseStatusEndOfScript;
    if (status != kZVParseStatusNormal || r_type != kZVCharClassComma)
    {
        AddError(sp, 399);
        return kZVParseStatusError;
    }
    status = ZVScriptPointNext(sp, r_type);
    if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
        return kZVParseStatusEndOfScript;
    return status;
}

bool IsAlreadyDeclared(ZVScriptPoint &sp, ZVNameRef name, bool constant)
{
    if (constant)
    {
        ZVExpression *literal = nullptr;
        ZVParseStatus found = kZVParseStatusNoMatch;
        if (sp.handler != nullptr)
            found = ZVHandlerFindConstant(sp.handler, name, literal);
        if (found != kZVParseStatusNormal && sp.handlers != nullptr)
            found = ZVHandlerlistFindConstant(sp.handlers, name, literal);
        delete literal;
        return found == kZVParseStatusNormal;
    }
    ZVVariableReference *reference = nullptr;
    ZVParseStatus found = sp.handler != nullptr ? ZVHandlerFindVariable(sp.handler, name, reference)
                          : sp.handlers != nullptr ? ZVHandlerlistFindVariable(sp.handlers, name, false, reference)
                                                   : kZVParseStatusNoMatch;
    delete reference;
    return found == kZVParseStatusNormal;
}

// The initial value after "=": the token's own text, with a sign joined to a number.
bool ParseInitialValue(ZVScriptPoint &sp, uint16_t code, ZVValueRef &r_value)
{
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
    {
        AddError(sp, code);
        return false;
    }
    if (type == kZVCharClassMinus || (type == kZVCharClassOperator && ZVScriptPointTokenIs(sp, "+")))
    {
        bool minus = type == kZVCharClassMinus;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassNumber)
        {
            AddError(sp, code);
            return false;
        }
        ZVStringRef digits;
        if (!ZVScriptPointCopyTokenString(sp, digits))
            return false;
        if (!minus)
        {
            r_value = reinterpret_cast<ZVValueRef>(digits);
            return true;
        }
        ZVStringRef text;
        bool made = ZVStringFormat(text, "-%@", digits);
        ZVValueRelease(digits);
        if (!made)
            return false;
        r_value = reinterpret_cast<ZVValueRef>(text);
        return true;
    }
    if (ZVExplicitVariables && type != kZVCharClassNumber && type != kZVCharClassQuote)
    {
        const char *text;
        if (!ZVScriptPointLookupConstantText(sp, text) || !ZVScriptPointTokenIs(sp, text))
        {
            AddError(sp, code);
            return false;
        }
    }
    ZVStringRef text;
    if (!ZVScriptPointCopyTokenString(sp, text))
        return false;
    r_value = reinterpret_cast<ZVValueRef>(text);
    return true;
}

} // namespace

ZVParseStatus ZVGlobalStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    while (status == kZVParseStatusNormal)
    {
        if (!IsDeclarableName(sp, type))
        {
            AddError(sp, 148);
            return kZVParseStatusError;
        }
        ZVNameRef name = ZVScriptPointGetTokenName(sp);
        bool added = sp.handler != nullptr    ? ZVHandlerAddGlobal(sp.handler, name)
                     : sp.handlers != nullptr ? ZVHandlerlistAddGlobal(sp.handlers, name)
                                              : false;
        if (!added)
        {
            AddError(sp, 148);
            return kZVParseStatusError;
        }
        status = NextName(sp, type);
    }
    return status == kZVParseStatusError ? kZVParseStatusError : kZVParseStatusNormal;
}

ZVParseStatus ZVLocalStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    uint16_t value_code = constant ? 56 : 218;
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    while (status == kZVParseStatusNormal)
    {
        if (!IsDeclarableName(sp, type))
        {
            AddError(sp, 219);
            return kZVParseStatusError;
        }
        ZVNameRef name = ZVValueRetain(ZVScriptPointGetTokenName(sp));
        bool is_it = ZVScriptPointTokenIs(sp, "it");
        if ((!is_it && IsAlreadyDeclared(sp, name, constant != 0)) ||
            (ZVExplicitVariables && ZVVariableLookupGlobal(name) != nullptr))
        {
            ZVValueRelease(name);
            AddError(sp, 220);
            return kZVParseStatusError;
        }
        ZVValueRef initial = nullptr;
        if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassBinaryOperator, kZVOperatorEqual) ==
            kZVParseStatusNormal)
        {
            if (!ParseInitialValue(sp, value_code, initial))
            {
                ZVValueRelease(name);
                return kZVParseStatusError;
            }
        }
        else if (constant)
        {
            ZVValueRelease(name);
            AddError(sp, 57);
            return kZVParseStatusError;
        }
        bool declared;
        if (constant)
            declared = sp.handler != nullptr    ? ZVHandlerAddConstant(sp.handler, name, initial)
                       : sp.handlers != nullptr ? ZVHandlerlistAddConstant(sp.handlers, name, initial)
                                                : false;
        else
        {
            ZVVariableReference *reference = nullptr;
            declared = sp.handler != nullptr ? ZVHandlerNewLocal(sp.handler, name, initial, reference)
                       : sp.handlers != nullptr
                           ? ZVHandlerlistNewScriptLocal(sp.handlers, name, initial, true, reference)
                           : false;
            delete reference;
        }
        ZVValueRelease(initial);
        ZVValueRelease(name);
        if (!declared)
        {
            AddError(sp, 219);
            return kZVParseStatusError;
        }
        status = NextName(sp, type);
    }
    return status == kZVParseStatusError ? kZVParseStatusError : kZVParseStatusNormal;
}
