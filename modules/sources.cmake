# Regular expressions of the script language run on PCRE2's 16-bit library, so patterns and
# subjects are the engine's own UTF-16 code units.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
list(APPEND ZV_FLOOR_LIBS PkgConfig::PCRE2)
