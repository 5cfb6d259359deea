// Chunk expressions: the parsed form of "char 2 to 5 of word 3 of line 7 of field Notes",
// "button 3 of card 2 of stack Main", "the target" or "item 2 of tVar". A ZVChunk holds one
// part per object level and per text type, the root (object words, a variable, an expression,
// me, the target, a text-chunk function ...) and the flags the command classes ask about. Its
// run-time operations (resolution, value, marking, stores, properties, counts) are declared in
// script/chunk_eval.h.
#pragma once

#include "foundation/types.h"
#include "script/expression.h"
#include "script/text_chunks.h"

class ZVScriptObject;
class ZVVariableReference;

// How a part names its object or text.
typedef int32_t ZVChunkForm;
enum : ZVChunkForm
{
    kZVChunkFormNone = 0,
    // 9 to 25: an ordinal word (the part's form is the word's id).
    kZVChunkFormId = 27,
    kZVChunkFormExpression = 28,
    kZVChunkFormRange = 29,
};

inline bool ZVChunkFormIsOrdinal(ZVChunkForm form) { return form >= kZVChunkTypeRecent && form <= kZVChunkTypeAny; }

// What gives the chunk its root.
typedef int32_t ZVChunkKind;
enum : ZVChunkKind
{
    kZVChunkKindObject = 0,
    kZVChunkKindDestination = 1,
    kZVChunkKindVariable = 2,
    kZVChunkKindExpression = 3,
    kZVChunkKindMe = 4,
    kZVChunkKindMenuObject = 5,
    kZVChunkKindTarget = 6,
    kZVChunkKindTemplateButton = 7,
    kZVChunkKindTemplateStack = 18,
    kZVChunkKindSelectedObject = 20,
    kZVChunkKindTopStack = 22,
    kZVChunkKindClickStack = 23,
    kZVChunkKindMouseStack = 24,
    kZVChunkKindTextFunction = 25,
    kZVChunkKindOwner = 26,
    kZVChunkKindThisMe = 27,
};

// The ids of the text-chunk functions of the factor table.
enum : uint32_t
{
    kZVChunkFunctionClickCharChunk = 26,
    kZVChunkFunctionClickChunk = 27,
    kZVChunkFunctionClickField = 28,
    kZVChunkFunctionClickLine = 30,
    kZVChunkFunctionClickText = 33,
    kZVChunkFunctionDragDestination = 54,
    kZVChunkFunctionDragSource = 55,
    kZVChunkFunctionFocusedObject = 69,
    kZVChunkFunctionFoundChunk = 75,
    kZVChunkFunctionFoundField = 76,
    kZVChunkFunctionFoundLine = 77,
    kZVChunkFunctionFoundText = 79,
    kZVChunkFunctionMouseCharChunk = 130,
    kZVChunkFunctionMouseChunk = 131,
    kZVChunkFunctionMouseControl = 134,
    kZVChunkFunctionMouseLine = 136,
    kZVChunkFunctionMouseText = 139,
    kZVChunkFunctionSelectedChunk = 189,
    kZVChunkFunctionSelectedField = 190,
    kZVChunkFunctionSelectedImage = 191,
    kZVChunkFunctionSelectedLine = 192,
    kZVChunkFunctionSelectedText = 194,
};

// Whether the id is a text-chunk function, and whether it names text (not only an object).
bool ZVChunkFunctionIsTextChunk(uint32_t function);
bool ZVChunkFunctionNamesText(uint32_t function);

enum : uint8_t
{
    kZVChunkFlagMarked = 1, // card lookups and counts take only marked cards
};

struct ZVChunkPart
{
    ZVChunkForm form = kZVChunkFormNone;
    ZVChunkType type = kZVChunkTypeNone;
    int32_t qualifier = 0;            // 44 or 45 for "background button", "card field"
    ZVExpression *start = nullptr;    // owned
    ZVExpression *end = nullptr;      // owned; range form only
    ZVChunkPart *next = nullptr;      // owned; the chains of stacks, groups and controls

    ZVChunkPart() = default;
    ZVChunkPart(const ZVChunkPart &) = delete;
    ZVChunkPart &operator=(const ZVChunkPart &) = delete;
    ~ZVChunkPart();
};

// The text types in the order of the chunk's text slots.
enum : uint32_t
{
    kZVChunkSlotLine,
    kZVChunkSlotToken,
    kZVChunkSlotItem,
    kZVChunkSlotWord,
    kZVChunkSlotChar,
    kZVChunkSlotCodepoint,
    kZVChunkSlotCodeunit,
    kZVChunkSlotByte,
    kZVChunkSlotParagraph,
    kZVChunkSlotSentence,
    kZVChunkSlotTrueWord,
    kZVChunkSlotCount,
};

class ZVChunk : public ZVExpression
{
public:
    ZVChunkPart *url = nullptr;        // owned, each of the parts below too
    ZVChunkPart *stacks = nullptr;     // outermost first
    ZVChunkPart *background = nullptr;
    ZVChunkPart *card = nullptr;
    ZVChunkPart *groups = nullptr;     // outermost first
    ZVChunkPart *controls = nullptr;   // outermost first; clips stand here too
    ZVChunkPart *text[kZVChunkSlotCount] = {};
    ZVExpression *source = nullptr;    // owned: the expression root, or the chunk after "owner of"
    ZVVariableReference *variable = nullptr; // owned
    ZVScriptObject *object = nullptr;        // whose script was parsed (for me); not owned
    ZVChunkKind kind = kZVChunkKindObject;
    uint32_t function = 0;
    uint8_t flags = 0;
    // What a read of a plain variable's text needs of the parts, found at the first such read
    // (chunk_eval.cpp) and found again after the parts change: 0 until found.
    uint8_t plain_shape = 0;
    ZVChunk *next_chunk = nullptr;     // the link of a command's chunk list; not owned
    ZVVariableReference *plain_variable = nullptr; // with plain_shape: the variable read; not owned
    uint32_t plain_levels = 0;                     // with plain_shape: the text levels present
    uint32_t plain_types = 0;                      // with plain_shape: their types
    // Held: the short native text the last read gave, which the next read fills in place when
    // nothing else holds it any more.
    ZVStringRef last_text = nullptr;

    explicit ZVChunk(bool destination);
    ~ZVChunk() override;
    ZVParseStatus parse(ZVScriptPoint &sp, bool the) override;
    void eval(ZVExecContext &ctxt, ZVExecValue &r_value) override;
    // A chunk of a plain variable's native text, its positions plain numbers: the number its
    // text reads as, without making the text.
    bool evalnumber(ZVExecContext &ctxt, double &r_number) override;
    // The same chunk's length, without making its text.
    bool evalnativelength(ZVExecContext &ctxt, uint32_t &r_length) override;
    void compile(ZVSyntaxTrace &trace) override {}
    ZVVariableReference *getrootvariablereference() override;

    ZVChunkPart *&TextPart(ZVChunkType type);
    ZVChunkPart *GetTextPart(ZVChunkType type) const;
    bool HasObjectPart() const
    {
        return stacks != nullptr || background != nullptr || card != nullptr || groups != nullptr ||
               controls != nullptr;
    }
};

// The slot of a text type (kZVChunkSlotCount for other types).
uint32_t ZVChunkTextSlot(ZVChunkType type);

bool ZVChunkIsTextChunk(const ZVChunk *chunk);
bool ZVChunkIsWholeVariable(const ZVChunk *chunk);
bool ZVChunkIsVariableChunk(const ZVChunk *chunk);
bool ZVChunkHasTextParts(const ZVChunk *chunk); // other than byte
bool ZVChunkHasAnyTextPart(const ZVChunk *chunk);
bool ZVChunkIsWholeLine(const ZVChunk *chunk);
ZVChunkType ZVChunkFinestTextType(const ZVChunk *chunk);
