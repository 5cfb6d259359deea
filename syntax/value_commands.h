// The value commands: "put" (into, before or after a container, to the output, into the message
// box, or as a server page's header, content, markup, binary output or cookie), "get" (into
// "it"), "set" (a property) and "do" and "debugdo" (run text as statements). Each evaluates its
// operands and calls one module routine (syntax/module_routines.h).
#pragma once

#include "script/statement.h"

class ZVExpression;
class ZVChunk;

// The command tokens of the value commands.
enum : int32_t
{
    kZVCommandTokenDebugDo = 23,
    kZVCommandTokenDo = 30,
    kZVCommandTokenGet = 44,
    kZVCommandTokenPut = 83,
    kZVCommandTokenSet = 109,
};

// The kinds of put: 0 output; the prepositions 1 after, 4 before, 7 into (a container or the
// message box); the server words of the cookie table.
typedef uint8_t ZVPutKind;
enum : ZVPutKind
{
    kZVPutKindOutput = 0,
    kZVPutKindAfter = 1,
    kZVPutKindBefore = 4,
    kZVPutKindInto = 7,
    kZVPutKindHeader = 15,
    kZVPutKindNewHeader = 16,
    kZVPutKindContent = 17,
    kZVPutKindMarkup = 18,
    kZVPutKindBinary = 19,
    kZVPutKindCookie = 20,
};

class ZVPutStatement : public ZVStatement
{
public:
    ZVExpression *source = nullptr;
    ZVChunk *destination = nullptr; // none: the output, the message box or a server kind
    ZVPutKind kind = kZVPutKindOutput;
    uint8_t unicode = 0;
    ZVExpression *cookie_name = nullptr;
    ZVExpression *cookie_path = nullptr;   // "for"
    ZVExpression *cookie_domain = nullptr; // "on"
    ZVExpression *cookie_expires = nullptr; // "until"
    uint8_t secure = 0;
    uint8_t http_only = 0;
    // The destination's form, found on the first run: 1 "after" a plain variable with a chain of
    // plain operands, 2 "into" a whole variable without keys, 7 the same from that variable plus
    // or minus a number literal (the step), 6 another put into a whole variable, 3 anything else,
    // 0 not yet known.
    uint8_t form = 0;
    double step = 0;

    ~ZVPutStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVGetStatement : public ZVStatement
{
public:
    ZVExpression *value = nullptr;

    ~ZVGetStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVSetStatement : public ZVStatement
{
public:
    ZVExpression *property = nullptr; // a ZVProperty
    ZVExpression *value = nullptr;

    ~ZVSetStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

enum : uint8_t
{
    kZVDoInBrowser = 1,
    kZVDoDebug = 2,
    kZVDoInCaller = 4,
};

class ZVDoStatement : public ZVStatement
{
public:
    ZVExpression *script = nullptr;
    ZVExpression *language = nullptr; // none without "as"
    uint8_t flags;

    explicit ZVDoStatement(bool debug) : flags(debug ? kZVDoDebug : 0) {}
    ~ZVDoStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};
