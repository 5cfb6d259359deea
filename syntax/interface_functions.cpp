// The interface and object functions that parse their own operands: the mouse, the selected
// button and the selected text chunks, the owner of an object, the top stack, the value of an
// expression (in an object's context or the running handler's), within, controlAtLoc,
// measureText, textHeightSum and fontNames. Each evaluates its operands with its own error codes
// and calls one module routine: "value" reaches the Engine module, the rest the Interface,
// Legacy and Text modules.

#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "modules/engine_exec.h"
#include "modules/interface_functions.h"
#include "modules/interface_objects.h"
#include "modules/legacy.h"
#include "modules/text_module.h"
#include "objects/property_table.h"
#include "script/compile.h"
#include "script/syntax_trace.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/exec_value.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/scanner.h"
#include "script/statement.h"
#include "script/object_services.h"
#include "syntax/core_statements.h"
#include "syntax/function_frame.h"

namespace
{

enum : int32_t
{
    kTokenFontNames = 71,
    kTokenMouse = 128,
    kTokenOwner = 155,
    kTokenSelectedButton = 188,
    kTokenSelectedChunk = 189,
    kTokenSelectedLine = 192,
    kTokenSelectedLoc = 193,
    kTokenSelectedText = 194,
    kTokenTextHeightSum = 231,
    kTokenTopStack = 236,
    kTokenValue = 246,
    kTokenWithin = 252,
    kTokenControlAtLoc = 261,
    kTokenControlAtScreenLoc = 262,
    kTokenMeasureText = 264,
    kTokenMeasureUnicodeText = 265,
};

// The owner words of the show table.
enum : int32_t
{
    kShowBackground = 3,
    kShowCard = 5,
};

void AddError(uint16_t code, ZVScriptPoint &sp) { ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp); }

ZVParseStatus Fail(uint16_t code, ZVScriptPoint &sp)
{
    AddError(code, sp);
    return kZVParseStatusError;
}

// The next token, which must be of the class; otherwise it is put back.
bool NextIs(ZVScriptPoint &sp, ZVCharClass wanted)
{
    ZVCharClass type = 0;
    if (ZVScriptPointNext(sp, type) == kZVParseStatusNormal && type == wanted)
        return true;
    ZVScriptPointBackup(sp);
    return false;
}

// An object chunk at the script point; a failed one is still handed out for the owner to delete.
bool ParseObjectChunk(ZVScriptPoint &sp, ZVChunk *&r_chunk)
{
    ZVCharClass type = 0;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    ZVScriptPointBackup(sp);
    r_chunk = ZVChunkCreate(false);
    return r_chunk != nullptr && r_chunk->parse(sp, false) == kZVParseStatusNormal;
}

bool ParseFactor(ZVScriptPoint &sp, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(sp, true, false, r_expression) == kZVParseStatusNormal;
}

// An expression that a comma ends; there must be one.
bool ParseOperand(ZVScriptPoint &sp, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(sp, false, false, r_expression) == kZVParseStatusNormal &&
           r_expression != nullptr;
}

// "f()" or "f(x)" (none for "the f"); the code on any failure.
ZVParseStatus ParseOptionalArgument(ZVScriptPoint &sp, bool the, uint16_t code, ZVExpression *&r_argument)
{
    if (the)
        return kZVParseStatusNormal;
    ZVExpression *arguments[kZVFunctionMaximumArguments];
    uint32_t count = 0;
    if (ZVFunctionParseArguments(sp, false, 0, 1, arguments, count) != kZVParseStatusNormal)
        return Fail(code, sp);
    r_argument = count == 1 ? arguments[0] : nullptr;
    return kZVParseStatusNormal;
}

// Which function an optional-operand function is.
enum : uint8_t
{
    kOptionalMouse,
    kOptionalTopStack,
    kOptionalFontNames,
};

// mouse, topStack and fontNames: one optional operand. The mouse and the top stack answer here;
// the nth top stack (the windows' stacking order) and the font names need the window system.
class ZVOptionalOperandFunction : public ZVExpression
{
public:
    uint8_t which = kOptionalMouse;
    ZVExpression *operand = nullptr;
    uint16_t parse_error;
    int32_t exec_error;
    bool unsigned_operand; // else a string
    ZVExecMethodInfo plain;
    ZVExecMethodInfo with_operand;

    ZVOptionalOperandFunction(uint8_t p_which, uint16_t p_parse_error, int32_t p_exec_error, bool p_unsigned,
                              ZVExecMethodInfo p_plain, ZVExecMethodInfo p_with)
        : which(p_which), parse_error(p_parse_error), exec_error(p_exec_error), unsigned_operand(p_unsigned), plain(p_plain),
          with_operand(p_with)
    {
    }
    ~ZVOptionalOperandFunction() override { delete operand; }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        return ParseOptionalArgument(sp, the, parse_error, operand);
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        const ZVExecMethodInfo &method = operand != nullptr ? with_operand : plain;
        if (operand != nullptr)
            ZVExpressionCompileWithArgs(trace, *this, method.name, {operand});
        else
            ZVExpressionCompileWithArgs(trace, *this, method.name, {});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        uint32_t number = 0;
        ZVStringRef text = nullptr;
        if (operand != nullptr)
        {
            if (unsigned_operand)
            {
                if (!ZVExecContextEvalExprKind8(ctxt, operand, exec_error, number))
                    return;
            }
            else if (!ZVExecContextEvalExpr(ctxt, operand, exec_error, text))
                return;
        }
        if (which == kOptionalFontNames)
        {
            ZVTextEvalFontNames(ctxt, text, r_value.stringref_value);
            ZVValueRelease(text);
            r_value.type = kZVExecValueTagStringRef;
            return;
        }
        ZVValueRelease(text);
        if (which == kOptionalMouse)
        {
            ZVInterfaceEvalMouse(ctxt, number, r_value.nameref_value);
            r_value.type = kZVExecValueTagNameRef;
            return;
        }
        if (which == kOptionalTopStack)
        {
            if (operand == nullptr)
                ZVInterfaceEvalTopStack(ctxt, r_value.stringref_value);
            else
                ZVInterfaceEvalTopStackOf(ctxt, number, r_value.stringref_value);
            r_value.type = kZVExecValueTagStringRef;
            return;
        }
        ZVFunctionRoutineNotAvailable(ctxt, operand != nullptr ? with_operand : plain);
    }
};

// selectedButton of [background | card] family n [of object].
class ZVSelectedButtonFunction : public ZVExpression
{
public:
    ZVExpression *family = nullptr;
    ZVChunk *object = nullptr;
    bool background = false;

    ~ZVSelectedButtonFunction() override
    {
        delete family;
        delete object;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        if (!ZVCommandSkipOf(sp))
            return Fail(123, sp);
        if (ZVScriptPointSkipToken(sp, kZVKeywordTableShow, kZVTokenClassWord, kShowBackground) == kZVParseStatusNormal)
            background = true;
        else
            ZVScriptPointSkipToken(sp, kZVKeywordTableShow, kZVTokenClassWord, kShowCard);
        ZVCharClass type = 0;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassIdentifier ||
            !ZVScriptPointTokenIs(sp, "family"))
        {
            ZVScriptPointBackup(sp);
            return Fail(367, sp);
        }
        if (!ParseFactor(sp, family))
            return Fail(122, sp);
        if (ZVCommandSkipOf(sp) && !ParseObjectChunk(sp, object))
            return Fail(368, sp);
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        if (object != nullptr)
            ZVExpressionCompileWithArgs(trace, *this, "Legacy.SelectedButtonOf", {family, object});
        else
            ZVExpressionCompileWithArgs(trace, *this, "Legacy.SelectedButton", {family});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        int32_t number;
        if (!ZVExecContextEvalExprKind9(ctxt, family, 526, number))
            return;
        ZVObject *target;
        uint32_t part;
        if (object != nullptr && !ZVCommandEvalObject(ctxt, object, 527, target, part))
            return;
        if (object != nullptr)
            ZVLegacyEvalSelectedButtonOf(ctxt, number, target, background, r_value.stringref_value);
        else
            ZVLegacyEvalSelectedButton(ctxt, number, background, r_value.stringref_value);
        if (r_value.stringref_value != nullptr)
            r_value.type = kZVExecValueTagStringRef;
    }
};

// selectedChunk, selectedLine, selectedLoc, selectedText: "the f [of object]", "f()", "f(object)".
class ZVSelectedFunction : public ZVExpression
{
public:
    ZVChunk *object = nullptr;
    ZVExecMethodInfo plain;
    ZVExecMethodInfo of;

    ZVSelectedFunction(ZVExecMethodInfo p_plain, ZVExecMethodInfo p_of) : plain(p_plain), of(p_of) {}
    ~ZVSelectedFunction() override { delete object; }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        // "of" and an object are taken with or without "the".
        if (ZVCommandSkipOf(sp))
            return ParseObjectChunk(sp, object) ? kZVParseStatusNormal : Fail(142, sp);
        if (the)
            return kZVParseStatusNormal;
        if (!NextIs(sp, kZVCharClassLeftParenthesis))
            return Fail(124, sp);
        if (NextIs(sp, kZVCharClassRightParenthesis))
            return kZVParseStatusNormal;
        if (!ParseObjectChunk(sp, object))
            return Fail(142, sp);
        if (!NextIs(sp, kZVCharClassRightParenthesis))
            return Fail(125, sp);
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        if (object != nullptr)
            ZVExpressionCompileWithArgs(trace, *this, of.name, {object});
        else
            ZVExpressionCompileWithArgs(trace, *this, plain.name, {});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVObject *target;
        uint32_t part;
        if (object != nullptr && !ZVCommandEvalObject(ctxt, object, 525, target, part))
            return;
        const ZVExecMethodInfo &method = object != nullptr ? of : plain;
        void (*routine)(ZVExecContext &, ZVStringRef &) = nullptr;
        void (*routine_of)(ZVExecContext &, ZVObject *, uint32_t, ZVStringRef &) = nullptr;
        if (strcmp(plain.name, "Interface.SelectedChunk") == 0)
            routine = ZVInterfaceEvalSelectedChunk, routine_of = ZVInterfaceEvalSelectedChunkOf;
        else if (strcmp(plain.name, "Interface.SelectedLine") == 0)
            routine = ZVInterfaceEvalSelectedLine, routine_of = ZVInterfaceEvalSelectedLineOf;
        else if (strcmp(plain.name, "Interface.SelectedText") == 0)
            routine = ZVInterfaceEvalSelectedText, routine_of = ZVInterfaceEvalSelectedTextOf;
        else if (strcmp(plain.name, "Interface.SelectedLoc") == 0)
            routine = ZVInterfaceEvalSelectedLoc, routine_of = ZVInterfaceEvalSelectedLocOf;
        if (routine == nullptr)
        {
            ZVFunctionRoutineNotAvailable(ctxt, method);
            return;
        }
        ZVStringRef text = nullptr;
        if (object != nullptr)
            routine_of(ctxt, target, part, text);
        else
            routine(ctxt, text);
        if (ZVExecStatusIsError(ctxt.status) || text == nullptr)
        {
            ZVValueRelease(text);
            return;
        }
        r_value.stringref_value = text;
        r_value.type = kZVExecValueTagStringRef;
    }
};

// owner and textHeightSum: "the f of object" or "f(object)".
class ZVObjectFunction : public ZVExpression
{
public:
    ZVChunk *object = nullptr;
    int32_t exec_error; // 0: the object's own failure stands
    ZVExecMethodInfo method;

    ZVObjectFunction(int32_t p_exec_error, ZVExecMethodInfo p_method) : exec_error(p_exec_error), method(p_method) {}
    ~ZVObjectFunction() override { delete object; }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        if (ZVCommandSkipOf(sp))
        {
            if (!ParseObjectChunk(sp, object))
                return Fail(142, sp);
            return kZVParseStatusNormal;
        }
        if (!NextIs(sp, kZVCharClassLeftParenthesis))
            return Fail(124, sp);
        if (!ParseObjectChunk(sp, object))
            return Fail(142, sp);
        if (!NextIs(sp, kZVCharClassRightParenthesis))
            return Fail(125, sp);
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override { ZVExpressionCompileWithArgs(trace, *this, method.name, {object}); }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVObject *target;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, object, exec_error, target, part))
            return;
        if (exec_error != 0)
        {
            ZVLegacyEvalTextHeightSum(ctxt, target, part, r_value);
            return;
        }
        // The owner is what the object's "owner" property says: a control's card or group, a
        // card's stack, a substack's main stack, nothing for a main stack.
        const uint32_t kOwnerProperty = 354;
        if (!ZVObjectReadProperty(target, ctxt, part, kOwnerProperty, nullptr, false, r_value) &&
            !ZVExecStatusIsError(ctxt.status))
            ctxt.status = kZVExecStatusError;
    }
};

// value: "the value of x" (one factor), "value(x)", "value(x, object)".
class ZVValueFunction : public ZVExpression
{
public:
    ZVExpression *text = nullptr;
    ZVChunk *object = nullptr;

    ~ZVValueFunction() override
    {
        delete text;
        delete object;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        if (ZVCommandSkipOf(sp))
        {
            if (!ParseFactor(sp, text))
                return Fail(440, sp);
            return kZVParseStatusNormal;
        }
        if (!NextIs(sp, kZVCharClassLeftParenthesis))
            return Fail(124, sp);
        if (NextIs(sp, kZVCharClassRightParenthesis))
            return kZVParseStatusNormal; // value() is empty
        if (!ParseOperand(sp, text))
            return Fail(440, sp);
        if (NextIs(sp, kZVCharClassRightParenthesis))
            return kZVParseStatusNormal;
        if (!NextIs(sp, kZVCharClassComma))
            return Fail(125, sp);
        if (!ParseObjectChunk(sp, object))
            return Fail(441, sp);
        if (!NextIs(sp, kZVCharClassRightParenthesis) && !NextIs(sp, kZVCharClassComma))
            return Fail(125, sp);
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override
    {
        if (object != nullptr)
            ZVExpressionCompileWithArgs(trace, *this, "Engine.ValueWithObject", {text, object});
        else
            ZVExpressionCompileWithArgs(trace, *this, "Engine.Value", {text});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVStringRef source = nullptr;
        if (text != nullptr && !ZVExecContextEvalExpr(ctxt, text, 617, source))
            return;
        if (source == nullptr)
            source = ZVValueRetain(ZVEmptyString);
        ZVObject *target = nullptr;
        uint32_t part = 0;
        if (object != nullptr && !ZVCommandEvalObject(ctxt, object, 619, target, part))
        {
            ZVValueRelease(source);
            return;
        }
        ZVValueRef value = nullptr;
        ctxt.status = kZVExecStatusNormal;
        if (target != nullptr)
            ZVEngineEvalValueWithObject(ctxt, source, target, value);
        else
            ZVEngineEvalValue(ctxt, source, value);
        ZVValueRelease(source);
        if (ZVFunctionStatusFailed(ctxt) || value == nullptr)
        {
            ZVValueRelease(value);
            if (!ZVFunctionStatusFailed(ctxt))
                ctxt.status = kZVExecStatusError;
            return;
        }
        r_value.valueref_value = value;
        r_value.type = kZVExecValueTagValueRef;
    }
};

// within(object, point).
class ZVWithinFunction : public ZVExpression
{
public:
    ZVChunk *object = nullptr;
    ZVExpression *point = nullptr;

    ~ZVWithinFunction() override
    {
        delete object;
        delete point;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        if (!NextIs(sp, kZVCharClassLeftParenthesis))
            return Fail(124, sp);
        if (!ParseObjectChunk(sp, object))
            return Fail(451, sp);
        if (!NextIs(sp, kZVCharClassComma) || !ParseFactor(sp, point))
            return Fail(452, sp);
        if (!NextIs(sp, kZVCharClassRightParenthesis))
            return Fail(125, sp);
        return kZVParseStatusNormal;
    }

    void compile(ZVSyntaxTrace &trace) override { ZVExpressionCompileWithArgs(trace, *this, "Interface.Within", {object, point}); }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVObject *target;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, object, 627, target, part))
            return;
        ZVPoint location;
        if (!ZVExecContextEvalExprKind14(ctxt, point, 628, location))
            return;
        bool within = false;
        ZVInterfaceEvalWithin(ctxt, target, part, location, within);
        r_value.bool_value = within;
        r_value.type = kZVExecValueTagBool;
    }
};

// controlAtLoc(point) and controlAtScreenLoc(point).
class ZVControlAtLocFunction : public ZVExpression
{
public:
    ZVExpression *point = nullptr;
    bool screen;

    explicit ZVControlAtLocFunction(bool p_screen) : screen(p_screen) {}
    ~ZVControlAtLocFunction() override { delete point; }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        ZVExpression *arguments[kZVFunctionMaximumArguments];
        uint32_t count = 0;
        if (ZVFunctionParseArguments(sp, the, 1, 1, arguments, count) != kZVParseStatusNormal)
            return Fail(522, sp);
        point = arguments[0];
        return kZVParseStatusNormal;
    }

    // Compiled as a one-parameter function; the screen flag chooses the descriptor.
    void compile(ZVSyntaxTrace &trace) override
    {
        static const ZVExecMethodInfo kControlAtLoc = {"Interface.ControlAtLoc", 2};
        static const ZVExecMethodInfo kControlAtScreenLoc = {"Interface.ControlAtScreenLoc", 2};
        ZVExpressionCompileWithArgs(trace, *this, screen ? kControlAtScreenLoc : kControlAtLoc, {point});
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVPoint location;
        if (!ZVExecContextEvalExprKind14(ctxt, point, 777, location))
            return;
        ZVInterfaceEvalControlAtLoc(ctxt, location, screen, r_value.stringref_value);
        if (r_value.stringref_value == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        r_value.type = kZVExecValueTagStringRef;
    }
};

// measureText(text, object [, mode]) and measureUnicodeText.
class ZVMeasureTextFunction : public ZVExpression
{
public:
    ZVExpression *text = nullptr;
    ZVChunk *object = nullptr;
    ZVExpression *mode = nullptr;
    bool unicode;

    explicit ZVMeasureTextFunction(bool p_unicode) : unicode(p_unicode) {}
    ~ZVMeasureTextFunction() override
    {
        delete text;
        delete object;
        delete mode;
    }

    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override
    {
        initpoint(sp);
        if (!NextIs(sp, kZVCharClassLeftParenthesis))
            return Fail(124, sp);
        if (!ParseFactor(sp, text))
            return Fail(532, sp);
        if (!NextIs(sp, kZVCharClassComma) || !ParseObjectChunk(sp, object))
            return Fail(531, sp);
        if (NextIs(sp, kZVCharClassRightParenthesis))
            return kZVParseStatusNormal;
        if (!NextIs(sp, kZVCharClassComma))
            return Fail(125, sp);
        if (!ParseFactor(sp, mode))
            return Fail(533, sp);
        if (!NextIs(sp, kZVCharClassRightParenthesis) && !NextIs(sp, kZVCharClassComma))
            return Fail(125, sp);
        return kZVParseStatusNormal;
    }

    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVObject *target;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, object, 797, target, part))
            return;
        ZVStringRef string = nullptr, form = nullptr;
        bool ok = ZVExecContextEvalExpr(ctxt, text, 73, string);
        ok = ok && (mode == nullptr || ZVExecContextEvalExpr(ctxt, mode, 73, form));
        if (ok)
            ZVTextMeasureText(ctxt, target, part, string, form, r_value.stringref_value);
        ZVValueRelease(string);
        ZVValueRelease(form);
        if (ok && r_value.stringref_value != nullptr)
            r_value.type = kZVExecValueTagStringRef;
    }
};

} // namespace

ZVExpression *ZVInterfaceFunctionCreate(int32_t token)
{
    switch (token)
    {
    case kTokenMouse:
        return new (std::nothrow)
            ZVOptionalOperandFunction(kOptionalMouse, 246, 323, true, {"Interface.Mouse", 2}, {"Interface.Mouse", 2});
    case kTokenTopStack:
        return new (std::nothrow) ZVOptionalOperandFunction(kOptionalTopStack, 421, 598, true,
                                                            {"Interface.TopStack", 1}, {"Interface.TopStackOf", 2});
    case kTokenFontNames:
        return new (std::nothrow) ZVOptionalOperandFunction(kOptionalFontNames, 141, 214, false,
                                                            {"Text.FontNames", 2}, {"Text.FontNames", 2});
    case kTokenSelectedButton:
        return new (std::nothrow) ZVSelectedButtonFunction();
    case kTokenSelectedChunk:
        return new (std::nothrow) ZVSelectedFunction({"Interface.SelectedChunk", 1}, {"Interface.SelectedChunkOf", 3});
    case kTokenSelectedLine:
        return new (std::nothrow) ZVSelectedFunction({"Interface.SelectedLine", 1}, {"Interface.SelectedLineOf", 3});
    case kTokenSelectedLoc:
        return new (std::nothrow) ZVSelectedFunction({"Interface.SelectedLoc", 1}, {"Interface.SelectedLocOf", 3});
    case kTokenSelectedText:
        return new (std::nothrow) ZVSelectedFunction({"Interface.SelectedText", 1}, {"Interface.SelectedTextOf", 3});
    case kTokenOwner:
        return new (std::nothrow) ZVObjectFunction(0, {"Engine.Owner", 3});
    case kTokenTextHeightSum:
        return new (std::nothrow) ZVObjectFunction(590, {"Legacy.TextHeightSum", 3});
    case kTokenValue:
        return new (std::nothrow) ZVValueFunction();
    case kTokenWithin:
        return new (std::nothrow) ZVWithinFunction();
    case kTokenControlAtLoc:
    case kTokenControlAtScreenLoc:
        return new (std::nothrow) ZVControlAtLocFunction(token == kTokenControlAtScreenLoc);
    case kTokenMeasureText:
    case kTokenMeasureUnicodeText:
        return new (std::nothrow) ZVMeasureTextFunction(token == kTokenMeasureUnicodeText);
    default:
        return nullptr;
    }
}
