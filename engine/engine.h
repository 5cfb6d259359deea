// The engine's life: initialisation on the start-up fiber (defaults, the system interface, the
// command-line options, the "$" globals, engine open and the dispatcher's start-up step), one
// pass of the main loop on the engine fiber, and the close on the main fiber. Also the fibers
// themselves: the engine fiber is replaced between passes whenever a script asks for another
// stack size, and the recursion check measures script depth against the running fiber's stack.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "platform/fiber.h"
#include "system/settings.h"
#include "system/stack_depth.h"

// The steps of the engine's life that reach out of the engine floor: making its fibers, the
// question and the wait of each main-loop pass, and the dispatcher's start-up step that ends engine
// open. Tests wire their own to run the engine's life without stacks, display or project.
class ZVEngineSteps
{
public:
    // A fiber of the stack size that runs entry with the context; false when it cannot be made.
    virtual bool CreateFiber(uint64_t stack_size, ZVPlatformFiberEntry entry, void *context, void *&r_fiber) = 0;
    // Whether the stacks or the display keep the engine running (iconified stacks and sockets
    // the main loop counts itself).
    virtual bool KeepRunning() = 0;
    // Waits for and dispatches events for at most the given seconds.
    virtual void Wait(double seconds) = 0;
    // 0 on success, otherwise the reason is in the result.
    virtual int DispatchStartup() = 0;

protected:
    ~ZVEngineSteps() = default;
};
extern ZVWired<ZVEngineSteps> ZVTheEngineSteps;

// The engine's own: platform fibers; an open stack or a message still waiting for its time keeps
// the engine running; the display's wait, which dispatches what arrives and returns on any event,
// then whatever other threads handed over meanwhile; the project loader's start-up step.
class ZVEngineOwnSteps final : public ZVEngineSteps
{
public:
    bool CreateFiber(uint64_t stack_size, ZVPlatformFiberEntry entry, void *context, void *&r_fiber) override;
    bool KeepRunning() override;
    void Wait(double seconds) override;
    int DispatchStartup() override;
};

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

bool ZVEngineInitialize(int argc, ZVStringRef *argv, ZVStringRef *envp);
void ZVEngineSetDefaults();
bool ZVEngineAddArgument(ZVStringRef argument);
bool ZVEngineOpen(int argc, ZVStringRef *argv, ZVStringRef *envp);
void ZVEngineRunOnce();
int ZVEngineClose();
// Set by the entry function when the process ends right after the close and no leak checker
// looks: the close then leaves to the process's end the memory that holds nothing else (the
// globals' values, the name constants); files, processes and sockets close as ever.
extern bool ZVEngineCloseLeavesMemory;

// ---- Engine globals set at initialisation -----------------------------------------------------

// The arguments after the program name, separated by single spaces: what the relaunch of a
// single instance hands to the running one. Made by the entry function.
extern ZVStringRef ZVEngineCommandTail;
extern uint16_t ZVEngineArgumentCounter;
extern ZVStringRef *ZVEngineOpenRequests;
extern int16_t ZVEngineOpenRequestCount;
extern double ZVEngineWaitInterval;
