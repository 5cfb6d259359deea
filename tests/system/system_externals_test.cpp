// The system floor's way up: over doubles that answer nothing, every call answers cleanly
// (nothing is stored or recorded, nothing can be encoded, no other language is present); wired as
// the engine is, the same calls reach the result variable, the error list, the Filters module's
// URL encoding and the scripting host.
#include "system/system_fixture.h"

#include "system/system_externals.h"
#include "script/error_list.h"
#include "support/wired_scope.h"

namespace
{

// Stands in for the scripting host with one answer to everything: text and errors are dropped, and
// the bool calls return false and leave their out parameters as they were.
class NoScriptHost final : public ZVSystemScriptHost
{
public:
    void SetResultText(const char *) override {}
    bool SetResultValue(ZVValueRef) override { return false; }
    void AddExecutionError(uint16_t, uint16_t, uint16_t, ZVValueRef) override {}
    bool GetDefaultStackFileName(ZVStringRef &) override { return false; }
};

class NoUrlEncoder final : public ZVSystemUrlEncoder
{
public:
    bool UrlEncode(ZVStringRef, ZVStringRef &) override { return false; }
};

class NoLanguages final : public ZVSystemLanguages
{
public:
    // The flag is written and not just left alone, since "not found" is told through r_found and
    // not by the return value alone.
    bool Run(ZVStringRef, const char *, size_t, bool &r_found, char *&) override
    {
        r_found = false;
        return false;
    }
    const char *List() override { return ""; }
};

class SystemExternalsTest : public SystemTest
{
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        ASSERT_TRUE(ZVErrorListsInitialize());
    }
    // Undoes SetUp in reverse, so the error lists are gone before the base fixture they were built
    // on.
    void TearDown() override
    {
        ZVErrorListsFinalize();
        SystemTest::TearDown();
    }

    std::string Errors()
    {
        ZVStringRef text = nullptr;
        if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
            return "<none>";
        return Utf8AndRelease(text);
    }
    std::string Languages()
    {
        ZVStringRef languages = nullptr;
        if (!ZVWindowsSystemListAlternateLanguages(languages))
            return "<failed>";
        return Utf8AndRelease(languages);
    }
};

TEST_F(SystemExternalsTest, NothingAboveAnswersCleanlyAndTheEnginesFloorsAnswerInFull)
{
    Text name("a b.txt"), script("result = 6*7"), language("JavaScript");
    SetResult("before");
    ZVStringRef encoded = nullptr, file = nullptr;
    {
        // The doubles are declared before the scopes, so C++ destroys them after the scopes and no
        // wired pointer outlives its object.
        NoScriptHost no_script;
        NoUrlEncoder no_encoder;
        NoLanguages no_languages;
        ZVWiredScope<ZVSystemScriptHost> script_scope(ZVTheSystemScriptHost, &no_script);
        ZVWiredScope<ZVSystemUrlEncoder> encoder_scope(ZVTheSystemUrlEncoder, &no_encoder);
        ZVWiredScope<ZVSystemLanguages> languages_scope(ZVTheSystemLanguages, &no_languages);
        EXPECT_FALSE(ZVSystemUrlEncode(name, encoded));
        EXPECT_FALSE(ZVSystemDefaultStackGetFileName(file));
        ZVSystemResultSetCString("stored");
        ZVSystemAddExecutionError(539, 0, 0, nullptr);
        EXPECT_EQ(Result(), "before");
        EXPECT_EQ(Errors(), "");
        EXPECT_EQ(Languages(), "");
        // The same call with an unknown language writes a message in the wired half below; here
        // "before" has to survive.
        ZVWindowsSystemDoAlternateLanguage(script, language);
        EXPECT_EQ(Result(), "before") << "no result variable is reached";
    }

    ASSERT_TRUE(ZVSystemUrlEncode(name, encoded));
    EXPECT_EQ(Utf8AndRelease(encoded), "a+b.txt");
    EXPECT_FALSE(ZVSystemDefaultStackGetFileName(file)) << "there is no default stack";
    // The same error as in the block above. A single "539,0,0" shows that this one was recorded
    // and the earlier one was not kept.
    ZVSystemAddExecutionError(539, 0, 0, nullptr);
    EXPECT_EQ(Errors(), "539,0,0");
    EXPECT_NE(Languages().find("JavaScript"), std::string::npos) << Languages();
    ZVWindowsSystemDoAlternateLanguage(script, language);
    EXPECT_EQ(Result(), "42");
    // An unknown language is reported through the result, so the "42" of the previous run must be
    // replaced.
    Text unknown("Klingon");
    ZVWindowsSystemDoAlternateLanguage(script, unknown);
    EXPECT_EQ(Result(), "alternate language not found");
}

} // namespace
