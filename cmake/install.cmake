# Install rules and the Debian package (cpack -G DEB). The installed game finds its assets in
# ../share/squish beside its binary.
include(GNUInstallDirs)

set(SQUISH_APP_ID com.squish.jellypush)  # the reverse-DNS id of the desktop entry, the icon and the metainfo
set(SQUISH_HOMEPAGE "https://jellypush.squish.com/" CACHE STRING "The game's homepage, for the metainfo")
set(SQUISH_SCREENSHOTS "https://jellypush.squish.com/images" CACHE STRING
    "Where the metainfo's screenshots (docs/images/) are published")

# The installed programs carry no symbols (`cmake --install` strips unless told otherwise; the package too).
install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP 1)\nendif()")
install(TARGETS squish RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET squish-level)
  install(TARGETS squish-level RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${SQUISH_ROOT}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/squish)

set(pkg ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg}/man)
configure_file(${SQUISH_ROOT}/packaging/squish.desktop.in ${pkg}/${SQUISH_APP_ID}.desktop @ONLY)
configure_file(${SQUISH_ROOT}/packaging/squish.metainfo.xml.in ${pkg}/${SQUISH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${pkg}/${SQUISH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg}/${SQUISH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is drawn by tools/gen/icon.cpp at every hicolor size.
set(icon_sizes 16 24 32 48 64 128 256 512)
set(icon_files)
foreach(s ${icon_sizes})
  list(APPEND icon_files ${pkg}/icons/${s}x${s}/apps/${SQUISH_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files} COMMAND gen-icon ${pkg}/icons ${SQUISH_APP_ID} DEPENDS gen-icon
                   COMMENT "Drawing the application icon")
add_custom_target(squish-icon ALL DEPENDS ${icon_files})
install(DIRECTORY ${pkg}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Manual pages from each program's --help and --version.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man_files)
  foreach(prog squish squish-level)
    if(prog STREQUAL "squish")
      set(section 6)
      set(what "a one-finger 3D push puzzle")
    else()
      set(section 1)
      set(what "validate, convert, replay and solve Squish level files")
    endif()
    set(page ${pkg}/man/${prog}.${section})
    add_custom_command(OUTPUT ${page}.gz
                       COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${what}
                               --output=${page} $<TARGET_FILE:${prog}>
                       COMMAND gzip -9nf ${page}
                       DEPENDS ${prog} COMMENT "Writing the manual page of ${prog}")
    list(APPEND man_files ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(squish-man ALL DEPENDS ${man_files})
else()
  message(WARNING "help2man not found (scripts/deps.sh installs it): no manual pages")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME squish)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Squish developers")
set(CPACK_PACKAGE_CONTACT "The Squish developers <games@squish.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger 3D push puzzle")
set(CPACK_PACKAGE_DESCRIPTION "Swipe the jelly one cell at a time and push every obstacle jelly onto a goal.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Libraries linked directly come from dpkg-shlibdeps; GL and EGL are opened at run time by libepoxy.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgles2")
include(CPack)
