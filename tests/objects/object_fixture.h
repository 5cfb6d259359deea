// A small object world for the object tests: a test object class whose type and close work
// the test chooses, a stack class that hands out ids and finds its objects by id and its
// substacks by name, and the fixture that starts the foundation and the error lists and wires
// the stand-in stacks over the stack layer's.
#pragma once

#include "objects/object.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/parent_scripts.h"
#include "objects/stack_object_services.h"
#include "support/redraw_hosts.h"
#include "support/stack_hosts.h"
#include "support/wired_scope.h"

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/handler_list.h"
#include "script/variable.h"
#include "support/stack_host_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objtest
{

template <typename T> inline std::string Text(T *typed)
{
    ZVValueRef value = reinterpret_cast<ZVValueRef>(typed);
    if (value == nullptr)
        return "<none>";
    ZVStringRef string = nullptr;
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeName)
        string = ZVNameGetString(reinterpret_cast<ZVNameRef>(value));
    else if (ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
        string = reinterpret_cast<ZVStringRef>(value);
    ZVStringRef converted = nullptr;
    if (string == nullptr)
    {
        // Other kinds read as the language reads them.
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        bool done = ZVExecContextConvertToString(ctxt, value, converted);
        ZVExecContextDestroy(ctxt);
        if (!done)
            return "<not text>";
        string = converted;
    }
    char *utf8 = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, utf8, count))
        return "<failed>";
    std::string result(utf8, count);
    ZVMemoryDeallocate(utf8);
    ZVValueRelease(converted);
    return result;
}

inline ZVStringRef Str(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

inline ZVNameRef Name(const char *text) { return ZVNameLookupCString(text); }

// As setting the script property does: the text replaces the script, the parsed handlers go and
// the handled flags are cleared, so the next message parses the script again.
inline void SetScript(ZVObject *target, const std::string &text)
{
    ZVStringRef script = Str(text.c_str());
    ZVObjectSetScriptText(target, script);
    ZVValueRelease(script);
    delete target->handlerlist;
    target->handlerlist = nullptr;
    target->handledbits = 0;
}

// Records what the destroy steps and closes ran, in order.
inline std::vector<std::string> &Log()
{
    static std::vector<std::string> log;
    return log;
}

// Whether the test's objects give their name field for every kind of name: a test whose stacks
// are no stack objects turns it on, so that no name is built from a stack's fields.
inline bool &NamesFromFields()
{
    static bool on = false;
    return on;
}
inline bool NameFromField(ZVObject *object, uint32_t kind, ZVStringRef &r_name)
{
    if (!NamesFromFields())
        return object->ZVObject::getnameofkind(kind, r_name);
    return ZVStringCopy(ZVNameGetString(object->name), r_name);
}

class TestObject : public ZVObject
{
public:
    ZVObjectType type = 49;
    std::string tag;
    TestObject() = default;
    TestObject(const TestObject &source) : ZVObject(source), type(source.type), tag(source.tag) {}
    ZVObjectType gettype() override { return type; }
    bool getnameofkind(uint32_t kind, ZVStringRef &r_name) override { return NameFromField(this, kind, r_name); }
    void close() override
    {
        if (opened == 1)
            Log().push_back(tag + ":close");
        ZVObjectBaseClose(this);
    }
    void destroy() override
    {
        Log().push_back(tag + ":destroy");
        ZVObjectDestruct(this);
    }
};

// A stack: its objects are the test's, found by id; its substacks by name.
class TestStack : public ZVObject
{
public:
    uint32_t next_id = 1;
    bool parent_mark = false;
    std::vector<ZVObject *> objects;
    std::vector<TestStack *> substacks;
    ZVObjectType gettype() override { return kZVObjectTypeStack; }
    ZVStack *getstack() override { return reinterpret_cast<ZVStack *>(this); }
    bool getnameofkind(uint32_t kind, ZVStringRef &r_name) override { return NameFromField(this, kind, r_name); }
};

inline TestStack *AsTestStack(ZVStack *stack) { return reinterpret_cast<TestStack *>(stack); }

inline std::vector<TestStack *> &OpenStacks()
{
    static std::vector<TestStack *> stacks;
    return stacks;
}

// The stand-in stacks as the object model asks them: ids from their counters, their objects by
// id, their parent-script marks.
class TestStacks : public stackhosts::Nothing
{
public:
    uint32_t NewId(ZVStack *stack) override { return stack != nullptr ? AsTestStack(stack)->next_id++ : 0; }
    ZVObject *FindObjectById(ZVStack *stack, ZVObjectType type, uint32_t id) override
    {
        if (stack != nullptr)
            for (ZVObject *object : AsTestStack(stack)->objects)
                if (object->id == id &&
                    (type == kZVObjectTypeControl ? object->gettype() > 46 : object->gettype() == type))
                    return object;
        return nullptr;
    }
    bool HasParentScriptMark(ZVStack *stack) override { return stack != nullptr && AsTestStack(stack)->parent_mark; }
    void SetParentScriptMark(ZVStack *stack, bool mark) override
    {
        if (stack != nullptr)
            AsTestStack(stack)->parent_mark = mark;
    }
};

inline ZVStack *FindStackByName(ZVStack *stack, ZVNameRef name)
{
    if (stack != nullptr)
        for (TestStack *sub : AsTestStack(stack)->substacks)
            if (ZVObjectHasName(sub, name))
                return reinterpret_cast<ZVStack *>(sub);
    for (TestStack *open : OpenStacks())
        if (ZVObjectHasName(open, name))
            return reinterpret_cast<ZVStack *>(open);
    return nullptr;
}

// The test's stacks as the object model asks them: found by name among the open test stacks.
class TestStackHost : public StackHostDouble
{
public:
    ZVStack *FindStackByName(ZVStack *stack, ZVNameRef name) override { return objtest::FindStackByName(stack, name); }
};

class ObjectFixture : public ::testing::Test
{
protected:
    TestStackHost stack_host;
    ZVWiredScope<ZVStackHost> stack_host_scope{ZVTheStackHost, &stack_host};

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVObjectModelInstallServices();
        Log().clear();
        OpenStacks().clear();
    }
    void TearDown() override
    {
        ZVObjectFreeScheduled();
        for (ZVObject *object : made)
            ZVObjectDelete(object);
        made.clear();
        OpenStacks().clear();
        ZVParentScriptTableFree();
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // A stack the fixture deletes at the end, registered as open under the name.
    TestStack *MakeStack(const char *name)
    {
        TestStack *stack = new TestStack();
        ZVObjectSetNameFromCString(stack, name);
        OpenStacks().push_back(stack);
        made.push_back(stack);
        return stack;
    }
    // An object of the stack (owned by it), with an id of its own.
    template <class T = TestObject> T *MakeObject(TestStack *stack, const char *tag, ZVObjectType type = 49)
    {
        T *object = new T();
        object->tag = tag;
        object->type = type;
        object->owner = stack;
        if (stack != nullptr)
        {
            object->id = stack->next_id++;
            stack->objects.push_back(object);
        }
        made.insert(made.begin(), object);
        return object;
    }
    void Forget(ZVObject *object)
    {
        for (size_t i = 0; i < made.size(); i++)
            if (made[i] == object)
            {
                made.erase(made.begin() + long(i));
                break;
            }
        for (TestStack *stack : OpenStacks())
            for (size_t i = 0; i < stack->objects.size(); i++)
                if (stack->objects[i] == object)
                {
                    stack->objects.erase(stack->objects.begin() + long(i));
                    break;
                }
    }

    std::vector<ZVObject *> made;
    TestStacks test_stacks;
    ZVWiredScope<ZVObjectStackHost> test_stacks_wired{ZVTheObjectStackHost, &test_stacks};
    // Nor does the stack layer redraw the test's objects.
    redrawhosts::NoRedraws no_redraws;
    ZVWiredScope<ZVObjectRedrawHost> no_redraws_wired{ZVTheObjectRedrawHost, &no_redraws};
};

} // namespace objtest
