# Libraries a run without windows, drawing, fonts or images does not need: GLib (the event loop,
# which a script that only computes never turns), GTK, GDK, Cairo, pixman, Pango, fontconfig,
# FreeType, X11 and what they bring, the image codecs, the colour transforms, regular expressions
# (PCRE2), the C library's mathematics (powers, logarithms, trigonometry: the arithmetic of a
# script and the engine's own rounding need none of it, and the window libraries bring it with
# them), and, where ICU is linked shared, those of collation and date names (ICU's i18n library).
# None is linked: the floors compile against their headers (zv_loaded_late_headers), and whatever
# links the engine takes zv_lazy, the stubs that open each library the first time the engine calls
# into it (platform/lazy_libraries.cpp). ICU's common library and zlib stay linked. Included
# once every floor is defined, since the stubs are made from the floors' own calls.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  message(FATAL_ERROR "The stubs of the libraries loaded when first used are x86-64 code")
endif()
enable_language(ASM)
set(zv_loaded_late_modules GLIB GTK3 FONTS CAIRO PIXMAN ZV_LIBPNG ZV_LIBJPEG LCMS2 PCRE2)
add_library(zv_loaded_late_headers INTERFACE)
add_library(zv_loaded_late_libraries INTERFACE)
set(zv_lazy_libraries "")
foreach(module ${zv_loaded_late_modules})
  target_include_directories(zv_loaded_late_headers INTERFACE ${${module}_INCLUDE_DIRS})
  target_compile_options(zv_loaded_late_headers INTERFACE ${${module}_CFLAGS_OTHER})
  # The real libraries, for programs beside the engine that call them themselves (tests,
  # benchmarks).
  target_link_libraries(zv_loaded_late_libraries INTERFACE PkgConfig::${module})
  list(APPEND zv_lazy_libraries ${${module}_LINK_LIBRARIES})
endforeach()
target_include_directories(zv_loaded_late_headers INTERFACE ${ICU_INCLUDE_DIRS})
target_link_libraries(zv_loaded_late_libraries INTERFACE ${ZV_GIF_LIBRARY})
list(APPEND zv_lazy_libraries ${ZV_GIF_LIBRARY})
set(zv_direct_libraries ${ZLIB_LIBRARIES} ${ICU_UC_LIBRARIES} ${ICU_DATA_LIBRARIES})
if(ZV_STATIC_ICU)
  list(APPEND zv_direct_libraries ${ICU_I18N_LIBRARIES})
else()
  target_link_libraries(zv_loaded_late_libraries INTERFACE ICU::i18n)
  list(APPEND zv_lazy_libraries ${ICU_I18N_LIBRARIES})
endif()
# The mathematics library by its file (its link name is a linker script). The few functions the
# C library defines too (ldexp, modf) are stubbed as well: the link would take them from the
# mathematics library, which it names before the C library.
find_library(ZV_LIBM_LIBRARY NAMES libm.so.6 REQUIRED)
list(APPEND zv_lazy_libraries ${ZV_LIBM_LIBRARY})
target_link_libraries(zv_loaded_late_libraries INTERFACE m)
list(REMOVE_DUPLICATES zv_lazy_libraries)
list(REMOVE_ITEM zv_lazy_libraries ${zv_direct_libraries})

get_property(zv_lazy_floors GLOBAL PROPERTY ZV_FLOORS)
set(zv_lazy_archives "")
set(zv_lazy_floor_targets "")
foreach(floor ${zv_lazy_floors})
  list(APPEND zv_lazy_archives $<TARGET_FILE:zv_${floor}>)
  list(APPEND zv_lazy_floor_targets zv_${floor})
endforeach()
# The other archives linked into the engine's executable call the mathematics library too: the
# JavaScript interpreter, and ICU and the C++ runtime where they are linked from archives.
list(APPEND zv_lazy_archives $<TARGET_FILE:zv_duktape>)
list(APPEND zv_lazy_floor_targets zv_duktape)
if(ZV_STATIC_ICU)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                  OUTPUT_VARIABLE zv_cxx_runtime_archive OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND zv_lazy_archives ${ZV_ICU_I18N_ARCHIVE} ${ZV_ICU_UC_ARCHIVE} ${zv_cxx_runtime_archive})
endif()
set(zv_lazy_stubs ${CMAKE_BINARY_DIR}/generated/platform/lazy_stubs.s)
add_custom_command(
  OUTPUT ${zv_lazy_stubs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/platform
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/platform/make_lazy_stubs.py ${zv_lazy_stubs}
          --lazy ${zv_lazy_libraries} --direct ${zv_direct_libraries} --archives ${zv_lazy_archives}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/make_lazy_stubs.py ${zv_lazy_floor_targets}
  VERBATIM)
add_library(zv_lazy STATIC ${zv_lazy_stubs} ${CMAKE_SOURCE_DIR}/platform/lazy_libraries.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/lazy_libraries.cpp PROPERTIES
                            COMPILE_OPTIONS "${ZV_ENGINE_FLAGS}")
target_link_libraries(zv_lazy PRIVATE ${CMAKE_DL_LIBS})
# Only what links the engine takes the stubs, so no floor waits for the stubs made from it.
target_link_libraries(zv_engine INTERFACE zv_lazy)
