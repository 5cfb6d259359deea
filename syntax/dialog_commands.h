// The answer and ask commands. Each parses a kind word of the dialog keyword table, the kind's
// operands and the common tail ("titled" and "as sheet"), and runs one Dialog routine
// (modules/dialog.h); the visual-effect, recording and printer forms reach the Multimedia and
// Printing modules (modules/multimedia.h, modules/printing.h).
#pragma once

#include <cstdint>

#include "script/statement.h"

class ZVExpression;

// What answer and ask share: the kind, the operands and the lists they own.
class ZVDialogStatement : public ZVStatement
{
public:
    int32_t kind = 0;
    ZVExpression *title = nullptr;
    ZVExpression *prompt = nullptr;
    ZVExpression *second = nullptr; // initial colour, default path or default text
    ZVExpression *filter = nullptr;
    ZVExpression **list = nullptr; // buttons or file types
    uint32_t list_count = 0;
    bool sheet = false;
    bool hint = false;

    ~ZVDialogStatement() override;
};

class ZVAnswerStatement : public ZVDialogStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVAskStatement : public ZVDialogStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};
