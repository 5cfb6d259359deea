# The keyword tables and built-in constants are data in script/tables; a small generator turns
# them into C++ at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(zv_keyword_sources ${CMAKE_SOURCE_DIR}/script/tables/keywords.tsv
                       ${CMAKE_SOURCE_DIR}/script/tables/constants.tsv)
set(zv_keyword_generator ${CMAKE_SOURCE_DIR}/script/tables/make_keyword_tables.py)
set(zv_keyword_output ${CMAKE_BINARY_DIR}/generated/script/keyword_table_data.cpp)
add_custom_command(
  OUTPUT ${zv_keyword_output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/script
  COMMAND ${Python3_EXECUTABLE} ${zv_keyword_generator} ${zv_keyword_sources} ${zv_keyword_output}
  DEPENDS ${zv_keyword_generator} ${zv_keyword_sources}
  COMMENT "Generating the keyword tables"
  VERBATIM)
list(APPEND ZV_ENGINE_GENERATED ${zv_keyword_output})
