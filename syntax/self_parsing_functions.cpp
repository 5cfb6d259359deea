// The factory of the function classes that parse their own parameters, the parameter-chain parse
// they share, and the classes of "exists", "fontstyles", "intersect" and "keys", which take object
// chunks or special words. The conversion, search and system classes live beside this file
// (conversion_functions.cpp, search_functions.cpp, system_functions.cpp).

#include "syntax/self_parsing_functions.h"

#include <new>

#include "foundation/memory.h"
#include "foundation/value.h"
#include "modules/arrays_module.h"
#include "modules/interface_functions.h"
#include "modules/pasteboard.h"
#include "modules/text_module.h"
#include "script/chunk.h"
#include "syntax/core_statements.h"
#include "script/compile.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/parameter.h"
#include "syntax/function_frame.h"

namespace
{

enum : int32_t
{
    kTokenExists = 61,
    kTokenFontStyles = 73,
    kTokenIntersect = 95,
    kTokenKeys = 99,
};

enum : int32_t
{
    kTokenDragData = 118,
    kTokenClipboardData = 123,
};

const ZVExecMethodInfo kThereIsAnObjectMethod = {"Interface.ThereIsAnObject", 2};
const ZVExecMethodInfo kFontStylesMethod = {"Text.FontStyles", 3};
const ZVExecMethodInfo kIntersectMethod = {"Interface.Intersect", 3};
const ZVExecMethodInfo kIntersectWithThresholdMethod = {"Interface.IntersectWithThreshold", 4};
const ZVExecMethodInfo kDragDropKeysMethod = {"Pasteboard.DragDropKeys", 1};
const ZVExecMethodInfo kClipboardKeysMethod = {"Pasteboard.ClipboardKeys", 1};

void AddError(uint16_t code, ZVScriptPoint &sp) { ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp); }

// The next token, which must be of the class; otherwise it is put back.
bool NextIs(ZVScriptPoint &sp, ZVCharClass wanted)
{
    ZVCharClass type = 0;
    if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == wanted)
        return true;
    ZVScriptPointBackup(sp);
    return false;
}

// An object chunk at the script point.
bool ParseObjectChunk(ZVScriptPoint &sp, ZVExpression *&r_chunk)
{
    ZVCharClass type = 0;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    ZVScriptPointBackup(sp);
    r_chunk = ZVChunkCreateExpression();
    return r_chunk != nullptr && r_chunk->parse(sp, false) == kZVParseStatusNormal;
}

void SetBool(ZVExecValue &r_value, bool value)
{
    r_value.bool_value = value ? 1 : 0;
    r_value.type = kZVExecValueTagBool;
}

// "exists of" chunk, or "exists(" chunk ")". A chunk that names no object is false, never an error.
class ZVExistsFunction : public ZVExpression
{
public:
    ZVExpression *chunk = nullptr; // owned

    ~ZVExistsFunction() override { delete chunk; }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0) == kZVParseStatusNormal)
        {
            if (!ParseObjectChunk(sp, chunk))
            {
                AddError(142, sp);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        if (!NextIs(sp, kZVCharClassLeftParenthesis))
        {
            AddError(124, sp);
            return kZVParseStatusError;
        }
        if (!ParseObjectChunk(sp, chunk))
        {
            AddError(142, sp);
            return kZVParseStatusError;
        }
        if (!NextIs(sp, kZVCharClassRightParenthesis))
        {
            AddError(125, sp);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        ZVExpressionCompileWithArgs(trace, *this, kThereIsAnObjectMethod, {ZVCompileContainer(chunk)});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        bool exists = false;
        if (!ZVChunkEvalThereIsObject(chunk, ctxt, exists))
            exists = false;
        ctxt.status = kZVExecStatusNormal;
        SetBool(r_value, exists);
    }

    virtual void getmethodinfo(const ZVExecMethodInfo *&r_method) { r_method = &kThereIsAnObjectMethod; }
};

// fontStyles(name, size): the font name as a string (216), the size as unsigned (217).
class ZVFontStylesFunction : public ZVExpression
{
public:
    ZVExpression *name = nullptr; // owned
    ZVExpression *size = nullptr; // owned

    ~ZVFontStylesFunction() override
    {
        delete name;
        delete size;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        ZVExpression *arguments[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        if (ZVFunctionParseArguments(sp, false, 2, 2, arguments, count) != kZVParseStatusNormal)
        {
            AddError(139, sp);
            return kZVParseStatusError;
        }
        name = arguments[0];
        size = arguments[1];
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override { ZVExpressionCompileWithArgs(trace, *this, kFontStylesMethod, {name, size}); }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVStringRef font = nullptr;
        uint32_t points = 0;
        if (!ZVExecContextEvalExpr(ctxt, name, 216, font))
            return;
        if (ZVExecContextEvalExprKind8(ctxt, size, 217, points))
        {
            ZVTextEvalFontStyles(ctxt, font, points, r_value.stringref_value);
            if (!ZVExecStatusIsError(ctxt.status))
                r_value.type = kZVExecValueTagStringRef;
        }
        ZVValueRelease(font);
    }
};

// intersect(chunk, chunk [, threshold]).
class ZVIntersectFunction : public ZVExpression
{
public:
    ZVExpression *first = nullptr;     // owned
    ZVExpression *second = nullptr;    // owned
    ZVExpression *threshold = nullptr; // owned, optional

    ~ZVIntersectFunction() override
    {
        delete first;
        delete second;
        delete threshold;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        if (!NextIs(sp, kZVCharClassLeftParenthesis))
        {
            AddError(124, sp);
            return kZVParseStatusError;
        }
        if (!ParseObjectChunk(sp, first) || !NextIs(sp, kZVCharClassComma) || !ParseObjectChunk(sp, second))
        {
            AddError(202, sp);
            return kZVParseStatusError;
        }
        if (NextIs(sp, kZVCharClassComma) &&
            ZVScriptPointParseExpression(sp, false, false, threshold) != kZVParseStatusNormal)
        {
            AddError(202, sp);
            return kZVParseStatusError;
        }
        if (!NextIs(sp, kZVCharClassRightParenthesis))
        {
            AddError(125, sp);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        if (threshold != nullptr)
            ZVExpressionCompileWithArgs(trace, *this, kIntersectWithThresholdMethod.name,
                                        {ZVCompileContainer(first), ZVCompileContainer(second), threshold});
        else
            ZVExpressionCompileWithArgs(trace, *this, kIntersectMethod.name,
                                        {ZVCompileContainer(first), ZVCompileContainer(second)});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVObject *one = nullptr, *other = nullptr;
        uint32_t one_part = 0, other_part = 0;
        if (!ZVCommandEvalObject(ctxt, static_cast<ZVChunk *>(first), 202, one, one_part) ||
            !ZVCommandEvalObject(ctxt, static_cast<ZVChunk *>(second), 202, other, other_part))
            return;
        bool result = false;
        if (threshold != nullptr)
        {
            ZVStringRef text = nullptr;
            if (!ZVExecContextEvalExpr(ctxt, threshold, 202, text))
                return;
            ZVInterfaceEvalIntersectWithThreshold(ctxt, one, one_part, other, other_part, text, result);
            ZVValueRelease(text);
        }
        else
            ZVInterfaceEvalIntersect(ctxt, one, one_part, other, other_part, result);
        if (ZVExecStatusIsError(ctxt.status))
            return;
        SetBool(r_value, result);
    }
};

// The keys of an array, or of the drag data or clipboard data.
class ZVKeysFunction : public ZVExpression
{
public:
    ZVExpression *array = nullptr; // owned; none for the pasteboard forms
    int32_t pasteboard = 0;        // the property token of the pasteboard form

    ~ZVKeysFunction() override { delete array; }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        bool parenthesis = false;
        if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0) != kZVParseStatusNormal)
        {
            if (the || !NextIs(sp, kZVCharClassLeftParenthesis))
            {
                AddError(the ? 123 : 124, sp);
                return kZVParseStatusError;
            }
            parenthesis = true;
        }
        if (ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, kZVTokenClassThe, 0) == kZVParseStatusNormal)
        {
            ZVCharClass type = 0;
            const ZVKeywordEntry *row = nullptr;
            if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal ||
                ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) != kZVParseStatusNormal ||
                (row->token_id != kTokenDragData && row->token_id != kTokenClipboardData))
            {
                AddError(209, sp);
                return kZVParseStatusError;
            }
            pasteboard = row->token_id;
        }
        else if (ZVScriptPointParseExpression(sp, true, false, array) != kZVParseStatusNormal)
        {
            AddError(209, sp);
            return kZVParseStatusError;
        }
        if (parenthesis)
            NextIs(sp, kZVCharClassRightParenthesis);
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        if (array != nullptr)
            ZVExpressionCompileWithArgs(trace, *this, "Arrays.Keys", {array});
        else
            ZVExpressionCompileWithArgs(trace, *this, pasteboard == kTokenDragData ? kDragDropKeysMethod.name
                                                                                   : kClipboardKeysMethod.name, {});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        if (array == nullptr)
        {
            ZVStringRef keys = nullptr;
            if (pasteboard == kTokenDragData)
                ZVPasteboardEvalDragDropKeys(ctxt, keys);
            else
                ZVPasteboardEvalClipboardKeys(ctxt, keys);
            r_value.stringref_value = keys;
            r_value.type = kZVExecValueTagStringRef;
            return;
        }
        // A value that is no array has no keys.
        ZVArrayRef value = nullptr;
        ZVExecContextEvalExprAsArrayOrEmpty(ctxt, array, value);
        ZVStringRef keys = nullptr;
        ZVArraysEvalKeys(ctxt, value, keys);
        ZVValueRelease(value);
        if (ZVExecStatusIsError(ctxt.status))
        {
            ZVValueRelease(keys);
            return;
        }
        r_value.stringref_value = keys;
        r_value.type = kZVExecValueTagStringRef;
    }
};

} // namespace

ZVParseStatus ZVFunctionParseParameterChain(ZVScriptPoint &sp, ZVParameter *&r_chain, uint32_t &r_count)
{
    r_chain = nullptr;
    r_count = 0;
    if (!NextIs(sp, kZVCharClassLeftParenthesis))
    {
        AddError(124, sp);
        return kZVParseStatusError;
    }
    if (NextIs(sp, kZVCharClassRightParenthesis))
        return kZVParseStatusNormal;
    ZVParameter **tail = &r_chain;
    for (;;)
    {
        ZVParameter *parameter = nullptr;
        if (!ZVParameterCreate(parameter))
            return kZVParseStatusError;
        *tail = parameter;
        tail = &parameter->next;
        r_count++;
        ZVScriptPointGetErrorPosition(sp, parameter->line, parameter->column);
        if (ZVScriptPointParseExpression(sp, false, false, parameter->expression) != kZVParseStatusNormal)
        {
            AddError(122, sp);
            return kZVParseStatusError;
        }
        ZVCharClass type = 0;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusNormal && type == kZVCharClassRightParenthesis)
            return kZVParseStatusNormal;
        if (status != kZVParseStatusNormal || type != kZVCharClassComma)
        {
            AddError(status != kZVParseStatusNormal ? 125 : 126, sp);
            return kZVParseStatusError;
        }
    }
}

void ZVValueArrayRelease(ZVValueRef *values, uint32_t count)
{
    if (values == nullptr)
        return;
    for (uint32_t i = 0; i < count; i++)
        if (values[i] != nullptr)
            ZVValueRelease(values[i]);
    ZVMemoryDeallocate(values);
}

ZVExpression *ZVSelfParsingFunctionCreate(int32_t token)
{
    switch (token)
    {
    case kTokenExists:
        return new (std::nothrow) ZVExistsFunction();
    case kTokenFontStyles:
        return new (std::nothrow) ZVFontStylesFunction();
    case kTokenIntersect:
        return new (std::nothrow) ZVIntersectFunction();
    case kTokenKeys:
        return new (std::nothrow) ZVKeysFunction();
    default:
        break;
    }
    ZVExpression *(*const families[])(int32_t) = {ZVConversionFunctionCreate, ZVSearchFunctionCreate,
                                                  ZVSystemFunctionCreate};
    for (ZVExpression *(*create)(int32_t) : families)
        if (ZVExpression *function = create(token))
            return function;
    return nullptr;
}
