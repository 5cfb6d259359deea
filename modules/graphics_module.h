// The Graphics module's global properties: the image cache's limit and its usage, in bytes of
// decoded frames (the flip, rotate, crop and paint commands are declared with their statements).
#pragma once

#include <cstdint>

#include "script/exec_context.h"

void ZVGraphicsGetImageCacheLimit(ZVExecContext &ctxt, void *, uint32_t &r_bytes);
void ZVGraphicsSetImageCacheLimit(ZVExecContext &ctxt, void *, uint32_t bytes);
void ZVGraphicsGetImageCacheUsage(ZVExecContext &ctxt, void *, uint32_t &r_bytes);
