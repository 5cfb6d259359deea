// The factories as the parsers reach them: without the syntax layer a token answers as one
// without a class (a bare operator node, no function, the mode hook's statement or a bare
// one); with the layer installed, its classes.
#include "script/syntax_services.h"

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "script/expression.h"
#include "script/statement.h"
#include "syntax/factories.h"

#include <gtest/gtest.h>

#include "support/wired_scope.h"

namespace
{

ZVStatement *const kInternal = reinterpret_cast<ZVStatement *>(uintptr_t(0x1000));

class KnownInternal final : public ZVModeLanguage
{
public:
    ZVStatement *CreateInternalStatement() override { return kInternal; }
};

TEST(SyntaxServicesTest, TokensWithoutTheSyntaxLayerAnswerAsTokensWithoutAClass)
{
    KnownInternal internal;
    ZVWiredScope<ZVModeLanguage> internal_scope(ZVTheModeLanguage, &internal);

    ZVSyntaxServicesInstall(nullptr);
    ZVExpression *plus = ZVNewOperator(kZVOperatorPlus);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->precedence, 14) << "a bare node";
    delete plus;
    // Token 1 has a one-parameter class in the syntax layer.
    EXPECT_EQ(ZVNewFunction(1), nullptr);
    EXPECT_EQ(ZVNewStatement(kZVModeInternalCommandToken), kInternal);

    ZVSyntaxInstallFactories();
    plus = ZVNewOperator(kZVOperatorPlus);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->precedence, kZVPrecedenceAddition);
    delete plus;
    ZVExpression *function = ZVNewFunction(1);
    EXPECT_NE(function, nullptr);
    delete function;
    EXPECT_EQ(ZVNewStatement(kZVModeInternalCommandToken), kInternal) << "the layer asks the mode hook too";
}

} // namespace
