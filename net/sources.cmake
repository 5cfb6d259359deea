# The scripting host runs JavaScript on Duktape.
pkg_check_modules(DUKTAPE REQUIRED IMPORTED_TARGET duktape)
list(APPEND ZV_ENGINE_LIBS PkgConfig::DUKTAPE)
