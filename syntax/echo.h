// The statement made for the literal text of a server page: it keeps the text and, when run,
// hands it to the server module's echo routine.
#pragma once

#include "script/statement.h"

constexpr int32_t kZVCommandTokenEcho = 34;

class ZVEchoStatement : public ZVStatement
{
public:
    ZVStringRef text = nullptr; // owned

    ~ZVEchoStatement() override;
    // The script point's current token is the literal text.
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};
