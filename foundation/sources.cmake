# The value library stands on ICU alone (linked as the top CMakeLists says).
list(APPEND ZV_FLOOR_LIBS zv_icu zv_loaded_late_headers)
