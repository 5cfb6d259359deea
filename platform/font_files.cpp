// Font files over fontconfig. Fontconfig can add a file to its application fonts but cannot take
// one out, so removing a file clears the application set and adds back the files still in use,
// which this file keeps in the order they came.
#include "platform/font_files.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdlib>
#include <cstring>

namespace
{
struct AddedFile
{
    AddedFile *next;
    char *path;
};
AddedFile *s_added = nullptr; // oldest first

int ApplicationFontCount(FcConfig *config)
{
    FcFontSet *set = FcConfigGetFonts(config, FcSetApplication);
    return set != nullptr ? set->nfont : 0;
}

// Pango's font map keeps what it read of the configuration until it is told.
void FontMapChanged()
{
    PangoFontMap *map = pango_cairo_font_map_get_default();
    if (map != nullptr && PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
}

// The application set made again from the files still in use.
void Rebuild(FcConfig *config)
{
    FcConfigAppFontClear(config);
    for (AddedFile *file = s_added; file != nullptr; file = file->next)
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(file->path));
}
} // namespace

bool ZVPlatformFontFileAdd(const char *path)
{
    if (path == nullptr || *path == 0 || !FcInit())
        return false;
    FcConfig *config = FcConfigGetCurrent();
    AddedFile *file = static_cast<AddedFile *>(malloc(sizeof(AddedFile)));
    char *copy = strdup(path);
    int before = ApplicationFontCount(config);
    // A file that adds no font is no font file: the set is put back as it was.
    bool added = file != nullptr && copy != nullptr &&
                 FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(path)) &&
                 ApplicationFontCount(config) > before;
    if (!added)
    {
        if (file != nullptr && copy != nullptr && ApplicationFontCount(config) != before)
            Rebuild(config);
        free(file);
        free(copy);
        return false;
    }
    *file = {nullptr, copy};
    AddedFile **link = &s_added;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = file;
    FontMapChanged();
    return true;
}

bool ZVPlatformFontFileRemove(const char *path)
{
    if (path == nullptr)
        return false;
    for (AddedFile **link = &s_added; *link != nullptr; link = &(*link)->next)
    {
        if (strcmp((*link)->path, path) != 0)
            continue;
        AddedFile *file = *link;
        *link = file->next;
        free(file->path);
        free(file);
        Rebuild(FcConfigGetCurrent());
        FontMapChanged();
        return true;
    }
    return false;
}

uint32_t ZVPlatformFontFamilyGetCodePages(const char *family)
{
    if (family == nullptr || !FcInit())
        return 0;
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr)
        return 0;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return 0;
    uint32_t pages = 0;
    FcChar8 *file = nullptr;
    int index = 0;
    FT_Library library = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && FT_Init_FreeType(&library) == 0)
    {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FT_Face face = nullptr;
        if (FT_New_Face(library, reinterpret_cast<const char *>(file), index, &face) == 0)
        {
            const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            if (os2 != nullptr && os2->version != 0xFFFF)
                pages = uint32_t(os2->ulCodePageRange1);
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    FcPatternDestroy(match);
    return pages;
}
