// Temporary weak definitions of engine functions whose owners have not defined them yet, so
// that everything links meanwhile. Each stub does the simplest sound thing; the owner's strong
// definition replaces it, and the stub is deleted in the same change.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "system/system_files.h"
#include "system/system_interface.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/module.h"

