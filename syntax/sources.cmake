# The command-class table is data in syntax/tables/commands.tsv; a small generator turns it into
# the statement factory's switch at build time, checking it against the command keyword table
# and making each class that a header in syntax/ declares.
file(GLOB zv_syntax_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/syntax/*.h)
set(zv_command_sources ${CMAKE_SOURCE_DIR}/syntax/tables/commands.tsv ${CMAKE_SOURCE_DIR}/script/tables/keywords.tsv)
set(zv_command_generator ${CMAKE_SOURCE_DIR}/syntax/tables/make_command_table.py)
set(zv_command_output ${CMAKE_BINARY_DIR}/generated/syntax/command_table_data.cpp)
add_custom_command(
  OUTPUT ${zv_command_output}
  COMMAND ${Python3_EXECUTABLE} ${zv_command_generator} ${zv_command_sources} ${zv_command_output}
          ${zv_syntax_headers}
  DEPENDS ${zv_command_generator} ${zv_command_sources} ${zv_syntax_headers}
  COMMENT "Generating the command-class table"
  VERBATIM)
list(APPEND ZV_FLOOR_GENERATED ${zv_command_output})
