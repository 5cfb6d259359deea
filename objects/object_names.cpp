// The texts by which scripts refer to objects. A long form is built from the object outward: the
// object's own part, then " of " and its owner's long form, down to the stack named by its file
// name (or, for a main stack without a file, its name). The walk follows owners, whose chain is
// short and acyclic by construction of the object tree, but it is still bounded so that a broken
// tree answers false rather than recursing without end.
#include "objects/object_names.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/foundation.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/stack_object_services.h"
#include "script/stack_host.h"

namespace
{

// Deeper than any real object tree (stack, substack, card, groups within groups, control).
constexpr uint32_t kMaxOwnerDepth = 256;

bool IsEmptyName(ZVNameRef name) { return name == nullptr || ZVNameIsEmpty(name); }

bool Describe(ZVObject *object, uint32_t kind, uint32_t depth, ZVStringRef &r_text);

bool AbbreviatedId(ZVObject *object, ZVStringRef &r_text)
{
    char word[64];
    ZVObjectGetTypeWord(object, word, sizeof word);
    return ZVStringFormat(r_text, "%s id %d", word, int32_t(object->id));
}

bool EmptyText(ZVStringRef &r_text)
{
    r_text = ZVValueRetain(ZVEmptyString);
    return true;
}

// Steps 6 of the long forms: the object's part and its owner's text, or the template form.
bool DescribeWithOwner(ZVObject *object, uint32_t asked, uint32_t depth, ZVStringRef &r_text)
{
    uint32_t own = asked;
    if (own == kZVObjectNameKindLongName && IsEmptyName(object->name))
        own = kZVObjectNameKindLongId;
    char word[64];
    if (object->owner == nullptr)
    {
        const char *type = object->gettypename();
        if (type == nullptr || type[0] == '\0')
            return false;
        return ZVStringFormat(r_text, "the template%c%s", toupper((unsigned char)type[0]), type + 1);
    }
    ZVStringRef owner_text;
    if (!Describe(object->owner, asked, depth + 1, owner_text))
        return false;
    if (object->gettype() == kZVObjectTypeGroup && object->owner->gettype() == kZVObjectTypeStack)
        snprintf(word, sizeof word, "bkgnd");
    else
        ZVObjectGetTypeWord(object, word, sizeof word);
    bool made;
    if (own == kZVObjectNameKindLongId)
        made = ZVStringFormat(r_text, "%s id %d of %@", word, int32_t(object->id), owner_text);
    else
        made = ZVStringFormat(r_text, "%s \"%@\" of %@", word, object->name, owner_text);
    ZVValueRelease(owner_text);
    return made;
}

bool Describe(ZVObject *object, uint32_t kind, uint32_t depth, ZVStringRef &r_text)
{
    if (object == nullptr || depth > kMaxOwnerDepth)
        return false;
    switch (kind)
    {
    case kZVObjectNameKindId:
    case kZVObjectNameKindShortId:
        return ZVStringFormat(r_text, "%u", object->id);
    case kZVObjectNameKindAbbreviatedId:
        return AbbreviatedId(object, r_text);
    case kZVObjectNameKindName:
    case kZVObjectNameKindAbbreviatedName:
        if (IsEmptyName(object->name))
            return AbbreviatedId(object, r_text);
        {
            char word[64];
            ZVObjectGetTypeWord(object, word, sizeof word);
            return ZVStringFormat(r_text, "%s \"%@\"", word, object->name);
        }
    case kZVObjectNameKindShortName:
        if (IsEmptyName(object->name))
            return AbbreviatedId(object, r_text);
        return ZVStringFormat(r_text, "%@", object->name);
    case kZVObjectNameKindLongName:
    case kZVObjectNameKindLongId:
        if (object->gettype() == kZVObjectTypeStack)
        {
            ZVStringRef file = nullptr;
            if (ZVTheObjectStackHost.Get().GetOwnFileName(object->getstack(), file))
            {
                bool made = ZVStringFormat(r_text, "stack \"%@\"", file);
                ZVValueRelease(file);
                return made;
            }
            if (IsEmptyName(object->name))
                return EmptyText(r_text);
            if (object->owner == nullptr || ZVTheObjectStackHost.Get().IsMainStack(object->getstack()))
                return ZVStringFormat(r_text, "stack \"%@\"", object->name);
        }
        return DescribeWithOwner(object, kind, depth, r_text);
    default:
        return false;
    }
}

} // namespace

void ZVObjectGetTypeWord(ZVObject *object, char *r_word, uint32_t capacity)
{
    const char *type = object->gettypename();
    if (type == nullptr)
        type = "";
    ZVObject *owner = object->owner;
    ZVStack *stack = owner != nullptr ? object->getstack() : nullptr;
    if (owner != nullptr && object->gettype() >= kZVObjectTypeButton && stack != nullptr &&
        (reinterpret_cast<ZVObject *>(stack)->flags & kZVStackFlagHCAddressing) != 0)
        snprintf(r_word, capacity, "%s %s", owner->gettype() == kZVObjectTypeGroup ? "bkgnd" : "card", type);
    else
        snprintf(r_word, capacity, "%s", type);
}

bool ZVObjectBuildNameOfKind(ZVObject *object, uint32_t kind, ZVStringRef &r_text)
{
    ZVStringRef text = nullptr;
    if (!Describe(object, kind, 0, text))
        return false;
    r_text = text;
    return true;
}

bool ZVObject::getnameofkind(uint32_t kind, ZVStringRef &r_name) { return ZVObjectBuildNameOfKind(this, kind, r_name); }

bool ZVObjectGetNameCString(ZVObject *object, char *&r_text)
{
    ZVStringRef name = object->name != nullptr ? ZVNameGetString(object->name) : ZVEmptyString;
    return ZVStringConvertToCString(name, r_text);
}

ZVExecStatus ZVObject::sendeditscript(ZVValueRef argument) { return ZVObjectSendEditScriptMessage(this, argument); }

ZVExecStatus ZVObjectSendEditScriptMessage(ZVObject *object, ZVValueRef position)
{
    if (object == nullptr)
        return kZVExecStatusNotHandled;
    ZVStack *stack = object->getstack();
    ZVObject *card =
        stack != nullptr ? reinterpret_cast<ZVObject *>(ZVTheStackHost.Get().GetCurrentCard(stack)) : nullptr;
    ZVStringRef long_id;
    if (card == nullptr || !ZVObjectBuildNameOfKind(object, kZVObjectNameKindLongId, long_id))
        return kZVExecStatusNotHandled;
    ZVNameRef message;
    ZVExecStatus status = kZVExecStatusError;
    if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("editScript"), 10, message))
    {
        if (position != nullptr)
            status = ZVObjectMessageWithTwoValues(card, message, reinterpret_cast<ZVValueRef>(long_id), position);
        else
            status = ZVObjectSendWithValue(card, message, reinterpret_cast<ZVValueRef>(long_id));
        ZVValueRelease(message);
    }
    ZVValueRelease(long_id);
    return status;
}
