// The parsed script of one object: its handlers sorted by the caseless key of their names
// within each kind, plus the script's own locals, globals and constants. The object model
// decides when to parse and which handler to run; the handler call runs handlers through it.
#pragma once

#include <atomic>

#include "foundation/types.h"
#include "script/handler.h"

class ZVScriptObject;
struct ZVVariable;

struct ZVHandlerArray
{
    uint32_t count = 0;
    ZVHandler **handlers = nullptr; // owned
};

// A script local: the variable (owned) and its declared initial value (owned; none).
struct ZVScriptLocal
{
    ZVVariable *variable;
    ZVValueRef initial;
};

class ZVHandlerlist
{
public:
    ZVHandlerArray handlers[kZVHandlerKindCount];
    ZVScriptObject *object = nullptr; // not owned

    ZVScriptLocal *locals = nullptr; // in declaration order
    ZVVariable **globals = nullptr;  // not owned
    ZVHandlerConstant *constants = nullptr;

    uint16_t global_count = 0;
    uint16_t constant_count = 0;
    uint16_t local_count = 0;

    // How many handlers of this list run now; the object model defers deleting a list in use.
    uint32_t in_use = 0;

    // While a parse keeps the old script locals (preserve variables): the old ones and, when
    // the object serves as a parent script, the map from old index to new (-1: dropped).
    ZVScriptLocal *old_locals = nullptr;
    uint16_t old_local_count = 0;
    int32_t *local_map = nullptr;

    ZVHandlerlist() = default;
    ~ZVHandlerlist();
    ZVHandlerlist(const ZVHandlerlist &) = delete;
    ZVHandlerlist &operator=(const ZVHandlerlist &) = delete;
};

// Replaces the whole content by the parse of the text; on failure the parse-error list holds
// the errors and the list keeps what was parsed before the failure.
bool ZVHandlerlistParse(ZVHandlerlist *list, ZVScriptObject *object, ZVStringRef script);
// Empties the list (the record stays).
void ZVHandlerlistDestruct(ZVHandlerlist *list);

// 1 and the handler of that kind and name (caseless), else 4.
ZVParseStatus ZVHandlerlistFind(ZVHandlerlist *list, ZVHandlerKind kind, ZVNameRef name, ZVHandler *&r_handler);
bool ZVHandlerlistHasHandler(ZVHandlerlist *list, ZVHandlerKind kind, ZVNameRef name);
// Moves on with every change to any handler array of any list (a parse, an added handler, an
// emptied list): a look-up remembered at one generation holds while it stands.
// Inline: every call of a handler of the object's own script reads it twice.
extern std::atomic<uint32_t> ZVHandlerlistGenerationCounter;
inline uint32_t ZVHandlerlistGeneration() { return ZVHandlerlistGenerationCounter.load(std::memory_order_relaxed); }
// The sum of the line counts of all handlers.
uint32_t ZVHandlerlistGetLineCount(ZVHandlerlist *list);

// ZVHandlerlistFindVariable, ZVHandlerlistNewScriptLocal and ZVHandlerlistFindConstant are
// declared with the variables (script/variable.h).
bool ZVHandlerlistAddGlobal(ZVHandlerlist *list, ZVNameRef name);
bool ZVHandlerlistAddConstant(ZVHandlerlist *list, ZVNameRef name, ZVValueRef value);

// The script locals' and script globals' names joined by ",".
bool ZVHandlerlistGetLocalNames(ZVHandlerlist *list, ZVStringRef &r_names);
bool ZVHandlerlistGetGlobalNames(ZVHandlerlist *list, ZVStringRef &r_names);

// One line per handler, "%s%s %@ %d %d": "P" when private, the kind letter (M, F, G, S, B, A),
// the name, the first and end lines; with the object's id the first line ends in its long id.
bool ZVHandlerlistGetHandlerDescriptions(ZVHandlerlist *list, bool with_object_id, ZVStringRef &r_text);

// The variable of the script local at the index (for script-local references); none beyond.
ZVVariable *ZVHandlerlistGetScriptLocal(ZVHandlerlist *list, uint16_t index);
