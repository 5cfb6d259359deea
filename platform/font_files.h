// Font files the process draws with beside the installed fonts, and the code pages a family's
// font declares. Files come and go through fontconfig's application fonts; Pango's font map of
// the calling thread is told each time, so the next layout sees the change.
#pragma once

#include <cstdint>

// Adds the fonts of the file (UTF-8 path); false when the file holds no font fontconfig reads.
bool ZVPlatformFontFileAdd(const char *path);
// Takes the file's fonts out again; false when the file was not added.
bool ZVPlatformFontFileRemove(const char *path);

// Puts a copy of the font file in the user's font folder ($XDG_DATA_HOME/fonts, else
// ~/.local/share/fonts), where every program of the user finds it; r_copy is the copy's path
// (malloc'd), none when the file is that folder's own already. False when another file of the
// name is there, which is never replaced.
bool ZVPlatformFontFileInstallForUser(const char *path, char *&r_copy);
// Removes such a copy.
bool ZVPlatformFontFileUninstallForUser(const char *copy);

// The code pages of the OS/2 table of the font that draws the family (the one fontconfig
// matches for it): bit 0 Latin 1, 2 Cyrillic, 3 Greek, 5 Hebrew, 6 Arabic, 16 Thai, 17 Japanese,
// 18 simplified Chinese, 19 Korean, 20 traditional Chinese. 0 for a font without the table.
uint32_t ZVPlatformFontFamilyGetCodePages(const char *family);
