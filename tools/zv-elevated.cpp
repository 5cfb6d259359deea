// The elevated helper on its own: "zv-elevated -elevated-slaveXXXXXXXX" serves the process that
// started it exactly as the engine executable does with that tail. Tests start it in place of
// the engine (ZOVALIN_ELEVATION=none, ZOVALIN_ELEVATED_HELPER).
#include "system/elevated.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    return ZVElevatedLauncherMain(argv[1]);
}
