// The read, write, seek and kill commands: data moves through what open has opened (files,
// drivers, child processes, sockets and the standard streams) by calling one routine of the
// Files or Network module, which reports platform failures as texts in the result.
#pragma once

#include "script/statement.h"
#include "syntax/window_commands.h"

class ZVExpression;

// The transfer units of read and write (the chunk-unit table); characters by default.
typedef uint32_t ZVStreamUnit;
enum : ZVStreamUnit
{
    kZVStreamUnitByte = 1,
    kZVStreamUnitChar = 2,
    kZVStreamUnitCodepoint = 3,
    kZVStreamUnitCodeunit = 4,
    kZVStreamUnitLine = 10,
};

// The timeout units: the token values of the time words.
enum : uint32_t
{
    kZVReadTimeMilliseconds = 125,
    kZVReadTimeSeconds = 187,
    kZVReadTimeTicks = 232,
};

// The count words of read (the repeat table).
enum : uint8_t
{
    kZVReadFor = 2,
    kZVReadUntil = 5,
    kZVReadWith = 7,
};

class ZVReadStatement : public ZVStatement
{
public:
    ZVOpenTarget target = kZVOpenTargetFile;
    ZVExpression *name = nullptr;
    uint8_t count_word = 0;
    ZVExpression *count = nullptr; // the count, or the sentinel of "until"
    ZVStreamUnit unit = kZVStreamUnitChar;
    ZVExpression *timeout = nullptr;
    uint32_t timeout_unit = kZVReadTimeTicks;
    ZVExpression *at = nullptr; // the position, or a socket's callback message

    ~ZVReadStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVWriteStatement : public ZVStatement
{
public:
    ZVExpression *data = nullptr;
    ZVOpenTarget target = kZVOpenTargetFile;
    ZVExpression *name = nullptr;
    ZVStreamUnit unit = kZVStreamUnitChar;
    ZVExpression *at = nullptr; // the position, or a socket's callback message

    ~ZVWriteStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The seek modes: the token values of "to", "rel"/"relative" and "from".
enum : uint8_t
{
    kZVSeekFrom = 5,
    kZVSeekRelative = 10,
    kZVSeekTo = 11,
};

class ZVSeekStatement : public ZVStatement
{
public:
    uint8_t mode = kZVSeekTo;
    ZVExpression *position = nullptr;
    ZVExpression *file = nullptr;

    ~ZVSeekStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVKillStatement : public ZVStatement
{
public:
    ZVExpression *signal = nullptr;
    ZVExpression *process = nullptr;

    ~ZVKillStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// Process and socket routines (the socket ones answer 573 until built).
void ZVFilesExecReadFromProcessFor(ZVExecContext &ctxt, ZVNameRef name, uint32_t count, ZVStreamUnit unit,
                                   double timeout, uint32_t timeout_unit);
void ZVFilesExecReadFromProcessUntil(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef sentinel, double timeout,
                                     uint32_t timeout_unit);
void ZVNetworkExecReadFromSocketFor(ZVExecContext &ctxt, ZVNameRef name, uint32_t count, ZVStreamUnit unit,
                                    ZVNameRef message);
void ZVNetworkExecReadFromSocketUntil(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef sentinel, ZVNameRef message);
void ZVFilesExecWriteToProcess(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, ZVStreamUnit unit);
void ZVNetworkExecWriteToSocket(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, ZVNameRef message);
void ZVFilesExecKillProcess(ZVExecContext &ctxt, ZVStringRef process, ZVStringRef signal);
