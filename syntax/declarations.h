// The declaration statements "global", "local" and "constant". They make their names known
// while the script is parsed (to the handler being parsed, or, at script level, to the handler
// list) and do nothing when they run.
#pragma once

#include "script/statement.h"

// The command tokens of the declarations.
enum : int32_t
{
    kZVCommandTokenConstant = 17,
    kZVCommandTokenGlobal = 45,
    kZVCommandTokenLocal = 60,
};

class ZVGlobalStatement : public ZVStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override {}
    uint32_t linecount() override { return 0; }
};

class ZVLocalStatement : public ZVStatement
{
public:
    uint8_t constant;

    explicit ZVLocalStatement(bool p_constant) : constant(p_constant ? 1 : 0) {}
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override {}
    uint32_t linecount() override { return 0; }
};

// The handler keywords ("on", "function", "command", "private", "getprop", "setprop") met as a
// statement: a handler cannot begin inside another, so the parse fails and the parser that met
// the word adds its own code.
class ZVHandlerDefinitionStatement : public ZVStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override { return kZVParseStatusError; }
};
