// The one place where the floors meet. A lower floor that must call up declares a small
// abstract class for the concern; the floor that owns the work implements it; this file wires
// each implementation to its interface, from the ground floor up. An interface asked before
// it is wired stops the engine with its name (foundation/wired.h).
#include "engine/wiring.h"

#include "engine/engine.h"
#include "stacks/control_effects.h"

void ZVEngineWire()
{
    // Graphics: printed pages size effect groups by the controls' bitmap effects.
    static ZVControlPrintEffects s_print_effects;
    ZVThePrintEffects.Wire(&s_print_effects);

    ZVEngineInstallBaseServices();
}
