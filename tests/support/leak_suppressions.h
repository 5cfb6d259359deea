// The leak checker's suppressions for test programs that use the platform's fonts: fontconfig
// keeps the patterns it matches in process-wide caches that it never frees, so the checker
// reports them at exit. Include this from exactly one file of a test program.
#pragma once

extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
