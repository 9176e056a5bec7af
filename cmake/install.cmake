# What "cmake --install" puts where: the program in bin/, its factory files (help file, soft
# fonts) in share/tarvinel/, where an installed program finds them and copies them into each
# user's data directory; the man page, the desktop entry with its icons and the AppStream
# metadata where the desktop looks for them.
set(TARVINEL_APP_ID org.tarvinel.Tarvinel)
set(TARVINEL_ICON_SIZES 16 24 32 48 64 128 256)

# The icon's PNG sizes are drawn from its SVG at build time.
set(ICON_OUTPUTS)
foreach(size ${TARVINEL_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tarvinel.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND mkicon ${CMAKE_SOURCE_DIR}/dist/tarvinel.svg ${size} ${png}
    DEPENDS mkicon ${CMAKE_SOURCE_DIR}/dist/tarvinel.svg
    COMMENT "Drawing the ${size} x ${size} icon")
  list(APPEND ICON_OUTPUTS ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tarvinel_icons ALL DEPENDS ${ICON_OUTPUTS})

# Installing and packaging take what was built; they build nothing themselves, so the package
# (scripts/make-deb) costs only the targets it holds, never the tests or benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS tarvinel RUNTIME DESTINATION bin)
install(FILES ${DATA_OUTPUTS} ${SOFT_FONT_OUTPUTS} DESTINATION share/tarvinel)
# The man page and the change log go compressed, as Debian keeps them.
foreach(doc "docs/tarvinel.1;tarvinel.1.gz" "dist/changelog;changelog.gz")
  list(GET doc 0 source)
  list(GET doc 1 name)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
endforeach()
add_custom_target(tarvinel_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/tarvinel.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/tarvinel.1.gz DESTINATION share/man/man1)
# README.md goes beside the copyright, where an installed program's title screen points; the
# build tree's program finds its copy beside itself.
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/dist/copyright
  ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/tarvinel)
configure_file(${CMAKE_SOURCE_DIR}/README.md ${TARVINEL_HOME_DIR}/README.md COPYONLY)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TARVINEL_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TARVINEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tarvinel.svg DESTINATION share/icons/hicolor/scalable/apps)

include(${CMAKE_SOURCE_DIR}/cmake/package.cmake)
