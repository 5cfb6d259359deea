// The selection and undo lists over the small object world: which objects may be selected
// together, deletion with undo records, moves, grouping errors, copy and cut onto a clipboard
// that the test provides, and the messages scripts get ("selectedObjectChanged", "undoChanged").
#include "objects/selection.h"

#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "engine/engine.h"
#include "modules/engine_exec.h"
#include "object_fixture.h"
#include "script/object_services.h"
#include "stacks/card.h"

using namespace objtest;

namespace
{
// A control that can delete itself (it only remembers it) and be put back by undo.
class EditableObject : public TestObject
{
public:
    // Set by deleteobject and flipped by undo; the object's memory is untouched, so a test can
    // still read it after a deletion.
    bool deleted = false;
    int16_t restored_layer = -1;
    bool deleteobject() override
    {
        deleted = true;
        return true;
    }
    // One record serves both directions: a delete record flips the flag, so the first undo turns
    // true into false and the next turns it back. Records of other kinds are only logged, and the
    // log gives the order in which objects were undone.
    void undo(ZVUndoRecord *record) override
    {
        if (record->data->kind == kZVUndoDelete)
        {
            deleted = !deleted;
            restored_layer = record->data->layer;
        }
        Log().push_back(tag + ":undo");
    }
    // Writes exactly two bytes for each call, which gives the copy test a known minimum size. A
    // failed write gives the nonzero result 2, success gives 0.
    uint32_t save(ZVStreamHandle *stream, uint32_t, bool) override
    {
        uint8_t bytes[2] = {uint8_t(type == kZVObjectTypeImage ? 14 : 8), 0};
        return stream->Write(bytes, 2) ? 0 : 2;
    }
};

struct Store
{
    uint32_t type;
    uint32_t bytes;
};
// Both variables are at file scope and outlive a single test, so SetUp has to reset them.
std::vector<Store> s_stored;
bool s_clipboard_works = true;

// The clipboard the test provides: it stores what it is given while it works; no paste.
class TestClipboard final : public ZVSelectionClipboardHost
{
public:
    // The only step that can refuse: with the flag off, a copy or cut fails here before anything
    // is stored.
    bool BeginStore() override { return s_clipboard_works; }
    bool Store(uint32_t type, ZVDataRef data) override
    {
        // The struct needs the leading :: because inside this class plain Store means the method.
        // Only the type and length are kept, so no reference to the data is held after the call.
        s_stored.push_back(::Store{type, ZVDataGetByteCount(data)});
        return true;
    }
    bool EndStore() override { return true; }
    bool GetImageData(ZVObject *, ZVDataRef &r_data) override
    {
        return ZVDataCreateWithBytes((const uint8_t *)"PNG", 3, r_data);
    }
    bool Paste(ZVObject *&r_pasted, bool) override
    {
        r_pasted = nullptr;
        return false;
    }
};

// Without control classes: no copies and no groups are made, a move only takes the rectangle,
// and nothing is snapped, redrawn or closed.
class NoControls final : public ZVSelectionControlHost
{
public:
    ZVObject *CopyControl(ZVObject *) override { return nullptr; }
    // Returning null makes even a permitted grouping come to nothing, which the last part of the
    // grouping test relies on.
    ZVObject *GroupControls(ZVObject *, ZVObject **, uint32_t) override { return nullptr; }
    void MoveControl(ZVObject *control, const ZVRectangle &rect) override { control->rect = rect; }
    void RedrawStack(ZVStack *) override {}
    // Leaving the coordinates alone keeps move offsets exact, so a test can compute the expected
    // rectangle from the pointer positions.
    void SnapToGrid(int16_t &, int16_t &) override {}
    void DropTextSelection() override {}
    void CloseStack(ZVStack *) override {}
};

class SelectionTest : public ObjectFixture
{
protected:
    TestClipboard clipboard;
    NoControls controls;
    // The scopes must be declared after the two hosts they point to: members are destroyed in
    // reverse order, so the hosts outlive their wiring. As members they also span SetUp and
    // TearDown.
    ZVWiredScope<ZVSelectionClipboardHost> clipboard_wired{ZVTheSelectionClipboardHost, &clipboard};
    ZVWiredScope<ZVSelectionControlHost> controls_wired{ZVTheSelectionControlHost, &controls};
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // Has to come before the stacks are made, since both take the dispatcher as their owner.
        ASSERT_TRUE(ZVDispatchCreate());
        stack = MakeStack("main");
        stack->owner = ZVDispatcher;
        other = MakeStack("other");
        other->owner = ZVDispatcher;
        // The card must exist before the buttons, because Editable reads it to set their owner.
        card = MakeObject(stack, "card", kZVObjectTypeCard);
        for (const char *tag : {"b1", "b2", "b3"})
            buttons.push_back(Editable(stack, tag));
        s_stored.clear();
        s_clipboard_works = true;
        // Starts with an empty result, so a message found later was left by the test's own calls.
        ZVResultSetCString("");
    }
    void TearDown() override
    {
        // The fixture deletes its objects itself: their delete records must not.
        for (ZVObject *object : made)
            ZVUndolistRemoveObject(object);
        ZVSelectionFinalize();
        ZVErrorListClear(ZVExecutionErrorList);
        ZVDefaultStack = nullptr;
        ZVDispatchDelete();
        // Runs last because the loop above still needs the objects in made.
        ObjectFixture::TearDown();
    }
    // Objects for the main stack are owned by its card, those for any other stack by the stack
    // itself. The id comes from the stack's own counter, so ids are unique within one stack only
    // as far as they are all drawn from it.
    EditableObject *Editable(TestStack *owner_stack, const char *tag, ZVObjectType type = kZVObjectTypeButton)
    {
        EditableObject *object = new EditableObject();
        object->tag = tag;
        object->type = type;
        object->owner = owner_stack == stack ? static_cast<ZVObject *>(card) : owner_stack;
        object->id = owner_stack->next_id++;
        owner_stack->objects.push_back(object);
        // Goes to the front, so a walk over made meets later objects before earlier ones from this
        // helper.
        made.insert(made.begin(), object);
        return object;
    }
    std::string Global(const char *name)
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
        return variable == nullptr ? "" : Text(ZVVariableGetValue(variable));
    }
    std::string Result()
    {
        ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
        return result == nullptr ? "" : Text(ZVVariableGetValue(result));
    }
    std::string ErrorCodes()
    {
        ZVStringRef text = nullptr;
        if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
            return "<none>";
        std::string all = Text(text), codes;
        ZVValueRelease(text);
        for (size_t start = 0; start < all.size();)
        {
            size_t end = all.find('\n', start);
            // The last line may lack a newline; the end of the text then closes it.
            if (end == std::string::npos)
                end = all.size();
            codes += (codes.empty() ? "" : ",") + all.substr(start, all.find(',', start) - start);
            start = end + 1;
        }
        return codes;
    }
    // Lists the tags in selection order, each followed by a comma, so b1 and b2 give "b1,b2," and
    // no selection gives "". The cast holds because the tests select only TestObject instances,
    // and far fewer than sixteen.
    std::string Selected()
    {
        ZVObject *objects[16];
        uint32_t count = ZVSellistList(objects, 16);
        std::string text;
        for (uint32_t i = 0; i < count; i++)
            text += static_cast<TestObject *>(objects[i])->tag + ",";
        return text;
    }

    TestStack *stack = nullptr, *other = nullptr;
    TestObject *card = nullptr;
    std::vector<EditableObject *> buttons;
};
} // namespace

TEST_F(SelectionTest, ObjectsOfOneStackSelectTogetherAndOthersReplaceThem)
{
    ZVSellistSelect(buttons[0], false);
    ZVSellistSelect(buttons[1], false);
    ZVSellistSelect(card, false);
    // A card may join objects that are already selected; it is only a card selected first that
    // gives way.
    EXPECT_EQ(Selected(), "b1,b2,card,");
    EXPECT_TRUE((buttons[0]->state & kZVObjectStateSelected) != 0);
    // A card first: anything added replaces it.
    ZVSellistSelectOnly(card);
    ZVSellistSelect(buttons[2], false);
    EXPECT_EQ(Selected(), "b3,");
    EXPECT_TRUE((buttons[0]->state & kZVObjectStateSelected) == 0);
    // An object of another stack replaces the selection too.
    EditableObject *elsewhere = Editable(other, "x");
    ZVSellistSelect(elsewhere, false);
    EXPECT_EQ(Selected(), "x,");
    ZVSellistRemove(elsewhere, false);
    EXPECT_EQ(ZVSellistCount(), 0u);
    EXPECT_TRUE((elsewhere->state & kZVObjectStateSelected) == 0);
}

TEST_F(SelectionTest, ScriptsHearOfSelectionChangesAndUndoRecords)
{
    // Both scripts append to the same global, so one string shows which object heard what and in
    // which order. The button's handler does not pass the message on, so the stack stays silent
    // while the button is selected.
    SetScript(buttons[0], "on selectedObjectChanged\nglobal gLog\nput \"sel \" & the short name of me & \",\" after gLog\n"
                          "end selectedObjectChanged\non undoChanged\nglobal gLog\nput \"undo,\" after gLog\n"
                          "end undoChanged");
    ZVObjectSetNameFromCString(buttons[0], "first");
    SetScript(stack, "on selectedObjectChanged\nglobal gLog\nput \"stack,\" after gLog\nend selectedObjectChanged");
    // Passes true, unlike the other tests, and expects the button's handler to run.
    ZVSellistSelect(buttons[0], true);
    EXPECT_EQ(Global("gLog"), "sel first,");
    ZVSellistDeleteSelected();
    // The record is pushed (undoChanged to the object), then the stack hears of the change.
    EXPECT_EQ(Global("gLog"), "sel first,undo,stack,");
}

TEST_F(SelectionTest, DeletingAndUndoingKeepsTheRecordsForASecondUndo)
{
    ZVSellistSelect(buttons[0], false);
    ZVSellistSelect(buttons[2], false);
    // With no records yet, undo reports false.
    EXPECT_FALSE(ZVUndolistUndo());
    ASSERT_TRUE(ZVSellistDeleteSelected());
    EXPECT_TRUE(buttons[0]->deleted && buttons[2]->deleted && !buttons[1]->deleted);
    EXPECT_EQ(ZVSellistCount(), 0u);
    // Deleted objects are not deselected by their nodes: they live in the records.
    EXPECT_EQ(ZVUndolistCount(), 2u);
    // Records follow selection order, so b1 comes before b3 until an undo reverses them.
    EXPECT_EQ(ZVUndolistFirstObject(), buttons[0]);
    EXPECT_EQ(ZVUndolistFirstData()->kind, kZVUndoDelete);
    Log().clear();
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_FALSE(buttons[0]->deleted || buttons[2]->deleted);
    EXPECT_EQ(Log(), (std::vector<std::string>{"b1:undo", "b3:undo"}));
    // The records stay, reversed: a second undo runs them the other way.
    Log().clear();
    ASSERT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(Log(), (std::vector<std::string>{"b3:undo", "b1:undo"}));
    // Undo records of objects being destroyed go with them (not deleting them twice).
    ZVUndolistRemoveObject(buttons[2]);
    ZVUndolistRemoveObject(buttons[0]);
    EXPECT_EQ(ZVUndolistCount(), 0u);
    // With nothing selected there is nothing to delete.
    EXPECT_FALSE(ZVSellistDeleteSelected());
}

TEST_F(SelectionTest, AMoveBackToTheStartLeavesTheOldRecords)
{
    buttons[0]->rect = {10, 10, 20, 20};
    buttons[1]->rect = {50, 10, 20, 20};
    buttons[1]->flags |= kZVObjectFlagLockLocation;
    ZVSellistSelect(buttons[0], false);
    ZVSellistSelect(buttons[1], false);
    ZVSellistSetStartPoint(100, 100, false);
    ZVSellistMoveTo(105, 103);
    ZVSellistMoveTo(107, 104);
    // The offset is the total from the start point, not the sum of both calls: 107 - 100 = 7 gives
    // 10 + 7 = 17, and 104 - 100 = 4 gives 14. Adding 5 and 7 would give 22.
    EXPECT_EQ(buttons[0]->rect.x, 17);
    EXPECT_EQ(buttons[0]->rect.y, 14);
    EXPECT_EQ(buttons[1]->rect.x, 50); // its location is locked
    ASSERT_TRUE(ZVSellistEndMove());
    // The locked button gets a record as well, although it did not move.
    ASSERT_EQ(ZVUndolistCount(), 2u);
    EXPECT_EQ(ZVUndolistFirstData()->dx, 7);
    EXPECT_EQ(ZVUndolistFirstData()->dy, 4);
    ZVSellistSetStartPoint(100, 100, false);
    ZVSellistMoveTo(120, 120);
    ZVSellistMoveTo(100, 100);
    // The pointer went out by 20 and came back, so the total offset is zero: the end of the move
    // reports false, adds no record and leaves the two earlier ones in place.
    EXPECT_FALSE(ZVSellistEndMove());
    EXPECT_EQ(ZVUndolistCount(), 2u);
    EXPECT_EQ(buttons[0]->rect.x, 17);
}

TEST_F(SelectionTest, GroupingRefusesSharedGroupsAndMixedOwners)
{
    EditableObject *group = Editable(stack, "g", kZVObjectTypeGroup);
    group->flags |= kZVGroupFlagShared;
    ZVSellistSelect(buttons[0], false);
    ZVSellistSelect(group, false);
    EXPECT_FALSE(ZVSellistGroup(3, 4));
    EXPECT_EQ(ErrorCodes(), "723");
    EXPECT_EQ(Selected(), "b1,g,");
    ZVErrorListClear(ZVExecutionErrorList);
    // Clearing the flag lets the next attempt get past the shared group check and reach the owner
    // check.
    group->flags &= ~kZVGroupFlagShared;
    // b2 now belongs to the group while b1 and the group belong to the card, so the selection has
    // two different owners.
    buttons[1]->owner = group;
    ZVSellistSelect(buttons[1], false);
    EXPECT_FALSE(ZVSellistGroup(3, 4));
    EXPECT_EQ(ErrorCodes(), "782");
    // Without a group layer nothing is grouped and the selection stays.
    ZVErrorListClear(ZVExecutionErrorList);
    // Leaves b1 and the group, both owned by the card, so both checks pass and the false result
    // comes from the control host, with no error recorded.
    ZVSellistRemove(buttons[1], false);
    EXPECT_FALSE(ZVSellistGroup(3, 4));
    EXPECT_EQ(ErrorCodes(), "");
    EXPECT_EQ(Selected(), "b1,g,");
}

TEST_F(SelectionTest, CopyPutsThePickleAndForOneImageItsDataOnTheClipboard)
{
    // An empty selection has nothing to copy and reports false.
    EXPECT_FALSE(ZVSellistCopy());
    EditableObject *image = Editable(stack, "i", kZVObjectTypeImage);
    ZVSellistSelect(image, false);
    EXPECT_TRUE(ZVSellistCopy());
    ASSERT_EQ(s_stored.size(), 2u);
    EXPECT_EQ(s_stored[0].type, kZVClipboardTypeObjects);
    EXPECT_EQ(s_stored[1].type, kZVClipboardTypeImage);
    s_stored.clear();
    // A second object ends the single image case, so only the object data is stored this time.
    ZVSellistSelect(buttons[0], false);
    EXPECT_TRUE(ZVSellistCopy());
    ASSERT_EQ(s_stored.size(), 1u);
    // Two units, each with three renditions of its object.
    EXPECT_GT(s_stored[0].bytes, 2u * (12 + 3 * (1 + 2 + 1)));
}

TEST_F(SelectionTest, ACutThatCannotReachTheClipboardKeepsTheSelection)
{
    ZVSellistSelect(buttons[0], false);
    s_clipboard_works = false;
    EXPECT_FALSE(ZVSellistCopy());
    EXPECT_EQ(Result(), "can't write to clipboard");
    // Cleared so that the same message after the cut must come from the cut, not from the copy
    // before it.
    ZVResultSetCString("");
    EXPECT_FALSE(ZVSellistCut());
    EXPECT_EQ(Result(), "can't write to clipboard");
    // The cut stores before it deletes, so a refused store leaves the object and the selection as
    // they were.
    EXPECT_FALSE(buttons[0]->deleted);
    EXPECT_EQ(Selected(), "b1,");
    s_clipboard_works = true;
    ZVResultSetCString("");
    EXPECT_TRUE(ZVSellistCut());
    EXPECT_TRUE(buttons[0]->deleted);
    EXPECT_EQ(ZVSellistCount(), 0u);
    EXPECT_TRUE(ZVObjectIsScheduledForDelete(buttons[0]));
    Forget(buttons[0]);
}
