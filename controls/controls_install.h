// The control classes' start (the control base's property table and the selection's operations
// on controls first, then each class's own tables; engine open calls it once), and the factory
// through which the floors below make controls.
#pragma once

#include "stacks/control_factory.h"

void ZVControlsInitialize();

// Makes the control classes' buttons, scrollbars, graphics and players.
class ZVControlClassFactory final : public ZVControlFactory
{
public:
    ZVObject *NewButton() override;
    ZVObject *NewScrollbar() override;
    ZVObject *NewGraphic() override;
    ZVObject *NewPlayer() override;
};
