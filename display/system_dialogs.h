// The system's file, folder and colour dialogs as the Dialog module asks for them: filters built
// from a filter text or from file types, the initial folder and file name taken from a path,
// the chosen paths in engine form, the sixteen custom colours kept for the process, and the mouse
// and modifier state read again after each dialog. The windows themselves are the platform's
// (platform/dialogs.h); each is owned by the default stack's window.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"

// File dialog flags.
enum : uint32_t
{
    kZVFileDialogSheet = 0x1,
    kZVFileDialogMultiple = 0x2,
    kZVFileDialogReportType = 0x4,
    kZVFileDialogSave = 0x8,
    kZVFileDialogFolder = 0x10,
};

// The filter strings of a filter text: description, patterns, description, patterns... (new
// strings in a new array, freed with ZVSystemDialogFreeStrings). No text gives "All Files
// (*.*)" and "*.*"; a text of one pattern (no line feed, no comma) is both description and
// pattern; otherwise each line feed and comma separates two strings.
bool ZVSystemDialogFilterFromText(ZVStringRef filter, ZVStringRef *&r_strings, uint32_t &r_count);
// The filter strings of file types "Description|ext,ext|...": the extensions become "*.ext"
// joined by ";", a type without extensions "*.*"; a type whose only part is empty is skipped;
// with none left, "All Files" and "*.*".
bool ZVSystemDialogFilterFromTypes(const ZVStringRef *types, uint32_t count, ZVStringRef *&r_strings,
                                   uint32_t &r_count);
void ZVSystemDialogFreeStrings(ZVStringRef *strings, uint32_t count);

// Each answers 0 with the chosen paths (several lines for a multiple choice) and the result
// (with kZVFileDialogReportType the chosen filter's description, else empty), or an error code
// with the result "Cancel" and the paths untouched. A missing prompt or title is empty.
int32_t ZVWindowsDialogAnswerFileWithFilter(ZVStringRef prompt, ZVStringRef title, ZVStringRef filter,
                                            ZVStringRef initial, uint32_t flags, ZVStringRef &r_paths,
                                            ZVStringRef &r_result);
int32_t ZVWindowsDialogAskFileWithFilter(ZVStringRef prompt, ZVStringRef title, ZVStringRef filter,
                                         ZVStringRef initial, uint32_t flags, ZVStringRef &r_paths,
                                         ZVStringRef &r_result);
int32_t ZVWindowsDialogAnswerFileWithTypes(ZVStringRef prompt, ZVStringRef title, const ZVStringRef *types,
                                           uint32_t count, ZVStringRef initial, uint32_t flags,
                                           ZVStringRef &r_paths, ZVStringRef &r_result);
int32_t ZVWindowsDialogAskFileWithTypes(ZVStringRef prompt, ZVStringRef title, const ZVStringRef *types,
                                        uint32_t count, ZVStringRef initial, uint32_t flags, ZVStringRef &r_paths,
                                        ZVStringRef &r_result);
// The folder dialog; with no initial folder it opens in the folder chosen last.
int32_t ZVWindowsDialogAnswerFolder(ZVStringRef prompt, ZVStringRef title, ZVStringRef initial, uint32_t flags,
                                    ZVStringRef &r_path, ZVStringRef &r_result);

// The colour dialog from the colour, titled so ("Color" when the title is none or empty);
// always true, with r_chosen false when cancelled.
bool ZVWindowsDialogChooseColor(const ZVColor &initial, ZVStringRef title, bool &r_chosen, ZVColor &r_color);
// Sixteen records; a record with its valid flags (7) set is kept, others leave the slot empty.
void ZVWindowsDialogSetCustomColors(const ZVColor *colors);
// Sixteen records: a kept colour with its components widened to 16 bits and flags 7, or zero.
void ZVWindowsDialogGetCustomColors(ZVColor *r_colors);
