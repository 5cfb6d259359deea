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

struct Fake
{
    ZVObjectType type;
    std::string name;
    std::string text;
    Fake *owner = nullptr;
    std::vector<Fake *> children;
    std::map<std::string, std::string> custom; // "set|key" -> value
};

Fake *g_stack, *g_target;
int g_changes;

Fake *AsFake(ZVObject *object) { return reinterpret_cast<Fake *>(object); }
ZVObject *AsObject(Fake *fake) { return reinterpret_cast<ZVObject *>(fake); }

ZVObjectType GetType(ZVObject *object) { return AsFake(object)->type; }

ZVStack *GetStack(ZVObject *object)
{
    Fake *f = AsFake(object);
    while (f != nullptr && f->type != kZVObjectTypeStack)
        f = f->owner;
    return reinterpret_cast<ZVStack *>(f);
}

std::string NameText(ZVNameRef name) { return Utf8(ZVNameGetString(name)); }

bool GetProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part, uint32_t property, ZVNameRef index,
                 bool effective, ZVExecValue &r_value)
{
    if (property != kZVPropertyName)
        return false;
    ZVExecValueSetValue(r_value, String(AsFake(object)->name));
    return true;
}

bool SetProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part, uint32_t property, ZVNameRef index,
                 bool effective, ZVExecValue &value)
{
    if (property != kZVPropertyName)
        return false;
    ZVStringRef text;
    if (!ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagStringRef, &text))
        return false;
    value = ZVExecValue();
    AsFake(object)->name = Utf8(text);
    ZVValueRelease(text);
    return true;
}

bool SendGetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set, ZVNameRef key, ZVExecValue &r_value)
{
    auto &custom = AsFake(object)->custom;
    auto found = custom.find(NameText(set) + "|" + NameText(key));
    ZVExecValueSetValue(r_value, String(found == custom.end() ? "" : found->second));
    return true;
}

bool SendSetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set, ZVNameRef key, ZVExecValue &value)
{
    ZVStringRef text;
    if (!ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagStringRef, &text))
        return false;
    value = ZVExecValue();
    AsFake(object)->custom[NameText(set) + "|" + NameText(key)] = Utf8(text);
    ZVValueRelease(text);
    return true;
}

ZVNameRef CurrentPropSet(ZVObject *) { return ZVEmptyName; }
void NoteChanged(ZVObject *, uint32_t) { g_changes++; }

bool Matches(Fake *child, ZVChunkType type)
{
    return child->type == ZVObjectType(type) ||
           (type == kZVChunkTypeControl && child->type >= kZVObjectTypeGroup && child->type != kZVObjectTypeCard);
}

// The fakes as stacks and cards: a stack's first child is its current card.
struct FakeStacks final : StackHostDouble
{
    ZVCard *GetCurrentCard(ZVStack *stack) override
    {
        Fake *s = reinterpret_cast<Fake *>(stack);
        return s->children.empty() ? nullptr : reinterpret_cast<ZVCard *>(s->children[0]);
    }
    bool CardCountObjects(ZVCard *card, uint32_t type, uint32_t, ZVObject *, uint32_t &r_count, bool) override
    {
        r_count = 0;
        for (Fake *child : reinterpret_cast<Fake *>(card)->children)
            if (Matches(child, ZVChunkType(type)))
                r_count++;
        return true;
    }
    void CountChildren(ZVStack *stack, uint32_t type, uint32_t, ZVObject *, uint32_t &r_count) override
    {
        r_count = 0;
        for (Fake *child : reinterpret_cast<Fake *>(stack)->children)
            if (Matches(child, ZVChunkType(type)))
                r_count++;
    }
};

// The children of the current object that can hold the type: a stack's cards, a card's controls.
bool FindChild(Fake *&x_current, ZVChunkType type, int32_t index, const std::string *name)
{
    std::vector<Fake *> matches;
    for (Fake *child : x_current->children)
        if (Matches(child, type))
            matches.push_back(child);
    for (size_t i = 0; i < matches.size(); i++)
        if ((name != nullptr && matches[i]->name == *name) || (name == nullptr && int32_t(i) + 1 == index))
        {
            x_current = matches[i];
            return true;
        }
    return false;
}

bool ByName(ZVExecContext &, ZVObject *&x_object, uint32_t &, ZVChunkType type, int32_t, ZVNameRef name, bool)
{
    Fake *current = AsFake(x_object);
    std::string text = NameText(name);
    char *end;
    long number = strtol(text.c_str(), &end, 10);
    bool ok = *end == '\0' && !text.empty() ? FindChild(current, type, int32_t(number), nullptr)
                                           : FindChild(current, type, 0, &text);
    if (ok)
        x_object = AsObject(current);
    return ok;
}

bool ByOrdinal(ZVExecContext &, ZVObject *&x_object, uint32_t &, ZVChunkType type, int32_t, ZVChunkType ordinal,
               bool)
{
    Fake *current = AsFake(x_object);
    if (ordinal == kZVChunkTypeThis && type == kZVChunkTypeCard)
        return !current->children.empty() && (x_object = AsObject(current->children[0]), true);
    if (ordinal < kZVChunkTypeFirst || ordinal > kZVChunkTypeTenth ||
        !FindChild(current, type, ordinal - kZVChunkTypeFirst + 1, nullptr))
        return false;
    x_object = AsObject(current);
    return true;
}

bool RootObject(ZVExecContext &, ZVChunkKind kind, uint32_t, ZVObject *&r_object, uint32_t &r_part)
{
    if (kind != kZVChunkKindTarget)
        return false;
    r_object = AsObject(g_target);
    r_part = 0;
    return true;
}

bool GetText(ZVExecContext &, ZVObject *object, uint32_t, ZVValueRef &r_text)
{
    r_text = reinterpret_cast<ZVValueRef>(String(AsFake(object)->text));
    return true;
}

bool PutText(ZVExecContext &, ZVObject *object, uint32_t, ZVStringRef text, int32_t start, int32_t finish)
{
    std::string &target = AsFake(object)->text;
    size_t s = std::min<size_t>(size_t(start), target.size());
    size_t f = std::min<size_t>(size_t(finish), target.size());
    target.replace(s, f - s, Utf8(text));
    return true;
}

bool g_whole_line;
bool GetTextProperty(ZVExecContext &, ZVObjectChunk &chunk, uint32_t property, ZVNameRef, bool, bool whole_line,
                     ZVExecValue &r_value)
{
    g_whole_line = whole_line;
    std::string text = AsFake(chunk.object)->text.substr(size_t(chunk.mark.start),
                                                         size_t(chunk.mark.finish - chunk.mark.start));
    ZVExecValueSetValue(r_value, String("style of " + text));
    return true;
}

// A global string row's getter.
void GetItemDelimiter(ZVExecContext &ctxt, void *, ZVStringRef &r_value) { r_value = ZVValueRetain(ctxt.item_delimiter); }

// The fixture's global rows in place of the modules' table; the date forms stay the modules'.
struct FixtureGlobals final : ZVGlobalPropertyHost
{
    const ZVPropertyInfo *rows = nullptr;
    uint32_t count = 0;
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

uint32_t PropertyId(const char *word)
{
    const ZVKeywordEntry *row;
    EXPECT_TRUE(ZVKeywordTableFind(kZVKeywordTableFactor, word, uint32_t(strlen(word)), row));
    return uint32_t(row->token_id);
}

class PropertyExpressionTest : public ::testing::Test
{
protected:
    FakeStacks stacks;
    ZVWiredScope<ZVStackHost> stacks_scope{ZVTheStackHost, &stacks};
    ZVExecContext ctxt;
    std::vector<Fake *> all;
    Fake *field = nullptr, *graphic = nullptr, *button = nullptr;
    ZVPropertyInfo global_rows[1] = {};
    FixtureGlobals globals;
    ZVWiredScope<ZVGlobalPropertyHost> globals_scope{ZVTheGlobalPropertyHost, &globals};

    Fake *Make(ZVObjectType type, const std::string &name, Fake *owner, const std::string &text = "")
    {
        Fake *f = new Fake{type, name, text, owner, {}, {}};
        if (owner != nullptr)
            owner->children.push_back(f);
        all.push_back(f);
        return f;
    }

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

        ZVObjectServices objects = {};
        objects.get_type = GetType;
        objects.get_stack = GetStack;
        objects.get_property = GetProperty;
        objects.set_property = SetProperty;
        objects.send_get_prop = SendGetProp;
        objects.send_set_prop = SendSetProp;
        objects.get_current_prop_set_name = CurrentPropSet;
        objects.note_property_changed = NoteChanged;
        ZVObjectServicesInstall(&objects);
        ZVChunkObjectServices lookups = {};
        lookups.object_by_name = ByName;
        lookups.object_by_ordinal = ByOrdinal;
        lookups.root_object = RootObject;
        lookups.get_text = GetText;
        lookups.put_text = PutText;
        lookups.get_text_property = GetTextProperty;
        ZVChunkObjectServicesInstall(&lookups);
        ZVDefaultStack = reinterpret_cast<ZVStack *>(g_stack);

        global_rows[0].property = PropertyId("itemdelimiter");
        global_rows[0].type = kZVPropertyTypeString;
        global_rows[0].getter = ZVPropertyAccessorCast(GetItemDelimiter);
        globals.rows = global_rows;
        globals.count = 1;
    }
    void TearDown() override
    {
        ZVChunkObjectServicesInstall(nullptr);
        ZVObjectServicesInstall(nullptr);
        ZVDefaultStack = nullptr;
        for (Fake *f : all)
            delete f;
        ZVExecContextDestroy(ctxt);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    ZVExpression *Parse(const std::string &text)
    {
        ZVStringRef script = String(text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVExpression *root = nullptr;
        if (ZVScriptPointParseExpression(sp, false, false, root) != kZVParseStatusNormal)
        {
            delete root;
            return nullptr;
        }
        return root;
    }

    // The property parsed alone (the word after "the"), to see its own parse error.
    int ParseError(const std::string &text)
    {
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
            code = atoi(Utf8(errors).c_str());
            ZVValueRelease(errors);
        }
        return code;
    }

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

    std::string Eval(const std::string &text)
    {
        ZVExpression *root = Parse(text);
        if (root == nullptr)
            return "<parse>";
        ZVErrorListClear(ZVExecutionErrorList);
        ctxt.status = kZVExecStatusNormal;
        ZVStringRef result;
        bool ok = ZVExecContextEvalExpr(ctxt, root, 999, result);
        delete root;
        if (!ok)
            return "<eval>";
        std::string s = Utf8(result);
        ZVValueRelease(result);
        return s;
    }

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
    EXPECT_EQ(Eval("the name of button 2 of card 2"), "B2");
    EXPECT_EQ(Eval("the name of the first button of card \"Two\""), "B1");
    EXPECT_EQ(Eval("the name of button 9"), "<eval>");
    EXPECT_TRUE(Set("the name of button 1", "Yes"));
    EXPECT_EQ(button->name, "Yes");
    EXPECT_EQ(g_changes, 1);
    // The target is a control, so it is the answer itself.
    EXPECT_EQ(Eval("the name of field 1 of the target"), "Notes");
}

TEST_F(PropertyExpressionTest, CustomPropertiesUseTheCurrentSetOrANamedOne)
{
    EXPECT_TRUE(Set("the foo of button 1", "bar"));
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
    const Case cases[] = {{"name", "Notes"}, {"mySet[k]", "v"}, {"plain", "p"}};
    field->custom["mySet|k"] = "v";
    field->custom["|plain"] = "p";
    for (const Case &c : cases)
    {
        ZVStringRef held = String(c.held);
        ASSERT_TRUE(ZVVariableStoreValueWithMode(variable, ctxt, reinterpret_cast<ZVValueRef>(held),
                                                 kZVVariableStoreInto));
        ZVValueRelease(held);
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
        delete root;
    }
    ZVVariableDelete(variable);
}

TEST_F(PropertyExpressionTest, CountsObjectsAndText)
{
    EXPECT_EQ(Eval("the number of buttons"), "2");
    EXPECT_EQ(Eval("the number of buttons of card 2"), "3");
    EXPECT_EQ(Eval("the number of card buttons of card 2"), "3");
    EXPECT_EQ(Eval("the number of controls"), "4");
    EXPECT_EQ(Eval("the number of cards"), "2");
    EXPECT_EQ(Eval("the number of words of \"a b c\""), "3");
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
    EXPECT_EQ(Eval("the itemdel"), ",");
    ZVErrorListClear(ZVExecutionErrorList);
    EXPECT_EQ(Eval("the editbackground"), "<eval>"); // no row
    EXPECT_EQ(FirstExecutionError(), 456);
    EXPECT_FALSE(Set("the editbackground", "true"));
    EXPECT_EQ(FirstExecutionError(), 448);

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
    ZVStringRef value = String("X");
    EXPECT_TRUE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeInto, false));
    EXPECT_EQ(field->text, "alpha X gamma");
    delete chunk;

    chunk = Chunk("field \"Notes\"");
    ASSERT_NE(chunk, nullptr);
    EXPECT_TRUE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeAfter, false));
    EXPECT_EQ(field->text, "alpha X gammaX");
    delete chunk;

    chunk = Chunk("graphic 1");
    ASSERT_NE(chunk, nullptr);
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeInto, false));
    EXPECT_EQ(FirstExecutionError(), 97);
    delete chunk;

    chunk = Chunk("button 1");
    ASSERT_NE(chunk, nullptr);
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;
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
