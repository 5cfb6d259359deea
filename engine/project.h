// Loading the embedded project: the dispatcher's start-up step in the installer build. The
// engine finds the ".project" section of its own executable file through the file's ELF
// section headers (or, when the section's length word is -1, reads the capsule from
// "<executable>.dat"), inflates the capsule, loads the main stack and the auxiliary stacks,
// checks the MD5 digest, runs the startup script on the main stack, and then opens the main
// stack. Every failure leaves a short reason in the result, which the start-up error box shows.
//
// The stacks, the scripts and the start-up go to the floors below through ZVProjectHost, so that
// the loader can be tested over stand-ins; engine/wiring.cpp wires the object model's.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "system/mode_hooks.h"
#include "system/stream.h"

class ZVStack;

// What the loader asks of the object model, the display and the engine.
class ZVProjectHost
{
public:
    // Reads a stack file from the stream into a new stack of the dispatcher; 0 on success.
    virtual int32_t ReadStack(ZVStreamHandle *stream, ZVStack *&r_stack) = 0;
    // Loads a further stack from the stream into the dispatcher, with no file name and no
    // path; 0 on success.
    virtual int32_t LoadStack(ZVStreamHandle *stream, ZVStack *&r_stack) = 0;
    // Runs native script text on the stack as the body of a temporary message handler; the
    // outcome does not matter.
    virtual void RunScript(ZVStack *stack, ZVStringRef statements) = 0;
    // Makes the stack the home stack and the default stack.
    virtual void SetHomeAndDefaultStack(ZVStack *stack) = 0;
    // The dispatcher's start folder (a native path, none when the current folder is empty)
    // and engine folder (the executable's folder).
    virtual void SetFolders(const char *start_folder, const char *engine_folder) = 0;
    virtual void ResetImageCache() = 0;
    // Realises the colours of the stack and its substacks.
    virtual void RealizeColors(ZVStack *stack) = 0;
    // Resets the display's cursors.
    virtual void ResetCursors() = 0;
    // The start-up message: "startUp" goes to the default stack's current card (the loader has
    // offered the start to a running copy already).
    virtual void SendStartup() = 0;
    // Whether the quit flag is set.
    virtual bool GetQuitFlag() = 0;
    // Opens the stack's window.
    virtual void OpenStack(ZVStack *stack) = 0;

protected:
    ~ZVProjectHost() = default;
};
extern ZVWired<ZVProjectHost> ZVTheProjectHost;

// The engine's answers: the stack files read the stacks, the dispatcher takes the folders, the
// home stack, the scripts and the start-up message, and the stack opens its own window.
// Resetting the image cache and realising the colours do nothing in this build.
class ZVProjectObjectModel final : public ZVProjectHost
{
public:
    int32_t ReadStack(ZVStreamHandle *stream, ZVStack *&r_stack) override;
    int32_t LoadStack(ZVStreamHandle *stream, ZVStack *&r_stack) override;
    void RunScript(ZVStack *stack, ZVStringRef statements) override;
    void SetHomeAndDefaultStack(ZVStack *stack) override;
    void SetFolders(const char *start_folder, const char *engine_folder) override;
    void ResetImageCache() override;
    void RealizeColors(ZVStack *stack) override;
    void ResetCursors() override;
    void SendStartup() override;
    // The engine's own quit flag.
    bool GetQuitFlag() override;
    void OpenStack(ZVStack *stack) override;
};

// The installer's main stack, as the mode hooks ask for it.
class ZVProjectMainStack final : public ZVModeProject
{
public:
    ZVStack *GetMainStack() override;
};

// Finds a section of the running executable by name: the first in table order whose name
// matches the first min(strlen(name), 8) bytes of name. The bytes stay mapped for the life of
// the process. False when there is none or the executable cannot be read.
bool ZVFindImageSection(const char *name, const uint8_t *&r_data, uint64_t &r_size);
// The same over the bytes of an ELF file: r_offset and r_size locate the section's data, which
// is checked to lie within the file.
bool ZVElfFindSection(const uint8_t *image, uint64_t image_size, const char *name, uint64_t &r_offset,
                      uint64_t &r_size);

// The failure texts of the project loader.
extern const char kZVProjectErrorCorrupted[];          // "installer corrupted"
extern const char kZVProjectErrorUnexpectedData[];     // "unexpected data encountered"
extern const char kZVProjectErrorPrologue[];           // "failed to read project prologue"
extern const char kZVProjectErrorChecksum[];           // "failed to read project checksum"
extern const char kZVProjectErrorChecksumMismatch[];   // "project checksum mismatch"
extern const char kZVProjectErrorStack[];              // "failed to read project stack"
extern const char kZVProjectErrorAuxiliaryStack[];     // "failed to read auxillary stack"
extern const char kZVProjectErrorStartupScript[];      // "failed to read startup script"
extern const char kZVProjectErrorUnrecognized[];       // "unrecognized section encountered"

// The longest stack or startup-script section the loader takes: a section is held whole in
// memory (a stack at a few times its size) before the digest after it can be checked, so a
// longer one fails with its section's text before any of it is read.
constexpr uint32_t kZVProjectMaximumSection = 64 * 1024 * 1024;

// Loads the project from the bytes of a ".project" section: a little-endian length word that
// counts itself, then the capsule; a length word of -1 reads "<executable_path>.dat" instead.
// The startup scripts run only once the whole capsule has been read up to and including its
// end section, and a digest has matched after each of them; a capsule that stops before its
// end section is "installer corrupted" and runs nothing.
// On success the main stack has been read and made the home and default stack and the
// startup script has run. On failure r_error is the text put into the result, or none when
// the failure has no text of its own (then the result is left as it was).
bool ZVProjectLoadFromSection(const uint8_t *section, uint64_t size, const char *executable_path,
                              ZVStack *&r_main_stack, const char *&r_error);
// Finds ".project" in the executable file and loads it as above.
bool ZVProjectLoadFromExecutable(const char *executable_path, ZVStack *&r_main_stack, const char *&r_error);

// The dispatcher's start-up step over the running executable: loads the project, then sends
// "startUp" and opens the main stack. 0 on success, 2 on failure with the reason in the
// result (see ZVModeGetStartupError).
int ZVDispatchStartup();
// The stack the last successful load made the main stack, or none.
ZVStack *ZVProjectGetMainStack();
