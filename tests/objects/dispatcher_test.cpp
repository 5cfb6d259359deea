// The dispatcher: its read-only text and colour defaults (the default font is the one of engine
// start-up), the rings of main stacks with the first stack and the lookups by window, id and
// name, destroying the default stack, the folders and search path for stack files (":" between
// entries, an empty entry tries "/"), the module path table, the image listeners, the start-up
// message, and the start-up stack loader's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "engine/project.h"
#include "modules/engine_exec.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_script.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/parent_scripts.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "stacks/stack_file.h"
#include "platform/environment.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler_list.h"
#include "script/object_hosts.h"
#include "script/property_types.h"
#include "script/variable.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "objects/stack_object_services.h"

namespace
{

// Gives expectations a printable form of a value: null, a value that will not convert and a failed
// UTF-8 conversion each get their own marker, so a failure message tells them apart. The value is
// only borrowed; the caller still releases it.
std::string Text(ZVValueRef value)
{
    if (value == nullptr)
        return "<none>";
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVStringRef string = nullptr;
    bool done = ZVExecContextConvertToString(ctxt, value, string);
    ZVExecContextDestroy(ctxt);
    if (!done)
        return "<not text>";
    char *utf8 = nullptr;
    uint32_t count = 0;
    // The byte count goes into the std::string, so a zero byte inside the text would be kept and
    // would not cut the result short.
    std::string result = ZVStringConvertToUTF8(string, utf8, count) ? std::string(utf8, count) : "<failed>";
    ZVMemoryDeallocate(utf8);
    ZVValueRelease(string);
    return result;
}

// A listener whose reply can be set from the test. The return value of imagechanged decides
// whether it stays on the list, and notices shows how often it was asked.
class Listener : public ZVObject
{
public:
    bool answer = true;
    int notices = 0;
    bool imagechanged(ZVObject *, bool) override
    {
        notices++;
        return answer;
    }
};

// Gives each test a new dispatcher and a temporary folder of its own. The foundation is started
// first and finalized last, because everything between the two works with its values.
class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVObjectModelInstallServices();
        ZVStacksInstallServices();
        ASSERT_TRUE(ZVDispatchCreate());
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array, and folder is copied from it only after the call.
        char pattern[] = "/tmp/zvdispatchXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        ZVDispatchDelete();
        // These globals outlive the dispatcher. Without the reset, the next test would begin with
        // pointers to stacks of this one.
        ZVDefaultStack = nullptr;
        ZVChosenDefaultStack = nullptr;
        ZVParentScriptTableFree();
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
        std::string command = "rm -rf '" + folder + "'";
        (void)system(command.c_str());
    }

    // Makes a named stack owned by the dispatcher but does not put it on the ring. A test that
    // wants it found calls ZVDispatchAddStack as well, and one that never adds it has to delete it
    // or hand it on.
    ZVStack *MakeStack(const char *name)
    {
        ZVStack *stack = new ZVStack();
        ZVObjectSetNameFromCString(stack, name);
        stack->owner = ZVDispatcher;
        return stack;
    }
    // The folder must exist already, since fopen does not create it. A failed ASSERT_NE leaves
    // only this helper; the calling test carries on with the failure recorded.
    void WriteFile(const std::string &path)
    {
        FILE *file = fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("x", file);
        fclose(file);
    }
    // Runs one of the open functions and reports which path it chose, since these tests are about
    // the order of the search and not the file's contents. On success the stream and the path both
    // belong to the caller: the stream is released, and the path is copied before it is freed.
    std::string Open(bool (*open)(const char *, char *&, ZVStreamHandle *&), const char *name)
    {
        char *path = nullptr;
        ZVStreamHandle *stream = nullptr;
        if (!open(name, path, stream))
            return "<none>";
        ZVStreamRelease(stream);
        std::string result = path;
        free(path);
        return result;
    }
    // The string is released right after the call, so the object's script must not depend on this
    // reference.
    void SetScript(ZVObject *object, const char *text)
    {
        ZVStringRef script = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(text, script));
        ZVObjectSetScriptText(object, script);
        ZVValueRelease(script);
    }

    std::string folder;
};

// Each round reads a property, compares it as text, then tries to write "1" to the same property
// and expects a refusal.
TEST_F(DispatcherTest, DefaultsAreReadOnlyAndTheFontIsTheOneOfStartUp)
{
    struct Case
    {
        uint32_t property;
        const char *expected;
    };
    // Mend: the default font is the one engine start-up gives every object to draw with.
    const Case cases[] = {
        {296, "Segoe UI"}, {298, "12"}, {295, "left"},  {654, "plain"}, {229, "0"},  {233, "16777215"},
        {237, "black"},    {244, "black"}, {238, "white"}, {239, "white"}, {246, ""}, {253, ""},
    };
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, ZVDispatcher, nullptr, nullptr);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.property);
        ZVExecValue value = {};
        // One context serves all rounds, so the status is put back to normal before each read and
        // again before each write; otherwise the outcome of one call could colour the next.
        ctxt.status = kZVExecStatusNormal;
        EXPECT_TRUE(ZVObjectReadProperty(ZVDispatcher, ctxt, 0, c.property, nullptr, false, value));
        ZVValueRef held = nullptr;
        ZVExecValueToValue(ctxt, value.type, value.payload_bytes, held);
        EXPECT_EQ(Text(held), c.expected);
        ZVValueRelease(held);

        ZVExecValue given = {};
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("1", text));
        ZVExecValueSetValue(given, text);
        ctxt.status = kZVExecStatusNormal;
        EXPECT_FALSE(ZVObjectWriteProperty(ZVDispatcher, ctxt, 0, c.property, nullptr, false, given));
    }
    ZVStringRef errors = nullptr;
    ASSERT_TRUE(ZVErrorListCopyText(ZVExecutionErrorList, errors));
    // Only the first three characters are compared, so the text must begin with error number 361;
    // whatever follows it is left open.
    EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(errors)).substr(0, 3), "361");
    ZVValueRelease(errors);
    ZVExecContextDestroy(ctxt);

    // Engine open's choice is what the dispatcher answers.
    ZVStringRef font = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Helvetica", font));
    // The global is borrowed for the check and put back before font is released; in the other
    // order it would point at a released string.
    ZVStringRef saved = ZVDispatchDefaultFont;
    ZVDispatchDefaultFont = font;
    ZVStringRef answered = nullptr;
    ASSERT_TRUE(ZVDispatchCopyDefaultFontName(answered));
    EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(answered)), "Helvetica");
    ZVValueRelease(answered);
    ZVDispatchDefaultFont = saved;
    ZVValueRelease(font);
}

// Builds a ring of First and Second, with Sub hanging below Second, so that each lookup can be
// tried on both a main stack and a substack.
TEST_F(DispatcherTest, RingOfMainStacksAndLookups)
{
    ZVStack *first = MakeStack("First");
    ZVStack *second = MakeStack("Second");
    ZVStack *sub = MakeStack("Sub");
    // MakeStack named the dispatcher as owner, which does not fit a substack, so the owner is
    // cleared before Second takes it in.
    sub->owner = nullptr;
    ZVStackAppendSubstack(second, sub);
    // Cleared first, so that the true seen below can only come from adding the stacks.
    ZVStacksChanged = false;
    ZVDispatchAddStack(first);
    ZVDispatchAddStack(second);
    EXPECT_TRUE(ZVStacksChanged);
    EXPECT_EQ(ZVDispatchGetStacks(), first);
    EXPECT_TRUE(ZVDispatchIsStack(second));
    // Being reachable through a main stack is not enough here: Sub is found by window, id and name
    // further down, yet it does not count as a stack of the ring.
    EXPECT_FALSE(ZVDispatchIsStack(sub));

    ZVStringRef list = nullptr;
    ASSERT_TRUE(ZVDispatchListMainStacks(list));
    // The names come in ring order with a newline between them and none at the end, and Sub is
    // left out.
    EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(list)), "First\nSecond");
    ZVValueRelease(list);

    EXPECT_EQ(ZVDispatchFindStackById(0), nullptr);
    // The address of a local serves as a window handle, since the test needs no more than a unique
    // pointer. It is taken off the stack again once the lookup is done.
    int window_token = 0;
    sub->window = &window_token;
    EXPECT_EQ(ZVDispatchFindStackByWindow(&window_token), sub);
    EXPECT_EQ(ZVDispatchFindStackByWindow(nullptr), nullptr);
    sub->window = nullptr;
    sub->id = 7777;
    EXPECT_EQ(ZVDispatchFindStackWithId(7777), sub);
    EXPECT_EQ(ZVDispatchFindStackWithId(0), nullptr);
    // The stack is named "Sub", so this finds it only if letter case is ignored, and only if the
    // search goes down into the substacks of Second.
    EXPECT_EQ(ZVDispatchFindStackByName(ZVNameLookupCString("sub")), sub);
    EXPECT_EQ(ZVDispatchFindStackByName(ZVNameLookupCString("second")), second);

    // A new first stack takes over the stacks the old one owned.
    second->owner = first;
    ZVStack *third = MakeStack("Third");
    ZVDispatchMakeFirstStack(third);
    EXPECT_EQ(ZVDispatchGetStacks(), third);
    EXPECT_EQ(second->owner, third);
    EXPECT_EQ(third->owner, ZVDispatcher);
    ZVDispatchRemoveStack(third);
    // With Third gone, First heads the ring again, so putting a stack in front keeps the others in
    // place.
    EXPECT_EQ(ZVDispatchGetStacks(), first);
    // Removing a stack from the ring only unlinks it; deleting it is still up to the caller.
    ZVObjectDelete(third);

    ZVDispatchAddInternalStack(third = MakeStack("Internal"));
    EXPECT_TRUE(ZVDispatchIsInternalStack(third));
    // Taken off the internal list before it is deleted, so that the list is not left holding a
    // pointer to a deleted stack.
    ZVDispatchRemoveInternalStack(third);
    EXPECT_FALSE(ZVDispatchIsInternalStack(third));
    ZVObjectDelete(third);
}

TEST_F(DispatcherTest, DestroyingTheDefaultStackFallsBackToTheFirst)
{
    ZVStack *first = MakeStack("First");
    ZVStack *second = MakeStack("Second");
    ZVDispatchAddStack(first);
    ZVDispatchAddStack(second);
    // Both globals point at the stack about to be destroyed, so the destruction has to move both
    // of them to First.
    ZVDefaultStack = second;
    ZVChosenDefaultStack = second;
    // A stack in use leaves the stacks in use as it goes.
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVEngineExecStartUsingStack(ctxt, second);
    ZVEngineExecStartUsingStack(ctxt, first);
    ZVExecContextDestroy(ctxt);
    ZVDispatchDestroyStackNow(second, true);
    ZVStack **in_use = nullptr;
    // The call hands out a pointer to the list and returns its length. The test does not free the
    // array, and it asks again after the next destruction instead of relying on the old pointer.
    ASSERT_EQ(ZVEngineGetStacksInUse(in_use), 1u);
    EXPECT_EQ(in_use[0], first);
    EXPECT_EQ(ZVDefaultStack, first);
    EXPECT_EQ(ZVChosenDefaultStack, first);
    // The flag is global, so if it were left set it would outlast the destruction and affect later
    // messages.
    EXPECT_FALSE(ZVLockMessages);

    // The first stack itself: nothing is left to fall back to.
    ZVDefaultStack = first;
    ZVDispatchDestroyStackNow(first, true);
    EXPECT_EQ(ZVEngineGetStacksInUse(in_use), 0u);
    EXPECT_EQ(ZVDefaultStack, nullptr);
    EXPECT_EQ(ZVDispatchGetStacks(), nullptr);
}

TEST_F(DispatcherTest, SearchPathTriesEachEntryInOrder)
{
    std::string a = folder + "/a", b = folder + "/b";
    mkdir(a.c_str(), 0700);
    mkdir(b.c_str(), 0700);
    // The file exists only in the second folder, so finding it by its bare name means going past
    // the first entry and the empty one.
    WriteFile(b + "/f.zv");
    // An empty entry tries "/" and the name: the name is a path below the root here, so it opens
    // before the second folder is tried.
    std::string relative = folder.substr(1) + "/b/f.zv";
    // Three entries: a, an empty one, and b. For "f.zv" the tries are a/f.zv, /f.zv and then
    // b/f.zv, which opens. The longer relative name already opens at the second try, because "/"
    // in front of it restores the full path.
    std::string list = a + "::" + b;
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZVTESTPATH", list.c_str()));
    // The lambda captures nothing, so it converts to the plain function pointer that Open takes,
    // while fixing the name of the variable to search.
    auto on_path = [](const char *name, char *&r_path, ZVStreamHandle *&r_stream) {
        return ZVDispatchOpenOnSearchPath(name, "ZVTESTPATH", r_path, r_stream);
    };
    EXPECT_EQ(Open(on_path, "f.zv"), b + "/f.zv");
    EXPECT_EQ(Open(on_path, relative.c_str()), "/" + relative);
    EXPECT_EQ(Open(on_path, "missing.zv"), "<none>");
    // With the variable gone, a name that was found a moment ago gives nothing. The environment
    // belongs to the whole process, so this also keeps the list from later tests.
    ZVPlatformEnvironmentUnset("ZVTESTPATH");
    EXPECT_EQ(Open(on_path, "f.zv"), "<none>");
}

TEST_F(DispatcherTest, StackFilesAreLookedForInTheStartAndEngineFolders)
{
    std::string start = folder + "/start", engine = folder + "/engine", home = folder + "/home";
    mkdir(start.c_str(), 0700);
    mkdir(engine.c_str(), 0700);
    mkdir(home.c_str(), 0700);
    mkdir((home + "/stacks").c_str(), 0700);
    // both.zv lies in two folders to show which one wins, while engine.zv and home.zv each lie in
    // a single place, so finding them proves that place was searched.
    WriteFile(engine + "/both.zv");
    WriteFile(start + "/both.zv");
    WriteFile(engine + "/engine.zv");
    WriteFile(home + "/stacks/home.zv");

    // Without an engine folder nothing is tried.
    EXPECT_EQ(Open(ZVDispatchOpenInFolders, "both.zv"), "<none>");
    ZVDispatchSetFolders(start.c_str(), engine.c_str());
    // The start folder comes before the engine folder, so its copy of the file hides the other.
    EXPECT_EQ(Open(ZVDispatchOpenInFolders, "both.zv"), start + "/both.zv");
    EXPECT_EQ(Open(ZVDispatchOpenInFolders, "engine.zv"), engine + "/engine.zv");
    // A missing start folder is skipped.
    ZVDispatchSetFolders(nullptr, engine.c_str());
    EXPECT_EQ(Open(ZVDispatchOpenInFolders, "both.zv"), engine + "/both.zv");

    // The whole search: a path's leaf is looked for in the folders, then along the path
    // variables and in HOME's folders.
    ZVDispatchSetFolders(start.c_str(), engine.c_str());
    char *saved_home = nullptr;
    bool had_home = ZVPlatformEnvironmentGet("HOME", saved_home);
    // HOME ends in a slash here, yet the path expected below has a single slash before "stacks",
    // so joining the two must not double it.
    ZVPlatformEnvironmentSet("HOME", (home + "/").c_str());
    // No such path exists, so the directory part is dropped and engine.zv is looked for in the
    // folders.
    EXPECT_EQ(Open(ZVDispatchOpenStackFile, "nowhere/engine.zv"), engine + "/engine.zv");
    EXPECT_EQ(Open(ZVDispatchOpenStackFile, "home.zv"), home + "/stacks/home.zv");
    // The start folder holds a both.zv too, and the folder search would prefer it. Getting the
    // engine copy shows that a path which opens as given is taken before any folder is searched.
    EXPECT_EQ(Open(ZVDispatchOpenStackFile, (engine + "/both.zv").c_str()), engine + "/both.zv");
    EXPECT_EQ(Open(ZVDispatchOpenStackFile, ""), "<none>");
    // HOME is process-wide, so the value saved above goes back for whatever runs next.
    if (had_home)
        ZVPlatformEnvironmentSet("HOME", saved_home);
    free(saved_home);
}

TEST_F(DispatcherTest, ModulePathTable)
{
    struct Case
    {
        const char *entry;
        bool stored;
    };
    // An entry is split at its first colon: "with:a:colon" becomes the name "with" and the path
    // "a:colon". An entry without a colon is refused. "empty:" is accepted, but the lookup below
    // finds no path for it.
    const Case cases[] = {{"revdb:/opt/db.so", true}, {"with:a:colon", true}, {"nocolon", false}, {"empty:", true}};
    for (const Case &c : cases)
    {
        ZVStringRef entry = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(c.entry, entry));
        EXPECT_EQ(ZVDispatchSetLibraryPath(entry), c.stored) << c.entry;
        ZVValueRelease(entry);
    }
    struct Lookup
    {
        const char *name;
        const char *path;
    };
    // "REVDB" finds the entry stored as "revdb", so module names are matched without regard to
    // letter case.
    const Lookup lookups[] = {{"REVDB", "/opt/db.so"}, {"with", "a:colon"}, {"empty", nullptr}, {"nocolon", nullptr}};
    for (const Lookup &l : lookups)
    {
        ZVStringRef name = nullptr, path = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(l.name, name));
        bool found = ZVTheLibraryNameHost.Get().MapLibraryName(name, path);
        EXPECT_EQ(found, l.path != nullptr) << l.name;
        if (found)
            EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(path)), l.path);
        ZVValueRelease(path);
        ZVValueRelease(name);
    }
}

// Covers the three ways off the list: the object was deleted, it answered false, or the notice was
// the final one.
TEST_F(DispatcherTest, ListenersLeaveWhenGoneRefusingOrFinal)
{
    Listener *keeps = new Listener(), *refuses = new Listener(), *goes = new Listener();
    refuses->answer = false;
    ZVObjectListener *head = nullptr;
    // Each push goes to the front, so the list runs goes, refuses, keeps, the reverse of the order
    // here.
    for (Listener *object : {keeps, refuses, goes})
    {
        ZVObjectListener *node = new ZVObjectListener();
        ZVObjectListenerInit(node, object);
        ZVObjectListenerPush(node, head);
    }
    EXPECT_EQ(ZVObjectListenerGetObject(head), goes);
    // The object is deleted while its node is still on the list; the next notification has to
    // notice this and drop the node without calling the object.
    ZVObjectDelete(goes);
    // The head is passed by reference because the first node is among those dropped: goes is
    // deleted and refuses answers false after one notice, which leaves keeps alone at the head.
    ZVObjectListenersNotify(nullptr, head, false);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(ZVObjectListenerGetObject(head), keeps);
    EXPECT_EQ(ZVObjectListenerGetNext(head), nullptr);
    EXPECT_EQ(refuses->notices, 1);
    // The last argument marks the final notice. keeps is told a second time and answers true, yet
    // the list still ends up empty.
    ZVObjectListenersNotify(nullptr, head, true);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(keeps->notices, 2);
    ZVObjectDelete(keeps);
    ZVObjectDelete(refuses);

    EXPECT_EQ(ZVResizeQualityToFilter(0), 0u);
    EXPECT_EQ(ZVResizeQualityToFilter(1), 2u);
    EXPECT_EQ(ZVResizeQualityToFilter(2), 3u);
    // A quality outside the known ones gets the same filter as quality 0.
    EXPECT_EQ(ZVResizeQualityToFilter(9), 0u);
}

TEST_F(DispatcherTest, StartUpGoesToTheDefaultStacksCurrentCard)
{
    ZVStack *stack = MakeStack("Main");
    ZVDispatchAddStack(stack);
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    // The handler leaves a mark in a global variable, which the test can read afterwards without
    // looking into the script's run.
    SetScript(card, "on startUp\nglobal gStarted\nput \"yes\" into gStarted\nend startUp\n");
    SetScript(stack, "on relaunch\nend relaunch\n");
    ZVDefaultStack = stack;
    ZVDispatchSendStartUp(false);
    ZVVariable *started = ZVVariableLookupGlobalWithCString("gStarted");
    // Nothing but the card's script declares this global here, so finding it already shows that
    // the handler ran.
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(Text(ZVVariableGetValue(started)), "yes");

    // The mode hooks see the dispatcher's stacks.
    ZVModeDispatcher &mode = ZVTheModeDispatcher.Get();
    EXPECT_EQ(ZVTheModeProject.Get().GetMainStack(), stack);
    EXPECT_EQ(mode.GetDefaultStack(), stack);
    EXPECT_TRUE(mode.StackHasMessageHandler(stack, "relaunch"));
    // The card of this stack does handle startUp, but only the stack's own script is asked.
    EXPECT_FALSE(mode.StackHasMessageHandler(stack, "startUp"));
    ZVStringRef name = nullptr;
    ASSERT_TRUE(mode.CopyStackName(stack, name));
    EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(name)), "Main");
    ZVValueRelease(name);
}

TEST_F(DispatcherTest, StartupStackLoaderRefusesBadStreams)
{
    struct Case
    {
        const char *why;
        std::string bytes;
    };
    // Twelve bytes: eight of text and four zeros. The lengths are given explicitly because a zero
    // byte would otherwise end the literal. The record tag comes next, so one case puts 5 there
    // and another stops right after a correct 3.
    const std::string header = std::string("TMBR7000", 8) + std::string("\0\0\0\0", 4);
    const Case cases[] = {
        {"no header", std::string("not a stack file at all")},
        {"record tag not 3", header + std::string("\x05", 1)},
        {"truncated", header + std::string("\x03", 1)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.why);
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        ZVStack *stack = nullptr;
        // 2 is the loader's refusal and 0 its success. A refusal must also leave the caller's
        // pointer null and the ring empty, as the next two checks ask.
        EXPECT_EQ(ZVDispatchLoadStartupStack(stream, stack), 2u);
        EXPECT_EQ(stack, nullptr);
        EXPECT_EQ(ZVDispatchGetStacks(), nullptr);
        ZVStreamRelease(stream);
    }
}

} // namespace

namespace
{

// A stack file as the stack-file writer makes it has the start-up stack's layout: the loader
// reads it back as the first stack; a last byte other than 0 is refused.
TEST_F(DispatcherTest, StartupStackLoaderReadsAWrittenStack)
{
    // The file version is a global, so it is set to 7000 for this test and the old value is put
    // back at the end.
    uint16_t saved_version = ZVStackFileVersion;
    ZVStackFileVersion = 7000;
    ZVStack *source = MakeStack("Project");
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(source, card));
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVStackFileWrite(source, out), kZVIOStatusNormal);
    void *buffer = nullptr;
    uint32_t length = 0;
    // This closes the stream and hands its buffer to the test, which is why out is not released
    // afterwards while the buffer is freed below.
    ASSERT_EQ(ZVStreamTakeBufferAndClose(out, buffer, length), kZVStreamStatusNormal);
    // The source goes before any loading starts, so the stack named Project that is found later
    // can only be the one read from the bytes.
    ZVObjectDelete(source);
    std::string bytes(static_cast<const char *>(buffer), length);
    free(buffer);
    ASSERT_GT(bytes.size(), 12u);

    std::string bad = bytes;
    // Everything before the last byte is still valid, so the loader meets the error only at the
    // very end and must still leave no stack on the ring.
    bad[bad.size() - 1] = '\x01';
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bad.data(), uint32_t(bad.size()));
    ZVStack *stack = nullptr;
    EXPECT_EQ(ZVDispatchLoadStartupStack(stream, stack), 2u);
    EXPECT_EQ(ZVDispatchGetStacks(), nullptr);
    ZVStreamRelease(stream);

    stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ASSERT_EQ(ZVDispatchLoadStartupStack(stream, stack), 0u);
    ZVStreamRelease(stream);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(ZVDispatchGetStacks(), stack);
    EXPECT_EQ(stack->owner, ZVDispatcher);
    EXPECT_TRUE(ZVObjectHasName(stack, ZVNameLookupCString("project")));
    EXPECT_EQ(ZVStackCountCards(stack), 1u);
    ZVStackFileVersion = saved_version;
}

} // namespace

namespace
{

// What the project loader asks of the dispatcher.
TEST_F(DispatcherTest, ProjectServicesSetFoldersStacksAndRunScripts)
{
    ZVProjectHost &project = ZVTheProjectHost.Get();
    // A null start folder is kept as null. The second call then shows that new folders replace the
    // ones set before.
    project.SetFolders(nullptr, "/opt/engine");
    EXPECT_EQ(ZVDispatcher->startdir, nullptr);
    EXPECT_STREQ(ZVDispatcher->enginedir, "/opt/engine");
    project.SetFolders("/home/user", "");
    EXPECT_STREQ(ZVDispatcher->startdir, "/home/user");
    EXPECT_STREQ(ZVDispatcher->enginedir, "");

    ZVStack *stack = MakeStack("Main");
    ZVDispatchAddStack(stack);
    project.SetHomeAndDefaultStack(stack);
    EXPECT_EQ(ZVHomeStack, stack);
    EXPECT_EQ(ZVDefaultStack, stack);
    ZVStringRef statements = nullptr;
    // These are bare statements with no handler around them; RunScript has to run them as they
    // stand, with the stack as their object.
    ASSERT_TRUE(ZVStringCreateWithCString("global gRan\nput \"ran\" into gRan", statements));
    project.RunScript(stack, statements);
    ZVValueRelease(statements);
    ZVVariable *ran = ZVVariableLookupGlobalWithCString("gRan");
    ASSERT_NE(ran, nullptr);
    EXPECT_EQ(Text(ZVVariableGetValue(ran)), "ran");
    // TearDown resets the default stacks but not this global, so it is cleared here; otherwise it
    // would keep pointing at this test's stack.
    ZVHomeStack = nullptr;
}

} // namespace
