// The modifier forms of the date, time and listing functions ("the long date", "the english
// time", "the detailed files", "the long seconds"): the routine the property expression calls
// for them through the global property host (modules/global_properties.h).
#pragma once

#include <cstdint>

#include "script/exec_context.h"
#include "script/exec_value.h"

// Evaluates the function with the modifier (the property id: 1 short, 2 abbreviated, 3 long,
// 4 internet, plus 1000 for english or working, 2000 for system); false when it failed.
bool ZVPropertyFunctionEval(ZVExecContext &ctxt, uint32_t function, uint32_t modifier, bool effective,
                            ZVExecValue &r_value);
