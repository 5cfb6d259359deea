// The window system's own choosers over GTK: the file chooser (open, save, folder) and the
// colour chooser. Each runs modally above its owner window; while it runs the windows' event
// handler is set aside, so the engine's windows see no input until it closes. Texts are UTF-8.
#pragma once

#include <cstdint>

struct ZVPlatformWindow;

struct ZVPlatformFileFilter
{
    const char *name;
    const char *patterns; // separated by ";"
};

enum class ZVPlatformFileDialogKind : uint8_t
{
    kOpen,
    kSave,
    kFolder,
};

struct ZVPlatformFileDialog
{
    ZVPlatformFileDialogKind kind = ZVPlatformFileDialogKind::kOpen;
    bool multiple = false;
    ZVPlatformWindow *owner = nullptr;
    const char *title = nullptr;
    const char *folder = nullptr; // the folder to start in, or none
    const char *name = nullptr;   // a save dialog's proposed file name, or none
    const ZVPlatformFileFilter *filters = nullptr;
    uint32_t filter_count = 0;
};

// Runs the chooser. True when the user accepted: the chosen paths joined by line feeds (a new
// buffer the caller frees with free()) and the index of the filter shown at the end (0 without
// filters). False when cancelled or the chooser could not be shown.
bool ZVPlatformRunFileDialog(const ZVPlatformFileDialog &dialog, char *&r_paths, uint32_t &r_filter);

// Runs the colour chooser from the colour (8-bit components), with the custom colours (0xRRGGBB
// each) offered beside the standard ones. True when a colour was chosen.
bool ZVPlatformRunColorDialog(ZVPlatformWindow *owner, const char *title, const uint8_t initial[3],
                              const uint32_t *custom, uint32_t custom_count, uint8_t r_chosen[3]);
