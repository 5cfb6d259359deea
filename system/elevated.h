// The elevated helper: a second copy of the engine started with administrator rights (through
// pkexec) that starts one program for the engine and hands over its standard handles. The two
// talk over local sockets in a folder only the engine's user can enter, named after the
// engine's process id and the eight hexadecimal digits of the helper's command tail; each side
// checks the other's credentials, and the helper serves only the process that started it.
//
// Messages are a uint32 byte count (little-endian) and that many bytes: from the engine the
// command line and then the environment block, both UTF-16LE (every string NUL-terminated,
// the block ending with one more NUL); from the helper "pipes ready" and then the child's
// process id (0 when it could not be started). The helper then waits for the engine to hang
// up, so that the child stays unreaped until the engine holds a pidfd of it.
//
// With the environment setting ZOVALIN_ELEVATION=none the helper is started without pkexec,
// through the same protocol (for tests); ZOVALIN_ELEVATED_HELPER then names the program to
// run in place of the engine's own executable.
#pragma once

#include <cstdint>

#include "platform/file.h"

// The helper's body: the command tail is "-elevated-slave" and eight hexadecimal digits.
// Answers the process's exit status.
int ZVElevatedLauncherMain(const char *tail);

// One message in or out; both fail unless every byte moved. The buffer is malloc'd, freed by
// the caller.
bool ZVElevatedPipeRead(ZVPlatformHandle pipe, uint8_t *&r_buffer, uint32_t &r_length);
bool ZVElevatedPipeWrite(uint32_t length, const void *bytes, ZVPlatformHandle pipe);

// The engine's side: starts the argument vector elevated with the environment block given
// (null: the engine's own). On success r_connection is the child's standard input, output and
// error, r_process_fd a pidfd of the child. r_denied tells a refused elevation.
bool ZVElevatedStart(const char *const *arguments, const char *const *environment, ZVPlatformHandle &r_connection,
                     int32_t &r_process_id, int32_t &r_process_fd, bool &r_denied);

// The environment a child of the helper gets: the system's PATH, the helper's own HOME, USER,
// LOGNAME and SHELL, and of the block only TERM, the language (LANG, LANGUAGE, LC_*, none a
// path), DISPLAY and XAUTHORITY. malloc'd, one block.
bool ZVElevatedCleanEnvironment(const char *const *environment, char **&r_clean);
