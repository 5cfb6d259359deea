// The Interface module's commands on the menu lines of a button's text.
#include "modules/interface_button_lines.h"

#include "controls/button/button_lines.h"

// The four commands pass their context and chunk on unchecked to one shared line edit and differ
// just in the constant given, so a change to that edit reaches all four.
void ZVInterfaceExecEnableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    ZVButtonEditChunkLines(ctxt, chunk, kZVButtonLineEnable);
}

void ZVInterfaceExecDisableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    ZVButtonEditChunkLines(ctxt, chunk, kZVButtonLineDisable);
}

void ZVInterfaceExecHiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    ZVButtonEditChunkLines(ctxt, chunk, kZVButtonLineHilite);
}

void ZVInterfaceExecUnhiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk)
{
    // Both arguments are references, so whatever the edit changes in ctxt or chunk is seen by the
    // caller, to whom this command returns nothing.
    ZVButtonEditChunkLines(ctxt, chunk, kZVButtonLineUnhilite);
}
