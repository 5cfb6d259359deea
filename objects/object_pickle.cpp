// Pickling and unpickling objects. A unit's renditions are written with the engine-wide format
// version set to theirs, and read back over a memory stream that ends where the unit ends, so
// that no record reader can run past its unit whatever lengths the bytes claim: the clipboard's
// data comes from any program.
#include "objects/object_pickle.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/stream.h"
#include "objects/logical_font_table.h"
#include "objects/stack_file_stream.h"
#include "objects/stack_object_services.h"
#include "script/stack_host.h"

// Turns objects into byte units in a growing memory stream and rebuilds objects from such bytes.
// Writing runs from context creation through one pickle call per object to the finish call, which
// hands over the buffer. Reading walks the units, makes one object from each and links them in a
// ring, and one bad unit discards the whole ring. Both directions work through global state: the
// format version and save offsets when writing, the character-set flag when reading, and the
// logical font table in both. Calls therefore must not overlap.
struct ZVPickleContext
{
    // Owned by the context until ZVPickleContextFinish takes its buffer or releases it.
    ZVStreamHandle *stream;
    // Once set it stays set: later pickles into this context do nothing and the finish yields no
    // data.
    bool error;
    bool older_format;
};

namespace
{
constexpr uint8_t kTagStack = 3;
constexpr uint8_t kTagCard = 4;
constexpr uint32_t kMagicLength = 8;
// The 8 magic bytes plus the 4 length bytes; the stored length does not count them.
constexpr uint32_t kUnitHeader = 12;

struct Magic
{
    const char *text;
    uint32_t version;
};
const Magic kMagics[] = {
    {"TMBR7000", kZVStackFileVersion7000},
    {"TMBR5500", kZVStackFileVersion5500},
    {"TMBR2700", kZVStackFileVersion2700},
};

// Styled text has no type code of its own; its visit names it.
class StyledTextProbe : public ZVObjectVisitor
{
public:
    explicit StyledTextProbe(ZVObject *object) : m_object(object) {}
    bool OnStyledText(ZVObject *text) override
    {
        // Compares pointers, so a styled text other than the probed object does not count as a
        // match.
        found = text == m_object;
        return false;
    }
    bool found = false;

private:
    ZVObject *m_object;
};

// The tag byte of an object's class record.
uint8_t TagOf(ZVObject *object)
{
    // A result of 0 means the object cannot be pickled, and WriteRendition turns it into an error.
    switch (object->gettype())
    {
    case kZVObjectTypeStack: return kTagStack;
    case kZVObjectTypeCard: return kTagCard;
    case kZVObjectTypeGroup: return 5;
    case kZVObjectTypeButton: return 8;
    case kZVObjectTypeField: return 10;
    case kZVObjectTypeImage: return 14;
    case kZVObjectTypeScrollbar: return 15;
    case kZVObjectTypeMagnifier: return 16;
    case kZVObjectTypeColorPalette: return 17;
    case kZVObjectTypeGraphic: return 18;
    case kZVObjectTypeEPS: return 19;
    case kZVObjectTypeAudioClip: return 20;
    case kZVObjectTypeVideoClip: return 21;
    case kZVObjectTypePlayer: return 23;
    default: return ZVPickleIsStyledText(object) ? 25 : 0;
    }
}

// Must accept exactly the nonzero tags TagOf can return; a tag added to one and not the other
// could be written but not read back, or the reverse.
bool IsPickleTag(uint8_t tag)
{
    switch (tag)
    {
    case 3: case 4: case 5: case 8: case 10: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
    case 21: case 23: case 25:
        return true;
    default:
        return false;
    }
}

ZVIOStatus WriteRendition(ZVStreamHandle *stream, ZVObject *object, uint32_t part_id, uint16_t version)
{
    // The format version is a global, so it is put back at the single exit below; an early return
    // here would leave other saves writing in this version.
    uint16_t saved = ZVStackFileVersion;
    ZVStackFileVersion = version;
    ZVIOStatus status = TagOf(object) != 0 ? ZVIOWriteUInt8(0, stream) : kZVIOStatusError;
    if (status == kZVIOStatusNormal)
    {
        // The font table is collected and written ahead of the record because ReadRendition reads
        // it in that order, before it knows the object's tag.
        ZVLogicalFontTableCollect(object, part_id);
        status = ZVLogicalFontTableWrite(stream, version);
    }
    // The class's save writes its tag byte first; a card's objects follow its record.
    if (status == kZVIOStatusNormal)
        status = object->save(stream, part_id, false);
    if (status == kZVIOStatusNormal && object->gettype() == kZVObjectTypeCard)
        status = object->savechildren(stream, part_id);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(0, stream);
    ZVStackFileVersion = saved;
    return status;
}

// Binds visited fields and buttons to one card. A failed bind is kept in the failed flag, which
// ReadRendition checks after the visit.
class Rebinder : public ZVObjectVisitor
{
public:
    explicit Rebinder(uint32_t card_id) : m_card_id(card_id) {}
    bool OnField(ZVObject *field) override { return Rebind(field); }
    bool OnButton(ZVObject *button) override { return Rebind(button); }
    bool failed = false;

private:
    bool Rebind(ZVObject *object)
    {
        if (!object->bindtocard(m_card_id))
            failed = true;
        return !failed;
    }
    uint32_t m_card_id;
};

// Gives 0 when there is no target, no stack above it or no current card.
uint32_t CurrentCardIdOf(ZVObject *target)
{
    ZVObject *stack = target != nullptr ? reinterpret_cast<ZVObject *>(target->getstack()) : nullptr;
    if (stack == nullptr || stack->gettype() != kZVObjectTypeStack)
        return 0;
    ZVObject *card =
        reinterpret_cast<ZVObject *>(ZVTheStackHost.Get().GetCurrentCard(reinterpret_cast<ZVStack *>(stack)));
    return card != nullptr ? card->id : 0;
}

void DeleteRing(ZVObject *&x_ring)
{
    // Relies on the removal moving x_ring on to the next node, and to null after the last one.
    while (x_ring != nullptr)
        ZVObjectDelete(ZVDLListRemove(x_ring, x_ring));
}

// One rendition at the version; the object made, or none.
ZVIOStatus ReadRendition(ZVStreamHandle *stream, uint32_t version, ZVObject *target, ZVObject *&r_object)
{
    r_object = nullptr;
    uint8_t charset = 0, tag = 0;
    ZVIOStatus status = ZVIOReadUInt8(charset, stream);
    // Saved before the rendition's own byte replaces it, and restored below on success and failure
    // alike.
    bool saved_charset = ZVIOMacCharset;
    if (status == kZVIOStatusNormal)
    {
        ZVIOMacCharset = charset != 0;
        status = ZVLogicalFontTableRead(stream, version);
    }
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt8(tag, stream);
    // The tag comes straight from the input, so it is checked before any object is created from
    // it.
    if (status == kZVIOStatusNormal && !IsPickleTag(tag))
        status = kZVIOStatusError;
    ZVObject *object = nullptr;
    if (status == kZVIOStatusNormal)
    {
        if (tag == kTagStack)
        {
            ZVStack *stack = nullptr;
            if (!ZVModeCreateStack(stack) || stack == nullptr)
                status = kZVIOStatusError;
            else
            {
                object = reinterpret_cast<ZVObject *>(stack);
                status = ZVTheObjectStackHost.Get().LoadRecord(stack, stream, version);
            }
        }
        else
        {
            object = ZVTheObjectStackHost.Get().NewChild(tag);
            if (object == nullptr)
                status = kZVIOStatusError;
            else
                status = object->load(stream, version);
            if (status == kZVIOStatusNormal && tag == kTagCard)
                status = object->loadchildren(stream, version);
        }
    }
    uint8_t end = 1;
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt8(end, stream);
    // A nonzero end byte means the record did not stop where the writer ended it, so the object is
    // rejected even though it loaded.
    if (status == kZVIOStatusNormal && end != 0)
        status = kZVIOStatusError;
    if (status == kZVIOStatusNormal)
    {
        // Binding waits until the whole rendition has been read. For example, a button read for a
        // target whose stack shows card 1002 is bound to 1002.
        Rebinder rebinder(tag == kTagCard ? 0 : CurrentCardIdOf(target));
        object->visit(0, 0, &rebinder);
        if (rebinder.failed)
            status = kZVIOStatusError;
    }
    ZVIOMacCharset = saved_charset;
    // Emptied after each rendition, so the next one starts from its own table.
    ZVLogicalFontTableClear();
    if (status != kZVIOStatusNormal)
    {
        ZVObjectDelete(object);
        return status == kZVIOStatusNormal ? kZVIOStatusError : status;
    }
    r_object = object;
    return kZVIOStatusNormal;
}

uint32_t ReadBigEndian32(const uint8_t *bytes)
{
    // The bytes are widened before shifting so that a first byte of 128 or more does not overflow
    // a signed int. Bytes 00 00 01 2C give 300.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// One unit (its bytes only); the object that the newest readable rendition gives.
bool ReadUnit(const uint8_t *bytes, uint32_t length, uint32_t version, ZVObject *target, ZVObject *&r_object)
{
    r_object = nullptr;
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes, length);
    if (stream == nullptr)
        return false;
    ZVObject *object = nullptr;
    bool ok = ReadRendition(stream, version, target, object) == kZVIOStatusNormal;
    if (ok && version == kZVStackFileVersion2700)
    {
        // The later renditions follow; each that reads replaces the one before.
        static const uint32_t kLater[] = {kZVStackFileVersion5500, kZVStackFileVersion7000};
        for (uint32_t later : kLater)
        {
            // A unit may end after any rendition; that is no error.
            if (ZVStreamIsAtEnd(stream))
                break;
            ZVObject *newer = nullptr;
            // A later rendition that fails leaves the stream at an unknown place, so reading stops
            // and the object already held is kept.
            if (ReadRendition(stream, later, target, newer) != kZVIOStatusNormal)
                break;
            // The older object goes only once its replacement has been read completely.
            ZVObjectDelete(object);
            object = newer;
        }
    }
    ZVStreamRelease(stream);
    r_object = object;
    return ok;
}
} // namespace

bool ZVPickleIsStyledText(ZVObject *object)
{
    // Styled text reports no type, so an object with a type is ruled out without a visit.
    if (object == nullptr || object->gettype() != kZVObjectTypeNone)
        return false;
    StyledTextProbe probe(object);
    object->visit(1, 0, &probe);
    return probe.found;
}

ZVPickleContext *ZVPickleContextCreate(bool older_format)
{
    ZVPickleContext *context = nullptr;
    if (!ZVMemoryNew(context))
        return nullptr;
    context->stream = ZVMemoryStreamCreateEmpty();
    if (context->stream == nullptr)
    {
        ZVMemoryDelete(context);
        return nullptr;
    }
    context->error = false;
    context->older_format = older_format;
    return context;
}

void ZVObjectPickle(ZVPickleContext *context, ZVObject *object, uint32_t part_id)
{
    if (context == nullptr || context->error)
        return;
    ZVStreamHandle *stream = context->stream;
    ZVObjectSaveOffsetX = 0;
    ZVObjectSaveOffsetY = 0;
    // The magic names the version of the first rendition in the unit, which tells ReadUnit whether
    // more may follow.
    const char *magic = context->older_format ? "TMBR2700" : "TMBR7000";
    int64_t start = ZVStreamTell(stream);
    // The length is unknown until the renditions are written, so its four bytes are reserved here
    // and filled in afterwards.
    const uint8_t placeholder[4] = {0, 0, 0, 0};
    bool ok = ZVStreamWrite(magic, 1, kMagicLength, stream) == kZVStreamStatusNormal &&
              ZVStreamWrite(placeholder, 1, 4, stream) == kZVStreamStatusNormal;
    if (ok && context->older_format)
    {
        // Oldest first, in the order ReadUnit expects them.
        static const uint16_t kVersions[] = {kZVStackFileVersion2700, kZVStackFileVersion5500, kZVStackFileVersion7000};
        for (uint16_t version : kVersions)
            if (ok)
                ok = WriteRendition(stream, object, part_id, version) == kZVIOStatusNormal;
    }
    else if (ok)
        ok = WriteRendition(stream, object, part_id, kZVStackFileVersion7000) == kZVIOStatusNormal;
    if (ok)
    {
        int64_t end = ZVStreamTell(stream);
        // With start 0 and end 112 the length is 112 - 0 - 12 = 100, stored as 00 00 00 64.
        uint64_t length = uint64_t(end - start - kUnitHeader);
        uint8_t word[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
        // A length above 32 bits fails before anything is patched. The seek back to the end lets
        // the next unit append after this one.
        ok = length <= 0xFFFFFFFFu && ZVStreamWriteAt(word, 4, start + kMagicLength, stream) == kZVStreamStatusNormal &&
             ZVStreamSeek(stream, end) == kZVStreamStatusNormal;
    }
    ZVLogicalFontTableClear();
    if (!ok)
        context->error = true;
}

bool ZVPickleContextFinish(ZVPickleContext *context, ZVDataRef &r_data)
{
    r_data = nullptr;
    if (context == nullptr)
        return false;
    // Both fields are copied out because the context is freed before they are used.
    bool failed = context->error;
    ZVStreamHandle *stream = context->stream;
    ZVMemoryDelete(context);
    if (failed)
    {
        ZVStreamRelease(stream);
        return false;
    }
    void *buffer = nullptr;
    uint32_t length = 0;
    if (ZVStreamTakeBufferAndClose(stream, buffer, length) != kZVStreamStatusNormal)
        return false;
    if (buffer == nullptr || length == 0)
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    // On success the data object owns the buffer; it is freed here only when creation fails.
    if (!ZVDataCreateWithBytesAndRelease(static_cast<uint8_t *>(buffer), length, r_data))
    {
        ZVMemoryDeallocate(buffer);
        r_data = nullptr;
        return false;
    }
    return true;
}

bool ZVObjectPickleToData(ZVObject *object, uint32_t part_id, ZVDataRef &r_data)
{
    ZVPickleContext *context = ZVPickleContextCreate(false);
    if (context == nullptr)
    {
        r_data = nullptr;
        return false;
    }
    ZVObjectPickle(context, object, part_id);
    return ZVPickleContextFinish(context, r_data);
}

ZVObject *ZVObjectUnpickleBytes(const uint8_t *bytes, uint32_t length, ZVObject *target)
{
    ZVObject *ring = nullptr;
    uint32_t offset = 0;
    if (bytes == nullptr || length == 0)
        return nullptr;
    while (offset < length)
    {
        uint32_t remaining = length - offset;
        // A tail shorter than a header ends the loop with offset short of length, which counts as
        // failure below.
        if (remaining < kUnitHeader)
            break;
        uint32_t version = 0;
        for (const Magic &magic : kMagics)
            if (memcmp(bytes + offset, magic.text, kMagicLength) == 0)
                version = magic.version;
        uint32_t unit = ReadBigEndian32(bytes + offset + kMagicLength);
        // The subtraction cannot wrap, since at least 12 bytes remain. With 112 left, a unit of
        // 100 is accepted and one of 101 is refused.
        if (version == 0 || unit > remaining - kUnitHeader)
            break;
        ZVObject *object = nullptr;
        if (!ReadUnit(bytes + offset + kUnitHeader, unit, version, target, object))
            break;
        ZVDLListAppendTo(object, ring);
        offset += kUnitHeader + unit;
    }
    // Each break leaves offset below length, while units that all read end exactly on it, so this
    // one test catches every failure.
    if (offset != length)
    {
        DeleteRing(ring);
        return nullptr;
    }
    return ring;
}

ZVObject *ZVObjectUnpickle(ZVDataRef data, ZVObject *target)
{
    if (data == nullptr)
        return nullptr;
    return ZVObjectUnpickleBytes(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), target);
}
