# The keyword tables and built-in constants are data in script/tables; a small generator turns
# them into C++ at build time.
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
list(APPEND ZV_FLOOR_GENERATED ${zv_keyword_output})

# The object, global, stack, card, group, button and field property tables are data in script/tables too; their
# generator makes the rows that objects/object_properties.cpp, modules/global_properties.cpp and
# the stack, card and group property sources of stacks/ and the button's and field's include.
set(zv_property_generator ${CMAKE_SOURCE_DIR}/script/tables/make_property_tables.py)
foreach(zv_property_table object global stack card group button field)
  if(zv_property_table STREQUAL "object")
    set(zv_property_name ObjectProperty)
  elseif(zv_property_table STREQUAL "stack")
    set(zv_property_name StackProperty)
  elseif(zv_property_table STREQUAL "card")
    set(zv_property_name CardProperty)
  elseif(zv_property_table STREQUAL "group")
    set(zv_property_name GroupProperty)
  elseif(zv_property_table STREQUAL "button")
    set(zv_property_name ButtonProperty)
  elseif(zv_property_table STREQUAL "field")
    set(zv_property_name FieldProperty)
  else()
    set(zv_property_name GlobalProperty)
  endif()
  set(zv_property_source ${CMAKE_SOURCE_DIR}/script/tables/properties_${zv_property_table}.tsv)
  # The global table's rows go with their accessors on the modules floor.
  set(zv_property_folder objects)
  if(zv_property_table STREQUAL "global")
    set(zv_property_folder modules)
  endif()
  set(zv_property_output
      ${CMAKE_BINARY_DIR}/generated/${zv_property_folder}/${zv_property_table}_property_rows.inc)
  add_custom_command(
    OUTPUT ${zv_property_output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/${zv_property_folder}
    COMMAND ${Python3_EXECUTABLE} ${zv_property_generator} ${zv_property_source} ${zv_property_name}
            ${zv_property_output}
    DEPENDS ${zv_property_generator} ${zv_property_source}
    COMMENT "Generating the ${zv_property_table} property table"
    VERBATIM)
  list(APPEND zv_property_outputs ${zv_property_output})
endforeach()
# The floors that include the rows wait for them.
add_custom_target(zv_property_tables DEPENDS ${zv_property_outputs})
