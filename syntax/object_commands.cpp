// The commands that make and remove things: clone, create (also "new"), define and undefine,
// and delete (also "clear") of variables, chunks of variables and of objects' text, objects,
// files, folders, URLs and the selection; and group, copy and cut, which act on object lists
// too. A command on several things resolves all of them before it calls its routine, and calls
// nothing when any of them fails, so that it never acts on part of the list.

#include "syntax/core_statements.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/engine_exec.h"
#include "modules/files_folders.h"
#include "modules/interface_create.h"
#include "modules/interface_functions.h"
#include "modules/interface_objects.h"
#include "modules/interface_restructure.h"
#include "modules/pasteboard.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/variable.h"
#include "syntax/statement_frame.h"

namespace
{

// Codes for words that do not parse, handed to ZVCommandFail by the parse methods. They are kept
// apart from the run-time codes below, which go through ZVExecContextLegacyThrow or the evaluation
// calls, so a number from one list means nothing in the other.
enum : uint16_t
{
    kCloneBadObject = 48,
    kCloneBadName = 49,
    kCopyBadContainer = 63,
    kCreateBadContainer = 65,
    kCreateBadTarget = 66,
    kCreateBadWord = 67,
    kCreateNoTo = 68,
    kCreateBadPath = 69,
    kCreateNotFactorWord = 70,
    kCreateNothing = 71,
    kDefineBadObject = 75,
    kDefineBadName = 76,
    kDeleteBadPath = 77,
    kDeleteBadVariable = 78,
};

// Codes for failures while a command runs. Several serve more than one command:
// kDeleteExecMixedChunks is also thrown by copy and cut, and kCreateExecName covers the path of a
// new folder and the target of an alias as well as an object's name. Changing one therefore
// changes what other commands report.
enum : int32_t
{
    kExecNoMemory = 1,
    kCloneExecName = 103,
    kCopyExecObject = 126,
    kCloneExecObject = 106,
    kCreateExecContainer = 131,
    kCreateExecName = 132,
    kCreateExecAliasPath = 133,
    kDeleteExecPath = 143,
    kDeleteExecMixedChunks = 640,
    kCopyExecText = 641,
    kDeleteExecSession = 749,
};

// Ids of rows in the keyword tables. An id is matched together with a table and a token class, so
// it has to agree with the row of that very table: the kProperty ids are looked for in the factor
// table, the kMisc ids in the misc table and kRepeatWith in the repeat table.
enum : int32_t
{
    kPropertyInvisible = 270,
    kPropertyDirectory = 43,
    kPropertyScript = 316,
    kMiscOnly = 32,
    kMiscFile = 27,
    kPrepositionAs = 2,
    kRepeatWith = 7,
    kToTo = 11,
};

// Tells the chunk words that create can make from the other chunk words of the factor table, which
// the parser answers with kCreateBadWord. The accepted id is stored unchanged as the statement's
// type and later compared with the kZVObjectType values, so object type ids and chunk type ids
// such as the one for menu must share one numbering without clashes.
bool IsTypeWord(int32_t id)
{
    switch (id)
    {
    case kZVObjectTypeStack:
    case kZVObjectTypeBackground:
    case kZVObjectTypeCard:
    case kZVObjectTypeGroup:
    case kZVObjectTypeButton:
    case kZVChunkTypeMenu:
    case kZVObjectTypeScrollbar:
    case kZVObjectTypePlayer:
    case kZVObjectTypeImage:
    case kZVObjectTypeGraphic:
    case kZVObjectTypeEPS:
    case kZVObjectTypeField:
        return true;
    default:
        return false;
    }
}

// Walks the whole list, and gives 0 for a null one. The callers size their arrays with it, so the
// list must not change between this count and the loop that fills the array.
uint32_t ChunkListCount(ZVChunk *first)
{
    uint32_t count = 0;
    for (ZVChunk *chunk = first; chunk != nullptr; chunk = ZVChunkGetNext(chunk))
        count++;
    return count;
}

// Resolves every reference of the list to its object and card, in order, before anything acts
// on them. A text chunk among them is the mixed-kinds code (when one is given), a reference that
// names no object the failure code (0: the status error without a code), and an object the
// statement cannot take (controls only) the same; any of them ends with nothing resolved, so that
// the caller never acts on part of the list.
bool ResolveObjectList(ZVChunk *list, ZVExecContext &ctxt, int32_t mixed_code, int32_t failure_code,
                       bool controls_only, ZVObjectPart *&r_pairs, uint32_t &r_count)
{
    // Both results are cleared before anything can fail, so a caller that gets false holds no
    // array and has nothing to free.
    r_pairs = nullptr;
    r_count = 0;
    uint32_t count = ChunkListCount(list);
    // One element is the least that is allocated, so an empty list also succeeds, with a real
    // array and a count of 0. On success the array belongs to the caller, who frees it with
    // delete[]; the objects it points to are not owned by it.
    ZVObjectPart *pairs = new (std::nothrow) ZVObjectPart[count > 0 ? count : 1];
    if (pairs == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kExecNoMemory);
        return false;
    }
    uint32_t made = 0;
    for (ZVChunk *chunk = list; chunk != nullptr; chunk = ZVChunkGetNext(chunk))
    {
        // The kind is checked before the reference is evaluated. With a mixed code of 0, as group
        // passes, this check is skipped and a text chunk goes straight to the object evaluation
        // below.
        if (mixed_code != 0 && ZVChunkIsTextChunk(chunk))
        {
            ZVExecContextLegacyThrow(ctxt, mixed_code);
            break;
        }
        ZVObject *object = nullptr;
        uint32_t part = 0;
        bool found = ZVCommandEvalObjectWithPart(chunk, ctxt, object, part, true) && object != nullptr;
        if (found && controls_only)
        {
            // This is a range test, so it depends on the order of the ZVObjectType values: the
            // control types must lie between group and field, and the types to be refused outside
            // that range. A type added in between would be accepted as a control.
            ZVObjectType type = object->gettype();
            found = type >= kZVObjectTypeGroup && type <= kZVObjectTypeField;
        }
        if (!found)
        {
            // With no code to throw, the status is set by hand; otherwise the statement would seem
            // to have succeeded although its routine was not called.
            if (failure_code != 0)
                ZVExecContextLegacyThrow(ctxt, failure_code);
            else
                ctxt.status = kZVExecStatusError;
            break;
        }
        pairs[made++] = {object, part};
    }
    // A short count is how the loop's early exits are noticed. If the second of three references
    // fails, made is 1 and count is 3, so the array is freed and the caller gets false.
    if (made < count)
    {
        delete[] pairs;
        return false;
    }
    r_pairs = pairs;
    r_count = made;
    return true;
}

} // namespace

// ---- clone -------------------------------------------------------------------------------------

ZVCloneStatement::~ZVCloneStatement()
{
    // The statement owns its parsed operands. A parse that fails halfway leaves what it had
    // already built in these fields, so this also cleans up after a failed parse.
    delete source;
    delete name;
}

ZVParseStatus ZVCloneStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // The word for invisible comes before the object, so it has to be taken off first, or the
    // chunk parser would meet it. Clearing visible here is what exec later turns into the
    // routine's invisible argument.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassProperty, kPropertyInvisible))
        visible = 0;
    if (!ZVCommandParseChunk(sp, false, source))
        return ZVCommandFail(sp, kCloneBadObject);
    // The name is optional, but once "as" has been read an expression must follow. Without "as"
    // the second half of the test is not run and name is left as it was.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionAs) &&
        !ZVCommandParseExpression(sp, name))
        return ZVCommandFail(sp, kCloneBadName);
    return kZVParseStatusNormal;
}

void ZVCloneStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *object = nullptr;
    uint32_t part = 0;
    // A successful evaluation that yields no object counts as a failure too, so the clone routine
    // always gets a real object. The source is resolved before the name, so when both are bad the
    // object's error is the one thrown here.
    if (!ZVCommandEvalObjectWithPart(source, ctxt, object, part, true) || object == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kCloneExecObject);
        return;
    }
    ZVStringRef text = nullptr;
    if (!ZVExecContextEvalOptionalExpr(ctxt, name, kCloneExecName, text))
        return;
    ZVInterfaceExecClone(ctxt, object, part, text, visible == 0);
    ZVValueRelease(text);
}

// ---- create ------------------------------------------------------------------------------------

ZVCreateStatement::~ZVCreateStatement()
{
    delete name;
    delete target;
    delete container;
}

ZVParseStatus ZVCreateStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // Clears the visible bit alone and leaves the other flags. The cast is there because the
    // complement is computed as an int, wider than the flags byte.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassProperty, kPropertyInvisible))
        flags &= uint8_t(~kZVCreateVisible);
    ZVCharClass token_type;
    if (ZVScriptPointNext(sp, token_type) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kCreateNothing);
    const ZVKeywordEntry *row;
    if (ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) != kZVParseStatusNormal)
        return ZVCommandFail(sp, kCreateNotFactorWord);
    // An object word sets type, while alias, folder and script only stack set a flag instead. Exec
    // and compile test those flags before they look at type, so type has no say in these forms.
    if (row->token_class == kZVTokenClassChunk)
    {
        if (row->token_id == kZVChunkTypeAlias)
            flags |= kZVCreateAlias;
        else if (IsTypeWord(row->token_id))
            type = uint32_t(row->token_id);
        else
            return ZVCommandFail(sp, kCreateBadWord);
    }
    else if (row->token_class == kZVTokenClassProperty && row->token_id == kPropertyScript)
    {
        // The form is three words long, and the tests consume them from left to right: "script"
        // has been read, then "only", then "stack". The order of the conditions is therefore the
        // order of the grammar, and a miss at any point gives the same code.
        const ZVKeywordEntry *stack;
        if (!ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscOnly) ||
            !ZVCommandNextWord(sp, kZVKeywordTableFactor, stack) || stack->token_class != kZVTokenClassChunk ||
            stack->token_id != kZVObjectTypeStack)
            return ZVCommandFail(sp, kCreateBadWord);
        flags |= kZVCreateScriptOnlyStack;
    }
    else if (row->token_class == kZVTokenClassProperty && row->token_id == kPropertyDirectory)
        flags |= kZVCreateDirectory;

    bool path_form = (flags & (kZVCreateDirectory | kZVCreateAlias)) != 0;
    // A name is optional but for folders and aliases; a failed try leaves "in" to be read.
    ZVScriptPoint before_name;
    ZVScriptPointSave(sp, before_name);
    // The count must be lowered again before any return, since it is global and would otherwise
    // stay raised for whatever is parsed next. That is why the outcome is kept in named and tested
    // afterwards.
    ZVErrorSuppressionCount++;
    bool named = ZVCommandParseExpression(sp, name);
    ZVErrorSuppressionCount--;
    if (!named)
    {
        // The failed try may have left part of an expression behind, so it is deleted and the
        // field set to null, which exec and the destructor rely on. In a button created in a group
        // without a name, the try stumbles over "in", the script point goes back before it, and
        // the owner clause below reads it.
        delete name;
        name = nullptr;
        if (path_form)
            return ZVCommandFail(sp, kCreateBadPath);
        ZVScriptPointRestore(sp, before_name);
    }

    if ((flags & kZVCreateAlias) != 0)
    {
        if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo))
            return ZVCommandFail(sp, kCreateNoTo);
        // The words for file or folder before the target are optional and change nothing: whether
        // one was found is ignored, and the target expression follows in either case.
        if (!ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscFile))
            ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassProperty, kPropertyDirectory);
        return ZVCommandParseExpression(sp, target) ? kZVParseStatusNormal : ZVCommandFail(sp, kCreateBadTarget);
    }
    // "in" introduces the owner, and a stack may use "with" instead. The type is tested before
    // "with" is looked for, so for other types that word is not consumed here and stays in the
    // script.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, 0) ||
        (type == kZVObjectTypeStack && ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith)))
    {
        if ((flags & kZVCreateScriptOnlyStack) != 0)
            return ZVCommandFail(sp, kCreateBadWord);
        if (!ZVCommandParseChunk(sp, false, container))
            return ZVCommandFail(sp, kCreateBadContainer);
    }
    return kZVParseStatusNormal;
}

void ZVCreateStatement::exec(ZVExecContext &ctxt)
{
    bool invisible = (flags & kZVCreateVisible) == 0;
    if ((flags & kZVCreateDirectory) != 0)
    {
        // A folder's name is its path and has to be there, so it is evaluated with the mandatory
        // call, unlike an object's name further down. The parser has already refused a folder or
        // an alias without one.
        ZVStringRef path;
        if (!ZVExecContextEvalExpr(ctxt, name, kCreateExecName, path))
            return;
        ZVFilesExecCreateFolder(ctxt, path);
        ZVValueRelease(path);
        return;
    }
    if ((flags & kZVCreateAlias) != 0)
    {
        ZVStringRef alias, to;
        if (!ZVExecContextEvalExpr(ctxt, name, kCreateExecAliasPath, alias))
            return;
        // The alias path is already held at this point, so a failing target does not return at
        // once: it skips the call and still reaches the release of alias. The release of to stays
        // inside the branch, where it has been set.
        if (ZVExecContextEvalExpr(ctxt, target, kCreateExecName, to))
        {
            ZVFilesExecCreateAlias(ctxt, alias, to);
            ZVValueRelease(to);
        }
        ZVValueRelease(alias);
        return;
    }

    ZVStringRef text = nullptr;
    if (!ZVExecContextEvalOptionalExpr(ctxt, name, kCreateExecName, text))
        return;
    ZVObject *owner = nullptr;
    uint32_t part = 0;
    // A container that does not resolve throws nothing here; it only leaves owner null and its
    // type none. The stack and control branches then refuse it with kCreateExecContainer, just as
    // they do an owner of the wrong type.
    if (container != nullptr &&
        (!ZVCommandEvalObjectWithPart(container, ctxt, owner, part, true) || owner == nullptr))
        owner = nullptr;
    ZVObjectType owner_type = owner != nullptr ? owner->gettype() : kZVObjectTypeNone;

    if ((flags & kZVCreateScriptOnlyStack) != 0)
        ZVInterfaceExecCreateScriptOnlyStack(ctxt, text);
    else if (type == kZVObjectTypeStack)
    {
        // The container field is tested, not the owner, so that an owner that was asked for but
        // not found is not mistaken for none at all. A group owner and a stack owner go to
        // different routines; a card as owner matches neither and gives code 131.
        if (container == nullptr)
            ZVInterfaceExecCreateStack(ctxt, nullptr, text, invisible);
        else if (owner_type == kZVObjectTypeGroup)
            ZVInterfaceExecCreateStackWithGroup(ctxt, owner, text, invisible);
        else if (owner_type == kZVObjectTypeStack)
            ZVInterfaceExecCreateStack(ctxt, owner, text, invisible);
        else
            ZVExecContextLegacyThrow(ctxt, kCreateExecContainer);
    }
    else if (type == kZVObjectTypeCard)
        ZVInterfaceExecCreateCard(ctxt, text, invisible);
    else if (container == nullptr)
        ZVInterfaceExecCreateControl(ctxt, text, type, nullptr, invisible);
    else if (owner_type == kZVObjectTypeGroup)
        ZVInterfaceExecCreateControl(ctxt, text, type, owner, invisible);
    else
        ZVExecContextLegacyThrow(ctxt, kCreateExecContainer);
    // The branches above throw without returning, so that each of them ends here and the name is
    // released once.
    ZVValueRelease(text);
}

// ---- define and undefine ---------------------------------------------------------------------

ZVDefineStatement::~ZVDefineStatement() { delete object; }

ZVParseStatus ZVDefineStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCharClass type;
    const ZVKeywordEntry *row;
    // The token has to be an identifier that is not a keyword of the factor table; here a
    // successful lookup is the failure. The lookup comes last because it works on the token the
    // first test has read.
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassIdentifier ||
        ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) == kZVParseStatusNormal)
        return ZVCommandFail(sp, kDefineBadName);
    // The word is optional: the result is ignored, and the object is parsed whether or not it was
    // there.
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0);
    return ZVCommandParseChunk(sp, false, object) ? kZVParseStatusNormal : ZVCommandFail(sp, kDefineBadObject);
}

// ---- delete ------------------------------------------------------------------------------------

ZVDeleteStatement::~ZVDeleteStatement()
{
    // The objects form a linked list, so they are freed by the list's own function; a plain delete
    // would be given the first chunk alone.
    delete path;
    ZVChunkListDelete(objects);
    delete variable;
}

ZVParseStatus ZVDeleteStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // The words are tried in turn and mean the same thing: whichever is found, a variable's name
    // must follow. They come before the object list so that they are not read as the start of a
    // chunk.
    static const char *const kVariableWords[] = {"local", "global", "variable", "var", "constant"};
    for (const char *word : kVariableWords)
        if (ZVCommandSkipWord(sp, word))
        {
            ZVCharClass type;
            // The name must lead to an existing reference, and a normal status with a null
            // variable is refused as well. Any keys after the name are then parsed into the same
            // reference, so that one element can be deleted instead of the whole variable.
            if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassIdentifier ||
                ZVScriptPointFindVariable(sp, ZVScriptPointGetTokenName(sp), variable) != kZVParseStatusNormal ||
                variable == nullptr)
                return ZVCommandFail(sp, kDeleteBadVariable);
            return ZVVariableReferenceParseKeys(variable, sp) ? kZVParseStatusNormal
                                                              : ZVCommandFail(sp, kDeleteBadVariable);
        }
    if (ZVCommandSkipWord(sp, "session"))
    {
        session = 1;
        return kZVParseStatusNormal;
    }
    // Once one of these words has been taken, path_form keeps the later ones from being tried, so
    // at most one is consumed and a second stays in the script as part of the path expression.
    // Plain file is the case where neither folder nor url is set.
    bool path_form = ZVCommandSkipWord(sp, "file");
    if (!path_form && (ZVCommandSkipWord(sp, "folder") || ZVCommandSkipWord(sp, "directory")))
        path_form = true, folder = 1;
    if (!path_form && ZVCommandSkipWord(sp, "url"))
        path_form = true, url = 1;
    if (path_form)
        return ZVCommandParseExpression(sp, path) ? kZVParseStatusNormal : ZVCommandFail(sp, kDeleteBadPath);
    return ZVStatementParseChunkList(sp, objects, true);
}

void ZVDeleteStatement::exec(ZVExecContext &ctxt)
{
    // The parser fills one of variable, path and objects, or none of them, so the order of these
    // tests merely picks the form. With none filled, the session flag separates the session form,
    // which throws its code, from the bare command, which calls ZVInterfaceExecDelete.
    if (variable != nullptr)
    {
        ZVEngineExecDeleteVariable(ctxt, variable);
        return;
    }
    if (path != nullptr)
    {
        ZVStringRef text;
        if (!ZVExecContextEvalExpr(ctxt, path, kDeleteExecPath, text))
            return;
        if (url)
            ZVNetworkExecDeleteUrl(ctxt, text);
        else
            // "delete file" never removes a folder; "delete folder" removes an empty one.
            ZVFilesExecDeleteFile(ctxt, text, folder != 0);
        ZVValueRelease(text);
        return;
    }
    if (objects == nullptr)
    {
        if (session)
            ZVExecContextLegacyThrow(ctxt, kDeleteExecSession);
        else
            ZVInterfaceExecDelete(ctxt);
        return;
    }

    // Everything named is resolved first; a failure anywhere calls nothing.
    uint32_t count = ChunkListCount(objects);
    // The first chunk decides the kind for the whole list, and the loop holds the others to it.
    // Variables are tested before object text, because a chunk can pass the text test and still
    // belong to a variable, as the check in the object text loop shows.
    if (ZVChunkIsVariableChunk(objects))
    {
        ZVValueChunk *chunks = new (std::nothrow) ZVValueChunk[count];
        if (chunks == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, kExecNoMemory);
            return;
        }
        // made counts the chunks that were marked, and only those are destroyed below. If the
        // third of three chunks is of another kind, made is 2 and ok is false: the delete call is
        // skipped, two entries are destroyed and the array is freed.
        uint32_t made = 0;
        bool ok = true;
        for (ZVChunk *chunk = objects; ok && chunk != nullptr; chunk = ZVChunkGetNext(chunk))
        {
            if (!ZVChunkIsVariableChunk(chunk))
            {
                ZVExecContextLegacyThrow(ctxt, kDeleteExecMixedChunks);
                ok = false;
            }
            else if (ZVChunkMarkVariable(chunk, ctxt, true, false, chunks[made]))
                made++;
            else
                ok = false;
        }
        if (ok)
            ZVEngineExecDeleteVariableChunks(ctxt, chunks, made);
        for (uint32_t i = 0; i < made; i++)
            ZVValueChunkDestroy(chunks[i]);
        delete[] chunks;
        return;
    }
    // This must stay ahead of the general text case, whose test these chunks pass as well; after
    // it they would be treated as text of objects.
    if (objects->url != nullptr && ZVChunkIsTextChunk(objects))
    {
        // Pieces of URLs: each is taken out of its URL's content, which is stored back.
        for (ZVChunk *chunk = objects; chunk != nullptr; chunk = ZVChunkGetNext(chunk))
        {
            if (chunk->url == nullptr || !ZVChunkIsTextChunk(chunk))
            {
                ZVExecContextLegacyThrow(ctxt, kDeleteExecMixedChunks);
                return;
            }
            if (!ZVChunkDeleteText(chunk, ctxt))
                return;
        }
        return;
    }
    if (ZVChunkIsTextChunk(objects))
    {
        ZVObjectChunk *chunks = new (std::nothrow) ZVObjectChunk[count];
        if (chunks == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, kExecNoMemory);
            return;
        }
        uint32_t made = 0;
        bool ok = true;
        for (ZVChunk *chunk = objects; ok && chunk != nullptr; chunk = ZVChunkGetNext(chunk))
        {
            // Both tests are needed: a variable's chunk may pass as text, but it has no object to
            // mark. As with variables, the array is handed to the routine once every chunk has
            // been marked, and the cleanup runs either way.
            if (!ZVChunkIsTextChunk(chunk) || ZVChunkIsVariableChunk(chunk))
            {
                ZVExecContextLegacyThrow(ctxt, kDeleteExecMixedChunks);
                ok = false;
            }
            else if (ZVChunkMarkObject(chunk, ctxt, true, false, chunks[made]))
                made++;
            else
                ok = false;
        }
        if (ok)
            ZVInterfaceExecDeleteObjectChunks(ctxt, chunks, made);
        for (uint32_t i = 0; i < made; i++)
            ZVObjectChunkDestroy(chunks[i]);
        delete[] chunks;
        return;
    }

    ZVObjectPart *pairs;
    uint32_t made;
    // What is left are whole objects. A text chunk later in the list gives code 640, while a
    // reference that cannot be resolved sets the error status without a code of its own, as the 0
    // asks.
    if (!ResolveObjectList(objects, ctxt, kDeleteExecMixedChunks, 0, false, pairs, made))
        return;
    ZVInterfaceExecDeleteObjects(ctxt, pairs, made);
    delete[] pairs;
}

// ---- group -------------------------------------------------------------------------------------

ZVGroupStatement::~ZVGroupStatement() { ZVChunkListDelete(objects); }

ZVParseStatus ZVGroupStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVScriptPoint saved;
    ZVScriptPointSave(sp, saved);
    // The list is only tried. If it does not parse, the partial list is dropped, the script point
    // goes back and the statement still parses as normal; the null list then tells exec to group
    // the selection. Words that were not understood are thus left for whoever reads the script
    // next.
    ZVErrorSuppressionCount++;
    ZVParseStatus status = ZVStatementParseChunkList(sp, objects, false);
    ZVErrorSuppressionCount--;
    if (status != kZVParseStatusNormal)
    {
        ZVChunkListDelete(objects);
        objects = nullptr;
        ZVScriptPointRestore(sp, saved);
    }
    return kZVParseStatusNormal;
}

void ZVGroupStatement::exec(ZVExecContext &ctxt)
{
    if (objects == nullptr)
    {
        ZVInterfaceExecGroupSelection(ctxt);
        return;
    }
    // Only controls group: a card among them groups nothing.
    ZVObjectPart *pairs;
    uint32_t count;
    // Both codes are 0, so any failure, a wrong kind of object included, shows as an error status
    // without a code from this statement.
    if (!ResolveObjectList(objects, ctxt, 0, 0, true, pairs, count))
        return;
    ZVInterfaceExecGroupControls(ctxt, pairs, count);
    delete[] pairs;
}

// ---- copy and cut ------------------------------------------------------------------------------

ZVCopyStatement::~ZVCopyStatement()
{
    ZVChunkListDelete(objects);
    delete container;
}

ZVParseStatus ZVCopyStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVScriptPoint saved;
    ZVScriptPointSave(sp, saved);
    // Same trial as in group: a failed list is undone and becomes null, which exec takes as the
    // selection. The script point must be restored before "to" is looked for, since the failed try
    // may have moved past it.
    ZVErrorSuppressionCount++;
    ZVParseStatus status = ZVStatementParseChunkList(sp, objects, false);
    ZVErrorSuppressionCount--;
    if (status != kZVParseStatusNormal)
    {
        ZVChunkListDelete(objects);
        objects = nullptr;
        ZVScriptPointRestore(sp, saved);
    }
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo) &&
        !ZVCommandParseChunk(sp, false, container))
        return ZVCommandFail(sp, kCopyBadContainer);
    return kZVParseStatusNormal;
}

void ZVCopyStatement::exec(ZVExecContext &ctxt)
{
    // Copy and cut share this one body and differ in nothing but the routine called at the end of
    // each path, so a change to the checks applies to both.
    bool cut = iscut();
    if (objects == nullptr)
    {
        if (cut)
            ZVPasteboardExecCut(ctxt);
        else
            ZVPasteboardExecCopy(ctxt);
        return;
    }
    // Text of an object is taken one chunk at a time, so a second entry in the list gives code
    // 640. A variable's chunk is kept out of this branch and goes on to the object resolver, which
    // refuses it with the same code if it counts as text.
    if (ZVChunkIsTextChunk(objects) && !ZVChunkIsVariableChunk(objects))
    {
        if (ZVChunkGetNext(objects) != nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, kDeleteExecMixedChunks);
            return;
        }
        ZVObjectChunk chunk;
        // A failed mark returns without destroying the chunk; the destroy call belongs to a
        // successful one.
        if (!ZVChunkMarkObject(objects, ctxt, false, false, chunk))
        {
            ZVExecContextLegacyThrow(ctxt, kCopyExecText);
            return;
        }
        if (cut)
            ZVPasteboardExecCutTextToClipboard(ctxt, chunk);
        else
            ZVPasteboardExecCopyTextToClipboard(ctxt, chunk);
        ZVObjectChunkDestroy(chunk);
        return;
    }

    ZVObjectPart *pairs;
    uint32_t count;
    if (!ResolveObjectList(objects, ctxt, kDeleteExecMixedChunks, kCopyExecObject, false, pairs, count))
        return;
    ZVObject *target = nullptr;
    uint32_t part = 0;
    // The target is resolved after the sources, and a bad one throws the same code as a bad
    // source. It does not return, because pairs is already allocated: control passes over the copy
    // calls and reaches the delete[] at the end.
    if (container != nullptr &&
        (!ZVCommandEvalObjectWithPart(container, ctxt, target, part, true) || target == nullptr))
        ZVExecContextLegacyThrow(ctxt, kCopyExecObject);
    else if (container != nullptr)
    {
        if (cut)
            ZVInterfaceExecCutObjectsToContainer(ctxt, pairs, count, target, part);
        else
            ZVInterfaceExecCopyObjectsToContainer(ctxt, pairs, count, target, part);
    }
    else if (cut)
        ZVPasteboardExecCutObjectsToClipboard(ctxt, pairs, count);
    else
        ZVPasteboardExecCopyObjectsToClipboard(ctxt, pairs, count);
    delete[] pairs;
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVCloneStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Interface.Clone", {source, name, ZVCompileBoolean(visible == 0)});
}

// The owner's kind is known only at run time; a stack with an owner names both routines.
void ZVCreateStatement::compile(ZVSyntaxTrace &trace)
{
    // The order of the tests follows exec: folder, alias and script only stack by their flags
    // first, then the type. The two chains have to be changed together, or the trace would name a
    // routine that exec does not call.
    ZVCompileOperand invisible = ZVCompileBoolean((flags & kZVCreateVisible) == 0);
    if ((flags & kZVCreateDirectory) != 0)
        ZVStatementCompileWith(trace, *this, "Files.CreateFolder", {name});
    else if ((flags & kZVCreateAlias) != 0)
        ZVStatementCompileWith(trace, *this, "Files.CreateAlias", {name, target});
    else if ((flags & kZVCreateScriptOnlyStack) != 0)
        ZVStatementCompileWith(trace, *this, "Interface.CreateScriptOnlyStack", {name});
    else if (type == kZVObjectTypeStack && container != nullptr)
        ZVStatementCompileWithMethods(trace, *this, {"Interface.CreateStack", "Interface.CreateStackWithGroup"},
                                      {container, name, invisible});
    else if (type == kZVObjectTypeStack)
        ZVStatementCompileWith(trace, *this, "Interface.CreateStack", {ZVCompileOperand::kNil, name, invisible});
    else if (type == kZVObjectTypeCard)
        ZVStatementCompileWith(trace, *this, "Interface.CreateCard", {name, invisible});
    else
        ZVStatementCompileWith(trace, *this, "Interface.CreateControl",
                               {name, ZVCompileUnsigned(type), container, invisible});
}

void ZVDeleteStatement::compile(ZVSyntaxTrace &trace)
{
    // The session form calls no routine in exec, only throws, so it has no method to name and
    // falls back to the base class's trace. It must be tested before the plain null list, which
    // stands for the bare command.
    if (variable != nullptr)
        ZVStatementCompileWith(trace, *this, "Engine.DeleteVariable", {ZVCompileContainer(variable)});
    else if (path != nullptr && url)
        ZVStatementCompileWith(trace, *this, "Network.DeleteUrl", {path});
    else if (path != nullptr)
        ZVStatementCompileWith(trace, *this, "Files.DeleteFile", {path, ZVCompileBoolean(folder != 0)});
    else if (objects == nullptr && session)
        ZVStatement::compile(trace);
    else if (objects == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.Delete", {});
    else if (ZVChunkIsVariableChunk(objects))
        ZVStatementCompileWith(trace, *this, "Engine.DeleteVariableChunks", {ZVCompileChunks(objects)});
    else if (ZVChunkIsTextChunk(objects))
        ZVStatementCompileWith(trace, *this, "Interface.DeleteObjectChunks", {ZVCompileChunks(objects)});
    else
        ZVStatementCompileWith(trace, *this, "Interface.DeleteObjects", {ZVCompileChunks(objects)});
}

void ZVGroupStatement::compile(ZVSyntaxTrace &trace)
{
    if (objects == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.GroupSelection", {});
    else
        ZVStatementCompileWith(trace, *this, "Interface.GroupControls", {ZVCompileChunks(objects)});
}

void ZVCopyStatement::compile(ZVSyntaxTrace &trace)
{
    // The same tests as in exec choose the name here, with cut picking one of each pair. The text
    // form passes its single chunk directly, while the object forms wrap the whole list.
    bool cut = iscut();
    if (objects == nullptr)
        ZVStatementCompileWith(trace, *this, cut ? "Pasteboard.Cut" : "Pasteboard.Copy", {});
    else if (ZVChunkIsTextChunk(objects) && !ZVChunkIsVariableChunk(objects))
        ZVStatementCompileWith(trace, *this, cut ? "Pasteboard.CutTextToClipboard" : "Pasteboard.CopyTextToClipboard",
                               {objects});
    else if (container != nullptr)
        ZVStatementCompileWith(trace, *this,
                               cut ? "Interface.CutObjectsToContainer" : "Interface.CopyObjectsToContainer",
                               {ZVCompileChunks(objects), container});
    else
        ZVStatementCompileWith(trace, *this,
                               cut ? "Pasteboard.CutObjectsToClipboard" : "Pasteboard.CopyObjectsToClipboard", {ZVCompileChunks(objects)});
}
