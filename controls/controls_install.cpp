// The control classes register their property tables and record hooks, and make the controls
// the floors below ask for.
#include "controls/controls_install.h"

#include "controls/button/button.h"
#include "controls/color_palette/color_palette.h"
#include "controls/eps/eps.h"
#include "controls/graphic/graphic.h"
#include "controls/magnifier/magnifier.h"
#include "controls/player/player.h"
#include "controls/scrollbar/scrollbar.h"
#include "stacks/control.h"

void ZVControlsInitialize()
{
    ZVControlBaseInitialize();
    ZVButtonsInitialize();
    ZVScrollbarsInitialize();
    ZVGraphicsInitialize();
    ZVPlayersInitialize();
    ZVEPSInitialize();
    ZVColorPalettesInitialize();
    ZVMagnifiersInitialize();
}

ZVObject *ZVControlClassFactory::NewButton() { return ZVButtonNew(); }
ZVObject *ZVControlClassFactory::NewScrollbar() { return ZVScrollbarNew(); }
ZVObject *ZVControlClassFactory::NewGraphic() { return ZVGraphicNew(); }
ZVObject *ZVControlClassFactory::NewPlayer() { return ZVPlayerNew(); }
