// The one place where the floors meet. A lower floor that must call up declares a small
// abstract class for the concern; the floor that owns the work implements it; this file wires
// each implementation to its interface, from the ground floor up. An interface asked before
// it is wired stops the engine with its name (foundation/wired.h).
#include "engine/wiring.h"

#include "controls/button/button.h"
#include "controls/controls_install.h"
#include "controls/player/player.h"
#include "engine/engine.h"
#include "externals/external.h"
#include "modules/hc_import.h"
#include "modules/interface_effects.h"
#include "stacks/control_draw.h"
#include "stacks/redraw.h"
#include "stacks/stack_file.h"
#include "text/field.h"
#include "text/font_commands.h"

void ZVEngineWire()
{
    ZVEngineInstallBaseServices();

    // Stacks: the redraw draws the controls through their class and marks the stacks' update
    // regions.
    static ZVControlRedrawing s_control_redrawing;
    ZVTheRedrawControls.Wire(&s_control_redrawing);
    static ZVUpdateRegionMarks s_update_region_marks;
    ZVTheStackRedrawMarks.Wire(&s_update_region_marks);

    // Text: paragraphs are laid out with their field's settings; the display loads the font
    // files scripts use.
    static ZVFieldOwnSettings s_field_settings;
    ZVTheFieldSettingsLookup.Wire(&s_field_settings);
    static ZVDisplayFontFiles s_font_files;
    ZVTheFontFileLoader.Wire(&s_font_files);

    // Controls: the stack and text floors make their controls through the control classes, the
    // key tables of the open stacks activate buttons, and the players keep their movie windows
    // in their stack's window.
    static ZVControlClassFactory s_control_factory;
    ZVTheControlFactory.Wire(&s_control_factory);
    static ZVButtonKeyActivation s_button_activation;
    ZVTheButtonActivator.Wire(&s_button_activation);
    static ZVPlayerMovieWindows s_movie_windows;
    ZVTheStackWindowObserver.Wire(&s_movie_windows);

    // Modules: a card change plays the queued visual effects, and the stack-file reader hands
    // files of other programs' stacks to the importer.
    static ZVInterfaceEffectQueue s_effect_queue;
    ZVTheCardChangeEffects.Wire(&s_effect_queue);
    static ZVCardStackImporter s_foreign_stack_importer;
    ZVTheForeignStackImporter.Wire(&s_foreign_stack_importer);

    // Externals: a stack's externals are loaded into handler lists that answer its messages.
    static ZVExternalStackHandlers s_stack_externals;
    ZVTheStackExternals.Wire(&s_stack_externals);
}
