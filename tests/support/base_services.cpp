// Every test program of the engine starts wired as the engine is (engine/wiring.cpp), so that a
// test of one floor sees the others answer as they do in the engine; a test that needs a double
// wires it over the real implementation and puts that back.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/wiring.h"

namespace
{
class BaseServices : public ::testing::Environment
{
public:
    void SetUp() override { ZVEngineWire(); }
};

::testing::Environment *const s_base_services = ::testing::AddGlobalTestEnvironment(new BaseServices);
} // namespace
