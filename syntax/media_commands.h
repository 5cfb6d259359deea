// The media, recording and library commands: play and prepare (clips, players, video and the
// images decoded ahead), record, start (and "library", its using form) and stop (also written
// "release"). Each parses its own words, evaluates its operands with its own error codes and
// calls one module routine: the library stacks in use reach the Engine module, the rest the
// Multimedia, Graphics, Text and Interface modules (modules/multimedia.h and the others).
#pragma once

#include "script/statement.h"
#include "text/font_commands.h"

class ZVExpression;
class ZVChunk;

// The words after "start" and "stop" (the start keyword table's ids).
enum : uint32_t
{
    kZVStartKindNone = 0,
    kZVStartKindDrag = 1,
    kZVStartKindEditing = 2,
    kZVStartKindMoving = 3,
    kZVStartKindPlayer = 4,
    kZVStartKindPlaying = 5,
    kZVStartKindRecording = 6,
    kZVStartKindSession = 7,
    kZVStartKindUsing = 8,
};

class ZVPlayStatement : public ZVStatement
{
public:
    ZVExpression *name = nullptr;
    ZVExpression *tempo = nullptr;    // parsed for audio, never evaluated
    ZVExpression *location = nullptr; // video: "at"; audio: the trailing notes, never evaluated
    ZVExpression *options = nullptr;
    ZVChunk *stack = nullptr;  // "of" or "on"
    ZVChunk *image = nullptr;  // "prepare image"
    bool audio = false, video = false, player = false;
    bool pause = false, resume = false, step_forward = false, step_back = false;
    bool looping = false, stop = false;
    bool prepare_image = false, prepare_image_file = false;
    uint32_t owner_kind = 45; // 44 background, 45 card
    uint32_t name_form = 28;  // 28 by name or number, 27 by id
    bool prepare;

    explicit ZVPlayStatement(bool p_prepare = false) : prepare(p_prepare) {}
    ~ZVPlayStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVRecordStatement : public ZVStatement
{
public:
    ZVExpression *file = nullptr;
    bool pause = false;

    ~ZVRecordStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVStartStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr;
    ZVExpression *stack_name = nullptr;
    ZVExpression *font = nullptr;
    bool globally = false;
    uint32_t kind;

    // "library" is the using form with its word already read.
    explicit ZVStartStatement(uint32_t p_kind = kZVStartKindNone) : kind(p_kind) {}
    ~ZVStartStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVStopStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr;
    ZVExpression *stack_name = nullptr;
    ZVExpression *font = nullptr;
    uint32_t kind = kZVStartKindNone;

    ~ZVStopStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};
