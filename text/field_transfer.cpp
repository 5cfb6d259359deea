// Styled text on the clipboard. The transfer data holds rich text as a pickled styled-text
// object; this file gives it the conversions to and from that form over the text layer's plain
// text, RTF, HTML and styled-array readers and writers, with the field template as the field
// the paragraphs are read and written for. It also copies a range of a field as such paragraphs,
// and pastes the clipboard for the dispatcher: into the focused field, or objects onto a card.
#include "text/field.h"

#include "display/transfer_data.h"
#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "system/settings.h"
#include "foundation/dllist.h"
#include "objects/object_pickle.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "text/card_data.h"
#include "text/export.h"
#include "text/html.h"
#include "text/rtf.h"
#include "text/field_transfer.h"
#include "text/styled_text.h"

namespace
{

// Converts styled text between its pickled form and plain text, Unicode, RTF, HTML and styled
// arrays, with a circular ring of paragraphs as the middle step. Going in, a reader chosen by type
// builds the ring and ZVStyledTextPickle consumes it; going out, ZVStyledTextUnpickle rebuilds a
// ring, an exporter reads it and the ring is then deleted. Copying from a field trims copies of
// its paragraphs and sends them through the same pickling to the clipboard. Pasting reverses that
// when the clipboard holds styles, and otherwise inserts text.
constexpr uint8_t kStyledTextTag = 25;

// Checks the object's type before the downcast. With no template, or one that is not a field, the
// result is null, and the conversions pass that null on as owner or field.
ZVField *Template()
{
    return ZVTemplateField != nullptr && ZVTemplateField->gettype() == kZVObjectTypeField
               ? static_cast<ZVField *>(ZVTemplateField)
               : nullptr;
}

ZVFieldText *TemplateAccess()
{
    ZVField *field = Template();
    return field != nullptr ? &field->access : nullptr;
}

// Returns the base type, which gives it the signature that the registration in
// ZVFieldTransferInstall takes.
ZVObject *NewStyledText() { return ZVStyledTextCreate(); }

// Plain text as paragraphs: a string by its characters, data as native bytes or UTF-16.
ZVParagraph *PlainParagraphs(ZVObject *owner, ZVValueRef value, bool unicode)
{
    // Retaining a string here matches the new reference that decoding data yields, so one release
    // at the end serves both paths.
    ZVStringRef text = nullptr;
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
        text = ZVValueRetain(reinterpret_cast<ZVStringRef>(value));
    else if (ZVValueGetTypeCode(value) != kZVValueTypeCodeData ||
             !ZVStringDecodeData(reinterpret_cast<ZVDataRef>(value),
                                 unicode ? kZVStringEncodingUTF16 : kZVStringEncodingNative, false, text))
        return nullptr;
    // Both kinds of input are brought to UTF-16, so a single reader call covers them. If encoding
    // fails, the ring stays null and the caller sees an unreadable value.
    ZVDataRef units = nullptr;
    ZVParagraph *ring = nullptr;
    if (ZVStringEncodeToData(text, kZVStringEncodingUTF16, false, units))
        ring = ZVParagraphsFromText(owner, ZVDataGetBytePointer(units), ZVDataGetByteCount(units), true);
    ZVValueRelease(units);
    ZVValueRelease(text);
    return ring;
}

// The paragraphs a value of a text-like type stands for; none when it cannot be read.
ZVParagraph *ParagraphsOf(ZVTransferType type, ZVValueRef value, ZVObject *owner)
{
    switch (type)
    {
    case kZVTransferTypeText:
        return PlainParagraphs(owner, value, false);
    case kZVTransferTypeUnicode:
        return PlainParagraphs(owner, value, true);
    case kZVTransferTypeRTF:
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
        {
            ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
            return ZVParagraphsFromRTFBytes(owner, ZVDataGetBytePointer(data), ZVDataGetByteCount(data));
        }
        return ZVValueGetTypeCode(value) == kZVValueTypeCodeString
                   ? ZVParagraphsFromRTF(owner, reinterpret_cast<ZVStringRef>(value))
                   : nullptr;
    case kZVTransferTypeHTML:
        return ZVHTMLImport(owner, value);
    case kZVTransferTypeStyledText:
    {
        // Unlike the other types, this one falls back to paragraphs made from empty text when the
        // value is not an array or yields no paragraphs, so the conversion goes on with empty
        // text.
        ZVParagraph *ring = nullptr;
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
            ring = ZVParagraphsFromStyledArray(owner, reinterpret_cast<ZVArrayRef>(value));
        return ring != nullptr ? ring : ZVParagraphsFromText(owner, "", 0, false);
    }
    case kZVTransferTypeStyles:
        return ZVValueGetTypeCode(value) == kZVValueTypeCodeData
                   ? ZVStyledTextUnpickle(reinterpret_cast<ZVDataRef>(value), owner)
                   : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

bool ZVFieldTransferStyles::ToStyles(ZVTransferType type, ZVValueRef value, ZVDataRef &r_styles)
{
    // The ring is not deleted here, because ZVStyledTextPickle takes it over whether or not it
    // succeeds.
    ZVParagraph *ring = ParagraphsOf(type, value, Template());
    return ring != nullptr && ZVStyledTextPickle(ring, r_styles);
}

bool ZVFieldTransferStyles::FromStyles(ZVDataRef styles, ZVTransferType type, ZVValueRef &r_value)
{
    if (type == kZVTransferTypeStyles)
    {
        // The caller gets its own reference to the same bytes; they are not unpickled or checked
        // on this path.
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(styles));
        return true;
    }
    // This ring belongs to this function, so the cases below must leave by break to reach the
    // deletion at the end, even for an unhandled type.
    ZVParagraph *ring = ZVStyledTextUnpickle(styles, Template());
    if (ring == nullptr)
        return false;
    ZVFieldText *field = TemplateAccess();
    bool made = false;
    switch (type)
    {
    case kZVTransferTypeText:
    case kZVTransferTypeUnicode:
    {
        ZVStringRef text = nullptr;
        made = ZVFieldExportListText(ring, 0, kZVFieldNoIndex, text);
        if (made && type == kZVTransferTypeUnicode)
        {
            ZVDataRef data = nullptr;
            made = ZVStringEncodeToData(text, kZVStringEncodingUTF16, false, data);
            // The string was a step towards the UTF-16 data, so its reference is dropped here; in
            // the plain text case the reference passes to r_value instead.
            ZVValueRelease(text);
            text = nullptr;
            r_value = reinterpret_cast<ZVValueRef>(data);
        }
        else if (made)
            r_value = reinterpret_cast<ZVValueRef>(text);
        break;
    }
    case kZVTransferTypeRTF:
    {
        ZVStringRef rtf = nullptr;
        ZVDataRef data = nullptr;
        made = ZVFieldExportRTF(field, ring, 0, kZVFieldNoIndex, rtf) &&
               ZVStringEncodeToData(rtf, kZVStringEncodingNative, false, data);
        ZVValueRelease(rtf);
        // Set even when the export failed, so callers must go by the returned bool and not by
        // r_value.
        r_value = reinterpret_cast<ZVValueRef>(data);
        break;
    }
    case kZVTransferTypeHTML:
    {
        ZVDataRef data = nullptr;
        made = ZVFieldExportHTML(field, ring, 0, kZVFieldNoIndex, false, data);
        r_value = reinterpret_cast<ZVValueRef>(data);
        break;
    }
    case kZVTransferTypeStyledText:
    {
        ZVArrayRef array = nullptr;
        made = ZVFieldExportStyledArray(field, ring, 0, kZVFieldNoIndex, false, false, array);
        r_value = reinterpret_cast<ZVValueRef>(array);
        break;
    }
    default:
        break;
    }
    ZVParagraphDeleteRing(ring);
    return made;
}


// Takes ownership of the ring on every path: it is deleted if no styled-text object can be made,
// and otherwise handed to that temporary object. Callers must not use the ring afterwards.
bool ZVStyledTextPickle(ZVParagraph *ring, ZVDataRef &r_styles)
{
    ZVStyledText *text = ZVStyledTextCreate();
    if (text == nullptr)
    {
        ZVParagraphDeleteRing(ring);
        return false;
    }
    // The ring is circular, so the walk ends when the next paragraph is the head again.
    for (ZVParagraph *p = ring; p != nullptr; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
        ZVParagraphSetParent(p, text);
    ZVStyledTextSetParagraphs(text, ring);
    bool made = ZVObjectPickleToData(text, 0, r_styles);
    ZVObjectDelete(text);
    return made;
}

ZVParagraph *ZVStyledTextUnpickle(ZVDataRef styles, ZVObject *owner)
{
    ZVObject *ring = ZVObjectUnpickle(styles, owner);
    ZVParagraph *paragraphs = nullptr;
    // Only a single styled-text object is styled text: other pickles (objects) are refused.
    if (ring != nullptr && ring->next == ring && ZVPickleIsStyledText(ring))
        paragraphs = ZVStyledTextDetachParagraphs(static_cast<ZVStyledText *>(ring), owner);
    // Runs after the paragraphs have been detached, so they outlive the object that carried them.
    // Removing the head moves ring on to what remains, which also clears away a refused pickle of
    // several objects.
    while (ring != nullptr)
        ZVObjectDelete(ZVDLListRemove(ring, ring));
    return paragraphs;
}

ZVParagraph *ZVFieldCopyParagraphs(ZVField *field, uint32_t card_id, int32_t start, int32_t end)
{
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    if (ring == nullptr)
        return nullptr;
    int32_t length = ZVFieldGetTextLength(field, ring) - 1;
    // Start is clamped to 0..length and then end to start..length, so a reversed range becomes
    // empty at start. With length 6, a request for 8 to 3 becomes 6 to 6.
    start = start < 0 ? 0 : start > length ? length : start;
    end = end < start ? start : end > length ? length : end;
    ZVParagraph *copy = nullptr;
    int32_t offset = 0;
    ZVParagraph *p = ring;
    do
    {
        int32_t plength = int32_t(ZVParagraphGetLength(p));
        // Both comparisons include equality, so a range that touches a paragraph's edge takes it
        // as an empty paragraph and keeps the break. With paragraphs of 3 and 2 units, at offsets
        // 0 and 4, the range 2 to 5 keeps the last unit of the first and the first unit of the
        // second; 0 to 4 gives the first whole and the second empty.
        if (offset <= end && offset + plength >= start)
        {
            ZVParagraph *made = ZVParagraphCopy(p);
            if (made == nullptr)
            {
                ZVParagraphDeleteRing(copy);
                return nullptr;
            }
            ZVParagraphSetParent(made, field);
            // Trim the end first, so that the start's index stays right.
            bool ok = (end - offset >= plength || ZVParagraphDeleteText(made, end - offset, plength)) &&
                      (start <= offset || ZVParagraphDeleteText(made, 0, start - offset));
            // Appended before the trim result is tested, so that the failure path frees this copy
            // along with the earlier ones.
            ZVDLListAppendTo(made, copy);
            if (!ok)
            {
                ZVParagraphDeleteRing(copy);
                return nullptr;
            }
        }
        // The extra one counts the break between paragraphs, which has an offset of its own.
        offset += plength + 1;
        p = p->next_paragraph();
    } while (p != ring && offset <= end);
    return copy;
}

bool ZVFieldCopyRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, bool cut)
{
    ZVDataRef styles = nullptr;
    ZVParagraph *ring = ZVClipboardData != nullptr ? ZVFieldCopyParagraphs(field, card_id, start, end) : nullptr;
    bool stored = ring != nullptr && ZVStyledTextPickle(ring, styles) &&
                  ZVClipboardData->Store(kZVTransferTypeStyles, reinterpret_cast<ZVValueRef>(styles));
    ZVValueRelease(styles);
    // The text is removed after the clipboard has accepted it, so a failed copy leaves the field
    // unchanged. An empty range deletes nothing but can still return true.
    if (stored && cut && start < end)
        ZVFieldReplaceRange(field, card_id, start, end, ZVEmptyString);
    return stored;
}

// Styled text held as such keeps its styles; any other text comes in plain.
bool ZVFieldPasteFromClipboard(ZVField *field)
{
    ZVTransferData *data = ZVClipboardData;
    if (data == nullptr || !data->Lock())
        return false;
    bool pasted = false;
    ZVValueRef value = nullptr;
    // The choice is made once: if styles are present but cannot be fetched or pasted, plain text
    // is not tried.
    if (data->Contains(kZVTransferTypeStyles, false))
    {
        if (data->Fetch(kZVTransferTypeStyles, value) && ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
            pasted = ZVFieldPasteParagraphs(field, ZVStyledTextUnpickle(reinterpret_cast<ZVDataRef>(value), field));
    }
    else
    {
        ZVStringRef text = nullptr;
        pasted = data->FetchText(text) && ZVFieldPasteText(field, text);
        ZVValueRelease(text);
    }
    // Released after the paste, since unpickling reads the bytes this value holds. Every path that
    // took the lock comes through here to Unlock.
    ZVValueRelease(value);
    data->Unlock();
    return pasted;
}

// Nothing else here calls this, so the registration of the styled-text constructor under its tag
// is left to the caller.
void ZVFieldTransferInstall()
{
    ZVStackRegisterChildConstructor(kStyledTextTag, NewStyledText);
}
