// Errors offered to a debugger, from scripts in the built engine without a user interface: with a
// breakpoint set the stack's own "traceError" handler is the debugger, which lets each failure go
// on at once. A failure is offered once on its way out of the handlers it leaves; the errors that
// follow from it go unoffered only until the next statement starts, so a later failure of the
// same pass is offered again.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{

class DebuggerOffersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-offers-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Runs the body in handler "run", a main-loop pass after the stack opens, with the handlers
    // beside it; the debugger puts the handler and the statement of each failure it is offered.
    Outcome Run(const std::string &body, const std::string &handlers, bool debugger)
    {
        std::string script = "on openStack\n"
                             "  send \"run\" to me in 0 milliseconds\n"
                             "end openStack\n"
                             "on run\n" +
                             std::string(debugger ? "  set the breakpoints to the long id of this stack & \",999\"\n"
                                                  : "") +
                             "  send \"finish\" to me in 50 milliseconds\n" + body +
                             "\nend run\n"
                             "on finish\n"
                             "  quit\n"
                             "end finish\n"
                             "on traceError pHandler, pLine\n"
                             "  put \"offered:\" & pHandler & \":\" & word 1 to -1 of line pLine of the script of me\n"
                             "  set the traceReturn to true\n"
                             "end traceError\n" +
                             handlers;
        std::string program = PackScriptProject(folder_, script, "");
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 20});
    }

    std::string folder_;
};

struct OfferCase
{
    const char *what;
    const char *body;
    const char *handlers;
    const char *out;
};

const OfferCase kOfferCases[] = {
    // The engine's message fails but its command goes on: the caller's next failure is offered.
    {"after a failing engine message", "  create button \"b\"\n  put \"created\"\n  put 1 + \"a\" into x",
     "on newButton\n  put 1 + \"b\" into y\nend newButton\n",
     "offered:newButton:put 1 + \"b\" into y\ncreated\noffered:run:put 1 + \"a\" into x\n"},
    // The failure ends the send as well, and the send's statement is not offered again.
    {"out of a sent message", "  send \"failing\" to me\n  put \"not reached\"",
     "on failing\n  put 1 + \"c\" into y\nend failing\n", "offered:failing:put 1 + \"c\" into y\n"},
    // Each key's failure is its own; the sort goes on and so does the handler.
    {"in sort keys", "  put \"b,a\" into t\n  sort items of t by keyOf(each)\n  put \"sorted:\" & t\n  put 1 + \"a\" into x",
     "function keyOf p\n  put 1 + \"c\" into y\n  return p\nend keyOf\n",
     "offered:keyOf:put 1 + \"c\" into y\noffered:keyOf:put 1 + \"c\" into y\nsorted:b,a\n"
     "offered:run:put 1 + \"a\" into x\n"},
    // Nothing of those offers outlives the sort: a later failure caught in the same handler
    // still has its error text.
    {"caught after failing sort keys",
     "  put \"b,a\" into t\n  sort items of t by keyOf(each)\n  try\n    put 1 + \"a\" into x\n  catch e\n"
     "    put \"caught:\" & item 1 of line 1 of e\n  end try",
     "function keyOf p\n  put 1 + \"c\" into y\n  return p\nend keyOf\n",
     "offered:keyOf:put 1 + \"c\" into y\noffered:keyOf:put 1 + \"c\" into y\ncaught:395\n"},
};

TEST_F(DebuggerOffersTest, EachFailureIsOfferedOnceAndLaterOnesAgain)
{
    for (const OfferCase &c : kOfferCases)
    {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run(c.body, c.handlers, true);
        EXPECT_EQ(outcome.out, c.out);
        // The debugger took the failures: none is reported as uncaught.
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
}

// Without a breakpoint or tracing nothing is offered, and both failures are reported.
TEST_F(DebuggerOffersTest, WithoutADebuggerTheFailuresAreReported)
{
    Outcome outcome = Run(kOfferCases[0].body, kOfferCases[0].handlers, false);
    EXPECT_EQ(outcome.out, "created\n");
    size_t reports = 0;
    for (size_t at = 0; (at = outcome.err.find("Script execution error at line", at)) != std::string::npos; at++)
        reports++;
    EXPECT_EQ(reports, 2u) << outcome.err;
}

} // namespace
