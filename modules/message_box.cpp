// The message box: values put into "msg" shown in the stack "Message Box", or written to the
// standard output when the engine runs without a user interface; and the Ide module's routines
// that edit scripts and show or hide the message box.
#include "modules/message_box.h"

#include <cstdio>

#include "foundation/foundation.h"
#include "stacks/stack_services.h"
#include "objects/object_handle.h"
#include "stacks/stack.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/services.h"
#include "script/exec_context.h"
#include "script/module_services.h"
#include "script/name_constants.h"
#include "script/stack_host.h"
#include "stacks/stack.h"
#include "modules/message_box_script_host.h"
#include "script/field_host.h"

namespace
{

// The message-box stack, found once and remembered. A handle keeps the memory safe when the
// stack goes; without handles the stack itself is kept.
bool s_looked_up = false;
ZVObjectHandle *s_handle = nullptr;
ZVStack *s_stack = nullptr;

ZVStack *MessageBoxStack()
{
    if (!s_looked_up)
    {
        if (ZVNameMessageBox == nullptr)
            return nullptr;
        s_looked_up = true;
        s_stack = ZVTheStackHost.Get().FindStackByName(ZVDefaultStack, ZVNameMessageBox);
        s_handle = s_stack != nullptr ? ZVObjectHandleAcquire(static_cast<ZVObject *>(s_stack)) : nullptr;
    }
    if (s_handle != nullptr)
        return static_cast<ZVStack *>(ZVObjectHandleObject(s_handle));
    return s_stack;
}

// The text of a string, name or number value, else none.
bool TextOf(ZVValueRef value, ZVStringRef &r_text)
{
    if (value == nullptr)
        return false;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeString:
        return ZVStringCopy(reinterpret_cast<ZVStringRef>(value), r_text);
    case kZVValueTypeCodeName:
        return ZVStringCopy(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)), r_text);
    default:
        return ZVStringFormat(r_text, "%@", value);
    }
}

// The message box of a stack as the Ide routines find it.
ZVStack *FindFromTarget(ZVExecContext &ctxt)
{
    if (ZVNameMessageBox == nullptr || ctxt.object == nullptr)
        return nullptr;
    ZVStack *stack = ctxt.object->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().FindStackByName(stack, ZVNameMessageBox) : nullptr;
}

} // namespace

void ZVMessageBoxForget()
{
    ZVObjectHandleDrop(s_handle);
    s_handle = nullptr;
    s_stack = nullptr;
    s_looked_up = false;
}

void ZVMessageBoxScriptHost::Show(ZVValueRef value) { ZVMessageBoxShow(value); }

void ZVMessageBoxShow(ZVValueRef value)
{
    ZVStringRef text;
    if (!TextOf(value, text))
        return;
    if (ZVNoUserInterface)
    {
        char *bytes = nullptr;
        uint32_t count = 0;
        if (ZVStringConvertToUTF8(text, bytes, count))
        {
            fwrite(bytes, 1, count, stdout);
            if (count == 0 || bytes[count - 1] != '\n')
                fputc('\n', stdout);
            fflush(stdout);
            ZVMemoryDeallocate(bytes);
        }
        ZVValueRelease(text);
        return;
    }
    if (ZVModeMessageBoxHook(text))
    {
        ZVValueRelease(text);
        return;
    }

    ZVStack *stack = MessageBoxStack();
    if (stack != nullptr)
    {
        uint16_t style = ZVStackGetDefaultStyle(stack);
        uint32_t mode = style != 0 ? uint32_t(style) + 2 : kZVMessageBoxWindowMode;
        // Only a message box already open in its mode comes to the front: this build opens no
        // window for it.
        if (ZVStackGetMode(stack) == mode)
            ZVStackRaiseWindow(stack);
        ZVCard *card = ZVTheStackHost.Get().GetCurrentCard(stack);
        ZVObject *field = card != nullptr ? ZVCardFindFirstField(card) : nullptr;
        if (field != nullptr)
            ZVTheFieldHost.Get().SetPlainText(field, nullptr, text);
    }
    ZVValueRelease(text);
}

void ZVIdeExecEditScriptOfObject(ZVExecContext &ctxt, ZVObject *object, ZVValueRef argument)
{
    bool locked = ZVLockMessages;
    ZVLockMessages = false;
    if (object != nullptr)
        object->sendeditscript(argument);
    ZVLockMessages = locked;
}

const ZVExecMethodInfo kZVIdePutIntoMessageMethod = {"Ide.PutIntoMessage", 2};

void ZVIdeExecPutIntoMessage(ZVExecContext &ctxt, ZVValueRef value, ZVPutPreposition preposition)
{
    uint32_t kind = preposition == 7 ? 1 : preposition == 4 ? 3 : 2;
    if (!ZVModeOutput(kind, value))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPutIntoMessage);
}

void ZVIdeExecHideMessageBox(ZVExecContext &ctxt)
{
    ZVStack *stack = FindFromTarget(ctxt);
    if (stack != nullptr)
        stack->close();
}

// This build opens no window for the message box, so there is nothing to show.
void ZVIdeExecShowMessageBox(ZVExecContext &ctxt) {}
