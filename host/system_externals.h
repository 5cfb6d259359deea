// What the system files need from the rest of the engine: the result variable, the secure
// mode's disk test, the file-encoding mapping and the default stack's file name come from their
// owners' headers; path normalisation, line-ending conversion and URL encoding are named here
// until their owners' headers declare them, so these declarations must stay word for word the
// same as the owners'.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "host/secure_mode.h"
#include "host/stream.h"
#include "script/exec_context.h"
#include "script/object_services.h"

// The engine's path normalisation: "/./" dropped, "/../" taken back with the component before,
// doubled "/" collapsed except at the start.
bool ZVPathNormalize(ZVStringRef path, ZVStringRef &r_path);

// Line endings of text files: CR LF, LF CR and lone CR become LF when read; LF becomes the
// platform's line end when written.
bool ZVTextFromNativeLineEndings(ZVStringRef string, ZVStringRef &r_string);
bool ZVTextToNativeLineEndings(ZVStringRef string, ZVStringRef &r_string);

// URL encoding of native text, as the long folder listings show names.
bool ZVFiltersUrlEncodeData(ZVStringRef text, ZVStringRef &r_encoded);
