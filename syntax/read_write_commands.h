// The read, write, seek and kill commands: data moves through what open has opened (files,
// drivers, child processes, sockets and the standard streams) by calling one routine of the
// Files or Network module, which reports platform failures as texts in the result.
#pragma once

#include "modules/files_read_write.h"
#include "script/statement.h"
#include "syntax/window_commands.h"

class ZVExpression;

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
