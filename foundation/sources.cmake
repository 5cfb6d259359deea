# The value library stands on ICU alone.
# Its collators and date names (ICU's i18n library) are opened when first used
# (platform/lazy_libraries.cmake).
list(APPEND ZV_FLOOR_LIBS ICU::uc ICU::data zv_loaded_late_headers)
