// The Files module's opening and closing of child processes and its launching of programs,
// documents and URLs, over the process table and the system interface. Each needs the process
// category (error 681 otherwise); a failure that concerns the process is a text in the result.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

// The descriptors the launch statement names for its routines.
extern const ZVExecMethodInfo kZVFilesLaunchAppMethod;      // "Files.LaunchApp"
extern const ZVExecMethodInfo kZVFilesLaunchDocumentMethod; // "Files.LaunchDocument"
extern const ZVExecMethodInfo kZVFilesLaunchUrlMethod;      // "Files.LaunchUrl"

// Starts the process (the name is its command line) with the pipes the mode needs (0 append,
// 1 neither, 3 read, 4 write, 5 update) and records its encoding (0: native). "process is already
// open" when the name is in the table; "not opened" or "access denied" when it cannot start.
void ZVFilesExecOpenProcess(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding);
void ZVFilesExecOpenElevatedProcess(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding);
// Closes the process's pipes; the process runs on. "process is not open" for an unknown name.
void ZVFilesExecCloseProcess(ZVExecContext &ctxt, ZVNameRef name);
// Starts the program with the document (none: empty) as one more argument, without pipes.
void ZVFilesExecLaunchApp(ZVExecContext &ctxt, ZVNameRef application, ZVStringRef document);
// Hands the document or URL to the program the desktop opens it with.
void ZVFilesExecLaunchDocument(ZVExecContext &ctxt, ZVStringRef document);
void ZVFilesLaunchUrl(ZVExecContext &ctxt, ZVStringRef url);

// "Files.Shell": runs the command with the shell program ("shellcommand") and waits for it; the
// output, from native text with its line ends made LF, and the exit code in the result when it is
// not 0 (else the result is cleared). Error 541 when secure mode denies processes, 539 when the
// command cannot be run.
void ZVFilesEvalShell(ZVExecContext &ctxt, ZVStringRef command, ZVStringRef &r_output);
