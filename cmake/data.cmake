# Run-time files (help file and the like) are copied from data/ into the program directory of the
# build tree, where the program and the tests find them.
file(GLOB DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(DATA_OUTPUTS)
foreach(f ${DATA_FILES})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${TARVINEL_HOME_DIR}/${n}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${TARVINEL_HOME_DIR}/${n}
    DEPENDS ${f})
  list(APPEND DATA_OUTPUTS ${TARVINEL_HOME_DIR}/${n})
endforeach()
add_custom_target(tarvinel_data ALL DEPENDS ${DATA_OUTPUTS})
add_dependencies(tarvinel tarvinel_data)
# The default soft fonts made by utils/mkfont live in their own file.
include(${CMAKE_SOURCE_DIR}/cmake/fonts.cmake OPTIONAL)
