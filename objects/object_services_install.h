// The object base class's start at engine open.
#pragma once

// Points the property table at its rows. Engine open calls it once; calling it again changes
// nothing.
void ZVObjectModelInstallServices();
