// The visual effect statement: queues an effect (a word such as "dissolve" or any expression)
// with its direction, speed, final image, sound and named arguments, for the next card change or
// screen unlock to play. hide, show and unlock make one for their effect clause and hand it to
// their routine. Playing the effects belongs to the drawing layer; until it exists a card change
// drops them.
#pragma once

#include "script/statement.h"

class ZVExpression;

// The words of the visual effect table, by number.
enum : uint32_t
{
    kZVVisualEffectWord = 1,
    kZVVisualDirectionFirst = 3,
    kZVVisualDirectionLast = 13,
    kZVVisualSpeedVery = 29,
    kZVVisualSpeedVerySlow = 30,
    kZVVisualSpeedSlow = 31,
    kZVVisualSpeedNormal = 32,
    kZVVisualSpeedFast = 33,
    kZVVisualSpeedVeryFast = 34,
    kZVVisualImageBlack = 37,
    kZVVisualImageCard = 38,
    kZVVisualImageWhite = 41,
    kZVVisualWith = 42,
    kZVVisualSound = 43,
};

// One named argument: the newest is at the head.
struct ZVVisualEffectArgument
{
    ZVVisualEffectArgument *next = nullptr;
    ZVStringRef name = nullptr; // owned
    bool id = false;
    ZVExpression *value = nullptr; // owned
};

class ZVVisualStatement : public ZVStatement
{
public:
    ZVExpression *effect = nullptr;
    ZVExpression *sound = nullptr;
    ZVVisualEffectArgument *arguments = nullptr;
    uint32_t kind = 0;
    uint32_t direction = 0;
    uint32_t speed = kZVVisualSpeedNormal;
    uint32_t image = kZVVisualImageCard;

    ~ZVVisualStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    // The effect record as one traced operand, then "Interface.VisualEffect" run with it.
    void compile(ZVSyntaxTrace &trace) override;
    // The effect record as an expression entry: the operand hide, show and unlock trace too.
    virtual void compileeffect(ZVSyntaxTrace &trace);
};

// An argument as the effect record holds it, and the record.
struct ZVVisualEffectPair
{
    ZVStringRef key = nullptr;   // owned
    ZVStringRef value = nullptr; // owned
};
struct ZVVisualEffectRecord
{
    ZVStringRef name = nullptr;  // owned
    ZVStringRef sound = nullptr; // owned; none without one
    ZVVisualEffectPair *pairs = nullptr; // owned
    uint32_t count = 0;
    uint32_t kind = 0, direction = 0, speed = kZVVisualSpeedNormal, image = kZVVisualImageCard;
};

// The pair (key, value); the value is "id <value>" with the id flag.
void ZVInterfaceEvalVisualEffectArgument(ZVExecContext &ctxt, ZVStringRef value, ZVStringRef key, bool id,
                                         ZVVisualEffectPair &r_pair);
void ZVVisualEffectPairFree(ZVVisualEffectPair &x_pair);
// A record holding retained copies of everything.
void ZVInterfaceEvalVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                 const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind, uint32_t direction,
                                 uint32_t speed, uint32_t image, ZVVisualEffectRecord &r_record);
void ZVVisualEffectRecordFree(ZVVisualEffectRecord &x_record);
// Appends the effect to the queue of pending visual effects, which the next card change takes.
void ZVInterfaceExecVisualEffect(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef sound,
                                 const ZVVisualEffectPair *pairs, uint32_t count, uint32_t kind, uint32_t direction,
                                 uint32_t speed, uint32_t image);
// The queue, oldest first; clearing it drops the effects unplayed.
uint32_t ZVVisualEffectQueueCount();
const ZVVisualEffectRecord *ZVVisualEffectQueueAt(uint32_t index);
void ZVVisualEffectQueueClear();
