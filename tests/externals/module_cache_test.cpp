// The module cache and the stacks' handler lists, in process: stacks made by the test open and
// close while naming one test module, so its loading once, its initialisation at the first open
// and its finalisation at the last close can be watched, and paths relative to a stack's file.
#include <gtest/gtest.h>

#include <string>

#include "externals/external.h"
#include "system/system.h"
#include "stacks/stack_fixture.h"

namespace
{
using stacktest::Str;
using stacktest::Text;

class ModuleCacheTest : public stacktest::StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // The system interface is made once for the process and kept.
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
    }

    void TearDown() override
    {
        for (ZVStack *stack : made)
            stack->close();
        ZVExternalCacheClear();
        StackFixture::TearDown();
    }

    static std::string Module(const char *name) { return std::string(ZV_TEST_MODULES_DIR) + "/" + name + "_module.so"; }

    ZVStack *StackNaming(const char *name, const std::string &externals)
    {
        ZVStack *stack = MakeStack(name, 1);
        ZVValueRelease(stack->externals);
        stack->externals = Str(externals.c_str());
        return stack;
    }

    // What the module's "xcLife" answers through the stack's handlers: its initialise and
    // finalise counts, which live as long as the process keeps the module.
    static void Life(ZVStack *stack, int &r_initialized, int &r_finalized)
    {
        r_initialized = r_finalized = -1;
        ASSERT_NE(stack->externalhandlers, nullptr);
        ASSERT_EQ(ZVExternalHandlerListHandle(stack->externalhandlers, stack, kZVExternalHandlerTypeFunction,
                                              ZVNameLookupCString("XCLife"), nullptr),
                  kZVExecStatusNormal);
        ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
        ASSERT_NE(result, nullptr);
        std::string text = Text(reinterpret_cast<ZVStringRef>(ZVVariableGetValue(result)));
        ASSERT_EQ(sscanf(text.c_str(), "initialized %d finalized %d", &r_initialized, &r_finalized), 2) << text;
    }

    static std::string Packages(ZVStack *stack)
    {
        ZVStringRef names = nullptr;
        if (!ZVStackListExternals(stack, 0, names))
            return "<none>";
        std::string text = Text(names);
        ZVValueRelease(names);
        return text;
    }
};

TEST_F(ModuleCacheTest, OneModuleServesEveryStackFromFirstOpenToLastClose)
{
    ZVStack *first = StackNaming("first", Module("current"));
    ZVStack *second = StackNaming("second", Module("current"));
    first->open();
    int initialized, finalized;
    Life(first, initialized, finalized);

    second->open();
    ASSERT_NE(second->externalhandlers, nullptr);
    EXPECT_EQ(second->externalhandlers->externals[0], first->externalhandlers->externals[0]);
    int now_initialized, now_finalized;
    Life(second, now_initialized, now_finalized);
    EXPECT_EQ(now_initialized, initialized);
    EXPECT_EQ(now_finalized, finalized);

    // The first to close leaves the module to the other; the last one finalises it.
    first->close();
    EXPECT_EQ(first->externalhandlers, nullptr);
    Life(second, now_initialized, now_finalized);
    EXPECT_EQ(now_finalized, finalized);
    second->close();
    EXPECT_EQ(second->externalhandlers, nullptr);

    // Opened again, the cached external starts again.
    first->open();
    Life(first, now_initialized, now_finalized);
    EXPECT_EQ(now_initialized, initialized + 1);
    EXPECT_EQ(now_finalized, finalized + 1);
    EXPECT_EQ(Packages(first), "currentTest");
}

TEST_F(ModuleCacheTest, RelativePathsAreFoundBesideTheStackFile)
{
    struct Case
    {
        const char *path;
        const char *packages;
    };
    const Case cases[] = {
        {"current_module.so", "currentTest"},
        {"./second_module.so", "secondTest"},
        {"nowhere_module.so", "<none>"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.path);
        ZVStack *stack = StackNaming("beside", c.path);
        ZVValueRelease(stack->filename);
        stack->filename = Str((std::string(ZV_TEST_MODULES_DIR) + "/beside.zv").c_str());
        stack->open();
        EXPECT_EQ(Packages(stack), c.packages);
        stack->close();
    }
}

TEST_F(ModuleCacheTest, AListKeepsItsEntriesSortedAndUnique)
{
    ZVExternalHandlerList list;
    ZVExternalHandlerListInit(list);
    ZVExternalLoadFailure failure;
    ZVStringRef current = Str(Module("current").c_str()), second = Str(Module("second").c_str());
    ASSERT_TRUE(ZVExternalHandlerListLoad(list, nullptr, current, failure));
    ASSERT_TRUE(ZVExternalHandlerListLoad(list, nullptr, second, failure));
    // Seventeen of the first module, one of the second: its other name is the first one's.
    EXPECT_EQ(list.handler_count, 18u);
    for (uint32_t i = 1; i < list.handler_count; i++)
        EXPECT_LT(reinterpret_cast<uintptr_t>(ZVNameGetKey(list.handlers[i - 1].name)),
                  reinterpret_cast<uintptr_t>(ZVNameGetKey(list.handlers[i].name)));
    EXPECT_EQ(ZVExternalHandlerListHandle(&list, nullptr, kZVExternalHandlerTypeFunction,
                                          ZVNameLookupCString("noSuchHandler"), nullptr),
              kZVExecStatusNotHandled);
    // A command asked for as a function is not handled either.
    EXPECT_EQ(ZVExternalHandlerListHandle(&list, nullptr, kZVExternalHandlerTypeFunction,
                                          ZVNameLookupCString("xcThread"), nullptr),
              kZVExecStatusNotHandled);
    ZVExternalHandlerListDestroy(list);
    ZVValueRelease(current);
    ZVValueRelease(second);
}
} // namespace
