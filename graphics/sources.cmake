# The 2D graphics layer draws through Cairo; its regions are pixman's banded rectangle sets. Both
# are opened when first used (platform/lazy_libraries.cmake).
list(APPEND ZV_FLOOR_LIBS zv_loaded_late_headers)
