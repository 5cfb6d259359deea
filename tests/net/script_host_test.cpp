// The scripting host from scripts ("do ... as", "the result", "the alternateLanguages", secure
// mode) and through its own interface (the engine's functions called from a script, a script's
// function called by the engine).
#include <cstring>
#include <string>

#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "system/system.h"
#include "net/script_host.h"
#include "script/object_services.h"
#include "support/script_runner.h"
#include "support/display_host_double.h"

namespace
{
class ScriptHostTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
    }
    void TearDown() override
    {
        ZVSecureModeFlags = 0;
        ScriptTest::TearDown();
    }
    // Runs the body, which must end normally, and answers what it left in "msg".
    std::string Script(const std::string &body)
    {
        ZVExecStatus status = kZVExecStatusNormal;
        EXPECT_TRUE(Run(body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        return Output();
    }
};

struct Case
{
    const char *script;   // run as JavaScript
    const char *language; // the name given after "as"
    const char *result;
};

const Case kResultCases[] = {
    {"result = 6*7", "JavaScript", "42"},
    {"var x = 6*7; result = x / 4", "JScript", "10.5"},
    {"result = 'both' + ' names'", "javascript", "both names"},
    // Only the global "result" answers: the value of the last statement does not.
    {"x = 6*7; x", "JavaScript", ""},
    {"result = null", "JavaScript", ""},
    {"result = undefined", "JavaScript", ""},
    {"result = [1, 'two', true]", "JavaScript", "1,two,true"},
    {"result = {toString: function () { return 'mine'; }}", "JavaScript", "mine"},
    {"function f(n) { return n < 2 ? n : f(n - 1) + f(n - 2); } result = f(20)", "JavaScript", "6765"},
    // A script that does not compile, throws, or asks for more memory than the host gives
    // answers empty, also when it set "result" before it failed.
    {"result = (", "JavaScript", ""},
    {"function f( { result = 1 }", "JScript", ""},
    {"result = 1; throw new Error('stop')", "JavaScript", ""},
    {"result = undefinedName + 1", "JavaScript", ""},
    {"result = 'x'.repeat(1e9).length", "JavaScript", ""},
    {"result = 1", "VBScript", "alternate language not found"},
    {"result = 1", "", "alternate language not found"},
};

TEST_F(ScriptHostTest, DoAsAnswersTheScriptsResult)
{
    for (const Case &c : kResultCases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Script(std::string("do \"") + c.script + "\" as \"" + c.language + "\"\nput the result into msg"),
                  c.result);
    }
    // A result from one run is not seen by the next: each run has its own environment.
    EXPECT_EQ(Script("do \"result = 5\" as \"JavaScript\"\n"
                     "do \"result = typeof result\" as \"JavaScript\"\nput the result into msg"),
              "undefined");
}

TEST_F(ScriptHostTest, TextCrossesAsUnicode)
{
    // The engine's text goes in whole and comes back whole, characters beyond the Basic
    // Multilingual Plane included, however the script made them.
    EXPECT_EQ(Script("put numToCodepoint(0x1F600) into tFace\n"
                     "do \"result = '\" & \"h\" & numToCodepoint(0xE9) & tFace & \"'.length\" as \"JavaScript\"\n"
                     "put the result into msg"),
              "4");
    EXPECT_EQ(Script("do \"result = 'h\\u00e9' + String.fromCharCode(0xD83D, 0xDE00) + '\\uD800!'\" as \"JavaScript\"\n"
                     "put textEncode(the result, \"UTF-8\") into tBytes\n"
                     "repeat for each byte b in tBytes\n"
                     "  put byteToNum(b) & \" \" after msg\n"
                     "end repeat"),
              "104 195 169 240 159 152 128 239 191 189 33 ");
}

TEST_F(ScriptHostTest, ScriptsReachNothingOfTheMachine)
{
    // The global object holds the language's own objects, Duktape's and nothing else: no module
    // loader, console, file, process or network object.
    EXPECT_EQ(Script("do \"result = Object.getOwnPropertyNames(this).sort().join(' ')\" as \"JavaScript\"\n"
                     "put the result into msg"),
              "Array ArrayBuffer Boolean Buffer CBOR DataView Date Duktape Error EvalError Float32Array "
              "Float64Array Function Infinity Int16Array Int32Array Int8Array JSON Math NaN Number Object Proxy "
              "RangeError ReferenceError Reflect RegExp String Symbol SyntaxError TextDecoder TextEncoder TypeError "
              "URIError Uint16Array Uint32Array Uint8Array Uint8ClampedArray __TAMBREL_HOST__ decodeURI "
              "decodeURIComponent encodeURI encodeURIComponent escape eval globalThis isFinite isNaN parseFloat "
              "parseInt performance undefined unescape");
    EXPECT_EQ(Script("do \"result = [typeof require, typeof print, typeof alert, typeof XMLHttpRequest, "
                     "typeof process, typeof Duktape.modSearch].join()\" as \"JavaScript\"\nput the result into msg"),
              "undefined,undefined,undefined,undefined,undefined,undefined");
}

// A script that runs on stops when the user presses the abort key, as a handler does.
struct AbortKeyPressed final : DisplayHostDouble
{
    bool CheckAbortKey() override { return true; }
};

TEST(ScriptEnvironment, TheAbortKeyStopsARunningScript)
{
    ZVScriptEnvironment *environment = ZVScriptEnvironmentCreate("JScript");
    ASSERT_NE(environment, nullptr);
    bool ran;
    char *answer = nullptr;
    {
        AbortKeyPressed display;
        ZVWiredScope<ZVDisplayHost> pressed(ZVTheDisplayHost, &display);
        const char script[] = "var n = 0; while (true) n += 1;";
        ran = environment->Run(script, strlen(script), answer);
    }
    EXPECT_FALSE(ran);
    // The environment is still usable.
    const char next[] = "result = 'next'";
    ASSERT_TRUE(environment->Run(next, strlen(next), answer));
    EXPECT_STREQ(answer, "next");
    ZVMemoryDeallocate(answer);
    environment->Release();
}

TEST_F(ScriptHostTest, AlternateLanguagesAndSecureMode)
{
    EXPECT_EQ(Script("put the alternateLanguages into msg"), "JavaScript\nJScript");
    // Secure mode, as "set the secureMode to true" leaves it.
    ZVSecureModeFlags = kZVSecureModeAll;
    EXPECT_EQ(Script("put the alternateLanguages into msg"), "");
    ZVExecStatus status = kZVExecStatusNormal;
    ASSERT_TRUE(Run("do \"result = 1\" as \"JavaScript\"\nput \"ran\" into msg", status));
    EXPECT_EQ(status, kZVExecStatusError);
    EXPECT_EQ(ErrorCodes(ZVExecutionErrorList).substr(0, 4), "697,");
    EXPECT_EQ(Output(), "");
}

// The engine's functions, seen by the script as globals and as members of the host object.
char *Joined(const char *const *arguments, uint32_t count)
{
    std::string text = std::to_string(count);
    for (uint32_t i = 0; i < count; i += 1)
        text += std::string("|") + arguments[i];
    char *copy = nullptr;
    if (ZVMemoryAllocateCopy(text.c_str(), text.size() + 1, copy))
        return copy;
    return nullptr;
}
char *Nothing(const char *const *, uint32_t) { return nullptr; }

TEST(ScriptEnvironment, EngineFunctionsAndScriptFunctions)
{
    ZVScriptEnvironment *environment = ZVScriptEnvironmentCreate("JavaScript");
    ASSERT_NE(environment, nullptr);
    ASSERT_TRUE(environment->DefineHandler("joined", Joined));
    ASSERT_TRUE(environment->DefineHandler("nothing", Nothing));
    struct Run
    {
        const char *script;
        const char *answer; // null: the run fails
    };
    const Run runs[] = {
        // Arguments arrive in the order written, as texts.
        {"result = joined('a', 2, true, null)", "4|a|2|true|"},
        {"result = __TAMBREL_HOST__.joined()", "0"},
        {"result = typeof nothing()", "undefined"},
        {"function twice(a, b) { return a + a + '/' + b; }", "undefined"},
        {"result = joined(", nullptr},
    };
    for (const Run &run : runs)
    {
        SCOPED_TRACE(run.script);
        char *answer = nullptr;
        bool ok = environment->Run(run.script, strlen(run.script), answer);
        EXPECT_EQ(ok, run.answer != nullptr);
        if (ok && run.answer != nullptr)
            EXPECT_STREQ(answer, run.answer);
        ZVMemoryDeallocate(answer);
    }
    // A function the script defined, called by name; a missing one answers nothing.
    const char *const arguments[] = {"ab", "c"};
    char *answer = environment->Call("twice", arguments, 2);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "abab/c");
    ZVMemoryDeallocate(answer);
    EXPECT_EQ(environment->Call("missing", arguments, 2), nullptr);
    environment->Retain();
    environment->Release();
    environment->Release();
    EXPECT_EQ(ZVScriptEnvironmentCreate("VBScript"), nullptr);
}
} // namespace

namespace
{
// A proxy script answers the proxy function until the next one replaces it; its environment
// offers the name lookup and the machine's own address.
TEST_F(ScriptHostTest, ProxyScriptsAnswerTheProxyFunction)
{
    const std::string pac = "put \"function __FindProxyForURL(url, host) {\" & cr & "
                            "\"  if (host == 'direct') return 'DIRECT';\" & cr & "
                            "\"  return 'PROXY ' + __dnsResolve('localhost') + ':3128; ' + url; }\" into tPac\n";
    EXPECT_EQ(Script(pac + "put httpProxyForUrl(\"http://a/b\", \"a\", tPac) into msg"), "PROXY 127.0.0.1:3128; http://a/b");
    EXPECT_EQ(Script("put httpProxyForUrl(\"http://direct/\", \"direct\") into msg"), "DIRECT");
    // The lookups answer nothing for other argument counts and unknown hosts; the address is
    // that of an interface other than loopback, when there is one.
    EXPECT_EQ(Script("put \"function __FindProxyForURL(u, h) { return [__dnsResolve(), __dnsResolve('a', 'b'), \" & "
                     "\"__dnsResolve('no-such-host.invalid'), __myIpAddress(1), typeof __myIpAddress()].join('|') }\""
                     " into tPac\n"
                     "put httpProxyForUrl(\"http://a/\", \"a\", tPac) into msg"),
              "||||string");
    // A script that does not run leaves none, and so does an empty one.
    EXPECT_EQ(Script("put httpProxyForUrl(\"http://a/\", \"a\", \"function (\") & \"|\" & "
                     "httpProxyForUrl(\"http://direct/\", \"direct\") into msg"),
              "|");
    EXPECT_EQ(Script(pac + "get httpProxyForUrl(\"http://a/\", \"a\", tPac)\n"
                           "put httpProxyForUrl(\"http://a/\", \"a\", empty) & \"|\" & "
                           "httpProxyForUrl(\"http://direct/\", \"direct\") into msg"),
              "|");
    // Without network access the script's lookups answer nothing.
    ZVSecureModeFlags = kZVSecureModeNetwork;
    EXPECT_EQ(Script(pac + "put httpProxyForUrl(\"http://a/b\", \"a\", tPac) into msg"), "PROXY undefined:3128; http://a/b");
    EXPECT_EQ(Script("get httpProxyForUrl(\"http://a/\", \"a\", empty)\nput it into msg"), "");
}
} // namespace
