// The script commands that start and stop using font files; the display loads and unloads
// the files.
#include "text/font_commands.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "script/exec_context.h"
#include "text/font.h"

bool ZVDisplayFontFiles::Load(ZVStringRef path, bool globally, void *&r_handle)
{
    r_handle = nullptr;
    return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->LoadFont(path, globally, &r_handle);
}

bool ZVDisplayFontFiles::Unload(ZVStringRef path, bool globally, void *handle)
{
    return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->UnloadFont(path, globally, handle);
}

namespace
{

// The path as the list keeps it: resolved when the system interface is there.
ZVStringRef Resolved(ZVStringRef path)
{
    ZVStringRef resolved = nullptr;
    if (ZVSystemObject != nullptr && ZVSystemResolvePath(path, resolved))
        return resolved;
    return ZVValueRetain(path);
}

} // namespace

void ZVTextExecStartUsingFont(ZVExecContext &ctxt, ZVStringRef path, bool globally)
{
    ZVExecContextClearResult(ctxt);
    ZVStringRef resolved = Resolved(path);
    if (!ZVFontStartUsingFile(resolved, globally))
        ZVResultSetCString("can't load font file");
    ZVValueRelease(resolved);
}

void ZVTextExecStopUsingFont(ZVExecContext &ctxt, ZVStringRef path)
{
    ZVExecContextClearResult(ctxt);
    ZVStringRef resolved = Resolved(path);
    if (!ZVFontStopUsingFile(resolved))
        ZVResultSetCString("can't unload font file");
    ZVValueRelease(resolved);
}
