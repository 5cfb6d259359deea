// The window display's fonts: font files loaded while the engine runs (over
// platform/font_files.h) and the language a font is for, which is the character set the font
// declares first, the Latin one before all others.
#include "display/display_gtk.h"

#include <climits>
#include <cstdlib>

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "platform/font_files.h"

namespace
{
// The code-page bits of a font and the engine's language numbers, in the order they are taken.
struct CodePageLanguage
{
    uint32_t bit;
    uint32_t language;
};

const CodePageLanguage kCodePageLanguages[] = {
    {0, 0},   // Latin 1
    {2, 7},   // Cyrillic
    {3, 12},  // Greek
    {5, 6},   // Hebrew
    {6, 5},   // Arabic
    {16, 14}, // Thai
    {17, 2},  // Japanese
    {18, 13}, // simplified Chinese
    {19, 4},  // Korean
    {20, 3},  // traditional Chinese
};

// The file's absolute native path as UTF-8 (malloc'd); none when there is no such file.
char *NativeFile(ZVStringRef path)
{
    ZVStringRef native = nullptr;
    char *text = nullptr;
    bool ok = ZVSystemObject != nullptr ? ZVSystemPathToNative(path, native) : (native = ZVValueRetain(path)) != nullptr;
    ok = ok && ZVStringConvertToUTF8String(native, text);
    ZVValueRelease(native);
    if (!ok)
        return nullptr;
    char *absolute = realpath(text, nullptr);
    free(text);
    return absolute;
}
} // namespace

namespace
{
// What a load hands back: the file's absolute path, which the unload takes the fonts out by (so
// a file renamed or removed meanwhile still goes), and the copy a global load made.
struct LoadedFont
{
    char *file;
    char *copy;
};
} // namespace

// A global load also puts a copy of the file in the user's font folder, where the user's other
// programs find it; unloading removes the copy again.
bool ZVGtkDisplay::LoadFont(ZVStringRef path, bool globally, void *extra)
{
    void **r_handle = static_cast<void **>(extra);
    LoadedFont *loaded = static_cast<LoadedFont *>(calloc(1, sizeof(LoadedFont)));
    if (loaded == nullptr)
        return false;
    loaded->file = NativeFile(path);
    bool ok = loaded->file != nullptr && (!globally || ZVPlatformFontFileInstallForUser(loaded->file, loaded->copy));
    if (ok && !ZVPlatformFontFileAdd(loaded->file))
    {
        ZVPlatformFontFileUninstallForUser(loaded->copy);
        ok = false;
    }
    if (!ok || r_handle == nullptr)
    {
        free(loaded->file);
        free(loaded->copy);
        free(loaded);
        return ok;
    }
    *r_handle = loaded;
    return true;
}

bool ZVGtkDisplay::UnloadFont(ZVStringRef path, bool globally, void *extra)
{
    LoadedFont *loaded = static_cast<LoadedFont *>(extra);
    if (loaded == nullptr || !ZVPlatformFontFileRemove(loaded->file))
        return false;
    ZVPlatformFontFileUninstallForUser(loaded->copy);
    free(loaded->file);
    free(loaded->copy);
    free(loaded);
    return true;
}

uint32_t ZVGtkDisplay::GetFontLanguage(ZVStringRef name)
{
    char *family = nullptr;
    if (!ZVStringConvertToUTF8String(name, family))
        return 0;
    uint32_t pages = ZVPlatformFontFamilyGetCodePages(family);
    free(family);
    for (const CodePageLanguage &row : kCodePageLanguages)
        if ((pages & (1u << row.bit)) != 0)
            return row.language;
    return 0;
}
