// The field's state, construction, copy and destruction, its stack-file record, opening and
// closing on cards, the per-card records, and the engine's registration of the class.
#include "text/field.h"
#include "text/char_properties.h"

#include <initializer_list>
#include <new>

#include "stacks/control_factory.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "script/chunk_eval.h"
#include "script/module_services.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "objects/stack_object_services.h"
#include "stacks/stack_services.h"
#include "text/field_script_host.h"
#include "text/paragraph_layout.h"

// These three name fields without owning them. The destructor clears each one that still names the
// dying field, and a pointer added beside them needs the same treatment there.
ZVField *ZVFocusedField = nullptr;
ZVField *ZVMouseField = nullptr;
ZVField *ZVFoundField = nullptr;

namespace
{

// load() shrinks the rectangle of records at this version or below.
constexpr uint16_t kOldFormatVersion = 2000;

// Puts back the tag byte just read, so that the next reader finds a child that is not this
// field's.
ZVIOStatus StepBack(ZVStreamHandle *stream)
{
    return ZVStreamSeekRelative(stream, -1) == 0 ? kZVIOStatusNormal : kZVIOStatusError;
}

// Each pass removes the head and lets ZVDLListRemove move x_ring on, to null after the last
// record. The caller's pointer therefore ends null, and an empty ring is a no-op.
void DeleteCardRing(ZVCardData *&x_ring)
{
    while (x_ring != nullptr)
    {
        ZVCardData *data = ZVDLListRemove(x_ring, x_ring);
        delete data;
    }
}

} // namespace

// ---- Construction -------------------------------------------------------------------------

ZVField::ZVField()
{
    flags |= uint32_t(kZVFieldFlagTraversalOn) | uint32_t(kZVFieldFlagFixedLineHeight);
    leftmargin = rightmargin = topmargin = bottommargin = 8;
    label = ZVValueRetain(ZVEmptyString);
    // The label holds a reference from construction on, which the destructor releases; the copy
    // constructor keeps the same rule.
    access.field = this;
}

ZVField::ZVField(const ZVField &source) : ZVControl(source)
{
    // The accessor must point at this object, not at the field being copied.
    access.field = this;
    topy = focusy = firsty = topmargin;
    indent = source.indent;
    text_direction = source.text_direction;
    cursor_movement = source.cursor_movement;
    scrollbarwidth = source.scrollbarwidth;
    // The count is set only once the array exists, so a failed allocation cannot leave it
    // describing stops that were not copied.
    if (source.ntabs > 0 && (tabs = new (std::nothrow) uint16_t[source.ntabs]) != nullptr)
    {
        ntabs = source.ntabs;
        for (uint16_t i = 0; i < ntabs; i++)
            tabs[i] = source.tabs[i];
    }
    if (source.nalignments > 0 && (alignments = new (std::nothrow) int32_t[source.nalignments]) != nullptr)
    {
        nalignments = source.nalignments;
        for (uint16_t i = 0; i < nalignments; i++)
            alignments[i] = source.alignments[i];
    }
    ZVCardData *head = source.carddata;
    for (ZVCardData *data = head; data != nullptr;)
    {
        ZVCardData *copy = ZVCardDataCopy(data);
        if (copy != nullptr)
        {
            ZVDLListAppendTo(copy, carddata);
            // Only contents marked as paragraphs may be cast to a ring. The copied paragraphs get
            // this field as parent, since they belong to the copy and not to the source.
            if (copy->paragraphs && copy->contents != nullptr)
            {
                ZVParagraph *ring = static_cast<ZVParagraph *>(copy->contents);
                ZVParagraph *p = ring;
                do
                {
                    ZVParagraphSetParent(p, this);
                    p = p->next_paragraph();
                } while (p != ring);
            }
        }
        data = data->next_data();
        if (data == head)
            break;
    }
    label = ZVValueRetain(source.label != nullptr ? source.label : ZVEmptyString);
}

// Teardown order matters: closing first hands the ring on show back to its card record, so
// deleting the records afterwards covers that text too.
ZVField::~ZVField()
{
    ZVDisplayCancelMessageObject(this, nullptr);
    ZVFieldEndComposition(this, false, false);
    // opened counts nested opens, and close() lowers it by one through the base class, so the loop
    // runs once for each open still held.
    while (opened > 0)
        close();
    DeleteCardRing(carddata);
    DeleteCardRing(scrollmemory);
    if (hscrollbar != nullptr)
        ZVControlDelete(hscrollbar);
    if (vscrollbar != nullptr)
        ZVControlDelete(vscrollbar);
    delete[] tabs;
    delete[] alignments;
    ZVValueRelease(label);
    // close() returns at once on a field that is not open, so the global pointers are checked
    // again here.
    if (ZVFocusedField == this)
        ZVFocusedField = nullptr;
    if (ZVMouseField == this)
        ZVMouseField = nullptr;
    if (ZVClickField == this)
        ZVClickField = nullptr;
    state &= ~uint32_t(kZVFieldStateIBeam);
    ZVFieldForgetPressedLink(this);
    if (ZVFoundField == this)
        ZVFoundField = nullptr;
}

ZVObjectType ZVField::gettype() { return kZVObjectTypeField; }
const char *ZVField::gettypename() { return "field"; }

ZVControl *ZVField::clone(bool attach, int16_t placement, bool invisible)
{
    // The copy constructor reads the card records only, so the ring on show is stored in its
    // record first. While the field is open, the head of carddata is the record on show.
    if (opened > 0 && carddata != nullptr)
        ZVCardDataSetParagraphs(carddata, paragraphs);
    ZVField *copy = new (std::nothrow) ZVField(*this);
    if (copy != nullptr && attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// Order 1 visits the field before its paragraphs and order 0 after them; with another order only
// the paragraphs are visited. A visitor that returns false ends the walk at once.
bool ZVField::visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor)
{
    if (order == 1 && !visitor->OnField(this))
        return false;
    ZVCardData *head = carddata;
    for (ZVCardData *data = head; data != nullptr;)
    {
        uint32_t id = ZVCardDataGetId(data);
        // With shared text only record 0 counts, whatever part was asked for. Otherwise part 0
        // takes in every record, and another part just the record with that id.
        bool qualifies = (flags & kZVFieldFlagSharedText) != 0 ? id == 0 : part_id == 0 || id == part_id;
        if (qualifies)
        {
            // The live ring stands in for the stored one on the card being shown. A record whose
            // contents are not paragraphs is left with a null ring and skipped.
            ZVParagraph *ring = opened > 0 && data == carddata ? paragraphs : nullptr;
            if (ring == nullptr && data->paragraphs)
                ring = static_cast<ZVParagraph *>(data->contents);
            for (ZVParagraph *p = ring; p != nullptr;)
            {
                if (!ZVParagraphVisit(p, order, visitor))
                    return false;
                p = p->next_paragraph();
                if (p == ring)
                    break;
            }
        }
        data = data->next_data();
        if (data == head)
            break;
    }
    return order != 0 || visitor->OnField(this);
}

// ---- Cards ----------------------------------------------------------------------------------

uint32_t ZVFieldResolveCardId(ZVField *field, uint32_t card_id)
{
    if ((field->flags & kZVFieldFlagSharedText) != 0)
        return 0;
    if (card_id == 0)
    {
        ZVStack *stack = field->getstack();
        if (stack != nullptr && stack->curcard != nullptr)
            return stack->curcard->id;
    }
    return card_id;
}

// Looks through the given ring for the card's record, with shared text always filed under 0. The
// result is null when nothing matches and create is false, or when a new record cannot be
// allocated.
ZVCardData *ZVFieldFindCardData(ZVField *field, ZVCardData *ring, uint32_t card_id, bool create)
{
    if ((field->flags & kZVFieldFlagSharedText) != 0)
        card_id = 0;
    for (ZVCardData *data = ring; data != nullptr;)
    {
        if (ZVCardDataGetId(data) == card_id)
            return data;
        data = data->next_data();
        if (data == ring)
            break;
    }
    if (!create)
        return nullptr;
    ZVCardData *made = ZVCardDataCreate(card_id);
    // A new record joins the field only when the ring searched is the field's own. For another
    // ring it comes back unlinked, and the caller has to link or delete it.
    if (made != nullptr && ring == field->carddata)
        ZVDLListAppendTo(made, field->carddata);
    return made;
}

// Returns the live ring when the request is for the card on show, otherwise the ring of the card's
// record. Asking is not free of effects: a missing record, or a record without paragraphs, is
// given a new one, so null means that memory ran out.
ZVParagraph *ZVFieldGetParagraphs(ZVField *field, uint32_t card_id)
{
    if ((field->flags & kZVFieldFlagSharedText) != 0)
        card_id = 0;
    if (field->opened > 0 && field->paragraphs != nullptr)
    {
        uint32_t current = field->carddata != nullptr ? ZVCardDataGetId(field->carddata) : 0;
        // On an open field 0 means whatever is on show, so it is not looked up in the stack.
        if (card_id == 0 || card_id == current)
            return field->paragraphs;
    }
    if (field->opened == 0)
        card_id = ZVFieldResolveCardId(field, card_id);
    ZVCardData *data = ZVFieldFindCardData(field, field->carddata, card_id, true);
    if (data == nullptr)
        return nullptr;
    ZVParagraph *ring = ZVCardDataGetParagraphs(data, field);
    if (ring == nullptr)
    {
        ring = ZVParagraphCreate();
        if (ring == nullptr)
            return nullptr;
        // The new paragraph gets its parent before the record takes it, so the ring is stored
        // already belonging to the field.
        ZVParagraphSetParent(ring, field);
        ZVCardDataSetParagraphs(data, ring);
    }
    return ring;
}

void ZVFieldCloseParagraphs(ZVParagraph *ring)
{
    for (ZVParagraph *p = ring; p != nullptr;)
    {
        ZVParagraphClose(p);
        p = p->next_paragraph();
        if (p == ring)
            break;
    }
}

// Readies field->paragraphs for display. The caller must have set that pointer first, because the
// settings copy it and the loop walks it. The old focus paragraph may belong to another ring, so
// it is dropped before the view is reset.
void ZVFieldAttachParagraphs(ZVField *field)
{
    ZVFieldUpdateSettings(field);
    for (ZVParagraph *p = field->paragraphs; p != nullptr;)
    {
        ZVParagraphSetParent(p, field);
        ZVParagraphOpen(p, field->font);
        p = p->next_paragraph();
        if (p == field->paragraphs)
            break;
    }
    field->focuspara = nullptr;
    ZVFieldResetView(field);
}

bool ZVFieldIsCursorMovementVisual(ZVField *field) { return field->cursor_movement == 1; }

// Detaches a card's record and gives it to the caller, who then owns it. Shared text, card 0 and
// an unknown card yield a new empty record instead, and the field's own records stay as they are.
void *ZVField::getcarddata(uint32_t card_id)
{
    if ((flags & kZVFieldFlagSharedText) != 0)
        card_id = 0;
    ZVCardData *data = card_id != 0 ? ZVFieldFindCardData(this, carddata, card_id, false) : nullptr;
    if (data == nullptr)
        return ZVCardDataCreate(card_id);
    if (opened > 0 && data == carddata)
    {
        // The record on show is about to leave, so its ring is closed and stored in it, and the
        // live pointers are cleared. An open field then has no paragraphs until others are set.
        ZVFieldCloseParagraphs(paragraphs);
        ZVCardDataSetParagraphs(data, paragraphs);
        paragraphs = toppara = focuspara = firstpara = lastpara = nullptr;
    }
    return ZVDLListRemove(data, carddata);
}

// Takes ownership of a ring of records, installs the first and deletes the others. It replaces an
// existing record for the same card and refreshes the display if the field is open.
void ZVField::setcarddata(void *value)
{
    ZVCardData *ring = static_cast<ZVCardData *>(value);
    if (ring == nullptr)
        return;
    ZVCardData *first = ZVDLListRemove(ring, ring);
    DeleteCardRing(ring);
    uint32_t card_id = ZVCardDataGetId(first);
    if ((flags & kZVFieldFlagSharedText) != 0)
    {
        // A field with shared text discards an incoming record 0 and keeps its own text. A record
        // from a card, say id 7, is refiled under 0 and replaces the shared text.
        if (card_id == 0)
        {
            delete first;
            return;
        }
        card_id = 0;
    }
    // The live ring goes back to its record before any record is deleted, so no live pointer is
    // left into freed paragraphs. The test for null paragraphs matters after getcarddata(): the
    // head is then another card's record, which must not be overwritten.
    if (opened > 0 && paragraphs != nullptr && carddata != nullptr)
    {
        ZVFieldCloseParagraphs(paragraphs);
        ZVCardDataSetParagraphs(carddata, paragraphs);
        paragraphs = toppara = focuspara = firstpara = lastpara = nullptr;
    }
    ZVCardData *old = ZVFieldFindCardData(this, carddata, card_id, false);
    if (old != nullptr)
        delete ZVDLListRemove(old, carddata);
    // The id word also carries the raw-text bit, which says how the contents are held, so it is
    // kept when the record is renumbered.
    ZVCardDataSetId(first, card_id | (first->id & kZVCardDataRawText));
    // The new record goes to the head because an open field treats the head as the record on show.
    ZVDLListInsertTo(first, carddata);
    if (opened > 0)
    {
        paragraphs = ZVFieldGetParagraphs(this, card_id);
        ZVFieldAttachParagraphs(this);
        ZVFieldRelayout(this, true);
        ZVFieldRedrawAll(this);
    }
}

// Gives to_card the text of from_card. Nothing happens with shared text, with target 0, or when
// the target already has a record, so existing text is not overwritten.
void ZVField::copycarddata(uint32_t from_card, uint32_t to_card, bool move)
{
    if ((flags & kZVFieldFlagSharedText) != 0 || to_card == 0 ||
        ZVFieldFindCardData(this, carddata, to_card, false) != nullptr)
        return;
    ZVCardData *data = ZVFieldFindCardData(this, carddata, from_card, false);
    if (data == nullptr)
        return;
    // A move just renumbers the record, unless it is on show. In that case the text is copied and
    // the source record stays for the display.
    if (move && !(opened > 0 && data == carddata))
    {
        ZVCardDataSetId(data, to_card);
        return;
    }
    // The text as the field has it now, also when it is on show.
    ZVParagraph *ring = ZVFieldCopyParagraphs(this, from_card, 0, kZVFieldNoIndex);
    if (ring != nullptr)
        ZVFieldSetParagraphs(this, ring, to_card);
}

// Drops the records of cards that no longer carry this field. Record 0 and the record on show are
// kept without asking the stack.
void ZVField::compactcarddata()
{
    ZVStack *stack = getstack();
    ZVObject *on_card = this;
    // A field inside groups is placed on a card through its outermost group, so that group's id is
    // the one looked for.
    while (on_card->owner != nullptr && on_card->owner->gettype() == kZVObjectTypeGroup)
        on_card = on_card->owner;
    ZVCardData *data = carddata;
    while (data != nullptr)
    {
        // The successor and the end test are taken before the record can be deleted. If head A of
        // A, B, C goes, carddata becomes B, and at C the successor equals the new head, which ends
        // the walk.
        ZVCardData *next = data->next_data();
        bool last = next == carddata;
        uint32_t id = ZVCardDataGetId(data);
        bool keep = id == 0 || (opened > 0 && data == carddata);
        if (!keep && (flags & kZVFieldFlagSharedText) == 0 && stack != nullptr)
        {
            ZVCard *card = ZVStackFindCard(stack, id);
            keep = card != nullptr && ZVCardHasObject(card, on_card->id, false);
        }
        if (!keep)
        {
            delete ZVDLListRemove(data, carddata);
            if (carddata == nullptr)
                break;
        }
        if (last)
            break;
        data = next;
    }
}

// ---- Open and close -------------------------------------------------------------------------

void ZVField::open()
{
    bool first = opened == 0;
    if (!first && carddata != nullptr)
    {
        uint32_t wanted = ZVFieldResolveCardId(this, 0);
        if (ZVCardDataGetId(carddata) == wanted)
        {
            ZVControl::open();
            return;
        }
        savedcard = carddata;
        savedparagraphs = paragraphs;
        // The old card keeps its ring; the new card's is looked up, not the one still shown.
        paragraphs = nullptr;
        if (ZVFoundField == this)
            ZVFieldClearFound(this);
    }
    ZVControl::open();
    if (first)
        for (ZVControl *bar : {hscrollbar, vscrollbar})
            if (bar != nullptr && bar->opened == 0)
                bar->open();
    uint32_t card_id = ZVFieldResolveCardId(this, 0);
    ZVCardData *data = ZVFieldFindCardData(this, carddata, card_id, true);
    if (data == nullptr)
        return;
    // The record must be at the head before the paragraphs are fetched, since the other methods
    // take the head as the one on show.
    ZVDLListMoveToHead(data, carddata);
    paragraphs = ZVFieldGetParagraphs(this, card_id);
    if (!first && paragraphs == savedparagraphs)
        return;
    ZVFieldAttachParagraphs(this);
    ZVFieldRelayout(this, true);
    if (first)
        setsbrects();
}

// While other opens remain, a close ends the old card that open() set aside and leaves the current
// text alone. The last close takes the current text off display and stores it in its record.
void ZVField::close()
{
    if (opened == 0)
        return;
    if (opened > 1)
    {
        if (savedparagraphs != nullptr && savedcard != nullptr)
        {
            ZVFieldCloseParagraphs(savedparagraphs);
            ZVCardDataSetParagraphs(savedcard, savedparagraphs);
        }
        savedparagraphs = nullptr;
        savedcard = nullptr;
        ZVControl::close();
        return;
    }
    ZVFieldHideCaret(this);
    ZVFieldForgetPressedLink(this);
    if (ZVMouseField == this)
        ZVMouseField = nullptr;
    if (ZVFocusedField == this)
        ZVFocusedField = nullptr;
    if (ZVFoundField == this)
        ZVFieldClearFound(this);
    if (paragraphs != nullptr)
    {
        ZVFieldCloseParagraphs(paragraphs);
        // The record takes the ring back before the live pointers are cleared; otherwise nothing
        // would refer to the text any more.
        if (carddata != nullptr)
            ZVCardDataSetParagraphs(carddata, paragraphs);
    }
    paragraphs = toppara = focuspara = firstpara = lastpara = nullptr;
    ZVControl::close();
    // The base class has already lowered the count, so after the last close a bar with a count of
    // 1 exceeds the field's 0 and is closed.
    for (ZVControl *bar : {hscrollbar, vscrollbar})
        if (bar != nullptr && bar->opened > opened)
            bar->close();
}

void ZVField::recompute() { ZVFieldRelayout(this, false); }

// Passes a changed font on to the paragraphs on show. The result says whether one of them reported
// a change, not whether the base class did.
bool ZVField::setinheritedfont(ZVFont *value)
{
    ZVFont *before = font;
    bool changed = ZVControl::setinheritedfont(value);
    if (paragraphs == nullptr || font == before)
        return false;
    bool any = false;
    for (ZVParagraph *p = paragraphs; p != nullptr;)
    {
        // The |= does not short-circuit, so every paragraph gets the font even after one has
        // reported a change.
        any |= ZVParagraphSetFont(p, font);
        p = p->next_paragraph();
        if (p == paragraphs)
            break;
    }
    (void)changed;
    return any;
}

// ---- The record -------------------------------------------------------------------------------

uint32_t ZVField::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // The scroll position is read before the view is reset below, to be restored after writing.
    int32_t saved_x = textx, saved_y = texty;
    if (opened > 0)
    {
        ZVFieldResetView(this);
        if (carddata != nullptr)
            ZVCardDataSetParagraphs(carddata, paragraphs);
    }
    ZVIOStatus status = ZVIOWriteUInt8(kZVFieldTag, stream);
    if (status == kZVIOStatusNormal)
        status = ZVControlSave(this, stream, part_id, force_extended || text_direction != -1);
    int16_t values[] = {leftmargin, rightmargin, topmargin, bottommargin, indent};
    for (int16_t value : values)
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteInt16(value, stream);
    if (status == kZVIOStatusNormal && (flags & kZVFieldFlagTabStops) != 0)
    {
        // The count and stops are present only under the tab stop flag, which load() has already
        // read with the control part.
        status = ZVIOWriteUInt16(ntabs, stream);
        for (uint16_t i = 0; status == kZVIOStatusNormal && i < ntabs; i++)
            status = ZVIOWriteUInt16(tabs[i], stream);
    }
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    if (status == kZVIOStatusNormal)
    {
        if ((flags & kZVFieldFlagSharedText) != 0)
        {
            ZVCardData *shared = ZVFieldFindCardData(this, carddata, 0, false);
            if (shared != nullptr)
                status = ZVCardDataSave(shared, stream, kZVFieldCardDataTag, 0);
        }
        else
        {
            for (ZVCardData *data = carddata; data != nullptr && status == kZVIOStatusNormal;)
            {
                uint32_t id = ZVCardDataGetId(data);
                if (part_id == 0 || id == part_id)
                    status = ZVCardDataSave(data, stream, kZVFieldCardDataTag, part_id);
                data = data->next_data();
                if (data == carddata)
                    break;
            }
        }
    }
    // The vertical bar goes first: when both are expected, load() takes the first scrollbar it
    // meets as the vertical one.
    if (status == kZVIOStatusNormal && vscrollbar != nullptr)
        status = vscrollbar->save(stream, 0, false);
    if (status == kZVIOStatusNormal && hscrollbar != nullptr)
        status = hscrollbar->save(stream, 0, false);
    if (status != kZVIOStatusNormal)
        return status;
    if (opened > 0)
    {
        uint32_t saved_state = state;
        state |= kZVFieldStateSuppressed;
        ZVFieldRelayout(this, false);
        // Scrolling takes a difference, not a position: with 30 saved and 12 after the layout, 18
        // is passed.
        hscroll(saved_x - textx, false);
        vscroll(saved_y - texty, false);
        resetscrollbars(false);
        // Only the suppressed bit returns to its earlier value; other state bits changed by the
        // layout and scrolling are kept.
        state = (state & ~kZVFieldStateSuppressed) | (saved_state & kZVFieldStateSuppressed);
    }
    return status;
}

uint32_t ZVField::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    ZVObjectOutputStream *output = static_cast<ZVObjectOutputStream *>(stream);
    bool has_direction = text_direction != -1;
    // The section is one byte long when a direction follows and empty otherwise, and bit 1 of the
    // tag tells which.
    ZVIOStatus status = ZVObjectOutputStreamWriteTag(output, has_direction ? 1 : 0, has_direction ? 1 : 0);
    if (status == kZVIOStatusNormal && has_direction)
        status = ZVObjectOutputStreamWriteU8(output, uint8_t(text_direction));
    return status == kZVIOStatusNormal ? ZVObjectSaveExtended(this, stream, part_id) : status;
}

// Reads this class's section and leaves the rest of the extended data to the base class. Bytes in
// the section beyond those known here are skipped, so a longer section still loads.
uint32_t ZVField::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    if (length == 0)
        return kZVIOStatusNormal;
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    uint32_t tag = 0, section = 0, header = 0;
    ZVIOStatus status = ZVObjectInputStreamReadTag(input, tag, section, header);
    if (status != kZVIOStatusNormal)
        return status;
    // The sum is made in 64 bits, because a section length near the 32-bit limit plus the header
    // would wrap to a small number and pass the test.
    if (uint64_t(section) + header > length)
        return kZVIOStatusEOF;
    uint32_t used = 0;
    if ((tag & 1) != 0 && section >= 1)
    {
        uint8_t direction = 0;
        if ((status = ZVObjectInputStreamReadU8(input, direction)) != kZVIOStatusNormal)
            return status;
        // Only 0 and 1 are accepted as directions; another byte falls back to -1, the value that
        // means none is stored.
        text_direction = direction <= 1 ? int32_t(direction) : -1;
        used = 1;
    }
    if ((status = ZVObjectInputStreamRead(input, nullptr, section - used)) != kZVIOStatusNormal)
        return status;
    // With a length of 20, a header of 4 and a section of 1, 15 bytes remain for the base class.
    uint32_t rest = length - header - section;
    return rest == 0 ? kZVIOStatusNormal : ZVObjectLoadExtended(this, stream, version, rest);
}

uint32_t ZVField::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVControlLoad(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    // Margins are written signed and read back signed.
    int16_t *targets[] = {&leftmargin, &rightmargin, &topmargin, &bottommargin, &indent};
    for (int16_t *target : targets)
        if ((status = ZVIOReadInt16(*target, stream)) != kZVIOStatusNormal)
            return status;
    if ((flags & kZVFieldFlagTabStops) != 0)
    {
        uint16_t count = 0;
        if ((status = ZVIOReadUInt16(count, stream)) != kZVIOStatusNormal)
            return status;
        // The stops must fit in what is left of the record.
        int64_t left = ZVStreamGetLength(stream) - ZVStreamTell(stream);
        // Checked before allocating: 500 stops need 1000 bytes, so with 600 left the record is
        // refused. A negative remainder gives no usable bound and skips the test.
        if (left >= 0 && int64_t(count) * 2 > left)
            return kZVIOStatusEOF;
        uint16_t *stops = count > 0 ? new (std::nothrow) uint16_t[count] : nullptr;
        if (count > 0 && stops == nullptr)
            return kZVIOStatusError;
        for (uint16_t i = 0; i < count; i++)
            if ((status = ZVIOReadUInt16(stops[i], stream)) != kZVIOStatusNormal)
            {
                delete[] stops;
                return status;
            }
        // The old stops are replaced only after all new ones were read, so a failed read leaves
        // the array and its count matching.
        delete[] tabs;
        tabs = stops;
        ntabs = count;
    }
    if (version <= kOldFormatVersion)
    {
        rect.x += 2;
        rect.y += 2;
        // The rectangle shrinks by 2 on each side, so a width of 100 becomes 96. A width of 4 or
        // less becomes 0, where an unsigned subtraction could wrap to a huge value.
        rect.width = rect.width > 4 ? uint16_t(rect.width - 4) : 0;
        rect.height = rect.height > 4 ? uint16_t(rect.height - 4) : 0;
        if ((flags & kZVFieldFlagListBehavior) != 0)
            flags |= kZVFieldFlagTraversalOn;
    }
    // A vertical grid implies no wrapping, so the flag is set even if the record lacks it.
    if ((flags & kZVFieldFlagVGrid) != 0)
        flags |= kZVFieldFlagDontWrap;
    if ((status = ZVObjectLoadPropSets(this, stream, version)) != kZVIOStatusNormal)
        return status;
    // Children carry no count. The loop takes card records and expected scrollbars until it meets
    // the end of the stream or another tag, which it puts back for the caller.
    for (;;)
    {
        uint8_t tag = 0;
        // A 0 byte is the next reader's (the end of the stack's children), so it steps back too.
        if (ZVStreamIsAtEnd(stream))
            return kZVIOStatusNormal;
        if ((status = ZVIOReadUInt8(tag, stream)) != kZVIOStatusNormal)
            return status;
        if (tag == kZVFieldCardDataTag)
        {
            ZVCardData *data = ZVCardDataCreate(0);
            if (data == nullptr)
                return kZVIOStatusError;
            if ((status = ZVCardDataLoad(data, stream, this, version)) != kZVIOStatusNormal)
            {
                // The record is not linked into the field yet, so it has to be deleted here.
                delete data;
                return status;
            }
            ZVDLListAppendTo(data, carddata);
            continue;
        }
        // A bar is wanted only while its flag is set and its place is empty, so a surplus
        // scrollbar ends the loop like a foreign tag.
        bool wants_v = (flags & kZVFieldFlagVScrollbar) != 0 && vscrollbar == nullptr;
        bool wants_h = (flags & kZVFieldFlagHScrollbar) != 0 && hscrollbar == nullptr;
        if (tag == kZVScrollbarTag && (wants_v || wants_h))
        {
            ZVObject *made = ZVTheControlFactory.Get().NewScrollbar();
            ZVControl *scrollbar = ZVObjectAsControl(made);
            if (scrollbar == nullptr)
            {
                ZVControlDelete(made);
                return StepBack(stream);
            }
            if ((status = scrollbar->load(stream, version)) != kZVIOStatusNormal)
            {
                ZVControlDelete(scrollbar);
                return status;
            }
            scrollbar->owner = this;
            // The bar follows the field's disabled state, whatever its own record said.
            scrollbar->flags = (scrollbar->flags & ~kZVFieldFlagDisabled) | (flags & kZVFieldFlagDisabled);
            scrollbar->state |= kZVControlStateEmbedded;
            if (wants_v)
            {
                vscrollbar = scrollbar;
                scrollbarwidth = scrollbar->rect.width;
            }
            else
            {
                hscrollbar = scrollbar;
                // The horizontal bar's height sets the common thickness only when there is no
                // vertical bar to give it.
                if ((flags & kZVFieldFlagVScrollbar) == 0)
                    scrollbarwidth = scrollbar->rect.height;
            }
            continue;
        }
        return StepBack(stream);
    }
}

// ---- Settings the layout reads ----------------------------------------------------------------

void ZVFieldUpdateSettings(ZVField *field)
{
    ZVFieldSettings &s = field->settings;
    const ZVFieldSettings &defaults = ZVFieldSettingsDefault();
    s = defaults;
    s.flags = field->flags;
    s.first_indent = field->indent;
    s.left_margin = field->leftmargin;
    s.right_margin = field->rightmargin;
    s.border_width = field->borderwidth;
    s.text_direction = field->text_direction;
    s.visual_caret = ZVFieldIsCursorMovementVisual(field);
    int32_t width = ZVFieldGetLayoutWidth(field);
    // The width is capped to stay within 16 bits: 40000 becomes 32767.
    s.text_width = uint16_t(width > 0x7FFF ? 0x7FFF : width);
    bool vgrid = false;
    ZVFieldGetTabStops(field, s.tabs, s.tab_count, vgrid);
    s.tab_alignment_count = field->nalignments;
    s.tab_alignments = field->alignments;
    // A field without a font keeps the default one set above.
    if (field->font != nullptr)
        s.font = field->font;
    s.paragraphs = field->paragraphs;
}

namespace
{

ZVObject *NewField() { return new (std::nothrow) ZVField(); }

uint32_t CardIdOf(ZVObject *card) { return card != nullptr ? card->id : 0; }

} // namespace

bool ZVFieldScriptHost::SetTextRange(ZVObject *object, ZVObject *card, uint32_t start, uint32_t end, ZVStringRef text)
{
    ZVField *field = ZVObjectAsField(object);
    if (field == nullptr)
        return false;
    // Offsets arrive unsigned and are capped before the cast, so 0xFFFFFFFF becomes 2147483647,
    // past the end of the text, and not -1.
    return ZVFieldReplaceRange(field, CardIdOf(card), int32_t(start > 0x7FFFFFFF ? 0x7FFFFFFF : start),
                               int32_t(end > 0x7FFFFFFF ? 0x7FFFFFFF : end), text);
}

bool ZVFieldScriptHost::SetPlainText(ZVObject *object, ZVObject *card, ZVStringRef text)
{
    ZVField *field = ZVObjectAsField(object);
    return field != nullptr && ZVFieldSetPlainTextOfCard(field, CardIdOf(card), text);
}

// Returns a pointer into the field itself, valid only while the field lives, or null when the
// owner is not a field.
const ZVFieldSettings *ZVFieldOwnSettings::Find(ZVObject *owner)
{
    ZVField *field = ZVObjectAsField(owner);
    return field != nullptr ? &field->settings : nullptr;
}

void ZVFieldScriptInstall();

// Connects fields to the rest of the engine. The constructor registered for the field tag lets a
// stack create a field when it meets that tag; it must precede loading such a stack.
void ZVFieldsInitialize()
{
    ZVFieldScriptInstall();
    ZVFieldTransferInstall();
    ZVFieldRegisterPropertyTable();
    ZVStackRegisterChildConstructor(kZVFieldTag, NewField);
}

// ---- The field's text as chunks see it --------------------------------------------------------

bool ZVField::getchunktext(ZVExecContext &, uint32_t part, ZVValueRef &r_text)
{
    ZVStringRef text = nullptr;
    if (!ZVFieldGetRangeText(this, part, 0, kZVFieldNoIndex, text))
        return false;
    r_text = reinterpret_cast<ZVValueRef>(text);
    return true;
}

bool ZVField::putchunktext(ZVExecContext &, uint32_t part, ZVStringRef text, int32_t start, int32_t finish)
{
    // The whole text replaced is new plain text, not text in the style of the last run.
    ZVParagraph *ring = ZVFieldGetParagraphs(this, part);
    // The whole text counts as replaced even if finish stops one short of the length: with a
    // length of 4, a range of 0 to 3 is enough. Anything narrower goes through
    // ZVFieldReplaceRange.
    if (ring != nullptr && start <= 0 && finish >= ZVFieldGetTextLength(this, ring) - 1)
        return ZVFieldSetPlainTextOfCard(this, part, text);
    return ZVFieldReplaceRange(this, part, start, finish, text);
}
