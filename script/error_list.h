// The two script error lists. Script errors travel as numbered codes: the parse-error list
// collects them while scripts, expressions and "do" texts are parsed, the execution-error list
// while statements run. Each entry is one line "code,line,column" or "code,line,column,hint";
// a failing statement list adds its own code after the inner one, so a list reads from the
// innermost failure outwards. Whoever reports the errors reads the text and clears the list.
#pragma once

#include "foundation/types.h"

class ZVScriptObject;
struct ZVScriptPoint;

// The outcome of running a statement, handler or call.
typedef uint32_t ZVExecStatus;
enum : ZVExecStatus
{
    kZVExecStatusError = 0,
    kZVExecStatusNormal = 1,
    kZVExecStatusNextRepeat = 2,
    kZVExecStatusExitRepeat = 3,
    kZVExecStatusExitHandler = 4,
    kZVExecStatusExitSwitch = 5,
    kZVExecStatusExitAllHandlers = 6, // exit to top
    kZVExecStatusReturn = 7,
    kZVExecStatusPass = 8,
    kZVExecStatusPassAll = 9, // pass to top
    kZVExecStatusNotHandled = 10,
    kZVExecStatusFurtherFailure = 11,
};

// Error, not handled and further failure count as failure.
inline bool ZVExecStatusIsError(ZVExecStatus status)
{
    return status == kZVExecStatusError || status == kZVExecStatusNotHandled ||
           status == kZVExecStatusFurtherFailure;
}

struct ZVErrorList
{
    ZVStringRef text;      // mutable, owned; entries joined by LF, none after the last
    uint16_t first_line;   // position of the first entry that had a line; 0, 0 when none
    uint16_t first_column;
    uint16_t count;        // entries added
    uint8_t thrown;        // the text is a value a script threw; nothing is added meanwhile
};

// At most this many entries beyond the first enter a list; later ones are dropped.
constexpr uint16_t kZVErrorListMaximumIndex = 1024;

// The engine's two lists, made at engine start and kept until shut-down.
extern ZVErrorList *ZVExecutionErrorList;
extern ZVErrorList *ZVParseErrorList;

// While above 0 nothing is added to either list: trial parses, whose failure is answered by
// another reading, raise it around the trial.
extern uint16_t ZVErrorSuppressionCount;

// The object in whose script the pending execution errors arose, or none. Clearing the
// execution-error list forgets it.
extern ZVScriptObject *ZVErrorObject;

bool ZVErrorListCreate(ZVErrorList *&r_list);
void ZVErrorListDestroy(ZVErrorList *list);

// Makes and frees the two global lists.
bool ZVErrorListsInitialize();
void ZVErrorListsFinalize();

// Adds one entry. A hint of any value kind is written as its text up to its first line end;
// none (or an empty text) writes the entry without hint.
void ZVErrorListAdd(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column, ZVValueRef hint);
template <typename T>
inline void ZVErrorListAdd(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column, T *hint)
{
    ZVErrorListAdd(list, code, line, column, reinterpret_cast<ZVValueRef>(hint));
}
void ZVErrorListAddCode(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column);
void ZVErrorListAddWithCString(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column,
                               const char *hint);
void ZVErrorListAddWithUInt(ZVErrorList *list, uint16_t code, uint16_t line, uint16_t column, uint32_t hint);

// Adds an entry at the script point's error position with its current token as hint.
void ZVErrorListAddAtScriptPoint(ZVErrorList *list, uint16_t code, const ZVScriptPoint &point);

// Replaces the whole text by a copy of the string and sets the thrown flag as given; the count
// and first position stay.
bool ZVErrorListSetText(ZVErrorList *list, ZVStringRef text, bool thrown);

// An immutable copy of the text.
bool ZVErrorListCopyText(ZVErrorList *list, ZVStringRef &r_text);

bool ZVErrorListIsEmpty(ZVErrorList *list);

// Empties the text and clears the position, count and thrown flag (and, for the
// execution-error list, the error object).
void ZVErrorListClear(ZVErrorList *list);

void ZVErrorListGetPosition(ZVErrorList *list, uint16_t &r_line, uint16_t &r_column);

// ---- The codes ------------------------------------------------------------------------------
// The codes carry no texts in this system; the meanings below say when each is raised, for
// whoever maps codes to texts and for the tests. Each table is sorted by code.

enum : uint16_t
{
    kZVParseErrorCommentNotClosed = 267,
    kZVParseErrorStringNotClosed = 268,
};

struct ZVErrorCodeInfo
{
    uint16_t code;
    const char *meaning;
};

extern const ZVErrorCodeInfo ZVParseErrorCodes[];
extern const uint16_t ZVParseErrorCodeCount;
extern const ZVErrorCodeInfo ZVExecutionErrorCodes[];
extern const uint16_t ZVExecutionErrorCodeCount;

// Finds a code's row in one of the tables above.
bool ZVErrorCodeFind(const ZVErrorCodeInfo *table, uint16_t count, uint16_t code, const ZVErrorCodeInfo *&r_info);

// The recursion check as the message path makes it before running a handler: false, with the
// recursion error added to the execution-error list at the statement's position, when it is too
// deep.
bool ZVEngineCheckRecursionAt(uint16_t line, uint16_t column);
