// The dispatcher: the engine's root object, named "dispatch", made once at engine open (before
// the display) and deleted at close. It owns the main stacks (a ring whose head is the first
// stack), the menu stacks and the internal stacks; it answers the lookups of stacks and objects
// by window, id and name; it holds the text and colour defaults at the top of every object's
// inheritance; and its handle operation ends the message path: the stacks in use (last started
// first), the back scripts and its externals, then the message watch's "messageNotHandled".
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "system/stream.h"
#include "objects/object.h"

class ZVStack;
struct ZVExternalHandlerList;

class ZVDispatch : public ZVObject
{
public:
    void *buffer = nullptr;                    // owned
    ZVStack *stacks = nullptr;                 // the main stacks; the head is the first stack
    void *fonts = nullptr;                     // the font list, made on first use
    uint8_t spare = 0;
    ZVObject *menu = nullptr;                  // the button whose menu is open
    ZVStack *menus = nullptr;                  // the menu stacks
    char *startdir = nullptr;                  // owned: the current folder at start
    char *enginedir = nullptr;                 // owned: the executable's folder
    uint8_t dragging = 0;
    uint8_t dragover = 0;
    uint8_t dragendsent = 0;
    ZVExternalHandlerList *externals = nullptr; // owned
    ZVStack *internals = nullptr;              // stacks that are neither main stacks nor menus
    ZVArrayRef librarypaths = nullptr;         // library name -> file path

    ZVDispatch();
    ~ZVDispatch() override;

    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override;
    void destroy() override;
};

// The one dispatcher, none before engine open and after close.
extern ZVDispatch *ZVDispatcher;
// Set whenever the ring of main stacks changes.
extern bool ZVStacksChanged;
// The stack a script last chose as "defaultstack", or none.
extern ZVStack *ZVChosenDefaultStack;

// Makes the dispatcher (engine open) and deletes it with everything it owns (engine close).
bool ZVDispatchCreate();
void ZVDispatchDelete();

// ---- The handle operation ---------------------------------------------------------------------

ZVExecStatus ZVDispatchHandleMessage(ZVDispatch *dispatch, uint32_t kind, ZVNameRef message, ZVParameter *parameters);

// What the end of the message path asks of the externals the dispatcher loaded (the externals
// layer answers): 10 when none has a handler of the name.
class ZVDispatchExternalsHost
{
public:
    virtual ZVExecStatus Handle(ZVExternalHandlerList *list, ZVObject *owner, uint32_t kind, ZVNameRef message,
                                ZVParameter *parameters) = 0;

protected:
    ~ZVDispatchExternalsHost() = default;
};
extern ZVWired<ZVDispatchExternalsHost> ZVTheDispatchExternalsHost;

// ---- The stacks in use --------------------------------------------------------------------------

// The Engine module's library stacks ("start using"), which the end of the message path asks, the
// last started first; the module answers.
constexpr uint32_t kZVDispatchStacksInUseLimit = 50;
class ZVDispatchLibraryHost
{
public:
    // The stacks in use, the first started first; the list is the module's, borrowed.
    virtual uint32_t GetStacksInUse(ZVStack **&r_stacks) = 0;
    // Takes the stack out of use, with "releaseStack" unless messages are locked.
    virtual void StopUsingStack(ZVExecContext &ctxt, ZVStack *stack) = 0;

protected:
    ~ZVDispatchLibraryHost() = default;
};
extern ZVWired<ZVDispatchLibraryHost> ZVTheDispatchLibraryHost;

// ---- The stack registry -----------------------------------------------------------------------

void ZVDispatchAddStack(ZVStack *stack);
void ZVDispatchRemoveStack(ZVStack *stack);
ZVStack *ZVDispatchGetStacks();
bool ZVDispatchIsStack(ZVStack *stack);
void ZVDispatchMakeFirstStack(ZVStack *stack);
void ZVDispatchAddMenuStack(ZVStack *stack);
void ZVDispatchRemoveMenuStack(ZVStack *stack);
void ZVDispatchAddInternalStack(ZVStack *stack);
void ZVDispatchRemoveInternalStack(ZVStack *stack);
bool ZVDispatchIsInternalStack(ZVStack *stack);
// Deletes a stack that leaves the engine (unlinked first when asked), with messages locked.
void ZVDispatchDestroyStackNow(ZVStack *stack, bool unlink);
// Objects the engine keeps at the top of the tree (the tooltip): the dispatcher is their owner,
// so that messages reach them; internal stacks also join their ring. Nothing without a
// dispatcher.
void ZVDispatchAddOwnedObject(ZVObject *object);
void ZVDispatchRemoveOwnedObject(ZVObject *object);

// ---- Lookups (none for id 0 and when nothing matches) -------------------------------------------

// The stack, among the main, menu and internal stacks and their substacks, whose window has the
// id / is the window.
ZVStack *ZVDispatchFindStackById(uint32_t window_id);
ZVStack *ZVDispatchFindStackByWindow(ZVWindowRef window);
// The main stack or substack with the stack id.
ZVStack *ZVDispatchFindStackWithId(uint32_t id);
// An object of the type with the id in the main stacks.
ZVObject *ZVDispatchFindObjectById(ZVObjectType type, uint32_t id);
// Visits the substacks of every main stack; false as soon as the visitor answers false.
bool ZVDispatchVisitSubstacks(ZVObjectVisitor *visitor);
// The short names of the main stacks, one a line, in ring order.
bool ZVDispatchListMainStacks(ZVStringRef &r_list);
// The main stack, or a substack of one, of the name.
ZVStack *ZVDispatchFindStackByName(ZVNameRef name);


// ---- Files, folders and libraries -------------------------------------------------------------

// The start-up and engine folders (engine paths); a missing start folder is skipped.
void ZVDispatchSetFolders(const char *start_folder, const char *engine_folder);
// Opens the start folder's "<name>", else the engine folder's, for reading; only when the engine
// folder is set.
bool ZVDispatchOpenInFolders(const char *name, char *&r_path, ZVStreamHandle *&r_stream);
// Opens "<entry>/<name>" for each entry of the environment variable, separated by ":" (this
// platform's search-path separator), in order; an empty entry tries "/<name>".
bool ZVDispatchOpenOnSearchPath(const char *name, const char *variable, char *&r_path, ZVStreamHandle *&r_stream);
// Formats a path (printf style), opens it for reading; the stream and the path (owned, malloc'd)
// on success.
bool ZVDispatchTryOpen(ZVStreamHandle *&r_stream, char *&r_path, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// The whole search for a stack file named by a script (see the source for the order): the stream
// and the path of the first file that opens.
bool ZVDispatchOpenStackFile(const char *name, char *&r_path, ZVStreamHandle *&r_stream);

// "name:path" adds an entry to the module path table (split at the first ":").
bool ZVDispatchSetLibraryPath(ZVStringRef entry);
// The non-empty path stored for the name.
bool ZVDispatchLookupLibraryPath(ZVStringRef name, ZVStringRef &r_path);

// "startUp" to the default stack's current card, after the single-instance hand-over when
// check is set and the default stack (or a parent script of it) handles "relaunch".
void ZVDispatchSendStartUp(bool check);

// ---- What the dispatcher asks of the engine ------------------------------------------------------

class ZVDispatchHost
{
public:
    // The window system's id of a window (the stack lookups by window id): 0 for every window of
    // a display without windows.
    virtual uint32_t GetWindowId(ZVWindowRef window) = 0;
    // The single-instance hand-over: true when a running copy took this start over (the process
    // then ends with exit code 0).
    virtual bool HandOver() = 0;

protected:
    ~ZVDispatchHost() = default;
};
extern ZVWired<ZVDispatchHost> ZVTheDispatchHost;

// ---- Listeners and small utilities --------------------------------------------------------------

class ZVObjectHandle;
struct ZVObjectListener
{
    ZVObjectHandle *object;
    ZVObjectListener *previous;
    ZVObjectListener *next;
};
void ZVObjectListenerInit(ZVObjectListener *node, ZVObject *object);
void ZVObjectListenerPush(ZVObjectListener *node, ZVObjectListener *&x_head);
void ZVObjectListenerUnlink(ZVObjectListener *node, ZVObjectListener *&x_head);
ZVObject *ZVObjectListenerGetObject(ZVObjectListener *node);
ZVObjectListener *ZVObjectListenerGetNext(ZVObjectListener *node);
void ZVObjectListenerRelease(ZVObjectListener *node);
// Tells each listening object that the image changed; a final notice (the image goes) and
// listeners gone or answering false leave the list.
void ZVObjectListenersNotify(ZVObject *image, ZVObjectListener *&x_head, bool final);
uint32_t ZVResizeQualityToFilter(uint32_t quality);
bool ZVRectEqual(const ZVRectangle &a, const ZVRectangle &b);
void ZVNameRefSet(ZVNameRef &x_holder, ZVNameRef value);

// ---- The dispatcher's defaults ------------------------------------------------------------------

// The default font that objects inherit and draw with: the one engine open chose (before engine
// open, the same one). The name is a new reference.
bool ZVDispatchCopyDefaultFontName(ZVStringRef &r_name);
uint16_t ZVDispatchGetDefaultFontSize();
uint16_t ZVDispatchGetDefaultFontStyle();
