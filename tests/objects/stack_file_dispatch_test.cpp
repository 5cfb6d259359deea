// Stack files and the dispatcher: the project loader's entries, the open stacks a read joins,
// a second read of an open stack, plain script files, and the search for stack files by name.
#include "stacks/stack_file.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "engine/project.h"
#include "objects/dispatcher.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/parent_scripts.h"
#include "platform/environment.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/variable.h"
#include "stacks/stack.h"
#include "objects/stack_object_services.h"

#include <gtest/gtest.h>

#include "stack_file_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// A null stack and a stack without a name both give "", so a failed lookup shows up as a
// mismatched name in the test output instead of a crash.
std::string NameOf(ZVStack *stack) { return stack != nullptr && stack->name != nullptr ? StringText(ZVNameGetString(stack->name)) : ""; }

// A one-way stream like a capsule section.
struct Source
{
    std::string bytes;
    size_t position = 0;
};
// Copies the smaller of the request and what is left, so a request for 8 bytes with 5 left sets
// r_read to 5. The end of the data is still status 0, and a reader learns of it from the short
// count alone.
int32_t SourceRead(void *context, void *buffer, uint32_t count, uint32_t &r_read)
{
    Source &source = *static_cast<Source *>(context);
    size_t left = source.bytes.size() - source.position;
    r_read = uint32_t(count < left ? count : left);
    memcpy(buffer, source.bytes.data() + source.position, r_read);
    source.position += r_read;
    return 0;
}
int64_t SourceTell(void *context) { return int64_t(static_cast<Source *>(context)->position); }
// Fills both of the last two callback slots and answers a nonzero status, where SourceRead answers
// 0 for success. A loader that tries to move about in the stream therefore gets an error, and has
// to work from front to back.
int32_t SourceSeek(void *, uint32_t, uint32_t) { return 2; }
const ZVStreamCallbacks kCallbacks = {SourceRead, SourceTell, SourceSeek, SourceSeek};

// The list is a ring, so the walk ends on coming back to the head and not on null. The do/while
// counts the head before the first comparison: a lone stack whose next is itself gives 1, and a
// null head gives 0.
uint32_t CountOpenStacks()
{
    ZVStack *head = ZVDispatchGetStacks();
    uint32_t count = 0;
    if (head != nullptr)
    {
        ZVStack *stack = head;
        do
        {
            count++;
            stack = static_cast<ZVStack *>(stack->next);
        } while (stack != head);
    }
    return count;
}

class StackFileDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVObjectModelInstallServices();
        ZVStacksInstallServices();
        ASSERT_TRUE(ZVDispatchCreate());
        // The format version and the result are globals that outlive a test, so both are put in a
        // known state here. The result is emptied so that ResultText cannot report a message left
        // by an earlier test.
        ZVStackFileVersion = 7000;
        ZVResultSetCString("");
        folder = MakeTempFolder("zv_stack_dispatch_");
        ASSERT_NE(folder, "");
        // getcwd with a null buffer allocates the path, hence the free. The folder is kept because
        // the search-path test moves into the temporary folder, and TearDown must be able to move
        // out again.
        char *cwd = getcwd(nullptr, 0);
        saved_cwd = cwd;
        free(cwd);
        char *home = nullptr;
        // had_home tells an unset HOME from a set one, so TearDown does not write back a value
        // that was never there. The text is copied to saved_home before the buffer is freed.
        if (ZVPlatformEnvironmentGet("HOME", home))
        {
            saved_home = home;
            had_home = true;
        }
        free(home);
    }
    void TearDown() override
    {
        // Leaves the temporary folder before RemoveFolder deletes it at the end, so the process is
        // not left with a current folder that no longer exists.
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        if (had_home)
            ZVPlatformEnvironmentSet("HOME", saved_home.c_str());
        ZVDispatchDelete();
        // These globals may still point at stacks the dispatcher held. Left alone, they would
        // dangle into the next test, and the check there that ZVDefaultStack is not null could
        // pass on a stale pointer.
        ZVDefaultStack = nullptr;
        ZVTopStack = nullptr;
        ZVChosenDefaultStack = nullptr;
        ZVParentScriptTableFree();
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
        RemoveFolder(folder);
    }
    void WriteFile(const std::string &file, const std::string &content)
    {
        std::ofstream out(file, std::ios::binary);
        out << content;
    }

    std::string folder, saved_cwd, saved_home;
    bool had_home = false;
};

TEST_F(StackFileDispatchTest, TheProjectLoaderReadsScriptOnlyStacksIntoTheDispatcher)
{
    ZVProjectHost &project = ZVTheProjectHost.Get();
    // The text opens with the UTF-8 byte order mark EF BB BF, which must not hide the script
    // header behind it. The script expected below starts after the header line, so the mark, the
    // header and its line end are all gone.
    Source main_source{"\xEF\xBB\xBFscript \"Installer\"\non startUp\n  put 1 into x\nend startUp\n"};
    ZVStreamHandle *stream = ZVCallbackStreamCreate(&kCallbacks, &main_source);
    ZVStack *main = nullptr;
    ASSERT_EQ(project.ReadStack(stream, main), 0);
    ZVStreamRelease(stream);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(NameOf(main), "Installer");
    EXPECT_EQ(ZVDispatchGetStacks(), main);
    EXPECT_EQ(main->owner, ZVDispatcher);
    EXPECT_EQ(StringText(main->script), "on startUp\n  put 1 into x\nend startUp\n");

    // This script has no line end after its last line. The stack goes in through LoadStack, the
    // other entry, and must join the ring behind the first one without replacing the head.
    Source library_source{"script \"Library\"\non helper\nend helper"};
    stream = ZVCallbackStreamCreate(&kCallbacks, &library_source);
    ZVStack *library = nullptr;
    ASSERT_EQ(project.LoadStack(stream, library), 0);
    ZVStreamRelease(stream);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(NameOf(library), "Library");
    EXPECT_EQ(CountOpenStacks(), 2u);
    EXPECT_EQ(ZVDispatchGetStacks(), main) << "the first stack stays first";

    // Something that is no stack fails the loader's entry.
    Source junk{"\x01\x02garbage"};
    stream = ZVCallbackStreamCreate(&kCallbacks, &junk);
    ZVStack *none = nullptr;
    EXPECT_NE(project.LoadStack(stream, none), 0);
    ZVStreamRelease(stream);
    // Still 2: the failed load must leave no half-made stack in the ring.
    EXPECT_EQ(CountOpenStacks(), 2u);
}

TEST_F(StackFileDispatchTest, ASecondReadOfAnOpenStackAnswersTheOpenStack)
{
    std::string file = folder + "/lib.zv";
    WriteFile(file, "script \"Lib\"\non a\nend a\n");
    ZVStringRef file_name = Str(file);
    ZVStack *first = nullptr, *second = nullptr;
    // Both passes use the same file name but a new stream, so the second read has to recognise the
    // open stack from what it reads and is told, not from the stream.
    for (ZVStack **stack : {&first, &second})
    {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ASSERT_EQ(ZVDispatchReadStackFile(file_name, nullptr, stream, *stack), kZVIOStatusNormal);
        ZVStreamRelease(stream);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(CountOpenStacks(), 1u);

    // The same name from another file: "reloadStack" goes out, and without a handler the open
    // stack stays the answer.
    std::string other = folder + "/other.zv";
    ZVStringRef other_name = Str(other);
    // Only the name of other.zv is used; the file is never written, as the content comes from the
    // stream. "lib" against the open "Lib" also shows that stack names match without regard to
    // case.
    std::string bytes = "script \"lib\"\non b\nend b\n";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ZVStack *third = nullptr;
    ASSERT_EQ(ZVDispatchReadStackFile(other_name, nullptr, stream, third), kZVIOStatusNormal);
    ZVStreamRelease(stream);
    EXPECT_EQ(third, first);
    // The script is still the one from the first file, so the text just read did not replace it.
    EXPECT_EQ(StringText(first->script), "on a\nend a\n");
    EXPECT_EQ(CountOpenStacks(), 1u);
    ZVValueRelease(other_name);
    ZVValueRelease(file_name);
}

TEST_F(StackFileDispatchTest, APlainScriptRunsOnlyWhenNoStackIsOpen)
{
    std::string text = "on startUp\n  put 1 into x\nend startUp";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(text.data(), uint32_t(text.size()));
    // A non-null marker that must not be dereferenced. Finding null after the call proves that the
    // call itself cleared the answer, which a null start could not show.
    ZVStack *stack = reinterpret_cast<ZVStack *>(1);
    EXPECT_EQ(ZVDispatchReadStackFile(nullptr, nullptr, stream, stack), kZVIOStatusNormal);
    ZVStreamRelease(stream);
    EXPECT_EQ(stack, nullptr);
    // The script's stack is reached through ZVDefaultStack and not through the out parameter. Its
    // script is the whole text, since there is no header line to take off, with one line end
    // added.
    ASSERT_NE(ZVDefaultStack, nullptr);
    EXPECT_EQ(NameOf(ZVDefaultStack), "tmbScript");
    EXPECT_EQ(StringText(ZVDefaultStack->script), text + "\n");
    // Now a stack is open: the same text is no stack.
    stream = ZVMemoryStreamCreate(text.data(), uint32_t(text.size()));
    EXPECT_EQ(ZVDispatchReadStackFile(nullptr, nullptr, stream, stack), kZVIOStatusError);
    ZVStreamRelease(stream);
    EXPECT_EQ(ResultText(), kZVStackFileErrorNotAStack);
}

TEST_F(StackFileDispatchTest, StackFilesAreFoundAlongTheSearchPath)
{
    // The -p option makes the missing parent folder home as well, and the quotes keep each path
    // one shell word.
    ASSERT_EQ(system(("mkdir -p '" + folder + "/work' '" + folder + "/home/stacks' '" + folder + "/home/components'").c_str()), 0);
    WriteFile(folder + "/work/here.zv", "script \"Here\"\n");
    WriteFile(folder + "/home/stacks/kept.zv", "script \"Kept\"\n");
    WriteFile(folder + "/home/components/part.tmb", "script \"Part\"\n");
    // The file name is what "My Stack?" has to turn into: lower case, with the space and the
    // question mark each replaced by an underscore, then .zv, giving my_stack_.zv. The lookup by
    // name at the end depends on it.
    WriteFile(folder + "/work/my_stack_.zv", "script \"My Stack?\"\n");
    ASSERT_EQ(chdir((folder + "/work").c_str()), 0);
    // HOME ends in a slash on purpose, so the search must cope with a folder path that already has
    // one.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("HOME", (folder + "/home/").c_str()));

    struct Case { const char *name; const char *stack; const char *path; };
    // Each row holds the name asked for, the stack expected and the file expected below the
    // temporary folder. The second row expects the same file as the first, whose stack is open by
    // then.
    const Case cases[] = {
        {"here.zv", "Here", "/work/here.zv"},
        {"/nowhere/at/all/here.zv", "Here", "/work/here.zv"}, // the leaf in the current folder
        {"kept.zv", "Kept", "/home/stacks/kept.zv"},
        {"part.tmb", "Part", "/home/components/part.tmb"},
    };
    for (const Case &c : cases)
    {
        ZVStringRef name = Str(c.name);
        ZVStack *stack = nullptr;
        ASSERT_EQ(ZVDispatchLocateFile(name, stack), kZVIOStatusNormal) << c.name;
        EXPECT_EQ(NameOf(stack), c.stack);
        // Both paths go through realpath, so links, relative parts and doubled slashes cannot make
        // two spellings of one file differ. It answers null for a path that does not exist, and
        // allocates otherwise, hence the two frees.
        char *resolved = realpath((folder + c.path).c_str(), nullptr);
        char *recorded = realpath(StringText(stack->filename).c_str(), nullptr);
        ASSERT_NE(resolved, nullptr);
        ASSERT_NE(recorded, nullptr) << StringText(stack->filename);
        EXPECT_STREQ(recorded, resolved) << c.name;
        free(resolved);
        free(recorded);
        ZVValueRelease(name);
    }
    ZVStringRef missing = Str("absent.zv");
    ZVStack *stack = nullptr;
    EXPECT_EQ(ZVDispatchLocateFile(missing, stack), kZVIOStatusError);
    EXPECT_EQ(stack, nullptr);
    ZVValueRelease(missing);

    // By stack name: an open stack first, else a file made from the name.
    ZVStringRef open = Str("kept");
    // The loop above has opened "Kept", and the lower-case name must still find it.
    EXPECT_EQ(NameOf(ZVDispatchFindStackFile(open)), "Kept");
    ZVValueRelease(open);
    ZVStringRef by_name = Str("My Stack?");
    ZVStack *found = ZVDispatchFindStackFile(by_name);
    EXPECT_EQ(NameOf(found), "My Stack?");
    ZVValueRelease(by_name);
    // A null name is allowed and finds nothing.
    EXPECT_EQ(ZVDispatchFindStackFile(nullptr), nullptr);
}

} // namespace
