// Doubles of what the redraw and the card change ask and are told, for tests whose card objects
// are no controls of the engine's classes or whose stacks have windows of the test's own making.
#pragma once

#include "objects/object.h"
#include "stacks/card_change.h"
#include "stacks/redraw.h"

// The card's objects keep no layer id, their rectangle is their effective one, and each draws
// through the test's function (nothing without one).
class TestRedrawControls final : public ZVRedrawControls
{
public:
    typedef void (*DrawFunction)(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &dirty);

    explicit TestRedrawControls(DrawFunction draw = nullptr) : draw_(draw) {}

    uint32_t *LayerId(ZVObject *) override { return nullptr; }
    ZVRectangle EffectiveRect(ZVObject *object) override { return object->rect; }
    void Draw(ZVObject *object, ZVDrawingContext *context, const ZVRectangle &dirty) override
    {
        if (draw_ != nullptr)
            draw_(object, context, dirty);
    }

private:
    DrawFunction draw_;
};

// A stack's marks go nowhere: its window is none the redraw can draw into.
class NoRedrawMarks final : public ZVStackRedrawMarks
{
public:
    void MarkRect(ZVStack *, const ZVRectangle &) override {}
    void MarkAll(ZVStack *) override {}
};

// No visual effect is ever queued, so a card change plays none on such a window.
class NoCardChangeEffects final : public ZVCardChangeEffects
{
public:
    bool Queued() override { return false; }
    void Clear() override {}
    bool Run(ZVStack *) override { return false; }
    void Snapshot(ZVStack *) override {}
};
