# The scripting host runs JavaScript on Duktape, compiled here from the source the duktape-dev
# package ships, configured with the interrupt check that lets the abort key stop a script.
set(zv_duktape_source /usr/share/duktape)
if(NOT EXISTS ${zv_duktape_source}/duktape.c)
  message(FATAL_ERROR "Duktape's source is missing: install duktape-dev (scripts/install-deps)")
endif()
set(zv_duktape_dir ${CMAKE_BINARY_DIR}/generated/duktape)
add_custom_command(
  OUTPUT ${zv_duktape_dir}/duk_config.h ${zv_duktape_dir}/duktape.h ${zv_duktape_dir}/duktape.c
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${zv_duktape_source} -DOUT=${zv_duktape_dir}
          -P ${CMAKE_SOURCE_DIR}/net/duktape_config.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/net/duktape_config.cmake ${zv_duktape_source}/duk_config.h
          ${zv_duktape_source}/duktape.c ${zv_duktape_source}/duktape.h)
add_library(zv_duktape STATIC ${zv_duktape_dir}/duktape.c)
# The package's code, not ours: its warnings, and its undefined-behaviour checks, are not the
# engine's.
target_compile_options(zv_duktape PRIVATE -w -fno-sanitize=undefined)
target_include_directories(zv_duktape PUBLIC ${zv_duktape_dir})
# Its mathematics comes through the stubs of the libraries loaded when first used
# (platform/lazy_libraries.cmake), as the engine's own does.
list(APPEND ZV_FLOOR_LIBS zv_duktape)
list(APPEND ZV_FLOOR_GENERATED ${zv_duktape_dir}/duktape.h)
