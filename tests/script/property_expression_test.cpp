// Property expressions and object chunks over a small fake object model: object, custom, global
// and count forms, properties named by variables, the global-or-object choice, stores into a
// field's text, the errors of stores into objects that take no text, and counts of containers
// that do not exist.

#include "script/property_expression.h"

#include "foundation/foundation.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/script_object_double.h"
#include "support/text.h"
#include "support/stack_host_double.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// ---- The fake object model --------------------------------------------------------------------

std::string NameText(ZVNameRef name) { return Utf8(ZVNameGetString(name)); }

// A small tree of fakes stands behind the parser and evaluator, so property expressions run
// without real objects. A test parses text into an expression; evaluating it asks the lookups to
// walk from the default stack down to a fake, whose property and text methods then give or take
// the value. The lookups and roots reach the tree through the globals below, which the fixture
// sets before each test. Failures are told apart by the numbers left in the parse and execution
// error lists, so those lists must be cleared before the step being checked.
struct Fake;
// Both point into the tree that the fixture owns and are set anew by each SetUp.
Fake *g_stack, *g_target;
// Counts change notices from all fakes together, not for one object.
int g_changes;
// Holds what the latest text property read passed, so it means something after such a read and not
// before.
bool g_whole_line;

// One class plays every kind of object, told apart by type. The owner link serves the climb to the
// stack and the children list serves searches downwards. Neither link owns anything.
struct Fake : public ZVTestScriptObject
{
    ZVObjectType type;
    std::string name;
    std::string text;
    Fake *owner = nullptr;
    std::vector<Fake *> children;
    std::map<std::string, std::string> custom; // "set|key" -> value

    // Sets the owner link but does not enter the new object in the owner's children; the fixture's
    // Make does both.
    Fake(ZVObjectType t, const std::string &n, const std::string &x, Fake *o) : type(t), name(n), text(x), owner(o) {}

    ZVObjectType gettype() override { return type; }
    // The result is really a Fake. It can be passed on or compared, but its members must not be
    // read as those of a ZVStack.
    ZVStack *getstack() override { return reinterpret_cast<ZVStack *>(StackFake()); }
    // Climbs the owners, starting with the object itself, so a stack answers with itself. The
    // result is null when no stack is found on the way up.
    Fake *StackFake()
    {
        Fake *f = this;
        while (f != nullptr && f->type != kZVObjectTypeStack)
            f = f->owner;
        return f;
    }

    // The name is the one built-in property the fakes know; a request for another reports failure.
    bool getproperty(ZVExecContext &, uint32_t, uint32_t property, ZVNameRef, bool, ZVExecValue &r_value) override
    {
        if (property != kZVPropertyName)
            return false;
        ZVExecValueSetValue(r_value, String(name));
        return true;
    }
    // The new name takes effect for lookups at once, since they compare this same field. A value
    // that cannot become a string leaves the name as it was.
    bool setproperty(ZVExecContext &ctxt, uint32_t, uint32_t property, ZVNameRef, bool, ZVExecValue &value) override
    {
        if (property != kZVPropertyName)
            return false;
        ZVStringRef given;
        if (!ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagStringRef, &given))
            return false;
        // The caller's value is left empty once its content has been converted.
        value = ZVExecValue();
        name = Utf8(given);
        ZVValueRelease(given);
        return true;
    }

    bool sendgetprop(ZVExecContext &, ZVNameRef set, ZVNameRef key, ZVExecValue &r_value) override
    {
        // A key that was not set reads as empty text and still succeeds. Using find keeps a read
        // from adding an entry to the map.
        auto found = custom.find(NameText(set) + "|" + NameText(key));
        ZVExecValueSetValue(r_value, String(found == custom.end() ? "" : found->second));
        return true;
    }
    bool sendsetprop(ZVExecContext &ctxt, ZVNameRef set, ZVNameRef key, ZVExecValue &value) override
    {
        ZVStringRef given;
        if (!ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagStringRef, &given))
            return false;
        value = ZVExecValue();
        // Adds the key or replaces its value, with set and key joined by a bar: setting k of mySet
        // writes "mySet|k".
        custom[NameText(set) + "|" + NameText(key)] = Utf8(given);
        ZVValueRelease(given);
        return true;
    }
    // With an empty current set, a plain custom property is stored under a key that begins with
    // the bar, such as "|foo".
    ZVNameRef getcurrentpropsetname() override { return ZVEmptyName; }
    void notepropertychanged(uint32_t) override { g_changes++; }

    bool getchunktext(ZVExecContext &, uint32_t, ZVValueRef &r_text) override
    {
        r_text = reinterpret_cast<ZVValueRef>(String(text));
        return true;
    }
    // Replaces the bytes from start up to but not including finish. Both are held to the text's
    // length, so an empty range at or past the end appends. Replacing 6 to 10 of "alpha beta
    // gamma" with "X" gives "alpha X gamma".
    bool putchunktext(ZVExecContext &, uint32_t, ZVStringRef given, int32_t start, int32_t finish) override
    {
        size_t s = std::min<size_t>(size_t(start), text.size());
        size_t f = std::min<size_t>(size_t(finish), text.size());
        text.replace(s, f - s, Utf8(given));
        return true;
    }
    // Answers with the marked piece of text itself, so a test can see from the result which range
    // the evaluator worked out. The mark must start within the text, as substr throws beyond it.
    bool getchunkproperty(ZVExecContext &, ZVObjectChunk &chunk, uint32_t, ZVNameRef, bool, bool whole_line,
                          ZVExecValue &r_value) override
    {
        g_whole_line = whole_line;
        std::string piece = text.substr(size_t(chunk.mark.start), size_t(chunk.mark.finish - chunk.mark.start));
        ZVExecValueSetValue(r_value, String("style of " + piece));
        return true;
    }
};

// The downcast holds because every object that the tests put into the model is a Fake.
Fake *AsFake(ZVScriptObject *object) { return static_cast<Fake *>(object); }

// Compares the two enumerations by number, so it relies on chunk types and object types sharing
// values. A control is any object type from group upwards except card, which makes the test depend
// on the order of the object types as well.
bool Matches(Fake *child, ZVChunkType type)
{
    return child->type == ZVObjectType(type) ||
           (type == kZVChunkTypeControl && child->type >= kZVObjectTypeGroup && child->type != kZVObjectTypeCard);
}

// The children of the current object that can hold the type: a stack's cards, a card's controls.
bool FindChild(Fake *&x_current, ZVChunkType type, int32_t index, const std::string *name)
{
    // Numbers count among the matching children and not among all of them: on the first card,
    // button 2 is "Cancel", and field 1 is "Notes" although it is the third child.
    std::vector<Fake *> matches;
    for (Fake *child : x_current->children)
        if (Matches(child, type))
            matches.push_back(child);
    // A given name makes the index irrelevant; without one the index counts from 1, so 0 and
    // negative numbers find nothing. Among equal names the first wins. The current object changes
    // on success alone.
    for (size_t i = 0; i < matches.size(); i++)
        if ((name != nullptr && matches[i]->name == *name) || (name == nullptr && int32_t(i) + 1 == index))
        {
            x_current = matches[i];
            return true;
        }
    return false;
}

// Looks at direct children and does not descend, so a stack's count of buttons is 0 though its
// cards hold some.
uint32_t CountChildren(Fake *container, ZVChunkType type)
{
    uint32_t count = 0;
    for (Fake *child : container->children)
        if (Matches(child, type))
            count++;
    return count;
}

// The object parts of references: children by name, number or ordinal; the stack starts them.
class FakeLookups : public ZVTestChunkLookups
{
public:
    bool ObjectByName(ZVExecContext &, ZVScriptObject *&x_object, uint32_t &, ZVChunkType type, int32_t,
                      ZVNameRef name, bool) override
    {
        Fake *current = AsFake(x_object);
        // A number arrives as text too, so "button 1" and a button named "1" look the same here.
        // Text that strtol consumes to its end is taken as a number. Empty text also meets that
        // test and is sent to the name search by the second condition.
        std::string text = NameText(name);
        char *end;
        long number = strtol(text.c_str(), &end, 10);
        bool ok = *end == '\0' && !text.empty() ? FindChild(current, type, int32_t(number), nullptr)
                                               : FindChild(current, type, 0, &text);
        if (ok)
            x_object = current;
        return ok;
    }
    bool ObjectByOrdinal(ZVExecContext &, ZVScriptObject *&x_object, uint32_t &, ZVChunkType type, int32_t,
                         ZVChunkType ordinal, bool) override
    {
        Fake *current = AsFake(x_object);
        // "This card" is the first child of the current object, which has to be the stack. The
        // comma expression assigns the card and then yields true.
        if (ordinal == kZVChunkTypeThis && type == kZVChunkTypeCard)
            return !current->children.empty() && (x_object = current->children[0], true);
        // Relies on the ordinals from first to tenth being consecutive, so that first becomes
        // index 1 and tenth index 10. Ordinals outside that run are refused.
        if (ordinal < kZVChunkTypeFirst || ordinal > kZVChunkTypeTenth ||
            !FindChild(current, type, ordinal - kZVChunkTypeFirst + 1, nullptr))
            return false;
        x_object = current;
        return true;
    }
    ZVScriptObject *DefaultStack() override { return g_stack; }
    ZVScriptObject *StackOf(ZVScriptObject *object) override { return AsFake(object)->StackFake(); }
    // Agrees with "this card" above: the first card made is the current one. A stack without cards
    // has none.
    ZVScriptObject *CurrentCard(ZVScriptObject *stack) override
    {
        Fake *s = AsFake(stack);
        return s->children.empty() ? nullptr : s->children[0];
    }
    // A stack counts its cards, a card its controls; marked cards are all the stack's cards.
    void CountObjects(ZVScriptObject *container, ZVChunkType type, int32_t, uint32_t &r_count) override
    {
        Fake *f = AsFake(container);
        // Marked cards are counted on the stack wherever the container lies in it, except for a
        // group. For other types, a container that is neither stack nor card leaves the count as
        // the caller set it.
        if (type == kZVChunkTypeMarked)
        {
            if (f->type != kZVObjectTypeGroup && f->StackFake() != nullptr)
                r_count = CountChildren(f->StackFake(), kZVChunkTypeCard);
        }
        else if (f->type == kZVObjectTypeStack || f->type == kZVObjectTypeCard)
            r_count = CountChildren(f, type);
    }
};

// "the target" is the test's target.
class FakeRoots : public ZVTestChunkRoots
{
public:
    // Answers for the target and fails for the other kinds of root, so an expression starting from
    // one of those cannot be evaluated here.
    bool RootObject(ZVExecContext &, ZVChunkKind kind, uint32_t, ZVScriptObject *&r_object, uint32_t &r_part) override
    {
        if (kind != kZVChunkKindTarget)
            return false;
        r_object = g_target;
        r_part = 0;
        return true;
    }
};

// A global string row's getter.
void GetItemDelimiter(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { r_value = ZVValueRetain(ctxt.item_delimiter); }

// The fixture's global rows in place of the modules' table; the date forms stay the modules'.
struct FixtureGlobals final : ZVGlobalPropertyHost
{
    const ZVPropertyInfo *rows = nullptr;
    uint32_t count = 0;
    // Taken when this object is constructed, so that must happen before the object itself is put
    // in place as the host. Otherwise it would hold itself, and EvalFunction would call itself
    // without end.
    ZVGlobalPropertyHost &modules = ZVTheGlobalPropertyHost.Get();
    const ZVPropertyInfo *GetRows(uint32_t &r_count) override
    {
        r_count = count;
        return rows;
    }
    bool EvalFunction(ZVExecContext &ctxt, uint32_t function, uint32_t modifier, bool effective,
                      ZVExecValue &r_value) override
    {
        return modules.EvalFunction(ctxt, function, modifier, effective, r_value);
    }
};

// The word must be one the factor table knows, because its row is read straight after the lookup.
uint32_t PropertyId(const char *word)
{
    const ZVKeywordEntry *row;
    EXPECT_TRUE(ZVKeywordTableFind(kZVKeywordTableFactor, word, uint32_t(strlen(word)), row));
    return uint32_t(row->token_id);
}

// The order of the members matters. Each scope follows the object it points at, so it is destroyed
// first and no host is left pointing at a dead one. Likewise globals comes before globals_scope,
// so that it captures the modules' host before taking its place.
class PropertyExpressionTest : public ::testing::Test
{
protected:
    FakeLookups lookups;
    FakeRoots roots;
    ZVWiredScope<ZVChunkLookupHost> lookups_scope{ZVTheChunkLookupHost, &lookups};
    ZVWiredScope<ZVChunkRootHost> roots_scope{ZVTheChunkRootHost, &roots};
    ZVExecContext ctxt;
    // Owns every fake, including those reachable through children, so each is deleted once from
    // here.
    std::vector<Fake *> all;
    Fake *field = nullptr, *graphic = nullptr, *button = nullptr;
    // Starts zeroed, so the parts of the row that SetUp does not fill hold zero.
    ZVPropertyInfo global_rows[1] = {};
    FixtureGlobals globals;
    ZVWiredScope<ZVGlobalPropertyHost> globals_scope{ZVTheGlobalPropertyHost, &globals};

    // The order of the calls fixes the numbers by which children are found, since each new one
    // goes to the end of its owner's list.
    Fake *Make(ZVObjectType type, const std::string &name, Fake *owner, const std::string &text = "")
    {
        Fake *f = new Fake(type, name, text, owner);
        if (owner != nullptr)
            owner->children.push_back(f);
        all.push_back(f);
        return f;
    }

    // The foundation comes first because strings are made in all later steps. The tree is one
    // stack with two cards: "One" holds two buttons, a field and a graphic, and "Two" holds three
    // buttons. The tests count on these numbers and this order, so adding an object changes the
    // results they expect.
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);

        g_stack = Make(kZVObjectTypeStack, "Main", nullptr);
        Fake *one = Make(kZVObjectTypeCard, "One", g_stack);
        button = Make(kZVObjectTypeButton, "OK", one, "ok");
        Make(kZVObjectTypeButton, "Cancel", one);
        field = Make(kZVObjectTypeField, "Notes", one, "alpha beta gamma");
        graphic = Make(kZVObjectTypeGraphic, "Shape", one);
        Fake *two = Make(kZVObjectTypeCard, "Two", g_stack);
        for (const char *name : {"B1", "B2", "B3"})
            Make(kZVObjectTypeButton, name, two);
        g_target = field;
        g_changes = 0;

        // Set besides g_stack, so that code reading the global finds the same stack as code asking
        // the lookups.
        ZVDefaultStack = reinterpret_cast<ZVStack *>(g_stack);

        // The single row in the table. A global property without a row here fails, which one of
        // the tests uses.
        global_rows[0].property = PropertyId("itemdelimiter");
        global_rows[0].type = kZVPropertyTypeString;
        global_rows[0].getter = ZVPropertyAccessorCast(GetItemDelimiter);
        globals.rows = global_rows;
        globals.count = 1;
    }
    void TearDown() override
    {
        // Cleared before the fakes are deleted so that it does not point at freed memory. The rest
        // goes down in the reverse of its setup, with the foundation last.
        ZVDefaultStack = nullptr;
        for (Fake *f : all)
            delete f;
        ZVExecContextDestroy(ctxt);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // Returns an expression that the caller deletes, or null when the text does not parse.
    ZVExpression *Parse(const std::string &text)
    {
        ZVStringRef script = String(text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVExpression *root = nullptr;
        if (ZVScriptPointParseExpression(sp, false, false, root) != kZVParseStatusNormal)
        {
            // A failed parse may have left part of an expression; deleting null does no harm.
            delete root;
            return nullptr;
        }
        return root;
    }

    // The property parsed alone (the word after "the"), to see its own parse error.
    int ParseError(const std::string &text)
    {
        // Clearing first makes the number found below belong to this parse.
        ZVErrorListClear(ZVParseErrorList);
        ZVStringRef script = String(text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVProperty property;
        if (property.parse(sp, true) == kZVParseStatusNormal)
            return 0;
        ZVStringRef errors;
        int code = -1;
        if (ZVErrorListCopyText(ZVParseErrorList, errors))
        {
            // The list's text begins with the number of its first error, and atoi stops at the
            // first character that is not a digit. The -1 remains when the list cannot be copied.
            code = atoi(Utf8(errors).c_str());
            ZVValueRelease(errors);
        }
        return code;
    }

    // Gives 0 when nothing was recorded. It does not clear the list, so it reports on the latest
    // Eval or Set, both of which clear it before they run; tests that store through a chunk clear
    // it themselves.
    int FirstExecutionError()
    {
        ZVStringRef errors;
        int code = 0;
        if (ZVErrorListCopyText(ZVExecutionErrorList, errors))
        {
            code = atoi(Utf8(errors).c_str());
            ZVValueRelease(errors);
        }
        return code;
    }

    // The two failure texts keep a parse that failed apart from an evaluation that failed, so a
    // test can name the stage it expects.
    std::string Eval(const std::string &text)
    {
        ZVExpression *root = Parse(text);
        if (root == nullptr)
            return "<parse>";
        ZVErrorListClear(ZVExecutionErrorList);
        // The context is shared by all calls in a test, and an earlier failure may have left its
        // status changed.
        ctxt.status = kZVExecStatusNormal;
        ZVStringRef result;
        bool ok = ZVExecContextEvalExpr(ctxt, root, 999, result);
        // Deleted before the outcome is looked at, so both ways out leave nothing behind.
        delete root;
        if (!ok)
            return "<eval>";
        std::string s = Utf8(result);
        ZVValueRelease(result);
        return s;
    }

    // False stands for a failed parse as well as a failed store. A test that cares which checks
    // FirstExecutionError afterwards.
    bool Set(const std::string &text, const std::string &value)
    {
        ZVExpression *root = Parse(text);
        if (root == nullptr)
            return false;
        ctxt.status = kZVExecStatusNormal;
        ZVErrorListClear(ZVExecutionErrorList);
        ZVExecValue v;
        ZVExecValueSetValue(v, String(value));
        bool ok = ZVPropertySet(root, ctxt, v);
        delete root;
        return ok;
    }

    // Parses a bare reference such as "word 2 of field 1", with no "the" before it. The caller
    // deletes the chunk; null means that the text did not parse.
    ZVChunk *Chunk(const std::string &text)
    {
        ZVStringRef script = String(text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVChunk *chunk = new ZVChunk(true);
        if (chunk->parse(sp, false) != kZVParseStatusNormal)
        {
            delete chunk;
            return nullptr;
        }
        return chunk;
    }
};

TEST_F(PropertyExpressionTest, ObjectPropertiesAreReadAndSetThroughTheChunk)
{
    EXPECT_EQ(Eval("the name of button 1"), "OK");
    EXPECT_EQ(Eval("the name of button \"Cancel\""), "Cancel");
    // Resolved from the outside in: the default stack, its second card, then that card's second
    // button. Without "of card" the search starts on the current card, "One".
    EXPECT_EQ(Eval("the name of button 2 of card 2"), "B2");
    EXPECT_EQ(Eval("the name of the first button of card \"Two\""), "B1");
    EXPECT_EQ(Eval("the name of button 9"), "<eval>");
    EXPECT_TRUE(Set("the name of button 1", "Yes"));
    EXPECT_EQ(button->name, "Yes");
    // One set gives one notice; the reads before it gave none.
    EXPECT_EQ(g_changes, 1);
    // The target is a control, so it is the answer itself.
    EXPECT_EQ(Eval("the name of field 1 of the target"), "Notes");
}

TEST_F(PropertyExpressionTest, CustomPropertiesUseTheCurrentSetOrANamedOne)
{
    EXPECT_TRUE(Set("the foo of button 1", "bar"));
    // Looks into the map directly, so the set and key used for the store are checked and not just
    // that reading returns what was written.
    EXPECT_EQ(button->custom["|foo"], "bar");
    EXPECT_EQ(Eval("the foo of button 1"), "bar");
    EXPECT_TRUE(Set("the mySet[\"k\"] of button 1", "v"));
    EXPECT_EQ(button->custom["mySet|k"], "v");
    EXPECT_EQ(Eval("the mySet[\"k\"] of button 1"), "v");
    // Custom properties of text are refused.
    EXPECT_EQ(Eval("the foo of word 1 of field 1"), "<eval>");
}

TEST_F(PropertyExpressionTest, PropertiesNamedByAVariable)
{
    ZVVariable *variable;
    ASSERT_TRUE(ZVVariableCreate(variable));
    struct Case { const char *held; const char *expected; };
    // The three forms a held name can take: a built-in property, a set with a key in brackets, and
    // a plain custom property of the current set.
    const Case cases[] = {{"name", "Notes"}, {"mySet[k]", "v"}, {"plain", "p"}};
    field->custom["mySet|k"] = "v";
    field->custom["|plain"] = "p";
    for (const Case &c : cases)
    {
        ZVStringRef held = String(c.held);
        ASSERT_TRUE(ZVVariableStoreValueWithMode(variable, ctxt, reinterpret_cast<ZVValueRef>(held),
                                                 kZVVariableStoreInto));
        ZVValueRelease(held);
        // The text is parsed for its object part. The property is then switched to the form named
        // by a variable while the chunk for field 1 stays, so the word "name" in the text has no
        // say in the result.
        ZVExpression *root = Parse("the name of field 1");
        ASSERT_NE(root, nullptr);
        ZVProperty *property = static_cast<ZVProperty *>(root);
        property->property = kZVPropertyCustomVariable;
        property->variable = ZVVariableCreateReference(variable);
        ctxt.status = kZVExecStatusNormal;
        ZVStringRef result;
        ASSERT_TRUE(ZVExecContextEvalExpr(ctxt, root, 999, result)) << c.held;
        EXPECT_EQ(Utf8(result), c.expected) << c.held;
        ZVValueRelease(result);
        // Each expression goes before the next round, and the variable is deleted after the loop,
        // when no expression refers to it any longer.
        delete root;
    }
    ZVVariableDelete(variable);
}

TEST_F(PropertyExpressionTest, CountsObjectsAndText)
{
    // With no container the current card is counted: two buttons, and four controls once the field
    // and the graphic are added.
    EXPECT_EQ(Eval("the number of buttons"), "2");
    EXPECT_EQ(Eval("the number of buttons of card 2"), "3");
    EXPECT_EQ(Eval("the number of card buttons of card 2"), "3");
    EXPECT_EQ(Eval("the number of controls"), "4");
    EXPECT_EQ(Eval("the number of cards"), "2");
    EXPECT_EQ(Eval("the number of words of \"a b c\""), "3");
    // A delimiter at the end does not open another item, so "a,b," has two.
    EXPECT_EQ(Eval("the number of items of \"a,b,\""), "2");
    EXPECT_EQ(Eval("the number of chars of \"abcd\""), "4");
    // A container that does not exist is an error, not the current card's count.
    EXPECT_EQ(Eval("the number of buttons of card 9"), "<eval>");
    EXPECT_EQ(Eval("the number of buttons of card \"Nowhere\""), "<eval>");
    EXPECT_NE(FirstExecutionError(), 0);
}

TEST_F(PropertyExpressionTest, GlobalPropertiesAndTheGlobalOrObjectChoice)
{
    EXPECT_EQ(Eval("the itemDelimiter"), ",");
    // The short word leads to the same row as the full one.
    EXPECT_EQ(Eval("the itemdel"), ",");
    ZVErrorListClear(ZVExecutionErrorList);
    EXPECT_EQ(Eval("the editbackground"), "<eval>"); // no row
    // Reading and setting a property without a row are reported under different numbers, 456 here
    // and 448 for the set.
    EXPECT_EQ(FirstExecutionError(), 456);
    EXPECT_FALSE(Set("the editbackground", "true"));
    EXPECT_EQ(FirstExecutionError(), 448);

    // One word can name a global or an object property. What follows decides: "of field 1" gives
    // the property a chunk, and without it the chunk is null.
    ZVExpression *global = Parse("the textFont");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(static_cast<ZVProperty *>(global)->chunk, nullptr);
    delete global;
    ZVExpression *object = Parse("the textFont of field 1");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(static_cast<ZVProperty *>(object)->chunk, nullptr);
    delete object;
}

TEST_F(PropertyExpressionTest, ParseErrorsOfTheGrammar)
{
    struct Case { const char *text; int code; };
    // A code of 0 means that the text is accepted. Several pairs show that an adjective depends on
    // the property after it: "internet date" passes while "internet time" gives 122. An adjective
    // with nothing after it has a code of its own, 146.
    const Case cases[] = {
        {"number of lines", 293},
        {"number of lines x", 298},
        {"internet time", 122},
        {"short screenrect", 122},
        {"long foo", 145},
        {"short textfont", 292},
        {"short", 146},
        {"engine", 146},
        {"engine name", 145},
        {"", 295},
        {"internet date", 0},
        {"working screenrect", 0},
        {"long name of button 1", 0},
        {"number of marked cards", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseError(c.text), c.code) << c.text;
}

TEST_F(PropertyExpressionTest, StoresIntoTheTextOfObjects)
{
    ZVChunk *chunk = Chunk("word 2 of field 1");
    ASSERT_NE(chunk, nullptr);
    // Shared by all four stores and released once after the last.
    ZVStringRef value = String("X");
    EXPECT_TRUE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeInto, false));
    EXPECT_EQ(field->text, "alpha X gamma");
    delete chunk;

    chunk = Chunk("field \"Notes\"");
    ASSERT_NE(chunk, nullptr);
    // The stores build on each other: this one adds to the text the first store left, and the
    // style checks below read the final "alpha X gammaX".
    EXPECT_TRUE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeAfter, false));
    EXPECT_EQ(field->text, "alpha X gammaX");
    delete chunk;

    chunk = Chunk("graphic 1");
    ASSERT_NE(chunk, nullptr);
    ZVErrorListClear(ZVExecutionErrorList);
    // Storing through the chunk bypasses Eval and Set, so the status and the error list have to be
    // reset by hand.
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeInto, false));
    EXPECT_EQ(FirstExecutionError(), 97);
    delete chunk;

    chunk = Chunk("button 1");
    ASSERT_NE(chunk, nullptr);
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
    // The last argument is true here, unlike in the other stores, and the refusal carries another
    // number than the graphic's 97.
    EXPECT_FALSE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeInto, true));
    EXPECT_EQ(FirstExecutionError(), 766);
    delete chunk;
    ZVValueRelease(value);

    // Text properties of a field's text go to the text layer with the marked range.
    EXPECT_EQ(Eval("the textStyle of word 2 of field 1"), "style of X");
    EXPECT_FALSE(g_whole_line);
    EXPECT_EQ(Eval("the textStyle of line 1 of field 1"), "style of alpha X gammaX");
    EXPECT_TRUE(g_whole_line);

    // A text property of a graphic's text is 65.
    ZVErrorListClear(ZVExecutionErrorList);
    EXPECT_EQ(Eval("the textStyle of word 1 of graphic 1"), "<eval>");
    EXPECT_EQ(FirstExecutionError(), 65);
}

} // namespace
