// Temporary weak definitions of engine functions whose owners have not defined them yet, so
// that everything links meanwhile. Each stub does the simplest sound thing; the owner's strong
// definition replaces it, and the stub is deleted in the same change.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"

// ---- expression operands ----

#include "script/expression.h"

// ---- script/chunk.cpp, the syntax trace, the debugger and the front scripts (as the statements
// and the handler call need them) ----

#include "script/handler_call.h"
#include "script/statement.h"

class ZVScriptObject;

