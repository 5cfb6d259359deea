// The transfer-data objects and the engine's own pasteboard. Lock and store nest apart: a
// pasteboard taken by the first Lock lives until the last Unlock, so one read sequence sees one
// pasteboard however the platform clipboard changes, and while a store is open Lock answers
// the pasteboard under construction, so a script reads back what it has just stored. The
// first-byte tests tell the image formats the clipboard names.

#include "display/transfer_data.h"

#include <cstring>
#include <new>

#include "display/display.h"
#include "foundation/foundation.h"
#include "foundation/string_encoding.h"

// Moves typed values between callers and three process-wide transfer objects for clipboard,
// selection and drag. A store runs Store, Normalise, ZVLocalPasteboard::Add and, at the outermost
// EndStore, the virtual Push; a read runs Lock, the virtual Pull, a search of the held types, then
// Convert. The base class holds the counting and conversion, while the subclasses decide where a
// pasteboard comes from and goes to. ZVTransferDataInitialize has to succeed before the three
// pointers are used, and ZVTransferDataFinalize sets them back to null.
ZVClipboardTransferData *ZVClipboardData = nullptr;
ZVClipboardTransferData *ZVSelectionData = nullptr;
ZVDragTransferData *ZVDragData = nullptr;
// Selects the side ZVDragTransferData::Pull reads: the incoming pasteboard when true, the outgoing
// one when false.
bool ZVDragOverEngineWindow = false;

namespace
{


// A range test, so it relies on the enum keeping text (1) to html (6) contiguous; image (7) and
// files (8) fall outside.
bool IsTextLike(ZVTransferType type) { return type >= kZVTransferTypeText && type <= kZVTransferTypeHTML; }

// Names in lookup order.
const struct
{
    const char *name;
    ZVTransferType type;
} kTypeNames[] = {
    {"text", kZVTransferTypeText},       {"unicode", kZVTransferTypeUnicode}, {"styledText", kZVTransferTypeStyledText},
    {"styles", kZVTransferTypeStyles},   {"rtf", kZVTransferTypeRTF},         {"html", kZVTransferTypeHTML},
    {"files", kZVTransferTypeFiles},     {"private", kZVTransferTypePrivate}, {"image", kZVTransferTypeImage},
    {"objects", kZVTransferTypeObjects},
};

// On success the caller owns a reference in both branches, retained here or made by the decoder,
// so it can release without knowing which ran. Data is read as native-encoded bytes; other value
// kinds fail.
bool ValueToString(ZVValueRef value, ZVStringRef &r_string)
{
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
    {
        r_string = ZVValueRetain(reinterpret_cast<ZVStringRef>(value));
        return true;
    }
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
        return ZVStringDecodeData(reinterpret_cast<ZVDataRef>(value), kZVStringEncodingNative, false, r_string);
    return false;
}

// UTF-16 data decoded into a string.
bool UnicodeToString(ZVValueRef value, ZVValueRef &r_value)
{
    if (ZVValueGetTypeCode(value) != kZVValueTypeCodeData)
        return false;
    ZVStringRef string;
    if (!ZVStringDecodeData(reinterpret_cast<ZVDataRef>(value), kZVStringEncodingUTF16, false, string))
        return false;
    r_value = reinterpret_cast<ZVValueRef>(string);
    return true;
}

// Accepts a string or native bytes and gives UTF-16 data. The intermediate string is released
// whether or not encoding worked, and r_value is set only on success.
bool StringToUnicode(ZVValueRef value, ZVValueRef &r_value)
{
    ZVStringRef string;
    if (!ValueToString(value, string))
        return false;
    ZVDataRef data;
    bool made = ZVStringEncodeToData(string, kZVStringEncodingUTF16, false, data);
    ZVValueRelease(string);
    if (made)
        r_value = reinterpret_cast<ZVValueRef>(data);
    return made;
}

// The pair actually added for a stored pair.
bool Normalise(ZVTransferType &x_type, ZVValueRef value, ZVValueRef &r_value)
{
    switch (x_type)
    {
    case kZVTransferTypeText:
        x_type = kZVTransferTypeUnicode;
        return StringToUnicode(value, r_value);
    case kZVTransferTypeFiles:
        return StringToUnicode(value, r_value);
    case kZVTransferTypeStyledText:
    case kZVTransferTypeRTF:
    case kZVTransferTypeHTML:
    {
        ZVDataRef styles;
        if (!ZVTheTransferStyles.Get().ToStyles(x_type, value, styles))
            return false;
        x_type = kZVTransferTypeStyles;
        r_value = reinterpret_cast<ZVValueRef>(styles);
        return true;
    }
    default:
        // Retained so that Store can release the result the same way whether it was converted or
        // passed through.
        r_value = ZVValueRetain(value);
        return true;
    }
}

// The value of type `from` as the value of the convertible type `to`.
bool Convert(ZVTransferType from, ZVValueRef value, ZVTransferType to, ZVValueRef &r_value)
{
    if (from == to)
    {
        // Same type, yet not a plain copy: files are held as UTF-16 data and handed out as a
        // string.
        if (to == kZVTransferTypeFiles)
            return UnicodeToString(value, r_value);
        r_value = ZVValueRetain(value);
        return true;
    }
    if (to == kZVTransferTypeFiles)
    {
        ZVValueRef unicode;
        // Goes through unicode first, so html to files runs html, styles, unicode, string. The
        // recursion is one level deep, because the inner call's target is unicode.
        if (!Convert(from, value, kZVTransferTypeUnicode, unicode))
            return false;
        bool made = UnicodeToString(unicode, r_value);
        ZVValueRelease(unicode);
        return made;
    }
    if (to == kZVTransferTypeText && (from == kZVTransferTypeUnicode || from == kZVTransferTypeFiles))
        return UnicodeToString(value, r_value);
    if (to == kZVTransferTypeUnicode && from == kZVTransferTypeText)
        return StringToUnicode(value, r_value);
    if (to == kZVTransferTypeUnicode && from == kZVTransferTypeFiles)
    {
        // A file list is already held as UTF-16 data, so the same value serves as unicode.
        r_value = ZVValueRetain(value);
        return true;
    }
    // Two different text-like types meet in styles.
    ZVDataRef styles;
    if (from == kZVTransferTypeStyles)
    {
        if (ZVValueGetTypeCode(value) != kZVValueTypeCodeData)
            return false;
        // Retained to match the new reference ToStyles gives, so the single release below fits
        // both paths.
        styles = ZVValueRetain(reinterpret_cast<ZVDataRef>(value));
    }
    else if (!ZVTheTransferStyles.Get().ToStyles(from, value, styles))
        return false;
    bool made = ZVTheTransferStyles.Get().FromStyles(styles, to, r_value);
    ZVValueRelease(styles);
    return made;
}

} // namespace

// Image, private and objects match only themselves; files and the text-like types convert both
// ways. This judges types alone, so a true answer can still be followed by a failed conversion
// when the value cannot be decoded.
bool ZVTransferTypeIsConvertible(ZVTransferType from, ZVTransferType to)
{
    if (from == to)
        return true;
    if (IsTextLike(from) && IsTextLike(to))
        return true;
    return (from == kZVTransferTypeFiles && IsTextLike(to)) || (to == kZVTransferTypeFiles && IsTextLike(from));
}

ZVTransferType ZVTransferTypeFromString(ZVStringRef name)
{
    for (const auto &row : kTypeNames)
        if (ZVStringIsEqualToCString(name, row.name, kZVStringOptionCompareCaseless))
            return row.type;
    return kZVTransferTypeNone;
}

const char *ZVTransferTypeToString(ZVTransferType type)
{
    for (const auto &row : kTypeNames)
        if (row.type == type)
            return row.name;
    return "";
}

ZVWired<ZVTransferStyles> ZVTheTransferStyles("the transfer styles");

// ---- Pasteboards -------------------------------------------------------------------------------

void ZVPasteboard::Release()
{
    if (--references == 0)
        delete this;
}

ZVLocalPasteboard::~ZVLocalPasteboard()
{
    for (uint32_t i = 0; i < count; i++)
        ZVValueRelease(values[i]);
    ZVMemoryDeallocate(types);
    ZVMemoryDeallocate(values);
}

// Hands out the internal array, not a copy: a later Add may move it, so the pointer should not be
// kept across a store. An empty pasteboard still answers true, with count 0.
bool ZVLocalPasteboard::Query(const ZVTransferType *&r_types, uint32_t &r_count)
{
    r_types = types;
    r_count = count;
    return true;
}

bool ZVLocalPasteboard::Fetch(ZVTransferType type, ZVValueRef &r_value)
{
    for (uint32_t i = 0; i < count; i++)
        if (types[i] == type)
        {
            r_value = ZVValueRetain(values[i]);
            return true;
        }
    return false;
}

bool ZVLocalPasteboard::Add(ZVTransferType type, ZVValueRef value)
{
    for (uint32_t i = 0; i < count; i++)
        if (types[i] == type)
        {
            ZVValueRelease(values[i]);
            values[i] = ZVValueRetain(value);
            return true;
        }
    // Both arrays grow before either changes, so a failure leaves them as they were.
    void *grown_types, *grown_values;
    if (!ZVMemoryReallocate(types, sizeof(ZVTransferType) * (count + 1), grown_types))
        return false;
    // Kept at once because the reallocation may have moved the block. If the second one fails,
    // types merely has room for one entry more than count, and count still describes both arrays.
    types = static_cast<ZVTransferType *>(grown_types);
    if (!ZVMemoryReallocate(values, sizeof(ZVValueRef) * (count + 1), grown_values))
        return false;
    values = static_cast<ZVValueRef *>(grown_values);
    types[count] = type;
    values[count] = ZVValueRetain(value);
    count++;
    return true;
}

// ---- Transfer data -----------------------------------------------------------------------------

ZVTransferData::~ZVTransferData()
{
    if (locked != nullptr)
        locked->Release();
    if (building != nullptr)
        building->Release();
}

bool ZVTransferData::Lock()
{
    if (lock_count == 0)
    {
        if (store_nesting > 0)
        {
            // The lock takes its own reference, so the pasteboard outlives an EndStore that comes
            // before the last Unlock.
            locked = building;
            if (locked != nullptr)
                locked->Retain();
        }
        else
            locked = Pull();
        // The count is still 0 here, so a failed Lock must not be paired with an Unlock.
        if (locked == nullptr)
            return false;
    }
    lock_count++;
    return true;
}

void ZVTransferData::Unlock()
{
    // A surplus Unlock is ignored; without this test the unsigned count would wrap.
    if (lock_count == 0)
        return;
    if (--lock_count == 0)
    {
        locked->Release();
        locked = nullptr;
    }
}

bool ZVTransferData::Query(const ZVTransferType *&r_types, uint32_t &r_count)
{
    return lock_count > 0 && locked->Query(r_types, r_count);
}

bool ZVTransferData::Contains(ZVTransferType type, bool allow_conversion)
{
    if (!Lock())
        return false;
    const ZVTransferType *types;
    uint32_t count;
    bool found = false;
    if (Query(types, count))
        for (uint32_t i = 0; i < count && !found; i++)
            found = types[i] == type || (allow_conversion && ZVTransferTypeIsConvertible(types[i], type));
    Unlock();
    return found;
}

// Takes its own lock, so it works alone or inside a caller's Lock, where it reads the pasteboard
// already held. The first held type that converts wins, so the pasteboard's order decides: with
// styles ahead of unicode, a request for text is made from the styles.
bool ZVTransferData::Fetch(ZVTransferType type, ZVValueRef &r_value)
{
    if (!Lock())
        return false;
    const ZVTransferType *types;
    uint32_t count;
    ZVTransferType chosen = kZVTransferTypeNone;
    if (Query(types, count))
        for (uint32_t i = 0; i < count && chosen == kZVTransferTypeNone; i++)
            if (ZVTransferTypeIsConvertible(types[i], type))
                chosen = types[i];
    ZVValueRef value = nullptr;
    // Must come before Unlock, which may release the pasteboard. The value has its own reference,
    // so the conversion can follow afterwards.
    bool fetched = chosen != kZVTransferTypeNone && locked->Fetch(chosen, value);
    Unlock();
    if (!fetched)
        return false;
    bool made = Convert(chosen, value, type, r_value);
    ZVValueRelease(value);
    return made;
}

bool ZVTransferData::FetchText(ZVStringRef &r_text)
{
    // Text held as text is native bytes; from any other type it comes as a string.
    ZVValueRef value = nullptr;
    r_text = nullptr;
    bool fetched = Fetch(kZVTransferTypeText, value);
    if (fetched && ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
        r_text = ZVValueRetain(reinterpret_cast<ZVStringRef>(value));
    else if (fetched)
        fetched = ZVValueGetTypeCode(value) == kZVValueTypeCodeData &&
                  ZVStringDecodeData(reinterpret_cast<ZVDataRef>(value), kZVStringEncodingNative, false, r_text);
    if (value != nullptr)
        ZVValueRelease(value);
    return fetched;
}

void ZVTransferData::BeginStore()
{
    if (store_nesting++ == 0)
        building = new (std::nothrow) ZVLocalPasteboard();
}

// Opens a nested store of its own, so a lone call publishes at once, while calls between
// BeginStore and EndStore gather into one pasteboard.
bool ZVTransferData::Store(ZVTransferType type, ZVValueRef value)
{
    BeginStore();
    ZVValueRef normal = nullptr;
    // The order matters: Normalise rewrites type, and Add must see the rewritten one. If
    // normalising fails, Add is skipped.
    bool stored = building != nullptr && Normalise(type, value, normal) && building->Add(type, normal);
    if (normal != nullptr)
        ZVValueRelease(normal);
    // Read before EndStore lowers the count. The result of publishing counts only for the call
    // that actually publishes.
    bool outermost = store_nesting == 1;
    bool ended = EndStore();
    return stored && (!outermost || ended);
}

bool ZVTransferData::EndStore()
{
    if (store_nesting == 0)
        return false;
    // Inner ends just lower the count; with two BeginStore calls, the second EndStore pushes.
    if (--store_nesting > 0)
        return true;
    if (building == nullptr)
        return false;
    bool pushed = Push(building);
    // Drops the builder's reference; a Push that wants to keep the pasteboard has retained it.
    building->Release();
    building = nullptr;
    return pushed;
}

// ---- The three objects -------------------------------------------------------------------------

ZVClipboardTransferData::~ZVClipboardTransferData()
{
    if (published != nullptr)
        published->Release();
}

ZVPasteboard *ZVClipboardTransferData::Pull()
{
    ZVDisplay *display = ZVDisplayCurrent;
    // Ownership is asked on each Pull, since another program can take the clipboard at any time.
    // Once it is lost, published is passed over and the display supplies the contents.
    bool owned = display != nullptr && (is_selection ? display->OwnsSelection() : display->OwnsClipboard());
    if (published != nullptr && owned)
    {
        published->Retain();
        return published;
    }
    return display == nullptr ? nullptr : display->GetClipboard(is_selection);
}

bool ZVClipboardTransferData::Push(ZVPasteboard *pasteboard)
{
    if (published != nullptr)
        published->Release();
    // The old pasteboard is given up even if the display then refuses the new one, so after a
    // failure nothing stale is answered.
    published = nullptr;
    if (ZVDisplayCurrent == nullptr || !ZVDisplayCurrent->SetClipboard(is_selection, pasteboard))
        return false;
    pasteboard->Retain();
    published = pasteboard;
    return true;
}

ZVDragTransferData::~ZVDragTransferData()
{
    SetIncoming(nullptr);
    ClearOutgoing();
}

void ZVDragTransferData::SetIncoming(ZVPasteboard *pasteboard)
{
    // Retain comes before release so that setting the pasteboard already held does not destroy it
    // in between.
    if (pasteboard != nullptr)
        pasteboard->Retain();
    if (incoming != nullptr)
        incoming->Release();
    incoming = pasteboard;
}

void ZVDragTransferData::ClearOutgoing()
{
    if (outgoing != nullptr)
        outgoing->Release();
    outgoing = nullptr;
}

ZVPasteboard *ZVDragTransferData::Pull()
{
    ZVPasteboard *pasteboard = ZVDragOverEngineWindow ? incoming : outgoing;
    if (pasteboard != nullptr)
        pasteboard->Retain();
    return pasteboard;
}

bool ZVDragTransferData::Push(ZVPasteboard *pasteboard)
{
    // Retained before ClearOutgoing for the same reason: the argument may be the current outgoing
    // pasteboard.
    pasteboard->Retain();
    ClearOutgoing();
    outgoing = pasteboard;
    return true;
}

bool ZVTransferDataInitialize()
{
    // Testing one pointer is enough, because a partial failure below deletes all three and resets
    // them.
    if (ZVClipboardData != nullptr)
        return true;
    ZVClipboardData = new (std::nothrow) ZVClipboardTransferData(false);
    ZVSelectionData = new (std::nothrow) ZVClipboardTransferData(true);
    ZVDragData = new (std::nothrow) ZVDragTransferData();
    if (ZVClipboardData != nullptr && ZVSelectionData != nullptr && ZVDragData != nullptr)
        return true;
    ZVTransferDataFinalize();
    return false;
}

void ZVTransferDataFinalize()
{
    delete ZVClipboardData;
    delete ZVSelectionData;
    delete ZVDragData;
    ZVClipboardData = nullptr;
    ZVSelectionData = nullptr;
    ZVDragData = nullptr;
    ZVDragOverEngineWindow = false;
}

// ---- First-byte tests ---------------------------------------------------------------------------

static bool DataStartsWith(ZVDataRef data, uint32_t offset, const char *bytes, uint32_t count)
{
    // The length test runs first, so data too short for the pattern answers false without being
    // read.
    return ZVDataGetByteCount(data) >= offset + count &&
           memcmp(ZVDataGetBytePointer(data) + offset, bytes, count) == 0;
}

bool ZVTransferDataIsPNG(ZVDataRef data) { return DataStartsWith(data, 0, "\x89PNG\r\n\x1a\n", 8); }

bool ZVTransferDataIsGIF(ZVDataRef data)
{
    return DataStartsWith(data, 0, "GIF87a", 6) || DataStartsWith(data, 0, "GIF89a", 6);
}

bool ZVTransferDataIsJFIF(ZVDataRef data)
{
    // The 11 is offset 6 plus 5 bytes, "JFIF" and its terminating zero. Bytes 4 and 5 hold the
    // segment length, which varies, and are not compared. A JPEG that opens with a different
    // segment, such as Exif, answers false.
    return ZVDataGetByteCount(data) >= 11 && DataStartsWith(data, 0, "\xff\xd8\xff\xe0", 4) &&
           DataStartsWith(data, 6, "JFIF", 5);
}
