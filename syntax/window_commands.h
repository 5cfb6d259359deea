// The stack and window commands (hide, show, lock, unlock, push, pop, save, compact and the
// window-mode verbs toplevel, modeless, palette, modal, sheet, pulldown, popup, option and
// drawer) and the open and close commands for files, drivers, processes, sockets, the print job
// and stacks. Each parses its operands, evaluates them with its own error codes and calls one
// module routine, which its module declares (modules/).
#pragma once

#include "script/statement.h"
#include "system/stream.h"
#include "script/syntax_services.h"

class ZVExpression;
class ZVChunk;

// ---- hide and show ------------------------------------------------------------------------------

// The forms of hide and show: the words of the show table, and 2 for an object.
enum : uint32_t
{
    kZVShowFormAll = 1,
    kZVShowFormObject = 2,
    kZVShowFormBackground = 3,
    kZVShowFormBreak = 4,
    kZVShowFormCards = 5,
    kZVShowFormGroups = 6,
    kZVShowFormMarked = 7,
    kZVShowFormMenubar = 8,
    kZVShowFormMessage = 9,
    kZVShowFormPattern = 10,
    kZVShowFormPicture = 11,
    kZVShowFormTaskbar = 12,
    kZVShowFormTitlebar = 13,
    kZVShowFormWindow = 14,
};

class ZVHideStatement : public ZVStatement
{
public:
    uint32_t form = kZVShowFormObject;
    ZVChunk *object = nullptr;
    bool card = false;
    ZVStatement *effect = nullptr; // the visual effect statement of the clause

    ~ZVHideStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVShowStatement : public ZVStatement
{
public:
    uint32_t form = kZVShowFormObject;
    bool card = false;
    ZVChunk *object = nullptr;
    ZVExpression *at = nullptr;
    ZVStatement *effect = nullptr;

    ~ZVShowStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- lock and unlock ----------------------------------------------------------------------------

// The words of the lock table, and the screen locked for a visual effect.
enum : uint32_t
{
    kZVLockColormap = 1,
    kZVLockCursor = 2,
    kZVLockErrors = 3,
    kZVLockMenus = 4,
    kZVLockMessages = 5,
    kZVLockMoves = 6,
    kZVLockRecent = 7,
    kZVLockScreen = 8,
    kZVLockScreenForEffect = 9,
};

class ZVLockStatement : public ZVStatement
{
public:
    uint32_t kind = 0;
    ZVExpression *rectangle = nullptr;

    ~ZVLockStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVUnlockStatement : public ZVStatement
{
public:
    uint32_t kind = 0;
    ZVStatement *effect = nullptr;

    ~ZVUnlockStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- push, pop, save, compact -------------------------------------------------------------------

class ZVPushStatement : public ZVStatement
{
public:
    ZVChunk *card = nullptr;
    bool recent = false;

    ~ZVPushStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVPopStatement : public ZVStatement
{
public:
    uint32_t preposition = 0; // the put mode of the destination
    ZVChunk *destination = nullptr;

    ~ZVPopStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVSaveStatement : public ZVStatement
{
public:
    ZVChunk *stack = nullptr;
    ZVExpression *file = nullptr;

    ~ZVSaveStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVCompactStatement : public ZVStatement
{
public:
    ZVChunk *stack = nullptr;

    ~ZVCompactStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- window modes -------------------------------------------------------------------------------

enum : uint32_t
{
    kZVWindowModeTopLevel = 1,
    kZVWindowModeModeless = 3,
    kZVWindowModePalette = 4,
    kZVWindowModeModal = 5,
    kZVWindowModeSheet = 6,
    kZVWindowModePulldown = 7,
    kZVWindowModePopup = 8,
    kZVWindowModeOption = 9,
    kZVWindowModeDrawer = 13,
};

class ZVStackModeStatement : public ZVStatement
{
public:
    ZVChunk *target = nullptr;
    bool this_stack = false;
    ZVExpression *parent = nullptr;
    ZVExpression *position = nullptr;
    ZVExpression *alignment = nullptr;
    uint32_t mode;

    explicit ZVStackModeStatement(uint32_t p_mode) : mode(p_mode) {}
    ~ZVStackModeStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The drawer's edge and alignment words ("Interface.WindowPosition", "Interface.WindowAlignment").
int32_t ZVWindowPositionFromText(ZVStringRef text);
int32_t ZVWindowAlignmentFromText(ZVStringRef text);

// ---- open and close -----------------------------------------------------------------------------

// The target kinds of the open and close commands (the words of the open table).
typedef uint8_t ZVOpenTarget;
enum : ZVOpenTarget
{
    kZVOpenTargetDirectory = 1,
    kZVOpenTargetDriver = 2,
    kZVOpenTargetFile = 3,
    kZVOpenTargetStack = 4,
    kZVOpenTargetPrinting = 5,
    kZVOpenTargetProcess = 6,
    kZVOpenTargetSocket = 7,
    kZVOpenTargetStderr = 8,
    kZVOpenTargetStdin = 9,
    kZVOpenTargetStdout = 10,
};

class ZVCloseStatement : public ZVStatement
{
public:
    ZVOpenTarget target = kZVOpenTargetStack;
    ZVExpression *name = nullptr;
    ZVChunk *object = nullptr;

    ~ZVCloseStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The open statement's flags.
enum : uint8_t
{
    kZVOpenFlagDialog = 1,
    kZVOpenFlagDatagram = 2,
    kZVOpenFlagSheet = 4,
    kZVOpenFlagSecure = 8,
    kZVOpenFlagVerify = 16,
    kZVOpenFlagText = 32,
    kZVOpenFlagElevated = 64,
};

class ZVOpenStatement : public ZVStatement
{
public:
    uint8_t arg = kZVOpenModeUpdate << 4; // target kind in the low four bits, mode in the high four
    ZVExpression *name = nullptr;
    ZVExpression *message = nullptr;
    ZVExpression *encoding = nullptr;
    ZVExpression *options = nullptr;
    ZVStringRef device = nullptr;
    ZVExpression *host = nullptr;
    ZVStatement *go = nullptr; // "open stack ...": the go statement that does everything
    uint8_t flags = kZVOpenFlagVerify | kZVOpenFlagText;

    ~ZVOpenStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;

    ZVOpenTarget gettarget() const { return arg & 0x0F; }
    ZVOpenMode getmode() const { return arg >> 4; }
};
