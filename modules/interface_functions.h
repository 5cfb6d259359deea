// The Interface module's functions about the last click, the mouse, the found and the selected
// text, the focus, the stacks' windows and points: chunk descriptions of a field ("char 3 to 5 of
// field 1", "line 2 of field 1"), empty when the field, stack or range they ask about is none.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

class ZVObject;
class ZVField;
struct ZVObjectChunk;

// "char 3 to 5 of field 1" for a range of an open field's text; empty for a closed one.
void ZVInterfaceDescribeFieldChunk(ZVExecContext &ctxt, ZVField *field, int32_t start, int32_t end,
                                   ZVStringRef &r_text);

void ZVInterfaceEvalClickH(ZVExecContext &ctxt, int32_t &r_x);
void ZVInterfaceEvalClickV(ZVExecContext &ctxt, int32_t &r_y);
void ZVInterfaceEvalClickLoc(ZVExecContext &ctxt, ZVStringRef &r_loc);
void ZVInterfaceEvalClickChar(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalClickCharChunk(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalClickChunk(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalClickText(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalClickLine(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalClickField(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalClickStack(ZVExecContext &ctxt, ZVStringRef &r_text);

void ZVInterfaceEvalMouseChar(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalMouseCharChunk(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalMouseChunk(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalMouseText(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalMouseLine(ZVExecContext &ctxt, ZVStringRef &r_text);
// "control N" with the layer of the control under the pointer on the mouse stack's card.
void ZVInterfaceEvalMouseControl(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalMouseStack(ZVExecContext &ctxt, ZVStringRef &r_text);
// Whether the display saw a click since the last check; an aborted query is error 624.
void ZVInterfaceEvalMouseClick(ZVExecContext &ctxt, bool &r_clicked);

void ZVInterfaceEvalFoundChunk(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalFoundText(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalFoundLine(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalFoundField(ZVExecContext &ctxt, ZVStringRef &r_text);
// "x,y" in card coordinates of the start of the found text, of the selection.
void ZVInterfaceEvalFoundLoc(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalSelectedLoc(ZVExecContext &ctxt, ZVStringRef &r_text);
// Of a given field; a button gives empty, any other object is error 525.
void ZVInterfaceEvalSelectedLocOf(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef &r_text);

void ZVInterfaceEvalSelectedChunk(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalSelectedText(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalSelectedLine(ZVExecContext &ctxt, ZVStringRef &r_text);
// Of a given field or button (a button has none); any other object is error 525.
void ZVInterfaceEvalSelectedChunkOf(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef &r_text);
void ZVInterfaceEvalSelectedTextOf(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef &r_text);
void ZVInterfaceEvalSelectedLineOf(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef &r_text);
void ZVInterfaceEvalSelectedField(ZVExecContext &ctxt, ZVStringRef &r_text);
void ZVInterfaceEvalSelectedImage(ZVExecContext &ctxt, ZVStringRef &r_text);
// The long ids of the selected objects, one a line.
void ZVInterfaceEvalSelectedObject(ZVExecContext &ctxt, ZVStringRef &r_text);
// The long id of the active stack's focused control (through groups), else of its card.
void ZVInterfaceEvalFocusedObject(ZVExecContext &ctxt, ZVStringRef &r_text);

// The long name of the n-th stack in window order; empty when there is none.
void ZVInterfaceEvalTopStackOf(ZVExecContext &ctxt, uint32_t n, ZVStringRef &r_text);
// A point of the default stack's card in screen coordinates, and back.
void ZVInterfaceEvalGlobalLoc(ZVExecContext &ctxt, ZVPoint point, ZVPoint &r_point);
void ZVInterfaceEvalLocalLoc(ZVExecContext &ctxt, ZVPoint point, ZVPoint &r_point);
void ZVInterfaceEvalWaitDepth(ZVExecContext &ctxt, int32_t &r_depth);
// Flushes the display's events of a kind by name ("all", "mouseDown", ..., caseless); always empty.
void ZVInterfaceEvalFlushEvents(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef &r_result);
void ZVInterfaceEvalIntersect(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVObject *other,
                              uint32_t other_part, bool &r_result);
// The threshold is a number or "bounds", "pixels", "opaque pixels" (else error 748).
void ZVInterfaceEvalIntersectWithThreshold(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVObject *other,
                                           uint32_t other_part, ZVStringRef threshold, bool &r_result);

// The roots of object references in chunks: the selected object, the click stack and the
// text functions' objects here, the others the stacks' (interface_chunks.cpp).
class ZVInterfaceChunkRoots final : public ZVChunkRootHost
{
public:
    bool RootObject(ZVExecContext &ctxt, ZVChunkKind kind, uint32_t function, ZVScriptObject *&r_object,
                    uint32_t &r_part) override;
};
// The delete of pieces of objects' text (interface_chunks.cpp).
extern const ZVExecMethodInfo kZVInterfaceDeleteObjectChunksMethod; // "Interface.DeleteObjectChunks"
void ZVInterfaceExecDeleteObjectChunks(ZVExecContext &ctxt, ZVObjectChunk *chunks, uint32_t count);

// "resolve image": the image the id or name names, as seen from the object, becomes "it".
extern const ZVExecMethodInfo kZVInterfaceResolveImageByIdMethod;   // "Interface.ResolveImageById"
extern const ZVExecMethodInfo kZVInterfaceResolveImageByNameMethod; // "Interface.ResolveImageByName"
void ZVInterfaceExecResolveImageById(ZVExecContext &ctxt, ZVObject *object, uint32_t part, uint32_t id);
void ZVInterfaceExecResolveImageByName(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef name);

