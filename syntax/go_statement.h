// The go statement: moves to a card of the current stack, of another stack (found by name, by
// id, as a substack, or given as the text of a stack file), of a background; by ordinal, id,
// name or number; back and forth through the recent cards; home or to help; in a window mode or
// inside another stack's window. The parse reads a free-order phrase into up to three object
// parts; exec resolves them through the object model and calls one of six go routines.
#pragma once

#include "script/statement.h"

class ZVExpression;
class ZVObject;
class ZVStack;
struct ZVChunkPart;

// The window mode of a go without "as".
constexpr uint32_t kZVGoModeDefault = 16;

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

// Sets the result to the text unless it holds something already.
void ZVResultSetCStringIfEmpty(ZVExecContext &ctxt, const char *text);

// ---- Module routines (weak stand-ins in syntax/pending_go.cpp) ------------------------------------
// The card is none when none was found.

void ZVInterfaceExecGoCardAsMode(ZVExecContext &ctxt, ZVObject *card, uint32_t mode, bool visible, bool this_stack);
void ZVInterfaceExecGoCardInWindow(ZVExecContext &ctxt, ZVObject *card, ZVStringRef window, bool visible,
                                   bool this_stack);
void ZVInterfaceExecGoRecentCard(ZVExecContext &ctxt);
void ZVInterfaceExecGoCardRelative(ZVExecContext &ctxt, bool forth, double count);
void ZVInterfaceExecGoCardEnd(ZVExecContext &ctxt, bool start);
void ZVInterfaceExecGoHome(ZVExecContext &ctxt, ZVObject *card);
