// The Interface module's select of a button's text or of a piece of it (a button with an entry
// field selects in the field; a menu button picks the line) and the popup of a button's menu.
#include "modules/interface_buttons.h"

#include "controls/button/button.h"
#include "foundation/foundation.h"
#include "objects/property_table.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "stacks/stack.h"
#include "text/field_script.h"

namespace
{

const uint32_t kPropertyMenuHistory = 475;
const int32_t kErrorNotOpen = 93;
const int32_t kErrorNoMouseStack = 583;

} // namespace


void ZVInterfaceExecSelectAllTextOfButton(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    ZVButton *button = ZVObjectAsButton(object);
    if (button == nullptr)
        return;
    if (button->opened == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNotOpen);
        return;
    }
    if (button->combofield != nullptr)
        ZVInterfaceExecSelectAllTextOfField(ctxt, button->combofield, part);
    else if (!ZVStringIsEmpty(button->text))
        ZVButtonSetMenuHistory(button, 1);
}

void ZVInterfaceExecSelectTextOfButton(ZVExecContext &ctxt, uint32_t, ZVObjectChunk &chunk)
{
    ZVButton *button = ZVObjectAsButton(ZVObjectFrom(chunk.object));
    if (button == nullptr)
        return;
    if (button->opened == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNotOpen);
        return;
    }
    // The number of the line that holds the start of the range.
    ZVStringRef text = button->text != nullptr ? button->text : ZVEmptyString;
    uint32_t length = ZVStringGetLength(text);
    uint32_t at = chunk.mark.start < 0 ? 0 : uint32_t(chunk.mark.start);
    uint32_t line = 1 + ZVStringSubstringContainsChar(text, 0, at < length ? at : length, '\n', kZVStringOptionCompareExact);
    ZVObjectSetPropertyUInt32(button, ctxt, kPropertyMenuHistory, line);
}

// ---- Popping up a button's menu -------------------------------------------------------------------

// The button's menu pops up at the pointer (or at the location given) as a popup menu; there
// must be a stack under the pointer.
void ZVInterfaceExecPopupButton(ZVExecContext &ctxt, ZVObject *object, ZVPoint *at)
{
    ZVButton *button = ZVObjectAsButton(object);
    if (button == nullptr)
        return;
    if (ZVMouseStack == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoMouseStack);
        return;
    }
    if (at != nullptr)
    {
        ZVMouseX = at->x;
        ZVMouseY = at->y;
    }
    button->menumode = kZVButtonMenuPopup;
    if (ZVButtonResolveMenu(button))
        ZVButtonOpenMenu(button, true);
}
