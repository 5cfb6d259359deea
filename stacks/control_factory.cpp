// The factory of controls that the stack and text floors make their controls through.
#include "stacks/control_factory.h"

#include "objects/object.h"

ZVWired<ZVControlFactory> ZVTheControlFactory("the control factory");

void ZVControlDelete(ZVObject *object)
{
    if (object != nullptr)
        ZVObjectDelete(object);
}
