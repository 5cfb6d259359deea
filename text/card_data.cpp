// Per-card content records and the styled-text object, with their stored records.
#include "text/card_data.h"

#include "foundation/foundation.h"
#include "objects/stack_file_stream.h"
#include "text/paragraph.h"

#include <cstring>
#include <new>

namespace
{

// Bit 31 of id decides how contents is to be read, so each method that touches contents asks this
// first. A hilite and a ring are told apart by the paragraphs flag only once this has said no.
bool IsRaw(ZVCardData *data) { return (data->id & kZVCardDataRawText) != 0; }

// Frees by kind: raw text goes to the deallocator, a ring is deleted paragraph by paragraph, and a
// hilite is only dropped, since its 0 or 1 is no address. The raw bit in id stays as it was, so a
// caller that goes on using the record must set id again, as ZVCardDataLoad does.
void FreeContents(ZVCardData *data)
{
    if (IsRaw(data))
        ZVMemoryDeallocate(data->contents);
    else if (data->paragraphs)
    {
        ZVParagraph *ring = static_cast<ZVParagraph *>(data->contents);
        ZVParagraphDeleteRing(ring);
    }
    data->contents = nullptr;
    data->paragraphs = false;
}

ZVIOStatus SaveRing(ZVParagraph *ring, ZVStreamHandle *stream, uint32_t part_id)
{
    ZVIOStatus status = kZVIOStatusNormal;
    // The list is circular, so the walk stops when the next paragraph is the head again rather
    // than at a null. A null ring writes nothing and answers normal; the first failed write ends
    // the walk.
    for (ZVParagraph *p = ring; p != nullptr && status == kZVIOStatusNormal;
         p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
        status = ZVParagraphSave(p, stream, part_id);
    return status;
}

} // namespace

ZVCardData::~ZVCardData() { FreeContents(this); }

ZVCardData *ZVCardDataCreate(uint32_t card_id)
{
    ZVCardData *data = new (std::nothrow) ZVCardData();
    // With the raw bit masked off and contents null, a new record reads as an empty one of no
    // kind, which ZVCardDataGetParagraphs turns into one empty paragraph.
    if (data != nullptr)
        data->id = card_id & ~kZVCardDataRawText;
    return data;
}

ZVCardData *ZVCardDataCopy(ZVCardData *source)
{
    ZVCardData *data = new (std::nothrow) ZVCardData();
    if (data == nullptr)
        return nullptr;
    data->id = source->id;
    if (IsRaw(source))
    {
        if (source->contents != nullptr)
        {
            // The count takes in the closing zero, because later readers of the copy use strlen
            // and strchr on it.
            size_t length = strlen(static_cast<const char *>(source->contents)) + 1;
            void *copy = nullptr;
            if (!ZVMemoryAllocate(length, copy))
            {
                // With the bit cleared and paragraphs still false, the destructor run by the
                // delete finds nothing to free.
                data->id &= ~kZVCardDataRawText;
                delete data;
                return nullptr;
            }
            memcpy(copy, source->contents, length);
            data->contents = copy;
        }
        return data;
    }
    if (!source->paragraphs)
    {
        // What is left here is a hilite or nothing, so the pointer value itself is the content and
        // copying it shares no memory.
        data->contents = source->contents;
        return data;
    }
    ZVParagraph *ring = static_cast<ZVParagraph *>(source->contents), *copies = nullptr;
    for (ZVParagraph *p = ring; p != nullptr; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
    {
        ZVParagraph *copy = ZVParagraphCopy(p);
        if (copy == nullptr)
        {
            // The copies made so far are not yet in data, whose contents is still null, so
            // deleting data alone would leak them.
            ZVParagraphDeleteRing(copies);
            delete data;
            return nullptr;
        }
        // ZVDLListAppendTo changes the head through a ZVDLList pointer, to which copies cannot
        // bind, hence the trip through a local and back.
        ZVDLList *head = copies;
        ZVDLListAppendTo(copy, head);
        copies = static_cast<ZVParagraph *>(head);
    }
    data->contents = copies;
    data->paragraphs = copies != nullptr;
    return data;
}

uint32_t ZVCardDataGetId(ZVCardData *data) { return data->id & ~kZVCardDataRawText; }
void ZVCardDataSetId(ZVCardData *data, uint32_t id)
{
    // Only the card id changes, the kind of contents stays: 0x80000005 set to 9 becomes
    // 0x80000009.
    data->id = (data->id & kZVCardDataRawText) | (id & ~kZVCardDataRawText);
}

bool ZVCardDataGetHilite(ZVCardData *data) { return data->contents != nullptr; }
void ZVCardDataSetHilite(ZVCardData *data, bool on)
{
    // Neither frees the old contents nor clears the raw bit; ZVCardDataLoad does both before it
    // calls this.
    data->contents = on ? reinterpret_cast<void *>(1) : nullptr;
    data->paragraphs = false;
}

void ZVCardDataSetParagraphs(ZVCardData *data, ZVParagraph *ring)
{
    data->id &= ~kZVCardDataRawText;
    data->contents = ring;
    data->paragraphs = ring != nullptr;
}

// Converts in place on the first call, so later calls answer the same ring. The ring stays the
// record's own.
ZVParagraph *ZVCardDataGetParagraphs(ZVCardData *data, ZVObject *owner)
{
    if (IsRaw(data))
    {
        // Lines become paragraphs; empty lines are dropped.
        const char *raw = static_cast<const char *>(data->contents);
        ZVParagraph *ring = nullptr;
        for (const char *line = raw; line != nullptr && *line != 0;)
        {
            const char *end = strchr(line, '\n');
            // "ab", an empty line and "cd" give lengths 2, 0 and 2, and so two paragraphs. A last
            // line without a line break is measured by strlen and ends the loop.
            size_t length = end != nullptr ? size_t(end - line) : strlen(line);
            if (length > 0)
            {
                ZVStringRef text = nullptr;
                ZVParagraph *paragraph = ZVParagraphCreate();
                bool ok = paragraph != nullptr &&
                          ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(line), uint32_t(length), text) &&
                          ZVParagraphSetText(paragraph, text);
                ZVValueRelease(text);
                if (!ok)
                {
                    // The failed paragraph is not in the ring yet and has to go separately. The
                    // raw text and its bit are still untouched here, so a later call can start
                    // over.
                    delete paragraph;
                    ZVParagraphDeleteRing(ring);
                    return nullptr;
                }
                paragraph->owner = owner;
                ZVDLList *head = ring;
                ZVDLListAppendTo(paragraph, head);
                ring = static_cast<ZVParagraph *>(head);
            }
            line = end != nullptr ? end + 1 : nullptr;
        }
        ZVMemoryDeallocate(data->contents);
        data->contents = nullptr;
        data->id &= ~kZVCardDataRawText;
        ZVCardDataSetParagraphs(data, ring);
    }
    // Also reached when the raw text held no line with characters, which leaves a null ring. The
    // one empty paragraph made here means a caller that gets a ring can count on at least one
    // paragraph.
    if (!data->paragraphs || data->contents == nullptr)
    {
        ZVParagraph *paragraph = ZVParagraphCreate();
        if (paragraph == nullptr || !ZVParagraphResetBlocks(paragraph))
        {
            delete paragraph;
            return nullptr;
        }
        paragraph->owner = owner;
        ZVCardDataSetParagraphs(data, paragraph);
    }
    return static_cast<ZVParagraph *>(data->contents);
}

uint32_t ZVCardDataLoad(ZVCardData *data, ZVStreamHandle *stream, ZVObject *owner, uint32_t version)
{
    FreeContents(data);
    uint32_t id = 0;
    ZVIOStatus status = ZVIOReadUInt32(id, stream);
    if (status != kZVIOStatusNormal)
        return status;
    data->id = id;
    // Clearing the raw bit also matters for freeing: with it set, FreeContents would hand the
    // hilite 1 to the deallocator.
    if (owner != nullptr && owner->gettype() == kZVObjectTypeButton)
    {
        // A button's record holds a hilite, never raw text, whatever the stored bit says.
        data->id &= ~kZVCardDataRawText;
        uint8_t hilite = 0;
        if ((status = ZVIOReadUInt8(hilite, stream)) == kZVIOStatusNormal)
            ZVCardDataSetHilite(data, hilite != 0);
        return status;
    }
    if (IsRaw(data))
    {
        char *raw = nullptr;
        uint32_t length = 0;
        if ((status = ZVIOReadBytes(raw, length, stream, 1, true, true)) == kZVIOStatusNormal)
            data->contents = raw;
        return status;
    }
    ZVParagraph *ring = nullptr;
    // The ring is stored before the status is answered, so whatever was loaded ahead of a failure
    // belongs to the record and is freed with it.
    status = ZVParagraphLoadRing(ring, owner, stream, version);
    ZVCardDataSetParagraphs(data, ring);
    return status;
}

uint32_t ZVCardDataSave(ZVCardData *data, ZVStreamHandle *stream, uint8_t tag, uint32_t part_id)
{
    uint32_t word = data->id;
    if (part_id != 0)
    {
        // The card's own record, raw text or not, stands for the card it was saved from.
        if (ZVCardDataGetId(data) != part_id)
            return kZVIOStatusNormal;
        // The card id is written as 0 and the raw bit kept: for part 42 a record 0x8000002A goes
        // out as 0x80000000. Records of other cards answered normal above without writing a byte,
        // so a caller can offer all of them in turn.
        word &= kZVCardDataRawText;
    }
    ZVIOStatus status = ZVIOWriteUInt8(tag, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt32(word, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // Under this tag contents is written as a single hilite byte, the form ZVCardDataLoad reads
    // for a button; the tag must therefore agree with the owner's type.
    if (tag == 9)
        return ZVIOWriteUInt8(ZVCardDataGetHilite(data) ? 1 : 0, stream);
    if (IsRaw(data))
    {
        const char *raw = static_cast<const char *>(data->contents);
        return ZVIOWriteBytes(raw, raw != nullptr ? uint32_t(strlen(raw)) : 0, stream, 1, true);
    }
    return data->paragraphs ? SaveRing(static_cast<ZVParagraph *>(data->contents), stream, part_id) : kZVIOStatusNormal;
}

// ---- The styled-text object ----------------------------------------------------------------------

ZVStyledText::~ZVStyledText() { ZVParagraphDeleteRing(paragraphs); }

ZVStyledText *ZVStyledTextCreate() { return new (std::nothrow) ZVStyledText(); }

// The ring held before is not freed; the object owns the new one and deletes it in its destructor.
void ZVStyledTextSetParagraphs(ZVStyledText *text, ZVParagraph *ring) { text->paragraphs = ring; }
ZVParagraph *ZVStyledTextGetParagraphs(ZVStyledText *text) { return text->paragraphs; }

// Ownership passes to the caller. The owners are changed first, since the paragraphs outlive their
// tie to this object, and the null afterwards keeps the destructor from deleting them.
ZVParagraph *ZVStyledTextDetachParagraphs(ZVStyledText *text, ZVObject *owner)
{
    ZVParagraph *ring = text->paragraphs;
    for (ZVParagraph *p = ring; p != nullptr; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
        p->owner = owner;
    text->paragraphs = nullptr;
    return ring;
}

bool ZVStyledText::visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor)
{
    (void)part_id;
    // Order 1 shows the object before its paragraphs, order 0 after them; a false from the visitor
    // at any step ends the walk.
    if (order == 1 && !visitor->OnStyledText(this))
        return false;
    for (ZVParagraph *p = paragraphs; p != nullptr; p = p->next_paragraph() != paragraphs ? p->next_paragraph() : nullptr)
        if (!ZVParagraphVisit(p, order, visitor))
            return false;
    return order != 0 || visitor->OnStyledText(this);
}

uint32_t ZVStyledText::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    (void)force_extended;
    // The tag is written here but load does not read it, so whoever loads must have consumed it
    // already.
    ZVIOStatus status = ZVIOWriteUInt8(25, stream);
    return status == kZVIOStatusNormal ? SaveRing(paragraphs, stream, part_id) : status;
}

uint32_t ZVStyledText::load(ZVStreamHandle *stream, uint32_t version)
{
    return ZVParagraphLoadRing(paragraphs, this, stream, version);
}
