// The line ends of text files: the engine's text ends its lines with LF alone; text files may
// end them with CR LF, LF CR or CR, and this platform writes LF.
#pragma once

#include "foundation/types.h"

// Text files on this platform end their lines with LF, so writing keeps the text as it is.
bool ZVTextToNativeLineEndings(ZVStringRef string, ZVStringRef &r_string);
// CR LF, LF CR and lone CR each become LF; U+2028 becomes VT and U+2029 LF.
bool ZVTextFromNativeLineEndings(ZVStringRef string, ZVStringRef &r_string);
