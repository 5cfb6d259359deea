// The registry store: typed values, the results and texts of each operation, the views of
// HKEY_LOCAL_MACHINE, deletion with sub-keys, listing, a damaged file left alone, and what was
// written surviving in the file (every operation reads the store afresh, as a restarted engine
// does).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/foundation.h"
#include "system/registry.h"
#include "system/system_interface.h"
#include "platform/environment.h"

namespace
{
// Gives each test a store in a folder of its own, chosen through ZOVALIN_REGISTRY. The helpers
// turn paths and results into plain strings and release what they create, so a test releases only
// the values it makes itself.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/zv-registry-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        ASSERT_TRUE(ZVPlatformEnvironmentSet("ZOVALIN_REGISTRY", folder_.c_str()));
    }
    void TearDown() override
    {
        ZVPlatformEnvironmentUnset("ZOVALIN_REGISTRY");
        // The folder goes with all store files the test made in it; the quotes keep the path one
        // argument for the shell.
        std::string command = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    // Without a length the text ends at its first zero byte; with one, zero bytes inside are kept,
    // as a multi-string needs. The caller releases the string.
    static ZVStringRef S(const char *text, uint32_t length = UINT32_MAX)
    {
        ZVStringRef string;
        if (length == UINT32_MAX)
            EXPECT_TRUE(ZVStringCreateWithCString(text, string));
        else
            EXPECT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text), length, string));
        return string;
    }

    // Answers the result, and puts the error (or "") and the value's text into the outs.
    static bool Set(const char *path, ZVValueRef value, uint32_t type, std::string &r_error)
    {
        ZVStringRef key = S(path), error = nullptr;
        // Result and error are separate answers. An unusable path gives true with a text, while a
        // value of the wrong kind gives false with none, so a caller has to look at both.
        bool result = ZVWindowsSystemSetRegistry(key, value, type, error);
        r_error = error != nullptr ? ZVStringGetNativeCString(error) : "";
        ZVValueRelease(error);
        ZVValueRelease(key);
        return result;
    }

    // True only when the call succeeded and left no error text. Type 1, the default, is the plain
    // string.
    static bool SetString(const char *path, const char *text, uint32_t type = 1)
    {
        ZVStringRef value = S(text);
        std::string error;
        bool result = Set(path, reinterpret_cast<ZVValueRef>(value), type, error);
        ZVValueRelease(value);
        return result && error.empty();
    }

    struct Answer
    {
        std::string value;
        std::string type;
        std::string error;
        // Tells a value that came as data from one that came as a string; it stays false when
        // there is no value.
        bool data = false;
    };

    static Answer Query(const char *path)
    {
        ZVStringRef key = S(path), type = nullptr, error = nullptr;
        ZVValueRef value = nullptr;
        Answer answer;
        // A missing key or value does not fail the call; it comes back as an error text, so this
        // must hold for bad paths too.
        EXPECT_TRUE(ZVWindowsSystemQueryRegistry(key, value, type, error)) << path;
        if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
        {
            ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
            answer.data = true;
            answer.value.assign(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
        }
        else if (value != nullptr)
        {
            ZVStringRef string = reinterpret_cast<ZVStringRef>(value);
            // Copied character by character because a C string would stop at the first zero byte,
            // and "a\0b\0" must come back as 4 characters.
            for (uint32_t i = 0; i < ZVStringGetLength(string); i++)
                answer.value.push_back(char(ZVStringGetCharAtIndex(string, i)));
        }
        answer.type = type != nullptr ? ZVStringGetNativeCString(type) : "";
        answer.error = error != nullptr ? ZVStringGetNativeCString(error) : "";
        ZVValueRelease(value);
        ZVValueRelease(type);
        ZVValueRelease(error);
        ZVValueRelease(key);
        return answer;
    }

    static std::string List(const char *path, std::string &r_error)
    {
        ZVStringRef key = S(path), error = nullptr, text = nullptr;
        ZVListRef list = nullptr;
        EXPECT_TRUE(ZVWindowsSystemListRegistry(key, list, error));
        r_error = error != nullptr ? ZVStringGetNativeCString(error) : "";
        std::string result;
        // The list is released by the conversion, so only the text is left to release. Without a
        // list the result stays "".
        if (list != nullptr && ZVListCopyAsStringAndRelease(list, text))
        {
            result = ZVStringGetNativeCString(text);
            ZVValueRelease(text);
        }
        ZVValueRelease(error);
        ZVValueRelease(key);
        return result;
    }

    // Answers the error text, so "" means the key was deleted.
    static std::string Delete(const char *path)
    {
        ZVStringRef key = S(path), error = nullptr;
        EXPECT_TRUE(ZVWindowsSystemDeleteRegistry(key, error));
        std::string text = error != nullptr ? ZVStringGetNativeCString(error) : "";
        ZVValueRelease(error);
        ZVValueRelease(key);
        return text;
    }

    std::string folder_;
};
} // namespace

TEST_F(RegistryTest, TypedValuesComeBackAsWritten)
{
    // The \xE9 is a single byte above the ASCII range, which must come back as that same byte.
    ASSERT_TRUE(SetString("HKEY_CURRENT_USER\\Software\\Zv\\Name", "caf\xE9"));
    Answer a = Query("HKEY_CURRENT_USER\\Software\\Zv\\Name");
    EXPECT_EQ(a.type, "string");
    EXPECT_EQ(a.value, "caf\xE9");
    EXPECT_EQ(a.error, "");
    // Root names are case-blind, key names too.
    EXPECT_EQ(Query("hkey_current_user\\SOFTWARE\\zv\\name").value, "caf\xE9");

    // The length of 4 counts both zero bytes: a, 0, b, 0. With the default length the string would
    // be just "a".
    ZVStringRef multi = S("a\0b\0", 4);
    std::string error;
    ASSERT_TRUE(Set("HKEY_CURRENT_USER\\Software\\Zv\\Multi", reinterpret_cast<ZVValueRef>(multi), 7, error));
    ZVValueRelease(multi);
    a = Query("HKEY_CURRENT_USER\\Software\\Zv\\Multi");
    EXPECT_EQ(a.type, "multisz");
    EXPECT_EQ(a.value, std::string("a\0b\0", 4));

    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ZVDataRef data;
    ASSERT_TRUE(ZVDataCreateWithBytes(bytes, 8, data));
    // Eight bytes stored as type 11 are answered as data, in the order given, under the name
    // "qword".
    ASSERT_TRUE(Set("HKEY_CURRENT_USER\\Software\\Zv\\Big", reinterpret_cast<ZVValueRef>(data), 11, error));
    EXPECT_EQ(error, "");
    a = Query("HKEY_CURRENT_USER\\Software\\Zv\\Big");
    EXPECT_EQ(a.type, "qword");
    EXPECT_TRUE(a.data);
    EXPECT_EQ(a.value, std::string(reinterpret_cast<const char *>(bytes), 8));

    // A dword needs data: a string is refused without a message.
    ZVStringRef text = S("12");
    // Refused by the result alone, which is why the error is checked to be empty right after.
    EXPECT_FALSE(Set("HKEY_CURRENT_USER\\Software\\Zv\\Count", reinterpret_cast<ZVValueRef>(text), 4, error));
    EXPECT_EQ(error, "");
    // A string type needs a string.
    EXPECT_FALSE(Set("HKEY_CURRENT_USER\\Software\\Zv\\Count", reinterpret_cast<ZVValueRef>(data), 1, error));
    ZVValueRelease(text);
    ZVValueRelease(data);

    // The default value of a key, and a key named where a value was expected.
    ASSERT_TRUE(SetString("HKEY_CURRENT_USER\\Software\\Zv\\", "default"));
    // A path that ends in a backslash has an empty last part, which names the key's default value.
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Zv\\").value, "default");
    // Without the backslash, Zv is looked up as a value of Software. A key of that name exists, so
    // the answer is empty with type "none" and no error, where an unknown name would give "can't
    // find key".
    a = Query("HKEY_CURRENT_USER\\Software\\Zv");
    EXPECT_EQ(a.value, "");
    EXPECT_EQ(a.type, "none");
    EXPECT_EQ(a.error, "");

    // An empty value deletes the value.
    ZVStringRef empty = S("");
    // Setting the empty string succeeds, and the query below then fails as for a value that was
    // never written.
    ASSERT_TRUE(Set("HKEY_CURRENT_USER\\Software\\Zv\\Name", reinterpret_cast<ZVValueRef>(empty), 1, error));
    ZVValueRelease(empty);
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Zv\\Name").error, "can't find key");

    // The store is a file: it is there for the next engine that starts.
    EXPECT_EQ(access((folder_ + "/user.registry").c_str(), R_OK), 0);
    // The variable is read again at the next operation. The new folder holds no store, so the key
    // path itself is missing and the text is "bad key"; switching back finds the values again.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZOVALIN_REGISTRY", (folder_ + "/elsewhere").c_str()));
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Zv\\Multi").error, "bad key");
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZOVALIN_REGISTRY", folder_.c_str()));
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Zv\\Multi").value, std::string("a\0b\0", 4));
}

TEST_F(RegistryTest, ErrorTexts)
{
    struct Case { const char *path; const char *error; };
    // "no key" is a root with nothing after it. "bad key" means the root is unknown or the key
    // path can't be opened, and "can't find key" that the key is there but the value isn't: for
    // HKEY_CURRENT_USER\missing the key is the root itself.
    static const Case kQueries[] = {
        {"HKEY_CURRENT_USER", "no key"},
        {"HKEY_NOWHERE\\Software\\x", "bad key"},
        {"HKEY_CURRENT_USER\\No\\Such\\value", "bad key"},
        {"HKEY_CURRENT_USER\\missing", "can't find key"},
        {"HKEY_PERFORMANCE_DATA\\x\\y", "bad key"},
    };
    for (const Case &c : kQueries)
        EXPECT_EQ(Query(c.path).error, c.error) << c.path;
    ZVStringRef value = S("v");
    std::string error;
    // Set answers true in these three cases although nothing is stored; the text alone carries the
    // failure.
    EXPECT_TRUE(Set("HKEY_NOWHERE\\a\\b", reinterpret_cast<ZVValueRef>(value), 1, error));
    EXPECT_EQ(error, "bad key");
    // A single part after the root leaves no key to hold the value, and that has a text of its
    // own.
    EXPECT_TRUE(Set("HKEY_CURRENT_USER\\value", reinterpret_cast<ZVValueRef>(value), 1, error));
    EXPECT_EQ(error, "bad key specified");
    EXPECT_TRUE(Set("HKEY_DYN_DATA\\a\\b", reinterpret_cast<ZVValueRef>(value), 1, error));
    // The root is recognised here, unlike HKEY_NOWHERE, but no key can be made under it.
    EXPECT_EQ(error, "can't create key");
    ZVValueRelease(value);
    // Deletion has its own text for a path that doesn't exist, where a query would say "bad key".
    EXPECT_EQ(Delete("HKEY_CURRENT_USER"), "no key");
    EXPECT_EQ(Delete("HKEY_NOWHERE\\a"), "bad key");
    EXPECT_EQ(Delete("HKEY_CURRENT_USER\\not\\there"), "could not delete key");
    List("HKEY_NOWHERE\\a", error);
    EXPECT_EQ(error, "bad key");
}

TEST_F(RegistryTest, ViewsApplyToEveryOperation)
{
    ASSERT_TRUE(SetString("HKEY_LOCAL_MACHINE_64\\Software\\Zv\\Wide", "64"));
    EXPECT_EQ(Query("HKEY_LOCAL_MACHINE_64\\Software\\Zv\\Wide").value, "64");
    // The plain root and the _64 root show the same view, so a value written through one is read
    // through the other.
    EXPECT_EQ(Query("HKEY_LOCAL_MACHINE\\Software\\Zv\\Wide").value, "64");
    ASSERT_TRUE(SetString("HKEY_LOCAL_MACHINE_32\\Software\\Zv\\Narrow", "32"));
    EXPECT_EQ(Query("HKEY_LOCAL_MACHINE_32\\Software\\Zv\\Narrow").value, "32");
    // The text is "can't find key" and not "bad key" because Software\Zv does exist in the 64
    // view, created by Wide; only the value is missing.
    EXPECT_EQ(Query("HKEY_LOCAL_MACHINE_64\\Software\\Zv\\Narrow").error, "can't find key");
    std::string error;
    // Both views have a Zv of their own under Software, and each listing shows it once, with
    // nothing of the other view.
    EXPECT_EQ(List("HKEY_LOCAL_MACHINE_32\\Software", error), "Zv");
    EXPECT_EQ(List("HKEY_LOCAL_MACHINE\\Software", error), "Zv");
    EXPECT_EQ(Delete("HKEY_LOCAL_MACHINE_32\\Software\\Zv"), "");
    // Now the whole key is gone from the 32 view, so the text changes to "bad key", while the same
    // path in the 64 view keeps its value.
    EXPECT_EQ(Query("HKEY_LOCAL_MACHINE_32\\Software\\Zv\\Narrow").error, "bad key");
    EXPECT_EQ(Query("HKEY_LOCAL_MACHINE_64\\Software\\Zv\\Wide").value, "64");
    // The machine keys are their own file.
    // Every user reads the machine's keys; a user's own keys are that user's alone.
    struct stat info;
    ASSERT_EQ(stat((folder_ + "/machine.registry").c_str(), &info), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_TRUE(SetString("HKEY_CURRENT_USER\\Software\\Zv\\Mine", "1"));
    ASSERT_EQ(stat((folder_ + "/user.registry").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Mine created Software\Zv for the user, so the key opens and only the value is missing: the
    // machine's Wide does not show through.
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Zv\\Wide").error, "can't find key");
}

TEST_F(RegistryTest, DeleteTakesSubKeysAndListShowsKeys)
{
    // Writing a value creates the keys on its path, here Software, Zv, A and One in one call.
    ASSERT_TRUE(SetString("HKEY_CURRENT_USER\\Software\\Zv\\A\\One\\v", "1"));
    ASSERT_TRUE(SetString("HKEY_CURRENT_USER\\Software\\Zv\\B\\v", "2"));
    ASSERT_TRUE(SetString("HKEY_CLASSES_ROOT\\.zv\\", "zvfile"));
    std::string error;
    // Only direct sub-keys are listed, one to a line: One, below A, does not appear.
    EXPECT_EQ(List("HKEY_CURRENT_USER\\Software\\Zv", error), "A\nB");
    EXPECT_EQ(error, "");
    EXPECT_EQ(List("HKEY_CLASSES_ROOT", error), ".zv");
    // HKEY_CLASSES_ROOT is another way into Software\Classes of the current user, so the value
    // written through the first is found through the second.
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Classes\\.zv\\").value, "zvfile");
    EXPECT_EQ(Delete("HKEY_CURRENT_USER\\Software\\Zv\\A"), "");
    EXPECT_EQ(List("HKEY_CURRENT_USER\\Software\\Zv", error), "B");
    // One went with A although only A was named, so the path can no longer be opened.
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Zv\\A\\One\\v").error, "bad key");
}

TEST_F(RegistryTest, DamagedStoreIsNeverOverwritten)
{
    ASSERT_TRUE(SetString("HKEY_CURRENT_USER\\Software\\Zv\\v", "kept"));
    std::string path = folder_ + "/user.registry";
    std::string original;
    {
        // The block closes the file before it is opened again for writing.
        std::ifstream in(path, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Cut short, the count of the last value runs past the end.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << original.substr(0, original.size() - 3);
    }
    // A store that can't be read in full yields nothing, not even the parts before the damage: the
    // key counts as missing.
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Zv\\v").error, "bad key");
    ZVStringRef value = S("new");
    std::string error;
    EXPECT_TRUE(Set("HKEY_CURRENT_USER\\Software\\Zv\\w", reinterpret_cast<ZVValueRef>(value), 1, error));
    ZVValueRelease(value);
    // The write is refused, since saving would replace the damaged file with one that holds only
    // the new value.
    EXPECT_EQ(error, "can't create key");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::string now((std::istreambuf_iterator<char>(in)), {});
    // The file still holds exactly the shortened bytes, so neither the query nor the refused write
    // touched it.
    EXPECT_EQ(now, original.substr(0, original.size() - 3));
}

TEST(RegistryTypes, NamesAndNumbers)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    struct Case { const char *name; uint32_t type; };
    // Names are case-blind, as DWORD shows. An unknown name falls back to 1, the string type, and
    // so does a null name below, while "none" is a known name with the number 0.
    static const Case kCases[] = {{"binary", 3}, {"DWORD", 4}, {"dwordbigendian", 5}, {"qword", 11}, {"unknown", 1}, {"none", 0}};
    for (const Case &c : kCases)
    {
        ZVStringRef name;
        ASSERT_TRUE(ZVStringCreateWithCString(c.name, name));
        EXPECT_EQ(ZVRegistryTypeFromName(name), c.type) << c.name;
        ZVValueRelease(name);
    }
    EXPECT_EQ(ZVRegistryTypeFromName(nullptr), 1u);
    EXPECT_STREQ(ZVRegistryTypeName(4), "dword");
    EXPECT_STREQ(ZVRegistryTypeName(11), "qword");
    // A number without a name gives an empty string and not a null pointer, so the result can be
    // compared or printed directly.
    EXPECT_STREQ(ZVRegistryTypeName(9), "");
}
