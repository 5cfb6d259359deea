// The syntax trace's listing, line by line, for the recording calls of small compile runs.

#include "script/syntax_trace.h"

#include "foundation/foundation.h"
#include "script/module_services.h"
#include "script/syntax_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Gives each test its own trace. The recording calls append to it, and Text() then reads the whole
// listing for comparison.
class SyntaxTraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // The indentation is a global and not part of a trace, so a value left by one test, such
        // as 40, would shift the lines of the next.
        ZVSyntaxTraceIndent = 0;
        ASSERT_TRUE(ZVSyntaxTraceCreate(trace));
    }
    void TearDown() override
    {
        ZVSyntaxTraceDestroy(trace);
        ZVFoundationFinalize();
    }

    // Returns the listing recorded so far and leaves the trace as it is. The marker "<failed>"
    // can't be mistaken for an empty listing.
    std::string Text()
    {
        ZVStringRef text;
        if (!ZVSyntaxTraceCopyText(trace, text))
            return "<failed>";
        std::string result = ZVStringGetNativeCString(text);
        ZVValueRelease(text);
        return result;
    }

    // The caller releases the name. It stays null if creation fails, as the result is not checked.
    static ZVNameRef Name(const char *text)
    {
        ZVNameRef name = nullptr;
        ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), name);
        return name;
    }

    ZVSyntaxTrace *trace = nullptr;
};

TEST_F(SyntaxTraceTest, StatementExecutingAMethodIndentsItsInnerLines)
{
    // Starts at 4 as if already nested. The begin call prints at 4 and then adds 2, and the end
    // call takes the 2 away before printing, so the global ends where it began.
    ZVSyntaxTraceIndent = 4;
    // The number is the count of parameters. With 1, the exec line takes the one value just
    // pushed, number 0. An exec produces no value, hence the "-" in place of a number.
    static const ZVExecMethodInfo kAbs = {"Math.Abs", 1};
    ZVTraceBeginStatement(*trace, 3, 1);
    ZVTracePushInteger(*trace, 5);
    ZVTraceExecMethod(*trace, kAbs);
    ZVTraceEndStatement(*trace);
    EXPECT_EQ(Text(), "    begin statement\n"
                      "      0: push int(5)\n"
                      "      -: exec Math.Abs(0)\n"
                      "    end statement\n");
    EXPECT_EQ(ZVSyntaxTraceIndent, 4);
}

TEST_F(SyntaxTraceTest, IndentationStopsAtThirtyTwoSpaces)
{
    // The indent itself may be larger; only the spaces printed are limited.
    ZVSyntaxTraceIndent = 40;
    ZVTracePushNil(*trace);
    EXPECT_EQ(Text(), std::string(32, ' ') + "0: push nil\n");
}

TEST_F(SyntaxTraceTest, HandlerListWithVariablesAndExpressions)
{
    ZVNameRef list_global = Name("gCount");
    ZVNameRef local = Name("tX");
    ZVNameRef parameter = Name("pValue");
    ZVNameRef handler = Name("doIt");
    ZVStringRef initial;
    ASSERT_TRUE(ZVStringCreateWithCString("5", initial));
    // Three parameters for eval are two inputs and the result, so the listing shows two values in
    // brackets.
    static const ZVExecMethodInfo kAdd = {"Math.Add", 3};
    static const ZVExecMethodInfo kPut = {"Engine.Put", 2};
    static const ZVExecEnumTypeInfo kMode = {"Interface.Mode", 0, nullptr};

    ZVTraceBeginHandlerList(*trace);
    ZVTraceGlobalVariable(*trace, list_global);
    // The code 5 is listed as "private command". The next test uses 6 for "function".
    ZVTraceBeginHandler(*trace, 5, handler);
    ZVTraceParameter(*trace, parameter, true);
    // The initial value is listed as text between doubled quotes.
    ZVTraceLocalVariable(*trace, local, reinterpret_cast<ZVValueRef>(initial));
    ZVTraceBeginStatement(*trace, 2, 1);
    // The expression takes number 0 for its result before its inner values are numbered. The
    // inputs become 1 and 2, and the eval line then names 0 as the place of the sum.
    ZVTraceBeginExpression(*trace, 2, 5);
    ZVTracePushDouble(*trace, 1.5);
    ZVTracePushUnsigned(*trace, 7);
    ZVTraceEvalMethod(*trace, kAdd);
    ZVTraceEndExpression(*trace);
    ZVTracePushEnum(*trace, &kMode, 3);
    // Positions count from the oldest value still waiting. Values 0 and 3 are waiting, so the
    // positions 1 and 0 are listed as (3,0).
    static const uint32_t kPositions[] = {1, 0};
    ZVTraceExecMethodWithArguments(*trace, kPut, kPositions, 2);
    ZVTraceEndStatement(*trace);
    ZVTraceBeginStatement(*trace, 3, 1);
    ZVTracePushPoint(*trace, -3, 4);
    ZVTracePushRectangle(*trace, -1, 2, 30, 40);
    ZVTracePushBoolean(*trace, false);
    // Takes the last two values, 5 and 6, and makes the list value 7. The point, number 4, is not
    // part of it. Numbering runs on from the first statement and does not restart.
    ZVTracePushList(*trace, 2);
    ZVTraceExecUnimplemented(*trace);
    ZVTraceEndStatement(*trace);
    ZVTraceEndHandler(*trace);
    ZVTraceEndHandlerList(*trace);

    EXPECT_EQ(Text(), "begin handler list\n"
                      "  global gCount\n"
                      "  begin private command handler doIt\n"
                      "    ref param pValue\n"
                      "    local tX = \"\"5\"\"\n"
                      "    begin statement\n"
                      "      begin expression\n"
                      "        1: push double(1.500000)\n"
                      "        2: push uint(7)\n"
                      "        0: eval Math.Add(1,2)\n"
                      "      end expression\n"
                      "      3: push enum Interface.Mode(3)\n"
                      "      -: exec Engine.Put(3,0)\n"
                      "    end statement\n"
                      "    begin statement\n"
                      "      4: push point (-3, 4)\n"
                      "      5: push rectangle (-1, 2, 30, 40)\n"
                      "      6: push bool(false)\n"
                      "      7: push list(5,6)\n"
                      "      -: exec unimplemented\n"
                      "    end statement\n"
                      "  end handler\n"
                      "end handler list\n");
    // Every begin call had its end call, so the indentation is back at its start.
    EXPECT_EQ(ZVSyntaxTraceIndent, 0);
    ZVValueRelease(initial);
    ZVValueRelease(handler);
    ZVValueRelease(parameter);
    ZVValueRelease(local);
    ZVValueRelease(list_global);
}

TEST_F(SyntaxTraceTest, ValueNumbersRestartAtEachHandler)
{
    ZVNameRef handler = Name("f");
    ZVTraceBeginHandler(*trace, 6, handler);
    ZVTracePushInteger(*trace, 1);
    ZVTraceEndHandler(*trace);
    // An unknown kind of handler is listed with an empty kind, which leaves two spaces after
    // "begin".
    ZVTraceBeginHandler(*trace, 42, handler);
    ZVTracePushInteger(*trace, 2);
    // The return line gets a number of its own, 1, and names the value 0 that it returns.
    ZVTraceReturn(*trace);
    ZVTraceEndHandler(*trace);
    EXPECT_EQ(Text(), "begin function handler f\n"
                      "  0: push int(1)\n"
                      "end handler\n"
                      "begin  handler f\n"
                      "  0: push int(2)\n"
                      "  1: return 0\n"
                      "end handler\n");
    ZVValueRelease(handler);
}

} // namespace
