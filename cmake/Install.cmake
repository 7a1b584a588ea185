# What `cmake --install` puts under the prefix, and the Debian package cpack makes of it:
#   bin/pebblox                                  the desktop program (static game libraries)
#   share/pebblox/assets, share/pebblox/host     the asset pack and the host's own files
#   share/applications, share/metainfo           the menu entry and its AppStream metadata
#   share/icons/hicolor/NxN/apps/pebblox.png     the icon at every size the generator draws
#   share/doc/pebblox                            copyright and changelog (for the package)
include(GNUInstallDirs)

set(PEBBLOX_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/pebblox)
# The program finds its pack relative to itself, so the tree can be moved or unpacked anywhere.
file(RELATIVE_PATH _pebblox_data_from_bin /${CMAKE_INSTALL_BINDIR} /${PEBBLOX_DATA_INSTALL_DIR})
target_compile_definitions(pebblox_desktop PRIVATE PEBBLOX_DATA_FROM_BIN="${_pebblox_data_from_bin}")

set(_pebblox_share ${PROJECT_SOURCE_DIR}/hosts/desktop/share)
install(TARGETS pebblox_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${PEBBLOX_DATA_INSTALL_DIR}/assets)
install(DIRECTORY ${CMAKE_BINARY_DIR}/host/ DESTINATION ${PEBBLOX_DATA_INSTALL_DIR}/host)
install(DIRECTORY ${CMAKE_BINARY_DIR}/host/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${_pebblox_share}/com.vellomir.pebblox.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pebblox_share}/com.vellomir.pebblox.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# A native package's changelog, compressed the way Debian's tools expect (no name, no time).
string(TIMESTAMP _pebblox_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(PEBBLOX_MAINTAINER "Pebblox developers <pebblox@vellomir.com>")
file(WRITE ${CMAKE_BINARY_DIR}/package/changelog
     "pebblox (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Pebblox ${PROJECT_VERSION} for the desktop.\n\n"
     " -- ${PEBBLOX_MAINTAINER}  ${_pebblox_date}\n")
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package/changelog)
install(FILES ${_pebblox_share}/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pebblox)

# cpack -G DEB: dependencies come from the libraries the program links (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME pebblox)
set(CPACK_PACKAGE_VENDOR "Vellomir")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children's bilingual play-and-explore game")
# The extended description: cpack indents the lines; each stays under 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A play-and-explore game for small children, with voices in Chinese
and English: a town map whose places animate and speak, minigames and
a card album. It starts in full screen from the menu; its kiosk mode
keeps a grown-ups' question in front of every way out.")
set(CPACK_PACKAGE_CONTACT ${PEBBLOX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PEBBLOX_MAINTAINER})
# Where Debian files children's learning games; "games" would want the program in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
