// A double of what the dispatcher asks of the engine (objects/dispatcher.h) for tests that give
// stacks windows of their own making.
#pragma once

#include <cstdint>

#include "objects/dispatcher.h"

namespace dispatchhosts
{
// A window's id is the number of its reference; no running copy takes a start over.
class WindowIdsAsNumbers final : public ZVDispatchHost
{
public:
    uint32_t GetWindowId(ZVWindowRef window) override { return uint32_t(reinterpret_cast<uintptr_t>(window)); }
    bool HandOver() override { return false; }
};
} // namespace dispatchhosts
