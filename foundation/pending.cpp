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


// foundation/locale.cpp (break iterators used by foundation/string.cpp)
#include "foundation/locale.h"
__attribute__((weak)) ZVLocaleRef ZVDefaultLocale = nullptr;
__attribute__((weak)) bool ZVLocaleGetBreakIterator(ZVLocaleRef locale, ZVBreakIteratorType kind, ZVBreakIteratorRef &r_iterator) { return false; }
__attribute__((weak)) bool ZVBreakIteratorSetText(ZVBreakIteratorRef iterator, ZVStringRef string) { return false; }
__attribute__((weak)) void ZVBreakIteratorRelease(ZVBreakIteratorRef iterator) {}
__attribute__((weak)) int32_t ZVBreakIteratorNext(ZVBreakIteratorRef iterator) { return -1; }
