// The factories as the parsers reach them: with factories that know no syntax classes a token
// answers as one without a class (a bare operator node, no function, the mode hook's statement
// or a bare one); with the syntax layer's, its classes.
#include "script/syntax_services.h"

#include <new>

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "script/expression.h"
#include "script/statement.h"
#include "support/wired_scope.h"

#include <gtest/gtest.h>

namespace
{

ZVStatement *const kInternal = reinterpret_cast<ZVStatement *>(uintptr_t(0x1000));

class KnownInternal final : public ZVModeLanguage
{
public:
    ZVStatement *CreateInternalStatement() override { return kInternal; }
};

// The factories of parsers without the syntax layer's classes: every token answers as one
// without a class of its own.
struct WithoutSyntaxClasses final : ZVSyntaxFactory
{
    ZVStatement *NewStatement(int32_t token) override
    {
        ZVStatement *statement = ZVModeCreateStatement(uint32_t(token));
        return statement != nullptr ? statement : new (std::nothrow) ZVStatement();
    }
    ZVExpression *NewFunction(int32_t token) override { return ZVModeCreateFunction(uint32_t(token)); }
    ZVExpression *NewOperator(int32_t) override { return new (std::nothrow) ZVExpression(); }
};

TEST(SyntaxServicesTest, TokensWithoutTheSyntaxLayerAnswerAsTokensWithoutAClass)
{
    KnownInternal internal;
    ZVWiredScope<ZVModeLanguage> internal_scope(ZVTheModeLanguage, &internal);

    {
        WithoutSyntaxClasses bare;
        ZVWiredScope<ZVSyntaxFactory> without(ZVTheSyntaxFactory, &bare);
        ZVExpression *plus = ZVTheSyntaxFactory.Get().NewOperator(kZVOperatorPlus);
        ASSERT_NE(plus, nullptr);
        EXPECT_EQ(plus->precedence, 14) << "a bare node";
        delete plus;
        // Token 1 has a one-parameter class in the syntax layer.
        EXPECT_EQ(ZVTheSyntaxFactory.Get().NewFunction(1), nullptr);
        EXPECT_EQ(ZVTheSyntaxFactory.Get().NewStatement(kZVModeInternalCommandToken), kInternal);
    }

    // The syntax layer's own, wired as the engine wires it.
    ZVExpression *plus = ZVTheSyntaxFactory.Get().NewOperator(kZVOperatorPlus);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->precedence, kZVPrecedenceAddition);
    delete plus;
    ZVExpression *function = ZVTheSyntaxFactory.Get().NewFunction(1);
    EXPECT_NE(function, nullptr);
    delete function;
    EXPECT_EQ(ZVTheSyntaxFactory.Get().NewStatement(kZVModeInternalCommandToken), kInternal)
        << "the layer asks the mode hook too";
}

} // namespace
