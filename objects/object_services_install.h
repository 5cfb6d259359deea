// Installing the object base class's operations into the script core's object services.
#pragma once

#include "script/object_services.h"

// Writes the object base class's entries into a table (the other entries stay).
void ZVObjectModelFillServices(ZVObjectServices &x_table);
// Installs them over the table in force, keeping what other layers installed. Engine open
// calls it once; calling it again changes nothing.
void ZVObjectModelInstallServices();
