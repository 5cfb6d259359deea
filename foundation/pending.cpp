// Temporary weak definitions of library functions whose owners have not defined them yet, so
// that everything links meanwhile. Each stub does the simplest sound thing; the owner's strong
// definition replaces it, and the stub is deleted in the same change.
#include "foundation/foundation.h"

// foundation/name.cpp
__attribute__((weak)) bool ZVNameInitialize(void) { return true; }
__attribute__((weak)) void ZVNameFinalize(void) {}
__attribute__((weak)) void __ZVNameDestroy(ZVNameRef name) {}
__attribute__((weak)) uint32_t __ZVNameHash(ZVNameRef name) { return 0; }
__attribute__((weak)) bool __ZVNameCopyDescription(ZVNameRef name, ZVStringRef &r_string) { return false; }

// foundation/locale.cpp
__attribute__((weak)) bool ZVLocaleInitialize(void) { return true; }
__attribute__((weak)) void ZVLocaleFinalize(void) {}

// foundation/string_format.cpp
__attribute__((weak)) bool ZVStringFormat(ZVStringRef &string, const char *format, ...) { return false; }
