// The Interface module's commands on the menu lines of a button's text ("disable line 2 of
// button 1"); the edits are the button's (controls/button/button_lines.h).
#pragma once

struct ZVExecContext;
struct ZVObjectChunk;

// The enable, disable, hilite and unhilite commands on lines of a button's text.
void ZVInterfaceExecEnableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecDisableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecHiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecUnhiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
