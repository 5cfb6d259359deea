// Object names and descriptions: the eight forms of the name and id properties for controls,
// cards, groups, main stacks and substacks, HyperCard addressing, templates, the caseless name
// test, and the names reached through the object property rows.
#include "object_fixture.h"

#include <map>

#include "objects/object_names.h"
#include "objects/property_table.h"
#include "stacks/stack.h"

using namespace objtest;

namespace
{

// An object whose type and type name the test chooses; its stack is the first stack among its
// owners.
class Described : public ZVObject
{
public:
    ZVObjectType type;
    const char *type_name;
    Described(ZVObjectType p_type, const char *p_type_name) : type(p_type), type_name(p_type_name) {}
    ZVObjectType gettype() override { return type; }
    const char *gettypename() override { return type_name; }
    ZVStack *getstack() override
    {
        for (ZVObject *o = this; o != nullptr; o = o->owner)
            if (o->gettype() == kZVObjectTypeStack)
                return reinterpret_cast<ZVStack *>(o);
        return nullptr;
    }
};

// The stand-in stacks' files and which of them are main stacks.
std::map<ZVObject *, std::string> &Files()
{
    static std::map<ZVObject *, std::string> files;
    return files;
}
std::map<ZVObject *, bool> &MainStacks()
{
    static std::map<ZVObject *, bool> mains;
    return mains;
}
// The stand-in stacks, with the files and main stacks the test gives them.
class DescribedStacks final : public TestStacks
{
public:
    bool GetOwnFileName(ZVStack *stack, ZVStringRef &r_file) override
    {
        auto found = Files().find(reinterpret_cast<ZVObject *>(stack));
        if (found == Files().end())
            return false;
        r_file = Str(found->second.c_str());
        return true;
    }
    bool IsMainStack(ZVStack *stack) override { return MainStacks()[reinterpret_cast<ZVObject *>(stack)]; }
};

class ObjectNamesTest : public ObjectFixture
{
protected:
    std::vector<Described *> objects;
    DescribedStacks described_stacks;
    ZVWiredScope<ZVObjectStackHost> described_stacks_wired{ZVTheObjectStackHost, &described_stacks};

    void SetUp() override
    {
        ObjectFixture::SetUp();
        Files().clear();
        MainStacks().clear();
    }
    void TearDown() override
    {
        for (Described *object : objects)
            delete object;
        objects.clear();
        ObjectFixture::TearDown();
    }
    Described *Make(ZVObjectType type, const char *type_name, ZVObject *owner, uint32_t id, const char *name)
    {
        Described *object = new Described(type, type_name);
        object->owner = owner;
        object->id = id;
        if (name != nullptr)
            ZVObjectSetNameFromCString(object, name);
        objects.push_back(object);
        return object;
    }
    std::string NameOf(ZVObject *object, uint32_t kind)
    {
        ZVStringRef text = nullptr;
        if (!ZVObjectBuildNameOfKind(object, kind, text))
            return "<fails>";
        std::string result = Text(text);
        ZVValueRelease(text);
        return result;
    }
};

struct NameCase
{
    uint32_t kind;
    const char *expected;
};

// A button named OK (id 1003) on the card Start (id 1002) of the main stack Main, saved as
// /apps/setup.stack.
const NameCase kButtonCases[] = {
    {215, "button \"OK\""},
    {216, "OK"},
    {217, "button \"OK\""},
    {218, "button \"OK\" of card \"Start\" of stack \"/apps/setup.stack\""},
    {219, "1003"},
    {220, "1003"},
    {221, "button id 1003"},
    {222, "button id 1003 of card id 1002 of stack \"/apps/setup.stack\""},
};

TEST_F(ObjectNamesTest, TheEightFormsOfAButtonOnACard)
{
    Described *stack = Make(kZVObjectTypeStack, "stack", nullptr, 1001, "Main");
    Files()[stack] = "/apps/setup.stack";
    MainStacks()[stack] = true;
    Described *card = Make(kZVObjectTypeCard, "card", stack, 1002, "Start");
    Described *button = Make(kZVObjectTypeButton, "button", card, 1003, "OK");
    for (const NameCase &c : kButtonCases)
        EXPECT_EQ(NameOf(button, c.kind), c.expected) << c.kind;
    // Forms outside the family fail and make nothing.
    EXPECT_EQ(NameOf(button, 214), "<fails>");
    EXPECT_EQ(NameOf(button, 223), "<fails>");
}

TEST_F(ObjectNamesTest, UnnamedObjectsAreNamedByTheirIds)
{
    Described *stack = Make(kZVObjectTypeStack, "stack", nullptr, 1, "Main");
    MainStacks()[stack] = true;
    Described *card = Make(kZVObjectTypeCard, "card", stack, 1002, nullptr);
    Described *button = Make(kZVObjectTypeButton, "button", card, 4000000000u, nullptr);
    // The plain id is unsigned, the other forms signed.
    EXPECT_EQ(NameOf(button, 219), "4000000000");
    EXPECT_EQ(NameOf(button, 215), "button id -294967296");
    EXPECT_EQ(NameOf(button, 216), "button id -294967296");
    // An unnamed button's long name is its long id, and so is its unnamed card's.
    EXPECT_EQ(NameOf(button, 218), NameOf(button, 222));
    EXPECT_EQ(NameOf(button, 218), "button id -294967296 of card id 1002 of stack \"Main\"");
}

TEST_F(ObjectNamesTest, StacksWithAndWithoutFilesAndSubstacks)
{
    Described *main = Make(kZVObjectTypeStack, "stack", nullptr, 1, nullptr);
    MainStacks()[main] = true;
    // A main stack without a file and without a name: empty long forms.
    EXPECT_EQ(NameOf(main, 218), "");
    EXPECT_EQ(NameOf(main, 222), "");
    ZVObjectSetNameFromCString(main, "Main");
    EXPECT_EQ(NameOf(main, 218), "stack \"Main\"");
    Files()[main] = "/x/main.zv";
    EXPECT_EQ(NameOf(main, 222), "stack \"/x/main.zv\"");
    // A substack is described through its main stack.
    Described *sub = Make(kZVObjectTypeStack, "stack", main, 7, "Helper");
    EXPECT_EQ(NameOf(sub, 218), "stack \"Helper\" of stack \"/x/main.zv\"");
    EXPECT_EQ(NameOf(sub, 222), "stack id 7 of stack \"/x/main.zv\"");
    EXPECT_EQ(NameOf(sub, 216), "Helper");
    ZVObjectSetNameFromCString(sub, "");
    EXPECT_EQ(NameOf(sub, 218), "");
}

TEST_F(ObjectNamesTest, HyperCardAddressingAndBackgrounds)
{
    Described *stack = Make(kZVObjectTypeStack, "stack", nullptr, 1, "Main");
    MainStacks()[stack] = true;
    Described *card = Make(kZVObjectTypeCard, "card", stack, 2, "C");
    Described *group = Make(kZVObjectTypeGroup, "group", card, 3, "G");
    Described *field = Make(kZVObjectTypeField, "field", group, 4, "F");
    Described *button = Make(kZVObjectTypeButton, "button", card, 5, "B");
    Described *background = Make(kZVObjectTypeGroup, "group", stack, 6, "Bg");
    EXPECT_EQ(NameOf(field, 215), "field \"F\"");
    stack->flags |= kZVStackFlagHCAddressing;
    EXPECT_EQ(NameOf(field, 215), "bkgnd field \"F\"");
    EXPECT_EQ(NameOf(button, 221), "card button id 5");
    EXPECT_EQ(NameOf(field, 218), "bkgnd field \"F\" of group \"G\" of card \"C\" of stack \"Main\"");
    // Groups are not renamed by the addressing; a group owned by the stack is a background.
    EXPECT_EQ(NameOf(group, 215), "group \"G\"");
    EXPECT_EQ(NameOf(background, 222), "bkgnd id 6 of stack \"Main\"");
}

TEST_F(ObjectNamesTest, TemplatesAndTheCaselessNameTest)
{
    Described *field = Make(kZVObjectTypeField, "field", nullptr, 0, "tf");
    EXPECT_EQ(NameOf(field, 218), "the templateField");
    EXPECT_EQ(NameOf(field, 222), "the templateField");
    Described *button = Make(kZVObjectTypeButton, "button", nullptr, 0, "OK");
    EXPECT_TRUE(ZVObjectHasName(button, Name("ok")));
    EXPECT_FALSE(ZVObjectHasName(button, Name("o")));
    char *text = nullptr;
    ASSERT_TRUE(ZVObjectGetNameCString(button, text));
    EXPECT_STREQ(text, "OK");
    ZVMemoryDeallocate(text);
    char word[64];
    ZVObjectGetTypeWord(button, word, sizeof word);
    EXPECT_STREQ(word, "button");
}

TEST_F(ObjectNamesTest, NamePropertiesAndErrorReportsUseTheForms)
{
    Described *stack = Make(kZVObjectTypeStack, "stack", nullptr, 1, "Main");
    MainStacks()[stack] = true;
    Described *card = Make(kZVObjectTypeCard, "card", stack, 2, "Start");
    Described *button = Make(kZVObjectTypeButton, "button", card, 3, "OK");
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, button, nullptr, nullptr);
    struct Case
    {
        uint32_t property;
        const char *expected;
    };
    const Case cases[] = {
        {218, "button \"OK\" of card \"Start\" of stack \"Main\""},
        {222, "button id 3 of card id 2 of stack \"Main\""},
        {354, "card \"Start\""},
        {355, "Start"},
        {357, "card \"Start\" of stack \"Main\""},
    };
    for (const Case &c : cases)
    {
        ZVStringRef text = nullptr;
        EXPECT_TRUE(ZVObjectGetPropertyAs(button, ctxt, c.property, text)) << c.property;
        EXPECT_EQ(Text(text), c.expected) << c.property;
        ZVValueRelease(text);
    }
    // The template has no owner: its owner is empty.
    Described *lone = Make(kZVObjectTypeButton, "button", nullptr, 0, "T");
    ZVStringRef text = nullptr;
    EXPECT_TRUE(ZVObjectGetPropertyAs(lone, ctxt, 354, text));
    EXPECT_EQ(Text(text), "");
    ZVValueRelease(text);
    // The script core's call reaches the same texts.
    ZVStringRef long_id = nullptr;
    EXPECT_TRUE(button->getnameofkind(kZVObjectNameKindLongId, long_id));
    EXPECT_EQ(Text(long_id), "button id 3 of card id 2 of stack \"Main\"");
    ZVValueRelease(long_id);
    ZVExecContextDestroy(ctxt);
}

} // namespace
