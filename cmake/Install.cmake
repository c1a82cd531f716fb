# What `cmake --install` puts under the prefix, and the Debian package.
#
#   bin/lintrove32, bin/lintrove             the window and the console twin
#   lib/lintrove/libpatx32.so, libtln32.so   found through the programs' RPATH
#   share/lintrove/                          style.css, help/, icons (ProgramFilesFolder)
#   share/applications/, share/metainfo/     the desktop entry and its AppStream data
#   share/icons/hicolor/<size>/apps/         the application icon
#   share/man/man1/                          lintrove(1), lintrove32(1)
include(GNUInstallDirs)

foreach(program lintrove32 lintrove)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(TARGETS patx32 tln32 LIBRARY DESTINATION ${LINTROVE_INSTALL_LIBDIR})

set(LINTROVE_SHARE ${CMAKE_INSTALL_DATADIR}/lintrove)
install(FILES resources/style.css DESTINATION ${LINTROVE_SHARE})
install(DIRECTORY resources/help/ DESTINATION ${LINTROVE_SHARE}/help)
install(DIRECTORY resources/icons/ DESTINATION ${LINTROVE_SHARE}/icons)

install(FILES resources/desktop/org.lintrove.Lintrove.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/org.lintrove.Lintrove.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/icons/lintrove.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES resources/icons/lintrove-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME lintrove.png)
endforeach()
install(FILES resources/man/lintrove.1 resources/man/lintrove32.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME lintrove)
set(CPACK_PACKAGE_VERSION ${LINTROVE_PRODUCT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lintrove")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Search the contents of files")
set(CPACK_PACKAGE_CONTACT "Lintrove developers <developers@lintrove.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION
  "Lintrove searches files for plain text, regular expressions or words that sound alike, with date, size, text/binary and folder filters, ZIP archive search, a view of the matching lines with context, and replace with confirmation and backups. Includes the console program lintrove.")
set(CPACK_STRIP_FILES ON)
include(CPack)
