# The four default soft fonts, made by utils/mkfont from Debian's DejaVu faces into the program
# directory, so a new user prints real soft fonts from the first envelope: "TVLTB12.SFL" and
# "TVLTB10.SFL" bold serif, "TVLHB12.SFL" and "TVLHB10.SFL" bold sans.
find_file(TARVINEL_SERIF_BOLD_FONT DejaVuSerif-Bold.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts/dejavu
  DOC "Bold serif TrueType face for the default soft fonts")
find_file(TARVINEL_SANS_BOLD_FONT DejaVuSans-Bold.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts/dejavu
  DOC "Bold sans TrueType face for the default soft fonts")
if(NOT TARVINEL_SERIF_BOLD_FONT OR NOT TARVINEL_SANS_BOLD_FONT)
  message(FATAL_ERROR "DejaVu fonts not found: install fonts-dejavu-core")
endif()

target_link_libraries(mkfont PRIVATE PkgConfig::FREETYPE)
# The tests run mkfont from the program directory, next to the fonts it made.
set_target_properties(mkfont PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVINEL_HOME_DIR})

set(SOFT_FONT_OUTPUTS)
foreach(font "TVLTB12.SFL;12;serif" "TVLTB10.SFL;10;serif" "TVLHB12.SFL;12;sans" "TVLHB10.SFL;10;sans")
  list(GET font 0 name)
  list(GET font 1 points)
  list(GET font 2 kind)
  if(kind STREQUAL "serif")
    set(face ${TARVINEL_SERIF_BOLD_FONT})
  else()
    set(face ${TARVINEL_SANS_BOLD_FONT})
  endif()
  add_custom_command(OUTPUT ${TARVINEL_HOME_DIR}/${name}
    COMMAND mkfont ${face} ${points} ${TARVINEL_HOME_DIR}/${name} ${kind}
    DEPENDS mkfont ${face}
    COMMENT "Making soft font ${name}")
  list(APPEND SOFT_FONT_OUTPUTS ${TARVINEL_HOME_DIR}/${name})
endforeach()
add_custom_target(tarvinel_fonts ALL DEPENDS ${SOFT_FONT_OUTPUTS})
add_dependencies(tarvinel tarvinel_fonts)
