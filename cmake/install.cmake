# What an install puts where, and the Debian package made from it (`cmake --build DIR --target
# package`). Included at the end of the top-level list, once every target exists.
#
#   bin/huxlerama                       a link to the game's program, for the PATH
#   libexec/huxlerama/huxlerama         the game's program
#   bin/huxtool                         the data-file tool (installed by its own folder)
#   DATADIR/huxlerama/                  the 23 data files (DATADIR may be share/games)
#   share/applications, share/metainfo, share/icons/hicolor
#                                       always under share/, where desktops look for them
#   share/man/man6, share/man/man1      huxlerama(6) and huxtool(1), gzipped
#   share/doc/huxlerama/                README, copyright (the licence) and changelog

# A browser build installs nothing of this.
if(EMSCRIPTEN)
  return()
endif()

set(HUX_APP_ID io.github.huxlerama.Huxlerama)
# Dates written into the manual pages: the release's own, so the same sources build the same
# files; a distribution's SOURCE_DATE_EPOCH comes first.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(HUX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(HUX_SOURCE_DATE_EPOCH 1797897600)
endif()

# Manual pages are written in scdoc and installed gzipped, as distributions ship them.
find_program(HUX_SCDOC scdoc REQUIRED)
find_program(HUX_GZIP gzip REQUIRED)
set(HUX_MAN_DIR ${CMAKE_BINARY_DIR}/man)
add_custom_target(hux_man ALL)
function(hux_man_page name section)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${name}.${section}.scd)
  set(page ${HUX_MAN_DIR}/${name}.${section})
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${HUX_SCDOC} -DGZIP=${HUX_GZIP} -DSOURCE=${source}
            -DPAGE=${page} -DEPOCH=${HUX_SOURCE_DATE_EPOCH}
            -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Writing the manual page ${name}(${section})"
    VERBATIM)
  add_custom_target(hux_man_${name} DEPENDS ${page}.gz)
  add_dependencies(hux_man hux_man_${name})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

if(HUX_SDL)
  install(TARGETS huxlerama RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/huxlerama)
  # The program finds its data from where it lies, so the command on the PATH is a relative
  # link to it: no shell between the desktop and the game, the caller's current folder kept
  # (for a demo or state file named on the command line), and the tree movable as a whole.
  file(RELATIVE_PATH hux_program_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_LIBEXECDIR}/huxlerama/huxlerama)
  file(CREATE_LINK ${hux_program_from_bin} ${CMAKE_BINARY_DIR}/huxlerama-on-path SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/huxlerama-on-path DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME huxlerama)

  install(DIRECTORY ${HUX_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/huxlerama)
  install(FILES packaging/${HUX_APP_ID}.desktop DESTINATION share/applications)
  install(FILES packaging/${HUX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  if(TARGET hux_icons)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons)
  endif()
  hux_man_page(huxlerama 6)
endif()
hux_man_page(huxtool 1)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${HUX_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(hux_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
# The licence in Debian's machine-readable format: the source package's own file.
install(FILES README.md debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .deb. Its dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME huxlerama)
set(CPACK_PACKAGE_VENDOR "The Huxlerama developers")
set(CPACK_PACKAGE_CONTACT "The Huxlerama developers <huxlerama@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-view arcade game of fifteen rooms")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/huxlerama/huxlerama)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_modes.cmake)
# The summary above is the first line of the control file's description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A hero walks, climbs, crawls and throws bombs through fifteen rooms in a row,
past creatures that patrol, objects that fall and a train that rushes through.
The game plays exactly as it did on a VGA PC with a PC speaker: it runs on a
small emulated PC of its own, in a sharp window that fits today's screens.

The package also holds huxtool, which turns the game's data files into PNG
pictures and back.")
include(CPack)
