# The capsule reader and the payload archive inflate with zlib.
list(APPEND ZV_FLOOR_LIBS zv_zlib)
