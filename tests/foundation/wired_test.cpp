// An interface asked before it is wired stops the program with its name; once wired it answers
// with its implementation, and a scope's double gives the implementation back when it ends.
#include <gtest/gtest.h>

#include "foundation/wired.h"
#include "support/wired_scope.h"

namespace
{
class Greeter
{
public:
    virtual int Greet() = 0;

protected:
    ~Greeter() = default;
};

class Real final : public Greeter
{
public:
    int Greet() override { return 1; }
};

class Double final : public Greeter
{
public:
    int Greet() override { return 2; }
};

ZVWired<Greeter> s_greeter("the greeter");

TEST(WiredTest, AnInterfaceAskedBeforeItIsWiredStopsWithItsName)
{
    EXPECT_DEATH(s_greeter.Get().Greet(), "zovalin: the greeter is not wired");
}

TEST(WiredTest, ADoubleStandsInForItsScopeOnly)
{
    Real real;
    s_greeter.Wire(&real);
    EXPECT_EQ(s_greeter.Get().Greet(), 1);
    {
        Double fake;
        ZVWiredScope<Greeter> scope(s_greeter, &fake);
        EXPECT_EQ(s_greeter.Get().Greet(), 2);
    }
    EXPECT_EQ(s_greeter.Get().Greet(), 1);
    s_greeter.Wire(nullptr);
}
} // namespace
