// The control statements: if, repeat, switch, try, throw, exit, next, pass, break and return. The
// compound ones read their own statement chains line by line up to their "end" line and run
// them through the statement loop's operations (script/handler_call.h); the simple ones only
// leave a status.
#pragma once

#include "script/handler_call.h"
#include "script/statement.h"

class ZVExpression;
class ZVVariableReference;

// The command tokens of the control statements.
enum : int32_t
{
    kZVCommandTokenBreak = 7,
    kZVCommandTokenExit = 38,
    kZVCommandTokenIf = 51,
    kZVCommandTokenNext = 68,
    kZVCommandTokenPass = 72,
    kZVCommandTokenRepeat = 92,
    kZVCommandTokenReturn = 99,
    kZVCommandTokenSwitch = 117,
    kZVCommandTokenThrow = 118,
    kZVCommandTokenTry = 121,
};

class ZVIfStatement : public ZVStatement
{
public:
    ZVExpression *condition = nullptr;
    ZVStatement *then_statements = nullptr;
    ZVStatement *else_statements = nullptr;

    ~ZVIfStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override;
};

// The forms of repeat: the ids of the repeat-form keyword table, 2 also the count form.
typedef uint8_t ZVRepeatForm;
enum : ZVRepeatForm
{
    kZVRepeatFormEach = 1,
    kZVRepeatFormFor = 2,
    kZVRepeatFormForever = 3,
    kZVRepeatFormStep = 4,
    kZVRepeatFormUntil = 5,
    kZVRepeatFormWhile = 6,
    kZVRepeatFormWith = 7,
};

class ZVRepeatStatement : public ZVStatement
{
public:
    ZVRepeatForm form = kZVRepeatFormForever;
    ZVExpression *start = nullptr;
    ZVExpression *end = nullptr; // also the count, the condition and the for-each container
    ZVVariableReference *variable = nullptr;
    double step_value = 0;
    ZVExpression *step = nullptr;
    ZVStatement *statements = nullptr;
    ZVRepeatUnit unit = 0;

    ~ZVRepeatStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override;
};

class ZVSwitchStatement : public ZVStatement
{
public:
    ZVExpression *value = nullptr;  // none: the cases are conditions
    ZVExpression **cases = nullptr; // owned, with their expressions
    uint16_t *case_starts = nullptr; // per case, the index of its first statement
    uint16_t case_count = 0;
    int16_t default_index = -1;
    ZVStatement *statements = nullptr;

    ~ZVSwitchStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override;
};

class ZVTryStatement : public ZVStatement
{
public:
    ZVStatement *try_statements = nullptr;
    ZVStatement *catch_statements = nullptr;
    ZVStatement *finally_statements = nullptr;
    ZVVariableReference *error_variable = nullptr;

    ~ZVTryStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override;
};

class ZVThrowStatement : public ZVStatement
{
public:
    ZVExpression *value = nullptr;

    ~ZVThrowStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override { return 0; }
};

class ZVExitStatement : public ZVStatement
{
public:
    ZVExecStatus kind = kZVExecStatusExitHandler;

    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override { return 0; }
};

class ZVNextStatement : public ZVStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override { return 0; }
};

class ZVPassStatement : public ZVStatement
{
public:
    uint8_t to_top = 0;

    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override { return 0; }
};

class ZVBreakStatement : public ZVStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    uint32_t linecount() override { return 0; }
};

class ZVReturnStatement : public ZVStatement
{
public:
    ZVExpression *value = nullptr;
    ZVExpression *url_result = nullptr;          // "with url" an expression
    ZVVariableReference *url_variable = nullptr; // "with url" an existing variable

    ~ZVReturnStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
    uint32_t linecount() override { return 0; }
};
