# The PNG codec links libpng 1.6.
pkg_check_modules(ZV_LIBPNG REQUIRED IMPORTED_TARGET libpng16)
list(APPEND ZV_FLOOR_LIBS PkgConfig::ZV_LIBPNG)
# The JPEG codec links libjpeg (the version 62 interface), the GIF codec giflib 5.
pkg_check_modules(ZV_LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
list(APPEND ZV_FLOOR_LIBS PkgConfig::ZV_LIBJPEG gif)
