// The script core's entries of the system floor's externals (system/system_externals.h): the
// result variable, the execution-error list and the default stack's file name.
#pragma once

// Fills the script core's entries and keeps the others as installed.
void ZVScriptInstallSystemExternals();
