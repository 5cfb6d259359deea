// The dispatcher's services to the rest of the engine: the start-up and engine folders and the
// search for stack files named by scripts, the module path table, the start-up message, the
// image listener list, the objects it owns, its library names for the script core
// (ZVDispatchLibraryNames) and the dispatcher's answers to the mode hooks.
#include "objects/dispatcher.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/stream.h"
#include "objects/dispatcher_mode.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "objects/parent_scripts.h"
#include "objects/script_hosts.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "script/handler.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "objects/stack_object_services.h"

namespace
{

char *CopyText(const char *text)
{
    // A null text stays null; otherwise the copy has one more byte than strlen reports, for the
    // terminator. The caller owns the copy and gives it back with free.
    if (text == nullptr)
        return nullptr;
    size_t length = strlen(text);
    char *copy = static_cast<char *>(malloc(length + 1));
    if (copy != nullptr)
        memcpy(copy, text, length + 1);
    return copy;
}

ZVStreamHandle *OpenForReading(const char *path)
{
    // Opens existing files only, so a missing candidate yields null and the searches built on this
    // can move on to the next one.
    ZVPlatformHandle handle;
    if (!ZVPlatformFileOpen(path, kZVPlatformFileRead | kZVPlatformFileShareAll,
                            ZVPlatformFileCreation::kOpenExisting, handle))
        return nullptr;
    ZVStreamHandle *stream = ZVSystemStreamCreate(handle, false);
    // Without a stream nothing else would close the handle, so it is closed here and null is
    // returned.
    if (stream == nullptr)
        ZVPlatformFileClose(handle);
    return stream;
}

// Tries "<folder>/<name>" for each entry of a list separated by ":".
bool OpenInList(const char *list, const char *name, char *&r_path, ZVStreamHandle *&r_stream)
{
    const char *entry = list;
    while (true)
    {
        // An entry runs to the next colon or to the end of the list. With the list "/a:/b" and the
        // name "x", "/a/x" is tried first and then "/b/x".
        const char *end = strchr(entry, ':');
        size_t length = end != nullptr ? size_t(end - entry) : strlen(entry);
        // The precision of "%.*s" is an int, so a longer entry is skipped rather than cut by the
        // cast. The precision also lets the entry be used in place, without a terminator.
        if (length <= 0x7FFFFFFF && ZVDispatchTryOpen(r_stream, r_path, "%.*s/%s", int(length), entry, name))
            return true;
        if (end == nullptr)
            return false;
        entry = end + 1;
    }
}

bool HasHandlerInChain(ZVObject *object, const char *name)
{
    if (object == nullptr)
        return false;
    // The object's own script is parsed before the first question, since a handler can be found
    // only in a parsed script. A match here returns early and spares the parent scripts their
    // parsing.
    ZVNameRef key = ZVNameLookupCString(name);
    ZVObjectParseScript(object, false, false);
    if (ZVObjectHasHandlerInChain(object, key))
        return true;
    // Parent scripts that were not parsed yet are asked once parsed.
    for (ZVParentScriptUse *use = object->parentscript; use != nullptr; use = use->super_use)
        if (use->entry != nullptr && use->entry->object != nullptr)
            ZVObjectParseScript(use->entry->object, false, false);
    // The same question is put again because the loop above may have made more handlers visible.
    return ZVObjectHasHandlerInChain(object, key);
}

} // namespace

// ---- Folders and the search for stack files -----------------------------------------------------

void ZVDispatchSetFolders(const char *start_folder, const char *engine_folder)
{
    if (ZVDispatcher == nullptr)
        return;
    // The old strings are freed before the new ones are copied, so the arguments must not point
    // into the stored folders.
    free(ZVDispatcher->startdir);
    free(ZVDispatcher->enginedir);
    // An empty start-up folder is stored as null, which ZVDispatchOpenInFolders takes as "skip
    // this candidate".
    ZVDispatcher->startdir = start_folder != nullptr && start_folder[0] != '\0' ? CopyText(start_folder) : nullptr;
    ZVDispatcher->enginedir = CopyText(engine_folder != nullptr ? engine_folder : "");
}

bool ZVDispatchTryOpen(ZVStreamHandle *&r_stream, char *&r_path, const char *format, ...)
{
    // Builds the candidate path from the format and opens it. The two results are written only on
    // success, so callers can chain attempts with || and the first hit stands. The caller then
    // owns both the stream and the path, which is released with free.
    va_list arguments;
    va_start(arguments, format);
    char *path = nullptr;
    int length = vasprintf(&path, format, arguments);
    va_end(arguments);
    // The length is tested first because vasprintf may leave the pointer undefined when it fails.
    if (length < 0 || path == nullptr)
        return false;
    ZVStreamHandle *stream = OpenForReading(path);
    if (stream == nullptr)
    {
        free(path);
        return false;
    }
    r_stream = stream;
    r_path = path;
    return true;
}

bool ZVDispatchOpenInFolders(const char *name, char *&r_path, ZVStreamHandle *&r_stream)
{
    if (ZVDispatcher == nullptr || ZVDispatcher->enginedir == nullptr || name == nullptr)
        return false;
    // No current folder at start: that candidate is skipped.
    if (ZVDispatcher->startdir != nullptr &&
        ZVDispatchTryOpen(r_stream, r_path, "%s/%s", ZVDispatcher->startdir, name))
        return true;
    return ZVDispatchTryOpen(r_stream, r_path, "%s/%s", ZVDispatcher->enginedir, name);
}

bool ZVDispatchOpenOnSearchPath(const char *name, const char *variable, char *&r_path, ZVStreamHandle *&r_stream)
{
    char *list = nullptr;
    // A variable that cannot be read counts as a search without a hit, so the caller goes on to
    // its next place.
    if (name == nullptr || !ZVPlatformEnvironmentGet(variable, list))
        return false;
    bool opened = OpenInList(list, name, r_path, r_stream);
    // The list is a copy owned here. The path handed out was built separately, so freeing the list
    // does not touch it.
    free(list);
    return opened;
}

// The order: the name as given; its leaf in the current folder; the leaf in the start-up folder
// and then in the engine's own folder; each folder of ZVPATH, then of PATH; HOME, HOME/stacks,
// HOME/components.
bool ZVDispatchOpenStackFile(const char *name, char *&r_path, ZVStreamHandle *&r_stream)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    // For "/a/b/c" the leaf is "c"; a name without a slash is its own leaf. A name ending in a
    // slash has an empty leaf, and every later step is then skipped, since it would try to open
    // the folder itself.
    const char *slash = strrchr(name, '/');
    const char *leaf = slash != nullptr ? slash + 1 : name;
    char *current = nullptr;
    // Without a current folder the search still runs; only the steps that need it are left out.
    if (!ZVPlatformFolderGetCurrent(current))
        current = nullptr;

    bool opened = false;
    if (ZVStreamHandle *stream = OpenForReading(name))
    {
        // The path recorded is absolute.
        char *path = nullptr;
        // With the current folder "/home/u", the name "lib/a" is recorded as "/home/u/lib/a". A
        // name starting with a slash is copied unchanged, as is any name when the current folder
        // is unknown.
        if (name[0] == '/' || current == nullptr)
            path = CopyText(name);
        else if (asprintf(&path, "%s/%s", current, name) < 0)
            path = nullptr;
        // A stream without a recorded path is not handed out. It is released and the search goes
        // on with the leaf.
        if (path == nullptr)
            ZVStreamRelease(stream);
        else
        {
            r_stream = stream;
            r_path = path;
            opened = true;
        }
    }
    if (!opened && leaf[0] != '\0' && current != nullptr)
        opened = ZVDispatchTryOpen(r_stream, r_path, "%s/%s", current, leaf);
    // This was the last use of the current folder, and it is freed whether or not the file has
    // been found.
    free(current);
    // The || stops at the first hit, so the order of these calls is the order of precedence, and
    // no second stream is opened over the first.
    if (!opened && leaf[0] != '\0')
        opened = ZVDispatchOpenInFolders(leaf, r_path, r_stream) ||
                 ZVDispatchOpenOnSearchPath(leaf, "ZVPATH", r_path, r_stream) ||
                 ZVDispatchOpenOnSearchPath(leaf, "PATH", r_path, r_stream);
    if (!opened && leaf[0] != '\0')
    {
        char *home = nullptr;
        if (ZVPlatformEnvironmentGet("HOME", home) && home[0] != '\0')
        {
            size_t length = strlen(home);
            // One trailing slash is dropped to avoid a double one in the path: "/home/u/" becomes
            // "/home/u". A HOME of "/" becomes empty, which still gives "/name".
            if (home[length - 1] == '/')
                home[length - 1] = '\0';
            opened = ZVDispatchTryOpen(r_stream, r_path, "%s/%s", home, leaf) ||
                     ZVDispatchTryOpen(r_stream, r_path, "%s/stacks/%s", home, leaf) ||
                     ZVDispatchTryOpen(r_stream, r_path, "%s/components/%s", home, leaf);
        }
        // Freed outside the test because HOME can be set but empty; free accepts null.
        free(home);
    }
    return opened;
}

// ---- The module path table ----------------------------------------------------------------------

bool ZVDispatchSetLibraryPath(ZVStringRef entry)
{
    if (ZVDispatcher == nullptr || ZVDispatcher->librarypaths == nullptr || entry == nullptr)
        return false;
    // The entry is split at its first colon, so the path may contain others: "db:/opt/db:2" has
    // its colon at 2 and a length of 12, which gives the name "db" and the 9 characters
    // "/opt/db:2". An entry without a colon is refused.
    uint32_t length = ZVStringGetLength(entry);
    uint32_t colon = 0;
    while (colon < length && ZVStringGetCharAtIndex(entry, colon) != ':')
        colon++;
    if (colon == length)
        return false;
    ZVStringRef name = nullptr, path = nullptr;
    ZVNameRef key = nullptr;
    bool done = ZVStringCopySubstring(entry, 0, colon, name) &&
                ZVStringCopySubstring(entry, colon + 1, length - colon - 1, path) && ZVNameCreate(name, key) &&
                ZVArrayStoreElement(ZVDispatcher->librarypaths, false, key, reinterpret_cast<ZVValueRef>(path));
    // The references made here are dropped on success and failure alike. They start as null, so a
    // step that was never reached leaves nothing of its own to release.
    ZVValueRelease(key);
    ZVValueRelease(name);
    ZVValueRelease(path);
    return done;
}

bool ZVDispatchLookupLibraryPath(ZVStringRef name, ZVStringRef &r_path)
{
    if (ZVDispatcher == nullptr || ZVDispatcher->librarypaths == nullptr || name == nullptr)
        return false;
    ZVNameRef key = nullptr;
    ZVValueRef value = nullptr;
    // An entry counts as found only if it is a string that isn't empty; a name stored with an
    // empty path is therefore reported as unknown.
    bool found = ZVNameCreate(name, key) && ZVArrayFetchElement(ZVDispatcher->librarypaths, false, key, value) &&
                 value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeString &&
                 !ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(value));
    ZVValueRelease(key);
    if (!found)
        return false;
    // The value fetched from the table is borrowed, so it is retained for the caller, who must
    // release it. On failure r_path is left as it was.
    r_path = reinterpret_cast<ZVStringRef>(ZVValueRetain(value));
    return true;
}

// ---- The start-up message -------------------------------------------------------------------------

void ZVDispatchSendStartUp(bool check)
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr)
        return;
    // The hand-over is attempted only if the default stack or one of its parent scripts handles
    // "relaunch". If it succeeds the process ends here and "startUp" is not sent.
    if (check && HasHandlerInChain(reinterpret_cast<ZVObject *>(stack), "relaunch") &&
        ZVTheDispatchHost.Get().HandOver())
        exit(0);
    // The message is sent to the stack's current card rather than to the stack; with no card
    // nothing is sent.
    ZVCard *card = ZVTheStackHost.Get().GetCurrentCard(stack);
    if (card == nullptr)
        return;
    ZVObjectSend(reinterpret_cast<ZVObject *>(card), ZVNameLookupCString("startUp"), nullptr, true, false, false);
}

// ---- Listeners and small utilities ----------------------------------------------------------------

void ZVObjectListenerInit(ZVObjectListener *node, ZVObject *object)
{
    // The node holds a handle rather than a bare object pointer, and ZVObjectListenerRelease must
    // drop it. The node belongs to no list until it is pushed.
    node->object = ZVObjectHandleAcquire(object);
    node->previous = nullptr;
    node->next = nullptr;
}

void ZVObjectListenerPush(ZVObjectListener *node, ZVObjectListener *&x_head)
{
    // Pushing at the head means the newest listener is notified first. The node must not already
    // be in a list, as its links are overwritten.
    node->previous = nullptr;
    node->next = x_head;
    if (x_head != nullptr)
        x_head->previous = node;
    x_head = node;
}

void ZVObjectListenerUnlink(ZVObjectListener *node, ZVObjectListener *&x_head)
{
    // A node with no previous one is either the head or in no list. Comparing it with the head
    // tells these apart, so unlinking a node twice leaves the list unchanged.
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else if (x_head == node)
        x_head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    node->previous = nullptr;
    node->next = nullptr;
}

ZVObject *ZVObjectListenerGetObject(ZVObjectListener *node)
{
    return node->object != nullptr ? ZVObjectHandleObject(node->object) : nullptr;
}

ZVObjectListener *ZVObjectListenerGetNext(ZVObjectListener *node) { return node->next; }

void ZVObjectListenerRelease(ZVObjectListener *node)
{
    // The handle is cleared after the drop, so a second release does nothing. The node itself is
    // not freed here.
    if (node->object != nullptr)
        ZVObjectHandleDrop(node->object);
    node->object = nullptr;
}

void ZVObjectListenersNotify(ZVObject *image, ZVObjectListener *&x_head, bool final)
{
    ZVObjectListener *node = x_head;
    while (node != nullptr)
    {
        // Read in advance because the node may be deleted before the loop moves on.
        ZVObjectListener *following = node->next;
        ZVObject *object = ZVObjectListenerGetObject(node);
        // On the final call each listener that still has an object is told, but its answer no
        // longer matters: "&& !final" comes last, so the call is made and the node is removed
        // anyway.
        bool keep = object != nullptr && object->imagechanged(image, final) && !final;
        if (!keep)
        {
            ZVObjectListenerUnlink(node, x_head);
            ZVObjectListenerRelease(node);
            // Nodes in such a list must have been allocated with new, and whoever pushed one must
            // not delete it after its removal here.
            delete node;
        }
        node = following;
    }
}

uint32_t ZVResizeQualityToFilter(uint32_t quality)
{
    // Only 1 and 2 have a filter of their own; 0 and everything above 2 give 0.
    switch (quality)
    {
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

bool ZVRectEqual(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void ZVNameRefSet(ZVNameRef &x_holder, ZVNameRef value)
{
    ZVNameRef old = x_holder;
    // The new value is retained before the old one is released, so setting a holder to the name it
    // already has cannot free that name.
    x_holder = value != nullptr ? ZVValueRetain(value) : nullptr;
    ZVValueRelease(old);
}

// ---- Owned objects and library names ---------------------------------------------------------

void ZVDispatchAddOwnedObject(ZVObject *object)
{
    if (object == nullptr || ZVDispatcher == nullptr)
        return;
    // An object that already has an owner keeps it; a stack is added to the internal stacks in
    // either case.
    if (object->owner == nullptr)
        object->owner = ZVDispatcher;
    if (object->gettype() == kZVObjectTypeStack)
        ZVDispatchAddInternalStack(reinterpret_cast<ZVStack *>(object));
}

void ZVDispatchRemoveOwnedObject(ZVObject *object)
{
    if (object == nullptr || ZVDispatcher == nullptr)
        return;
    if (object->gettype() == kZVObjectTypeStack)
        ZVDispatchRemoveInternalStack(reinterpret_cast<ZVStack *>(object));
    // Only the dispatcher's own claim is withdrawn, so an object that has another owner stays
    // attached to it.
    if (object->owner == ZVDispatcher)
        object->owner = nullptr;
}

bool ZVDispatchLibraryNames::MapLibraryName(ZVStringRef name, ZVStringRef &r_path)
{
    // A path found this way arrives retained, and the caller releases it.
    return ZVDispatchLookupLibraryPath(name, r_path);
}

// ---- The mode hooks' dispatcher -----------------------------------------------------------------

ZVStack *ZVDispatchModeDispatcher::GetDefaultStack() { return ZVDefaultStack; }

ZVStack *ZVDispatchModeDispatcher::GetTopStack() { return ZVTopStack; }

bool ZVDispatchModeDispatcher::StackHasMessageHandler(ZVStack *stack, const char *name)
{
    // A null stack is answered with false.
    return HasHandlerInChain(reinterpret_cast<ZVObject *>(stack), name);
}

bool ZVDispatchModeDispatcher::CopyStackName(ZVStack *stack, ZVStringRef &r_name)
{
    ZVObject *object = reinterpret_cast<ZVObject *>(stack);
    // A stack without a name fails and leaves r_name untouched, which differs from a successful
    // copy.
    if (object == nullptr || object->name == nullptr)
        return false;
    return ZVStringCopy(ZVNameGetString(object->name), r_name);
}
