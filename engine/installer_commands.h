// The installer's `_internal` commands: open the embedded payload (or a payload file), list,
// describe, extract and patch its members, list the processes that use a module, test whether
// a registry key or a file can be deleted, and show a notification balloon. Each is a
// statement made through the `_internal` extension table; failures are texts in the result
// ("payload not open", "extract failed", ...), an empty result meaning success.
#pragma once

#include "foundation/types.h"

// Adds the installer's rows to the `_internal` extension table; the engine calls it once at
// start.
bool ZVInstallerCommandsRegister();

// Closes the open payload, if any (at engine close, and between tests), once the names of the
// files extracted are on disk; false when recording one of them failed.
bool ZVInstallerPayloadClose();
