// The object state and arrangement commands: enable, disable, hilite and unhilite (also
// "dehilite"), ungroup, relayer, select, place, remove, grab, paste, undo, redo and revert (group,
// copy and cut are with the object commands). Each parses its operands, resolves every object it
// is given before it acts, and calls its module routine, which the Interface or Pasteboard module
// declares (modules/).
#pragma once

#include "modules/interface_restructure.h"
#include "script/statement.h"
#include "text/field_script.h"

class ZVChunk;
class ZVExpression;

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

// The forms of relayer (its relations are the Interface module's).
enum : uint32_t
{
    kZVRelayerFormLayer = 1,
    kZVRelayerFormControl = 2,
    kZVRelayerFormOwner = 3,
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
