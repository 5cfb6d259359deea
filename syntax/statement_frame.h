// What the statement classes share beyond the base statement (script/statement.h): where a
// statement records its position, and the statement made for a command whose class is not built yet. It reads the rest of its line
// (so that a script using the command still parses) and, when it runs, answers execution error
// 573 with its command word as hint, as for a command that nothing handles.
#pragma once

#include "script/statement.h"

// Records the statement's line and the column where its command word (the token just scanned)
// began, at least 1. The statements of this folder record their position through it.
void ZVStatementRecordPosition(ZVStatement *statement, const ZVScriptPoint &sp);

class ZVUnbuiltStatement : public ZVStatement
{
public:
    int32_t token;
    ZVNameRef word = nullptr; // owned: the command word as written

    explicit ZVUnbuiltStatement(int32_t p_token) : token(p_token) {}
    ~ZVUnbuiltStatement() override;
    // Skips the operands up to the end of the line or an "else".
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
};

ZVStatement *ZVUnbuiltStatementCreate(int32_t token);
