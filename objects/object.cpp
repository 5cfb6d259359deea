// The object base class: construction and copy, the open and close counting, the destroy step
// that runs before deletion, the deferred deletion ring the main loop empties, and the base
// behaviour of the virtual operations.
#include "objects/object.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "display/display_colors.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "graphics/pattern_cache.h"
#include "objects/object_appearance.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "objects/parent_scripts.h"
#include "objects/property_redraw.h"
#include "objects/property_sets.h"
#include "objects/selection.h"
#include "script/debugger.h"
#include "script/handler_list.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "objects/stack_object_services.h"

// While this is true, the last close of an object also frees its handler list, provided neither
// the object nor the list is in use.
bool ZVObjectScriptFreeing = true;
ZVObject *ZVDragSource = nullptr;
ZVObject *ZVDragDestination = nullptr;
uint32_t ZVDragAction = 0;
uint32_t ZVAllowableDragActions = 2;
ZVScriptRingEntry *ZVBackScripts = nullptr;
// Table and count belong together and start as null and 0; the base getpropertytable hands out
// both as they are, so set them together.
const ZVPropertyInfo *ZVObjectPropertyTable = nullptr;
uint32_t ZVObjectPropertyTableCount = 0;

ZVWired<ZVObjectSocketHost> ZVTheObjectSocketHost("the object socket host");

namespace
{
// The objects waiting for the main loop to free them.
ZVObject *s_deletion_ring = nullptr;

// The stack an object belongs to, for the id cache: its own answer, else the default stack.
ZVStack *StackOf(ZVObject *object)
{
    ZVStack *stack = object->getstack();
    return stack != nullptr ? stack : ZVDefaultStack;
}

// The format must hold exactly one %s, which takes the object's name. A missing name, or one that
// cannot be converted to UTF-8, prints as empty text rather than stopping the report.
void PrintProgrammingFault(const char *format, ZVObject *object)
{
    char *text = nullptr;
    uint32_t count = 0;
    if (object->name == nullptr || !ZVStringConvertToUTF8(ZVNameGetString(object->name), text, count))
        text = nullptr;
    fprintf(stderr, format, text != nullptr ? text : "");
    ZVMemoryDeallocate(text);
}
} // namespace

// ---- Construction ---------------------------------------------------------------------------------

ZVObject::ZVObject()
    : id(0), owner(nullptr), name(ZVValueRetain(ZVEmptyName)), flags(kZVObjectFlagsDefault), rect{0, 0, 0, 0},
      colors(nullptr), colornames(nullptr), script(ZVValueRetain(ZVEmptyString)), patterns(nullptr),
      handlerlist(nullptr), propsets(nullptr), state(0), textheight(0), slotbits(0), colorcount(0),
      patterncount(0), altid(0), handledbits(0), inusecount(0), borderwidth(2), shadowoffset(4), ink(3),
      moreflags(0), blendlevel(100), fontattrflags(0), cacheflags(0), behaviorflags(0),
      tooltip(ZVValueRetain(ZVEmptyString)), parentscript(nullptr), weakhandle(nullptr), opened(0), font(nullptr),
      fontattrs(nullptr), effects(nullptr), layermode(0)
{
}

// A copy begins closed and unselected, with id 0, so its first open gives it an id of its own. The
// handler list, weak handle and resolved font belong to the source and start empty here. An
// ownerless source gives a copy owned by the default stack. Names, script, tooltip and effects are
// shared by taking a reference.
ZVObject::ZVObject(const ZVObject &source)
    : ZVDLList(), id(0), owner(source.owner != nullptr ? source.owner : reinterpret_cast<ZVObject *>(ZVDefaultStack)),
      name(ZVValueRetain(source.name)), flags(source.flags), rect(source.rect), colors(nullptr), colornames(nullptr),
      script(ZVValueRetain(source.script)), patterns(nullptr), handlerlist(nullptr), propsets(nullptr),
      state(source.state & ~kZVObjectStateSelected), textheight(source.textheight), slotbits(source.slotbits),
      colorcount(0), patterncount(0), altid(source.altid), handledbits(0), inusecount(0),
      borderwidth(source.borderwidth), shadowoffset(source.shadowoffset), ink(source.ink),
      moreflags(source.moreflags), blendlevel(source.blendlevel), fontattrflags(source.fontattrflags), cacheflags(0),
      behaviorflags(0), tooltip(ZVValueRetain(source.tooltip)), parentscript(nullptr), weakhandle(nullptr), opened(0),
      font(nullptr), fontattrs(nullptr), effects(source.effects != nullptr ? ZVValueRetain(source.effects) : nullptr),
      layermode(source.layermode)
{
    // The colour records are copied and their names shared; a copy that cannot get its arrays
    // has no colours rather than half of them.
    if (source.colorcount > 0 && ZVMemoryNewArray(source.colorcount, colors) &&
        ZVMemoryNewArray(source.colorcount, colornames))
    {
        // The count is set only once both arrays exist, so every index below colorcount is valid
        // in colors and in colornames alike.
        colorcount = source.colorcount;
        for (uint32_t i = 0; i < colorcount; i++)
        {
            colors[i] = source.colors[i];
            colornames[i] = source.colornames != nullptr && source.colornames[i] != nullptr ? ZVValueRetain(source.colornames[i]) : nullptr;
        }
    }
    else if (source.colorcount > 0)
    {
        // The first allocation may have succeeded before the second failed, so the colour array is
        // given back here.
        ZVMemoryDeleteArray(colors);
        colors = nullptr;
        // The low byte of slotbits marks the colour slots and the high byte the pattern slots.
        // Clearing the low byte keeps the mask in step with a colorcount of 0 while the pattern
        // slots stay marked.
        slotbits &= 0xff00;
    }
    // Pattern ids only: the resolved patterns are taken again when the copy opens.
    if (source.patterncount > 0 && ZVMemoryNewArray(source.patterncount, patterns))
    {
        patterncount = source.patterncount;
        for (uint32_t i = 0; i < patterncount; i++)
        {
            patterns[i].id = source.patterns[i].id;
            patterns[i].image = source.patterns[i].image;
        }
    }
    else if (source.patterncount > 0)
        slotbits &= 0x00ff;

    propsets = nullptr;
    // The copied sets are built on a local pointer and attached only when the whole copy succeeds;
    // otherwise the new object has none.
    ZVObjectPropertySet *first = nullptr;
    if (ZVObjectCopyPropSets(const_cast<ZVObject *>(&source), first))
        propsets = first;
    // The use record is cloned for the new object rather than shared, because each object frees
    // its own use when it is destroyed.
    if (source.parentscript != nullptr)
        parentscript = ZVParentScriptUseClone(source.parentscript, this);

    fontattrflags = source.fontattrflags;
    // The low three flag bits describe what the fontattrs record holds, so they survive only if
    // the copy gets a record. Without one they are cleared and the other bits are kept: flags of
    // 13 become 8.
    if ((source.fontattrflags & 7) != 0 && source.fontattrs != nullptr && ZVMemoryNew(fontattrs))
    {
        if ((source.fontattrflags & kZVObjectFontAttrName) != 0 && source.fontattrs->name != nullptr)
            fontattrs->name = ZVValueRetain(source.fontattrs->name);
        if ((source.fontattrflags & kZVObjectFontAttrStyle) != 0)
            fontattrs->style = source.fontattrs->style;
        if ((source.fontattrflags & kZVObjectFontAttrSize) != 0)
            fontattrs->size = source.fontattrs->size;
    }
    else
        fontattrflags &= uint8_t(~7);
}

// ---- Destruction ----------------------------------------------------------------------------------

void ZVObjectDestruct(ZVObject *object)
{
    // This step can be reached twice for one object, first through destroy() and again from the
    // destructor. The flag makes the second run do nothing, so no reference is released twice.
    if (object->destroyed)
        return;
    // Set before any other work, because close() and the calls below may lead back here for the
    // same object.
    object->destroyed = true;

    // The class's own close runs as long as the object is open; a close that does not count
    // down is finished by the base's.
    while (object->opened > 0)
    {
        // The count is remembered so that each turn of the loop is sure to lower it. With opened
        // at 2, a close() that leaves it at 2 is followed by the base close, which makes it 1, and
        // the next turn brings it to 0.
        uint32_t before = object->opened;
        object->close();
        if (object->opened >= before)
            ZVObjectBaseClose(object);
    }

    if (object->fontattrs != nullptr)
    {
        ZVValueRelease(object->fontattrs->name);
        ZVMemoryDelete(object->fontattrs);
        object->fontattrs = nullptr;
    }
    object->fontattrflags &= uint8_t(~7);

    ZVObjectHandleDetach(object);

    // This drops the object's use of another object as its parent script. The step at the end of
    // the function deals with the opposite case, where this object serves as a parent script
    // itself.
    if (object->parentscript != nullptr)
    {
        ZVParentScriptUseFree(object->parentscript);
        object->parentscript = nullptr;
    }

    ZVDebugClearBreakpoints(object);
    if (ZVErrorObject == object)
        ZVErrorObject = nullptr;
    // Globals that remember the object must not outlive it.
    if (ZVErrorLockObject == object)
        ZVErrorLockObject = nullptr;
    if (ZVTarget == object)
        ZVTarget = nullptr;
    if (ZVDragSource == object)
        ZVDragSource = nullptr;
    if (ZVDragDestination == object)
        ZVDragDestination = nullptr;

    // For an object that was open, the base close has already done this; the check here catches
    // one that was selected without being open.
    if ((object->state & kZVObjectStateSelected) != 0)
    {
        ZVSellistRemove(object, true);
        object->state &= ~kZVObjectStateSelected;
    }
    ZVTheObjectSocketHost.Get().CloseOwnedBy(object);
    ZVTheDisplayHost.Get().CancelMessage(object, nullptr);
    // The ring entries are only marked here, not unlinked, so a walk over a ring that is under way
    // keeps its links. ZVScriptRingsPurge frees them later.
    ZVScriptRingMarkDead(ZVFrontScripts, object);
    ZVScriptRingMarkDead(ZVBackScripts, object);
    ZVUndolistRemoveObject(object);

    if (object->handlerlist != nullptr)
    {
        delete object->handlerlist;
        object->handlerlist = nullptr;
    }
    ZVValueRelease(object->name);
    object->name = nullptr;
    // The names must go before the arrays and the count are cleared below, since the loop needs
    // both to find them.
    for (uint32_t i = 0; object->colornames != nullptr && i < object->colorcount; i++)
        ZVValueRelease(object->colornames[i]);
    ZVValueRelease(object->script);
    object->script = nullptr;
    ZVMemoryDeleteArray(object->colors);
    ZVMemoryDeleteArray(object->colornames);
    ZVMemoryDeleteArray(object->patterns);
    // The fields are reset because the object itself still exists until it is deleted, and code
    // that runs in between must find empty slots instead of freed arrays.
    object->colors = nullptr;
    object->colornames = nullptr;
    object->patterns = nullptr;
    object->colorcount = 0;
    object->patterncount = 0;
    object->slotbits = 0;
    ZVObjectDeletePropSets(object);
    object->propsets = nullptr;
    ZVValueRelease(object->tooltip);
    object->tooltip = nullptr;
    ZVValueRelease(object->effects);
    object->effects = nullptr;

    // Finding the right cache goes through getstack(), which follows the owner chain, so the owner
    // must still be alive when an object is destroyed. The flag is cleared so that the entry is
    // dropped only once.
    if ((object->cacheflags & kZVObjectCacheFlagInIdCache) != 0)
    {
        ZVTheObjectStackHost.Get().DropFromIdCache(StackOf(object), object);
        object->cacheflags &= uint8_t(~kZVObjectCacheFlagInIdCache);
    }
    if ((object->behaviorflags & kZVObjectBehaviorFlagIsParentScript) != 0)
    {
        ZVParentScriptReleaseObject(object);
        object->behaviorflags &= uint8_t(~kZVObjectBehaviorFlagIsParentScript);
    }
    // The node unlinks itself from its ring in its own destructor.
}

void ZVObject::destroy() { ZVObjectDestruct(this); }

ZVObject::~ZVObject()
{
    // Reached without ZVObjectDelete only the base's part can run here.
    ZVObjectDestruct(this);
}

// The virtual destroy() runs while the object is still of its full class, so overrides of close()
// and getstack() are still reached from the destroy step. In the destructor those calls would get
// only the base versions. Null is accepted and ignored.
void ZVObjectDelete(ZVObject *object)
{
    if (object == nullptr)
        return;
    if (!object->destroyed)
        object->destroy();
    delete object;
}

// ---- Deferred deletion ------------------------------------------------------------------------------

void ZVObjectScheduleDelete(ZVObject *object)
{
    // An object already waiting is left alone; adding it twice would corrupt the ring.
    if (object == nullptr || ZVObjectIsScheduledForDelete(object))
        return;
    // A node still linked elsewhere would join two rings into one.
    if (object->next != object)
    {
        // Only a local pointer is passed as the ring's head. A list head kept elsewhere that
        // points at this object is not moved on, so the caller must have taken care of that
        // beforehand.
        ZVDLList *alone = object;
        ZVDLListRemove(alone, alone);
    }
    ZVDLListAppendTo(object, s_deletion_ring);
    // The handle and the id cache entry go now rather than at deletion, so neither leads to an
    // object that is only waiting to be freed.
    ZVObjectHandleDetach(object);
    if ((object->cacheflags & kZVObjectCacheFlagInIdCache) != 0)
    {
        ZVTheObjectStackHost.Get().DropFromIdCache(StackOf(object), object);
        object->cacheflags &= uint8_t(~kZVObjectCacheFlagInIdCache);
    }
}

// The answer comes from a walk over the whole ring, so its cost grows with the number of waiting
// objects. Only the address is compared, and the object itself is not read.
bool ZVObjectIsScheduledForDelete(ZVObject *object)
{
    if (s_deletion_ring == nullptr)
        return false;
    ZVObject *node = s_deletion_ring;
    do
    {
        if (node == object)
            return true;
        node = ZVDLListNext(node);
    } while (node != s_deletion_ring);
    return false;
}

// The ring is taken off the global before the first deletion, which bounds the pass to the objects
// that were waiting when it began.
void ZVObjectFreeScheduled()
{
    // Destructors may schedule more objects: those wait for the next pass.
    ZVObject *ring = s_deletion_ring;
    s_deletion_ring = nullptr;
    while (ring != nullptr)
    {
        // Removing the head moves ring on to the next object, or to null after the last, and the
        // object is unlinked before it is deleted.
        ZVObject *object = ZVDLListRemove(ring, ring);
        ZVObjectDelete(object);
    }
}

// ---- Opening and closing ----------------------------------------------------------------------------

void ZVObjectBaseOpen(ZVObject *object)
{
    // Only the step from 0 to 1 does the work below; further opens just count, and each needs a
    // matching close.
    if (object->opened++ != 0)
        return;
    // An id of 0 means none has been given yet. An object without an owner keeps 0, and an id that
    // is already set is kept across later opens.
    if (object->id == 0 && object->owner != nullptr)
        object->id = ZVTheObjectStackHost.Get().NewId(object->getstack());
    if (object->font == nullptr)
        ZVObjectResolveFont(object);
    // Colours are packed on opening; a colour set while the object is open is packed by
    // ZVObjectSetColorSlot instead.
    for (uint32_t i = 0; i < object->colorcount; i++)
        ZVColorPack(object->colors[i]);
    for (uint32_t i = 0; i < object->patterncount; i++)
        if (object->patterns[i].pattern == nullptr)
            object->patterns[i].pattern = ZVThePatternCache.Get().Acquire(object->patterns[i].id, object);
}

void ZVObjectBaseClose(ZVObject *object)
{
    // A close on an object that is not open returns at the first test, which keeps the unsigned
    // count from wrapping below 0. From 2, the first close leaves 1 and returns, and the second
    // reaches 0 and goes on to release what opening took.
    if (object->opened == 0 || --object->opened != 0)
        return;
    if ((object->state & kZVObjectStateMenuOpen) != 0)
        object->closemenu(false, true);
    for (uint32_t i = 0; i < object->patterncount; i++)
        ZVPatternCacheRelease(object->patterns[i].pattern);
    ZVObjectReleaseFont(object);
    if ((object->state & kZVObjectStateSelected) != 0)
    {
        ZVSellistRemove(object, true);
        object->state &= ~kZVObjectStateSelected;
    }
    if (ZVDragSource == object)
        ZVDragSource = nullptr;
    if (ZVDragDestination == object)
        ZVDragDestination = nullptr;
    // Both use counts must be 0, since deleting the list while one of its handlers runs would pull
    // the code from under it.
    if (ZVObjectScriptFreeing && object->inusecount == 0 && object->handlerlist != nullptr &&
        object->handlerlist->in_use == 0)
    {
        delete object->handlerlist;
        object->handlerlist = nullptr;
    }
}

// ---- The virtual operations' base behaviour ------------------------------------------------------------

ZVObjectType ZVObject::gettype() { return kZVObjectTypeNone; }
const char *ZVObject::gettypename() { return "control"; }
const ZVPropertyInfo *ZVObject::getpropertytable(uint32_t &r_count)
{
    r_count = ZVObjectPropertyTableCount;
    return ZVObjectPropertyTable;
}
const ZVPropertyInfo *ZVObject::getextrapropertytable(uint32_t &r_count)
{
    r_count = 0;
    return nullptr;
}
// The base offers only itself to the visitor and ignores both numbers; the visitor's answer is
// passed back unchanged.
bool ZVObject::visit(uint32_t, uint32_t, ZVObjectVisitor *visitor) { return visitor->OnObject(this); }
// The object record's readers and writers come with the stack file.
uint32_t ZVObject::save(ZVStreamHandle *, uint32_t, bool) { return kZVStreamStatusError; }
// Having no extended data counts as success, whereas the plain save of the base reports an error.
// The same holds for loadextended and load.
uint32_t ZVObject::saveextended(ZVStreamHandle *, uint32_t) { return kZVStreamStatusNormal; }
uint32_t ZVObject::load(ZVStreamHandle *, uint32_t) { return kZVStreamStatusError; }
uint32_t ZVObject::loadextended(ZVStreamHandle *, uint32_t, uint32_t) { return kZVStreamStatusNormal; }
void ZVObject::open() { ZVObjectBaseOpen(this); }
void ZVObject::close() { ZVObjectBaseClose(this); }
void ZVObject::focusin() {}
// The object accepts the focus only if traversal is on, it does not have the focus yet, it is not
// disabled, and it is visible or invisible objects are being shown. Nothing is changed here; the
// result is only an answer.
bool ZVObject::focusnext(bool)
{
    return (flags & kZVObjectFlagTraversalOn) != 0 && (state & kZVObjectStateFocused) == 0 &&
           ((flags & kZVObjectFlagVisible) != 0 || ZVShowInvisibles) && (flags & kZVObjectFlagDisabled) == 0;
}
// A single object has no direction to move in, so both ways use the same test. The qualified call
// stays with the base version even when a class overrides focusnext.
bool ZVObject::focusprevious(bool bottom) { return ZVObject::focusnext(bottom); }
void ZVObject::focusout() {}
// The input events' base behaviour is in object_events.cpp.
void ZVObject::takemousefocus(ZVObject *child)
{
    // The request climbs the owner chain until a class overrides this, and ends without effect at
    // an object that has no owner.
    if (owner != nullptr)
        owner->takemousefocus(child);
}
void ZVObject::mouseleave() {}
bool ZVObject::doubledown(uint16_t) { return false; }
bool ZVObject::doubleup(uint16_t) { return false; }
uint16_t ZVObject::getfocusborderwidth() { return 0; }
void ZVObject::applyrect(const ZVRectangle &p_rect) { rect = p_rect; }
void ZVObject::select() { state |= kZVObjectStateSelected; }
void ZVObject::deselect() { state &= ~kZVObjectStateSelected; }
bool ZVObject::deleteobject()
{
    // Clearing the flag here keeps the later destroy step from releasing the parent script role a
    // second time.
    if ((behaviorflags & kZVObjectBehaviorFlagIsParentScript) != 0)
    {
        ZVParentScriptReleaseObject(this);
        behaviorflags &= uint8_t(~kZVObjectBehaviorFlagIsParentScript);
    }
    return true;
}
void ZVObject::paste() { PrintProgrammingFault("Object: ERROR tried to paste %s\n", this); }
void ZVObject::undo(ZVUndoRecord *) { PrintProgrammingFault("Object: ERROR tried to undo %s\n", this); }
void ZVObject::discardundo(ZVUndoRecord *) {}
// The question climbs from owner to owner until a class answers for itself. A chain that ends
// without such an answer gives the default stack, which callers in this file still check for null.
ZVStack *ZVObject::getstack() { return owner != nullptr ? owner->getstack() : ZVDefaultStack; }

// The object's step of the message path: its parent scripts and own handler, then its owner.
ZVExecStatus ZVObject::handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from)
{
    if (kind < kZVHandlerKindMessage || kind > kZVHandlerKindCount)
        return kZVExecStatusNotHandled;
    return ZVObjectBaseHandle(this, kind, message, parameters, ZVObjectFrom(pass_from));
}
void ZVObject::recompute() {}

// ---- The script core's calls ------------------------------------------------------------------

ZVWindowRef ZVObject::getstackwindow()
{
    ZVStack *stack = getstack();
    return stack != nullptr ? ZVTheObjectStackHost.Get().GetWindow(stack) : nullptr;
}
// A card id of 0 asks for the stack's current card.
ZVCard *ZVObject::getcard(uint32_t card_id) { return ZVObjectFindCard(this, card_id); }
uint8_t ZVObject::getparentscriptflags() { return behaviorflags; }
// Nothing watches a property change made through a chunk or a custom property.
void ZVObject::notepropertychanged(uint32_t) {}
ZVRectangle ZVObject::getstoredrect() { return rect; }
// A control's layer is told, so the step reaches the screen.
void ZVObject::moverect(const ZVRectangle &r)
{
    // This relies on the order of the type values: kZVObjectTypeGroup and everything above it goes
    // through the redraw host, and lower types just take the rectangle.
    if (gettype() >= kZVObjectTypeGroup)
        ZVTheObjectRedrawHost.Get().SetRect(this, r);
    else
        applyrect(r);
}

// The owner field; the stacks' classes answer with the card through which a control was reached
// and with a substack's main stack.
bool ZVObject::getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part)
{
    // On false neither output is written, so the caller must not read them.
    if (owner == nullptr)
        return false;
    r_owner = owner;
    r_part = part;
    return true;
}

bool ZVObject::getchunktext(ZVExecContext &ctxt, uint32_t, ZVValueRef &)
{
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorChunkNoText);
    return false;
}
// Unlike getchunktext, this refuses without raising a script error, so the return value is the
// only sign of failure.
bool ZVObject::putchunktext(ZVExecContext &, uint32_t, ZVStringRef, int32_t, int32_t) { return false; }
bool ZVObject::getchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &, uint32_t, ZVNameRef, bool, bool, ZVExecValue &)
{
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyNotFound);
    return false;
}
bool ZVObject::setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &, uint32_t, ZVNameRef, bool, bool,
                                ZVExecValue &x_value)
{
    // The value is used up even though the call fails, so the caller must not free it again.
    ZVExecValueFree(x_value);
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
    return false;
}
bool ZVObject::gettextrangeoffunction(uint32_t, int32_t &, int32_t &) { return false; }
bool ZVObject::getshape(ZVObjectShape &r_shape)
{
    r_shape = ZVObjectShape();
    r_shape.type = kZVObjectShapeRectangle;
    r_shape.bounds = rect;
    return true;
}
void ZVObject::releaseshape(ZVObjectShape &) {}
bool ZVObject::setinheritedfont(ZVFont *inherited) { return ZVObjectBaseSetInheritedFont(this, inherited); }
ZVRectangle ZVObject::getrect(bool effective)
{
    // The plain rectangle includes the focus border; the effective one is inset by that border on
    // all four sides.
    if (!effective)
        return rect;
    int32_t inset = getfocusborderwidth();
    ZVRectangle r = rect;
    r.x = int16_t(r.x + inset);
    r.y = int16_t(r.y + inset);
    // The test keeps a small object from wrapping round in the unsigned width. With an inset of 3,
    // a width of 100 becomes 94, while a width of 5 becomes 0 instead of a huge number made from
    // -1.
    r.width = uint16_t(int32_t(r.width) > 2 * inset ? r.width - 2 * inset : 0);
    r.height = uint16_t(int32_t(r.height) > 2 * inset ? r.height - 2 * inset : 0);
    return r;
}
void ZVObject::relayerchild(ZVObject *, ZVObject *) {}
// The base holds no children, so the child operations do nothing, and saving or loading children
// is an error.
void ZVObject::removechild(ZVObject *) {}
void ZVObject::insertchild(ZVObject *, ZVObject *) {}
bool ZVObject::imagechanged(ZVObject *, bool) { return false; }
bool ZVObject::recomputerect(bool) { return false; }
bool ZVObject::refersto(uint32_t, bool) { return false; }
uint32_t ZVObject::savechildren(ZVStreamHandle *, uint32_t) { return kZVIOStatusError; }
uint32_t ZVObject::loadchildren(ZVStreamHandle *, uint32_t) { return kZVIOStatusError; }
bool ZVObject::bindtocard(uint32_t) { return true; }

// Binds the parent script by its stack name and button id. A chain that leads back to the
// object (A uses B, B uses A) is refused here with the cycle error, so that neither the
// binding nor any later walk of the chain goes round without end.
bool ZVObject::resolveparentscript()
{
    // Having no parent script is a success, not a failure.
    if (parentscript == nullptr)
        return true;
    ZVParentScript *entry = parentscript->entry;
    // An entry that is already bound or blocked is not looked up again, so repeated calls are
    // cheap.
    if (entry->object != nullptr || entry->blocked)
        return true;
    ZVStack *stack = ZVTheStackHost.Get().FindStackByName(getstack(), entry->stack_name);
    ZVObject *found = nullptr;
    // An object id of 0 names the stack itself as the parent script; any other id is looked up
    // among the stack's buttons.
    if (stack != nullptr)
        found = entry->object_id == 0
                    ? reinterpret_cast<ZVObject *>(stack)
                    : ZVTheObjectStackHost.Get().FindObjectById(stack, kZVObjectTypeButton, entry->object_id);
    // A parent that is missing, or that turns out to be this object, blocks the entry but still
    // returns true. Only a longer cycle is reported as an error.
    if (found == nullptr || found == this)
    {
        ZVParentScriptMarkBlocked(entry);
        return true;
    }
    if (ZVParentScriptChainReaches(found, this))
    {
        ZVParentScriptMarkBlocked(entry);
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorParentScriptCycle, 0, 0);
        return false;
    }
    // The entry is bound before the parent resolves its own parent, so the chain check made
    // further up can already follow this link.
    ZVParentScriptSetObject(entry, found);
    bool resolved = found->resolveparentscript();
    // The rebind runs even when the parent's own chain failed; the two results are joined only
    // afterwards.
    bool rebound = ZVParentScriptUseRebind(parentscript);
    return resolved && rebound;
}

// ---- Non-virtual operations -------------------------------------------------------------------------

bool ZVObjectHasName(ZVObject *object, ZVNameRef p_name) { return ZVNameIsEqualToCaseless(object->name, p_name); }

// The new name is retained before the old one is released, so setting an object's name to the one
// it already has cannot free it in between. Null stands for the empty name.
bool ZVObjectSetName(ZVObject *object, ZVNameRef p_name)
{
    ZVNameRef old = object->name;
    object->name = ZVValueRetain(p_name != nullptr ? p_name : ZVEmptyName);
    ZVValueRelease(old);
    return true;
}

bool ZVObjectSetNameFromCString(ZVObject *object, const char *text)
{
    // The old name is kept if the new one cannot be created. The created name is already a
    // reference of our own, so it is stored without another retain. The text must not be null.
    ZVNameRef new_name;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), new_name))
        return false;
    ZVValueRelease(object->name);
    object->name = new_name;
    return true;
}

// Returns true only if something changed, so a caller can skip work otherwise. Pass a single bit:
// with flags of 2 and a mask of 6, a set finds one bit already on and returns false, leaving the
// other bit off.
bool ZVObjectChangeFlag(ZVObject *object, bool set, uint32_t bits)
{
    if (set ? (object->flags & bits) != 0 : (object->flags & bits) == 0)
        return false;
    ZVObjectSetFlag(object, set, bits);
    return true;
}
void ZVObjectSetFlag(ZVObject *object, bool set, uint32_t bits)
{
    object->flags = set ? object->flags | bits : object->flags & ~bits;
}
bool ZVObjectChangeStateFlag(ZVObject *object, bool set, uint32_t bits)
{
    if (set ? (object->state & bits) != 0 : (object->state & bits) == 0)
        return false;
    ZVObjectSetStateFlag(object, set, bits);
    return true;
}
void ZVObjectSetStateFlag(ZVObject *object, bool set, uint32_t bits)
{
    object->state = set ? object->state | bits : object->state & ~bits;
}
bool ZVObjectChangeMoreFlag(ZVObject *object, bool set, uint8_t bits)
{
    if (set ? (object->moreflags & bits) != 0 : (object->moreflags & bits) == 0)
        return false;
    ZVObjectSetMoreFlag(object, set, bits);
    return true;
}
void ZVObjectSetMoreFlag(ZVObject *object, bool set, uint8_t bits)
{
    object->moreflags = uint8_t(set ? object->moreflags | bits : object->moreflags & ~bits);
}

// Every enclosing group must be visible too. The climb ends at the first owner that is not a
// group, so the visibility of a card or stack plays no part.
bool ZVObjectIsVisibleInGroups(ZVObject *object)
{
    if ((object->flags & kZVObjectFlagVisible) == 0)
        return false;
    for (ZVObject *group = object->owner; group != nullptr && group->gettype() == kZVObjectTypeGroup;
         group = group->owner)
        if ((group->flags & kZVObjectFlagVisible) == 0)
            return false;
    return true;
}

// False also covers an object that is not directly inside a group; otherwise the group itself says
// whether its rectangle changed.
bool ZVObjectUpdateParentGroup(ZVObject *object)
{
    if (object->owner == nullptr || object->owner->gettype() != kZVObjectTypeGroup)
        return false;
    return object->owner->recomputerect((object->state & kZVObjectStateEditMoving) != 0);
}

// Codes 1 to 5 place the object horizontally and 6 to 10 vertically: just before r, at its near
// edge, centred, at its far edge, or just after it. Any other code leaves that axis alone, and the
// size stays the same.
void ZVObjectAlignToRect(ZVObject *object, const ZVRectangle &r, uint32_t horizontal, uint32_t vertical)
{
    ZVRectangle moved = object->rect;
    int32_t width = object->rect.width, height = object->rect.height;
    switch (horizontal)
    {
    case 1: moved.x = int16_t(r.x - width); break;
    case 2: moved.x = r.x; break;
    // Half the difference in width is taken off the left edge. An object 100 wide centred on r at
    // x 50 and 40 wide gives 60, halved to 30, so it lands at 20 and sticks out by 30 on either
    // side.
    case 3: moved.x = int16_t(r.x - ((width - int32_t(r.width)) >> 1)); break;
    case 4: moved.x = int16_t(r.x + int32_t(r.width) - width); break;
    case 5: moved.x = int16_t(r.x + int32_t(r.width)); break;
    default: break;
    }
    switch (vertical)
    {
    case 6: moved.y = int16_t(r.y - height); break;
    case 7: moved.y = r.y; break;
    case 8: moved.y = int16_t(r.y - ((height - int32_t(r.height)) >> 1)); break;
    case 9: moved.y = int16_t(r.y + int32_t(r.height) - height); break;
    case 10: moved.y = int16_t(r.y + int32_t(r.height)); break;
    default: break;
    }
    object->applyrect(moved);
}

// With own_only just the object's own flag counts; otherwise one owner that forbids selection is
// enough to refuse.
bool ZVObjectIsSelectable(ZVObject *object, bool own_only)
{
    if (own_only)
        return (object->moreflags & kZVObjectMoreFlagCantSelect) == 0;
    for (ZVObject *o = object; o != nullptr; o = o->owner)
    {
        if ((o->moreflags & kZVObjectMoreFlagCantSelect) != 0)
            return false;
        // Both exits depend on the order of the type values. The climb ends at a card or any lower
        // type, and an owner is looked at only if its type is kZVObjectTypeBackground or above.
        if (o->gettype() <= kZVObjectTypeCard)
            break;
        if (o->owner == nullptr || o->owner->gettype() < kZVObjectTypeBackground)
            break;
    }
    return true;
}

ZVCard *ZVObjectFindCard(ZVObject *object, uint32_t part_id)
{
    ZVStack *stack = object->getstack();
    if (stack == nullptr)
        return nullptr;
    if (part_id != 0)
        return ZVTheObjectStackHost.Get().FindCardById(stack, part_id);
    return ZVTheStackHost.Get().GetCurrentCard(stack);
}

ZVParentScript *ZVObjectGetParentScript(ZVObject *object)
{
    return object->parentscript != nullptr ? object->parentscript->entry : nullptr;
}

// ---- Colour and pattern slots -----------------------------------------------------------------------

ZVColor *ZVObjectGetColorSlot(ZVObject *object, uint32_t slot)
{
    uint32_t index;
    if (!ZVObjectCountMaskBitsLow(object, slot, index))
        return nullptr;
    // The result points into the object's own array, so writing through it changes the object.
    // Null means the slot is not set or has no record behind it.
    return index < object->colorcount ? &object->colors[index] : nullptr;
}

ZVObjectPattern *ZVObjectGetPatternSlot(ZVObject *object, uint32_t slot)
{
    uint32_t index;
    if (!ZVObjectCountMaskBitsHigh(object, slot, index))
        return nullptr;
    return index < object->patterncount ? &object->patterns[index] : nullptr;
}

static void RemovePatternSlot(ZVObject *object, uint32_t slot)
{
    uint32_t index;
    if (ZVObjectCountMaskBitsHigh(object, slot, index))
        ZVObjectRemovePatternSlot(object, slot, index);
}

static void RemoveColorSlot(ZVObject *object, uint32_t slot)
{
    uint32_t index;
    if (ZVObjectCountMaskBitsLow(object, slot, index))
        ZVObjectRemoveColorSlot(object, slot, index);
}

bool ZVObjectSetColorSlot(ZVObject *object, uint32_t slot, const ZVColor *color, ZVStringRef color_name)
{
    if (slot >= kZVColorSlotCount)
        return false;
    // No colour means the slot is to be emptied, which succeeds even if it was empty already.
    if (color == nullptr)
    {
        RemoveColorSlot(object, slot);
        return true;
    }
    uint32_t index;
    // A slot in use is overwritten in place. The pattern is removed only after this has succeeded,
    // so a failed insert leaves it where it was.
    if (!ZVObjectCountMaskBitsLow(object, slot, index) && !ZVObjectInsertColorSlot(object, slot, index))
        return false;
    // A slot holds a colour or a pattern, never both.
    RemovePatternSlot(object, slot);
    object->colors[index] = *color;
    if (object->opened > 0)
        ZVColorPack(object->colors[index]);
    ZVValueRelease(object->colornames[index]);
    object->colornames[index] = color_name != nullptr ? ZVValueRetain(color_name) : nullptr;
    return true;
}

bool ZVObjectSetPatternSlot(ZVObject *object, uint32_t slot, uint32_t pattern_id)
{
    if (slot >= kZVColorSlotCount)
        return false;
    // Pattern id 0 means no pattern and empties the slot.
    if (pattern_id == 0)
    {
        RemovePatternSlot(object, slot);
        return true;
    }
    uint32_t index;
    if (!ZVObjectCountMaskBitsHigh(object, slot, index) && !ZVObjectInsertPatternSlot(object, slot, index))
        return false;
    RemoveColorSlot(object, slot);
    ZVObjectPattern *entry = ZVObjectGetPatternSlot(object, slot);
    ZVPatternCacheRelease(entry->pattern);
    entry->id = pattern_id;
    if (object->opened > 0)
        entry->pattern = ZVThePatternCache.Get().Acquire(pattern_id, object);
    return true;
}

// ---- Script rings ------------------------------------------------------------------------------------

void ZVScriptRingMarkDead(ZVScriptRingEntry *head, ZVObject *object)
{
    if (head == nullptr)
        return;
    ZVScriptRingEntry *entry = head;
    do
    {
        if (entry->object == object)
            entry->dead = true;
        entry = ZVDLListNext(entry);
    } while (entry != head);
}

// The entries are counted first because removing a dead head moves x_head, so it cannot serve as
// the stopping mark. With three entries and a dead head, the loop still takes exactly three steps
// and sees each entry once.
static void PurgeRing(ZVScriptRingEntry *&x_head)
{
    if (x_head == nullptr)
        return;
    // Each live entry is visited once; dead ones leave the ring and are freed.
    ZVScriptRingEntry *entry = x_head;
    uint32_t remaining = 0;
    do
    {
        remaining++;
        entry = ZVDLListNext(entry);
    } while (entry != x_head);
    entry = x_head;
    while (remaining-- > 0)
    {
        // The next entry is read before this one may be deleted. In a ring of one it is the entry
        // itself, but the count is then used up and it is not touched again.
        ZVScriptRingEntry *following = ZVDLListNext(entry);
        if (entry->dead)
        {
            ZVDLListRemove(entry, x_head);
            delete entry;
        }
        entry = following;
    }
}

// This deletes entries, so it must not run while either ring is being walked.
void ZVScriptRingsPurge()
{
    PurgeRing(ZVFrontScripts);
    PurgeRing(ZVBackScripts);
}
