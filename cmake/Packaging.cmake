# Installs the editor the way Linux desktop programs are installed (program,
# desktop entry, icons in the hicolor theme, AppStream metainfo) and makes a
# Debian package of it with CPack. Included last, so it sees every target.

include(GNUInstallDirs)

set(COSTUME_APP_ID io.github.costume_editor.CostumeEditor)

install(TARGETS costume-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The command-line tool, where the tree has one.
if(TARGET costume-tool)
  install(TARGETS costume-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/data/${COSTUME_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${COSTUME_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${COSTUME_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The PNG sizes are rendered from the SVG by tools/render-icons.sh and kept in
# the tree, so building needs no SVG renderer.
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${size}x${size}/${COSTUME_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# What a Debian package must carry beside the programs: manual pages and the
# changelog compressed with gzip -9n (no name, no time: the same bytes on
# every build), the machine-readable copyright file, and bash completion
# where bash-completion looks for it.
set(COSTUME_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/costume-editor)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(_costume_gzipped)
foreach(page costume-editor costume-tool)
  configure_file(${PROJECT_SOURCE_DIR}/data/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND _costume_gzipped ${PROJECT_BINARY_DIR}/man/${page}.1)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog COPYONLY)
list(APPEND _costume_gzipped ${PROJECT_BINARY_DIR}/doc/changelog)
set(_costume_gzip_outputs)
foreach(file ${_costume_gzipped})
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${GZIP_PROGRAM} -9nf -k ${file}
    DEPENDS ${file}
    COMMENT "Compressing ${file}")
  list(APPEND _costume_gzip_outputs ${file}.gz)
endforeach()
add_custom_target(costume_package_documents ALL DEPENDS ${_costume_gzip_outputs})
install(FILES ${PROJECT_BINARY_DIR}/man/costume-editor.1.gz ${PROJECT_BINARY_DIR}/man/costume-tool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${COSTUME_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/bash-completion/costume-tool
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME costume-editor)
set(CPACK_PACKAGE_VERSION ${COSTUME_VERSION})
set(CPACK_PACKAGE_VENDOR "Costume Editor developers")
set(CPACK_PACKAGE_CONTACT "Costume Editor developers <maintainers@costume-editor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the costume slots of a game's save file")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package's dependencies are computed from the program's shared libraries
# (dpkg-shlibdeps), so they match what the build machine linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this and indents the lines; lines stay within
# the 80 columns of Debian's control files.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Velda Costume Editor opens a game's costume.sav, lists its costume slots
and shows each one's thumbnail, flag and parameters. Slots can be added,
deleted, reordered and edited, exported as PNG pictures that carry their
data, restored from such pictures and copied over from a second save file.
Files are written through a temporary file, so an interrupted save never
leaves a broken file. costume-tool does the same from the command line.")
include(CPack)
