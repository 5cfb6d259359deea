// Chunk expressions: a table of reads (every text type, negative and out-of-range positions,
// ranges, ordinals, nested chunks), stores ("into", "before", "after", lines and items made
// past the end) and deletes through the chunk store functions, counts, parse errors, the text
// chunk iterator with its membership and offset searches, and object chunks over a small fake
// object model installed through the services tables.

#include "script/chunk.h"

#include "foundation/foundation.h"
#include "script/chunk_eval.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/module_services.h"
#include "script/object_services.h"
#include "script/property_expression.h"
#include "script/scanner.h"
#include "script/statement.h"
#include "script/text_chunks.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/text.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The type code picks the reading: data is copied as raw bytes with its count, so an embedded NUL
// survives, a name goes through its string, and a string through Utf8. Any other kind gives
// "<kind>" instead of being converted, so a result of the wrong type shows up as a mismatch in a
// table. The caller keeps its reference.
std::string ValueText(ZVValueRef value)
{
    if (value == nullptr)
        return "<none>";
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        return std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
    }
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeName)
        return Utf8(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
    if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return "<kind>";
    return Utf8(reinterpret_cast<ZVStringRef>(value));
}

// gtest builds a new fixture object for each test, so delimiters and flags such as case_sensitive
// or whole_matches set on the context end with the test that set them. Within one test they carry
// over from case to case, which is why the loops reset the status themselves.
class ChunkTest : public ::testing::Test
{
protected:
    ZVExecContext ctxt;

    void SetUp() override
    {
        // The foundation comes up before anything that makes values, and TearDown undoes the steps
        // in reverse. A fatal failure here makes gtest skip the test body, so no helper runs on a
        // context that was not set up.
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        ctxt.line = 1;
        ctxt.column = 1;
    }
    void TearDown() override
    {
        ZVExecContextDestroy(ctxt);
        // Variables that scripts left behind hold values, so they go while the foundation is still
        // running; the foundation is the last thing to be finalized.
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    void SetLineDelimiter(const std::string &d)
    {
        ZVStringRef s = String(d);
        ZVExecContextSetLineDelimiter(ctxt, s);
        // The test drops its reference as soon as the delimiter is set, yet later evaluations
        // still split by it. The setter therefore has to keep its own hold on the text.
        ZVValueRelease(s);
    }
    void SetItemDelimiter(const std::string &d)
    {
        ZVStringRef s = String(d);
        ZVExecContextSetItemDelimiter(ctxt, s);
        ZVValueRelease(s);
    }

    // Parses the text as a chunk; none (and the first parse error in r_error) on failure.
    ZVChunk *Parse(const std::string &text, bool destination = false, int *r_error = nullptr)
    {
        // The parse error list is shared by the whole process. Without this clearing, the number
        // read back below could belong to an earlier case that failed on purpose.
        ZVErrorListClear(ZVParseErrorList);
        ZVStringRef script = String(text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVChunk *chunk = ZVChunkCreate(destination);
        ZVParseStatus status = chunk->parse(sp, false);
        if (r_error != nullptr)
        {
            // The list is read whatever the status was. atoi takes the digits that open the text
            // and stops at the first other character, so one number comes back even when several
            // errors were recorded; an empty list, or a copy that fails, leaves 0.
            ZVStringRef errors;
            *r_error = 0;
            if (ZVErrorListCopyText(ZVParseErrorList, errors))
            {
                *r_error = atoi(Utf8(errors).c_str());
                ZVValueRelease(errors);
            }
        }
        // A chunk that failed to parse is freed here, so callers get either null or a complete
        // chunk that they own and must delete.
        if (status != kZVParseStatusNormal)
        {
            delete chunk;
            return nullptr;
        }
        return chunk;
    }

    // Each stage that can fail has a marker of its own: "<parse>", "<eval>" or "<value>". A table
    // mismatch then tells how far the expression got, and an empty string can only mean that
    // evaluation succeeded with empty text.
    std::string Eval(const std::string &text)
    {
        ZVChunk *chunk = Parse(text);
        if (chunk == nullptr)
            return "<parse>";
        // The context is shared by all cases of a loop. An error status left by one expression
        // would make the check below report "<eval>" for the next one, even if that one succeeded.
        ctxt.status = kZVExecStatusNormal;
        ZVExecValue value;
        chunk->eval(ctxt, value);
        // The chunk is freed before the error check, so the early returns below need no cleanup
        // for it. The result in value has to stand on its own from this point.
        delete chunk;
        if (ZVExecContextHasError(ctxt))
            return "<eval>";
        ZVValueRef v = nullptr;
        if (!ZVExecValueToValue(ctxt, value.type, &value, v))
            return "<value>";
        std::string result = ValueText(v);
        ZVValueRelease(v);
        return result;
    }

    // A chunk over a variable holding the initial text: the chunk is parsed with a literal
    // root, which is then replaced by the variable, as a destination's variable root would be.
    ZVChunk *VariableChunk(const std::string &text, ZVVariable *&r_variable, const std::string &initial)
    {
        ZVChunk *chunk = Parse(text);
        EXPECT_NE(chunk, nullptr) << text;
        if (chunk == nullptr)
            return nullptr;
        // Two objects go back to the caller, the variable and a chunk that refers to it. The tests
        // delete the chunk first, while the variable behind its reference still exists, and then
        // the variable.
        EXPECT_TRUE(ZVVariableCreate(r_variable));
        ZVStringRef value = String(initial);
        EXPECT_TRUE(ZVVariableStoreValueWithMode(r_variable, ctxt, reinterpret_cast<ZVValueRef>(value),
                                                 kZVVariableStoreInto));
        ZVValueRelease(value);
        // Source, variable and kind describe the root together and must change together. The
        // literal's expression is freed and its pointer cleared so that no dangling pointer stays
        // in the chunk, then the reference is put in, and the kind tells the store functions to
        // write to a variable.
        delete chunk->source;
        chunk->source = nullptr;
        chunk->variable = ZVVariableCreateReference(r_variable);
        chunk->kind = kZVChunkKindVariable;
        return chunk;
    }
};

// ---- Reads ------------------------------------------------------------------------------------

struct ReadCase
{
    // Each expression carries its own literal root, so no variable is needed. An expected ""
    // stands for two situations that a read does not tell apart: a chunk that is there but empty,
    // as item 2 of "a,,c", and a position outside the text, as item 4 of "a,b,c".
    const char *chunk;
    const char *expected;
};

// Lines are delimited by "|" here so that the texts fit in one script line.
const ReadCase kReadCases[] = {
    {"char 1 of \"abc\"", "a"},
    {"char -1 of \"abc\"", "c"},
    {"char 2 to 3 of \"abcd\"", "bc"},
    {"char 2 to -1 of \"abcd\"", "bcd"},
    {"char -2 to -1 of \"abcd\"", "cd"},
    {"char 5 of \"abc\"", ""},
    {"char 0 of \"abc\"", ""},
    {"char -5 of \"abc\"", ""},
    {"char 3 to 1 of \"abcd\"", ""},
    {"char 2 to 9 of \"abcd\"", "bcd"},
    {"character 2 of \"xyz\"", "y"},
    {"word 2 of \"a b c\"", "b"},
    {"word -1 of \"a b c\"", "c"},
    {"word 2 to 3 of \"a  b   c\"", "b   c"},
    {"word 1 of \"   lead\"", "lead"},
    {"word 4 of \"a b c\"", ""},
    {"segment 2 of \"one two\"", "two"},
    {"item 2 of \"a,b,c\"", "b"},
    {"item -1 of \"a,b,c\"", "c"},
    {"item 2 of \"a,,c\"", ""},
    {"item 4 of \"a,b,c\"", ""},
    {"item 3 of \"a,b,\"", ""},
    {"item -1 of \"a,b,\"", "b"},
    {"item 2 to 3 of \"a,b,c,d\"", "b,c"},
    {"item 1 of \"\"", ""},
    {"item -2 of \"a,b,c\"", "b"},
    {"line 2 of \"a|b|c\"", "b"},
    {"line -1 of \"a|b|c\"", "c"},
    {"line 2 of \"a||b\"", ""},
    {"line 3 of \"a||b\"", "b"},
    {"line 1 to 2 of \"a|b|c\"", "a|b"},
    {"menuitem 2 of \"x|y\"", "y"},
    {"item 2 of line 2 of \"a,b|c,d\"", "d"},
    {"char 2 of item 2 of \"ab,cd\"", "d"},
    {"char 1 of word 2 of line 3 of \"x|y|p qr s\"", "q"},
    {"word 2 of item 1 of \"a b,c d\"", "b"},
    {"the first word of \"a b c\"", "a"},
    {"the last item of \"a,b,c\"", "c"},
    {"the middle item of \"a,b,c\"", "b"},
    {"the second char of \"abc\"", "b"},
    {"the tenth char of \"abcdefghijk\"", "j"},
    {"the last line of \"a|b|\"", "b"},
    {"the third item of \"a,b\"", ""},
    {"last char of \"xyz\"", "z"},
    {"byte 2 of \"abc\"", "b"},
    {"byte -1 of \"abc\"", "c"},
    {"byte 2 to 3 of \"abcd\"", "bc"},
    {"byte 7 of \"abc\"", ""},
    {"codeunit 2 of \"abc\"", "b"},
    {"codepoint 3 of \"abc\"", "c"},
    {"sentence 2 of \"One. Two.\"", "Two."},
    {"trueword 2 of \"hello, world!\"", "world"},
    {"trueword -1 of \"a, b; c.\"", "c"},
    {"token 2 of \"put x+1\"", "x"},
    {"token 3 of \"put x+1\"", "+"},
    {"char 2 of (\"ab\" & \"cd\")", "b"},
};

// Negative positions count back from the last chunk, and a delimiter at the end closes the last
// item instead of opening another. So "a,b," has two items: item -1 is "b" and item 3 is empty. A
// range gives the text between its ends unchanged, which is why words 2 to 3 of "a  b   c" keep
// the three blanks. A range whose end lies before its start is empty.
TEST_F(ChunkTest, ReadsEveryTextTypeWithNegativeAndOutOfRangePositions)
{
    SetLineDelimiter("|");
    for (const ReadCase &c : kReadCases)
        EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
}

TEST_F(ChunkTest, ItemsUseTheContextsDelimiterOfAnyLength)
{
    SetItemDelimiter(";");
    EXPECT_EQ(Eval("item 2 of \"x;y\""), "y");
    // With ";" in force the comma is ordinary text, so the items are "a,b" and "c". The default
    // delimiter is replaced, not added to.
    EXPECT_EQ(Eval("item 2 of \"a,b;c\""), "c");
    SetItemDelimiter("::");
    EXPECT_EQ(Eval("item 3 of \"a::b::c\""), "c");
    // A delimiter of two characters matches only as a whole. The single colon in "a:b::c" does not
    // split, so the items are "a:b" and "c".
    EXPECT_EQ(Eval("item 2 of \"a:b::c\""), "c");
}

// ---- Stores and deletes -------------------------------------------------------------------------

struct StoreCase
{
    const char *chunk; // over a literal root, which the test replaces by the variable
    // The whole text of the variable before the store; expected is its whole text afterwards.
    // Comparing all of it also catches damage outside the chunk that was written.
    const char *initial;
    ZVPutMode mode;
    const char *value;
    const char *expected;
};

const StoreCase kStoreCases[] = {
    {"word 2 of line 3 of \"v\"", "a|b|c d e", kZVPutModeInto, "X", "a|b|c X e"},
    {"item 5 of \"v\"", "a,b", kZVPutModeInto, "X", "a,b,,,X"},
    {"item 3 of \"v\"", "a,b,", kZVPutModeInto, "X", "a,b,X"},
    {"item 2 of \"v\"", "", kZVPutModeInto, "X", ",X"},
    {"line 3 of \"v\"", "a", kZVPutModeInto, "X", "a||X"},
    {"item 2 of line 3 of \"v\"", "a", kZVPutModeInto, "X", "a||,X"},
    {"item -1 of \"v\"", "a,b,c", kZVPutModeInto, "X", "a,b,X"},
    {"word 2 of \"v\"", "a b c", kZVPutModeBefore, "X", "a Xb c"},
    {"word 2 of \"v\"", "a b c", kZVPutModeAfter, "X", "a bX c"},
    {"char 2 of \"v\"", "abc", kZVPutModeInto, "X", "aXc"},
    {"char 5 of \"v\"", "abc", kZVPutModeInto, "X", "abcX"},
    {"char -1 of \"v\"", "abc", kZVPutModeInto, "X", "abX"},
    {"char 0 of \"v\"", "abc", kZVPutModeInto, "X", "Xabc"},
    {"char 2 to 3 of \"v\"", "abcd", kZVPutModeInto, "", "ad"},
    {"byte 2 of \"v\"", "abc", kZVPutModeInto, "X", "aXc"},
    {"the last word of \"v\"", "a b c", kZVPutModeInto, "Z", "a b Z"},
};

// Each case gets a new variable, so one store can't influence the next. The parsed chunk resolves
// its positions against the variable's text and not against the literal "v" it was parsed with.
TEST_F(ChunkTest, StoresIntoBeforeAndAfterChunksOfAVariable)
{
    SetLineDelimiter("|");
    for (const StoreCase &c : kStoreCases)
    {
        ZVVariable *variable = nullptr;
        ZVChunk *chunk = VariableChunk(c.chunk, variable, c.initial);
        ASSERT_NE(chunk, nullptr);
        ctxt.status = kZVExecStatusNormal;
        ZVStringRef value = String(c.value);
        EXPECT_TRUE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), c.mode, false)) << c.chunk;
        // The value is released before the variable is read back, so the comparison also relies on
        // the variable holding the stored text by itself.
        ZVValueRelease(value);
        EXPECT_EQ(ValueText(ZVVariableGetValue(variable)), c.expected) << c.chunk << " on " << c.initial;
        delete chunk;
        ZVVariableDelete(variable);
    }
}

struct DeleteCase
{
    // As in the store table, the literal "v" only makes the expression parse and is replaced by a
    // variable that holds the initial text.
    const char *chunk;
    const char *initial;
    const char *expected;
};

// Removing a chunk must not leave an empty one in its place. Item 2 of "a,b,c" takes one comma
// with it and leaves "a,c"; item 3 has no comma after it, so the one before it goes and "a,b"
// stays. A range loses its inner delimiters and one outer one: items 2 to 3 of "a,b,c,d" leave
// "a,d".
const DeleteCase kDeleteCases[] = {
    {"word 2 of \"v\"", "a b c", "a c"},
    {"word 3 of \"v\"", "a b c", "a b"},
    {"word 1 of \"v\"", "a b c", "b c"},
    {"item 2 of \"v\"", "a,b,c", "a,c"},
    {"item 3 of \"v\"", "a,b,c", "a,b"},
    {"item 1 of \"v\"", "a,b,c", "b,c"},
    {"item 2 to 3 of \"v\"", "a,b,c,d", "a,d"},
    {"char 2 of \"v\"", "abc", "ac"},
    {"line 2 of \"v\"", "a|b|c", "a|c"},
    {"line 1 of \"v\"", "a", ""},
    {"char 1 of item 2 of \"v\"", "a,bc", "a,c"}, // the item keeps its delimiter
    {"item 5 of \"v\"", "a,b", "a,b"},
};

TEST_F(ChunkTest, DeletingAChunkTakesItsSeparator)
{
    SetLineDelimiter("|");
    for (const DeleteCase &c : kDeleteCases)
    {
        ZVVariable *variable = nullptr;
        ZVChunk *chunk = VariableChunk(c.chunk, variable, c.initial);
        ASSERT_NE(chunk, nullptr);
        ctxt.status = kZVExecStatusNormal;
        // Success is expected even for a chunk that does not exist: item 5 of "a,b" returns true
        // and leaves the text as it was.
        EXPECT_TRUE(ZVChunkDeleteText(chunk, ctxt)) << c.chunk;
        EXPECT_EQ(ValueText(ZVVariableGetValue(variable)), c.expected) << c.chunk << " on " << c.initial;
        delete chunk;
        ZVVariableDelete(variable);
    }
}

// The put modes have to work on a variable with no chunk part as well. Since the helper builds its
// chunk from an expression with a text part, the test parses "char 1" and then takes that part
// away.
TEST_F(ChunkTest, WholeVariableStoresFollowThePutMode)
{
    ZVVariable *variable = nullptr;
    ZVChunk *chunk = VariableChunk("char 1 of \"v\"", variable, "mid");
    ASSERT_NE(chunk, nullptr);
    // Clearing the slot matters as much as freeing the part. The chunk decides from its text slots
    // whether it names a piece of the variable, so a stale pointer would send the stores below to
    // a freed char part.
    delete chunk->text[kZVChunkSlotChar];
    chunk->text[kZVChunkSlotChar] = nullptr;
    ZVStringRef value = String("<");
    EXPECT_TRUE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeBefore, false));
    ZVValueRelease(value);
    value = String(">");
    // The second store works on the result of the first: "mid" becomes "<mid" and then "<mid>". If
    // either mode replaced the contents, one of the two marks or the middle would be lost.
    EXPECT_TRUE(ZVChunkStoreValue(chunk, ctxt, reinterpret_cast<ZVValueRef>(value), kZVPutModeAfter, false));
    ZVValueRelease(value);
    EXPECT_EQ(ValueText(ZVVariableGetValue(variable)), "<mid>");
    EXPECT_TRUE(ZVChunkIsWholeVariable(chunk));
    delete chunk;
    ZVVariableDelete(variable);
}

// ---- Counts -----------------------------------------------------------------------------------

TEST_F(ChunkTest, CountsTextChunks)
{
    SetLineDelimiter("|");
    struct Case { const char *root; ZVChunkType type; uint32_t expected; };
    // The root "char 1 to -1" spans the complete literal and so serves as a container for the
    // chunks being counted. The counts follow the rule for reads: a delimiter at the end adds
    // nothing ("a,b," has 2 items), an empty item between two delimiters counts ("a,,b" has 3),
    // and empty text has 0 lines.
    const Case cases[] = {
        {"char 1 to -1 of \"a b c\"", kZVChunkTypeWord, 3},
        {"char 1 to -1 of \"a,b,\"", kZVChunkTypeItem, 2},
        {"char 1 to -1 of \"a,,b\"", kZVChunkTypeItem, 3},
        {"char 1 to -1 of \"a|b|\"", kZVChunkTypeLine, 2},
        {"char 1 to -1 of \"\"", kZVChunkTypeLine, 0},
        {"char 1 to -1 of \"abc\"", kZVChunkTypeChar, 3},
        {"char 1 to -1 of \"abc\"", kZVChunkTypeByte, 3},
        {"char 1 to -1 of \"One. Two. Three.\"", kZVChunkTypeSentence, 3},
    };
    for (const Case &c : cases)
    {
        ZVChunk *chunk = Parse(c.root);
        ASSERT_NE(chunk, nullptr) << c.root;
        // The start value differs from all expected counts, zero included. A call that returned
        // true without writing the count would otherwise pass the case of the empty text.
        uint32_t count = 99;
        ctxt.status = kZVExecStatusNormal;
        EXPECT_TRUE(ZVChunkCount(chunk, ctxt, c.type, 0, count)) << c.root;
        EXPECT_EQ(count, c.expected) << c.root << " type " << c.type;
        delete chunk;
    }
}

// ---- Parsing ----------------------------------------------------------------------------------

TEST_F(ChunkTest, ParseErrorsAndTheShapeOfParts)
{
    struct Case { const char *text; bool destination; int error; };
    // Parts must go from finer to coarser. A word inside a char and a line inside a line are both
    // refused with 37, and so is a control inside a button, though a button inside a control is
    // accepted below. A chunk that ends without its "of" gives 41.
    const Case failures[] = {
        {"char 1", false, 41},
        {"char 1 into x", false, 38},
        {"word 2 of char 1 of \"x\"", false, 37},
        {"control 1 of button 2", false, 37},
        {"line 1 of line 2 of \"x\"", false, 37},
        {"char 2 to 5 to 6 of \"x\"", false, 39},
        {"marked", false, 41},
    };
    for (const Case &c : failures)
    {
        int error = 0;
        ZVChunk *chunk = Parse(c.text, c.destination, &error);
        EXPECT_EQ(chunk, nullptr) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // Normally this deletes null, which does nothing. It frees the chunk in the case where a
        // text that should fail is accepted after all.
        delete chunk;
    }

    // Groups and stacks may hold their own kind, unlike the text chunks above, and "the target"
    // and "me" stand as complete chunks with no "of" part.
    const char *accepted[] = {"button 1 of control 2", "group 1 of group 2", "stack \"a\" of stack \"b\"",
                              "field 1 of card 2 of stack \"s\"", "the target", "me"};
    for (const char *text : accepted)
    {
        ZVChunk *chunk = Parse(text);
        EXPECT_NE(chunk, nullptr) << text;
        delete chunk;
    }

    ZVChunk *chunk = Parse("card field 1");
    ASSERT_NE(chunk, nullptr);
    // The word "card" in front of "field" does not become a part of its own. It is kept as the
    // qualifier of the field, so the controls list starts with the field itself.
    ASSERT_NE(chunk->controls, nullptr);
    EXPECT_EQ(chunk->controls->type, kZVChunkTypeField);
    EXPECT_EQ(chunk->controls->qualifier, kZVChunkTypeCard);
    delete chunk;

    chunk = Parse("the first button");
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->controls->form, kZVChunkTypeFirst);
    // An ordinal is recorded in the form, so there is no position expression to evaluate. Code
    // that reads start has to look at the form first, since start is null here.
    EXPECT_EQ(chunk->controls->start, nullptr);
    delete chunk;

    chunk = Parse("button id 5");
    ASSERT_NE(chunk, nullptr);
    // "button id 5" and "button "OK"" both carry an expression after the type; the form is what
    // keeps a search by id apart from the plain one.
    EXPECT_EQ(chunk->controls->form, kZVChunkFormId);
    delete chunk;
    chunk = Parse("button \"OK\"");
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->controls->form, kZVChunkFormExpression);
    delete chunk;

    chunk = Parse("stack \"a\" of stack \"b\"");
    ASSERT_NE(chunk, nullptr);
    ASSERT_NE(chunk->stacks, nullptr);
    ASSERT_NE(chunk->stacks->next, nullptr); // outermost first
    delete chunk;

    chunk = Parse("char 2 to 5 of \"abcdef\"");
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->text[kZVChunkSlotChar]->form, kZVChunkFormRange);
    EXPECT_EQ(chunk->kind, kZVChunkKindExpression);
    EXPECT_TRUE(ZVChunkIsTextChunk(chunk));
    EXPECT_EQ(ZVChunkFinestTextType(chunk), kZVChunkTypeChar);
    delete chunk;

    chunk = Parse("line 2 of \"a\"");
    ASSERT_NE(chunk, nullptr);
    EXPECT_TRUE(ZVChunkIsWholeLine(chunk));
    delete chunk;

    // A destination that names an undeclared variable is 44 with explicit variables on.
    uint8_t saved = ZVExplicitVariables;
    // This switch is global, so it is saved and put back for the tests that follow. The checks in
    // between are EXPECTs, which do not leave the function on failure; an ASSERT there could skip
    // the restoring line.
    ZVExplicitVariables = 1;
    int error = 0;
    chunk = Parse("char 1 of undeclared", true, &error);
    EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(error, 44);
    ZVExplicitVariables = saved;
}

// ---- The iterator, membership and offsets -------------------------------------------------------

class TextChunkTest : public ChunkTest
{
protected:
    // Collects what the iterator yields, in order. The first call of Next moves to the first
    // chunk, so nothing may be copied before it, and an empty text ends the loop at once with no
    // pieces. The iterator keeps working after the test has released the text, so it holds its own
    // reference.
    std::vector<std::string> Chunks(ZVChunkType type, const std::string &text)
    {
        ZVStringRef s = String(text);
        ZVTextChunkIterator it;
        EXPECT_TRUE(ZVTextChunkIteratorConstruct(it, type, s));
        ZVValueRelease(s);
        std::vector<std::string> chunks;
        while (ZVTextChunkIteratorNext(it, ctxt))
        {
            ZVStringRef piece;
            EXPECT_TRUE(ZVTextChunkIteratorCopyCurrent(it, piece));
            chunks.push_back(Utf8(piece));
            ZVValueRelease(piece);
        }
        ZVTextChunkIteratorDestruct(it);
        return chunks;
    }
    // Builds a new iterator for each question, because a search moves the iterator along. The
    // target is released only after the search, as the iterator is given it just for the call.
    bool IsAmong(ZVChunkType type, const std::string &target, const std::string &text)
    {
        ZVStringRef s = String(text), t = String(target);
        ZVTextChunkIterator it;
        EXPECT_TRUE(ZVTextChunkIteratorConstruct(it, type, s));
        bool among = ZVTextChunkIteratorIsAmong(it, ctxt, t);
        ZVTextChunkIteratorDestruct(it);
        ZVValueRelease(s);
        ZVValueRelease(t);
        return among;
    }
    // The result counts from the first chunk after the skipped ones, starting at 1, so 0 is free
    // to mean that nothing was found.
    uint32_t Offset(ZVChunkType type, const std::string &target, const std::string &text, uint32_t skip)
    {
        ZVStringRef s = String(text), t = String(target);
        ZVTextChunkIterator it;
        EXPECT_TRUE(ZVTextChunkIteratorConstruct(it, type, s));
        uint32_t offset = ZVTextChunkIteratorOffset(it, ctxt, t, skip);
        ZVTextChunkIteratorDestruct(it);
        ZVValueRelease(s);
        ZVValueRelease(t);
        return offset;
    }
};

// The short name keeps the expected lists readable. Where such a list is written inside EXPECT_EQ
// it needs parentheses around it, since the preprocessor would split the macro's arguments at the
// commas between the braces.
typedef std::vector<std::string> Pieces;

TEST_F(TextChunkTest, SplitsTextsIntoChunks)
{
    EXPECT_EQ(Chunks(kZVChunkTypeLine, "a\nb\n"), (Pieces{"a", "b"}));
    EXPECT_EQ(Chunks(kZVChunkTypeLine, "a\n\nb"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Chunks(kZVChunkTypeLine, ""), Pieces{});
    EXPECT_EQ(Chunks(kZVChunkTypeParagraph, "p1\np2"), (Pieces{"p1", "p2"}));
    EXPECT_EQ(Chunks(kZVChunkTypeItem, ",a"), (Pieces{"", "a"}));
    // Runs of blanks and the line end separate words without making empty ones, and a quoted run
    // counts as one word with its quotes kept, although it holds a blank.
    EXPECT_EQ(Chunks(kZVChunkTypeWord, " x  \"a b\" y\n"), (Pieces{"x", "\"a b\"", "y"}));
    EXPECT_EQ(Chunks(kZVChunkTypeTrueWord, "It's 3 o'clock."), (Pieces{"It's", "3", "o'clock"}));
    // A sentence keeps the blank that follows its full stop, so joining the pieces gives back the
    // text. True words, in the line above, drop punctuation but keep an apostrophe inside a word.
    EXPECT_EQ(Chunks(kZVChunkTypeSentence, "Hi there. Bye."), (Pieces{"Hi there. ", "Bye."}));
    EXPECT_EQ(Chunks(kZVChunkTypeToken, "put 1+2 into x"), (Pieces{"put", "1", "+", "2", "into", "x"}));
    // Characters follow the break rules; code points and code units do not.
    EXPECT_EQ(Chunks(kZVChunkTypeChar, "e\xCC\x81x"), (Pieces{"e\xCC\x81", "x"}));
    // The text is an "e", a combining acute accent and an "x". That makes three code points, but
    // only two characters, because the accent belongs to the letter before it.
    EXPECT_EQ(Chunks(kZVChunkTypeCodepoint, "e\xCC\x81x").size(), 3u);
    EXPECT_EQ(Chunks(kZVChunkTypeCodepoint, "\xF0\x9F\x98\x80!"), (Pieces{"\xF0\x9F\x98\x80", "!"}));
    // The emoji lies outside the basic plane and takes a surrogate pair in UTF-16, so with the "!"
    // there are three code units, against two code points in the line above.
    EXPECT_EQ(Chunks(kZVChunkTypeCodeunit, "\xF0\x9F\x98\x80!").size(), 3u);
    EXPECT_EQ(Chunks(kZVChunkTypeChar, "caf\xC3\xA9"), (Pieces{"c", "a", "f", "\xC3\xA9"}));
}

TEST_F(TextChunkTest, ADelimiterMatchedWithAnotherLengthAdvancesByTheMatch)
{
    // The item delimiter is a precomposed e-acute; the text holds it decomposed. Normalised
    // comparison (neither caseSensitive nor formSensitive) matches two code units.
    SetItemDelimiter("\xC3\xA9");
    // The delimiter is one code unit long but its match covers two, the "e" and the accent.
    // Advancing by the delimiter's own length would leave the accent at the front of the second
    // item. The literal is cut before "b" because b is a hex digit and would be read as part of
    // the escape.
    EXPECT_EQ(Chunks(kZVChunkTypeItem, "ae\xCC\x81" "b"), (Pieces{"a", "b"}));
    // With both flags on, the comparison no longer treats the two spellings as equal. The
    // delimiter is then not found, and the whole text is a single item.
    ctxt.form_sensitive = 1;
    ctxt.case_sensitive = 1;
    EXPECT_EQ(Chunks(kZVChunkTypeItem, "ae\xCC\x81" "b"), (Pieces{"ae\xCC\x81" "b"}));
}

TEST_F(TextChunkTest, MembershipMatchesWholeChunksOnly)
{
    // A target that holds the delimiter is never one chunk.
    EXPECT_FALSE(IsAmong(kZVChunkTypeItem, "a,b", "a,b,c"));
    EXPECT_FALSE(IsAmong(kZVChunkTypeItem, "b,c", "a,b,c"));
    EXPECT_FALSE(IsAmong(kZVChunkTypeLine, "a\nb", "a\nb\nc"));
    EXPECT_FALSE(IsAmong(kZVChunkTypeParagraph, "a\nb", "a\nb\nc"));
    EXPECT_TRUE(IsAmong(kZVChunkTypeItem, "b", "a,b,c"));
    // The first "ab" found lies inside "xab" and has no delimiter before it, so the search has to
    // go on to the second one. In the next line neither occurrence has a delimiter or a text end
    // on both sides, and the answer is no.
    EXPECT_TRUE(IsAmong(kZVChunkTypeItem, "ab", "xab,ab"));
    EXPECT_FALSE(IsAmong(kZVChunkTypeItem, "ab", "xab,abc"));
    EXPECT_TRUE(IsAmong(kZVChunkTypeParagraph, "two", "one\ntwo"));
    EXPECT_TRUE(IsAmong(kZVChunkTypeWord, "b", "a b c"));
    // Words are separated by runs of blanks and can't be empty, so the empty text is not among
    // them. Items can be empty, as "a,,b" shows below.
    EXPECT_FALSE(IsAmong(kZVChunkTypeWord, "", "a b c"));
    // The empty string is among the lines of "a LF" only.
    EXPECT_TRUE(IsAmong(kZVChunkTypeLine, "", "a\n"));
    EXPECT_FALSE(IsAmong(kZVChunkTypeLine, "", "a"));
    EXPECT_FALSE(IsAmong(kZVChunkTypeLine, "", ""));
    EXPECT_TRUE(IsAmong(kZVChunkTypeItem, "", "a,,b"));
    // Case follows the context.
    EXPECT_TRUE(IsAmong(kZVChunkTypeItem, "B", "a,b"));
    ctxt.case_sensitive = 1;
    EXPECT_FALSE(IsAmong(kZVChunkTypeItem, "B", "a,b"));
}

TEST_F(TextChunkTest, OffsetsCountChunksAfterTheSkippedOnes)
{
    EXPECT_EQ(Offset(kZVChunkTypeLine, "b", "a\nb\nb", 0), 2u);
    // With one line skipped, the search starts at the second line and finds "b" there at once,
    // hence 1 and not 2. Skipping more lines than there are gives 0, as for a text that is not
    // found.
    EXPECT_EQ(Offset(kZVChunkTypeLine, "b", "a\nb\nb", 1), 1u);
    EXPECT_EQ(Offset(kZVChunkTypeLine, "z", "a\nb", 0), 0u);
    EXPECT_EQ(Offset(kZVChunkTypeLine, "b", "a\nb", 5), 0u);
    EXPECT_EQ(Offset(kZVChunkTypeItem, "b", "a,xb,b", 0), 2u); // any occurrence without wholeMatches
    ctxt.whole_matches = 1;
    // Now the "b" inside "xb" no longer counts, and the offset moves from item 2 to item 3. Turned
    // off again below, "c" is found inside "bc", the second word.
    EXPECT_EQ(Offset(kZVChunkTypeItem, "b", "a,xb,b", 0), 3u);
    EXPECT_EQ(Offset(kZVChunkTypeItem, "ab", "xab,ab", 0), 2u);
    EXPECT_EQ(Offset(kZVChunkTypeWord, "c", "a b c", 0), 3u);
    ctxt.whole_matches = 0;
    EXPECT_EQ(Offset(kZVChunkTypeWord, "c", "a bc c", 0), 2u);
}

// Tokens come from the script scanner, for which an unclosed quote is an error. The suppression
// counter is global, so it must have its old value after the iteration; left raised, it would
// affect later work that has nothing to do with this text.
TEST_F(TextChunkTest, TokenIterationLeavesTheErrorSuppressionCounter)
{
    uint16_t before = ZVErrorSuppressionCount;
    Chunks(kZVChunkTypeToken, "a \"unclosed");
    EXPECT_EQ(ZVErrorSuppressionCount, before);
}

TEST_F(TextChunkTest, WildcardMatcher)
{
    ZVStringRef pattern = String("a*c"), subject = String("abc,xyz");
    ZVPatternMatcher *matcher = ZVPatternMatcherCreateWildcard(pattern, subject, kZVStringOptionCompareExact);
    ASSERT_NE(matcher, nullptr);
    ZVStringRef error = nullptr;
    EXPECT_TRUE(matcher->prepare(error));
    // The arguments are a start and a length within the subject: 0 and 3 select "abc", which fits
    // "a*c", while 4 and 3 select "xyz". The matcher is prepared once before its first match, and
    // the texts are released only after it is deleted.
    EXPECT_TRUE(matcher->match(0, 3));
    EXPECT_FALSE(matcher->match(4, 3));
    delete matcher;
    ZVValueRelease(pattern);
    ZVValueRelease(subject);
}

} // namespace
