// The menu lines of a button's text as scripts enable, disable, hilite and unhilite them
// ("disable line 2 of button 1", "set the hilite of line 3 of button 1 to true").
#pragma once

struct ZVExecContext;
struct ZVObjectChunk;

// The enable, disable, hilite and unhilite commands on lines of a button's text.
void ZVInterfaceExecEnableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecDisableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecHiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecUnhiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);

// Installs the chunk forms of the button's "hilite", "disabled" and "enabled" into the chunk
// services, over those in force (engine open, after the Interface module's texts of objects).
void ZVInterfaceButtonLinesInstall();
