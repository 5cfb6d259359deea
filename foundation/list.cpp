// List builders: a delimiter and the text of the items written so far. The text is made at the
// first item, so a list is empty exactly while it has none; every later item is preceded by the
// delimiter. An item that is refused or cannot be written takes its delimiter back with it, so
// the text only ever holds whole items.
#include "foundation/list.h"

#include <cstdarg>

#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/value.h"

struct __ZVList : __ZVValue
{
    ZVStringRef delimiter; // one reference
    ZVStringRef text;      // one reference; none until the first item
};

ZVListRef ZVEmptyList = nullptr;

namespace
{

bool CreateList(ZVStringRef delimiter, ZVListRef &r_list)
{
    ZVListRef list;
    if (!ZVValueCreate(kZVValueTypeCodeList, list))
        return false;
    list->delimiter = ZVValueRetain(delimiter);
    list->text = nullptr;
    r_list = list;
    return true;
}

// Where the text stood before an item, so that a failed item can be taken back.
struct ItemStart
{
    bool was_empty;
    uint32_t length;
};

// Makes the text ready for one more item: creates it for the first item, otherwise appends the
// delimiter. A text that a copy of the list froze is made mutable again first.
bool BeginItem(ZVListRef list, ItemStart &r_start)
{
    if (list->text == nullptr)
    {
        if (!ZVStringCreateMutable(0, list->text))
            return false;
        r_start = ItemStart{true, 0};
        return true;
    }
    if (!ZVStringIsMutable(list->text))
    {
        ZVStringRef text;
        if (!ZVStringMutableCopy(list->text, text))
            return false;
        ZVValueRelease(list->text);
        list->text = text;
    }
    r_start = ItemStart{false, ZVStringGetLength(list->text)};
    return ZVStringAppend(list->text, list->delimiter);
}

// Takes back the delimiter (and any part of the item) written since BeginItem.
void UndoItem(ZVListRef list, const ItemStart &start)
{
    if (start.was_empty)
    {
        ZVValueRelease(list->text);
        list->text = nullptr;
    }
    else
        ZVStringRemoveRange(list->text, start.length, UINT32_MAX);
}

bool AppendString(ZVListRef list, ZVStringRef item)
{
    ItemStart start;
    if (!BeginItem(list, start))
        return false;
    if (!ZVStringAppend(list->text, item))
    {
        UndoItem(list, start);
        return false;
    }
    return true;
}

bool AppendFormatV(ZVListRef list, const char *format, va_list args)
{
    // Formatted before anything is written, so a format that fails leaves the list as it was.
    ZVStringRef item;
    if (!ZVStringFormatV(item, format, args))
        return false;
    bool appended = AppendString(list, item);
    ZVValueRelease(item);
    return appended;
}

ZVStringRef TextOrEmpty(ZVListRef list) { return list->text != nullptr ? list->text : ZVEmptyString; }

} // namespace

bool ZVListInitialize()
{
    if (ZVEmptyList != nullptr)
        return true;
    return ZVListCreateMutable('\n', ZVEmptyList);
}

// The empty list lives to the end of the process.
void ZVListFinalize() {}

bool ZVListCreateMutable(char_t delimiter, ZVListRef &r_list)
{
    ZVStringRef string;
    if (!ZVStringCreateWithNativeChars(&delimiter, 1, string))
        return false;
    bool created = CreateList(string, r_list);
    ZVValueRelease(string);
    return created;
}

bool ZVListCreateMutableWithDelimiter(ZVStringRef delimiter, ZVListRef &r_list)
{
    return CreateList(delimiter, r_list);
}

bool ZVListAppend(ZVListRef list, ZVValueRef value)
{
    // The item's text is settled before anything is written, so a refused kind adds nothing.
    ZVStringRef item;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeBoolean:
        item = ZVValueRetain(value == ZVTrue ? ZVTrueString : ZVFalseString);
        break;
    case kZVValueTypeCodeName:
        item = ZVValueRetain(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
        break;
    case kZVValueTypeCodeString:
        item = ZVValueRetain(reinterpret_cast<ZVStringRef>(value));
        break;
    case kZVValueTypeCodeList:
        // A copy, so a list can be appended to itself.
        if (!ZVStringCopy(TextOrEmpty(reinterpret_cast<ZVListRef>(value)), item))
            return false;
        break;
    default:
        return false;
    }
    bool appended = AppendString(list, item);
    ZVValueRelease(item);
    return appended;
}

bool ZVListAppendNativeChars(ZVListRef list, const char_t *chars, uint32_t count)
{
    ItemStart start;
    if (!BeginItem(list, start))
        return false;
    if (!ZVStringAppendNativeChars(list->text, chars, count))
    {
        UndoItem(list, start);
        return false;
    }
    return true;
}

bool ZVListAppendFormat(ZVListRef list, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    bool appended = AppendFormatV(list, format, args);
    va_end(args);
    return appended;
}

bool ZVListAppendSubstring(ZVListRef list, ZVStringRef string, uint32_t start, uint32_t count)
{
    ZVRange range = ZVRangeMake(start, count);
    return ZVListAppendFormat(list, "%*@", &range, string);
}

bool ZVListIsEmpty(ZVListRef list) { return list->text == nullptr; }

bool ZVListCopyAsString(ZVListRef list, ZVStringRef &r_string) { return ZVStringCopy(TextOrEmpty(list), r_string); }

bool ZVListCopyAsStringAndRelease(ZVListRef list, ZVStringRef &r_string)
{
    if (!ZVListCopyAsString(list, r_string))
        return false;
    ZVValueRelease(list);
    return true;
}

bool ZVListCopy(ZVListRef list, ZVListRef &r_list)
{
    ZVListRef copy;
    if (!CreateList(list->delimiter, copy))
        return false;
    if (list->text != nullptr && !ZVStringCopy(list->text, copy->text))
    {
        ZVValueRelease(copy);
        return false;
    }
    r_list = copy;
    return true;
}

bool ZVListCopyAndRelease(ZVListRef list, ZVListRef &r_list)
{
    if (list->references == 1)
    {
        r_list = list;
        return true;
    }
    bool copied = ZVListCopy(list, r_list);
    ZVValueRelease(list);
    return copied;
}

uint32_t __ZVListHash(ZVListRef list) { return ZVStringHash(TextOrEmpty(list), kZVStringOptionCompareExact); }

bool __ZVListIsEqualTo(ZVListRef list, ZVListRef other)
{
    return ZVStringIsEqualTo(TextOrEmpty(list), TextOrEmpty(other), kZVStringOptionCompareExact);
}

void __ZVListDestroy(ZVListRef list)
{
    ZVValueRelease(list->delimiter);
    ZVValueRelease(list->text);
    list->delimiter = nullptr;
    list->text = nullptr;
}
