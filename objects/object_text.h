// The text of objects whose text is their "text" property (a button's, an image's, a clip's),
// as chunks read and change it: a put into a piece of it sets the whole text back.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVObject;
struct ZVExecContext;

// The "text" property as text.
bool ZVObjectGetTextProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text);
// The same as the value the property gives, binary data left as it is rather than copied as text.
bool ZVObjectGetTextPropertyValue(ZVObject *object, ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_value);
// Replaces start..finish (held within the text) of the "text" property and sets it back.
bool ZVObjectPutTextProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start,
                             int32_t finish);
