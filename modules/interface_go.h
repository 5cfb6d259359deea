// The Interface module's go routines (interface_go.cpp): a card of a stack, opened in a window
// mode when one is given, hidden, or in the window of another open stack; back and forth through
// the recent cards, to their ends, and home.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVObject;
struct ZVExecContext;

// The window mode of a go without "as".
constexpr uint32_t kZVGoModeDefault = 16;

// The card is none when none was found.
void ZVInterfaceExecGoCardAsMode(ZVExecContext &ctxt, ZVObject *card, uint32_t mode, bool visible, bool this_stack);
void ZVInterfaceExecGoCardInWindow(ZVExecContext &ctxt, ZVObject *card, ZVStringRef window, bool visible,
                                   bool this_stack);
void ZVInterfaceExecGoRecentCard(ZVExecContext &ctxt);
void ZVInterfaceExecGoCardRelative(ZVExecContext &ctxt, bool forth, double count);
void ZVInterfaceExecGoCardEnd(ZVExecContext &ctxt, bool start);
void ZVInterfaceExecGoHome(ZVExecContext &ctxt, ZVObject *card);

// Sets the result to the text unless it holds something already.
void ZVResultSetCStringIfEmpty(ZVExecContext &ctxt, const char *text);
