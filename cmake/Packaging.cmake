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
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package's dependencies are computed from the program's shared libraries
# (dpkg-shlibdeps), so they match what the build machine linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this and indents the lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Velda Costume Editor opens a game's costume.sav, lists its costume slots and \
shows each one's thumbnail, flag and parameters. Slots can be added, deleted, \
reordered and edited, exported as PNG pictures that carry their data, restored \
from such pictures and copied over from a second save file. Files are written \
through a temporary file, so an interrupted save never leaves a broken file.")
include(CPack)
