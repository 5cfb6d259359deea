# The 2D graphics layer draws through Cairo; its regions are pixman's banded rectangle sets.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo pixman-1)
list(APPEND ZV_FLOOR_LIBS PkgConfig::CAIRO)
