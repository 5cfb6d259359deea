// The Interface module's functions about clicks, finds, the selection and the focus, object
// references that start from them, and putting text into pieces of fields and buttons, from
// scripts: the chunk descriptions they answer, empty when there is nothing, and their errors.
#include "controls/controls_install.h"
#include "support/stack_hosts.h"
#include "support/wired_scope.h"
#include "stacks/stack_fixture.h"

#include "stacks/control.h"
#include "controls/button/button.h"
#include "images/image_control.h"
#include "images/image_layer.h"
#include "modules/interface_functions.h"
#include "objects/object_names.h"
#include "objects/property_sets.h"
#include "objects/selection.h"
#include "script/chunk_eval.h"
#include "text/field_settings.h"
#include "stacks/card_focus.h"
#include "text/field.h"

using namespace stacktest;

namespace
{

// The stack "S" of two cards; on the first, the field "F" (field 1) over "Notes" (field 2) and
// the button "B".
class InterfaceFunctionsTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    // The stack stands for a main stack of the dispatcher in long names and ids.
    stackhosts::AllMainStacks main_stacks{ZVTheObjectStackHost.Get()};
    ZVWiredScope<ZVObjectStackHost> main_stacks_wired{ZVTheObjectStackHost, &main_stacks};
    ZVField *field = nullptr;
    ZVField *notes = nullptr;
    ZVControl *button = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack("S", 2);
        stack->rect = {0, 0, 400, 300};
        ZVCard *card = ZVStackGetCardByNumber(stack, 1);
        field = Place<ZVField>(card, "F", {10, 10, 200, 100});
        notes = Place<ZVField>(card, "Notes", {10, 150, 200, 100});
        button = static_cast<ZVControl *>(ZVButtonNew());
        button->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(button, "B");
        button->rect = {250, 10, 100, 30};
        ZVStackAppendControl(stack, button);
        EXPECT_TRUE(ZVCardAppendRefId(card, button->id));
        ZVDefaultStack = stack;
        Run("put \"red green\" & return & \"blue green\" & return & \"gold\" into field \"F\"");
    }

    void TearDown() override
    {
        ZVSellistClearSilently();
        if (stack->opened > 0)
            stack->close();
        ZVClickStack = nullptr;
        ZVClickField = nullptr;
        ZVActiveStack = nullptr;
        ZVMouseStack = nullptr;
        StackFixture::TearDown();
    }

    template <typename C> C *Place(ZVCard *card, const char *name, ZVRectangle rect)
    {
        C *made = new C();
        made->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(made, name);
        made->rect = rect;
        ZVStackAppendControl(stack, made);
        EXPECT_TRUE(ZVCardAppendRefId(card, made->id));
        return made;
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e into msg\nend try\nend test\n");
    }

    struct Case
    {
        const char *body, *expected;
    };
    void RunCases(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(Run(c.body), c.expected) << c.body;
    }
};

TEST_F(InterfaceFunctionsTest, PutTextIntoPiecesOfFieldsAndButtons)
{
    RunCases({
        {"put \"X\" after line 2 of field \"F\"\nput line 2 of field \"F\"", "blue greenX"},
        {"put \"Y\" before word 2 of line 1 of field 1\nput line 1 of field 1", "red Ygreen"},
        // After a chunk inserts at its end and replaces nothing.
        {"put \"!\" after char 3 of field 1\nput field 1", "red! Ygreen\nblue greenX\ngold"},
        {"put \"all\" into field \"Notes\"\nput \" of it\" after field \"Notes\"\nput field 2", "all of it"},
        {"put \"one,two\" into button \"B\"\nput \"Z\" after item 1 of button \"B\"\nput the text of button \"B\"",
         "oneZ,two"},
        {"put \"three\" into item 3 of button 1\nput item 3 of button 1 & \"|\" & button 1", "three|oneZ,two,three"},
        {"put \"x\" before button 1\nput button 1", "xoneZ,two,three"},
        // Objects without text.
        {"put word 2 of card 1", "error 94"},
        {"put \"a\" after word 1 of card 1", "error 94"},
        {"put \"a\" into card 1", "error 97"},
    });
}

TEST_F(InterfaceFunctionsTest, FoundAndSelectedText)
{
    stack->open();
    // Nothing found or selected yet: empty, without an error.
    RunCases({
        {"put the foundtext & \"|\" & the foundchunk & \"|\" & the foundline & \"|\" & the foundfield", "|||"},
        // The opened card's first field holds the caret.
        {"put the selectedtext & \"|\" & the selectedchunk & \"|\" & the selectedfield", "|char 1 to 0 of field 1|field 1"},
        {"put the clickchunk & \"|\" & the clickline & \"|\" & the clickfield & \"|\" & the clickstack", "|||"},
    });
    RunCases({
        {"find \"blue\"\nput the foundtext & \"|\" & the foundchunk & \"|\" & the foundline & \"|\" & the foundfield",
         "blue|char 11 to 14 of field 1|line 2 of field 1|field 1"},
        {"find \"gold\"\nput the short name of the foundfield & \"|\" & the foundline", "F|line 3 of field 1"},
        {"select char 5 to 14 of field \"F\"\nput the selectedtext", "green\nblue"},
        {"put the selectedchunk & \"|\" & the selectedline & \"|\" & the selectedfield",
         "char 5 to 14 of field 1|line 1 to 2 of field 1|field 1"},
        {"put the selectedtext of field \"F\" & \"|\" & the selectedtext of field \"Notes\" & \"|\" & "
         "the selectedline of button \"B\"",
         "green\nblue||"},
        {"put the selectedtext of card 1", "error 525"},
        {"put the short name of the selectedfield", "F"},
        {"select after char 3 of field \"F\"\nput the selectedchunk", "char 4 to 3 of field 1"},
    });
}

// A chunk of a function that names a field's text, as a destination, is a chunk of what the
// function names, not of the whole field; the locations are those of the first character in card
// coordinates.
TEST_F(InterfaceFunctionsTest, ChunksOfFunctionsAndLocations)
{
    field->textheight = 16;
    field->flags |= kZVFieldFlagFixedLineHeight;
    stack->open();
    RunCases({
        {"find \"blue\"\nput \"L\" into char 2 of the foundtext\nput line 2 of field 1", "bLue green"},
        {"put \"X\" into word 2 of the foundline\nput line 2 of field 1", "bLue X"},
        {"put item 1 of the foundloc = the formattedLeft of char 11 of field 1", "true"},
        // A later line is lower by the line height.
        {"select char 12 of field 1\nput the selectedloc into a\nselect char 2 of field 1\n"
         "put (item 2 of a - item 2 of the selectedloc) & \",\" & (item 1 of the selectedloc = "
         "the formattedLeft of char 2 of field 1)",
         "16,true"},
        {"put the selectedloc of field \"F\" = the selectedloc", "true"},
        {"put the selectedloc of field \"Notes\" & \"|\" & the selectedloc of button 1", "|"},
        {"put the selectedloc of card 1", "error 525"},
        {"select char 5 to 14 of field \"F\"\nput \"Y\" into word 2 of the selectedtext\n"
         "put line 1 of field 1 & \"|\" & line 2 of field 1",
         "red green|Y X"},
        // With HyperCard addressing, fields on cards are card fields, numbered among them.
        {"set the hcAddressing of this stack to true\nfind \"gold\"\nput the foundchunk & \"|\" & the foundline",
         "char 15 to 18 of card field 1|line 3 of card field 1"},
    });
}

TEST_F(InterfaceFunctionsTest, ClicksAndTheFocus)
{
    stack->open();
    // A click on the stack's window, inside the field "Notes".
    ZVMouseStack = stack;
    stack->mousemove(20, 160);
    stack->mousedown(1);
    stack->mouseup(1, true);
    RunCases({
        {"put the clickloc & \"|\" & the clickh & \"|\" & the clickv", "20,160|20|160"},
        {"put the clickstack & \"|\" & the clickfield & \"|\" & the clickline", "stack \"S\"|field 2|line 1 of field 2"},
        {"put the short name of the clickfield", "Notes"},
        {"put the mousestack", "S"},
    });
    // A click outside any field leaves no click field.
    stack->mousemove(380, 290);
    stack->mousedown(1);
    stack->mouseup(1, true);
    RunCases({{"put the clickloc & \"|\" & the clickfield & \"|\" & the clickchunk", "380,290||"}});
    // The focused object: the card without a focused control, else the control.
    ZVActiveStack = stack;
    EXPECT_EQ(Run("put the focusedobject"), "card id 1002 of stack \"S\"");
    ZVCardFocusControl(stack->curcard, field);
    RunCases({
        {"put the focusedobject", "field id 1004 of card id 1002 of stack \"S\""},
        {"put the short name of the focusedobject", "F"},
    });
    stack->flags |= kZVStackFlagHCAddressing;
    stack->mousemove(20, 160);
    stack->mousedown(1);
    stack->mouseup(1, true);
    RunCases({{"put the clickfield & \"|\" & the clickline", "card field 2|line 1 of card field 2"}});
    stack->flags &= ~kZVStackFlagHCAddressing;
}

TEST_F(InterfaceFunctionsTest, ObjectsAndPoints)
{
    RunCases({
        {"put the long id of the selectedobject", "error 92"},
        {"put the selectedobject & \"|\"", "|"},
        {"put intersect(field 1, field 2) & intersect(field 1, button 1, \"bounds\")", "falsefalse"},
        {"set the rect of button 1 to \"100,50,300,80\"\nput intersect(field \"F\", button \"B\", \"bounds\") & "
         "intersect(field \"F\", button \"B\", 0) & intersect(field 2, button 1)",
         "truetruefalse"},
        {"put intersect(field 1, field 2, \"edges\")", "error 748"},
        {"put flushEvents(\"mouseup\") & \"|\" & flushEvents(\"nothing\") & \"|\"", "||"},
        {"put the waitdepth", "0"},
        {"put topStack(1) & \"|\"", "|"},
        {"put there is a card 5 & there is not a card 5 & there is a field \"Notes\"", "falsetruetrue"},
    });
    // Image references resolve from an object, "it" their long id or empty.
    ZVImagesInitialize();
    ZVControl *image = static_cast<ZVControl *>(ZVImageConstruct());
    image->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(image, "Pic");
    ZVStackAppendControl(stack, image);
    EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, image->id));
    RunCases({
        {"resolve image \"Pic\" relative to button \"B\"\nput it", "image id 1007 of stack \"S\""},
        {"resolve image id 1007 relative to field 1\nput the short name of it", "Pic"},
        {"resolve image \"Nothing\" relative to button \"B\"\nput \"[\" & it & \"]\"", "[]"},
    });
    ZVSellistSelect(button, false);
    RunCases({
        {"put the selectedobject", "button id 1006 of card id 1002 of stack \"S\""},
        {"put the short name of the selectedobject", "B"},
    });
}

} // namespace
