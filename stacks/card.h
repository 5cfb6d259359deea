// The card: one page of a stack. A card owns no controls: the stack owns the controls placed on
// cards and a group owns its children. The card refers to what lies on it, bottom layer first,
// through object references that name each object by id (the same group may lie on many cards:
// a shared group, a background). The references are pruned before each enumeration, so a
// deleted control drops out; a closed card keeps no object pointers in them.
//
// A deleted card is detached: it owns the objects it took out of the stack and keeps direct
// pointers to them until it is destroyed (by the undo list) or pasted back.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "objects/object.h"
#include "objects/object_handle.h"
#include "objects/stack_object_services.h"
#include "stacks/redrawing_setters.h"

class ZVStack;
class ZVGroup;
class ZVButton;
class ZVCardData;

// The card's bits of the flags word.
enum : uint32_t
{
    kZVCardFlagCantDelete = 0x4000,
    kZVCardFlagMarked = 0x8000,
    kZVCardFlagDontSearch = 0x10000,
};

// The card's bits of the state word.
enum : uint32_t
{
    kZVCardStateDeleting = 0x1,
    // The card gave up the keyboard focus for a card change: its close does not repeat it.
    kZVCardStateFocusReleased = 0x2,
    kZVCardStateDetached = 0x4000,
    kZVCardStateMouseInside = 0x8000,
    kZVCardStateRubberBand = 0x0f00,
    kZVCardStateMenuPopped = 0x80000000u,
};

// The flags of groups the card's walks look at are declared with the object stack host
// (objects/stack_object_services.h).

class ZVCard : public ZVObject
{
public:
    ZVObjectRef *objptrs = nullptr;     // bottom layer first
    ZVObjectRef *kfocused = nullptr;    // holds the keyboard focus
    ZVObjectRef *oldkfocused = nullptr; // held it when the card last lost it
    ZVObjectRef *mfocused = nullptr;    // under the mouse
    ZVButton *emphasized = nullptr;
    ZVButton *defbutton = nullptr;
    uint8_t mgrabbed = 0;
    ZVCardData *savedata = nullptr; // owned ring
    uint8_t selecting = 0;

    ZVCard();                      // ZVCardConstruct
    ZVCard(const ZVCard &source);  // ZVCardCopyConstruct
    ~ZVCard() override;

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
    bool keyup(ZVStringRef text, uint32_t key) override;
    bool mousemove(int16_t x, int16_t y) override;
    void takemousefocus(ZVObject *child) override;
    void mouseleave() override;
    void dragstart() override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    bool deleteobject() override;
    void paste() override;
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override;
    ZVExecStatus handlefirst(uint32_t kind, ZVNameRef name, ZVHandler *handler, ZVParameter *parameters) override;
    void recompute() override;
    bool getshape(ZVObjectShape &r_shape) override;
    void releaseshape(ZVObjectShape &shape) override;
    bool setinheritedfont(ZVFont *font) override;
    void relayerchild(ZVObject *child, ZVObject *before) override;
    void removechild(ZVObject *child) override;
    void insertchild(ZVObject *child, ZVObject *before) override;
    bool refersto(uint32_t id, bool marked_only) override;
    uint32_t savechildren(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t loadchildren(ZVStreamHandle *stream, uint32_t version) override;
    void drawalone(ZVDrawingContext *context, const ZVRectangle &dirty) override;
    ZV_DECLARE_REDRAWING_SETTERS
    void destroy() override; // ZVCardDestruct
};

// ---- References -------------------------------------------------------------------------------

void ZVCardPruneRefs(ZVCard *card);
void ZVCardClearRefCaches(ZVCard *card);
void ZVCardBindRefs(ZVCard *card);
ZVObjectRef *ZVCardFindRef(ZVCard *card, ZVObject *object);
bool ZVCardReferencesId(ZVCard *card, uint32_t id);
bool ZVCardHasObject(ZVCard *card, uint32_t id, bool marked_only);
void ZVCardReplaceId(ZVCard *card, uint32_t old_id, uint32_t new_id);
void ZVCardMoveFocusRefs(ZVCard *card, ZVObjectRef *old_ref, ZVObjectRef *new_ref);
void ZVCardDropFocusRefs(ZVCard *card, ZVObject *object);
void ZVCardForgetObject(ZVCard *card, ZVButton *button);
// Appends a reference with the id (resolved later), owned by the card, at the top layer.
bool ZVCardAppendRefId(ZVCard *card, uint32_t id);
uint32_t ZVCardCountRefs(ZVCard *card);

// ---- Placing objects ----------------------------------------------------------------------------

void ZVCardAddObject(ZVCard *card, ZVObject *control);
bool ZVCardRemoveObject(ZVCard *card, ZVObject *control, bool keep_focus);
bool ZVCardRelayerObject(ZVCard *card, ZVObject *control, uint32_t new_layer);
void ZVCardSetMarked(ZVCard *card, bool marked);
void ZVCardSetSize(ZVCard *card, uint16_t width, uint16_t height);

// ---- Lookups ------------------------------------------------------------------------------------

// The object at the layer (1 bottom) counting groups before their children; none outside
// 1-65535 or past the top.
ZVObject *ZVCardFindControlByLayer(ZVCard *card, uint32_t layer);
ZVObject *ZVCardMatchName(ZVCard *card, ZVObjectType type, ZVNameRef name);
ZVObject *ZVCardMatchId(ZVCard *card, ZVObjectType type, uint32_t id, bool alt);
// The object named by a chunk expression: an ordinal kind (11-20 first to tenth, 21 last, 24
// middle, 25 any), by id (27) or by name or number (28), of a type and part (0, 44, 45).
ZVObject *ZVCardFindObject(ZVCard *card, uint32_t ordinal, ZVStringRef expression, ZVObjectType type,
                           ZVObjectType part);
ZVObject *ZVCardFindObjectByNumber(ZVCard *card, ZVObjectType type, uint32_t number, ZVObjectType part);
ZVObject *ZVCardFindObjectById(ZVCard *card, ZVObjectType type, uint32_t id, ZVObjectType part);
ZVObject *ZVCardFindObjectByName(ZVCard *card, ZVObjectType type, ZVStringRef name, ZVObjectType part);
ZVObject *ZVCardFindObjectByOrdinal(ZVCard *card, ZVObjectType type, uint32_t ordinal, ZVObjectType part);
ZVObject *ZVCardGetFocusedControl(ZVCard *card);
ZVObject *ZVCardFirstReferencedControl(ZVCard *card);
ZVRectangle ZVCardGetFormattedRect(ZVCard *card);

// ---- Groups and backgrounds ---------------------------------------------------------------------

bool ZVCardOpenBackgrounds(ZVCard *card, bool pre, ZVCard *other);
bool ZVCardCloseBackgrounds(ZVCard *card, ZVCard *other);
bool ZVCardOpenGroups(ZVCard *card, bool pre);
bool ZVCardCloseGroups(ZVCard *card);
// The group layer's walks of the groups inside a group (not the group itself).
bool ZVGroupOpenControls(ZVGroup *group, bool pre);
void ZVGroupCloseControls(ZVGroup *group);

// ---- Records and copies -------------------------------------------------------------------------

// Writes, in layer order, the full record of each object on the card (a pickled card).
uint32_t ZVCardSaveControls(ZVCard *card, ZVStreamHandle *stream, uint32_t part_id, bool force_extended);
// Reads one record per reference (tags 5 to 23); another tag fails with 2.
uint32_t ZVCardLoadControls(ZVCard *card, ZVStreamHandle *stream, uint32_t version);
ZVCard *ZVCardCreateCopy(ZVCard *card, bool renew, bool with_objects);
void ZVCardFreeSavedData(ZVCard *card);
// The count of a chunk's objects: objects of the type (48 any control) in the part (0, 44
// background, 45 card) in layer order up to and including stop; true when stop was reached.
// The part a control lies in: background (44) inside a group with background behaviour or with
// the background flag, else card (45).
ZVObjectType ZVCardPartOfObject(ZVObject *object);
bool ZVCardCountObjectsOfType(ZVCard *card, uint32_t type, uint32_t part, ZVObject *stop, uint32_t &r_count,
                              bool honour_addressing);
