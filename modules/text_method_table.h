// The method descriptors of the sorting, matching, Filters and DateTime routines, in the row
// form of the module table (module_table.h), for the table's lookup to join.
#pragma once

#include <cstdint>

#include "modules/module_table.h"

// The rows in module order, and their count.
const ZVModuleMethod *ZVTextModuleMethods(uint32_t &r_count);
