// The syntax layer's factories as the script core's parsers reach them, with the answers for
// tokens without a class until the layer installs its own.
#include "script/syntax_services.h"

#include <new>

#include "system/mode_hooks.h"
#include "system/service_tables.h"
#include "script/expression.h"
#include "script/statement.h"

static ZVStatement *DefaultNewStatement(int32_t token)
{
    ZVStatement *statement = ZVModeCreateStatement(uint32_t(token));
    if (statement != nullptr)
        return statement;
    return new (std::nothrow) ZVStatement();
}

static ZVExpression *DefaultNewFunction(int32_t token) { return ZVModeCreateFunction(uint32_t(token)); }

static ZVExpression *DefaultNewOperator(int32_t token) { return new (std::nothrow) ZVExpression(); }

static constexpr ZVSyntaxServices kDefaultSyntaxServices = {
    DefaultNewStatement,
    DefaultNewFunction,
    DefaultNewOperator,
};

static ZVSyntaxServices s_syntax_services = kDefaultSyntaxServices;

void ZVSyntaxServicesInstall(const ZVSyntaxServices *services)
{
    ZVServicesInstallOrDefault(s_syntax_services, services, kDefaultSyntaxServices);
}

const ZVSyntaxServices &ZVSyntaxServicesGet() { return s_syntax_services; }

ZVStatement *ZVNewStatement(int32_t token) { return s_syntax_services.new_statement(token); }

ZVExpression *ZVNewFunction(int32_t token) { return s_syntax_services.new_function(token); }

ZVExpression *ZVNewOperator(int32_t token) { return s_syntax_services.new_operator(token); }
