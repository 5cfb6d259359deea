// What chunk expressions do when they run: resolving the object part to an object (through the
// object model's lookups), the value of a chunk, marking the text a chunk names in an object,
// variable or URL, storing into it ("into", "before", "after"), deleting it, reading and setting
// properties of an object or of a piece of its text, and counting objects or text chunks.
#pragma once

#include "script/chunk.h"
#include "script/variable.h"

class ZVObject;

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
    ZVObject *object = nullptr; // not owned
    uint32_t part_id = 0;       // the card through which it was reached; 0 for none
};

struct ZVObjectChunk
{
    ZVObject *object = nullptr;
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
// The lookups that resolve object parts, the text of objects and the puts into them. The
// object model fills the table; every empty entry answers that there is no such object.

struct ZVChunkObjectServices
{
    // Each narrows x_object from the current object; false when there is none (the lookup adds
    // its own error code).
    bool (*stack_by_name)(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVNameRef name);
    bool (*stack_by_id)(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, uint32_t id);
    bool (*object_by_ordinal)(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVChunkType type,
                              int32_t qualifier, ZVChunkType ordinal, bool marked);
    bool (*object_by_id)(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVChunkType type,
                         int32_t qualifier, uint32_t id, bool whole_stack);
    bool (*object_by_name)(ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &x_part, ZVChunkType type,
                           int32_t qualifier, ZVNameRef name, bool marked);
    // The roots that name an object by kind (me aside): target, template objects, selected
    // object, top, click and mouse stack, the text-chunk functions' objects.
    bool (*root_object)(ZVExecContext &ctxt, ZVChunkKind kind, uint32_t function, ZVObject *&r_object,
                        uint32_t &r_part);
    bool (*owner)(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVObject *&r_owner, uint32_t &r_part);
    // The text of an object (a field's or button's text), and a put into a piece of it.
    bool (*get_text)(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVValueRef &r_text);
    bool (*put_text)(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVStringRef text, int32_t start,
                     int32_t finish);
    // The text properties of a marked piece of a field's or button's text (the text layer's
    // rows: line rows first for a whole-line chunk, else text-chunk rows, each falling back to
    // the other). Empty: no row, execution error 348 or 361. The setter takes the value over.
    bool (*get_text_property)(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                              bool effective, bool whole_line, ZVExecValue &r_value);
    bool (*set_text_property)(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                              bool effective, bool whole_line, ZVExecValue &x_value);
    // The part of an object's text that a text function names ("word 2 of the selectedText"
    // is a word of the selection); false takes the whole text.
    bool (*text_range_of_function)(ZVObject *object, uint32_t function, int32_t &r_start, int32_t &r_finish);
};

void ZVChunkObjectServicesInstall(const ZVChunkObjectServices *services);
// The table in force, for a layer that adds its entries to it.
const ZVChunkObjectServices &ZVChunkObjectServicesGet();

// ---- Resolution and value ------------------------------------------------------------------

// Leaves the result empty when no object results.
void ZVChunkEvalObjectChunk(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkObject &r_object, bool read_values);
bool ZVChunkEvalObject(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkObject &r_object, bool read_values);
bool ZVChunkEvalObjectWithPart(ZVChunk *chunk, ZVExecContext &ctxt, ZVObject *&r_object, uint32_t &r_part,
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
bool ZVChunkGetCustomPropertyTarget(ZVChunk *chunk, ZVExecContext &ctxt, ZVObject *&r_object, uint32_t &r_part);

// The number of objects or text chunks of the type in what the chunk names. An object
// container that does not exist is an error (no count), never the current card's count.
bool ZVChunkCount(ZVChunk *chunk, ZVExecContext &ctxt, ZVChunkType type, int32_t qualifier, uint32_t &r_count);
