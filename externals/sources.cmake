# The interface external modules compile against is the C header externals/zovalin_external.h;
# modules (the tests build some) take it through this target and nothing else of the engine.
add_library(zv_external_interface INTERFACE)
target_include_directories(zv_external_interface INTERFACE ${CMAKE_SOURCE_DIR}/externals)
