// The go statement: moves to a card of the current stack, of another stack (found by name, by
// id, as a substack, or given as the text of a stack file), of a background; by ordinal, id,
// name or number; back and forth through the recent cards; home or to help; in a window mode or
// inside another stack's window. The parse reads a free-order phrase into up to three object
// parts; exec resolves them through the object model and calls one of six go routines.
#pragma once

#include "modules/interface_go.h"
#include "script/statement.h"

class ZVExpression;
class ZVObject;
class ZVStack;
struct ZVChunkPart;

class ZVGoStatement : public ZVStatement
{
public:
    ZVChunkPart *background = nullptr;
    ZVChunkPart *stack = nullptr; // outermost first: a substack is linked from its main stack
    ZVChunkPart *card = nullptr;
    ZVExpression *window = nullptr;
    uint32_t mode = kZVGoModeDefault;
    bool marked = false;
    bool visible = true;
    bool this_stack = false;

    ~ZVGoStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The stack a text names: the text of a stack file (loaded), a stack of that name, or an object
// reference (a card there is given back in r_card). With the card kind (41) only stack files
// and stack names are tried. None when there is no such stack; the result then says why.
ZVStack *ZVGoStatementFindStack(ZVExecContext &ctxt, ZVStringRef text, uint32_t kind, ZVObject *&r_card);
