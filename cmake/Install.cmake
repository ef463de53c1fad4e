# Where `cmake --install` puts the desktop game, following the freedesktop
# layout (program in bin, data in share/numberzoo, desktop entry, hicolor
# icons, AppStream metainfo), and the Debian package CPack makes of it.
#
# The program finds its assets at <exe>/../share/numberzoo/assets, so the
# installed tree is relocatable: a DESTDIR staging copy plays as well as the
# real /usr one.
include(GNUInstallDirs)

set(NZ_APP_ID org.numberzoo.NumberZoo)
if(NOT NZ_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]$")
  message(FATAL_ERROR "NZ_RELEASE_DATE must be YYYY-MM-DD, not '${NZ_RELEASE_DATE}'")
endif()

install(TARGETS numberzoo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The generated game files only; the SVG sources and scripts stay behind.
install(DIRECTORY ${NZ_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/numberzoo/assets)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${NZ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${NZ_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/${NZ_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${NZ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(_icons ${CMAKE_SOURCE_DIR}/assets/src/icon)
install(FILES ${_icons}/numberzoo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${NZ_APP_ID}.svg)
foreach(_size IN ITEMS 16 22 24 32 48 64 128 256 512)
  install(FILES ${_icons}/png/numberzoo-${_size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME ${NZ_APP_ID}.png)
endforeach()

# Debian package: cpack -G DEB
set(CPACK_PACKAGE_NAME numberzoo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Number Zoo")
set(CPACK_PACKAGE_CONTACT "Number Zoo developers <numberzoo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "numbers game for young children")
set(CPACK_PACKAGE_DESCRIPTION "A bright, friendly touch game that teaches children of about 2 to 6 the numbers
1 to 15: Learn Numbers, Number matching and Find the number, with voices in
English, Spanish, French, German, Portuguese and Hindi.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY numberzoo)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries come from dpkg-shlibdeps; what the program opens at run
# time by path or through a loader (the font alias, Mesa's GL/EGL drivers the
# offscreen and X11 paths use, the SDL image and sound codecs) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dosis, libgl1-mesa-dri, libegl1, libegl-mesa0, libgles2")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The debug information stays in the build tree, out of the package.
set(CPACK_STRIP_FILES TRUE)
include(CPack)
