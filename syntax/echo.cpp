// The literal-text statement of server pages.

#include "syntax/echo.h"

#include "foundation/value.h"
#include "modules/server.h"
#include "script/compile.h"

ZVEchoStatement::~ZVEchoStatement() { ZVValueRelease(text); }

ZVParseStatus ZVEchoStatement::parse(ZVScriptPoint &sp)
{
    initpoint(sp);
    ZVValueRelease(text);
    text = nullptr;
    return ZVScriptPointCopyTokenString(sp, text) ? kZVParseStatusNormal : kZVParseStatusError;
}

void ZVEchoStatement::exec(ZVExecContext &ctxt) { ZVServerExecEcho(ctxt, text); }

void ZVEchoStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Server.Echo", {ZVCompileValue(reinterpret_cast<ZVValueRef>(text))});
}
