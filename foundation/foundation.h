// The value library in one include: every public header of the foundation.
#pragma once

#include "foundation/types.h"
#include "foundation/memory.h"
#include "foundation/value.h"
#include "foundation/number.h"
#include "foundation/native_chars.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_encoding.h"
#include "foundation/string_format.h"
#include "foundation/array.h"
#include "foundation/list.h"
#include "foundation/set.h"
