// The group: a control that owns other controls, its children, bottom layer first. It bounds
// them with its rectangle, scrolls them, frames them with a border and a label, and keeps two
// embedded scrollbars placed along its edges. A group with background behaviour lies on several
// cards at once (the cards refer to it by id). Groups carry the radio behaviour of their radio
// buttons and the tab-group behaviour of arrow-key navigation.
//
// The record is group_record.cpp, the property table group_properties.cpp, background editing
// and ungrouping background_editing.cpp.
#pragma once

#include <cstdint>

#include "stacks/control.h"
#include "foundation/types.h"

class ZVCard;

// The group's bits of the flags word.
enum : uint32_t
{
    kZVGroupFlagRadioBehavior = 0x4000,
    kZVGroupFlagTabGroupBehavior = 0x8000,
    kZVGroupFlagCantDelete = 0x10000,
    // kZVGroupFlagDontSearch = 0x20000 is declared in objects/stack_object_services.h.
    kZVGroupFlagShowName = 0x40000,
    kZVGroupFlagMargins = 0x80000,
    kZVGroupFlagHasLabel = 0x200000,
    kZVGroupFlagHScrollbar = 0x400000,
    kZVGroupFlagVScrollbar = 0x800000,
    // kZVGroupFlagNoBackground = 0x1000000 is declared in objects/stack_object_services.h.
    kZVGroupFlagBoundingRect = 0x2000000,
    kZVGroupFlagNoSelectGrouped = 0x4000000,
    kZVGroupFlagUnboundedHScroll = 0x10000000,
    kZVGroupFlagUnboundedVScroll = 0x20000000,
    // kZVGroupFlagShared = 0x40000000 is declared in objects/stack_object_services.h.
};

// The group's bits of the state word.
enum : uint32_t
{
    kZVGroupStateFocusInside = 0x10,
    kZVGroupStateForScript = 0x80,
    kZVGroupStateResizing = 0x10000,
};

// The group flags byte.
enum : uint8_t
{
    kZVGroupLockUpdates = 0x1,
    kZVGroupClipsToRect = 0x2,
};

// Execution errors of groups.
enum : uint16_t
{
    kZVExecErrorBackgroundNotAllowed = 721,
    kZVExecErrorSharedCantBeOff = 722,
};

// The thickness of embedded scrollbars a new group gets.
extern uint16_t ZVDefaultScrollbarWidth;

// How deep groups may nest: a group at this depth holds no group. Loading, drawing, saving and
// deleting walk the nesting recursively, and an owner chain of this many groups plus card and
// stacks stays within the owner walks' own limit.
constexpr uint32_t kZVGroupMaximumDepth = 250;

class ZVGroup : public ZVControl
{
public:
    ZVControl *controls = nullptr;   // ring, bottom layer first; each owned
    ZVControl *kfocused = nullptr;   // the child with the keyboard focus
    ZVControl *oldkfocused = nullptr; // had it when the group last lost it
    ZVControl *newkfocused = nullptr; // the child a key or click is acting on
    ZVControl *mfocused = nullptr;   // the child under the pointer
    ZVControl *vscrollbar = nullptr; // owned; present while the scrollbar class is
    ZVControl *hscrollbar = nullptr; // owned
    // Where the scrollbars lie, kept while the vScrollbar and hScrollbar flags are set (with or
    // without a scrollbar object to draw them).
    ZVRectangle vscrollbarrect = {0, 0, 0, 0};
    ZVRectangle hscrollbarrect = {0, 0, 0, 0};
    int32_t scrollx = 0, scrolly = 0;
    uint16_t scrollbarwidth;
    ZVStringRef label = nullptr; // owned; none is empty
    ZVRectangle minrect = {0, 0, 0, 0}; // the children's bounds with margins
    int16_t number = -1;                // the layer recorded when the children were fetched
    uint8_t mgrabbed = 0;
    uint8_t groupflags = 0;

    ZVGroup();                                    // ZVGroupConstruct
    ZVGroup(const ZVGroup &source, bool keep_ids); // ZVGroupCopyConstruct
    ~ZVGroup() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void focusin() override;
    bool focusnext(bool top) override;
    bool focusprevious(bool bottom) override;
    void focusout() override;
    bool keydown(ZVStringRef text, uint32_t key) override;
    bool mousemove(int16_t x, int16_t y) override;
    void mouseleave() override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
    void dragstart() override;
    void applyrect(const ZVRectangle &rect) override;
    bool deleteobject() override;
    void recompute() override;
    bool recomputerect(bool dragging) override;
    void relayerchild(ZVObject *child, ZVObject *before) override;
    void removechild(ZVObject *child) override;
    void insertchild(ZVObject *child, ZVObject *before) override;
    bool resolveparentscript() override;
    bool setinheritedfont(ZVFont *font) override;
    bool settextheight(ZVExecContext &ctxt, ZVValueRef value) override;
    bool settextsize(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setshowborder(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setborderwidth(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setenabled(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setdisabled(ZVExecContext &ctxt, ZVValueRef value) override;
    void destroy() override;

    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    ZVControl *findnum(ZVObjectType type, uint16_t &x_counter) override;
    ZVControl *findname(ZVObjectType type, ZVNameRef name) override;
    ZVControl *findid(ZVObjectType type, uint32_t id, bool alternate) override;
    bool count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter) override;
    bool maskrecthit(const ZVRectangle &rect) override;
    void installaccels(ZVStack *stack) override;
    void removeaccels(ZVStack *stack) override;
    void compactcarddata() override;
    void copycarddata(uint32_t from_card, uint32_t to_card, bool move) override;
    void reducecarddata() override;
    void readscrollbars() override;
    bool hscroll(int32_t delta, bool redraw) override;
    bool vscroll(int32_t delta, bool redraw) override;
    void setsbrects() override;
    void resetscrollbars(bool thumb_only) override;
    ZVControl *hittest(int16_t x, int16_t y) override;
    void setleftmargin(int16_t margin) override;
    void setrightmargin(int16_t margin) override;
    void settopmargin(int16_t margin) override;
    void setbottommargin(int16_t margin) override;
    void setmargins(const ZVMargins &margins) override;
};

// The object as a group of this class; none for any other object (a stand-in of type group that
// another class makes answers as a plain object).
ZVGroup *ZVObjectAsGroup(ZVObject *object);

// ---- Children --------------------------------------------------------------------------------

// Records the group's layer on the card and answers the first child.
ZVControl *ZVGroupGetControls(ZVGroup *group, ZVCard *card);
// The ring becomes the children (owners set).
void ZVGroupSetControls(ZVGroup *group, ZVControl *ring);
// The ring becomes the children and the group moves to the new owner (a new id when the owner
// lies in another stack), recomputes, and on a card goes back to its recorded layer.
void ZVGroupAdoptControls(ZVGroup *group, ZVControl *ring, ZVObject *new_owner);
void ZVGroupAppendControl(ZVGroup *group, ZVControl *control);
// Unlinks the child; it belongs to the group's stack afterwards.
void ZVGroupRemoveControl(ZVGroup *group, ZVControl *control, bool forget);
// Drops the focus and mouse pointers to the control up the chain of groups to the card.
void ZVGroupForgetControl(ZVGroup *group, ZVControl *control);
// Every child without an id gets one of the stack, inside child groups too.
void ZVGroupAssignIds(ZVGroup *group);

// ---- Lookups ---------------------------------------------------------------------------------

// A descendant of the type by ordinal (11-20 first to tenth, 21 last, 24 middle, 25 any), by id,
// or by name (an integer is a number); none when there is no such child.
ZVControl *ZVGroupFindChildByOrdinal(ZVGroup *group, uint32_t ordinal, ZVObjectType type);
ZVControl *ZVGroupFindChildById(ZVGroup *group, uint32_t id, ZVObjectType type);
ZVControl *ZVGroupFindChildByName(ZVGroup *group, ZVNameRef name, ZVObjectType type);
// The group itself or a descendant with the id (the stack's id lookup uses it).
ZVControl *ZVGroupFindById(ZVGroup *group, ZVObjectType type, uint32_t id);

// ---- Radio buttons ---------------------------------------------------------------------------

// With radio behaviour, a hilited radio button (or one being pressed with the pointer on it)
// leaves every other radio button of the group unhilited on the card (none: the current card).
void ZVGroupUpdateRadioButtons(ZVGroup *group, ZVCard *card, ZVObject *button);
// The first child button hilited on the card, skipping the one being pressed; none.
ZVControl *ZVGroupGetHilitedButton(ZVGroup *group, ZVCard *card);

// ---- Geometry --------------------------------------------------------------------------------

// Recomputes the group's rectangle from its children; true when it changed.
bool ZVGroupComputeRect(ZVGroup *group, bool for_script);
// The object layer's call when a child's rectangle changed (nothing while updates are locked).
bool ZVGroupRecomputeForChild(ZVGroup *group, bool dragging);
ZVRectangle ZVGroupComputeContentRect(ZVGroup *group);
// How many groups deep the control reaches: 0 for a control that is no group, 1 for a group
// holding no group; counting stops above the limit.
uint32_t ZVGroupNestingDepth(ZVControl *control);
// Whether the control may go into the holder (a group or a card) with the nesting within the limit.
bool ZVGroupCanHold(ZVObject *holder, ZVControl *control);
ZVRectangle ZVGroupGetViewRect(ZVGroup *group);
// Moves the children so that no empty space lies before the content (scrolling groups only).
void ZVGroupClampContent(ZVGroup *group);

// ---- Layer start-up --------------------------------------------------------------------------

// The group's record constructor and copier, its property table and its services.
void ZVGroupsInitialize();
