// Temporary weak definitions of library functions whose owners have not defined them yet, so
// that everything links meanwhile. Each stub does the simplest sound thing; the owner's strong
// definition replaces it, and the stub is deleted in the same change.
#include "foundation/foundation.h"
