// Three property value types whose text needs more than a number or an enumeration word: a
// colour that remembers the name it was given ("Interface.NamedColor"), the backdrop (none, a
// colour or a pattern image id: "Interface.Backdrop") and the stack-file format version
// ("Interface.StackFileVersion"). Each is a custom type record whose parse, format and free
// the property conversions call.
#pragma once

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/module_services.h"

// A colour and, when it was given by name, that name (owned, one reference; none otherwise).
struct ZVNamedColor
{
    ZVStringRef name;
    ZVColor color;
};

typedef uint32_t ZVBackdropKind;
enum : ZVBackdropKind
{
    kZVBackdropKindNone = 0,
    kZVBackdropKindColor = 1,
    kZVBackdropKindPattern = 2,
};

struct ZVBackdrop
{
    ZVBackdropKind kind;
    union
    {
        ZVNamedColor color; // kind 1
        uint32_t pattern;   // kind 2: the pattern image id
    };
};

// Flags of a colour whose red, green and blue are all set.
constexpr uint8_t kZVColorFlagsAll = 7;

enum : uint16_t
{
    kZVExecErrorBadColor = 415,
    kZVExecErrorBadStackFileVersion = 632,
};

// Stack-file versions: major * 1000 + minor * 100 + patch * 10.
enum : uint32_t
{
    kZVStackFileVersionMinimum = 2400,
    kZVStackFileVersionMaximumBelow7 = 6998,
    kZVStackFileVersion7 = 7000,
};

extern const ZVExecCustomTypeInfo ZVNamedColorTypeInfo;       // "Interface.NamedColor", 16 bytes
extern const ZVExecCustomTypeInfo ZVBackdropTypeInfo;         // "Interface.Backdrop", 20 bytes
extern const ZVExecCustomTypeInfo ZVStackFileVersionTypeInfo; // "Interface.StackFileVersion", 4 bytes

// An empty text gives the empty string as name and leaves the colour as the caller set it;
// otherwise the display reads the text (a colour name, "r,g,b" or a palette index) and the
// flags become 7. A text that is no colour is execution error 415.
void ZVColorPropertyParse(ZVExecContext &ctxt, ZVStringRef text, ZVNamedColor &r_color);
// The name when there is one, else "%d,%d,%d" of the high bytes. A failure sets status 0.
bool ZVColorPropertyFormat(ZVExecContext &ctxt, const ZVNamedColor &color, ZVStringRef &r_text);
void ZVColorPropertyFree(ZVExecContext &ctxt, ZVNamedColor &color);
// Names compared without regard to case when a has one; else both unnamed with equal red,
// green and blue.
bool ZVColorPropertyIsEqual(const ZVNamedColor &a, const ZVNamedColor &b);

// Empty or "none": kind 0; a number: kind 2 (kind 0 for 0); else a named colour (kind 1), the
// backdrop left as it was when the colour reported an error.
void ZVBackdropPropertyParse(ZVExecContext &ctxt, ZVStringRef text, ZVBackdrop &r_backdrop);
// "none", the colour's text, or the pattern id; an unknown kind sets status 0.
bool ZVBackdropPropertyFormat(ZVExecContext &ctxt, const ZVBackdrop &backdrop, ZVStringRef &r_text);
void ZVBackdropPropertyFree(ZVExecContext &ctxt, ZVBackdrop &backdrop);

// "major.minor[.patch]"; accepted are 2400 to 6998 and 7000, anything else is error 632.
void ZVStackFileVersionParse(ZVExecContext &ctxt, ZVStringRef text, uint32_t &r_version);
// "%d.%d.%d" when the patch digit is not 0, else "%d.%d".
bool ZVStackFileVersionFormat(ZVExecContext &ctxt, uint32_t version, ZVStringRef &r_text);
void ZVStackFileVersionFree(ZVExecContext &ctxt, uint32_t &version);
