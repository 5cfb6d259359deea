// The parent-script table: shared entries by button id and caseless stack name, script locals
// per referrer, resolution (found, blocked, and a cycle A -> B -> A broken with its error),
// rebinding by name after the behavior button is deleted, growth and shrinking of the table,
// and script locals carried across a re-parse.
#include "object_fixture.h"

#include "script/handler_list.h"

using namespace objtest;

namespace
{

class ParentScriptTest : public ObjectFixture
{
protected:
    void SetScript(ZVObject *target, const char *text)
    {
        ZVStringRef script = Str(text);
        ZVObjectSetScriptText(target, script);
        ZVValueRelease(script);
    }
    // The referrer's use of the button (by id) of the stack named.
    void Bind(TestObject *referrer, uint32_t id, const char *stack_name)
    {
        referrer->parentscript = ZVParentScriptBind(referrer, id, Name(stack_name));
        ASSERT_NE(referrer->parentscript, nullptr);
    }
};

TEST_F(ParentScriptTest, SharedEntryGivesEachReferrerItsOwnLocals)
{
    TestStack *stack = MakeStack("Lib");
    TestObject *behavior = MakeObject(stack, "behavior");
    SetScript(behavior, "local sCount\non mouseUp\nend mouseUp\n");
    TestObject *first = MakeObject(stack, "first");
    TestObject *second = MakeObject(stack, "second");
    Bind(first, behavior->id, "Lib");
    Bind(second, behavior->id, "lib");
    EXPECT_EQ(first->parentscript->entry, second->parentscript->entry);
    EXPECT_EQ(ZVParentScriptTableGetCount(), 1u);

    EXPECT_TRUE(first->resolveparentscript());
    EXPECT_TRUE(second->resolveparentscript());
    EXPECT_EQ(ZVParentScriptObject(ZVObjectGetParentScript(first)), behavior);
    EXPECT_NE(behavior->behaviorflags & kZVObjectBehaviorFlagIsParentScript, 0);
    EXPECT_TRUE(stack->parent_mark);

    ASSERT_TRUE(ZVObjectParseScript(behavior, false, false));
    ZVVariable *a = ZVParentScriptUseGetVariable(first->parentscript, 0);
    ZVVariable *b = ZVParentScriptUseGetVariable(second->parentscript, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ZVVariableSetDouble(a, 1);
    ZVVariableSetDouble(b, 2);
    EXPECT_EQ(ZVParentScriptUseGetVariable(first->parentscript, 0)->value.double_value, 1);
    EXPECT_EQ(ZVParentScriptUseGetVariable(second->parentscript, 0)->value.double_value, 2);
    EXPECT_EQ(ZVParentScriptUseGetVariable(first->parentscript, 1), nullptr);
}

TEST_F(ParentScriptTest, MissingStackOrButtonLeavesTheEntryBlocked)
{
    TestStack *stack = MakeStack("here");
    TestObject *object = MakeObject(stack, "o");
    Bind(object, 5, "nowhere");
    EXPECT_TRUE(object->resolveparentscript());
    EXPECT_TRUE(ZVParentScriptIsBlocked(object->parentscript->entry));
    EXPECT_EQ(ZVParentScriptObject(object->parentscript->entry), nullptr);

    // An object whose behavior is itself is blocked too.
    TestObject *self = MakeObject(stack, "self");
    Bind(self, self->id, "here");
    EXPECT_TRUE(self->resolveparentscript());
    EXPECT_TRUE(ZVParentScriptIsBlocked(self->parentscript->entry));
}

// A chain read from a file that forms a cycle is found at resolution: it ends with the cycle
// error, never recursing without end, and no use chain goes round.
TEST_F(ParentScriptTest, CycleIsBrokenWithItsError)
{
    TestStack *stack = MakeStack("s");
    TestObject *a = MakeObject(stack, "a");
    TestObject *b = MakeObject(stack, "b");
    Bind(a, b->id, "s");
    Bind(b, a->id, "s");
    EXPECT_FALSE(a->resolveparentscript());
    uint16_t line, column;
    ZVErrorListGetPosition(ZVExecutionErrorList, line, column);
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVErrorListCopyText(ZVExecutionErrorList, text));
    EXPECT_EQ(Text(text).substr(0, 3), "678");
    ZVValueRelease(text);
    // Walking either chain ends.
    uint32_t steps = 0;
    for (ZVParentScriptUse *use = a->parentscript; use != nullptr; use = use->super_use)
        steps++;
    EXPECT_LE(steps, 2u);
    for (ZVParentScriptUse *use = b->parentscript; use != nullptr; use = use->super_use)
        steps++;
    EXPECT_LE(steps, 4u);
    EXPECT_FALSE(ZVObjectHasHandlerInChain(a, Name("mouseUp")));
    EXPECT_TRUE(ZVParentScriptChainReaches(a, a));

    // A longer chain that is not a cycle binds its whole length.
    TestObject *c = MakeObject(stack, "c");
    TestObject *d = MakeObject(stack, "d");
    TestObject *e = MakeObject(stack, "e");
    Bind(c, d->id, "s");
    Bind(d, e->id, "s");
    EXPECT_TRUE(c->resolveparentscript());
    ASSERT_NE(c->parentscript->super_use, nullptr);
    EXPECT_EQ(c->parentscript->super_use->entry, d->parentscript->entry);
    EXPECT_EQ(c->parentscript->super_use->referrer, c);
}

TEST_F(ParentScriptTest, DeletedButtonIsReboundByName)
{
    TestStack *stack = MakeStack("s");
    TestObject *button = MakeObject(stack, "old");
    uint32_t id = button->id;
    TestObject *object = MakeObject(stack, "o");
    Bind(object, id, "s");
    EXPECT_TRUE(object->resolveparentscript());
    ZVParentScript *entry = object->parentscript->entry;
    EXPECT_EQ(ZVParentScriptObject(entry), button);

    Forget(button);
    EXPECT_TRUE(button->deleteobject());
    ZVObjectScheduleDelete(button);
    ZVObjectFreeScheduled();
    EXPECT_EQ(ZVParentScriptObject(entry), nullptr);
    EXPECT_FALSE(ZVParentScriptIsBlocked(entry));

    TestObject *replacement = MakeObject(stack, "new");
    replacement->id = id;
    EXPECT_TRUE(object->resolveparentscript());
    EXPECT_EQ(ZVParentScriptObject(entry), replacement);

    // Destroying the referrer frees its use and the entry with it.
    Forget(object);
    ZVObjectDelete(object);
    EXPECT_EQ(ZVParentScriptTableGetCount(), 0u);
    EXPECT_EQ(replacement->behaviorflags & kZVObjectBehaviorFlagIsParentScript, 0);
}

TEST_F(ParentScriptTest, CopiedObjectNamesTheSameParentScript)
{
    TestStack *stack = MakeStack("s");
    TestObject *object = MakeObject(stack, "o");
    Bind(object, 9, "s");
    TestObject *copy = new TestObject(*object);
    made.insert(made.begin(), copy);
    ASSERT_NE(copy->parentscript, nullptr);
    EXPECT_EQ(copy->parentscript->entry, object->parentscript->entry);
    EXPECT_EQ(copy->parentscript->referrer, copy);
}

TEST_F(ParentScriptTest, TableDoublesPastItsCapacityAndHalvesWhenSparse)
{
    TestObject *referrer = MakeObject(nullptr, "r");
    std::vector<ZVParentScriptUse *> uses;
    for (uint32_t i = 1; i <= 1024; i++)
        uses.push_back(ZVParentScriptBind(referrer, i, Name("stack")));
    EXPECT_EQ(ZVParentScriptTableGetCapacity(), 1024u);
    uses.push_back(ZVParentScriptBind(referrer, 1025, Name("stack")));
    EXPECT_EQ(ZVParentScriptTableGetCapacity(), 2048u);
    EXPECT_EQ(ZVParentScriptTableGetCount(), 1025u);
    // Every entry is still found after the move.
    ZVParentScriptUse *again = ZVParentScriptBind(referrer, 700, Name("STACK"));
    EXPECT_EQ(again->entry, uses[699]->entry);
    ZVParentScriptUseFree(again);
    while (ZVParentScriptTableGetCount() > 640)
    {
        ZVParentScriptUseFree(uses.back());
        uses.pop_back();
    }
    EXPECT_EQ(ZVParentScriptTableGetCapacity(), 2048u);
    ZVParentScriptUseFree(uses.back());
    uses.pop_back();
    EXPECT_EQ(ZVParentScriptTableGetCapacity(), 1024u);
    for (ZVParentScriptUse *use : uses)
        ZVParentScriptUseFree(use);
    EXPECT_EQ(ZVParentScriptTableGetCapacity(), 1024u);
    EXPECT_EQ(ZVParentScriptTableGetCount(), 0u);
}

TEST_F(ParentScriptTest, RemapKeepsSurvivingLocals)
{
    TestStack *stack = MakeStack("s");
    TestObject *behavior = MakeObject(stack, "b");
    SetScript(behavior, "local sKeep, sDrop\n");
    TestObject *object = MakeObject(stack, "o");
    Bind(object, behavior->id, "s");
    ASSERT_TRUE(object->resolveparentscript());
    ASSERT_TRUE(ZVObjectParseScript(behavior, false, false));
    ZVVariableSetDouble(ZVParentScriptUseGetVariable(object->parentscript, 0), 7);
    ZVVariableSetDouble(ZVParentScriptUseGetVariable(object->parentscript, 1), 8);
    // The new script keeps sKeep as its second local and adds one.
    const int32_t map[] = {1, -1};
    ZVParentScriptRemapVariables(behavior, map, 2, nullptr, 2);
    EXPECT_EQ(object->parentscript->variable_count, 2u);
    EXPECT_EQ(object->parentscript->variables[1]->value.double_value, 7);
    EXPECT_TRUE(ZVVariableIsEmpty(object->parentscript->variables[0]));
    ZVParentScriptDropVariables(behavior);
    EXPECT_EQ(object->parentscript->variables, nullptr);
}

} // namespace
