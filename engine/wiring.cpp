// The one place where the floors meet. A lower floor that must call up declares a small
// abstract class for the concern; the floor that owns the work implements it; this file wires
// each implementation to its interface, from the ground floor up. An interface asked before
// it is wired stops the engine with its name (foundation/wired.h).
#include "engine/wiring.h"

#include "display/display_gtk.h"
#include "display/theme.h"
#include "engine/engine.h"
#include "images/image_pattern.h"
#include "modules/window_input.h"
#include "net/script_host.h"
#include "net/socket_table.h"
#include "stacks/control_effects.h"
#include "stacks/print_cards.h"
#include "stacks/stack_window_client.h"
#include "text/field_transfer.h"
#include "text/font_drawing.h"

void ZVEngineWire()
{
    // Platform: the window system's events and the drops on the engine's windows reach the
    // window display.
    static ZVGtkDisplayEvents s_platform_events;
    ZVThePlatformEventClient.Wire(&s_platform_events);
    static ZVGtkDisplayDrops s_platform_drops;
    ZVThePlatformDropClient.Wire(&s_platform_drops);

    // Graphics: the drawing contexts draw the image layer's patterns, the display's theme parts
    // and the text layer's fonts; the object model holds patterns in the image layer's cache;
    // printed pages size effect groups by the controls' bitmap effects.
    static ZVImageDrawingPatterns s_drawing_patterns;
    ZVTheDrawingPatterns.Wire(&s_drawing_patterns);
    static ZVDisplayThemePainter s_theme_painter;
    ZVTheThemePainter.Wire(&s_theme_painter);
    static ZVTextDrawingFonts s_drawing_fonts;
    ZVTheDrawingFonts.Wire(&s_drawing_fonts);
    static ZVImagePatternCache s_pattern_cache;
    ZVThePatternCache.Wire(&s_pattern_cache);
    static ZVControlPrintEffects s_print_effects;
    ZVThePrintEffects.Wire(&s_print_effects);

    // Display: the events of a stack's window reach the stack; the engine's drag and the input
    // method's composition reach the modules.
    static ZVStackWindowClient s_window_client;
    ZVTheWindowClient.Wire(&s_window_client);
    static ZVModuleWindowInput s_window_input;
    ZVTheWindowInputClient.Wire(&s_window_input);
    // The custom printer's text takes the text layer's platform fonts; rich text on
    // the clipboard converts through the text layer's styled text.
    static ZVTextPrinterFonts s_printer_fonts;
    ZVTheCustomPrinterFonts.Wire(&s_printer_fonts);
    static ZVFieldTransferStyles s_transfer_styles;
    ZVTheTransferStyles.Wire(&s_transfer_styles);
    // Print jobs lay out the stacks' cards.
    static ZVStackPrinterCards s_printer_cards;
    ZVThePrinterCards.Wire(&s_printer_cards);
    // Scripts in other languages run in the scripting host's environments; the wait sweeps
    // the network layer's sockets.
    static ZVNetScriptLanguages s_script_languages;
    ZVTheScriptLanguages.Wire(&s_script_languages);
    static ZVNetSocketSweep s_socket_sweep;
    ZVTheSocketSweep.Wire(&s_socket_sweep);

    ZVEngineInstallBaseServices();
}
