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
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
