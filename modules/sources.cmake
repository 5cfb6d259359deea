# Regular expressions of the script language run on PCRE2's 16-bit library (opened when first
# used: platform/lazy_libraries.cmake), so patterns and subjects are the engine's own UTF-16 code
# units.
list(APPEND ZV_FLOOR_LIBS zv_loaded_late_headers)
