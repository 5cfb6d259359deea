// Variables: globals and the "$" globals over the engine's copy of the environment, key paths,
// script stores with append and prepend of text and data, the unset state of locals, script
// locals declared at script level, containers, and references parsed from script text with
// their bracketed keys and key errors.

#include "script/variable.h"

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "platform/environment.h"
#include "script/error_list.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/handler_list.h"

#include <gtest/gtest.h>

#include "support/text.h"
#include "system/services.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Runs script variables in a live execution context and compares what is read back as plain text.
// The fixture's helpers cover both ways in: Global, StoreText, Text and Element work on a variable
// directly, while Eval and StoreThrough parse script text and go through the resulting expression.
// Reads that fail return a marker such as "<failed>" or "<eval>", so a failure cannot pass for an
// empty value. Names and strings made by the helpers are counted references which the code that
// asked for them releases. Globals last until TearDown deletes them, so within one test a name
// leads to the same variable each time.
ZVNameRef Name(const std::string &text)
{
    ZVStringRef string = String(text);
    ZVNameRef name = nullptr;
    EXPECT_TRUE(ZVNameCreateAndRelease(string, name));
    return name;
}

// Reads the engine's copy of the environment, not the process's. The value arrives in memory the
// caller frees, and "<unset>" tells a missing entry from an empty one.
std::string Environment(const char *name)
{
    char *value = nullptr;
    if (!ZVPlatformEnvironmentGet(name, value))
        return "<unset>";
    std::string result(value);
    free(value);
    return result;
}

// Copies the list's text and leaves the list as it was; the tests that need an empty list clear it
// themselves.
std::string ListText(ZVErrorList *list)
{
    ZVStringRef text;
    if (!ZVErrorListCopyText(list, text))
        return "<failed>";
    std::string result = Utf8(text);
    ZVValueRelease(text);
    return result;
}

class VariableTest : public ::testing::Test
{
protected:
    // Shared by all the evaluations of one test, which is why the helpers reset its status before
    // they use it.
    ZVExecContext ctxt;

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Takes things down in the reverse of their setup: the globals hold names and values that
        // must be released while the foundation still exists.
        ZVExecContextDestroy(ctxt);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // Finds the global or makes it, so calling it again with the same name gives the same pointer.
    // The name can be released at once, and the variable is not the caller's to delete.
    ZVVariable *Global(const std::string &name)
    {
        ZVNameRef n = Name(name);
        ZVVariable *variable = nullptr;
        EXPECT_TRUE(ZVVariableEnsureGlobal(n, variable));
        ZVValueRelease(n);
        return variable;
    }

    // Reading is not without effect: getting the value can change the form in which the variable
    // holds it, for instance from a double to a value object. A test that checks value.type must
    // do so before it calls this.
    std::string Text(ZVVariable *variable)
    {
        ZVStringRef text;
        if (!ZVExecContextConvertToString(ctxt, ZVVariableGetValue(variable), text))
            return "<failed>";
        std::string result = Utf8(text);
        ZVValueRelease(text);
        return result;
    }

    // A missing key counts as a successful read of an empty value and gives "", while "<failed>"
    // means the copy or the conversion to text failed. The key names are released on either path.
    std::string Element(ZVVariable *variable, std::vector<std::string> path)
    {
        std::vector<ZVNameRef> keys;
        for (const std::string &k : path)
            keys.push_back(Name(k));
        ZVValueRef value;
        std::string result = "<failed>";
        if (ZVVariableCopyElement(variable, keys.data(), uint32_t(keys.size()), false, value))
        {
            ZVStringRef text;
            if (ZVExecContextConvertToString(ctxt, value, text))
            {
                result = Utf8(text);
                ZVValueRelease(text);
            }
            ZVValueRelease(value);
        }
        for (ZVNameRef k : keys)
            ZVValueRelease(k);
        return result;
    }

    // Uses the store that script statements use, so its side effects, such as writing the
    // environment, happen too. The default mode replaces the value.
    void StoreText(ZVVariable *variable, const std::string &text, ZVVariableStoreMode mode = kZVVariableStoreInto)
    {
        ZVStringRef value = String(text);
        EXPECT_TRUE(ZVVariableStoreValueWithMode(variable, ctxt, reinterpret_cast<ZVValueRef>(value), mode));
        ZVValueRelease(value);
    }

    // Parses and evaluates the text as an expression; "<parse>" / "<eval>" on failure.
    std::string Eval(const std::string &text)
    {
        ZVStringRef script = String(text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointSetScript(sp, script));
        // The text is released before it is parsed, so the script point must hold a reference of
        // its own.
        ZVValueRelease(script);
        ZVExpression *root = nullptr;
        if (ZVScriptPointParseExpression(sp, false, false, root) != kZVParseStatusNormal)
        {
            // root is still null if the parser produced nothing, and deleting null does nothing.
            delete root;
            return "<parse>";
        }
        // A failed evaluation earlier in the same test may have left another status in the shared
        // context.
        ctxt.status = kZVExecStatusNormal;
        ZVStringRef result;
        bool ok = ZVExecContextEvalExpr(ctxt, root, 999, result);
        delete root;
        if (!ok)
            return "<eval>";
        std::string out = Utf8(result);
        ZVValueRelease(result);
        return out;
    }

    // Parses the text as a variable reference and stores the text through it.
    bool StoreThrough(const std::string &reference_text, const std::string &value)
    {
        ZVStringRef script = String(reference_text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointSetScript(sp, script));
        ZVValueRelease(script);
        ZVExpression *root = nullptr;
        // Text that parses but is no variable reference has no root reference to store through,
        // and is reported as false like a parse error.
        if (ZVScriptPointParseExpression(sp, true, false, root) != kZVParseStatusNormal || root == nullptr ||
            root->getrootvariablereference() == nullptr)
        {
            delete root;
            return false;
        }
        ZVExecValue ev = {};
        // This string is not released here: the store below takes over the contents of ev, unlike
        // the stores that are given a value reference.
        ev.stringref_value = String(value);
        ev.type = kZVExecValueTagStringRef;
        ctxt.status = kZVExecStatusNormal;
        bool stored = ZVVariableReferenceStore(root->getrootvariablereference(), ctxt, ev, kZVVariableStoreInto);
        delete root;
        return stored;
    }
};

TEST_F(VariableTest, GlobalsAreFoundWithoutRegardToCase)
{
    ZVVariable *a = Global("gCounter");
    EXPECT_EQ(Global("GCOUNTER"), a);
    EXPECT_EQ(ZVVariableLookupGlobalWithCString("gcounter"), a);
    // A lookup does not create anything, so a name that was never used gives null instead of a new
    // empty global.
    EXPECT_EQ(ZVVariableLookupGlobalWithCString("neverMadeAsAName"), nullptr);
    EXPECT_TRUE(a->flags & kZVVariableFlagGlobal);
    EXPECT_TRUE(ZVVariableIsEmpty(a));
    EXPECT_EQ(Text(a), "");
}

TEST_F(VariableTest, DollarGlobalsMirrorTheEnginesEnvironment)
{
    // Set before the global is first asked for, because creating the global is what reads the
    // environment.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZVVX_TEST_VALUE", "from outside"));
    ZVVariable *v = Global("$ZVVX_TEST_VALUE");
    EXPECT_TRUE(v->flags & kZVVariableFlagEnvironment);
    EXPECT_EQ(Text(v), "from outside");

    // A script store writes the environment, an append too; removing the whole variable unsets it.
    StoreText(v, "changed");
    EXPECT_EQ(Environment("ZVVX_TEST_VALUE"), "changed");
    // The environment receives the whole new value, "changed!", not just the part that was added.
    StoreText(v, "!", kZVVariableStoreAfter);
    EXPECT_EQ(Environment("ZVVX_TEST_VALUE"), "changed!");
    // With no keys the path is the variable itself.
    EXPECT_TRUE(ZVVariableRemove(v, ctxt, nullptr, 0));
    EXPECT_EQ(Environment("ZVVX_TEST_VALUE"), "<unset>");

    // A missing environment variable gives an empty global that still writes through.
    ZVPlatformEnvironmentUnset("ZVVX_TEST_MISSING");
    ZVVariable *missing = Global("$ZVVX_TEST_MISSING");
    EXPECT_TRUE(missing->flags & kZVVariableFlagEnvironment);
    EXPECT_EQ(Text(missing), "");
    StoreText(missing, "now set");
    EXPECT_EQ(Environment("ZVVX_TEST_MISSING"), "now set");
    ZVPlatformEnvironmentUnset("ZVVX_TEST_MISSING");

    // The argument globals never touch the environment.
    ZVPlatformEnvironmentUnset("1");
    // "$1" and "$#" start with the same sign as environment globals, so the entry "1" was cleared
    // first to keep an outside value from confusing the check.
    StoreText(Global("$1"), "argument");
    StoreText(Global("$#"), "3");
    EXPECT_EQ(Environment("1"), "<unset>");
    EXPECT_EQ(Environment("#"), "<unset>");
    EXPECT_EQ(Text(Global("$1")), "argument");

    // The process environment is left alone: only the engine's copy changes.
    StoreText(Global("$ZVVX_TEST_VALUE"), "engine only");
    // The process environment never had this name, so null here means that neither the direct set
    // nor the stores reached it.
    EXPECT_EQ(getenv("ZVVX_TEST_VALUE"), nullptr);
    ZVPlatformEnvironmentUnset("ZVVX_TEST_VALUE");
}

TEST_F(VariableTest, PathsStoreAndReadElements)
{
    ZVVariable *v = Global("gPaths");
    // Starting from text shows that a store at a path turns the variable into an array and drops
    // the text.
    StoreText(v, "plain text");
    ZVNameRef keys[2] = {Name("a"), Name("b")};
    ZVStringRef value = String("deep");
    // The key "a" does not exist yet, so the array at that level has to be created on the way to
    // "b".
    ASSERT_TRUE(ZVVariableStore(v, ctxt, reinterpret_cast<ZVValueRef>(value), keys, 2, kZVVariableStoreInto));
    ZVValueRelease(value);
    EXPECT_TRUE(ZVVariableIsArray(v));
    EXPECT_EQ(Element(v, {"a", "b"}), "deep");
    EXPECT_EQ(Element(v, {"A", "B"}), "deep");
    EXPECT_EQ(Element(v, {"a", "missing"}), "");
    // "b" holds text, so a path that goes on through it finds nothing and reads as empty; it is
    // not an error.
    EXPECT_EQ(Element(v, {"a", "b", "c"}), "");

    // Appending at a path extends the element; removing it leaves the rest.
    ZVStringRef more = String("er");
    ASSERT_TRUE(ZVVariableStore(v, ctxt, reinterpret_cast<ZVValueRef>(more), keys, 2, kZVVariableStoreAfter));
    ZVValueRelease(more);
    EXPECT_EQ(Element(v, {"a", "b"}), "deeper");
    // Just the element at the end of the path goes; the variable stays an array, as the check
    // after it shows.
    ASSERT_TRUE(ZVVariableRemove(v, ctxt, keys, 2));
    EXPECT_EQ(Element(v, {"a", "b"}), "");
    EXPECT_TRUE(ZVVariableIsArray(v));
    ZVValueRelease(keys[0]);
    ZVValueRelease(keys[1]);

    // Reading an element of a variable that holds no array is empty.
    ZVVariable *text = Global("gText");
    StoreText(text, "abc");
    EXPECT_EQ(Element(text, {"1"}), "");
}

// A store of nothing at a path makes the element empty and keeps no reference of its own (the
// sanitize build's leak check judges the second).
TEST_F(VariableTest, StoringNothingAtAPathLeavesAnEmptyElement)
{
    ZVVariable *v = Global("gNothing");
    ZVNameRef keys[2] = {Name("a"), Name("b")};
    // One key stores in the variable's own array and two go through a nested one that must be
    // created first.
    for (uint32_t count : {1u, 2u})
    {
        SCOPED_TRACE(count);
        // The second round would otherwise start from the array the first one left; the text puts
        // both on the same footing.
        StoreText(v, "plain text");
        ASSERT_TRUE(ZVVariableStoreOnPath(v, keys, count, false, nullptr));
        EXPECT_TRUE(ZVVariableIsArray(v));
        EXPECT_EQ(count == 1 ? Element(v, {"a"}) : Element(v, {"a", "b"}), "");
        // Storing again over the empty element replaces it.
        ASSERT_TRUE(ZVVariableStoreOnPath(v, keys, count, false, nullptr));
    }
    ZVValueRelease(keys[0]);
    ZVValueRelease(keys[1]);
}

TEST_F(VariableTest, AppendAndPrependOfTextAndData)
{
    ZVVariable *v = Global("gCombine");
    StoreText(v, "mid");
    StoreText(v, "<", kZVVariableStoreBefore);
    StoreText(v, ">", kZVVariableStoreAfter);
    EXPECT_EQ(Text(v), "<mid>");

    // Data after native text joins as bytes.
    ZVDataRef bytes;
    const uint8_t raw[] = {0x01, 0xFF};
    ASSERT_TRUE(ZVDataCreateWithBytes(raw, 2, bytes));
    ASSERT_TRUE(ZVVariableStoreValueWithMode(v, ctxt, reinterpret_cast<ZVValueRef>(bytes), kZVVariableStoreAfter));
    // "<mid>" is 5 bytes and the data 2, which makes 7 with 0xFF at index 6. The type is read from
    // the field directly, since Text would ask for a conversion.
    EXPECT_EQ(v->value.type, kZVExecValueTagDataRef);
    EXPECT_EQ(ZVDataGetByteCount(v->value.dataref_value), 7u);
    EXPECT_EQ(ZVDataGetByteAtIndex(v->value.dataref_value, 6), 0xFF);

    // Data after text with characters outside the native set is converted to text first.
    ZVVariable *u = Global("gUnicode");
    StoreText(u, "\xce\xa9"); // Greek capital omega
    // Omega cannot be held as a native byte, so the result stays text, and each of the two bytes
    // becomes a character: 1 + 2 = 3.
    ASSERT_TRUE(ZVVariableStoreValueWithMode(u, ctxt, reinterpret_cast<ZVValueRef>(bytes), kZVVariableStoreAfter));
    EXPECT_EQ(u->value.type, kZVExecValueTagStringRef);
    EXPECT_EQ(ZVStringGetLength(u->value.stringref_value), 3u);
    ZVValueRelease(bytes);

    // A number stored by a statement stays a double until read as a value.
    ZVExecValue number = {};
    number.double_value = 2.5;
    number.type = kZVExecValueTagDouble;
    // Checked before and after Text: the store keeps the plain double, and reading it as a value
    // replaces it with a value object.
    ASSERT_TRUE(ZVVariableStoreExecValue(v, ctxt, number, kZVVariableStoreInto));
    EXPECT_EQ(v->value.type, kZVExecValueTagDouble);
    EXPECT_EQ(Text(v), "2.5");
    EXPECT_EQ(v->value.type, kZVExecValueTagValueRef);

    // Ranges of text and of data.
    StoreText(v, "abcdef");
    ZVStringRef x = String("XY");
    // The numbers are an offset and a length: 2 characters from offset 1, "bc", give way to "XY".
    // In the deletion below, 3 characters from offset 0 leave "def".
    ASSERT_TRUE(ZVVariableReplaceRange(v, ctxt, reinterpret_cast<ZVValueRef>(x), 1, 2, nullptr, 0));
    ZVValueRelease(x);
    EXPECT_EQ(Text(v), "aXYdef");
    ASSERT_TRUE(ZVVariableDeleteRange(v, ctxt, 0, 3));
    EXPECT_EQ(Text(v), "def");
}

TEST_F(VariableTest, UnsetLocalsReadTheirNameUntilPut)
{
    ZVNameRef name = Name("tLocal");
    ZVVariable *local;
    ASSERT_TRUE(ZVVariableCreateLocal(name, nullptr, local));
    EXPECT_TRUE(ZVVariableIsUnset(local));
    // An unset local reads as its own name, the way a bare word in a script does.
    EXPECT_EQ(Text(local), "tLocal");

    // Putting text after a never-assigned local starts from empty.
    ZVVariableClearUnset(local);
    // With the unset state cleared the old value is empty, so the result is "x" and the name does
    // not get in front of it.
    StoreText(local, "x", kZVVariableStoreAfter);
    EXPECT_EQ(Text(local), "x");
    // Locals belong to the code that made them; TearDown deletes the globals alone.
    ZVVariableDelete(local);

    // A script local declared without a value is empty and not unset, so handlers see it.
    ZVVariable *script_local;
    ASSERT_TRUE(ZVVariableCreateScriptLocal(name, nullptr, true, script_local));
    EXPECT_FALSE(ZVVariableIsUnset(script_local));
    EXPECT_EQ(Text(script_local), "");
    ZVVariableDelete(script_local);
    ZVValueRelease(name);
}

TEST_F(VariableTest, ScriptLocalDeclaredWithoutValueIsVisibleToEveryHandler)
{
    ZVHandlerlist *list = new ZVHandlerlist();
    ZVStringRef script = String("local sShared\nlocal sStart = 5\non first\nend first\non second\nend second\n");
    // Neither handler mentions the locals. They belong to the script, and the lookups below stand
    // in for what each handler would do when it names one.
    ASSERT_TRUE(ZVHandlerlistParse(list, nullptr, script)) << ListText(ZVParseErrorList);
    ZVValueRelease(script);

    ZVNameRef name = Name("sShared");
    ZVVariableReference *from_first = nullptr, *from_second = nullptr;
    ASSERT_EQ(ZVHandlerlistFindVariable(list, name, true, from_first), kZVParseStatusNormal);
    ASSERT_EQ(ZVHandlerlistFindVariable(list, name, true, from_second), kZVParseStatusNormal);
    ZVValueRelease(name);
    // The two reference objects are distinct; what they have in common is the variable they lead
    // to.
    EXPECT_TRUE(ZVVariableReferenceIsSameVariable(from_first, from_second));

    // One handler's store is the other's read: the value lives with the script.
    ZVVariable *shared = ZVVariableReferenceResolve(from_first, ctxt);
    ASSERT_NE(shared, nullptr);
    // Empty, and not "sShared" as an unset local would read.
    EXPECT_EQ(Text(shared), "");
    ZVExecValue ev = {};
    ev.stringref_value = String("kept");
    ev.type = kZVExecValueTagStringRef;
    // The store takes over the string in ev, so it is not released here.
    ASSERT_TRUE(ZVVariableReferenceStore(from_first, ctxt, ev, kZVVariableStoreInto));
    ZVExecValue read = {};
    from_second->eval(ctxt, read);
    ZVStringRef text;
    // The conversion uses up read and hands over text, so text is the one thing left to release.
    ASSERT_TRUE(ZVExecValueConvert(ctxt, read.type, &read, kZVExecValueTagStringRef, &text));
    EXPECT_EQ(Utf8(text), "kept");
    ZVValueRelease(text);
    // The references point at variables that live in the handler list, so they go before the list
    // does.
    delete from_first;
    delete from_second;

    ZVNameRef start_name = Name("sStart");
    ZVVariableReference *start = nullptr;
    ASSERT_EQ(ZVHandlerlistFindVariable(list, start_name, true, start), kZVParseStatusNormal);
    ZVValueRelease(start_name);
    EXPECT_EQ(Text(ZVVariableReferenceResolve(start, ctxt)), "5");
    delete start;
    delete list;
}

TEST_F(VariableTest, ReferencesWithBracketedKeys)
{
    // The global, the element "a" and the array under it all come into being through this one
    // store.
    ASSERT_TRUE(StoreThrough("$vxArr[\"a\"][\"b\"]", "ab"));
    EXPECT_EQ(Eval("$vxArr[\"a\"][\"b\"]"), "ab");
    // Braces serve as brackets, and keys are caseless.
    EXPECT_EQ(Eval("$vxArr{\"A\"}{\"B\"}"), "ab");
    EXPECT_EQ(Eval("$vxArr[\"a\"][\"missing\"]"), "");
    // A key expression with a comma is the text of both sides.
    ASSERT_TRUE(StoreThrough("$vxArr[1, 2]", "comma"));
    // The two sides are evaluated and joined by a bare comma, so the space in the source is not
    // part of the key.
    EXPECT_EQ(Eval("$vxArr[\"1,2\"]"), "comma");
    // Key expressions are evaluated.
    EXPECT_EQ(Eval("$vxArr[\"1\" & \",\" & 1 + 1]"), "comma");

    // A sequence array as key addresses the same element as its elements as keys.
    ZVVariable *seq = Global("$vxSeq");
    ZVNameRef one = Name("1"), two = Name("2");
    ZVStringRef a = String("a"), b = String("b");
    // With "a" under key 1 and "b" under key 2, using this array as the key means the path
    // ["a"]["b"], whose element is "ab".
    ASSERT_TRUE(ZVVariableStore(seq, ctxt, reinterpret_cast<ZVValueRef>(a), &one, 1, kZVVariableStoreInto));
    ASSERT_TRUE(ZVVariableStore(seq, ctxt, reinterpret_cast<ZVValueRef>(b), &two, 1, kZVVariableStoreInto));
    EXPECT_EQ(Eval("$vxArr[$vxSeq]"), "ab");

    // Any other non-empty array as a key is error 620.
    ZVNameRef other = Name("x");
    // The keys are now 1, 2 and x, so they no longer form a run of numbers and the array cannot
    // stand for a path.
    ASSERT_TRUE(ZVVariableStore(seq, ctxt, reinterpret_cast<ZVValueRef>(a), &other, 1, kZVVariableStoreInto));
    EXPECT_EQ(Eval("$vxArr[$vxSeq]"), "<eval>");
    // An entry in the list starts with its error code and a comma, so searching for the number
    // together with the comma finds the code.
    EXPECT_NE(ListText(ZVExecutionErrorList).find("620,"), std::string::npos) << ListText(ZVExecutionErrorList);
    for (ZVValueRef r : {reinterpret_cast<ZVValueRef>(one), reinterpret_cast<ZVValueRef>(two),
                         reinterpret_cast<ZVValueRef>(other), reinterpret_cast<ZVValueRef>(a),
                         reinterpret_cast<ZVValueRef>(b)})
        ZVValueRelease(r);

    // Two references to the same global with other keys are the same variable.
    ZVVariable *g = Global("$vxArr");
    ZVVariableReference *r1 = ZVVariableCreateReference(g), *r2 = ZVVariableCreateReference(g);
    EXPECT_TRUE(ZVVariableReferenceIsSameVariable(r1, r2));
    delete r1;
    delete r2;
}

TEST_F(VariableTest, KeyParseErrors)
{
    std::string many = "$vxMany";
    // 256 keys are one more than the parser takes; the 255 further down still parse.
    for (int i = 0; i < 256; ++i)
        many += "[1]";
    EXPECT_EQ(Eval(many), "<parse>");
    EXPECT_NE(ListText(ZVParseErrorList).find("442,"), std::string::npos) << ListText(ZVParseErrorList);
    // A leftover entry would satisfy the next search by itself, so the list is emptied between the
    // cases.
    ZVErrorListClear(ZVParseErrorList);

    std::string most = "$vxMany";
    for (int i = 0; i < 255; ++i)
        most += "[1]";
    // Parsing succeeds, and reading 255 levels into a variable that holds nothing gives empty text
    // without an error.
    EXPECT_EQ(Eval(most), "");

    // A missing closing bracket has a code of its own, 443, while an empty key gives 442, the same
    // as too many keys.
    EXPECT_EQ(Eval("$vxMany[1"), "<parse>");
    EXPECT_NE(ListText(ZVParseErrorList).find("443,"), std::string::npos) << ListText(ZVParseErrorList);
    ZVErrorListClear(ZVParseErrorList);
    EXPECT_EQ(Eval("$vxMany[]"), "<parse>");
    EXPECT_NE(ListText(ZVParseErrorList).find("442,"), std::string::npos) << ListText(ZVParseErrorList);
}

TEST_F(VariableTest, ContainersStoreWithoutNotifying)
{
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZVVX_CONTAINER", "old"));
    ZVVariable *v = Global("$ZVVX_CONTAINER");
    ZVContainer *container;
    ASSERT_TRUE(ZVContainerCreate(v, container));
    ZVStringRef value = String("quiet");
    // The variable now holds "quiet" while the environment still says "old": this store changes
    // the value and tells nobody.
    ASSERT_TRUE(ZVContainerStore(container, reinterpret_cast<ZVValueRef>(value)));
    EXPECT_EQ(Environment("ZVVX_CONTAINER"), "old");
    // This form behaves like a script store. It appends to the unannounced "quiet" and writes the
    // full result, so the environment catches up with both changes.
    ASSERT_TRUE(ZVContainerStoreWithMode(container, ctxt, reinterpret_cast<ZVValueRef>(value), kZVVariableStoreAfter));
    EXPECT_EQ(Environment("ZVVX_CONTAINER"), "quietquiet");
    ZVValueRelease(value);
    // The fetched value is borrowed from the variable and is not released.
    EXPECT_EQ(Utf8(reinterpret_cast<ZVStringRef>(ZVContainerFetch(container))), "quietquiet");
    ZVContainerRelease(container);
    ZVPlatformEnvironmentUnset("ZVVX_CONTAINER");
}

TEST_F(VariableTest, SmallUtilities)
{
    EXPECT_EQ(ZVCharFoldCase('A'), uint32_t('a'));
    // Folding changes the character part and keeps the bits above it. The Greek capital in the
    // next check comes back unchanged, because its case is not folded here.
    EXPECT_EQ(ZVCharFoldCase((1u << 24) | 'Q'), (1u << 24) | 'q');
    EXPECT_EQ(ZVCharFoldCase(0x391), 0x391u);
    ZVRectangle r = ZVRectanglePack(1, 2, 3, 4);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.height, 4);
    uint32_t *array = nullptr, count = 0;
    // Growing from a null array works, the new elements are set to zero, and count is updated
    // along with the pointer.
    ASSERT_TRUE(ZVPointerArrayResize(array, count, 3));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(array[2], 0u);
    ZVMemoryDeleteArray(array);
}

} // namespace

namespace
{

// One script and the complete list of codes it must produce; a code too many fails the row just as
// a missing one does.
struct DeclarationCase
{
    const char *script;
    const char *codes; // the parse-error codes, innermost first; empty when the parse succeeds
};

// In the failing rows the first code is the cause and 172 is added by the level around it: "local
// x = -" gives 218, then 172. A trailing comma is accepted. A sign needs a number after it, so "-
// x" is refused where "-5" is taken. A second declaration of the same name gives 220 for locals
// and constants alike.
const DeclarationCase kDeclarations[] = {
    {"local a, b, c\n", ""},
    {"local a,\n", ""},
    {"global gOne, gTwo\n", ""},
    {"constant k = -5\n", ""},
    {"constant k = +5\n", ""},
    {"local x = \"text\"\n", ""},
    {"constant k = - x\n", "56,172"},
    {"constant k\n", "57,172"},
    {"local x = -\n", "218,172"},
    {"local length\n", "219,172"},
    {"global length\n", "148,172"},
    {"local a b\n", "399,172"},
    {"local a\nlocal a\n", "220,172"},
    {"constant k = 1\nconstant k = 2\n", "220,172"},
};

// Reduces the list, one entry to a line, to its codes: entries that start with "57," and "172,"
// become "57,172". An entry without a comma is taken whole, so the "<failed>" marker comes through
// and matches no row.
std::string CodesOf(ZVErrorList *list)
{
    std::string text = ListText(list), codes;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // The last entry may lack a newline, so it ends where the text does. If it has one, start
        // lands on the end of the text and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        if (!codes.empty())
            codes += ",";
        codes += entry.substr(0, entry.find(','));
        start = end + 1;
    }
    return codes;
}

TEST_F(VariableTest, DeclarationsAtScriptLevel)
{
    for (const DeclarationCase &c : kDeclarations)
    {
        ZVErrorListClear(ZVParseErrorList);
        ZVHandlerlist *list = new ZVHandlerlist();
        ZVStringRef script = String(c.script);
        bool parsed = ZVHandlerlistParse(list, nullptr, script);
        ZVValueRelease(script);
        // An empty codes string stands for success, so the return value and the error list must
        // agree.
        EXPECT_EQ(parsed, *c.codes == '\0') << c.script;
        EXPECT_EQ(CodesOf(ZVParseErrorList), c.codes) << c.script;
        // The list is the caller's to delete, even when the parse failed halfway.
        delete list;
    }

    // The initial values are the tokens' own texts, a sign joined to its number.
    ZVHandlerlist *list = new ZVHandlerlist();
    ZVStringRef script = String("constant kNeg = -5\nlocal sWord = empty\n");
    ASSERT_TRUE(ZVHandlerlistParse(list, nullptr, script));
    ZVValueRelease(script);
    ZVNameRef word = Name("sWord");
    ZVVariableReference *reference = nullptr;
    ASSERT_EQ(ZVHandlerlistFindVariable(list, word, true, reference), kZVParseStatusNormal);
    // The word empty is kept as the five letters it was written with; it is not evaluated to an
    // empty value.
    EXPECT_EQ(Text(ZVVariableReferenceResolve(reference, ctxt)), "empty");
    delete reference;
    ZVValueRelease(word);
    ZVNameRef neg = Name("kNeg");
    ZVExpression *literal = nullptr;
    // Looking up a constant hands back an expression, not a variable, and the caller deletes it.
    ASSERT_EQ(ZVHandlerlistFindConstant(list, neg, literal), kZVParseStatusNormal);
    ZVStringRef text;
    ASSERT_TRUE(ZVExecContextEvalExpr(ctxt, literal, 1, text));
    EXPECT_EQ(Utf8(text), "-5");
    ZVValueRelease(text);
    delete literal;
    ZVValueRelease(neg);
    delete list;
}

} // namespace

namespace
{

TEST_F(VariableTest, TheMessageBoxVariableShowsEachScriptChange)
{
    // Without a user interface the message box is standard output.
    bool had_ui = !ZVNoUserInterface;
    // The setting is process-wide, so its old state is kept in had_ui and put back at the end.
    ZVNoUserInterface = true;
    ZVVariable *msg = Global("msg");
    // Sets the mark directly, so the test does not rely on the name alone to make this the message
    // box.
    msg->flags |= kZVVariableFlagMessageBox;
    // Capturing starts before the first store, since each store writes at once. It has to be ended
    // by the call that fetches the text, or later output would stay captured.
    testing::internal::CaptureStdout();
    StoreText(msg, "hello");
    StoreText(msg, " world", kZVVariableStoreAfter);
    // Plain setters and container stores do not show.
    ZVVariableSetDouble(msg, 3);
    // Each line is the full value after a change, so the append shows "hello world" and not just "
    // world". The 3 set afterwards does not appear.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\nhello world\n");
    ZVNoUserInterface = !had_ui;
}

TEST_F(VariableTest, NumberValuesRoundWhereLiteralsTruncate)
{
    ZVVariable *v = Global("$vxNumber");
    ZVNumberRef number;
    // The variable is given a number object, not a plain double, because that is the kind whose
    // conversion rounds.
    ASSERT_TRUE(ZVNumberCreateWithReal(1.9, number));
    ASSERT_TRUE(ZVVariableSetValue(v, number));
    ZVValueRelease(number);
    ZVVariableReference *reference = ZVVariableCreateReference(v);
    int32_t i = 0;
    // 1.9 read as an integer is 2; cutting off the fraction would give 1.
    ASSERT_TRUE(ZVExecContextEvalExprKind9(ctxt, reference, 5, i));
    EXPECT_EQ(i, 2);

    // The retry store replaces the value through the reference.
    ZVExecValue ev = {};
    ev.double_value = 7.25;
    ev.type = kZVExecValueTagDouble;
    ASSERT_TRUE(ZVExecContextTryToStore(ctxt, reference, 1, 1, 600, ev));
    EXPECT_EQ(Text(v), "7.25");
    delete reference;
}

} // namespace

namespace
{

TEST_F(VariableTest, RepeatedAppendsChangeOneBufferAndFailuresKeepTheValue)
{
    ZVVariable *v = Global("gAppend");
    StoreText(v, "a");
    StoreText(v, "b", kZVVariableStoreAfter);
    ASSERT_EQ(v->value.type, kZVExecValueTagStringRef);
    // The address is taken after the first append, once the variable has a string it can change in
    // place.
    ZVStringRef buffer = v->value.stringref_value;
    for (int i = 0; i < 50; ++i)
        StoreText(v, "c", kZVVariableStoreAfter);
    // The same address after 50 more appends means that none of them made a new string. The length
    // is 2 + 50 = 52.
    EXPECT_EQ(v->value.stringref_value, buffer);
    EXPECT_EQ(ZVStringGetLength(buffer), 52u);

    // Shared immutable text must be copied; when the copy cannot be made the variable keeps its
    // value.
    StoreText(v, "kept");
    // The extra reference makes the string shared, so appending in place would change text that
    // someone else still holds.
    ZVStringRef shared = ZVValueRetain(v->value.stringref_value);
    ZVStringRef tail = String("z");
    // The tail was created before this, so the failure strikes inside the store and not while the
    // test prepares its input.
    __ZVMemoryFailAfter(1);
    bool stored = ZVVariableStoreValueWithMode(v, ctxt, reinterpret_cast<ZVValueRef>(tail), kZVVariableStoreAfter);
    // Switched off before any check, because reading the variable back needs memory too.
    __ZVMemoryFailAfter(0);
    EXPECT_FALSE(stored);
    EXPECT_EQ(v->value.type, kZVExecValueTagStringRef);
    EXPECT_EQ(Text(v), "kept");
    // The same append succeeds once memory is available, so the failed attempt left the variable
    // usable.
    StoreText(v, "z", kZVVariableStoreAfter);
    EXPECT_EQ(Text(v), "keptz");
    // The other holder still sees the old text: the append worked on a copy.
    EXPECT_EQ(Utf8(shared), "kept");
    ZVValueRelease(tail);
    ZVValueRelease(shared);
}

} // namespace
