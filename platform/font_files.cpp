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

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/replacement_file.h"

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

// The name of a thread of this process, "" when it is gone.
std::string ThreadName(const char *task)
{
    char path[300], name[32] = {};
    snprintf(path, sizeof path, "/proc/self/task/%s/comm", task);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    ssize_t got = read(fd, name, sizeof name - 1);
    close(fd);
    return std::string(name, got > 0 ? size_t(got) : 0);
}

// Whether the thread started less than a second ago.
bool ThreadIsNew(const char *task)
{
    char path[300], stat[1024] = {};
    snprintf(path, sizeof path, "/proc/self/task/%s/stat", task);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got = read(fd, stat, sizeof stat - 1);
    close(fd);
    // The start time, in clock ticks since boot, is the 20th field after the name's ")".
    const char *field = got > 0 ? strrchr(stat, ')') : nullptr;
    for (int k = 0; field != nullptr && k < 20; k++)
        field = strchr(field + 1, ' ');
    timespec now;
    if (field == nullptr || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return false;
    double started = strtod(field + 1, nullptr) / double(sysconf(_SC_CLK_TCK));
    return now.tv_sec + now.tv_nsec / 1e9 - started < 1.0;
}

// Whether a thread of Pango's font matching is alive: Pango names each "[pango] ..." as it
// starts; until then it bears its maker's name, so a new thread of this thread's name counts too.
bool FontThreadsAlive()
{
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    char self[32];
    snprintf(self, sizeof self, "%ld", long(gettid()));
    std::string own = ThreadName(self);
    bool alive = false;
    while (dirent *task = readdir(tasks))
    {
        if (task->d_name[0] == '.' || strcmp(task->d_name, self) == 0)
            continue;
        std::string name = ThreadName(task->d_name);
        if (name.compare(0, 7, "[pango]") == 0 || (!own.empty() && name == own && ThreadIsNew(task->d_name)))
        {
            alive = true;
            break;
        }
    }
    closedir(tasks);
    return alive;
}

// Pango matches and sorts the fonts of each new pattern in two threads of its own, which end in
// no set order. Each drops its reference to the pattern as it ends, and a drop that is the last
// takes the pattern out of the map's tables, which a change of the configuration clears at the
// same time (a crash in that thread). A sort asked for here and ended shows that the threads
// made before it have had their time; then what is still alive is waited for (two seconds at
// most: a thread that never ends must not hold the engine). The fontset asked for is held until
// the next change, so that its own threads never drop a last reference.
void WaitForFontMapThread(PangoFontMap *map)
{
    static PangoFontset *s_waited = nullptr;
    static unsigned s_count = 0;
    char family[32];
    snprintf(family, sizeof family, "zv-wait-%u", ++s_count); // one no cache holds
    PangoContext *context = pango_font_map_create_context(map);
    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, family);
    pango_font_description_set_size(description, 10 * PANGO_SCALE);
    PangoFontset *fontset =
        context != nullptr ? pango_font_map_load_fontset(map, context, description, pango_language_get_default())
                           : nullptr;
    // A character of the last private plane: no font has it, so every font of the sort is asked.
    PangoFont *font = fontset != nullptr ? pango_fontset_get_font(fontset, 0x10FFFD) : nullptr;
    if (font != nullptr)
        g_object_unref(font);
    pango_font_description_free(description);
    if (context != nullptr)
        g_object_unref(context);
    if (s_waited != nullptr)
        g_object_unref(s_waited);
    s_waited = fontset;
    const timespec step = {0, 500 * 1000};
    for (int i = 0; i < 4000 && FontThreadsAlive(); i++)
        nanosleep(&step, nullptr);
}

// The font map's thread reads the configuration's font sets while it sorts, so it must have
// ended its sorts before the application set changes (a change while it sorted crashed it now
// and then on a loaded machine). Answers the map to tell of the change, none without one.
PangoFcFontMap *QuietFontMap()
{
    PangoFontMap *map = pango_cairo_font_map_get_default();
    if (map == nullptr || !PANGO_IS_FC_FONT_MAP(map))
        return nullptr;
    WaitForFontMapThread(map);
    return PANGO_FC_FONT_MAP(map);
}

// Pango's font map keeps what it read of the configuration until it is told.
void FontMapChanged(PangoFcFontMap *map)
{
    if (map != nullptr)
        pango_fc_font_map_config_changed(map);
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
    PangoFcFontMap *map = QuietFontMap();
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
    FontMapChanged(map);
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
        PangoFcFontMap *map = QuietFontMap();
        Rebuild(FcConfigGetCurrent());
        FontMapChanged(map);
        return true;
    }
    return false;
}

namespace
{
// The user's font folder, made when missing.
bool UserFontFolder(std::string &r_folder)
{
    const char *data = getenv("XDG_DATA_HOME");
    const char *home = getenv("HOME");
    if (data != nullptr && *data == '/')
        r_folder = data;
    else if (home != nullptr && *home == '/')
        r_folder.assign(home).append("/.local/share");
    else
        return false;
    r_folder.append("/fonts");
    for (size_t slash = 1; slash != std::string::npos; slash = r_folder.find('/', slash + 1))
    {
        std::string part = r_folder.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return mkdir(r_folder.c_str(), 0755) == 0 || errno == EEXIST;
}

bool CopyInto(int from, ZVPlatformHandle to)
{
    char buffer[65536];
    for (;;)
    {
        ssize_t count = read(from, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < count;)
        {
            ssize_t written = write(to, buffer + done, size_t(count - done));
            if (written < 0 && errno != EINTR)
                return false;
            if (written > 0)
                done += written;
        }
    }
}
} // namespace

bool ZVPlatformFontFileInstallForUser(const char *path, char *&r_copy)
{
    r_copy = nullptr;
    std::string folder;
    const char *slash = path != nullptr ? strrchr(path, '/') : nullptr;
    if (slash == nullptr || slash[1] == 0 || !UserFontFolder(folder))
        return false;
    std::string target = folder + slash;
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0)
    {
        // The folder's own file is installed already; another of that name is the user's.
        char *resolved = realpath(target.c_str(), nullptr);
        bool same = resolved != nullptr && strcmp(resolved, path) == 0;
        free(resolved);
        return same;
    }
    int from = open(path, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    ZVPlatformReplacement *replacement = nullptr;
    bool copied = ZVPlatformReplacementCreate(target.c_str(), replacement) &&
                  CopyInto(from, ZVPlatformReplacementGetHandle(replacement));
    close(from);
    if (!copied)
    {
        if (replacement != nullptr)
            ZVPlatformReplacementDiscard(replacement);
        return false;
    }
    if (!ZVPlatformReplacementCommit(replacement, 0644))
        return false;
    r_copy = strdup(target.c_str());
    if (r_copy == nullptr)
    {
        unlink(target.c_str());
        return false;
    }
    return true;
}

bool ZVPlatformFontFileUninstallForUser(const char *copy)
{
    return copy == nullptr || unlink(copy) == 0 || errno == ENOENT;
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
