// The object state and arrangement commands: enable, disable, hilite and unhilite (also
// "dehilite"), ungroup, relayer, select, place, remove, grab, paste, undo, redo and revert (group,
// copy and cut are with the object commands). Each parses its operands, resolves every object it
// is given before it acts, and calls its module routine; until the Interface and Pasteboard
// modules define them the routines are weak stand-ins (syntax/pending_arrange.cpp) that answer
// execution error 573 with their descriptor.
#pragma once

#include "script/statement.h"
#include "text/field_script.h"

class ZVChunk;
class ZVExpression;
class ZVObject;
struct ZVObjectChunk;
struct ZVObjectPart;

// The property an enable-family command sets.
enum : uint32_t
{
    kZVPropertyDisabled = 259,
    kZVPropertyHilite = 463,
};

class ZVEnableStatement : public ZVStatement
{
public:
    ZVChunk *objects = nullptr; // a chain
    uint32_t property = kZVPropertyDisabled;
    bool set = false;

    // The command token decides the property and the flag.
    explicit ZVEnableStatement(int32_t token);
    ~ZVEnableStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVUngroupStatement : public ZVStatement
{
public:
    ZVChunk *group = nullptr;

    ~ZVUngroupStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The forms and relations of relayer.
enum : uint32_t
{
    kZVRelayerFormLayer = 1,
    kZVRelayerFormControl = 2,
    kZVRelayerFormOwner = 3,
};
enum : int32_t
{
    kZVRelayerRelationNone = 0,
    kZVRelayerRelationBefore = 1,
    kZVRelayerRelationAfter = 2,
    kZVRelayerRelationFront = 3,
    kZVRelayerRelationBack = 4,
};

class ZVRelayerStatement : public ZVStatement
{
public:
    uint32_t form = 0;
    int32_t relation = kZVRelayerRelationNone;
    ZVChunk *object = nullptr;
    ZVExpression *layer = nullptr; // form 1
    ZVChunk *target = nullptr;     // form 2

    ~ZVRelayerStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
};

class ZVSelectStatement : public ZVStatement
{
public:
    uint32_t preposition = kZVSelectAt;
    bool text = false;
    ZVChunk *objects = nullptr; // a chain; none for "select empty"

    ~ZVSelectStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVPlaceStatement : public ZVStatement
{
public:
    ZVChunk *group = nullptr;
    ZVChunk *card = nullptr;

    ~ZVPlaceStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVRemoveStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr;
    ZVChunk *card = nullptr;
    bool script = false;
    bool all = false;
    uint32_t list = 0; // 0 back, 1 front

    ~ZVRemoveStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVGrabStatement : public ZVStatement
{
public:
    ZVChunk *objects = nullptr;

    ~ZVGrabStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// paste, undo, redo and revert: the word alone. redo does nothing.
class ZVPasteStatement : public ZVStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};
class ZVUndoStatement : public ZVPasteStatement
{
public:
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};
class ZVRedoStatement : public ZVPasteStatement
{
public:
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};
class ZVRevertStatement : public ZVPasteStatement
{
public:
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- Module routines ----------------------------------------------------------------------------

void ZVInterfaceExecEnableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecDisableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecHiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecUnhiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecEnableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecDisableChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecHiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecUnhiliteChunkOfButton(ZVExecContext &ctxt, ZVObjectChunk &chunk);
void ZVInterfaceExecUngroupObject(ZVExecContext &ctxt, ZVObject *group);
void ZVInterfaceExecUngroupSelection(ZVExecContext &ctxt);
void ZVInterfaceExecRelayerToLayer(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part,
                                   uint32_t layer);
void ZVInterfaceExecRelayerRelativeToControl(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part,
                                             ZVObject *target, uint32_t target_part);
void ZVInterfaceExecRelayerRelativeToOwner(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part);
void ZVInterfaceExecSelectEmpty(ZVExecContext &ctxt);
void ZVInterfaceExecSelectAllTextOfButton(ZVExecContext &ctxt, ZVObject *button, uint32_t part);
void ZVInterfaceExecSelectTextOfButton(ZVExecContext &ctxt, uint32_t preposition, ZVObjectChunk &chunk);
void ZVInterfaceExecSelectObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count);
void ZVInterfaceExecPlaceGroupOnCard(ZVExecContext &ctxt, ZVObject *group, ZVObject *card);
void ZVInterfaceExecRemoveGroupFromCard(ZVExecContext &ctxt, ZVObject *group, uint32_t part, ZVObject *card);
void ZVInterfaceExecGrab(ZVExecContext &ctxt, ZVObject *control, uint32_t part);
void ZVPasteboardExecPaste(ZVExecContext &ctxt);
void ZVInterfaceExecUndo(ZVExecContext &ctxt);
void ZVInterfaceExecRevert(ZVExecContext &ctxt);
