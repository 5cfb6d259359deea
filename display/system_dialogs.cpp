// The system dialogs behind answer file, ask file, answer folder and answer color. The filters
// are built as a list of strings, description then patterns, the way scripts write them; the
// platform's chooser gets them paired. "*.*" means every file, as scripts expect, whatever the
// name. The title shown is the command's title, or its prompt when it has none, since the
// chooser has no place of its own for a prompt.

#include "display/system_dialogs.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "display/display.h"
#include "display/display_gtk.h"
#include "display/window_client.h"
#include "foundation/foundation.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_encoding.h"
#include "platform/dialogs.h"

namespace
{

// Sizes both slot arrays and the loops of ZVWindowsDialogSetCustomColors and
// ZVWindowsDialogGetCustomColors, so the array a caller hands to either must hold at least this
// many records.
constexpr uint32_t kCustomColorCount = 16;
// The custom colours as 0xRRGGBB, 0 for an empty slot, and which slots are set.
uint32_t s_custom[kCustomColorCount] = {};
// Black packs to 0, the same value an empty slot holds, so a separate flag is needed to keep a
// stored black apart from no colour.
bool s_custom_set[kCustomColorCount] = {};
// The folder the folder dialog returned last, UTF-8; empty at first.
char *s_last_folder = nullptr;

constexpr int32_t kErrorCancelled = 1223; // the user closed the dialog without a choice
// Also returned when memory runs out or when the filters or the chosen path cannot be turned into
// strings, so it does not prove that the display is missing.
constexpr int32_t kErrorNoWindow = 1400;  // no chooser could be shown

// Takes over the caller's reference to the string whatever happens: stored on success, released on
// failure. Callers must not release it afterwards. The count rises only once the array has grown,
// so array and count stay fit for ZVSystemDialogFreeStrings even after a failure.
bool AppendString(ZVStringRef *&x_strings, uint32_t &x_count, ZVStringRef string)
{
    if (!ZVMemoryReallocate(x_strings, sizeof(ZVStringRef) * (size_t(x_count) + 1), x_strings))
    {
        ZVValueRelease(string);
        return false;
    }
    x_strings[x_count++] = string;
    return true;
}

bool AppendCString(ZVStringRef *&x_strings, uint32_t &x_count, const char *text)
{
    ZVStringRef string;
    return ZVStringCreateWithCString(text, string) && AppendString(x_strings, x_count, string);
}

bool AppendPiece(ZVStringRef *&x_strings, uint32_t &x_count, ZVStringRef text, uint32_t start, uint32_t length)
{
    ZVStringRef piece;
    return ZVStringCopySubstring(text, start, length, piece) && AppendString(x_strings, x_count, piece);
}

// If the second append fails, the description stays in the array; the filter builders free the
// partial list themselves.
bool AllFiles(ZVStringRef *&x_strings, uint32_t &x_count, const char *description)
{
    return AppendCString(x_strings, x_count, description) && AppendCString(x_strings, x_count, "*.*");
}

// UTF-8 of a string into the slot, a new buffer (ZVMemoryDeallocate); none for none.
void Utf8(ZVStringRef text, char *&r_bytes)
{
    // Cleared first, and again when the conversion fails, so the slot can go to ZVMemoryDeallocate
    // in every case.
    r_bytes = nullptr;
    if (text != nullptr && !ZVStringConvertToUTF8String(text, r_bytes))
        r_bytes = nullptr;
}

bool IsFolder(const char *path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat info;
    return path != nullptr && *path != '\0' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The owner of the dialogs: the default stack's window, when it has one.
ZVPlatformWindow *OwnerWindow()
{
    // Without a default stack the dialog is run with no owner.
    if (ZVDefaultStack == nullptr)
        return nullptr;
    return ZVDisplayPlatformWindow(ZVTheWindowClient.Get().StackWindow(ZVDefaultStack));
}

// The mouse buttons released during the dialog and the modifiers as they are now.
void FlushMouse()
{
    // Called after a cancelled dialog as well as after a choice, since the mouse and keys may have
    // changed either way.
    if (ZVDisplayCurrent == nullptr)
        return;
    ZVDisplayCurrent->FlushEvents(1);
    ZVDisplayCurrent->FlushEvents(2);
    ZVDisplayQueryModifiers();
}

// The initial folder and, for a save dialog, file name of an initial path (UTF-8, new buffers).
void SplitInitialPath(ZVStringRef initial, bool save, char *&r_folder, char *&r_name)
{
    // Both start as none, and each is set only when it was found. The two are independent: a save
    // path in a folder that does not exist still gives its file name.
    r_folder = r_name = nullptr;
    char *path;
    Utf8(initial, path);
    if (path == nullptr || *path == '\0')
    {
        ZVMemoryDeallocate(path);
        return;
    }
    // Backslashes become slashes before anything looks at the path, because stat and the search
    // for the last separator below know only "/". "docs\a.txt" is handled as "docs/a.txt".
    for (char *c = path; *c != '\0'; c++)
        if (*c == '\\')
            *c = '/';
    // A path that is itself a folder is used whole, and a save dialog then gets no name. The
    // buffer passes to r_folder, so it is not freed here.
    if (IsFolder(path))
    {
        r_folder = path;
        return;
    }
    char *slash = strrchr(path, '/');
    if (save)
    {
        // The name is copied before the path is cut. For "/a.txt" the cut below overwrites the
        // first letter of the name, so the order matters.
        const char *name = slash != nullptr ? slash + 1 : path;
        size_t length = strlen(name);
        if (length > 0 && ZVMemoryAllocate(length + 1, r_name))
            memcpy(r_name, name, length + 1);
    }
    // Cuts the path down to its folder: "/tmp/a.txt" becomes "/tmp". When the only slash is the
    // first character, the cut comes one place later, so "/a.txt" gives "/" and not an empty path.
    if (slash != nullptr)
    {
        *(slash == path ? slash + 1 : slash) = '\0';
        if (IsFolder(path))
        {
            r_folder = path;
            return;
        }
    }
    ZVMemoryDeallocate(path);
}

// A chosen path as a string of the engine (UTF-8 from the chooser).
bool StringOfUtf8(const char *text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                   kZVStringEncodingUTF8, false, r_string);
}

// Puts "Cancel" into the result for cancelling and for failures alike; only the returned code
// tells them apart. RunFileDialog and its wrappers ignore the boolean and return the code itself.
bool Fail(int32_t code, ZVStringRef &r_result)
{
    ZVStringCreateWithCString("Cancel", r_result);
    return code != 0;
}

// The file dialog over the filter strings.
int32_t RunFileDialog(ZVStringRef prompt, ZVStringRef title, ZVStringRef initial, const ZVStringRef *strings,
                      uint32_t string_count, uint32_t flags, ZVStringRef &r_paths, ZVStringRef &r_result)
{
    // Cleared before the first exit; each way out then stores either a chosen result or "Cancel".
    r_result = nullptr;
    if (ZVDisplayCurrent == nullptr || !ZVDisplayCurrent->HasFeature(1))
        return Fail(kErrorNoWindow, r_result), kErrorNoWindow;

    bool folder_only = (flags & kZVFileDialogFolder) != 0;
    bool save = (flags & kZVFileDialogSave) != 0;
    char *folder = nullptr, *name = nullptr;
    SplitInitialPath(initial, save, folder, name);
    // The remembered folder is used only by the folder dialog, and only when the initial path gave
    // no existing folder. It is copied because the local folder buffer is released with
    // ZVMemoryDeallocate below, while the remembered one stays in use.
    if (folder == nullptr && folder_only && s_last_folder != nullptr)
    {
        size_t length = strlen(s_last_folder);
        if (ZVMemoryAllocate(length + 1, folder))
            memcpy(folder, s_last_folder, length + 1);
    }
    char *shown;
    Utf8(title != nullptr && !ZVStringIsEmpty(title) ? title : prompt, shown);

    // The strings paired into filters; an odd last description gets "*.*".
    uint32_t pairs = folder_only ? 0 : (string_count + 1) / 2;
    ZVPlatformFileFilter *filters = nullptr;
    char **texts = nullptr;
    // Each pair needs one filter record and two text slots. Three strings give (3 + 1) / 2 = 2
    // pairs, hence 4 slots. A folder dialog has no pairs and allocates nothing.
    bool ok = pairs == 0 || (ZVMemoryAllocate(sizeof(ZVPlatformFileFilter) * pairs, filters) &&
                             ZVMemoryAllocate(sizeof(char *) * pairs * 2, texts));
    for (uint32_t i = 0; ok && i < pairs; i++)
    {
        // The filter records only point into these texts, so the texts must live until the dialog
        // has returned.
        Utf8(strings[2 * i], texts[2 * i]);
        // With an odd number of strings the last pair has no pattern string; the test keeps the
        // index inside the array.
        Utf8(2 * i + 1 < string_count ? strings[2 * i + 1] : nullptr, texts[2 * i + 1]);
        filters[i].name = texts[2 * i] != nullptr ? texts[2 * i] : "";
        filters[i].patterns = texts[2 * i + 1] != nullptr ? texts[2 * i + 1] : "*.*";
    }

    ZVPlatformFileDialog dialog;
    // The folder flag wins over the save flag when both are set.
    dialog.kind = folder_only ? ZVPlatformFileDialogKind::kFolder
                  : save      ? ZVPlatformFileDialogKind::kSave
                              : ZVPlatformFileDialogKind::kOpen;
    dialog.multiple = (flags & kZVFileDialogMultiple) != 0;
    dialog.owner = OwnerWindow();
    dialog.title = shown != nullptr ? shown : "";
    dialog.folder = folder;
    dialog.name = name;
    dialog.filters = filters;
    dialog.filter_count = ok ? pairs : 0;

    char *paths = nullptr;
    uint32_t chosen_filter = 0;
    int32_t code = ok ? 0 : kErrorNoWindow;
    // The chooser runs only when the filters were built; a false answer from it counts as
    // cancelled.
    if (ok && !ZVPlatformRunFileDialog(dialog, paths, chosen_filter))
        code = kErrorCancelled;
    FlushMouse();

    ZVStringRef result = nullptr;
    // r_paths is filled only when a choice was made, so a cancelled dialog leaves the caller's
    // value alone.
    if (code == 0 && StringOfUtf8(paths, r_paths))
    {
        // The filter index counts pairs, so the description is at twice the index: filter 1 is
        // described by strings[2]. The retain gives the caller its own reference, since
        // RunWithText and RunWithTypes free the strings after this returns.
        if ((flags & kZVFileDialogReportType) != 0 && chosen_filter < pairs)
            result = ZVValueRetain(strings[2 * chosen_filter]);
        else
            ZVStringCreateWithCString("", result);
        r_result = result;
        if (folder_only)
        {
            // This copy comes from strdup and is therefore released with free, unlike the buffers
            // made by ZVMemoryAllocate. It outlives the call and supplies the next folder dialog's
            // starting place.
            free(s_last_folder);
            s_last_folder = strdup(paths);
        }
    }
    else
    {
        // The user did choose, but the path could not be made into a string, so this is reported
        // as a failure and not as a cancel.
        if (code == 0)
            code = kErrorNoWindow;
        Fail(code, r_result);
    }
    free(paths);
    // Half of these slots may be none, where a string was missing or could not be converted; they
    // are released like the rest.
    for (uint32_t i = 0; texts != nullptr && i < pairs * 2; i++)
        ZVMemoryDeallocate(texts[i]);
    ZVMemoryDeallocate(texts);
    ZVMemoryDeallocate(filters);
    ZVMemoryDeallocate(shown);
    ZVMemoryDeallocate(folder);
    ZVMemoryDeallocate(name);
    return code;
}

int32_t RunWithText(ZVStringRef prompt, ZVStringRef title, ZVStringRef filter, ZVStringRef initial, uint32_t flags,
                    ZVStringRef &r_paths, ZVStringRef &r_result)
{
    ZVStringRef *strings = nullptr;
    uint32_t count = 0;
    // The builder frees its own partial list when it fails, so there is nothing to release on this
    // exit.
    if (!ZVSystemDialogFilterFromText(filter, strings, count))
        return Fail(kErrorNoWindow, r_result), kErrorNoWindow;
    int32_t code = RunFileDialog(prompt, title, initial, strings, count, flags, r_paths, r_result);
    ZVSystemDialogFreeStrings(strings, count);
    return code;
}

int32_t RunWithTypes(ZVStringRef prompt, ZVStringRef title, const ZVStringRef *types, uint32_t type_count,
                     ZVStringRef initial, uint32_t flags, ZVStringRef &r_paths, ZVStringRef &r_result)
{
    ZVStringRef *strings = nullptr;
    uint32_t count = 0;
    if (!ZVSystemDialogFilterFromTypes(types, type_count, strings, count))
        return Fail(kErrorNoWindow, r_result), kErrorNoWindow;
    // The report flag is forced on, so a dialog built from types answers with the description of
    // the chosen type whether or not the caller asked for it.
    int32_t code = RunFileDialog(prompt, title, initial, strings, count, flags | kZVFileDialogReportType, r_paths,
                                 r_result);
    ZVSystemDialogFreeStrings(strings, count);
    return code;
}

} // namespace

// Drops the array's reference on each string and then the array. A description retained by
// RunFileDialog as the result survives this.
void ZVSystemDialogFreeStrings(ZVStringRef *strings, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        ZVValueRelease(strings[i]);
    ZVMemoryDeallocate(strings);
}

bool ZVSystemDialogFilterFromText(ZVStringRef filter, ZVStringRef *&r_strings, uint32_t &r_count)
{
    r_strings = nullptr;
    r_count = 0;
    bool ok;
    uint32_t length = filter != nullptr ? ZVStringGetLength(filter) : 0;
    if (length == 0)
        ok = AllFiles(r_strings, r_count, "All Files (*.*)");
    else
    {
        uint32_t start = 0;
        bool separated = false;
        ok = true;
        // Runs one step past the last character, so that the end of the text closes the final
        // piece as a separator would. "Text,*.txt" gives "Text" at i = 4 and "*.txt" at i = 10.
        for (uint32_t i = 0; ok && i <= length; i++)
        {
            unichar_t c = i < length ? ZVStringGetCharAtIndex(filter, i) : 0;
            if (i < length && c != '\n' && c != ',')
                continue;
            // Set only by a real separator, not by the end of the text; this is what tells a lone
            // pattern from a list.
            separated = separated || i < length;
            // Empty pieces are appended too. Dropping one would shift the strings after it, and
            // descriptions would pair with the wrong patterns.
            ok = AppendPiece(r_strings, r_count, filter, start, i - start);
            start = i + 1;
        }
        // One pattern alone names itself.
        if (ok && !separated)
            ok = AppendPiece(r_strings, r_count, filter, 0, length);
    }
    if (!ok)
    {
        // A half-built list is not handed out: the strings gathered so far are freed and the
        // caller sees none and 0.
        ZVSystemDialogFreeStrings(r_strings, r_count);
        r_strings = nullptr;
        r_count = 0;
    }
    return ok;
}

bool ZVSystemDialogFilterFromTypes(const ZVStringRef *types, uint32_t count, ZVStringRef *&r_strings,
                                   uint32_t &r_count)
{
    r_strings = nullptr;
    r_count = 0;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
    {
        ZVRange *parts = nullptr;
        uint32_t part_count = 0;
        if (!ZVStringSplitIntoRanges(types[i], '|', kZVStringOptionCompareExact, parts, part_count))
        {
            ok = false;
            break;
        }
        // Only a type that is wholly empty is skipped. "|txt" has two parts and is kept, with an
        // empty description.
        bool skip = part_count == 0 || (part_count == 1 && parts[0].length == 0);
        ZVStringRef patterns = nullptr;
        if (!skip)
            ok = AppendPiece(r_strings, r_count, types[i], parts[0].offset, parts[0].length) &&
                 ZVStringCreateMutable(0, patterns);
        // The extensions, each "*." and the extension, joined by ";"; none gives "*.*".
        if (ok && !skip && part_count > 1 && parts[1].length > 0)
        {
            // Walks the second part in place, one step past its end so that the last extension is
            // closed too. "Text|txt,log" gives the description "Text" and the pattern string
            // "*.txt;*.log". Parts after the second are not read.
            uint32_t start = parts[1].offset, end = parts[1].offset + parts[1].length;
            for (uint32_t j = start; ok && j <= end; j++)
            {
                if (j < end && ZVStringGetCharAtIndex(types[i], j) != ',')
                    continue;
                ZVStringRef extension = nullptr;
                // The ";" is added only once the pattern string has content, so none stands before
                // the first extension.
                ok = ZVStringCopySubstring(types[i], start, j - start, extension) &&
                     (ZVStringIsEmpty(patterns) || ZVStringAppendNativeChar(patterns, ';')) &&
                     ZVStringAppendNativeChars(patterns, reinterpret_cast<const char_t *>("*."), 2) &&
                     ZVStringAppend(patterns, extension);
                if (extension != nullptr)
                    ZVValueRelease(extension);
                start = j + 1;
            }
        }
        else if (ok && !skip)
            ok = ZVStringAppendNativeChars(patterns, reinterpret_cast<const char_t *>("*.*"), 3);
        // From here the pattern string has one owner: AppendString takes it even when it fails,
        // and after an earlier failure it is released directly.
        if (patterns != nullptr)
        {
            if (ok)
                ok = AppendString(r_strings, r_count, patterns);
            else
                ZVValueRelease(patterns);
        }
        ZVMemoryDeallocate(parts);
    }
    // Reached with no types given or with all of them skipped, so the file dialog has at least one
    // filter to offer.
    if (ok && r_count == 0)
        ok = AllFiles(r_strings, r_count, "All Files");
    if (!ok)
    {
        ZVSystemDialogFreeStrings(r_strings, r_count);
        r_strings = nullptr;
        r_count = 0;
    }
    return ok;
}

int32_t ZVWindowsDialogAnswerFileWithFilter(ZVStringRef prompt, ZVStringRef title, ZVStringRef filter,
                                            ZVStringRef initial, uint32_t flags, ZVStringRef &r_paths,
                                            ZVStringRef &r_result)
{
    // The save flag is cleared here and set in the ask variants, so the command decides the kind
    // of dialog, whatever the caller's flags say.
    return RunWithText(prompt, title, filter, initial, flags & ~kZVFileDialogSave, r_paths, r_result);
}

int32_t ZVWindowsDialogAskFileWithFilter(ZVStringRef prompt, ZVStringRef title, ZVStringRef filter,
                                         ZVStringRef initial, uint32_t flags, ZVStringRef &r_paths,
                                         ZVStringRef &r_result)
{
    return RunWithText(prompt, title, filter, initial, flags | kZVFileDialogSave, r_paths, r_result);
}

int32_t ZVWindowsDialogAnswerFileWithTypes(ZVStringRef prompt, ZVStringRef title, const ZVStringRef *types,
                                           uint32_t count, ZVStringRef initial, uint32_t flags,
                                           ZVStringRef &r_paths, ZVStringRef &r_result)
{
    return RunWithTypes(prompt, title, types, count, initial, flags & ~kZVFileDialogSave, r_paths, r_result);
}

int32_t ZVWindowsDialogAskFileWithTypes(ZVStringRef prompt, ZVStringRef title, const ZVStringRef *types,
                                        uint32_t count, ZVStringRef initial, uint32_t flags, ZVStringRef &r_paths,
                                        ZVStringRef &r_result)
{
    return RunWithTypes(prompt, title, types, count, initial, flags | kZVFileDialogSave, r_paths, r_result);
}

int32_t ZVWindowsDialogAnswerFolder(ZVStringRef prompt, ZVStringRef title, ZVStringRef initial, uint32_t flags,
                                    ZVStringRef &r_path, ZVStringRef &r_result)
{
    // Passing no strings is fine because the folder flag, forced on here, brings the number of
    // pairs to 0. Multiple choice is cleared, so one folder is asked for.
    return RunFileDialog(prompt, title, initial, nullptr, 0, (flags | kZVFileDialogFolder) & ~kZVFileDialogMultiple,
                         r_path, r_result);
}

bool ZVWindowsDialogChooseColor(const ZVColor &initial, ZVStringRef title, bool &r_chosen, ZVColor &r_color)
{
    r_chosen = false;
    // The dialog works in 8 bits a channel, so the high byte of each 16-bit component is taken:
    // 0x8080 gives 0x80.
    const uint8_t start[3] = {uint8_t(initial.red >> 8), uint8_t(initial.green >> 8), uint8_t(initial.blue >> 8)};
    uint32_t custom[kCustomColorCount];
    uint32_t count = 0;
    // Packs the filled slots together without gaps. With slots 0 and 5 set, the dialog gets two
    // colours.
    for (uint32_t i = 0; i < kCustomColorCount; i++)
        if (s_custom_set[i])
            custom[count++] = s_custom[i];
    uint8_t chosen[3];
    char *shown;
    Utf8(title != nullptr && !ZVStringIsEmpty(title) ? title : nullptr, shown);
    if (ZVDisplayCurrent != nullptr && ZVDisplayCurrent->HasFeature(2) &&
        ZVPlatformRunColorDialog(OwnerWindow(), shown != nullptr ? shown : "Color", start, custom, count, chosen))
    {
        r_chosen = true;
        // Starts from the initial colour so that the fields the dialog does not supply keep their
        // values.
        r_color = initial;
        // Multiplying by 257 repeats the byte in both halves, which maps 255 to 65535 exactly and
        // 0x80 to 0x8080. Taking the high byte again returns the same 8-bit value.
        r_color.red = uint16_t(chosen[0] * 257);
        r_color.green = uint16_t(chosen[1] * 257);
        r_color.blue = uint16_t(chosen[2] * 257);
    }
    ZVMemoryDeallocate(shown);
    FlushMouse();
    return true;
}

void ZVWindowsDialogSetCustomColors(const ZVColor *colors)
{
    for (uint32_t i = 0; i < kCustomColorCount; i++)
    {
        // The three lowest flag bits must all be set; a record with only some valid components
        // counts as empty.
        s_custom_set[i] = (colors[i].flags & 7) == 7;
        s_custom[i] = s_custom_set[i] ? uint32_t(colors[i].red >> 8) << 16 | uint32_t(colors[i].green >> 8) << 8 |
                                            uint32_t(colors[i].blue >> 8)
                                      : 0;
    }
}

void ZVWindowsDialogGetCustomColors(ZVColor *r_colors)
{
    for (uint32_t i = 0; i < kCustomColorCount; i++)
    {
        // Zeroes the whole record first, so an empty slot comes back with flags 0 and is read as
        // empty if it is passed to the setter again.
        r_colors[i] = {};
        if (!s_custom_set[i])
            continue;
        r_colors[i].red = uint16_t(((s_custom[i] >> 16) & 0xFF) * 257);
        r_colors[i].green = uint16_t(((s_custom[i] >> 8) & 0xFF) * 257);
        r_colors[i].blue = uint16_t((s_custom[i] & 0xFF) * 257);
        r_colors[i].flags = 7;
    }
}
