# The PNG codec links libpng 1.6.
pkg_check_modules(ZV_LIBPNG REQUIRED IMPORTED_TARGET libpng16)
list(APPEND ZV_ENGINE_LIBS PkgConfig::ZV_LIBPNG)
