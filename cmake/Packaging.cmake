# Installation into the standard places, and the Debian package.
include(GNUInstallDirs)

# The two programs, each with its desktop entry, AppStream component and icons.
install(TARGETS tanrelo tanrelo-directrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(app_id org.tanrelo.Tanrelo org.tanrelo.Directrix)
  install(FILES data/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES data/${app_id}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  install(FILES data/${app_id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tanrelo)

# Debian wants the changelog compressed with gzip -9n.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nc ${CMAKE_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
  VERBATIM)
set(man_pages)
foreach(page tanrelo tanrelo-directrix)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${page}.1.gz
    COMMAND ${GZIP_EXECUTABLE} -9nc ${CMAKE_SOURCE_DIR}/data/${page}.1 > ${CMAKE_BINARY_DIR}/${page}.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/data/${page}.1
    VERBATIM)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/${page}.1.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz ${man_pages})
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tanrelo)

# The class server for a school board, where the page is built (TANRELO_WASM):
# the program, the page's folder it and nginx serve, its systemd unit (not
# enabled: a board enables it once nginx and the pass are set up), its
# settings as a conffile, the group that reads the teacher's pass, and
# nginx's site as an example to copy (deploy/, docs/board.md).
set(server_control)
if(TARGET tanrelo-server)
  install(TARGETS tanrelo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${TANRELO_WEB_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tanrelo/www)
  # Debian 12's systemd and dpkg look for units and settings here, whatever
  # the prefix.
  install(FILES deploy/systemd/tanrelo-server.service DESTINATION /lib/systemd/system)
  install(FILES deploy/tanrelo/server.conf DESTINATION /etc/tanrelo)
  install(FILES deploy/package/tanrelo.sysusers DESTINATION lib/sysusers.d RENAME tanrelo.conf)
  install(FILES deploy/nginx/tanrelo.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tanrelo/examples/nginx)
  install(FILES docs/board.md docs/board.ja.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tanrelo)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/tanrelo-server.1.gz)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/tanrelo-server.1.gz
    COMMAND ${GZIP_EXECUTABLE} -9nc ${CMAKE_SOURCE_DIR}/deploy/tanrelo-server.1 > ${CMAKE_BINARY_DIR}/tanrelo-server.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/deploy/tanrelo-server.1
    VERBATIM)
  add_custom_target(server_man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/tanrelo-server.1.gz)
  foreach(script conffiles postinst prerm postrm)
    list(APPEND server_control ${CMAKE_SOURCE_DIR}/deploy/package/${script})
  endforeach()
endif()
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tanrelo)
set(CPACK_PACKAGE_VENDOR "The Tanrelo developers")
set(CPACK_PACKAGE_CONTACT "The Tanrelo developers <developers@tanrelo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching programs on the conic sections from fixed points and a line")
set(CPACK_PACKAGE_DESCRIPTION
    "The learner types two fixed points and a target sum or difference of\n distances on an on-screen keypad and clicks points on a grid; the points\n that meet the condition are remembered, so that the ellipse or the\n hyperbola emerges point by point. A second program does the same from a\n fixed point and a fixed line with a ratio e of the distances, so that the\n ellipse, the parabola and the hyperbola appear round one focus. The\n programs' texts are Japanese.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-qpa-plugins")
# Qt's Wayland platform is recommended, as Debian's own Qt 6 programs do: apt
# installs it by default, so that the program starts on a Wayland-only
# session, while an X-only machine that leaves out recommendations can do
# without it. Qt's translations are recommended as Debian's Qt 6 core library
# recommends them: with them Qt's own texts (the zoom bar's menu) are
# Japanese, without them English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${server_control}")
if(TARGET tanrelo-server)
  # A board's class server sits behind nginx, and its lesson is backed up
  # with sqlite3's .backup.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nginx-light | nginx, sqlite3")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
