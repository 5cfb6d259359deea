// Properties of pieces of a field's text, read and set from scripts: character styles, paragraph
// attributes, the chunk's text in its exchange forms, positions, formatted geometry and flags;
// "mixed" where the pieces differ, and the blocks split at the ends of a set.
#include "controls/controls_install.h"
#include "stacks/stack_fixture.h"

#include "stacks/control_properties.h"
#include "objects/property_sets.h"
#include "script/chunk_eval.h"
#include "stacks/stack_services.h"
#include "text/char_properties.h"
#include "text/field.h"

using namespace stacktest;

namespace
{

// Drives text properties through small scripts and compares the string each script leaves in msg
// with an expected one. The tables pair script bodies with results; Check empties the field and
// hands each body to Run, which refills the field, wraps the body in a handler and returns its
// answer. Tests that need state to survive between scripts call RunStackTest directly, since Run
// overwrites the field's text each time. Some tests also inspect the paragraph and block rings
// behind the field. SetUp builds the stack and the field they share, and has to finish before any
// script runs.
struct Case
{
    // Statements only, separated by newlines: Run supplies the handler, the try block and the
    // text. A row sees the lines "alpha beta gamma", "second line" and "third".
    const char *script;
    // Compared exactly. An empty string expects the property to read as empty, which differs from
    // "plain", "false" or "0"; a row whose script throws expects "error" and the number.
    const char *expected;
};

// Gives each test a stack of two cards with one field, F, placed on both. The field starts closed,
// so tests of layout, scrolling or selection have to open it themselves and close it again before
// they end.
class CharPropertiesTest : public StackFixture
{
protected:
    // Set anew by SetUp for each test. Nothing in this class deletes it; TearDown leaves the
    // cleaning up to StackFixture.
    ZVStack *stack = nullptr;
    // Appended to the stack's controls and referred to by id from both cards. Its text is kept per
    // card: tests pass 0 as the card id for the text that scripts reach as plain field "F", and
    // the id of card 2 for that card's text.
    ZVField *field = nullptr;

    void SetUp() override
    {
        // The base fixture comes first, because the steps below build on it, MakeStack among them.
        StackFixture::SetUp();
        // The script services, controls and fields are set up before any object is made or any
        // script is run.
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack("Main", 2);
        field = new ZVField();
        // The id has to exist before the cards are told about the field, since they store that id
        // and not the pointer.
        field->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(field, "F");
        field->rect = {10, 10, 300, 200};
        ZVStackAppendControl(stack, field);
        // Both cards refer to the same field, so a script can say field "F" of card 2 and reach a
        // separate text of the same object. Card numbers start at 1.
        for (uint32_t i = 1; i <= 2; i++)
            EXPECT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, i), field->id));
        // Makes the new stack the default one, so that scripts can name field "F" without naming a
        // stack.
        ZVDefaultStack = stack;
    }

    // Adds nothing to the base's work. The two pointers must not be used after it.
    void TearDown() override
    {
        StackFixture::TearDown();
    }

    // Runs the body after giving the field three fresh lines; errors come back as "error N".
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\nput \"alpha beta gamma\" & return & \"second line\" & return & "
                                   "\"third\" into field \"F\"\n" +
                                       body + "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }

    // Runs the rows in order on one field. A row that fails does not stop those after it.
    void Check(const Case *cases, size_t count)
    {
        for (size_t i = 0; i < count; i++)
        {
            // Names the script in a failure message, as the expectation below is the same line for
            // each row.
            SCOPED_TRACE(cases[i].script);
            // Clears what the previous row left in the text. Only the text is reset: a property
            // set on the field as a whole, such as the textFont in one character row, stays for
            // the rows after it, so new rows should not count on the field's initial font.
            ZVFieldSetPlainTextOfCard(field, 0, ZVEmptyString);
            EXPECT_EQ(Run(cases[i].script), cases[i].expected);
        }
    }

    // Counts the runs of a paragraph by going once round its ring of blocks. The paragraph must
    // have at least one block; an empty one still has a block of length 0 and counts as 1.
    uint32_t BlockCount(ZVParagraph *paragraph)
    {
        uint32_t count = 0;
        ZVBlock *b = paragraph->blocks;
        // The test comes after the step because the walk starts on the very block that ends it; a
        // plain while loop would stop at once and answer 0.
        do
        {
            count++;
            b = b->next_block();
        } while (b != paragraph->blocks);
        return count;
    }
};

// Styles of characters: own values, "mixed" over differing blocks, effective values and the
// element form of textStyle.
const Case kCharacterCases[] = {
    {"set the textStyle of word 2 of field \"F\" to \"bold\"\nput the textStyle of word 2 of field \"F\" into msg",
     "bold"},
    {"set the textStyle of word 2 of field \"F\" to \"bold\"\nput the textStyle of word 1 to 2 of field \"F\" into msg",
     "mixed"},
    {"put the textStyle of char 1 of field \"F\" into msg", ""},
    {"put the effective textStyle of char 1 of field \"F\" into msg", "plain"},
    {"set the textStyle of char 1 to 3 of field \"F\" to \"bold,italic\"\n"
     "put the textStyle of char 2 of field \"F\" into msg",
     "bold,italic"},
    {"set the textStyle of line 1 of field \"F\" to \"bold\"\n"
     "set the textStyle[\"italic\"] of word 1 of field \"F\" to true\n"
     "put the textStyle of word 1 of field \"F\" & \"|\" & the textStyle of word 2 of field \"F\" into msg",
     "bold,italic|bold"},
    {"set the textStyle of word 2 of field \"F\" to \"bold\"\n"
     "put the textStyle[\"bold\"] of word 2 of field \"F\" into msg",
     "true"},
    {"set the textStyle of word 2 of field \"F\" to \"bold\"\n"
     "put the textStyle[\"bold\"] of word 1 to 2 of field \"F\" into msg",
     "mixed"},
    {"put the textStyle[\"bold\"] of char 1 of field \"F\" into msg", ""},
    {"set the textStyle[\"heavy\"] of char 1 of field \"F\" to true", "error 449"},
    {"put the effective textStyle[\"bold\"] of char 1 of field \"F\" into msg", "false"},
    {"set the textStyle[\"underline\"] of char 1 of field \"F\" to true\n"
     "put the textStyle of char 1 of field \"F\" into msg",
     "underline"},
    {"set the textStyle of char 1 of field \"F\" to \"plain\"\nput the textStyle of char 1 of field \"F\" into msg",
     "plain"},
    {"set the textStyle of char 1 of field \"F\" to \"bold\"\nset the textStyle of char 1 of field \"F\" to empty\n"
     "put the textStyle of char 1 of field \"F\" into msg",
     ""},
    {"set the textFont of line 1 of field \"F\" to \"Courier\"\nput the textFont of line 1 of field \"F\" into msg",
     "Courier"},
    {"set the textFont of line 1 of field \"F\" to \"Courier\"\n"
     "put the textFont of line 1 to 3 of field \"F\" into msg",
     "mixed"},
    {"put the textFont of line 2 of field \"F\" into msg", ""},
    {"put the effective textFont of line 2 of field \"F\" = the effective textFont of field \"F\" into msg", "true"},
    {"set the textFont of field \"F\" to \"Times\"\nset the textFont of word 1 of field \"F\" to \"Times\"\n"
     "put the effective textFont of line 1 of field \"F\" into msg",
     "Times"},
    {"set the textFont of word 1 of field \"F\" to \"Courier\"\n"
     "put the effective textFont of line 1 of field \"F\" into msg",
     "mixed"},
    {"set the textFont of char 3 to 5 of field \"F\" to \"Courier\"\n"
     "put the textFont of char 1 to 2 of field \"F\" & \"|\" & the textFont of char 3 to 5 of field \"F\" & \"|\" & "
     "the textFont of char 6 of field \"F\" into msg",
     "|Courier|"},
    {"set the textFont of word 1 of field \"F\" to \"Courier\"\nset the textFont of word 1 of field \"F\" to empty\n"
     "put the textFont of word 1 of field \"F\" into msg",
     ""},
    {"set the textSize of char 3 to 5 of field \"F\" to 18\nput the textSize of char 3 to 5 of field \"F\" into msg",
     "18"},
    {"set the textSize of char 3 to 5 of field \"F\" to 18\nput the textSize of char 1 to 5 of field \"F\" into msg",
     "mixed"},
    {"set the textSize of char 1 of field \"F\" to 70000", "error 453"},
    {"put the textSize of char 1 of field \"F\" into msg", ""},
    {"put the effective textSize of char 1 of field \"F\" = the effective textSize of field \"F\" into msg", "true"},
    {"set the textSize of char 1 of field \"F\" to 20\nset the textSize of char 1 of field \"F\" to empty\n"
     "put the textSize of char 1 of field \"F\" into msg",
     ""},
    {"set the textShift of word 1 of field \"F\" to 4\nput the textShift of word 1 of field \"F\" into msg", "4"},
    {"set the textShift of word 1 of field \"F\" to -3\nput the textShift of char 2 of field \"F\" into msg", "-3"},
    {"put the effective textShift of char 1 of field \"F\" into msg", "0"},
    {"set the textShift of word 1 of field \"F\" to 40000", "error 453"},
    {"set the foregroundColor of word 1 of field \"F\" to \"255,0,0\"\n"
     "put the foregroundColor of word 1 of field \"F\" into msg",
     "255,0,0"},
    {"set the textColor of word 1 of field \"F\" to \"255,0,0\"\nput the foreColor of line 1 of field \"F\" into msg",
     "mixed"},
    {"put the foreColor of char 1 of field \"F\" into msg", ""},
    {"set the backColor of char 1 of field \"F\" to \"0,0,255\"\nput the backColor of char 1 of field \"F\" into msg",
     "0,0,255"},
    {"set the foreColor of char 1 of field \"F\" to \"0,0,255\"\nset the foreColor of char 1 of field \"F\" to empty\n"
     "put the foreColor of char 1 of field \"F\" into msg",
     ""},
    {"set the linkText of word 2 of field \"F\" to \"http://x\"\nput the linkText of word 2 of field \"F\" into msg",
     "http://x"},
    {"set the linkText of word 2 of field \"F\" to \"http://x\"\n"
     "put the linkText of char 7 to 16 of field \"F\" into msg",
     "http://x"},
    {"set the linkText of word 2 of field \"F\" to \"http://x\"\nput the linkText of line 1 of field \"F\" into msg",
     ""},
    {"set the metadata of word 1 of field \"F\" to \"m1\"\nput the metadata of char 1 of field \"F\" into msg", "m1"},
    {"set the metadata of word 1 of field \"F\" to \"m1\"\nput the metadata of line 1 of field \"F\" into msg", ""},
    {"set the imageSource of char 1 to 3 of field \"F\" to \"img\"\n"
     "put the imageSource of char 1 of field \"F\" & \"|\" & the imageSource of char 2 of field \"F\" into msg",
     "img|"},
    {"set the imageSource of char 2 to 1 of field \"F\" to \"img\"\n"
     "put the imageSource of char 1 to 2 of field \"F\" into msg",
     ""},
};

// Attributes of paragraphs, reached by lines and by characters alike.
const Case kParagraphCases[] = {
    {"set the textAlign of line 2 of field \"F\" to \"center\"\nput the textAlign of line 2 of field \"F\" into msg",
     "center"},
    {"set the textAlign of line 2 of field \"F\" to \"center\"\n"
     "put the textAlign of line 1 to 2 of field \"F\" into msg",
     "mixed"},
    {"put the textAlign of line 1 of field \"F\" into msg", ""},
    {"put the effective textAlign of line 1 of field \"F\" into msg", "left"},
    {"set the textAlign of char 3 of field \"F\" to \"right\"\nput the textAlign of line 1 of field \"F\" into msg",
     "right"},
    {"set the textAlign of line 1 of field \"F\" to \"sideways\"", "error 854"},
    {"set the listStyle of line 1 of field \"F\" to \"decimal\"\nput the listStyle of line 1 of field \"F\" into msg",
     "decimal"},
    {"put the listStyle of line 2 of field \"F\" into msg", ""},
    {"set the listStyle of line 1 of field \"F\" to \"decimal\"\n"
     "put the listStyle of line 1 to 2 of field \"F\" into msg",
     "mixed"},
    {"set the listStyle of line 1 of field \"F\" to \"lower roman\"\n"
     "put the listStyle of line 1 of field \"F\" into msg",
     "lower roman"},
    {"set the listDepth of line 2 of field \"F\" to 3\n"
     "put the listDepth of line 2 of field \"F\" & \",\" & the listStyle of line 2 of field \"F\" into msg",
     "3,disc"},
    {"set the listDepth of line 2 of field \"F\" to 0", "error 449"},
    {"set the listDepth of line 2 of field \"F\" to 17", "error 449"},
    {"set the listDepth of line 2 of field \"F\" to empty\nput the listDepth of line 2 of field \"F\" into msg", ""},
    {"set the listIndent of line 1 of field \"F\" to 20\n"
     "put the listIndent of line 1 of field \"F\" & \",\" & the listStyle of line 1 of field \"F\" into msg",
     "20,disc"},
    {"set the listIndent of line 1 of field \"F\" to 20\nset the firstIndent of line 1 of field \"F\" to 5\n"
     "put the listIndent of line 1 of field \"F\" & \",\" & the firstIndent of line 1 of field \"F\" into msg",
     "5,5"},
    {"set the firstIndent of line 1 of field \"F\" to 7\nset the listIndent of line 1 of field \"F\" to 20\n"
     "put the firstIndent of line 1 of field \"F\" into msg",
     ""},
    {"set the listIndex of line 1 of field \"F\" to 0\nput the listIndex of line 1 of field \"F\" into msg", "1"},
    {"put the effective listIndex of line 2 of field \"F\" into msg", "0"},
    {"set the spaceAbove of line 1 of field \"F\" to 40000\n"
     "put the spaceAbove of line 1 of field \"F\" & \",\" & the spaceBelow of line 1 of field \"F\" into msg",
     "32767,"},
    {"set the spaceAbove of line 1 of field \"F\" to 12\nset the spaceBelow of line 1 of field \"F\" to 3\n"
     "put the spaceAbove of line 1 of field \"F\" & \",\" & the spaceBelow of line 1 of field \"F\" into msg",
     "12,3"},
    {"put the effective spaceBelow of line 3 of field \"F\" into msg", "0"},
    {"set the leftIndent of line 1 of field \"F\" to 10\n"
     "put the leftIndent of line 1 of field \"F\" & \",\" & the rightIndent of line 1 of field \"F\" into msg",
     "10,"},
    {"set the rightIndent of line 3 of field \"F\" to 5\nput the rightIndent of line 3 of field \"F\" into msg", "5"},
    {"set the firstIndent of line 1 of field \"F\" to 40000", "error 453"},
    {"set the tabStops of line 2 of field \"F\" to \"10,5,40\"\n"
     "put the tabStops of line 2 of field \"F\" & \"|\" & the tabWidths of line 2 of field \"F\" into msg",
     "10,15,40|10,5,25"},
    {"set the tabStops of line 2 of field \"F\" to 30\nput the tabStops of line 1 to 2 of field \"F\" into msg",
     "mixed"},
    {"put the tabStops of line 1 to 2 of field \"F\" into msg", ""},
    {"set the tabWidths of line 1 of field \"F\" to \"10,5\"\nput the tabStops of line 1 of field \"F\" into msg",
     "10,15"},
    {"set the tabStops of line 1 of field \"F\" to 50\ntry\nset the tabStops of line 1 of field \"F\" to "
     "\"10,70000\"\ncatch e\nput item 1 of line 1 of e & \",\" into msg\nend try\n"
     "put the tabStops of line 1 of field \"F\" after msg",
     "453,50"},
    {"set the tabStops of line 1 of field \"F\" to \"10,x\"", "error 453"},
    {"set the tabStops of line 1 of field \"F\" to 50\nset the tabStops of line 1 of field \"F\" to empty\n"
     "put the tabStops of line 1 of field \"F\" into msg",
     ""},
    {"set the tabAlign of line 1 of field \"F\" to \"left,Justify,CENTER\"\n"
     "put the tabAlign of line 1 of field \"F\" into msg",
     "left,justify,center"},
    {"set the tabAlign of line 1 of field \"F\" to \"left\"\nput the tabAlign of line 1 to 2 of field \"F\" into msg",
     "mixed"},
    {"set the borderWidth of line 1 of field \"F\" to 2\nput the borderWidth of line 1 of field \"F\" into msg", "2"},
    {"set the borderWidth of line 1 of field \"F\" to 300", "error 453"},
    {"set the padding of line 1 of field \"F\" to 4\nput the padding of line 1 of field \"F\" into msg", "4"},
    {"set the backColor of line 2 of field \"F\" to \"0,255,0\"\nput the backColor of line 2 of field \"F\" into msg",
     "0,255,0"},
    {"set the backColor of line 2 of field \"F\" to \"0,0,255\"\n"
     "put the effective backColor of line 2 of field \"F\" into msg",
     "0,0,255"},
    {"set the backColor of line 2 of field \"F\" to \"0,255,0\"\n"
     "put the backColor of line 2 to 3 of field \"F\" into msg",
     "mixed"},
    {"set the borderColor of line 1 of field \"F\" to \"10,20,30\"\n"
     "put the borderColor of line 1 of field \"F\" into msg",
     "10,20,30"},
    {"set the hGrid of line 1 of field \"F\" to true\n"
     "put the hGrid of line 1 of field \"F\" & \",\" & the hGrid of line 2 of field \"F\" & \",\" & "
     "the effective hGrid of line 2 of field \"F\" into msg",
     "true,,false"},
    {"set the vGrid of line 1 of field \"F\" to true\nput the dontWrap of line 1 of field \"F\" into msg", "true"},
    {"set the listStyle of line 1 of field \"F\" to \"disc\"\nset the vGrid of line 1 of field \"F\" to true\n"
     "put the vGrid of line 1 of field \"F\" & \",\" & the effective vGrid of line 1 of field \"F\" into msg",
     "false,false"},
    {"set the dontWrap of line 2 of field \"F\" to true\n"
     "put the dontWrap of line 2 of field \"F\" & \",\" & the effective dontWrap of line 3 of field \"F\" into msg",
     "true,false"},
    {"set the hidden of line 2 of field \"F\" to true\nput the hidden of line 2 of field \"F\" into msg", "true"},
    {"set the hidden of line 2 of field \"F\" to true\nset the hidden of line 2 of field \"F\" to false\n"
     "put the hidden of line 2 of field \"F\" into msg",
     "false"},
    {"set the hidden of line 2 of field \"F\" to true\nput the hidden of line 1 to 2 of field \"F\" into msg",
     "mixed"},
    {"set the metadata of line 1 of field \"F\" to \"p\"\nput the metadata of line 1 of field \"F\" into msg", "p"},
    {"set the metadata of line 1 of field \"F\" to \"p\"\nset the metadata of line 2 of field \"F\" to \"q\"\n"
     "put the metadata of line 1 to 2 of field \"F\" into msg",
     ""},
};

// The chunk's text in its forms, positions, flags and the errors of the rows.
const Case kChunkCases[] = {
    {"put the text of word 2 of field \"F\" into msg", "beta"},
    {"set the text of word 2 of field \"F\" to \"BETA\"\nput line 1 of field \"F\" into msg", "alpha BETA gamma"},
    {"put the number of bytes of the unicodeText of word 1 of field \"F\" into msg", "10"},
    {"set the unicodeText of word 1 of field \"F\" to the unicodeText of word 3 of field \"F\"\n"
     "put line 1 of field \"F\" into msg",
     "gamma beta gamma"},
    {"set the listStyle of line 2 of field \"F\" to \"decimal\"\nput the plainText of line 2 of field \"F\" into msg",
     "1.\tsecond line"},
    {"put the formattedText of line 3 of field \"F\" into msg", "third"},
    {"set the textStyle of word 2 of field \"F\" to \"bold\"\nput the htmlText of word 2 of field \"F\" into msg",
     "<p><b>beta</b></p>"},
    {"set the htmlText of word 2 of field \"F\" to \"<b>X</b>\"\n"
     "put line 1 of field \"F\" & \"|\" & the textStyle of word 2 of field \"F\" & \"|\" & line 2 of field \"F\" "
     "into msg",
     "alpha X gamma|bold|second line"},
    {"set the htmlText of line 2 of field \"F\" to \"<p>one</p><p>two</p>\"\nput field \"F\" into msg",
     "alpha beta gamma\none\ntwo\nthird"},
    {"put \"alpha\" is in the rtfText of word 1 of field \"F\" into msg", "true"},
    {"set the rtfText of word 2 of field \"F\" to the rtfText of word 1 of field \"F\"\n"
     "put line 1 of field \"F\" into msg",
     "alpha alpha gamma"},
    {"set the textStyle of word 3 of field \"F\" to \"italic\"\n"
     "set the styledText of word 1 of field \"F\" to the styledText of word 3 of field \"F\"\n"
     "put line 1 of field \"F\" & \"|\" & the textStyle of word 1 of field \"F\" into msg",
     "gamma beta gamma|italic"},
    {"put the charIndex of word 2 of field \"F\" into msg", "7"},
    {"put the charIndex of char 1 of field \"F\" into msg", "1"},
    {"put the lineIndex of word 1 of line 2 of field \"F\" into msg", "2"},
    {"put the lineIndex of char 17 of field \"F\" into msg", "1"},
    {"put the lineIndex of char 200 of field \"F\" into msg", "3"},
    {"put the encoding of line 1 of field \"F\" into msg", "native"},
    {"set the flagged of word 2 of field \"F\" to true\n"
     "put the flagged of word 2 of field \"F\" & \",\" & the flagged of line 1 of field \"F\" & \",\" & "
     "the flagged of word 1 of field \"F\" into msg",
     "true,mixed,false"},
    {"set the flagged of char 2 to 4 of line 2 of field \"F\" to true\n"
     "put the flaggedRanges of line 1 to 2 of field \"F\" into msg",
     "19,21"},
    {"set the flaggedRanges of line 2 of field \"F\" to \"2,3\"\nput the flaggedRanges of line 2 of field \"F\" into msg",
     "2,3"},
    {"set the flaggedRanges of line 1 of field \"F\" to \"1,2\" & return & return & \"7,9\"\n"
     "put the flaggedRanges of line 1 of field \"F\" into msg",
     "1,2"},
    {"set the flaggedRanges of line 1 of field \"F\" to \"1;2\"\nput \"no\" into msg", "error 449"},
    {"put the flaggedRanges of line 1 of field \"F\" into msg", ""},
    {"set the flagged of char 2 to 4 of line 2 of field \"F\" to true\nput the flaggedRanges of field \"F\" into msg",
     "19,21"},
    {"set the flaggedRanges of field \"F\" to \"2,3\" & return & \"20,22\"\n"
     "put the flaggedRanges of field \"F\" & \"|\" & the flaggedRanges of line 2 of field \"F\" & \"|\" & "
     "the flagged of char 2 to 3 of field \"F\" & \"|\" & the flagged of char 1 of field \"F\" into msg",
     "2,3\n20,22|3,5|true|false"},
    {"put the visited of char 1 of field \"F\" into msg", "false"},
    {"put the formattedWidth of char 1 to 10 of field \"F\" into msg", "0"},
    {"put the formattedRect of line 1 of field \"F\" into msg", "0,0,0,0"},
    {"set the charIndex of word 1 of field \"F\" to 3", "error 361"},
    {"put the autoTab of word 1 of field \"F\" into msg", "error 348"},
};

} // namespace

// Without "effective" a property answers only what the characters themselves carry, so untouched
// text reads empty; "effective" falls back to the field's value, or to a default such as "plain"
// or 0. A textSize of 70000 is refused with error 453, being more than the uint16_t that holds a
// block's size can take.
TEST_F(CharPropertiesTest, CharacterStyles)
{
    Check(kCharacterCases, std::size(kCharacterCases));
}

// Some attributes change others. Setting listDepth or listIndent on a plain line makes it a "disc"
// list. A firstIndent of 5 after a listIndent of 20 makes both read 5, while a listIndent set
// after a firstIndent leaves firstIndent empty. Setting vGrid turns dontWrap on, yet on a list
// line vGrid stays false. Limits differ too: a spaceAbove of 40000 is cut to 32767, a firstIndent
// of 40000 is an error.
TEST_F(CharPropertiesTest, ParagraphAttributes)
{
    // A tab stop that is not beyond the one before it counts as a distance from it: "10,5,40"
    // gives 10, then 10 + 5 = 15, then 40, which read as tabWidths are 10, 5 and 25. A bad list
    // changes nothing: after "10,70000" fails, the earlier stop of 50 is still there. Setting a
    // property through char 3 reaches the whole paragraph around it.
    Check(kParagraphCases, std::size(kParagraphCases));
}

TEST_F(CharPropertiesTest, ChunkTextPositionsAndFlags)
{
    Check(kChunkCases, std::size(kChunkCases));
}

// A set on characters 3 to 5 of one block splits it in three and gives only the middle its
// size; making them equal again lets the next walk merge them.
TEST_F(CharPropertiesTest, SetsSplitBlocksAndEqualBlocksMergeAgain)
{
    // The answer is not needed; the call is made for the blocks it leaves behind in the field.
    Run("set the textSize of char 3 to 5 of field \"F\" to 18");
    ZVParagraph *first = ZVFieldGetParagraphs(field, 0);
    ASSERT_NE(first, nullptr);
    // Has to stop the test when it fails, since the steps below go from block to block.
    ASSERT_EQ(BlockCount(first), 3u);
    ZVBlock *middle = first->blocks->next_block();
    uint16_t size = 0;
    // Blocks count from 0 where scripts count from 1, so char 3 is index 2, and characters 3 to 5
    // have length 3.
    EXPECT_EQ(middle->start, 2);
    EXPECT_EQ(middle->length, 3);
    // The return value says whether the block has a size of its own; the size itself comes back
    // through the second argument.
    EXPECT_TRUE(ZVBlockGetTextSize(middle, size));
    EXPECT_EQ(size, 18);
    // Characters 1 and 2 kept no size of their own, so the getter answers false and size is not
    // looked at again.
    EXPECT_FALSE(ZVBlockGetTextSize(first->blocks, size));
    // Run would put fresh text into the field and so remove the split blocks before they could
    // merge. The first statement takes the size off characters 3 to 5, which makes all three
    // blocks equal; the later sets walk the paragraph again and give the merge its chance.
    RunStackTest(stack, "on test\nset the textSize of char 3 to 5 of field \"F\" to empty\n"
                        "set the textSize of char 1 to 2 of field \"F\" to empty\n"
                        "set the textAlign of line 1 of field \"F\" to empty\nend test\n");
    // The paragraph is fetched again, and the block pointers taken earlier are no longer used:
    // going from three blocks to one means some of them are gone.
    EXPECT_EQ(BlockCount(ZVFieldGetParagraphs(field, 0)), 1u);
}

// Runs of one style share one attribute record, however the text came in; a change to one run's
// attributes reaches that run alone.
TEST_F(CharPropertiesTest, RunsOfOneStyleShareARecordAndChangeApart)
{
    // Each entry is a statement run after the HTML has been set. The empty one leaves the runs as
    // the HTML import made them; the others send them once through RTF or through the styledText
    // array.
    const char *kSources[] = {
        "",
        "set the rtfText of field \"F\" to the rtfText of field \"F\"",
        "set the styledText of field \"F\" to the styledText of field \"F\"",
    };
    // One change to one run, or in the last row to all the text, with the values to be read
    // afterwards.
    struct Change
    {
        // The property is read at characters 1, 4 and 7, the first of each run, and the answers
        // are joined with a bar. An empty piece means the run has no value of its own, so
        // "||Courier" says that only "ef" got the font.
        const char *property, *set, *expected; // the property of the runs "ab", "cd" and "ef" afterwards
    };
    // In "ab cd ef" the runs are characters 1 to 2, 4 to 5 and 7 to 8, with spaces at 3 and 6. All
    // three start out bold and blue, so a run that is left alone still reads "bold" or "0,0,255",
    // and for the other properties nothing.
    const Change kChanges[] = {
        {"textStyle", "set the textStyle of char 4 to 5 of field \"F\" to \"italic\"", "bold|italic|bold"},
        {"textColor", "set the textColor of char 4 to 5 of field \"F\" to \"255,0,0\"", "0,0,255|255,0,0|0,0,255"},
        {"backgroundColor", "set the backgroundColor of char 1 to 2 of field \"F\" to \"0,255,0\"", "0,255,0||"},
        {"textFont", "set the textFont of char 7 to 8 of field \"F\" to \"Courier\"", "||Courier"},
        {"textSize", "set the textSize of char 4 to 5 of field \"F\" to 20", "|20|"},
        {"textShift", "set the textShift of char 4 to 5 of field \"F\" to 3", "|3|"},
        {"linkText", "set the linkText of char 1 to 2 of field \"F\" to \"x\"", "x||"},
        {"metadata", "set the metadata of char 7 to 8 of field \"F\" to \"m\"", "||m"},
        {"textStyle", "set the textStyle of char 1 to 8 of field \"F\" to \"plain\"", "plain|plain|plain"},
    };
    // Each source is combined with each change: 3 times 9 gives 27 rounds, and each round builds
    // its text from the start.
    for (const char *source : kSources)
        for (const Change &c : kChanges)
        {
            // Names the source and the change, as the expectations are shared by all rounds.
            SCOPED_TRACE(std::string(source) + " / " + c.set);
            std::string read;
            // Builds one script expression, such as the textStyle of char 1 of field "F" & "|" &
            // the textStyle of char 4 of field "F", and so on. Only the first piece goes without
            // the joining bar.
            for (const char *at : {"1", "4", "7"})
                read += std::string(*at == '1' ? "" : " & \"|\" & ") + "the " + c.property + " of char " + at + " of field \"F\"";
            // The script's constant quote supplies the double quotes around the colour, as they
            // cannot stand inside a script string. The font tag encloses the spaces as well, so
            // they are blue but not bold.
            std::string body = "set the htmlText of field \"F\" to \"<font color=\" & quote & \"#0000FF\" & quote & "
                               "\"><b>ab</b> <b>cd</b> <b>ef</b></font>\"\n" + std::string(source) + "\n";
            // The first run only loads the text, so the sharing can be checked before anything
            // changes. The comparison also shows that the round trip kept the characters.
            ASSERT_EQ(Run(body + "put field \"F\" into msg"), "ab cd ef");
            ZVParagraph *first = ZVFieldGetParagraphs(field, 0);
            ASSERT_NE(first, nullptr);
            // Three bold runs and the two spaces between them. The pointer steps below rely on
            // exactly this order.
            ASSERT_EQ(BlockCount(first), 5u);
            // Two steps at a time, to pass over the block of each space.
            ZVBlock *ab = first->blocks, *cd = ab->next_block()->next_block(), *ef = cd->next_block()->next_block();
            // Without this the two comparisons below would also hold if none of the runs had a
            // record at all.
            EXPECT_NE(ab->attrs, nullptr);
            // Compares the pointers and not the contents: two separate records with equal values
            // would fail here.
            EXPECT_EQ(ab->attrs, cd->attrs);
            EXPECT_EQ(cd->attrs, ef->attrs);
            // The body is run again because Run replaces the text, so the change meets runs that
            // have just been made. If a set wrote straight into the shared record, the new value
            // would also show up in the other two runs.
            EXPECT_EQ(Run(body + c.set + "\nput " + read + " into msg"), c.expected);
        }
}

// The paragraphs of a card that is not shown change without a layout.
TEST_F(CharPropertiesTest, SetsReachTheTextOfAnotherCard)
{
    // Kept for its id, under which the field holds this card's text.
    ZVCard *two = ZVStackGetCardByNumber(stack, 2);
    std::string script = "on test\nput \"one two\" into field \"F\" of card 2\n"
                         "set the textStyle of word 2 of field \"F\" of card 2 to \"bold\"\n"
                         "put the textStyle of word 2 of field \"F\" of card 2 & \",\" & "
                         "the textStyle of word 1 of field \"F\" of card 2 into msg\nend test\n";
    // The second piece is empty: word 1 was not touched and has no style of its own.
    EXPECT_EQ(RunStackTest(stack, script), "bold,");
    // Asks for the text of card 2 by that card's id, so the check looks at the paragraphs the
    // script changed and not at those of the other card.
    ZVParagraph *ring = ZVFieldGetParagraphs(field, two->id);
    ASSERT_NE(ring, nullptr);
    ZVTextStyle style = 0;
    // The first block is "one " without a style, the second is "two". A true answer means that
    // block holds a style of its own.
    EXPECT_TRUE(ZVBlockGetTextStyle(ring->blocks->next_block(), style));
}

// An HTML set while the field still imports HTML changes nothing and says why in the result.
TEST_F(CharPropertiesTest, HTMLSetWhileImportingIsRefused)
{
    // Puts the three lines in place with an empty body, before the flag goes up.
    Run("");
    // Raised by hand to put the field in the state it has during an import, without loading an
    // image.
    field->access.replacing_content = true;
    EXPECT_EQ(RunStackTest(stack, "on test\nset the htmlText of word 1 of field \"F\" to \"<b>x</b>\"\n"
                                  "put the result & \"|\" & line 1 of field \"F\" into msg\nend test\n"),
              "can't set HTMLtext while images are loading|alpha beta gamma");
    // Lowered again so that the field goes into the teardown in its normal state.
    field->access.replacing_content = false;
}

// Formatted geometry of an open field with a fixed line height; a chunk taller than 32767
// answers its whole height.
TEST_F(CharPropertiesTest, FormattedGeometryOfAnOpenField)
{
    // A fixed line height makes the expected numbers multiples of 16, whatever font the machine
    // has.
    field->textheight = 16;
    field->flags |= kZVFieldFlagFixedLineHeight;
    // Fills the field while it is still closed, so opening it lays out three lines.
    Run("");
    field->open();
    // An open field has its current paragraphs attached here; without them there would be no
    // geometry to read.
    ASSERT_NE(field->paragraphs, nullptr);
    // Checks that opening took over the height and the flag set above, as all the numbers below
    // rest on it.
    ASSERT_EQ(field->fixedheight, 16);
    // Part of a line is as high as the whole line, so characters 2 to 4 give 16 as well. Three
    // lines give 3 times 16, which is 48.
    EXPECT_EQ(Run("put the formattedHeight of line 2 of field \"F\" & \",\" & "
                  "the formattedHeight of char 2 to 4 of line 2 of field \"F\" & \",\" & "
                  "the formattedHeight of line 1 to 3 of field \"F\" into msg"),
              "16,16,48");
    // The difference of two tops is tested, not either top, so margins and the field's place on
    // the card do not enter into it.
    EXPECT_EQ(Run("put the formattedTop of line 2 of field \"F\" - the formattedTop of line 1 of field \"F\" into msg"),
              "16");
    // The rectangle is left, top, left + width, top + height of the same range.
    EXPECT_EQ(Run("put the formattedRect of line 2 of field \"F\" into msg"),
              Run("get line 2 of field \"F\"\nput the formattedLeft of line 2 of field \"F\" into l\n"
                  "put the formattedTop of line 2 of field \"F\" into t\n"
                  "put l & \",\" & t & \",\" & l + the formattedWidth of line 2 of field \"F\" & \",\" & "
                  "t + the formattedHeight of line 2 of field \"F\" into msg"));
    // The exact place may include margins, so only a lower bound is checked. If the script
    // answered "error N", std::stoi would throw and the test would fail.
    EXPECT_GE(std::stoi(Run("put the formattedLeft of word 1 of field \"F\" into msg")), ZVFieldGetTextOriginX(field));

    // At 16 pixels a line, 2100 lines make 33600, just past the 32767 a signed 16-bit number can
    // hold. A height kept in such a number would come out wrong.
    std::string body = "put empty into tLines\nrepeat 2100 times\nput \"x\" & return after tLines\nend repeat\n"
                       "put tLines into field \"F\"\n";
    EXPECT_EQ(RunStackTest(stack, "on test\n" + body +
                                      "put the formattedHeight of line 1 to 2100 of field \"F\" into msg\nend test\n"),
              "33600");
    // Closing takes the layout away, and the formatted height falls back to 0, the same answer a
    // field that was never opened gives.
    field->close();
    EXPECT_EQ(Run("put the formattedHeight of line 1 of field \"F\" into msg"), "0");
}

// A character after a surrogate pair counts the pair as one character.
TEST_F(CharPropertiesTest, CharIndexCountsSurrogatePairsOnce)
{
    // The code point 128512 is above 65535 and takes two UTF-16 units. Char 3 is "b": the pair is
    // character 1 and "a" is 2. Counting units instead would place it at 4.
    EXPECT_EQ(RunStackTest(stack, "on test\nput numToCodepoint(128512) & \"ab\" into field \"F\"\n"
                                  "put the charIndex of char 3 of field \"F\" into msg\nend test\n"),
              "3");
}

// A field's text that is not native compares equal to the same text on either side of "=", "is"
// and "<>", for one paragraph and for several: reading it as a number first (which fails) leaves
// it as it was.
TEST_F(CharPropertiesTest, UnicodeTextComparesTheSameOnEitherSide)
{
    // The first text has two characters outside the native set, the second a surrogate pair after
    // a native letter, the third a return, so that the field holds two paragraphs. The operator &&
    // joins the answers with spaces: the three equalities are true, and "<>", "<" and ">" are all
    // false.
    for (const char *text : {"numToCodepoint(1488) & numToCodepoint(1489)", "\"x\" & numToCodepoint(128512)",
                             "\"a\" & return & numToCodepoint(1488)"})
        EXPECT_EQ(RunStackTest(stack, std::string("on test\nput ") + text +
                                          " into t\nput t into field \"F\"\n"
                                          "put (field \"F\" = t) && (t = field \"F\") && (the text of field \"F\" is t) && "
                                          "(field \"F\" <> t) && (field \"F\" < t) && (field \"F\" > t) into msg\nend test\n"),
                  "true true true false false false")
            << text;
}

// A character shown as an image goes through htmlText as its img tag alone: the text and the
// image stay where they were, round trip after round trip.
TEST_F(CharPropertiesTest, AnImageCharacterSurvivesHTMLRoundTrips)
{
    // The html is kept in h before the loop, so the last comparison is with the first export and
    // would show a change that builds up over the trips. The tag carries the hidden character in
    // its char attribute; were "b" also written as text beside the tag, the field would grow from
    // "abc" with each trip.
    EXPECT_EQ(RunStackTest(stack, "on test\nput \"abc\" into field \"F\"\n"
                                  "set the imageSource of char 2 of field \"F\" to \"foo.png\"\n"
                                  "put the htmlText of field \"F\" into h\n"
                                  "repeat 3 times\nset the htmlText of field \"F\" to the htmlText of field \"F\"\nend repeat\n"
                                  "put h & \"|\" & field \"F\" & \"|\" & the imageSource of char 2 of field \"F\" & \"|\" & "
                                  "(the htmlText of field \"F\" = h) into msg\nend test\n"),
              "<p>a<img src=\"foo.png\" char=\"b\">c</p>|abc|foo.png|true");
}

// Deleting a line takes its paragraph attributes with it: the line that moves up keeps its own,
// also when the deleted line was empty.
TEST_F(CharPropertiesTest, DeletingALineLeavesTheNextOneItsAttributes)
{
    EXPECT_EQ(RunStackTest(stack, "on test\nput \"one\" & return & \"two\" & return & \"three\" into field \"F\"\n"
                                  "set the textAlign of line 2 of field \"F\" to \"center\"\n"
                                  "set the textAlign of line 3 of field \"F\" to \"right\"\n"
                                  "delete line 2 of field \"F\"\n"
                                  "put line 2 of field \"F\" && the textAlign of line 2 of field \"F\" into r\n"
                                  "put return & \"def\" into field \"F\"\n"
                                  "set the textAlign of line 2 of field \"F\" to \"right\"\n"
                                  "delete line 1 of field \"F\"\n"
                                  "put \"|\" & field \"F\" && the textAlign of line 1 of field \"F\" after r\n"
                                  "put r into msg\nend test\n"),
              "three right|def right");
}

// The effective exports give a run without attributes of its own the field's font, size and
// style, and an RTF round trip keeps a font set on one word on that word alone.
TEST_F(CharPropertiesTest, EffectiveExportsCarryTheFieldsFont)
{
    // The font and size are set on the field, so the runs have none of their own and the export
    // has to supply them. The key path s[1]["runs"][1]["style"] leads to the first run of the
    // first paragraph. The last reads go without "effective" and still give Arial and 14 for the
    // words around Courier, so after the RTF trip these are values of the runs themselves.
    EXPECT_EQ(RunStackTest(stack, "on test\nput \"plain courier plain\" into field \"F\"\n"
                                  "set the textFont of field \"F\" to \"Arial\"\n"
                                  "set the textSize of field \"F\" to 14\n"
                                  "put the effective styledText of field \"F\" into s\n"
                                  "put s[1][\"runs\"][1][\"style\"] into t\n"
                                  "put t[\"textFont\"] && t[\"textSize\"] into r\n"
                                  "put \"|\" & (\"face=\" & quote & \"Arial\" & quote is in the effective htmlText of field \"F\") after r\n"
                                  "set the textFont of word 2 of field \"F\" to \"Courier\"\n"
                                  "set the rtfText of field \"F\" to the rtfText of field \"F\"\n"
                                  "put \"|\" & the textFont of word 1 of field \"F\" && the textFont of word 2 of field \"F\" && "
                                  "the textFont of word 3 of field \"F\" && the textSize of word 3 of field \"F\" after r\n"
                                  "put r into msg\nend test\n"),
              "Arial 14|true|Arial Courier Arial 14");
}

// A selection that starts at a line end keeps it, and selecting in another field takes the
// selection from the first; a list's selection is its hilited lines.
TEST_F(CharPropertiesTest, SelectionsKeepLineEndsAndMoveBetweenFields)
{
    // A second field below the first, placed on card 1 only. It is added after F, and the expected
    // answers call the two "field 1" and "field 2".
    ZVField *other = new ZVField();
    other->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(other, "G");
    other->rect = {10, 210, 300, 200};
    ZVStackAppendControl(stack, other);
    EXPECT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, 1), other->id));
    // Both fields are opened before anything is selected, so that the focus can move from one to
    // the other and F's live paragraphs can be checked afterwards.
    field->open();
    other->open();
    // "short" has 5 characters, so char 6 is the return and the selection 6 to 9 is the return
    // with "sec". In "alpha bravo", characters 7 to 11 are "bravo". The last piece is empty
    // because F has no selection left once G is selected.
    EXPECT_EQ(Run("put \"short\" & return & \"second line\" into field \"F\"\n"
                  "select char 6 to 9 of field \"F\"\n"
                  "put the selectedChunk & \"|\" & (the selectedText = return & \"sec\") into r\n"
                  "put \"alpha bravo\" into field \"G\"\n"
                  "select char 7 to 11 of field \"G\"\n"
                  "put \"|\" & the selectedText & \"|\" & the selectedText of field \"F\" after r\n"
                  "put r into msg"),
              "char 6 to 9 of field 1|true|bravo|");
    // The paragraphs form a ring, so the step turns p into null when the next one would be the
    // first again. Each paragraph is checked, as the selection had reached over two of them.
    for (ZVParagraph *p = field->paragraphs, *first = p; p != nullptr; p = p->next_paragraph() != first ? p->next_paragraph() : nullptr)
        EXPECT_EQ(p->selection_end, kZVParagraphNoIndex) << "field F's selection went with the focus";
    EXPECT_EQ(Run("set the listBehavior of field \"G\" to true\n"
                  "put \"one\" & return & \"two\" & return & \"three\" into field \"G\"\n"
                  "set the hilitedLines of field \"G\" to 2\n"
                  "put the selectedText of field \"G\" & \"|\" & the selectedLine of field \"G\" into msg"),
              "two|line 2 of field 2");
    // Both fields are closed before the fixture takes the stack down.
    other->close();
    field->close();
}

// Splitting a line of two runs at its start moves both runs whole to the new paragraph.
TEST_F(CharPropertiesTest, SplitAtTheStartKeepsEveryRun)
{
    Run("set the textStyle of word 3 of field \"F\" to \"italic\"");
    // The split is made on a copy, so the field's own paragraphs stay whole.
    ZVParagraph *copy = ZVParagraphCopy(ZVFieldGetParagraphs(field, 0));
    ASSERT_NE(copy, nullptr);
    // Splitting at 0 leaves nothing in front: the copy keeps no characters and the returned
    // paragraph gets all 16.
    ZVParagraph *rest = ZVParagraphSplitAt(copy, 0);
    ASSERT_NE(rest, nullptr);
    // Stops the test when the second run got lost, since the checks below read it.
    ASSERT_EQ(BlockCount(rest), 2u);
    EXPECT_EQ(rest->blocks->length, 11);
    // The second run must start where the first ends, 0 + 11; a start that was not moved along
    // with its text would show here.
    EXPECT_EQ(rest->blocks->next_block()->start, 11);
    EXPECT_EQ(rest->blocks->next_block()->length, 5);
    // The emptied half still has one block, of length 0, so code that walks a paragraph's ring has
    // something to start on.
    EXPECT_EQ(BlockCount(copy), 1u);
    EXPECT_EQ(copy->blocks->length, 0);
    // The copy does not belong to the field and has to be deleted here. Neither half may be used
    // afterwards.
    ZVParagraphDeleteRing(copy);
}

// A paragraph set that fails part way keeps the field's scroll.
TEST_F(CharPropertiesTest, FailedParagraphSetKeepsTheScroll)
{
    // With fixed lines of 16 pixels, 40 lines take 640, well over the field's height of 200, so
    // there is room to scroll by 100.
    field->textheight = 16;
    field->flags |= kZVFieldFlagFixedLineHeight;
    // The text is put in before the field is opened, so the layout made on opening already has its
    // full height.
    RunStackTest(stack, "on test\nrepeat with i = 1 to 40\nput i & return after t\nend repeat\n"
                        "put t into field \"F\"\nend test\n");
    field->open();
    // Has to succeed: without a scrolled field the last check would compare 0 with 0 and prove
    // nothing.
    ASSERT_TRUE(field->vscroll(100, false));
    // The position is read back and not taken to be 100, so the test depends only on it staying
    // the same.
    int32_t scrolled = field->texty;
    ASSERT_GT(scrolled, 0);
    // The first set succeeds and makes all three lines list items. The second asks for depth 0,
    // which is refused, and the script catches the error itself; "failed" shows that the catch was
    // really reached.
    EXPECT_EQ(RunStackTest(stack, "on test\nset the listDepth of line 1 to 3 of field \"F\" to 3\ntry\n"
                                  "set the listDepth of line 1 to 3 of field \"F\" to 0\ncatch e\n"
                                  "put \"failed\" into msg\nend try\nend test\n"),
              "failed");
    // The field stayed open and in place through both sets, so the position must be just what it
    // was before the script.
    EXPECT_EQ(field->texty, scrolled);
    field->close();
}
