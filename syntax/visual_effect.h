// The visual effect statement: queues an effect (a word such as "dissolve" or any expression)
// with its direction, speed, final image, sound and named arguments, for the next card change or
// screen unlock to play. hide, show and unlock make one for their effect clause and hand it to
// their routine. Playing the effects belongs to the drawing layer; until it exists a card change
// drops them.
#pragma once

#include "modules/interface_effects.h"
#include "script/statement.h"

class ZVExpression;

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
