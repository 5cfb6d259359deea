// The Legacy module: doMenu over its table of menu items, the colormap lock, the memory and
// screen functions that answer constants, and the old global properties.
#include "modules/legacy.h"

#include <iterator>
#include <string>

#include "controls/eps/eps.h"
#include "display/display.h"
#include "modules/interface_export.h"
#include "script/utilities.h"
#include "system/settings.h"
#include "system/stream.h"
#include "system/system.h"
#include "system/mode_hooks.h"
#include "objects/object_names.h"
#include "script/object_services.h"
#include "objects/dispatcher.h"
#include "objects/object.h"
#include "objects/property_table.h"
#include "objects/stack_file_stream.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "modules/hc_import.h"
#include "modules/module_table.h"

// Old script features are answered here in three ways: by running a modern script, by returning a
// fixed or kept value, or by doing real work on stacks. doMenu looks its item up in a table and
// sends the matching script to the running object. The two importers share one course: check disk
// access, show the busy cursor, open the file, build an object from it, and attach or list that
// object only once the import has worked. Errors reach the script through the context's status, a
// thrown error number or, for an unknown menu item, the result.
bool ZVLegacyColormapLocked = false;

const ZVExecMethodInfo kZVLegacyDoMenuMethod = {"Legacy.DoMenu", 1};
const ZVExecMethodInfo kZVLegacyDoInBrowserMethod = {"Legacy.DoInBrowser", 1};

namespace
{

struct MenuItem
{
    // The item is the text doMenu compares, and the script is what runs for it, which may span
    // several lines. Both point to literals, so nothing frees them.
    const char *item, *script;
};

// Searched from the last row to the first.
const MenuItem kMenuItems[] = {
    {"new stack...", "create stack\nset the mainStack of the topStack to \"Home\"\nmodal \"Stack Properties\""},
    {"open stack...", "answer file \"Choose a stack to open...\"\nif it is not empty then\n  set the cursor to watch\n"
                      "  topLevel it\nend if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless \"Find\""},
    {"message", "modeless \"Message Box\""},
    {"bring closer", "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther", "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};

// Indexed by the display's visual class number, in the order X11 numbers its classes from 0, so
// the rows must not be rearranged.
const char *const kVisualClasses[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor",
                                      "DirectColor"};

uint32_t s_tmb_runtime_behaviour = 0;

// The fallback means r_value holds a reference even when the string cannot be made, so callers
// need no failure path.
void Text(const char *text, ZVStringRef &r_value)
{
    if (!ZVStringCreateWithCString(text, r_value))
        r_value = ZVValueRetain(ZVEmptyString);
}

} // namespace

void ZVLegacyExecDoMenu(ZVExecContext &ctxt, ZVStringRef item)
{
    // The test lowers i before the body runs, so the body sees the last index down to 0 and the
    // unsigned counter does not wrap inside it.
    for (size_t i = std::size(kMenuItems); i-- > 0;)
    {
        // The whole item must match, apart from case: "Quit" finds "quit", but "open stack"
        // without its dots finds nothing.
        if (!ZVStringIsEqualToCString(item, kMenuItems[i].item, kZVStringOptionCompareCaseless))
            continue;
        ZVStringRef script = nullptr;
        if (!ZVStringCreateWithCString(kMenuItems[i].script, script))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        // Without a running object the item still counts as found: nothing runs, and no error or
        // "not implemented" text is given.
        ZVExecStatus status = ctxt.object != nullptr ? ctxt.object->domessage(script) : kZVExecStatusNotHandled;
        ZVValueRelease(script);
        // Only an error is passed on to the caller; other statuses of the script are dropped.
        if (status == kZVExecStatusError)
            ctxt.status = kZVExecStatusError;
        return;
    }
    // An unknown item is not an execution error. The script goes on and can read the text in the
    // result, for example doMenu "foo" not implemented.
    std::string text = "doMenu \"";
    char *native = nullptr;
    if (ZVStringConvertToCString(item, native))
    {
        text.append(native);
        ZVMemoryDeallocate(native);
    }
    text.append("\" not implemented");
    ZVResultSetCString(text.c_str());
}

// The installer mode has no browser: its hook answers error 702.
void ZVLegacyExecDoInBrowser(ZVExecContext &ctxt, ZVStringRef text)
{
    // Has no starting value: the hook must set it whenever it answers false.
    uint16_t error;
    if (!ZVModeDoInBrowser(text, error))
        ZVExecContextLegacyThrow(ctxt, error);
}

// A plain flag, not a counter: one unlock ends any number of locks.
void ZVLegacyExecLockColormap(ZVExecContext &) { ZVLegacyColormapLocked = true; }
void ZVLegacyExecUnlockColormap(ZVExecContext &) { ZVLegacyColormapLocked = false; }

void ZVLegacyEvalHeapSpace(ZVExecContext &, int32_t &r_bytes) { r_bytes = 1000000; }
void ZVLegacyEvalStackSpace(ZVExecContext &, int32_t &r_bytes) { r_bytes = 1000000; }
void ZVLegacyEvalMenus(ZVExecContext &, ZVStringRef &r_list) { r_list = ZVValueRetain(ZVEmptyString); }
// No menu is being shown from a script here: no current menu object.
void ZVLegacyEvalMenuObject(ZVExecContext &, ZVStringRef &r_name) { r_name = ZVValueRetain(ZVEmptyString); }

void ZVLegacyEvalScreenType(ZVExecContext &, ZVNameRef &r_type)
{
    // UINT16_MAX lies beyond the table, so having no display gives the empty name, as an unknown
    // class does. Class 3 gives "PseudoColor"; 6 or more gives the empty name.
    uint16_t visual = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetVisualClass() : UINT16_MAX;
    r_type = ZVValueRetain(visual < std::size(kVisualClasses) ? ZVNameLookupCString(kVisualClasses[visual])
                                                              : ZVEmptyName);
}

void ZVLegacyGetTmbRuntimeBehaviour(ZVExecContext &, void *, uint32_t &r_value) { r_value = s_tmb_runtime_behaviour; }
void ZVLegacySetTmbRuntimeBehaviour(ZVExecContext &, void *, uint32_t value) { s_tmb_runtime_behaviour = value; }

// The log is retained for the caller, who gets a reference to release, as with the other string
// getters here.
void ZVLegacyGetHcImportStat(ZVExecContext &, void *, ZVStringRef &r_value) { r_value = ZVValueRetain(ZVHcLogGet()); }
void ZVLegacySetHcImportStat(ZVExecContext &, void *, ZVStringRef value) { ZVHcLogSet(value); }

void ZVLegacyGetStackFiles(ZVExecContext &, void *, ZVStringRef &r_value) { r_value = ZVValueRetain(ZVEmptyString); }
void ZVLegacySetStackFiles(ZVExecContext &, void *, ZVStringRef) {}

void ZVLegacyGetMenuBar(ZVExecContext &, void *, ZVStringRef &r_value)
{
    // Having no menu bar group and failing to build its name both give the empty string.
    if (ZVMenubarGroup == nullptr || !ZVObjectBuildNameOfKind(ZVMenubarGroup, kZVObjectNameKindLongName, r_value))
        r_value = ZVValueRetain(ZVEmptyString);
}
void ZVLegacySetMenuBar(ZVExecContext &, void *, ZVStringRef) {}

void ZVLegacyGetEditMenus(ZVExecContext &, void *, bool &r_value) { r_value = true; }
void ZVLegacySetEditMenus(ZVExecContext &, void *, bool) {}
void ZVLegacyGetBufferMode(ZVExecContext &, void *, ZVStringRef &r_value) { Text("millions", r_value); }
void ZVLegacySetBufferMode(ZVExecContext &, void *, ZVStringRef) {}
void ZVLegacyGetMultiEffect(ZVExecContext &, void *, bool &r_value) { r_value = false; }
void ZVLegacySetMultiEffect(ZVExecContext &, void *, bool) {}
void ZVLegacyGetColormap(ZVExecContext &, void *, ZVStringRef &r_value) { Text("fixed", r_value); }
void ZVLegacySetColormap(ZVExecContext &, void *, ZVStringRef) {}

void ZVLegacyGetTextAttribute(ZVExecContext &, void *, ZVValueRef &r_value)
{
    r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
}
void ZVLegacySetTextAttribute(ZVExecContext &, void *, ZVValueRef) {}

void ZVLegacyEvalTextHeightSum(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVExecValue &r_value)
{
    const uint32_t kFormattedHeightProperty = 555;
    r_value = ZVExecValue{};
    // The status is set only when the failed read has not already left an error there, so that an
    // earlier error is kept.
    if (!ZVObjectReadProperty(object, ctxt, part, kFormattedHeightProperty, nullptr, false, r_value) &&
        !ZVExecStatusIsError(ctxt.status))
        ctxt.status = kZVExecStatusError;
}

namespace
{
// The controls form a ring, so the walk ends when it comes back to the head; an empty list is a
// null head and is skipped. The head is read only after background editing has ended.
void CompactControls(ZVStack *stack)
{
    ZVStackStopEditingBackground(stack);
    if (ZVObject *control = stack->controls)
        do
        {
            static_cast<ZVControl *>(control)->compactcarddata();
            control = ZVDLListNext(control);
        } while (control != stack->controls);
}
} // namespace

// Compacting keeps only the per-card data of cards that still hold each control, in the stack
// and in every substack, once background editing has ended there.
void ZVLegacyExecCompactStack(ZVExecContext &, ZVStack *stack)
{
    if (stack == nullptr)
        return;
    CompactControls(stack);
    // Substacks form a ring too. Only this stack's own list is walked, so passing a substack does
    // not reach its main stack or its siblings.
    if (ZVStack *substack = stack->substacks)
        do
        {
            CompactControls(substack);
            substack = ZVDLListNext(substack);
        } while (substack != stack->substacks);
}

// A new EPS object on the current card reads the file; it is placed only when that worked.
void ZVLegacyExecImportEps(ZVExecContext &ctxt, ZVStringRef file)
{
    constexpr int32_t kErrorImportOpen = 262, kErrorImportRead = 263, kErrorImportCantModify = 264;
    if (!ZVInterfaceDiskAllowed(ctxt))
        return;
    ZVStack *stack = ZVDefaultStack;
    // Having no default stack reports the same error as a stack that cannot be modified.
    if (stack == nullptr || (stack->flags & kZVStackFlagCantModify) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorImportCantModify);
        return;
    }
    // From here on each way out must clear the busy cursor again.
    ZVCursorSetBusy(nullptr, false);
    ZVStreamHandle *stream = ZVSystemOpenFile(file, 0);
    if (stream == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorImportOpen);
        ZVCursorClearBusy(nullptr, false);
        return;
    }
    ZVControl *source = ZVObjectAsControl(ZVTemplateEPS);
    ZVObject *card = stack->curcard;
    ZVEPS *eps = nullptr;
    if (source != nullptr && card != nullptr)
    {
        // The template borrows the card as its owner while it is cloned, then gets its own owner
        // back; otherwise the shared template would stay tied to this card.
        ZVObject *saved_owner = source->owner;
        source->owner = card;
        eps = ZVObjectAsEPS(source->clone(false, kZVPlacementNone, false));
        source->owner = saved_owner;
    }
    // The clone was made without a placement, so its owner is set by hand before the import runs.
    if (eps != nullptr)
        eps->owner = card;
    // A missing template, a missing card, a failed clone and an unreadable file all end here with
    // the same read error.
    if (eps == nullptr || !ZVEPSImport(eps, file, stream))
    {
        ZVObjectDelete(eps);
        ZVExecContextLegacyThrow(ctxt, kErrorImportRead);
    }
    else
        ZVControlAttachToParent(eps, kZVPlacementCenter, false);
    ZVStreamRelease(stream);
    ZVCursorClearBusy(nullptr, false);
}

// The importer converts the file into a new stack, which joins the open stacks and is opened;
// a file it rejects opens nothing.
void ZVLegacyExecImportHypercardStack(ZVExecContext &ctxt, ZVStringRef file)
{
    constexpr int32_t kErrorImportOpen = 262, kErrorImportRead = 263;
    if (!ZVInterfaceDiskAllowed(ctxt))
        return;
    ZVCursorSetBusy(nullptr, false);
    ZVStreamHandle *stream = ZVSystemOpenFile(file, 0);
    if (stream == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorImportOpen);
        ZVCursorClearBusy(nullptr, false);
        return;
    }
    ZVDataRef bytes = nullptr;
    ZVStack *stack = nullptr;
    // The order matters: a stack is created only once the bytes have been read, so a failed read
    // leaves stack null.
    bool imported = ZVIOReadRemainingData(stream, bytes) == kZVIOStatusNormal && ZVModeCreateStack(stack) &&
                    stack != nullptr;
    // The importer works from the bytes in memory, so the stream can go before the conversion
    // starts.
    ZVStreamRelease(stream);
    if (imported)
    {
        stack->owner = ZVDispatcher;
        imported = ZVHcImportStack(file, ZVDataGetBytePointer(bytes), ZVDataGetByteCount(bytes), stack);
    }
    // Must follow the import, which reads through a raw pointer into this data.
    ZVValueRelease(bytes);
    if (!imported)
    {
        // The stack has not yet joined the dispatcher's list, so deleting it is all the undoing
        // needed.
        ZVObjectDelete(stack);
        ZVExecContextLegacyThrow(ctxt, kErrorImportRead);
        ZVCursorClearBusy(nullptr, false);
        return;
    }
    ZVValueAssignRetained(stack->filename, file);
    if (ZVDispatcher != nullptr)
    {
        // Listed before it is opened, so the stack is already among the open stacks when its
        // opening runs.
        ZVDispatchAddStack(stack);
        ZVStacksChanged = true;
    }
    stack->open();
    ZVHcShowImportStatus(stack);
    ZVCursorClearBusy(nullptr, false);
}
