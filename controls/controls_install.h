// The control classes' start: the control base's property table and the selection's operations
// on controls first, then the constructors and the tooltip that the engine core reaches through
// stacks/control_factory.h, then each class's own tables. Engine open calls it once.
#pragma once

void ZVControlsInitialize();
