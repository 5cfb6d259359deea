// The syntax layer's three factories as the script core's parsers ask them
// (script/syntax_services.h); engine/wiring.cpp wires them.
#pragma once

#include "script/syntax_services.h"

class ZVSyntaxFactories final : public ZVSyntaxFactory
{
public:
    ZVStatement *NewStatement(int32_t token) override;
    ZVExpression *NewFunction(int32_t token) override;
    ZVExpression *NewOperator(int32_t token) override;
};
