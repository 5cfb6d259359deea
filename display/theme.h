// The native theme: controls describe what they want drawn as a theme widget (a type, state
// bits, attributes and optional range or rectangle data) and ask the current theme to measure,
// hit-test or draw it. Drawing hands a theme element to the drawing context, which paints it on
// the screen, into a snapshot or into a print recording. There is one current theme, none at
// first; without one the controls draw their own look. Here the theme draws with the GTK style
// contexts of the current GTK theme (display/theme_gtk.cpp).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "graphics/drawing_context.h"
#include "script/exec_value.h"

class ZVDrawingContext;
typedef void *ZVWindowRef;

// The look-and-feel values ("Interface.LookAndFeel"; 3 has no word).
enum : uint16_t
{
    kZVLookAndFeelAppearanceManager = 1,
    kZVLookAndFeelMotif = 2,
    kZVLookAndFeelMacintosh = 4,
    kZVLookAndFeelWindows95 = 5,
};

// Widget types.
typedef int32_t ZVThemeWidgetType;
enum : ZVThemeWidgetType
{
    kZVThemeWidgetCheckBox = 2,
    kZVThemeWidgetPushButton = 3,
    kZVThemeWidgetBevelButton = 4,
    kZVThemeWidgetRadioButton = 5,
    kZVThemeWidgetComboBox = 6,
    kZVThemeWidgetComboBoxButton = 7,
    kZVThemeWidgetReadOnlyComboBox = 8,
    kZVThemeWidgetComboText = 9,
    kZVThemeWidgetComboDropButton = 10,
    kZVThemeWidgetTextField = 11,
    kZVThemeWidgetTextField2 = 12,
    kZVThemeWidgetTabPane = 14,
    kZVThemeWidgetTabItem = 15,
    kZVThemeWidgetTextFieldList = 16,
    kZVThemeWidgetTextFieldFrame = 17,
    kZVThemeWidgetTextFieldContent = 18,
    kZVThemeWidgetSpin = 19,
    kZVThemeWidgetSpinUp = 20,
    kZVThemeWidgetSpinDown = 21,
    kZVThemeWidgetSpinLeft = 22,
    kZVThemeWidgetSpinRight = 23,
    kZVThemeWidgetScrollbar = 24,
    kZVThemeWidgetTrackVertical = 25,
    kZVThemeWidgetTrackHorizontal = 26,
    kZVThemeWidgetArrowUp = 27,
    kZVThemeWidgetArrowDown = 28,
    kZVThemeWidgetArrowLeft = 29,
    kZVThemeWidgetArrowRight = 30,
    kZVThemeWidgetThumbVertical = 31,
    kZVThemeWidgetThumbHorizontal = 32,
    kZVThemeWidgetGripperVertical = 33,
    kZVThemeWidgetGripperHorizontal = 34,
    kZVThemeWidgetProgress = 44,
    kZVThemeWidgetProgressBar = 45,
    kZVThemeWidgetProgressBarVertical = 46,
    kZVThemeWidgetProgressChunk = 47,
    kZVThemeWidgetProgressChunkVertical = 48,
    kZVThemeWidgetSlider = 49,
    kZVThemeWidgetSliderTrackVertical = 50,
    kZVThemeWidgetSliderTrackHorizontal = 51,
    kZVThemeWidgetSliderThumbBottom = 52,
    kZVThemeWidgetSliderThumbRight = 53,
    kZVThemeWidgetTooltip = 54,
    kZVThemeWidgetGroupBox = 56,
    kZVThemeWidgetGroupBoxLast = 59,
    kZVThemeWidgetMenu = 60,
    kZVThemeWidgetShortScrollbarSpin = 61,
};

// State bits.
enum : int32_t
{
    kZVThemeStateDisabled = 0x01,
    kZVThemeStatePressed = 0x02,
    kZVThemeStateHilited = 0x04,
    kZVThemeStateDefault = 0x08,
    kZVThemeStateHover = 0x10,
    kZVThemeStateFocused = 0x20,
    kZVThemeStateSecond = 0x40,
};

// Attribute bits.
enum : int32_t
{
    kZVThemeAttributeTabFirst = 0x2000,
    kZVThemeAttributeVertical = 0x4000,
    kZVThemeAttributeTabLast = 0x8000,
};

// Active parts.
enum : int32_t
{
    kZVThemePartNone = 0,
    kZVThemePartInside = 1,
    kZVThemePartFirstArrow = 2,
    kZVThemePartSecondArrow = 3,
    kZVThemePartTrackBefore = 4,
    kZVThemePartTrackAfter = 5,
    kZVThemePartThumb = 6,
    kZVThemePartDropButton = 7,
    kZVThemePartTextArea = 8,
};

// Data kinds.
enum : int32_t
{
    kZVThemeDataNone = 0,
    kZVThemeDataRange = 1,
    kZVThemeDataRectangle = 4,
};

struct ZVThemeRange
{
    double start, position, end, thumbsize;
};

struct ZVThemeWidget
{
    ZVThemeWidgetType type;
    int32_t state;
    int32_t attributes;
    int32_t part;
    int32_t data_kind;
    const void *data;
    int32_t extra;
};

// Which rectangle a widget-rectangle request asks for.
enum : int32_t
{
    kZVThemeRectContent = 9,
    kZVThemeRectPart = 10,
};

// Element kinds handed to the drawing context.
enum : uint32_t
{
    kZVThemeElementWidget = 9,
    kZVThemeElementMenu = 10,
};

// The parts of a scrollbar or slider laid out along its length.
struct ZVThemeGeometry
{
    ZVRectangle first_arrow, track_before, thumb, track_after, second_arrow;
    bool too_short;
};

// A menu item as the theme draws it.
struct ZVThemeMenuItem
{
    bool separator;
    bool pressed;  // the pointer is on it with a button down, or it is the chosen entry
    bool disabled;
    uint8_t mark;  // 0 none, 1 check box, 2 radio button
    bool hilited;  // the mark is set
    bool cascade;  // it opens a submenu
};

// The parts of menus handed to the drawing context as menu elements (element kind 10).
enum : int32_t
{
    kZVThemeMenuBarBackground = 7,
    kZVThemeMenuBarItem = 8,
    kZVThemeMenuFrameInner = 9,
    kZVThemeMenuFrame = 10,
    kZVThemeMenuMark = 11,
    kZVThemeMenuMarkBackground = 12,
    kZVThemeMenuGutter = 13,
    kZVThemeMenuItemPart = 14,
    kZVThemeMenuSeparator = 15,
    kZVThemeMenuSubmenuArrow = 16,
};

class ZVTheme
{
public:
    virtual ~ZVTheme() {}
    // Whether the theme is usable.
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    // The theme's kind (6 the native theme) and the look and feel it reports.
    virtual int32_t GetKind() = 0;
    virtual uint16_t GetLookAndFeel() = 0;
    virtual int32_t GetMetric(int32_t index) = 0;
    virtual bool IsSupported(ZVThemeWidgetType type) = 0;
    virtual int32_t Reserved() { return 0; }
    // A rectangle of the widget (content, a part, or its natural size at the rectangle's origin);
    // false leaves the output unchanged.
    virtual bool GetWidgetRect(const ZVThemeWidget &widget, int32_t which, const ZVRectangle &rect,
                               ZVRectangle &r_rect) = 0;
    virtual bool DrawWidget(ZVDrawingContext *context, const ZVThemeWidget &widget, const ZVRectangle &rect) = 0;
    virtual int32_t HitTest(const ZVThemeWidget &widget, int16_t x, int16_t y, const ZVRectangle &rect) = 0;
    virtual bool HasFeature(uint32_t feature) = 0;
    // A menu colour as colour text; false for none.
    virtual bool GetMenuColor(const ZVThemeWidget &widget, int32_t index, ZVStringRef &r_color) = 0;
    virtual int32_t GetMenuMetric(int32_t index) = 0;
    // Gives a tooltip's window (the size of the rectangle) the outline of the themed tooltip
    // background; false when the theme does not.
    virtual bool ShapeTooltipWindow(ZVWindowRef, const ZVRectangle &) { return false; }
    virtual bool DrawTooltipBackground(ZVDrawingContext *context, const ZVRectangle &rect) = 0;
    virtual void SetTooltipTextColor(ZVDrawingContext *context) = 0;
    // The colour of a themed tooltip's text; false when the theme gives none.
    virtual bool GetTooltipTextColor(ZVColor &) { return false; }
    virtual int32_t GetGeneration() = 0;
    // The extra height of a tooltip's text lines.
    virtual uint16_t GetTooltipExtraHeight() { return 0; }
    // Focus borders and themed backgrounds: false lets the engine draw its own.
    virtual bool DrawFocusBorder(ZVDrawingContext *context, const ZVRectangle &rect) { return false; }
    // The theme's colours for the display's background and the system hilite colour; false
    // when it has none.
    virtual bool GetSystemColors(ZVColor &r_background, ZVColor &r_hilite) { return false; }
    virtual bool DrawBackground(ZVDrawingContext *context, const ZVRectangle &rect) { return false; }
    // Menus: false when the theme draws no menus (the engine draws its own).
    virtual bool DrawMenuFrame(ZVDrawingContext *context, const ZVRectangle &rect, bool gutter) { return false; }
    virtual bool DrawMenuBarBackground(ZVDrawingContext *context, const ZVRectangle &rect, bool active)
    {
        return false;
    }
    virtual bool DrawMenuBarItem(ZVDrawingContext *context, const ZVRectangle &rect, bool pressed, bool hover,
                                 bool disabled)
    {
        return false;
    }
    virtual bool DrawMenuItem(ZVDrawingContext *context, const ZVRectangle &rect, const ZVThemeMenuItem &item)
    {
        return false;
    }
};

// The current theme, or none.
extern ZVTheme *ZVCurrentTheme;

// The scrollbar and slider layouts and hit codes every theme shares. The thumb's minimum
// length comes from the theme; "proportionalthumbs" decides whether a larger thumb shows the
// visible share.
void ZVThemeScrollbarGeometry(const ZVThemeWidget &widget, const ZVRectangle &rect, int32_t minimum_thumb,
                              ZVThemeGeometry &r_geometry);
void ZVThemeSliderGeometry(const ZVThemeWidget &widget, const ZVRectangle &rect, int32_t thumb_width,
                           int32_t thumb_height, ZVThemeGeometry &r_geometry);
int32_t ZVThemeGeometryHitTest(const ZVThemeGeometry &geometry, int16_t x, int16_t y);

// Makes the theme of the window system and loads it; on success it becomes current and the look
// and feel becomes the one it reports. Without a window system (no user interface) there is
// none. Setting another look and feel drops it.
void ZVThemeInitialize();
void ZVThemeSetLookAndFeel(uint16_t look);
void ZVThemeFinalize();

// The drawing contexts' theme painter (graphics/drawing_context.h): once a theme of the window
// system has loaded, theme elements paint with its style contexts (display/theme_gtk.cpp), also
// after the theme is dropped again; before that a part draws nothing.
class ZVDisplayThemePainter final : public ZVThemePainter
{
public:
    bool DrawPart(ZVGfxContext *context, uint32_t kind, const ZVThemePartInfo &part) override;
    uint32_t PartSize() override;
};
