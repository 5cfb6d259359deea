// Tests of the Engine module's identity, names lists, limits, security categories and UUIDs.
// The names lists are checked against the keyword tables' own rows; the name-based UUIDs against
// Python's uuid module.

#include "modules/engine_names.h"

#include "engine/engine.h"
#include "system/secure_mode.h"
#include "module_fixture.h"
#include "script/keyword_tables.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace
{

// A final newline adds no empty entry, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Runs the program with python3 and returns what it prints to standard output. The text is empty
// when the pipe cannot be opened.
std::string RunPython(const std::string &program)
{
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's program.
    std::string path = ::testing::TempDir() + "zv_engine_names_judge_" + std::to_string(getpid()) + ".py";
    {
        // The inner scope closes the stream, so the whole program is on disk before Python opens
        // it.
        std::ofstream file(path);
        file << program;
    }
    std::string out;
    FILE *pipe = popen(("python3 " + path).c_str(), "r");
    if (pipe == nullptr)
        return out;
    // An int is needed because EOF must differ from every byte value.
    int c;
    while ((c = fgetc(pipe)) != EOF)
        out += char(c);
    // pclose waits for Python to end, so the file is removed only after it has been used.
    pclose(pipe);
    unlink(path.c_str());
    return out;
}

// Security state is global and tightens as a test goes on, so each test starts with nothing denied
// and TearDown undoes the rest by assigning the globals directly.
class EngineNamesTest : public ModuleTest
{
protected:
    uint32_t saved_flags = 0;
    void SetUp() override
    {
        ModuleTest::SetUp();
        saved_flags = ZVSecureModeFlags;
        // The flags hold the denied categories, so zero denies none.
        ZVSecureModeFlags = 0;
    }
    void TearDown() override
    {
        ZVSecureModeFlags = saved_flags;
        ZVSecureMode = false;
        ModuleTest::TearDown();
    }

    std::string Take(void (*routine)(ZVExecContext &, ZVStringRef &))
    {
        ZVStringRef text = nullptr;
        routine(ctxt, text);
        std::string result = text != nullptr ? ModuleTestUtf8(text) : "<none>";
        if (text != nullptr)
            ZVValueRelease(text);
        return result;
    }
};

TEST_F(EngineNamesTest, IdentityAndLimits)
{
    EXPECT_EQ(Take(ZVEngineEvalVersion), "7.0.5");
    EXPECT_EQ(Take(ZVEngineEvalPlatform), "Win32");
    EXPECT_EQ(Take(ZVEngineEvalMachine), "x86");
    EXPECT_EQ(Take(ZVEngineEvalProcessor), "x86");
    // Only the prefix is fixed, since the rest depends on the system that runs the test.
    EXPECT_EQ(Take(ZVEngineEvalSystemVersion).substr(0, 3), "NT ");
    EXPECT_EQ(Take(ZVEngineEvalScriptLimits), "10,10,50,10");
    EXPECT_EQ(Take(ZVEngineGetScriptExecutionErrors), "");
    EXPECT_EQ(Take(ZVEngineGetScriptParsingErrors), "");
    int32_t build = 0;
    ZVEngineEvalBuildNumber(ctxt, build);
    EXPECT_EQ(build, 10034);
    ZVNameRef environment = nullptr;
    ZVEngineEvalEnvironment(ctxt, environment);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(ModuleTestUtf8(ZVNameGetString(environment)), "installer");
    ZVValueRelease(environment);
    EXPECT_EQ(TakeErrors(), "");
}

// Each list holds exactly the words of its class, in table order, one a line.
TEST_F(EngineNamesTest, NamesListsAreTheKeywordTablesWords)
{
    // The floor on the count and the known word guard against a comparison that passes because
    // both lists are empty or cut short.
    struct Case
    {
        void (*routine)(ZVExecContext &, ZVStringRef &);
        uint32_t table;
        ZVTokenClass token_class;
        size_t at_least;
        const char *some_word;
    };
    const Case cases[] = {
        {ZVEngineEvalCommandNames, kZVKeywordTableCommand, kZVTokenClassCommand, 100, "put"},
        {ZVEngineEvalFunctionNames, kZVKeywordTableFactor, kZVTokenClassFunction, 250, "base64encode"},
        {ZVEngineEvalPropertyNames, kZVKeywordTableFactor, kZVTokenClassProperty, 300, "securemode"},
    };
    for (const Case &c : cases)
    {
        std::vector<std::string> got = Lines(Take(c.routine));
        std::vector<std::string> want;
        // Functions and properties share the factor table, so the token class of each row decides
        // which list it belongs to.
        const ZVKeywordTable &table = ZVKeywordTables[c.table];
        for (uint16_t i = 0; i < table.count; i++)
            if (table.rows[i].token_class == c.token_class)
                want.push_back(table.rows[i].word());
        // Comparing vectors checks the order and any repeated words as well as the set of words.
        EXPECT_EQ(got, want);
        EXPECT_GE(got.size(), c.at_least);
        EXPECT_NE(std::find(got.begin(), got.end(), c.some_word), got.end()) << c.some_word;
    }
    std::vector<std::string> constants = Lines(Take(ZVEngineEvalConstantNames));
    // The constants are checked by count and by two known words, not row by row like the other
    // lists.
    EXPECT_EQ(constants.size(), size_t(ZVScriptConstantCount));
    EXPECT_NE(std::find(constants.begin(), constants.end(), "quote"), constants.end());
    EXPECT_NE(std::find(constants.begin(), constants.end(), "empty"), constants.end());
}

TEST_F(EngineNamesTest, SecurityCategoriesAndSecureMode)
{
    uint32_t count = 0;
    const char *const *names = ZVEngineSecurityCategoryNames(count);
    ASSERT_EQ(count, 10u);
    EXPECT_STREQ(names[0], "disk");
    EXPECT_STREQ(names[9], "external");
    uint32_t all = 0;
    ZVEngineGetSecurityCategories(ctxt, all);
    // Ten categories with one bit each give 1023, which is 2 to the power 10, less 1.
    EXPECT_EQ(all, 1023u);
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVEngineSecurityCategoriesFormat(all, text));
    EXPECT_EQ(ModuleTestUtf8(text),
              "disk,network,process,registryRead,registryWrite,printing,privacy,applescript,doalternate,external");
    ZVValueRelease(text);

    uint32_t set = 0;
    // The parser accepts a capital letter and a space after the comma.
    ZVStringRef names_text = ModuleTestString("Disk, process");
    ASSERT_TRUE(ZVEngineSecurityCategoriesParse(names_text, set));
    ZVValueRelease(names_text);
    EXPECT_EQ(set, kZVSecurityDisk | kZVSecurityProcess);
    ZVStringRef bad = ModuleTestString("disk,floppy");
    // One unknown word makes the whole list fail, even though "disk" is valid.
    EXPECT_FALSE(ZVEngineSecurityCategoriesParse(bad, set));
    ZVValueRelease(bad);

    // Permitting disk and process denies the other eight; permitting everything later gives
    // nothing back.
    bool secure = true;
    ZVEngineGetSecureMode(ctxt, secure);
    EXPECT_FALSE(secure);
    ZVEngineSetSecurityPermissions(ctxt, kZVSecurityDisk | kZVSecurityProcess);
    uint32_t permitted = 0;
    ZVEngineGetSecurityPermissions(ctxt, permitted);
    EXPECT_EQ(permitted, kZVSecurityDisk | kZVSecurityProcess);
    // What is stored is the complement of what was permitted, within the ten category bits.
    EXPECT_EQ(ZVSecureModeFlags, 1023u & ~(kZVSecurityDisk | kZVSecurityProcess));
    ZVEngineSetSecurityPermissions(ctxt, kZVSecurityAll);
    ZVEngineGetSecurityPermissions(ctxt, permitted);
    EXPECT_EQ(permitted, kZVSecurityDisk | kZVSecurityProcess);
    ZVEngineGetSecureMode(ctxt, secure);
    // Secure mode reads true only when no category is left, so a partial denial does not count.
    EXPECT_FALSE(secure);

    // Each denied category refuses with its own code; the allowed ones pass.
    struct Check
    {
        uint32_t category;
        const char *code;
    };
    // An empty code means the category is permitted. Reading and writing the registry share 682.
    // The external category is tested separately below, through a call that answers without an
    // error code to check.
    const Check checks[] = {
        {kZVSecurityDisk, ""},          {kZVSecurityNetwork, "680"},    {kZVSecurityProcess, ""},
        {kZVSecurityRegistryRead, "682"}, {kZVSecurityRegistryWrite, "682"}, {kZVSecurityPrinting, "684"},
        {kZVSecurityPrivacy, "685"},    {kZVSecurityAppleScript, "696"}, {kZVSecurityDoAlternate, "697"},
    };
    for (const Check &c : checks)
    {
        // The check must return true exactly when no code is expected. Errors are then taken in
        // the same pass, so one refusal cannot show up under the next category.
        EXPECT_EQ(ZVEngineSecurityCheck(ctxt, c.category), *c.code == '\0') << c.category;
        EXPECT_EQ(TakeErrors(), c.code) << c.category;
    }
    EXPECT_FALSE(ZVEngineSecurityAllows(kZVSecurityExternal));
    EXPECT_TRUE(ZVSecureModeCanAccessDisk());
    EXPECT_FALSE(ZVSecureModeCanAccessNetwork());

    // Permitting nothing is secure mode.
    ZVEngineSetSecurityPermissions(ctxt, 0);
    ZVEngineGetSecureMode(ctxt, secure);
    EXPECT_TRUE(secure);
    ZVSecureModeFlags = 0;
    // Setting secure mode to false does not leave it. The mode still reads true, no error is
    // raised, and disk access, permitted earlier in the test, is now refused with 679.
    ZVEngineSetSecureMode(ctxt, false);
    ZVEngineGetSecureMode(ctxt, secure);
    EXPECT_TRUE(secure);
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_EQ(ZVEngineSecurityCheck(ctxt, kZVSecurityDisk), false);
    EXPECT_EQ(TakeErrors(), "679");
}

TEST_F(EngineNamesTest, UuidsAgreeWithPython)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; i++)
    {
        std::string uuid = Take(ZVEngineEvalRandomUuid);
        // This must be an assertion that stops the test, because the next checks index into the
        // text.
        ASSERT_EQ(uuid.size(), 36u);
        // Index 14 is the version digit, 4 for random UUIDs. Index 19 carries the variant, whose
        // two top bits are 10, which leaves 8, 9, a or b.
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
        // The digits must be lower case, since capitals are not in the accepted set.
        EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef-"), std::string::npos) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);

    const char *space = "6ba7b810-9dad-11d1-80b4-00c04fd430c8"; // the DNS namespace
    ZVStringRef ns = ModuleTestString(space), name = ModuleTestString("www.example.com"), md5 = nullptr,
                sha1 = nullptr;
    ZVEngineEvalMd5Uuid(ctxt, ns, name, md5);
    ZVEngineEvalSha1Uuid(ctxt, ns, name, sha1);
    ASSERT_NE(md5, nullptr);
    ASSERT_NE(sha1, nullptr);
    // uuid3 is the MD5 form and uuid5 the SHA-1 form, printed in that order to match the expected
    // text. Each print ends with a newline, so the expected text does too. Without a working
    // python3 the output is empty and the comparison fails.
    std::string judged = RunPython(std::string("import uuid\nns = uuid.UUID('") + space +
                                   "')\nprint(uuid.uuid3(ns, 'www.example.com'))\nprint(uuid.uuid5(ns, "
                                   "'www.example.com'))\n");
    EXPECT_EQ(judged, ModuleTestUtf8(md5) + "\n" + ModuleTestUtf8(sha1) + "\n");
    ZVValueRelease(md5);
    ZVValueRelease(sha1);

    ZVStringRef bad = ModuleTestString("not-a-uuid"), out = nullptr;
    // A namespace that is not a UUID raises 787 and leaves the result null, so there is nothing to
    // release.
    ZVEngineEvalMd5Uuid(ctxt, bad, name, out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(TakeErrors(), "787");
    ZVValueRelease(bad);
    ZVValueRelease(ns);
    ZVValueRelease(name);
}

} // namespace
