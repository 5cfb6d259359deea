// Statements: the base class every command of the script language derives from, the statement
// made for a line that calls a user handler as a command, and the parse routines that several
// command classes share (parameter lists, "and" lists of chunks, modifier-key lists and an
// optional "in" time). Statement lists of handlers and control statements are chained through
// the statement's next field; a list owns its statements.
#pragma once

#include "foundation/types.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler_call.h"
#include "script/scanner.h"

class ZVExpression;
class ZVHandler;
class ZVChunk;
struct ZVParameter;
struct ZVSyntaxTrace;

// Parse errors of the shared parse routines and of the `_internal` statement.
enum : uint16_t
{
    kZVParseErrorChunkListBadChunk = 391,
    kZVParseErrorTimeBadExpression = 392,
    kZVParseErrorModifierBadKey = 393,
    kZVParseErrorParameterBad = 394,
    kZVParseErrorHandlerCallBadParameters = 395,
    kZVParseErrorListBadSeparator = 396,
    kZVParseErrorModifierNoKey = 397,
    kZVParseErrorChunkListBadSeparator = 398,
    kZVParseErrorParameterBadScan = 399,
    kZVParseErrorInternalNoCommand = 494,
    kZVParseErrorInternalBadLineEnd = 496,
};

class ZVStatement
{
public:
    uint16_t line = 0;
    uint16_t column = 0;
    ZVStatement *next = nullptr; // not owned by the statement: the list deletes each member

    ZVStatement() = default;
    ZVStatement(const ZVStatement &) = delete;
    ZVStatement &operator=(const ZVStatement &) = delete;

    // The virtual operations in their slot order.
    virtual ~ZVStatement();
    // Records the position; answers 1.
    virtual ZVParseStatus parse(ZVScriptPoint &sp);
    // A class without an exec of its own prints one line to standard error; the status stays.
    virtual void exec(ZVExecContext &ctxt);
    // Describes the statement as one the trace does not know.
    virtual void compile(ZVSyntaxTrace &trace);
    virtual uint32_t linecount();

    // Records line and column: the script point's line and the column where the token before
    // the current one began (the command word), at least 1.
    void initpoint(const ZVScriptPoint &sp);
};

inline void ZVStatementInitPosition(ZVStatement *statement, const ZVScriptPoint &sp) { statement->initpoint(sp); }

// The sum of the members' line counts; none counts 0.
uint32_t ZVStatementListLineCount(ZVStatement *first);
// Deletes every member of the list, first to last.
void ZVStatementListDelete(ZVStatement *first);
// Appends a statement to a list kept as first and last member.
void ZVStatementListAppend(ZVStatement *&x_first, ZVStatement *&x_last, ZVStatement *statement);

// ---- The handler-call statement ---------------------------------------------------------------

// A line whose first word is not a command word calls the user handler of that name as a
// command. Its flags are those of the handler call (kZVHandlerCallResolved and
// kZVHandlerCallToNowhere, script/expression.h); both are clear when parsed from script text.
class ZVHandlerCallStatement : public ZVStatement
{
public:
    ZVNameRef name = nullptr;          // owned
    ZVHandler *handler = nullptr;      // once resolved; not owned
    ZVParameter *parameters = nullptr; // owned chain
    uint8_t flags = 0;
    ZVPrivateLookupMemo memo;

    explicit ZVHandlerCallStatement(ZVNameRef p_name); // retains the name
    ~ZVHandlerCallStatement() override;
    // The script point stands after the name: the parameters up to the line end (395).
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
};

// ---- Shared parse routines --------------------------------------------------------------------

// Parameters separated by "," up to the end of the line or an "else" (left unread). 394 for a
// parameter that does not parse or a line that ends after ",", 399 a scan error after a
// parameter, 396 another separator. The chain is the caller's also on failure.
ZVParseStatus ZVStatementParseParameters(ZVScriptPoint &sp, ZVParameter *&r_parameters);

// Chunks joined by "and", stopping before "else" or "to": 391 for a chunk that fails (or the
// line ending after "and"), 398 for anything else after a chunk. The chunks made are chained
// through their own link and are the caller's also on failure.
ZVParseStatus ZVStatementParseChunkList(ZVScriptPoint &sp, ZVChunk *&r_first, bool destination);
// Deletes a chain of chunks.
void ZVChunkListDelete(ZVChunk *first);

// The keys after "with" in commands that simulate input, added to the flags word.
enum : uint16_t
{
    kZVModifierShift = 1,
    kZVModifierCommand = 2, // commandkey, cmdkey, controlkey, ctrlkey
    kZVModifierOption = 4,  // optionkey, altkey
};
// 397 without a token, 393 a word that is not a key (or nothing after ","), 396 another
// separator.
ZVParseStatus ZVStatementParseModifierKeys(ZVScriptPoint &sp, uint16_t &x_flags);

typedef uint8_t ZVTimeUnit;
enum : ZVTimeUnit
{
    kZVTimeUnitNone = 0,
    kZVTimeUnitMilliseconds = 1,
    kZVTimeUnitSeconds = 2,
    kZVTimeUnitTicks = 3,
};
// Without "in" nothing is read (no expression, unit none). After "in": the expression (392)
// and the unit, ticks when no unit word follows.
ZVParseStatus ZVStatementParseOptionalTime(ZVScriptPoint &sp, ZVExpression *&r_time, ZVTimeUnit &r_unit);

// The word with its four bytes in reverse order.
inline uint32_t ZVByteSwap32(uint32_t word)
{
    return (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

// ---- What the statements need of the chunks and the syntax trace -------------------------------
// Defined with the chunk expressions and with the syntax trace recorder.

// A new, unparsed chunk; none when memory runs out.
ZVChunk *ZVChunkCreate(bool destination);
ZVParseStatus ZVChunkParse(ZVChunk *chunk, ZVScriptPoint &sp);
void ZVChunkDelete(ZVChunk *chunk);
ZVChunk *ZVChunkGetNext(ZVChunk *chunk);
void ZVChunkSetNext(ZVChunk *chunk, ZVChunk *next);

void ZVTraceBeginStatement(ZVSyntaxTrace &trace, uint16_t line, uint16_t column);
void ZVTraceExecUnimplemented(ZVSyntaxTrace &trace);
void ZVTraceEndStatement(ZVSyntaxTrace &trace);
