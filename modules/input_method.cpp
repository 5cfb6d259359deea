// The dispatcher's side of the input method: while "allowInlineInput" is on, the text the input
// method composes for a stack's window is shown in place in the focused field of that stack,
// each change replacing the last, outside the undo list; an empty text ends the composition
// and takes its text away (what the input method commits then arrives as typed text).
#include "modules/window_input.h"
#include "stacks/stack_window.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "stacks/stack.h"
#include "text/field.h"

void ZVModuleWindowInput::Composition(ZVWindowRef window, ZVStringRef text, int32_t cursor)
{
    ZVStack *stack = window != nullptr ? ZVStackFindByWindow(window) : nullptr;
    ZVField *field = ZVFocusedField;
    if (!ZVAllowInlineInput || stack == nullptr || stack->window != window || field == nullptr ||
        field->getstack() != stack)
        return;
    int32_t start = 0, end = 0;
    bool composing = ZVFieldGetCompositionRange(field, start, end);
    if (ZVStringGetLength(text) == 0)
    {
        if (composing)
            ZVFieldEndComposition(field, true, false);
        return;
    }
    if (!composing && !ZVFieldBeginComposition(field))
        return;
    ZVFieldTypeText(field, text);
    ZVFieldSetCompositionCursor(field, cursor);
}
