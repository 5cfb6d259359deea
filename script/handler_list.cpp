// Handler lists: parsing a whole script into handlers and script-level declarations, keeping
// the handlers of each kind sorted by the caseless key of their names for binary search, the
// script locals, globals and constants, and the descriptions of the handlers.

#include "script/handler_list.h"

#include "foundation/foundation.h"
#include "script/expression.h"
#include "script/module_services.h"
#include "script/object_services.h"
#include "script/statement.h"
#include "script/syntax_services.h"
#include "script/variable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

// The generation every look-up remembers; see ZVHandlerlistGeneration.
std::atomic<uint32_t> ZVHandlerlistGenerationCounter{1};

namespace
{

// Handlers sort by the address of their name's caseless key: any fixed order serves, and
// finding one needs no text comparison.
uintptr_t KeyOf(ZVNameRef name) { return reinterpret_cast<uintptr_t>(ZVNameGetKey(name)); }

// Grows the array by one and stores the element at the old count: with 3 elements it goes to index
// 3 and the count becomes 4. x_count is written back last, so a refused or failed append leaves it
// as it was.
template <typename T> bool Append(T *&x_array, uint16_t &x_count, const T &element)
{
    // One more element would wrap the 16-bit count from 65535 to 0, so a full array refuses the
    // append.
    if (x_count == UINT16_MAX)
        return false;
    // The resize takes its count by reference as 32 bits and is relied on to leave the new count
    // there, which is narrowed back into x_count below.
    uint32_t count = x_count;
    if (!ZVMemoryResizeArray(count + 1, x_array, count))
        return false;
    x_array[x_count] = element;
    x_count = uint16_t(count);
    return true;
}

// Calls look their handler up by name every time they run, mostly the same few names. A small
// cache per thread answers a repeated look-up, found or not; every change to any handler array
// moves the generation on, which empties every cache at once.
struct LookupEntry
{
    // The array's address stands for list and kind together, since a list keeps one array for each
    // kind. The address may be reused after a list is destroyed; that does no harm because Clear
    // moves the generation on.
    const ZVHandlerArray *array;
    uintptr_t key;
    // Null is a valid answer here, a remembered miss, so whether an entry applies is decided by
    // the other three fields and not by this one.
    ZVHandler *handler;
    // Entries of a new thread start at 0 while the counter starts at 1, so an untouched entry does
    // not pass for an answer.
    uint32_t generation;
};

// Each array and key pair has exactly one slot. Two pairs that share a slot push each other out,
// which costs a repeated search but cannot give a wrong answer, because the whole pair is
// compared.
constexpr uint32_t kLookupEntries = 64;
thread_local LookupEntry t_lookups[kLookupEntries];

// Call this with every change to a handler array, or a thread may go on returning a deleted
// handler or a miss that is no longer true. Relaxed order makes the increment atomic but does not
// publish the array change itself to other threads.
void HandlersChanged() { ZVHandlerlistGenerationCounter.fetch_add(1, std::memory_order_relaxed); }

ZVHandler *FindInArray(const ZVHandlerArray &array, ZVNameRef name, bool sorted);

// A look-up the cache cannot answer; kept out of line so that the answered one stays short.
__attribute__((noinline)) ZVHandler *FindAndRemember(const ZVHandlerArray &array, ZVNameRef name, uintptr_t key,
                                                     uint32_t generation, LookupEntry &r_entry)
{
    ZVHandler *handler = FindInArray(array, name, true);
    // The generation stored is the one the caller read before the search, so a change made in
    // between leaves the entry stale rather than wrongly current.
    r_entry = {&array, key, handler, generation};
    return handler;
}

// Adds at the end, without regard to key order; ZVHandlerlistParse sorts once all handlers are in.
// The array takes the handler over only on success, and after false the caller still has to delete
// it.
bool AppendHandler(ZVHandlerArray &array, ZVHandler *handler)
{
    HandlersChanged();
    uint32_t count = array.count;
    if (!ZVMemoryResizeArray(count + 1, array.handlers, count))
        return false;
    array.handlers[array.count] = handler;
    array.count = count;
    return true;
}

// Both ways compare key addresses, so names that differ only in case match. The linear way is for
// arrays still being filled by a parse; the binary way needs the order that ZVHandlerlistParse
// sets up at its end.
ZVHandler *FindInArray(const ZVHandlerArray &array, ZVNameRef name, bool sorted)
{
    uintptr_t key = KeyOf(name);
    if (!sorted)
    {
        for (uint32_t i = 0; i < array.count; i++)
            if (KeyOf(array.handlers[i]->name) == key)
                return array.handlers[i];
        return nullptr;
    }
    // The candidates are low up to but not including high. With keys 10, 20, 30, 40, 50 and 40
    // wanted, middle is 2 (30), so low becomes 3; middle is 4 (50), so high becomes 4; middle is
    // 3, a match. An empty array skips the loop and answers null.
    uint32_t low = 0, high = array.count;
    while (low < high)
    {
        uint32_t middle = low + (high - low) / 2;
        uintptr_t here = KeyOf(array.handlers[middle]->name);
        if (here == key)
            return array.handlers[middle];
        if (here < key)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

// Deletes the variables, the initial values and the array. The pointer comes by value, so the
// caller must reset its own pointer and count afterwards, or a second call would free them again.
void DeleteLocals(ZVScriptLocal *locals, uint16_t count)
{
    for (uint16_t i = 0; i < count; i++)
    {
        // The variable is null when ZVHandlerlistNewScriptLocal has moved it into the new list.
        // The initial value is still released, since the new entry holds its own copy.
        if (locals[i].variable != nullptr)
            ZVVariableDelete(locals[i].variable);
        ZVValueRelease(locals[i].initial);
    }
    ZVMemoryDeleteArray(locals);
}

// Empties the list; the old script locals a parse keeps aside stay.
void Clear(ZVHandlerlist *list)
{
    // The generation moves before the handlers are deleted, because the look-up caches hold plain
    // pointers to them.
    HandlersChanged();
    for (ZVHandlerArray &array : list->handlers)
    {
        for (uint32_t i = 0; i < array.count; i++)
            delete array.handlers[i];
        ZVMemoryDeleteArray(array.handlers);
        array = ZVHandlerArray();
    }
    DeleteLocals(list->locals, list->local_count);
    list->locals = nullptr;
    list->local_count = 0;
    // Just the array of pointers is freed. The globals come from ZVVariableEnsureGlobal and are
    // not this list's to delete.
    ZVMemoryDeleteArray(list->globals);
    list->globals = nullptr;
    list->global_count = 0;
    // ZVHandlerlistAddConstant left one reference to the name and one copied value in each entry;
    // both are given back here.
    for (uint16_t i = 0; i < list->constant_count; i++)
    {
        ZVValueRelease(list->constants[i].name);
        ZVValueRelease(list->constants[i].value);
    }
    ZVMemoryDeleteArray(list->constants);
    list->constants = nullptr;
    list->constant_count = 0;
}

void AddParseError(uint16_t code, const ZVScriptPoint &sp) { ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp); }

// One handler definition; the keyword has been read. False when the parse must stop.
bool ParseHandler(ZVHandlerlist *list, ZVScriptPoint &sp, const ZVKeywordEntry *keyword)
{
    // The keyword's token id doubles as the handler kind, except for "private", where the next
    // keyword gives the kind.
    ZVHandlerKind kind = ZVHandlerKind(keyword->token_id);
    bool is_private = keyword->token_id == kZVHandlerTokenPrivate;
    if (is_private)
    {
        ZVCharClass type;
        const ZVKeywordEntry *row;
        // The order of the tests matters: row is set only by a successful look-up. After "private"
        // just a message or function handler is accepted, so a private property handler ends the
        // parse with an error.
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal ||
            ZVScriptPointLookup(sp, kZVKeywordTableHandler, row) != kZVParseStatusNormal ||
            row->token_class != kZVTokenClassHandler ||
            (row->token_id != kZVHandlerKindMessage && row->token_id != kZVHandlerKindFunction))
        {
            AddParseError(kZVParseErrorHandlerBad, sp);
            return false;
        }
        kind = ZVHandlerKind(row->token_id);
    }
    // The kind becomes an index (kind - 1) into the list's arrays below, so a value outside 1 to
    // kZVHandlerKindCount must not get past here.
    if (kind < 1 || kind > kZVHandlerKindCount)
    {
        AddParseError(kZVParseErrorHandlerBad, sp);
        return false;
    }
    ZVHandler *handler = new ZVHandler(kind, is_private);
    bool is_property = kind == kZVHandlerKindGetProp || kind == kZVHandlerKindSetProp;
    if (ZVHandlerParse(handler, sp, is_property) != kZVParseStatusNormal)
    {
        delete handler;
        AddParseError(kZVParseErrorHandlerBad, sp);
        return false;
    }
    // The first definition of a name wins; later ones are dropped without a word.
    ZVHandlerArray &array = list->handlers[kind - 1];
    // The array is not sorted yet, hence the linear search. The check has to follow the handler's
    // parse, which supplies the name and moves the script point past the definition. Private and
    // other handlers of one kind share an array, so they count as duplicates of each other.
    if (FindInArray(array, handler->name, false) != nullptr)
    {
        delete handler;
        return true;
    }
    if (!AppendHandler(array, handler))
    {
        delete handler;
        return false;
    }
    return true;
}

} // namespace

ZVHandlerlist::~ZVHandlerlist() { ZVHandlerlistDestruct(this); }

// Pointers and counts are reset as things are freed, so the destructor may run after an explicit
// call without freeing anything twice.
void ZVHandlerlistDestruct(ZVHandlerlist *list)
{
    Clear(list);
    DeleteLocals(list->old_locals, list->old_local_count);
    list->old_locals = nullptr;
    list->old_local_count = 0;
    ZVMemoryDeleteArray(list->local_map);
    list->local_map = nullptr;
}

// Replaces the list's whole contents with what the script declares. The order is fixed: set the
// old locals aside, clear, parse, drop the old locals nobody took over, sort, then tell the uses
// of a parent script. False means an error stopped the parse; the closing steps run even then.
bool ZVHandlerlistParse(ZVHandlerlist *list, ZVScriptObject *object, ZVStringRef script)
{
    if (!ZVErrorListIsEmpty(ZVParseErrorList))
        ZVErrorListClear(ZVParseErrorList);

    // With preserve variables the values of script locals declared again carry over; an
    // object that serves as a parent script also tells its uses where each went.
    bool is_parent = object != nullptr && (object->getparentscriptflags() & 2) != 0;
    DeleteLocals(list->old_locals, list->old_local_count);
    list->old_locals = nullptr;
    list->old_local_count = 0;
    ZVMemoryDeleteArray(list->local_map);
    list->local_map = nullptr;
    uint16_t old_count = 0;
    // This must come before Clear, which would delete the locals. They are moved, not copied, and
    // list->locals is set to null so that Clear does not find them.
    if (ZVPreserveVariables == 1 && list->local_count > 0)
    {
        list->old_locals = list->locals;
        list->old_local_count = old_count = list->local_count;
        list->locals = nullptr;
        list->local_count = 0;
        // The map gives the new index for each old one, with -1 for a local not declared again. If
        // the old locals were a, b, c and the new script declares c and then a, it ends as 1, -1,
        // 0. ZVHandlerlistNewScriptLocal fills it in.
        if (is_parent && ZVMemoryNewArray(old_count, list->local_map))
            for (uint16_t i = 0; i < old_count; i++)
                list->local_map[i] = -1;
    }
    Clear(list);
    list->object = object;

    ZVScriptPoint sp;
    bool ok = ZVScriptPointConstructForText(sp, object, list, script);
    bool done = false;
    while (ok && !done)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        // Each "continue" in this switch goes on with the while loop, which then tests ok and done
        // again; only a normal token gets past the switch.
        switch (status)
        {
        case kZVParseStatusEndOfScript:
            done = true;
            continue;
        case kZVParseStatusEndOfLine:
            if (ZVScriptPointSkipLine(sp) != kZVParseStatusNormal)
            {
                AddParseError(kZVParseErrorScriptBadLineEnd, sp);
                ok = false;
            }
            continue;
        case kZVParseStatusNormal:
            break;
        default:
            AddParseError(kZVParseErrorScriptBadToken, sp);
            ok = false;
            continue;
        }

        const ZVKeywordEntry *row;
        if (ZVScriptPointLookup(sp, kZVKeywordTableHandler, row) != kZVParseStatusNormal)
        {
            // Text outside handlers is ignored to the end of its statement.
            ZVScriptPointSkipLine(sp);
            continue;
        }
        if (row->token_class == kZVTokenClassDeclaration)
        {
            // A script-level declaration: with no handler at the script point, the statement
            // declares script locals, globals or constants of this list.
            ZVStatement *statement = ZVTheSyntaxFactory.Get().NewStatement(row->token_id);
            // The statement is made just for what its parse adds to the list and is deleted at
            // once. A null from the factory counts as a failed declaration.
            bool parsed = statement != nullptr && statement->parse(sp) == kZVParseStatusNormal;
            delete statement;
            if (!parsed)
            {
                AddParseError(kZVParseErrorScriptBadDeclaration, sp);
                ok = false;
            }
            continue;
        }
        // ParseHandler has already added any error for a bad definition, so here it is enough to
        // end the loop.
        if (!ParseHandler(list, sp, row))
            ok = false;
    }

    // Old script locals not declared again go now.
    DeleteLocals(list->old_locals, list->old_local_count);
    list->old_locals = nullptr;
    list->old_local_count = 0;

    // A failed parse keeps what it parsed, and lookups in it are binary searches too.
    for (ZVHandlerArray &array : list->handlers)
        std::sort(array.handlers, array.handlers + array.count,
                  [](ZVHandler *a, ZVHandler *b) { return KeyOf(a->name) < KeyOf(b->name); });
    // The sort moved handlers about, and a binary search made while the arrays were still unsorted
    // may have remembered a false miss. Moving the generation on drops such answers.
    HandlersChanged();

    if (is_parent)
    {
        // Without a map there is nothing to carry over: variables are not preserved, there were no
        // old locals, or the map could not be allocated. Then, as after a failed parse, the uses
        // are reset instead of remapped.
        if (ok && list->local_map != nullptr)
        {
            ZVVariable **variables = nullptr;
            if (ZVMemoryNewArray(list->local_count, variables))
            {
                for (uint16_t i = 0; i < list->local_count; i++)
                    variables[i] = list->locals[i].variable;
                // old_count is used because list->old_local_count is already 0 by now. The
                // variables are in the order of the new indexes, which is what the map's values
                // refer to. The array is freed right after the call, but the variables stay with
                // the list.
                object->remapparentscriptlocals(list->local_map, old_count, variables, list->local_count);
                ZVMemoryDeleteArray(variables);
            }
            else
                object->resetparentscriptlocals();
        }
        else
            object->resetparentscriptlocals();
    }
    ZVMemoryDeleteArray(list->local_map);
    list->local_map = nullptr;
    return ok;
}

// Answers through this thread's cache and searches just when the slot holds something else. A null
// list, a null name or a kind out of range is no match, and r_handler is then left untouched.
ZVParseStatus ZVHandlerlistFind(ZVHandlerlist *list, ZVHandlerKind kind, ZVNameRef name, ZVHandler *&r_handler)
{
    if (list == nullptr || kind < 1 || kind > kZVHandlerKindCount || name == nullptr)
        return kZVParseStatusNoMatch;
    const ZVHandlerArray &array = list->handlers[kind - 1];
    uintptr_t key = KeyOf(name);
    // Read before the search on purpose; see FindAndRemember.
    uint32_t generation = ZVHandlerlistGenerationCounter.load(std::memory_order_relaxed);
    // The shifts drop low address bits that alignment tends to make equal, and the remainder picks
    // one of the 64 slots. Key 0x1230 and array 0x5008 give 0x123 xor 0xA01 = 0xB22, which is slot
    // 34.
    LookupEntry &entry = t_lookups[((key >> 4) ^ (reinterpret_cast<uintptr_t>(&array) >> 3)) % kLookupEntries];
    ZVHandler *handler = entry.generation == generation && entry.array == &array && entry.key == key
                             ? entry.handler
                             : FindAndRemember(array, name, key, generation, entry);
    if (handler == nullptr)
        return kZVParseStatusNoMatch;
    r_handler = handler;
    return kZVParseStatusNormal;
}

bool ZVHandlerlistHasHandler(ZVHandlerlist *list, ZVHandlerKind kind, ZVNameRef name)
{
    // Left unset, because a miss does not write it and only the status is used.
    ZVHandler *handler;
    return ZVHandlerlistFind(list, kind, name, handler) == kZVParseStatusNormal;
}

// Sums the handlers' own counts, so script text outside handlers and dropped duplicate definitions
// are not included.
uint32_t ZVHandlerlistGetLineCount(ZVHandlerlist *list)
{
    uint32_t count = 0;
    for (const ZVHandlerArray &array : list->handlers)
        for (uint32_t i = 0; i < array.count; i++)
            count += ZVHandlerGetLineCount(array.handlers[i]);
    return count;
}

// ---- Names ------------------------------------------------------------------------------------

ZVParseStatus ZVHandlerlistFindVariable(ZVHandlerlist *list, ZVNameRef name, bool from_handler,
                                        ZVVariableReference *&r_reference)
{
    // The places are tried in a fixed order: script locals, declared globals, the two engine
    // names, then names starting with "$". A script local therefore hides a global of the same
    // name. A reference that cannot be made is an error, not a missing name, so the caller can
    // tell the two apart.
    for (uint16_t i = 0; i < list->local_count; i++)
    {
        ZVVariable *variable = list->locals[i].variable;
        if (!ZVNameIsEqualToCaseless(variable->name, name))
            continue;
        // A script local made implicitly and never set is no declaration a handler should see;
        // one declared by "local" is set (empty when it has no value) and so is found.
        if (from_handler && ZVVariableIsUnset(variable))
            continue;
        r_reference = ZVVariableCreateScriptLocalReference(variable, i);
        return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }
    for (uint16_t i = 0; i < list->global_count; i++)
        if (ZVNameIsEqualToCaseless(list->globals[i]->name, name))
        {
            r_reference = ZVVariableCreateReference(list->globals[i]);
            return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    // The message box's "msg" and the sort key's "each" are engine globals every script sees.
    ZVStringRef string = ZVNameGetString(name);
    if (ZVStringIsEqualToCString(string, "msg", kZVStringOptionCompareFolded) ||
        ZVStringIsEqualToCString(string, "each", kZVStringOptionCompareFolded))
    {
        // This only looks the global up. If it does not exist yet, the search goes on and ends
        // with no match.
        ZVVariable *global = ZVVariableLookupGlobal(name);
        if (global != nullptr)
        {
            r_reference = ZVVariableCreateReference(global);
            return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    }
    // A "$" alone is not such a name. With at least one more character, as in "$x", the global is
    // made when needed, so no declaration is required.
    if (ZVStringGetLength(string) > 1 && ZVStringGetCharAtIndex(string, 0) == '$')
    {
        ZVVariable *global;
        if (!ZVVariableEnsureGlobal(name, global))
            return kZVParseStatusError;
        r_reference = ZVVariableCreateReference(global);
        return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }
    return kZVParseStatusNoMatch;
}

// Adds a script local and answers a reference to it. A variable taken over from the old list is
// not given the initial value, which is how its present value survives; the initial value is still
// recorded in the new entry.
bool ZVHandlerlistNewScriptLocal(ZVHandlerlist *list, ZVNameRef name, ZVValueRef initial, bool declared,
                                 ZVVariableReference *&r_reference)
{
    ZVVariable *variable = nullptr;
    // The index the new entry will have once Append has put it at the end; the map and the
    // reference both use it.
    uint16_t index = list->local_count;
    // A parse that keeps the old script locals takes the old variable of the name over.
    for (uint16_t i = 0; i < list->old_local_count; i++)
    {
        ZVVariable *old = list->old_locals[i].variable;
        if (old != nullptr && ZVNameIsEqualToCaseless(old->name, name))
        {
            variable = old;
            // Setting the old entry to null hands the variable over. DeleteLocals then skips it,
            // and a second declaration of the name cannot take it again.
            list->old_locals[i].variable = nullptr;
            if (list->local_map != nullptr)
                list->local_map[i] = index;
            break;
        }
    }
    if (variable == nullptr && !ZVVariableCreateScriptLocal(name, initial, declared, variable))
        return false;
    // The entry needs its own copy, since DeleteLocals releases it and the caller keeps the value
    // passed in.
    ZVValueRef initial_copy = nullptr;
    if (initial != nullptr && !ZVValueCopy(initial, initial_copy))
    {
        ZVVariableDelete(variable);
        return false;
    }
    ZVScriptLocal local = {variable, initial_copy};
    if (!Append(list->locals, list->local_count, local))
    {
        // Until Append succeeds, the variable and the copy belong to this function.
        ZVVariableDelete(variable);
        ZVValueRelease(initial_copy);
        return false;
    }
    // From here on the list owns the variable, so a failure to make the reference deletes nothing.
    r_reference = ZVVariableCreateScriptLocalReference(variable, index);
    return r_reference != nullptr;
}

ZVParseStatus ZVHandlerlistFindConstant(ZVHandlerlist *list, ZVNameRef name, ZVExpression *&r_literal)
{
    for (uint16_t i = 0; i < list->constant_count; i++)
        if (ZVNameIsEqualToCaseless(list->constants[i].name, name))
        {
            // Every use of the constant gets a new literal with its own reference to the value,
            // and the caller owns that literal. Entries are searched in the order they were added,
            // so the first of a name is the one found.
            r_literal = new ZVStringLiteral(ZVValueRetain(list->constants[i].value));
            return kZVParseStatusNormal;
        }
    return kZVParseStatusNoMatch;
}

bool ZVHandlerlistAddGlobal(ZVHandlerlist *list, ZVNameRef name)
{
    ZVVariable *global;
    if (!ZVVariableEnsureGlobal(name, global))
        return false;
    // Comparing pointers is enough, because the list stores the very variables that
    // ZVVariableEnsureGlobal hands out. Declaring a global again is a success that adds nothing.
    for (uint16_t i = 0; i < list->global_count; i++)
        if (list->globals[i] == global)
            return true;
    return Append(list->globals, list->global_count, global);
}

bool ZVHandlerlistAddConstant(ZVHandlerlist *list, ZVNameRef name, ZVValueRef value)
{
    ZVValueRef copy;
    // A null value is stored as ZVEmptyString, so an entry always has a value to retain and
    // release.
    if (!ZVValueCopy(value != nullptr ? value : reinterpret_cast<ZVValueRef>(ZVEmptyString), copy))
        return false;
    ZVHandlerConstant constant = {ZVValueRetain(name), copy};
    if (Append(list->constants, list->constant_count, constant))
        return true;
    // Append did not take the entry, so its name reference and its copied value are given back
    // here.
    ZVValueRelease(constant.name);
    ZVValueRelease(constant.value);
    return false;
}

// An index past the end or a null list answers null. The variable still belongs to the list, so
// the caller must not delete it.
ZVVariable *ZVHandlerlistGetScriptLocal(ZVHandlerlist *list, uint16_t index)
{
    if (list == nullptr || index >= list->local_count)
        return nullptr;
    return list->locals[index].variable;
}

// ---- Descriptions -------------------------------------------------------------------------------

namespace
{

// Joins the names with commas, asking get_name for the name at each index from 0; x and y become
// "x,y". The last step releases the list only when it succeeds, so both failure paths release it
// here.
template <typename GetName> bool JoinNames(uint32_t count, GetName get_name, ZVStringRef &r_names)
{
    ZVListRef names;
    if (!ZVListCreateMutable(',', names))
        return false;
    for (uint32_t i = 0; i < count; i++)
        if (!ZVListAppend(names, reinterpret_cast<ZVValueRef>(ZVNameGetString(get_name(i)))))
        {
            ZVValueRelease(names);
            return false;
        }
    if (ZVListCopyAsStringAndRelease(names, r_names))
        return true;
    ZVValueRelease(names);
    return false;
}

} // namespace

bool ZVHandlerlistGetLocalNames(ZVHandlerlist *list, ZVStringRef &r_names)
{
    // Lists every script local, including implicitly made ones that were never set, which
    // ZVHandlerlistFindVariable hides from handlers.
    return JoinNames(list->local_count, [&](uint32_t i) { return list->locals[i].variable->name; }, r_names);
}

bool ZVHandlerlistGetGlobalNames(ZVHandlerlist *list, ZVStringRef &r_names)
{
    return JoinNames(list->global_count, [&](uint32_t i) { return list->globals[i]->name; }, r_names);
}

bool ZVHandlerlistGetHandlerDescriptions(ZVHandlerlist *list, bool with_object_id, ZVStringRef &r_text)
{
    // Indexed like list->handlers, by kind - 1, so the letters must stay in the order of the
    // handler kinds.
    static const char kKindLetters[kZVHandlerKindCount] = {'M', 'F', 'G', 'S', 'B', 'A'};
    ZVListRef lines;
    if (!ZVListCreateMutable('\n', lines))
        return false;
    bool first = true;
    bool made = true;
    for (uint32_t kind = 0; made && kind < kZVHandlerKindCount; kind++)
    {
        const ZVHandlerArray &array = list->handlers[kind];
        for (uint32_t i = 0; made && i < array.count; i++)
        {
            ZVHandler *handler = array.handlers[i];
            char letter[2] = {kKindLetters[kind], '\0'};
            ZVStringRef line;
            made = ZVStringFormat(line, "%s%s %@ %d %d", handler->is_private ? "P" : "", letter, handler->name,
                                  int32_t(handler->first_line), int32_t(handler->end_line));
            // Just the first line of the whole text gets the object's long id. If there is no
            // object, or it has no id to give, the line stays as it is and that is no failure.
            if (made && first && with_object_id)
            {
                ZVStringRef id;
                if (list->object != nullptr && list->object->getnameofkind(kZVObjectNameKindLongId, id))
                {
                    ZVStringRef mutable_line;
                    // The formatted line is exchanged for a mutable copy, because the id is
                    // appended in place.
                    made = ZVStringMutableCopyAndRelease(line, mutable_line);
                    line = made ? mutable_line : nullptr;
                    made = made && ZVStringAppendFormat(line, " %@", id);
                    ZVValueRelease(id);
                }
            }
            // Cleared even when no id was added, so a later line does not get one instead.
            first = false;
            made = made && ZVListAppend(lines, reinterpret_cast<ZVValueRef>(line));
            ZVValueRelease(line);
        }
    }
    // A failure anywhere above skips the conversion, so the list is released below in one place
    // for all failures.
    if (made && ZVListCopyAsStringAndRelease(lines, r_text))
        return true;
    ZVValueRelease(lines);
    return false;
}
