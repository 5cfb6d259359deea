// The system floor's way up: with nothing installed every entry answers cleanly (nothing is
// stored or recorded, nothing can be encoded, no other language is present); once the engine's
// base install has run, the same calls reach the result variable, the error list, the Filters
// module's URL encoding and the scripting host.
#include "system/system_fixture.h"

#include "engine/engine.h"
#include "engine/wiring.h"
#include "system/system_externals.h"
#include "script/error_list.h"

namespace
{

class SystemExternalsTest : public SystemTest
{
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        ASSERT_TRUE(ZVErrorListsInitialize());
    }
    void TearDown() override
    {
        ZVEngineWire();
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

TEST_F(SystemExternalsTest, DefaultsAnswerCleanlyUntilTheFloorsAboveFillThem)
{
    Text name("a b.txt"), script("result = 6*7"), language("JavaScript");
    SetResult("before");
    ZVSystemExternalsInstall(nullptr);
    ZVStringRef encoded = nullptr, file = nullptr;
    EXPECT_FALSE(ZVSystemUrlEncode(name, encoded));
    EXPECT_FALSE(ZVSystemDefaultStackGetFileName(file));
    ZVSystemResultSetCString("stored");
    ZVSystemAddExecutionError(539, 0, 0, nullptr);
    EXPECT_EQ(Result(), "before");
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Languages(), "");
    ZVWindowsSystemDoAlternateLanguage(script, language);
    EXPECT_EQ(Result(), "before") << "no result variable is reached";

    ZVEngineWire();
    ASSERT_TRUE(ZVSystemUrlEncode(name, encoded));
    EXPECT_EQ(Utf8AndRelease(encoded), "a+b.txt");
    EXPECT_FALSE(ZVSystemDefaultStackGetFileName(file)) << "there is no default stack";
    ZVSystemAddExecutionError(539, 0, 0, nullptr);
    EXPECT_EQ(Errors(), "539,0,0");
    EXPECT_NE(Languages().find("JavaScript"), std::string::npos) << Languages();
    ZVWindowsSystemDoAlternateLanguage(script, language);
    EXPECT_EQ(Result(), "42");
    Text unknown("Klingon");
    ZVWindowsSystemDoAlternateLanguage(script, unknown);
    EXPECT_EQ(Result(), "alternate language not found");
}

} // namespace
