// What the system files need from the rest of the engine: the result variable, the secure
// mode's disk test, the file-encoding mapping, the default stack's file name, path normalisation
// and line-ending conversion come from their owners' headers; URL encoding is named here until
// its owner's header declares it, so that declaration must stay word for word the owner's.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/secure_mode.h"
#include "system/stream.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/url.h"

// URL encoding of native text, as the long folder listings show names.
bool ZVFiltersUrlEncodeData(ZVStringRef text, ZVStringRef &r_encoded);
