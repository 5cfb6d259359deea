// Scripts naming the objects of a stack: cards, backgrounds, groups and controls by number, name,
// id, ordinal and "this", with the target and the open messages, all run from the stack's own
// script on a small stack of three cards.
#include "stack_fixture.h"
#include "support/stack_hosts.h"
#include "support/wired_scope.h"

#include "system/system.h"
#include "objects/object_names.h"
#include "objects/object_script.h"
#include "objects/property_table.h"
#include "script/chunk_eval.h"
#include "stacks/card_ring.h"
#include "stacks/object_references.h"
#include "stacks/stack_internal.h"
#include "support/dispatch_hosts.h"

using namespace stacktest;

namespace
{

// The stack "Main": cards "One" (marked), "Two" and an unnamed third card; on card one a
// button "OK", a field "Notes" and a background group "Bar" that card two shares; on card two a
// button "Next". A test handler in the stack's script runs on the current card.
class ObjectReferenceTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    // The stack stands for a main stack of the dispatcher in descriptions.
    stackhosts::AllMainStacks main_stacks{ZVTheObjectStackHost.Get()};
    ZVWiredScope<ZVObjectStackHost> main_stacks_wired{ZVTheObjectStackHost, &main_stacks};
    ZVCard *cards[3] = {};
    TestControl *ok = nullptr, *notes = nullptr, *bar = nullptr, *next = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        stack = MakeStack<ListeningStack>("Main", 3);
        for (uint32_t i = 0; i < 3; i++)
            cards[i] = ZVStackGetCardByNumber(stack, i + 1);
        ZVObjectSetNameFromCString(cards[0], "One");
        ZVObjectSetNameFromCString(cards[1], "Two");
        cards[0]->flags |= kZVCardFlagMarked;
        ok = Place(stack, cards[0], kZVObjectTypeButton, "OK");
        notes = Place(stack, cards[0], kZVObjectTypeField, "Notes");
        bar = Place(stack, cards[0], kZVObjectTypeGroup, "Bar");
        bar->flags &= ~kZVGroupFlagNoBackground;
        ASSERT_TRUE(ZVCardAppendRefId(cards[1], bar->id));
        next = Place(stack, cards[1], kZVObjectTypeButton, "Next");
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        StackFixture::TearDown();
    }

    // Runs the body as handler "test" of the stack's script, sent to the current card; answers
    // what it put, or "error" and the codes of the error it caught, or "parse error".
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error\" into r\nrepeat with i = 1 to 2\nput \" \" & item 1 of "
                                       "line i of e after r\nend repeat\nput r\nend try\nend test\n");
    }

    std::string MsgText() { return MessageText(stack); }
};

struct Case
{
    const char *body;
    const char *expected;
};

TEST_F(ObjectReferenceTest, CardsByNumberNameIdOrdinalAndThis)
{
    const Case cases[] = {
        {"put the short name of this card", "One"},
        {"put the short name of card 2", "Two"},
        {"put the short name of card \"Two\"", "Two"},
        {"put the short name of card \"two\"", "Two"},
        {"put the short name of card id 1003", "Two"},
        {"put the name of card 3", "card id 1004"},
        {"put the short name of second card", "Two"},
        {"put the short name of last card", "card id 1004"},
        {"put the short name of middle card", "Two"},
        {"put the short name of next card", "Two"},
        {"put the short name of prev card", "card id 1004"},
        {"put the short name of card 1 of stack \"Main\"", "One"},
        {"put the short name of this card of this stack", "One"},
        // "window", exactly so, is this card.
        {"put the short name of card \"window\"", "One"},
        {"put the short name of first marked card", "One"},
        {"put the number of this card", "1"},
        {"put the number of card 2 & the number of card \"Two\" of this stack", "22"},
        {"put there is a card 1", "true"},
        {"put there is a card \"Two\"", "true"},
        {"put there is a card 4", "false"},
        {"put there is no card id 99", "true"},
        {"put there is a card 0", "false"},
        {"put the short name of card 4", "error 88 63"},
        {"put the short name of card \"Nine\"", "error 88 63"},
        {"put the short name of second marked card", "error 88 63"},
        {"put the short name of recent card", "error 88 63"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    // The marked filter is off again after the failed lookup.
    EXPECT_EQ(Run("put the short name of second card"), "Two");
}

// Visits are recorded once each, newest first; "recent card" is the card before this one; the
// push list gives back what was pushed, last first, and the first stack's card when empty.
TEST_F(ObjectReferenceTest, RecentCardsAndThePushList)
{
    ZVCardRingClear(ZVRecentCards);
    ZVCardRingClear(ZVPushedCards);
    ASSERT_TRUE(ZVDispatchCreate());
    ZVDispatchAddStack(stack);
    // Visits are recorded for an open toplevel stack; the open records the card it opens with.
    stack->open();
    for (ZVCard *card : {cards[1], cards[1], cards[2], cards[0]})
        ZVStackGoCard(stack, card, true);
    // Moves that do not record, and moves while recording is locked, leave the list alone.
    ZVStackGoCard(stack, cards[1], false);
    ZVStackGoCard(stack, cards[0], false);
    EXPECT_EQ(Run("lock recent"), "");
    ZVStackGoCard(stack, cards[1], true);
    ZVStackGoCard(stack, cards[0], true);
    EXPECT_EQ(Run("unlock recent"), "");
    const Case cases[] = {
        {"put the recentNames", "One\ncard id 1004\nTwo\nOne"},
        {"put the backList of this stack", "One\ncard id 1004\nTwo\nOne"},
        {"put line 3 of the recentCards is the long id of card 2", "true"},
        {"put the number of lines of the recentCards of this stack", "4"},
        {"put the short name of recent card", "card id 1004"},
        {"push card\npush card 2\npop card into x\npop card into y\n"
         "put (x is the long id of card 2) & (y is the long id of card 1)",
         "truetrue"},
        {"push recent card\npop card into x\nput x is the long id of card 3", "true"},
        // Nothing pushed: the current card of the first stack.
        {"pop card into x\nput x is the long id of this card", "true"},
        // Popping to the card goes there and records it.
        {"push card 2\npop card\nput the short name of this card & \",\" & line 1 of the recentNames", "Two,Two"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    // Forty visits keep at most 33; a deleted card leaves every place it held.
    for (int i = 0; i < 40; i++)
        ZVStackGoCard(stack, cards[i % 3], true);
    EXPECT_EQ(Run("put the number of lines of the recentCards"), "32");
    EXPECT_LE(ZVRecentCards.entries.size(), 33u);
    ZVStackGoCard(stack, cards[0], false);
    // The background on both cards stays with the stack when card two goes.
    ZVStackMarkSharedGroups(stack);
    ASSERT_TRUE(cards[1]->deleteobject());
    EXPECT_EQ(Run("put \"Two\" is among the lines of the recentNames"), "false");
    EXPECT_EQ(Run("put the number of lines of the recentNames"), "22");
    ZVObjectDelete(cards[1]);
    ZVDispatchRemoveStack(stack);
    ZVDispatchDelete();
    ZVCardRingClear(ZVPushedCards);
}

TEST_F(ObjectReferenceTest, ControlsAndGroupsOnCards)
{
    const Case cases[] = {
        {"put the short name of button 1", "OK"},
        {"put the short name of button \"OK\"", "OK"},
        {"put the short name of field 1 of card \"One\"", "Notes"},
        {"put the short name of last button", "OK"},
        {"put the short name of button 1 of card 2", "Next"},
        {"put the short name of first button of card \"Two\"", "Next"},
        {"put the short name of group \"Bar\"", "Bar"},
        {"put the short name of group 1 of card 2", "Bar"},
        {"put the short name of background 1", "Bar"},
        {"put the short name of background \"Bar\"", "Bar"},
        {"put the short name of this background", "Bar"},
        {"put there is a field \"Notes\"", "true"},
        {"put there is a button \"Next\"", "false"},
        {"put there is a button \"Next\" of card 2", "true"},
        {"put the short name of button 2", "error 89 69"},
        {"put the short name of background 2", "error 87 62"},
        // The cards of a background: only those that hold the group.
        {"put the short name of card 2 of background \"Bar\"", "Two"},
        {"put the short name of card 3 of background 1", "error 88 63"},
        {"put the short name of the owner of button \"OK\"", "One"},
        {"put the short name of the owner of this card", "Main"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    // By id: the card's own first, then any control of the stack when no card is named.
    std::string by_id = "put the short name of button id " + std::to_string(next->id);
    EXPECT_EQ(Run(by_id + " of card 2"), "Next");
    EXPECT_EQ(Run(by_id + " of card 1"), "error 89 69");
    EXPECT_EQ(Run(by_id + " of stack \"Main\""), "Next");
}

// An object property or a "there is" test right before ")" leaves the ")" to the expression.
TEST_F(ObjectReferenceTest, ParenthesesCloseAfterObjectReferences)
{
    const Case cases[] = {
        {"put (the short name of this stack)", "Main"},
        {"put length(the name of this stack)", "12"},
        {"put \"[\" & (the short name of card 2) & \"]\"", "[Two]"},
        {"put the short name(card 2)", "Two"},
        {"put (the number of cards)", "3"},
        {"put (there is a card 1)", "true"},
        {"put (there is a file \"/\")", "false"},
        {"if (there is a folder \"/\") then put \"yes\"", "yes"},
        {"put not (there is a card \"Nine\")", "true"},
        {"put (the short name of card 1 of this stack) & (the short name of me)", "OneMain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// Local file URLs are containers and sources: put into, before and after them and their chunks,
// get them, take chunks of them, delete them.
TEST_F(ObjectReferenceTest, LocalUrlsAreContainers)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    char folder[] = "/tmp/zv-url-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string p = std::string(folder) + "/a.txt", q = std::string(folder) + "/b.bin";
    std::string set = "put \"" + p + "\" into p\nput \"" + q + "\" into q\n";
    auto file = [](const std::string &path) {
        std::string bytes;
        FILE *f = fopen(path.c_str(), "rb");
        if (f == nullptr)
            return std::string("<missing>");
        for (int c; (c = fgetc(f)) != EOF;)
            bytes += char(c);
        fclose(f);
        return bytes;
    };
    struct UrlCase
    {
        const char *body;
        const char *expected; // what the script put
        const char *text;     // the text file afterwards
    };
    const UrlCase cases[] = {
        {"put \"one\" & return & \"two\" into url (\"file:\" & p)\nput url (\"file:\" & p)", "one\ntwo", "one\ntwo"},
        {"put line 2 of url (\"file:\" & p)", "two", "one\ntwo"},
        {"get url (\"file:\" & p)\nput the number of lines of it", "2", "one\ntwo"},
        {"put \"zero,\" before url (\"file:\" & p)\nput \"!\" after url (\"file:\" & p)", "", "zero,one\ntwo!"},
        {"put \"TWO\" into line 2 of url (\"file:\" & p)\nput url (\"file:\" & p)", "zero,one\nTWO", "zero,one\nTWO"},
        {"put \"four\" into line 4 of url (\"file:\" & p)", "", "zero,one\nTWO\n\nfour"},
        {"delete line 1 of url (\"file:\" & p)\nput line 1 of url (\"file:\" & p)", "TWO", "TWO\n\nfour"},
        {"put \"x\" into url (\"FILE:\" & p)\nput the result", "", "x"},
        {"delete url (\"file:\" & p)\nput the result & (there is a file p)", "false", "<missing>"},
        {"delete url (\"file:\" & p)\nput the result", "can't delete that file", "<missing>"},
        {"put url (\"file:\" & p)\nput \"|\" & the result after msg", "|can't open file", "<missing>"},
        {"put numToChar(0) & numToChar(255) into url (\"binfile:\" & q)\nput the length of url (\"binfile:\" & q)",
         "2", "<missing>"},
        {"put \"x\" into url \"nothing\"\nput the result", "invalid URL: nothing", "<missing>"},
    };
    for (const UrlCase &c : cases)
    {
        EXPECT_EQ(Run(set + c.body), c.expected) << c.body;
        EXPECT_EQ(file(p), c.text) << c.body;
    }
    EXPECT_EQ(file(q), std::string("\0\xff", 2));
    remove(q.c_str());
    rmdir(folder);
}

// Every row of the stack table reads from a script, and every row that can be set takes back the
// value it gave; rows of object properties that stacks lack answer 348 and 361.
TEST_F(ObjectReferenceTest, EveryStackRowReadsAndSetsFromScripts)
{
    for (uint32_t i = 0; i < ZVStackPropertyRowCount; i++)
    {
        const ZVPropertyInfo &row = ZVStackPropertyRows[i];
        std::string words = ZVStackPropertyRowWords[i];
        std::string word = words.substr(0, words.find('/'));
        std::string of = (row.effective ? "the effective " : "the ") + word + " of this stack";
        SCOPED_TRACE(of);
        if (row.getter == nullptr)
        {
            EXPECT_EQ(Run("put " + of), "error 348 456");
            EXPECT_EQ(Run("set the " + word + " of this stack to 1"), "error 361 449");
            continue;
        }
        std::string before = Run("put " + of);
        EXPECT_EQ(before.rfind("error", 0), std::string::npos) << before;
        if (row.setter == nullptr || row.effective)
            continue;
        // An optional value that is not set reads as empty, which a script's text cannot give back.
        if (row.type >= kZVPropertyTypeOptionalBool && row.type <= kZVPropertyTypeOptionalEnum && before.empty())
            continue;
        EXPECT_EQ(Run("set the " + word + " of this stack to " + of + "\nput " + of), before);
    }
}

// The object table as a card and a stack reach it: every readable row reads, and every row that
// can be set takes back the value it gave (rows whose accessor is not built yet answer 573).
TEST_F(ObjectReferenceTest, EveryObjectRowReadsAndSetsFromScripts)
{
    for (const char *object : {"card 2", "this stack"})
        for (uint32_t i = 0; i < ZVObjectPropertyRowCount; i++)
        {
            const ZVPropertyInfo &row = ZVObjectPropertyRows[i];
            std::string words = ZVObjectPropertyRowWords[i];
            std::string word = words.substr(0, words.find('/'));
            const ZVPropertyInfo *found = nullptr;
            ZVObject *target = std::string(object) == "card 2" ? static_cast<ZVObject *>(cards[1]) : stack;
            // Rows a class table answers first are walked with that table.
            if (row.getter == nullptr || row.is_array_prop ||
                !ZVObjectFindPropertyRow(target, false, row.property, row.effective, found) || found != &row)
                continue;
            std::string of = (row.effective ? "the effective " : "the ") + word + " of " + object;
            SCOPED_TRACE(of);
            std::string before = Run("put " + of);
            if (before.rfind("error 573", 0) == 0)
                continue;
            EXPECT_EQ(before.rfind("error", 0), std::string::npos) << before;
            // The ids are the stack's to give; a card has no layer to set; selecting needs a window;
            // the running script cannot change.
            if (row.setter == nullptr || row.effective || before.empty() || word == "id" || word == "short id" ||
                word == "layer" || word == "selected" || word == "script")
                continue;
            // A name is set from the short name it reads back as.
            std::string from = word == "name" ? "the short name of " + std::string(object) : of;
            EXPECT_EQ(Run("set the " + word + " of " + object + " to " + from + "\nput " + of), before);
        }
}

struct PropertyCase
{
    const char *body;
    const char *expected;
};

// The rows whose setters do more than store: flags, styles, decorations, sizes, the main stack.
TEST_F(ObjectReferenceTest, StackPropertiesSetAsTheyShould)
{
    const PropertyCase cases[] = {
        {"set the cantDelete of this stack to true\nput the cantDelete of this stack", "true"},
        // The short names: the unnamed third card by its abbreviated id.
        {"put the cardNames of this stack", "One\nTwo\ncard id 1004"},
        {"put the cardIDs of this stack", "1002\n1003\n1004"},
        {"put the number of lines of the cardIDs of this stack", "3"},
        {"set the fileName of this stack to \"/tmp/m.zv\"\nput the fileName of this stack", "/tmp/m.zv"},
        {"put the backgroundNames of this stack", "Bar"},
        {"set the style of this stack to \"sheet\"\nput the style of this stack", "modal"},
        {"set the style of this stack to \"palette\"\nput the style of this stack", "palette"},
        {"put the style of this stack", "toplevel"},
        {"set the closeBox of this stack to false\nput the decorations of this stack", "title,menu,minimize,maximize"},
        {"set the decorations of this stack to \"title,close\"\nput the decorations of this stack", "title,close"},
        {"set the decorations of this stack to \"default\"\nput the decorations of this stack & the closeBox of this stack",
         "defaultfalse"},
        {"set the decorations of this stack to 5\nput the decorations of this stack", "5"},
        {"set the decorations of this stack to \"title,wings\"", "error 556 449"},
        {"set the shadow of this stack to false\nput the decorations of this stack", "title,menu,minimize,maximize,close,noshadow"},
        {"set the minWidth of this stack to 70000 mod 65536\nput the maxWidth of this stack", "65535"},
        {"set the maxWidth of this stack to 100\nset the minWidth of this stack to 200\nput the maxWidth of this stack",
         "200"},
        {"set the maxHeight of this stack to 10\nput the minHeight of this stack", "10"},
        {"put the size of this stack & \",\" & the freeSize of this stack", "10000,0"},
        {"set the icon of this stack to 7\nput the icon of this stack", "7"},
        {"set the label of this stack to \"Hello\"\nput the title of this stack", "Hello"},
        {"set the currentCard of this stack to \"Two\"\nput the short name of this card", "Two"},
        {"set the currentCard of this stack to 3\nput the currentCard of this stack", "card id 1004"},
        {"set the stackFiles of this stack to \"Lib,/tmp/lib.zv\" & return & \"none\"\nput the stackFiles of this stack",
         "Lib,/tmp/lib.zv"},
        {"set the menubar of this stack to \"Menus\"\nput the menubar of this stack", "Menus"},
        {"put the mainStack of this stack", "Main"},
        {"set the mainStack of this stack to \"Nowhere\"", "error 565 449"},
        {"put the enabled of this stack", "error 348 456"},
        {"set the linkColor of this stack to \"1,2,3\"\nput the linkColor of this stack & \"|\" & "
         "(the effective linkHiliteColor of this stack is the effective linkHiliteColor of stack \"Main\")",
         "1,2,3|true"},
        {"set the linkColor of this stack to \"1,2,3\"\nset the underlineLinks of this stack to false\n"
         "set the linkVisitedColor of this stack to empty\n"
         "put the linkColor of this stack & \"|\" & the underlineLinks of this stack & \"|\"", "||"},
        {"set the underlineLinks of this stack to true\nput the underlineLinks of this stack", "true"},
        {"set the windowShape of this stack to 1003\nput the windowShape of this stack && the closeBox of this stack",
         "1003 false"},
        {"set the windowShape of this stack to 0\nput the decorations of this stack", "default"},
        // Every listed key the stack has a row for.
        {"put the properties of this stack into p\nput the number of lines of the keys of p & p[\"cantDelete\"]",
         "65false"},
    };
    for (const PropertyCase &c : cases)
    {
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
        // Each case starts from the stack as it was made.
        stack->flags = ZVStack().flags;
        stack->decorations = kZVStackDecorationsDefault;
        stack->minwidth = stack->minheight = 32;
        stack->maxwidth = stack->maxheight = 65535;
        stack->windowshapeid = 0;
        ZVExecContext context;
        ZVExecContextInit(context, stack, nullptr, nullptr);
        ZVExecValue empty = {};
        ZVExecValueSetValue(empty, ZVValueRetain(ZVEmptyString));
        empty.type = kZVExecValueTagValueRef;
        ZVObjectWriteProperty(stack, context, 0, 176, nullptr, false, empty);
        ZVExecContextDestroy(context);
        ZVStackGoCard(stack, cards[0], false);
    }
}

// A stack becomes a substack of a main stack the dispatcher holds, and its own main stack again;
// each change tells the stack with "mainStackChanged".
TEST_F(ObjectReferenceTest, MainStackMovesAStackBetweenMainStacks)
{
    ASSERT_TRUE(ZVDispatchCreate());
    ListeningStack *sub = MakeStack<ListeningStack>("Sub", 1);
    ZVDispatchAddStack(stack);
    ZVDispatchAddStack(sub);
    ZVStringRef text = Str("on mainStackChanged a, b\nput a & \">\" & b & \";\" after msg\nend mainStackChanged\n");
    ASSERT_TRUE(ZVObjectSetScriptText(sub, text));
    ZVValueRelease(text);
    const PropertyCase cases[] = {
        {"set the mainStack of stack \"Sub\" to \"Main\"\nput the substacks of this stack & \",\" after msg",
         "Sub>Main;Sub,"},
        {"put the mainStack of stack \"Sub\" & the number of stack \"Sub\"", "Main1"},
        {"set the fileName of stack \"Sub\" to \"/x\"", "error 566 449"},
        {"set the mainStack of this stack to \"Sub\"", "error 566 449"},
        {"set the mainStack of this stack to \"Main\"", ""},
        {"set the mainStack of stack \"Sub\" to \"Sub\"\nput the substacks of this stack after msg", "Main>Sub;"},
        {"put the mainStack of stack \"Sub\"", "Sub"},
    };
    for (const PropertyCase &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    EXPECT_EQ(stack->substacks, nullptr);
    ZVDispatchRemoveStack(sub);
    ZVDispatchRemoveStack(stack);
    ZVDispatchDelete();
}

// The windowId is the window system's id of the stack's window, 0 while it has none.
TEST_F(ObjectReferenceTest, WindowIdIsTheIdOfTheStacksWindow)
{
    EXPECT_EQ(Run("put the windowId of this stack"), "0");
    dispatchhosts::WindowIdsAsNumbers ids;
    ZVWiredScope<ZVDispatchHost> wired(ZVTheDispatchHost, &ids);
    stack->window = reinterpret_cast<ZVWindowRef>(uintptr_t(0x2a00005));
    EXPECT_EQ(Run("put the windowId of this stack"), "44040197");
    stack->window = nullptr;
}

// The stacks in use list the last started first; a library or an inserted script must parse.
TEST_F(ObjectReferenceTest, LibrariesAndInsertedScriptsMustParse)
{
    ASSERT_TRUE(ZVDispatchCreate());
    ZVDispatchAddStack(stack);
    const char *scripts[] = {"on libraryStack\nend libraryStack\n", "", "on broken\nput (\nend broken\n"};
    const char *names[] = {"A", "B", "Bad"};
    ListeningStack *libraries[3];
    for (int i = 0; i < 3; i++)
    {
        libraries[i] = MakeStack<ListeningStack>(names[i], 1);
        ZVDispatchAddStack(libraries[i]);
        ZVStringRef text = Str(scripts[i]);
        ASSERT_TRUE(ZVObjectSetScriptText(libraries[i], text));
        ZVValueRelease(text);
    }
    EXPECT_EQ(Run("start using stack \"A\"\nstart using stack \"B\"\nput the stacksInUse"), "B\nA");
    EXPECT_EQ(Run("start using stack \"A\"\nput the stacksInUse"), "A\nB");
    EXPECT_EQ(Run("start using stack \"Bad\""), "error 843 ");
    EXPECT_EQ(Run("put the stacksInUse"), "A\nB");
    // A message dispatched along the path reaches the libraries at its end.
    EXPECT_EQ(Run("set the script of stack \"A\" to \"on greet\" & return & \"put \" & quote & \"lib,\" & quote & "
                  "\" after msg\" & return & \"pass greet\" & return & \"end greet\" & return & \"on other\" & return & "
                  "\"put \" & quote & \"other,\" & quote & \" after msg\" & return & \"end other\"\nput the result"),
              "");
    EXPECT_EQ(Run("dispatch \"greet\"\nput it after msg"), "lib,passed");
    EXPECT_EQ(Run("dispatch \"greet\" to this card\nput it after msg"), "lib,passed");
    EXPECT_EQ(Run("dispatch \"other\" to stack \"A\"\nput it after msg"), "other,handled");
    EXPECT_EQ(Run("dispatch \"nobody\"\nput it after msg"), "unhandled");
    EXPECT_EQ(Run("insert script of stack \"Bad\" into back"), "error 265 ");
    EXPECT_EQ(Run("insert script of stack \"A\" into back\nput the backScripts"), "stack \"A\"");
    ZVScriptRingRemoveAll(false);
    EXPECT_EQ(Run("stop using stack \"A\"\nstop using stack \"B\"\nput the stacksInUse"), "");
    for (ListeningStack *library : libraries)
        ZVDispatchRemoveStack(library);
    ZVDispatchRemoveStack(stack);
    ZVDispatchDelete();
}

// A new script ends with a line feed and replaces the handlers at once; its parse errors go to
// the result; an object whose handler runs keeps its script.
TEST_F(ObjectReferenceTest, TheScriptSetterParsesAndRefusesWhileRunning)
{
    const PropertyCase cases[] = {
        {"set the script of card 2 to \"on hello\" & return & \"put 1 after msg\" & return & \"end hello\"\n"
         "put the script of card 2 & \"|\" & the result & \"|\"\nsend \"hello\" to card 2",
         "on hello\nput 1 after msg\nend hello\n||1"},
        {"set the script of card 2 to \"on hello\" & return & \"put 2\" & return & \"end hello\" & return\n"
         "send \"hello\" to card 2", "2"},
        {"set the script of card 2 to \"on hello\" & return & \"put (\" & return & \"end hello\"\n"
         "put item 1 of the result & \",\" & the number of lines of the script of card 2", "114,3"},
        {"set the script of card 2 to empty\nput the script of card 2 & \"|\"", "|"},
        // Running on the current card, whose own script is the one being set.
        {"set the script of this stack to \"\"", "error 360 449"},
    };
    for (const PropertyCase &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

TEST_F(ObjectReferenceTest, TargetAndOpenMessagesReachTheCard)
{
    EXPECT_EQ(Run("put the target"), "card \"One\"");
    EXPECT_EQ(Run("put the long name of the target"), "card \"One\" of stack \"Main\"");
    EXPECT_EQ(Run("put the short name of me"), "Main");
    EXPECT_EQ(Run("put the name of me"), "stack \"Main\"");
    // The open messages go to the current card, which is then the target.
    Heard().clear();
    ZVStringRef text = Str("on preOpenStack\nput the target & \",\" after msg\nend preOpenStack\n"
                           "on openCard\nput the short name of the target after msg\nend openCard\n");
    ASSERT_TRUE(ZVObjectSetScriptText(stack, text));
    ZVValueRelease(text);
    ASSERT_TRUE(ZVObjectParseScript(stack, false, true));
    ZVVariableSetValue(ZVVariableLookupGlobalWithCString("msg"), reinterpret_cast<ZVValueRef>(ZVEmptyString));
    stack->open();
    EXPECT_EQ(MsgText(), "card \"One\",One");
    stack->close();
}

// A behavior is one plain object reference: it reads back in its stored form, refuses a text
// that names no object (673) or would run code, and refuses a chain back to the object (678).
TEST_F(ObjectReferenceTest, BehaviorIsOneObjectReferenceNeverCode)
{
    std::string ok_id = std::to_string(ok->id), next_id = std::to_string(next->id);
    struct TextCase
    {
        std::string body, expected;
    };
    const TextCase cases[] = {
        {"set the behavior of button \"Next\" of card 2 to \"button id " + ok_id + " of stack \" & quote & \"Main\" & quote\n"
         "put the behavior of button \"Next\" of card 2",
         "button id " + ok_id + " of stack \"Main\""},
        {"set the behavior of button \"OK\" to \"stack \" & quote & \"Main\" & quote\n"
         "put the behavior of button \"OK\"", "stack \"Main\""},
        {"set the behavior of button \"OK\" to empty\nput the behavior of button \"OK\"", ""},
        {"set the behavior of button \"OK\" to \"field \" & quote & \"Missing\" & quote", "error 673 449"},
        // Only a reference is read: a function call, a property, an operator or trailing words
        // are refused before anything is evaluated.
        {"set the behavior of button \"OK\" to \"button (the number of buttons)\"", "error 673 449"},
        {"set the behavior of button \"OK\" to \"button the short name of me\"", "error 673 449"},
        {"set the behavior of button \"OK\" to \"button 1 + 1\"", "error 673 449"},
        {"set the behavior of button \"OK\" to \"button 1 of card 1 junk\"", "error 673 449"},
        {"set the behavior of button \"OK\" to \"put 1\"", "error 673 449"},
        // Next behaves like OK, so OK cannot behave like Next.
        {"set the behavior of button \"OK\" to \"button id " + next_id + " of card 2\"", "error 678 449"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// "save this stack" writes the stack's file under its own name or the file given, unless
// a "saveStackRequest" handler takes the request; a stack without a file name says so.
TEST_F(ObjectReferenceTest, SaveStackWritesItsFileUnlessTheRequestIsTaken)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    char folder[] = "/tmp/zv-save-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string own = std::string(folder) + "/main.zv", other = std::string(folder) + "/other.zv";
    auto head = [](const std::string &path) {
        std::string bytes;
        FILE *file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return std::string("<none>");
        char buffer[4];
        size_t count = fread(buffer, 1, sizeof buffer, file);
        fclose(file);
        return std::string(buffer, count);
    };
    EXPECT_EQ(Run("save this stack\nput the result"), "stack does not have a filename");
    // Saved as a script-only stack: the fixture's controls are stand-ins without a stored form.
    stack->stackbits |= kZVStackByteScriptOnly;
    ZVValueRelease(stack->filename);
    stack->filename = Str(own.c_str());
    const std::string script_only = "\xEF\xBB\xBFs";
    EXPECT_EQ(Run("save this stack\nput the result"), "");
    EXPECT_EQ(head(own), script_only);
    EXPECT_EQ(Run("save stack \"Main\" as \"" + other + "\"\nput the result"), "");
    EXPECT_EQ(head(other), script_only);
    // A handler that takes the request leaves the file alone.
    remove(own.c_str());
    ZVStringRef text = Str("on saveStackRequest\nput \"asked\"\nend saveStackRequest\n"
                           "on test\nsave this stack\nend test\n");
    ASSERT_TRUE(ZVObjectSetScriptText(stack, text));
    ZVValueRelease(text);
    ASSERT_TRUE(ZVObjectParseScript(stack, false, true));
    ZVObjectSend(stack->curcard, ZVNameLookupCString("test"), nullptr, true, false, false);
    EXPECT_EQ(MsgText(), "asked");
    EXPECT_EQ(head(own), "<none>");
    remove(other.c_str());
    remove((own + "~").c_str());
    rmdir(folder);
}

} // namespace

namespace
{

// A stack named by a script is looked for among the stack files of the current main stack, a
// relative file beside the stack's own file.
TEST_F(ObjectReferenceTest, StacksAreFoundThroughTheStackFiles)
{
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    ASSERT_TRUE(ZVDispatchCreate());
    ZVDispatchAddStack(stack);
    char folder[] = "/tmp/zv-stackfiles-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string lib = std::string(folder) + "/lib.zv";
    FILE *file = fopen(lib.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("script \"Lib\"\non hello\nend hello\n", file);
    fclose(file);
    ZVValueRelease(stack->filename);
    stack->filename = Str((std::string(folder) + "/main.zv").c_str());
    EXPECT_EQ(Run("put there is a stack \"Lib\""), "false");
    EXPECT_EQ(Run("set the stackFiles of this stack to \"Lib,lib.zv\"\nput the short name of stack \"Lib\""), "Lib");
    ZVStack *loaded = ZVDispatchFindStackByName(ZVNameLookupCString("Lib"));
    ASSERT_NE(loaded, nullptr);
    // An entry whose file holds no such stack names none.
    EXPECT_EQ(ZVStackFindStackInStackFiles(stack, ZVNameLookupCString("Other")), nullptr);
    ZVDispatchRemoveStack(loaded);
    ZVObjectDelete(loaded);
    ZVDispatchRemoveStack(stack);
    ZVDispatchDelete();
    remove(lib.c_str());
    rmdir(folder);
}

} // namespace
