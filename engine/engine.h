// The engine's life: initialisation on the start-up fiber (defaults, the system interface, the
// command-line options, the "$" globals, engine open and the dispatcher's start-up step), one
// pass of the main loop on the engine fiber, and the close on the main fiber. Also the fibers
// themselves: the engine fiber is replaced between passes whenever a script asks for another
// stack size, and the recursion check measures script depth against the running fiber's stack.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/settings.h"
#include "system/stack_depth.h"

// The fiber creator of the main loop; tests replace it to make creation fail for some sizes.
typedef bool (*ZVEngineFiberCreator)(uint64_t stack_size, void (*entry)(void *), void *context, void *&r_fiber);
extern ZVEngineFiberCreator ZVEngineCreateFiber;

// Runs engine initialisation on a start-up fiber, then the main loop on engine fibers until the
// quit flag is set, then the close on the calling thread. Answers the exit code: the close's, or
// -1 when a fiber cannot be made or initialisation fails. r_initialization_failed tells the last
// apart: the caller then shows the start-up error.
int ZVEngineRunOnFibers(int argc, ZVStringRef *argv, ZVStringRef *envp, bool &r_initialization_failed);
// The main-loop phase alone: makes engine fibers for the request (lowering it by 1 MB each time
// one cannot be made) and runs the loop on each until the quit flag is set. False when no fiber
// could be made.
bool ZVEngineRunMainLoop();

// ---- Engine life -----------------------------------------------------------------------------

// Fills the hooks of the lower floors that need no open engine: the system floor's externals, the
// syntax factories, the message box and the mode's first stack. Initialisation calls it first;
// test programs call it at their start.
void ZVEngineInstallBaseServices();
bool ZVEngineInitialize(int argc, ZVStringRef *argv, ZVStringRef *envp);
void ZVEngineSetDefaults();
bool ZVEngineAddArgument(ZVStringRef argument);
bool ZVEngineOpen(int argc, ZVStringRef *argv, ZVStringRef *envp);
void ZVEngineRunOnce();
int ZVEngineClose();

// The hook of one main-loop pass: whether the engine has anything left that keeps it running
// (open or iconified stacks, pending messages, sockets). The object model and the display fill it
// in; by default nothing keeps the engine, so the first pass quits.
typedef bool (*ZVEngineKeepRunningHook)();
extern ZVEngineKeepRunningHook ZVEngineKeepRunning;
// Waits for and dispatches events for at most the given seconds (the display's wait). Default:
// returns at once.
typedef void (*ZVEngineWaitHook)(double seconds);
extern ZVEngineWaitHook ZVEngineWait;
// The dispatcher's start-up step that ends engine open: 0 on success, otherwise the reason is in
// the result. The project loader's; tests replace it.
typedef int (*ZVEngineStartupStep)();
extern ZVEngineStartupStep ZVEngineDispatchStartup;

// ---- Engine globals set at initialisation -----------------------------------------------------

// The arguments after the program name, separated by single spaces: what the relaunch of a
// single instance hands to the running one. Made by the entry function.
extern ZVStringRef ZVEngineCommandTail;
extern uint16_t ZVEngineArgumentCounter;
extern ZVStringRef *ZVEngineOpenRequests;
extern int16_t ZVEngineOpenRequestCount;
extern double ZVEngineWaitInterval;
