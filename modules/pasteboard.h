// The Pasteboard module: the script words of the clipboard and of drag and drop. It reads and
// writes the clipboard and drag transfer data (display/transfer_data.h) and the engine's drag
// state; it never talks to the platform itself.
#pragma once

#include <cstdint>

#include "display/transfer_data.h"
#include "foundation/types.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

class ZVObject;
struct ZVObjectPart;
struct ZVObjectChunk;

// The drag state, shared with the dispatcher's drag handling (the action and the allowed actions
// are ZVDragAction and ZVAllowableDragActions of objects/object.h). Actions: 0 none, 1 move,
// 2 copy, 4 link.
extern uint32_t ZVDragImage;
extern ZVPoint ZVDragImageOffset;
// Resets the drag state as a mouse press with no engine drag running does.
void ZVPasteboardResetDragState();
// The transfer data's text as a string (a new reference); false when it offers none.
bool ZVPasteboardFetchText(ZVTransferData *data, ZVStringRef &r_text);
// "dropChunk": while a drop runs, the chunk of the empty range at the drop index; else empty.
void ZVPasteboardEvalDropChunk(ZVExecContext &ctxt, ZVStringRef &r_result);

ZVTransferType ZVPasteboardTypeFromName(ZVStringRef name);
const char *ZVPasteboardTypeToName(ZVTransferType type);
bool ZVPasteboardListKeys(ZVTransferData *data, char delimiter, ZVStringRef &r_keys);

void ZVPasteboardEvalClipboard(ZVExecContext &ctxt, ZVNameRef &r_result);
void ZVPasteboardEvalClipboardKeys(ZVExecContext &ctxt, ZVStringRef &r_keys);
void ZVPasteboardEvalDragDropKeys(ZVExecContext &ctxt, ZVStringRef &r_keys);
void ZVPasteboardEvalDragSource(ZVExecContext &ctxt, ZVStringRef &r_result);
void ZVPasteboardEvalDragDestination(ZVExecContext &ctxt, ZVStringRef &r_result);

// `which` 1 the clipboard, 0 the drag data; a key of none is "text".
void ZVPasteboardGetClipboardOrDragData(ZVExecContext &ctxt, ZVNameRef key, uint32_t which, ZVValueRef &r_value);
void ZVPasteboardSetClipboardOrDragData(ZVExecContext &ctxt, ZVNameRef key, uint32_t which, ZVValueRef value);

void ZVPasteboardCopyOrCutObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count, bool cut);

// The copy, cut and paste commands: of the selection, of a piece of a field's text, or of objects.
extern const ZVExecMethodInfo kZVPasteboardCopyMethod;                   // "Pasteboard.Copy"
extern const ZVExecMethodInfo kZVPasteboardCutMethod;                    // "Pasteboard.Cut"
extern const ZVExecMethodInfo kZVPasteboardCopyTextToClipboardMethod;    // "Pasteboard.CopyTextToClipboard"
extern const ZVExecMethodInfo kZVPasteboardCutTextToClipboardMethod;     // "Pasteboard.CutTextToClipboard"
extern const ZVExecMethodInfo kZVPasteboardCopyObjectsToClipboardMethod; // "Pasteboard.CopyObjectsToClipboard"
extern const ZVExecMethodInfo kZVPasteboardCutObjectsToClipboardMethod;  // "Pasteboard.CutObjectsToClipboard"
void ZVPasteboardExecCopy(ZVExecContext &ctxt);
void ZVPasteboardExecCut(ZVExecContext &ctxt);
void ZVPasteboardExecCopyTextToClipboard(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVPasteboardExecCutTextToClipboard(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVPasteboardExecCopyObjectsToClipboard(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count);
void ZVPasteboardExecCutObjectsToClipboard(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count);
void ZVPasteboardExecPaste(ZVExecContext &ctxt);
// The dispatcher's paste of the clipboard, the first that applies: styled text into the focused
// field; else, on the default stack's current card (in the pointer tool unless explicit), the
// objects it holds or a new image of the image it holds. False when nothing was pasted (the
// clipboard's objects or image did not read); the last object pasted comes back.
bool ZVDispatchPaste(ZVObject *&r_pasted, bool explicit_paste);

// The clipboard as the selection's copy and cut and the paste keys use it (objects/selection.h).
class ZVPasteboardSelectionHost final : public ZVSelectionClipboardHost
{
public:
    bool BeginStore() override;
    bool Store(uint32_t type, ZVDataRef data) override;
    bool EndStore() override;
    bool GetImageData(ZVObject *image, ZVDataRef &r_data) override;
    bool Paste(ZVObject *&r_pasted, bool explicit_paste) override;
};
