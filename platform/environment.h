// The engine's own copy of the environment. It is read from the process environment on first
// use and then changed only here: setenv is unsafe while other threads run, so the process
// environment is never written. Child processes get the engine's copy as their envp block.
// Safe to use from any thread. Texts made here are allocated with malloc and freed with free().
#pragma once

// False with ENOENT when the variable is not set; an empty variable gives "".
bool ZVPlatformEnvironmentGet(const char *name, char *&r_value);
// Names are non-empty and hold no "=" (EINVAL otherwise). A new variable comes last.
bool ZVPlatformEnvironmentSet(const char *name, const char *value);
// Succeeds whether or not the variable was set.
bool ZVPlatformEnvironmentUnset(const char *name);
// A snapshot of the whole environment as an envp block: "NAME=value" entries in order, ending
// with null, in one allocation that the caller frees with free().
bool ZVPlatformEnvironmentCreateBlock(char **&r_block);
