// The syntax trace of parsed scripts: every statement, function and operator class describes its
// node (its operands in order and the module method it runs or evaluates) when the handler list
// is compiled.

#include "script/compile.h"
#include "script/syntax_trace.h"

#include "support/script_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class CompileTraceTest : public ScriptTest
{
protected:
    // The listing of the script's handler list; "<parse failed>" when it does not parse.
    std::string Trace(const std::string &script)
    {
        ZVHandlerlistDestruct(&list);
        if (!Parse(script))
            return "<parse failed>";
        ZVSyntaxTrace *trace = nullptr;
        ZVSyntaxTraceIndent = 0;
        if (!ZVSyntaxTraceCreate(trace))
            return "<no trace>";
        ZVHandlerlistCompile(&list, *trace);
        ZVStringRef text = nullptr;
        std::string result = ZVSyntaxTraceCopyText(trace, text) ? Text(text) : "<no text>";
        ZVValueRelease(text);
        ZVSyntaxTraceDestroy(trace);
        return result;
    }
};

TEST_F(CompileTraceTest, Probe)
{
    const char *script = getenv("ZV_PROBE");
    if (script == nullptr)
        GTEST_SKIP();
    std::string text = script;
    for (size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;)
        text.replace(at, 2, "\n");
    printf("%s", Trace(text).c_str());
}

} // namespace
