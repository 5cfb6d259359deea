// The system functions as scripts call them: uuid in its three forms and its errors, the
// registry read and written through a registry folder of the test's own, the resource functions
// that answer "not supported", the security categories that refuse them, the parse errors, and
// the Engine module's names and identity through their function words.

#include "tests/syntax/expression_fixture.h"

#include "engine/engine.h"
#include "system/secure_mode.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{

class SystemFunctionsTest : public SyntaxExpressionTest
{
protected:
    std::string registry;

    void SetUp() override
    {
        SyntaxExpressionTest::SetUp();
        ZVSecureModeFlags = 0;
        registry = ::testing::TempDir() + "zv_system_functions_" + std::to_string(getpid());
        std::filesystem::create_directories(registry);
        ASSERT_EQ(setenv("ZOVALIN_REGISTRY", registry.c_str(), 1), 0);
    }
    void TearDown() override
    {
        unsetenv("ZOVALIN_REGISTRY");
        std::filesystem::remove_all(registry);
        ZVSecureModeFlags = 0;
        ZVSecureMode = false;
        SyntaxExpressionTest::TearDown();
    }
    std::vector<int> ExecCodes() { return SyntaxTestCodes(ZVExecutionErrorList); }
    bool HasCode(int code)
    {
        std::vector<int> codes = ExecCodes();
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

TEST_F(SystemFunctionsTest, UuidForms)
{
    for (const char *form : {"uuid()", "uuid(\"random\")", "uuid(\"RANDOM\")", "the uuid"})
    {
        std::string uuid = Eval(form);
        ASSERT_EQ(uuid.size(), 36u) << form << ": " << SyntaxTestListText(ZVExecutionErrorList);
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
    }
    EXPECT_NE(Eval("uuid()"), Eval("uuid()"));
    // The DNS namespace and "www.example.com", as RFC 4122 gives them (Python's uuid3 and uuid5).
    EXPECT_EQ(Eval("uuid(\"md5\", \"6ba7b810-9dad-11d1-80b4-00c04fd430c8\", \"www.example.com\")"),
              "5df41881-3aed-3515-88a7-2f4a814cf09e");
    EXPECT_EQ(Eval("uuid(\"SHA1\", \"6ba7b810-9dad-11d1-80b4-00c04fd430c8\", \"www.example.com\")"),
              "2ed6657d-e927-568b-95e1-2665a8aea6a2");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    struct Case
    {
        const char *expression;
        int code;
    };
    const Case errors[] = {
        {"uuid(\"random\", \"a\", \"b\")", 784},
        {"uuid(\"md5\")", 784},
        {"uuid(\"md4\")", 785},
        {"uuid(\"md5\", \"not a uuid\", \"x\")", 787},
    };
    for (const Case &c : errors)
    {
        ClearErrors();
        EXPECT_EQ(Eval(c.expression), "<eval>") << c.expression;
        EXPECT_TRUE(HasCode(c.code)) << c.expression << ": " << SyntaxTestListText(ZVExecutionErrorList);
    }
    // Two parameters is no form of uuid at all.
    ClearErrors();
    delete Parse("uuid(\"md5\", \"ns\")");
    std::vector<int> codes = SyntaxTestCodes(ZVParseErrorList);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 524), codes.end()) << SyntaxTestListText(ZVParseErrorList);
}

TEST_F(SystemFunctionsTest, RegistryThroughTheFunctions)
{
    const std::string key = "\"HKEY_CURRENT_USER\\\\Software\\\\Zovalin Test\\\\";
    EXPECT_EQ(Eval("setRegistry(" + key + "name\", \"value 1\")"), "true") << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("queryRegistry(" + key + "name\")"), "value 1");
    EXPECT_EQ(Eval("queryRegistry(" + key + "name\", $tType) & \"|\" & $tType"), "value 1|string");
    EXPECT_EQ(Eval("setRegistry(" + key + "count\", binaryEncode(\"i\", 7), \"dword\")"), "true");
    EXPECT_EQ(Eval("binaryDecode(\"i\", queryRegistry(" + key + "count\", $tType), $n) & $n & $tType"), "17dword");
    EXPECT_EQ(Eval("the queryRegistry of (" + key + "name\")"), "value 1");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    // A type container that is none is 677.
    ClearErrors();
    EXPECT_EQ(Eval("queryRegistry(" + key + "name\", \"lit\")"), "<eval>");
    EXPECT_TRUE(HasCode(677)) << SyntaxTestListText(ZVExecutionErrorList);

    // Denied categories refuse with 682; the result keeps what it held.
    ZVResultSetCString("before");
    ClearErrors();
    ZVSecureModeFlags = 1u << 3; // registryRead
    EXPECT_EQ(Eval("queryRegistry(" + key + "name\")"), "<eval>");
    EXPECT_TRUE(HasCode(682)) << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("the result"), "before");
    ClearErrors();
    ZVSecureModeFlags = 1u << 4; // registryWrite
    EXPECT_EQ(Eval("setRegistry(" + key + "name\", 2)"), "<eval>");
    EXPECT_TRUE(HasCode(682)) << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("queryRegistry(" + key + "name\")"), "value 1");
}

TEST_F(SystemFunctionsTest, ResourcesAndTheUnavailableRoutines)
{
    EXPECT_EQ(Eval("getResource(\"f\", \"t\", \"1\") & the result"), "not supported");
    EXPECT_EQ(Eval("getResources(\"f\") & the result"), "not supported");
    EXPECT_EQ(Eval("copyResource(\"a\", \"b\", \"t\", \"1\", \"2\") & the result"), "not supported");
    ClearErrors();
    EXPECT_EQ(Eval("setResource(\"f\", \"t\", \"\", \"\", \"fl\", \"d\")"), "<eval>");
    EXPECT_TRUE(HasCode(509)) << SyntaxTestListText(ZVExecutionErrorList);
    ClearErrors();
    ZVSecureModeFlags = 1u; // disk
    EXPECT_EQ(Eval("deleteResource(\"f\", \"t\", \"1\")"), "<eval>");
    EXPECT_TRUE(HasCode(679)) << SyntaxTestListText(ZVExecutionErrorList);
    ZVSecureModeFlags = 0;

    // "the mciSendString" parses, but there is no command to send.
    ClearErrors();
    EXPECT_EQ(Eval("the mciSendString"), "<eval>");
    EXPECT_TRUE(HasCode(307)) << SyntaxTestListText(ZVExecutionErrorList);
    ClearErrors();

    // Names resolve through the Network module; the network category guards it.
    EXPECT_EQ(Eval("\"127.0.0.1\" is among the lines of hostNameToAddress(\"localhost\")"), "true")
        << SyntaxTestListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("the hostNameToAddress of \"127.0.0.1\""), "127.0.0.1");
    EXPECT_EQ(Eval("hostNameToAddress(\"\")"), "");
    ClearErrors();
    ZVSecureModeFlags = 2u; // network
    EXPECT_EQ(Eval("hostNameToAddress(\"localhost\")"), "<eval>");
    EXPECT_TRUE(HasCode(680)) << SyntaxTestListText(ZVExecutionErrorList);
    ZVSecureModeFlags = 0;
    ClearErrors();

    // This platform's MCI knows no device: the answer is empty and the reason is in the result.
    EXPECT_EQ(Eval("mciSendString(\"open cdaudio\") & \"|\" & the result"),
              "|The specified device is not open or is not recognized by MCI.");

    // Without a proxy script there is no proxy.
    EXPECT_EQ(Eval("\"[\" & httpProxyForUrl(\"http://a/\", \"a\") & \"]\""), "[]");

    // A face that is not an installed family draws in a stand-in that makes every style, with or
    // without a user interface.
    ClearErrors();
    EXPECT_EQ(Eval("\"[\" & fontStyles(\"Arial\", 12) & \"]\""), "[plain\nbold\nitalic\nbold-italic]");
    ClearErrors();
}

TEST_F(SystemFunctionsTest, ParseErrorsOfTheForms)
{
    struct Case
    {
        const char *expression;
        int code;
    };
    const Case cases[] = {
        {"mciSendString()", 240},      {"queryRegistry()", 303},        {"setRegistry(\"k\")", 376},
        {"copyResource(1, 2, 3)", 350}, {"getResource(1, 2)", 350},     {"setResource(1, 2, 3, 4, 5)", 350},
        {"httpProxyForUrl(1)", 9},     {"hostNameToAddress()", 183},    {"exists(button 1", 125},
        {"intersect(button 1 button 2)", 202}, {"keys(the selectedText)", 209}, {"fontStyles(1)", 139},
    };
    for (const Case &c : cases)
    {
        ClearErrors();
        ZVExpression *root = Parse(c.expression);
        delete root;
        std::vector<int> codes = SyntaxTestCodes(ZVParseErrorList);
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end())
            << c.expression << ": " << SyntaxTestListText(ZVParseErrorList);
    }
}

// The keys of an array; a value that is no array has none. exists() is false, never an error.
TEST_F(SystemFunctionsTest, KeysAndExists)
{
    ZVArrayRef array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(array));
    ZVStringRef one = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("1", one));
    ASSERT_TRUE(ZVArrayStoreElement(array, false, ZVNameLookupCString("alpha"), reinterpret_cast<ZVValueRef>(one)));
    ASSERT_TRUE(ZVArrayStoreElement(array, false, ZVNameLookupCString("beta"), reinterpret_cast<ZVValueRef>(one)));
    ZVValueRelease(one);
    SetGlobal("$tArray", reinterpret_cast<ZVValueRef>(array));
    ZVValueRelease(array);
    std::string keys = Eval("keys($tArray)");
    EXPECT_TRUE(keys == "alpha\nbeta" || keys == "beta\nalpha") << keys;
    EXPECT_EQ(Eval("the number of lines of the keys of $tArray"), "2");
    EXPECT_EQ(Eval("keys(\"text\")"), "");
    EXPECT_EQ(Eval("exists(button 99)"), "false");
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);
    ZVExpression *drag = Parse("the keys of the dragData");
    EXPECT_NE(drag, nullptr);
    delete drag;
}

TEST_F(SystemFunctionsTest, EngineIdentityAndNames)
{
    struct Case
    {
        const char *expression;
        const char *expected;
    };
    const Case cases[] = {
        {"the version", "7.0.5"},
        {"the buildNumber", "10034"},
        {"the environment", "installer"},
        {"the machine", "x86"},
        {"word 1 of the systemVersion", "NT"},
        {"the scriptLimits", "10,10,50,10"},
        {"\"put\" is among the lines of the commandNames", "true"},
        {"\"base64encode\" is among the lines of the functionNames", "true"},
        {"\"securemode\" is among the lines of the propertyNames", "true"},
        {"\"quote\" is among the lines of the constantNames", "true"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << SyntaxTestListText(ZVExecutionErrorList);

    // The globals that hold something, whether or not a handler runs.
    ZVStringRef value = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("v", value));
    SetGlobal("gFirst", reinterpret_cast<ZVValueRef>(value));
    SetGlobal("gSecond", reinterpret_cast<ZVValueRef>(value));
    ZVValueRelease(value);
    ZVVariable *unset = nullptr;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("gUnset"), unset));
    EXPECT_EQ(Eval("\"gFirst\" is among the items of the globalNames"), "true");
    EXPECT_EQ(Eval("\"gSecond\" is among the items of the globalNames"), "true");
    EXPECT_EQ(Eval("\"gUnset\" is among the items of the globalNames"), "false");
    EXPECT_EQ(Eval("the interrupt"), "false");
}

} // namespace
