// The scrollbar control in its three styles: a scrollbar with arrows, track and thumb; a scale
// with a thumb and an optional value text; a progress bar. The same class serves as the
// embedded scrollbars of fields and groups. Values are doubles in a range that may descend;
// every scroll action goes through ZVScrollbarSetValue, which clamps, redraws and sends the
// scroll message with the position in the scrollbar's number format.
//
// Drawing is scrollbar_draw.cpp; properties and the stack-file record scrollbar_record.cpp.
#pragma once

#include <cstdint>

#include "stacks/control.h"
#include "display/theme.h"

// The scrollbar's use of the flags word.
constexpr uint32_t kZVScrollbarFlagHorizontal = 0x1;
constexpr uint32_t kZVScrollbarFlagOrientation = 0x7;
constexpr uint32_t kZVScrollbarFlagSaveValues = 0x4000;
constexpr uint32_t kZVScrollbarFlagScale = 0x8000;
constexpr uint32_t kZVScrollbarFlagHasRange = 0x10000;
constexpr uint32_t kZVScrollbarFlagShowValue = 0x20000;
constexpr uint32_t kZVScrollbarFlagProgress = 0x40000;

// The drag state bit.
constexpr uint32_t kZVScrollbarStateDragging = 0x2000;

// Scroll modes (one engine-wide value).
enum : uint8_t
{
    kZVScrollModeNone = 0,
    kZVScrollModeBeginning = 1,
    kZVScrollModeEnd = 2,
    kZVScrollModeLineDec = 3,
    kZVScrollModeLineInc = 4,
    kZVScrollModePageDec = 5,
    kZVScrollModePageInc = 6,
};
extern uint8_t ZVScrollMode;

constexpr double kZVScrollbarDefaultEnd = 65535.0;

class ZVScrollbar : public ZVControl
{
public:
    double thumbpos = 0;
    double thumbsize = 8192;
    double lineinc = 512;
    double pageinc = 8192;
    int16_t barthickness = 20;
    uint16_t nfwidth = 0, nfdigits = 0, nfmindigits = 0;
    ZVStringRef startstring = nullptr; // owned; none is empty
    ZVStringRef endstring = nullptr;   // owned; none is empty
    double startvalue = 0;
    double endvalue = kZVScrollbarDefaultEnd;
    uint8_t hover = 0;
    bool embedded = false;
    ZVControl *notifyowner = nullptr;
    // The pointer at the press and the position the drag started from.
    int16_t pressx = 0, pressy = 0;
    double dragorigin = 0;

    ZVScrollbar();
    ZVScrollbar(const ZVScrollbar &source);
    ~ZVScrollbar() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    void open() override;
    bool keydown(ZVStringRef text, uint32_t key) override;
    bool mousemove(int16_t x, int16_t y) override;
    void mouseleave() override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    void applyrect(const ZVRectangle &rect) override;
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    void getwidgetinfo(ZVWidgetInfo &r_info) override;
    void configurescrollbar(double position, double size, double line, double end) override;
    void setthumbpos(double position) override;
    double getthumbpos() override;
    void setscrollbarborder(uint8_t width) override;
};

ZVObject *ZVScrollbarNew();
// The scrollbar when the object is one, else none.
ZVScrollbar *ZVObjectAsScrollbar(ZVObject *object);

bool ZVScrollbarIsHorizontal(ZVScrollbar *scrollbar);
bool ZVScrollbarIsInactive(ZVScrollbar *scrollbar);
double ZVScrollbarGetThumbPos(ZVScrollbar *scrollbar);
// Position, thumb and page size, line increment and end; start 0; no message, no redraw.
void ZVScrollbarConfigure(ZVScrollbar *scrollbar, double position, double size, double line, double end);
void ZVScrollbarSetThumbPos(ZVScrollbar *scrollbar, double position);
// The border width, the rectangle growing or shrinking across the bar by the change on each side.
void ZVScrollbarSetBorderWidth(ZVScrollbar *scrollbar, uint8_t width);
void ZVScrollbarSetEmbedded(ZVScrollbar *scrollbar);
void ZVScrollbarSetNotifyOwner(ZVScrollbar *scrollbar, ZVControl *owner);
// Clamps the value into the range, redraws and sends the message (and "scrollbarDrag" after it
// when the script passed or did not handle it).
void ZVScrollbarSetValue(ZVScrollbar *scrollbar, double value, const char *message);
ZVRectangle ZVScrollbarGetBarRect(ZVScrollbar *scrollbar);
// The theme's widget for the style and shape: progress, slider, scrollbar, or little arrows for
// one too small to hold a track.
ZVThemeWidgetType ZVScrollbarWidgetType(ZVScrollbar *scrollbar);
// Whether the current theme draws the scrollbar; with it, the widget the theme is handed (its
// value record is shared by all scrollbars and valid until the next call).
bool ZVScrollbarIsThemed(ZVScrollbar *scrollbar);
ZVThemeWidget ZVScrollbarThemeWidget(ZVScrollbar *scrollbar);
ZVRectangle ZVScrollbarComputeThumb(ZVScrollbar *scrollbar, double value);
void ZVScrollbarComputeThickness(ZVScrollbar *scrollbar);
// The position in the number format (owned by the caller).
ZVStringRef ZVScrollbarFormatPosition(ZVScrollbar *scrollbar);
void ZVScrollbarRedraw(ZVScrollbar *scrollbar);

void ZVScrollbarsInitialize();
