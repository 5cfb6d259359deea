// The printer: the print settings scripts read and set, and print jobs (levels of open and
// close, pages, cards laid out on pages rows or columns first, anchors, links, bookmarks,
// cancel and reset) over a printer device that a concrete printer makes. What a job needs of
// cards and stacks comes through the card services, which the stack layer installs.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "graphics/drawing_context.h"

class ZVCard;

typedef int32_t ZVPrinterDeviceResult;
enum : ZVPrinterDeviceResult
{
    kZVPrinterDeviceOk = 0,
    kZVPrinterDeviceCancelled = 2,
    kZVPrinterDeviceError = 3,
};

typedef int32_t ZVPrinterStatus;
enum : ZVPrinterStatus
{
    kZVPrinterStatusOk = 0,
    kZVPrinterStatusCancelled = 1,
    kZVPrinterStatusFailed = 2,
};

enum : int32_t
{
    kZVPrinterOutputPreview = 0,
    kZVPrinterOutputDevice = 1,
    kZVPrinterOutputFile = 2,
    kZVPrinterOutputSystem = 4,
};

enum : int32_t
{
    kZVPrinterOrientationPortrait = 0,
    kZVPrinterOrientationReversePortrait = 1,
    kZVPrinterOrientationLandscape = 2,
    kZVPrinterOrientationReverseLandscape = 3,
};

enum : int32_t
{
    kZVPrinterRangesAll = 0,
    kZVPrinterRangesCurrent = -1,
    kZVPrinterRangesSelection = -2,
};

struct ZVPrinterRectangle
{
    double left, top, right, bottom;
};

struct ZVPrinterPageRange
{
    int32_t from, to;
};

class ZVPrinterDevice
{
public:
    virtual ~ZVPrinterDevice() {}
    virtual const char *GetError() = 0;
    virtual ZVPrinterDeviceResult Cancel() = 0;
    // Ends the current page.
    virtual ZVPrinterDeviceResult Show() = 0;
    virtual ZVPrinterDeviceResult Begin(const ZVPrinterRectangle &source, const ZVPrinterRectangle &destination,
                                        ZVDrawingContext *&r_context) = 0;
    virtual ZVPrinterDeviceResult End(ZVDrawingContext *context) = 0;
    virtual ZVPrinterDeviceResult Anchor(const char *name, double x, double y) = 0;
    virtual ZVPrinterDeviceResult Link(const char *target, const ZVPrinterRectangle &area, uint32_t kind) = 0;
    virtual ZVPrinterDeviceResult Bookmark(const char *title, double x, double y, int32_t depth, bool closed) = 0;
};

class ZVPrinter
{
public:
    virtual ~ZVPrinter() {}
    virtual void Initialize() = 0;
    virtual void Finalize() = 0;
    virtual bool SetName(const char *name) = 0;
    virtual bool SetSettings(const void *bytes, uint32_t size) = 0;
    virtual const char *GetName() = 0;
    virtual void GetSettings(void *&r_bytes, uint32_t &r_size) = 0;
    virtual void Sync() = 0;
    // 0 accepted, 1 cancelled, 2 failed.
    virtual int32_t ChoosePrinter(void *owner) = 0;
    virtual int32_t ChoosePaper(void *owner) = 0;
    virtual ZVPrinterDeviceResult CreateDevice(const char *title, ZVPrinterDevice *&r_device) = 0;
    virtual ZVPrinterDeviceResult DestroyDevice(ZVPrinterDevice *device) = 0;

    uint8_t dirty = 1;
    int32_t output_type = kZVPrinterOutputDevice;
    char *output_path = nullptr;
    char *print_command = nullptr;
    char *font_table = nullptr;
    ZVRectangle printable = {0, 0, 612, 792};
    int32_t features = 0;
    int32_t paper_width = 612, paper_height = 792;
    int32_t orientation = kZVPrinterOrientationPortrait;
    int32_t margin_left = 72, margin_top = 72, margin_right = 72, margin_bottom = 72;
    double paper_scale = 1.0;
    int32_t copies = 1;
    uint8_t collate = 0;
    char *title = nullptr;
    int32_t duplex = 0;
    uint8_t colors = 1;
    int32_t range_count = kZVPrinterRangesAll;
    ZVPrinterPageRange *ranges = nullptr;
    uint8_t card_borders = 0;
    int32_t row_gutter = 36, column_gutter = 36;
    double print_scale = 1.0;
    uint8_t rows_first = 1;

    int32_t open_depth = 0;
    int32_t layout_x = 0, layout_y = 0;
    int32_t layout_extent = 0; // the row height, or the column width
    char *error = nullptr;
    ZVPrinterStatus status = kZVPrinterStatusOk;
    int32_t page_number = 0;
    ZVPrinterDevice *device = nullptr;
};

// What a job needs of cards and stacks (stacks/print_cards.h).
class ZVPrinterCards
{
public:
    // The default stack's title, or its name; none without a stack.
    virtual const char *DefaultStackTitle() = 0;
    virtual ZVRectangle CardRectangle(ZVCard *card) = 0;
    // Goes to the card, answering the card shown before (none when it was the card already).
    virtual ZVCard *GoToCard(ZVCard *card) = 0;
    // The card after it (or the next marked one), none at the end of its stack.
    virtual ZVCard *NextCard(ZVCard *card, bool marked_only) = 0;
    // The card draws itself, its players told of the context.
    virtual void DrawCard(ZVCard *card, ZVDrawingContext *context, const ZVRectangle &source) = 0;
    // The global printing flag; answers the old one.
    virtual bool SetPrinting(bool printing) = 0;

protected:
    ~ZVPrinterCards() = default;
};
extern ZVWired<ZVPrinterCards> ZVThePrinterCards;

// The printer of a display without a user interface: it keeps its settings, but no job can
// open and the dialogs cannot open.
ZVPrinter *ZVPrinterCreateNull();

// Life cycle.
void ZVPrinterInitialize(ZVPrinter *printer);
void ZVPrinterFinalize(ZVPrinter *printer);

// Settings. The text setters copy; false only when memory runs out or the value is refused.
void ZVPrinterSetName(ZVPrinter *printer, const char *name);
void ZVPrinterSetSettings(ZVPrinter *printer, const void *bytes, uint32_t size);
bool ZVPrinterSetOutput(ZVPrinter *printer, int32_t type, const char *path);
bool ZVPrinterSetPrintCommand(ZVPrinter *printer, const char *command);
bool ZVPrinterSetFontTable(ZVPrinter *printer, const char *table);
bool ZVPrinterSetTitle(ZVPrinter *printer, const char *title);
void ZVPrinterSetPrintableRectangle(ZVPrinter *printer, const ZVRectangle &rect);
ZVRectangle ZVPrinterGetPrintableRectangle(ZVPrinter *printer);
void ZVPrinterSetFeatures(ZVPrinter *printer, int32_t features);
int32_t ZVPrinterGetFeatures(ZVPrinter *printer);
void ZVPrinterSetPaperSize(ZVPrinter *printer, int32_t width, int32_t height);
void ZVPrinterSetOrientation(ZVPrinter *printer, int32_t orientation);
// A scale of 0 or below (or not a number) is refused: false, the scale unchanged.
bool ZVPrinterSetPaperScale(ZVPrinter *printer, double scale);
void ZVPrinterSetCopies(ZVPrinter *printer, int32_t copies);
void ZVPrinterSetCollate(ZVPrinter *printer, bool collate);
void ZVPrinterSetDuplex(ZVPrinter *printer, int32_t duplex);
void ZVPrinterSetColors(ZVPrinter *printer, bool colors);
// Count 0 all pages, -1 the current page, -2 the selection; the pairs are copied and sorted.
bool ZVPrinterSetPageRanges(ZVPrinter *printer, int32_t count, const ZVPrinterPageRange *ranges);
void ZVPrinterSetMargins(ZVPrinter *printer, int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVPrinterSetCardBorders(ZVPrinter *printer, bool borders);
void ZVPrinterSetRowsFirst(ZVPrinter *printer, bool rows_first);
void ZVPrinterSetGutters(ZVPrinter *printer, int32_t rows, int32_t columns);
// Negative scales are ignored.
void ZVPrinterSetPrintScale(ZVPrinter *printer, double scale);
// The page in points at the paper scale, turned for the landscape orientations.
ZVRectangle ZVPrinterGetPageSize(ZVPrinter *printer);
bool ZVPrinterIsPageInRanges(ZVPrinter *printer, int32_t page);
// The whole pixels an area of a card covers, within the rectangle's fields.
ZVRectangle ZVPrinterPixelBounds(const ZVPrinterRectangle &area);

// The system dialogs, only when "systemprintselector" is on and the display has them: "" when
// accepted, "cancel", or "unable to open dialog"; otherwise the text that only system dialogs
// are supported.
const char *ZVPrinterChoosePrinter(ZVPrinter *printer, void *owner);
const char *ZVPrinterChoosePaper(ZVPrinter *printer, void *owner);

// Jobs; each reports its status into the result ("", "Cancel" or the error).
void ZVPrinterOpen(ZVPrinter *printer, bool cancelled);
void ZVPrinterClose(ZVPrinter *printer);
void ZVPrinterCancel(ZVPrinter *printer);
void ZVPrinterReset(ZVPrinter *printer);
void ZVPrinterDoBreak(ZVPrinter *printer);
void ZVPrinterDoAnchor(ZVPrinter *printer, const char *name, int32_t x, int32_t y);
void ZVPrinterDoLink(ZVPrinter *printer, const char *target, const ZVRectangle &area, uint32_t kind);
void ZVPrinterDoBookmark(ZVPrinter *printer, const char *title, int32_t x, int32_t y, int32_t depth, bool closed);
void ZVPrinterDoPrintRect(ZVPrinter *printer, ZVCard *card, const ZVRectangle &source,
                          const ZVRectangle &destination);
// Count cards from the first (stopping at the end of its stack); without a rectangle each card's own.
void ZVPrinterPrintCardsFrom(ZVPrinter *printer, ZVCard *first, int32_t count, const ZVRectangle *rect,
                             bool marked_only);
// The next place for a card of width × height; true when it asks for a new page first.
bool ZVPrinterChooseNextPlace(ZVPrinter *printer, int32_t width, int32_t height, ZVRectangle &r_place);
