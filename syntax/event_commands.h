// The event and message commands: click, drag and type simulate input; focus, beep, breakpoint,
// cancel and move; send and call hand a message to an object (now or after a delay) or to
// another program; dispatch sends a command or function with parameters bound by reference;
// insert puts an object's script into the front or back scripts; reply, request and accept talk
// to other programs and sockets. Each parses its operands, evaluates them with its own error
// codes and calls one module routine, which its module declares (modules/).
#pragma once

#include "script/exec_value.h"
#include "script/syntax_services.h"
#include "script/statement.h"

class ZVExpression;
class ZVChunk;
struct ZVParameter;

class ZVClickStatement : public ZVStatement
{
public:
    ZVExpression *button = nullptr; // none: the default button
    ZVExpression *point = nullptr;
    uint16_t modifiers = 0;
    uint16_t default_button = 1;

    ~ZVClickStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVDragStatement : public ZVStatement
{
public:
    ZVExpression *button = nullptr;
    ZVExpression *from = nullptr;
    ZVExpression *to = nullptr;
    uint16_t modifiers = 0;
    uint16_t default_button = 1;

    ~ZVDragStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVTypeStatement : public ZVStatement
{
public:
    ZVExpression *text = nullptr;
    uint16_t modifiers = 0;

    ~ZVTypeStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVFocusStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr; // none: "focus on nothing"

    ~ZVFocusStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVBeepStatement : public ZVStatement
{
public:
    ZVExpression *count = nullptr; // none: once

    ~ZVBeepStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVBreakpointStatement : public ZVStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVCancelStatement : public ZVStatement
{
public:
    ZVExpression *id = nullptr; // none: "cancel printing"

    ~ZVCancelStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVMoveStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr;
    ZVExpression *from = nullptr;   // none: move along the points
    ZVExpression *to = nullptr;     // the to point, or the list of points
    ZVExpression *duration = nullptr;
    uint32_t unit = 0; // 125 milliseconds, 187 seconds, 232 ticks; 0 without a duration
    bool relative = false;
    bool messages = true;
    bool waiting = true;

    ~ZVMoveStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// "send" and "call": one class, told apart by the send flag.
class ZVSendStatement : public ZVStatement
{
public:
    ZVExpression *message = nullptr;
    ZVExpression *event_type = nullptr; // the program form's "with" expression
    ZVChunk *target = nullptr;          // none: the current object
    ZVExpression *program = nullptr;    // the program (program form) or the delay (object form)
    uint32_t unit = 0;
    bool to_program = false;
    bool reply = true;
    bool send;

    explicit ZVSendStatement(bool p_send = true) : send(p_send) {}
    ~ZVSendStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVDispatchStatement : public ZVStatement
{
public:
    ZVExpression *message = nullptr;
    ZVChunk *target = nullptr;
    ZVParameter *parameters = nullptr; // owned chain
    bool function = false;

    ~ZVDispatchStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVInsertStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr;
    uint32_t list = 0; // 0 back, 1 front

    ~ZVInsertStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVReplyStatement : public ZVStatement
{
public:
    ZVExpression *data = nullptr;
    ZVExpression *keyword = nullptr;
    bool error = false;

    ~ZVReplyStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVRequestStatement : public ZVStatement
{
public:
    ZVExpression *data = nullptr;
    ZVExpression *program = nullptr; // the program, or the event form's keyword
    uint32_t part = 0;               // the event part; 0 for the program form

    ~ZVRequestStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVAcceptStatement : public ZVStatement
{
public:
    ZVExpression *port = nullptr;
    ZVExpression *message = nullptr;
    bool datagram = false;
    bool secure = false;
    // Secure connections check the peer unless the script says "without verification".
    bool verify = true;

    ~ZVAcceptStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// Turns a list of points, one "x,y" per line (empty lines skipped), into an array the caller
// frees with delete[]; false when a line is not a point or the list is empty.
bool ZVPointListParse(ZVExecContext &ctxt, ZVStringRef text, ZVPoint *&r_points, uint32_t &r_count);
