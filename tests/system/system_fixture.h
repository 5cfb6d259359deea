// A fixture for the system interface's tests: the value library and the one system object,
// and a scratch folder of its own (its name holds a space and non-ASCII letters) that is the
// current folder for the length of the test and is removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/foundation.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "script/exec_context.h"
#include "script/variable.h"

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        char *current = getcwd(nullptr, 0);
        ASSERT_NE(current, nullptr);
        saved_folder_ = current;
        free(current);
        char name[] = "/tmp/zv-system-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        folder_ = root_ + "/dossier \xC3\xA9t\xC3\xA9";
        ASSERT_EQ(mkdir(folder_.c_str(), 0777), 0);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        ASSERT_TRUE(ZVVariableCreate(result_));
        ZVresult = result_;
    }

    void TearDown() override
    {
        if (!saved_folder_.empty())
            EXPECT_EQ(chdir(saved_folder_.c_str()), 0);
        if (!root_.empty())
        {
            chmod(folder_.c_str(), 0777);
            nftw(root_.c_str(),
                 [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); }, 16,
                 FTW_DEPTH | FTW_PHYS);
        }
        ZVresult = nullptr;
        if (result_ != nullptr)
            ZVVariableDelete(result_);
        ZVFoundationFinalize();
    }

    // The text of the result variable ("" when it is empty).
    std::string Result() const;
    void SetResult(const char *text) const { ZVResultSetCString(text); }

    std::string Path(const std::string &name) const { return folder_ + "/" + name; }

    std::string folder_;
    std::string root_;
    std::string saved_folder_;
    ZVVariable *result_ = nullptr;
};

// A string value of UTF-8 text, released at the end of the scope.
class Text
{
public:
    explicit Text(const std::string &utf8)
    {
        if (!ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8.data()), uint32_t(utf8.size()),
                                     kZVStringEncodingUTF8, false, m_string))
            m_string = nullptr;
    }
    ~Text() { ZVValueRelease(m_string); }
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
    operator ZVStringRef() const { return m_string; }

private:
    ZVStringRef m_string = nullptr;
};

// The UTF-8 text of a string value, which is released.
inline std::string Utf8AndRelease(ZVStringRef string)
{
    if (string == nullptr)
        return "<null>";
    char *bytes;
    uint32_t count;
    std::string text = "<unconvertible>";
    if (ZVStringConvertToUTF8(string, bytes, count))
    {
        text.assign(bytes, count);
        ZVMemoryDeallocate(bytes);
    }
    ZVValueRelease(string);
    return text;
}

inline std::string SystemTest::Result() const
{
    ZVValueRef value = ZVVariableGetValue(result_);
    if (value == nullptr)
        return "";
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeName)
        return Utf8AndRelease(ZVValueRetain(ZVNameGetString(reinterpret_cast<ZVNameRef>(value))));
    if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return "<not a string>";
    return Utf8AndRelease(ZVValueRetain(reinterpret_cast<ZVStringRef>(value)));
}

inline void WriteBytes(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

inline std::string ReadBytes(const std::string &path)
{
    std::string bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    fclose(file);
    return bytes;
}
