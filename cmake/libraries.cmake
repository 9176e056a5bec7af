# One static library per folder of src/, tvl_FOLDER, made of the folder's own .cpp files.
# The layer order is read from scripts/check-layers, where it is written once: each folder's
# library links the libraries of every folder on a lower line, never one on its own line or a
# higher one. The links of the program, the tests, the fuzz targets, the benchmarks and the
# helper programs name each library after every library that uses it, so lld's --warn-backrefs
# (made an error below) refuses a call from a folder into one that is not below it: the include
# check sees headers, this sees the calls.

# In a unity build every source is an included file, so GCC would take a class of a source
# that holds a member of a file-private type for one in a header (-Wsubobject-linkage).
set(TARVINEL_UNITY_OPTIONS)
if(TARVINEL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TARVINEL_UNITY_OPTIONS -Wno-subobject-linkage)
endif()

file(READ ${CMAKE_SOURCE_DIR}/scripts/check-layers layer_script)
string(REGEX MATCH "layers='([^']*)'" layer_block "${layer_script}")
string(REPLACE "\n" ";" layer_lines "${CMAKE_MATCH_1}")
set(TARVINEL_FOLDERS)
set(folders_below)
foreach(line ${layer_lines})
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE " " ";" line_folders "${line}")
  foreach(folder ${line_folders})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    add_library(tvl_${folder} STATIC ${folder_sources})
    target_include_directories(tvl_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src
                               ${CMAKE_BINARY_DIR}/generated)
    foreach(below ${folders_below})
      target_link_libraries(tvl_${folder} PUBLIC tvl_${below})
    endforeach()
    set_target_properties(tvl_${folder} PROPERTIES UNITY_BUILD ${TARVINEL_UNITY}
                          UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(tvl_${folder} PRIVATE ${TARVINEL_UNITY_OPTIONS})
    list(APPEND TARVINEL_FOLDERS ${folder})
  endforeach()
  list(APPEND folders_below ${line_folders})
  set(top_folders ${line_folders})
endforeach()

# A folder of src/ with no place in the order is an error here as it is in the include check.
file(GLOB src_entries LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/src/*)
foreach(entry ${src_entries})
  get_filename_component(name ${entry} NAME)
  if(IS_DIRECTORY ${entry} AND NOT name IN_LIST TARVINEL_FOLDERS)
    message(FATAL_ERROR "src/${name} has no place in the layer order (scripts/check-layers)")
  endif()
endforeach()

# Sources that keep a file-private name another source of their folder keeps too are compiled
# on their own, and so is app.cpp, where GCC 12 takes the inlined command-line parser for a
# free of a stack object (-Wfree-nonheap-object).
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/maillist/record_format.cpp ${CMAKE_SOURCE_DIR}/src/platform/backend_sdl.cpp
  ${CMAKE_SOURCE_DIR}/src/print/font_samples.cpp ${CMAKE_SOURCE_DIR}/src/setup/label_settings.cpp
  ${CMAKE_SOURCE_DIR}/src/setup/setups_file.cpp ${CMAKE_SOURCE_DIR}/src/platform/printer_port.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/printer_ports.cpp ${CMAKE_SOURCE_DIR}/src/tools/picture_menu.cpp
  ${CMAKE_SOURCE_DIR}/src/app/app.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The system libraries each folder calls.
target_link_libraries(tvl_platform PUBLIC PkgConfig::SDL2 PkgConfig::FREETYPE PkgConfig::PNG
                      Cups::Cups)
target_link_libraries(tvl_render PUBLIC PkgConfig::FREETYPE PkgConfig::PNG PkgConfig::ZLIB)
target_link_libraries(tvl_pictures PUBLIC PkgConfig::CAIRO PkgConfig::RSVG PkgConfig::PNG)
target_link_libraries(tvl_print PUBLIC PkgConfig::LIBXML2 ${ZINT_LIBRARY})
target_include_directories(tvl_print SYSTEM PRIVATE ${ZINT_INCLUDE_DIR})

# Everything but main: what the program, the tests, the fuzz targets, the benchmarks and the
# helper programs link. The top line's libraries bring every folder below them.
add_library(tarvinel_core INTERFACE)
foreach(folder ${top_folders})
  target_link_libraries(tarvinel_core INTERFACE tvl_${folder})
endforeach()

# Each folder's library linked whole into a program of its own with only the libraries below
# it: any call into a folder beside it or above it is an undefined symbol, whichever members
# the real programs happen to pull in. Built with everything else; never run.
foreach(folder ${TARVINEL_FOLDERS})
  add_executable(tvl_${folder}_links ${CMAKE_SOURCE_DIR}/cmake/link_check_main.cpp)
  target_link_libraries(tvl_${folder}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tvl_${folder}>")
  target_link_options(tvl_${folder}_links PRIVATE -Wl,--strip-debug)
  set_target_properties(tvl_${folder}_links PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                        ${CMAKE_BINARY_DIR}/link-checks)
endforeach()

# A reference that the linker resolves from a library named earlier on the line is a call
# against the layer order: lld warns of it with --warn-backrefs, and the warning stops the link.
if(TARVINEL_HAVE_LLD)
  target_link_options(tarvinel_core INTERFACE -Wl,--warn-backrefs -Wl,--fatal-warnings)
endif()
