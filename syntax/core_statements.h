// The remaining statement classes of the script language: the core statements (assert, choose,
// convert, domenu, edit, find, mark and unmark, quit, reset, resolve, sort, wait, include and
// require), the arithmetic and container commands (add, subtract, multiply, divide, combine and
// split, union and intersect, filter), the commands that make and remove things (clone, create,
// define and undefine, delete) and the image, file, URL and text commands (flip, rotate, crop,
// rename, replace, launch, load, unload, post). Each parses its operands, evaluates them with its
// own error codes and calls one module routine, which its module declares (modules/).
#pragma once

#include "modules/debugging.h"
#include "script/statement.h"
#include "script/text_chunks.h"
#include "text/field_script.h"

class ZVExpression;
class ZVChunk;
class ZVVariableReference;
class ZVObject;
class ZVStack;

struct ZVKeywordEntry;

// ---- Parse steps the statement files share ----------------------------------------------------

// Adds the parse error at the script point and answers 0.
ZVParseStatus ZVCommandFail(ZVScriptPoint &sp, uint16_t code);
// Consumes the next token when it is the word of the table (ZVScriptPointSkipToken).
bool ZVCommandSkip(ZVScriptPoint &sp, uint32_t table, ZVTokenClass token_class, int32_t id);
// Consumes the next token when it is the word, compared without regard to case.
bool ZVCommandSkipWord(ZVScriptPoint &sp, const char *word);
// A full expression (a comma continues it), or one factor.
bool ZVCommandParseExpression(ZVScriptPoint &sp, ZVExpression *&r_expression);
bool ZVCommandParseFactor(ZVScriptPoint &sp, ZVExpression *&r_expression);
// A new chunk parsed at the script point; on failure the caller deletes what was made.
bool ZVCommandParseChunk(ZVScriptPoint &sp, bool destination, ZVChunk *&r_chunk);
// The same as a trial: errors suppressed, and on failure nothing made and the point restored.
bool ZVCommandTryChunk(ZVScriptPoint &sp, bool destination, ZVChunk *&r_chunk);
// Consumes the next token when it is a word of the table, with its row.
bool ZVCommandNextWord(ZVScriptPoint &sp, uint32_t table, const ZVKeywordEntry *&r_row);
// Whether the next word is "image" or "img"; nothing is consumed.
bool ZVCommandNextIsImage(ZVScriptPoint &sp);
// Whether another token follows on the statement's line; nothing is consumed.
bool ZVCommandHasNextToken(ZVScriptPoint &sp);
// Consumes the next token when it is "of" or "on".
bool ZVCommandSkipOf(ZVScriptPoint &sp);

// The object a chunk names, with its part; false when it names none (or there is no chunk),
// with the code added, or with the status error alone for code 0.
bool ZVCommandEvalObject(ZVExecContext &ctxt, ZVChunk *chunk, int32_t code, ZVObject *&r_object, uint32_t &r_part);
// ZVChunkEvalObjectWithPart for the object model's objects: the object is left as it was when
// the chunk names none.
bool ZVCommandEvalObjectWithPart(ZVChunk *chunk, ZVExecContext &ctxt, ZVObject *&x_object, uint32_t &r_part,
                                 bool read_values);

// ---- Core statements ----------------------------------------------------------------------------

class ZVAssertStatement : public ZVStatement
{
public:
    uint8_t form = kZVAssertPlain;
    ZVExpression *condition = nullptr;

    ~ZVAssertStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVChooseStatement : public ZVStatement
{
public:
    int32_t tool = 0; // a tool word's id, 0 with an expression
    ZVExpression *expression = nullptr;

    ~ZVChooseStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVConvertStatement : public ZVStatement
{
public:
    ZVChunk *container = nullptr;   // or
    ZVExpression *value = nullptr;  // when the operand is not a container
    int32_t from_form = 0;
    int32_t from_second_form = 0;
    int32_t to_form = 0;
    int32_t to_second_form = 0;

    ~ZVConvertStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVDoMenuStatement : public ZVStatement
{
public:
    ZVExpression *item = nullptr;

    ~ZVDoMenuStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVEditStatement : public ZVStatement
{
public:
    ZVChunk *target = nullptr;
    ZVExpression *at = nullptr;

    ~ZVEditStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVFindStatement : public ZVStatement
{
public:
    ZVFindMode mode = kZVFindModeNormal;
    ZVExpression *text = nullptr;
    ZVChunk *field = nullptr;

    ~ZVFindStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVMarkStatement : public ZVStatement
{
public:
    ZVExpression *where = nullptr; // "where" condition, handed over unevaluated
    ZVExpression *text = nullptr;  // "by finding"
    ZVChunk *field = nullptr;
    ZVChunk *card = nullptr;
    ZVFindMode mode = kZVFindModeNormal;
    uint8_t mark;

    explicit ZVMarkStatement(bool p_mark) : mark(p_mark ? 1 : 0) {}
    ~ZVMarkStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
};

class ZVQuitStatement : public ZVStatement
{
public:
    ZVExpression *exit_code = nullptr;

    ~ZVQuitStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// What reset resets (the reset words' ids).
enum : int32_t
{
    kZVResetCursors = 1,
    kZVResetPaint = 2,
    kZVResetPrinting = 3,
    kZVResetTemplateField = 8,
};

class ZVResetStatement : public ZVStatement
{
public:
    int32_t what = 0;

    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVResolveStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr;
    ZVExpression *image = nullptr;
    uint8_t by_id = 0;

    ~ZVResolveStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The sort's unit when none is given; the others are chunk types (cards 45, marked 46, lines 59,
// items 62).
constexpr ZVChunkType kZVSortUnitNone = 58;

class ZVSortStatement : public ZVStatement
{
public:
    ZVChunk *container = nullptr;
    ZVChunkType unit = kZVSortUnitNone;
    int32_t direction = 12; // 12 ascending, 13 descending
    int32_t type = 7;       // 7 text, 8 binary, 9 numeric, 10 international, 11 datetime
    ZVExpression *key = nullptr;

    ~ZVSortStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The wait forms are those of repeat: 2 for, 5 until, 6 while.
class ZVWaitStatement : public ZVStatement
{
public:
    int32_t form = 2;
    ZVExpression *expression = nullptr;
    uint32_t unit = 232; // 125 milliseconds, 187 seconds, 232 ticks
    uint8_t messages = 0;

    ~ZVWaitStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVIncludeStatement : public ZVStatement
{
public:
    uint8_t require;
    ZVExpression *path = nullptr;

    explicit ZVIncludeStatement(bool p_require) : require(p_require ? 1 : 0) {}
    ~ZVIncludeStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- Arithmetic and container commands --------------------------------------------------------

// The four arithmetic commands share their frame; the operation tells them apart.
enum : uint8_t
{
    kZVArithmeticAdd = 0,
    kZVArithmeticSubtract = 1,
    kZVArithmeticMultiply = 2,
    kZVArithmeticDivide = 3,
};

class ZVArithmeticStatement : public ZVStatement
{
public:
    ZVExpression *operand = nullptr;
    ZVChunk *destination = nullptr;             // owned, or
    ZVVariableReference *variable = nullptr;    // owned when there is no chunk, else the chunk's
    uint8_t operation;
    // Whether the statement adds or subtracts a number literal, or another local, to a handler's
    // local: not yet known, it does (either way), it does not.
    enum : uint8_t
    {
        kLocalCounterUnknown = 0,
        kLocalCounterLiteral = 1,
        kLocalCounterNone = 2,
        kLocalCounterLocal = 3,
    };
    uint8_t local_counter = kLocalCounterUnknown;

    explicit ZVArithmeticStatement(uint8_t p_operation) : operation(p_operation) {}
    ~ZVArithmeticStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVAddStatement : public ZVArithmeticStatement
{
public:
    ZVAddStatement() : ZVArithmeticStatement(kZVArithmeticAdd) {}
};

class ZVSubtractStatement : public ZVArithmeticStatement
{
public:
    ZVSubtractStatement() : ZVArithmeticStatement(kZVArithmeticSubtract) {}
};

class ZVMultiplyStatement : public ZVArithmeticStatement
{
public:
    ZVMultiplyStatement() : ZVArithmeticStatement(kZVArithmeticMultiply) {}
};

class ZVDivideStatement : public ZVArithmeticStatement
{
public:
    ZVDivideStatement() : ZVArithmeticStatement(kZVArithmeticDivide) {}
};

// The low four bits of the combine form, and its as-set bit.
enum : uint8_t
{
    kZVCombineFormDelimiters = 0,
    kZVCombineFormByRow = 1,
    kZVCombineFormByColumn = 2,
    kZVCombineFormAsSet = 0x10,
};

class ZVCombineStatement : public ZVStatement
{
public:
    ZVVariableReference *variable = nullptr;
    ZVExpression *delimiter = nullptr;
    ZVExpression *second_delimiter = nullptr;
    uint8_t combine; // 1 combine, 0 split
    uint8_t form = kZVCombineFormDelimiters;

    explicit ZVCombineStatement(bool p_combine) : combine(p_combine ? 1 : 0) {}
    ~ZVCombineStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

enum : uint8_t
{
    kZVUnionIntersect = 1,
    kZVUnionRecursively = 4,
};

class ZVUnionStatement : public ZVStatement
{
public:
    ZVVariableReference *variable = nullptr;
    ZVExpression *operand = nullptr;
    uint8_t flags;

    explicit ZVUnionStatement(bool intersect) : flags(intersect ? kZVUnionIntersect : 0) {}
    ~ZVUnionStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVFilterStatement : public ZVStatement
{
public:
    ZVChunkType chunk_type = kZVChunkTypeLine;
    ZVChunk *source = nullptr;             // a container, or
    ZVExpression *source_value = nullptr;  // any other value
    ZVChunk *target = nullptr;             // after "into"
    ZVExpression *pattern = nullptr;
    uint8_t match_form = 0; // 0 not given, 1 wildcard, 2 regular expression
    uint8_t without = 0;    // 1 drops the matching chunks

    ~ZVFilterStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- Making and removing things -----------------------------------------------------------------

class ZVCloneStatement : public ZVStatement
{
public:
    ZVChunk *source = nullptr;
    ZVExpression *name = nullptr;
    uint8_t visible = 1;

    ~ZVCloneStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

enum : uint8_t
{
    kZVCreateDirectory = 1,
    kZVCreateVisible = 2,
    kZVCreateAlias = 4,
    kZVCreateScriptOnlyStack = 8,
};

class ZVCreateStatement : public ZVStatement
{
public:
    uint32_t type = 0; // an object type code, 0 for none
    ZVExpression *name = nullptr;   // or the path
    ZVExpression *target = nullptr; // the alias's target
    ZVChunk *container = nullptr;
    uint8_t flags = kZVCreateVisible;

    ~ZVCreateStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// define and undefine parse a property name and an object and do nothing when they run.
class ZVDefineStatement : public ZVStatement
{
public:
    ZVChunk *object = nullptr;
    uint8_t define;

    explicit ZVDefineStatement(bool p_define) : define(p_define ? 1 : 0) {}
    ~ZVDefineStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override {}
};

class ZVDeleteStatement : public ZVStatement
{
public:
    ZVExpression *path = nullptr;
    ZVChunk *objects = nullptr; // a list linked through the chunks' own link
    ZVVariableReference *variable = nullptr;
    uint8_t folder = 0;
    uint8_t url = 0;
    uint8_t session = 0;

    ~ZVDeleteStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// group, copy and cut act on an object list too; like delete they resolve the whole list first
// and call nothing when any part of it fails.
class ZVGroupStatement : public ZVStatement
{
public:
    ZVChunk *objects = nullptr; // empty: the selection

    ~ZVGroupStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVCopyStatement : public ZVStatement
{
public:
    ZVChunk *objects = nullptr;   // empty: the selection
    ZVChunk *container = nullptr; // after "to"

    ~ZVCopyStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
    virtual bool iscut() { return false; }
};

class ZVCutStatement : public ZVCopyStatement
{
public:
    bool iscut() override { return true; }
};

// ---- Image, file, URL and text commands -------------------------------------------------------

class ZVFlipStatement : public ZVStatement
{
public:
    uint32_t direction = 0; // 1 horizontal, 2 vertical
    ZVChunk *image = nullptr;

    ~ZVFlipStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVRotateStatement : public ZVStatement
{
public:
    ZVExpression *angle = nullptr;
    ZVChunk *image = nullptr;

    ~ZVRotateStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVCropStatement : public ZVStatement
{
public:
    ZVExpression *rectangle = nullptr;
    ZVChunk *image = nullptr;

    ~ZVCropStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVRenameStatement : public ZVStatement
{
public:
    ZVExpression *from = nullptr;
    ZVExpression *to = nullptr;

    ~ZVRenameStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVReplaceStatement : public ZVStatement
{
public:
    ZVExpression *pattern = nullptr;
    ZVExpression *replacement = nullptr;
    ZVChunk *container = nullptr;

    ~ZVReplaceStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVLaunchStatement : public ZVStatement
{
public:
    ZVExpression *document = nullptr;
    ZVExpression *application = nullptr;
    uint8_t url = 0;

    ~ZVLaunchStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVLoadStatement : public ZVStatement
{
public:
    ZVExpression *url = nullptr;
    ZVExpression *message = nullptr;

    ~ZVLoadStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVUnloadStatement : public ZVStatement
{
public:
    ZVExpression *url = nullptr;

    ~ZVUnloadStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

class ZVPostStatement : public ZVStatement
{
public:
    ZVExpression *data = nullptr;
    ZVExpression *url = nullptr;

    ~ZVPostStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- Descriptors of routines defined outside the modules -----------------------------------------
// The routines of the other statements are declared by the modules that define them (modules/).

struct ZVExecMethodInfo;
extern const ZVExecMethodInfo kZVInterfaceFindMethod;
extern const ZVExecMethodInfo kZVInterfaceSortFieldMethod;
