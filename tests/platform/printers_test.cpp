// The printer list: the print system's library is opened by the first list, not before, and
// the list is the same on every call. (The names themselves are judged against the print
// system's own client in the display tests.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/printers.h"

namespace
{
bool CupsLoaded()
{
    void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr)
        dlclose(library);
    return library != nullptr;
}

// In a child of its own, so no earlier test has listed printers in it.
TEST(PrintersTest, ThePrintSystemIsOpenedByTheFirstList)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        bool before = CupsLoaded();
        char *first = nullptr, *second = nullptr;
        bool listed = ZVPlatformPrintersList(first) && ZVPlatformPrintersList(second);
        bool same = listed && std::string(first) == second;
        free(first);
        free(second);
        // Where the library is installed, the first list loaded it.
        bool installed = system("ldconfig -p | grep -q 'libcups.so.2 '") == 0;
        _exit((before ? 1 : 0) | (listed ? 0 : 2) | (same ? 0 : 4) | (installed && !CupsLoaded() ? 8 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    int code = WEXITSTATUS(status);
    EXPECT_EQ(code & 1, 0) << "loaded before the first list";
    EXPECT_EQ(code & 2, 0) << "the list failed";
    EXPECT_EQ(code & 4, 0) << "two lists differ";
    EXPECT_EQ(code & 8, 0) << "not loaded by the list";
}
} // namespace
