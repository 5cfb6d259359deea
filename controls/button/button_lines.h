// The menu lines of a button's text as scripts enable, disable, hilite and unhilite them
// ("disable line 2 of button 1", "set the hilite of line 3 of button 1 to true").
#pragma once

struct ZVExecContext;
struct ZVObjectChunk;

enum ZVButtonLineEdit
{
    kZVButtonLineEnable,
    kZVButtonLineDisable,
    kZVButtonLineHilite,
    kZVButtonLineUnhilite,
};

// Edits every line of the button's text that the chunk's mark touches; anything but a button is
// error 97 (no text that can be changed).
bool ZVButtonEditChunkLines(ZVExecContext &ctxt, ZVObjectChunk &chunk, ZVButtonLineEdit edit);
