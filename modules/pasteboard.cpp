// The Pasteboard module's routines: the clipboard function, the keys of the clipboard and drag
// data, the clipboardData and dragData properties by key, the drag properties, and copy, cut
// and paste. Clipboard reads happen under one lock of the transfer data so that a read sees one
// pasteboard even while another application changes the clipboard.

#include "modules/pasteboard.h"

#include <new>
#include <cstring>
#include <string>

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "modules/interface_objects.h"
#include "modules/interface_restructure.h"
#include "images/image_control.h"
#include "images/image_content.h"
#include "images/image_decoder.h"
#include "system/stream.h"
#include "system/settings.h"
#include "images/paint_editing.h"
#include "foundation/dllist.h"
#include "objects/object.h"
#include "objects/object_names.h"
#include "objects/object_pickle.h"
#include "objects/selection.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/module_services.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "text/field.h"
#include "modules/pasteboard_script_host.h"

// Script words for the clipboard and for drag and drop end up here as calls on two transfer-data
// objects, ZVClipboardData and ZVDragData, both of which can be null. Reads take the object's
// lock, query or fetch, and unlock on every way out. Object copies go through a begin, store, end
// sequence that the selection's copy and cut share by way of ZVPasteboardSelectionHost. Copy and
// cut choose between field text, an edited image and the selected objects, while paste turns the
// held data back into field text or into objects on the current card. Most failures leave a text
// in the result, and a failed conversion or single-key store sets the context's status.
const ZVExecMethodInfo kZVPasteboardCopyMethod = {"Pasteboard.Copy", 0};
const ZVExecMethodInfo kZVPasteboardCutMethod = {"Pasteboard.Cut", 0};
const ZVExecMethodInfo kZVPasteboardCopyTextToClipboardMethod = {"Pasteboard.CopyTextToClipboard", 1};
const ZVExecMethodInfo kZVPasteboardCutTextToClipboardMethod = {"Pasteboard.CutTextToClipboard", 1};
const ZVExecMethodInfo kZVPasteboardCopyObjectsToClipboardMethod = {"Pasteboard.CopyObjectsToClipboard", 2};
const ZVExecMethodInfo kZVPasteboardCutObjectsToClipboardMethod = {"Pasteboard.CutObjectsToClipboard", 2};

uint32_t ZVDragImage = 0;
ZVPoint ZVDragImageOffset = {0, 0};

namespace
{

// A routine that reports one of these texts puts it in the result and leaves ctxt.status alone, so
// the script sees it only by looking at the result.
constexpr const char kCantAccessClipboard[] = "unable to access clipboard";
constexpr const char kCantQueryClipboard[] = "unable to query clipboard";
constexpr const char kFormatNotAvailable[] = "format not available";
constexpr const char kCantPaste[] = "can't paste (empty clipboard or locked destination)";
constexpr const char kCantWriteClipboard[] = "unable to write to clipboard";

// The key names of the module, which know no "styledText".
const struct
{
    const char *name;
    // Each type stands in one row only, so the scan by name and the scan by type are inverses of
    // each other.
    ZVTransferType type;
} kKeyNames[] = {
    {"text", kZVTransferTypeText},     {"unicode", kZVTransferTypeUnicode}, {"styles", kZVTransferTypeStyles},
    {"rtf", kZVTransferTypeRTF},       {"html", kZVTransferTypeHTML},       {"files", kZVTransferTypeFiles},
    {"private", kZVTransferTypePrivate}, {"image", kZVTransferTypeImage},   {"objects", kZVTransferTypeObjects},
};

// The keys each held type offers, in order.
const char *const kKeysOfType[][4] = {
    {},
    {"text"},
    {"unicode", "text"},
    {"styles", "rtf", "unicode", "text"},
    {},
    {},
    {},
    {"image"},
    {"files", "text"},
    {"private"},
    {"objects"},
};

// Only 1 selects the clipboard; any other value gives the drag data. Either pointer may be null,
// so callers test the answer before using it.
ZVTransferData *DataOf(uint32_t which)
{
    return which == 1 ? static_cast<ZVTransferData *>(ZVClipboardData) : static_cast<ZVTransferData *>(ZVDragData);
}

bool MakeName(const char *text, ZVNameRef &r_name)
{
    return ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), r_name);
}

// The length comes from the string object and not from a terminator, so a text with a zero byte in
// it is kept whole.
bool MakeString(const std::string &text, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), uint32_t(text.size()), r_string);
}

// The null test has to come first because ZVPasteboardListKeys locks the data without checking it.
// On failure the caller still gets a string it must release, the empty one, with the reason in the
// result.
void Keys(ZVExecContext &ctxt, ZVTransferData *data, ZVStringRef &r_keys)
{
    if (data == nullptr || !ZVPasteboardListKeys(data, '\n', r_keys))
    {
        r_keys = ZVValueRetain(ZVEmptyString);
        ZVResultSetCString(kCantQueryClipboard);
    }
}

bool IsAmong(ZVTransferData *data, ZVNameRef key)
{
    // The name goes through this module's own table, so "styledText" is never among the keys,
    // although the getter and setter have a case for that type. An unknown key simply gives false,
    // with no error.
    ZVTransferType type = ZVPasteboardTypeFromName(ZVNameGetString(key));
    return data != nullptr && type != kZVTransferTypeNone && data->Contains(type, true);
}

// The object's long id, or empty.
void LongIdOf(ZVExecContext &ctxt, ZVObject *object, ZVStringRef &r_result)
{
    if (object == nullptr)
        r_result = ZVValueRetain(ZVEmptyString);
    else if (!ZVObjectBuildNameOfKind(object, kZVObjectNameKindLongId, r_result))
        ctxt.status = kZVExecStatusError;
}

// Copies or cuts [start, end) of the field's text on a card (0 the current one) as styled text.
bool CopyFieldRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, bool cut)
{
    if (ZVFieldCopyRange(field, card_id, start, end, cut))
        return true;
    ZVResultSetCString(kCantWriteClipboard);
    return false;
}

// The first target that applies takes the command: the focused field's selection, then the image
// being edited, then the selected objects.
void CopyOrCut(ZVExecContext &ctxt, bool cut)
{
    ZVField *field = ZVFocusedField;
    int32_t start = 0, end = 0;
    if (field != nullptr && ZVFieldGetSelectedRange(field, start, end))
    {
        // The test order matters: an empty range writes nothing, and the caret moves only after a
        // cut that succeeded. Cutting characters 3 to 7 leaves an empty selection at 3.
        if (start < end && CopyFieldRange(field, 0, start, end, cut) && cut)
            ZVFieldSelectRange(field, start, start, false);
        // A bare caret in the focused field also ends here, so the command does not fall through
        // to the selected objects while the user is in a text field.
        return;
    }
    if (ZVImage *image = ZVImageGetEditedImage())
    {
        if (!(cut ? ZVImageCutSelection(image) : ZVImageCopySelection(image)))
            ZVResultSetCString(kCantWriteClipboard);
        return;
    }
    if (cut)
        ZVSellistCut();
    else
        ZVSellistCopy();
}

void CopyOrCutChunk(ZVExecContext &ctxt, ZVObjectChunk &chunk, bool cut)
{
    // The type is checked before the cast below; a chunk of something other than a field is passed
    // over without an error.
    if (chunk.object == nullptr || chunk.object->gettype() != kZVObjectTypeField)
        return;
    int32_t start = chunk.mark.start, end = chunk.mark.finish;
    // The chunk's part id serves as the card id, so the text can be that of a card other than the
    // current one. Unlike CopyOrCut, no selection is changed afterwards.
    CopyFieldRange(static_cast<ZVField *>(chunk.object), chunk.part_id, start, end, cut);
}

// ---- The selection's clipboard calls -----------------------------------------------------------

bool ClipboardBegin()
{
    // A false answer means there is no clipboard object and no store was begun, so there is
    // nothing to end.
    if (ZVClipboardData == nullptr)
        return false;
    ZVClipboardData->BeginStore();
    return true;
}

bool ClipboardStore(uint32_t type, ZVDataRef data)
{
    return ZVClipboardData != nullptr &&
           ZVClipboardData->Store(ZVTransferType(type), reinterpret_cast<ZVValueRef>(data));
}

bool ClipboardEnd() { return ZVClipboardData != nullptr && ZVClipboardData->EndStore(); }

bool ImageData(ZVObject *image, ZVDataRef &r_data)
{
    // The type test guards the cast: the selection may hand over an object of another kind, which
    // gives false and leaves r_data untouched.
    return image->gettype() == kZVObjectTypeImage && ZVImageGetCompressedData(static_cast<ZVImage *>(image), r_data);
}

} // namespace

// These overrides forward to the same local functions that ZVPasteboardCopyOrCutObjects calls, so
// a change to the begin, store, end sequence reaches both ways of copying.
bool ZVPasteboardSelectionHost::BeginStore() { return ClipboardBegin(); }
bool ZVPasteboardSelectionHost::Store(uint32_t type, ZVDataRef data) { return ClipboardStore(type, data); }
bool ZVPasteboardSelectionHost::EndStore() { return ClipboardEnd(); }
bool ZVPasteboardSelectionHost::GetImageData(ZVObject *image, ZVDataRef &r_data) { return ImageData(image, r_data); }
bool ZVPasteboardSelectionHost::Paste(ZVObject *&r_pasted, bool explicit_paste)
{
    return ZVDispatchPaste(r_pasted, explicit_paste);
}

// Afterwards copy (2) is the one allowed action, no action is chosen and no drag image is set.
// Outgoing data left from an earlier drag is dropped too, so it cannot show up in the next one.
void ZVPasteboardResetDragState()
{
    ZVAllowableDragActions = 2;
    ZVDragAction = 0;
    ZVDragImage = 0;
    ZVDragImageOffset = {0, 0};
    if (ZVDragData != nullptr)
        ZVDragData->ClearOutgoing();
}

ZVTransferType ZVPasteboardTypeFromName(ZVStringRef name)
{
    // Case is ignored, so "HTML" and "html" name the same type.
    for (const auto &row : kKeyNames)
        if (ZVStringIsEqualToCString(name, row.name, kZVStringOptionCompareCaseless))
            return row.type;
    return kZVTransferTypeNone;
}

// The returned text is a constant that must not be freed. A type without a row, such as styled
// text, gives an empty text and not null.
const char *ZVPasteboardTypeToName(ZVTransferType type)
{
    for (const auto &row : kKeyNames)
        if (row.type == type)
            return row.name;
    return "";
}

// Builds the list from the types the data holds, expanding each into the keys of its row in
// kKeysOfType. The data must not be null. When false comes back after a failed lock or query,
// r_keys has not been written.
bool ZVPasteboardListKeys(ZVTransferData *data, char delimiter, ZVStringRef &r_keys)
{
    if (!data->Lock())
        return false;
    const ZVTransferType *types;
    uint32_t count;
    bool queried = data->Query(types, count);
    std::string keys;
    // The count and the type list have a value only once Query has succeeded, so queried is tested
    // before either is read.
    for (uint32_t i = 0; queried && i < count; i++)
    {
        // The type is used as an index into the table, so a value past its last row must be
        // skipped here.
        if (types[i] >= sizeof(kKeysOfType) / sizeof(kKeysOfType[0]))
            continue;
        for (const char *key : kKeysOfType[types[i]])
        {
            // Rows shorter than four are filled with nulls, which end them early. The full row
            // (styles, rtf, unicode, text) has no null and ends with the array itself.
            if (key == nullptr)
                break;
            // The delimiter goes before every key but the first, so the list has none at its end:
            // "files" and "text" with a newline give "files\ntext".
            if (!keys.empty())
                keys += delimiter;
            keys += key;
        }
    }
    // Unlocking comes after the last read of the type list and before the string is made, and it
    // happens when the query failed as well.
    data->Unlock();
    return queried && MakeString(keys, r_keys);
}

// Answers with one word for the whole clipboard. If the clipboard cannot be locked, the name is
// empty and the reason is in the result, which differs from "empty" for a clipboard that was read.
void ZVPasteboardEvalClipboard(ZVExecContext &ctxt, ZVNameRef &r_result)
{
    ZVTransferData *data = ZVClipboardData;
    if (data == nullptr || !data->Lock())
    {
        MakeName("", r_result);
        ZVResultSetCString(kCantAccessClipboard);
        return;
    }
    const char *answer = "empty";
    // The order is a precedence. Files also offer the key "text", so the text test stands last; a
    // clipboard holding files answers "files".
    if (data->Contains(kZVTransferTypeFiles, false))
        answer = "files";
    else if (data->Contains(kZVTransferTypeObjects, false))
        answer = "objects";
    else if (data->Contains(kZVTransferTypeImage, true))
        answer = "image";
    else if (data->Contains(kZVTransferTypePrivate, false))
        answer = "private";
    else if (data->Contains(kZVTransferTypeText, true))
        answer = "text";
    // The answer points to a constant text, so it stays valid once the lock is given up.
    data->Unlock();
    if (!MakeName(answer, r_result))
        ctxt.status = kZVExecStatusError;
}

void ZVPasteboardEvalClipboardKeys(ZVExecContext &ctxt, ZVStringRef &r_keys) { Keys(ctxt, ZVClipboardData, r_keys); }
void ZVPasteboardEvalDragDropKeys(ZVExecContext &ctxt, ZVStringRef &r_keys) { Keys(ctxt, ZVDragData, r_keys); }

void ZVPasteboardScriptHost::EvalIsAmongTheKeysOfTheClipboardData(ZVExecContext &, ZVNameRef key, bool &r_result)
{
    r_result = IsAmong(ZVClipboardData, key);
}

void ZVPasteboardScriptHost::EvalIsAmongTheKeysOfTheDragData(ZVExecContext &, ZVNameRef key, bool &r_result)
{
    r_result = IsAmong(ZVDragData, key);
}

void ZVPasteboardEvalDragSource(ZVExecContext &ctxt, ZVStringRef &r_result) { LongIdOf(ctxt, ZVDragSource, r_result); }
void ZVPasteboardEvalDragDestination(ZVExecContext &ctxt, ZVStringRef &r_result)
{
    LongIdOf(ctxt, ZVDragDestination, r_result);
}

// The caller always receives a value to release: the empty string stands in whenever nothing was
// fetched, and the result tells why.
void ZVPasteboardGetClipboardOrDragData(ZVExecContext &ctxt, ZVNameRef key, uint32_t which, ZVValueRef &r_value)
{
    r_value = nullptr;
    ZVTransferData *data = DataOf(which);
    bool done = false;
    if (data != nullptr && data->Lock())
    {
        ZVTransferType type = key == nullptr ? kZVTransferTypeText : ZVTransferTypeFromString(ZVNameGetString(key));
        // Styled text is made of the held styles.
        ZVTransferType held = type == kZVTransferTypeStyledText ? kZVTransferTypeStyles : type;
        if (type == kZVTransferTypeNone || !data->Contains(held, true))
        {
            ZVResultSetCString(kFormatNotAvailable);
            // Marking the request as done keeps the more exact message; otherwise the general one
            // after the unlock would replace it.
            done = true;
        }
        else if (type == kZVTransferTypeStyledText)
        {
            ZVValueRef styles = nullptr;
            // The chain stops at the first failure: the fetched styles must be binary data before
            // the cast to ZVDataRef is valid, and only then does FromStyles write r_value.
            done = data->Fetch(kZVTransferTypeStyles, styles) &&
                   ZVValueGetTypeCode(styles) == kZVValueTypeCodeData &&
                   ZVTheTransferStyles.Get().FromStyles(reinterpret_cast<ZVDataRef>(styles),
                                                        kZVTransferTypeStyledText, r_value);
            ZVValueRelease(styles);
        }
        else
            done = data->Fetch(type, r_value);
        data->Unlock();
    }
    // This also covers a missing data object and a lock that was refused, since done is still
    // false in both cases.
    if (!done)
        ZVResultSetCString(kCantQueryClipboard);
    if (r_value == nullptr)
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
}

// Converts the value to the form its type is stored in, then stores it. An unknown key, a null
// value or a missing data object ends the call without any error.
void ZVPasteboardSetClipboardOrDragData(ZVExecContext &ctxt, ZVNameRef key, uint32_t which, ZVValueRef value)
{
    ZVTransferType type = key == nullptr ? kZVTransferTypeText : ZVTransferTypeFromString(ZVNameGetString(key));
    ZVTransferData *data = DataOf(which);
    if (type == kZVTransferTypeNone || value == nullptr || data == nullptr)
        return;
    ZVValueRef prepared = nullptr;
    bool made = true;
    switch (type)
    {
    // Text and file lists are stored as strings, so a number given by a script is converted first.
    case kZVTransferTypeText:
    case kZVTransferTypeFiles:
    {
        ZVStringRef string;
        made = ZVExecContextConvertToString(ctxt, value, string);
        prepared = reinterpret_cast<ZVValueRef>(made ? string : nullptr);
        break;
    }
    // HTML may come as bytes, which are kept exactly as given so that no conversion can alter
    // them; other values become a string.
    case kZVTransferTypeHTML:
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
            prepared = ZVValueRetain(value);
        else
        {
            ZVStringRef string;
            made = ZVExecContextConvertToString(ctxt, value, string);
            prepared = reinterpret_cast<ZVValueRef>(made ? string : nullptr);
        }
        break;
    // Styled text must be an array; a value of another kind is replaced by an empty array and is
    // not refused.
    case kZVTransferTypeStyledText:
        prepared = ZVValueRetain(ZVValueGetTypeCode(value) == kZVValueTypeCodeArray
                                     ? value
                                     : reinterpret_cast<ZVValueRef>(ZVEmptyArray));
        break;
    // The remaining types, such as rtf, unicode, styles, image and objects, are stored as bytes.
    default:
    {
        ZVDataRef bytes;
        made = ZVExecContextConvertToData(ctxt, value, bytes);
        prepared = reinterpret_cast<ZVValueRef>(made ? bytes : nullptr);
        break;
    }
    }
    // Returning before Store leaves the data as it was when the value cannot be converted.
    if (!made)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    if (!data->Store(type, prepared))
        ctxt.status = kZVExecStatusError;
    // This gives up the reference made by the conversion or the retain above, whether or not the
    // store succeeded.
    ZVValueRelease(prepared);
}

// Pickles all the objects into one block of data, stores it, and for a cut deletes them last.
void ZVPasteboardCopyOrCutObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count, bool cut)
{
    ZVPickleContext *context = ZVPickleContextCreate(false);
    ZVDataRef pickle = nullptr;
    if (context != nullptr)
    {
        for (uint32_t i = 0; i < count; i++)
            ZVObjectPickle(context, objects[i].object, objects[i].part_id);
        if (!ZVPickleContextFinish(context, pickle))
            pickle = nullptr;
    }
    // Nothing to store is an error raised before ClipboardBegin, so the clipboard keeps what it
    // held.
    if (pickle == nullptr || ZVDataIsEmpty(pickle))
    {
        ZVValueRelease(pickle);
        ZVExecContextLegacyThrow(ctxt, 1);
        return;
    }
    bool stored = ClipboardBegin();
    stored = stored && ClipboardStore(kZVTransferTypeObjects, pickle);
    // A lone image is stored a second time as plain image data, for a reader that does not take
    // objects. Two images copied together are stored only as objects.
    if (stored && count == 1 && objects[0].object->gettype() == kZVObjectTypeImage)
    {
        ZVDataRef image = nullptr;
        // Failing to get the image bytes does not spoil the copy, because the objects are already
        // stored; only a failed store of those bytes counts.
        if (ZVImageGetCompressedData(static_cast<ZVImage *>(objects[0].object), image) && image != nullptr)
            stored = ClipboardStore(kZVTransferTypeImage, image);
        ZVValueRelease(image);
    }
    // The end call is made even when a store failed, so that a sequence once begun is always
    // closed. Its own failure also counts as a failed copy.
    if (ZVClipboardData != nullptr && !ClipboardEnd())
        stored = false;
    ZVValueRelease(pickle);
    if (!stored)
    {
        ZVResultSetCString(kCantWriteClipboard);
        return;
    }
    // Deletion waits until the clipboard has taken the data; on a failed store the function has
    // already returned and the objects remain.
    if (cut)
        ZVInterfaceExecDeleteObjects(ctxt, objects, count);
}

// ---- Commands ----------------------------------------------------------------------------------

void ZVPasteboardExecCopy(ZVExecContext &ctxt) { CopyOrCut(ctxt, false); }
void ZVPasteboardExecCut(ZVExecContext &ctxt) { CopyOrCut(ctxt, true); }
void ZVPasteboardExecCopyTextToClipboard(ZVExecContext &ctxt, ZVObjectChunk &chunk) { CopyOrCutChunk(ctxt, chunk, false); }
void ZVPasteboardExecCutTextToClipboard(ZVExecContext &ctxt, ZVObjectChunk &chunk) { CopyOrCutChunk(ctxt, chunk, true); }
void ZVPasteboardExecCopyObjectsToClipboard(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count)
{
    ZVPasteboardCopyOrCutObjects(ctxt, objects, count, false);
}
void ZVPasteboardExecCutObjectsToClipboard(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count)
{
    ZVPasteboardCopyOrCutObjects(ctxt, objects, count, true);
}

bool ZVPasteboardFetchText(ZVTransferData *data, ZVStringRef &r_text)
{
    // Clearing the output first means the caller finds null, and not a stale pointer, when there
    // is no data object.
    r_text = nullptr;
    return data != nullptr && data->FetchText(r_text);
}

namespace
{
// A new image of the image template on the card, holding the bytes; none when they do not decode
// within the decoders' limits.
ZVObject *NewImageOf(ZVDataRef bytes, ZVCard *card)
{
    const uint8_t *start = ZVDataGetBytePointer(bytes);
    uint32_t length = ZVDataGetByteCount(bytes);
    ZVImageFrame *frames = nullptr;
    uint32_t count = 0;
    // This decode is only a trial: its frames are freed at once, and undecodable bytes are turned
    // away before any object is made.
    if (length == 0 || !ZVImageDecodeBytes(start, length, frames, count))
        return nullptr;
    ZVImageFramesFree(frames, count);
    ZVControl *source = ZVObjectAsControl(ZVTemplateImage);
    if (source == nullptr)
        return nullptr;
    ZVObject *saved_owner = source->owner;
    // The template is shared, so it belongs to the card only while it is cloned; its real owner is
    // put back before the clone is even checked.
    source->owner = card;
    ZVImage *image = ZVObjectAsImage(source->clone(false, kZVPlacementNone, false));
    source->owner = saved_owner;
    if (image == nullptr)
        return nullptr;
    image->owner = card;
    // The stream reads straight from the caller's bytes, so they must stay alive until it is
    // released. ZVDispatchPaste does this by releasing the fetched value only after this function
    // returns.
    ZVStreamHandle *stream = ZVMemoryStreamCreate(start, length);
    bool made = stream != nullptr && ZVImageImport(image, nullptr, stream, nullptr) == 0;
    ZVStreamRelease(stream);
    if (made)
    {
        // The object is placed by its paste.
        image->owner = nullptr;
        return image;
    }
    // The clone exists by now, so a failed import has to delete it or it would be left behind.
    ZVObjectDelete(image);
    return nullptr;
}
} // namespace

bool ZVDispatchPaste(ZVObject *&r_pasted, bool explicit_paste)
{
    r_pasted = nullptr;
    ZVTransferData *data = ZVClipboardData;
    if (data == nullptr || !data->Lock())
        return false;
    ZVField *field = ZVFocusedField;
    int32_t start = 0, end = 0;
    // All three conditions are needed: with a selection in a field but no styles on offer, the
    // paste goes on to objects and images.
    if (field != nullptr && ZVFieldGetSelectedRange(field, start, end) && data->Contains(kZVTransferTypeStyles, true))
    {
        // A text paste returns with r_pasted still null, so true does not promise the caller an
        // object.
        bool pasted = ZVFieldPasteFromClipboard(field);
        data->Unlock();
        return pasted;
    }
    ZVStack *stack = ZVDefaultStack;
    // Objects need an open default stack with a current card. The pointer tool is asked for only
    // when the paste is not explicit, so the paste command works in any tool.
    if (stack == nullptr || !ZVStackIsOpen(stack) || stack->mode != 1 || stack->curcard == nullptr ||
        (!explicit_paste && ZVTheStackHost.Get().GetCurrentTool(stack) != kZVToolPointer))
    {
        data->Unlock();
        return false;
    }
    ZVObject *ring = nullptr;
    ZVValueRef value = nullptr;
    // Objects win over an image, so an image object copied here comes back as that object and not
    // as a new one from the template. If the objects cannot be read, the image is not tried.
    if (data->Contains(kZVTransferTypeObjects, false))
    {
        if (data->Fetch(kZVTransferTypeObjects, value) && ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
            ring = ZVObjectUnpickle(reinterpret_cast<ZVDataRef>(value), stack->curcard);
    }
    else if (data->Contains(kZVTransferTypeImage, false))
    {
        if (data->Fetch(kZVTransferTypeImage, value) && ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
            ring = NewImageOf(reinterpret_cast<ZVDataRef>(value), stack->curcard);
    }
    ZVValueRelease(value);
    // The objects have been built and the fetched value released, so the lock is not held while
    // paste() runs on them.
    data->Unlock();
    if (ring == nullptr)
        return false;
    while (ring != nullptr)
    {
        // Each object is taken off the ring before it is pasted, and the call moves ring on to
        // what remains; the loop ends when it is null.
        ZVObject *object = ZVDLListRemove(ring, ring);
        object->paste();
        object->resolveparentscript();
        // An owner shows that paste() placed the object. One left without an owner belongs to
        // nobody and is deleted here, so r_pasted only ever names a placed object, the last one.
        if (object->owner != nullptr)
            r_pasted = object;
        else
            ZVObjectDelete(object);
    }
    return true;
}

void ZVPasteboardExecPaste(ZVExecContext &ctxt)
{
    ZVObject *pasted = nullptr;
    // An image being edited takes the clipboard's image, unless a field has the selection.
    int32_t start = 0, end = 0;
    ZVImage *edited = ZVImageGetEditedImage();
    // If the edited image does not take the clipboard, the command goes on to the general paste
    // below and does not fail here.
    if (edited != nullptr && !(ZVFocusedField != nullptr && ZVFieldGetSelectedRange(ZVFocusedField, start, end)) &&
        ZVImagePasteFromClipboard(edited))
        return;
    if (!ZVDispatchPaste(pasted, true))
    {
        ZVResultSetCString(kCantPaste);
        return;
    }
    ZVStringRef id = nullptr;
    // Pasted text gives no object, so "it" is set only when there is one. With several objects it
    // holds the long id of the last.
    if (pasted != nullptr && ZVObjectBuildNameOfKind(pasted, kZVObjectNameKindLongId, id))
    {
        ZVExecContextSetIt(ctxt, id);
        ZVValueRelease(id);
    }
}
