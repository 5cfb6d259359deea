// The window system's own choosers over GTK: the file chooser (open, save, folder), the
// colour chooser, and the print and page-setup dialogs. Each runs modally above its owner
// window; while it runs the windows' events are not delivered, so the engine's windows see no
// input until it closes. Texts are UTF-8.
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

// The print and page-setup choices: what the dialogs start from and what they answer. Sizes
// are in points; page ranges are 1-based pairs, their count 0 for all pages, -1 for the current
// page and -2 for the selection.
constexpr uint32_t kZVPlatformPrintMaximumRanges = 64;

struct ZVPlatformPrintChoice
{
    char printer[128];
    bool to_file;
    char file[1024]; // UTF-8 path; empty for the dialog's own choice
    int32_t copies;
    bool collate;
    int32_t duplex; // 0 one-sided, 1 short edge, 2 long edge
    bool colors;
    bool landscape;
    double paper_width, paper_height;
    double margin_left, margin_top, margin_right, margin_bottom;
    int32_t range_count;
    int32_t ranges[kZVPlatformPrintMaximumRanges][2];
    bool chosen; // set when the dialog gave its choices (accepted, or applied without printing)
};

// Run the print dialog (printer, pages, copies, page setup) or the page-setup dialog (paper,
// orientation, margins) from the choice, which an accepted dialog updates: 0 accepted, 1
// cancelled, 2 when the dialog could not be shown.
int32_t ZVPlatformRunPrintDialog(ZVPlatformWindow *owner, ZVPlatformPrintChoice &x_choice);
int32_t ZVPlatformRunPageSetupDialog(ZVPlatformWindow *owner, ZVPlatformPrintChoice &x_choice);
