// The object base class, its rings, weak handles and object references: defaults, flags,
// copies, nested open and close, the destroy step that runs each class's own close work,
// deferred deletion with handles that outlive their objects, and references resolved by id.
#include "object_fixture.h"

#include "system/stream.h"
#include "graphics/pattern_cache.h"
#include "script/object_hosts.h"
#include "script/utilities.h"
#include "objects/object_appearance.h"
#include "objects/property_sets.h"
#include "objects/selection.h"
#include "support/wired_scope.h"

using namespace objtest;

namespace
{

class ObjectTest : public ObjectFixture
{
};

TEST_F(ObjectTest, NewObjectHasTheDefaultsAndKeepsIdZeroUntilOpened)
{
    TestObject *object = MakeObject(nullptr, "o");
    EXPECT_EQ(object->flags, 0x960u);
    EXPECT_EQ(object->borderwidth, 2);
    EXPECT_EQ(object->shadowoffset, 4);
    EXPECT_EQ(object->ink, 3);
    EXPECT_EQ(object->blendlevel, 100);
    // A lone object is a ring of one, linked to itself and not to null.
    EXPECT_EQ(object->next, object);
    EXPECT_EQ(object->prev, object);
    EXPECT_EQ(Text(object->script), "");
    // Opened without an owner it still has no id.
    object->open();
    EXPECT_EQ(object->id, 0u);
    object->close();

    TestStack *stack = MakeStack("s");
    TestObject *owned = new TestObject();
    // The owner is set by hand so that the id is still 0 when open runs; open is then what assigns
    // it.
    owned->owner = stack;
    made.insert(made.begin(), owned);
    EXPECT_EQ(owned->id, 0u);
    owned->open();
    EXPECT_NE(owned->id, 0u);
    owned->close();
}

TEST_F(ObjectTest, ChangeFlagReportsOnlyRealChanges)
{
    TestObject *object = MakeObject(nullptr, "o");
    // A new object is already visible, so switching the flag on changes nothing and returns false.
    EXPECT_FALSE(ZVObjectChangeFlag(object, true, kZVObjectFlagVisible));
    EXPECT_TRUE(ZVObjectChangeFlag(object, false, kZVObjectFlagVisible));
    EXPECT_FALSE(ZVObjectChangeFlag(object, false, kZVObjectFlagVisible));
    EXPECT_EQ(object->flags & kZVObjectFlagVisible, 0u);
    EXPECT_TRUE(ZVObjectChangeStateFlag(object, true, kZVObjectStateSelected));
    EXPECT_FALSE(ZVObjectChangeStateFlag(object, true, kZVObjectStateSelected));
}

TEST_F(ObjectTest, CopyBelongsToTheDefaultStackIsNotSelectedAndHasNoId)
{
    TestStack *stack = MakeStack("home");
    // The source has no owner, so the copy can only get its owner from this global.
    ZVDefaultStack = reinterpret_cast<ZVStack *>(stack);
    TestObject *source = MakeObject(nullptr, "src");
    // The id and the selected state give the copy something to lose; with a fresh source the
    // checks below would pass even if both were copied.
    source->id = 77;
    source->state |= kZVObjectStateSelected;
    ZVObjectSetNameFromCString(source, "Alpha");
    ZVColor red = {0, 65535, 0, 0, 0};
    ASSERT_TRUE(ZVObjectSetColorSlot(source, kZVColorSlotBack, &red, nullptr));
    ASSERT_TRUE(ZVObjectSetPatternSlot(source, kZVColorSlotFore, 1234));

    TestObject *copy = new TestObject(*source);
    made.insert(made.begin(), copy);
    EXPECT_EQ(copy->owner, stack);
    EXPECT_EQ(copy->id, 0u);
    EXPECT_EQ(copy->state & kZVObjectStateSelected, 0u);
    // The name was set as Alpha and is matched as alpha, so the comparison ignores case.
    EXPECT_TRUE(ZVObjectHasName(copy, Name("alpha")));
    ASSERT_NE(ZVObjectGetColorSlot(copy, kZVColorSlotBack), nullptr);
    EXPECT_EQ(ZVObjectGetColorSlot(copy, kZVColorSlotBack)->red, 65535);
    ASSERT_NE(ZVObjectGetPatternSlot(copy, kZVColorSlotFore), nullptr);
    EXPECT_EQ(ZVObjectGetPatternSlot(copy, kZVColorSlotFore)->id, 1234u);
    // The copy must start a ring of its own. Had the links been copied, its next would be the
    // source, whose own links know nothing of the copy.
    EXPECT_EQ(copy->next, copy);
    // The default stack is a global, so it is put back to null to keep this test's stack out of
    // later ones.
    ZVDefaultStack = nullptr;
}

// A cache that counts the uses it gives out; it holds every pattern.
class CountingPatternCache final : public ZVPatternCache
{
public:
    // The reference handed out is only a token, the address of the counter, and it is never read
    // through here. Each Acquire adds one and each Drop takes one away, so held is the number of
    // uses still out.
    ZVPatternRef Acquire(uint32_t, ZVObject *) override
    {
        held++;
        return reinterpret_cast<ZVPatternRef>(&held);
    }
    void Drop(ZVPatternRef) override { held--; }
    bool Holds(ZVPatternRef) override { return true; }
    int held = 0;
};

TEST_F(ObjectTest, NestedOpenKeepsResourcesUntilTheLastClose)
{
    CountingPatternCache cache;
    ZVWiredScope<ZVPatternCache> wired(ZVThePatternCache, &cache);
    TestObject *object = MakeObject(nullptr, "o");
    ASSERT_TRUE(ZVObjectSetPatternSlot(object, kZVColorSlotBack, 500));
    // The pixel starts at 0 and is worked out by open from the top byte of each component: 0x12,
    // 0x34 and 0x56 make 0xFF123456.
    ZVColor color = {0, 0x1200, 0x3400, 0x5600, 0};
    ASSERT_TRUE(ZVObjectSetColorSlot(object, kZVColorSlotFore, &color, nullptr));
    object->open();
    object->open();
    EXPECT_EQ(ZVObjectGetColorSlot(object, kZVColorSlotFore)->pixel, 0xFF123456u) << "the display packs 255 into the top byte";
    // Two opens still hold one pattern use, because only the first open acquires it.
    EXPECT_EQ(cache.held, 1);
    object->close();
    EXPECT_EQ(object->opened, 1u);
    // The first of two closes only lowers the count; dropping the pattern here would take it from
    // the opener that remains.
    EXPECT_EQ(cache.held, 1);
    EXPECT_TRUE(Log().empty());
    object->close();
    EXPECT_EQ(object->opened, 0u);
    EXPECT_EQ(cache.held, 0);
    // The single log line belongs to the last close, the one that does the work.
    ASSERT_EQ(Log().size(), 1u);
    // Closing a closed object does nothing.
    object->close();
    // The count must stay at 0 here; going below it would leave later opens and closes out of
    // step.
    EXPECT_EQ(object->opened, 0u);
}

// The destroy step runs the class's own close before the base's teardown: a virtual call from
// the base destructor alone would reach only the base's close.
TEST_F(ObjectTest, DeletingAnOpenObjectRunsItsOwnCloseFirst)
{
    TestObject *object = MakeObject(nullptr, "x");
    // Forget comes before a delete made by the test itself, so the fixture no longer keeps the
    // object among those it made.
    Forget(object);
    object->open();
    object->open();
    ZVObjectDelete(object);
    // The object was opened twice but logs one close, so deletion closes it completely whatever
    // the count. The destroy line comes first because the close runs from inside that step.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], "x:destroy");
    EXPECT_EQ(Log()[1], "x:close");
}

// The globals that remember an object (the error's object, the one that locked the error
// dialogs, the target, the drag's source and destination) forget it when it is destroyed, and
// keep any other object.
TEST_F(ObjectTest, DestroyingAnObjectClearsTheGlobalsThatPointAtIt)
{
    // The script core's globals hold its objects, the object model's its own.
    auto forgets = [this](auto &global, const char *name) {
        TestObject *object = MakeObject(nullptr, "gone");
        TestObject *other = MakeObject(nullptr, "kept");
        Forget(object);
        global = object;
        ZVObjectDelete(object);
        EXPECT_EQ(global, nullptr) << name;
        // The second half stores an object that survives and deletes an unrelated one, which would
        // catch a teardown that clears the global without comparing.
        global = other;
        TestObject *third = MakeObject(nullptr, "third");
        Forget(third);
        ZVObjectDelete(third);
        EXPECT_EQ(global, other) << name;
        // Left set, the global would carry this object into whatever runs next.
        global = nullptr;
    };
    forgets(ZVErrorObject, "error object");
    forgets(ZVErrorLockObject, "error lock object");
    forgets(ZVTarget, "target");
    forgets(ZVDragSource, "drag source");
    forgets(ZVDragDestination, "drag destination");
}

// Opening an object resolves its font through the text layer's host; deleting it closes its
// sockets through the network layer's host and takes it out of the selection and the undo list,
// and frees its property sets, whichever of them held it.
TEST_F(ObjectTest, OpenAndDeleteReachTheFontTheSocketsTheSelectionAndTheUndoList)
{
    // Static because the member functions of a local class cannot use the enclosing function's
    // automatic variables.
    static std::vector<std::string> calls;
    class Fonts final : public ZVObjectFontHost
    {
    public:
        ZVFont *Find(ZVNameRef, uint16_t, uint16_t, uint32_t) override
        {
            calls.push_back("font");
            // No font is found, so open has to finish without one.
            return nullptr;
        }
        ZVFont *Retain(ZVFont *font) override { return font; }
        void Release(ZVFont *) override {}
        uint32_t GetFlags(ZVFont *) override { return 0; }
        uint32_t Measure(ZVFont *, ZVStringRef) override { return 0; }
        void GetMetrics(ZVFont *, int32_t &r_ascent, int32_t &r_descent) override { r_ascent = r_descent = 0; }
        bool IsRightToLeft(ZVStringRef) override { return false; }
        bool StackWantsFlag(ZVObject *) override { return false; }
    };
    class Sockets final : public ZVObjectSocketHost
    {
    public:
        void CloseOwnedBy(ZVObject *) override { calls.push_back("sockets"); }
    };
    Fonts fonts;
    Sockets sockets;
    ZVWiredScope<ZVObjectFontHost> font_scope(ZVTheObjectFontHost, &fonts);
    ZVWiredScope<ZVObjectSocketHost> socket_scope(ZVTheObjectSocketHost, &sockets);
    struct Case
    {
        bool selected, undo, sets;
    };
    // The cases are no holder, each holder alone, and all three together, so that leaving one list
    // cannot depend on being in another.
    const Case kCases[] = {
        {false, false, false},
        {true, false, false},
        {false, true, false},
        {false, false, true},
        {true, true, true},
    };
    for (const Case &c : kCases)
    {
        // The trace names the failing case by its flags, so 010 is the one with only an undo
        // entry.
        SCOPED_TRACE(std::to_string(c.selected) + std::to_string(c.undo) + std::to_string(c.sets));
        calls.clear();
        TestObject *object = MakeObject(nullptr, "h");
        Forget(object);
        object->open();
        if (c.selected)
            ZVSellistSelect(object, false);
        ZVUndoData *data = nullptr;
        if (c.undo && ZVMemoryNew(data))
        {
            data->kind = kZVUndoMove;
            // The test does not free data after the push; the entry has to go when the object is
            // deleted.
            ASSERT_TRUE(ZVUndolistPush(object, data));
        }
        ZVObjectPropertySet *set = nullptr;
        if (c.sets)
            ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, Name("mySet"), false, set));
        // Checked before the delete, so that the zeros afterwards show a removal and not a list
        // that was empty all along.
        EXPECT_EQ(ZVSellistCount(), c.selected ? 1u : 0u);
        EXPECT_EQ(ZVUndolistCount(), c.undo ? 1u : 0u);
        ZVObjectDelete(object);
        // One font look-up from open, then one socket call from the delete, the same in each case.
        // The property set has no count to check here; its cases only make the delete run with a
        // set present.
        EXPECT_EQ(calls, (std::vector<std::string>{"font", "sockets"}));
        EXPECT_EQ(ZVSellistCount(), 0u);
        EXPECT_EQ(ZVUndolistCount(), 0u);
    }
}

TEST_F(ObjectTest, WeakHandleOutlivesItsObjectThroughDeferredDeletion)
{
    TestObject *object = MakeObject(nullptr, "d");
    Forget(object);
    ZVObjectHandle *first = object->gethandle();
    ZVObjectHandle *second = object->gethandle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Both calls return the same handle and each adds a reference, so every caller owes one
    // release.
    EXPECT_EQ(first->refs, 2u);
    ZVTheWeakHandleHost.Get().HandleRelease(second);

    ZVObjectScheduleDelete(object);
    // Gone at once for the handle, freed only by the main loop's step.
    EXPECT_FALSE(ZVObjectHandleIsValid(first));
    EXPECT_EQ(ZVObjectHandleObject(first), nullptr);
    EXPECT_TRUE(ZVObjectIsScheduledForDelete(object));
    // An empty log shows that the destroy step has not run yet.
    EXPECT_TRUE(Log().empty());
    // After this call the object pointer must not be used; only the handle is still valid to hold.
    ZVObjectFreeScheduled();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "d:destroy");
    // The last holder frees the handle without touching the object.
    ZVTheWeakHandleHost.Get().HandleRelease(first);
}

TEST_F(ObjectTest, RingOperations)
{
    TestObject *a = MakeObject(nullptr, "a");
    TestObject *b = MakeObject(nullptr, "b");
    TestObject *c = MakeObject(nullptr, "c");
    ZVObject *head = nullptr;
    // Appending to an empty ring also sets the head, which later appends leave alone.
    ZVDLListAppendTo<ZVObject>(a, head);
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->next, a);
    ZVDLListAppendTo<ZVObject>(b, head);
    // Insert links before the head and makes the node the new head, while append adds at the end.
    ZVDLListInsertTo<ZVObject>(c, head);
    // c a b
    EXPECT_EQ(head, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->prev, b);
    // Moving the node that is already the head must change nothing.
    ZVDLListMoveToHead<ZVObject>(c, head);
    EXPECT_EQ(head, c);
    ZVDLListMoveToHead<ZVObject>(b, head);
    EXPECT_EQ(head, b);
    EXPECT_EQ(b->next, c);
    // Removing the head passes it on to the next node, and the removed node is linked to itself
    // again, ready for another ring.
    ZVDLListRemove<ZVObject>(b, head);
    EXPECT_EQ(head, c);
    EXPECT_EQ(b->next, b);
    ZVDLListRemove<ZVObject>(c, head);
    ZVDLListRemove<ZVObject>(a, head);
    EXPECT_EQ(head, nullptr);
    // A node destroyed while in a ring leaves the ring well formed.
    ZVDLListAppendTo<ZVObject>(a, head);
    ZVDLListAppendTo<ZVObject>(b, head);
    ZVDLListAppendTo<ZVObject>(c, head);
    Forget(b);
    // Deletion joins the neighbours but is given no head variable. Here b is in the middle, so
    // head still points at a live node.
    ZVObjectDelete(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    ZVDLListRemove<ZVObject>(a, head);
    ZVDLListRemove<ZVObject>(c, head);

    // Append links right after a node; splice links a ring right before it.
    TestObject *d = MakeObject(nullptr, "d");
    // ZVDLListAppend and ZVDLListSplice take nodes and no head, so the test sets the head itself
    // for the removals that follow.
    head = a;
    ZVDLListAppend(a, d); // a d
    ZVDLListSplice(a, c); // a d c (before the head is the end)
    EXPECT_EQ(a->next, d);
    EXPECT_EQ(d->next, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    ZVDLListRemove<ZVObject>(d, head);
    ZVDLListRemove<ZVObject>(c, head);
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->next, a);
}

class CountingVisitor : public ZVObjectVisitor
{
public:
    int objects = 0;
    // Only this callback is overridden, so a count for a field shows that the more specific
    // callbacks fall back to it. Returning true lets the walk continue.
    bool OnObject(ZVObject *) override
    {
        objects++;
        return true;
    }
};

TEST_F(ObjectTest, VisitReachesOnObjectAndAReferenceWithoutControlLetsTheWalkGoOn)
{
    TestStack *stack = MakeStack("s");
    TestObject *card = MakeObject(stack, "card", kZVObjectTypeCard);
    TestObject *field = MakeObject(stack, "field", kZVObjectTypeField);
    CountingVisitor visitor;
    // The field's visit falls back through on control to on object.
    EXPECT_TRUE(visitor.OnField(field));
    EXPECT_TRUE(field->visit(1, 0, &visitor));
    EXPECT_EQ(visitor.objects, 2);
    ZVObjectRef ref;
    ZVObjectRefSetCard(&ref, card);
    // No object has this id, so the visit finds nothing, adds nothing to the count and still
    // returns true.
    ZVObjectRefSetId(&ref, 4242);
    EXPECT_TRUE(ZVObjectRefVisit(&ref, 1, 0, &visitor));
    EXPECT_EQ(visitor.objects, 2);
    // Changing only the id is enough for the next visit to find the field, which brings the count
    // to 3.
    ZVObjectRefSetId(&ref, field->id);
    EXPECT_TRUE(ZVObjectRefVisit(&ref, 1, 0, &visitor));
    EXPECT_EQ(visitor.objects, 3);
}

TEST_F(ObjectTest, DestroyedObjectsScriptRingEntriesAreSkippedThenPurged)
{
    TestObject *kept = MakeObject(nullptr, "kept");
    TestObject *gone = MakeObject(nullptr, "gone");
    ZVScriptRingEntry *first = new ZVScriptRingEntry();
    first->object = gone;
    ZVScriptRingEntry *second = new ZVScriptRingEntry();
    second->object = kept;
    ZVDLListAppendTo(first, ZVFrontScripts);
    ZVDLListAppendTo(second, ZVFrontScripts);
    Forget(gone);
    ZVObjectDelete(gone);
    // Deleting the object marks its entry dead but leaves it linked, so a walk standing on that
    // entry can still move on.
    EXPECT_TRUE(first->dead);
    EXPECT_FALSE(second->dead);
    // The purge takes the dead entry out, so first must not be used after this line. The live
    // entry stays, and the test removes and deletes it.
    ZVScriptRingsPurge();
    ASSERT_EQ(ZVFrontScripts, second);
    EXPECT_EQ(second->next, second);
    ZVDLListRemove(second, ZVFrontScripts);
    delete second;
}

TEST_F(ObjectTest, CardReferencesResolveByIdAndSaveAsFiveBytes)
{
    TestStack *stack = MakeStack("s");
    TestObject *card = MakeObject(stack, "card", kZVObjectTypeCard);
    TestObject *button = MakeObject(stack, "btn", kZVObjectTypeButton);
    // Four different bytes, so the saved order can be read off the stream.
    button->id = 0x01020304;

    ZVObjectRef *ref = new ZVObjectRef();
    ZVObjectRefSetCard(ref, card);
    ZVObjectRefSetId(ref, 0x01020304);
    EXPECT_EQ(ZVObjectRefResolve(ref), button);
    // Forgetting drops only the cached pointer; the id stays, so the reference could be resolved
    // again.
    ZVObjectRefForget(ref);
    EXPECT_EQ(ref->resolved, nullptr);
    EXPECT_EQ(ZVObjectRefGetId(ref), 0x01020304u);
    ZVObjectRefSetId(ref, 999);
    EXPECT_EQ(ZVObjectRefResolve(ref), nullptr);

    ZVObjectRefSetObject(ref, button);
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ZVObjectRefSave(ref, out), 0u);
    void *buffer = nullptr;
    uint32_t length = 0;
    // TakeBuffer hands the bytes to the test, which lets the stream go right away and frees the
    // buffer at the end.
    ASSERT_TRUE(out->TakeBuffer(buffer, length));
    ZVStreamRelease(out);
    ASSERT_EQ(length, 5u);
    const uint8_t *bytes = static_cast<const uint8_t *>(buffer);
    EXPECT_EQ(bytes[0], 7);
    // The id follows the leading byte with its most significant byte first: 01 02 03 04.
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[4], 4);

    ZVObjectRef *loaded = new ZVObjectRef();
    // Loading starts after the leading byte, so it expects just the four bytes of the id.
    ZVStreamHandle *in = ZVMemoryStreamCreate(bytes + 1, 4);
    EXPECT_EQ(ZVObjectRefLoad(loaded, in), 0u);
    EXPECT_EQ(ZVObjectRefGetId(loaded), 0x01020304u);
    ZVStreamRelease(in);
    in = ZVMemoryStreamCreate(bytes + 1, 2);
    // Two bytes are too few for an id, and the load reports it with a non-zero result; 0 means
    // success.
    EXPECT_NE(ZVObjectRefLoad(loaded, in), 0u);
    ZVStreamRelease(in);
    free(buffer);
    delete loaded;
    delete ref;
}

TEST_F(ObjectTest, EffectiveRectAndAlignment)
{
    class Focused : public TestObject
    {
    public:
        uint16_t getfocusborderwidth() override { return 3; }
    };
    Focused *object = new Focused();
    made.insert(made.begin(), object);
    object->rect = ZVRectangle{10, 20, 4, 100};
    // The border of 3 is taken off each side: 10 becomes 13 and 100 becomes 94. The width would be
    // 4 - 6 = -2 and is held at 0.
    ZVRectangle effective = object->getrect(true);
    EXPECT_EQ(effective.x, 13);
    EXPECT_EQ(effective.y, 23);
    EXPECT_EQ(effective.width, 0);
    EXPECT_EQ(effective.height, 94);

    object->rect = ZVRectangle{0, 0, 10, 10};
    ZVObjectAlignToRect(object, ZVRectangle{100, 200, 30, 40}, 3, 10);
    // The 10 wide object is centred on the 30 wide rectangle, 100 + (30 - 10) / 2, and its top
    // sits on the lower edge, 200 + 40.
    EXPECT_EQ(object->rect.x, 110);
    EXPECT_EQ(object->rect.y, 240);
}

} // namespace
