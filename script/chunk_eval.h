// What chunk expressions do when they run: resolving the object part to an object (through the
// hosts below), the value of a chunk, marking the text a chunk names in an object,
// variable or URL, storing into it ("into", "before", "after"), deleting it, reading and setting
// properties of an object or of a piece of its text, and counting objects or text chunks.
#pragma once

#include "foundation/wired.h"
#include "script/chunk.h"
#include "script/variable.h"

class ZVScriptObject;

// The put modes of a store (the preposition of the put command).
typedef uint32_t ZVPutMode;
enum : ZVPutMode
{
    kZVPutModeBefore = 5,
    kZVPutModeAfter = 6,
    kZVPutModeInto = 7,
};

struct ZVChunkObject
{
    ZVScriptObject *object = nullptr; // not owned
    uint32_t part_id = 0;       // the card through which it was reached; 0 for none
};

struct ZVObjectChunk
{
    ZVScriptObject *object = nullptr;
    uint32_t part_id = 0;
    ZVChunkType chunk_type = kZVChunkTypeNone; // the finest text type, 0 for the whole object
    ZVMarkedText mark = {};
};

struct ZVValueChunk
{
    ZVVariableReference *variable = nullptr; // not owned (the chunk's own)
    ZVStringRef url = nullptr;               // retained
    ZVChunkType chunk_type = kZVChunkTypeNone;
    ZVMarkedText mark = {};
};

void ZVObjectChunkDestroy(ZVObjectChunk &chunk);
void ZVValueChunkDestroy(ZVValueChunk &chunk);

// ---- What chunks need of the object model --------------------------------------------------
// The objects themselves answer for their owner and their text (script/script_object.h); these
// hosts resolve the object parts of a reference and the roots that name an object by kind.

// The lookups of the object parts of a reference, by the stacks.
class ZVChunkLookupHost
{
public:
    // Each narrows x_object from the current object; false when there is none (the lookup adds
    // its own error code).
    virtual bool StackByName(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVNameRef name) = 0;
    virtual bool StackById(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, uint32_t id) = 0;
    virtual bool ObjectByOrdinal(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVChunkType type,
                                 int32_t qualifier, ZVChunkType ordinal, bool marked) = 0;
    virtual bool ObjectById(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVChunkType type,
                            int32_t qualifier, uint32_t id, bool whole_stack) = 0;
    virtual bool ObjectByName(ZVExecContext &ctxt, ZVScriptObject *&x_object, uint32_t &x_part, ZVChunkType type,
                              int32_t qualifier, ZVNameRef name, bool marked) = 0;
    // Where a reference without a stack part starts: the default stack; none without one.
    virtual ZVScriptObject *DefaultStack() = 0;
    // The stack the object belongs to, and a stack's current card; none when there is none.
    virtual ZVScriptObject *StackOf(ZVScriptObject *object) = 0;
    virtual ZVScriptObject *CurrentCard(ZVScriptObject *stack) = 0;
    // The objects of the type (marked cards for kZVChunkTypeMarked) that a stack, card or group
    // holds; 0 in anything else.
    virtual void CountObjects(ZVScriptObject *container, ZVChunkType type, int32_t qualifier, uint32_t &r_count) = 0;

protected:
    ~ZVChunkLookupHost() = default;
};
extern ZVWired<ZVChunkLookupHost> ZVTheChunkLookupHost;

// The roots that name an object by kind (me aside): target, template objects, selected object,
// top, click and mouse stack, the text-chunk functions' objects.
class ZVChunkRootHost
{
public:
    // The root's object and the card through which it is reached; false when there is none.
    virtual bool RootObject(ZVExecContext &ctxt, ZVChunkKind kind, uint32_t function, ZVScriptObject *&r_object,
                            uint32_t &r_part) = 0;

protected:
    ~ZVChunkRootHost() = default;
};
extern ZVWired<ZVChunkRootHost> ZVTheChunkRootHost;

// ---- Resolution and value ------------------------------------------------------------------

// Leaves the result empty when no object results.
void ZVChunkEvalObjectChunk(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkObject &r_object, bool read_values);
bool ZVChunkEvalObject(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkObject &r_object, bool read_values);
bool ZVChunkEvalObjectWithPart(ZVChunk *chunk, ZVExecContext &ctxt, ZVScriptObject *&r_object, uint32_t &r_part,
                               bool read_values);

// Narrows the mark by every text part, coarse to fine.
bool ZVChunkMarkText(ZVChunk *chunk, ZVExecContext &ctxt, bool store, bool remove, ZVMarkedText &x_mark);
bool ZVChunkMarkObject(ZVChunk *chunk, ZVExecContext &ctxt, bool remove, bool store, ZVObjectChunk &r_chunk);
bool ZVChunkMarkVariable(ZVChunk *chunk, ZVExecContext &ctxt, bool remove, bool store, ZVValueChunk &r_chunk);

// ---- Stores, deletes, properties, counts ---------------------------------------------------

bool ZVChunkStoreValue(ZVChunk *chunk, ZVExecContext &ctxt, ZVValueRef value, ZVPutMode mode, bool unicode);
bool ZVChunkStoreExecValue(ZVChunk *chunk, ZVExecContext &ctxt, ZVExecValue &x_value, ZVPutMode mode,
                           bool unicode);
// Removes the piece of text the chunk names, with its separator.
bool ZVChunkDeleteText(ZVChunk *chunk, ZVExecContext &ctxt);

bool ZVChunkGetProperty(ZVChunk *chunk, ZVExecContext &ctxt, uint32_t property, ZVNameRef index, bool effective,
                        ZVExecValue &r_value);
bool ZVChunkSetProperty(ZVChunk *chunk, ZVExecContext &ctxt, uint32_t property, ZVNameRef index, bool effective,
                        ZVExecValue &x_value);
bool ZVChunkGetCustomPropertyTarget(ZVChunk *chunk, ZVExecContext &ctxt, ZVScriptObject *&r_object, uint32_t &r_part);

// The number of objects or text chunks of the type in what the chunk names. An object
// container that does not exist is an error (no count), never the current card's count.
bool ZVChunkCount(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkType type, int32_t qualifier, uint32_t &r_count);
