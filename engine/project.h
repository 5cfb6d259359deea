// Loading the embedded project: the dispatcher's start-up step in the installer build. The
// engine finds the ".project" section of its own executable file through the file's ELF
// section headers (or, when the section's length word is -1, reads the capsule from
// "<executable>.dat"), inflates the capsule, loads the main stack and the auxiliary stacks,
// checks the MD5 digest, runs the startup script on the main stack, and then opens the main
// stack. Every failure leaves a short reason in the result, which the start-up error box shows.
//
// The stacks and the script go up to the object model through ZVProjectServices, which the
// object model fills when it starts; until then every entry answers cleanly (a stack cannot be
// read, nothing runs, nothing opens).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"

class ZVStack;

// What the loader asks of the layers above it. An entry left empty keeps its default.
struct ZVProjectServices
{
    // Reads a stack file from the stream into a new stack of the dispatcher; 0 on success.
    // Default: fails.
    int32_t (*read_stack)(ZVStreamHandle *stream, ZVStack *&r_stack);
    // Loads a further stack from the stream into the dispatcher, with no file name and no
    // path; 0 on success. Default: fails.
    int32_t (*load_stack)(ZVStreamHandle *stream, ZVStack *&r_stack);
    // Runs native script text on the stack as the body of a temporary message handler; the
    // outcome does not matter. Default: does nothing.
    void (*run_script)(ZVStack *stack, ZVStringRef statements);
    // Makes the stack the home stack and the default stack. Default: does nothing.
    void (*set_home_and_default_stack)(ZVStack *stack);
    // The dispatcher's start folder (a native path, none when the current folder is empty)
    // and engine folder (the executable's folder). Default: does nothing.
    void (*set_folders)(const char *start_folder, const char *engine_folder);
    // Defaults of the four below: do nothing.
    void (*reset_image_cache)();
    // Realises the colours of the stack and its substacks.
    void (*realize_colors)(ZVStack *stack);
    // Resets the display's cursors and prepares the brush, eraser and spray cursors.
    void (*reset_cursors)();
    // The start-up message with the relaunch check: a running instance may take the start
    // over (then the process exits with 0); otherwise "startUp" goes to the default stack's
    // current card.
    void (*send_startup)();
    // Whether the quit flag is set. Default: the engine's quit flag.
    bool (*get_quit_flag)();
    // Opens the stack's window. Default: does nothing.
    void (*open_stack)(ZVStack *stack);
};

// Installs a layer's table: every entry it leaves empty keeps the default. None restores all
// defaults.
void ZVProjectServicesInstall(const ZVProjectServices *services);
const ZVProjectServices &ZVProjectServicesGet();
// Fills the entries the object model answers (the stack readers, the dispatcher's folders, home
// stack, scripts and start-up message) and the dispatcher's single-instance hand-over. Engine
// open calls it once the dispatcher exists.
void ZVProjectInstallObjectModel();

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
