// The menu lines of a button's text as scripts enable, disable, hilite and unhilite them
// ("disable line 2 of button 1", "set the hilite of line 3 of button 1 to true").
#pragma once

// Installs the chunk forms of the button's "hilite", "disabled" and "enabled" into the chunk
// services, over those in force (engine open, after the Interface module's texts of objects).
void ZVInterfaceButtonLinesInstall();
