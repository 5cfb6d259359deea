# The PNG, JPEG and GIF codecs take libpng 1.6, libjpeg (the version 62 interface) and giflib 5,
# opened when first used (platform/lazy_libraries.cmake).
list(APPEND ZV_FLOOR_LIBS zv_loaded_late_headers)
