// The wiring of the house: every interface that a lower floor declares for a higher floor to
// implement is wired in engine/wiring.cpp, once, before anything runs.
#pragma once

// Wires every floor's interfaces to their implementations. The entry function calls it first;
// test programs call it at their start and wire their own doubles over it where they need one.
// Calling it again wires the same implementations.
void ZVEngineWire();

// What the engine's open chose of the display: whether it has windows (the dispatcher's window
// ids then come from it) and that uncaught errors' dialogs now wait in its queue. The close takes
// the queue back; the window ids stay with the display.
void ZVEngineWireOpenDisplay(bool windows);
void ZVEngineWireCloseDisplay();
