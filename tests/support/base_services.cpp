// Every test program of the engine starts with the lower floors' hooks filled as the engine
// fills them first (the system floor's externals and the rest of ZVEngineInstallBaseServices),
// so that a test of one floor sees the others answer as they do in the engine.
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace
{
class BaseServices : public ::testing::Environment
{
public:
    void SetUp() override { ZVEngineInstallBaseServices(); }
};

::testing::Environment *const s_base_services = ::testing::AddGlobalTestEnvironment(new BaseServices);
} // namespace
