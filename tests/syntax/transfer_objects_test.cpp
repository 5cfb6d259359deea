// The security, transfer and print commands on objects of a stack of the stacks layer: what
// each form hands over (as transfer_commands_test.cpp's recorders note it) or the error it ends
// with.

#include "objects/object_script.h"
#include "script/chunk_eval.h"
#include "stacks/object_references.h"
#include "stacks/stack_fixture.h"

#include <string>

extern std::string g_transfer_call;

namespace
{

std::string &s_call = g_transfer_call;

class TransferObjectsTest : public stacktest::StackFixture
{
protected:
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        stack = MakeStack("Main", 2);
        ZVCard *first = ZVStackGetCardByNumber(stack, 1);
        stack->curcard = first;
        Place(stack, first, kZVObjectTypeGroup, "g");
        Place(stack, first, kZVObjectTypeButton, "b");
        ZVDefaultStack = stack;
    }
    void TearDown() override
    {
        StackFixture::TearDown();
    }

    // Runs the body in the stack's script; the call recorded and the codes of a thrown error.
    std::string Run(const std::string &body)
    {
        s_call.clear();
        ZVStringRef text = stacktest::Str(("on test\nglobal gError\nput empty into gError\ntry\n" + body +
                                           "\ncatch e\nput e into gError\nend try\nend test\n")
                                              .c_str());
        EXPECT_TRUE(ZVObjectSetScriptText(stack, text));
        ZVValueRelease(text);
        EXPECT_TRUE(ZVObjectParseScript(stack, false, true));
        ZVObjectSend(stack, ZVNameLookupCString("test"), nullptr, true, false, false);
        ZVValueRef error = ZVVariableGetValue(ZVVariableLookupGlobalWithCString("gError"));
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, stack, nullptr, nullptr);
        ZVStringRef thrown = nullptr;
        std::string codes;
        if (error != nullptr && ZVExecContextConvertToString(ctxt, error, thrown))
            codes = stacktest::Text(thrown);
        ZVValueRelease(thrown);
        ZVExecContextDestroy(ctxt);
        // The first field of each line of the thrown list, innermost first.
        std::string list;
        for (size_t at = 0; at < codes.size();)
        {
            size_t end = codes.find('\n', at);
            std::string line = codes.substr(at, end == std::string::npos ? std::string::npos : end - at);
            list += (list.empty() ? "" : " ") + line.substr(0, line.find(','));
            at = end == std::string::npos ? codes.size() : end + 1;
        }
        return s_call + "/" + list;
    }
};

} // namespace

TEST_F(TransferObjectsTest, ObjectForms)
{
    const std::pair<const char *, const char *> cases[] = {
        {"print", "Printing.PrintCard|true/573"},
        {"print this card", "Printing.PrintCard|true/573"},
        {"print card 2 into \"0,0,100,100\"", "Printing.PrintCardIntoRect|true|0:0:100:100/573"},
        {"print this card from \"1,1\" to \"9,9\"", "Printing.PrintRectOfCard|true|1:1|9:9/573"},
        {"print card 2 from \"1,1\" to \"9,9\" into \"0,0,50,50\"",
         "Printing.PrintRectOfCardIntoRect|true|1:1|9:9|0:0:50:50/573"},
        {"print this stack", "Printing.PrintAllCards|true|false/573"},
        {"print all cards of this stack from \"1,1\" to \"9,9\"", "Printing.PrintRectOfAllCards|true|false|1:1|9:9/573"},
        {"print button \"b\"", "/410"},
        {"print all cards of this card", "/412"},
        {"import paint from file \"a.png\" into group \"g\"", "Interface.ImportImage|a.png|-|true/573"},
        {"import paint from file \"a.png\" in this card", "Interface.ImportImage|a.png|-|true/573"},
        {"import paint from file \"a.png\" into button \"b\"", "/131"},
        // The fixture has no image template, so no image can take the picture.
        {"import snapshot from button \"b\" with effects", "/636"},
        {"export image \"nowhere\" to file \"f\"", "/89 69 191"},
    };
    for (const auto &[body, expected] : cases)
    {
        SCOPED_TRACE(body);
        EXPECT_EQ(Run(body), expected);
    }
}
