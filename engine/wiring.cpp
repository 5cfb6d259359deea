// The one place where the floors meet. A lower floor that must call up declares a small
// abstract class for the concern; the floor that owns the work implements it; this file wires
// each implementation to its interface, from the ground floor up. An interface asked before
// it is wired stops the engine with its name (foundation/wired.h).
#include "engine/wiring.h"

#include "controls/button/button.h"
#include "controls/controls_install.h"
#include "controls/player/player.h"
#include "display/display_color_host.h"
#include "display/display_gtk.h"
#include "display/display_mode_windows.h"
#include "display/display_script_host.h"
#include "display/theme.h"
#include "engine/engine.h"
#include "engine/engine_hosts.h"
#include "engine/project.h"
#include "engine/relaunch.h"
#include "externals/external.h"
#include "images/image_pattern.h"
#include "modules/engine_exec.h"
#include "modules/global_properties.h"
#include "modules/filters.h"
#include "modules/hc_import.h"
#include "modules/interface_effects.h"
#include "modules/interface_functions.h"
#include "modules/message_box.h"
#include "modules/message_box_script_host.h"
#include "modules/pasteboard.h"
#include "modules/pasteboard_script_host.h"
#include "modules/window_input.h"
#include "net/alternate_languages.h"
#include "net/script_host.h"
#include "net/socket_table.h"
#include "objects/dispatcher_mode.h"
#include "objects/property_sets.h"
#include "objects/script_hosts.h"
#include "script/color_host.h"
#include "script/debugger_evaluation_retry.h"
#include "script/display_host.h"
#include "script/field_host.h"
#include "script/module_host.h"
#include "script/property_expression.h"
#include "script/screen_host.h"
#include "script/stack_host.h"
#include "script/syntax_services.h"
#include "script/system_hooks.h"
#include "stacks/control_draw.h"
#include "stacks/control_effects.h"
#include "stacks/object_hosts.h"
#include "stacks/object_references.h"
#include "stacks/print_cards.h"
#include "stacks/redraw.h"
#include "stacks/redraw_screen.h"
#include "stacks/stack_file.h"
#include "stacks/stack_mode.h"
#include "stacks/stack_script_host.h"
#include "stacks/stack_window_client.h"
#include "syntax/factories.h"
#include "system/mode_hooks.h"
#include "system/process.h"
#include "system/system_externals.h"
#include "text/field.h"
#include "text/field_script_host.h"
#include "text/field_transfer.h"
#include "text/font_commands.h"
#include "text/font_drawing.h"
#include "text/object_fonts.h"

namespace
{
// What the engine's open chooses of the display reaches these two.
ZVEngineDispatchHost s_dispatch;
ZVEngineErrorDialogQueue s_error_dialogs;
} // namespace

void ZVEngineWire()
{
    // Platform: the window system's events and the drops on the engine's windows reach the
    // window display.
    static ZVGtkDisplayEvents s_platform_events;
    ZVThePlatformEventClient.Wire(&s_platform_events);
    static ZVGtkDisplayDrops s_platform_drops;
    ZVThePlatformDropClient.Wire(&s_platform_drops);

    // System: the script core keeps the result and the errors, the Filters module encodes file
    // names, and the scripting host runs the other languages.
    static ZVScriptSystemHost s_script_system_host;
    ZVTheSystemScriptHost.Wire(&s_script_system_host);
    static ZVFiltersUrlEncoder s_url_encoder;
    ZVTheSystemUrlEncoder.Wire(&s_url_encoder);
    static ZVNetAlternateLanguages s_languages;
    ZVTheSystemLanguages.Wire(&s_languages);
    // The shell's command is waited for plainly.
    static ZVShellPlainWait s_shell_wait;
    ZVTheShellWait.Wire(&s_shell_wait);

    // The mode hooks: the script core makes the `_internal` statement, the stacks make stacks
    // and know their windows, the dispatcher knows the default and top stacks, the project loader
    // the installer's main stack, the current display the windows, and the message box refuses
    // the output.
    static ZVScriptModeLanguage s_mode_language;
    ZVTheModeLanguage.Wire(&s_mode_language);
    static ZVStackModeStacks s_mode_stacks;
    ZVTheModeStacks.Wire(&s_mode_stacks);
    static ZVDispatchModeDispatcher s_mode_dispatcher;
    ZVTheModeDispatcher.Wire(&s_mode_dispatcher);
    static ZVProjectMainStack s_mode_project;
    ZVTheModeProject.Wire(&s_mode_project);
    static ZVDisplayModeWindows s_mode_windows;
    ZVTheModeWindows.Wire(&s_mode_windows);
    static ZVMessageBoxVariable s_mode_message_box;
    ZVTheModeMessageBox.Wire(&s_mode_message_box);

    // Script core: the debugger the evaluation retry offers a failing step to; the display's
    // event loop, pending messages, moves and colour names (without an open display they answer
    // as the display without windows); the stacks and cards the script core and the object
    // model ask about, and the screen's redraw and lock; the fields' text; the transfer data's
    // keys, the message box, and the global property table with the date forms of the modules;
    // the syntax classes' factories the parsers make statements and expressions with.
    static ZVDebuggerEvaluationRetry s_retry;
    ZVTheEvaluationRetryHost.Wire(&s_retry);
    static ZVDisplayScriptHost s_display;
    ZVTheDisplayHost.Wire(&s_display);
    static ZVDisplayColorHost s_colors;
    ZVTheColorHost.Wire(&s_colors);
    static ZVStackScriptHost s_stacks;
    ZVTheStackHost.Wire(&s_stacks);
    static ZVRedrawScreen s_screen;
    ZVTheScreenHost.Wire(&s_screen);
    static ZVFieldScriptHost s_fields;
    ZVTheFieldHost.Wire(&s_fields);
    static ZVPasteboardScriptHost s_transfer_keys;
    ZVTheTransferKeysHost.Wire(&s_transfer_keys);
    static ZVMessageBoxScriptHost s_message_box;
    ZVTheMessageBoxHost.Wire(&s_message_box);
    static ZVModuleGlobalProperties s_global_properties;
    ZVTheGlobalPropertyHost.Wire(&s_global_properties);
    static ZVSyntaxFactories s_syntax;
    ZVTheSyntaxFactory.Wire(&s_syntax);
    // The object model answers for the selection, the front scripts, the library names, the
    // parent scripts, the weak handles and the debugger's lookups; the chunks' objects are looked
    // up in the stacks, and the chunks' roots that name an object by what the engine holds are
    // the Interface module's.
    static ZVObjectSelectionHost s_selection;
    ZVTheSelectionHost.Wire(&s_selection);
    static ZVObjectMessagePathHost s_message_path;
    ZVTheMessagePathHost.Wire(&s_message_path);
    static ZVDispatchLibraryNames s_library_names;
    ZVTheLibraryNameHost.Wire(&s_library_names);
    static ZVObjectParentScriptHost s_parent_scripts;
    ZVTheParentScriptHost.Wire(&s_parent_scripts);
    static ZVObjectWeakHandleHost s_weak_handles;
    ZVTheWeakHandleHost.Wire(&s_weak_handles);
    static ZVObjectDebuggerHost s_debugger_lookups;
    ZVTheDebuggerHost.Wire(&s_debugger_lookups);
    static ZVStackChunkLookups s_chunk_lookups;
    ZVTheChunkLookupHost.Wire(&s_chunk_lookups);
    static ZVInterfaceChunkRoots s_chunk_roots;
    ZVTheChunkRootHost.Wire(&s_chunk_roots);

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

    // Objects: custom properties are kept in the objects' own property sets; objects reach stacks
    // and cards through the stack layer; the selection's controls are the stack layer's and its
    // clipboard the pasteboard's; property changes redraw through the stack layer; an object's font
    // comes from the text layer's cache, and an object that goes closes its network sockets; the
    // dispatcher's library stacks are the Engine module's, its externals the externals layer's, and
    // its window ids, hand-over and error dialogs the engine's.
    static ZVPropertySetStore s_custom_properties;
    ZVTheCustomPropertyStore.Wire(&s_custom_properties);
    static ZVStackLayerObjectHost s_object_stacks;
    ZVTheObjectStackHost.Wire(&s_object_stacks);
    static ZVStackLayerSelectionHost s_selection_controls;
    ZVTheSelectionControlHost.Wire(&s_selection_controls);
    static ZVPasteboardSelectionHost s_selection_clipboard;
    ZVTheSelectionClipboardHost.Wire(&s_selection_clipboard);
    static ZVStackLayerRedrawHost s_object_redraws;
    ZVTheObjectRedrawHost.Wire(&s_object_redraws);
    static ZVTextObjectFontHost s_object_fonts;
    ZVTheObjectFontHost.Wire(&s_object_fonts);
    static ZVNetObjectSocketHost s_object_sockets;
    ZVTheObjectSocketHost.Wire(&s_object_sockets);
    static ZVEngineModuleLibraryHost s_dispatch_libraries;
    ZVTheDispatchLibraryHost.Wire(&s_dispatch_libraries);
    static ZVExternalsDispatchHost s_dispatch_externals;
    ZVTheDispatchExternalsHost.Wire(&s_dispatch_externals);
    ZVTheDispatchHost.Wire(&s_dispatch);
    ZVTheErrorDialogQueue.Wire(&s_error_dialogs);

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

    // Engine: the project loader reads and starts the project over the object model.
    static ZVProjectObjectModel s_project_host;
    ZVTheProjectHost.Wire(&s_project_host);
    // The engine's life runs on platform fibers, waits in the display and starts the project;
    // a running copy hands a second start's command line to the default stack.
    static ZVEngineOwnSteps s_engine_steps;
    ZVTheEngineSteps.Wire(&s_engine_steps);
    static ZVRelaunchStackReceiver s_relaunch_receiver;
    ZVTheRelaunchReceiver.Wire(&s_relaunch_receiver);
}

void ZVEngineWireOpenDisplay(bool windows)
{
    if (windows)
        s_dispatch.windows = true;
    s_error_dialogs.open = true;
}

void ZVEngineWireCloseDisplay() { s_error_dialogs.open = false; }
