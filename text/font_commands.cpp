// The script commands that start and stop using font files; the display loads and unloads
// the files.
#include "display/display.h"
#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "syntax/media_commands.h"
#include "text/font.h"

namespace
{

bool DisplayLoad(ZVStringRef path, bool globally, void *&r_handle)
{
    r_handle = nullptr;
    return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->LoadFont(path, globally, &r_handle);
}

bool DisplayUnload(ZVStringRef path, bool globally, void *handle)
{
    return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->UnloadFont(path, globally, handle);
}

void UseDisplayUnlessSet()
{
    if (!ZVFontHasFileLoader())
        ZVFontSetFileLoader(DisplayLoad, DisplayUnload);
}

} // namespace

void ZVTextExecStartUsingFont(ZVExecContext &ctxt, ZVStringRef path, bool globally)
{
    UseDisplayUnlessSet();
    ZVExecContextClearResult(ctxt);
    if (!ZVFontStartUsingFile(path, globally))
        ZVResultSetCString("can't load font file");
}

void ZVTextExecStopUsingFont(ZVExecContext &ctxt, ZVStringRef path)
{
    UseDisplayUnlessSet();
    ZVExecContextClearResult(ctxt);
    if (!ZVFontStopUsingFile(path))
        ZVResultSetCString("can't unload font file");
}
